// The driver's decodes of width vectors a locator recorded: the located
// code area's scan rows, and rows it is sure of in given formats.
// The decoder's header comes first: the driver's header declares a contour
// image type of its own namespace that would shadow the global one.
#include "oned/KJQOnedDecoder.h"

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeFormatParameters.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedFormatFunctions.h"
#include "decode/OnedSingleRow.h"

namespace veltrosan {
namespace kjq {

namespace {

void UseFormats(DecodeUnitSettings& settings, std::uint64_t formats,
                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    settings.formats = formats;
    settings.formatSpecification = GetBarcodeFormatSpecification(formats, specifications);
    settings.formatSpecifications = specifications;
}

}  // namespace

VTRef<zxing::Result> KJQBarcodeDecoder::DecodeOneDForFastLocation(
    VTMatrix* binImage, KJQ_CodeArea* area, std::uint64_t formats,
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, const VTMatrix* gray)
{
    if (area == nullptr)
        return {};
    DecodeUnitSettings settings;
    UseFormats(settings, formats, specifications);
    // Short reads of two-width codes look their runs up on the grey image.
    if (gray != nullptr && binImage != nullptr && gray->cols() == binImage->cols() && gray->rows() == binImage->rows())
        settings.grayImage = gray;
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mDecodeUnitSettings = &settings;
    decoder.mFormatSpecifications = specifications;
    decoder.mBarcodeFormat = formats;
    decoder.mVectorDataImage = binImage;
    decoder.mVectorDataCodeArea = area;
    return decoder.DecodeVectorData(area->oneDInfo.decodedRows, area->oneDInfo.pointPairs, formats, ~0ULL);
}

VTRef<zxing::Result> KJQBarcodeDecoder::Decode1DByVecDataForSure(
    std::vector<std::vector<int>>& rows, const std::vector<int>& rowLengths, const std::vector<std::uint64_t>& formats,
    bool reversed, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, int* best)
{
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> lines;
    for (size_t i = 0; i < rows.size(); ++i)
        lines.emplace_back(VTPoint_<int>(0, 0), VTPoint_<int>(i < rowLengths.size() ? rowLengths[i] : 0, 0));
    for (std::uint64_t f : formats) {
        if (f == 0)
            continue;
        DecodeUnitSettings settings;
        UseFormats(settings, f, specifications);
        const VTRef<KJQOnedDecoder> decoder = RowDecoderFor(f, nullptr, nullptr);
        decoder->mDecodeUnitSettings = &settings;
        decoder->mFormatSpecifications = specifications;
        decoder->mBarcodeFormat = f;
        decoder->mFragmentDecoder = SetFragmentDecoder2(f);
        if (decoder->mFragmentDecoder == nullptr)
            continue;
        VTRef<zxing::Result> result = decoder->DecodeVectorDataByFormat(rows, lines, f, reversed, best);
        if (result)
            return result;
    }
    return {};
}

}  // namespace kjq
}  // namespace veltrosan
