#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/MirrorMode.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {

class VTContourImg;

namespace kjq {

class KJQ_CodeArea;
struct DecodeUnitSettings;

// The abstract base of the per-format readers of the decode driver: one
// reading attempt on a located symbol. A reader borrows everything it is
// given; it must not outlive the zone, the contour image or the settings.
class Reader : public VTObjectBase {
public:
    // Partition modes of the QR and DataMatrix readers.
    static constexpr int kWholeBarcode = 1;        // PM_WHOLE_BARCODE
    static constexpr int kAlignmentPartition = 2;  // PM_ALIGNMENT_PARTITION

    // Any pointer may be null. The mirror mode starts as MM_BOTH and the
    // partition modes as both; TakeModesFromSpecification replaces them.
    explicit Reader(const CImageParameters* imageParameters = nullptr, const DecodeUnitSettings* settings = nullptr,
                    const KJQ_CodeArea* codeArea = nullptr, veltrosan::VTContourImg* contourImage = nullptr)
        : m_imageParameters(imageParameters), m_contourImage(contourImage), m_codeArea(codeArea),
          m_settings(settings)
    {
    }
    ~Reader() override = default;

    // binaryImage is the attempt's binarized zone image (255 dark),
    // grayImage its grey image in the same coordinates, samplingImage an
    // in-out image the samplers fill with the module grey values. Null when
    // nothing was read, and always for a null binaryImage.
    virtual VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                                VTRef<VTMatrix>& samplingImage) = 0;

    MirrorMode getMirrorMode() const { return m_mirrorMode; }
    int getPartitionModes() const { return m_partitionModes; }

protected:
    // The mirror mode of the settings' format specification (fallback
    // without one) and the OR of its partition modes (both when it has
    // none or they OR to 0).
    void TakeModesFromSpecification(MirrorMode fallback);

    const CImageParameters* m_imageParameters;
    veltrosan::VTContourImg* m_contourImage;
    const KJQ_CodeArea* m_codeArea;
    MirrorMode m_mirrorMode = MM_BOTH;
    const DecodeUnitSettings* m_settings;
    int m_partitionModes = kWholeBarcode | kAlignmentPartition;
};

}  // namespace kjq
}  // namespace veltrosan
