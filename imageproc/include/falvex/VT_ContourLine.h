#pragma once

#include <array>
#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

// A straight segment found along one contour (or several, once merged): its
// place on the contour, how far the contour points between its ends stray
// from it, the stretches it covers and a coarse direction code (2 towards +x,
// 8 towards -x, 32 towards -y, 128 towards +y; 0 for a retired line).
class VT_API VT_ContourLine : public VT_LineSegmentEnhanced {
public:
    // Sums of signed distances of sampled contour points, by side.
    struct VT_API DeviationAccumulator {
        void Add(float d, int index, int contourId);
        // Writes the four statistics; the farthest points only when withFarthest.
        void Store(VT_ContourLine& line, bool withFarthest) const;

        int positiveCount = 0;
        int negativeCount = 0;
        int farPositive = 0;
        int farNegative = 0;
        float positiveSum = 0.0f;
        float negativeSum = 0.0f;
        float maxPositive = 0.0f;
        float minNegative = 0.0f;
        int maxPositiveIndex = 0;
        int maxPositiveContour = 0;
        int minNegativeIndex = 0;
        int minNegativeContour = 0;
    };

    VT_ContourLine() = default;
    VT_ContourLine(const VTPoint_<int>& start, const VTPoint_<int>& end, int startIndex, int endIndex,
                   int contourSize);
    VT_ContourLine(const VT_ContourLine&) = default;
    VT_ContourLine& operator=(const VT_ContourLine&) = default;
    // Takes the piece lists, so that the line lists of a page move their
    // lines as they grow; the identity text, the only part that may throw
    // on copying, stays empty.
    VT_ContourLine(VT_ContourLine&& other) noexcept;
    ~VT_ContourLine() override = default;

    void InitContourStrLine(const VTPoint_<int>& start, const VTPoint_<int>& end, int startIndex, int endIndex,
                            int contourSize);
    void SwapVertices() override;
    // Start fields from first (its end fields when firstEnd != 0), end fields
    // from second (its end fields when secondEnd != 0).
    void MergeFrom(const VT_ContourLine* first, int firstEnd, const VT_ContourLine* second, int secondEnd);

    void GetStartEndIndexsOfContour(int& start, int& end) const { start = m_startIndex; end = m_endIndex; }
    void GetStartEndIndexsOfContour(int* pair) const { pair[0] = m_startIndex; pair[1] = m_endIndex; }
    int GetStartEndIndexsOfContour(VT_LS_Point_Alignment which) const;
    int GetStartIndexOfContour() const { return m_startIndex; }
    void SetStartIndexOfContour(int index) { m_startIndex = index; }
    int GetEndIndexOfContour() const { return m_endIndex; }
    void SetEndIndexOfContour(int index) { m_endIndex = index; }
    void GetStartEndContourId(int& start, int& end) const { start = m_startContourId; end = m_endContourId; }
    int GetStartContourId() const { return m_startContourId; }
    int GetEndContourId() const { return m_endContourId; }
    void SetStartEndContourIds(int start, int end) { m_startContourId = start; m_endContourId = end; }
    void GetStartEndContourIndexOutDir(int& start, int& end) const { start = m_startOutDir; end = m_endOutDir; }
    int GetContourPixLength() const { return m_contourPixLength; }
    void SetContourPixLength(int length) { m_contourPixLength = length; }
    unsigned char GetEdgePtDir() const { return m_edgePtDir; }
    void SetEdgePtDir(unsigned char dir) { m_edgePtDir = dir; }

    // Mean positive, largest positive, mean |negative|, largest |negative|.
    const unsigned char* GetDeviationStats() const { return m_deviation; }
    void SetDeviationStats(const unsigned char* four);
    int GetFarthestPositiveIndex() const { return m_farPosIndex; }
    int GetFarthestPositiveContour() const { return m_farPosContour; }
    int GetFarthestNegativeIndex() const { return m_farNegIndex; }
    int GetFarthestNegativeContour() const { return m_farNegContour; }
    void SetFarthestPositive(int index, int contour) { m_farPosIndex = index; m_farPosContour = contour; }
    void SetFarthestNegative(int index, int contour) { m_farNegIndex = index; m_farNegContour = contour; }

    // A stretch of one contour the line covers: start index, end index,
    // point count, contour id.
    using ContourPiece = std::array<int, 4>;
    std::vector<ContourPiece>& GetContourPieces() { return m_pieces; }
    const std::vector<ContourPiece>& GetContourPieces() const { return m_pieces; }

    // contour is the full point list the line's indexes refer to.
    bool IsAliasingStrLine(const std::vector<VTPoint_<int>>& contour, int deviationTolerance, bool scaleTolerance,
                           bool checkOneSided);
    bool IsStraightLine(const std::vector<VTPoint_<int>>& contour, int lengthTolerance, int deviationTolerance,
                        bool scaleTolerance, bool strictLength, bool checkOneSided);
    bool IsApproximateStrLine(const std::vector<VTPoint_<int>>& contour, int lengthTolerance,
                              int deviationTolerance, bool scaleTolerance);

    // Sampling step of the deviation tests for a stretch of count points.
    static int SamplingStep(int count);

private:
    unsigned char m_deviation[4] = {0, 0, 0, 0};
    int m_farPosIndex = 0;
    int m_farPosContour = 0;
    int m_farNegIndex = 0;
    int m_farNegContour = 0;
    std::vector<ContourPiece> m_pieces;
    int m_startIndex = -1;
    int m_endIndex = -1;
    int m_contourPixLength = 0;
    int m_startContourId = -1;
    int m_endContourId = -1;
    int m_startOutDir = 0;
    int m_endOutDir = 0;
    unsigned char m_edgePtDir = 0;
};

}  // namespace veltrosan
