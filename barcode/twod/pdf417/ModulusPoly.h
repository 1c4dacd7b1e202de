#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace zxing {
namespace pdf417 {

class ModulusGF;

// Polynomial over a prime field, highest-degree coefficient first. Each
// coefficient carries a tag (the codeword's sampled pattern) that only the
// constructor keeps; arithmetic results carry tag 0.
class ModulusPoly : public veltrosan::VTObjectBase {
public:
    using Coefficients = std::vector<std::pair<int, int>>;
    using Ref = veltrosan::VTRef<ModulusPoly>;

    ModulusPoly(ModulusGF* field, const Coefficients& coefficients);

    static bool IsMeetModulusPoly(const ModulusGF* field, const Coefficients& coefficients)
    {
        return field != nullptr && !coefficients.empty();
    }

    const Coefficients& getCoefficients() const { return m_coefficients; }
    int getDegree() const { return static_cast<int>(m_coefficients.size()) - 1; }
    bool isZero() const { return m_coefficients.empty() || m_coefficients[0].first == 0; }
    int getCoefficient(int degree) const;
    int evaluateAt(int a) const;
    // values[j] = evaluateAt(points[j]) for every point, in one pass.
    void evaluateAtEach(const std::vector<int>& points, std::vector<int>& values) const;

    Ref add(const Ref& other);
    Ref subtract(const Ref& other);
    Ref multiply(const Ref& other);
    Ref multiply(int scalar);
    Ref multiplyByMonomial(int degree, int coefficient);
    Ref getNegative();
    // [quotient, (dividend mod x^k) / x] for a monic monomial divisor x^k.
    veltrosan::VTArrayRef<Ref> divide(const Ref& divisor);

private:
    Ref make(const Coefficients& c) const;

    ModulusGF* m_field;
    Coefficients m_coefficients;
};

}  // namespace pdf417
}  // namespace zxing
