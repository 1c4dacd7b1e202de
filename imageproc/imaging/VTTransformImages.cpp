// Whole images through a transform: scaled, turned, warped, bordered and
// their brightness or contrast adjusted.
#include "falvex/VTTransform.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"
#include "imaging/GreyAffineWarp.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// Processor time in ms for the function-end lines; 0 unless they are logged.
int LogClockMs()
{
    // Callers take this value at entry and subtract it from a second reading for the end line.
    // With logging off both readings are 0, so the difference is 0 and std::clock is not called.
    if (!VTLog::m_instance.AllowLogging(1, 2))
        return 0;
    return static_cast<int>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC * 1000.0);
}

// dst takes the new pixels; with carry, also src's binary flag.
void SetResult(VTMatrix* dst, const cv::Mat& out, const VTMatrix* src, bool carryBinary)
{
    // Callers finish out before they come here, so src and dst may be the same object: out has its
    // own pixels by now, and the flag read from src below does not depend on the pixels dst drops.
    // Without carryBinary this function leaves dst's flag alone.
    dst->GetMat().release();
    if (carryBinary)
        dst->SetBinaryImage(src->IsBinaryImage());
    dst->SetMat(out);
}

// The quarter turn RotateFast makes for angle, or -1 for another.
int QuarterTurn(double angle)
{
    // The index is the kind that RotateFast switches on. The match is within 0.1 degree and does
    // not wrap: 89.95 gives 1, while 360, 359.95 and -90 give -1 and go through the warp. A NaN
    // fails each compare and gives -1 too.
    const double quarters[4] = {0.0, 90.0, 180.0, 270.0};
    for (int kind = 0; kind < 4; ++kind)
        if (std::fabs(angle - quarters[kind]) < 0.1)
            return kind;
    return -1;
}

// The part of Rotate's warp of src by t onto a canvas, into out; with
// covered, the part of the warp of an image all 255, which shows where src
// lies, 0 on the border fill. A pixel depends on its place alone, so the
// affine warp makes the part by itself; OpenCV's makes the whole.
void TurnPart(const cv::Mat& src, const cv::Mat& t, cv::Size canvas, cv::Rect part, int interpolation,
              int borderMode, int borderValue, cv::Mat& out, cv::Mat* covered)
{
    // When part is the full canvas, the fallback result is used as it is and no cut is made.
    const bool whole = part == cv::Rect(cv::Point(0, 0), canvas);
    // Any border mode other than constant goes straight to OpenCV, as GreyAffineWarp is given a
    // fill value but no mode. A false from Warp means it did not make this image, and OpenCV then
    // warps the whole canvas. The clone after the cut gives out its own pixels, so the large
    // canvas is freed and not held by a small part.
    if (borderMode != cv::BORDER_CONSTANT ||
        !GreyAffineWarp::Warp(src, t, canvas, part, interpolation, borderValue, out)) {
        cv::warpAffine(src, out, t, canvas, interpolation, borderMode, cv::Scalar(borderValue, 0, 0, 0));
        if (!whole)
            out = out(part).clone();
    }
    if (!covered)
        return;
    const cv::Mat shown(src.rows, src.cols, CV_8UC1, cv::Scalar(255));
    if (!GreyAffineWarp::Warp(shown, t, canvas, part, cv::INTER_NEAREST, 0, *covered)) {
        cv::warpAffine(shown, *covered, t, canvas, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        if (!whole)
            *covered = (*covered)(part).clone();
    }
}

// A clockwise quarter turn, result(x' = H-1-y, y' = x) = src(x, y), over
// tiles of source rows that keep the column reads within the cache. It beats
// OpenCV's transpose and horizontal flip; the other turns are theirs.
template <typename Pixel>
cv::Mat ClockwiseTurn(const cv::Mat& src)
{
    const int W = src.cols;
    const int H = src.rows;
    // Width and height swap: out has W rows of H pixels.
    cv::Mat out(W, H, src.type());
    const int tile = 64;
    // Rows are reached through their own pointers, so src may have padding between rows, as a
    // sub-rectangle does.
    const Pixel* rows[tile];
    for (int y0 = 0; y0 < H; y0 += tile) {
        const int n = std::min(H, y0 + tile) - y0;
        for (int i = 0; i < n; ++i)
            rows[i] = src.ptr<Pixel>(y0 + i);
        for (int x = 0; x < W; ++x) {
            // Source row y0 lands in column H-1-y0 and each later row one column further left,
            // hence d[-i]. With H = 100 and y0 = 64, n is 36: d starts at column 35 and i = 35
            // ends at column 0, so the last short tile stays inside the row.
            Pixel* d = out.ptr<Pixel>(x) + (H - 1 - y0);
            for (int i = 0; i < n; ++i)
                d[-i] = rows[i][x];
        }
    }
    return out;
}

}  // namespace

