// Rescoring the result's characters from every row that read them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/ShortStableSort.h"
#include "oned/UnitMatchFormat.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// Code 11 and Matrix 2 of 5 keep the plain average of their rows' scores.
constexpr std::uint64_t kPlainAverageMask = 0x1000200000ULL;
// DataBar, Code 11 and Matrix 2 of 5 take no votes from rows that read
// another character.
constexpr std::uint64_t kNoCrossMatchMask = 0x100023F800ULL;

struct Gathered {
    // Built in the list's own storage: a record put together apart and
    // copied in is read back before its last fields have left the stores.
    Gathered() = default;
    Gathered(const OnedPattern& p, int s, int m) : pattern(p), score(s), second(m), rows(1) {}

    OnedPattern pattern;
    int score = 0;
    int second = 0;
    int rows = 0;
};

// The record a slot no character fills takes, copied rather than built in
// place each time: that one was read back as a whole from narrower stores.
const OnedPattern kBlankPattern;

// A unit of a row's unit set that can vote: its status and the normalised
// span of its runs, read once for all result units instead of through the
// pool record and the row's runs each time.
struct RowVoter {
    int unit;
    int status;
    int start;
    int end;
};

// A row's voters, from..to of the voter list. Where their starts do not
// fall (unit sets run along the row), only those starting less than a
// tolerance from a unit's start can vote for it: next is where the last
// unit's such voters began, and the next unit's are looked for from there.
struct RowVoters {
    size_t from;
    size_t to;
    size_t next;
    bool byStart;
};

// The working lists of a rescoring, kept by the thread: a decode rescores
// once per pass and would grow all four from empty each time.
struct RescoreLists {
    std::vector<Gathered> gathered;
    std::vector<std::pair<size_t, int>> votes;
    std::vector<RowVoter> voters;
    std::vector<RowVoters> rowVoters;
    std::vector<UnitMatchFormat> rowFormats;
};

// The statuses of the units rescored: a row's unit of any other status
// votes for none, and is left out of the voters.
bool Rescored(int status)
{
    return status != OUS_UNDECODED && status != OUS_START && status != OUS_STOP && status != OUS_MIDDLE;
}

}  // namespace

