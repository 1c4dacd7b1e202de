// Short reads of the wide/narrow symbologies without a check character:
// one or two ITF digit pairs, a few Code 11 characters or Industrial 2 of 5
// digits. Nothing but the widths of a few elements stands behind such a
// read, so some row it was read from must cut the symbol into just those
// elements and show them as two widths: ITF and Industrial 2 of 5 by their
// pixel widths and grey strengths, Code 11 (wide elements twice the narrow
// ones, too close at two pixels a module to part by width) by its grey
// strengths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/TwoWidthRows.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::size_t kShortTextLength = 4;

// Code 11's start and stop pattern; the gap after the start and after each
// character is narrow, but loosely so, and is left out of the comparison.
constexpr int kCode11Ends[] = {1, 1, 3, 3, 1};
constexpr std::size_t kCode11Elements = 5;
constexpr int kGap = 0;
constexpr std::size_t kTwoOfFiveBars = 5;

// The read's elements in modules, bar first; empty when the widths do not
// hold the text's elements. ITF widths hold every element; Industrial 2 of
// 5's its bars; Code 11's two of the start's, five a character's and three
// of the stop's, no gaps.
std::vector<int> ReadModules(std::uint64_t format, std::size_t textLength, const std::vector<int>& widths)
{
    if (format == BF_ITF)
        return widths.size() == 4 + 5 * textLength + 3 ? widths : std::vector<int>();
    if (format == BF_INDUSTRIAL_25) {
        // Bars only: start, five a digit, stop; every space between is narrow.
        if (widths.size() != 3 + kTwoOfFiveBars * textLength + 3)
            return {};
        std::vector<int> modules;
        for (std::size_t k = 0; k < widths.size(); ++k) {
            if (k > 0)
                modules.push_back(1);
            modules.push_back(widths[k]);
        }
        return modules;
    }
    if (widths.size() != 2 + kCode11Elements * textLength + 3)
        return {};
    std::vector<int> modules(std::begin(kCode11Ends), std::end(kCode11Ends));
    for (std::size_t c = 0; c < textLength; ++c) {
        modules.push_back(kGap);
        const auto first = widths.begin() + static_cast<std::ptrdiff_t>(2 + kCode11Elements * c);
        modules.insert(modules.end(), first, first + static_cast<std::ptrdiff_t>(kCode11Elements));
    }
    modules.push_back(kGap);
    modules.insert(modules.end(), std::begin(kCode11Ends), std::end(kCode11Ends));
    return modules;
}

// Where a run's first and last pixels lie on the binary image: a row cut
// from the image holds them; a width vector holds offsets along the line
// the locator measured it on (line, the vector's total length in pixels).
struct RunPixels {
    VTPoint_<float> first, last;
};

