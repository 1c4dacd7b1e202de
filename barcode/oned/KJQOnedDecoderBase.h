#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/DataBarInfo.h"
#include "oned/DeblurResultBar.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/FormatWidthsMemo.h"
#include "oned/GreyRowsAlongBinary.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQOnedDecoderRecords.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/OneDIntermediateResultInfo.h"
#include "oned/OnedUnit.h"
#include "oned/PatternTable.h"
#include "oned/RowNumberOrder.h"
#include "oned/RowRunBoundsMemo.h"
#include "oned/WidthHistogram.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"
#include "twod/pdf417/DecodeUnitSettings.h"

namespace veltrosan {
class KJQ_BarcodeFormatSpecification;
namespace kjq {

class KJQ_CodeArea;
class KJQIFragmentDecoder;
struct DeblurResultBar;
struct StepThreadObjects;
struct VotingLists;

// Unit records a decoder's pool holds before it grows; the zone decodes of
// the linear benchmarks take up to some 360.
constexpr std::size_t kOnedUnitPoolReserve = 512;

// The multi-row decoder of one located linear zone: it lays probe rows over
// the zone's binary image (bars 255), keeps the pool of decoded units and the
// result's unit list, and hands the finished units to the symbology's
// fragment decoder. The virtual operations keep their slot order.
class KJQOnedDecoderBase : public VTObjectBase {
public:
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;
    using SpecificationList = std::vector<KJQ_BarcodeFormatSpecification*>;

    KJQOnedDecoderBase(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params,
                       const DecodeUnitSettings* settings);
    KJQOnedDecoderBase(VTContourImg* contour, const CImageParameters* params, const DecodeUnitSettings* settings);
    ~KJQOnedDecoderBase() override;

