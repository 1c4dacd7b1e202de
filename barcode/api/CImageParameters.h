/*
 * Holds one image's reading settings as plain fields and offers several ways in and out of the
 * same field. Typed accessors read and write it directly, forms with an extra int check or convert
 * a value first, and forms taking ModeStruct and a message do so for mode lists. A setting given
 * as text or as generic records is thus converted on the way in and read back by the decoders
 * through the typed const getters. Getters that must build a list fill scratch fields instead, so
 * they are not const and cannot be called on a shared constant object. The class has no lock, so
 * an object should no longer change once several threads read it.
 */
#pragma once

#include <string>
#include <vector>

#include "api/BarcodeColourModeStruct.h"
#include "api/BarcodeModeStructs.h"
#include "api/BarcodeModes.h"
#include "api/CFormatParameters.h"
#include "api/CKJQRegionDefinition.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/ImageParameterModeRecords.h"
#include "api/LocalizationModeStruct.h"
#include "api/ModeStruct.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"
#include "ostrune/VTArray.h"
#include "twod/common/BarcodeDetails.h"

// The settings the direct reader and the decoders consult for one image:
// formats, limits, per-format parameters and one mode list per stage.
// Readers share a constant object; whoever needs a changed setting for one
// zone or frame changes a clone. The getters taking an int and the setters
// taking an int or a text are the generic forms; their int is not used.
// Generic getters fill scratch members, valid until the next such call.
class VT_API CImageParameters : public veltrosan::VTObjectBase {
public:
    // Sizes the array and also bounds the copy in copyFrom, the index check and the array returned
    // by the two-int getter, so the length is changed here alone.
    static constexpr int kAllFormatByteCount = 64;
    // These defaults lie inside the ranges of the validating setters, for instance 300 DPI within
    // 100 to 600. A changed default should stay inside, or an untouched object holds a value that
    // its own setter refuses.
    static constexpr int kDefaultTimeout = 10000;
    static constexpr int kDefaultPDFRasterDPI = 300;
    static constexpr int kDefaultMaxAlgorithmThreadCount = 4;
    static constexpr int kDefaultScaleDownThreshold = 2300;
    // getDefaultFormatParametersForAllBarcodes looks for an entry with exactly this name, so an
    // entry spelled differently is not found and the lookup returns null.
    static constexpr const char* kDefaultFormatParametersName = "defaultFormatParameterForAllBarcodeFormat";

    // Starts with empty mode lists, no per-format parameters and no regions; only the format, the
    // limits and a few modes have a preset value.
    CImageParameters();
    // Takes over the scratch fields and the modified flag as well, so a copy of an object marked
    // as modified is marked too.
    CImageParameters(const CImageParameters& other);
    // Keeps the target's own reference count.
    CImageParameters& operator=(const CImageParameters& other);
    ~CImageParameters() override;

    static void InitMap() {}

    // A new object with these settings and no references.
    CImageParameters* clone() const;
    // Gives the same result as clone() whatever the name. The caller receives a raw pointer to a
    // new object and has to take a reference to it.
    CImageParameters* cloneForRegion(const std::string& regionName) const;