RunPixels PixelsOfRun(const VT_BinaryImageProbeLine::SegmentInfo& run, const KJQOnedDecoderBase::VectorLine* line,
                      int total)
{
    const auto point = [](const VTPoint_<int>& p) {
        return VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    if (line == nullptr)
        return {point(run.startPixel), point(run.endPixel)};
    const VTPoint_<float> a = point(line->first), b = point(line->second);
    const float span = static_cast<float>(std::max(1, total - 1));
    const auto along = [&](int offset) {
        // A reversed row holds the widths from the line's second end.
        const float t = static_cast<float>(line->reversed ? total - 1 - offset : offset) / span;
        return VTPoint_<float>(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    };
    return {along(run.startPixel.x), along(run.endPixel.x)};
}

// The extreme grey level of a run of the binary image (a bar's darkest, a
// space's lightest) on the grey image it was thresholded from; -1 when a
// pixel of the run lies outside that image.
int RunExtremeOnGrey(const VT_BinaryImageProbeLine::SegmentInfo& run, const RunPixels& pixels, const cv::Mat& grey,
                     const VTMatrix* toGrey)
{
    const bool bar = run.color == 255;
    int extreme = bar ? 255 : 0;
    const int n = std::max(1, run.length);
    const float x0 = pixels.first.x, y0 = pixels.first.y;
    const float dx = pixels.last.x - pixels.first.x;
    const float dy = pixels.last.y - pixels.first.y;
    for (int i = 0; i < n; ++i) {
        // Pixel centres from the run's first pixel to its last.
        const float t = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
        VTPoint_<float> at(x0 + t * dx + 0.5f, y0 + t * dy + 0.5f);
        if (toGrey != nullptr)
            VTTransform::CalOperatePt(at, at, toGrey);
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        if (at.x < 0.0f || at.y < 0.0f || x >= grey.cols || y >= grey.rows)
            return -1;
        const int level = grey.at<unsigned char>(y, x);
        extreme = bar ? std::min(extreme, level) : std::max(extreme, level);
    }
    return extreme;
}

}  // namespace

bool KJQOnedDecoderBase::ReadRunsOfRow(const KJQOnedRowDecoder& row, std::size_t count, int& first, int& last) const
{
    // The runs from the row's start unit to its stop unit, else the row's
    // span; either must hold the read's elements, a bar first.
    const auto fits = [&](int a, int b) {
        return a >= 0 && b >= a && static_cast<std::size_t>(b) < row.segments.size() &&
               static_cast<std::size_t>(b - a + 1) == count && row.segments[static_cast<std::size_t>(a)].color == 255;
    };
    const int pool = static_cast<int>(mUnitPool.size());
    if (row.startUnitIdx >= 0 && row.startUnitIdx < pool && row.endUnitIdx >= 0 && row.endUnitIdx < pool) {
        first = mUnitPool[static_cast<std::size_t>(row.startUnitIdx)].startIdx;
        last = mUnitPool[static_cast<std::size_t>(row.endUnitIdx)].endIdx;
        if (fits(first, last))
            return true;
    }
    first = row.firstSeg;
    last = row.lastSeg;
    return fits(first, last);
}

bool KJQOnedDecoderBase::ShortReadShownByRows(const std::string& text, const std::vector<int>& widths,
                                               bool onGrey) const
{
    if ((mBarcodeFormat != BF_ITF && mBarcodeFormat != BF_CODE_11 && mBarcodeFormat != BF_INDUSTRIAL_25) ||
        text.size() > kShortTextLength)
        return true;
    const std::vector<int> modules = ReadModules(mBarcodeFormat, text.size(), widths);
    if (modules.empty())
        return true;
    // The grey image the rows' binary image was thresholded from, when at
    // hand; width vectors are looked up on the image of their lines.
    const VTMatrix* binary = mFromVectorData ? mVectorDataImage : GetCodeAreaBinImage();
    const VTMatrix* grey = mDecodeUnitSettings != nullptr ? mDecodeUnitSettings->grayImage : nullptr;
    const VTMatrix* toGrey = grey != nullptr && !mFromVectorData ? mDecodeUnitSettings->grayTransform : nullptr;
    if (!onGrey || grey == nullptr || binary == nullptr || grey == binary || grey->GetMat().type() != CV_8UC1 ||
        (toGrey == nullptr && (grey->cols() != binary->cols() || grey->rows() != binary->rows())))
        grey = nullptr;
    std::vector<TwoWidthRow> rows;
    for (const auto* list : {&mProbeRows, &mDecodeRows}) {
        for (const VTRef<KJQOnedRowDecoder>& row : *list) {
            int first = 0, last = -1;
            if (!ReadRunsOfRow(*row, modules.size(), first, last))
                continue;
            const VectorLine* line = nullptr;
            if (mFromVectorData) {
                const auto found = std::find_if(mVectorLines.begin(), mVectorLines.end(),
                                                [&](const VectorLine& l) { return l.rowNo == row->rowNo; });
                line = found != mVectorLines.end() ? &*found : nullptr;
            }
            const int total = row->segments.empty() ? 0 : row->segments.back().endPixel.x + 1;
            TwoWidthRow cut;
            for (int k = first; k <= last; ++k) {
                const VT_BinaryImageProbeLine::SegmentInfo& run = row->segments[static_cast<std::size_t>(k)];
                cut.widths.push_back(run.length);
                if (grey != nullptr)
                    cut.extremes.push_back(
                        RunExtremeOnGrey(run, PixelsOfRun(run, line, total), grey->GetMat(), toGrey));
            }
            if (std::find(cut.extremes.begin(), cut.extremes.end(), -1) != cut.extremes.end())
                cut.extremes.clear();
            rows.push_back(cut);
        }
    }
    // Units voted from rows none of which holds the read's elements are
    // no read of any one row.
    return AnyRowShowsTwoWidths(modules, rows, mBarcodeFormat != BF_CODE_11);
}

}  // namespace kjq
}  // namespace veltrosan
