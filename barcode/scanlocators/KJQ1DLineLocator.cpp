/*
 * Turns a group of edge lines assembled around a seed line into zones for linear codes, DataBar,
 * PDF417 and MicroPDF417. IsOneDOrPdf417 drives the work: it gives the edges a polarity, replaces
 * their positions by gaps, tests for equal columns, collects bar and space widths, splits the
 * group into clusters and frames each usable one. The line records are rewritten in place, so the
 * steps depend on their order: what needs positions comes before the gaps are formed, and what
 * needs gaps in sequence comes before they are sorted. Outcomes are shared through the line marks,
 * the zone list and the seed id, which becomes -1 when a step fails.
 */
#include "scanlocators/KJQ1DLineLocator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "falvex/VTColor.h"
#include "falvex/VTDraw.h"
#include "falvex/VTMatrixDIB.h"
#include "localization/LineSegsCommon.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr unsigned long long kPdf417Bit = 0x2000000ULL;
constexpr unsigned long long kMicroPdf417Bit = 0x80000ULL;
// Several bits, of which one is enough to ask for DataBar.
constexpr unsigned long long kDataBarBits = 0x8003F800ULL;
// A line group grows by probes of up to twice 0.6 line lengths, farther
// only across a MicroPDF417 codeword.
constexpr float kGrowthReach = 1.2f;
constexpr const char* kDebugImageName = "LineAssembleResult.png";

// shift compares against the corners started elsewhere: 2 finds the same quadrilateral stored
// turned by half a turn, as the flipped PDF417 zones are.
bool SameVertices(const KJQ_CodeArea& zone, const VTPoint_<int>* p, int shift)
{
    for (int i = 0; i < 4; ++i)
        if (!(zone.GetVertex(i) == p[(i + shift) % 4]))
            return false;
    return true;
}

// The line through p at angle degrees, reaching reach on both sides.
VT_LineSegmentEnhanced CrossLine(const VTPoint_<int>& p, int angle, float reach)
{
    const double r = angle * M_PI / 180.0;
    const int dx = static_cast<int>(std::lround(reach * std::cos(r)));
    const int dy = static_cast<int>(std::lround(reach * std::sin(r)));
    return VT_LineSegmentEnhanced(VTPoint_<int>(p.x - dx, p.y - dy), VTPoint_<int>(p.x + dx, p.y + dy));
}

// Point reflection: (3, 12) about (10, 10) gives (17, 8).
VTPoint_<int> Mirror(const VTPoint_<int>& q, const VTPoint_<int>& m)
{
    return VTPoint_<int>(2 * m.x - q.x, 2 * m.y - q.y);
}

}  // namespace

// Linear zones are wanted whatever formats holds; the other wishes follow its bits.
KJQ1DLineLocator::KJQ1DLineLocator(VTContourImg* image, unsigned char* lineMarks, unsigned long long formats)
    : KJQBarcodeZoneLocatorBase(image),
      KJQLineSegsLocatorBase(image, lineMarks, formats),
      m_wantPdf417((formats & kPdf417Bit) != 0),
      m_wantMicroPdf417((formats & kMicroPdf417Bit) != 0),
      m_wantOneD(true),
      m_wantDataBar((formats & kDataBarBits) != 0)
{
}

KJQ1DLineLocator::~KJQ1DLineLocator() = default;

