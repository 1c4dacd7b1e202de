/*
 * Holds the settings as plain members behind two layers of access. Typed accessors store and
 * return values as they are, while the overloads marked by an extra int, a name list or a message
 * speak in numbers and text and return a code when setting. Both layers work on the same members,
 * so a value set through one is seen through the other. Several generic getters convert into
 * shared scratch members and therefore change the record, unlike the const typed getters. The
 * compiled text expression is the one piece of derived state and has its own lock.
 */
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/BarcodeModeStructs.h"
#include "api/BarcodeModes.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/ImageParameterModeRecords.h"
#include "api/ModeStruct.h"
#include "falvex/VTRegexPattern.h"
#include "ostrune/VTObjectBase.h"
#include "twod/common/MirrorMode.h"

// A range of the direct reader's format parameters: minimum, then maximum.
struct SRange {
    // Brace initialisation such as {0, INT_MAX} depends on this member order. Nothing here checks
    // that the minimum is not above the maximum.
    int minValue;
    int maxValue;
};

// Settings the direct reader applies to one group of barcode formats: the
// older shape of a format specification. The getters taking an int and the
// setters taking an int or a text are the generic forms; their int is not
// used. Generic getters return scratch members, valid until the next such
// call on the same record.
class VT_API CFormatParameters : public veltrosan::VTObjectBase {
public:
    // Serves as the array bound of m_allFormatBytes, as the copy length and as the limit for index
    // lookups, so the three cannot drift apart.
    static constexpr int kAllFormatByteCount = 64;
    static constexpr int kDefaultMinQuietZoneWidth = 4;
    // Has to lie within the 0 to 100 that the generic setter accepts, or a default read out could
    // not be written back.
    static constexpr int kDefaultMinResultConfidence = 30;

    // Leaves both format groups at 0, so the caller has to set the formats afterwards.
    CFormatParameters();
    // Explicit, so that a bare format number is not silently turned into a whole record.
    explicit CFormatParameters(int format);
    CFormatParameters(int format, int extendedFormat);
    // Copies build their own text expression on first use.
    CFormatParameters(const CFormatParameters& other);
    // Keeps the target's own reference count.
    CFormatParameters& operator=(const CFormatParameters& other);
    ~CFormatParameters() override;

    static void InitMap() {}

    // The text getters return references to the members: valid as long as the record lives, and
    // showing new content after a set.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getBarcodeTextRegExPattern() const { return m_textPattern; }
    // Drops the kept expression.
    void setBarcodeTextRegExPattern(const std::string& pattern);
    const std::string& getBarcodeByetesRegExPattern() const { return m_bytesPattern; }
    // A plain assignment is enough, because only the text pattern has a compiled form that could
    // go stale.
    void setBarcodeBytesRegExPattern(const std::string& pattern) { m_bytesPattern = pattern; }
    // The module ratios are held as text and are not interpreted by this class.
    const std::string& getHeadModuleRatio() const { return m_headModuleRatio; }
    void setHeadModuleRatio(const std::string& ratio) { m_headModuleRatio = ratio; }
    const std::string& getTailModuleRatio() const { return m_tailModuleRatio; }
    void setTailModuleRatio(const std::string& ratio) { m_tailModuleRatio = ratio; }
    const std::string& getStandardFormat() const { return m_standardFormat; }
    void setStandardFormat(const std::string& format) { m_standardFormat = format; }
    const std::string& getCode128Subset() const { return m_code128Subset; }
    void setCode128Subset(const std::string& subset) { m_code128Subset = subset; }
    const std::string& getAustralianPostEncodingTable() const { return m_australianPostEncodingTable; }
    // "C" for "C" or "c", "N" for any other text.
    void setAustralianPostEncodingTable(const std::string& table);

