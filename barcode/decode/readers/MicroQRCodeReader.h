#pragma once

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads Micro QR through the entry table's sampler and decoder: the first
// sampled candidate that decodes gives the result.
class MicroQRCodeReader : public GridReader {
public:
    MicroQRCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                      const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                      const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~MicroQRCodeReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;
};

}  // namespace kjq
}  // namespace veltrosan
