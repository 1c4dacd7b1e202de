#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace zxing {
namespace pdf417 {

class ModulusPoly;

// Arithmetic in the prime field of a modulus; division, inverses and powers
// of the generator go through exponent and log tables.
class ModulusGF : public veltrosan::VTObjectBase {
public:
    ModulusGF(int modulus, int generator);

    // Built on first use: a process that reads no PDF417 or DotCode code
    // does not pay for the tables at load.
    static ModulusGF& PDF417Field();
    static ModulusGF& DotCodeField();

    int add(int a, int b) const { return (a + b) % m_size; }
    int subtract(int a, int b) const { return (m_size + a - b) % m_size; }
    int exp(int i) const { return m_exp[static_cast<std::size_t>(i)]; }
    int log(int a) const { return m_log[static_cast<std::size_t>(a)]; }
    int inverse(int a) const { return exp(m_size - log(a) - 1); }
    // A plain product: faster than the tables, and the same in a prime field.
    int multiply(int a, int b) const { return a <= 0 || b <= 0 ? 0 : a * b % m_size; }
    int divide(int a, int b) const;
    int pow(int a, int n) const;
    int getSize() const { return m_size; }

    veltrosan::VTRef<ModulusPoly> getZero();
    veltrosan::VTRef<ModulusPoly> getOne();
    veltrosan::VTRef<ModulusPoly> buildMonomial(int degree, int coefficient);

private:
    std::vector<int> m_exp;
    std::vector<int> m_log;
    int m_size;
};

}  // namespace pdf417
}  // namespace zxing
