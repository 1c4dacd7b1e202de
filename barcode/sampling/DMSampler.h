#pragma once

#include <array>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "sampling/DMBorderJudge.h"
#include "sampling/KJQBarocdeModuleSampler.h"
#include "sampling/ResultPointsAndTransitions.h"

namespace veltrosan {

class VTContourImg;

namespace kjq {

// DataMatrix module sampler: the solid L and the two timing edges of a
// located zone give the four corner-module centres and the symbol size; the
// grid is sampled through one transform, or, after a refinement along the
// timing edges, through one measured position per column and row. Binary
// image: 255 dark.
class DMSampler : public KJQBarocdeModuleSampler {
public:
    static constexpr int SIZE_COUNT = 48;
    // Rows and columns of the ECC 200 sizes in the order of DMVersion's
    // table: 24 square, 6 rectangular, 18 rectangular-extension sizes.
    static const std::array<int, SIZE_COUNT>& SYMBOLROWS();
    static const std::array<int, SIZE_COUNT>& SYMBOLCOLS();
    // Index of the size rows x columns in the table; -1 when absent.
    static int findSize(int rows, int columns);
    // The first size nearest to rows x columns (summed differences below
    // costLimit); -1 when none is that near.
    static int nearestSize(int rows, int columns, int costLimit);

    DMSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
              const DecodeUnitSettings* decodeUnitSettings, VTContourImg* contourImage, bool isEcc000_140);
    ~DMSampler() override = default;

