/*
 * Fills the exponent and log tables of a prime field, which division then reads, and makes the
 * zero, one and monomial polynomials, which keep a bare pointer to the field and so must not
 * outlive it.
 */
#include "twod/pdf417/ModulusGF.h"

#include "twod/pdf417/ModulusPoly.h"

namespace zxing {
namespace pdf417 {

ModulusGF& ModulusGF::PDF417Field()
{
    static ModulusGF field(929, 3);
    return field;
}

ModulusGF& ModulusGF::DotCodeField()
{
    static ModulusGF field(113, 3);
    return field;
}

ModulusGF::ModulusGF(int modulus, int generator)
    : m_exp(static_cast<std::size_t>(modulus), 0), m_log(static_cast<std::size_t>(modulus), 0), m_size(modulus)
{
    int x = 1;
    for (int i = 0; i < modulus; ++i) {
        m_exp[static_cast<std::size_t>(i)] = x;
        x = (x * generator) % modulus;
    }
    // Stops one short of the exponent table: the generator's power modulus - 1 is 1 again and
    // would overwrite the log of 1, which is 0.
    for (int i = 0; i < modulus - 1; ++i)
        m_log[static_cast<std::size_t>(m_exp[static_cast<std::size_t>(i)])] = i;
}

int ModulusGF::divide(int a, int b) const
{
    if (a == 0 || b == 0)
        return 0;
    // Adding m_size - 1 keeps the index from going negative: logs 0 and 5 in the field of 113 give
    // (0 - 5 + 112) % 112 = 107.
    return exp((log(a) - log(b) + (m_size - 1)) % (m_size - 1));
}

int ModulusGF::pow(int a, int n) const
{
    int result = 1;
    for (int i = 0; i < n; ++i)
        result = multiply(result, a);
    return result;
}

veltrosan::VTRef<ModulusPoly> ModulusGF::getZero()
{
    return veltrosan::MakeRef<ModulusPoly>(this, ModulusPoly::Coefficients{{0, 0}});
}

veltrosan::VTRef<ModulusPoly> ModulusGF::getOne()
{
    return veltrosan::MakeRef<ModulusPoly>(this, ModulusPoly::Coefficients{{1, 0}});
}

veltrosan::VTRef<ModulusPoly> ModulusGF::buildMonomial(int degree, int coefficient)
{
    if (degree < 0)
        return nullptr;
    if (coefficient == 0)
        return getZero();
    ModulusPoly::Coefficients c(static_cast<std::size_t>(degree) + 1, {0, 0});
    c[0] = {coefficient, 0};
    return veltrosan::MakeRef<ModulusPoly>(this, c);
}

}  // namespace pdf417
}  // namespace zxing
