#pragma once

#include <ostream>
#include <vector>

#include "ostrune/VTRef.h"

namespace zxing {

class GenericGFPoly;

// The finite field GF(2^m) built from a primitive polynomial, with the
// generator base (exponent of the first code root) of the codes over it.
class GenericGF {
public:
    GenericGF(int primitive, int size, int generatorBase);

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int exp(int a) const { return m_expTable[static_cast<std::size_t>(a)]; }
    int log(int a) const { return m_logTable[static_cast<std::size_t>(a)]; }
    int inverse(int a) const { return m_expTable[static_cast<std::size_t>(m_size - log(a) - 1)]; }
    int multiply(int a, int b) const
    {
        if (a == 0 || b == 0)
            return 0;
        // log(a) + log(b) < 2 * size - 2, so (s mod size) + s / size needs no division.
        int s = m_logTable[static_cast<std::size_t>(a)] + m_logTable[static_cast<std::size_t>(b)];
        return m_expTable[static_cast<std::size_t>(s >= m_size ? s - m_size + 1 : s)];
    }

    int getSize() const { return m_size; }
    int getGeneratorBase() const { return m_generatorBase; }
    const std::vector<int>& getExpTable() const { return m_expTable; }
    const std::vector<int>& getLogTable() const { return m_logTable; }
    // Products without a test for zero, for the decoders' inner loops:
    // wideExp(zeroLog(a) + log(b)) = a * b for any a and nonzero b, as
    // zeroLog(0) lies past every sum of two logarithms and maps to 0.
    const int* zeroLogTable() const { return m_zeroLogTable.data(); }
    const int* wideExpTable() const { return m_wideExpTable.data(); }

    veltrosan::VTRef<GenericGFPoly> getZero() const;
    veltrosan::VTRef<GenericGFPoly> getOne() const;
    veltrosan::VTRef<GenericGFPoly> buildMonomial(int degree, int coefficient) const;

    // Built when the library loads; read-only afterwards.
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
    std::vector<int> m_expTable;
    std::vector<int> m_logTable;
    std::vector<int> m_zeroLogTable;
    std::vector<int> m_wideExpTable;
    int m_size;
    int m_generatorBase;
};

std::ostream& operator<<(std::ostream& out, const GenericGF& field);

}  // namespace zxing
