/*
 * Keeps the settings of one group of barcode formats, and does the work behind those accessors
 * that need more than a plain store. Numbers, names and mode lists coming in through the generic
 * setters mostly go to shared helpers that receive the member itself and return a code. Names and
 * lists going out are rebuilt in scratch members at each call. The text pattern has a compiled
 * companion, built at the first getRegEx and dropped when the pattern is set or the record
 * assigned, so a pointer obtained before such a change must not be used after it.
 */
#include "api/CFormatParameters.h"

#include <algorithm>
#include <climits>

#include "api/BarcodeModeTables.h"
#include "api/GenericModeLists.h"
#include "api/RunTimeParameterChecks.h"
#include "api/RunTimeNameForms.h"

using namespace veltrosan;

namespace {

int smallestMinimum(const std::vector<SRange>& ranges)
{
    // No range means no lower limit, and front() below needs at least one element.
    if (ranges.empty())
        return 0;
    // Starting from the first range rather than from 0 matters: 0 would beat every positive
    // minimum. The ranges may come in any order, so {8, 10} and {3, 5} give 3.
    int smallest = ranges.front().minValue;
    for (const SRange& range : ranges)
        smallest = std::min(smallest, range.minValue);
    return smallest;
}

// Spans every non-negative int, so a new record restricts no length until narrower ranges are set.
const SRange kWholeLengthRange{0, INT_MAX};

}  // namespace

CFormatParameters::CFormatParameters()
{
    // Only the text length gets an explicit range here. The byte length list stays empty, for
    // which getMinBarcodeBytesLength still answers 0.
    m_textLengthRanges.push_back(kWholeLengthRange);
    InitMap();
}

// Delegates, so a record built from one format also starts with both length ranges and an extended
// format of 0.
CFormatParameters::CFormatParameters(int format) : CFormatParameters(format, 0) {}

CFormatParameters::CFormatParameters(int format, int extendedFormat)
    : m_barcodeFormat(format), m_extendedBarcodeFormat(extendedFormat)
{
    m_textLengthRanges.push_back(kWholeLengthRange);
    m_bytesLengthRanges.push_back(kWholeLengthRange);
    InitMap();
}

// The members first take their in-class defaults, including a new lock that belongs to this record
// alone; copyFrom then overwrites the values.
CFormatParameters::CFormatParameters(const CFormatParameters& other) : VTObjectBase(other)
{
    copyFrom(other);
}

CFormatParameters& CFormatParameters::operator=(const CFormatParameters& other)
{
    // Copying a record onto itself would gain nothing and would still drop the compiled
    // expression, leaving pointers from getRegEx dangling.
    if (this != &other)
        copyFrom(other);
    return *this;
}

CFormatParameters::~CFormatParameters() = default;