    // Plain scalar settings, stored as given.
    void setTimeout(int value) { m_timeout = value; }
    int getTimeoutValue() const { return m_timeout; }
    void setPDFRasterDPI(int value) { m_pdfRasterDPI = value; }
    int getPDFRasterDPI() const { return m_pdfRasterDPI; }
    void setMaxAlgorithmThreadCount(int value) { m_maxAlgorithmThreadCount = value; }
    int getMaxAlgorithmThreadCount() const { return m_maxAlgorithmThreadCount; }
    void setExpectedBarcodeCount(int value) { m_expectedBarcodeCount = value; }
    int getExpectedBarcodeCount() const { return m_expectedBarcodeCount; }
    void setScaleDownThreshold(int value) { m_scaleDownThreshold = value; }
    int getScaleDownThreshold() const { return m_scaleDownThreshold; }
    void setReturnBarcodeZoneClarity(int value) { m_returnBarcodeZoneClarity = value; }
    int getReturnBarcodeZoneClarity() const { return m_returnBarcodeZoneClarity; }
    // The format bits travel in a signed int: a group with the top bit set, such as 0x80000000,
    // reads back as -2147483648. Compare bits, not order.
    void setBarcodeFormat(int value) { m_barcodeFormat = value; }
    int getBarcodeFormat() const { return m_barcodeFormat; }
    void setExtendedBarcodeFormat(int value) { m_extendedBarcodeFormat = value; }
    int getExtendedBarcodeFormat() const { return m_extendedBarcodeFormat; }
    void setIntermediateResultTypes(int value) { m_intermediateResultTypes = value; }
    int getIntermediateResultTypes() const { return m_intermediateResultTypes; }
    // Takes the enum value unchecked. A value outside the name table is kept, and
    // getTerminatePhase(int) then returns an empty text for it.
    void setTerminatePhase(veltrosan::TerminatePhase value) { m_terminatePhase = value; }
    veltrosan::TerminatePhase getTerminatePhase() const { return m_terminatePhase; }
    // Apart from copying, this is the one way to change the coordinate type, since the text form
    // refuses every input.
    void setResultCoordinateType(const veltrosan::ResultCoordinateType& value) { m_resultCoordinateType = value; }
    veltrosan::ResultCoordinateType getResultCoordinateType() const { return m_resultCoordinateType; }
    void setXScale(int value) { m_xScale = value; }
    int getXScale() const { return m_xScale; }
    void setYScale(int value) { m_yScale = value; }
    int getYScale() const { return m_yScale; }
    void setIsScanWholeImage(bool value) { m_isScanWholeImage = value; }
    bool getIsScanWholeImage() const { return m_isScanWholeImage; }
    void setDecodingThreadCount(int value) { m_decodingThreadCount = value; }
    int getDecodingThreadCount() const { return m_decodingThreadCount; }
    void setEnableMultiThreadDecoding(bool value) { m_enableMultiThreadDecoding = value; }
    bool getEnableMultiThreadDecoding() const { return m_enableMultiThreadDecoding; }
    void setUseSmooth(bool value) { m_useSmooth = value; }
    bool getUseSmooth() const { return m_useSmooth; }
    void setUseZoom(bool value) { m_useZoom = value; }
    bool getUseZoom() const { return m_useZoom; }
    void setUseMorph(bool value) { m_useMorph = value; }
    bool getUseMorph() const { return m_useMorph; }
    void setUseLocalization(bool value) { m_useLocalization = value; }
    bool getUseLocalization() const { return m_useLocalization; }
    // Separate from setIsScanWholeImage: each of the two flags has its own field, and setting one
    // does not move the other.
    void setUseScanWholeImage(bool value) { m_useScanWholeImage = value; }
    bool getUseScanWholeImage() const { return m_useScanWholeImage; }
    // The plain setters above do not raise this flag. Code that changes a setting and wants the
    // change noticed has to call this as well.
    void setIfImageParameterModified(bool value) { m_imageParameterModified = value; }
    bool getIfImageParameterModified() const { return m_imageParameterModified; }
    void setFrameCount(int value) { m_frameCount = value; }
    int getFrameCount() const { return m_frameCount; }
    void setOneDMaxScanLines(int value) { m_oneDMaxScanLines = value; }
    int getOneDMaxScanLines() const { return m_oneDMaxScanLines; }

