#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"
#include "twod/detector/FinderPattern.h"
#include "twod/detector/FinderPatternInfo.h"
#include "api/KJQ_CodeArea.h"
#include "twod/detector/QRPatternInfoByHorVerScan.h"

namespace zxing {
namespace qrcode {

using veltrosan::kjq::KJQ_CodeArea;

// Finds and measures QR (or Micro QR) finder patterns in a binary image
// (255 dark, 0 light) with probe lines and pixel-run cross-checks.
class FinderPatternFinder {
public:
    static constexpr int CENTER_QUORUM = 2;

    FinderPatternFinder(const veltrosan::VTRef<veltrosan::VTMatrix>& image, bool isMicro);

    // --- Probe-line checks ---
    float FindProbeLineSatisifyQRPatternRatioIntervalPts(const veltrosan::VT_LineSegmentEnhanced& line, float* centres,
                                                         float& moduleSize, char& kind, float expectedSize, int axis,
                                                         char edgeMode, OneDimensionPatternInfo& info);
    float CheckIsQRPatternByVerOrHorScan(int y, int x, int size, float* centres, float& moduleSize, bool vertical,
                                         int low, int high);
    bool CheckIsQRPatternByCenterPtsAndMoudleSize(QRPatternInfoByHorVerScan& out, float cx, float cy,
                                                  float moduleSizeX, float moduleSizeY);

    // --- Search on a located zone ---
    // Bottom-left, top-left, top-right (Micro QR: one pattern); null when no
    // usable set was found. directFlag, when given, is set once a weak record
    // is taken over without confirmation.
    veltrosan::VTRef<FinderPatternInfo> findEx(const KJQ_CodeArea* area, bool* directFlag);
    void FindQRPatternInSpecifyArea(QRPatternInfoByHorVerScan& out, int top, int bottom, int left, int right,
                                    float moduleSize);
    bool UpdateLocRectByQRPatternInfo(QRPatternInfoByHorVerScan* slots, veltrosan::VTRect_<int>& rect,
                                      float moduleSizeX, float moduleSizeY);

    // --- Pixel-run cross-checks and candidate list ---
    static bool foundPatternCross(const int* stateCount, std::pair<float, float>* result);
    static float centerFromEnd(const int* stateCount, int end);
    bool crossCheckVertical(size_t startI, size_t centerJ, int maxCount, int originalStateCountTotal, float& centre,
                            bool checkRatio, std::pair<float, float>* result);
    bool crossCheckHorizontal(size_t startJ, size_t centerI, int maxCount, int originalStateCountTotal, float& centre,
                              std::pair<float, float>* result);
    bool crossCheckDiagonal(size_t x, size_t y, int maxCount, int originalStateCountTotal);
    bool isBlackBlockOneLine(int startX, int row, int length);
    int findRowSkip() const { return 0; }
    bool haveMultiplyConfirmedCenters() const;
    static std::vector<veltrosan::VTRef<FinderPattern>> orderBestPatterns(
        const std::vector<veltrosan::VTRef<FinderPattern>>& patterns);
    static float distance(const veltrosan::VTRef<ResultPoint>& a, const veltrosan::VTRef<ResultPoint>& b);
    bool appendLostPattern();

    std::vector<veltrosan::VTRef<FinderPattern>>& candidates() { return m_candidates; }
    std::vector<veltrosan::VTPoint_<int>>& pointList(int k) { return m_pointLists[k]; }

private:
    int width() const { return m_image->cols(); }
    int height() const { return m_image->rows(); }
    bool dark(int x, int y) const { return m_image->GetMat().ptr<unsigned char>(y)[x] != 0; }
    // Pixel centres are at integers; a centre may lie up to half a pixel
    // beyond the outermost ones.
    bool insideImage(const veltrosan::VTPoint_<float>& p) const
    {
        return p.x >= -0.5f && p.y >= -0.5f && p.x <= static_cast<float>(width()) - 0.5f &&
               p.y <= static_cast<float>(height()) - 0.5f;
    }

    veltrosan::VTRef<veltrosan::VTMatrix> m_image;
    std::vector<veltrosan::VTRef<FinderPattern>> m_candidates;
    std::vector<veltrosan::VTPoint_<int>> m_pointLists[4];
    // A run of one colour along a pattern-ratio line; start counts pixels
    // from the line's start.
    struct LineRun {
        int start;
        int length;
        int color;
    };
    // Cuts the line from a to b into runs; returns their count. A row or a
    // column inside the image leaves the runs' starts, and the end, in
    // m_runEdges, with its first and last colour; other lines leave m_runs.
    int cutLineRuns(const veltrosan::VTPoint_<int>& a, const veltrosan::VTPoint_<int>& b);
    // The pattern-ratio search of probeRatioLine over the n runs of a line,
    // read through runs (start and length of run k, the first run's colour).
    template <typename Runs>
    float scoreRuns(const Runs& runs, int n, const veltrosan::VTPoint_<int>& from,
                    const veltrosan::VTPoint_<int>& to, float* centres, float& moduleSize, char& kind,
                    float expectedSize, int axis, char edgeMode, OneDimensionPatternInfo& info);
    // The pixel of the line from a to b at a position of its runs.
    veltrosan::VTPoint_<int> linePixel(const veltrosan::VTPoint_<int>& a, const veltrosan::VTPoint_<int>& b,
                                       int position) const;
    // The two halves of CheckIsQRPatternByCenterPtsAndMoudleSize: the probe
    // lines through a centre, kept in m_crossings when enough of them agree,
    // and the pattern measured from them into out.
    bool crossingsAgree(float cx, float cy, float moduleSizeX, float moduleSizeY);
    bool measureCrossings(QRPatternInfoByHorVerScan& out, float cx, float cy, float moduleSizeX, float moduleSizeY);
    // A copy of a crossing line to keep, with a ring record of its own; the
    // room comes from m_spareLines where it can.
    OneDimensionPatternInfo keptLine(const OneDimensionPatternInfo& line);
    // The pattern-ratio probe of the line from one end point to the other,
    // without building a line object for it.
    float probeRatioLine(const veltrosan::VTPoint_<int>& from, const veltrosan::VTPoint_<int>& to, float* centres,
                         float& moduleSize, char& kind, float expectedSize, int axis, char edgeMode,
                         OneDimensionPatternInfo& info);

    // Reused by every pattern-ratio probe; the probe line serves lines that
    // are neither a row nor a column inside the image.
    std::vector<LineRun> m_runs;
    std::vector<int> m_runEdges;
    int m_firstRunColour = 0;
    int m_lastRunColour = 0;
    std::optional<veltrosan::VT_BinaryImageProbeLine> m_probe;
    // The crossing lines of a pattern check, horizontal and vertical; kept
    // so that their room serves every check.
    std::vector<OneDimensionPatternInfo> m_crossings[2];
    // Kept lines of earlier checks, for their vectors and ring records.
    std::vector<OneDimensionPatternInfo> m_spareLines;
    // The record each probe line writes into.
    OneDimensionPatternInfo m_probeInfo;
    bool m_probedRuns = false;
    bool m_hasSkipped = false;
    bool m_isMicro;
};

}  // namespace qrcode
}  // namespace zxing