// Lists the members by hand because the mutex and the atomic flag cannot be copied. A new setting
// must be added here too, or copies silently keep their default and assigned records their old
// value.
void CFormatParameters::copyFrom(const CFormatParameters& other)
{
    m_scratchText = other.m_scratchText;
    m_scratchNames = other.m_scratchNames;
    m_scratchModes = other.m_scratchModes;
    m_name = other.m_name;
    m_textPattern = other.m_textPattern;
    m_bytesPattern = other.m_bytesPattern;
    m_headModuleRatio = other.m_headModuleRatio;
    m_tailModuleRatio = other.m_tailModuleRatio;
    m_standardFormat = other.m_standardFormat;
    m_code128Subset = other.m_code128Subset;
    m_australianPostEncodingTable = other.m_australianPostEncodingTable;
    m_widthRanges = other.m_widthRanges;
    m_heightRanges = other.m_heightRanges;
    m_angleRanges = other.m_angleRanges;
    m_moduleSizeRanges = other.m_moduleSizeRanges;
    m_textLengthRanges = other.m_textLengthRanges;
    m_bytesLengthRanges = other.m_bytesLengthRanges;
    m_barcodeFormat = other.m_barcodeFormat;
    m_extendedBarcodeFormat = other.m_extendedBarcodeFormat;
    // An array cannot be assigned as a whole; both sides have the same fixed length, so the copy
    // always fits.
    std::copy(other.m_allFormatBytes, other.m_allFormatBytes + kAllFormatByteCount, m_allFormatBytes);
    m_minQuietZoneWidth = other.m_minQuietZoneWidth;
    m_minResultConfidence = other.m_minResultConfidence;
    m_allModuleDeviation = other.m_allModuleDeviation;
    m_requireStartStopChars = other.m_requireStartStopChars;
    m_returnPartialBarcodeValue = other.m_returnPartialBarcodeValue;
    m_findUnevenModuleBarcode = other.m_findUnevenModuleBarcode;
    m_enableDataMatrixECC000_140 = other.m_enableDataMatrixECC000_140;
    m_enableQRCodeModel1 = other.m_enableQRCodeModel1;
    m_complementModes = other.m_complementModes;
    m_deformationResistingModes = other.m_deformationResistingModes;
    m_accompanyingTextModes = other.m_accompanyingTextModes;
    m_mirrorMode = other.m_mirrorMode;
    m_msiCheckDigitCalculation = other.m_msiCheckDigitCalculation;
    m_minDistanceToImageBorders = other.m_minDistanceToImageBorders;
    m_minRatioOfWidthToHeight = other.m_minRatioOfWidthToHeight;
    m_barCountRanges = other.m_barCountRanges;
    m_partitionModes = other.m_partitionModes;
    m_verifyCheckDigit = other.m_verifyCheckDigit;
    // Comes after the text pattern has been replaced, so that the next getRegEx compiles the
    // copied text and not the one this record had before.
    dropRegEx();
}

// Brings the cache back to its unbuilt state. The expression is destroyed here, which ends the
// life of every pointer getRegEx has handed out for it.
void CFormatParameters::dropRegEx()
{
    std::lock_guard<std::mutex> lock(m_regexLock);
    m_regex.reset();
    // The flag has to fall together with the pointer: left true, it would make getRegEx report
    // null as the finished result for the new pattern.
    m_regexBuilt.store(false, std::memory_order_release);
}

void CFormatParameters::setBarcodeTextRegExPattern(const std::string& pattern)
{
    // Text first, then the drop. In the other order a getRegEx in between would compile the old
    // text and keep it. The text is written outside the lock, so the pattern must not be set while
    // other threads use the record.
    m_textPattern = pattern;
    dropRegEx();
}

const VTRegexPattern* CFormatParameters::getRegEx() const
{
    // Once built, readers skip the lock. The acquire pairs with the release store below, so a
    // thread that sees true also sees the finished pointer.
    if (m_regexBuilt.load(std::memory_order_acquire))
        return m_regex.get();
    std::lock_guard<std::mutex> lock(m_regexLock);
    // Another thread may have built the expression while this one waited for the lock. A relaxed
    // load is enough, since the mutex already orders the two.
    if (!m_regexBuilt.load(std::memory_order_relaxed)) {
        if (!m_textPattern.empty()) {
            auto compiled = std::make_unique<const VTRegexPattern>(m_textPattern);
            // A pattern that does not compile is discarded, so m_regex stays null just as for an
            // empty one; callers tell the two apart by looking at the pattern text.
            if (compiled->IsValid())
                m_regex = std::move(compiled);
        }
        // Set for failures too, so a bad pattern is compiled once and not at every call. It must
        // follow the pointer, because readers on the fast path trust the flag alone.
        m_regexBuilt.store(true, std::memory_order_release);
    }
    return m_regex.get();
}

void CFormatParameters::setAustralianPostEncodingTable(const std::string& table)
{
    // Reports nothing to the caller: "n" and "X" both end as "N". The form with the extra int
    // refuses "X" instead.
    m_australianPostEncodingTable = (table == "C" || table == "c") ? "C" : "N";
}

int CFormatParameters::getMinBarcodeBytesLength() const
{
    return smallestMinimum(m_bytesLengthRanges);
}

int CFormatParameters::getMinBarcodeTextLength() const
{
    return smallestMinimum(m_textLengthRanges);
}

