#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/BarcodeModeStructs.h"
#include "api/BarcodeModes.h"
#include "api/BarcodeRangeStructs.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/PatchCodeSearchingMarginStruct.h"
#include "falvex/VTLX_BarcodeFormatStruct.h"
#include "falvex/VTRegexPattern.h"
#include "ostrune/VTRef.h"
#include "twod/common/MirrorMode.h"

namespace veltrosan {

// The settings of one group of barcode formats: which formats it covers,
// the limits a decoded result must meet, the text pattern, and the options
// individual decoders consult. Owned by the template document; task
// settings point at it.
class VT_API KJQ_BarcodeFormatSpecification : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultMinResultConfidence = 30;
    static constexpr int kDefaultMinQuietZoneWidth = 4;
    // Formats whose readers try the mirror image too; the first built-in
    // specification covers their union with MM_BOTH.
    static const std::uint64_t SpecialMirrorModeFormats[7];

    KJQ_BarcodeFormatSpecification();
    KJQ_BarcodeFormatSpecification(const KJQ_BarcodeFormatSpecification& other) = default;

    VTRef<KJQ_BarcodeFormatSpecification> Copy() const;

    std::string GetParaName() const override { return "BarcodeFormatSpecification"; }
    std::string GetBaseName() const override { return m_baseName; }
    void SetBaseName(const std::string& name) { m_baseName = name; }
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    int GetAllModuleDeviation() const { return m_allModuleDeviation; }
    const std::string& GetAustralianPostEncodingTable() const { return m_australianPostEncodingTable; }
    const std::vector<BarcodeAngleRange>& GetBarcodeAngleRangeArray() const { return m_angleRanges; }
    const std::vector<BarcodeBytesLengthRange>& GetBarcodeBytesLengthRangeArray() const { return m_bytesLengthRanges; }
    const std::vector<BarcodeHeightRange>& GetBarcodeHeightRangeArray() const { return m_heightRanges; }
    const std::vector<BarcodeTextLengthRange>& GetBarcodeTextLengthRangeArray() const { return m_textLengthRanges; }
    const std::vector<BarcodeWidthRange>& GetBarcodeWidthRangeArray() const { return m_widthRanges; }
    const std::vector<BarcodeZoneBarCountRange>& GetBarcodeZoneBarCountRangeArray() const { return m_barCountRanges; }
    const std::vector<ModuleSizeRange>& GetModuleSizeRangeArray() const { return m_moduleSizeRanges; }
    const std::vector<BarcodeComplementModeStruct>& GetBarcodeComplementeModes() const { return m_complementModes; }
    const std::vector<DeformationResistingModeStruct>& GetDeformationResistingModes() const
    {
        return m_deformationResistingModes;
    }
    std::uint64_t GetBarcodeFormatIds() const { return m_formats.formats; }
    const std::string& GetBarcodeTextRegExPattern() const { return m_textPattern; }
    int GetBarcodeZoneMinDistanceToImageBorders() const { return m_minDistanceToImageBorders; }
    const std::string& GetCode128SubSet() const { return m_code128Subset; }
    bool GetEnableDataMatrixECC000_140() const { return m_enableDataMatrixECC000_140 != 0; }
    bool GetEnableQRCodeModel_1() const { return m_enableQRCodeModel1 != 0; }
    bool GetFindUnevenModuleBarcode() const { return m_findUnevenModuleBarcode != 0; }
    bool GetRequireStartStopChars() const { return m_requireStartStopChars != 0; }
    bool GetReturnPartialBarcodeValue() const { return m_returnPartialBarcodeValue != 0; }
    bool GetVerifyCheckDigit() const { return m_verifyCheckDigit != 0; }
    bool GetEnableAddOnCode() const { return m_enableAddOnCode != 0; }
    const std::string& GetHeadModuleRatio() const { return m_headModuleRatio; }
    const std::string& GetTailModuleRatio() const { return m_tailModuleRatio; }
    const std::string& GetStandardFormat() const { return m_standardFormat; }
    int GetMinQuietZoneWidth() const { return m_minQuietZoneWidth; }
    int GetMinRatioOfBarcodeZoneWidthToHeight() const { return m_minRatioOfWidthToHeight; }
    int GetMinResultConfidence() const { return m_minResultConfidence; }
    kjq::MirrorMode GetMirrorMode() const { return m_mirrorMode; }
    int GetMsiCodeCheckDigitCalculation() const { return m_msiCheckDigitCalculation; }
    const std::vector<PartitionMode>& GetPartitionModes() const { return m_partitionModes; }
    const PatchCodeSearchingMarginStruct& GetPatchCodeMargin() const { return m_patchCodeMargins; }

