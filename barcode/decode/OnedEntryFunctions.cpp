/*
 * Connects callers with the one-dimensional and DataBar decoders: one function ranks candidate
 * formats, one decodes a given format, and one gathers figures from probe rows. Each builds its
 * decoder on the stack or through a factory, sets its fields and then runs it, so the fields must
 * be filled before the call that uses them. Settings are lent to a decoder by pointer and have to
 * outlive it.
 */
#include "decode/OnedEntryFunctions.h"

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDataBarStackedDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KJQOnedMultiFormatDecoder.h"
#include "decode/OnedFormatFunctions.h"
#include "ostrune/FunctionLogScope.h"

namespace veltrosan {
namespace kjq {

namespace {

// Formats read by the plain linear decoder; the remaining DataBar formats
// belong to the DataBar decoders.
bool ReadByLinearDecoder(std::uint64_t f)
{
    // The first three formats must match exactly, while for the mask one common bit is enough, so
    // a combination of formats can pass as well.
    return f == BF_MSI_CODE || f == BF_NONSTANDARD_BARCODE || f == BF_MATRIX_25 || (f & 0xF207FFULL) != 0;
}

// The decoder of a format and the format it reads with: the DataBar
// decoders read Truncated as Omnidirectional (and Stacked as Stacked
// Omnidirectional) and tell them apart by the measured height.
VTRef<KJQOnedDecoder> CreateDecoderFor(std::uint64_t& f, VTContourImg* contour, const KJQ_CodeArea* area,
                                       const CImageParameters* params)
{
    // The cases compare the whole value, so only the combinations listed here reach a DataBar
    // decoder. f is rewritten in place; a caller that still needs the requested format must keep a
    // copy.
    switch (f) {
    case BF_GS1_DATABAR_OMNIDIRECTIONAL:
    case BF_GS1_DATABAR_TRUNCATED:
    case BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED:
        f = BF_GS1_DATABAR_OMNIDIRECTIONAL;
        return MakeRef<KJQDatabarDecoder>(contour, area, params);
    case BF_GS1_DATABAR_LIMITED:
        return MakeRef<KJQDatabarDecoder>(contour, area, params);
    case BF_GS1_DATABAR_STACKED:
    case BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL:
    case BF_GS1_DATABAR_STACKED | BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL:
        f = BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
        return MakeRef<KJQDataBarStackedDecoder>(contour, area, params);
    case BF_GS1_DATABAR_EXPANDED:
        return MakeRef<KJQDatabarExpandedDecoder>(contour, area, params);
    case BF_GS1_DATABAR_EXPANDED_STACKED:
        return MakeRef<KJQDataBarExpandedStackedDecoder>(contour, area, params);
    default:
        // An empty reference tells the caller that no decoder reads this format.
        if (!ReadByLinearDecoder(f))
            return {};
        return MakeRef<KJQOnedDecoder>(contour, area, params);
    }
}

// Probe rows judged per pass.
constexpr int kJudgeRows = 8;

}  // namespace

void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& candidates, VTContourImg* contour,
                                    const KJQ_CodeArea* area, const CImageParameters* params,
                                    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                    VTRef<VTMatrix>& binImage, const BarcodeFormatContainer& container,
                                    std::uint64_t enabledFormats, bool& statisticsUnusable)
{
    FunctionLogScope scope(1, "JudgeMultiFormatOneDandDatabar");
    // The judge holds a pointer to this local record, which is declared first and therefore
    // destroyed after it.
    DecodeUnitSettings settings;
    settings.formats = 0;
    settings.scaleRatio = 1.0f;
    settings.formatSpecifications = specifications;
    KJQOnedMultiFormatDecoder judge(contour, area, params, kJudgeRows);
    judge.mBinImage = binImage;
    judge.mFormatSpecifications = specifications;
    judge.mDecodeUnitSettings = &settings;
    judge.mBarcodeFormat = 0;
    // This wider group stays in force when the located type is neither of the two below.
    std::uint64_t group = 0x33FFFFULL;
    if (container.locatedType == LBF_ONED)
        group = BF_ONED;
    else if (container.locatedType == LBF_GS1_DATABAR)
        group = BF_GS1_DATABAR;
    judge.JudgeOnedBarcodeFormat(candidates, enabledFormats, group);
    statisticsUnusable = judge.statisticsUnusable;
}

// Reads one format and hands back the result with the decoder's DataBar state. If no decoder fits,
// it returns early and leaves result, dataBarState and settings as they were.
void DecodeOneDAndDatabarNormal(VTRef<zxing::Result>& result, VTContourImg* contour, CImageParameters* params,
                                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                const KJQ_CodeArea* area, VTMatrix* binImage, bool withoutStartStop,
                                DataBarInfo& dataBarState, int /*groupScoreBonus*/, int bestGroupScore,
                                int candidateIndex, int* passModes, DecodeUnitSettings& settings)
{
    FunctionLogScope scope(1, "DecodeOneDAndDatabarNormal");
    const std::uint64_t f = settings.formats;
    std::uint64_t readAs = f;
    VTRef<KJQOnedDecoder> reader = CreateDecoderFor(readAs, contour, area, params);
    if (!reader)
        return;
    // The decoder works on the caller's settings, so they carry the substituted format while it
    // runs and get the requested one back after Decode.
    settings.formats = readAs;
    KJQOnedDecoder& decoder = *reader;
    decoder.mDecodeUnitSettings = &settings;
    decoder.mBarcodeFormat = readAs;
    if (binImage != nullptr)
        decoder.mBinImage = VTRef<VTMatrix>(binImage);
    decoder.mIgnoreStartStop = withoutStartStop;
    decoder.mDataBarInfo.decoderValue1 = bestGroupScore;
    decoder.mFormatSpecifications = specifications;
    // SetNonStandardBarcodeInfo is called only for this format. On success the decoder's format is
    // copied to the settings, and the fragment decoder is chosen afterwards so that it follows the
    // final format.
    if (readAs == BF_NONSTANDARD_BARCODE && decoder.SetNonStandardBarcodeInfo())
        settings.formats = decoder.mBarcodeFormat;
    decoder.mFragmentDecoder = SetFragmentDecoder(decoder.mBarcodeFormat);
    // Candidates 0 to 2 get the full factor. A negative index becomes a very large unsigned value
    // and gets 0.5.
    const float factor = static_cast<unsigned>(candidateIndex) <= 2u ? 1.0f : 0.5f;
    // Used when the caller gives no pass modes.
    int forward[2] = {0, 1};
    result = decoder.Decode(params, passModes != nullptr ? passModes : forward, factor);
    settings.formats = f;
    dataBarState = decoder.mDataBarInfo;
}

// Appends one entry per probe row to both lists without clearing them. rowCount covers this call
// alone, so it equals the list length only if the lists came in empty.
void GetOneDAllDecodeRowInfo(std::vector<int>& elementCounts, std::vector<int>& foregroundLengths, int& rowCount,
                             VTMatrix* image, VTContourImg* contour, CImageParameters* params)
{
    KJQOnedDecoderBase rows(contour, params, nullptr);
    if (image != nullptr)
        rows.mBinImage = VTRef<VTMatrix>(image);
    // The row numbers are calculated before the rows are created, and the loop then reads the
    // finished rows.
    rows.CalcAllProbeLineRowNo();
    rows.CreateDecodeRows(false, kJudgeRows);
    for (const VTRef<KJQOnedRowDecoder>& row : rows.mProbeRows) {
        elementCounts.push_back(row->segmentCount);
        foregroundLengths.push_back(row->BarLengthSum());
    }
    rowCount = static_cast<int>(rows.mProbeRows.size());
}

void DecodeOneDForFastLocation(entry::ResultRef&, VTContourImg* contour, CImageParameters* params, VTMatrix* image,
                               KJQ_CodeArea* area, entry::PointPairs&)
{
    KJQOnedDecoder decoder(contour, area, params);
    if (image != nullptr)
        decoder.mBinImage = VTRef<VTMatrix>(image);
}

}  // namespace kjq
}  // namespace veltrosan