    const std::vector<SRange>& getBarcodeWidthRangeArray() const { return m_widthRanges; }
    // Replaces the whole list; ranges are neither merged, sorted nor checked. This holds for the
    // other range setters as well.
    void setBarcodeWidthRangeArray(const std::vector<SRange>& ranges) { m_widthRanges = ranges; }
    const std::vector<SRange>& getBarcodeHeightRangeArray() const { return m_heightRanges; }
    void setBarcodeHeightRangeArray(const std::vector<SRange>& ranges) { m_heightRanges = ranges; }
    const std::vector<SRange>& getBarcodeAngleRangeArray() const { return m_angleRanges; }
    void setBarcodeAngleRangeArray(const std::vector<SRange>& ranges) { m_angleRanges = ranges; }
    const std::vector<SRange>& getModuleSizeRangeArray() const { return m_moduleSizeRanges; }
    void setModuleSizeRangeArray(const std::vector<SRange>& ranges) { m_moduleSizeRanges = ranges; }
    // Starts as the single range 0 to INT_MAX in each constructor that does not copy.
    const std::vector<SRange>& getBarcodeTextLengthRangeArray() const { return m_textLengthRanges; }
    void setBarcodeTextLengthRangeArray(const std::vector<SRange>& ranges) { m_textLengthRanges = ranges; }
    // Filled with the range 0 to INT_MAX only by the constructors taking a format; after the
    // default constructor it is empty.
    const std::vector<SRange>& getBarcodeBytesLengthRange() const { return m_bytesLengthRanges; }
    void setBarcodeBytesLengthRange(const std::vector<SRange>& ranges) { m_bytesLengthRanges = ranges; }
    const std::vector<SRange>& getBarcodeZoneBarCountRangeArray() const { return m_barCountRanges; }
    void setBarcodeZoneBarCountRangeArray(const std::vector<SRange>& ranges) { m_barCountRanges = ranges; }

    // The format bits are carried in a signed int, so a group that uses bit 31 reads as a negative
    // number. Test it by masking, not by comparing with 0.
    int getBarcodeFormat() const { return m_barcodeFormat; }
    void setBarcodeFormat(int format) { m_barcodeFormat = format; }
    int getExtendedBarcodeFormat() const { return m_extendedBarcodeFormat; }
    void setExtendedBarcodeFormat(int format) { m_extendedBarcodeFormat = format; }
    int getMinQuietZoneWidth() const { return m_minQuietZoneWidth; }
    // The typed number setters store without a range check: setMinResultConfidence(150) keeps 150,
    // whereas setMinResultConfidence(150, 0) returns -10033 and changes nothing.
    void setMinQuietZoneWidth(int width) { m_minQuietZoneWidth = width; }
    int getMinResultConfidence() const { return m_minResultConfidence; }
    void setMinResultConfidence(int confidence) { m_minResultConfidence = confidence; }
    int getAllModuleDeviation() const { return m_allModuleDeviation; }
    void setAllModuleDeviation(int deviation) { m_allModuleDeviation = deviation; }
    int getBarcodeZoneMinDistanceToImageBorders() const { return m_minDistanceToImageBorders; }
    void setBarcodeZoneMinDistanceToImageBorders(int distance) { m_minDistanceToImageBorders = distance; }
    int getMinRatioOfBarcodeZoneWidthToHeight() const { return m_minRatioOfWidthToHeight; }
    void setMinRatioOfBarcodeZoneWidthToHeight(int ratio) { m_minRatioOfWidthToHeight = ratio; }
    int getPartitionModes() const { return m_partitionModes; }
    // Takes a combination of partition mode flags, not a single choice, as the default of two
    // combined flags shows.
    void setPartitionModes(int modes) { m_partitionModes = modes; }
    int getVerifyCheckDigit() const { return m_verifyCheckDigit; }
    void setVerifyCheckDigit(int verify) { m_verifyCheckDigit = verify; }