// Sets direction to true where the ink lies on the side of smaller distance, that is, where a bar
// ends, and to false where one begins. Six sample pairs vote, at three points along the line and
// one and two pixels off it, so a single speck does not decide. With a seed of no length or no
// binary image the directions stay as they came.
void KJQ1DLineLocator::AssignPolarity(std::vector<IdAndDistanceAndDirection>& lines,
                                      const VT_LineSegmentEnhanced& seed) const
{
    // Toward larger distance is the seed's left normal in image coordinates
    // (the side the line assembly counts positive).
    const float dx = static_cast<float>(seed.endPoint.x - seed.startPoint.x);
    const float dy = static_cast<float>(seed.endPoint.y - seed.startPoint.y);
    const float length = std::hypot(dx, dy);
    const VTMatrix* binary = m_contourImg->GetBinImg();
    if (length <= 0 || !binary)
        return;
    // For a seed running straight down the image the normal is (-1, 0), so distances grow to the
    // left.
    const float nx = -dy / length, ny = dx / length;
    const cv::Mat& mat = binary->GetMat();
    // Points outside the image count as blank, which lets a line at the border still be judged by
    // its inner side.
    auto ink = [&](float x, float y) {
        const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        return px >= 0 && py >= 0 && px < mat.cols && py < mat.rows && mat.ptr<unsigned char>(py)[px] == 255 ? 1 : 0;
    };
    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    for (IdAndDistanceAndDirection& record : lines) {
        if (record.id < 0 || record.id >= static_cast<int>(all.size()))
            continue;
        const VT_ContourLine& line = all[static_cast<std::size_t>(record.id)];
        int balance = 0;
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const float x = line.startPoint.x + t * (line.endPoint.x - line.startPoint.x);
            const float y = line.startPoint.y + t * (line.endPoint.y - line.startPoint.y);
            for (float step : {1.0f, 2.0f})
                balance += ink(x + step * nx, y + step * ny) - ink(x - step * nx, y - step * ny);
        }
        // An even vote gives false, a bar's beginning.
        record.direction = balance < 0;
    }
}

// Adds the bits to those already set; the ids must be valid, as they are not checked here.
void KJQ1DLineLocator::MarkAll(const std::vector<IdAndDistanceAndDirection>& lines, unsigned char mark)
{
    for (const IdAndDistanceAndDirection& record : lines)
        m_lineMarks[record.id] |= mark;
}

// Works on gaps in sequence, not on positions. From the middle record it walks both ways while
// gaps stay within 10 % of the middle one, which finds evenly ruled patterns that carry no bar
// widths.
bool KJQ1DLineLocator::CheckEqualDistanceBewteenLines(std::vector<IdAndDistanceAndDirection>& lines)
{
    const int n = static_cast<int>(lines.size());
    if (n < 2)
        return false;
    const int m = (n - 1) / 2;
    const float a = lines[static_cast<std::size_t>(m)].distance;
    auto near = [&](int i) {
        const float g = lines[static_cast<std::size_t>(i)].distance;
        return g > a - 0.1f * a && g < a + 0.1f * a;
    };
    int up = m + 1;
    while (up < n && near(up))
        ++up;
    int down = m - 1;
    while (down >= 0 && near(down))
        --down;
    // up - down is one more than the length of the run: 20 lines need 14 matching gaps in a row, 7
    // lines need 4.
    return up - down > std::max(n, 10) - 6;
}

// Expects bars sorted by width, because the last one is left out of the mean so that a single wide
// one cannot hide a table.
bool KJQ1DLineLocator::CheckIsTable(std::vector<float>& spaces, std::vector<DistanceAndTowLinesID>& bars)
{
    std::sort(spaces.begin(), spaces.end());
    float spaceSum = 0;
    for (float s : spaces)
        spaceSum += s;
    const float spaceMean = spaces.empty() ? 0.0f : spaceSum / static_cast<float>(spaces.size());
    float barSum = 0;
    const std::size_t counted = bars.empty() ? 0 : bars.size() - 1;
    for (std::size_t i = 0; i < counted; ++i)
        barSum += bars[i].distance;
    const float barMean = counted ? barSum / static_cast<float>(counted) : 0.0f;
    // Without a space, or with fewer than two bars, there is no ratio to judge and the group
    // counts as a table.
    if (spaceMean <= 0 || barMean <= 0)
        return true;
    // Mean spaces of 60 against mean bars of 10 exceed the limit of 50: thin rules around wide
    // cells.
    return spaceMean > 5 * barMean;
}

