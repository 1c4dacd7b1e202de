// The EAN/UPC middle guard of a row: its search, and stray ones dropped.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kMiddleGuardCharIdx = 1000;

// The middle guard's matches, tried on every row at every half's end.
struct MiddleGuardMatches {
    std::vector<OnedPattern> found;
    std::vector<int> widths;  // of all windows, five each
};

}  // namespace

void KJQOnedRowDecoder::DropStrayMiddleGuards()
{
    for (size_t p = 0; p < unitSet.size(); ++p) {
        const int idx = unitSet[p];
        if (idx == middleGuardUnitIdx || Unit(idx).status != OUS_MIDDLE)
            continue;
        const size_t lo = p > 0 ? p - 1 : p;
        const size_t hi = std::min(p + 1, unitSet.size() - 1);
        const int from = Unit(unitSet[lo]).startIdx;
        const int to = Unit(unitSet[hi]).endIdx;
        int gapIdx = -1;
        OnedUnit* gap = decoder->GetFirstFreeOnedUnit(gapIdx);
        gap->status = OUS_UNDECODED;
        gap->startIdx = from;
        gap->endIdx = to;
        unitSet.erase(unitSet.begin() + static_cast<long>(lo), unitSet.begin() + static_cast<long>(hi) + 1);
        unitSet.insert(unitSet.begin() + static_cast<long>(lo), gapIdx);
        p = lo;
    }
}