int CFormatParameters::getBarcodeFormatFromAllBarcodeFormatByIndex(int index) const
{
    // Valid indexes run from 0 to 63. A result of 0 can therefore mean an index outside the array
    // or a byte that is zero.
    if (index < 0 || index >= kAllFormatByteCount)
        return 0;
    return m_allFormatBytes[index];
}

int CFormatParameters::setRequireStartStopChars(int value, int)
{
    // The limits admit the two truth values only, so a 2 is refused here, while the bool setter
    // would turn it into true.
    return kjqgeneric::StoreInRange(value, 0, 1, m_requireStartStopChars);
}

int CFormatParameters::setReturnPartialBarcodeValue(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, 1, m_returnPartialBarcodeValue);
}

int CFormatParameters::setFindUnevenModuleBarcode(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, 1, m_findUnevenModuleBarcode);
}

int CFormatParameters::setEnableDataMatrixECC000_140(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, 1, m_enableDataMatrixECC000_140);
}

int CFormatParameters::setEnableQRCodeModel_1(int value, int)
{
    return kjqgeneric::StoreInRange(value, 0, 1, m_enableQRCodeModel1);
}

int CFormatParameters::setMinQuietZoneWidth(int width, int)
{
    // With INT_MAX as the upper limit, only negative widths can be refused.
    return kjqgeneric::StoreInRange(width, 0, INT_MAX, m_minQuietZoneWidth);
}

int CFormatParameters::setAllModuleDeviation(int deviation, int)
{
    return kjqgeneric::StoreInRange(deviation, 0, INT_MAX, m_allModuleDeviation);
}

int CFormatParameters::setBarcodeZoneMinDistanceToImageBorders(int distance, int)
{
    return kjqgeneric::StoreInRange(distance, 0, INT_MAX, m_minDistanceToImageBorders);
}

int CFormatParameters::setMinResultConfidence(int confidence, int)
{
    // Confidence is limited to 0 to 100: 100 is stored, 101 is turned down and the former value
    // stays.
    return kjqgeneric::StoreInRange(confidence, 0, 100, m_minResultConfidence);
}

int CFormatParameters::setMinRatioOfBarcodeZoneWidthToHeight(int ratio, int)
{
    return kjqgeneric::StoreInRange(ratio, 0, 10000, m_minRatioOfWidthToHeight);
}

int CFormatParameters::setPartitionModes(int modes, int)
{
    // The value combines mode flags; the lower limit of 1 keeps out the empty set.
    return kjqgeneric::StoreInRange(modes, 1, 3, m_partitionModes);
}

int CFormatParameters::setVerifyCheckDigit(int verify, int)
{
    return kjqgeneric::StoreInRange(verify, 0, 1, m_verifyCheckDigit);
}

int CFormatParameters::setAustralianPostEncodingTable(const std::string& table, int)
{
    if (table == "C" || table == "c") {
        m_australianPostEncodingTable = "C";
    } else if (table == "N" || table == "n") {
        m_australianPostEncodingTable = "N";
    } else {
        // Neither member nor code path above was touched, so the table chosen earlier stays in
        // force.
        return kjqgeneric::kInvalidValueCode;
    }
    return 0;
}

int CFormatParameters::setMSICodeCheckDigitCalculation(const std::string& name, int)
{
    // The helper gets the int member to write to, which is why the value is kept as an int and not
    // as its enumeration.
    return kjqgeneric::NameToValue(kjqtables::kMSICodeCheckDigitCalculations, name, m_msiCheckDigitCalculation);
}

int CFormatParameters::setMirrorMode(const std::string& name, int)
{
    return kjqgeneric::NameToValue(kjqtables::kMirrorModes, name, m_mirrorMode);
}

int CFormatParameters::setBarcodeFormat(const std::vector<std::string>& names)
{
    // The flag selects the half of the format bits the names belong to: false for the low one
    // here, true for the extended one below.
    return kjqgeneric::FormatNamesToGroup(names, false, m_barcodeFormat);
}

