/*
 * Holds the outcome of reading one symbol: text, bytes, points and format, plus a details record
 * for each family of symbologies. A reader constructs it and further values are added through
 * setters, which store them without checks; the setResultDetails overloads are the exception, as
 * they compare formats first. The format is the key to the details, since getResultDetails selects
 * by it. A result may instead carry partial decode information, which GetIsOnlyDecodeInfo reports
 * and which the two template getters hand back in its real type.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BarcodeDetails.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ResultPoint.h"

namespace zxing {

// Declared here just to serve as default template arguments below. Code that calls those getters
// must include the full definition, because static_cast from the object base needs a complete
// type.
class PDF417DecodeInfo;
class DataMatrixDecodeInfo;

// Guard-pattern data of a linear code's reading.
struct OneDResultDetails {
    // A default-constructed record has these values until a reader writes its own, so a caller can
    // receive them unchanged from getResultDetails.
    std::uint8_t startCharacter = 10;
    std::uint8_t stopCharacter = 10;
    float startPatternRange[2] = {-1.0f, -1.0f};
    float middlePatternRange[2] = {-1.0f, -1.0f};
    float endPatternRange[2] = {-1.0f, -1.0f};
    std::vector<std::vector<int>> values;
    int firstBarIndex = -1;
    int lastBarIndex = -1;  // 0 or more for a result of one-dimensional deblurring
    // Bit c: a deblurred EAN/UPC digit that the row decoder guessed and
    // only the check digit vouches for.
    std::uint32_t guessedDigits = 0;
};

// The common result of every symbology, built by a format reader. Every
// read makes one and the zone drops it: blocks are kept per thread.
class Result : public veltrosan::VTObjectBase, public veltrosan::ThreadKeptAllocation<Result, 16, 8> {
public:
    using Points = std::vector<veltrosan::VTRef<ResultPoint>>;
    using Bytes = veltrosan::VTArrayRef<std::uint8_t>;

    // Leaves width, height and angle at 0; use the longer form or the setters when they are known.
    Result(const std::string& text, Bytes rawBytes, Bytes fullBytes, const Points& points,
           veltrosan::kjq::ALGBarcodeFormat format, int moduleSize);
    Result(const std::string& text, Bytes rawBytes, Bytes fullBytes, const Points& points,
           veltrosan::kjq::ALGBarcodeFormat format, int moduleSize, int width, int height, int angle);
    // Results that carry only partial decode information for a later
    // deblurring attempt. The information objects are kept as their object
    // base so this header need not know the PDF417 and DataMatrix types.
    Result(veltrosan::VTRef<veltrosan::VTObjectBase> pdf417DecodeInfo, int ecLevel);
    // Told apart from the constructor above solely by the absent ecLevel: one argument stores the
    // object as DataMatrix information, two store it as PDF417 information. The keyword explicit
    // stops a bare object reference from turning into a Result by itself.
    explicit Result(veltrosan::VTRef<veltrosan::VTObjectBase> dataMatrixDecodeInfo);
    ~Result() override = default;

    const std::string& getText() const { return m_text; }
    void setText(const std::string& value) { m_text = value; }
    const std::string& getAccompanyText() const { return m_accompanyText; }
    void setAccompanyText(const std::string& value) { m_accompanyText = value; }
    Bytes getRawBytes() const { return m_rawBytes; }
    void setRawBytes(Bytes value) { m_rawBytes = value; }
    Bytes getFullBytes() const { return m_fullBytes; }
    // Gives out the list itself, so callers can add or remove points. Whether it is empty decides
    // if setResultPoints appends corners or overwrites them.
    Points& getResultPoints() { return m_points; }
    const Points& getResultPoints() const { return m_points; }
    // The four corners: appended when the result has no points, else
    // written into its first four.
    void setResultPoints(const veltrosan::VTPoint_<int> corners[4]);
    veltrosan::kjq::ALGBarcodeFormat getBarcodeFormat() const { return m_format; }
    // Changes which record getResultDetails returns, but moves no data. After a switch from QR to
    // Aztec the QR record is still stored, and the Aztec one has whatever it held before.
    void setBarcodeFormat(veltrosan::kjq::ALGBarcodeFormat value) { m_format = value; }

    int getModuleSize() const { return m_moduleSize; }
    void setModuleSize(int value) { m_moduleSize = value; }
    int getWidth() const { return m_width; }
    void setWidth(int value) { m_width = value; }
    int getHeight() const { return m_height; }
    void setHeight(int value) { m_height = value; }
    int getAngle() const { return m_angle; }
    void setAngle(int value) { m_angle = value; }

    const std::string& getAnnotation() const { return m_annotation; }
    void setAnnotation(const std::string& value) { m_annotation = value; }
    const std::string& getLocalizationMethod() const { return m_localizationMethod; }
    void setLocalizationMethod(const std::string& value) { m_localizationMethod = value; }

    bool getIsUnrecognized() const { return m_isUnrecognized; }
    void setIsUnrecognized(bool value) { m_isUnrecognized = value; }
    // There is no setter: the flag is fixed at construction and is true just for the two partial
    // forms. It is separate from the unrecognized flag, which can be changed later.
    bool GetIsOnlyDecodeInfo() const { return m_isOnlyDecodeInfo; }
    int getConfScore() const { return m_confScore; }
    void setConfScore(int value) { m_confScore = value; }
    int getVote() const { return m_vote; }
    // Votes can only be added one at a time; the class offers no way to reset them.
    void addOneVote() { ++m_vote; }
    int getOneDRowNum() const { return m_oneDRowNum; }
    void setOneDRowNum(int value) { m_oneDRowNum = value; }
    bool getOndDReverse() const { return m_oneDReverse; }
    void setOneDReverse(bool value) { m_oneDReverse = value; }
    bool getIsCompositeCode() const { return m_isCompositeCode; }
    void setIsCompositeCode(bool value) { m_isCompositeCode = value; }
    bool getExistQuitZone() const { return m_existQuietZone; }
    void setExistQuitZone(bool value) { m_existQuietZone = value; }
    int getEcLevel() const { return m_ecLevel; }
    void setEcLevel(int value) { m_ecLevel = value; }
    int getResultPriority() const { return m_resultPriority; }
    void setResultPriority(int value) { m_resultPriority = value; }
    bool isBWDiffOverflow() const { return m_bwDiffOverflow; }
    void setIsBWDiffOverflow(bool value) { m_bwDiffOverflow = value; }
    int getEdgeContrastTotal() const { return m_edgeContrastTotal; }
    void setEdgeContrastTotal(int value) { m_edgeContrastTotal = value; }

    const std::vector<veltrosan::VTRef<Result>>& getCandidateResults() const { return m_candidates; }
    void setCandidateResults(const std::vector<veltrosan::VTRef<Result>>& value) { m_candidates = value; }

    // The cast is unchecked, so T must be the type, or a base of the type, of the object given to
    // the constructor. A null pointer passes through as null, so test the outcome before using it.
    template <typename T = PDF417DecodeInfo>
    veltrosan::VTRef<T> GetPDF417DecodeInfo() const
    {
        return veltrosan::VTRef<T>(static_cast<T*>(m_pdf417DecodeInfo.get()));
    }
    // Follows the same rules as the PDF417 getter, but reads the object stored by the one-argument
    // constructor.
    template <typename T = DataMatrixDecodeInfo>
    veltrosan::VTRef<T> GetDataMatrixInfo() const
    {
        return veltrosan::VTRef<T>(static_cast<T*>(m_dataMatrixDecodeInfo.get()));
    }

    veltrosan::VTRef<BitMatrix> getSamplingResult() const { return m_samplingResult; }
    void setSamplingResult(veltrosan::VTRef<BitMatrix> grid) { m_samplingResult = grid; }

    // The mutable form is the way to fill the widths, as there is no setter for them.
    std::vector<int>& getOneDElementWidths() { return m_oneDElementWidths; }
    const std::vector<int>& getOneDElementWidths() const { return m_oneDElementWidths; }
    bool getMatchChecked() const { return m_matchChecked; }
    void setMatchChecked(bool value) { m_matchChecked = value; }
    int getAttemptIndex() const { return m_attemptIndex; }
    void setAttemptIndex(int value) { m_attemptIndex = value; }
    bool getIsDPM() const { return m_isDPM; }
    void setIsDPM(bool value) { m_isDPM = value; }
    bool getIsMirrored() const { return m_isMirrored; }
    void setIsMirrored(bool value) { m_isMirrored = value; }
    // The result's place among the results of one decoding, kept for
    // linear codes.
    int getPackIndex() const { return m_packIndex; }
    void setPackIndex(int value) { m_packIndex = value; }
    // A new result starts at 1, not at 0.
    int getDuplicateCount() const { return m_duplicateCount; }
    void setDuplicateCount(int value) { m_duplicateCount = value; }

    // Copies the record only when the format is the record's own.
    void setResultDetails(veltrosan::kjq::ALGBarcodeFormat format, const veltrosan::kjq::CQRCodeDetails& details);
    void setResultDetails(veltrosan::kjq::ALGBarcodeFormat format, const veltrosan::kjq::CPDF417Details& details);
    void setResultDetails(veltrosan::kjq::ALGBarcodeFormat format, const veltrosan::kjq::CDataMatrixDetails& details);
    void setResultDetails(veltrosan::kjq::ALGBarcodeFormat format, const veltrosan::kjq::CAztecDetails& details);
    // The details record of the result's own format, null when it has none:
    // a CQRCodeDetails, CPDF417Details, CDataMatrixDetails, CAztecDetails or
    // OneDResultDetails.
    void* getResultDetails();

    // These typed getters do not look at the format. For a result of another symbology they return
    // a record that may still have its defaults, so check getBarcodeFormat first or go through
    // getResultDetails.
    const veltrosan::kjq::CQRCodeDetails& getQRCodeDetails() const { return m_qrDetails; }
    const veltrosan::kjq::CPDF417Details& getPDF417Details() const { return m_pdf417Details; }
    const veltrosan::kjq::CDataMatrixDetails& getDataMatrixDetails() const { return m_dataMatrixDetails; }
    const veltrosan::kjq::CAztecDetails& getAztecDetails() const { return m_aztecDetails; }
    // Linear details have no setResultDetails overload; they are written through this reference,
    // with no format check.
    OneDResultDetails& getOneDDetails() { return m_oneDDetails; }
    const OneDResultDetails& getOneDDetails() const { return m_oneDDetails; }

private:
    // Members are initialized in the order declared here, whatever order a constructor lists them
    // in. Keep the lists in Result.cpp in step when moving a member.
    std::string m_text;
    std::string m_accompanyText;
    Bytes m_rawBytes;
    Bytes m_fullBytes;
    Points m_points;
    // Stays 0 in results with partial information. No format bit is then set, so the linear test
    // in getResultDetails fails.
    veltrosan::kjq::ALGBarcodeFormat m_format = 0;
    int m_moduleSize = 0;
    int m_width = 0;
    int m_height = 0;
    int m_angle = 0;
    std::string m_annotation;
    std::string m_localizationMethod;
    bool m_isUnrecognized = false;
    // Full readings begin at 100; both partial constructors override this with 0.
    int m_confScore = 100;
    int m_vote = 0;
    // Remains -1 until a row number is set.
    int m_oneDRowNum = -1;
    bool m_oneDReverse = false;
    bool m_isCompositeCode = false;
    // Starts as true, so code that finds no quiet zone has to clear it explicitly.
    bool m_existQuietZone = true;
    std::vector<veltrosan::VTRef<Result>> m_candidates;
    // At most one of these two is given by a constructor, and neither has a setter.
    veltrosan::VTRef<veltrosan::VTObjectBase> m_pdf417DecodeInfo;
    veltrosan::VTRef<veltrosan::VTObjectBase> m_dataMatrixDecodeInfo;
    bool m_isOnlyDecodeInfo = false;
    // Just the PDF417 partial constructor takes a level; otherwise it is -1 until setEcLevel is
    // called.
    int m_ecLevel = -1;
    int m_resultPriority = 0;
    bool m_bwDiffOverflow = false;
    int m_edgeContrastTotal = 0;
    veltrosan::VTRef<BitMatrix> m_samplingResult;
    std::vector<int> m_oneDElementWidths;
    bool m_matchChecked = false;
    int m_attemptIndex = 0;
    bool m_isDPM = false;
    bool m_isMirrored = false;
    int m_duplicateCount = 1;
    // Is -1 until a place has been assigned, as 0 is a valid place.
    int m_packIndex = -1;
    // All five records are stored by value in every result, so their addresses stay fixed for its
    // lifetime and changing the format needs no allocation.
    veltrosan::kjq::CQRCodeDetails m_qrDetails;
    veltrosan::kjq::CPDF417Details m_pdf417Details;
    veltrosan::kjq::CDataMatrixDetails m_dataMatrixDetails;
    veltrosan::kjq::CAztecDetails m_aztecDetails;
    OneDResultDetails m_oneDDetails;
};

}  // namespace zxing
