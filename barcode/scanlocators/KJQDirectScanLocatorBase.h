#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "localization/AssemblingQRPatternInfo.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"
#include "scanlocators/OneDBaseLineSegmentsInfo.h"

namespace veltrosan {
namespace kjq {

class KJQQRLocatorBase;

// What a run pattern on a scanned row revealed. For the PDF417 patterns 2 and
// 3 the widest bar is the first run of the window, for 4 and 5 the last.
enum CodeCharactersEnum : int {
    CC_OneDCode = 0,
    CC_QRFinderPattern = 1,
    CC_PDF417StartPattern = 2,
    CC_PDF417StopPattern = 3,
    CC_PDF417ReversedStartPattern = 4,
    CC_PDF417ReversedStopPattern = 5,
    CC_AztecFinderPattern = 6,
    CC_DataMatrixBorder = 7,
    CC_MaxiCodeFinderPattern = 8,
    CC_PostalCode = 9,
    CC_None = 10,
};

// Two points (first pixel of a run window, last pixel of it) and the window's
// summed closeness.
using InterPtsScore = std::pair<std::vector<VTPoint_<int>>, float>;

struct PairComperatorOfInterPtsScore {
    bool operator()(const InterPtsScore& a, const InterPtsScore& b) const { return a.second > b.second; }
};

// Base of the per-format verifiers of the row scanner: the scanned image, the
// zone of the last successful verification, the zones reported so far, and
// the run measurements several formats share. Pixel 255 is ink.
class VT_API KJQDirectScanLocatorBase : public VTObjectBase {
public:
    explicit KJQDirectScanLocatorBase(VTContourImg* image);
    ~KJQDirectScanLocatorBase() override;

    void SetInitCodeArea(const VTRef<KJQ_CodeArea>& zone) { initCodeArea = zone; }
    // For a pass over the binary image turned by degrees: the grey page
    // still upright, turned the same way only when first read. Null goes
    // back to the contour image's own grey image.
    void SetGrayImageToTurn(VTRef<VTMatrix> upright, double degrees);
    // False when initCodeArea repeats a reported zone; otherwise reports a copy.
    bool DealWithDetectedSuccessCodeArea();

    // min(w / e, e / w); 0 for a width or an expectation of 0.
    static float CalcCloseness(float w, float e)
    {
        // Whether a run is shorter or longer than expected is a coin toss:
        // the smaller over the larger takes no branch on it. A width or an
        // expectation of 0 or less leaves the smaller not above 0: one test
        // refuses both (w, a run's width, is never NaN).
        const float smaller = std::min(w, e);
        return smaller > 0.0f ? smaller / std::max(w, e) : 0.0f;
    }
    // Closeness of runs start..start+4 (ring of 8) to 1:1:3:1:1 of total; 0
    // when the middle run is far off.
    static float CalcQROrAztecPatternCloseRatio(const int* runs, int total, int start);
    // Whether that closeness is at least 0.8.
    static bool IsQROrAztecPatternClose(const int* runs, int total, int start);
    // Counts the runs after endX on row that stay within tolerance of
    // refWidth; endX grows over them and extraRuns holds all but the first.
    static int ExtendToFindEqualRatio(const VTMatrix* bin, std::vector<int>& extraRuns, int row, int& endX,
                                      int refWidth, int tolerance, float& meanDeviation);
    // Mean closeness of count runs of a to those of b scaled by totalA / totalB;
    // both rings hold count + 2 entries.
    static float CalcOneDRatioRelationCloseRatio(const int* a, int count, int totalA, int startA, const int* b,
                                                 int totalB, int startB, bool wrapA, bool wrapB);
    static float CalcOneDRatioRelationCloseRatioByProbeLine(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& a,
                                                            const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& b,
                                                            int count);

