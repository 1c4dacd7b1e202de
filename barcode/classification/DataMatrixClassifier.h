#pragma once

#include <map>
#include <utility>
#include <vector>

#include "classification/SingleFormatClassifier.h"
#include "falvex/VT_Binary_Color.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/VT_TaskSettingBase.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

class KJQ_BarcodeReaderTaskSetting;

namespace kjq {

// What a probe line along one side of a zone shows. 3, 4 and 5 are open: a
// side in one of them may still be scanned.
enum StatusOfDataMatrixBorderProbeLine : int {
    BORDER_SOLID = 0,
    BORDER_DASHED = 1,
    // Only in a zone's side record: a dashed side whose runs differ too much.
    BORDER_DASHED_IRREGULAR = 2,
    // Alternating runs, clearly fewer in the first half than in the second.
    BORDER_TILTED_START = 3,
    // Alternating runs, clearly more in the first half than in the second.
    BORDER_TILTED_END = 4,
    BORDER_UNDETERMINED = 5,
};

// A guess where the finder L lies: side < 4 means sides side and side + 3
// (mod 4) solid, side + 1 and side + 2 dashed; side 4 means no guess.
struct LPostion {
    int side = 4;
    int votes = 0;
};

// More votes first.
VT_API bool CompareLPosition(const LPostion& a, const LPostion& b);
// round((1 - |a - b| / (a + b)) * 100); 100 for a + b = 0.
VT_API int GetScoreByTwoValueDif(int a, int b);
// Folds every inner run of colour shorter than minimum, with its two
// neighbours, into the run before it.
VT_API void FilterProbeSegmentsNoise(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int minimum,
                                     VT_Binary_Color colour);

// Decides whether a zone is a DataMatrix symbol by its borders: lines laid
// along each side just inside the zone tell a solid side (the finder L)
// from a dashed one (the timing pattern). The verdict goes straight into the
// zone given to the constructor. Binary image: dark modules are 255, which
// the probe lines call white, so a solid border is a long white run.
class VT_API DataMatrixClassifier : public SingleFormatClassifier {
public:
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;
    static constexpr int kProbeCount = 7;

    struct ScaningResult {
        StatusOfDataMatrixBorderProbeLine status = BORDER_UNDETERMINED;
        float moduleSize = -1.0f;
        int whiteCoverage = 0;
        int borderScore = 0;
    };

    // The probes of one side i: its quadrilateral starts at zone vertex i, so
    // that edge 0 is the side and edges 1 and 3 its neighbours. Every probe
    // line and every scan outcome is kept by shift.
    class VT_API DataMatrixBorderScanner {
    public:
        DataMatrixBorderScanner(const VTMatrix* image, const VT_Quad& zoneQuad, int side);

        // Edge 0 moved shift pixels inwards and cut by edges 3 and 1, probed
        // in mode; built once per cache.
        const VT_BinaryImageProbeLine& GetTargetShiftProbeLine(int shift, StatusOfDataMatrixBorderProbeLine expected,
                                                               int mode);
        // Judges the line at shift into this scanner's fields.
        void ScanAndUpdate(int shift, int mode, StatusOfDataMatrixBorderProbeLine expected);
        // Share of white pixels on the line at shift; valid is false when
        // the line leaves the image.
        float GetWhitePixelRatio(int shift, int mode, bool& valid);
        // Three of five lines outside the side are nearly empty.
        bool CheckOutsideSpace();

        StatusOfDataMatrixBorderProbeLine status = BORDER_UNDETERMINED;
        StatusOfDataMatrixBorderProbeLine savedStatus = BORDER_UNDETERMINED;
        int samplingMode = 0;
        float moduleSize = -1.0f;  // timing module, or solid band thickness
        int whiteCoverage = 0;     // running maximum
        int borderScore = 0;
        VT_Quad sideQuad;
        VT_BinaryImageProbeLine::ParameterObject probeParameter;
        // Modes 1, 0 and 3.
        std::vector<std::pair<int, ScaningResult>> resultCaches[3];
        // Mode 0; other modes expecting solid; other modes expecting anything else.
        std::map<int, VT_BinaryImageProbeLine> probeLineCaches[3];

