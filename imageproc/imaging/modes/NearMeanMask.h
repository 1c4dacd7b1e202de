#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "imaging/VTWindowSumRows.h"
#include "imaging/modes/BitPlane.h"

namespace veltrosan {

// Whether each pixel lies less than 15 levels above its window mean, that is
// (g - 15) * area < window sum: all the filler needs of the sums, one bit a
// pixel instead of four bytes. The hollow-stroke filler reads it as well:
// out of an unnamed namespace.
class NearMeanMask : public VTWindowSumRows {
public:
    explicit NearMeanMask(const cv::Mat& gray) : m_gray(gray) {}

    void Begin(int windowWidth, int windowHeight) override;

    void Row(int y, const int* sums) override;

    bool Test(int x, int y) const
    {
        // A row without sums reads as sums of 0.
        if (!m_made[static_cast<size_t>(y)])
            return m_gray.ptr<unsigned char>(y)[x] < 15;
        return m_bits.Test(x, y);
    }

private:
    const cv::Mat& m_gray;
    BitPlane m_bits;
    std::vector<unsigned char> m_made;
    long long m_area = 0;
    int m_limit[256] = {};
    bool m_exactInFloat = false;
    bool m_short = false;
};

}  // namespace veltrosan
