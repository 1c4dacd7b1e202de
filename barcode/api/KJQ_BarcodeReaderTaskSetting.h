#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/BarcodeColourModeStruct.h"
#include "api/BarcodeModeStructs.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/LocalizationModeStruct.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "falvex/VTLX_BarcodeFormatStruct.h"
#include "falvex/VT_TaskSettingBase.h"

namespace veltrosan {

// One "BarcodeReaderTaskSettingOptions" entry: the formats a barcode task
// looks for, how many it expects, the modes of its stages and the format
// specifications that apply. The specifications belong to the template
// document; the setting only points at them.
class VT_API KJQ_BarcodeReaderTaskSetting : public VT_TaskSettingBase {
public:
    explicit KJQ_BarcodeReaderTaskSetting(VT_QVLParameter* document = nullptr);
    KJQ_BarcodeReaderTaskSetting(const KJQ_BarcodeReaderTaskSetting& other) = default;

    VTRef<KJQ_BarcodeReaderTaskSetting> Copy() const;
    static const std::string& GetDefaultName();

    std::string GetParaName() const override { return "BarcodeReaderTaskSetting"; }
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // The names the setting gives, then each default specification whose
    // formats none of them already covers.
    std::vector<std::string> GetSpecificationNameArray() const override;
    // Resolved on first use once the setting is bound to its document; the
    // task builds its trees (and so resolves) before any worker reads it.
    std::vector<KJQ_BarcodeFormatSpecification*>& GetBarcodeFormatSpecificationArray();
    // The first specification sharing a format bit, else the last one;
    // null when none resolved.
    KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecification(std::uint64_t format);
    // The confidence a result of format needs to be reported: the
    // MinResultConfidence of its format settings, the default without them.
    int GetMinResultConfidence(std::uint64_t format);
    void AddDefaultFormatSpecification(KJQ_BarcodeFormatSpecification* specification);

    int GetSimplifiedSettings(void* record) override;
    int UpdateSettings(void* record, char* errorMessage, int errorMessageLength) override;
    std::vector<SectionType> getAllSectionTypes() const override;

    int GetExpectedBarcodesCount() const { return m_expectedBarcodesCount; }
    std::uint64_t GetBarcodeFormatIds() const { return m_formats.formats; }
    std::vector<DeblurModeStruct>& GetDeblurModes() { return m_deblurModes; }
    std::vector<LocalizationModeStruct>& GetLocalizationModes() { return m_localizationModes; }
    std::vector<DPMCodeReadingModeStruct>& GetDpmCodeReadingModes() { return m_dpmCodeReadingModes; }
    std::vector<BarcodeColourModeStruct>& GetBarcodeColourModes() { return m_colourModes; }
    std::vector<BarcodeComplementModeStruct>& GetBarcodeComplementModes() { return m_complementModes; }
    std::vector<DeformationResistingModeStruct>& GetDeformationResistingModes() { return m_deformationResistingModes; }
    std::vector<TextResultOrderModeStruct>& GetTextResultOrderModes() { return m_textResultOrderModes; }
    int GetReturnBarcodeZoneClarity() const { return m_returnBarcodeZoneClarity; }

private:
    // -10038 with a message for a mode value no table names.
    static int checkModes(const SimplifiedBarcodeReaderSettings& settings, char* errorMessage, int errorMessageLength);

    const std::pair<int, int> m_expectedCountBounds;
    int m_expectedBarcodesCount = 0;
    VTLX_BarcodeFormatStruct m_formats{BF_DEFAULT};
    std::vector<DeblurModeStruct> m_deblurModes;
    std::vector<LocalizationModeStruct> m_localizationModes;
    std::vector<DPMCodeReadingModeStruct> m_dpmCodeReadingModes;
    std::vector<BarcodeColourModeStruct> m_colourModes;
    std::vector<BarcodeComplementModeStruct> m_complementModes;
    std::vector<DeformationResistingModeStruct> m_deformationResistingModes;
    int m_returnBarcodeZoneClarity = 0;
    std::vector<TextResultOrderModeStruct> m_textResultOrderModes;
    std::vector<KJQ_BarcodeFormatSpecification*> m_resolvedSpecifications;
    std::vector<KJQ_BarcodeFormatSpecification*> m_defaultSpecifications;
};

}  // namespace veltrosan