    bool getRequireStartStopChars() const { return m_requireStartStopChars; }
    // A lone int argument lands here through conversion to bool, so any nonzero number means true.
    // The second int is what selects the checked form.
    void setRequireStartStopChars(bool value) { m_requireStartStopChars = value; }
    bool getReturnPartialBarcodeValue() const { return m_returnPartialBarcodeValue; }
    void setReturnPartialBarcodeValue(bool value) { m_returnPartialBarcodeValue = value; }
    bool getFindUnevenModuleBarcode() const { return m_findUnevenModuleBarcode; }
    void setFindUnevenModuleBarcode(bool value) { m_findUnevenModuleBarcode = value; }
    bool getEnableDataMatrixECC000_140() const { return m_enableDataMatrixECC000_140; }
    void setEnableDataMatrixECC000_140(bool value) { m_enableDataMatrixECC000_140 = value; }
    bool getEnableQRCodeModel_1() const { return m_enableQRCodeModel1; }
    void setEnableQRCodeModel_1(bool value) { m_enableQRCodeModel1 = value; }

    // The cast is needed because the mode is stored as an int, the type through which the name
    // lookup writes it.
    veltrosan::kjq::MirrorMode getMirrorMode() const { return static_cast<veltrosan::kjq::MirrorMode>(m_mirrorMode); }
    void setMirrorMode(veltrosan::kjq::MirrorMode mode) { m_mirrorMode = mode; }
    veltrosan::MSICodeCheckDigitCalculation getMSICodeCheckDigitCalculation() const
    {
        return static_cast<veltrosan::MSICodeCheckDigitCalculation>(m_msiCheckDigitCalculation);
    }
    void setMSICodeCheckDigitCalculation(veltrosan::MSICodeCheckDigitCalculation value)
    {
        // The enumeration converts to int without a cast; only the way back needs one.
        m_msiCheckDigitCalculation = value;
    }

    const std::vector<veltrosan::BarcodeComplementModeStruct>& getBarcodeComplementModes() const
    {
        // Returns the stored list itself and not the scratch copy, so it stays unaffected by later
        // generic getters.
        return m_complementModes;
    }
    void setBarcodeComplementModes(const std::vector<veltrosan::BarcodeComplementModeStruct>& modes)
    {
        // Copies the caller's list with its order, so the caller may change or destroy its own
        // afterwards.
        m_complementModes = modes;
    }
    const std::vector<veltrosan::DeformationResistingModeStruct>& getDeformationResistingModes() const
    {
        return m_deformationResistingModes;
    }
    void setDeformationResistingModes(const std::vector<veltrosan::DeformationResistingModeStruct>& modes)
    {
        m_deformationResistingModes = modes;
    }
    const std::vector<AccompanyingTextRecognitionModeStruct>& getAccompanyingTextRecognitionModes() const
    {
        return m_accompanyingTextModes;
    }
    void setAccompanyingTextRecognitionModes(const std::vector<AccompanyingTextRecognitionModeStruct>& modes)
    {
        m_accompanyingTextModes = modes;
    }

    // The smallest minimum of the ranges; 0 without one.
    int getMinBarcodeBytesLength() const;
    // Works on the text length ranges in the same way, so ranges of {6, 9} and {4, 4} give 4.
    int getMinBarcodeTextLength() const;
    // The text pattern compiled on first use (safe from several readers at
    // once); null for the empty pattern and one that does not compile.
    const veltrosan::VTRegexPattern* getRegEx() const;

    // The 64 format bytes; nothing but copying fills them.
    const char* getAllBarcodeFormat() const { return m_allFormatBytes; }
    // Read the bytes together with this length: zero is an ordinary value in the array and does
    // not mark its end.
    int getAllBarcodeFormatArrayLength() const { return kAllFormatByteCount; }
    // The byte at index; 0 outside the array.
    int getBarcodeFormatFromAllBarcodeFormatByIndex(int index) const;

