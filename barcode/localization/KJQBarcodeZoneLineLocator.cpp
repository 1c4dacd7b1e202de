/*
 * Walks the grid of contour lines from the highest level down to 0, sorts each line into a type
 * and hands it to the search for that type: QR patterns, Data Matrix sides or bars. One byte per
 * line in m_lineMarks records what is known, so later steps can skip or reuse earlier work. A new
 * QR pattern starts a breadth-first search for its partners, which may add more patterns and
 * finally a zone. Searches report that the walk must stop by setting their line reference
 * negative. Patterns left over are assembled at the end, before the zones are sorted.
 */
#include "localization/KJQBarcodeZoneLineLocator.h"

#include <chrono>

#include "falvex/BarcodeFormats.h"
#include "localization/LineGroupLocators.h"
#include "localization/LineSegsCommon.h"
#include "localization/LinesModeEntry.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

using namespace linesegs;

namespace {

// The format groups decide which searches may run at all; each is tested with a bitwise and, so
// one requested member is enough to enable its group.
constexpr std::uint64_t kQRFormats = BF_QR_CODE | BF_MICRO_QR;
constexpr std::uint64_t kDataMatrixFormat = BF_DATAMATRIX;
// The formats whose zones come from bar groups, stacked ones included.
constexpr std::uint64_t kOneDFamily = BF_ONED | BF_GS1_DATABAR | BF_CODE_32 | BF_MATRIX_25 | BF_PHARMACODE_ONE_TRACK |
                                      BF_PDF417 | BF_MICRO_PDF417 | BF_GS1_COMPOSITE;
// Bars of several heights: the postal codes and the two-track pharmacode.
constexpr std::uint64_t kPostalFormats = BF_POSTALCODE | BF_PHARMACODE_TWO_TRACK;
// Written to locationMode of each QR zone that this locator adds itself.
constexpr int kLinesMode = 8;

const char kIterateName[] = "IterateLinesToAssembleCode";

}  // namespace

KJQBarcodeZoneLineLocator::KJQBarcodeZoneLineLocator(VTContourImg* image) : m_contourImg(image) {}

KJQBarcodeZoneLineLocator::~KJQBarcodeZoneLineLocator() = default;

// Adds bits without clearing the earlier ones. A negative lineId means that there is no neighbour
// in that slot, so it must not be used as an index.
void KJQBarcodeZoneLineLocator::MarkWithNeighbours(int id, const NearbyLinePropety* nearby, unsigned char mark)
{
    m_lineMarks[id] |= mark;
    for (int k = 0; k < 2; ++k)
        if (nearby[k].lineId >= 0)
            m_lineMarks[nearby[k].lineId] |= mark;
}

// Returns whether the walk may go on, not whether a symbol was found: a line that merely fails is
// marked rejected and still gives true.
bool KJQBarcodeZoneLineLocator::DataMatrixStep(std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby,
                                               int id, int& line)
{
    const LineGroupLocators& locators = GetLineGroupLocators();
    // The handler comes from a table and may be unset, so it is tested before the call. It takes
    // the format mask as an int, hence the cut to the low 32 bits.
    if (m_hasDataMatrix && locators.isDataMatrix &&
        locators.isDataMatrix(m_contourImg, m_lineMarks, static_cast<int>(m_formats & 0xFFFFFFFFULL), zones, nearby,
                              line)) {
        // The marks go to id and not to line, because the handler receives line by reference and
        // may change it.
        MarkWithNeighbours(id, nearby, LINE_MARK_IN_DM);
        return true;
    }
    // A negative line is the stop signal, and in that case the line is left without the rejected
    // mark.
    if (line < 0)
        return false;
    m_lineMarks[id] |= LINE_MARK_REJECTED;
    return true;
}

