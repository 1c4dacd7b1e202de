#pragma once

#include <vector>

#include "ostrune/VTLineSegment.h"

namespace veltrosan {

// y = c0 + c1 x + ... + c4 x^4 fitted by least squares; the end points bound
// the fitted x range. Order -1 marks a curve that could not be fitted.
class VT_API VT_PolynomialCurve : public VT_LineSegment {
public:
    VT_PolynomialCurve() = default;
    VT_PolynomialCurve(const std::vector<VTPoint_<int>>& samples, int order);
    VT_PolynomialCurve(const VT_PolynomialCurve&) = default;
    VT_PolynomialCurve& operator=(const VT_PolynomialCurve&) = default;
    ~VT_PolynomialCurve() override = default;

    void Init() override { InitCurve(); }
    void InitCurve();
    // Fits when 0 <= order < number of samples and the x spread is at least the y spread.
    void InitBySamplePoints(const std::vector<VTPoint_<int>>& samples, int order);
    void SwapVertices() override;

    // 3.4028235e38 for orders other than 1..4.
    float CalcY(int x) const;
    float CalcSlope(int x) const;
    float CalcSecondDerivative(int x) const;
    float GetCurveLength() const;
    // Mean of other.y - this.y over the common x range; -1 when there is none
    // or an end point has a negative coordinate.
    int CalcDistanceToAnothrCurve(const VT_PolynomialCurve& other) const;
    void TranslateOnDirectionY(int dy);
    int GetOrder() const { return m_order; }
    const VTPoint_<int>& GetLeftSamplePoint() const { return m_leftSample; }
    const VTPoint_<int>& GetRightSamplePoint() const { return m_rightSample; }
    int GetLengthOfX();
    const float* GetCoefficients() const { return m_coefficients; }

private:
    VTPoint_<int> m_leftSample;
    VTPoint_<int> m_rightSample;
    int m_lengthOfX = -1;
    int m_order = -1;
    float m_coefficients[5] = {0, 0, 0, 0, 0};
};

}  // namespace veltrosan
