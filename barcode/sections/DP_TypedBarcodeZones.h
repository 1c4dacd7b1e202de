#pragma once

#include "api/BarcodeColourModeStruct.h"
#include "falvex/DP_BinarizeImage.h"
#include "falvex/DP_ColourConvertImage.h"
#include "falvex/DP_ColourImage.h"
#include "falvex/DP_GrayTransformImage.h"
#include "falvex/DP_TextureDetectImage.h"
#include "sections/DP_CandidateBarcodeZones.h"

namespace veltrosan {
namespace kjq {

using LocalizedBarcodeList = VTVector<VTRef<LocalizedBarcodeObject>>;

// Bounds and types the candidate zones of its parent stage under one
// colour mode and publishes them as localized barcodes; the parent's list
// is consumed.
class VT_API DP_TypedBarcodeZones : public DP_Template<LocalizedBarcodeList, DP_CandidateBarcodeZones>,
                                    public DP_BarcodeLocaterBase {
public:
    DP_TypedBarcodeZones(DP_CandidateBarcodeZones* parent, const BarcodeColourModeStruct* colourMode,
                         std::uint64_t formats, VT_TaskSettingBase* setting);
    ~DP_TypedBarcodeZones() override;

    void SetColourImageData(DP_ColourImage* process);
    void SetColourConvertImageData(DP_ColourConvertImage* process);
    void SetGrayTransformImageData(DP_GrayTransformImage* process);
    void SetBinarizeImageData(DP_BinarizeImage* process);
    void SetTextureDetectImageData(DP_TextureDetectImage* process);
    void SetBinImgData(DP_TextFilteringImage* process);
    void SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder);

    void CalcEntityData() override;
    void DeletePreData() override;
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad) override;
    bool DetectCodeAreaBds(VTRef<KJQCodeAreaUnit> unit, BoundStatus& status, VTRef<VTMatrix> image) override;
    // Drops the QR kinds a zone's size does not fit with its finder
    // patterns scoring above minScore. With Micro QR asked for, a zone small
    // for its best pattern in its own frame becomes a Micro QR zone.
    static void RejudgeCodeAreaWithQRFinderPattern(KJQ_CodeArea& zone, int minScore, bool microQRAsked = false);
    // The element list without computing it (null before).
    VTRef<LocalizedBarcodeList> Elements();

private:
    // The located type of a statistics zone from a sharper image; false
    // when the zone proves to hold no code.
    bool reclassify(KJQ_CodeArea& zone, bool hiRes, int scale);
    template <typename P>
    VTRef<P> held(const VTRef<P>& slot)
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        return slot;
    }

    const BarcodeColourModeStruct* m_colourMode;
    VTRef<DP_ColourImage> m_colour;
    VTRef<DP_ColourConvertImage> m_colourConvert;
    VTRef<DP_GrayTransformImage> m_grayTransform;
    VTRef<DP_BinarizeImage> m_binarize;
    VTRef<DP_TextureDetectImage> m_textureDetect;
    VTRef<DP_TextFilteringImage> m_textFilter;
    VTRef<KJQ_CodeAreaDecoder> m_decoder;
};

// How many times larger the source image is than the image transform maps
// it to: rounded, at least 1 (rotated and cut regions included).
VT_API int ScaleFromSourceTransform(const VTMatrix* transform);

}  // namespace kjq
}  // namespace veltrosan