    virtual bool IsConnected(int, int) { return false; }
    virtual bool ExtendSingleRowOutside(VTRef<KJQOnedRowDecoder>&, SeekUnitStartPt&, SeekUnitStartPt&, int*)
    {
        return false;
    }
    // One line given as segments, read with one format: the result with its
    // guard fractions and line info (first and last segment), or empty.
    // rowNo: callers pass the line's length; the row ends at rowNo - 1 and
    // the result records it. deblurLevel: one module in the segments' unit
    // when the line comes with deblurred bars.
    virtual VTRef<zxing::Result> DecodeSingleLine(std::vector<SegmentInfo>& segments,
                                                  const std::vector<DeblurResultBar>& bars, bool reversed, int rowNo,
                                                  std::uint64_t format, oneDIntermediateResultInfo& info,
                                                  bool deblurMatching, int deblurLevel);
    // True when the line decodes completely for the format (forward, no bars).
    virtual bool JugdeSingleLine(std::vector<SegmentInfo>& segments, int rowNo, std::uint64_t format,
                                 bool deblurMatching, int deblurLevel);
    // The module row of the element widths (bar first).
    virtual VTRef<zxing::BitMatrix> GetBitMatrix(const std::vector<int>& widths);
    // Records the decode rows as one group of the DataBar record; true when
    // the grouping beat the best so far.
    virtual bool UpdateGroupRowsInfo(bool reversed);
    virtual VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag);
    virtual VTRef<zxing::Result> DecodeInnerForFastLocation(bool reverse, int*);
    // The units placed at the start and the stop guards, -1 for none.
    virtual std::array<int, 2> DealStartAndEnd(int which);
    // Corners of the decoded code in the code-area image: top-left,
    // top-right, bottom-right, bottom-left (turned by two when reversed).
    virtual bool FindBarcodeBound(VTPoint_<int>* corners, int minSegments, bool reversed, bool composite);
    virtual int GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row);
    virtual bool GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode);
    virtual bool GetUnitByLessRows() { return false; }
    // Appends the finder patterns among the listed result units, as the
    // rows' units place them across the code, to the group record.
    virtual bool GetFinderPatternInfo(std::vector<int>& unitIndexes, std::vector<VTRef<KJQOnedRowDecoder>>& rows,
                                      DataBarGroupInfo& group);
    virtual bool IsDecodeComplete();
    virtual bool IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position, int& reached,
                                  int count);
    virtual void ResetAllDecodeInfo(bool keepModuleSizes);

    // Width vectors (bar first, pixels) of scan lines with their end points:
    // the symbologies of formats in turn (formatFilter ~0 for all), or one
    // format in one direction (best: element count and format of the fullest
    // reading, raised over calls).
    VTRef<zxing::Result> DecodeVectorData(std::vector<std::vector<int>>& widthVectors,
                                          const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds,
                                          unsigned long long formats, unsigned long long formatFilter);
    VTRef<zxing::Result> DecodeVectorDataByFormat(std::vector<std::vector<int>>& widthVectors,
                                                  const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds,
                                                  unsigned long long format, bool reverse, int* best);
    // Whether the image shows no bar of at least bar pixels within reach
    // pixels past the scan line of a width-vector row, beyond the row's start
    // or its stop; true when there is no image or no line to look at.
    bool QuietPastVectorLine(const KJQOnedRowDecoder& row, bool pastStart, int reach, int bar) const;

    // Decode driver. passModes: two entries, 0 forward, 1 reversed, 2+ skipped.
    VTRef<zxing::Result> Decode(CImageParameters* params, int* passModes, float probeRowRatio);
    bool GiveUpDecode() const;
    VTMatrix* GetCodeAreaBinImage() const;

    // Rows and the unit pool.
    void CreateDecodeRows(bool reverse, int maxRows);
    VTRef<KJQOnedRowDecoder> CreateRowDecoder(int rowNo, bool reverse);
    // The runs the row CreateRowDecoder makes on rowNo is cut into, counted
    // without making it.
    int CountRowDecoderRuns(int rowNo, bool reverse);
    VTRef<KJQOnedRowDecoder> CreateRowDecoder(const std::vector<int>& widths, bool reverse);
    VTRef<KJQOnedRowDecoder> CreateRowDecoderForDeblur(int length, std::vector<SegmentInfo>& segments);
    // False for a short ITF, Code 11 or Industrial 2 of 5 read that no row
    // cuts into its elements, or whose rows that do all fail to show its
    // narrow and wide elements as two widths (not Code 11) and, with onGrey
    // and the grey image at hand, as two grey strengths.
    bool ShortReadShownByRows(const std::string& text, const std::vector<int>& widths, bool onGrey) const;
    // The runs first..last of row that hold a read of count elements.
    bool ReadRunsOfRow(const KJQOnedRowDecoder& row, std::size_t count, int& first, int& last) const;
    // The runs of the binary image along the line of params into runs: a
    // row inside the image is cut directly, any other line by one probe
    // line relaid for every row (its buffers allocated once per decoder).
    // True when the runs were cut directly and normalised over span, which
    // 0 asks for none.
    bool ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, std::vector<SegmentInfo>& runs,
                      int span = 0);
    // The pixels of a plain probe line (no neighbours looked at, every run
    // kept) along one image row inside the image: its leftmost pixel and its
    // length; left null for any other line.
    struct PlainRow {
        const unsigned char* left = nullptr;
        int n = 0;
    };
    static PlainRow PlainRowOf(const VT_BinaryImageProbeLine::ParameterObject& params);
    // ProbeRowRuns with the PlainRowOf params at hand.
    bool ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain,
                      std::vector<SegmentInfo>& runs, int span);
    // EAN/UPC, add-on and ITF rows cut from the binary image are measured
    // again on the grey image it was thresholded from when the attempt asks
    // for it (DecodeUnitSettings::rowsOnGray; MeasureRowRunsOnGrey).
    bool MeasuresRowsOnGrey() const;
    void MeasureRowRunsOnGrey(std::vector<SegmentInfo>& runs);
    // The number of those runs.
    int CountRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params);
    // The normalised runs a row decoder kept of an image row of the same
    // pixels as the line of params, cut from and to the same columns: the
    // last row cut or the one before it; null otherwise.
    const RowRunBoundsMemo::NormalisedRuns* RepeatedImageRow(const VT_BinaryImageProbeLine::ParameterObject& params,
                                                             const PlainRow& plain) const;
    // The runs of a repeated row not held (RepeatedImageRow), cut again from
    // the bounds kept with its pixels; not normalised.
    void CutRepeatedImageRow(const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain,
                             const RowRunBoundsMemo::NormalisedRuns& repeated, std::vector<SegmentInfo>& runs) const;
    // The held runs of a repeated keeping (RepeatedImageRow) as those of
    // image row y, written over runs.
    static void CopyHeldRuns(const RowRunBoundsMemo::NormalisedRuns& repeated, int y, std::vector<SegmentInfo>& runs);
    // Holds runs, normalised, as those of the repeated keeping they were cut
    // again for (CutRepeatedImageRow).
    void HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated, const std::vector<SegmentInfo>& runs);
    // Holds the runs of a repeated keeping still left with their row: they
    // are copied once the rows are made (HoldMadeRows).
    void HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated);
    // Keeps a row decoder's runs normalised over span for the rows after it;
    // called right after ProbeRowRuns cut them with the same params. Runs
    // measured again on grey are held (measured); plain ones are cut again
    // when repeated, unless they are still left with their row. Returns the
    // keeping's serial, 0 when nothing was kept.
    unsigned KeepNormalisedRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, int span,
                                   const std::vector<SegmentInfo>& runs, bool measured);
    static void RowToSegments(const std::vector<int>& widths, std::vector<SegmentInfo>& segments, int& position);
    int GetRowByRowNo(int rowNo) const;
    // Hands out the next pool record; refer to it by index once another may be
    // taken. blank: set when the record is new, false for one handed out
    // before and reset by FreeOnedUnit (which keeps its candidates).
    OnedUnit* GetFirstFreeOnedUnit(int& index, bool* blank = nullptr);
    // Adds a blank record to a full pool: the reserve first, then twice
    // the room.
    void AddUnitGrowingPool();
    bool FreeOnedUnit();
    // Takes the next record as a copy of unit (not a record of the pool) and
    // returns its index: one write instead of a blank one and the copy.
    int AddOnedUnit(const OnedUnit& unit);
    // The same for a copy of pool record from, which may be any record.
    int AddOnedUnit(int from);
    // AddOnedUnit(k) for k = from..end-1 in turn, records handed out before;
    // in one pass of copies where the pool has room for them all.
    void AddOnedUnits(int from, int end);
    void ResetAllUnitInfoAtGivenCrticalPt(SeekUnitStartPt& seekPt);
    void ResetAllLastExtendUnitInfoAtGivenCriticalPt(SeekUnitStartPt& seekPt);

    // Symbology selection and format settings.
    KJQIFragmentDecoder* GetFragmentDecoder(unsigned long long force);
    PatternTable* GetCurrentPatternTable(bool second, int charType, int side);
    KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecification() const;
    KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecificationByFormat(unsigned long long format) const;
    void CalQuietAreaFactor(unsigned long long format);
    void SetBarcodeFormat(unsigned long long format);
    void SetNonStandardBarcodeInfo(DecodeFragmentInfo& info) const;

    // Result assembly and scoring.
    bool IsValidDecodeResult();
    void ParseDecodeUnitsToChar(int codeSet, bool flag);
    bool GetFinalResult(std::string& text, std::string& secondText, std::vector<int>& widths,
                        const std::vector<DeblurResultBar>& deblurBars, bool flag, int& score, bool& isComposite,
                        bool checkWithBars, const std::vector<SegmentInfo>* barSegments);
    void GetAmbiguousIndexValuesInfo(int& maxCandidates, std::vector<AmbiguousIndexValuesInfo>& infos);
    bool TryAmbiguousIndexDecode(std::vector<AmbiguousIndexValuesInfo>& infos, std::string& text,
                                 std::string& secondText, std::vector<int>& widths,
                                 const std::vector<DeblurResultBar>& deblurBars, bool flag, int maxCandidates,
                                 int& score, bool& isComposite, bool checkWithBars,
                                 const std::vector<SegmentInfo>* barSegments);
    static void GetRawBytes(const std::string& text, VTArrayRef<unsigned char>& bytes);
    // Not used by the decode: the pool pointers of the result list, the
    // EAN/UPC text check and the text with its guard characters as bytes.
    void FillDecodeResultUnits();
    bool ResultCheckSuccess(const std::string& text) const;
    void GetFullBytes(const std::string& text, VTArrayRef<unsigned char>& bytes) const;
    // Confidence 0..100 of the result list: its lowest unit score times
    // factor (0 or less: by the unit count, 1.0 for 4 units and 0.05 more
    // a unit up to 2.0), times the code's share of the image width (at most 1).
    int ScoreFinalResult(float factor = 0.0f) const;
    int GetResultAngle(bool reverse) const;

    // Bounds of a decoded code.
    void FindDatabarBound(VTPoint_<int>* corners, bool reversed);
    // The width-vector form: the vector code area's long edges cut to the
    // code and pushed outward while probes along them resemble the code.
    void FindVectorBarcodeBound(VTPoint_<int>* corners, bool reversed);
    int ExtendBoundOutside(int fromRow, int toRow, int direction, int expectedSegments, bool reversed);
    static void ExpandCodeAreaForText(KJQ_CodeArea& area, const VTMatrix* image);

    // Module-size statistics and non-standard symbol settings.
    void StatisticModuleSizeForSingleSegmentSet(const std::vector<int>& widths, float& size, bool useLowerBound,
                                                int percent, bool fromTop, float minWidth, bool updateHint);
    bool JudgeIfTwoSegmentSetHasUniformModuleSize(const std::vector<int>& a, const std::vector<int>& b, float& sizeA,
                                                  float& sizeB, bool updateHint, bool useLowerBound);
    bool StatisticWideAndNarrowPeekLength(const std::vector<int>& widths, float& narrow, float& wide,
                                          bool updateHint);
    // The same over widths counted by value.
    void StatisticModuleSizeForSingleSegmentSet(const WidthHistogram& widths, float& size, bool useLowerBound,
                                                int percent, bool fromTop, float minWidth, bool updateHint);
    bool JudgeIfTwoSegmentSetHasUniformModuleSize(const WidthHistogram& a, const WidthHistogram& b, float& sizeA,
                                                  float& sizeB, bool updateHint, bool useLowerBound);
    bool StatisticWideAndNarrowPeekLength(const WidthHistogram& widths, float& narrow, float& wide,
                                          bool updateHint);
    // rowsAsMade: the probe rows' runs are as CreateDecodeRows made them.
    void StatisticOnedModuleSize(bool byColour, int* status, bool checkOneModuleBars, int* oneModuleResult,
                                 bool quick, bool rowsAsMade = false);
    float GetAverModuleSize(int selector, int) const;
    float GetPatternMatchModuleSize(bool normalised, int selector, int);
    bool IsBlackWhiteModuleSizeDiff() const { return (mModuleSizeStatus & 1) != 0; }
    void GetAmendedVal();
    void* GetBlackWhiteAmendedVal(bool normalised);
    float StatisticBlackWhiteVarNormalized();
    int CalcModuleSize(int unitStatus) const;
    void AdjustFinalScoreByModuleSize(int& score, const std::vector<int>& moduleCounts);
    bool SetNonStandardBarcodeInfo();
    bool SetNonStandardModuleDeviation();
    void StatisticOnedLengthInfo();

    // Probe rows and their start and stop points.
    void CalcAllProbeLineRowNo();
    void StatisticProbeLineStartEndPattern(bool reversed, bool skipPoints);
    bool FindStartAndEndPoint(VTRef<KJQOnedRowDecoder>& row, VTPoint_<int>& start, VTPoint_<int>& stop,
                              bool reversed);
    // The row's start and stop search with this decoder's fragment decoder
    // and no deblurred bars.
    void SeekRowStartEndPattern(KJQOnedRowDecoder& row);
    void SupplementRowStartEndPatternByNeighbourRow(bool reversed);
    // The nearest row by number past rowNo with the side known, or null: a
    // row of mRowsByRowNo, which holds it; the callers look at it and let
    // it be before the list changes.
    KJQOnedRowDecoder* SeekNeighbourNormalizedRefRow(int rowNo, bool upward, int side);
    // Both neighbours SeekNeighbourNormalizedRefRow gives, the row looked up once.
    std::pair<KJQOnedRowDecoder*, KJQOnedRowDecoder*> SeekNeighbourNormalizedRefRows(int rowNo, int side);
    // True when the straight line from a to b runs inside one bar.
    bool IsSameBar(const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient) const;
    // The image IsSameBar walks, null when there is none; IsSameBarOn walks
    // a given one, for callers that ask of many lines.
    const cv::Mat* BarImage() const;
    static bool IsSameBarOn(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient);
    void ChangeAlignedRowInfo(int refUnitIdx, const OnedAlignedPtInfo& aligned, int mode);
    void ChangeAlignedRowsInfo(int refUnitIdx, const OnedAlignedPtInfo* points, std::size_t count, int mode);
    void AdjustAllDecodeRowsOrder();

    // Alignment of start and stop patterns across rows (side 0 start, 1 stop).
    void AlignProbeRowsStartEndPatten(bool reversed);
    void AlginRowsStartEndPattern(int side, bool reversed);
    bool AlignRowsByPeakPos(int side, bool reversed, std::vector<std::vector<RowAlignmentInfo>>& groups);
    // Appends the probe rows whose side point lies at x, in row order (rows
    // of one number in probe order); ConfirmPeakPosIsSameBar takes them so.
    void FindRowsInPeak(std::vector<RowAlignmentInfo>& rows, int x, int side);
    bool ConfirmPeakPosIsSameBar(std::vector<RowAlignmentInfo>& rows, int side, bool reversed,
                                 std::vector<std::vector<RowAlignmentInfo>>& groups);
    bool AlignRowsNormalizedPosBySimilarity(int side, bool reversed,
                                            std::vector<std::vector<RowAlignmentInfo>>& groups);
    int SeekUnitAlignedRow(std::vector<VTRef<KJQOnedRowDecoder>>& rows, int from, int unitPos, int step,
                           bool reversed, std::vector<RowAlignmentInfo>& group, std::vector<char>& visited);
    bool ValidRowsStartEndPattern(std::vector<RowAlignmentInfo>& best, int side,
                                  std::vector<RowAlignmentInfo>& other, bool reversed);
    bool isSameBarWithLight(std::vector<RowAlignmentInfo>& best, std::vector<RowAlignmentInfo>& other, int side);
    void AdjustOtherRowsNormalizedPosByAlignedRows(std::vector<RowAlignmentInfo>& group, int side, bool reversed);
    bool NeedReAdjustRowNormalizedPos(const KJQOnedRowDecoder* first, const KJQOnedRowDecoder* second,
                                      VTRef<KJQOnedRowDecoder>& row, int side, VTPoint_<int>& point, int& distance,
                                      int nearLimit, int farLimit);

    // Row bookkeeping and the row groups of stacked symbols.
    bool AddOneMoreRow(bool flag = false);
    int CalDatabarExpandedScore(const std::vector<int>& unitIndexes, int expected) const;
    using RowGroups = std::vector<std::vector<VTRef<KJQOnedRowDecoder>>>;
    // Scores a split of rows into symbol rows (by the rows' finders, or by
    // segment likeness, which also makes the split) and, when it beats the
    // best so far, records where each group lies across the code's height.
    bool UpdateGroupRowsInfoInner(RowGroups& groups, bool bySegments);
    int JudgeSimilarityBySegment(RowGroups& groups);
    int CalGroupRowsScore(const RowGroups& groups) const;
    // Mirrors a group record for a read from the other side.
    static void ReverseGroupInfo(DataBarGroupInfo& group);

    // Aligned unit voting and insertion into the result.
    // Normalised start and end of a row's unit.
    std::pair<int, int> NormalisedRange(int rowIndex, int unitIdx) const;
    // One average module in normalised units.
    int NormalisedModule() const;
    int UnitTolerance(const OnedUnit& unit, bool forInsertion) const;
    int UnitTolerance(int status, int startIdx, int endIdx, bool forInsertion) const;
    // UnitTolerance at an average module size the caller already has.
    int UnitToleranceAtModule(int status, int startIdx, int endIdx, bool forInsertion, float module) const;
    // The units of the given status of those rows that line up with one
    // another, as (row, unit) pairs; empty when no two do.
    void AlignSpecialUnit(const std::vector<int>& rowIndexes, int status, std::vector<OnedAlignedPtInfo>& points);
    int GetUnitByAlignedCriticalPt(SeekUnitStartPt& seek, std::vector<OnedAlignedPtInfo>& points);
    // The same in lists the caller keeps over its votes.
    int GetUnitByAlignedCriticalPt(SeekUnitStartPt& seek, std::vector<OnedAlignedPtInfo>& points,
                                   VotingLists& lists);
    bool AddCriticalPtToDecodeResult(std::vector<int>& unitIndexes);
    // The same at an average module size the caller already has: placing
    // the units changes no module statistics.
    bool AddCriticalPtToDecodeResultAtModule(std::vector<int>& unitIndexes, float module);
    bool InsertOnedUnitToDecodeResult(int unitIdx, std::vector<int>& replaced, int tolerance);
    bool NeedToExtendLowScoreUnit();
    // DataBar: votes the rows' characters beyond the two frontiers (through
    // ExtendSingleRowOutside, out[0] for a and out[1] for b) into
    // mOutsideExtendUnits; true when either was found.
    bool ExtendDatabarUnit(SeekUnitStartPt& a, SeekUnitStartPt& b);

    // Repair of bars broken by small holes.
    bool JudgeIfSmallHoleImage();
    void MorphologySmallHoleImage(bool reversed, int rowLimit);

    KJQIFragmentDecoder* mFragmentDecoder = nullptr;
    std::vector<VTRef<KJQOnedRowDecoder>> mProbeRows;
    float mProbeRowRatio = 1.0f;
    float mScoreFactor = 1.0f;
    bool mIgnoreStartStop = false;
    std::vector<OnedUnit*> mDecodeResultUnits;
    const SpecificationList* mFormatSpecifications = nullptr;
    VTContourImg* mContourImg = nullptr;
    VTRef<VTMatrix> mBinImage;
    std::uint64_t mBarcodeFormat = 0xFE3BFFFFULL;
    const KJQ_CodeArea* mCodeArea = nullptr;
    std::vector<VTRef<KJQOnedRowDecoder>> mDecodeRows;
    std::array<SeekUnitStartPt, 4> mSeekPts;
    int mHalfCharCounts[2] = {0, 0};
    int mSeekPtCriticalUnit[4] = {-1, -1, -1, -1};
    std::vector<OnedAlignedPtInfo> mSeekPtAlignedPts[4];
    std::vector<int> mDecodeResultUnitIndexes;
    std::vector<int> mProbeLineRowNos;
    std::vector<int> mProbeLinePositions;
    std::vector<VTRef<KJQOnedRowDecoder>> mRowsByRowNo;
    // Where the rows by number stood among the probe rows CreateDecodeRows
    // made them from.
    RowNoPlaces mRowsByRowNoPlaces;
    int mLastAddedRowIndex = -1;
    // Per quarter: space module, bar module, space wide, bar wide, space narrow, bar narrow.
    float mQuarterModuleSizes[4][6];
    int mModuleSizeStatus = 0;
    float mBarSpaceAmend[2] = {0.0f, 0.0f};
    int mBarSpaceAmendNormalized[2] = {0, 0};
    // The widths the row searches last took from the statistics above.
    FormatWidthsMemo mFormatWidthsMemo;
    const CImageParameters* mImageParameters = nullptr;
    PatternTable mPatternTable;
    PatternTable mSecondPatternTable;
    VTArrayRef<int> mBarRegionRange;
    int mMidUnitIndex = -1;
    // The seek point (0 or 3) restarted at the middle guard once its half
    // was complete: it goes on into the other half, -1 for none.
    int mMidRestartedSeekPt = -1;
    std::vector<OnedUnit> mUnitPool;
    int mUsedUnitCount = 0;
    std::optional<VT_BinaryImageProbeLine> mRowProbeLine;
    // Working list of ProbeRowRuns and CountRowRuns, where a row's runs
    // begin, and the last image row's runs for the rows repeating it.
    RowRunBoundsMemo mRowRunBounds;
    // The grey rows the rows' runs were measured on, for the same rows cut
    // again by a later pass.
    GreyRowsAlongBinary mGreyRows;
    // The last start and stop searches, for rows repeating their widths.
    GuardMatchesMemo mGuardMatches;
    // The thread objects of the extension step asking every row for its
    // next character; null outside one, where each stretch looks them up.
    StepThreadObjects* mStepObjects = nullptr;
    int mNormalizeLength = 0;
    bool mFewWideElements = false;
    int mMinQuietZoneWidth = -1;
    int mNextVectorRowNo = 0;
    // The scan line of each width-vector row (rows re-cut to their patterns
    // keep only positions along the vector).
    struct VectorLine {
        int rowNo;
        VTPoint_<int> first, second;
        bool reversed;  // the row holds the widths last to first
    };
    std::vector<VectorLine> mVectorLines;
    bool mIsCode39Extended = false;
    VTMatrix* mVectorDataImage = nullptr;
    KJQ_CodeArea* mVectorDataCodeArea = nullptr;
    bool mFromVectorData = false;
    int mStartPatternBound = 0;
    int mEndPatternBound = 10000;
    // GetExtendSegPos reads the rows' guard units, not their anchors: a row
    // with no anchor for a seek point may still extend from it (DataBar).
    bool mExtendsWithoutAnchor = false;
    int mOutsideExtendUnits[4] = {-1, -1, -1, -1};
    DataBarInfo mDataBarInfo;
    int mDataBarRowCount = 0;
    VTArrayRef<int> mHeadModuleRatio;
    VTArrayRef<int> mTailModuleRatio;
    bool mHasNonStandardInfo = false;
    int mCode128StartSubset = -1;
    int mModuleDeviation = 0;
    const DecodeUnitSettings* mDecodeUnitSettings = nullptr;
    // List positions of the units GetAmbiguousIndexValuesInfo recorded, by ordinal.
    std::vector<int> mAmbiguousUnitPositions;

