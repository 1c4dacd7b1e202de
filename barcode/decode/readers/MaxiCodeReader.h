#pragma once

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads MaxiCode; samples a second time when the sampler asks for it and
// the first grid did not decode.
class MaxiCodeReader : public GridReader {
public:
    MaxiCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                   const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                   const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~MaxiCodeReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    // The 30 x 33 grid of an upright symbol that fills the image: the
    // enclosing rectangle of the set bits cut into rows, odd rows shifted by
    // half a module. Null for an image without set bits.
    static VTRef<zxing::BitMatrix> extractPureBits(VTRef<zxing::BitMatrix>& image);
};

}  // namespace kjq
}  // namespace veltrosan
