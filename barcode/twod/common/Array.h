/*
 * Lets several holders share one growable list: Array puts a std::vector inside a counted object,
 * and ArrayRef is the handle that holds it and forwards size and element access.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Reference-counted growable list; a decoder result keeps its byte segments in one.
template <typename T>
class Array : public VTObjectBase {
public:
    Array() = default;
    explicit Array(std::size_t n) : m_values(n) {}
    explicit Array(std::vector<T> values) : m_values(std::move(values)) {}

    int size() const { return static_cast<int>(m_values.size()); }
    bool empty() const { return m_values.empty(); }
    T& operator[](int i) { return m_values[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_values[static_cast<std::size_t>(i)]; }
    void push_back(T value) { m_values.push_back(std::move(value)); }
    std::vector<T>& values() { return m_values; }
    const std::vector<T>& values() const { return m_values; }

private:
    std::vector<T> m_values;
};

template <typename T>
class ArrayRef : public VTRef<Array<T>> {
public:
    ArrayRef() = default;
    ArrayRef(Array<T>* array) : VTRef<Array<T>>(array) {}
    // The n elements exist from the start and are value-initialised, so an int list made with 4
    // has size 4 and holds zeros.
    explicit ArrayRef(std::size_t n) : VTRef<Array<T>>(new Array<T>(n)) {}

    int size() const { return this->get() ? this->get()->size() : 0; }
    // Unlike size(), which reads a null handle as an empty list, this needs a non-null handle and
    // an index inside the list.
    T& operator[](int i) const { return (*this->get())[i]; }
};

}  // namespace veltrosan
