// Decode-row bookkeeping: taking probe rows into the decode set, the
// start/stop renormalisation of the decode rows, and the agreement score of
// a unit list.
#include <map>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// mLastAddedRowIndex is a cursor over mProbeRows, and a call moves it to the next row that has
// units and adds that one. With a cursor of -1, five rows and row 1 null, successive calls add
// rows 0, 2, 3 and 4, then return false. The flag is ignored.
bool KJQOnedDecoderBase::AddOneMoreRow(bool)
{
    const int n = static_cast<int>(mProbeRows.size());
    while (mLastAddedRowIndex + 1 < n) {
        ++mLastAddedRowIndex;
        VTRef<KJQOnedRowDecoder>& row = mProbeRows[static_cast<size_t>(mLastAddedRowIndex)];
        if (!row || row->unitSet.empty())
            continue;
        // Room for every probe row still to come, taken once.
        mDecodeRows.reserve(mDecodeRows.size() + static_cast<size_t>(n - mLastAddedRowIndex));
        mDecodeRows.push_back(row);
        return true;
    }
    mLastAddedRowIndex = n;
    return false;
}

// Mode 1 asks for start rows, 2 for stop rows and -1 for both. Indexes into mDecodeRows are
// appended in ascending order without clearing the lists, so entries already there on entry also
// make the return value true.
bool KJQOnedDecoderBase::ListRowsWithFinders(std::vector<int>& startRows, std::vector<int>& stopRows, int mode)
{
    const bool wantStart = mode == 1 || mode == -1;
    const bool wantStop = mode == 2 || mode == -1;
    for (size_t r = 0; r < mDecodeRows.size(); ++r) {
        KJQOnedRowDecoder& row = *mDecodeRows[r];
        if (wantStart)
            row.SeekCriticalPt(1);
        if (wantStop)
            row.SeekCriticalPt(2);
        if (row.unitSet.empty())
            continue;
        if (wantStart && row.startUnitIdx >= 0)
            startRows.push_back(static_cast<int>(r));
        if (wantStop && row.endUnitIdx >= 0)
            stopRows.push_back(static_cast<int>(r));
    }
    return !startRows.empty() || !stopRows.empty();
}