    // The compiled text pattern; null when there is none or it does not
    // compile. Compiled when the pattern is set, so readers on several
    // threads only share it.
    const VTRegexPattern* GetRegEx() const { return m_compiledPattern.get(); }

    void SetMirrorMode(kjq::MirrorMode mode) { m_mirrorMode = mode; }
    void SetPartitionModes(std::vector<PartitionMode> modes) { m_partitionModes = std::move(modes); }
    void SetBarcodeFormatIds(std::uint64_t formats) { m_formats.formats = formats; }
    void SetMinQuietZoneWidth(int width) { m_minQuietZoneWidth = width; }
    // -10038 for a negative confidence, which changes nothing.
    int SetMinResultConfidence(int confidence);
    // Whether the setters below would take the value.
    static bool AcceptsMinResultConfidence(int confidence) { return confidence >= 0; }
    bool AcceptsMinBarcodeTextLength(int length) const;
    // Sets the minimum of every text-length range (adding 0..INT_MAX when
    // there is none); -10038, changing nothing, for a negative length or
    // one above a range's maximum.
    int SetMinBarcodeTextLength(int length);
    void SetBarcodeTextRegExPattern(const char* pattern);

    // True when format is exactly one of SpecialMirrorModeFormats.
    static bool IsSpecialMirrorModeFormat(const std::uint64_t& format);
    // The union of SpecialMirrorModeFormats.
    static std::uint64_t SpecialMirrorModeFormatUnion();

private:
    // Null for the empty pattern and for one that does not compile.
    static std::shared_ptr<const VTRegexPattern> compile(const std::string& pattern);

    int m_allModuleDeviation = 0;
    std::string m_australianPostEncodingTable = "C";
    std::vector<BarcodeAngleRange> m_angleRanges;
    std::vector<BarcodeBytesLengthRange> m_bytesLengthRanges;
    std::vector<BarcodeComplementModeStruct> m_complementModes;
    VTLX_BarcodeFormatStruct m_formats{BF_DEFAULT};
    std::vector<BarcodeHeightRange> m_heightRanges;
    std::vector<BarcodeTextLengthRange> m_textLengthRanges;
    std::string m_textPattern;
    std::vector<BarcodeWidthRange> m_widthRanges;
    std::vector<BarcodeZoneBarCountRange> m_barCountRanges;
    int m_minDistanceToImageBorders = 0;
    std::string m_code128Subset;
    std::vector<DeformationResistingModeStruct> m_deformationResistingModes;
    int m_enableDataMatrixECC000_140 = 0;
    int m_enableQRCodeModel1 = 0;
    int m_findUnevenModuleBarcode = 1;
    std::string m_headModuleRatio;
    int m_minQuietZoneWidth = kDefaultMinQuietZoneWidth;
    int m_minRatioOfWidthToHeight = 0;
    int m_minResultConfidence = kDefaultMinResultConfidence;
    kjq::MirrorMode m_mirrorMode = kjq::MM_NORMAL;
    std::vector<ModuleSizeRange> m_moduleSizeRanges;
    int m_msiCheckDigitCalculation = MSICCDC_MOD_10;
    std::vector<PartitionMode> m_partitionModes{PM_WHOLE_BARCODE, PM_ALIGNMENT_PARTITION};
    PatchCodeSearchingMarginStruct m_patchCodeMargins;
    int m_requireStartStopChars = 1;
    int m_returnPartialBarcodeValue = 1;
    std::string m_standardFormat;
    std::string m_tailModuleRatio;
    int m_verifyCheckDigit = 0;
    int m_enableAddOnCode = 0;
    // Immutable once built; a copy shares it.
    std::shared_ptr<const VTRegexPattern> m_compiledPattern;
    std::string m_baseName;
};

}  // namespace veltrosan