void KJQOnedDecoder::ReCalculateDecodeResultScore()
{
    const int poolSize = static_cast<int>(mUnitPool.size());
    const bool crossMatch = (mBarcodeFormat & kNoCrossMatchMask) == 0;
    RescoreLists& lists = PerThread<RescoreLists>();
    std::vector<Gathered>& gathered = lists.gathered;
    // The voting rows (by index) with the unit each read there.
    std::vector<std::pair<size_t, int>>& votes = lists.votes;
    // Per row (in mDecodeRows order) its voters in unit-set order, rows
    // delimited by rowVoters. Statuses and spans stay as they are below.
    std::vector<RowVoter>& voters = lists.voters;
    std::vector<RowVoters>& rowVoters = lists.rowVoters;
    rowVoters.clear();
    rowVoters.reserve(mDecodeRows.size());
    // Room for every unit of every set, written through a pointer: a voter
    // appended at a time paid a capacity test and a reload of the end. Only
    // grown: the rows' ranges delimit the voters written, and nothing past
    // them is read.
    size_t units = 0;
    for (const auto& rowRef : mDecodeRows)
        units += rowRef->unitSet.size();
    if (voters.size() < units)
        voters.resize(units);
    RowVoter* const voterData = voters.data();
    size_t votersMade = 0;
    // Nothing below changes the statistics: a row's match widths, read once,
    // serve all its cross matches.
    std::vector<UnitMatchFormat>& rowFormats = lists.rowFormats;
    rowFormats.assign(mDecodeRows.size(), UnitMatchFormat());
    for (const auto& rowRef : mDecodeRows) {
        const KJQOnedRowDecoder& row = *rowRef;
        const int n = static_cast<int>(row.segments.size());
        const size_t from = votersMade;
        // Whether the starts never fall, followed as the voters come.
        bool byStart = true;
        for (int u : row.unitSet) {
            if (u < 0 || u >= poolSize)
                continue;
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(u)];
            if (unit.startIdx < 0 || unit.endIdx >= n || !Rescored(unit.status))
                continue;
            const auto& first = row.segments[static_cast<size_t>(unit.startIdx)];
            const auto& last = row.segments[static_cast<size_t>(unit.endIdx)];
            if (votersMade > from && voterData[votersMade - 1].start > first.normalizedStart)
                byStart = false;
            voterData[votersMade++] = {u, unit.status, first.normalizedStart,
                                       last.normalizedStart + last.normalizedLength};
        }
        rowVoters.push_back({from, votersMade, from, byStart});
    }
    UnitMatchWidths read;
    bool rightTable = false;
    for (int index : mDecodeResultUnitIndexes) {
        OnedUnit& target = mUnitPool[static_cast<size_t>(index)];
        // Past the middle guard the characters come from the second table.
        if (target.status == OUS_MIDDLE)
            rightTable = true;
        if (!Rescored(target.status))
            continue;
        const int tol = static_cast<int>(0.2f * static_cast<float>(target.endIdx - target.startIdx));
        gathered.clear();
        votes.clear();
        int voterCount = 0;
        for (size_t r = 0; r < rowVoters.size(); ++r) {
            RowVoters& row = rowVoters[r];
            size_t v = row.from;
            if (row.byStart) {
                // The first voter starting less than tol before the target.
                const int low = target.startIdx - tol;
                size_t& next = row.next;
                while (next < row.to && voters[next].start <= low)
                    ++next;
                while (next > row.from && voters[next - 1].start > low)
                    --next;
                v = next;
            }
            for (; v < row.to; ++v) {
                const RowVoter& voter = voters[v];
                // Nor can one starting tol or more after it, nor any after that one.
                if (row.byStart && voter.start - target.startIdx >= tol)
                    break;
                if (voter.status != target.status || std::abs(voter.start - target.startIdx) >= tol ||
                    std::abs(voter.end - target.endIdx) >= tol)
                    continue;
                const int u = voter.unit;
                const OnedUnit& unit = mUnitPool[static_cast<size_t>(u)];
                for (int k = 0; k < 3 && unit.candidates[k].score > 0; ++k) {
                    const OnedPattern& c = unit.candidates[k];
                    // A plain walk: the list holds a character or two.
                    Gathered* it = gathered.data();
                    Gathered* const end = it + gathered.size();
                    while (it != end && it->pattern.charIdx != c.charIdx)
                        ++it;
                    if (it == end) {
                        gathered.emplace_back(c, c.score, c.matchScore);
                    } else {
                        it->score += c.score;
                        it->second += c.matchScore;
                        ++it->rows;
                    }
                }
                ++voterCount;
                votes.emplace_back(r, u);
                break;
            }
        }
        // A row that read another character still says how well its
        // segments fit each character the others read.
        if (crossMatch) {
            for (const auto& vote : votes) {
                const OnedUnit& unit = mUnitPool[static_cast<size_t>(vote.second)];
                // The unit's widths are measured at its first match and
                // serve the others: a vote matches about two characters.
                int readable = -1;
                for (Gathered& g : gathered) {
                    bool carried = false;
                    for (int k = 0; k < 3 && unit.candidates[k].score > 0 && !carried; ++k)
                        carried = unit.candidates[k].charIdx == g.pattern.charIdx;
                    if (carried)
                        continue;
                    KJQOnedRowDecoder& row = *mDecodeRows[vote.first];
                    UnitMatchFormat& rowFormat = rowFormats[vote.first];
                    if (readable < 0)
                        readable = row.ReadUnitMatchWidths(unit, rightTable, rowFormat, read) ? 1 : 0;
                    const int score = readable != 0 ? row.MatchReadWidths(unit, read, g.pattern.charIdx, rowFormat) : 0;
                    if (score > 0) {
                        g.score += score;
                        g.second += score;
                        ++g.rows;
                    }
                }
            }
        }
        // Keep the voted candidates when no row reads the unit any more.
        if (voterCount == 0)
            continue;
        const int divisor = voterCount == 1 ? 3 : voterCount;
        for (Gathered& g : gathered) {
            if (g.score == 0)
                continue;
            if (g.rows > 0)
                g.second /= g.rows;
            g.score /= divisor;
            g.score = static_cast<int>(static_cast<float>(g.score) *
                                       (0.5f + 0.5f * static_cast<float>(g.rows) / static_cast<float>(voterCount)));
            if ((mBarcodeFormat & kPlainAverageMask) != 0)
                g.score = g.second;
        }
        ShortStableSort(gathered, 0, [](const Gathered& a, const Gathered& b) { return a.score > b.score; });
        for (int k = 0; k < 3; ++k) {
            if (k >= static_cast<int>(gathered.size())) {
                target.candidates[k] = kBlankPattern;
            } else {
                target.candidates[k] = gathered[static_cast<size_t>(k)].pattern;
                target.candidates[k].score = gathered[static_cast<size_t>(k)].score;
                target.candidates[k].matchScore = gathered[static_cast<size_t>(k)].second;
            }
        }
        const float best = static_cast<float>(target.candidates[0].score);
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += static_cast<float>(target.candidates[k].score);
        for (int k = 0; k < 3 && target.candidates[k].score > 0; ++k) {
            const float d = static_cast<float>(target.candidates[k].score);
            target.candidates[k].score =
                static_cast<int>(std::floor(0.5f * d + 0.5f * static_cast<float>(MathUtils::round(d * d * best / (sum * sum)))));
        }
    }
}