// Unlike ListRowsWithFinders, this goes by the status of the row's first and last units. It also
// rewrites the normalised positions of their segments and sets firstSeg and lastSeg, the limits
// IsBeyondBoundary tests.
bool KJQOnedDecoderBase::GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode)
{
    const bool wantStart = mode == 1 || mode == -1;
    const bool wantStop = mode == 2 || mode == -1;
    // At most one entry per row in each list.
    if (wantStart)
        startRows.reserve(startRows.size() + mDecodeRows.size());
    if (wantStop)
        stopRows.reserve(stopRows.size() + mDecodeRows.size());
    for (size_t r = 0; r < mDecodeRows.size(); ++r) {
        KJQOnedRowDecoder& row = *mDecodeRows[r];
        if (wantStart)
            row.SeekCriticalPt(1);
        if (wantStop)
            row.SeekCriticalPt(2);
        if (row.unitSet.empty())
            continue;
        OnedUnit& first = mUnitPool[static_cast<size_t>(row.unitSet.front())];
        if (wantStart && first.status == OUS_START && first.endIdx < static_cast<int>(row.segments.size())) {
            // Once per start unit: the rescale maps the start's pixels onto
            // one pixel less than they cover, so a further pass over the
            // same start would widen it again and push its end onto the
            // first character.
            const bool fresh = row.rescaledStartSeg != first.startIdx;
            row.rescaledStartSeg = first.startIdx;
            row.firstSeg = first.startIdx;
            const auto& a = row.segments[static_cast<size_t>(first.startIdx)];
            const auto& b = row.segments[static_cast<size_t>(first.endIdx)];
            // With a at pixel 10 and b at 30, 4 long, this is 23 for 24 pixels covered. If b's
            // normalised end was 520, the scale is 519 / 23, about 22.57, and b moves to 451 with
            // length 90, ending at 541.
            const int pixels = b.startPosition + b.length - 1 - a.startPosition;
            if (fresh && pixels > 0) {
                const float scale =
                    static_cast<float>(b.normalizedStart + b.normalizedLength - 1) / static_cast<float>(pixels);
                const int origin = a.startPosition;
                for (int i = first.startIdx; i <= first.endIdx; ++i) {
                    auto& s = row.segments[static_cast<size_t>(i)];
                    s.normalizedStart = MathUtils::round(static_cast<float>(s.startPosition - origin) * scale);
                    s.normalizedLength = MathUtils::round(static_cast<float>(s.length) * scale);
                }
            }
            // A Code 128 start character is 11 modules wide. The size is taken again on each pass,
            // from the positions as they now stand, even when the rescale was skipped.
            if (mBarcodeFormat == BF_CODE_128) {
                const auto& last = row.segments[static_cast<size_t>(first.endIdx)];
                first.candidates[0].moduleSize = (last.normalizedStart + last.normalizedLength -
                                                  row.segments[static_cast<size_t>(first.startIdx)].normalizedStart) /
                                                 11;
            }
            startRows.push_back(static_cast<int>(r));
        }
        OnedUnit& last = mUnitPool[static_cast<size_t>(row.unitSet.back())];
        if (wantStop && last.status == OUS_STOP && last.endIdx < static_cast<int>(row.segments.size())) {
            row.lastSeg = last.endIdx;
            const auto& a = row.segments[static_cast<size_t>(last.startIdx)];
            const auto& b = row.segments[static_cast<size_t>(last.endIdx)];
            const int pixels = b.startPosition + b.length - a.startPosition;
            if (pixels > 0) {
                // Fitted backwards from the stop's end, which lands on 10000. With a at 9400 and
                // 26 pixels the scale is 600 / 26, about 23.08: a last run of 4 pixels becomes 92
                // long from 9908, and a stays at 9400, so a repeated pass does not stretch the
                // stop.
                const float scale = static_cast<float>(10000 - a.normalizedStart) / static_cast<float>(pixels);
                const int end = b.startPosition + b.length;
                for (int i = last.endIdx; i >= last.startIdx; --i) {
                    auto& s = row.segments[static_cast<size_t>(i)];
                    s.normalizedStart = 10000 - MathUtils::round(static_cast<float>(end - s.startPosition) * scale);
                    s.normalizedLength = MathUtils::round(static_cast<float>(s.length) * scale);
                }
            }
            // The Code 128 stop is 13 modules wide, counting its closing bar.
            if (mBarcodeFormat == BF_CODE_128) {
                const auto& z = row.segments[static_cast<size_t>(last.endIdx)];
                last.candidates[0].moduleSize =
                    (z.normalizedStart + z.normalizedLength -
                     row.segments[static_cast<size_t>(last.startIdx)].normalizedStart) /
                    13;
            }
            stopRows.push_back(static_cast<int>(r));
        }
    }
    return !startRows.empty() || !stopRows.empty();
}

// Each distinct first-candidate value adds round(c / n * round(100 / n) * c) for its c units, so
// one large group outweighs several small ones. Values 7, 7, 7, 9 with n of 4 give 56 + 6 = 62.
int KJQOnedDecoderBase::CalDatabarExpandedScore(const std::vector<int>& unitIndexes, int expected) const
{
    const int n = expected >= 1 ? expected : static_cast<int>(unitIndexes.size());
    // No unit and nothing expected: nothing agrees.
    if (n <= 0)
        return 0;
    std::map<int, int> counts;
    for (int idx : unitIndexes)
        ++counts[mUnitPool[static_cast<size_t>(idx)].candidates[0].value];
    // Full agreement is settled here because the rounded sum can miss 100: three of three would
    // give 33 * 3 = 99. Three equal values where four are expected do not pass and score 56.
    if (counts.size() == 1 && counts.begin()->second == n)
        return 100;
    const int r = MathUtils::round(100.0f / static_cast<float>(n));
    int score = 0;
    for (const auto& c : counts)
        score += MathUtils::round(static_cast<float>(c.second) / static_cast<float>(n) * static_cast<float>(r) *
                                  static_cast<float>(c.second));
    return score;
}

}  // namespace kjq
}  // namespace veltrosan