    // Generic forms: 0 when stored, -10033 leaving the value as it was.
    int setRequireStartStopChars(int value, int);
    // Accepts 0 and 1 and stores them as a bool, as do the other switches of this group.
    int setReturnPartialBarcodeValue(int value, int);
    int setFindUnevenModuleBarcode(int value, int);
    int setEnableDataMatrixECC000_140(int value, int);
    int setEnableQRCodeModel_1(int value, int);
    // This and the next two refuse negative values only.
    int setMinQuietZoneWidth(int width, int);
    int setAllModuleDeviation(int deviation, int);
    int setBarcodeZoneMinDistanceToImageBorders(int distance, int);
    int setMinResultConfidence(int confidence, int);
    int setMinRatioOfBarcodeZoneWidthToHeight(int ratio, int);
    // Takes 1 to 3; 0 is refused because it would select no mode at all.
    int setPartitionModes(int modes, int);
    int setVerifyCheckDigit(int verify, int);
    // "C"/"c" stores "C", "N"/"n" stores "N".
    int setAustralianPostEncodingTable(const std::string& table, int);
    // Looks the name up in a table and stores the matching value; a name the table lacks is
    // refused.
    int setMSICodeCheckDigitCalculation(const std::string& name, int);
    // A mirror mode name ("MM_NORMAL", ...).
    int setMirrorMode(const std::string& name, int);
    // Format names of the low (barcode format) or the high (extended) 32 bits.
    int setBarcodeFormat(const std::vector<std::string>& names);
    int setExtendedBarcodeFormat(const std::vector<std::string>& names);

    // The text setters with an unused int return 0 for every input, since they check nothing. The
    // int only sets them apart from the plain setters of the same name.
    int setName(const std::string& name, int);
    int setBarcodeBytesRegExPattern(const std::string& pattern, int);
    // Also drops the compiled expression, because it calls the plain setter.
    int setBarcodeTextRegExPattern(const std::string& pattern, int);
    int setHeadModuleRatio(const std::string& ratio, int);
    int setTailModuleRatio(const std::string& ratio, int);
    int setStandardFormat(const std::string& format, int);
    int setCode128Subset(const std::string& subset, int);

    // Generic mode lists: 0, or -10033 with message and the list unchanged.
    int setBarcodeComplementModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setDeformationResistingModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setAccompanyingTextRecognitionModes(const std::vector<ModeStruct>& modes, std::string& message);
    // The three generic mode getters share one scratch vector, so each call replaces what the
    // previous one returned.
    std::vector<ModeStruct>& getBarcodeComplementModes(int);
    std::vector<ModeStruct>& getDeformationResistingModes(int);
    std::vector<ModeStruct>& getAccompanyingTextRecognitionModes(int);

    // Gives access to the stored name itself and not to a scratch copy, so writing through the
    // reference changes the setting. The same goes for the text getters that follow.
    std::string& getName(int) { return m_name; }
    std::string& getBarcodeByetesRegExPattern(int) { return m_bytesPattern; }
    // Changing the pattern through this reference keeps the old expression.
    std::string& getBarcodeTextRegExPattern(int) { return m_textPattern; }
    std::string& getHeadModuleRatio(int) { return m_headModuleRatio; }
    std::string& getTailModuleRatio(int) { return m_tailModuleRatio; }
    std::string& getStandardFormat(int) { return m_standardFormat; }
    std::string& getCode128Subset(int) { return m_code128Subset; }
    // Text written through this reference skips the reduction to "C" or "N" that the setters
    // perform.
    std::string& getAustralianPostEncodingTable(int) { return m_australianPostEncodingTable; }
    // Switches come out as exactly 1 or 0, the same two values their generic setters take.
    int getRequireStartStopChars(int) const { return m_requireStartStopChars ? 1 : 0; }
    int getReturnPartialBarcodeValue(int) const { return m_returnPartialBarcodeValue ? 1 : 0; }
    int getFindUnevenModuleBarcode(int) const { return m_findUnevenModuleBarcode ? 1 : 0; }
    int getEnableDataMatrixECC000_140(int) const { return m_enableDataMatrixECC000_140 ? 1 : 0; }
    int getEnableQRCodeModel_1(int) const { return m_enableQRCodeModel1 ? 1 : 0; }
    int getMinQuietZoneWidth(int) const { return m_minQuietZoneWidth; }
    int getMinResultConfidence(int) const { return m_minResultConfidence; }
    int getAllModuleDeviation(int) const { return m_allModuleDeviation; }
    int getBarcodeZoneMinDistanceToImageBorders(int) const { return m_minDistanceToImageBorders; }
    int getMinRatioOfBarcodeZoneWidthToHeight(int) const { return m_minRatioOfWidthToHeight; }
    int getPartitionModes(int) const { return m_partitionModes; }
    int getVerifyCheckDigit(int) const { return m_verifyCheckDigit; }
    // The name of the stored value (the table's first for an unknown one).
    std::string& getMSICodeCheckDigitCalculation(int);
    // Uses the same scratch text as getMSICodeCheckDigitCalculation; copy the first result before
    // calling the second.
    std::string& getMirrorMode(int);
    // Shares the scratch name list with getExtendedBarcodeFormat, so holding both references at
    // once shows the same names twice.
    std::vector<std::string>& getBarcodeFormat(int);
    std::vector<std::string>& getExtendedBarcodeFormat(int);

private:
    // Copies every setting and then drops this record's own expression; both the copy constructor
    // and the assignment rely on it.
    void copyFrom(const CFormatParameters& other);
    // Must follow each replacement of m_textPattern, or getRegEx goes on returning the expression
    // of the former text.
    void dropRegEx();