void VTTransform::Scale(const VTMatrix* src, VTMatrix* dst, double fx, double fy, int interpolation)
{
    VTLog::m_instance.WriteFuncStartLog(1, "scale");
    const int start = LogClockMs();
    // A result under one pixel wide or high is refused and dst stays as it was: 3 columns at fx =
    // 0.3 make 0.9.
    if (!src || !dst || src->cols() * fx < 1.0 || src->rows() * fy < 1.0)
        return;
    RunOpenCvGuarded("scale", [&] {
        cv::Mat out;
        // The empty size tells cv::resize to work out the result size from fx and fy.
        cv::resize(src->GetMat(), out, cv::Size(0, 0), fx, fy, interpolation);
        // Nearest sampling copies source pixels, so a two-valued image stays two-valued. Other
        // modes blend neighbours into greys, so src's binary flag is not passed on for them.
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
    VTLog::m_instance.WriteFuncEndLog(1, "scale", LogClockMs() - start);
}

void VTTransform::Rotate(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation, VTMatrix* transform,
                         int borderMode, int borderValue, VTRef<VTMatrix>* mask)
{
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return;
    const int kind = QuarterTurn(angle);
    if (kind >= 0) {
        // On this path interpolation, borderMode and borderValue play no part, since no pixel is
        // sampled between others and no fill appears.
        RotateFast(src, dst, kind, transform);
        // A quarter turn keeps every pixel.
        if (mask && !dst->empty())
            *mask = MakeRef<VTMatrix>(dst->rows(), dst->cols(), CV_8UC1, 255, true);
        return;
    }
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = CalRotateTransformMat(src, angle, &w, &h);
    if (!t)
        return;
    RunOpenCvGuarded("Rotate", [&] {
        cv::Mat out;
        cv::Mat covered;
        // The part is the whole canvas here. RotatePart uses the same helper with a smaller one,
        // so both get their pixels by the same route.
        TurnPart(src->GetMat(), t->GetMat(), cv::Size(w, h), cv::Rect(0, 0, w, h), interpolation, borderMode,
                 borderValue, out, mask ? &covered : nullptr);
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
        // The matrix and mask are handed out after the warp. If OpenCV throws inside TurnPart, the
        // lambda is left before dst, transform or mask is touched.
        if (transform)
            transform->SetMat(t->GetMat());
        if (mask) {
            *mask = MakeRef<VTMatrix>(covered);
            (*mask)->SetBinaryImage(true);
        }
    });
}

// The callback part is given the turned canvas's width and height and the transform, and answers
// with the rectangle to keep, in canvas coordinates. For angles that need a warp it runs before
// any pixel is made, so it can choose from the geometry alone and the rest of the canvas may never
// be computed.
bool VTTransform::RotatePart(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation,
                             VTMatrix* transform, int borderValue, VTRef<VTMatrix>* mask,
                             const std::function<VTRect_<int>(int, int, const VTMatrix&)>& part)
{
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return false;
    if (QuarterTurn(angle) >= 0) {
        // A quarter turn only moves the pixels: turned whole, then cut.
        VTMatrix turned;
        // A local matrix is used so that the callback gets the turn even when the caller passed no
        // transform.
        VTMatrix turn;
        VTRef<VTMatrix> covered;
        Rotate(src, &turned, angle, interpolation, &turn, cv::BORDER_CONSTANT, borderValue, mask ? &covered : nullptr);
        if (transform && !turn.empty())
            transform->SetMat(turn.GetMat());
        // RotateFast makes pixels for CV_8UC1 and CV_8UC3 alone. For other types turned stays
        // empty, and there is nothing to cut.
        if (turned.rows() <= 0 || turned.cols() <= 0)
            return false;
        const VTRect_<int> q = part(turned.cols(), turned.rows(), turn);
        *dst = VTMatrix(turned, q, true);
        if (mask && covered)
            *mask = MakeRef<VTMatrix>(*covered, q, true);
        return true;
    }
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = CalRotateTransformMat(src, angle, &w, &h);
    if (!t)
        return false;
    const VTRect_<int> q = part(w, h, *t);
    // Clipped as a sub-rectangle of the whole turned image would be.
    const cv::Rect kept = cv::Rect(q.x, q.y, q.width, q.height) & cv::Rect(0, 0, w, h);
    const bool nearest = interpolation == cv::INTER_NEAREST;
    // The result is built in a local and copied to dst at the end, so a failed warp leaves dst
    // unchanged. The flag is set here as well as in SetResult because an empty part never gets
    // that far.
    VTMatrix made;
    made.SetBinaryImage(nearest && src->IsBinaryImage());
    VTRef<VTMatrix> covering;
    // A rectangle wholly outside the canvas counts as success without a warp: on a 200 x 100
    // canvas, x = 250 clips to nothing and dst becomes an empty matrix.
    const bool turned = kept.empty() || RunOpenCvGuarded("RotatePart", [&] {
        cv::Mat out;
        cv::Mat covered;
        TurnPart(src->GetMat(), t->GetMat(), cv::Size(w, h), kept, interpolation, cv::BORDER_CONSTANT,
                 borderValue, out, mask ? &covered : nullptr);
        SetResult(&made, out, src, nearest);
        if (mask)
            covering = MakeRef<VTMatrix>(covered);
    });
    // From here on nothing fails, so dst, transform and mask are changed together or not at all on
    // this path.
    if (!turned)
        return false;
    // The caller who asked for a mask gets an empty one for an empty part, not a null reference.
    if (mask && kept.empty())
        covering = MakeRef<VTMatrix>();
    if (covering)
        covering->SetBinaryImage(true);
    *dst = made;
    if (transform)
        transform->SetMat(t->GetMat());
    if (mask)
        *mask = covering;
    return true;
}

// Kind 0 keeps the image, 1 turns it counterclockwise, 2 by a half turn and 3 clockwise. The
// matrix is made for each of these kinds, even where the pixel type is not supported and dst's
// pixels are not replaced.
void VTTransform::RotateFast(const VTMatrix* src, VTMatrix* dst, int kind, VTMatrix* transform)
{
    VTLog::m_instance.WriteFuncStartLog(1, "RotateFast");
    const int start = LogClockMs();
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return;
    const cv::Mat& s = src->GetMat();
    // The sizes are copied because s refers to src's own matrix, which changes at dst->SetMat when
    // src is dst.
    const int W = s.cols;
    const int H = s.rows;
    const bool supported = s.type() == CV_8UC1 || s.type() == CV_8UC3;
    cv::Mat out;
    cv::Mat t;
    switch (kind) {
    case 0:
        // The clone gives dst its own pixels, so later writes to dst do not reach src.
        if (supported)
            out = s.clone();
        t = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 0);
        break;
    case 1:
        // This maps x' = y, y' = W-1-x. With W = 4 the pixel (3, 0) goes to (0, 0) and (0, 0) to
        // (0, 3). The offsets use W-1 and H-1 because they map pixel indices, and W would point
        // one row past the end.
        t = (cv::Mat_<double>(2, 3) << 0, 1, 0, -1, 0, W - 1);
        break;
    case 2:
        t = (cv::Mat_<double>(2, 3) << -1, 0, W - 1, 0, -1, H - 1);
        break;
    case 3:
        t = (cv::Mat_<double>(2, 3) << 0, -1, H - 1, 1, 0, 0);
        break;
    // For another kind out and t stay empty, so neither dst's pixels nor transform is replaced.
    default:
        break;
    }
    if (supported && kind == 3)
        out = s.type() == CV_8UC1 ? ClockwiseTurn<unsigned char>(s) : ClockwiseTurn<cv::Vec3b>(s);
    else if (supported && (kind == 1 || kind == 2))
        RunOpenCvGuarded("RotateFast", [&] {
            cv::rotate(s, out, kind == 1 ? cv::ROTATE_90_COUNTERCLOCKWISE : cv::ROTATE_180);
        });
    // The result is complete before dst lets go of its pixels, so src may be dst.
    if (!out.empty())
        dst->SetMat(out);
    if (transform && !t.empty())
        transform->SetMat(t);
    dst->SetBinaryImage(src->IsBinaryImage());
    dst->UpdateMatInfo();
    VTLog::m_instance.WriteFuncEndLog(1, "RotateFast", LogClockMs() - start);
}

void VTTransform::VTWarpAffine(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                               int interpolation)
{
    if (!src || !dst || !m)
        return;
    RunOpenCvGuarded("VTWarpAffine", [&] {
        cv::Mat out;
        // The fill is 0 on both routes, so the fallback gives the same kind of border as the grey
        // warp.
        if (!GreyAffineWarp::Warp(src->GetMat(), m->GetMat(), cv::Size(width, height), interpolation, 0, out))
            cv::warpAffine(src->GetMat(), out, m->GetMat(), cv::Size(width, height), interpolation,
                           cv::BORDER_CONSTANT, cv::Scalar(0));
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
}

void VTTransform::VTWarpPerspective(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                                    int interpolation, int borderValue)
{
    VTLog::m_instance.WriteFuncStartLog(1, "VTWarpPerspective");
    const int start = LogClockMs();
    if (!src || !dst || !m || width <= 0 || height <= 0)
        return;
    const bool nearest = interpolation == cv::INTER_NEAREST;
    // The row warp takes one-channel bytes with nearest or linear sampling. Anything else goes to
    // OpenCV below.
    if ((nearest || interpolation == cv::INTER_LINEAR) && src->type() == CV_8UC1 && !src->empty()) {
        // The row warp makes each row as OpenCV's warp does, in about half the
        // instructions.
        VTMatrix whole(height, width, CV_8UC1, 0, false);  // every row is written
        // The row warp works on a list of row numbers. Listing 0 to height-1 asks for the full
        // image, which the unfilled matrix above relies on.
        std::vector<int> rows(static_cast<size_t>(height));
        std::iota(rows.begin(), rows.end(), 0);
        // A false result drops whole and falls through to OpenCV, with dst still untouched.
        if (VTWarpPerspectiveRows(src, &whole, m, rows, borderValue, nearest)) {
            SetResult(dst, whole.GetMat(), src, nearest);
            VTLog::m_instance.WriteFuncEndLog(1, "VTWarpPerspective", LogClockMs() - start);
            return;
        }
    }
    // A scalar holds one value per channel. With borderValue = 255 a colour image needs it three
    // times to get a white border; given once, it would fill the first channel and leave the
    // others 0.
    const cv::Scalar border = src->channels() == 3 ? cv::Scalar(borderValue, borderValue, borderValue, 0)
                                                   : cv::Scalar(borderValue, 0, 0, 0);
    const bool warped = RunOpenCvGuarded("VTWarpPerspective", [&] {
        cv::Mat out;
        cv::warpPerspective(src->GetMat(), out, m->GetMat(), cv::Size(width, height), interpolation,
                            cv::BORDER_CONSTANT, border);
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
    // The end line is written for a finished warp, not for one that OpenCV broke off.
    if (warped)
        VTLog::m_instance.WriteFuncEndLog(1, "VTWarpPerspective", LogClockMs() - start);
}

void VTTransform::MakeBorder(const VTMatrix* src, VTMatrix* dst, int top, int bottom, int left, int right,
                             int borderType, int value)
{
    if (!src || !dst)
        return;
    // The binary flag is not carried over, because value may be a grey such as 128 that a
    // two-valued image does not hold. OpenCV uses value for BORDER_CONSTANT and ignores it for the
    // other border types.
    RunOpenCvGuarded("MakeBorder", [&] {
        cv::Mat out;
        cv::copyMakeBorder(src->GetMat(), out, top, bottom, left, right, borderType, cv::Scalar(value, 0, 0, 0));
        SetResult(dst, out, src, false);
    });
}

VTRef<VTMatrix> VTTransform::GetAdjustBrightnessMat(const VTMatrix* src, int delta)
{
    // Null means there is nothing to adjust, so callers must test for it and go on with src.
    // Binary images are refused because a shift would move their two values.
    if (!src || delta == 0 || src->IsBinaryImage())
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> result(new VTMatrix());
    src->CopyTo(result.get());
    // A delta of 150 acts as 100: pixel 120 becomes 220, and 200 would be 300 and saturates to
    // 255. Images that are not 8-bit with one or three channels come back as a plain copy.
    delta = std::max(-100, std::min(100, delta));
    cv::Mat& m = result->GetMat();
    if (m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3)) {
        for (int y = 0; y < m.rows; ++y) {
            unsigned char* row = m.ptr<unsigned char>(y);
            for (int i = 0; i < m.cols * m.channels(); ++i)
                row[i] = cv::saturate_cast<unsigned char>(row[i] + delta);
        }
    }
    return result;
}

VTRef<VTMatrix> VTTransform::GetAdjustConstrastMat(const VTMatrix* src, int level)
{
    if (!src || level == 0 || src->IsBinaryImage())
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> result(new VTMatrix());
    src->CopyTo(result.get());
    // The gain k runs from 0.5 at -100 to 2 at 100. Level 50 gives 1.5, and level -50 gives 1 -
    // 0.5 * 0.5 = 0.75.
    const int b = std::max(-100, std::min(100, level));
    float k = static_cast<float>(std::abs(b)) / 100.0f;
    if (level < 0)
        k = static_cast<float>(1.0 - k * 0.5);
    else
        k = 1.0f + k;
    // This offset holds grey 80 still, since 80 * k + (1 - k) * 80 = 80, and other greys move away
    // from it or towards it. At level 50 the offset is -40: 100 becomes 110, 20 becomes -10 and
    // saturates to 0. At level -50 it is 20, and 200 becomes 170.
    const float offset = (1.0f - k) * 80.0f;
    cv::Mat& m = result->GetMat();
    if (m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3)) {
        for (int y = 0; y < m.rows; ++y) {
            unsigned char* row = m.ptr<unsigned char>(y);
            for (int i = 0; i < m.cols * m.channels(); ++i) {
                const float v = row[i] * k + offset;
                // The value is rounded before the cast to int, which would otherwise cut the
                // fraction off; the saturating cast then limits it to 0 to 255.
                row[i] = cv::saturate_cast<unsigned char>(static_cast<int>(std::nearbyint(v)));
            }
        }
    }
    return result;
}

}  // namespace veltrosan