    // Validating forms: 0 when stored, -10033 leaving the value as it was.
    int setTimeout(int value, int);
    // Takes 100 to 600: 300 is stored and gives 0, while 72 gives -10033 and leaves the earlier
    // value. The one-argument form would store 72 without complaint.
    int setPDFRasterDPI(int value, int);
    // Needs at least 1, so 0 is refused here although the one-argument form accepts it.
    int setMaxAlgorithmThreadCount(int value, int);
    int setExpectedBarcodeCount(int value, int);
    // The smallest accepted threshold is 8, so 7 is refused and the earlier threshold stays.
    int setScaleDownThreshold(int value, int);
    // Works as a switch in an int: 0 and 1 are the bounds, and 2 is refused.
    int setReturnBarcodeZoneClarity(int value, int);
    // The unnamed int merely selects this overload; the field read is the same as without it.
    // These numeric getters touch no scratch field, so they also work on a constant object.
    int getTimeoutValue(int) const { return m_timeout; }
    int getPDFRasterDPI(int) const { return m_pdfRasterDPI; }
    int getMaxAlgorithmThreadCount(int) const { return m_maxAlgorithmThreadCount; }
    int getExpectedBarcodeCount(int) const { return m_expectedBarcodeCount; }
    int getScaleDownThreshold(int) const { return m_scaleDownThreshold; }
    int getReturnBarcodeZoneClarity(int) const { return m_returnBarcodeZoneClarity; }

    // Name forms. Formats by template names, the low or the high 32 bits;
    // terminate phases by "TP_" name. A name outside its table gives -10033
    // and stores nothing; so do the forms that have no names to convert
    // (pages, coordinate type, intermediate result types).
    int setBarcodeFormat(const std::vector<std::string>& names, int);
    // Changes the high half and leaves m_barcodeFormat alone. Replacing a whole 64-bit selection
    // takes both setters, and if one of them refuses its names, the half stored by the other stays
    // changed.
    int setExtendedBarcodeFormat(const std::vector<std::string>& names, int);
    int setIntermediateResultTypes(const std::vector<std::string>& names, int);
    int setTerminatePhase(const std::string& name, int);
    // Refuses every text, valid looking or not; the coordinate type is set through the typed
    // overload.
    int setResultCoordinateType(const std::string& text, int);
    // Refuses every text as well. Page numbers are set with the overload taking a vector of int.
    int setPages(const std::string& text, int);
    // The list is a converted copy, so editing it does not change the format. Copy it before
    // calling getExtendedBarcodeFormat(int), which refills the same vector.
    std::vector<std::string>& getBarcodeFormat(int);
    std::vector<std::string>& getExtendedBarcodeFormat(int);
    // Always empty.
    std::vector<std::string>& getIntermediateResultTypes(int);
    // The "TP_" name; empty for a value outside the table.
    std::string getTerminatePhase(int) const;
    // Empty whatever coordinate type is stored, so an empty text here does not mean that none is
    // set. getPages(int) below behaves the same way.
    std::string getResultCoordinateType(int) const { return std::string(); }
    std::string getPages(int) const { return std::string(); }

    // Also stores an empty name, which the two-argument form refuses.
    void setName(const std::string& name) { m_name = name; }
    // -10033 for the empty name, which is not stored.
    int setName(const std::string& name, int);
    const std::string& getName() const { return m_name; }
    // Refers to the stored name itself, not to a scratch copy. Writing through it changes the
    // setting without the check for an empty name.
    std::string& getName(int) { return m_name; }
    void setDescription(const std::string& text) { m_description = text; }
    // Accepts an empty text and returns 0 in every case, unlike the matching form of setName.
    int setDescription(const std::string& text, int);
    const std::string& getDescription() const { return m_description; }
    std::string& getDescription(int) { return m_description; }
    void setVersion(const std::string& text) { m_version = text; }
    const std::string& getVersion() const { return m_version; }
    void setReserved(const std::string& text) { m_reserved = text; }
    const std::string& getReserved() const { return m_reserved; }

