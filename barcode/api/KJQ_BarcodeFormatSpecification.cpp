/*
 * Holds the settings for reading a group of barcode formats and moves them between template JSON
 * and members. The init method registers a reader for each key, ReadJson reads the format ids and
 * then leaves the other keys to the base class, and GenerateJson writes the members back under the
 * same keys. Setters check a value before storing it where a bad one could be refused. The text
 * pattern is kept twice, as text for writing and compiled for matching, and the two must change
 * together.
 */
#include "api/KJQ_BarcodeFormatSpecification.h"

#include <climits>

#include "api/BarcodeModeTables.h"

namespace veltrosan {

namespace {

// These keys are shared by the readers and GenerateJson, so a change here alters both the accepted
// and the written templates.
const char* const kFormatIdsKey = "BarcodeFormatIds";
const char* const kTextPatternKey = "BarcodeTextRegExPattern";
const char* const kPartitionModesKey = "PartitionModes";
const char* const kPatchCodeMarginsKey = "PatchCodeSearchingMargins";
const char* const kBaseNameKey = "BaseBarcodeFormatSpecification";

}  // namespace

// The array size is fixed at seven, and the union of these values becomes the format set of the
// first built-in specification.
const std::uint64_t KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormats[7] = {
    BF_QR_CODE, BF_DATAMATRIX, BF_PDF417, BF_AZTEC, BF_MICRO_QR, BF_MICRO_PDF417, BF_DOTCODE};

KJQ_BarcodeFormatSpecification::KJQ_BarcodeFormatSpecification() = default;

VTRef<KJQ_BarcodeFormatSpecification> KJQ_BarcodeFormatSpecification::Copy() const
{
    // Copies the members into a new object, so changing the copy's own values leaves this
    // specification alone.
    return MakeRef<KJQ_BarcodeFormatSpecification>(*this);
}

void KJQ_BarcodeFormatSpecification::init()
{
    VT_ParameterFieldBase::init();
    static const std::vector<std::string> intKeys = {
        "AllModuleDeviation", "BarcodeZoneMinDistanceToImageBorders", "EnableDataMatrixECC000-140",
        "EnableQRCodeModel1", "FindUnevenModuleBarcode", "MinQuietZoneWidth", "MinRatioOfBarcodeZoneWidthToHeight",
        "MinResultConfidence", "RequireStartStopChars", "ReturnPartialBarcodeValue", "VerifyCheckDigit",
        "EnableAddOnCode"};
    static const std::vector<int> intMinimums(intKeys.size(), 0);
    // Matched by position with the keys, members and minimums, so a new key needs an entry at the
    // same place in each list. For example, the seventh key, MinRatioOfBarcodeZoneWidthToHeight,
    // accepts 0 to 10000 and the eighth, MinResultConfidence, 0 to 100.
    static const std::vector<int> intMaximums = {INT_MAX, INT_MAX, 1, 1, 1, INT_MAX, 10000, 100, 1, 1, 1, 1};
    InitIntMembers(intKeys,
                   {&m_allModuleDeviation, &m_minDistanceToImageBorders, &m_enableDataMatrixECC000_140,
                    &m_enableQRCodeModel1, &m_findUnevenModuleBarcode, &m_minQuietZoneWidth,
                    &m_minRatioOfWidthToHeight, &m_minResultConfidence, &m_requireStartStopChars,
                    &m_returnPartialBarcodeValue, &m_verifyCheckDigit, &m_enableAddOnCode},
                   intMinimums, intMaximums);

    // Keys and members pair up by position here too: the third key, HeadModuleRatio, goes with the
    // third member pointer.
    static const std::vector<std::string> textKeys = {"AustralianPostEncodingTable", "Code128Subset",
                                                      "HeadModuleRatio",             "StandardFormat",
                                                      "TailModuleRatio",             kBaseNameKey};
    InitStringMembers(textKeys, {&m_australianPostEncodingTable, &m_code128Subset, &m_headModuleRatio,
                                 &m_standardFormat, &m_tailModuleRatio, &m_baseName});
    // A pattern the engine cannot compile would filter nothing without a
    // word, so the template is refused instead.
    RegisterReader(kTextPatternKey, [this](const Json::Value& object, std::string& errorText) {
        std::string pattern;
        // Reads into a local, so a failed read or a refused pattern leaves the previous pattern in
        // force.
        const int code = ReadString(object, kTextPatternKey, pattern, errorText);
        if (code != EC_OK)
            return code;
        std::shared_ptr<const VTRegexPattern> compiled = compile(pattern);
        // An empty pattern also compiles to null but is valid and means no filter, so emptiness
        // has to be tested as well.
        if (!pattern.empty() && !compiled)
            return static_cast<int>(EC_JSON_VALUE_INVALID);
        m_textPattern = pattern;
        m_compiledPattern = std::move(compiled);
        return static_cast<int>(EC_OK);
    });

    initModeArray("BarcodeAngleRangeArray", &m_angleRanges, true);
    initModeArray("BarcodeBytesLengthRangeArray", &m_bytesLengthRanges, true);
    initModeArray("BarcodeComplementModes", &m_complementModes, true);
    initModeArray("BarcodeHeightRangeArray", &m_heightRanges, true);
    initModeArray("BarcodeTextLengthRangeArray", &m_textLengthRanges, true);
    initModeArray("BarcodeWidthRangeArray", &m_widthRanges, true);
    initModeArray("BarcodeZoneBarCountRangeArray", &m_barCountRanges, true);
    initModeArray("DeformationResistingModes", &m_deformationResistingModes, true);
    initModeArray("ModuleSizeRangeArray", &m_moduleSizeRanges, true);

    using namespace kjqtables;
    InitEnumMemberReader("MirrorMode", &m_mirrorMode, kMirrorModes.names, kMirrorModes.values, kMirrorModes.count);
    InitEnumMemberReader("MSICodeCheckDigitCalculation", &m_msiCheckDigitCalculation,
                         kMSICodeCheckDigitCalculations.names, kMSICodeCheckDigitCalculations.values,
                         kMSICodeCheckDigitCalculations.count);
    RegisterReader(kPartitionModesKey, [this](const Json::Value& object, std::string& errorText) {
        std::vector<std::string> names;
        const int code = ReadStringArray(object, kPartitionModesKey, names, errorText);
        if (code != EC_OK)
            return code;
        std::vector<PartitionMode> modes;
        for (const std::string& name : names) {
            // The -1 marks a name that isn't in the table; this works only while no partition mode
            // has the value -1.
            const int value = VT_CommonFunc::ConvertJsonValueToEnum<int>(
                kPartitionModes.names, kPartitionModes.count, name, kPartitionModes.values, -1);
            if (value == -1)
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            modes.push_back(static_cast<PartitionMode>(value));
        }
        // An empty array is refused, so a successful read always leaves at least one mode. The
        // member is replaced only after the whole list has passed.
        if (modes.empty())
            return static_cast<int>(EC_JSON_VALUE_INVALID);
        m_partitionModes = std::move(modes);
        return static_cast<int>(EC_OK);
    });
    RegisterReader(kPatchCodeMarginsKey, [this](const Json::Value& object, std::string& errorText) {
        return m_patchCodeMargins.ReadJson(object[kPatchCodeMarginsKey], errorText);
    });
}

int KJQ_BarcodeFormatSpecification::ReadJson(const Json::Value& json, std::string& errorText,
                                             const VTSkipKeys& skipKeys)
{
    // The format ids have their own reader and go first; if they fail, no other key is read.
    const int code = m_formats.ReadJson(json, errorText);
    if (code != EC_OK)
        return code;
    VTSkipKeys handled = skipKeys;
    // Adds the key to a copy of the skip list, so the base class passes over what has just been
    // read and the caller's list is unchanged.
    handled.push_back(kFormatIdsKey);
    return VT_ParameterFieldBase::ReadJson(json, errorText, handled);
}

Json::Value KJQ_BarcodeFormatSpecification::GenerateJson(bool flag) const
{
    using namespace kjqtables;
    // Starts from the base class's JSON; the assignments below add keys to it or overwrite those
    // of the same name.
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    // Only the format ids are taken from the nested object, so its other keys, if it has some,
    // don't reach the output.
    out[kFormatIdsKey] = m_formats.GenerateJson(flag)[kFormatIdsKey];

    out["AllModuleDeviation"] = m_allModuleDeviation;
    out["BarcodeZoneMinDistanceToImageBorders"] = m_minDistanceToImageBorders;
    out["EnableDataMatrixECC000-140"] = m_enableDataMatrixECC000_140;
    out["EnableQRCodeModel1"] = m_enableQRCodeModel1;
    out["FindUnevenModuleBarcode"] = m_findUnevenModuleBarcode;
    out["MinQuietZoneWidth"] = m_minQuietZoneWidth;
    out["MinRatioOfBarcodeZoneWidthToHeight"] = m_minRatioOfWidthToHeight;
    out["MinResultConfidence"] = m_minResultConfidence;
    out["RequireStartStopChars"] = m_requireStartStopChars;
    out["ReturnPartialBarcodeValue"] = m_returnPartialBarcodeValue;
    out["VerifyCheckDigit"] = m_verifyCheckDigit;
    out["EnableAddOnCode"] = m_enableAddOnCode;

    out["AustralianPostEncodingTable"] = m_australianPostEncodingTable;
    out[kTextPatternKey] = m_textPattern;
    out["Code128Subset"] = m_code128Subset;
    out["HeadModuleRatio"] = m_headModuleRatio;
    out["StandardFormat"] = m_standardFormat;
    out["TailModuleRatio"] = m_tailModuleRatio;
    out[kBaseNameKey] = m_baseName;

    out["BarcodeAngleRangeArray"] = GenerateRecordListJson(m_angleRanges, flag);
    out["BarcodeBytesLengthRangeArray"] = GenerateRecordListJson(m_bytesLengthRanges, flag);
    out["BarcodeComplementModes"] = GenerateRecordListJson(m_complementModes, flag);
    out["BarcodeHeightRangeArray"] = GenerateRecordListJson(m_heightRanges, flag);
    out["BarcodeTextLengthRangeArray"] = GenerateRecordListJson(m_textLengthRanges, flag);
    out["BarcodeWidthRangeArray"] = GenerateRecordListJson(m_widthRanges, flag);
    out["BarcodeZoneBarCountRangeArray"] = GenerateRecordListJson(m_barCountRanges, flag);
    out["DeformationResistingModes"] = GenerateRecordListJson(m_deformationResistingModes, flag);
    out["ModuleSizeRangeArray"] = GenerateRecordListJson(m_moduleSizeRanges, flag);

    out[kPatchCodeMarginsKey] = m_patchCodeMargins.GenerateJson(flag);
    out["MirrorMode"] = NameToWrite(kMirrorModes, m_mirrorMode);
    out["MSICodeCheckDigitCalculation"] = NameToWrite(kMSICodeCheckDigitCalculations, m_msiCheckDigitCalculation);
    // Becomes an array on the first append, so an empty mode list is written as null rather than
    // as an empty array.
    Json::Value partitions(Json::nullValue);
    for (PartitionMode mode : m_partitionModes)
        partitions.append(NameToWrite(kPartitionModes, mode));
    out[kPartitionModesKey] = partitions;
    return out;
}

int KJQ_BarcodeFormatSpecification::SetMinResultConfidence(int confidence)
{
    // A rejected confidence leaves the stored one as it was.
    if (!AcceptsMinResultConfidence(confidence))
        return EC_PARAMETER_VALUE_INVALID;
    m_minResultConfidence = confidence;
    return EC_OK;
}

bool KJQ_BarcodeFormatSpecification::AcceptsMinBarcodeTextLength(int length) const
{
    if (length < 0)
        return false;
    // A minimum above a maximum would reject every result; the JSON reader
    // refuses such a range too.
    for (const BarcodeTextLengthRange& range : m_textLengthRanges) {
        // The length has to fit under the maximum of every range. With maximums 10 and 50, a
        // length of 20 is refused because of the first. With no ranges, any length from 0 up is
        // accepted.
        if (length > range.GetMaxValue())
            return false;
    }
    return true;
}

int KJQ_BarcodeFormatSpecification::SetMinBarcodeTextLength(int length)
{
    if (!AcceptsMinBarcodeTextLength(length))
        return EC_PARAMETER_VALUE_INVALID;
    // Without a range there would be nothing to carry the minimum, so one open range is made
    // first: a length of 8 then gives 8 to INT_MAX.
    if (m_textLengthRanges.empty())
        m_textLengthRanges.emplace_back(0, INT_MAX);
    // All ranges get the same minimum. Ranges 0 to 10 and 20 to 50 with a length of 5 become 5 to
    // 10 and 5 to 50.
    for (BarcodeTextLengthRange& range : m_textLengthRanges)
        range.minValue = length;
    return EC_OK;
}

void KJQ_BarcodeFormatSpecification::SetBarcodeTextRegExPattern(const char* pattern)
{
    // A null pattern counts as empty, which removes the filter.
    m_textPattern = pattern ? pattern : "";
    m_compiledPattern = compile(m_textPattern);
}

std::shared_ptr<const VTRegexPattern> KJQ_BarcodeFormatSpecification::compile(const std::string& pattern)
{
    if (pattern.empty())
        return nullptr;
    auto compiled = std::make_shared<const VTRegexPattern>(pattern);
    // Null stands for both an empty and an invalid pattern; a caller that must tell them apart has
    // to look at the text, as the JSON reader does.
    return compiled->IsValid() ? compiled : nullptr;
}

bool KJQ_BarcodeFormatSpecification::IsSpecialMirrorModeFormat(const std::uint64_t& format)
{
    for (std::uint64_t special : SpecialMirrorModeFormats) {
        // Compares for equality, not by bits: BF_QR_CODE alone matches, but BF_QR_CODE combined
        // with BF_DATAMATRIX does not.
        if (format == special)
            return true;
    }
    return false;
}

std::uint64_t KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormatUnion()
{
    std::uint64_t formats = 0;
    // Built from the same array that IsSpecialMirrorModeFormat searches, so a change to the array
    // reaches both.
    for (std::uint64_t special : SpecialMirrorModeFormats)
        formats |= special;
    return formats;
}

}  // namespace veltrosan
