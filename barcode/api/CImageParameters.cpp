/*
 * Copies the image settings and converts them from and to their text and range-checked forms.
 * Numbers pass a range check and format or phase names pass a table, and the field changes only
 * when that step succeeds. The name-list getters run the other way and turn a field into
 * m_scratchNames, which they share. Copy construction, assignment and both clone calls end in
 * copyFrom, which therefore has to know each field. The lookups near the end search the stored
 * per-format entries and return pointers into that list.
 */
#include "api/CImageParameters.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include "api/BarcodeModeTables.h"
#include "api/RunTimeParameterChecks.h"
#include "api/RunTimeNameForms.h"
#include "falvex/BarcodeFormats.h"

using namespace veltrosan;

// The cast to uint32_t keeps the low 32 bits of BF_DEFAULT and the cast to int keeps that bit
// pattern, so the field may hold a negative number. The other fields take their starting values
// from the class declaration.
CImageParameters::CImageParameters()
    : m_barcodeFormat(static_cast<int>(static_cast<std::uint32_t>(BF_DEFAULT)))
{
    InitMap();
}

CImageParameters::CImageParameters(const CImageParameters& other) : VTObjectBase(other)
{
    copyFrom(other);
}

CImageParameters& CImageParameters::operator=(const CImageParameters& other)
{
    // On self-assignment the std::copy in copyFrom would get a destination inside its own source
    // range, which it does not allow.
    if (this != &other)
        copyFrom(other);
    return *this;
}

CImageParameters::~CImageParameters() = default;

// Assigns field by field, so a field added to the class must be added here too, or clones silently
// lose it. The base part is left alone, which is why the copy constructor hands other to the base
// itself.
void CImageParameters::copyFrom(const CImageParameters& other)
{
    m_scratchText = other.m_scratchText;
    m_scratchNames = other.m_scratchNames;
    m_scratchMode = other.m_scratchMode;
    m_scratchModes = other.m_scratchModes;
    m_name = other.m_name;
    m_description = other.m_description;
    m_barcodeFormat = other.m_barcodeFormat;
    m_extendedBarcodeFormat = other.m_extendedBarcodeFormat;
    // An array member cannot be assigned with =, so its bytes are copied one by one.
    std::copy(other.m_allFormatBytes, other.m_allFormatBytes + kAllFormatByteCount, m_allFormatBytes);
    m_timeout = other.m_timeout;
    m_pdfRasterDPI = other.m_pdfRasterDPI;
    m_maxAlgorithmThreadCount = other.m_maxAlgorithmThreadCount;
    m_expectedBarcodeCount = other.m_expectedBarcodeCount;
    m_scaleDownThreshold = other.m_scaleDownThreshold;
    m_returnBarcodeZoneClarity = other.m_returnBarcodeZoneClarity;
    m_originalFormatParametersNames = other.m_originalFormatParametersNames;
    m_formatParametersNames = other.m_formatParametersNames;
    m_regionDefinitionNames = other.m_regionDefinitionNames;
    m_regionDefinitions = other.m_regionDefinitions;
    m_formatParameters = other.m_formatParameters;
    m_pages = other.m_pages;
    m_terminatePhase = other.m_terminatePhase;
    m_complementModes = other.m_complementModes;
    m_colourModes = other.m_colourModes;
    m_colourConversionModes = other.m_colourConversionModes;
    m_intermediateResultTypes = other.m_intermediateResultTypes;
    m_localizationModes = other.m_localizationModes;
    m_deformationResistingModes = other.m_deformationResistingModes;
    m_resultCoordinateType = other.m_resultCoordinateType;
    m_textAssistedMode = other.m_textAssistedMode;
    m_savingMode = other.m_savingMode;
    m_textResultOrderModes = other.m_textResultOrderModes;
    m_textureDetectionModes = other.m_textureDetectionModes;
    m_colourClusteringModes = other.m_colourClusteringModes;
    m_binarizationModes = other.m_binarizationModes;
    m_imagePreprocessingModes = other.m_imagePreprocessingModes;
    m_dpmCodeReadingModes = other.m_dpmCodeReadingModes;
    m_regionPredetectionModes = other.m_regionPredetectionModes;
    m_grayscaleTransformationModes = other.m_grayscaleTransformationModes;
    m_accompanyingTextModes = other.m_accompanyingTextModes;
    m_scaleUpModes = other.m_scaleUpModes;
    m_deblurModes = other.m_deblurModes;
    m_version = other.m_version;
    m_reserved = other.m_reserved;
    m_xScale = other.m_xScale;
    m_yScale = other.m_yScale;
    m_isScanWholeImage = other.m_isScanWholeImage;
    m_decodingThreadCount = other.m_decodingThreadCount;
    m_enableMultiThreadDecoding = other.m_enableMultiThreadDecoding;
    m_useSmooth = other.m_useSmooth;
    m_useZoom = other.m_useZoom;
    m_useMorph = other.m_useMorph;
    m_useLocalization = other.m_useLocalization;
    m_useScanWholeImage = other.m_useScanWholeImage;
    m_oneDMaxScanLines = other.m_oneDMaxScanLines;
    m_imageParameterModified = other.m_imageParameterModified;
    m_frameCount = other.m_frameCount;
}

CImageParameters* CImageParameters::clone() const
{
    // The copy constructor starts the count at 0; the fence publishes the
    // settings before the clone is handed to another thread.
    CImageParameters* copy = new CImageParameters(*this);
    // The fence orders this thread's writes; the pointer itself still has to reach the other
    // thread through an atomic or a lock.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return copy;
}

// The region name has no influence on the result: the clone carries all settings, not a selection
// for one region.
CImageParameters* CImageParameters::cloneForRegion(const std::string& /*regionName*/) const
{
    return clone();
}

