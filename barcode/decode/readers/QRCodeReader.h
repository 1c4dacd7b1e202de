#pragma once

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads QR Code (Model 2, and Model 1 where the zone allows it): the QR
// sampler's candidates are sampled and decoded in turn until one decodes.
class QRCodeReader : public GridReader {
public:
    QRCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                 const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                 const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~QRCodeReader() override = default;

    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;
};

}  // namespace kjq
}  // namespace veltrosan