    // Copies from names and leaves it unchanged, but the non-const reference means a temporary
    // vector cannot be passed.
    void setOriginalFormatParametersNameArray(std::vector<std::string>& names) { m_originalFormatParametersNames = names; }
    const std::vector<std::string>& getOriginalFormatParametersNameArray() const
    {
        return m_originalFormatParametersNames;
    }
    // Leaves the original names as they were. With both lists at {A, B}, setting {A} here keeps
    // {A, B} as the originals, while the two-argument form makes both lists {A}.
    void setFormatParametersNameArray(std::vector<std::string>& names) { m_formatParametersNames = names; }
    // Sets the original names too.
    int setFormatParametersNameArray(const std::vector<std::string>& names, int);
    std::vector<std::string> getFormatParametersNameArray() const { return m_formatParametersNames; }
    // Refers to the active list itself, so a name appended through it takes effect at once but
    // does not reach the original names. The form without an argument returns a copy.
    std::vector<std::string>& getFormatParametersNameArray(int) { return m_formatParametersNames; }
    void setRegionDefinitionNameArray(std::vector<std::string>& names) { m_regionDefinitionNames = names; }
    // Stores the names alone and returns 0 in every case; neither the region definitions nor any
    // second list of names follows.
    int setRegionDefinitionNameArray(const std::vector<std::string>& names, int);
    std::vector<std::string> getRegionDefinitionNameArray() const { return m_regionDefinitionNames; }
    std::vector<std::string>& getRegionDefinitionNameArray(int) { return m_regionDefinitionNames; }

    void setPages(const std::vector<int>& pages) { m_pages = pages; }
    std::vector<int> getPages() const { return m_pages; }
    // Replaces the definitions without touching m_regionDefinitionNames, so a caller that keeps
    // names and definitions in step has to set both.
    void setRegionDefintionArray(const std::vector<CKJQRegionDefinition>& regions) { m_regionDefinitions = regions; }
    const std::vector<CKJQRegionDefinition>& getRegionDefintionArray() const { return m_regionDefinitions; }
    // Replaces the list that both lookups below point into. Pointers they returned earlier, and
    // references to its elements, must not be used after this call.
    void setFormatParametersArray(const std::vector<CFormatParameters>& parameters) { m_formatParameters = parameters; }
    const std::vector<CFormatParameters>& getFormatParametersArray() const { return m_formatParameters; }

    // The first entry whose format, widened with its sign, equals format;
    // an entry for a group is found only by the group's value.
    const CFormatParameters* getFormatParametersByFormat(veltrosan::kjq::ALGBarcodeFormat format) const;
    // The first entry named kDefaultFormatParametersName.
    const CFormatParameters* getDefaultFormatParametersForAllBarcodes() const;

    // The 64 stored format bytes, which only copying fills.
    const char* getAllBarcodeFormat() const { return m_allFormatBytes; }
    // Chosen on a non-const object. It gives write access to the object's own 64 bytes, which need
    // not end in a zero, so take the length from getAllBarcodeFormatArrayLength rather than from a
    // string function.
    char* getAllBarcodeFormat() { return m_allFormatBytes; }
    // A new array of 64 zero bytes.
    veltrosan::VTRef<veltrosan::VTArray<char>> getAllBarcodeFormat(int, int) const;
    int getAllBarcodeFormatArrayLength() const { return kAllFormatByteCount; }
    // The stored byte at index; 0 outside the array.
    int getBarcodeFormatFromAllBarcodeFormatByIndex(int index) const;

// Generates the typed setter and getter of one list. ScaleUpModes, for example, yields
// setScaleUpModes taking VTLX_ScaleUpModeStruct records and a const getScaleUpModes returning
// m_scaleUpModes by reference. The setter replaces the whole list unchecked, and an empty vector
// clears it.
#define KJQ_TYPED_MODE_LIST(Name, Record, member)                          \
    void set##Name(const std::vector<Record>& modes) { member = modes; }   \
    const std::vector<Record>& get##Name() const { return member; }