bool KJQOnedRowDecoder::FindMiddleGuardPattern(const std::vector<OneDTextInfo>*, int from, int to)
{
    int tolerance = 0;
    if (format == BF_EAN_8)
        tolerance = 280;
    else if (format == BF_EAN_13 || format == BF_UPC_A)
        tolerance = 150;
    KJQIFragmentDecoder* fragment = decoder->mFragmentDecoder;
    if (tolerance == 0 || fragment == nullptr || segments.empty())
        return false;
    if (from == -1 || to == -1) {
        int centre = -1;
        if (startUnitIdx >= 0 && endUnitIdx >= 0 && Unit(startUnitIdx).score >= 61 && Unit(endUnitIdx).score >= 61) {
            centre = (Unit(endUnitIdx).startIdx + Unit(startUnitIdx).endIdx) / 2;
        } else {
            int best = -1;
            // Runs starting a tolerance or more before the middle neither
            // come near it nor end the walk: passed over four at a test,
            // then one at a time up to the first that counts.
            const int skipUpTo = 5000 - tolerance;
            const int fourEnd = std::min(lastSeg, static_cast<int>(segments.size()) - 1) - 3;
            int k = firstSeg;
            while (k <= fourEnd) {
                const SegmentInfo* s = &segments[static_cast<size_t>(k)];
                const int latest = std::max(std::max(s[0].normalizedStart, s[1].normalizedStart),
                                            std::max(s[2].normalizedStart, s[3].normalizedStart));
                if (latest > skipUpTo)
                    break;
                k += 4;
            }
            while (k <= lastSeg && segments[static_cast<size_t>(k)].normalizedStart <= skipUpTo)
                ++k;
            for (; k <= lastSeg; ++k) {
                const int start = segments[static_cast<size_t>(k)].normalizedStart;
                const int distance = std::abs(start - 5000);
                const bool improves = distance < tolerance && (centre < 0 || distance < best);
                if (improves) {
                    centre = k;
                    best = distance;
                } else if (start > 5000) {
                    break;
                }
            }
        }
        if (centre < 0)
            return false;
        from = std::max(firstSeg, centre - 3);
        to = std::min(lastSeg, centre + 3);
    }
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(segments.size()) - 1);
    // The guard begins with a space and the tries step by two: a window
    // centred on the guard's middle would otherwise start one off.
    if (from <= to && segments[static_cast<size_t>(from)].color == 255)
        ++from;

    PatternFormatInfo pf;
    FillPatternFormatInfo(pf, format);
    // Without a measured module (3 pixels or less) the guard's own widths give it.
    pf.estimateModule = pf.moduleSize <= 0;
    const int* amend = static_cast<const int*>(decoder->GetBlackWhiteAmendedVal(true));
    const int mean = (amend[0] + amend[1]) / 2;
    // The windows of five runs stepping by two from from, all ending by to.
    const int windows = to - from > 3 ? (to - from - 2) / 2 : 0;
    const size_t count = 5 * static_cast<size_t>(windows);
    // The searches made try a window or two, mostly found kept: their widths
    // stay on the stack, and the thread's lists are taken only where needed.
    int fewWidths[GuardMatchesMemo::RowMiddleSearch::kMaxWidths];
    std::optional<PerThreadLoan<MiddleGuardMatches>> loan;
    int* widths = fewWidths;
    if (count > GuardMatchesMemo::RowMiddleSearch::kMaxWidths) {
        loan.emplace();
        loan->value.widths.resize(count);
        widths = loan->value.widths.data();
    }
    for (int w = 0; w < windows; ++w)
        for (int e = 0; e < 5; ++e) {
            const auto& s = segments[static_cast<size_t>(from + 2 * w + e)];
            widths[static_cast<size_t>(5 * w + e)] = s.color == 255 ? s.normalizedLength + mean
                                                                    : s.normalizedLength - mean;
        }
    // The search reads nothing but its widths and the state kept with them.
    GuardMatchesMemo::MiddleSearch& kept = decoder->mGuardMatches.middle;
    const bool keepable = !pf.deblurred;
    const bool reusable = decoder->mGuardMatches.rowsRepeat && keepable;
    GuardMatchesMemo::State state;
    if (keepable) {
        state.fragment = fragment;
        state.decoderFormat = decoder->mBarcodeFormat;
        state.fromVectorData = decoder->mFromVectorData;
        state.areaModule = decoder->mCodeArea != nullptr ? decoder->mCodeArea->moduleSize : -1.0f;
        state.format = pf;
    }
    // The window of the one match, when exactly one window holds one.
    int window = -1;
    const OnedPattern* match = nullptr;
    if (keepable && middleSearch.Holds(state, widths, count)) {
        window = middleSearch.window;
        match = &middleSearch.match;
    } else if (reusable && kept.valid && kept.widths.size() == count &&
               std::equal(widths, widths + count, kept.widths.begin()) && GuardMatchesMemo::Same(kept.state, state)) {
        window = kept.window;
        match = &kept.match;
        if (middleSearch.Begin(state, widths, count))
            middleSearch.Finish(window, match);
    } else {
        // Kept as they are before the search, which may rework them.
        if (reusable) {
            kept.state = state;
            kept.widths.assign(widths, widths + count);
        }
        const bool ownKept = keepable && middleSearch.Begin(state, widths, count);
        DecodeFragmentInfo info;
        info.decoder = decoder;
        info.segments = &segments;
        info.formatInfo = &pf;
        info.table = &decoder->mPatternTable;
        OnedPattern guard;
        guard.refPattern = KJQIFragmentDecoder::getMIDDLE_PATTERN();
        guard.elementCount = 5;
        if (!loan)
            loan.emplace();
        std::vector<OnedPattern>& found = loan->value.found;
        found.clear();
        for (size_t w = 0; w + 5 <= count; w += 5)
            if (fragment->PatternMatch(info, widths + w, 5, 0, &guard, found, 2) && found.size() == 1)
                window = static_cast<int>(w / 5);
        if (found.size() != 1)
            window = -1;
        match = window >= 0 ? &found.front() : nullptr;
        kept.valid = reusable;
        if (reusable) {
            kept.window = window;
            if (match != nullptr)
                kept.match = *match;
        }
        if (ownKept)
            middleSearch.Finish(window, match);
    }
    if (window < 0)
        return false;
    const int matchAt = from + 2 * window;
    int index = -1;
    OnedUnit* unit = decoder->GetFirstFreeOnedUnit(index);
    unit->status = OUS_MIDDLE;
    unit->candidates[0] = *match;
    unit->candidates[0].charIdx = kMiddleGuardCharIdx;
    unit->candidates[0].startIdx = matchAt;
    unit->candidates[0].endIdx = matchAt + 4;
    unit->score = match->score;
    unit->startIdx = matchAt;
    unit->endIdx = matchAt + 4;
    unit->rowNumber = rowNo;
    if (!InsertOnedUnitToCurDecodeUnitSet(decoder, index, 0))
        return false;
    middleGuardUnitIdx = index;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
