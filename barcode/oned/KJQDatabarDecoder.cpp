// GS1 DataBar Omnidirectional, Truncated and Limited over many rows: the
// finders are voted first, then the characters beside them.
#include "oned/KJQDatabarDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

KJQDatabarDecoder::KJQDatabarDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params)
    : KJQOnedDecoder(contour, area, params)
{
    // Defaults for symbols on one row: the stacked decoder narrows them in its constructors, and
    // DecodeInner opens them fully for Limited.
    mStartPatternBound = 1800;
    mEndPatternBound = 8200;
    mExtendsWithoutAnchor = true;
}

KJQDatabarDecoder::KJQDatabarDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoder(contour, params)
{
    mStartPatternBound = 1800;
    mEndPatternBound = 8200;
    mExtendsWithoutAnchor = true;
}

void CreateKJQDatabarDecoder(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour, const KJQ_CodeArea* area,
                             const CImageParameters* params)
{
    decoder = VTRef<KJQOnedDecoderBase>(new KJQDatabarDecoder(contour, area, params));
}

void CreateKJQDatabarDecoder2(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour,
                              const CImageParameters* params)
{
    decoder = VTRef<KJQOnedDecoderBase>(new KJQDatabarDecoder(contour, params));
}

// The finder search works on the probe rows chosen just before it, and alignment needs the
// finders. The stacked decoder passes addRows as false and aligns after it has split the rows.
void KJQDatabarDecoder::PrepareDecodeRows(bool reverse, bool secondFlag, bool addRows)
{
    const VTMatrix* image = GetCodeAreaBinImage();
    // The image width is a first estimate; AverageNormalizeLength replaces it once rows with both
    // finders are known.
    mNormalizeLength = image != nullptr ? image->cols() : 0;
    CalcAllProbeLineRowNo();
    StatisticProbeLineStartEndPattern(reverse, secondFlag);
    if (addRows) {
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
    }
}

void KJQDatabarDecoder::StartDecodeRows(int which)
{
    // Clears the marks of earlier attempts on these rows, and the index below restarts the adding
    // of rows from the beginning.
    for (auto& row : mProbeRows)
        std::fill(row->triedMarkers, row->triedMarkers + 4, -2);
    mLastAddedRowIndex = -1;
    // The results are not checked, so a symbol with fewer than three usable rows still goes on to
    // the placing of its finders.
    for (int i = 0; i < 3; ++i)
        AddOneMoreRow(false);
    DealStartAndEnd(which);
}

// True means the attempt was not given up, not that the result is complete, so callers still ask
// IsDecodeComplete.
bool KJQDatabarDecoder::AddRowsUntilComplete(const std::function<void()>& extend)
{
    while (!IsDecodeComplete()) {
        if (GiveUpDecode())
            return false;
        // No rows are left: low-scoring units are extended first, and if that is not enough, units
        // backed by fewer rows are accepted. This last resort runs once and ends the loop.
        if (!AddOneMoreRow(false)) {
            NeedToExtendLowScoreUnit();
            if (!IsDecodeComplete())
                GetUnitByLessRows();
            break;
        }
        // A row that does not align brings no new extension, but the loop goes on to the next one.
        if (AlignNewAddRow(false, false, false))
            extend();
    }
    return !GiveUpDecode();
}

VTRef<zxing::Result> KJQDatabarDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    // Limited's outer characters are the symbol's ends: nothing lies beyond
    // them to fill the room the finder bounds leave.
    if (mBarcodeFormat == BF_GS1_DATABAR_LIMITED) {
        mStartPatternBound = 0;
        mEndPatternBound = 10000;
    }
    PrepareDecodeRows(reverse, secondFlag, true);
    // Both finders lie on the same row here, so both are placed at once and the result grows from
    // the two sides together.
    StartDecodeRows(-1);
    ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
    if (GiveUpDecode())
        return {};
    const bool kept = AddRowsUntilComplete([this]() {
        ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
        for (int i = 0; i < 3; ++i)
            mSeekPts[static_cast<size_t>(i)].number = i;
    });
    if (!kept || !IsDecodeComplete())
        return {};
    AverageNormalizeLength();
    return FinishResult(reverse, 25, BF_GS1_DATABAR_TRUNCATED);
}

