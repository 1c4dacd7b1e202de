#pragma once

#include <vector>

#include "decode/readers/ReaderSamplers.h"
#include "twod/common/Reader.h"

namespace veltrosan {
namespace kjq {

// Reads PDF417 from the binarized zone image alone. Every symbol the
// codeword sampler detects gives a result: decoded, or information-only
// (its codewords, corners, size and score) for the PDF417 deblurring stage.
class PDF417Reader : public Reader {
public:
    PDF417Reader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                 const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                 const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~PDF417Reader() override = default;

    // One result per detected symbol, in detection order. The image is
    // left as it was.
    static std::vector<VTRef<zxing::Result>> decode(const VTRef<VTMatrix>& binaryImage,
                                                    const CImageParameters* imageParameters,
                                                    const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                                    const KJQ_CodeArea* codeArea, bool detectorFlag);

    // The first decoded symbol of decode; an information-only result only
    // when none decoded. The grey and sampling images are not used.
    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    // The result decodeVTMatrix picks of decode's list (null for none).
    static VTRef<zxing::Result> FirstDecoded(const std::vector<VTRef<zxing::Result>>& results);
};

}  // namespace kjq
}  // namespace veltrosan