    // These names overload the generic ModeStruct forms further down: one argument selects the
    // typed setter, while a list with a message selects the generic one.
    KJQ_TYPED_MODE_LIST(BarcodeComplementModes, veltrosan::BarcodeComplementModeStruct, m_complementModes)
    KJQ_TYPED_MODE_LIST(BarcodeColourModes, veltrosan::BarcodeColourModeStruct, m_colourModes)
    KJQ_TYPED_MODE_LIST(ColourConversionModes, veltrosan::VTLX_ColourConversionModeStruct, m_colourConversionModes)
    KJQ_TYPED_MODE_LIST(LocalizationModes, veltrosan::LocalizationModeStruct, m_localizationModes)
    KJQ_TYPED_MODE_LIST(DeformationResistingModes, veltrosan::DeformationResistingModeStruct,
                        m_deformationResistingModes)
    KJQ_TYPED_MODE_LIST(TextResultOrderModes, veltrosan::TextResultOrderModeStruct, m_textResultOrderModes)
    KJQ_TYPED_MODE_LIST(TextureDetectionModes, veltrosan::VTLX_TextureDetectionModeStruct, m_textureDetectionModes)
    KJQ_TYPED_MODE_LIST(ColourClusteringModes, ColourClusteringModeStruct, m_colourClusteringModes)
    KJQ_TYPED_MODE_LIST(BinarizationModes, veltrosan::VTLX_BinarizationModeStruct, m_binarizationModes)
    KJQ_TYPED_MODE_LIST(ImagePreprocessingModes, veltrosan::VTLX_GrayscaleEnhancementModeStruct,
                        m_imagePreprocessingModes)
    KJQ_TYPED_MODE_LIST(DPMCodeReadingModes, veltrosan::DPMCodeReadingModeStruct, m_dpmCodeReadingModes)
    KJQ_TYPED_MODE_LIST(RegionPredetectionModes, veltrosan::VTLX_RegionPredetectionModeStruct,
                        m_regionPredetectionModes)
    KJQ_TYPED_MODE_LIST(GrayscaleTransformationModes, veltrosan::VTLX_GrayscaleTransformationModeStruct,
                        m_grayscaleTransformationModes)
    KJQ_TYPED_MODE_LIST(AccompanyingTextRecognitionModes, AccompanyingTextRecognitionModeStruct,
                        m_accompanyingTextModes)
    KJQ_TYPED_MODE_LIST(ScaleUpModes, veltrosan::VTLX_ScaleUpModeStruct, m_scaleUpModes)
    KJQ_TYPED_MODE_LIST(DeblurModes, veltrosan::DeblurModeStruct, m_deblurModes)
#undef KJQ_TYPED_MODE_LIST

    void setIntermediateResultSavingMode(const IntermediateResultSavingModeStruct& mode) { m_savingMode = mode; }
    const IntermediateResultSavingModeStruct& getIntermediateResultSavingMode() const { return m_savingMode; }
    // Stores the record as given. This typed form is the way to set the mode, because the generic
    // one ends in -10051.
    void setTextAssistedCorrectionMode(const TextAssistedCorrectionModeStruct& mode) { m_textAssistedMode = mode; }
    const TextAssistedCorrectionModeStruct& getTextAssistedCorrectionMode() const { return m_textAssistedMode; }