// Samples the segment between the two lines' middles. A high ratio means ink, 255 in the binary
// image, so a real bar comes out near 1. An invalid id gives 0, which the caller takes for no bar.
float KJQ1DLineLocator::CalcWhiteRatioBetweenTwoLines(int first, int second)
{
    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    const int count = static_cast<int>(all.size());
    if (first < 0 || second < 0 || first >= count || second >= count)
        return 0.0f;
    VT_LineSegmentEnhanced across(all[static_cast<std::size_t>(first)].CalcMiddlePointCoord(),
                                  all[static_cast<std::size_t>(second)].CalcMiddlePointCoord());
    float ratio = 0.0f;
    LineWRatio(m_contourImg->GetBinImg(), across, ratio, 0);
    return ratio;
}

void KJQ1DLineLocator::LogZone(const KJQ_CodeArea& zone)
{
    if (!VTLog::m_instance.AllowLogging(5, kLogModeImage))
        return;
    // Made once and kept, so the zones of one locator gather on the same picture.
    if (!m_debugImage) {
        m_debugImage = MakeRef<VTMatrix>();
        VTColor::ConvertColor(m_contourImg->GetBinImg(), m_debugImage.get(), 8);
    }
    VTDraw pen;
    pen.SetColor(0, 255, 0);
    pen.SetThickness(3);
    for (int i = 0; i < 4; ++i) {
        pen.DrawLine(m_debugImage.get(), zone.GetVertex(i), zone.GetVertex((i + 1) % 4));
        VTDraw::DrawTextStr(m_debugImage.get(), i, zone.GetVertex(i), 0.5f, 0, 255, 0);
    }
    if (VTLog::m_instance.AllowLogging(5, kLogModeText))
        VTLog::m_instance.WriteTextLog(5, "%s", kDebugImageName);
    VTLog::m_instance.WriteImgLog(VTMatrixWrite, m_debugImage.get(), kDebugImageName, 5);
}