int CImageParameters::setTimeout(int value, int)
{
    // With INT_MAX on top, the lower bound is the one that matters: 0 is stored, -1 is refused.
    return kjqgeneric::StoreInRange(value, 0, INT_MAX, m_timeout);
}

int CImageParameters::setPDFRasterDPI(int value, int)
{
    return kjqgeneric::StoreInRange(value, 100, 600, m_pdfRasterDPI);
}

int CImageParameters::setMaxAlgorithmThreadCount(int value, int)
{
    return kjqgeneric::StoreInRange(value, 1, INT_MAX, m_maxAlgorithmThreadCount);
}

int CImageParameters::setExpectedBarcodeCount(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, INT_MAX, m_expectedBarcodeCount);
}

int CImageParameters::setScaleDownThreshold(int value, int)
{
    return kjqgeneric::StoreInRange(value, 8, INT_MAX, m_scaleDownThreshold);
}

int CImageParameters::setReturnBarcodeZoneClarity(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, 1, m_returnBarcodeZoneClarity);
}

int CImageParameters::setBarcodeFormat(const std::vector<std::string>& names, int)
{
    // false selects the low 32-bit half; the extended form passes true for the high half. Each
    // call leaves the other half as it is.
    return kjqgeneric::FormatNamesToGroup(names, false, m_barcodeFormat);
}

int CImageParameters::setExtendedBarcodeFormat(const std::vector<std::string>& names, int)
{
    return kjqgeneric::FormatNamesToGroup(names, true, m_extendedBarcodeFormat);
}

int CImageParameters::setIntermediateResultTypes(const std::vector<std::string>& /*names*/, int)
{
    return kjqgeneric::kInvalidValueCode;
}

int CImageParameters::setTerminatePhase(const std::string& name, int)
{
    int value = 0;
    // The table yields an int, so it goes into a local first. The enum field is written on code 0
    // and keeps its old phase for an unknown name.
    const int code = kjqgeneric::NameToValue(kjqtables::kTerminatePhases, name, value);
    if (code == 0)
        m_terminatePhase = static_cast<TerminatePhase>(value);
    return code;
}

int CImageParameters::setResultCoordinateType(const std::string& /*text*/, int)
{
    return kjqgeneric::kInvalidValueCode;
}

int CImageParameters::setPages(const std::string& /*text*/, int)
{
    return kjqgeneric::kInvalidValueCode;
}

std::vector<std::string>& CImageParameters::getBarcodeFormat(int)
{
    // Replaces the whole shared list, so a reference kept from an earlier name getter now shows
    // these names.
    m_scratchNames = kjqgeneric::GroupToFormatNames(m_barcodeFormat, false);
    return m_scratchNames;
}

std::vector<std::string>& CImageParameters::getExtendedBarcodeFormat(int)
{
    m_scratchNames = kjqgeneric::GroupToFormatNames(m_extendedBarcodeFormat, true);
    return m_scratchNames;
}

std::vector<std::string>& CImageParameters::getIntermediateResultTypes(int)
{
    m_scratchNames.clear();
    return m_scratchNames;
}

std::string CImageParameters::getTerminatePhase(int) const
{
    const char* name = kjqtables::FindName(kjqtables::kTerminatePhases, m_terminatePhase);
    // FindName gives null for a value outside the table, and a std::string must not be built from
    // a null pointer.
    return name ? std::string(name) : std::string();
}

int CImageParameters::setName(const std::string& name, int)
{
    if (name.empty())
        return kjqgeneric::kInvalidValueCode;
    m_name = name;
    return 0;
}

int CImageParameters::setDescription(const std::string& text, int)
{
    m_description = text;
    return 0;
}

int CImageParameters::setFormatParametersNameArray(const std::vector<std::string>& names, int)
{
    m_formatParametersNames = names;
    m_originalFormatParametersNames = names;
    return 0;
}

int CImageParameters::setRegionDefinitionNameArray(const std::vector<std::string>& names, int)
{
    m_regionDefinitionNames = names;
    return 0;
}

// The result points into m_formatParameters and must not be kept after that list is replaced. With
// duplicates the earlier entry wins. An entry holding the 32-bit pattern 0x80000000 widens to
// 0xFFFFFFFF80000000, so a search for plain 0x80000000 passes it by.
const CFormatParameters* CImageParameters::getFormatParametersByFormat(kjq::ALGBarcodeFormat format) const
{
    for (const CFormatParameters& entry : m_formatParameters) {
        // Sign extension: a top-bit format matches only its own widened value.
        const std::int64_t widened = entry.getBarcodeFormat();
        if (static_cast<kjq::ALGBarcodeFormat>(widened) == format)
            return &entry;
    }
    return nullptr;
}

const CFormatParameters* CImageParameters::getDefaultFormatParametersForAllBarcodes() const
{
    for (const CFormatParameters& entry : m_formatParameters) {
        if (entry.getName() == kDefaultFormatParametersName)
            return &entry;
    }
    return nullptr;
}

VTRef<VTArray<char>> CImageParameters::getAllBarcodeFormat(int, int) const
{
    return VTRef<VTArray<char>>(new VTArray<char>(kAllFormatByteCount));
}

int CImageParameters::getBarcodeFormatFromAllBarcodeFormatByIndex(int index) const
{
    // Index 63 is the last valid one. -1 and 64 give 0, which a caller cannot tell from a stored
    // zero byte.
    if (index < 0 || index >= kAllFormatByteCount)
        return 0;
    // The char widens with the platform's sign: a stored 0xFF reads as -1 where char is signed and
    // as 255 where it is not.
    return m_allFormatBytes[index];
}