bool KJQBarcodeZoneLineLocator::HandleLine(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                           std::vector<AssemblingQRPatternInfo>& patterns, int& qrZoneCount, int id,
                                           int level)
{
    // A copy taken before classification. The later test for LINE_MARK_ALSO must see the state on
    // entry, not the bits added just below.
    const unsigned char mark = m_lineMarks[id];
    if (IsLineSettled(mark))
        return true;
    NearbyLinePropety nearby[2];
    int line = id;
    unsigned char type = mark;
    // Unmarked lines and those carrying LINE_MARK_ALSO are classified now. For the others the
    // stored mark serves as the type, for instance when a QR side search has already classified
    // the line.
    if (mark == 0 || (mark & LINE_MARK_ALSO) != 0) {
        type = GetBarcodeTypeOfLine(m_contourImg, line, nearby, false);
        m_lineMarks[id] |= type;
    }
    // Lines with this bit get one more chance as a Data Matrix side only; with any other type the
    // walk simply moves on.
    if ((mark & LINE_MARK_ALSO) != 0)
        return type != LINE_MARK_DM_SIDE || DataMatrixStep(zones, nearby, id, line);
    // The whole value is compared, so a mark that combines several bits matches none of the cases
    // and ends in the default.
    switch (type) {
    case LINE_MARK_QR_SIDE:
        // A successful test leaves the new pattern at the end of patterns, which is where
        // FindAroundQRPatterns picks it up. Without a QR locator the line falls through to being
        // rejected.
        if (m_qrLineLocator && m_qrLineLocator->IsQRPattern(nearby, patterns, line)) {
            MarkWithNeighbours(id, nearby, LINE_MARK_IN_QR);
            return FindAroundQRPatterns(zones, patterns, qrZoneCount);
        }
        if (line < 0)
            return false;
        m_lineMarks[id] |= LINE_MARK_REJECTED;
        return true;
    case LINE_MARK_DM_SIDE:
        return DataMatrixStep(zones, nearby, id, line);
    case LINE_MARK_BAR:
        // line is passed as the seed by reference, and a negative value on return ends the walk.
        LineAssembleForOneDAndPostalcode(zones, m_formats, line, level);
        return line >= 0;
    default:
        return true;
    }
}

void KJQBarcodeZoneLineLocator::IterateLinesToAssembleCode(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                           std::uint64_t formats, bool)
{
    // Durations are wall time: the process clock would add the other threads' work.
    const bool logging = VTLog::m_instance.AllowLogging(1, kLogModeText);
    const auto started = std::chrono::steady_clock::now();
    if (logging)
        VTLog::m_instance.WriteFuncStartLog(1, kIterateName);
    // Without lines there is nothing to index or mark, so zones stays as the caller passed it.
    if (!m_contourImg || !m_contourImg->GetImgLineSet() || !m_contourImg->GetLineSet() ||
        m_contourImg->GetLineSet()->values().empty())
        return;
    const int lineCount = static_cast<int>(Lines(m_contourImg).size());

    m_lineSpatialIndex = LineIndex(m_contourImg);
    if (!m_lineSpatialIndex || m_lineSpatialIndex->GetLevelCount() == 0)
        return;
    // Emptied before the walk, which looks lines up in m_lineSpatialIndex instead.
    if (VTRef<VTSpatialIndexOfPolygons>& polygons = m_contourImg->GetSpatialIndexOfPolygons())
        polygons->ClearSpatialIndex();

    // Kept in members because the line handlers and the QR side search consult them without
    // receiving the mask as a parameter.
    m_formats = formats;
    m_hasOneDFamily = (formats & kOneDFamily) != 0;
    m_hasQR = (formats & kQRFormats) != 0;
    m_hasDataMatrix = (formats & kDataMatrixFormat) != 0;
    // One byte for each contour line, indexed by line id; a value of 0 is read as not yet
    // classified.
    VTArrayRef<unsigned char> marks(lineCount);
    m_lineMarks = marks->data();
    // The mark pointer is only good while the array lives.
    struct MarksRelease {
        // Refers to the member pointer itself, so each return from here on resets it, including
        // the early ones inside the walk.
        unsigned char*& pointer;
        ~MarksRelease() { pointer = nullptr; }
    } release{m_lineMarks};
    // Comes after the mark array is set up, since the QR locator is handed that pointer and works
    // on the same marks.
    if (m_hasQR)
        m_qrLineLocator = VTRef<KJQQRLineLocator>(new KJQQRLineLocator(m_contourImg, m_lineMarks, formats));

    std::vector<AssemblingQRPatternInfo> patterns;
    int qrZoneCount = 0;
    LinesInfoForSpatialIndex*** grid = m_lineSpatialIndex->GetGrid();
    // Higher levels come first, so lines listed there have already left their marks when the lower
    // levels are read.
    for (int level = m_lineSpatialIndex->GetLevelCount() - 1; level >= 0; --level) {
        const int rows = m_lineSpatialIndex->GetLevelRowsByLevel(level);
        const int cols = m_lineSpatialIndex->GetLevelColsByLevel(level);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // The handlers may retype lines, never the cell lists.
                const std::vector<LineInfoContainedInBlock>& entries = grid[level][r][c].lines;
                for (std::size_t e = 0; e < entries.size(); ++e) {
                    if (entries[e].positions == 0)
                        continue;
                    // A stop leaves the function at once: the leftover assembly and the sort are
                    // skipped, and zones keeps what was added so far in its order of discovery.
                    if (!HandleLine(zones, patterns, qrZoneCount, entries[e].lineId, level))
                        return;
                }
            }
            // Checked once per grid row, which limits both the cost of the test and the delay
            // before a stop takes effect. Zones found up to then stay in the list.
            if (m_contourImg->GetSourceImageObject() && m_contourImg->IsNeedExiting()) {
                VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
                m_contourImg->SetErrorCode(EC_TIMEOUT);
                return;
            }
        }
    }

    // A zone accounts for three patterns. With 2 zones and 7 patterns 6 < 7 holds, so at least one
    // is left to try; with 6 patterns the pass is skipped.
    if (m_qrLineLocator && 3 * qrZoneCount < static_cast<int>(patterns.size())) {
        std::vector<VTRef<KJQ_CodeArea>> assembled;
        m_qrLineLocator->AssembleQRPatterns(patterns, assembled, false);
        for (VTRef<KJQ_CodeArea>& zone : assembled) {
            if (!zone)
                continue;
            zone->locationMode = kLinesMode;
            zones.push_back(zone);
        }
    }
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(zones);
    if (logging) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        VTLog::m_instance.WriteFuncEndLog(
            1, kIterateName, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
}