bool KJQOnedDecoder::GetUnitByLessRows()
{
    const bool bothEnds = mBarcodeFormat == BF_CODE_11 || mBarcodeFormat == BF_MATRIX_25;
    const bool pairs = mBarcodeFormat == BF_ITF;
    const int poolSize = static_cast<int>(mUnitPool.size());
    const bool noMiddle = mSeekPts[1].frontierUnit < 0 && mSeekPts[2].frontierUnit < 0;
    // One unit for each of the four markers, two for a pair of ITF.
    int taken[8], copies[8];
    int takenCount = 0, copyCount = 0;
    for (int n = 0; n < 4; ++n) {
        int bestRow = -1, bestUnit = -1;
        for (size_t r = 0; r < mDecodeRows.size(); ++r) {
            const KJQOnedRowDecoder& row = *mDecodeRows[r];
            if (bothEnds && (row.startUnitIdx < 0 || row.endUnitIdx < 0))
                continue;
            const int u = row.triedMarkers[n];
            if (u < 0 || u >= poolSize)
                continue;
            if (bestUnit < 0 || mUnitPool[static_cast<size_t>(u)].score > mUnitPool[static_cast<size_t>(bestUnit)].score) {
                bestUnit = u;
                bestRow = static_cast<int>(r);
            }
        }
        if (bestUnit < 0 || std::find(taken, taken + takenCount, bestUnit) != taken + takenCount)
            continue;
        const int units[2] = {bestUnit, bestUnit + 1};
        const int unitCount = pairs && bestUnit + 1 < poolSize ? 2 : 1;
        for (int k = 0; k < unitCount; ++k) {
            const int u = units[k];
            taken[takenCount++] = u;
            const auto range = NormalisedRange(bestRow, u);
            if (noMiddle && (n == 0 || n == 3)) {
                const int other = mSeekPts[n == 0 ? 3 : 0].frontierUnit;
                if (other >= 0) {
                    const OnedUnit& f = mUnitPool[static_cast<size_t>(other)];
                    const int overlap = std::min(range.second, f.endIdx) - std::max(range.first, f.startIdx);
                    if (overlap > MathUtils::round(0.2f * static_cast<float>(f.endIdx - f.startIdx)))
                        continue;
                }
            }
            // Copied in the pool: one record write instead of two.
            const int copy = AddOnedUnit(u);
            mUnitPool[static_cast<size_t>(copy)].startIdx = range.first;
            mUnitPool[static_cast<size_t>(copy)].endIdx = range.second;
            copies[copyCount++] = copy;
        }
    }
    bool any = false;
    std::vector<int> replaced;
    for (int k = 0; k < copyCount; ++k) {
        const int index = copies[k];
        replaced.clear();
        const int tolerance = UnitTolerance(mUnitPool[static_cast<size_t>(index)], true);
        any = InsertOnedUnitToDecodeResult(index, replaced, tolerance) || any;
    }
    return any;
}

}  // namespace kjq
}  // namespace veltrosan
