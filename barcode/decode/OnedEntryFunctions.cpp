#include "decode/OnedEntryFunctions.h"

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KJQOnedMultiFormatDecoder.h"
#include "decode/OnedFormatFunctions.h"
#include "ostrune/FunctionLogScope.h"

namespace veltrosan {
namespace kjq {

namespace {

// Formats read by the plain linear decoder; the remaining DataBar formats
// belong to the DataBar decoders, which take the same seam once present.
bool ReadByLinearDecoder(std::uint64_t f)
{
    return f == BF_MSI_CODE || f == BF_NONSTANDARD_BARCODE || f == BF_MATRIX_25 || (f & 0xF207FFULL) != 0;
}

// The multi-row decoder of a format; empty for formats it does not read.
VTRef<KJQOnedDecoder> CreateOnedDecoder(std::uint64_t f, ::VTContourImg* contour, const KJQ_CodeArea* area,
                                        const CImageParameters* params)
{
    if (f == BF_GS1_DATABAR_EXPANDED)
        return MakeRef<KJQDatabarExpandedDecoder>(contour, area, params);
    if (f == BF_GS1_DATABAR_EXPANDED_STACKED)
        return MakeRef<KJQDataBarExpandedStackedDecoder>(contour, area, params);
    if (ReadByLinearDecoder(f))
        return MakeRef<KJQOnedDecoder>(contour, area, params);
    return {};
}

// Probe rows judged per pass.
constexpr int kJudgeRows = 8;

}  // namespace

void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& candidates, ::VTContourImg* contour,
                                    const KJQ_CodeArea* area, const CImageParameters* params,
                                    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                    VTRef<VTMatrix>& binImage, const BarcodeFormatContainer& container,
                                    std::uint64_t enabledFormats, bool& statisticsUnusable)
{
    FunctionLogScope scope(1, "JudgeMultiFormatOneDandDatabar");
    DecodeUnitSettings settings;
    settings.formats = 0;
    settings.scaleRatio = 1.0f;
    settings.formatSpecifications = specifications;
    KJQOnedMultiFormatDecoder judge(contour, area, params, kJudgeRows);
    judge.mBinImage = binImage;
    judge.mFormatSpecifications = specifications;
    judge.mDecodeUnitSettings = &settings;
    judge.mBarcodeFormat = 0;
    std::uint64_t group = 0x33FFFFULL;
    if (container.locatedType == LBF_ONED)
        group = BF_ONED;
    else if (container.locatedType == LBF_GS1_DATABAR)
        group = BF_GS1_DATABAR;
    judge.JudgeOnedBarcodeFormat(candidates, enabledFormats, group);
    statisticsUnusable = judge.statisticsUnusable;
}

void DecodeOneDAndDatabarNormal(VTRef<zxing::Result>& result, ::VTContourImg* contour, CImageParameters* params,
                                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                const KJQ_CodeArea* area, VTMatrix* binImage, bool withoutStartStop,
                                DataBarInfo& dataBarState, int /*groupScoreBonus*/, int bestGroupScore,
                                int candidateIndex, int* passModes, DecodeUnitSettings& settings)
{
    FunctionLogScope scope(1, "DecodeOneDAndDatabarNormal");
    const std::uint64_t f = settings.formats;
    VTRef<KJQOnedDecoder> created = CreateOnedDecoder(f, contour, area, params);
    if (!created)
        return;
    KJQOnedDecoder& decoder = *created;
    decoder.mDecodeUnitSettings = &settings;
    decoder.mBarcodeFormat = f;
    if (binImage != nullptr)
        decoder.mBinImage = VTRef<VTMatrix>(binImage);
    decoder.mIgnoreStartStop = withoutStartStop;
    decoder.mDataBarInfo.decoderValue1 = bestGroupScore;
    decoder.mFormatSpecifications = specifications;
    if (f == BF_NONSTANDARD_BARCODE && decoder.SetNonStandardBarcodeInfo())
        settings.formats = decoder.mBarcodeFormat;
    decoder.mFragmentDecoder = SetFragmentDecoder(decoder.mBarcodeFormat);
    const float factor = static_cast<unsigned>(candidateIndex) <= 2u ? 1.0f : 0.5f;
    int forward[2] = {0, 1};
    result = decoder.Decode(params, passModes != nullptr ? passModes : forward, factor);
    settings.formats = f;
    dataBarState = decoder.mDataBarInfo;
}

void GetOneDAllDecodeRowInfo(std::vector<int>& elementCounts, std::vector<int>& foregroundLengths, int& rowCount,
                             VTMatrix* image, ::VTContourImg* contour, CImageParameters* params)
{
    KJQOnedDecoderBase rows(contour, params, nullptr);
    if (image != nullptr)
        rows.mBinImage = VTRef<VTMatrix>(image);
    rows.CalcAllProbeLineRowNo();
    rows.CreateDecodeRows(false, kJudgeRows);
    for (const VTRef<KJQOnedRowDecoder>& row : rows.mProbeRows) {
        elementCounts.push_back(row->segmentCount);
        foregroundLengths.push_back(row->barLengthSum);
    }
    rowCount = static_cast<int>(rows.mProbeRows.size());
}

void DecodeOneDForFastLocation(entry::ResultRef&, ::VTContourImg* contour, CImageParameters* params, VTMatrix* image,
                               KJQ_CodeArea* area, entry::PointPairs&)
{
    KJQOnedDecoder decoder(contour, area, params);
    if (image != nullptr)
        decoder.mBinImage = VTRef<VTMatrix>(image);
}

}  // namespace kjq
}  // namespace veltrosan
