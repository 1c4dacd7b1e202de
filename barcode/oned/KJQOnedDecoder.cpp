/*
 * Runs one decoding pass over a linear code: probe rows are prepared, extended into units, and the
 * result is scored, checked and assembled. Each stage that fails ends the pass with an empty
 * result. The pass builds on state that ResetAllDecodeInfo clears, which the base's Decode calls
 * before each DecodeInner.
 */
#include "oned/KJQOnedDecoder.h"

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

KJQOnedDecoder::KJQOnedDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params)
    : KJQOnedDecoderBase(contour, area, params, nullptr)
{
}

KJQOnedDecoder::KJQOnedDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoderBase(contour, params, nullptr)
{
}

void KJQOnedDecoder::ResetAllDecodeInfo(bool keepModuleSizes)
{
    KJQOnedDecoderBase::ResetAllDecodeInfo(keepModuleSizes);
    mMidUnitIndex = -1;
    mMidRestartedSeekPt = -1;
}

VTRef<zxing::Result> KJQOnedDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    const VTMatrix* image = GetCodeAreaBinImage();
    mNormalizeLength = image != nullptr ? image->cols() : 0;

    CalcAllProbeLineRowNo();
    StatisticProbeLineStartEndPattern(reverse, secondFlag);
    AlignProbeRowsStartEndPatten(reverse);
    AdjustAllDecodeRowsOrder();
    for (auto& row : mProbeRows) {
        row->triedMarkers[0] = -2;
        row->triedMarkers[3] = -2;
    }

    if (!ExtendAndDecode(reverse))
        return {};
    ReCalculateDecodeResultScore();
    if (GiveUpDecode())
        return {};
    CompleteDecodeResult();
    // Checked after CompleteDecodeResult, so units that an override fills in there still count.
    if (!IsDecodeComplete() || (mBarcodeFormat == BF_CODE_128 && isBarMissing()))
        return {};
    // Virtual units are added only after the completeness check, which therefore judges the
    // decoded units alone.
    if (mIgnoreStartStop && mBarcodeFormat != BF_CODE_39 && mBarcodeFormat != BF_CODE_39_EXTENDED &&
        !AddVirtualStartStopUnits())
        return {};
    return GetResult(reverse);
}

bool KJQOnedDecoder::AddVirtualStartStopUnits()
{
    int startCharacter = -1;
    if (mBarcodeFormat == BF_CODE_128) {
        const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecification();
        if (spec == nullptr)
            return false;
        const std::string& subset = spec->GetCode128SubSet();
        const char c = subset.empty() ? '\0' : subset[0];
        // An empty or other subset is no failure: it gives -1, and the start unit's charIdx is
        // left alone.
        startCharacter = c == 'A' ? 3 : c == 'B' ? 4 : c == 'C' ? 5 : -1;
    }
    int stopIndex = -1;
    OnedUnit* stop = GetFirstFreeOnedUnit(stopIndex);
    // The stop unit is filled before the next one is requested, because a pool that grows moves
    // its units and would leave this pointer stale. Only the indexes are used afterwards.
    stop->status = OUS_STOP;
    stop->candidates[0].score = 100;
    int startIndex = -1;
    OnedUnit* start = GetFirstFreeOnedUnit(startIndex);
    start->status = OUS_START;
    start->candidates[0].score = 100;
    if (startCharacter >= 0)
        start->candidates[0].charIdx = startCharacter;
    mDecodeResultUnitIndexes.push_back(stopIndex);
    mDecodeResultUnitIndexes.insert(mDecodeResultUnitIndexes.begin(), startIndex);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
