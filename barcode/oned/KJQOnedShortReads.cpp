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

// The extreme grey level of a run of the binary image (a bar's darkest, a
// space's lightest) on the grey image it was thresholded from; -1 when a
// pixel of the run lies outside that image.
int RunExtremeOnGrey(const VT_BinaryImageProbeLine::SegmentInfo& run, const cv::Mat& grey, const VTMatrix* toGrey)
{
    const bool bar = run.color == 255;
    int extreme = bar ? 255 : 0;
    const int n = std::max(1, run.length);
    const float x0 = static_cast<float>(run.startPixel.x), y0 = static_cast<float>(run.startPixel.y);
    const float dx = static_cast<float>(run.endPixel.x - run.startPixel.x);
    const float dy = static_cast<float>(run.endPixel.y - run.startPixel.y);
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
    // The grey image the rows' binary image was thresholded from, when at hand.
    const VTMatrix* binary = GetCodeAreaBinImage();
    const VTMatrix* grey = mDecodeUnitSettings != nullptr ? mDecodeUnitSettings->grayImage : nullptr;
    const VTMatrix* toGrey = grey != nullptr ? mDecodeUnitSettings->grayTransform : nullptr;
    if (!onGrey || grey == nullptr || mFromVectorData || binary == nullptr || grey == binary ||
        grey->GetMat().type() != CV_8UC1 ||
        (toGrey == nullptr && (grey->cols() != binary->cols() || grey->rows() != binary->rows())))
        grey = nullptr;
    std::vector<TwoWidthRow> rows;
    for (const auto* list : {&mProbeRows, &mDecodeRows}) {
        for (const VTRef<KJQOnedRowDecoder>& row : *list) {
            int first = 0, last = -1;
            if (!ReadRunsOfRow(*row, modules.size(), first, last))
                continue;
            TwoWidthRow cut;
            for (int k = first; k <= last; ++k) {
                const VT_BinaryImageProbeLine::SegmentInfo& run = row->segments[static_cast<std::size_t>(k)];
                cut.widths.push_back(run.length);
                if (grey != nullptr)
                    cut.extremes.push_back(RunExtremeOnGrey(run, grey->GetMat(), toGrey));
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
