// The search for every guard of a line, as records or as matches only.
#include <algorithm>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/OnedStartStopPatterns.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// The matches of a search for every guard of a line, made records after.
struct AllGuardMatches {
    std::vector<OnedPattern> found;
};

}  // namespace

// Each match found becomes a unit in the decoder's pool, and its index is appended to unitsOut; on
// false unitsOut is left as it was.
bool KJQIFragmentDecoder::FindAllstartOrEnd(const Segments& runs, void* decoderPtr, int first, int last,
                                            std::vector<int>& unitsOut, bool isStart)
{
    auto* decoder = static_cast<KJQOnedDecoderBase*>(decoderPtr);
    PerThreadLoan<AllGuardMatches> loan;
    std::vector<OnedPattern>& matches = loan.value.found;
    // The search below appends to its list, so matches left from an earlier use would become units
    // again.
    matches.clear();
    if (decoder == nullptr || !FindAllStartOrEndMatches(runs, *decoder, first, last, matches, isStart))
        return false;
    for (const OnedPattern& match : matches)
        unitsOut.push_back(AddGuardUnit(*decoder, match, isStart));
    return true;
}

// Slides a window of k runs over first to last inclusive and appends matches in the order met, not
// sorted by score; overlapping windows can both match.
bool KJQIFragmentDecoder::FindAllStartOrEndMatches(const Segments& runs, const KJQOnedDecoderBase& decoder, int first,
                                                   int last, std::vector<OnedPattern>& matches, bool isStart)
{
    if (first < 0 || last >= static_cast<int>(runs.size()) || first > last)
        return false;
    const bool upcEStop = !isStart && decoder.mBarcodeFormat == BF_UPC_E;
    const int k = upcEStop ? 6 : 3;
    const int* guard = upcEStop ? END_PATTERNS[1] : START_PATTERNS[0];
    const int n = last - first + 1;
    const size_t before = matches.size();
    // Steps of two keep every window starting on the same colour as the first. A range shorter
    // than k gives no window, hence false.
    for (int l = 0; l <= n - k; l += 2) {
        // A stop search begins with the window ending at last and moves back.
        const int from = first + (isStart ? l : n - k - l);
        int widths[6];
        int sum = 0;
        for (int e = 0; e < k; ++e) {
            widths[e] = runs[static_cast<size_t>(from + e)].normalizedLength;
            sum += widths[e];
        }
        const int module = decoder.mFromVectorData ? sum / k : 10;
        const int s = CalculateMatchScore(module, widths, k, guard, 1);
        if (s <= 0)
            continue;
        OnedPattern& p = matches.emplace_back();
        const int m = std::min(s, 100);
        p.matchScore = m;
        // Nine tenths of the score fades with distance from the search's end: m = 80, l = 10, n =
        // 40 gives 60 * 0.9 + 8 = 62.
        p.score = static_cast<int>((m - m * l / n) * 0.9 + m * 0.1);
        // These are the guard's reference widths, not the measured ones.
        for (int e = 0; e < k; ++e)
            p.widths[e] = guard[e];
        p.elementCount = k;
        p.refPattern = guard;
        p.charIdx = 0;
        p.startIdx = from;
        p.endIdx = from + k - 1;
    }
    // Matches already in the caller's list do not count.
    return matches.size() > before;
}

}  // namespace kjq
}  // namespace veltrosan
