// The driver's entries on width lists handed in from outside the image
// (scan rows recorded by a locator).
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurRows.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "oned/KJQOnedMultiFormatDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// Width lists come in units of their own: the narrow width becomes 100.
constexpr int kVectorNarrowTarget = 100;
constexpr int kJudgeRows = 8;

}  // namespace

// The widths become segments scaled so that the narrow width is 100, and the same target goes to
// the judge so both sides share one unit. The direction found lands in a local that is dropped, so
// the caller learns the format but not whether the row read backwards.
int KJQBarcodeDecoder::JudgeOneDFormatByVecData(const std::vector<int>& widths) const
{
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
    int total = 0;
    RowToSegmentsForExtractedLines(widths, segments, total, kVectorNarrowTarget);
    bool reversed = false;
    return JudgeOneRow(m_imageParameters, segments, total, nullptr, reversed, kVectorNarrowTarget);
}

VTRef<zxing::Result> KJQBarcodeDecoder::Decode1DByVecData(const std::vector<int>& widths) const
{
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
    int total = 0;
    RowToSegmentsForExtractedLines(widths, segments, total, kVectorNarrowTarget);
    DecodeUnitSettings settings;
    // The formats come from the runtime parameters; the other settings keep their defaults, as
    // these widths have no image behind them.
    settings.formats = RunTimeFormats(m_imageParameters);
    std::vector<OnedFormatInfo> candidates;
    return DecodeDeblurOnedRow(m_imageParameters, segments, total, false, nullptr, {}, candidates, 0, settings,
                               kVectorNarrowTarget);
}

void KJQBarcodeDecoder::JudgeOnedBarcodeFormatByVecData(
    const std::vector<std::vector<int>>& rows, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
    std::uint64_t formatGroup, std::vector<std::uint64_t> lists[2])
{
    // The judge lives for this call only and borrows the specifications, which must outlive it.
    // Both fields are set before judging starts.
    KJQOnedMultiFormatDecoder judge(nullptr, nullptr, kJudgeRows);
    judge.mFormatSpecifications = specifications;
    judge.mFromVectorData = true;
    auto judged = judge.JudgeOnedBarcodeFormatByVecData(rows, formatGroup);
    // lists must point at two vectors; their earlier contents are replaced, not appended to.
    lists[0] = std::move(judged.first);
    lists[1] = std::move(judged.second);
}

}  // namespace kjq
}  // namespace veltrosan
