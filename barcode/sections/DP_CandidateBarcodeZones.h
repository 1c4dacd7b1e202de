#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/LocalizationModeStruct.h"
#include "falvex/DP_DetectTextZone.h"
#include "falvex/DP_EnhanceImage.h"
#include "falvex/DP_EnhanceTextureImage.h"
#include "falvex/DP_ProcessContour.h"
#include "falvex/DP_ProcessLineSet.h"
#include "falvex/DP_TextFilteringImage.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "ostrune/VTArray.h"
#include "sections/DP_BarcodeLocaterBase.h"
#include "sections/KJQ_CodeAreaDecoder.h"

namespace veltrosan {
namespace kjq {

using CandidateZoneList = VTVector<VTRef<KJQ_CodeArea>>;

// Whether a zone at quad may still be searched: false when it repeats a
// code the decoder's decode section already read in the image.
VT_API bool IsQuadFreeOfDecodedCodes(KJQ_CodeAreaDecoder* decoder, VT_Quad& quad);

struct DirectScanState;

// Computes the candidate barcode zones of one region under one
// localization mode; several modes hand each zone to decoding as they go.
class VT_API DP_CandidateBarcodeZones : public DP_Template<CandidateZoneList, DP_ProcessLineSet>,
                                        public DP_BarcodeLocaterBase {
public:
    // mode: the node's copy, not owned.
    DP_CandidateBarcodeZones(DP_ProcessLineSet* parent, const LocalizationModeStruct* mode, std::uint64_t formats,
                             VT_TaskSettingBase* setting);
    ~DP_CandidateBarcodeZones() override;

    void SetRequiredData(DP_ProcessContour* contour, DP_TextFilteringImage* textFilter,
                         DP_EnhanceTextureImage* texture, DP_EnhanceImage* enhancedGray, DP_DetectTextZone* textZone,
                         VTLX_BinarizationModeStruct* binarizationMode);
    // Binds the time-out check to the decoder's source image.
    void SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder);

    void CalcPreData() override;
    void CalcEntityData() override;
    void DeletePreData() override;
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad) override;

    // The binary image of the text-filtering stage's contour image.
    VTMatrix* GetBinImg();
    bool CheckSuccessCodeSuitableBarocdeMatch();
    void DecodeArea(VTRef<LocalizedBarcodeObject> object, VTRef<SectionResultUnitBase>& result);
    VTRef<VTMatrix>& GetGrayImgBeforeScale();
    VTRef<VTMatrix>& GetGrayImgBeforeScaleTransMat();
    // The entity without computing it (null before).
    VTRef<CandidateZoneList> Zones();
    // Empties the list, as the typed-zone stage does once it took the zones.
    void ClearZones();
    const LocalizationModeStruct* GetMode() const { return m_mode; }

    // Mode routines; each appends to the entity, except the fast scan, whose
    // candidates reach the task only through decoding.
    void LocateBarcodesByConnectBlock();
    void LocateBarcodesByStatistic();
    void LocateBarcodesByLines();
    void LocateBarcodesByDirectScan();
    void LocatedBarcodesByFastScan();
    // The linear, stacked and postal zones of group 0 of the connected blocks.
    void ContourAssembleForBarTypeCode(VTContourImg& contours, std::vector<VTRef<KJQ_CodeArea>>& zones);
    // DotCode and dotted direct-part-mark zones, handed off as found.
    void LocatedBarcodesByStatisticMarks();
    // Four-state postal zones from contour, then line statistics.
    void LocatedBarcodesByStatisticPostalCode();
    // Reads a patch code over the whole region; locates no zones.
    void LocatePatchCode();

private:
    // Takes over the source image and transform of process (shared step 1)
    // and builds the locater transform (step 2).
    void inheritTransforms(DP_CommonBase* process);
    // Shared step 3: true when decoding the zone made the task complete.
    bool handOff(VTRef<KJQ_CodeArea> zone, VTRef<VTMatrix> binary);
    // The enhanced grey image when it has binary's size: the grey image the
    // mode's binary images are thresholded from. Null otherwise.
    VTRef<VTMatrix> grayOf(const VTMatrix* binary);
    // One hand-off with its own transform; the object the decoder saw, and
    // the result unit in result. gray: the grey image a binary image was
    // thresholded from, of its size, when known.
    VTRef<LocalizedBarcodeObject> decodeZone(KJQ_CodeArea* zone, VTRef<VTMatrix> image, VTRef<VTMatrix> transform,
                                             bool directScan, const std::string& sameCodeRegionHashId,
                                             VTRef<SectionResultUnitBase>& result,
                                             VTRef<VTMatrix> gray = VTRef<VTMatrix>());
    // Refines, records and hands off one zone the direct scan found on a
    // row; the column the row's scan resumes at. done: the task is complete.
    int processDirectScanZone(DirectScanState& state, VTRef<KJQ_CodeArea> zone, int code, bool& done);
    // The grey image the direct scan's current image was thresholded from,
    // of its size, or null.
    static VTRef<VTMatrix> scannedGray(DirectScanState& state);
    // Barcodes the decode section has put out so far.
    int decodedCount() const;
    // The decoder's task setting, else the one the locator was made with.
    KJQ_BarcodeReaderTaskSetting* readerSetting() const;
    // Decoded barcodes of the source image mapped into the enhanced image.
    std::vector<VT_Quad> decodedQuadsInEnhancedImage(int width, int height);
    VTContourImg* lineSetContours();
    // The contour image the text-zone stage carries (computed if needed)
    // and that stage's processor.
    VTRef<VTContourImg> textZoneContours(VTRef<DP_DetectTextZone>& textZone);
    VTRef<VTMatrix> textFilterBinary(bool compute);
    // The text-filtering stage's binary image, else that of contours.
    VTRef<VTMatrix> workBinary(VTContourImg* contours, bool compute);
    void blockCandidates(int group, VTContourImg& contours, VTMatrix* binary,
                         std::vector<VTRef<KJQ_CodeArea>>& zones);

    const LocalizationModeStruct* m_mode;
    VTRef<DP_ProcessContour> m_contour;
    VTRef<DP_TextFilteringImage> m_textFilter;
    VTRef<DP_EnhanceTextureImage> m_texture;
    VTRef<DP_EnhanceImage> m_enhancedGray;
    VTRef<DP_DetectTextZone> m_textZone;
    VTLX_BinarizationModeStruct* m_binarizationMode = nullptr;
    VTRef<KJQ_CodeAreaDecoder> m_decoder;
    VTRef<VTMatrix> m_noImage;
};

}  // namespace kjq
}  // namespace veltrosan