// Gathers the bars that belong to the seed line, then offers them to the postal check and to the
// one-dimensional check in turn. A negative seed on return tells the caller to stop.
void KJQBarcodeZoneLineLocator::LineAssembleForOneDAndPostalcode(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                 std::uint64_t formats, int& seed, int level)
{
    const std::vector<VT_ContourLine>& lines = Lines(m_contourImg);
    // Saved because seed may be changed by the calls below, while the outcome has to be marked on
    // the line that started the search.
    const int id = seed;
    if (id < 0 || id >= static_cast<int>(lines.size()))
        return;
    const float seedLength = lines[static_cast<std::size_t>(id)].GetRealLength();
    // Lines under 10 long are not used as seeds, and they get no rejected mark here.
    if (seedLength < 10)
        return;
    std::vector<IdAndDistanceAndDirection> positions;
    VTPoint_<int> corners[4];
    const bool acrossCodewords = (formats & BF_MICRO_PDF417) != 0;
    // Fills positions with the bars found and corners with their outline; the returned median is
    // needed only by the one-dimensional check at the end.
    const int median = KJQLineSegsLocatorBase::IteratedAssemble1DOrPostalCodeLine(
        m_contourImg, seed, level, positions, corners, acrossCodewords, false, m_lineMarks);
    if (seed < 0)
        return;

    const LineGroupLocators& locators = GetLineGroupLocators();
    // The postal check asks for a slightly longer seed than the general limit, 12 instead of 10.
    if ((formats & kPostalFormats) != 0 && seedLength >= 12) {
        KJQLineSegsLocatorBase::GetPairedRelationForAssembledContourLine(m_contourImg, positions);
        int paired = 0;
        for (const IdAndDistanceAndDirection& p : positions)
            paired += p.paired ? 1 : 0;
        // At least six paired bars are required before the costlier area test is tried.
        if (paired > 5 && locators.isCodeAreaPostCode && locators.isCodeAreaPostCode(m_contourImg, positions)) {
            if (locators.isPostalCode &&
                locators.isPostalCode(m_contourImg, m_lineMarks, static_cast<int>(formats & 0xFFFFFFFFULL), zones,
                                      positions, seed, level, false)) {
                // There is no return here: the same positions go on to the one-dimensional check
                // when that family is requested too.
                m_lineMarks[id] |= LINE_MARK_IN_LINEAR;
            } else {
                if (seed < 0)
                    return;
                m_lineMarks[id] |= LINE_MARK_REJECTED;
            }
        }
    }
    // Runs on the full 64-bit mask, unlike the handlers above that take only its low 32 bits.
    if (m_hasOneDFamily && locators.isOneDOrPdf417 &&
        locators.isOneDOrPdf417(m_contourImg, m_lineMarks, formats, zones, positions, corners, seed, false, median)) {
        m_lineMarks[id] |= LINE_MARK_IN_LINEAR;
        return;
    }
    if (seed >= 0)
        m_lineMarks[id] |= LINE_MARK_REJECTED;
}

