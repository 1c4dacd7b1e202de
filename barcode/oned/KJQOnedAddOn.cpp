// EAN/UPC add-ons: the wide space that separates an add-on from its main
// symbol, and the decoding and merging of the add-on beyond it.
#include <algorithm>
#include <cmath>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTStatisticalIndicator.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// The side a row reads from: its stop point left of its start point.
bool ReadsRightToLeft(const KJQOnedRowDecoder& row)
{
    // The comparison is strict, so a row whose two end points share an x counts as reading left to
    // right.
    return row.endPt.x < row.startPt.x;
}

// Only x enters the distance, because the position compared against is a column of the gap
// histogram and has no y.
float SquaredDistance(const VTPoint_<int>& p, int x)
{
    const float dx = static_cast<float>(p.x - x);
    return dx * dx;
}

// The bar widths, gap positions and gap histogram of the interval search,
// kept by the thread: every decode attempt of a linear zone looks for one.
struct IntervalLists {
    // A loan can still hold the values of an earlier call, so the search clears or reassigns each
    // list before it fills it.
    std::vector<int> bars;
    std::vector<int> gaps;
    std::vector<int> histogram;
};

}  // namespace

// The format specification in the decode unit's settings wins; the general one is asked only when
// the settings or their specification are null. With neither, add-ons count as disabled.
bool KJQOnedDecoderBase::AddOnCodeEnabled() const
{
    const KJQ_BarcodeFormatSpecification* spec =
        mDecodeUnitSettings != nullptr ? mDecodeUnitSettings->formatSpecification : nullptr;
    if (spec == nullptr)
        spec = GetBarcodeFormatSpecification();
    return spec != nullptr && spec->GetEnableAddOnCode();
}

