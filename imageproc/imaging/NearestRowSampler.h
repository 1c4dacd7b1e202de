#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {

// One row of OpenCV's nearest-pixel remap of an 8-bit grey image over a map
// of whole source points with a constant border: the pixel at each point
// inside the image, the border elsewhere.
class NearestRowSampler {
public:
    // src as BilinearRowResampler serves it.
    NearestRowSampler(const cv::Mat& src, unsigned char border);

    // n pixels into out from the map's source points xy (x, y pairs).
    void Row(const short* xy, int n, unsigned char* out) const;

private:
    const unsigned char* mData;
    int mStep;
    int mCols;
    int mRows;
    unsigned char mBorder;
};

}  // namespace veltrosan