// If no row qualifies, mNormalizeLength keeps its earlier value.
void KJQDatabarDecoder::AverageNormalizeLength()
{
    long sum = 0;
    int rows = 0;
    for (const auto& row : mDecodeRows) {
        if (row->unitSet.empty() || row->startUnitIdx < 0 || row->endUnitIdx < 0)
            continue;
        const OnedUnit& first = mUnitPool[static_cast<size_t>(row->unitSet.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(row->unitSet.back())];
        const int n = static_cast<int>(row->segments.size());
        if (first.startIdx < 0 || last.endIdx >= n || first.startIdx > last.endIdx)
            continue;
        // Both end pixels count, hence the added 1: from x = 100 to x = 399 is 300 pixels. The
        // absolute value makes the direction of the row irrelevant.
        sum += std::abs(row->segments[static_cast<size_t>(first.startIdx)].startPixel.x -
                        row->segments[static_cast<size_t>(last.endIdx)].endPixel.x) +
               1;
        ++rows;
    }
    if (rows > 0)
        mNormalizeLength = MathUtils::round(static_cast<float>(sum) / static_cast<float>(rows));
}

VTRef<zxing::Result> KJQDatabarDecoder::FinishResult(bool reverse, int minModules, std::uint64_t reportFormat)
{
    const std::uint64_t decoded = mBarcodeFormat;
    // Limited is tested by its guards, the other formats by the ground around the symbol and by
    // the finder patterns; a failed test drops the result before it is built.
    if (decoded == BF_GS1_DATABAR_LIMITED ? LacksLimitedGuards() : (LiesOnDarkGround() || ShowsExpandedFinders()))
        return {};
    VTRef<zxing::Result> result = GetResult(reverse);
    // Puts back the format saved above, whatever GetResult left in the member.
    mBarcodeFormat = decoded;
    if (!result)
        return result;
    // Limited symbols are always 10 modules high: only the Omnidirectional
    // family has a short variant.
    const bool heightRule = decoded == BF_GS1_DATABAR_OMNIDIRECTIONAL || decoded == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
    const auto& points = result->getResultPoints();
    if (heightRule && points.size() == 4) {
        // The module size of the code area is preferred; without a positive one the average over
        // the rows is used.
        const float module = mCodeArea != nullptr && mCodeArea->moduleSize > 0.0f ? mCodeArea->moduleSize
                                                                                    : GetAverModuleSize(0, -1);
        // Corners sit on the first and last pixel rows of the bars.
        const float height = std::fabs(points[0]->getY() - points[3]->getY()) + 1.0f;
        // With a module of 2 pixels and a limit of 25, corners at y = 10 and y = 58 give a height
        // of 49, below 50, so the short variant is reported; y = 59 would keep the decoded format.
        if (height < static_cast<float>(minModules) * module)
            result->setBarcodeFormat(static_cast<ALGBarcodeFormat>(reportFormat));
    }
    // The fragment decoder for Omnidirectional sets the factor to 2.0, so a score of 45 becomes 90
    // and one of 60 is capped at 100.
    result->setConfScore(std::min(100, static_cast<int>(static_cast<float>(result->getConfScore()) * mScoreFactor)));
    return result;
}

// The minimum segment count and the composite flag play no part here, and the answer is true
// whatever corners were found.
bool KJQDatabarDecoder::FindBarcodeBound(VTPoint_<int>* corners, int, bool reversed, bool)
{
    FindDatabarBound(corners, reversed);
    return true;
}

bool KJQDatabarDecoder::GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode)
{
    return ListRowsWithFinders(startRows, stopRows, mode);
}

}  // namespace kjq
}  // namespace veltrosan
