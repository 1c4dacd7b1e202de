#pragma once

#include <ostream>
#include <string>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/GenericGF.h"

namespace zxing {

// A polynomial over a GenericGF, coefficients highest degree first. Every
// operation that fails (operands of different fields, negative degree)
// gives an empty reference.
class GenericGFPoly : public veltrosan::VTObjectBase {
public:
    // Leading zeros are stripped into a new array; the caller's is untouched.
    GenericGFPoly(const GenericGF* field, veltrosan::VTArrayRef<int> coefficients);
    ~GenericGFPoly() override = default;

    const GenericGF* getField() const { return m_field; }
    veltrosan::VTArrayRef<int> getCoefficients() const { return m_coefficients; }
    int getDegree() const { return m_coefficients.size() - 1; }
    bool isZero() const { return m_coefficients[0] == 0; }
    int getCoefficient(int degree) const { return m_coefficients[m_coefficients.size() - 1 - degree]; }
    int evaluateAt(int a) const;

    veltrosan::VTRef<GenericGFPoly> addOrSubtract(const veltrosan::VTRef<GenericGFPoly>& other);
    veltrosan::VTRef<GenericGFPoly> multiply(const veltrosan::VTRef<GenericGFPoly>& other);
    veltrosan::VTRef<GenericGFPoly> multiply(int scalar);
    veltrosan::VTRef<GenericGFPoly> multiplyByMonomial(int degree, int coefficient) const;

    std::string description() const;

private:
    const GenericGF* m_field;
    veltrosan::VTArrayRef<int> m_coefficients;
};

std::ostream& operator<<(std::ostream& out, const GenericGFPoly& poly);

}  // namespace zxing