// Each probe row votes with the centre of its first wide space, and the strongest histogram peak
// becomes the column that splits the image. barRegion then receives the part on one side of that
// column, for example {300, 639} or {0, 300} for a peak at 300 in an image 640 wide. On false,
// barRegion and side are left untouched.
bool KJQOnedDecoderBase::JudgeLargeIntervalInBarRegion(VTArrayRef<int>& barRegion, bool& side, bool addOn)
{
    if (mProbeRows.empty() || !mBinImage)
        return false;
    float m = GetAverModuleSize(-1, -1);
    PerThreadLoan<IntervalLists> loan;
    if (addOn) {
        std::vector<int>& bars = loan.value.bars;
        bars.clear();
        for (const auto& row : mProbeRows)
            for (const SegmentInfo& s : row->segments)
                if (s.color == 255)
                    bars.push_back(s.length);
        if (bars.empty())
            return false;
        std::sort(bars.begin(), bars.end());
        // The module is estimated from the bar three tenths of the way up the sorted list, so wide
        // bars do not inflate it. With 11 bars the index is 3, the fourth shortest; with one bar
        // it is 0.
        m = static_cast<float>(bars[static_cast<size_t>(0.3 * static_cast<double>(bars.size()))]);
    }
    // The factor sets how many modules a space must span. At a module of 1.5 that is 12 pixels, or
    // 9 once add-ons are enabled; at a module of 3 it is 18 either way.
    float factor = m < 1.8f ? 8.0f : 6.0f;
    if (AddOnCodeEnabled())
        factor = 6.0f;

    const int width = mBinImage->cols();
    std::vector<int>& gaps = loan.value.gaps;
    gaps.clear();
    int rowsWithUnits = 0;
    for (const auto& row : mProbeRows) {
        if (row->unitSet.size() < 2)
            continue;
        ++rowsWithUnits;
        const int n = static_cast<int>(row->segments.size());
        // Four segments at either end are passed over, so margins there cannot pass for the
        // interval. A row of eight segments or fewer casts no vote, yet still counts in
        // rowsWithUnits if it holds two units.
        for (int i = 4; i < n - 4; ++i) {
            const SegmentInfo& s = row->segments[static_cast<size_t>(i)];
            if (s.color != 0 || static_cast<float>(s.length) < factor * m)
                continue;
            const int half = s.length / 2;
            // startPixel is the end of the run met first in reading direction, so the centre lies
            // at a smaller x when the row reads right to left.
            gaps.push_back(ReadsRightToLeft(*row) ? s.startPixel.x - half : s.startPixel.x + half);
            break;
        }
    }
    // Without a row of two units there is nothing to compare the gaps with.
    if (rowsWithUnits == 0 || static_cast<double>(gaps.size()) / rowsWithUnits < 0.5)
        return false;

    // The share test above lets through only a non-empty list, so both iterators can be
    // dereferenced.
    const auto extremes = std::minmax_element(gaps.begin(), gaps.end());

    std::vector<int>& histogram = loan.value.histogram;
    histogram.assign(static_cast<size_t>(width), 0);
    for (int g : gaps)
        if (g >= 0 && g < width)
            ++histogram[static_cast<size_t>(g)];
    // The smoothing follows the scatter of the votes but stays within one module: with a module of
    // 3 and votes spread over 20 pixels it is 2.
    const float window = std::min(m, 0.1f * static_cast<float>(*extremes.second - *extremes.first));
    // Rows that agree on one position would leave a one-bin spike, which the
    // peak search steps over; smooth over at least one bin either side.
    VTStatisticalIndicator indicator(histogram.data(), width, std::max(1, static_cast<int>(window)), false, false);
    indicator.CalcPeaksOrValleys(3, 0, PVCM_PEAK);
    indicator.SortPeaksOrValleysInfoByValue(PVCM_PEAK, true);
    if (indicator.peaks.empty())
        return false;
    const int peak = indicator.peaks.front().first;

    // A row whose two ends are equally far from the peak is not counted, since both comparisons
    // are strict.
    int nearer = 0;
    for (const auto& row : mProbeRows) {
        const bool startNearer = SquaredDistance(row->startPt, peak) < SquaredDistance(row->endPt, peak);
        const bool stopNearer = SquaredDistance(row->endPt, peak) < SquaredDistance(row->startPt, peak);
        nearer += (addOn ? stopNearer : startNearer) ? 1 : 0;
    }
    side = static_cast<double>(nearer) / rowsWithUnits > 0.6;
    if (ReadsRightToLeft(*mProbeRows.back()))
        side = !side;
    // The flip chooses the region and is undone after it is filled. As returned, side true means
    // the region lies right of the peak without addOn, and left of it with addOn.
    if (addOn)
        side = !side;
    barRegion = VTArrayRef<int>(2);
    barRegion[0] = side ? peak : 0;
    barRegion[1] = side ? width - 1 : peak;
    if (addOn)
        side = !side;
    return true;
}

