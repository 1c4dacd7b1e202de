/*
 * Equalizes an 8-bit one-channel image's histogram into a temporary, then hands it to dst; the two
 * int arguments are ignored.
 */
#include "falvex/VTHistogram.h"

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

void VTHistogram::EqualizeHist(VTMatrix* src, VTMatrix* dst, int, int)
{
    if (!src || !dst)
        return;
    RunOpenCvGuarded("EqualizeHist", [&] {
        cv::Mat out;
        cv::equalizeHist(src->GetMat(), out);
        dst->GetMat().release();
        dst->SetMat(out);
    });
}

}  // namespace veltrosan