    // Windows of equal runs along line, best first.
    void FindProbeLineSatisifyEqualRatioIntervalPts(const VT_LineSegmentEnhanced& line, std::vector<InterPtsScore>& out,
                                                    bool skipCentre);
    // Equal runs on both sides of the run holding the line's middle.
    bool IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(const VT_LineSegmentEnhanced& line,
                                                              VTPoint_<int> pts[2], bool skipCentre);
    // Whether six runs of line match the window of info (score > 0.64); with
    // scoreOut the best score is written and the result is false.
    bool IsOneLineAgreeCodeCharacter(const VT_LineSegmentEnhanced& line, const OneDBaseLineSegmentsInfo* info,
                                     VTPoint_<int>* pts, int* runsOut, int* widthOut, float* scoreOut, bool longLine,
                                     int* sumOut);
    // Squares the long sides (edges 0 and 2) on the short ones and pushes them
    // out onto the code's long borders.
    void AdjustOneDOrPDF417InitCodeArea(KJQ_CodeArea& zone, const OneDBaseLineSegmentsInfo* info, int step,
                                        CodeCharactersEnum kind);

    // Finder-pattern measurement (QR, and Aztec in isAztecMode).
    bool FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(const VT_LineSegmentEnhanced& line,
                                                               VTPoint_<int>* pts, bool edgeMode, int refWidth,
                                                               int* typeOut, bool useSumRange,
                                                               std::vector<InterPtsScore>* candidates);
    bool ExtendQROrAztecPatternBoundary(VT_LineSegmentEnhanced line, int angle, int step, VTPoint_<int>* pts,
                                        int refWidth, bool keepGoing, int& type, bool wider);
    void AdjustQROrAztecPatternHorVerInitScanLine(VTPoint_<int>* horizontal, VTPoint_<int>* vertical);
    bool FindQROrAztecPatternDirectionByIteration(VT_LineSegmentEnhanced lines[2][2]);
    bool StrengthVerifyQROrAztecPattern(const VTPoint_<int>* corners);
    bool GenerateSingleQROrAztecPattern(VTPoint_<int>* horizontal, VTPoint_<int>* vertical, KJQQRLocatorBase* qrBase,
                                        std::vector<AssemblingQRPatternInfo>* out);

    // MaxiCode bull's-eye across line: equal rings on the line and on both
    // diagonals through their middle.
    bool VerifyMaxicode(VT_LineSegmentEnhanced& line);