    // Generic mode lists: 0 (localization 4, 5 or 6 when statistic marks,
    // postal codes or both are among the modes; DPM code reading 7 when
    // DPMCRM_GENERAL is), or -10033 with message and the list unchanged.
    int setBarcodeComplementModes(const std::vector<ModeStruct>& modes, std::string& message);
    // The typed setter of the same name skips the checks made here, so records from outside belong
    // in this form and records already built in code may use the other.
    int setTextResultOrderModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setDPMCodeReadingModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setGrayscaleTransformationModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setDeblurModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setTextureDetectionModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setBarcodeColourModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setColourConversionModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setScaleUpModes(const std::vector<ModeStruct>& modes, std::string& message);
    // A positive result still means that the list was stored. Testing for nonzero would treat 4, 5
    // or 6 as a failure, so test for a negative code; the same holds for the 7 of
    // setDPMCodeReadingModes.
    int setLocalizationModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setDeformationResistingModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setColourClusteringModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setAccompanyingTextRecognitionModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setRegionPredetectionModes(const std::vector<ModeStruct>& modes, std::string& message);
    // There is a single m_scratchModes for generic lists, so copy one list before asking for the
    // next. Two references held side by side do not give two lists.
    std::vector<ModeStruct>& getBarcodeComplementModes(int);
    std::vector<ModeStruct>& getTextResultOrderModes(int);
    std::vector<ModeStruct>& getDPMCodeReadingModes(int);
    std::vector<ModeStruct>& getGrayscaleTransformationModes(int);
    std::vector<ModeStruct>& getDeblurModes(int);
    std::vector<ModeStruct>& getTextureDetectionModes(int);
    std::vector<ModeStruct>& getBarcodeColourModes(int);
    std::vector<ModeStruct>& getColourConversionModes(int);
    std::vector<ModeStruct>& getScaleUpModes(int);
    std::vector<ModeStruct>& getLocalizationModes(int);
    std::vector<ModeStruct>& getDeformationResistingModes(int);
    std::vector<ModeStruct>& getColourClusteringModes(int);
    std::vector<ModeStruct>& getAccompanyingTextRecognitionModes(int);
    std::vector<ModeStruct>& getRegionPredetectionModes(int);

    // Modes 2 and 4 take the folder path (text 0, at most 479 bytes) and the
    // record-set size (int 1, not negative). The whole record is checked
    // before any of it is stored: -10033 with message changes nothing.
    int setIntermediateResultSavingMode(const ModeStruct& mode, std::string& message);
    // Returns a record built for the caller; changing it does not change the stored saving mode,
    // which needs a call to one of the setters.
    ModeStruct& getIntermediateResultSavingMode(int);

    // Lists without a generic form: -10051 with message, nothing stored.
    int setBinarizationModes(const std::vector<ModeStruct>& modes, std::string& message);
    // The code -10051 tells a caller that the setting has no generic form, while -10033 means that
    // a value was not accepted. Trying other values does not help here; the typed overload does
    // store.
    int setImagePreprocessingModes(const std::vector<ModeStruct>& modes, std::string& message);
    // The class has no field for text filter modes, nor for the PDF reading mode, so there is no
    // typed overload to fall back on for these two.
    int setTextFilterModes(const std::vector<ModeStruct>& modes, std::string& message);
    int setTextAssistedCorrectionMode(const ModeStruct& mode, std::string& message);
    int setPDFReadingMode(const ModeStruct& mode, std::string& message);
    // Always empty.
    std::vector<ModeStruct>& getBinarizationModes(int);
    // Stays empty even after the typed setter has stored modes; read those with the overload that
    // takes no argument.
    std::vector<ModeStruct>& getImagePreprocessingModes(int);
    std::vector<ModeStruct>& getTextFilterModes(int);
    // A new record.
    ModeStruct& getTextAssistedCorrectionMode(int);
    ModeStruct& getPDFReadingMode(int);

private:
    // Covers the fields of this class and not the base, so the reference count of the target is
    // not touched.
    void copyFrom(const CImageParameters& other);
    std::vector<ModeStruct>& emptyScratchModes();
    ModeStruct& resetScratchMode();

