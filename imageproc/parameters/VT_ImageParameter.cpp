/*
 * Holds the image processing settings used for a task: lists of mode records, one text detection
 * mode and a few plain values. A new object starts with built-in values, which InitValue may
 * adjust for a task as long as init() has not run. ReadJson reaches init() through the base class,
 * so a parameter that has been read from a template is no longer open to those task adjustments.
 * The settings can then be written as JSON or as a shorter text.
 */
#include "falvex/VT_ImageParameter.h"

namespace veltrosan {

const char* const sVTImageParameterKeys[] = {"Name",
                                             "BinarizationModes",
                                             "ColourConversionModes",
                                             "ScaleUpModes",
                                             "GrayscaleEnhancementModes",
                                             "GrayscaleTransformationModes",
                                             "TextureDetectionModes",
                                             "RegionPredetectionModes",
                                             "TextDetectionMode",
                                             "ColourChannelUsageType",
                                             "ScaleDownThreshold",
                                             "IfEraseTextZone",
                                             "BaseImageParameterName"};
// Parallel to the name table above, entry by entry; a new key needs a row in both and a higher
// count.
const int iVTImageParameterKeys[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const int kImageParameterKeyCount = 13;

// Shared by the constructor and the table task in InitValue, so that the latter changes one field
// and keeps the rest equal to the defaults.
VTLX_BinarizationModeStruct VT_ImageParameter::builtInBinarizationMode()
{
    return VTLX_BinarizationModeStruct(BM_LOCAL_BLOCK, 0, 0, 1, -1, 10, -1, VTLX_MO_CLOSE, VTLX_MS_RECTANGLE, -1, -1);
}

// Each mode list starts with one entry, while text detection starts as TTDM_SKIP until InitValue
// or a template sets it.
VT_ImageParameter::VT_ImageParameter()
    : m_isDefault(true),
      m_scaleDownThreshold(kDefaultScaleDownThreshold),
      m_ifEraseTextZone(0),
      m_binarizationModes{builtInBinarizationMode()},
      m_colourConversionModes{VTLX_ColourConversionModeStruct(CICM_GENERAL, -1, -1, -1)},
      m_scaleUpModes{VTLX_ScaleUpModeStruct(SUM_AUTO, -1, 0, 0, 0, 0)},
      m_grayscaleEnhancementModes{VTLX_GrayscaleEnhancementModeStruct(GEM_GENERAL, -1, -1, -1, -1, -1)},
      m_grayscaleTransformationModes{VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)},
      m_textureDetectionModes{VTLX_TextureDetectionModeStruct(TDM_GENERAL_WIDTH_CONCENTRATION, 5)},
      m_regionPredetectionModes{VTLX_RegionPredetectionModeStruct(RPM_GENERAL, 1, 262144, 5, 0)},
      m_textDetectionMode(TTDM_SKIP)
{
    m_name = GetDefaultName(TT_BARCODE);
}

// The names are static because a reference is returned. TT_BARCODE has no case of its own and
// takes the default branch, which gives "ip_default".
const std::string& VT_ImageParameter::GetDefaultName(TaskType task)
{
    static const std::string text = "ip_lvzDefault";
    static const std::string table = "ip_pgzDefault";
    static const std::string other = "ip_default";
    switch (task) {
    case TT_TEXT:
        return text;
    case TT_TABLE:
        return table;
    default:
        return other;
    }
}

void VT_ImageParameter::init()
{
    // Cleared even if the JSON later turns out to be invalid, because init() runs before the first
    // key is read.
    m_isDefault = false;
    VT_ParameterFieldBase::init();
    InitStringMembers({"BaseImageParameterName"}, {&m_baseImageParameterName});
    static const std::vector<std::string> keys = {"ScaleDownThreshold", "IfEraseTextZone"};
    // ScaleDownThreshold takes 512 and above, IfEraseTextZone 0 or 1; the int reader also stores
    // -1 for either as "not given".
    static const std::vector<int> minimums = {512, 0};
    static const std::vector<int> maximums = {2147483647, 1};
    InitIntMembers(keys, {&m_scaleDownThreshold, &m_ifEraseTextZone}, minimums, maximums);
    // Read in place, so keys the template leaves out keep this parameter's
    // values (its defaults or its base's).
    RegisterReader("TextDetectionMode", [this](const Json::Value& object, std::string& errorText) {
        return m_textDetectionMode.ReadJson(object["TextDetectionMode"], errorText, VTSkipKeys());
    });
    initModeArray("BinarizationModes", &m_binarizationModes, false);
    initModeArray("ColourConversionModes", &m_colourConversionModes, false);
    initModeArray("ScaleUpModes", &m_scaleUpModes, false);
    initModeArray("GrayscaleEnhancementModes", &m_grayscaleEnhancementModes, false);
    initModeArray("GrayscaleTransformationModes", &m_grayscaleTransformationModes, false);
    initModeArray("TextureDetectionModes", &m_textureDetectionModes, false);
    initModeArray("RegionPredetectionModes", &m_regionPredetectionModes, false);
}

VTRef<VT_ImageParameter> VT_ImageParameter::Copy() const
{
    return MakeRef<VT_ImageParameter>(*this);
}

// Fills in what suits the task on an untouched parameter. Without the m_isDefault test, values
// read from a template would be overwritten. The values are assigned directly and do not pass
// through the JSON readers or checkMembers, so new ones must be kept within the same limits by
// hand.
void VT_ImageParameter::InitValue(TaskType task)
{
    if (!m_isDefault)
        return;
    VTLX_TextDetectionModeStruct& text = m_textDetectionMode;
    switch (task) {
    case TT_TEXT:
        text.mode = TTDM_LINE;
        text.direction = TDD_HORIZONTAL;
        text.charHeightRange = {20, 1000, 1};
        // -1 is the same "not given" mark that the JSON reader stores, here and in the two cases
        // below.
        text.maxSpacingInALine = -1;
        text.sensitivity = 7;
        m_name = GetDefaultName(TT_TEXT);
        break;
    // The name is not touched here, since the constructor has already set the one that
    // GetDefaultName returns for this task.
    case TT_BARCODE:
        text.mode = TTDM_LINE;
        text.direction = TDD_UNKNOWN;
        text.charHeightRange = {1, 1000, 1};
        text.maxSpacingInALine = -1;
        text.sensitivity = 3;
        m_ifEraseTextZone = 1;
        break;
    case TT_TABLE: {
        text.mode = TTDM_WORD;
        text.direction = TDD_HORIZONTAL;
        text.charHeightRange = {1, 1000, 1};
        text.maxSpacingInALine = -1;
        text.sensitivity = 7;
        // The whole list is replaced by one entry: the built-in mode with enableFillBinaryVacancy
        // turned off.
        VTLX_BinarizationModeStruct binarization = builtInBinarizationMode();
        binarization.enableFillBinaryVacancy = 0;
        m_binarizationModes = {binarization};
        m_name = GetDefaultName(TT_TABLE);
        break;
    }
    default:
        break;
    }
}

// A refused value leaves the current threshold as it was.
int VT_ImageParameter::SetScaleDownThreshold(int threshold)
{
    if (!AcceptsScaleDownThreshold(threshold))
        return EC_PARAMETER_VALUE_INVALID;
    m_scaleDownThreshold = threshold;
    return EC_OK;
}

namespace {

// Joins the texts without a separator, so the records' own text has to mark where one ends.
template <typename T>
void appendTexts(std::string& out, const std::vector<T>& modes)
{
    for (const T& mode : modes)
        out += mode.ToString();
}

}  // namespace

// The base call supplies the object with "Name" in it; the keys added here are the ones init()
// registers, so a template and this output share their spelling.
Json::Value VT_ImageParameter::GenerateJson(bool flag) const
{
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    out["ScaleDownThreshold"] = m_scaleDownThreshold;
    out["IfEraseTextZone"] = m_ifEraseTextZone;
    out["BaseImageParameterName"] = m_baseImageParameterName;
    out["BinarizationModes"] = GenerateRecordListJson(m_binarizationModes, flag);
    out["ColourConversionModes"] = GenerateRecordListJson(m_colourConversionModes, flag);
    out["ScaleUpModes"] = GenerateRecordListJson(m_scaleUpModes, flag);
    out["GrayscaleEnhancementModes"] = GenerateRecordListJson(m_grayscaleEnhancementModes, flag);
    out["GrayscaleTransformationModes"] = GenerateRecordListJson(m_grayscaleTransformationModes, flag);
    out["TextureDetectionModes"] = GenerateRecordListJson(m_textureDetectionModes, flag);
    out["RegionPredetectionModes"] = GenerateRecordListJson(m_regionPredetectionModes, flag);
    out["TextDetectionMode"] = m_textDetectionMode.GenerateJson(flag);
    return out;
}

// The order of the parts is fixed by this code and differs from the JSON. Scale-up modes,
// grayscale enhancement modes, the text detection mode, the erase flag and the parameter's own
// name are not part of the text, so two parameters that differ just in those give the same result.
std::string VT_ImageParameter::Tostring() const
{
    std::string out = "[" + m_baseImageParameterName + "]";
    appendTexts(out, m_regionPredetectionModes);
    out += "[" + std::to_string(m_scaleDownThreshold) + "]";
    appendTexts(out, m_colourConversionModes);
    appendTexts(out, m_grayscaleTransformationModes);
    appendTexts(out, m_binarizationModes);
    appendTexts(out, m_textureDetectionModes);
    return out;
}

}  // namespace veltrosan