    private:
        void MeasureSolidBand(int shift, int mode, StatusOfDataMatrixBorderProbeLine expected,
                              const VT_BinaryImageProbeLine& line);
        void FollowTilt(StatusOfDataMatrixBorderProbeLine expected, const VT_BinaryImageProbeLine& line);
    };

    // setting: the task's KJQ_BarcodeReaderTaskSetting, or null.
    DataMatrixClassifier(VTMatrix* image, KJQ_CodeArea& zone, VT_TaskSettingBase* setting);
    ~DataMatrixClassifier() override = default;

    void Classify() override;
    // Writes nothing (Classify wrote the verdict); whether any candidate
    // format is left.
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}

    // Judges the runs of a line of pixelLength pixels: solid, dashed, tilted
    // or undetermined. whiteCoverage is raised to the line's coverage;
    // moduleSize and score are written as the outcome allows.
    static StatusOfDataMatrixBorderProbeLine JudgeSegmentBorder(const std::vector<SegmentInfo>* runs, bool whiteFirst,
                                                                int pixelLength, float& moduleSize,
                                                                int& whiteCoverage, int& score);
    // JudgeSegmentBorder on a probe line; when a dashed side is expected and
    // nothing was decided, also tries the line with its short gaps closed.
    // The module size is in pixels along the line.
    static StatusOfDataMatrixBorderProbeLine JudgeDataMatrixBorder(const VT_BinaryImageProbeLine& line,
                                                                   float& moduleSize, int& whiteCoverage, int& score,
                                                                   StatusOfDataMatrixBorderProbeLine expected);

    // A module measured in runs of a probe line, which count samples along
    // its major axis, in pixels along the line.
    static float ModuleAlongLine(const VT_BinaryImageProbeLine& line, float runModule);

    // Whether runs (the last one left out) alternate evenly; folds their
    // module size into the running mean of count runs.
    static bool isTimingPatternVec(const std::vector<SegmentInfo>& runs, int& count, float& moduleSize);
    bool isTimingPatternSegment(int index, VTPoint_<int> start, VTPoint_<int> end, int& count, float& moduleSize);
    // Walks a side chunk by chunk looking for timing modules, following the
    // true border where a chunk shows none; a side that shows enough becomes
    // dashed.
    void IdentifyBorderBySegments(int side);
    bool JudgeFormatResult(KJQ_CodeArea& zone);
    int GetSolidBorderNumber() const;
    int GetDashedBorderNumber() const;

    const int* GetProbeDistances() const { return probeDistances; }
    const DataMatrixBorderScanner& GetScanner(int side) const { return borderScanners[side]; }
    bool IsDeformationResisting() const { return deformationResisting; }

private:
    static bool IsOpen(StatusOfDataMatrixBorderProbeLine status)
    {
        return status == BORDER_TILTED_START || status == BORDER_TILTED_END || status == BORDER_UNDETERMINED;
    }
    void DecideDeformationResisting();
    // One pass over the hypotheses; true when a verdict succeeded.
    bool RunPass(const LPostion* hypotheses, int count);
    bool TestHypothesis(int side);
    void CheckThinBorders(const StatusOfDataMatrixBorderProbeLine* expected);
    // One side's scan with a contradicted expectation turned into 5.
    StatusOfDataMatrixBorderProbeLine Scan(int side, int shift, int mode, StatusOfDataMatrixBorderProbeLine expected);
    bool IsOddSquare(float moduleSize) const;
    float DashedModuleSizeSum() const;
    // JudgeDataMatrixBorder with the module size still in runs.
    static StatusOfDataMatrixBorderProbeLine JudgeRunsOfLine(const VT_BinaryImageProbeLine& line, float& moduleSize,
                                                             int& whiteCoverage, int& score,
                                                             StatusOfDataMatrixBorderProbeLine expected);

    int probeDistances[kProbeCount];
    std::vector<DataMatrixBorderScanner> borderScanners;
    KJQ_CodeArea& codeArea;
    KJQ_BarcodeReaderTaskSetting* taskSetting;
    bool deformationResisting = false;

    // Per-call state of Classify.
    bool linesZone = false;
    int coarseMode = 1;
    int saveRange = 4;
    int rescanStart = 0;
    int dashedFindings = 0;
    int found[4] = {0, 0, 0, 0};
};

}  // namespace kjq
}  // namespace veltrosan
