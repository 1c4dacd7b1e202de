/*
 * Provides array and vector objects meant to be held through VTRef. A VTArrayRef makes a VTArray
 * or takes an existing one, and forwards size and indexing to it. The array's length is fixed at
 * construction and its elements sit in their own buffer, while a VTVector exposes its std::vector
 * for callers to resize.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Reference-counted fixed-size array; elements are value-initialised.
// Readers make arrays with every result and zones drop them: the arrays
// themselves (not their elements) take blocks kept per thread.
template <typename T>
class VTArray : public VTObjectBase, public ThreadKeptAllocation<VTArray<T>, 32> {
public:
    explicit VTArray(int n) : m_values(new T[static_cast<std::size_t>(checkedSize(n))]()), m_size(n) {}
    VTArray(const VTArray&) = delete;
    VTArray& operator=(const VTArray&) = delete;

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_values.get(); }
    const T* data() const { return m_values.get(); }
    T& operator[](int i) { return m_values[i]; }
    const T& operator[](int i) const { return m_values[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }

private:
    static int checkedSize(int n)
    {
        // Checked before the cast to size_t, which would turn -1 into the largest size_t value; 0
        // passes and gives an empty array.
        if (n < 0)
            throw std::bad_array_new_length();
        return n;
    }

    std::unique_ptr<T[]> m_values;
    int m_size;
};

template <typename T>
class VTArrayRef : public VTRef<VTArray<T>> {
public:
    VTArrayRef() = default;
    explicit VTArrayRef(int n) : VTRef<VTArray<T>>(new VTArray<T>(n)) {}
    VTArrayRef(VTArray<T>* array) : VTRef<VTArray<T>>(array) {}

    // A null reference counts as size 0, so a loop bounded by size() never reaches the dereference
    // in operator[].
    int size() const { return this->get() ? this->get()->size() : 0; }
    // Needs a non-null reference and i from 0 to size() - 1; a const reference still gives
    // writable elements.
    T& operator[](int i) const { return (*this->get())[i]; }
};

// Reference-counted growable vector.
template <typename T>
class VTVector : public VTObjectBase {
public:
    VTVector() = default;
    explicit VTVector(std::vector<T> values) : m_values(std::move(values)) {}

    std::vector<T>& values() { return m_values; }
    const std::vector<T>& values() const { return m_values; }

private:
    std::vector<T> m_values;
};

}  // namespace veltrosan
