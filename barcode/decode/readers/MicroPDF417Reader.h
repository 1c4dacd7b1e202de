#pragma once

#include <vector>

#include "decode/readers/ReaderSamplers.h"
#include "twod/common/Reader.h"

namespace veltrosan {
namespace kjq {

// Reads MicroPDF417 from the binarized zone image alone; symbols that do
// not decode give nothing.
class MicroPDF417Reader : public Reader {
public:
    MicroPDF417Reader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                      const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                      const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~MicroPDF417Reader() override = default;

    // One result per decoded symbol, in detection order. The image is left
    // as it was.
    static std::vector<VTRef<zxing::Result>> decode(const VTRef<VTMatrix>& binaryImage,
                                                    const CImageParameters* imageParameters,
                                                    const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                                    const KJQ_CodeArea* codeArea, bool detectorFlag);

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    // 100 - ((ec share - 0.28) / 0.36) * 20 with ec share the part of the
    // codewords that are error correction.
    static float BaseScore(int codewords, int dataCodewords);
};

}  // namespace kjq
}  // namespace veltrosan
