#pragma once

#include "ostrune/ThreadKeptBlocks.h"
#include "sections/DP_DeblurModes.h"
#include "sections/DW_ScaleUpBarcodeImage.h"
#include "strigon/DecodedBarcodesUnit.h"

namespace veltrosan {
namespace kjq {

class PN_ScaleUpBarcodeImage;

// The decoded-barcodes unit of one localized zone: publishes the barcode
// the deblur modes decoded there.
class VT_API DW_DeblurModes : public DW_UnitTemplate<DW_DeblurModes, intermediate_results::CDecodedBarcodesUnit,
                                                     DP_DeblurModes, DW_ScaleUpBarcodeImage> {
public:
    DW_DeblurModes(const std::string& dataId, PN_ScaleUpBarcodeImage* parentNode, VTImageData* sourceImage,
                   int deblurLevel, std::vector<DeblurModeStruct>* modes,
                   const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, std::uint64_t formats,
                   int maxThreads, VTRef<LocalizedBarcodeObject> zone, int returnZoneClarity);
    DW_DeblurModes(const DW_DeblurModes& other) = default;

    // Each zone makes one: blocks are kept per thread and taken in batches.
    // Named here, not as a base, which would lengthen every dynamic_cast
    // to the unit.
    static void* operator new(std::size_t size) { return ThreadKeptBlocks<sizeof(DW_DeblurModes), 16, 8>::take(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        ThreadKeptBlocks<sizeof(DW_DeblurModes), 16, 8>::give(block, size);
    }

    IntermediateResultUnitType GetType() const override { return IRUT_DECODED_BARCODES; }
    // 1 once the zone's barcode is decoded (never computes it).
    int GetCount() const override;
    const intermediate_results::CDecodedBarcodeElement* GetDecodedBarcode(int index) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // The zone in its local binary image, for the mode that decodes there;
    // without area the zone's own local area is taken when the loop runs.
    // gray: the grey image the binary one was thresholded from, of its size.
    void SetCodeAreaInLocBin(VTRef<VTMatrix> image, VTRef<KJQ_CodeArea> area, VTRef<VTMatrix> transform,
                             VTRef<VTMatrix> gray = VTRef<VTMatrix>());

    PN_ScaleUpBarcodeImage* GetParentNode() const { return m_parentNode; }
    int GetMaxThreads() const { return m_maxThreads; }
    int GetReturnZoneClarity() const { return m_returnZoneClarity; }

    // The default mode list of a zone of located class zoneClass.
    void InitDecodePrecess(int zoneClass, std::vector<DeblurModeStruct>& modes) const;
    // The zone's modes: its localization-binary flag's, else the default list.
    void ModeList(std::vector<DeblurModeStruct>& modes) const;
    // Whether a mode applies to a zone of located class located: MaxiCode
    // runs only the plain binarizations and smoothing, postal codes no deep
    // analysis, one-track pharmacode tasks one threshold pass.
    static bool ModeRunsOn(DeblurMode mode, int located, bool pendingThreshold, std::uint64_t formats);
    // The first specification sharing a bit with formats; null for none.
    KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecification(std::uint64_t formats) const;
    // The zone's decode: the shortcuts, then the deblur modes one after
    // another until a confident result; the result goes to process.
    void CalcEntityData(DP_DeblurModes& process);

protected:
    void CreateData() override;

private:
    // The grey levels a mode's binary images stand for, where the mode's
    // image does not hold them itself: for a binary image taken as it is,
    // the grey image it was thresholded from; for an equalized image, the
    // image before equalizing. toImage maps the mode's image onto it (null:
    // one geometry). Empty when unknown.
    struct GreyLevels {
        VTRef<VTMatrix> image;
        VTRef<VTMatrix> toImage;
    };
    // The mode's image: none skips the mode. auxiliary gains the mode's
    // steps; the localization-binary mode makes it (the zone's transform
    // followed by the crop).
    void PreProcessImg(DeblurMode mode, KJQ_CodeArea& area, const VTLX_ScaleUpModeStruct& scaleUp, bool& binarize,
                       const VTRef<VTMatrix>& image, VTRef<VTMatrix>& prepared, GreyLevels& levels,
                       VTRef<VTMatrix>& auxiliary, float& scale);
    void CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& scaleUp, VTRef<VTMatrix>& prepared, GreyLevels& levels,
                             KJQ_CodeArea& area, VTRef<VTMatrix>& auxiliary, float& scale);
    // The zone's modes as ModeList gives them, read where they are kept
    // (the node's list or a list made once) rather than copied.
    const std::vector<DeblurModeStruct>& zoneModes() const;
    // The shortcuts that bypass the modes; true when one applied.
    bool decodeShortcuts(DP_DeblurModes& process);
    void runModes(DP_DeblurModes& process);
    void keep(DP_DeblurModes& process, const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
              const VTRef<VTMatrix>& transform);

    PN_ScaleUpBarcodeImage* m_parentNode;
    int m_deblurLevel;
    std::vector<DeblurModeStruct>* m_modes;
    const std::vector<KJQ_BarcodeFormatSpecification*>* m_specifications;
    std::uint64_t m_formats;
    std::uint64_t m_validFormats = ~0ULL;  // what the zone's validity gate left open
    int m_maxThreads;
    VTRef<LocalizedBarcodeObject> m_zone;
    int m_returnZoneClarity;
    VTRef<KJQCodeAreaInfo> m_locBinRecord;
    VTRef<VTMatrix> m_locBinTransform;
    // The zone in the local binary image while the loop runs: the record's
    // (shared, so never changed) or one built for this run alone.
    VTRef<KJQ_CodeArea> m_locBinArea;
    bool m_ownsLocBinArea = false;
};

}  // namespace kjq
}  // namespace veltrosan
