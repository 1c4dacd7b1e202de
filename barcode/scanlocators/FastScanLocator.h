#pragma once

#include <map>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTPoint.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Finds linear codes by scanning a few rows of a grey image for runs whose
// widths look like bars and spaces, then grows each place into a zone.
// Unlike the rest of the scan locators, its own line images hold 255 for
// light and 0 for dark. One locator serves one pass over one image; a
// turned pass reads the source image turned by 90 degrees, row by row as
// it needs them.
class VT_API FastScanLocator : public KJQDirectScanLocatorBase {
public:
    using Segment = VT_BinaryImageProbeLine::SegmentInfo;
    using Segments = std::vector<Segment>;
    using Path = std::vector<VTPoint_<int>>;

    // Where a stretch of barcode-like windows of 8 runs ended on a line.
    struct StartPlace {
        int segmentIndex = 0;  // first run of the last barcode-like window
        int lineIndex = 0;     // which of the up to three lines of the row
        int windowCount = 0;   // consecutive barcode-like windows, at least 2
    };

    // One scan line of a candidate and the part of it aligned with the code.
    struct NewScanLine {
        NewScanLine(Segments runs, int first, int last, int offset)
            : segments(std::move(runs)), fitStart(first), fitEnd(last), elementOffset(offset)
        {
        }
        Segments segments;
        int fitStart;
        int fitEnd;
        int elementOffset;  // code element at fitStart, from the centre line's first
        int missCount = 0;  // consecutive extension steps it failed to follow
        bool skipped = false;
    };
    using LineMap = std::map<int, NewScanLine>;

    // One candidate code as found and grown.
    struct CodeInf {
        std::vector<int> centreWidths;
        std::vector<NewScanLine> leftLines;   // lines whose alignment ended at the left end
        std::vector<NewScanLine> rightLines;  // and at the right end
        Segments centreSegments;
        VTRef<KJQ_CodeArea> area;
        Segments probeLines[3];  // aligned parts of the centre, upper and lower lines
        bool decoded = false;    // set by the caller
        int centreRow = 0;
        // x shift of the bars per row going up: a bar point at row y lies at
        // x + (y - y') * tilt on row y'.
        float tilt = 0.0f;
        float moduleSize = 0.0f;
        float score = -1.0f;
    };

    static constexpr int kFree = 65535;
    static constexpr int kLastCodeLabel = 32766;
    static constexpr int kMarginBase = 65534;

    FastScanLocator(VTContourImg* image, VTLX_BinarizationModeStruct mode, int scanStride, VTRef<VTMatrix>& source,
                    bool isRotated);
    ~FastScanLocator() override;

    // Narrow mode: lines not binarised yet take a moving mean over window
    // pixels instead of the default block.
    void SetNarrowWindow(int window) { m_BinarizationMode.blockSizeX = window; }
    int NarrowWindow() const { return m_BinarizationMode.blockSizeX; }

    // Masks the bounding box of four scan-image points on the scanned rows.
    void InitialMask(const VTPoint_<int>* corners);
    // Examines one start place; true when it became the candidate result.
    // places, lines and placeIndex are the caller's storage between calls;
    // more turns false once every planned row was worked through.
    bool GetSuspectedCodeArea(VTRef<VTMatrix>& scanImage, std::vector<StartPlace>& places,
                              const std::vector<CodeInf>& found, CodeInf& result, int& placeIndex,
                              std::vector<Segments>& lines, bool& more);
    // Run lengths of the three probe lines and their sums.
    static void Get3Lines(const CodeInf& code, std::vector<std::vector<int>>& widths, std::vector<int>& totals);
    // The three probe lines as the row decoder reads them: widths from the
    // first bar to the last and the lines' end points.
    static void StoreScanLines(const CodeInf& code, KJQ_CodeArea& zone);
    // Grows the candidate along its bars and writes it into the label mask.
    void FillMask(VTRef<VTMatrix>& scanImage, CodeInf& candidate, int& counter, bool keepMargins, bool noMargins);
    // Whether a kept candidate only repeats one added after the first n.
    bool CheckRepeat5(const VTMatrix* labelMask, const std::vector<CodeInf>& found, const CodeInf& candidate,
                      float moduleSize, int n) const;

    static int GetStandardRow(int row, int grid, bool down);
    // The margin factor of a tilted code's bar angle in degrees.
    static int AngleStep(int degrees);
    static void GetScanRows(int height, int stride, std::vector<int>& rows, int& step);

    // Run-pattern tests.
    static bool IsInterest(const int* widths);
    static bool isDataBar(const Segments& segments, int first, int& widest);
    static float CheckIsInterest(const int* reference, const int* observed, int start, bool tolerant, int n);
    static float RemoveAndCheck(const int* reference, const int* observed, int referenceCount, int observedCount,
                                int observedStart, bool referenceFirstLight, bool observedFirstLight);
    // The centre of the first area test of a place: near the middle of its
    // run of windows.
    static int FirstCentre(const StartPlace& place) { return place.segmentIndex - ((4 * place.windowCount - 8) & ~7); }
    static bool ScanForInterestArea(const Segments& segments, std::vector<StartPlace>& places, int lineIndex);
    // Pads the span [x0, x1) of a row of width pixels by w on each side into
    // out (x1 - x0 + 2w bytes): real pixels where the row has them, else the
    // span's own end pixels mirrored.
    static void PadLine(const unsigned char* row, int width, int x0, int x1, int w, unsigned char* out);
    static Segments getSegments(const VTMatrix* binary, int row, int x0, int x1, const Path& path);
    static void CalcStartScore(const CodeInf& code, std::vector<float>& scores);
    // Where the window of 8 runs of reference at start lies on other; -1
    // nowhere.
    static int CheckFit(const Segments& other, const Segments& reference, int start, float tilt, bool tolerant,
                        bool useRowDifference, int rowDifference);
    static bool isInArea(const CodeInf& other, const CodeInf& candidate, float moduleSize);
    // The barcode-like run of segments of a line that covers centreX.
    static Segments FindBound(const VTMatrix* binary, int x0, int x1, int row, int centreX, const Path& path);