    // Corners and size of the zone's symbol: a result with the corners
    // top-left, top-right, bottom-right, bottom-left, the transform and the
    // dimensions (columns, rows); null when nothing was found. dimX and dimY
    // are not read.
    VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* codeArea,
                                                   const CImageParameters* imageParameters,
                                                   const DecodeUnitSettings* decodeUnitSettings, int dimX, int dimY);
    // Samples the result's grid through its transform; false for a null
    // result or a failed sampling.
    bool BarcodeModuleSampling(VTRef<KJQSamplerResult> result, VTRef<VTMatrix>& greyModules);
    // Samples through the reference points SupplementLocationInfoEx found.
    bool BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> result);
    // Measures every module centre of the two timing edges; where an edge
    // does not show the expected modules, a dashed border near it may move
    // its corners or replace the dimension. Success leaves reference points.
    void SupplementLocationInfoEx(VTRef<KJQSamplerResult> result);

    // Multi-region symbols: every alignment line between the data regions
    // is searched and each region gets a transform of its own. Null for a
    // single region or a stop request; the earlier result (or null) when too
    // many lines are missing.
    VTRef<KJQSamplerResult> SupplementLocationInfoBySplitRegions(const KJQ_CodeArea* codeArea,
                                                                 const CImageParameters* imageParameters,
                                                                 const DecodeUnitSettings* decodeUnitSettings,
                                                                 VTRef<KJQSamplerResult> earlier);
    bool BarcodeModuleSamplingBySplitRegions(VTRef<KJQSamplerResult> result);
    // Expected node positions of a columns x rows grid between the corners
    // TL, TR, BL, BR; row 0 along the top edge.
    static bool GetAllStdAlignPatternPos(const VTPoint_<int>* corners, int columns, int rows,
                                         std::vector<std::vector<VTPoint_<float>>>& grid);
    // Moves line onto the alignment line (isEdge 0: a dark line; otherwise a
    // dashed edge, by its transitions) found near it; direction 0 for
    // column lines, 1 for row lines.
    bool FindAlignPattern(const VTRef<VTMatrix>& binary, const DecodeUnitSettings* decodeUnitSettings,
                          VT_LineSegmentEnhanced& line, int direction, float moduleSize, int isEdge,
                          VTContourImg* contour);
    // The same for a straightened image: both ends are moved independently.
    bool FindAlignPatternByTranslateRotate(const VTRef<VTMatrix>& binary, const DecodeUnitSettings* decodeUnitSettings,
                                           VT_LineSegmentEnhanced& line, int direction, float moduleSize, int isEdge,
                                           VTContourImg* contour);
    static int GetCandiAlignPatternScore(const VTRef<VTMatrix>& binary, const DecodeUnitSettings* decodeUnitSettings,
                                         const VTPoint_<int>* ends, int direction, int isEdge);
    // Share of pixels equal to 0 (countZero) or 255 on the line.
    static float CalcWhitePixelRatio(const VTRef<VTMatrix>& binary, const VTPoint_<int>* ends, bool countZero);
    static float CalcWhitePixelRatio(const VTRef<VTMatrix>& binary, const VT_LineSegmentEnhanced& line,
                                     bool countZero);

    // Corner-module centres top-left, top-right, bottom-left, bottom-right,
    // or an empty list; dimX is the column count, dimY the row count.
    ResultPointList findCornersAndDimension(int& dimX, int& dimY, float moduleSize,
                                            const CImageParameters* imageParameters,
                                            const DecodeUnitSettings* decodeUnitSettings,
                                            const KJQ_CodeArea* codeArea);
    // The light-bordered rectangle around the zone's symbol, searched
    // within margin of the zone's box; always writes all four bounds.
    void detectRectBound(int& left, int& right, int& top, int& bottom, int margin, const KJQ_CodeArea* codeArea);
    // Where that rectangle leaves a zone vertex more than a module outside
    // (a sheared or turned symbol with dark objects beside it), the image
    // with everything outside the zone grown by a module made light, and
    // the bounds set to the grown zone's box; null otherwise.
    VTRef<VTMatrix> zoneOnlyImage(const KJQ_CodeArea* codeArea, float moduleSize, int& left, int& right, int& top,
                                  int& bottom) const;

    // Whether runs from start, alternating from firstColor (255 dark), form
    // a timing pattern: at least four even dark runs between even light
    // ones. period receives the mean dark run.
    static bool JudgeIsTimingPatternByBlackModules(std::vector<int>& runs, int start, int firstColor,
                                                   int noiseRunLimit, float& period);
    // Folds runs of at most limit pixels into their neighbours where the
    // merged run fits a module of referenceLength; flips *firstColor when
    // the first run goes.
    static void deNoiseInFinderPattern(std::vector<int>& runs, int limit, float referenceLength, int start,
                                       int* firstColor);

    // Colour changes along the Bresenham line; runs receives the inner run
    // lengths and startColor the first pixel's colour (both optional).
    int transitionsBetween(const VTRef<VTMatrix>& binary, const VTRef<zxing::ResultPoint>& from,
                           const VTRef<zxing::ResultPoint>& to, std::vector<int>* runs = nullptr,
                           int* startColor = nullptr) const;
    int transitionsBetween(const VTRef<zxing::ResultPoint>& from, const VTRef<zxing::ResultPoint>& to) const
    {
        return transitionsBetween(image, from, to);
    }

    VTRef<zxing::ResultPoint> correctTopRight(const VTRef<zxing::ResultPoint>& bottomLeft,
                                              const VTRef<zxing::ResultPoint>& bottomRight,
                                              const VTRef<zxing::ResultPoint>& topLeft,
                                              const VTRef<zxing::ResultPoint>& topRight, int dimension) const;
    VTRef<zxing::ResultPoint> correctTopRightRectangular(const VTRef<zxing::ResultPoint>& bottomLeft,
                                                         const VTRef<zxing::ResultPoint>& bottomRight,
                                                         const VTRef<zxing::ResultPoint>& topLeft,
                                                         const VTRef<zxing::ResultPoint>& topRight, int dimTop,
                                                         int dimRight) const;

    // Index of a measured pair (columns, rows) in the table, a tall pair
    // looked up with rows and columns exchanged; -1 when absent.
    static int lookUpMeasured(int dimX, int dimY);
    // Columns and rows from the transitions between the corner-module
    // centres of the top and the right edge: each count made even when one
    // edge is half as long again as the other, else one square side.
    static void pairFromCounts(int top, int right, int& dimX, int& dimY);
    // Colour changes along from -> to (its far end run on by 0.4 module)
    // or a parallel up to half a module outward (out: unit outward normal),
    // the most found.
    int timingEdgeTransitions(const VTRef<zxing::ResultPoint>& from, const VTRef<zxing::ResultPoint>& to,
                              float outX, float outY, float moduleSize) const;
    // The top-right corner among candidates whose two timing edges count
    // a size of the table that each solid side and the timing edge facing
    // it span on average (within a quarter, at moduleSize), the one
    // counting most like timing edges; false when none does.
    bool searchTopRightByTimingEdges(const VTRef<zxing::ResultPoint>& topLeft,
                                     const VTRef<zxing::ResultPoint>& bottomLeft,
                                     const VTRef<zxing::ResultPoint>& bottomRight, const ResultPointList& candidates,
                                     float moduleSize, VTRef<zxing::ResultPoint>& topRight, int& dimX,
                                     int& dimY) const;
    // first, the detected corner r pushed out a module along each timing
    // edge, r, rOut and the parallelogram's fourth corner.
    ResultPointList topRightCandidates(const VTRef<zxing::ResultPoint>& topLeft,
                                       const VTRef<zxing::ResultPoint>& bottomLeft,
                                       const VTRef<zxing::ResultPoint>& bottomRight,
                                       const VTRef<zxing::ResultPoint>& first, const VTRef<zxing::ResultPoint>& r,
                                       const VTRef<zxing::ResultPoint>& rOut, float moduleSize) const;

    // Pixels the solid side from a to b must move along (outX, outY), its
    // unit outward normal, to run along the middle of the dark band within
    // reach pixels either way; 0 when it already runs inside that band.
    float solidSideShift(const VTRef<zxing::ResultPoint>& a, const VTRef<zxing::ResultPoint>& b, float outX,
                         float outY, int reach) const;
    // Moves the L's corners tl, bl and br onto the middle of its two solid
    // sides where a side as found runs beside them.
    void centreOnSolidSides(VTRef<zxing::ResultPoint>& tl, VTRef<zxing::ResultPoint>& bl,
                            VTRef<zxing::ResultPoint>& br, int reach, float moduleSize) const;

    bool isValid(const VTRef<zxing::ResultPoint>& p) const;
    static int distance(const VTRef<zxing::ResultPoint>& a, const VTRef<zxing::ResultPoint>& b);
    static int compare(const VTRef<ResultPointsAndTransitions>& a, const VTRef<ResultPointsAndTransitions>& b)
    {
        return a->getTransitions() - b->getTransitions();
    }
    // Stable: neighbour swaps until a pass swaps nothing.
    static void insertionSort(std::vector<VTRef<ResultPointsAndTransitions>>& sides);

    // Module centres (0.5, 0.5), (dimX - 0.5, 0.5), (0.5, dimY - 0.5),
    // (dimX - 0.5, dimY - 0.5) onto p0 (top-left), p1 (top-right), p2
    // (bottom-left), p3 (bottom-right).
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& p0, const VTRef<zxing::ResultPoint>& p1,
                                    const VTRef<zxing::ResultPoint>& p2, const VTRef<zxing::ResultPoint>& p3,
                                    int dimX, int dimY) override;

    // dimension module positions along a timing edge from a to b: the
    // origin corner, the inner run centres, the far corner (right edge
    // from b = top-right down to a = bottom-right).
    bool calcDimensionPoint(const VTRef<zxing::ResultPoint>& a, const VTRef<zxing::ResultPoint>& b, int dimension,
                            bool isTop, ResultPointList& out) const;

    // One cell of a symbol's fixed pattern: its grid column and row (-1 and
    // the size itself for the quiet zone around it) and its colour.
    struct PatternCell {
        int x, y;
        bool dark;
    };
    // The solid L, the two timing edges and the quiet zone ring of an ECC
    // 200 symbol of columns x rows, in this sampler's frame.
    static std::vector<PatternCell> fixedPatternCells(int columns, int rows);
    // The points the cells are read at, in grid units, in cell order and in
    // batches of whole cells: each cell at its centre and at four points
    // around it.
    static std::vector<std::vector<VTPoint_<float>>> fixedPatternPoints(const std::vector<PatternCell>& cells);
    // How many of the cells' points (fixedPatternPoints) sample their cell's
    // colour through transform; -1 when the transform maps no points. The
    // count stops once it can no longer exceed toBeat (a count not above
    // toBeat is then returned). mapped is the caller's scratch, kept across
    // the calls of a fit.
    int fixedPatternScore(const VTMatrix& transform, const std::vector<PatternCell>& cells,
                          const std::vector<std::vector<VTPoint_<float>>>& batches,
                          std::vector<VTPoint_<float>>& mapped, int toBeat) const;
    // The modules of a columns x rows grid judged from their sampled grey
    // values (greyModules column x, row y, as GridSampling writes them)
    // against the midpoint of the two colours the grid's L and timing edges
    // show; null when those two differ too little.
    static VTRef<zxing::BitMatrix> judgeModulesByGrey(const VTMatrix& greyModules, int columns, int rows);
    // The result's corners moved, a corner at a time, while the grid fits
    // the fixed pattern of its size better: a result of its own at the
    // corners of the best fit, or null when none fits better (ECC 000-140
    // and sizes outside the table are not fitted).
    VTRef<KJQSamplerResult> fitToFixedPattern(const KJQSamplerResult& result);

    // Probes the edge (lines[0]) and four parallels for a dashed border;
    // moves the edge's corners onto the most even one and puts its module
    // count into scores[0].second.
    bool JudegDashedBorder(ResultPointList& corners, VTPoint_<int>* cornersInt,
                           std::vector<VT_BinaryImageProbeLine>& probeLines,
                           VT_BinaryImageProbeLine::ParameterObject& param,
                           std::vector<std::pair<float, int>>& scores, float step, float moduleSize, bool isTop);

    // The top-right module is light: where the gap closing the top timing
    // row and the one opening the right timing column disagree, moves the
    // top or the right bound out by at most half a module.
    void judgeBorderByTRModule(int& left, int& right, int& top, int& bottom, int dimX, int dimY, int timingRow,
                               int timingColumn);

    const VTRef<VTMatrix>& getImage() const { return image; }

    int noiseRunLimit = 0;         // runs up to this long are noise in the timing test
    float moduleSizeHint = 0.0f;   // for the axis-aligned corner search
    VTContourImg* contourImage;    // borrowed; may be null
    bool isEcc000_140;             // odd square ECC 000-140 sizes instead of ECC 200
    ResultPointList presetCorners; // inner corners TL, TR, BL, BR of an earlier result
    DMBorderJudge borderJudge;     // the classifier's border judge; empty: no border is dashed

