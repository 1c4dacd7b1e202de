/*
 * Produces grey, single-channel, inverted or recoded versions of a matrix. Results are built in a
 * local cv::Mat and given to dst only after the OpenCV call returns, so src and dst may be the
 * same matrix. A null pointer ends the call with dst untouched.
 */
#include "falvex/VTColor.h"

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

void VTColor::Gray(const VTMatrix* src, VTMatrix* dst, float blueWeight, float greenWeight, float redWeight)
{
    if (!src || !dst)
        return;
    RunOpenCvGuarded("Gray", [&] {
        cv::Mat out;
        // Weights are thousandths and must sum to exactly 1000: 114, 587 and 299 become 0.114,
        // 0.587 and 0.299. Other sets are ignored in favour of OpenCV's own grey weights.
        if (blueWeight >= 0 && greenWeight >= 0 && redWeight >= 0 && blueWeight + greenWeight + redWeight == 1000.0f) {
            const cv::Matx13f weights(blueWeight / 1000.0f, greenWeight / 1000.0f, redWeight / 1000.0f);
            cv::transform(src->GetMat(), out, weights);
        } else {
            cv::cvtColor(src->GetMat(), out, cv::COLOR_BGR2GRAY);
        }
        dst->GetMat().release();
        dst->SetMat(out);
    });
}

void VTColor::GrayByOneChannel(const VTMatrix* src, VTMatrix* dst, int channel)
{
    if (!src || !dst || src->channels() != 3 || src->GetMat().depth() != CV_8U || channel < 0 || channel > 2)
        return;
    RunOpenCvGuarded("GrayByOneChannel", [&] {
        cv::Mat out;
        cv::extractChannel(src->GetMat(), out, channel);
        dst->GetMat().release();
        dst->SetMat(out);
    });
}

void VTColor::InvertColor(const VTMatrix* src, VTMatrix* dst)
{
    if (!src || !dst)
        return;
    RunOpenCvGuarded("InvertColor", [&] {
        cv::Mat out;
        cv::bitwise_not(src->GetMat(), out);
        dst->GetMat().release();
        // The flag is set before SetMat, which picks the pixel format from it.
        dst->SetBinaryImage(src->IsBinaryImage());
        dst->SetMat(out);
    });
}

void VTColor::ConvertColor(const VTMatrix* src, VTMatrix* dst, int code)
{
    if (!src || !dst || src->cols() < 1 || src->cols() > 99999 || src->rows() < 1 || src->rows() > 99999)
        return;
    // cvtColor wants one-channel input for this code, so an image that already has three channels
    // is copied instead.
    if (code == cv::COLOR_GRAY2BGR && src->channels() == 3) {
        src->CopyTo(dst);
        return;
    }
    RunOpenCvGuarded("ConvertColor", [&] {
        cv::Mat out;
        cv::cvtColor(src->GetMat(), out, code);
        dst->GetMat().release();
        dst->SetMat(out);
    });
}

}  // namespace veltrosan