    // Views for the caller and the tests.
    // The whole label mask (rows are otherwise made free as they are first
    // touched).
    const VTMatrix* LabelMask() const;
    int ScanRowStep() const { return m_ScanRowStep; }
    const std::vector<int>& ScanRows() const { return m_ScanRows; }
    bool IsRowFilled(int row) const { return m_IsRotated && row >= 0 && row < m_FilledRows.size() && m_FilledRows[row]; }

    void BinaryLine(VTMatrix* gray, VTMatrix* binary, int row, int x0, int x1, int halfWindow, const Path& path);
    bool IsCodeArea(VTMatrix* scanImage, VTMatrix* binary, const Segments& segments, int centre,
                    VTRef<KJQ_CodeArea>& area);
    bool GetProportionNew(VTMatrix* scanImage, int firstColumn, int lastColumn, VTRef<KJQ_CodeArea>& area,
                          CodeInf& result, const std::vector<CodeInf>& found);
    void ExpandArea(VTMatrix* gray, CodeInf& code, int halfWindow, float stepFactor);

private:
    void FillGrayImg(VTMatrix* scanImage, int row);
    void FillGrayImgVector(VTMatrix* scanImage, const Path& path);
    int DefaultHalfWindow(int width) const;
    int Grid(int rows) const { return rows / 512 > 1 ? rows / 512 : 1; }
    int LastRow(int rows) const { return GetStandardRow(rows - 1, Grid(rows), true); }
    unsigned char* LineBuffer(int size);
    bool CheckRepeatForTimes(const std::vector<CodeInf>& found, const Segments& segments,
                             const StartPlace& place) const;
    int Label(int x, int y) const;
    // A label of a band (the found candidate of a margin in owner); the
    // margin of a candidate not in found reads as free.
    enum class LabelMeaning { Free, Code, Margin };
    static LabelMeaning ReadLabel(int label, const std::vector<CodeInf>& found, const CodeInf** owner);
    // A row of the label mask to write, made free when first touched.
    unsigned short* LabelRow(int y) const;

    // Measurement.
    Segments GetFinalProbeLine(VTMatrix* gray, float moduleSize, int row, int x0, int x1, int centreX,
                               int halfWindow, const Path& path);
    // Combines m_LineBinImg and m_FillImgA (half window halfWindow) into
    // m_FillImgB; undecided stretches between runs of two colours take the
    // binarisation of the wider window.
    void FillHollow(VTMatrix* gray, int row, int x0, int x1, const Path& path, float moduleSize, int halfWindow);
    bool CheckTexture(const Segments& segments, CodeInf& code, int first, int last, float moduleSize) const;
    bool CheckRepeat2(const std::vector<CodeInf>& found, const Segments& segments, int index) const;
    bool CheckRepeat4(const std::vector<CodeInf>& found, const CodeInf& candidate, float moduleSize) const;
    // Score of a row span or path against a reference pattern (the mask's
    // growth test).
    int RowScore(VTMatrix* gray, int row, int x0, int x1, const Path& path, float moduleSize,
                 const Segments& reference, const Segments& referenceSorted, int* count);

    // Extension of aligned lines.
    struct ExtendState {
        VTMatrix* gray;
        float moduleSize;
        float tilt;
        bool left;
        int top;
        int bottom;
        int keyCounter;
        int rowDistance;
        int halfWindow;
        Segments* elements;
        VTPoint_<int>* quad;
        CodeInf* code;
        std::vector<float>* scores;
    };
    void ExtendProportion(ExtendState& s, bool mayAddUpwards, LineMap& lines);
    bool AddNewScanlines(ExtendState& s, bool upwardsFirst, LineMap& lines);
    static int FindNextPlace(float tilt, bool left, const LineMap& lines);
    static int CheckFitOnePlace(const NewScanLine& line, const Segment& reference, bool loose, float tilt,
                                float moduleSize);
    static float CalcScore(const LineMap& lines, const std::vector<std::pair<int, int>>& pairs);
    static void CalcWhiteScore(const LineMap& lines, std::vector<std::pair<int, int>> pairs, float tilt,
                               float moduleSize, std::vector<float>& scores, bool left);
    static void SaveLastLines(CodeInf& code, const LineMap& lines, bool left);

    VTLX_BinarizationModeStruct m_BinarizationMode;
    std::vector<int> m_ScanRows;
    int m_ScanStride;
    int m_ScanRowStep = 0;
    int m_CurScanRowIndex = 0;
    VTRef<VTMatrix> m_LineBinImg;
    VTRef<VTMatrix> m_FillImgA;
    VTRef<VTMatrix> m_FillImgB;
    VTRef<VTMatrix> m_SourceImg;
    VTRef<VTMatrix> m_LabelMask;
    bool m_IsRotated;
    VTArrayRef<bool> m_FilledRows;
    VTArrayRef<bool> m_BinarisedRows;
    VTArrayRef<bool> m_LabelRowsReady;
    VTArrayRef<unsigned char> m_LineBuffer;
};

}  // namespace kjq
}  // namespace veltrosan
