#pragma once

#include "falvex/DW_BinaryImage.h"
#include "falvex/DW_ColourImage.h"
#include "falvex/DW_GrayscaleImage.h"
#include "falvex/DW_TextureDetectionResult.h"
#include "falvex/DW_TransformedGrayscaleImage.h"
#include "sections/DP_TypedBarcodeZones.h"
#include "sections/DW_CandidateBarcodeZones.h"
#include "strigon/LocalizedBarcodesUnit.h"

namespace veltrosan {
namespace kjq {

// The localized barcodes unit of one region under one colour mode.
class VT_API DW_TypedBarcodeZones
    : public DW_UnitTemplate<DW_TypedBarcodeZones, intermediate_results::CLocalizedBarcodesUnit, DP_TypedBarcodeZones,
                             DW_CandidateBarcodeZones> {
public:
    // colourMode: the node's copy, not owned.
    DW_TypedBarcodeZones(const std::string& dataId, VTImageData* sourceImage, const BarcodeColourModeStruct* colourMode,
                         std::uint64_t formats, VT_TaskSettingBase* setting);
    // Shares the process; no decoder and no required units but the
    // text-removed binary image.
    DW_TypedBarcodeZones(const DW_TypedBarcodeZones& other);

    IntermediateResultUnitType GetType() const override { return IRUT_LOCALIZED_BARCODES; }
    int GetCount() const override;
    const intermediate_results::CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;
    void OutputLogInfoToJSON(Json::Value& record) override;

    struct RequiredUnits {
        DW_ColourImage* colourImage = nullptr;
        DW_GrayscaleImage* grayscaleImage = nullptr;
        DW_TransformedGrayscaleImage* transformedGray = nullptr;
        DW_TextureDetectionResult* textureResult = nullptr;
        DW_TextRemovedBinaryImage* textRemovedBinary = nullptr;
        DW_BinaryImage* binaryImage = nullptr;
    };
    // Set by the stage node; used once, when the process is created.
    void SetRequiredData(const RequiredUnits& units) { m_units = units; }
    void SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder) { m_decoder = decoder; }

protected:
    void CreateData() override;

private:
    VTRef<LocalizedBarcodeList> elements() const;

    const BarcodeColourModeStruct* m_colourMode;
    std::uint64_t m_formats;
    VT_TaskSettingBase* m_setting;
    RequiredUnits m_units;
    VTRef<KJQ_CodeAreaDecoder> m_decoder;
};

}  // namespace kjq
}  // namespace veltrosan
