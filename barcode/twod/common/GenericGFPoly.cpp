/*
 * Does polynomial arithmetic over a finite field for polynomials stored as coefficient arrays. The
 * constructor brings every array to one normal form, with no leading zeros and at least one entry,
 * and the degree and zero tests rely on it. Operations build a raw result array and pass it
 * through that constructor, so cancelled leading terms vanish there. Operands must share the same
 * field object, not just equal tables.
 */
#include "twod/common/GenericGFPoly.h"

#include <sstream>

namespace zxing {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

GenericGFPoly::GenericGFPoly(const GenericGF* field, VTArrayRef<int> coefficients) : m_field(field)
{
    int length = coefficients.size();
    // A lone 0 is the zero polynomial and stays as it is. Otherwise {0, 0, 5, 1} becomes {5, 1},
    // and an array of zeros shrinks to {0}.
    if (length > 1 && coefficients[0] == 0) {
        int first = 1;
        while (first < length && coefficients[first] == 0)
            ++first;
        if (first == length) {
            m_coefficients = VTArrayRef<int>(1);
        } else {
            m_coefficients = VTArrayRef<int>(length - first);
            for (int i = first; i < length; ++i)
                m_coefficients[i - first] = coefficients[i];
        }
    } else if (length == 0) {
        // An empty array also becomes {0}, so isZero can read the first entry without a length
        // test.
        m_coefficients = VTArrayRef<int>(1);
    } else {
        m_coefficients = coefficients;
    }
}

int GenericGFPoly::evaluateAt(int a) const
{
    int length = m_coefficients.size();
    // Zero has no logarithm: its log entry is 0, the same as for 1, so the loop below would
    // evaluate at 1 instead.
    if (a == 0)
        return getCoefficient(0);
    // Every power of 1 is 1, so the value is the XOR of the coefficients.
    if (a == 1) {
        int result = 0;
        for (int i = 0; i < length; ++i)
            result ^= m_coefficients[i];
        return result;
    }
    // Horner's rule in the log domain: the error search evaluates every
    // element of the field, so each step is two lookups with no test for zero.
    const int* const zeroLog = m_field->zeroLogTable();
    const int* const wideExp = m_field->wideExpTable();
    const int logA = m_field->log(a);
    const int* const c = m_coefficients->data();
    int result = c[0];
    // Over the field with primitive 0x13 and size 16, {3, 1} at a = 2 takes logs 4 + 1 = 5,
    // wideExp[5] = 6, and 6 ^ 1 = 7. If result drops to 0, zeroLog sends the index into the zero
    // part of wideExp.
    for (int i = 1; i < length; ++i)
        result = wideExp[zeroLog[result] + logA] ^ c[i];
    return result;
}

VTRef<GenericGFPoly> GenericGFPoly::addOrSubtract(const VTRef<GenericGFPoly>& other)
{
    if (!other || m_field != other->m_field)
        return VTRef<GenericGFPoly>();
    if (isZero())
        return other;
    if (other->isZero())
        return VTRef<GenericGFPoly>(this);
    // The swap below exchanges these local handles; neither operand changes.
    VTArrayRef<int> smaller = m_coefficients;
    VTArrayRef<int> larger = other->m_coefficients;
    if (smaller.size() > larger.size())
        std::swap(smaller, larger);
    VTArrayRef<int> sum(larger.size());
    // Arrays are aligned at their constant terms: {5, 6} + {1, 2, 3} copies 1, then gives 2 ^ 5 =
    // 7 and 3 ^ 6 = 5.
    int diff = larger.size() - smaller.size();
    for (int i = 0; i < diff; ++i)
        sum[i] = larger[i];
    for (int i = diff; i < larger.size(); ++i)
        sum[i] = smaller[i - diff] ^ larger[i];
    // Equal lengths can cancel at the top: {1, 2} + {1, 5} sums to {0, 7}, which the constructor
    // cuts to {7}.
    return MakeRef<GenericGFPoly>(m_field, sum);
}

VTRef<GenericGFPoly> GenericGFPoly::multiply(const VTRef<GenericGFPoly>& other)
{
    if (!other || m_field != other->m_field)
        return VTRef<GenericGFPoly>();
    if (isZero() || other->isZero())
        return m_field->getZero();
    VTArrayRef<int> a = m_coefficients;
    VTArrayRef<int> b = other->m_coefficients;
    // Degrees add, so lengths 3 and 2 give 4 entries. The XOR below gathers terms of equal degree
    // and needs the entries to start at zero.
    VTArrayRef<int> product(a.size() + b.size() - 1);
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < b.size(); ++j)
            product[i + j] ^= m_field->multiply(a[i], b[j]);
    return MakeRef<GenericGFPoly>(m_field, product);
}

VTRef<GenericGFPoly> GenericGFPoly::multiply(int scalar)
{
    if (scalar == 0)
        return m_field->getZero();
    if (scalar == 1)
        return VTRef<GenericGFPoly>(this);
    VTArrayRef<int> product(m_coefficients.size());
    for (int i = 0; i < m_coefficients.size(); ++i)
        product[i] = m_field->multiply(m_coefficients[i], scalar);
    return MakeRef<GenericGFPoly>(m_field, product);
}

VTRef<GenericGFPoly> GenericGFPoly::multiplyByMonomial(int degree, int coefficient) const
{
    if (degree < 0)
        return VTRef<GenericGFPoly>();
    if (coefficient == 0)
        return m_field->getZero();
    // The extra degree entries at the end stay zero and raise the power: {3, 1} times x^2 is {3,
    // 1, 0, 0}.
    VTArrayRef<int> product(m_coefficients.size() + degree);
    for (int i = 0; i < m_coefficients.size(); ++i)
        product[i] = m_field->multiply(m_coefficients[i], coefficient);
    return MakeRef<GenericGFPoly>(m_field, product);
}

std::string GenericGFPoly::description() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const GenericGFPoly& poly)
{
    VTArrayRef<int> c = poly.getCoefficients();
    out << "Poly[" << c.size() << "]";
    if (c.size() > 0) {
        out << "(";
        for (int i = 0; i < c.size(); ++i)
            out << (i ? "," : "") << c[i];
        out << ")";
    }
    return out;
}

}  // namespace zxing
