#pragma once

#include <cstdint>
#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTSectionProcessorBase.h"
#include "sections/KJQDecodeResultAndTransformMat.h"
#include "strigon/DecodedBarcodesUnit.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
class KJQ_BarcodeReaderTaskSetting;
namespace kjq {

// The processor of a barcode task's decode section: decodes each localized
// barcode handed to it through the deblur-mode nodes of the decode tree,
// keeps the best result and lists it in the section output under
// ST_BARCODE_DECODING, the image's region registry and the zone.
class VT_API BarcodeDecodeSectionProcesser : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;

    // Runs the decode section on one localized barcode; result receives the
    // zone's unit even when nothing decodes. flag releases the zone's
    // cached data at the end.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                       SectionOutputStruct* output, bool flag) override;
    // Drops the per-region cache data of one run.
    virtual void CleanExeCacheData(VTRef<VTRegionObject> region, std::vector<VTRef<VTRegionObject>>& elements);
    // True when the task has read what it expects and may stop.
    virtual bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output);
    // False when quad duplicates a decoded barcode region of the image.
    virtual bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache> cache,
                                                                     VT_Quad* quad);

    // Whether the centre of quad lies strictly inside the decoded region and
    // that read counts as found under setting (the default floor when null).
    static bool IsDuplicatedBarcodeRegion(VTRegionObject* decoded, const VT_Quad* quad,
                                          KJQ_BarcodeReaderTaskSetting* setting = nullptr);
    // The deblur-mode nodes on zone; best receives the chosen candidate.
    // 0, or EC_TIMEOUT when the image timed out.
    int DecodeCodeArea(const VTRef<LocalizedBarcodeObject>& zone, VTRef<KJQDecodeResultAndTransformMat>& best,
                       bool flag);
    // The best of the candidates (null for none); the list is reordered,
    // pruned and its first entry may be joined with its add-on.
    static VTRef<KJQDecodeResultAndTransformMat> ChooseBestResult(
        std::vector<VTRef<KJQDecodeResultAndTransformMat>>& candidates, BarcodeFormatContainer& container);

    // Composite codes: the linear result best of zone joined with the
    // two-dimensional component read beside it, in source-image
    // coordinates; null when there is none.
    VTRef<DecodeBarcodeObject> ReadCompositeBarcode(VTRef<KJQDecodeResultAndTransformMat>& best,
                                                    LocalizedBarcodeObject* zone);
    VTRef<DecodeBarcodeObject> ReadDatabarOrCode128CompositeBarcode(VTRef<KJQDecodeResultAndTransformMat>& best,
                                                                    LocalizedBarcodeObject* zone);
    VTRef<DecodeBarcodeObject> ReadUPCEANCompositeBarcode(VTRef<KJQDecodeResultAndTransformMat>& best,
                                                          LocalizedBarcodeObject* zone);
    // A lone component flagged as composite: the DataBar linear part its
    // linkage calls for, read beyond its last row and joined to it.
    VTRef<DecodeBarcodeObject> ReadLinearPartBesideComponent(VTRef<KJQDecodeResultAndTransformMat>& best,
                                                             LocalizedBarcodeObject* zone);
    VTRef<DecodeBarcodeObject> ReadCompositeBarcodeByPartOnedCode(VTRef<KJQDecodeResultAndTransformMat>& best,
                                                                  LocalizedBarcodeObject* zone);
    // Moves the long sides p0-p1 and p2-p3 of a linear part outward while
    // their runs stay those of the bars; true when a side was refined. Only
    // sides near the zone's long sides move, unless insideZone (the rows of
    // a stacked linear part).
    static bool AdjustPartOneDLongSideToAccuratePos(VTPoint_<int>* p, int moduleSize, KJQ_CodeArea& area,
                                                    const VTMatrix* binary, bool insideZone = false);
    // The band of a stacked component beyond edge 0 (or edge 2) of the
    // linear part linear: quiet gap, dense band, quiet zone.
    static bool GetPartPDF417VerticesOfUPCEANCompositeCode(const VT_Quad& linear, VT_Quad& out, bool fromEdge0,
                                                           int moduleSize, const VTMatrix* binary);
    // The part of area beyond the line p0-p1 of the linear part, on the side
    // away from p3.
    static bool GetPartPdf417Vertices(const KJQ_CodeArea& area, const VTPoint_<int>* p, VTPoint_<int>* out);
    // Widens c across its edges 3 and 1, within the image.
    static void ExtendPartPdf417Area(VTPoint_<int>* c, int width, int height);
    // Narrows the band c along its edges 0 and 2 to the ink of its middle
    // line and a quiet margin: a component narrower than its linear part
    // leaves the separator's marks beside it, which no stacked code reads.
    // With more lines, to the ink of that many lines evenly across it.
    static void TrimPartPdf417AreaToInk(VTPoint_<int>* c, int moduleSize, const VTMatrix* binary, int lines = 1);
    // The component's element, carrying both texts, in source-image
    // coordinates.
    static VTRef<DecodeBarcodeObject> GetCompositeResult(const KJQDecodeResultAndTransformMat& best,
                                                         const KJQDecodeResultAndTransformMat& part2,
                                                         LocalizedBarcodeObject* zone);
    // A two-track pharmacode read from widened copies of a postal-class
    // zone; the zone itself keeps its quad.
    VTRef<DecodeBarcodeObject> ReadTwoTrackPharmacode(LocalizedBarcodeObject* zone);

private:
    void publish(intermediate_results::CDecodedBarcodesUnit* unit);
    // The task's format ids; all formats without a barcode task setting.
    std::uint64_t taskFormats() const;
    // The component's code area through the decode chain, first as Micro
    // PDF417, then as PDF417, as its classes allow.
    VTRef<KJQDecodeResultAndTransformMat> decodeComponent(KJQ_CodeArea& component, LocalizedBarcodeObject* zone);
};

// The sort order of ChooseBestResult: confidence plus duplicate count,
// higher first.
VT_API bool DecodeResultConfidenceCompare(const VTRef<KJQDecodeResultAndTransformMat>& a,
                                          const VTRef<KJQDecodeResultAndTransformMat>& b);

}  // namespace kjq
}  // namespace veltrosan
