#pragma once

#include <climits>
#include <optional>
#include <vector>

#include "falvex/VT_Binary_Color.h"
#include "falvex/VT_ImageProbeLineBase.h"

namespace veltrosan {

// A probe line over a binary image (255 white, 0 black, outside reads 0) that
// cuts its pixels into alternating runs, bridging isolated noise pixels by
// looking at the parallel lines. Positions are sample-pixel indexes plus the
// first pixel offset; relative values are in 1/10000 of the runs' span.
class VT_API VT_BinaryImageProbeLine : public VT_ImageProbeLineBase {
public:
    struct SegmentInfo {
        int index = 0;
        int length = 0;
        int normalizedLength = -1;
        int startPosition = 0;
        int normalizedStart = -1;
        VTPoint_<int> startPixel;
        int color = 0;
        int endPosition = 0;
        VTPoint_<int> endPixel;

        // Longer first, then by index.
        bool operator<(const SegmentInfo& other) const
        {
            return length != other.length ? length > other.length : index < other.index;
        }
    };

    struct NoisePixelInfo {
        int position = 0;
        int runIndex = 0;
        VTPoint_<int> pixel;
    };

    struct ParameterObject {
        ParameterObject(const VTMatrix* img, const VTPoint_<int>& s, const VTPoint_<int>& e)
            : image(img), start(s), end(e)
        {
        }
        // From the segment's first to its second vertex.
        ParameterObject(const VTMatrix* img, const VT_LineSegment& segment)
            : ParameterObject(img, segment.startPoint, segment.endPoint)
        {
        }
        const VTMatrix* image;
        VTPoint_<int> start;
        VTPoint_<int> end;
        int step = 1;
        unsigned probeMode = 0;  // 0, 1 plain; 2 with noise log; 3 multi-line anti-noise
        bool probeNow = true;
        int maxRuns = INT_MAX;
        int expectedRuns = -1;
        int firstSegmentColor = VBC_ANY;
        bool skipLastRun = false;
        int relativeStart = 0;
        int relativeEnd = 10000;
        bool completeFirstSegment = false;
        int voteMode = 0;  // 0 majority, 1 any white, other: the pixel itself
        int auxiliaryCount = 1;
    };

    // arg 1 enables boundary refinement in mode 3.
    VT_BinaryImageProbeLine(const ParameterObject& params, int arg);
    VT_BinaryImageProbeLine(const VT_BinaryImageProbeLine&) = default;
    VT_BinaryImageProbeLine& operator=(const VT_BinaryImageProbeLine&) = default;
    VT_BinaryImageProbeLine(VT_BinaryImageProbeLine&&) = default;
    // Its run list, as the pixel lists, comes from and goes back to the
    // thread's lines gone.
    ~VT_BinaryImageProbeLine() override;

    // Lays the line anew, as the constructor would, keeping its buffers:
    // callers probing many lines in a row allocate once.
    void Relay(const ParameterObject& params);

    const std::vector<SegmentInfo>& GetSegmentInfoVector() const { return m_segments; }
    // Sorted copy of the runs, rebuilt after the runs change.
    const std::vector<SegmentInfo>& GetSortedSegmentInfoVector() const;
    const std::vector<NoisePixelInfo>& GetNoisePixelInfoVector() const { return m_noise; }
    VT_Binary_Color GetFirstSegmentColor() const { return static_cast<VT_Binary_Color>(m_firstSegmentColor); }
    unsigned GetProbeMode() const { return m_probeMode; }

    // Sample pixels [from, to) that are white; INT_MIN and INT_MAX mean the ends.
    int CountWhitePixelNumber(int from, int to) const;
    // 3.4028235e38 for a line without runs (or samples when not probed).
    float CalcWhitePixelRatio() const;
    bool IsValidInImgRange() const;
    // Probes on towards the image border until count more runs are closed.
    void ExtendProbeLine(int count);
    // For a line laid without probing: where the last run a plain probe (mode
    // 0 or 1, any first colour, last run kept) limited to maxRuns would end,
    // -1 for no runs; nothing when only probing can tell. Callers that read
    // no more of a line than that skip cutting its runs.
    std::optional<int> UnprobedLastRunEnd(int maxRuns) const;
    void CalcNormalizedValueInSegmentInfoForOneDClassifier(bool dropBlackEnds);
    static void MergeSegmentPreAndNext(std::vector<SegmentInfo>& runs, int i);
    // The first run followed back by grown more pixels to outermost: every
    // position after it moves on by as many.
    static void GrowFirstRun(std::vector<SegmentInfo>& runs, int grown, const VTPoint_<int>& outermost);

    static int GetSimilarityScoreForSegmet(const std::vector<SegmentInfo>& runs, const std::vector<SegmentInfo>& other,
                                           const std::vector<SegmentInfo>& order, float posFactor, float lenFactor,
                                           int minLength, bool compareEnds);

protected:
    void Probe(int maxRuns, bool skipLast);
    void ProbeAndLogNoise(int maxRuns, bool skipLast);
    void CompleteFirstSegment();
    void ProbeForExtend(VTPoint_<int>& target, int count);
    void ProbeAndLogNoiseForExtend(VTPoint_<int>& target, int count);
    void MultiLineProbeForExtend(VTPoint_<int>& target, int count);

private:
    // The constructor's work after the fields are set.
    void Lay(const ParameterObject& params);
    void ProbeRuns(int maxRuns, bool skipLast, bool logNoise);
    // ProbeRuns for a line that lies inside the image and logs no noise:
    // its pixels are read without a bound check.
    void ProbeRunsInside(int first, int colour, int maxRuns, bool skipLast);
    void ExtendRuns(VTPoint_<int>& target, int count, bool logNoise);
    void MultiLineAntiNoiseProbe(int maxRuns, bool skipLast);
    unsigned char GetTargetPixColor(const VTPoint_<int>& p, int* votes) const;
    // Whether a parallel pixel carries colour; outsideAsBlack reads outside pixels as 0.
    bool LookAcross(const VTPoint_<int>& p, int colour, bool outsideAsBlack) const;
    SegmentInfo MakeRun(int index, int startIdx, int length, int colour) const;
    // The same run appended to the runs.
    void AppendRun(int index, int startIdx, int length, int colour);
    void RunsChanged();

    int m_arg;
    const VTMatrix* m_binImg;
    unsigned m_probeMode;
    int m_firstSegmentColor;
    bool m_completeFirstSegment;
    bool m_probed = false;
    std::vector<SegmentInfo> m_segments;
    mutable std::vector<SegmentInfo> m_sorted;
    std::vector<NoisePixelInfo> m_noise;
    int m_step;
    bool m_skipLastRun;
    mutable float m_whiteRatio;
    int m_voteMode;
    int m_auxCount;
};

}  // namespace veltrosan
