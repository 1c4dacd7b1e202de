#pragma once

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads DotCode: the sampled grid, then the sampler's alternative grid,
// then once more on the binarized image with its dots grown to the module
// size.
class DotCodeReader : public GridReader {
public:
    DotCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                  const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                  const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~DotCodeReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    // The side of the element that grows dots of dotSize pixels to the
    // module size; 0 when they need no growing (or were not measured).
    static int DilationSize(float moduleSize, int dotSize);

private:
    struct Attempt;
    // Samples the zone over binaryImage and decodes the grid, then the
    // alternative grid; false when the reader should give up.
    bool read(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage,
              Attempt& attempt) const;
};

}  // namespace kjq
}  // namespace veltrosan