// Returns true when at least one zone was added. lines is consumed: on most paths it comes back
// sorted, with gaps for distances, and possibly cut down to the seed's side of a blank band.
// initialCorners must hold four points, two for either cross line.
bool KJQ1DLineLocator::IsOneDOrPdf417(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                      std::vector<IdAndDistanceAndDirection>& lines,
                                      const VTPoint_<int>* initialCorners, int& seedLineId, bool isExtractedLines,
                                      int referenceLineId)
{
    if (!m_contourImg || !m_lineMarks || !m_contourImg->GetBinImg() || !initialCorners)
        return false;
    std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    const int lineCount = static_cast<int>(all.size());
    if (seedLineId < 0 || seedLineId >= lineCount)
        return false;
    // Checked once here, since the ids index both the lines and the marks without a test from now
    // on.
    for (const IdAndDistanceAndDirection& record : lines)
        if (record.id < 0 || record.id >= lineCount)
            return false;
    const VT_ContourLine& seed = all[static_cast<std::size_t>(seedLineId)];
    const float seedLength = seed.GetRealLength();
    // Extracted lines need a far longer seed, 640 pixels against 10.
    if (seedLength < 10 || (isExtractedLines && seedLength < 640))
        return false;
    // Has to precede the blank band test, which measures its narrowest bar between edges of
    // opposite polarity.
    AssignPolarity(lines, seed);
    // A PDF417 beside a neighbour is examined on its own lines; a linear
    // group stays whole, its clusters part it. The assembly's corners lie on
    // its reference line's ends; where that is a neighbour's, the zone's
    // cross lines come from its own lines.
    bool ownCorners = false;
    if (!isExtractedLines) {
        // Works on a copy, so a cut that does not leave a PDF417 has no effect on the group.
        std::vector<IdAndDistanceAndDirection> part = lines;
        int partReference = referenceLineId;
        if (KeepSeedSideOfBlankBands(part, seedLineId, partReference) && IsPdf417Group(part, seed)) {
            // True when the reference line was cut away with the neighbour; the seed then takes
            // its place below.
            ownCorners = referenceLineId >= 0 && partReference < 0;
            lines.swap(part);
            referenceLineId = partReference;
        }
    }
    const int n = static_cast<int>(lines.size());

    // The seed is told apart from the other lines, which get a second bit.
    auto fallThrough = [&]() {
        for (const IdAndDistanceAndDirection& record : lines)
            m_lineMarks[record.id] |=
                record.id == seedLineId ? LINE_MARK_REJECTED : LINE_MARK_REJECTED | LINE_MARK_ALSO;
        return false;
    };
    if (n <= 6) {
        if (!isExtractedLines && n >= 5 && seedLength > 50) {
            // The return value below tells success from failure, not whether a zone was built, so
            // the size of the list is compared.
            const std::size_t before = zones.size();
            if (!DealWithSmallCountLinesOfMicroPdf417(zones, lines, seed)) {
                seedLineId = -1;
                return false;
            }
            // A MicroPDF417 zone was built and its lines marked: a find.
            if (zones.size() > before)
                return true;
        }
        return fallThrough();
    }
    if (isExtractedLines && n <= 15)
        return fallThrough();

    // A one-column MicroPDF417 has straight edges only in its row address
    // patterns, a codeword's width apart; they break into clusters too small
    // for a zone, or into one that frames a single row address column as a
    // one-dimensional candidate, so the group is also tried as a few-line
    // MicroPDF417 (on the distances, which the clustering turns into gaps).
    std::vector<IdAndDistanceAndDirection> assembled =
        !isExtractedLines && m_wantMicroPdf417 && seedLength > 50 ? lines : std::vector<IdAndDistanceAndDirection>();
    std::sort(lines.begin(), lines.end(), CmpByIdAndDistanceAndDirection);
    // Must be read before the loop below overwrites the positions.
    const float span = lines.back().distance - lines.front().distance;
    std::vector<float> gaps;
    gaps.reserve(static_cast<std::size_t>(n));
    // Positions 0, 12, 30 become gaps 12 and 18. Going forward is essential: a record reads its
    // successor's position before that is replaced. gaps keeps a copy without the end marker, in
    // sequence until it is sorted for the cluster gap.
    for (int i = 0; i + 1 < n; ++i) {
        IdAndDistanceAndDirection& record = lines[static_cast<std::size_t>(i)];
        record.distance = lines[static_cast<std::size_t>(i + 1)].distance - record.distance;
        gaps.push_back(record.distance);
    }
    // No line follows the last one; the huge value keeps it from matching a neighbour's gap.
    lines.back().distance = FLT_MAX;
    // Codewords the group looked across: gaps wider than it grows otherwise.
    const bool bridged = std::any_of(lines.begin(), lines.end(),
                                     [](const IdAndDistanceAndDirection& r) { return r.acrossCodeword; });
    const auto acrossCodewords =
        bridged ? std::count_if(gaps.begin(), gaps.end(), [&](float gap) { return gap > kGrowthReach * seedLength; })
                : 0;
    auto at = [&](int i) -> IdAndDistanceAndDirection& { return lines[static_cast<std::size_t>(i)]; };

    if (CheckEqualDistanceBewteenLines(lines)) {
        MarkAll(lines, LINE_MARK_REJECTED);
        return false;
    }
    float wide = 0.0f, narrow = 0.0f;
    int first = -1, last = -1;
    // The sign of the result is needed again below, to find which way round the symbol lies.
    const int column =
        JudgeIsPdf417ByGroupDistance(lines, span, wide, narrow, first, last, seed.GetPixelLength(), seedLength);
    const bool pdf417 = column == 2 || column == -2;

    // Ends much narrower than a column are row address patterns (10 and 11
    // modules against the 17 and 18 of a start and a stop pattern), however
    // many distinct edges their rows add up to.
    auto addressEnds = [&](int start, int end) {
        // With narrow = 170, ten pixels a module, the limit is 140 pixels or 14 modules: an end of
        // 11 modules passes, one of 17 does not. An end without width fails the test. first, last
        // and narrow are read when it is called, so it makes sense only for a group with columns.
        float leftWidth = 0.0f, rightWidth = 0.0f;
        for (int m = start; m < first; ++m)
            leftWidth += at(m).distance;
        for (int m = last; m < end; ++m)
            rightWidth += at(m).distance;
        return std::min(leftWidth, rightWidth) > 0.0f && 17.0f * std::max(leftWidth, rightWidth) < 14.0f * narrow;
    };

    std::vector<float> spaces;
    std::vector<DistanceAndTowLinesID> bars;
    // Edges this close bound a bar whatever lies between them: 20 pixels, or
    // in a PDF417 group six modules (its widest bar) of its codeword width,
    // as the rows between two edges that line up need not be dark.
    const float barReach = std::max(20.0f, pdf417 ? 6.0f * narrow / 17.0f : 0.0f);
    for (int i = 0; i + 1 < n; ++i) {
        // Two edges of the same polarity bound neither a bar nor a space; one between them was
        // missed.
        if (at(i).direction == at(i + 1).direction)
            continue;
        const float w = gaps[static_cast<std::size_t>(i)] + 1;
        if (at(i).direction)
            spaces.push_back(w);
        else if (isExtractedLines || w <= barReach || CalcWhiteRatioBetweenTwoLines(at(i).id, at(i + 1).id) > 0.8f)
            bars.push_back({w, at(i).id, at(i + 1).id});
    }
    if (bars.size() < 2) {
        MarkAll(lines, LINE_MARK_REJECTED);
        return false;
    }
    // Puts the widest bar last, where the loop below and CheckIsTable expect it.
    std::sort(bars.begin(), bars.end(), CmpByDIsInLines);
    if (!isExtractedLines) {
        // A wide pale "bar" is a frame or a box, not a bar.
        while (bars.size() >= 2 && bars.back().distance > 10 * bars[(bars.size() - 1) / 2].distance &&
               CalcWhiteRatioBetweenTwoLines(bars.back().firstLineId, bars.back().secondLineId) < 0.2f)
            bars.pop_back();
    }
    // Codeword columns between row address columns are a MicroPDF417: where
    // its stepped edges are missing from the line set (text detection took
    // its rows for characters), the row address columns' inner space and the
    // edges left are no bar and space widths to judge a table by.
    const bool framedColumns = pdf417 && m_wantMicroPdf417 && addressEnds(0, n - 1);
    if (spaces.empty() || bars.size() < 2 || (!framedColumns && CheckIsTable(spaces, bars))) {
        MarkAll(lines, LINE_MARK_REJECTED);
        return false;
    }

    float clusterGap = 0.0f;
    if (pdf417) {
        // A little more than the widest column, so that a codeword does not split the symbol.
        clusterGap = 1.05f * wide;
    } else {
        std::sort(gaps.begin(), gaps.end());
        if (!isExtractedLines) {
            // Four times the median gap; gaps is sorted by now, so this is no longer a place in
            // the group.
            clusterGap = 4 * gaps[static_cast<std::size_t>((n - 1) / 2)];
        } else {
            // Skips the gaps of a pixel or less and takes the median of the others. With 21 lines
            // and four such gaps, k is 4 and the index 12, the middle of entries 4 to 19.
            int k = n - 1;
            for (int i = 0; i + 1 < n; ++i)
                if (gaps[static_cast<std::size_t>(i)] > 1) {
                    k = i;
                    break;
                }
            clusterGap = 4.5f * gaps[static_cast<std::size_t>(std::min(n - 2, (n + k - 1) / 2))];
        }
        // The column test may have left indices behind although it failed; they would match as
        // limits in the cluster loop.
        first = last = -1;
    }
    std::vector<std::pair<int, int>> clusters;
    const int reference = referenceLineId >= 0 ? referenceLineId : seedLineId;
    const int mainCluster = FilterDenseLinearClusters(lines, clusters, reference, clusterGap);

    const int cols = m_contourImg->GetBinImgWidth(), rows = m_contourImg->GetBinImgHeight();
    bool found = false;
    // A PDF417 is framed from one cluster, limited by its column boundaries; a linear group can
    // give several zones.
    const std::size_t clusterCount = pdf417 ? std::min<std::size_t>(1, clusters.size()) : clusters.size();
    for (std::size_t c = 0; c < clusterCount; ++c) {
        const int lo = clusters[c].first, hi = clusters[c].second;
        auto inside = [&](int m) { return m >= lo && m <= hi; };
        // The zone opens at the first line in the cluster where a bar begins, or at the first
        // column boundary if that comes earlier. Lines passed on the way are marked rejected. If
        // none is found, start stays at n - 1 and end at 0, which the length test below turns
        // away.
        int start = n - 1;
        int startId = 0;
        for (int m = 0; m < n; ++m) {
            if ((inside(m) && !at(m).direction) || m == first) {
                start = m;
                startId = at(m).id;
                break;
            }
            if (!isExtractedLines)
                m_lineMarks[at(m).id] |= LINE_MARK_REJECTED;
        }
        int end = 0;
        int endId = 0;
        for (int m = n - 1; m >= 0; --m) {
            // Mirror image of the search above: a bar's end, or the last column boundary.
            if ((inside(m) && at(m).direction) || m == last) {
                end = m;
                endId = at(m).id;
                break;
            }
            if (!isExtractedLines)
                m_lineMarks[at(m).id] |= LINE_MARK_REJECTED;
        }
        // Fewer than five lines do not make a zone.
        if (end - start <= 3) {
            for (int m = start; m <= end; ++m)
                m_lineMarks[at(m).id] |= LINE_MARK_REJECTED;
            continue;
        }

        // Long extracted lines give a zone with widths and line ids but no corners.
        if (isExtractedLines) {
            VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(cols, rows);
            bool taken = false;
            for (int m = lo; m <= hi; ++m) {
                unsigned char& mark = m_lineMarks[at(m).id];
                // An exact comparison: a line that bears further bits does not count as taken.
                if (mark == LINE_MARK_IN_LINEAR) {
                    taken = true;
                    break;
                }
                zone->oneDInfo.values.push_back(static_cast<int>(at(m).distance));
                zone->blockIds.push_back(at(m).id);
                mark |= LINE_MARK_IN_LINEAR;
            }
            if (taken)
                continue;
            // The last value is the gap beyond the cluster, so five lines keep four widths.
            if (!zone->oneDInfo.values.empty())
                zone->oneDInfo.values.pop_back();
            zone->formatContainer.locatedType |= LBF_ONED;
            zone->locationMode = 8;
            zones.push_back(zone);
            found = true;
            continue;
        }

        const VT_LineSegmentEnhanced startLine = all[static_cast<std::size_t>(startId)];
        const VT_LineSegmentEnhanced endLine = all[static_cast<std::size_t>(endId)];
        VT_LineSegmentEnhanced centre;
        GenarateOneDOrPdf417CodeCenterLine(centre, startLine, endLine, lines, start, end, &all, true, nullptr,
                                           nullptr);
        VT_LineSegmentEnhanced sideA(initialCorners[0], initialCorners[1]);
        VT_LineSegmentEnhanced sideB(initialCorners[2], initialCorners[3]);
        // A copy, since SwapVertices must not turn the line in the shared set.
        VT_LineSegmentEnhanced orientation = all[static_cast<std::size_t>(reference)];
        // The given corners fit the cluster that holds the reference line; another one needs cross
        // lines of its own.
        if (static_cast<int>(c) != mainCluster || ownCorners) {
            // Takes the bar end nearest the middle, looking towards end first and back towards
            // start only if that finds none.
            const int middle = (start + end) / 2;
            int base = -1;
            for (int m = middle; m <= end && base < 0; ++m)
                if (at(m).direction)
                    base = m;
            for (int m = middle - 1; m >= start && base < 0; --m)
                if (at(m).direction)
                    base = m;
            if (base >= 0) {
                orientation = all[static_cast<std::size_t>(at(base).id)];
                // The cross lines go through the base's ends in the seed's
                // direction, as the assembly's corners do.
                if (linesegs::PointApart(orientation.CalcAngle(), seed.CalcAngle()))
                    orientation.SwapVertices();
                // Perpendicular, kept within 0 to 179 degrees: 30 becomes 120, and 120 becomes 30.
                const int a = qrgeometry::Mod(orientation.CalcAngle(), 180);
                const VTPoint_<int> mid = orientation.CalcMiddlePointCoord();
                sideA = CrossLine(orientation.startPoint, a < 90 ? a + 90 : a - 90, 10 * orientation.GetRealLength());
                // The mirrored line passes through the base's other end and runs the opposite way,
                // like the second pair of given corners.
                sideB = VT_LineSegmentEnhanced(Mirror(sideA.startPoint, mid), Mirror(sideA.endPoint, mid));
            }
        }
        if (linesegs::PointApart(orientation.CalcAngle(), seed.CalcAngle()))
            orientation.SwapVertices();
        AdjustHorLine(orientation, sideA, sideB, startLine, endLine, centre);

        // The corners go round the quadrilateral: start and end on side A, then end and start on
        // side B. The turn test below relies on this order.
        VTPoint_<int> p[4];
        if (!sideA.CalcIntersectionOfTwoLines<int>(startLine, p[0], cols, rows, 0.1f) ||
            !sideA.CalcIntersectionOfTwoLines<int>(endLine, p[1], cols, rows, 0.1f) ||
            !sideB.CalcIntersectionOfTwoLines<int>(endLine, p[2], cols, rows, 0.1f) ||
            !sideB.CalcIntersectionOfTwoLines<int>(startLine, p[3], cols, rows, 0.1f))
            continue;  // the zones of other clusters stand
        // Cross product of the first two sides, in 64 bits so large images do not overflow.
        // Corners (0, 0), (100, 0), (100, 50) give 5000, a clockwise turn on the screen.
        const long long turn = static_cast<long long>(p[1].x - p[0].x) * (p[2].y - p[1].y) -
                               static_cast<long long>(p[1].y - p[0].y) * (p[2].x - p[1].x);
        bool flip = false;
        if (turn > 0) {
            flip = column == -2;
        } else {
            // Exchanging the two sides gives the corners the common winding. It also mirrors the
            // reading direction, so the column sign means the opposite here.
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
            flip = column != -2;
        }
        const bool duplicate = std::any_of(zones.begin(), zones.end(), [&](const VTRef<KJQ_CodeArea>& z) {
            return z && (SameVertices(*z, p, 0) || SameVertices(*z, p, 2));
        });
        if (duplicate)
            continue;

        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(cols, rows);
        zone->SetVertices(p);
        // The shift takes a thirty-second of the image: at 1600 by 1000 pixels, linear zones below
        // 50000 are checked for being characters.
        if (!pdf417 && zone->GetArea() < (cols * rows) >> 5) {
            m_contourImg->CreateContourSpatialIndex();
            if (CheckIsChar(*zone, bars)) {
                // Marks the whole group, yet the remaining clusters are still tried.
                MarkAll(lines, LINE_MARK_REJECTED);
                continue;
            }
        }
        zone->status = 1;
        zone->angle = zone->GetOrientationAngle();
        zone->locationMode = 8;
        LogZone(*zone);
        int& located = zone->formatContainer.locatedType;
        if (!pdf417) {
            // No run of equal columns: a MicroPDF417 of one column, or of a
            // few rows whose codeword edges seldom line up, shows none.
            located |= LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR | LBF_MICRO_PDF417;
        } else {
            // When the symbol is flipped the boundary lines themselves count towards the ends,
            // otherwise the counts stop one line short of them.
            const int leftEnd = flip ? first : first - 1;
            const int rightStart = flip ? last : last + 1;
            // A contour more than 12 % longer than the line's pixel length: 113 contour pixels on
            // a line of 100.
            auto bent = [&](int m) {
                const VT_ContourLine& line = all[static_cast<std::size_t>(at(m).id)];
                const int pixels = line.GetPixelLength();
                return line.GetContourPixLength() - pixels > 0.12f * static_cast<float>(pixels);
            };
            int leftCount = 0, rightCount = 0, leftBent = 0, rightBent = 0;
            for (int m = start; m <= leftEnd; ++m) {
                // The left end counts where bars begin and the right end where they finish, so
                // both come out as numbers of bars.
                leftCount += at(m).direction ? 0 : 1;
                leftBent += bent(m) ? 1 : 0;
            }
            for (int m = rightStart; m <= end; ++m) {
                rightCount += at(m).direction ? 1 : 0;
                rightBent += bent(m) ? 1 : 0;
            }
            // In a flipped symbol the left end is found at the right.
            if (flip) {
                std::swap(leftCount, rightCount);
                std::swap(leftBent, rightBent);
            }
            // Comes before the MicroPDF417 test below, which adds its format only if the bit is
            // not yet set.
            StatisticPdf417StartEndCharacters(zone, leftCount, rightCount, leftBent, rightBent, nullptr, nullptr,
                                              nullptr, nullptr);
            // Lines reached across two or more codewords mark a MicroPDF417
            // too: a width a PDF417's columns fill with edges.
            const bool narrowEnds = addressEnds(start, end);
            if (acrossCodewords == 1) {
                // Across one codeword the lines frame only a part of a
                // MicroPDF417 between two row address columns; the groups at
                // its ends frame it better.
                continue;
            }
            if (!(located & LBF_MICRO_PDF417) && (narrowEnds || acrossCodewords >= 2)) {
                located |= LBF_MICRO_PDF417;
                zone->formatContainer.SetFormatScore(LBF_MICRO_PDF417, 65);
            }
            Pdf417LocationInfo& info = zone->pdf417Info;
            info.minCodewordWidth = narrow;
            info.maxCodewordWidth = wide;
            info.flag2 = true;
            info.value1 = m_pdf417ColumnsSeen ? 100 : 0;
            // Mean of both widths over 17 modules: 165 and 175 give 10 pixels.
            zone->moduleSize = (narrow + wide) / 34;
            if (flip) {
                // Starting two corners on turns the zone by half a turn and keeps its winding.
                const VTPoint_<int> turned[4] = {p[2], p[3], p[0], p[1]};
                zone->SetVertices(turned);
            }
        }
        // Formats not asked for are removed last, after both branches have set their bits.
        if (!m_wantMicroPdf417)
            located &= ~LBF_MICRO_PDF417;
        if (!m_wantOneD)
            located &= ~LBF_ONED;
        if (!m_wantPdf417)
            located &= ~LBF_PDF417;
        if (!m_wantDataBar)
            located &= ~LBF_GS1_DATABAR;
        for (int m = start; m <= end; ++m)
            zone->blockIds.push_back(at(m).id);
        zones.push_back(zone);
        // The zone is already in the list at this point; a failure is reported through the seed id
        // and ends the work on the remaining clusters.
        if (!MarkLinesTypeInCodeArea(zone->GetVertices(), LINE_MARK_IN_LINEAR, end - start < 10)) {
            seedLineId = -1;
            return false;
        }
        found = true;
    }
    // Uses the copy with positions, as lines holds gaps by now. It runs even if a linear zone was
    // found, but not after the early returns for ruled patterns, tables and too few bars.
    if (!pdf417 && !assembled.empty()) {
        const std::size_t before = zones.size();
        if (!DealWithSmallCountLinesOfMicroPdf417(zones, assembled, seed)) {
            seedLineId = -1;
            return false;
        }
        found = found || zones.size() > before;
    }
    return found;
}

// Builds a locator for a single group, so the columns seen flag and the debug picture do not carry
// over to the next one.
bool IsOneDOrPdf417LineGroup(VTContourImg* image, unsigned char* marks, std::uint64_t formats,
                             std::vector<VTRef<KJQ_CodeArea>>& zones,
                             std::vector<IdAndDistanceAndDirection>& positions, VTPoint_<int>* corners, int& lineId,
                             bool vectorLine, int medianId)
{
    KJQ1DLineLocator locator(image, marks, formats);
    return locator.IsOneDOrPdf417(zones, positions, corners, lineId, vectorLine, medianId);
}

}  // namespace kjq
}  // namespace veltrosan