    // The three scratch members back the returned references. They have no lock, so generic
    // getters that fill them must not run on one record from several threads at once.
    std::string m_scratchText;
    std::vector<std::string> m_scratchNames;
    std::vector<ModeStruct> m_scratchModes;
    std::string m_name;
    std::string m_textPattern;
    std::string m_bytesPattern;
    std::string m_headModuleRatio;
    std::string m_tailModuleRatio;
    std::string m_standardFormat;
    std::string m_code128Subset;
    // The setters store only "C" or "N" here.
    std::string m_australianPostEncodingTable = "C";
    // The width, height, angle and module size lists start empty.
    std::vector<SRange> m_widthRanges;
    std::vector<SRange> m_heightRanges;
    std::vector<SRange> m_angleRanges;
    std::vector<SRange> m_moduleSizeRanges;
    std::vector<SRange> m_textLengthRanges;
    std::vector<SRange> m_bytesLengthRanges;
    int m_barcodeFormat = 0;
    int m_extendedBarcodeFormat = 0;
    // The empty braces zero all 64 bytes, so lookups by index are defined before anything has been
    // copied in.
    char m_allFormatBytes[kAllFormatByteCount] = {};
    int m_minQuietZoneWidth = kDefaultMinQuietZoneWidth;
    int m_minResultConfidence = kDefaultMinResultConfidence;
    int m_allModuleDeviation = 0;
    bool m_requireStartStopChars = true;
    bool m_returnPartialBarcodeValue = true;
    bool m_findUnevenModuleBarcode = true;
    bool m_enableDataMatrixECC000_140 = false;
    bool m_enableQRCodeModel1 = false;
    std::vector<veltrosan::BarcodeComplementModeStruct> m_complementModes;
    std::vector<veltrosan::DeformationResistingModeStruct> m_deformationResistingModes;
    std::vector<AccompanyingTextRecognitionModeStruct> m_accompanyingTextModes;
    // An int rather than the enumeration, so that the name lookup can write to it by reference.
    int m_mirrorMode = veltrosan::kjq::MM_NORMAL;
    int m_msiCheckDigitCalculation = veltrosan::MSICCDC_MOD_10;
    // Built once by the first getRegEx after the pattern is set.
    mutable std::mutex m_regexLock;
    // True means that the attempt to build is over, not that there is an expression: with an empty
    // or faulty pattern it is true while m_regex is null.
    mutable std::atomic<bool> m_regexBuilt{false};
    // Owned by the record alone; callers get a bare pointer they must not delete. Mutable like the
    // lock and the flag, because the const getRegEx fills it.
    mutable std::unique_ptr<const veltrosan::VTRegexPattern> m_regex;
    int m_minDistanceToImageBorders = 0;
    int m_minRatioOfWidthToHeight = 0;
    std::vector<SRange> m_barCountRanges;
    // Both flags are set, so a new record allows both ways of partitioning.
    int m_partitionModes = veltrosan::PM_WHOLE_BARCODE | veltrosan::PM_ALIGNMENT_PARTITION;
    int m_verifyCheckDigit = 0;
};