// Runs a second decode on this same decoder, over the part of the image beyond the main symbol,
// and merges what it finds into result in place. It needs mBarRegionRange to hold the main
// symbol's region. Format, fragment decoder and pattern table are put back afterwards; the region
// is not.
VTRef<zxing::Result> KJQOnedDecoderBase::DecodeEanUpcAddOnCode(VTRef<zxing::Result>& result, bool side)
{
    if (!AddOnCodeEnabled() || !mBinImage || mBarRegionRange.size() < 2)
        return result;
    const int width = mBinImage->cols();
    // Both bounds must be read before the new array replaces the member. A main region of {300,
    // 639} with side true gives {0, 300} for the add-on.
    const int from = side ? 0 : mBarRegionRange[1];
    const int to = side ? mBarRegionRange[0] : width - 1;
    mBarRegionRange = VTArrayRef<int>(2);
    mBarRegionRange[0] = from;
    mBarRegionRange[1] = to;

    const std::uint64_t mainFormat = mBarcodeFormat;
    KJQIFragmentDecoder* mainDecoder = mFragmentDecoder;
    ResetAllDecodeInfo(false);
    SetBarcodeFormat(kAddOnFormats);
    mFragmentDecoder = EanUpcAddOnFragmentDecoder;
    mFragmentDecoder->GetPatternTab(mPatternTable, false, false);
    VTRef<zxing::Result> addOn = DecodeInner(side, false);
    // The decoder stays usable for its own symbology.
    SetBarcodeFormat(mainFormat);
    mFragmentDecoder = mainDecoder;
    if (mFragmentDecoder != nullptr)
        mFragmentDecoder->GetPatternTab(mPatternTable, false, false);

    if (!addOn)
        return result;
    const std::string& addOnText = addOn->getText();
    const ALGBarcodeFormat addOnFormat = addOnText.size() == 5 ? BF_FIVE_DIGIT_ADD_ON : BF_TWO_DIGIT_ADD_ON;
    if (!result) {
        addOn->setBarcodeFormat(addOnFormat);
        result = addOn;
        return result;
    }
    // The merge below joins the texts with a hyphen, so this test also keeps an already merged
    // result from being extended twice.
    if (result->getText().find('-') != std::string::npos)
        return result;

    // The main reading as it was: a copy, so the result does not hold itself.
    VTRef<zxing::Result> main(new zxing::Result(*result));
    // Fresh points are needed because the result's own points 1 and 2 are moved below through
    // their references, and the copy must keep the main symbol's corners.
    zxing::Result::Points own;
    for (const auto& p : result->getResultPoints())
        own.push_back(MakeRef<zxing::ResultPoint>(p->getX(), p->getY()));
    main->getResultPoints() = own;
    result->setCandidateResults({main, addOn});
    zxing::Result::Points& points = result->getResultPoints();
    const zxing::Result::Points& other = addOn->getResultPoints();
    if (points.size() >= 4 && other.size() >= 4) {
        // Move the main result's add-on-side edge (points 1 and 2) out to the add-on's far edge.
        const float x1 = points[1]->getX(), y1 = points[1]->getY();
        const float x2 = points[2]->getX(), y2 = points[2]->getY();
        const float length = std::hypot(x2 - x1, y2 - y1);
        if (length > 0.0f) {
            float nx = -(y2 - y1) / length, ny = (x2 - x1) / length;
            const float innerX = (points[0]->getX() + points[3]->getX()) / 2.0f - x1;
            const float innerY = (points[0]->getY() + points[3]->getY()) / 2.0f - y1;
            // The normal must point away from the midpoint of points 0 and 3, that is, out of the
            // main symbol, or the edge would move inward.
            if (nx * innerX + ny * innerY > 0.0f) {
                nx = -nx;
                ny = -ny;
            }
            const float mx = (other[1]->getX() + other[2]->getX()) / 2.0f - x1;
            const float my = (other[1]->getY() + other[2]->getY()) / 2.0f - y1;
            // Only the distance along the normal is used, so the edge moves parallel to itself.
            // With the edge at x = 100 and the add-on's far edge at x = 160, d is 60 and both
            // points end at x = 160.
            const float d = std::fabs(nx * mx + ny * my);
            for (int k = 1; k <= 2; ++k) {
                points[static_cast<size_t>(k)]->setX(points[static_cast<size_t>(k)]->getX() + d * nx);
                points[static_cast<size_t>(k)]->setY(points[static_cast<size_t>(k)]->getY() + d * ny);
            }
        }
    }
    const std::string text = result->getText() + "-" + addOnText;
    std::string digits;
    for (char c : text)
        if (c != '-')
            digits.push_back(c);
    zxing::Result::Bytes bytes;
    GetRawBytes(digits, bytes);
    result->setText(text);
    result->setRawBytes(bytes);
    // From here on the result carries the add-on's format; the main symbology can still be read
    // from its first candidate.
    result->setBarcodeFormat(addOnFormat);
    result->setWidth(result->getWidth() + addOn->getWidth() + 7 * result->getModuleSize());
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