int CFormatParameters::setExtendedBarcodeFormat(const std::vector<std::string>& names)
{
    return kjqgeneric::FormatNamesToGroup(names, true, m_extendedBarcodeFormat);
}

int CFormatParameters::setName(const std::string& name, int)
{
    m_name = name;
    return 0;
}

int CFormatParameters::setBarcodeBytesRegExPattern(const std::string& pattern, int)
{
    // Stored as it comes; there is no compiled form of the bytes pattern to invalidate.
    m_bytesPattern = pattern;
    return 0;
}

int CFormatParameters::setBarcodeTextRegExPattern(const std::string& pattern, int)
{
    // Goes through the plain setter so that the compiled expression is dropped as well. The 0
    // returned says nothing about the syntax; a faulty pattern shows up later as null from
    // getRegEx.
    setBarcodeTextRegExPattern(pattern);
    return 0;
}

int CFormatParameters::setHeadModuleRatio(const std::string& ratio, int)
{
    // Kept as text without parsing or checking, so the result is 0 for any input.
    m_headModuleRatio = ratio;
    return 0;
}

int CFormatParameters::setTailModuleRatio(const std::string& ratio, int)
{
    m_tailModuleRatio = ratio;
    return 0;
}

int CFormatParameters::setStandardFormat(const std::string& format, int)
{
    m_standardFormat = format;
    return 0;
}

int CFormatParameters::setCode128Subset(const std::string& subset, int)
{
    m_code128Subset = subset;
    return 0;
}

int CFormatParameters::setBarcodeComplementModes(const std::vector<ModeStruct>& modes, std::string& message)
{
    // The message is filled by the conversion when it rejects the list, and the caller owns it.
    return kjqgeneric::FromGeneric(modes, m_complementModes, message);
}

int CFormatParameters::setDeformationResistingModes(const std::vector<ModeStruct>& modes, std::string& message)
{
    return kjqgeneric::FromGeneric(modes, m_deformationResistingModes, message);
}

int CFormatParameters::setAccompanyingTextRecognitionModes(const std::vector<ModeStruct>& modes, std::string& message)
{
    return kjqgeneric::FromGeneric(modes, m_accompanyingTextModes, message);
}

std::vector<ModeStruct>& CFormatParameters::getBarcodeComplementModes(int)
{
    // All three mode list getters refill the same scratch vector. A reference kept from here shows
    // the deformation modes once getDeformationResistingModes has run, so copy the list before
    // asking for another.
    kjqgeneric::ToGeneric(m_complementModes, m_scratchModes);
    return m_scratchModes;
}

std::vector<ModeStruct>& CFormatParameters::getDeformationResistingModes(int)
{
    kjqgeneric::ToGeneric(m_deformationResistingModes, m_scratchModes);
    return m_scratchModes;
}

std::vector<ModeStruct>& CFormatParameters::getAccompanyingTextRecognitionModes(int)
{
    kjqgeneric::ToGeneric(m_accompanyingTextModes, m_scratchModes);
    return m_scratchModes;
}

std::string& CFormatParameters::getMSICodeCheckDigitCalculation(int)
{
    // Shares its scratch text with getMirrorMode. Writing to the returned string does not change
    // the setting.
    m_scratchText = kjqtables::NameToWrite(kjqtables::kMSICodeCheckDigitCalculations, m_msiCheckDigitCalculation);
    return m_scratchText;
}

std::string& CFormatParameters::getMirrorMode(int)
{
    m_scratchText = kjqtables::NameToWrite(kjqtables::kMirrorModes, m_mirrorMode);
    return m_scratchText;
}

std::vector<std::string>& CFormatParameters::getBarcodeFormat(int)
{
    // The names are worked out afresh from the bits, so they need not come back in the order or
    // number in which they were set.
    m_scratchNames = kjqgeneric::GroupToFormatNames(m_barcodeFormat, false);
    return m_scratchNames;
}

std::vector<std::string>& CFormatParameters::getExtendedBarcodeFormat(int)
{
    m_scratchNames = kjqgeneric::GroupToFormatNames(m_extendedBarcodeFormat, true);
    return m_scratchNames;
}
