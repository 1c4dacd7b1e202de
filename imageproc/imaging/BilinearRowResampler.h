#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {

// One row of OpenCV's bilinear remap of an 8-bit grey image over a fixed-
// point map (whole source pixels and 5-bit fractions) with a constant or
// replicated border, pixel for pixel. A fraction pair's weights are products of
// multiples of 1/32, so they are exact and the remap's rounded 15-bit sum
// is the 10-bit sum of the products rounded; eight pixels inside the image
// are blended at a time, the rest one at a time with the border's rules.
class BilinearRowResampler {
public:
    // border: the constant outside the image, or replicate its edge pixels.
    BilinearRowResampler(const cv::Mat& src, unsigned char border, bool replicate = false);

    // Whether the image is one this serves: 8-bit grey, its sides and row
    // step below 32768.
    static bool Serves(const cv::Mat& src);

    // n pixels into out from the map's source points xy (x, y pairs) and
    // fractions (y fraction * 32 + x fraction).
    void Row(const short* xy, const unsigned short* fractions, int n, unsigned char* out) const;

private:
    unsigned char Blend(int x, int y, int fraction) const;

    const unsigned char* mData;
    int mStep;
    int mCols;
    int mRows;
    unsigned char mBorder;
    bool mReplicate;
};

}  // namespace veltrosan
