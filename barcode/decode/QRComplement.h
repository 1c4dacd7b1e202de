#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
class VTContourImg;
namespace kjq {

// Verifies the weak finder patterns of a QR zone along the timing patterns
// that join them and, with one or two finders established, places the
// missing ones from the found finders, their timing lines and the zone's
// corners. Writes only the zone's finder and timing records; the corners
// stay. Finder i belongs to corner i; timing entry 2i heads for corner
// i + 1, entry 2i + 1 for corner i + 3.
class VT_API QRComplement {
public:
    // The module size is measured on the finders; the argument is unused.
    QRComplement(VTRef<VTMatrix> image, KJQ_CodeArea* zone, VTContourImg* contour, float moduleSize);
    QRComplement(const QRComplement&) = delete;
    QRComplement& operator=(const QRComplement&) = delete;

    // True with three finders established, after verification or after a
    // completion; false with none or four, or when the time ran out.
    bool ComplementCode();

private:
    using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

    void JudgeInComplementFP(std::vector<int>& established, const std::vector<int>& weak);
    void JudgeTwoAdjacentFP(int a, int b, std::vector<int>& established);
    void JudgeTwoOppositeFP(int a, int b, std::vector<int>& established);
    VTPoint_<int> GetTimingPatternStartPoint(int finder) const;
    void JudgeTimingPattern(int a, int b, VTPoint_<int>& point, int entry, float moduleSize);
    static void JudgeModuleSize(const Runs& runs, float& moduleSize);

    bool CompleteFromTwoAdjacent(int a, int b);
    bool CompleteFromTwoOpposite(int a, int b);
    bool CompleteFromOne(int a);

    // Splits the finders into established and weak ones; rejects low scores.
    void ClassifyFinders(std::vector<int>& established, std::vector<int>& weak, bool measure);
    Runs Probe(const VTPoint_<int>& from, const VTPoint_<int>& to) const;
    Runs Probe(const VT_LineSegmentEnhanced& line) const { return Probe(line.startPoint, line.endPoint); }
    // The finder's centre moved by distance along its inward diagonal.
    VTPoint_<int> InnerPoint(int finder, float distance) const;
    VTPoint_<int> Centre(int finder) const;
    void SetCentre(int finder, const VTPoint_<int>& centre);
    void Record(int finder, const VTPoint_<int>& centre);
    QRTimingPatternInfo& Timing(int finder, int entry) { return m_timings[2 * finder + entry]; }
    // The module size along a line: horizontal for a flat one.
    float& ModuleSizeAlong(const VT_LineSegmentEnhanced& line)
    {
        return line.GetLineDirectionStatus() ? m_vertical : m_horizontal;
    }
    bool TimedOut() const;

    VTRef<VTMatrix> m_image;
    VTMatrix m_work;
    KJQ_CodeArea* m_zone;
    QRLocationPattern* m_finders;
    QRTimingPatternInfo* m_timings;
    VTContourImg* m_contour;
    float m_vertical = 0.0f;
    float m_horizontal = 0.0f;
    float m_moduleSize = 0.0f;  // mean of the two, the finders' pitch
};

}  // namespace kjq
}  // namespace veltrosan