protected:
    // The decode rows with a start and with a stop unit, their critical
    // points sought as mode asks (1 start, 2 stop, -1 both), without the
    // renormalisation of GetHasStartOrEndRows: the DataBar decoders' form.
    bool ListRowsWithFinders(std::vector<int>& startRows, std::vector<int>& stopRows, int mode);
    // The grouping record of a stacked DataBar decode: the row groups and
    // the result units each group decoded to.
    bool UpdateStackedGroupRecord(RowGroups& groups, std::vector<std::vector<int>>& groupResults, bool reversed);

    // The wide space before an EAN/UPC add-on across the probe rows: the
    // main symbol's side of it in barRegion, and which side holds the add-on.
    virtual bool JudgeLargeIntervalInBarRegion(VTArrayRef<int>& barRegion, bool& side, bool addOn);
    // Decodes the add-on beyond the wide space and merges it into result.
    virtual VTRef<zxing::Result> DecodeEanUpcAddOnCode(VTRef<zxing::Result>& result, bool side);
    // The decode unit's format specification enables add-on codes.
    bool AddOnCodeEnabled() const;

    void TakeWholeResultUnit();
    void ClearModuleStatistics();
    // Probe rows on the given image rows of the code-area image.
    void CreateRowsOn(const std::vector<int>& rowNos, bool reversed, int maxRows);
    // The format's row-span check: (period, correction), period 0 for none.
    std::pair<int, int> RowSpanPeriod() const;
    bool PassesRowSpanCheck(const KJQOnedRowDecoder& row) const;

    // The runs of a call's width vectors in one direction as the first
    // format tried made them, for the formats tried after it.
    struct MadeVectorRuns {
        bool made = false;
        std::vector<SegmentInfo> runs;  // the vectors' runs one after another
        std::vector<size_t> ends;       // where each vector's runs end
        std::vector<int> lengths;       // each vector's pixels
    };
    // Rows of the width vectors (reversed in element order when asked); with
    // made, their runs are copied from it or, the first time, kept in it.
    void BuildVectorRows(std::vector<std::vector<int>>& widthVectors,
                         const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds, bool reverse,
                         MadeVectorRuns* made = nullptr);
    // The row of one width vector on its runs, which span length pixels.
    VTRef<KJQOnedRowDecoder> VectorRow(std::vector<SegmentInfo> segments, int length, bool reverse);
    // The fragment decoder's tables for mBarcodeFormat.
    void CopyPatternTables();

