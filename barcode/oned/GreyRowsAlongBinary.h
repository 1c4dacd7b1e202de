#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The rows of a binary image as the grey image it was thresholded from
// shows them, through the transform that maps the binary image's points
// onto the grey one: one grey level per binary pixel, sampled at the pixel's
// centre. Each row is mapped once; a decode cuts its probe rows again for
// every pass and direction. A row another set of the thread mapped last from
// the same transform and grey pixels is taken from that set.
class GreyRowsAlongBinary {
public:
    // Row y of a binary image cols pixels wide, held until the next call, or
    // null when a pixel centre maps outside the grey image. Another grey
    // image, transform or width starts the rows afresh.
    const VTMatrix* Row(const cv::Mat& gray, const VTMatrix& toGray, int cols, int y);

private:
    bool Holds(const cv::Mat& gray, const VTMatrix& toGray, int cols) const;

    enum class State : unsigned char { kUnmapped, kMapped, kOutside };

    const unsigned char* mGray = nullptr;
    int mGrayRows = 0;
    int mGrayCols = 0;
    cv::Mat mToGray;
    int mCols = 0;
    std::vector<State> mStates;
    std::vector<VTMatrix> mRows;
    // Work lists of one row's mapping, kept from row to row.
    std::vector<VTPoint_<float>> mCentres;
    cv::Mat mMapX;
    cv::Mat mMapY;
};

}  // namespace kjq
}  // namespace veltrosan
