// EAN/UPC start and stop guards of a row, paired a symbol's width apart.
#include <cstdint>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KJQOnedRowDecoderPatterns.h"
#include "oned/ShortStableSort.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

struct StartEndInfo {
    int startUnit = -1;
    int endUnit = -1;
    int score = 0;
};

bool compareStartEndScore(const StartEndInfo& a, const StartEndInfo& b)
{
    return a.score > b.score;
}

// The guards an EAN/UPC line search finds and the pairs of them a symbol's
// width apart, kept per thread: the search runs on every deblurred line.
struct GuardPairLists {
    std::vector<OnedPattern> starts;
    std::vector<OnedPattern> stops;
    std::vector<int> startRecords;  // -1 where none is made yet
    std::vector<int> stopRecords;
    std::vector<StartEndInfo> found;
};

}  // namespace

void KJQOnedRowDecoder::SeekEanUpcStartEndPosition(KJQIFragmentDecoder* fragment,
                                                   std::vector<std::pair<int, int>>& pairs)
{
    if (fragment == nullptr || segments.empty())
        return;
    const int d = format == BF_EAN_13 ? 58 : 32;
    int startRange[2], stopRange[2];
    if (!GuardRanges(fragment, *this, BF_EAN_13, startRange, stopRange))
        return;
    PerThreadLoan<GuardPairLists> loan;
    std::vector<OnedPattern>& starts = loan.value.starts;
    std::vector<OnedPattern>& stops = loan.value.stops;
    std::vector<StartEndInfo>& found = loan.value.found;
    starts.clear();
    stops.clear();
    found.clear();
    fragment->FindAllStartOrEndMatches(segments, *decoder, startRange[0], startRange[1], starts, true);
    fragment->FindAllStartOrEndMatches(segments, *decoder, stopRange[0], stopRange[1], stops, false);
    // Only the guards of a pair are made records, each once; a record's
    // score is its match score.
    std::vector<int>& startRecords = loan.value.startRecords;
    std::vector<int>& stopRecords = loan.value.stopRecords;
    startRecords.assign(starts.size(), -1);
    stopRecords.assign(stops.size(), -1);
    const auto record = [this](const std::vector<OnedPattern>& matches, std::vector<int>& records, size_t k,
                               bool isStart) {
        if (records[k] < 0)
            records[k] = KJQIFragmentDecoder::AddGuardUnit(*decoder, matches[k], isStart);
        return records[k];
    };
    for (size_t s = 0; s < starts.size(); ++s)
        for (size_t e = 0; e < stops.size(); ++e) {
            const OnedPattern& a = starts[s];
            const OnedPattern& b = stops[e];
            if (b.endIdx - a.startIdx != d)
                continue;
            const int score = a.matchScore + b.matchScore;
            if (decoder->mFromVectorData && a.startIdx != 0 && score < 100)
                continue;
            found.push_back({record(starts, startRecords, s, true), record(stops, stopRecords, e, false), score});
        }
    ShortStableSort(found, 0, compareStartEndScore);
    for (const StartEndInfo& p : found)
        pairs.emplace_back(p.startUnit, p.endUnit);
}

}  // namespace kjq
}  // namespace veltrosan