// Breadth-first search from the newest pattern. False means that marking the lines of a finished
// zone failed and the whole walk must stop; finding no zone still gives true.
bool KJQBarcodeZoneLineLocator::FindAroundQRPatterns(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                     std::vector<AssemblingQRPatternInfo>& patterns, int& qrZoneCount)
{
    if (patterns.empty() || !m_qrLineLocator)
        return true;
    const int newest = static_cast<int>(patterns.size()) - 1;
    // A pattern already covered by a finished zone needs no search of its own.
    if (patterns[static_cast<std::size_t>(newest)].assembled)
        return true;
    const VTMatrix* binary = m_contourImg->GetBinImg();
    // Holds indices into patterns, which stay valid when the vector grows.
    std::queue<int> toVisit;
    toVisit.push(newest);
    while (!toVisit.empty()) {
        const int b = toVisit.front();
        // A queued pattern can become part of a zone while it waits, so its state is checked when
        // it is taken out and not when it is queued.
        toVisit.pop();
        // The searches below may append patterns: index, never hold references.
        if (patterns[static_cast<std::size_t>(b)].assembled || patterns[static_cast<std::size_t>(b)].patternType == 2)
            continue;
        QRCodeThreePatternsIndex triple;
        bool formed = false;
        int hits = 0, best = 0;
        for (int i = 0; i < 4 && !formed; ++i) {
            // Sides are tried in the order stored with the pattern, and those without a positive
            // weight are skipped. This is read from the vector in each round since the search may
            // have moved its storage.
            const int side = patterns[static_cast<std::size_t>(b)].directionOrder[i];
            if (side < 0 || side > 3 || patterns[static_cast<std::size_t>(b)].directionWeights[side] <= 0)
                continue;
            const int score = SearchQRPatternInLinesMode(zones, patterns, toVisit, b, side);
            // Scores of 80, 60 and 90 count as two hits with a best of 90, so the first attempt at
            // a triple follows the third side.
            if (score > 74) {
                ++hits;
                best = std::max(best, score);
            }
            // Three patterns are needed and b is one of them, so fewer than two matching sides
            // cannot form a triple. Once two are there, each further side allows another attempt.
            if (hits >= 2)
                formed = m_qrLineLocator->TryAssemble3Pattern(patterns, triple, b);
        }
        // Limited to 255 because the score is stored in a single byte and would otherwise wrap
        // around.
        patterns[static_cast<std::size_t>(b)].matchScore = static_cast<std::uint8_t>(std::min(best, 255));
        if (!formed)
            continue;

        VTRef<KJQ_CodeArea> zone(new KJQ_CodeArea(binary ? binary->cols() : 0, binary ? binary->rows() : 0));
        const bool made = m_qrLineLocator->CalcAssembledQRCodeInfoBy3Pattern(*zone, triple, patterns);
        // A triple with legType 0 is accepted without the quality check; the others must pass it.
        if (!made ||
            (triple.legType != 0 && !m_qrLineLocator->JudgeAssembledCodeIsGoodEnough(patterns, triple, zone.get()))) {
            // The three patterns are reset instead of being marked as assembled, and the queue
            // goes on with the next entry.
            patterns[static_cast<std::size_t>(triple.firstIndex)].InitAssemblingQRPatternInfo();
            patterns[static_cast<std::size_t>(triple.secondIndex)].InitAssemblingQRPatternInfo();
            patterns[static_cast<std::size_t>(triple.cornerIndex)].InitAssemblingQRPatternInfo();
            continue;
        }
        zone->locationMode = kLinesMode;
        const VTPoint_<int>* corners = zone->GetVertices();
        // Lines inside the new zone are marked before the zone is stored, so that the walk does
        // not start on them again. If this fails, the zone is not added.
        if (!m_qrLineLocator->MarkLinesTypeInCodeArea(corners, LINE_MARK_IN_QR, false))
            return false;
        // This covers more than the three corners: any pattern centred inside the zone is closed,
        // so its queue entry will be skipped.
        for (AssemblingQRPatternInfo& p : patterns)
            if (!p.assembled && KJQBarcodeZoneLocatorBase::IsInsideFourPoints(p.centre, corners))
                p.assembled = true;
        zones.push_back(zone);
        ++qrZoneCount;
    }
    return true;
}