    VTContourImg* contourImg;
    VTRef<KJQ_CodeArea> initCodeArea;
    std::vector<KJQ_CodeArea> detectedSuccessCodeAreas;
    // The shared routines read it for every verifier; only Aztec sets it.
    bool isAztecMode = false;

protected:
    const VTMatrix* BinaryImage() const { return contourImg->GetBinImg(); }
    // The grey image the binary one was made of, when the caller gave it.
    const VTMatrix* GrayImage() const;
    int ImageWidth() const;
    int ImageHeight() const;
    // The window's eight runs in scan order from s, then the equal runs
    // after them, written over seq.
    static void RunSequence(const int* runs, int s, const std::vector<int>& extraRuns, std::vector<int>& seq);
    // Move t of a line across the row to the right, by ceil(a / 2) + b +
    // floor(c / 2) of the runs seq[a], seq[b], seq[c]: the given triples for
    // the first three moves, then (2t + 4, 2t + 5, 2t + 6). False when seq
    // is too short.
    static bool ShiftOverRuns(VT_LineSegmentEnhanced& line, const std::vector<int>& seq, int t,
                              const int (&firstSteps)[3][3]);
    // Probes line with the default parameters.
    VT_BinaryImageProbeLine Probe(const VT_LineSegmentEnhanced& line, unsigned mode = 0) const;
    // True when a plain probe (mode 0) of line surely finds fewer than runs
    // runs: line is vertical and its column changes colour fewer than runs - 1
    // times. Rings that cannot be there are refused without laying a probe.
    bool ColumnHasFewerRuns(const VT_LineSegmentEnhanced& line, int runs) const;
    // Squares one crossing by turning it; returns the turn that improved it
    // first (+8, -8) or 0.
    int SquareCrossing(VTPoint_<int>* crossing, int firstTurn);
    bool FindPatternOnTrial(const VT_LineSegmentEnhanced& trial, VTPoint_<int>* pts);
    // Moves each side of an Aztec core out over its next two rings: 1 done,
    // 0 a probe did not fit (corners kept), -1 the new sides do not meet.
    int RefineAztecSides(VTPoint_<int>* corners, float mA, float mB);

private:
    VTRef<VTMatrix> grayToTurn;
    double grayTurnDegrees = 0.0;
    mutable VTRef<VTMatrix> turnedGray;
};

// Inline: the row scan and the probe-row judge call these for most windows
// they look at, and a call costs as much as the sums.
namespace directscan {

#if defined(__SSE2__)
// CalcCloseness of four widths to four expectations, lane by lane: the same
// quotients, four to a division. The windows judged ask for thousands of
// closenesses a page, and one division each would keep the divider busy.
inline __m128 Closeness4(__m128 widths, __m128 expected)
{
    const __m128 smaller = _mm_min_ps(widths, expected);
    const __m128 quotient = _mm_div_ps(smaller, _mm_max_ps(widths, expected));
    return _mm_and_ps(_mm_cmpgt_ps(smaller, _mm_setzero_ps()), quotient);
}

// Four ring places as floats, read one at a time: a run just written to
// the ring would hold up a wider read.
inline __m128 RingWidths4(const int* ring, int first)
{
    return _mm_cvtepi32_ps(_mm_set_epi32(ring[(first + 3) & 7], ring[(first + 2) & 7], ring[(first + 1) & 7],
                                         ring[first & 7]));
}
#endif

// The five closenesses of CalcQROrAztecPatternCloseRatio summed; 0 when the
// middle run is far off.
inline float QROrAztecPatternCloseSum(const int* runs, int total, int start)
{
    const float unit = static_cast<float>(total) / 7.0f;
#if defined(__SSE2__)
    // The middle and places 0, 1 and 3 in one division, place 4 alone.
    alignas(16) float closeness[4];
    _mm_store_ps(closeness, Closeness4(_mm_cvtepi32_ps(_mm_set_epi32(runs[(start + 3) & 7], runs[(start + 1) & 7],
                                                                     runs[start & 7], runs[(start + 2) & 7])),
                                       _mm_set_ps(unit, unit, unit, 3.0f * unit)));
    if (closeness[0] < 0.74f)
        return 0.0f;
    float sum = closeness[0];
    for (int k = 1; k < 4; ++k)
        sum += closeness[k];
    return sum + KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(runs[(start + 4) & 7]), unit);
#else
    // Places in the ring are never negative: a mask finds them.
    const float middle =
        KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(runs[(start + 2) & 7]), 3.0f * unit);
    if (middle < 0.74f)
        return 0.0f;
    float sum = middle;
    for (int i : {0, 1, 3, 4})
        sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(runs[(start + i) & 7]), unit);
    return sum;
#endif
}

}  // namespace directscan

inline float KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(const int* runs, int total, int start)
{
    return directscan::QROrAztecPatternCloseSum(runs, total, start) / 5.0f;
}

// In single precision a sum of five over 5 is at least 0.8 exactly when the
// sum is at least 4 (every float was tried): the test waits on no division.
inline bool KJQDirectScanLocatorBase::IsQROrAztecPatternClose(const int* runs, int total, int start)
{
    return directscan::QROrAztecPatternCloseSum(runs, total, start) >= 4.0f;
}

inline float KJQDirectScanLocatorBase::CalcOneDRatioRelationCloseRatio(const int* a, int count, int totalA, int startA,
                                                                       const int* b, int totalB, int startB, bool wrapA,
                                                                       bool wrapB)
{
    if (count <= 0 || totalB <= 0)
        return 0.0f;
    const float scale = static_cast<float>(totalA) / static_cast<float>(totalB);
    int ia = startA, ib = startB;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        sum += CalcCloseness(static_cast<float>(a[ia]), scale * static_cast<float>(b[ib]));
        ia = (wrapA && ia >= count + 1) ? 0 : ia + 1;
        ib = (wrapB && ib >= count + 1) ? 0 : ib + 1;
    }
    return sum / static_cast<float>(count);
}

}  // namespace kjq
}  // namespace veltrosan
