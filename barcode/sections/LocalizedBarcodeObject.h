#pragma once

#include <cstdint>
#include <string>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTSourceImageObject.h"
#include "strigon/LocalizedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

class DecodeBarcodeObject;

// One localized barcode on its way from localization to decoding: the zone
// with the images and transforms decoding needs, the formats it may hold
// and, once found, its decode result.
class VT_API LocalizedBarcodeObject : public intermediate_results::CLocalizedBarcodeElement, public KJQ_CodeArea {
public:
    // A typed zone: coordinates stay in the image it was located on.
    LocalizedBarcodeObject(KJQ_CodeArea* zone, VTMatrix* image);
    // A zone handed to decoding, mapped into source-image coordinates
    // (zones of the one-dimensional fast scan are already there).
    LocalizedBarcodeObject(VTRef<VTSourceImageObject>& source, KJQ_CodeArea* zone, VTRef<VTMatrix> localBinImage,
                           VTRef<VTMatrix> transMatFromSrcImage, VTRef<VTMatrix> grayImageBeforeScale,
                           VTRef<VTMatrix> grayImageBeforeScaleTransMat);
    // One decode attempt of other for the given formats (other's when 0)
    // and, when given, the 11 format scores.
    LocalizedBarcodeObject(LocalizedBarcodeObject& other, std::uint64_t formats, const char* scores);
    ~LocalizedBarcodeObject() override;

    basic_structures::CQuadrilateral GetLocation() const override;
    const veltrosan::intermediate_results::CRegionObjectElement* GetReferencedElement() const override;
    RegionObjectElementType GetElementType() const override;
    std::uint64_t GetPossibleFormats() const override { return m_possibleFormats; }
    const char* GetPossibleFormatsString() const override;
    int GetAngle() const override { return angle; }
    int GetModuleSize() const override;
    int GetConfidence() const override { return 0; }
    // The region id, told apart by located type from other elements of the
    // same region.
    void CalcRegionHashId() override;

    VTImageData* GetImageData() const { return m_image.get(); }
    intermediate_results::CLocalizedBarcodeElement* ConvertToCLocalizedBarcodeElement();

    // One of LocBinDecodeFlag.
    void SetBasedOnLocBinAndDeepAnalysisFlag(int flag) { m_basedOnLocBinAndDeepAnalysis = flag; }
    int GetBasedOnLocBinAndDeepAnalysisFlag() const { return m_basedOnLocBinAndDeepAnalysis; }
    template <typename T = DecodeBarcodeObject>
    void SetDecodeResult(VTRef<T> result)
    {
        m_decodeResult = VTRef<VTObjectBase>(result.get());
    }
    template <typename T = DecodeBarcodeObject>
    VTRef<T> GetDecodeResult() const
    {
        return VTRef<T>(static_cast<T*>(m_decodeResult.get()));
    }
    void SetSameCodeRegionHashId(const std::string& id) { m_sameCodeRegionHashId = id; }
    const std::string& GetSameCodeRegionHashId() const { return m_sameCodeRegionHashId; }
    void SetDPMImages(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray);

    VTRef<VTMatrix> GetGrayImageBeforeScale() const { return m_grayImageBeforeScale; }
    VTRef<VTMatrix> GetGrayImgBeforeScaleTransMat() const { return m_grayImageBeforeScaleTransMat; }
    VTRef<VTMatrix> GetLocalBinImage() const { return m_localBinImage; }
    // The grey image the local binary image was thresholded from, of its
    // size; null when the localization had none to give.
    void SetLocalGrayImage(VTRef<VTMatrix> gray) { m_localGrayImage = gray; }
    VTRef<VTMatrix> GetLocalGrayImage() const { return m_localGrayImage; }
    VTRef<VTMatrix> GetTransMatFromSrcImage() const { return m_transMatFromSrcImage; }
    VTRef<VTMatrix> GetDPMBinImg() const { return m_dpmBinImage; }
    VTRef<VTMatrix> GetDPMGrayImg() const { return m_dpmGrayImage; }
    bool IsLocalCoordinates() const { return m_isLocalCoordinates; }

    // The zone in the coordinates of its local image.
    VTRef<KJQ_CodeArea> GetLocalCodeArea() const;
    void InitBarcodeFormat(int locatedType);

private:
    // The zone part, the located formats and the region part of a zone on
    // image.
    void takeZone(const KJQ_CodeArea* zone, VTImageData* image);

    VTRef<VTMatrix> m_grayImageBeforeScale;
    VTRef<VTMatrix> m_grayImageBeforeScaleTransMat;
    VTRef<VTMatrix> m_localBinImage;
    VTRef<VTMatrix> m_localGrayImage;
    VTRef<VTMatrix> m_transMatFromSrcImage;
    VTRef<VTMatrix> m_dpmBinImage;
    VTRef<VTMatrix> m_dpmGrayImage;
    bool m_isLocalCoordinates;
    int m_basedOnLocBinAndDeepAnalysis = 0;
    std::string m_sameCodeRegionHashId;
    std::uint64_t m_possibleFormats = 0;
    VTRef<VTObjectBase> m_decodeResult;  // a DecodeBarcodeObject
};

// The scale of a transform: how far apart (0, 0) and (1, 0) land.
VT_API float GetScaleLevelFromTransformMat(const VTMatrix* m);

}  // namespace kjq
}  // namespace veltrosan
