#pragma once

#include <cstddef>
#include <memory>
#include <ostream>

#include "ostrune/VTRef.h"

namespace zxing {

class GenericGFPoly;

// The finite field GF(2^m) built from a primitive polynomial, with the
// generator base (exponent of the first code root) of the codes over it.
class GenericGF {
public:
    // size entries of exp and log; zeroLog is log with log(0) past every sum
    // of two logarithms; wideExp, 3 (size - 1) entries, is two periods of exp
    // and zeros.
    struct Tables {
        const int* exp;
        const int* log;
        const int* zeroLog;
        const int* wideExp;
    };
    // A read-only run of table entries.
    class TableView {
    public:
        constexpr TableView(const int* first, std::size_t count) : m_first(first), m_count(count) {}
        const int* data() const { return m_first; }
        std::size_t size() const { return m_count; }
        int operator[](std::size_t i) const { return m_first[i]; }
        const int* begin() const { return m_first; }
        const int* end() const { return m_first + m_count; }
        bool operator==(const TableView& other) const;

    private:
        const int* m_first;
        std::size_t m_count;
    };

    // Computes the tables into storage of its own.
    GenericGF(int primitive, int size, int generatorBase);
    // Over tables that outlive it.
    constexpr GenericGF(const Tables& tables, int size, int generatorBase)
        : m_tables(tables), m_size(size), m_generatorBase(generatorBase)
    {
    }
    GenericGF(const GenericGF&) = delete;
    GenericGF& operator=(const GenericGF&) = delete;

    // Fills the tables of GF(size) with the primitive polynomial (the
    // arrays as Tables describes them); constant-evaluated for the fields
    // below.
    static constexpr void FillTables(int primitive, int size, int* exp, int* log, int* zeroLog, int* wideExp)
    {
        int x = 1;
        for (int i = 0; i < size; ++i) {
            exp[i] = x;
            log[i] = 0;
            x <<= 1;
            if (x >= size)
                x ^= primitive;
        }
        for (int i = 0; i < size - 1; ++i)
            log[exp[i]] = i;
        const int order = size - 1;
        for (int i = 0; i < size; ++i)
            zeroLog[i] = log[i];
        zeroLog[0] = 2 * order;
        for (int i = 0; i < 3 * order; ++i)
            wideExp[i] = i < 2 * order ? exp[i % order] : 0;
    }

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int exp(int a) const { return m_tables.exp[a]; }
    int log(int a) const { return m_tables.log[a]; }
    int inverse(int a) const { return m_tables.exp[m_size - log(a) - 1]; }
    int multiply(int a, int b) const
    {
        if (a == 0 || b == 0)
            return 0;
        // log(a) + log(b) < 2 * size - 2, so (s mod size) + s / size needs no division.
        int s = m_tables.log[a] + m_tables.log[b];
        return m_tables.exp[s >= m_size ? s - m_size + 1 : s];
    }

    int getSize() const { return m_size; }
    int getGeneratorBase() const { return m_generatorBase; }
    TableView getExpTable() const { return TableView(m_tables.exp, static_cast<std::size_t>(m_size)); }
    TableView getLogTable() const { return TableView(m_tables.log, static_cast<std::size_t>(m_size)); }
    // Products without a test for zero, for the decoders' inner loops:
    // wideExp(zeroLog(a) + log(b)) = a * b for any a and nonzero b, as
    // zeroLog(0) lies past every sum of two logarithms and maps to 0.
    const int* zeroLogTable() const { return m_tables.zeroLog; }
    const int* wideExpTable() const { return m_tables.wideExp; }

    veltrosan::VTRef<GenericGFPoly> getZero() const;
    veltrosan::VTRef<GenericGFPoly> getOne() const;
    veltrosan::VTRef<GenericGFPoly> buildMonomial(int degree, int coefficient) const;

    // Their tables are computed when the library is built and lie in its
    // read-only data: a process pages in only the fields it decodes with.
    static const GenericGF* const AZTEC_DATA_12;
    static const GenericGF* const AZTEC_DATA_10;
    static const GenericGF* const AZTEC_DATA_6;
    static const GenericGF* const AZTEC_PARAM;
    static const GenericGF* const QR_CODE_FIELD_256;
    static const GenericGF* const DATA_MATRIX_FIELD_256;
    static const GenericGF* const AZTEC_DATA_8;
    static const GenericGF* const MAXICODE_FIELD_64;
    static const GenericGF* const QR_CODE_FIELD;
    static const GenericGF* const DATA_MATRIX_FIELD;

private:
    std::unique_ptr<int[]> m_storage;  // the tables of a field computed at run time
    Tables m_tables;
    int m_size;
    int m_generatorBase;
};

std::ostream& operator<<(std::ostream& out, const GenericGF& field);

}  // namespace zxing
