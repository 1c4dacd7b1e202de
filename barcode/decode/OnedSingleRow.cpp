/*
 * Judges or decodes one row of segments by trying linear formats in the fixed order of kFmType and
 * stopping at the first that passes. JudgeOneRow wraps JudgeOneD with a second attempt on the
 * reversed row, while decodeOneD leaves the direction to its caller and records scores and element
 * ranges in the candidate list. A trial gets its own decoder, so nothing a decoder stores carries
 * over to the next format. DecodeSingleLineOneD skips the loop and runs one given format.
 */
#include "decode/OnedSingleRow.h"

#include <algorithm>

#include "api/CImageParameters.h"
#include "decode/OnedFormatFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQDatabarDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQOnedDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// Trial order: when several formats would pass, the earlier one wins.
const std::uint64_t kFmType[] = {0x401,  0x4,    0x2,     0x8,      0x100,   0x20,   0x40,
                                 0x10,   0x200,  0x1800,  0x8000,   0x20000, 0x100000, 0x200000};
constexpr std::uint64_t kDataBarOmni = BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED;
constexpr int kMinSegments = 17;

// EAN-13 is also tried when only UPC-A is asked for: a UPC-A is an EAN-13
// with a leading 0.
bool Tried(std::uint64_t f, std::uint64_t formats)
{
    // Some entries of kFmType hold several bits; one of them in formats is enough for the entry to
    // be tried.
    return (f == BF_EAN_13 && (formats & BF_UPC_A) != 0) || (formats & f) != 0;
}

// The omnidirectional entry covers truncated symbols too; its rows are read
// as omnidirectional.
std::uint64_t RowFormatOf(std::uint64_t f)
{
    return f == kDataBarOmni ? static_cast<std::uint64_t>(BF_GS1_DATABAR_OMNIDIRECTIONAL) : f;
}

}  // namespace

VTRef<KJQOnedDecoder> RowDecoderFor(std::uint64_t format, VTContourImg* image, const CImageParameters* params)
{
    if ((format & kDataBarOmni) != 0)
        return MakeRef<KJQDatabarDecoder>(image, params);
    if (format == BF_GS1_DATABAR_EXPANDED)
        return MakeRef<KJQDatabarExpandedDecoder>(image, params);
    return MakeRef<KJQOnedDecoder>(image, params);
}

std::uint64_t RunTimeFormats(const CImageParameters* params)
{
    // Sign extension means that a set bit 31 also sets the upper 32 bits: 0x80000000 becomes
    // 0xFFFFFFFF80000000.
    return params != nullptr ? static_cast<std::uint64_t>(static_cast<std::int64_t>(params->getBarcodeFormat())) : 0;
}

int JudgeOneD(std::vector<SegmentInfo>& segments, int rowLength, const CImageParameters* params,
              VTContourImg* image, int lengthScale)
{
    // The smallest row let through has 17 segments.
    if (segments.size() < static_cast<std::size_t>(kMinSegments))
        return -1;
    const std::uint64_t formats = RunTimeFormats(params);
    for (std::uint64_t f : kFmType) {
        // The DataBar omnidirectional and Expanded rows are not judged here.
        if (f == kDataBarOmni || f == BF_GS1_DATABAR_EXPANDED || !Tried(f, formats))
            continue;
        KJQOnedDecoder decoder(image, params);
        decoder.mFromVectorData = lengthScale != 10;
        decoder.mFragmentDecoder = SetFragmentDecoder2(f);
        if (decoder.JugdeSingleLine(segments, rowLength, f, false, lengthScale))
            return static_cast<int>(f);
    }
    return -1;
}

int JudgeOneRow(const CImageParameters* params, std::vector<SegmentInfo>& segments, int rowLength,
                VTContourImg* image, bool& reversed, int lengthScale)
{
    int format = JudgeOneD(segments, rowLength, params, image, lengthScale);
    if (format != -1) {
        reversed = false;
        return format;
    }
    // The reversal is done on the caller's vector and is not undone, so after a reversed match,
    // and also after a failure, segments is left in reversed order. A caller that keeps bars or
    // positions beside the row has to allow for this.
    std::reverse(segments.begin(), segments.end());
    format = JudgeOneD(segments, rowLength, params, image, lengthScale);
    if (format != -1)
        reversed = true;
    return format;
}

