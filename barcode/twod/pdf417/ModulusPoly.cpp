/*
 * Does polynomial arithmetic over a prime field, with coefficients stored from the highest degree
 * down. Each operation fills a plain coefficient list and passes it through make to the
 * constructor, which strips leading zeros, so degree and zero tests can trust the first entry.
 * Operands must share the same field object, or the result is null. Evaluation uses Horner's rule,
 * for one point or for many in a single pass, with a faster route for the modulus 929.
 */
#include "twod/pdf417/ModulusPoly.h"

#include <cstdint>

#include "twod/pdf417/ModulusGF.h"

namespace zxing {
namespace pdf417 {

ModulusPoly::ModulusPoly(ModulusGF* field, const Coefficients& coefficients) : m_field(field)
{
    // Leading zeros are dropped so that the first coefficient is nonzero unless the polynomial is
    // zero: {0, 0, 5, 1} becomes {5, 1}, of degree 1, and a list of zeros becomes a single 0. An
    // empty list stays empty and counts as zero, with degree -1.
    if (coefficients.size() > 1 && coefficients[0].first == 0) {
        std::size_t first = 1;
        while (first < coefficients.size() && coefficients[first].first == 0)
            ++first;
        if (first == coefficients.size())
            m_coefficients = {{0, 0}};
        else
            m_coefficients.assign(coefficients.begin() + static_cast<long>(first), coefficients.end());
    } else {
        m_coefficients = coefficients;
    }
}

ModulusPoly::Ref ModulusPoly::make(const Coefficients& c) const
{
    return veltrosan::MakeRef<ModulusPoly>(m_field, c);
}

int ModulusPoly::getCoefficient(int degree) const
{
    // The highest degree is at index 0, so {4, 0, 7} gives 7 for degree 0 (index 2). Degrees
    // outside the polynomial read as 0.
    int index = getDegree() - degree;
    if (index < 0 || index >= static_cast<int>(m_coefficients.size()))
        return 0;
    return m_coefficients[static_cast<std::size_t>(index)].first;
}

namespace {

// Horner's rule with one reduction a step; a modulus known at compile time
// (Known, 0 for none) spares a division a step.
template <int Known>
int horner(const ModulusPoly::Coefficients& coefficients, int a, int modulus)
{
    const int m = Known != 0 ? Known : modulus;
    // Needs at least one coefficient; the public callers return before this for an empty list.
    int result = coefficients[0].first;
    for (std::size_t i = 1; i < coefficients.size(); ++i)
        result = (a * result + coefficients[i].first) % m;
    return result;
}

// Whether every coefficient and point lies in [0, m).
bool inField(const ModulusPoly::Coefficients& coefficients, const int* points, std::size_t count, int m)
{
    for (const auto& c : coefficients)
        if (c.first < 0 || c.first >= m)
            return false;
    for (std::size_t j = 0; j < count; ++j)
        if (points[j] < 0 || points[j] >= m)
            return false;
    return true;
}

// horner at each of count points in one pass over the coefficients: the
// points' steps do not wait on each other.
template <int Known>
void hornerEach(const ModulusPoly::Coefficients& coefficients, const int* points, int* values, std::size_t count,
                int modulus)
{
    const int m = Known != 0 ? Known : modulus;
    for (std::size_t j = 0; j < count; ++j)
        values[j] = coefficients[0].first;
    std::size_t i = 1;
    // The grouped steps work on unsigned numbers, where a negative input would wrap and change the
    // residue. Input outside [0, m) therefore goes through the single steps below from the start.
    if (Known != 0 && inField(coefficients, points, count, m)) {
        // With every number below m, four steps stay below m^5 < 2^64: one
        // reduction per four steps leaves the same residue.
        static_assert(Known < 6900, "m^5 must fit 64 bits");
        // Takes whole groups of four. With ten coefficients the groups are 1 to 4 and 5 to 8, and
        // the loop after this one takes the last, at index 9.
        for (; i + 3 < coefficients.size(); i += 4) {
            const std::uint64_t c0 = static_cast<std::uint64_t>(coefficients[i].first),
                                c1 = static_cast<std::uint64_t>(coefficients[i + 1].first),
                                c2 = static_cast<std::uint64_t>(coefficients[i + 2].first),
                                c3 = static_cast<std::uint64_t>(coefficients[i + 3].first);
            for (std::size_t j = 0; j < count; ++j) {
                const std::uint64_t a = static_cast<std::uint64_t>(points[j]);
                // Four Horner steps written out: v * a^4 + c0 * a^3 + c1 * a^2 + c2 * a + c3,
                // reduced once on the next line.
                const std::uint64_t v = (((static_cast<std::uint64_t>(values[j]) * a + c0) * a + c1) * a + c2) * a + c3;
                values[j] = static_cast<int>(v % static_cast<std::uint64_t>(m));
            }
        }
    }
    for (; i < coefficients.size(); ++i) {
        const int c = coefficients[i].first;
        for (std::size_t j = 0; j < count; ++j)
            values[j] = (points[j] * values[j] + c) % m;
    }
}

}  // namespace

void ModulusPoly::evaluateAtEach(const std::vector<int>& points, std::vector<int>& values) const
{
    values.assign(points.size(), 0);
    if (m_coefficients.empty() || points.empty())
        return;
    const int modulus = m_field->getSize();
    if (modulus == 929)
        hornerEach<929>(m_coefficients, points.data(), values.data(), points.size(), modulus);
    else
        hornerEach<0>(m_coefficients, points.data(), values.data(), points.size(), modulus);
    // 0 and 1 are evaluated evaluateAt's own way.
    for (std::size_t j = 0; j < points.size(); ++j)
        if (points[j] == 0 || points[j] == 1)
            values[j] = evaluateAt(points[j]);
}

int ModulusPoly::evaluateAt(int a) const
{
    if (m_coefficients.empty())
        return 0;
    if (a == 0)
        return getCoefficient(0);
    // At 1 each power is 1, so the value is the sum of the coefficients.
    if (a == 1) {
        int sum = 0;
        for (const auto& c : m_coefficients)
            sum = m_field->add(sum, c.first);
        return sum;
    }
    const int modulus = m_field->getSize();
    return modulus == 929 ? horner<929>(m_coefficients, a, modulus) : horner<0>(m_coefficients, a, modulus);
}

ModulusPoly::Ref ModulusPoly::add(const Ref& other)
{
    if (!other || other->m_field != m_field)
        return nullptr;
    // The shortcuts return an operand itself and not a copy, so its tags survive and the caller
    // shares the object.
    if (isZero())
        return other;
    if (other->isZero())
        return Ref(this);
    const Coefficients* small = &m_coefficients;
    const Coefficients* large = &other->m_coefficients;
    if (small->size() > large->size())
        std::swap(small, large);
    Coefficients sum(large->size(), {0, 0});
    // The longer list has diff extra high-degree terms, copied as they are; the rest line up at
    // the low end. {1, 2, 3} + {4, 5} has diff 1 and gives {1, 6, 8}.
    std::size_t diff = large->size() - small->size();
    for (std::size_t i = 0; i < diff; ++i)
        sum[i] = {(*large)[i].first, 0};
    for (std::size_t i = diff; i < large->size(); ++i)
        sum[i] = {m_field->add((*small)[i - diff].first, (*large)[i].first), 0};
    // Equal leading terms can cancel, as 1 + 928 does modulo 929; the constructor then drops the
    // zero and the degree falls.
    return make(sum);
}

ModulusPoly::Ref ModulusPoly::subtract(const Ref& other)
{
    if (!other || other->m_field != m_field)
        return nullptr;
    if (other->isZero())
        return Ref(this);
    return add(other->getNegative());
}

ModulusPoly::Ref ModulusPoly::multiply(const Ref& other)
{
    if (!other || other->m_field != m_field)
        return nullptr;
    if (isZero() || other->isZero())
        return m_field->getZero();
    const Coefficients& a = m_coefficients;
    const Coefficients& b = other->m_coefficients;
    // Degrees add up, so the size is one less than the two sizes together: {1, 2} times {1, 3}
    // gives the three terms {1, 5, 6}.
    Coefficients product(a.size() + b.size() - 1, {0, 0});
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            product[i + j].first =
                m_field->add(product[i + j].first, m_field->multiply(a[i].first, b[j].first));
    return make(product);
}

ModulusPoly::Ref ModulusPoly::multiply(int scalar)
{
    if (scalar == 0)
        return m_field->getZero();
    if (scalar == 1)
        return Ref(this);
    Coefficients product(m_coefficients.size(), {0, 0});
    for (std::size_t i = 0; i < m_coefficients.size(); ++i)
        product[i].first = m_field->multiply(m_coefficients[i].first, scalar);
    return make(product);
}

ModulusPoly::Ref ModulusPoly::multiplyByMonomial(int degree, int coefficient)
{
    if (degree < 0)
        return nullptr;
    if (coefficient == 0)
        return m_field->getZero();
    // The extra entries at the end remain 0 and raise the degree: {2, 1} times 3x^2 gives {6, 3,
    // 0, 0}.
    Coefficients product(m_coefficients.size() + static_cast<std::size_t>(degree), {0, 0});
    for (std::size_t i = 0; i < m_coefficients.size(); ++i)
        product[i].first = m_field->multiply(m_coefficients[i].first, coefficient);
    return make(product);
}

ModulusPoly::Ref ModulusPoly::getNegative()
{
    Coefficients negative(m_coefficients.size(), {0, 0});
    for (std::size_t i = 0; i < m_coefficients.size(); ++i)
        negative[i].first = m_field->subtract(0, m_coefficients[i].first);
    return make(negative);
}

veltrosan::VTArrayRef<ModulusPoly::Ref> ModulusPoly::divide(const Ref& divisor)
{
    if (!divisor || divisor->m_field != m_field || divisor->isZero())
        return veltrosan::VTArrayRef<Ref>();
    const int n = static_cast<int>(m_coefficients.size());
    const int m = static_cast<int>(divisor->m_coefficients.size());
    Coefficients temp(m_coefficients.size(), {0, 0});
    for (std::size_t i = 0; i < temp.size(); ++i)
        temp[i].first = m_coefficients[i].first;
    for (int i = 0; i < n - m + 1; ++i) {
        int coefficient = temp[static_cast<std::size_t>(i)].first;
        if (coefficient == 0)
            continue;
        // For the divisor x^k each d here is 0, so temp stays a copy of the dividend and the
        // division comes down to cutting the list in two.
        for (int j = 1; j < m; ++j) {
            int d = divisor->m_coefficients[static_cast<std::size_t>(j)].first;
            if (d != 0)
                temp[static_cast<std::size_t>(i + j)].first =
                    (temp[static_cast<std::size_t>(i + j)].first + m_field->multiply(d, coefficient)) %
                    m_field->getSize();
        }
    }
    // The second part leaves out the constant term, which is the division by x. {1, 2, 3, 4, 5} by
    // x^2 has n = 5 and m = 3: the quotient is {1, 2, 3} and the remainder 4x + 5 becomes {4}. For
    // the divisor x nothing is left, and the second entry is not set.
    veltrosan::VTArrayRef<Ref> result(2);
    if (n - m + 1 > 0)
        result[0] = make(Coefficients(temp.begin(), temp.begin() + (n - m + 1)));
    if (n - 1 > n - m + 1)
        result[1] = make(Coefficients(temp.begin() + (n - m + 1), temp.begin() + (n - 1)));
    return result;
}

}  // namespace pdf417
}  // namespace zxing