private:
    void Init(const KJQ_CodeArea* area, const CImageParameters* params, const DecodeUnitSettings* settings);
    // Fills the module or two-width fields of quarters [from, to).
    void WriteModule(int from, int to, float spaceSize, float barSize);
    void WriteTwoWidth(int from, int to, const WidthHistogram& bars, const WidthHistogram& spaces,
                       std::uint64_t formats = 0x1000200219ULL);
};

// Value 8 of mModuleSizeStatus: the code area is a small-hole image.
constexpr int kSmallHoleImageStatus = 8;
// The small-hole repair's trial band (rows centred in the image) and its
// vertical closing heights: the first from the module, each next 1.5 times.
int SmallHoleBandHeight(float moduleSize, int imageHeight);
int SmallHoleKernelHeight(float moduleSize, int previous);

// x of a row's side point (0 start, 1 stop) interpolated at rowNo between two rows.
int AjustNormalizedPosByNeighbourRows(const KJQOnedRowDecoder& first, const KJQOnedRowDecoder& second, int side,
                                      int rowNo);

// x of a segment's centre along its row (the row runs right to left when
// reversed). Inline, as the next: the row searches ask them for every run.
inline int CalcSegmentCenterPos(const VT_BinaryImageProbeLine::SegmentInfo& segment, bool reversed)
{
    return reversed ? segment.startPixel.x - segment.length / 2 : segment.startPixel.x + segment.length / 2;
}
// x of a segment's last pixel along its row.
inline int CalcSegmentEndPos(const VT_BinaryImageProbeLine::SegmentInfo& segment, bool reversed)
{
    return reversed ? segment.startPixel.x - segment.length + 1 : segment.startPixel.x + segment.length - 1;
}
// Centre of the first bar of a row's start (or stop) pattern; returns its
// pixel length, -1 when the row has no bar.
int GetStartEndPatternFirstSegmentCenterPt(KJQOnedDecoderBase* decoder, const KJQOnedRowDecoder& row, bool stopSide,
                                           bool reversed, VTPoint_<int>& point);

}  // namespace kjq
}  // namespace veltrosan