// Scores how well other patterns match on one side of the given pattern, or returns -1 if there is
// nothing to compare. On the way it classifies unmarked lines, so it can add patterns, queue them
// and even add Data Matrix zones.
int KJQBarcodeZoneLineLocator::SearchQRPatternInLinesMode(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                          std::vector<AssemblingQRPatternInfo>& patterns,
                                                          std::queue<int>& toVisit, int pattern, int side)
{
    const VTMatrix* binary = m_contourImg->GetBinImg();
    if (!binary || !m_qrLineLocator)
        return -1;
    std::vector<VTPoint_<int>> blocks;
    // A copy, so the call below cannot alter the probe stored with the pattern.
    VT_LineSegmentEnhanced probe = patterns[static_cast<std::size_t>(pattern)].sideProbes[side];
    m_qrLineLocator->CalcSearchSpatialIndexs(blocks, probe, 10, std::max(binary->rows(), binary->cols()) - 1);
    for (const VTPoint_<int>& b : blocks) {
        const LinesInfoForSpatialIndex* cell = Cell(m_lineSpatialIndex, 0, b);
        if (!cell)
            continue;
        for (std::size_t e = 0; e < cell->lines.size(); ++e) {
            const int id = cell->lines[e].lineId;
            // Only lines nobody has looked at yet are handled, which also prevents the same line
            // from being tested again when it appears in several cells.
            if (m_lineMarks[id] != 0)
                continue;
            NearbyLinePropety nearby[2];
            int line = id;
            const unsigned char type = GetBarcodeTypeOfLine(m_contourImg, line, nearby, false);
            // The type is stored even when it is not used here. A bar found on this path is not
            // assembled now; the main walk later reads the mark and treats it as a bar.
            m_lineMarks[id] |= type;
            if (type == LINE_MARK_QR_SIDE) {
                if (m_qrLineLocator->IsQRPattern(nearby, patterns, line)) {
                    // The new pattern is the last entry, and queueing its index makes the caller
                    // search around it in turn.
                    toVisit.push(static_cast<int>(patterns.size()) - 1);
                    MarkWithNeighbours(id, nearby, LINE_MARK_IN_QR);
                } else {
                    m_lineMarks[id] |= LINE_MARK_REJECTED;
                }
            } else if (type == LINE_MARK_DM_SIDE && m_hasDataMatrix) {
                const LineGroupLocators& locators = GetLineGroupLocators();
                if (locators.isDataMatrix &&
                    locators.isDataMatrix(m_contourImg, m_lineMarks, static_cast<int>(m_formats & 0xFFFFFFFFULL),
                                          zones, nearby, line))
                    MarkWithNeighbours(id, nearby, LINE_MARK_IN_DM);
                else
                    m_lineMarks[id] |= LINE_MARK_REJECTED;
            }
        }
    }
    // This comes after the loop over the cells, so patterns discovered there can be among the ids
    // scored for this side.
    std::vector<int> ids;
    m_qrLineLocator->SearchQRPattern(ids, blocks, pattern);
    if (ids.empty())
        return -1;
    return m_qrLineLocator->CalcQRPatternsMatchScore(ids, patterns, pattern, side, true);
}

// The cast through an unsigned 32-bit type keeps a negative int from filling the upper half of the
// mask with ones.
void IterateLinesToAssembleCodeArea(VTContourImg* image, std::vector<VTRef<KJQ_CodeArea>>& zones, int formats, bool)
{
    // The table passes the low 32 bits; the contour image keeps the full
    // mask when the caller set the same one.
    std::uint64_t mask = static_cast<std::uint32_t>(formats);
    // If the image holds 0x100000004 and formats is 4, the low halves agree and the full value is
    // used; with formats 5 the mask stays 5.
    if (image && (image->GetOptionBarcodeFormat() & 0xFFFFFFFFULL) == mask)
        mask = image->GetOptionBarcodeFormat();
    KJQBarcodeZoneLineLocator locator(image);
    locator.IterateLinesToAssembleCode(zones, mask, false);
}

// vectorLine has no effect on the result, since the function it is passed to does not read that
// parameter.
void IterateLinesToAssembleCodeAreaEntry(VTContourImg* contourImage, entry::ZoneList& zones, int formats,
                                         bool vectorLine)
{
    IterateLinesToAssembleCodeArea(contourImage, zones, formats, vectorLine);
}

}  // namespace kjq
}  // namespace veltrosan
