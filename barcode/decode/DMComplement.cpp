/*
 * Completes a Data Matrix zone whose border was located a module or more off, and determines its
 * module counts. ComplementCode binarises the image into m_work, checks dashed sides by probing,
 * counts modules both ways and snaps the counts to a standard size. Sides marked for completion
 * are rebuilt by moving the opposite side across the symbol. Index 0 of m_moduleSize is the pitch
 * between sides 0 and 2 and belongs to m_rows; index 1 is that between sides 1 and 3 and belongs
 * to m_columns. m_corners keeps the original corners while m_sides receives rebuilt lines. The
 * steps build on each other's counts and pitches, so their order matters.
 */
#include "decode/DMComplement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTContourImg.h"
#include "falvex/VTThreshold.h"
#include "twod/datamatrix/DMVersion.h"

namespace veltrosan {
namespace kjq {

namespace {

using zxing::datamatrix::DMVersion;

constexpr int kDark = 255;
// This and the next two are positions in DMVersion::getVersions(), counted from 0, not version
// numbers.
constexpr int kFirstRectangular = 24;
constexpr int kLastRectangular = 29;  // 16x48; the extended sizes are never snapped to
constexpr int kLastSquare = 23;

// A side runs from corner k to corner k + 1, and its right normal is taken as pointing into the
// symbol. A line with swapped ends would move the wrong way.
void MoveIn(VT_LineSegmentEnhanced& line, int distance)
{
    line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, distance);
}

void MoveOut(VT_LineSegmentEnhanced& line, int distance)
{
    line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, distance);
}

// Of versions first..last that accept takes, the one nearest the counts
// (the last of equals); -1 when accept takes none.
template <typename Accept>
int NearestVersion(const std::vector<VTRef<DMVersion>>& versions, int first, int last, int rows, int columns,
                   Accept accept)
{
    // With 11 rows and 11 columns, 10x10 and 12x12 are both 2 away; the comparison with <= lets
    // the later entry, 12x12, win.
    int nearest = -1, best = -1;
    for (int i = first; i <= last; ++i) {
        const DMVersion& v = *versions[static_cast<std::size_t>(i)];
        if (!accept(v))
            continue;
        const int distance = std::abs(v.getSymbolSizeColumns() - columns) + std::abs(v.getSymbolSizeRows() - rows);
        if (best < 0 || distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace

// Both pitches start from the same estimate and are refined separately later.
DMComplement::DMComplement(VTRef<VTMatrix> image, KJQ_CodeArea* zone, VTContourImg* contour, float moduleSize)
    : m_image(std::move(image)), m_zone(zone), m_contour(contour), m_moduleSize{moduleSize, moduleSize}
{
}

// Without a contour image there is nothing to ask, so the work runs to its end.
bool DMComplement::TimedOut() const
{
    return m_contour && m_contour->IsNeedExiting();
}

// Built from the original corners, so the line stays the same after m_sides has been rebuilt. Side
// 3 closes the ring from corner 3 to corner 0.
VT_LineSegmentEnhanced DMComplement::SideOfCorners(int side) const
{
    return VT_LineSegmentEnhanced(m_corners[side], m_corners[(side + 1) % 4]);
}

DMComplement::Runs DMComplement::Probe(const VT_LineSegmentEnhanced& line) const
{
    VT_BinaryImageProbeLine::ParameterObject params(&m_work, line.startPoint, line.endPoint);
    return VT_BinaryImageProbeLine(params, 0).GetSegmentInfoVector();
}

// Returns false for unusable input or when time runs out, before the zone's vertices are written.
// True also covers a zone with nothing to complete, whose vertices and module counts are not
// written either.
bool DMComplement::ComplementCode()
{
    if (!m_zone || m_moduleSize[0] <= 0.0f || !m_image || m_image->empty())
        return false;
    for (int i = 0; i < 4; ++i) {
        if (m_zone->GetEdge(i).GetRealLength() < 3.0f)
            return false;
    }
    const int width = m_image->cols(), height = m_image->rows();
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = m_zone->GetVertex(i);
        if (m_corners[i].x < 0 || m_corners[i].x >= width || m_corners[i].y < 0 || m_corners[i].y >= height)
            return false;
    }
    for (int i = 0; i < 4; ++i)
        m_sides[i] = SideOfCorners(i);
    // Dark pixels become 255, so a solid module row reads as a high black ratio.
    VTThreshold::AdaptiveThshold(m_image.get(), &m_work, 255, 0, VT_THRESH_BINARY_INV,
                                 static_cast<int>(10 * m_moduleSize[0]) | 1,
                                 static_cast<int>(10 * m_moduleSize[1]) | 1, 5, 0, nullptr, nullptr);
    if (m_work.empty())
        return false;

    std::vector<int> dashed, toComplete;
    for (int i = 0; i < 4; ++i) {
        if (SideType(i) == DM_SIDE_DASHED)
            dashed.push_back(i);
        else if (SideType(i) == DM_SIDE_TO_COMPLETE)
            toComplete.push_back(i);
    }
    if (TimedOut())
        return false;
    // This can move sides from dashed to toComplete and adjust the pitches, so it has to come
    // before the counting.
    JudgeModuleSizeWithDashedBorder(dashed, toComplete);

    int direction = -1;
    for (int t = 0; t < 2; ++t) {
        // direction names the pair of sides whose count is unreliable: 0 for the rows, 1 for the
        // columns. It is set when a single side is to be completed; otherwise both counts are
        // weighed.
        if (toComplete.size() == 1 && (SideType(t) == DM_SIDE_TO_COMPLETE || SideType(t + 2) == DM_SIDE_TO_COMPLETE))
            direction = t;
        const VT_LineSegmentEnhanced& far = m_sides[t + 2];
        const float d1 = m_sides[t].CalcDistanceToPoint(far.startPoint);
        const float d2 = m_sides[t].CalcDistanceToPoint(far.endPoint);
        int& count = t == 0 ? m_rows : m_columns;
        // Mean distance of the far side's two ends, plus 1 because both border pixels belong to
        // the symbol. A distance of 79 at pitch 4 gives 80 / 4 = 20 modules.
        count = static_cast<int>((std::fabs(d1 + d2) * 0.5f + 1.0f) / m_moduleSize[t] + 0.5f);
        // An ECC 200 symbol has even counts: an odd one across a dashed side
        // means that side sits a module off.
        if (SideType(t) == DM_SIDE_DASHED && count % 2 == 1 && toComplete.empty()) {
            MarkToComplete(t);
            toComplete.push_back(t);
            direction = -1;
        }
    }
    if (TimedOut())
        return false;

    // May add sides to an empty list, so the list is tested after the call and not before.
    JudgeDimension(toComplete, direction);
    if (toComplete.empty())
        return true;
    // A false result means that the alignment column was not confirmed where the assumed size puts
    // it, so the size is chosen again by region width.
    if (m_multiRegion && !CalcDRDimension())
        JudgeDRDimension();
    // Needs the final counts and must precede JudgeBorder, which moves lines by these pitches.
    JudgeModuleSizeWithDimension();
    JudgeBorder(toComplete);
    if (TimedOut())
        return false;

    VTPoint_<int> corners[4];
    // Corner k is where side k meets the side before it, so one rebuilt side moves both of its
    // corners.
    m_sides[0].CalcIntersectionOfTwoLinesEnhanced<int>(m_sides[3], corners[0]);
    m_sides[1].CalcIntersectionOfTwoLinesEnhanced<int>(m_sides[0], corners[1]);
    m_sides[2].CalcIntersectionOfTwoLinesEnhanced<int>(m_sides[1], corners[2]);
    m_sides[3].CalcIntersectionOfTwoLinesEnhanced<int>(m_sides[2], corners[3]);
    m_zone->SetVertices(corners);
    for (int side : toComplete)
        m_zone->sideFlags[side] = false;
    // The zone's array holds the columns first, the reverse of the order used for m_moduleSize.
    m_zone->dataMatrixModuleCounts[0] = m_columns;
    m_zone->dataMatrixModuleCounts[1] = m_rows;
    return true;
}

// Probes the dashed sides half a module inside the zone and hands those that do not alternate
// properly over to toComplete. The runs along side s measure the pitch of the other direction,
// hence the index 1 - s % 2: side 0 yields the column pitch.
void DMComplement::JudgeModuleSizeWithDashedBorder(std::vector<int>& dashed, std::vector<int>& toComplete)
{
    float measured[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t k = 0; k < dashed.size();) {
        const int s = dashed[k];
        VT_LineSegmentEnhanced line = SideOfCorners(s);
        MoveIn(line, static_cast<int>(m_moduleSize[s % 2] * 0.5f + 0.5f));
        const Runs runs = Probe(line);
        if (TimedOut())
            return;
        if (runs.size() < 6 || !IsDashedLine(runs)) {
            MarkToComplete(s);
            // k is not advanced after the erase, since the next side has moved into this place.
            dashed.erase(dashed.begin() + static_cast<std::ptrdiff_t>(k));
            toComplete.push_back(s);
            if (dashed.empty())
                return;
            continue;
        }
        measured[s] = CalcModuleSizeBySegmentSize(runs, m_moduleSize[1 - s % 2]);
        ++k;
    }
    // Pitches are adopted after the last probe, so the measurements share the initial estimate.
    // Against a pitch of 4 a value of 4.6 is accepted, while 5.1 is more than a quarter off and
    // ignored.
    for (int s : dashed) {
        if (std::fabs(measured[s] - m_moduleSize[0]) < 0.25f * m_moduleSize[0])
            m_moduleSize[1 - s % 2] = measured[s];
    }
}

// Compares each inner run with the next one of its colour and tolerates failures up to a fifth of
// the run count. At pitch 4 a run may be 6 pixels long and differ by 2 from its neighbour, and 20
// runs allow 4 failures. Dark and light failures are added together.
bool DMComplement::IsDashedLine(const Runs& runs) const
{
    const float w = m_moduleSize[0];
    const int longest = static_cast<int>(1.6f * w);
    const int spread = static_cast<int>(0.5f * w + 0.5f);
    const int n = static_cast<int>(runs.size());
    const float allowed = 0.2f * static_cast<float>(n);
    const bool longFirst = n > 0 && runs[0].length > longest;
    int failures = longFirst ? 1 : 0;
    auto pass = [&](int colour) {
        // The first and last runs may be cut short by the ends of the line, so neither is
        // compared. Starting at 2 or 1 and stepping by 2 stays on one colour.
        for (int k = runs[0].color == colour ? 2 : 1; k + 2 < n - 1; k += 2) {
            if (std::abs(runs[k].length - runs[k + 2].length) > spread || runs[k + 2].length > longest)
                ++failures;
        }
    };
    if (n == 0)
        return false;
    pass(kDark);
    if (static_cast<float>(failures) > allowed)
        return false;
    // An overlong first run counts a second time for the light pass.
    if (longFirst)
        ++failures;
    pass(0);
    return static_cast<float>(failures) <= allowed;
}

// Averages run lengths after dropping the misleading ones. Seven runs, dark 5 and light 3 with
// dark first, sum to 29. Without the two ends 19 remain for 2 dark and 3 light runs; one light run
// goes for balance, and 16 / 4 gives 4. Fewer than three runs give 0.
float DMComplement::CalcModuleSizeBySegmentSize(const Runs& runs, float reference)
{
    const int n = static_cast<int>(runs.size());
    if (n < 3)
        return 0.0f;
    long sum = 0;
    std::vector<int> dark, light;
    int longest = 0, shortest = 0;
    for (int i = 0; i < n; ++i) {
        sum += runs[i].length;
        (runs[i].color == kDark ? dark : light).push_back(runs[i].length);
        if (runs[i].length > runs[longest].length)
            longest = i;
        if (runs[i].length < runs[shortest].length)
            shortest = i;
    }
    // Alternating runs: the first run's colour takes the odd one out.
    int counts[2] = {n / 2, n / 2};  // dark, light
    const auto slot = [&](int i) { return runs[i].color == kDark ? 0 : 1; };
    if (n % 2 == 1)
        ++counts[slot(0)];
    // A reference of 0 opens the band from 0 to beyond the longest run, so that it excludes
    // nothing.
    const float low = reference == 0.0f ? 0.0f : 0.75f * reference;
    const float high = reference == 0.0f ? static_cast<float>(runs[longest].length + 1) : 1.25f * reference;
    auto leaveOut = [&](int i) {
        sum -= runs[i].length;
        --counts[slot(i)];
    };
    leaveOut(0);
    leaveOut(n - 1);
    auto outsideBand = [&](int i) {
        const float length = static_cast<float>(runs[i].length);
        // The end runs have already been left out, and taking them off twice would falsify the sum
        // and the counts.
        return i != 0 && i != n - 1 && (length < low || length > high);
    };
    if (outsideBand(shortest))
        leaveOut(shortest);
    if (longest != shortest && outsideBand(longest))
        leaveOut(longest);

    std::sort(dark.begin(), dark.end());
    std::sort(light.begin(), light.end());
    // If one colour is widened at the cost of the other, a mean over unequal numbers leans towards
    // the more frequent one. The surplus is taken from both ends of the sorted lengths, with the
    // odd one from the short end: a surplus of 3 removes two short runs and one long.
    auto balance = [&](std::vector<int>& more, int& moreCount, int fewerCount) {
        const int k = moreCount - fewerCount;
        const int fromShort = (k + 1) / 2;
        for (int i = 0; i < fromShort && i < static_cast<int>(more.size()); ++i)
            sum -= more[static_cast<std::size_t>(i)];
        for (int i = 0; i < k - fromShort && i < static_cast<int>(more.size()); ++i)
            sum -= more[more.size() - 1 - static_cast<std::size_t>(i)];
        moreCount = fewerCount;
    };
    if (counts[0] > counts[1])
        balance(dark, counts[0], counts[1]);
    else if (counts[1] > counts[0])
        balance(light, counts[1], counts[0]);
    const int total = counts[0] + counts[1];
    return total > 0 ? static_cast<float>(sum) / static_cast<float>(total) : 0.0f;
}

// The ratio of the counts chooses the part of the table: 18 by 20 gives 0.9 and the squares, 16 by
// 48 gives 0.33 and the rectangles. Counts of 0 also lead to the rectangles.
void DMComplement::SearchRange(int& first, int& last) const
{
    const float small = static_cast<float>(std::min(m_rows, m_columns));
    const float large = static_cast<float>(std::max(m_rows, m_columns));
    if (large > 0.0f && small / large > 0.5f) {
        first = 0;
        last = kLastSquare;
    } else {
        first = kFirstRectangular;
        last = kLastRectangular;
    }
}

// Snaps the measured counts to a symbol size. It can also add to toComplete when the sides looked
// complete but the counts fit no size.
void DMComplement::JudgeDimension(std::vector<int>& toComplete, int direction)
{
    const std::vector<VTRef<DMVersion>> versions = DMVersion::getVersions();
    int first = 0, last = 0;
    SearchRange(first, last);
    last = std::min(last, static_cast<int>(versions.size()) - 1);
    auto adopt = [&](const DMVersion& v) {
        m_rows = v.getSymbolSizeRows();
        m_columns = v.getSymbolSizeColumns();
        // From 32 modules on a symbol consists of several data regions with alignment lines
        // between them, so the region fields are filled for those sizes alone.
        if (m_rows >= 32 || m_columns >= 32) {
            m_multiRegion = true;
            m_regionRows = v.getDataRegionSizeRows();
            m_regionColumns = v.getDataRegionSizeColumns();
            m_regionCount = v.getDataRegionNumber();
        }
    };
    // A square symbol is as wide as it is high: the reliable direction
    // decides the size when the other one is to be rebuilt.
    if (first == 0 && (direction == 0 || direction == 1)) {
        // Direction 0 trusts the columns: 17 rows by 20 columns become 20 by 20. A count that no
        // square has falls through to the nearest size below.
        for (int i = first; i <= last; ++i) {
            const DMVersion& v = *versions[static_cast<std::size_t>(i)];
            if ((direction == 0 && v.getSymbolSizeColumns() == m_columns) ||
                (direction == 1 && v.getSymbolSizeRows() == m_rows)) {
                adopt(v);
                return;
            }
        }
    }
    // The lower bound of 0 keeps the -1 of an unsuccessful search from being used as an index.
    const int nearest =
        std::max(0, NearestVersion(versions, first, last, m_rows, m_columns, [](const DMVersion&) { return true; }));
    const DMVersion& v = *versions[static_cast<std::size_t>(nearest)];
    // A count that differs from the nearest standard size shows that a border is off although no
    // side was marked. One side is marked for each such direction, 0 for the rows and 1 for the
    // columns.
    if (toComplete.empty()) {
        const bool rowsOff = m_rows != v.getSymbolSizeRows();
        const bool columnsOff = m_columns != v.getSymbolSizeColumns();
        if (rowsOff && SideType(0) != DM_SIDE_TO_COMPLETE && SideType(2) != DM_SIDE_TO_COMPLETE) {
            MarkToComplete(0);
            toComplete.push_back(0);
        }
        if (columnsOff && SideType(1) != DM_SIDE_TO_COMPLETE && SideType(3) != DM_SIDE_TO_COMPLETE) {
            MarkToComplete(1);
            toComplete.push_back(1);
        }
    }
    adopt(v);
}

// Checks that a solid alignment column lies where m_regionColumns puts it; few runs along the line
// mean a solid one, and the result is true. Otherwise ten positions a module apart are probed, the
// one with the fewest runs is kept, and its distance becomes the new region width. The result is
// then false.
bool DMComplement::CalcDRDimension()
{
    // Measures from side 3 unless that side itself has to be rebuilt.
    const int base = SideType(3) == DM_SIDE_TO_COMPLETE ? 1 : 3;
    const float h = m_moduleSize[1];
    const int w = m_regionColumns;
    // Centre of the first solid alignment column: the solid side is one
    // module wider than the dashed one (solid, data, dashed | solid).
    const float border = base == 3 ? 2.5f : 1.5f;
    VT_LineSegmentEnhanced line = SideOfCorners(base);
    // With w = 14, pitch 4 and side 3 as base the line goes 16.5 modules or 66 pixels in: one
    // solid, 14 data and one dashed module, then half of the next solid one.
    MoveIn(line, static_cast<int>((static_cast<float>(w) + border) * h + 0.5f));
    if (line.GetPixelLength() < 3)
        return false;
    if (Probe(line).size() <= 4)
        return true;

    // Starts the search at the place that a region of 14 modules would give and goes inward from
    // there.
    MoveOut(line, static_cast<int>(static_cast<float>(w - 14) * h + 0.5f));
    VT_LineSegmentEnhanced kept = line;
    std::size_t fewest = Probe(line).size();
    for (int k = 0; k < 9; ++k) {
        MoveIn(line, static_cast<int>(h + 0.5f));
        const std::size_t runs = Probe(line).size();
        if (runs < fewest) {
            fewest = runs;
            kept = line;
        }
    }
    const float d = std::fabs(kept.CalcDistanceToPoint(m_corners[base]));
    // For a distance of 74 at pitch 4 from side 3, the border takes 10 pixels and the remaining 64
    // make 16 modules.
    int width = static_cast<int>(static_cast<float>(static_cast<int>(d - border * h + 0.5f)) / h + 0.5f);
    // Region widths are even, so an odd measurement is rounded up.
    if (width % 2 == 1)
        ++width;
    m_regionColumns = width;
    return false;
}

// Chooses the size nearest to the counts among those with the measured region width. If none has
// it, the size matching the current counts is looked up again and the region fields are read anew,
// because CalcDRDimension has overwritten m_regionColumns with a width that fits nothing.
void DMComplement::JudgeDRDimension()
{
    const std::vector<VTRef<DMVersion>> versions = DMVersion::getVersions();
    int first = 0, last = 0;
    SearchRange(first, last);
    last = std::min(last, static_cast<int>(versions.size()) - 1);
    int nearest = NearestVersion(versions, first, last, m_rows, m_columns, [&](const DMVersion& v) {
        return v.getDataRegionSizeColumns() == m_regionColumns;
    });
    // No size with the measured region width: the measurement, not the
    // size the counts gave, is the doubtful one.
    if (nearest < 0) {
        for (int i = first; i <= last; ++i) {
            const DMVersion& v = *versions[static_cast<std::size_t>(i)];
            if (v.getSymbolSizeRows() == m_rows && v.getSymbolSizeColumns() == m_columns)
                nearest = i;
        }
        if (nearest < 0)
            return;
    }
    const DMVersion& v = *versions[static_cast<std::size_t>(nearest)];
    m_rows = v.getSymbolSizeRows();
    m_columns = v.getSymbolSizeColumns();
    m_regionRows = v.getDataRegionSizeRows();
    m_regionColumns = v.getDataRegionSizeColumns();
    m_regionCount = v.getDataRegionNumber();
}

// Recomputes a pitch as extent divided by count, which spreads the error over the whole symbol.
// Distances of 79 and 81 over 20 rows give 81 / 20 = 4.05. A direction with a side to be completed
// keeps its pitch, because its extent does not match the count.
void DMComplement::JudgeModuleSizeWithDimension()
{
    auto across = [&](int side, int rowsOrColumns) {
        const VT_LineSegmentEnhanced& line = m_sides[side];
        const float a = std::fabs(line.CalcDistanceToPoint(m_corners[(side + 2) % 4]));
        const float b = std::fabs(line.CalcDistanceToPoint(m_corners[(side + 3) % 4]));
        return ((a + b) * 0.5f + 1.0f) / static_cast<float>(rowsOrColumns);
    };
    if (m_rows > 0 && SideType(0) != DM_SIDE_TO_COMPLETE && SideType(2) != DM_SIDE_TO_COMPLETE)
        m_moduleSize[0] = across(0, m_rows);
    if (m_columns > 0 && SideType(1) != DM_SIDE_TO_COMPLETE && SideType(3) != DM_SIDE_TO_COMPLETE)
        m_moduleSize[1] = across(1, m_columns);
}

void DMComplement::JudgeBorder(const std::vector<int>& toComplete)
{
    for (int s : toComplete) {
        VT_LineSegmentEnhanced line = GetRefferenceLineForBorder(s);
        // Run the way side s runs, so that its inward side stays inward.
        m_sides[s] = VT_LineSegmentEnhanced(line.endPoint, line.startPoint);
    }
}

// Finds where the border at side belongs by moving the opposite side a inward, and returns the
// line still running the way a does. Symbols with an alignment line on the way use it as a halfway
// mark, so that an error in the pitch does not grow over the full width.
VT_LineSegmentEnhanced DMComplement::GetRefferenceLineForBorder(int side)
{
    const int a = (side + 2) % 4;
    const float p = m_moduleSize[a % 2];
    const int n = a % 2 == 0 ? m_rows : m_columns;
    const int low = a < 2 ? 1 : 0;
    const int regions = m_regionCount;
    const int w = m_regionColumns;
    VT_LineSegmentEnhanced line = SideOfCorners(a);
    // Two regions lie side by side along the columns, so no alignment line is crossed between
    // sides 0 and 2. The line then crosses the symbol in one move: 20 modules of 4 pixels from
    // side 2 make 79.
    if (regions < 2 || (regions == 2 && a % 2 == 0)) {
        MoveIn(line, static_cast<int>(static_cast<float>(n) * p - static_cast<float>(low) - 1.0f + 0.5f));
        return line;
    }
    // Through the alignment line nearest the far side: k regions of w data
    // modules and two border modules each, less the dashed outer row.
    const int k = regions == 2 ? 1 : static_cast<int>(std::sqrt(static_cast<float>(regions)) - 1.0f);
    // Four regions give k = 1, 16 give 3 and 36 give 5. With w = 14 and k = 1, f is 16.5 modules
    // from side 2 and 15.5 from side 0, half a module into the solid line.
    const float f = static_cast<float>((w + 2) * k - low) + 0.5f;
    MoveIn(line, static_cast<int>(p * f + 0.5f));
    // The line missed the dark modules: it goes back four modules and tries up to nine positions
    // inward until the ratio exceeds 0.8.
    if (GetLineBlackRatio(line) < 0.7f) {
        MoveOut(line, static_cast<int>(4 * p + 0.5f));
        float ratio = GetLineBlackRatio(line);
        for (int i = 0; i < 8 && ratio <= 0.8f; ++i) {
            MoveIn(line, static_cast<int>(p + 0.5f));
            ratio = GetLineBlackRatio(line);
        }
    }
    // Measured before the centring, so that e / f is the pitch actually found on the way to the
    // alignment line.
    const float e = static_cast<float>(std::hypot(line.startPoint.x - m_corners[a].x, line.startPoint.y - m_corners[a].y));
    MoveLineToCentreOfModule(line, a % 2 == 1);
    // The modules still to go complete the count: 16.5 + 15.5 = 32 for w = 14 and k = 1 from side
    // 2. With e = 66 the pitch is 4, and the last move is 61 pixels.
    MoveIn(line, static_cast<int>((static_cast<float>(low + w) + 1.5f) * (e / f) - 1.0f + 0.5f));
    return line;
}

// Steps outward until the line leaves the dark band, then inward from the start until it leaves
// again, and goes back by half the dark steps plus one. If two steps out and two in are dark, the
// line ends at +3, counted is 4, and moving out by 3 returns it to the middle.
void DMComplement::MoveLineToCentreOfModule(VT_LineSegmentEnhanced& line, bool acrossColumns)
{
    // Steps are a fifth of a module. Below a pitch of 2.5 they round to 0 and the line stays where
    // it is.
    const int b = static_cast<int>(m_moduleSize[acrossColumns ? 1 : 0] / 5 + 0.5f);
    if (b <= 0)
        return;
    int outward = 0, counted = 0;
    bool inwardPhase = false, ended = false;
    for (int pass = 0; pass < 10 && !ended; ++pass) {
        if (!inwardPhase) {
            MoveOut(line, b);
            if (GetLineBlackRatio(line) >= 0.8f) {
                ++outward;
                ++counted;
                continue;
            }
            // Undoes the outward steps, including the failed one, and lands one step inside the
            // starting line.
            MoveIn(line, (outward + 2) * b);
            inwardPhase = true;
        }
        if (GetLineBlackRatio(line) >= 0.8f) {
            ++counted;
            MoveIn(line, b);
        } else {
            ended = true;
        }
    }
    if (!inwardPhase) {
        // Every probe went outward: the middle lies between here and the start.
        MoveIn(line, outward * b / 2);
        return;
    }
    MoveOut(line, static_cast<int>((static_cast<float>(counted) * 0.5f + 1.0f) * static_cast<float>(b)));
}

// A line entirely beyond one border gives -1 and one without pixels gives 0, so both fail the
// callers' thresholds just as a light line does. With 17 dark pixels out of 20 the ratio is 0.85.
float DMComplement::GetLineBlackRatio(const VT_LineSegmentEnhanced& line) const
{
    const VTPoint_<int>& s = line.startPoint;
    const VTPoint_<int>& e = line.endPoint;
    if ((s.x < 0 && e.x < 0) || (s.y < 0 && e.y < 0) || std::min(s.x, e.x) >= m_work.cols() ||
        std::min(s.y, e.y) >= m_work.rows())
        return -1.0f;
    long dark = 0, total = 0;
    for (const VT_BinaryImageProbeLine::SegmentInfo& run : Probe(line)) {
        total += run.length;
        if (run.color == kDark)
            dark += run.length;
    }
    return total > 0 ? static_cast<float>(dark) / static_cast<float>(total) : 0.0f;
}

}  // namespace kjq
}  // namespace veltrosan
