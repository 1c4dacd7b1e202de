#pragma once

#include <array>
#include <vector>

#include "decode/readers/ReaderSamplers.h"
#include "twod/common/Reader.h"

namespace veltrosan {
namespace kjq {

// The reader the decode driver uses on one attempt: one reader per enabled
// two-dimensional or stacked format, tried in a fixed order; the first
// result (an information-only one included) ends the search. Made per
// attempt and dropped after its decodeVTMatrix.
class MultiFormatReader : public Reader {
public:
    using ReaderMaker = VTRef<Reader> (*)(const CImageParameters* imageParameters,
                                          const DecodeUnitSettings* settings, const KJQ_CodeArea* codeArea,
                                          VTContourImg* contourImage, const ReaderSamplerFactory& samplers);
    // One place in the order: the format bit and the reader made for it
    // (null while the format has no reader yet).
    struct Slot {
        ALGBarcodeFormat format;
        ReaderMaker make;
    };
    static constexpr std::size_t kSlotCount = 8;
    // QR, DataMatrix, PDF417, Aztec, MaxiCode, Micro QR, MicroPDF417, DotCode.
    static const std::array<Slot, kSlotCount>& Slots();

    // Builds the readers of the formats in settings->barcodeFormat (none
    // without settings).
    MultiFormatReader(const CImageParameters* imageParameters, const KJQ_CodeArea* codeArea,
                      VTContourImg* contourImage, const DecodeUnitSettings* settings,
                      const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~MultiFormatReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    const std::vector<VTRef<Reader>>& getReaders() const { return m_readers; }

private:
    std::vector<VTRef<Reader>> m_readers;
};

}  // namespace kjq
}  // namespace veltrosan