VTRef<zxing::Result> decodeOneD(std::vector<SegmentInfo>& segments, int rowLength, const CImageParameters* params,
                                bool rowFlag, VTContourImg* image, const std::vector<DeblurResultBar>& bars,
                                bool reversed, std::vector<OnedFormatInfo>& candidates, DecodeUnitSettings& settings,
                                int lengthScale)
{
    VTRef<zxing::Result> result;
    if (segments.size() < static_cast<std::size_t>(kMinSegments))
        return result;
    oneDIntermediateResultInfo info;
    info.startElement = 0;
    info.endElement = 0;
    const int d = reversed ? 1 : 0;
    for (std::uint64_t f : kFmType) {
        if (!Tried(f, settings.formats))
            continue;
        const bool dataBar = f == kDataBarOmni || f == BF_GS1_DATABAR_EXPANDED;
        // Width lists (scale 100) are read by the DataBar decoders only.
        if (!dataBar && lengthScale != 10)
            continue;
        // The score is cleared before each trial because info is shared by the whole loop;
        // otherwise a format could be credited with the score of the one before it.
        info.startEndScore = 0;
        const std::uint64_t rowFormat = RowFormatOf(f);
        const VTRef<KJQOnedDecoder> decoder = RowDecoderFor(f, image, params);
        decoder->mDecodeUnitSettings = &settings;
        // The decoder is given the full set of enabled formats, while the row call below receives
        // the single format on trial.
        decoder->mBarcodeFormat = settings.formats;
        // As in the zone decode: a row asked for Code 39 Extended reads Full
        // ASCII, also where the run-time parameters do not say so.
        decoder->mIsCode39Extended = (settings.formats & BF_CODE_39_EXTENDED) != 0;
        decoder->mFragmentDecoder = SetFragmentDecoder2(rowFormat);
        result = decoder->DecodeSingleLine(segments, bars, reversed, rowLength, rowFormat, info, !rowFlag,
                                           dataBar ? lengthScale : 10);
        // The score is kept even when the trial fails to read, and it can only raise the stored
        // one: 40 followed by 25 stays 40. This comes before the push_back below, which may move
        // the vector's storage and make first invalid.
        const auto first = std::find_if(candidates.begin(), candidates.end(),
                                        [f](const OnedFormatInfo& c) { return (c.format & f) != 0; });
        if (first != candidates.end())
            first->directionScore[d] = std::max(first->directionScore[d], info.startEndScore);
        if (result) {
            // The new entry carries just the element range; its format and scores are not set
            // here. It goes to the end of the list, so a caller can find it there after a
            // successful read.
            OnedFormatInfo read;
            read.startElement = info.startElement;
            read.endElement = static_cast<std::uint32_t>(info.endElement);
            candidates.push_back(read);
            break;
        }
    }
    return result;
}

void DecodeSingleLineOneD(VTRef<zxing::Result>& result, std::vector<SegmentInfo>& segments,
                          const std::vector<DeblurResultBar>& bars, bool reversed, int rowLength,
                          CImageParameters* params, bool rowFlag, VTContourImg* image, std::uint64_t format,
                          oneDIntermediateResultInfo& info)
{
    info.startEndScore = 0;
    // Unlike decodeOneD, this uses the common linear decoder and the fragment lookup of the area
    // decoder, so the masks with Code 32 listed there are read as Code 39. It does not check the
    // number of segments.
    const std::uint64_t rowFormat = RowFormatOf(format);
    KJQOnedDecoder decoder(image, params);
    decoder.mBarcodeFormat = rowFormat;
    decoder.mFragmentDecoder = SetFragmentDecoder(rowFormat);
    result = decoder.DecodeSingleLine(segments, bars, reversed, rowLength, rowFormat, info, !rowFlag, 10);
}

}  // namespace kjq
}  // namespace veltrosan
