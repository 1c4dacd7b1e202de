#pragma once

// A linear zone as the decode unit hands it to the multi-row decoder: the
// binarised rendering, a code area over the whole image and a decoder with
// the symbology's fragment decoder and pattern tables.

#include <memory>
#include <string>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"

namespace onedtest {

struct ScanZone {
    LinearSymbol symbol;
    std::unique_ptr<veltrosan::kjq::KJQ_CodeArea> area;
    veltrosan::VTRef<veltrosan::kjq::KJQOnedDecoder> decoder;
};

// A decoder (of type Decoder) over binary with a code area on the given
// corners (the whole image when null).
template <typename Decoder = veltrosan::kjq::KJQOnedDecoder>
inline ScanZone ZoneOver(LinearSymbol symbol, std::uint64_t format, float moduleSize,
                         const veltrosan::VTPoint_<int>* corners = nullptr)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    ScanZone zone;
    zone.symbol = std::move(symbol);
    if (!zone.symbol.binary)
        return zone;
    const int w = zone.symbol.binary->cols(), h = zone.symbol.binary->rows();
    zone.area.reset(new KJQ_CodeArea(w, h));
    const VTPoint_<int> whole[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    zone.area->SetVertices(corners != nullptr ? corners : whole);
    zone.area->moduleSize = moduleSize;
    zone.area->angle = 0;
    zone.decoder = VTRef<KJQOnedDecoder>(new Decoder(nullptr, zone.area.get(), nullptr));
    KJQOnedDecoder& d = *zone.decoder;
    d.mBinImage = zone.symbol.binary;
    d.mBarcodeFormat = format;
    d.mNormalizeLength = w;
    KJQIFragmentDecoder* fragment = d.GetFragmentDecoder(1);
    if (fragment != nullptr) {
        fragment->GetPatternTab(d.mPatternTable, false, false);
        fragment->GetPatternTab(d.mSecondPatternTable, true, false);
    }
    return zone;
}

inline ScanZone RenderZone(const std::string& dir, int barcodeType, const std::string& data, std::uint64_t format,
                           double pixelsPerModule, const std::string& magick = std::string())
{
    return ZoneOver(RenderLinear(dir, barcodeType, data, pixelsPerModule, magick), format,
                    static_cast<float>(pixelsPerModule));
}

// The text the fragment decoder assembles from the decoder's result list.
inline std::string UnitListText(veltrosan::kjq::KJQOnedDecoder& decoder)
{
    std::string text, raw;
    std::vector<int> widths;
    bool flag = false;
    int confidence = 0, average = 0;
    if (!decoder.mFragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence,
                                                         average))
        return "<none>";
    return text;
}

// Index of a row's first bar segment, -1 when it has none.
template <typename Row>
int FirstBar(const Row& row)
{
    for (size_t i = 0; i < row.segments.size(); ++i)
        if (row.segments[i].color == 255)
            return static_cast<int>(i);
    return -1;
}

}  // namespace onedtest