protected:
    // The result of corner-module points TL, TR, BL, BR: this sampler's
    // transform, the smaller module size of the two timing edges, corners
    // stored clockwise from top-left. Null without a transform.
    VTRef<KJQSamplerResult> resultFromCorners(const ResultPointList& corners, int dimX, int dimY,
                                              bool allowOutside);
    int cols() const { return image ? image->cols() : 0; }
    int rows() const { return image ? image->rows() : 0; }
    // Inline: the bound and timing scans read one pixel a step.
    bool darkAt(int x, int y) const
    {
        const cv::Mat& m = image->GetMat();
        return m.ptr<unsigned char>(y)[x * m.channels()] == 255;
    }
};

// p + (q - p) * i / n in floats.
void getSplitPointInLine(VTPoint_<int> p, VTPoint_<int> q, int i, int n, VTPoint_<float>& out);
// The line of a band of near-equal candidates around best (by transition
// counts or by dark shares): the middle one, or the mean of the band's ends.
void getBestLineInLines(std::vector<VT_LineSegmentEnhanced>& lines, std::vector<int>& transitions,
                        std::vector<float>& ratios, int best, int byTransitions, VT_LineSegmentEnhanced& out);
// Folds run index into its neighbours: the first into the second, the last
// into its predecessor, an inner one with its successor into its predecessor.
void deleteNoise(std::vector<int>& runs, int index);
// Dark pixels (255) of a binary image's row (alongRow) or column fixed over
// [from, to], both inside the image; with wantRuns, runs gets the lengths of
// the runs that end at a change of colour inside (a, b], or that start in
// [a, b] and end past b.
int darkRunsAlong(const cv::Mat& binary, int fixed, bool alongRow, int from, int to, int a, int b, bool wantRuns,
                  std::vector<int>& runs);
// Evenness of a probe line's inner runs (smaller is more even) and its
// module count.
std::pair<float, int> getDashedBorderLinesScore(const VT_BinaryImageProbeLine& line);

}  // namespace kjq
}  // namespace veltrosan
