/*
 * Replaces the rough code area by the extent of the mark pattern itself and measures its contrast
 * on the way. The area is rectified and cropped, so that the mean of each column and row gives one
 * profile per direction. FindExtent reads start and end of the pattern, and for dense marks the
 * pitch, from the differences of a profile; ProfileContrast then measures levels inside that
 * extent only. The found rectangle goes back through the inverse transform into areaVertices,
 * while moduleSize, meanMarkLevel and projectionContrast are left for the later pushes.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixRectification.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

// Marks that nearly touch blur the spacing of the profile peaks less than
// the pitch the locator measured, so the pitch is measured again there.
bool MarksAreDense(const MarkMatrixBarcodeInfo& info)
{
    const int lo = std::min(info.modulePitchA, info.modulePitchB);
    const int hi = std::max(info.modulePitchA, info.modulePitchB);
    // Pitches of 12 and 13 with a score above 99 are trusted as they are, since 13 / 12 is below
    // 1.1. Testing lo > 10 first also keeps the division away from zero.
    if (info.latticeScore > 99 && lo > 10 &&
        (static_cast<float>(hi) / static_cast<float>(lo) < 1.1f || hi - lo <= 1))
        return false;
    const int mark = std::min(info.markSizeA, info.markSizeB);
    if (mark <= 0)
        return true;
    // A pitch of 15 with marks of 8 is dense (15 / 8 is below 2), while 30 with marks of 12 is
    // not: the ratio is 2.5 and the gap 18.
    return static_cast<float>(lo) / static_cast<float>(mark) <= 2.0f || lo - mark < 9;
}

// Mean of sorted[from..to]; false over an empty or reversed range, whose
// mean (0 / 0, or 0 / -1) would leave every later threshold meaningless.
bool RangeMean(const std::vector<double>& sorted, int from, int to, double& mean)
{
    const int count = to - from + 1;
    if (count <= 0)
        return false;
    mean = 0.0;
    for (int i = from; i <= to; ++i)
        mean += sorted[static_cast<size_t>(i)];
    mean /= count;
    return true;
}

// One gap fewer than positions, and none for fewer than two. The positions must be in ascending
// order for the gaps to be positive.
std::vector<int> Gaps(const std::vector<int>& positions)
{
    std::vector<int> gaps;
    for (size_t i = 1; i < positions.size(); ++i)
        gaps.push_back(positions[i] - positions[i - 1]);
    return gaps;
}

// Both ends are inclusive, so the width is high - low + 1.
struct Extent {
    int low = 0;
    int high = 0;
    bool found = false;  // false: the whole length
};

// Where the mark pattern starts and ends on the differences d of a profile
// of length length. Sets pitch to the peak spacing when it can be measured.
Extent FindExtent(const std::vector<double>& d, int length, bool dotCode, bool dense, int& pitch)
{
    Extent whole;
    whole.high = std::max(0, length - 1);
    if (d.empty())
        return whole;
    double lo = 1000.0, hi = -1000.0;
    for (double v : d) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    std::vector<int> peaks, valleys;
    // The first pass only serves to learn the usual height of the extremes, hence the low
    // threshold of a tenth of the range, but at least 2.
    SeekPeakValleys(d, std::max(2.0f, static_cast<float>(0.1 * std::fabs(hi - lo))), peaks, valleys, 1, 0, 0.0f);
    std::vector<double> peakValues, valleyValues;
    for (int i : peaks)
        peakValues.push_back(d[static_cast<size_t>(i)]);
    for (int i : valleys)
        valleyValues.push_back(d[static_cast<size_t>(i)]);
    std::sort(peakValues.begin(), peakValues.end());
    std::sort(valleyValues.begin(), valleyValues.end());
    const int np = static_cast<int>(peakValues.size()), nv = static_cast<int>(valleyValues.size());
    // Outliers are left out of both means. Of 12 sorted peaks, indices 4 to 10 count, without the
    // four lowest and the highest; of 12 valleys, indices 1 to 6. At least two peaks and four
    // valleys are needed, or the range is empty and the whole length is returned.
    double peakMean = 0.0, valleyMean = 0.0;
    // Too few peaks or valleys for the trimmed means: no usable extremes in
    // this direction.
    if (!RangeMean(peakValues, static_cast<int>(static_cast<float>(np) * 0.39999998f), np - 2, peakMean) ||
        !RangeMean(valleyValues, 1, static_cast<int>(0.6 * nv) - 1, valleyMean))
        return whole;
    const double step = std::fabs(peakMean - valleyMean);

    const int n = static_cast<int>(d.size());
    peaks.clear();
    valleys.clear();
    // A fine pass at a fifth of the usual step finds where the pattern begins; the coarser pass
    // below then starts from there and keeps only clear edges.
    SeekPeakValleys(d, static_cast<float>(0.2 * step), peaks, valleys, 1, 0, 0.0f);
    int start = peaks.empty() || valleys.empty() ? 0 : std::min(peaks.front(), valleys.front());
    // The first extreme sits on a steep rise, so the start is moved back to take in its foot. The
    // test start > 4 also keeps start - 3 a valid index.
    if (start > 4 && d[static_cast<size_t>(start)] > 0.75 * step &&
        d[static_cast<size_t>(start)] - d[static_cast<size_t>(start - 3)] > 0.5 * step)
        start -= 3;
    peaks.clear();
    valleys.clear();
    SeekPeakValleys(d, static_cast<float>(0.5 * step), peaks, valleys, 1, start, 0.0f);

    // Peaks and valleys are averaged separately and then together: mean gaps of 12.2 and 12.6 give
    // a pitch of 12. Otherwise pitch keeps the caller's 0, which leaves moduleSize as it was.
    if (peaks.size() >= 6 && dense) {
        const float g = (CalcMeanValOfVector(Gaps(peaks), 1.0f) + CalcMeanValOfVector(Gaps(valleys), 1.0f)) / 2;
        pitch = MathUtils::round(g);
    }

    std::vector<int> e(peaks);
    e.insert(e.end(), valleys.begin(), valleys.end());
    std::sort(e.begin(), e.end());
    Extent extent;
    extent.found = true;
    if (e.empty()) {
        extent.high = n - 1;
        return extent;
    }
    // Tiny gaps would pull the typical gap down: for 200 differences, only gaps above 4 count.
    const int minGap = n > 99 ? n / 50 : 2;
    double typical = 0.0;
    int wide = 0;
    for (int g : Gaps(e))
        if (g > minGap) {
            typical += g;
            ++wide;
        }
    typical = wide > 0 ? typical / wide : minGap;
    // With a typical gap of 6, a gap above 18 splits the pattern, or above 24 for DotCode.
    const double limit = typical * (dotCode ? 4 : 3);
    // Goes from the end to the front and cuts off what lies beyond a wide gap. Of 10 extremes with
    // wide gaps before indices 8 and 2, the last two are dropped first; then 2 < 8 / 2, so the
    // first two go as well and the loop stops. The index stays valid because the tail is cut at i
    // before i is lowered.
    for (size_t i = e.size() - 1; i >= 1 && i < e.size(); --i) {
        if (e[i] - e[i - 1] <= limit)
            continue;
        if (i < e.size() / 2) {
            e.erase(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        e.erase(e.begin() + static_cast<std::ptrdiff_t>(i), e.end());
    }
    // The outermost extremes are edges inside the pattern, so one typical gap is added at each
    // end, within the profile.
    extent.low = std::max(0, static_cast<int>(e.front() - typical));
    extent.high = std::min(length - 1, static_cast<int>(e.back() + typical));
    return extent;
}

// Level contrast of a profile: the mean step between its peaks and valleys,
// or 0.6 of the mean quarter-to-quarter step when too few of them exist.
void ProfileContrast(const std::vector<double>& profile, int& extremes, float& peakLevel, float& contrast)
{
    std::vector<double> sorted(profile);
    std::sort(sorted.begin(), sorted.end());
    const int count = static_cast<int>(sorted.size()), q = count / 4;
    int sum = 0;
    // Pairs the highest quarter of the values with the lowest. If these lie at about 200 and 80,
    // the quarter step is 120 and an extreme must stand out by 72.
    for (int i = 0; i < q; ++i)
        sum = static_cast<int>(sum + (sorted[static_cast<size_t>(count - 1 - i)] - sorted[static_cast<size_t>(i)]));
    const int quarterStep = q > 0 ? sum / q : 0;
    std::vector<int> peaks, valleys;
    SeekPeakValleys(profile, std::max(2.0f, quarterStep * 0.6f), peaks, valleys, 1, 0, 0.0f);
    extremes = static_cast<int>(std::max(peaks.size(), valleys.size()));
    auto level = [&](const std::vector<int>& at) {
        double s = 0.0;
        for (int i : at)
            s += profile[static_cast<size_t>(i)];
        return at.empty() ? 0.0f : static_cast<float>(s / static_cast<double>(at.size()));
    };
    peakLevel = level(peaks);
    contrast = peaks.size() >= 2 && valleys.size() >= 2 ? std::fabs(peakLevel - level(valleys)) : quarterStep * 0.6f;
}

// Column (k = 0) or row (k = 1) means of the rectangle, inverted for DotCode.
std::vector<double> Profile(const cv::Mat& s, int k, const cv::Rect& r, bool invert)
{
    cv::Mat means;
    // Reducing along dimension 0 leaves one value per column, along 1 one per row. The rectangle
    // must lie within s.
    cv::reduce(s(r), means, k == 0 ? 0 : 1, cv::REDUCE_AVG, CV_64F);
    std::vector<double> p(means.begin<double>(), means.end<double>());
    if (invert)
        for (double& v : p)
            v = 255.0 - v;
    return p;
}

// Entry i is the step from p[i] to p[i + 1], so the result is one shorter than the profile;
// FindExtent therefore takes the full length separately.
std::vector<double> Differences(const std::vector<double>& p)
{
    std::vector<double> d;
    for (size_t i = 1; i < p.size(); ++i)
        d.push_back(p[i] - p[i - 1]);
    return d;
}

}  // namespace

// An early return leaves contrast, the extreme counts and the area as they were, so the caller has
// to set usable values beforehand.
void KJQMarkMatrixBoundDetector::RelocateInitialBoundary(bool& extentChanged, float& contrast, int* extremeCounts)
{
    MarkMatrixBarcodeInfo& info = Info();
    extentChanged = false;
    if (!grayImage || grayImage->GetMat().empty())
        return;
    const cv::Mat& gray = grayImage->GetMat();
    const VTPoint_<int>* p = info.areaVertices;

    // Rectify: p1 to p0 becomes horizontal, p1 to p2 perpendicular to it.
    std::vector<VTPoint_<float>> q(3);
    RectifyCornerEdges(p[1], p[0], p[2], q.data());
    // The fourth corner completes the parallelogram opposite q[1].
    q.emplace_back(q[0].x + q[2].x - q[1].x, q[0].y + q[2].y - q[1].y);
    float minQx = q[0].x, minQy = q[0].y;
    for (const VTPoint_<float>& t : q) {
        minQx = std::min(minQx, t.x);
        minQy = std::min(minQy, t.y);
    }
    // Only negative coordinates cause a shift: a corner at x = -30 moves all four by 30, while a
    // smallest x of 12 changes nothing.
    for (VTPoint_<float>& t : q) {
        t.x -= std::min(0.0f, minQx);
        t.y -= std::min(0.0f, minQy);
    }
    std::vector<VTPoint_<float>> from;
    for (int i = 0; i < 4; ++i)
        from.emplace_back(static_cast<float>(p[i].x), static_cast<float>(p[i].y));
    VTRef<VTMatrix> m = VTTransform::GetPerspectiveTransform(from, q);
    if (!m)
        return;

    // Size of the whole warped image, then only the crop S of it is warped.
    std::vector<VTPoint_<float>> corners, mapped;
    corners = {{0.0f, 0.0f},
               {static_cast<float>(gray.cols), 0.0f},
               {static_cast<float>(gray.cols), static_cast<float>(gray.rows)},
               {0.0f, static_cast<float>(gray.rows)}};
    VTTransform::VTPerspectiveTransform(corners, mapped, m.get());
    float maxWx = 0.0f, maxWy = 0.0f;
    for (const VTPoint_<float>& t : mapped) {
        maxWx = std::max(maxWx, t.x);
        maxWy = std::max(maxWy, t.y);
    }
    // Bounded on both sides, as a strong perspective could otherwise ask for a huge image.
    const int warpedWidth = std::max(5, static_cast<int>(std::min(10000.0f, maxWx)));
    const int warpedHeight = std::max(5, static_cast<int>(std::min(10000.0f, maxWy)));
    VTPoint_<int> mp[4];
    for (int i = 0; i < 4; ++i)
        VTTransform::VTPerspectiveTransform(p[i], mp[i], m.get());
    std::vector<int> box;
    GetMinAndMaxCoords(mp, 4, box);
    // The box is clipped to the warped image; x0 and y0 are needed again at the end to leave the
    // crop.
    const int x0 = std::max(0, box[0]), x1 = std::min(box[1], warpedWidth);
    const int y0 = std::max(0, box[2]), y1 = std::min(box[3], warpedHeight);
    const int width = x1 - x0, height = y1 - y0;
    if (width < 1 || height < 1)
        return;
    // Applied after m, so the rectified point (x0, y0) lands on the crop's pixel (0, 0).
    cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, -x0, 0, 1, -y0, 0, 0, 1);
    cv::Mat toCrop = shift * m->GetMat();
    VTRef<VTMatrix> toCropMatrix = MakeRef<VTMatrix>(toCrop);
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>();
    VTTransform::VTWarpPerspective(grayImage.get(), crop.get(), toCropMatrix.get(), width, height, 1, 0);
    const cv::Mat& s = crop->GetMat();
    if (s.empty())
        return;

    const cv::Rect all(0, 0, s.cols, s.rows);
    const bool dense = MarksAreDense(info);
    Extent extent[2];
    for (int k = 0; k < 2; ++k) {
        const int length = k == 0 ? s.cols : s.rows;
        int pitch = 0;
        // Works on differences and not on levels, so a slow change of brightness across the area
        // adds little, while the edges of marks stand out.
        extent[k] = FindExtent(Differences(Profile(s, k, all, isDotCode)), length, isDotCode, dense, pitch);
        if (pitch > 0) {
            // Columns place the sides 1 and 3, rows the sides 0 and 2.
            int* pair = k == 0 ? moduleSize + 2 : moduleSize;
            pair[0] = pair[1] = pitch;
        }
    }
    // Text or blank space outside the found extent would distort the levels, so contrast is
    // measured only inside it.
    const cv::Rect marks(extent[0].low, extent[1].low, extent[0].high - extent[0].low + 1,
                         extent[1].high - extent[1].low + 1);
    contrast = 0.0f;
    for (int k = 0; k < 2; ++k) {
        float peakLevel = 0.0f, v = 0.0f;
        ProfileContrast(Profile(s, k, marks, isDotCode), extremeCounts[k], peakLevel, v);
        // The factor 0.9 is applied in both turns: with 100 for columns and rows, contrast is 90
        // after the first and (90 + 100) / 2 * 0.9 = 85.5 after the second. projectionContrast
        // keeps the plain values.
        contrast = k == 0 ? v : (contrast + v) / 2;
        meanMarkLevel = k == 0 ? peakLevel : (peakLevel + meanMarkLevel) / 2;
        contrast *= 0.9f;
        projectionContrast[k] = v;
    }

    auto changed = [](int a, int b) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        // Lengths of 100 and 92 count as equal (1.09), 100 and 90 as changed (1.11). A length of
        // zero never becomes the divisor.
        return lo > 0 ? static_cast<float>(hi) / static_cast<float>(lo) > 1.1f : hi > 0;
    };
    extentChanged = changed(box[1] - box[0], extent[0].high - extent[0].low) ||
                    changed(box[3] - box[2], extent[1].high - extent[1].low);

    // Clockwise in the image whichever way the input ran.
    const int lx = extent[0].low, hx = extent[0].high, ly = extent[1].low, hy = extent[1].high;
    const bool flipped = q[2].y < q[0].y;
    // Both orders run clockwise: the plain one starts at the top left, the flipped one at the
    // bottom right.
    const VTPoint_<int> found[4] = {flipped ? VTPoint_<int>(hx, hy) : VTPoint_<int>(lx, ly),
                                    flipped ? VTPoint_<int>(lx, hy) : VTPoint_<int>(hx, ly),
                                    flipped ? VTPoint_<int>(lx, ly) : VTPoint_<int>(hx, hy),
                                    flipped ? VTPoint_<int>(hx, ly) : VTPoint_<int>(lx, hy)};
    VTRef<VTMatrix> back = MakeRef<VTMatrix>(m->GetMat());
    back->Invert();
    // back inverts m alone, without the shift into the crop, so x0 and y0 must be added first.
    for (int i = 0; i < 4; ++i)
        VTTransform::VTPerspectiveTransform(VTPoint_<int>(found[i].x + x0, found[i].y + y0), info.areaVertices[i],
                                            back.get());
}

}  // namespace kjq
}  // namespace veltrosan
