#pragma once

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads Aztec symbols and runes. A full-range symbol that does not decode
// gets a second candidate from the extended location search; a compact one
// does not.
class AztecReader : public GridReader {
public:
    AztecReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~AztecReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;
};

}  // namespace kjq
}  // namespace veltrosan