    std::string m_scratchText;
    // Shared by the three getters that return name lists; each of them overwrites or clears it.
    std::vector<std::string> m_scratchNames;
    ModeStruct m_scratchMode;
    std::vector<ModeStruct> m_scratchModes;
    std::string m_name;
    std::string m_description;
    // The one number without a starting value here. The default constructor and copyFrom set it,
    // and a further constructor would have to do so too, or it would read an indeterminate value.
    int m_barcodeFormat;
    int m_extendedBarcodeFormat = 0;
    // Zeroed at construction, so index reads are defined before anything has been stored.
    char m_allFormatBytes[kAllFormatByteCount] = {};
    int m_timeout = kDefaultTimeout;
    int m_pdfRasterDPI = kDefaultPDFRasterDPI;
    int m_maxAlgorithmThreadCount = kDefaultMaxAlgorithmThreadCount;
    int m_expectedBarcodeCount = 0;
    int m_scaleDownThreshold = kDefaultScaleDownThreshold;
    int m_returnBarcodeZoneClarity = 0;
    // Keeps the names apart from the active list, so the active one can be narrowed and the first
    // selection still be read.
    std::vector<std::string> m_originalFormatParametersNames;
    std::vector<std::string> m_formatParametersNames;
    std::vector<std::string> m_regionDefinitionNames;
    std::vector<CKJQRegionDefinition> m_regionDefinitions;
    // Order matters when two entries match, since the lookups stop at the first.
    std::vector<CFormatParameters> m_formatParameters;
    std::vector<int> m_pages;
    veltrosan::TerminatePhase m_terminatePhase = veltrosan::TP_BARCODE_RECOGNIZED;
    std::vector<veltrosan::BarcodeComplementModeStruct> m_complementModes;
    std::vector<veltrosan::BarcodeColourModeStruct> m_colourModes;
    std::vector<veltrosan::VTLX_ColourConversionModeStruct> m_colourConversionModes;
    // Changes through the int setter and by copying; the name forms neither store nor report it.
    int m_intermediateResultTypes = 0;
    std::vector<veltrosan::LocalizationModeStruct> m_localizationModes;
    std::vector<veltrosan::DeformationResistingModeStruct> m_deformationResistingModes;
    veltrosan::ResultCoordinateType m_resultCoordinateType = veltrosan::RCT_PIXEL;
    TextAssistedCorrectionModeStruct m_textAssistedMode;
    IntermediateResultSavingModeStruct m_savingMode;
    std::vector<veltrosan::TextResultOrderModeStruct> m_textResultOrderModes;
    std::vector<veltrosan::VTLX_TextureDetectionModeStruct> m_textureDetectionModes;
    std::vector<ColourClusteringModeStruct> m_colourClusteringModes;
    // Filled by the typed setter or by copying, as is the preprocessing list below; their generic
    // getters do not show the content.
    std::vector<veltrosan::VTLX_BinarizationModeStruct> m_binarizationModes;
    std::vector<veltrosan::VTLX_GrayscaleEnhancementModeStruct> m_imagePreprocessingModes;
    std::vector<veltrosan::DPMCodeReadingModeStruct> m_dpmCodeReadingModes;
    std::vector<veltrosan::VTLX_RegionPredetectionModeStruct> m_regionPredetectionModes;
    std::vector<veltrosan::VTLX_GrayscaleTransformationModeStruct> m_grayscaleTransformationModes;
    std::vector<AccompanyingTextRecognitionModeStruct> m_accompanyingTextModes;
    std::vector<veltrosan::VTLX_ScaleUpModeStruct> m_scaleUpModes;
    std::vector<veltrosan::DeblurModeStruct> m_deblurModes;
    std::string m_version;
    std::string m_reserved;
    int m_xScale = 0;
    int m_yScale = 0;
    bool m_isScanWholeImage = false;
    // Independent of m_maxAlgorithmThreadCount, which starts at 4: neither setter adjusts the
    // other count.
    int m_decodingThreadCount = 0;
    bool m_enableMultiThreadDecoding = false;
    bool m_useSmooth = false;
    bool m_useZoom = false;
    bool m_useMorph = false;
    bool m_useLocalization = false;
    bool m_useScanWholeImage = false;
    int m_oneDMaxScanLines = 0;
    // Travels with copies, so a fresh clone does not start as unmodified unless its source was;
    // reset it with the setter where that matters.
    bool m_imageParameterModified = false;
    int m_frameCount = 0;
};
