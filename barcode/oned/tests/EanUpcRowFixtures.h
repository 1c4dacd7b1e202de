#pragma once

// EAN/UPC and add-on width rows decoded as a row decoder runs them: start
// guard, the left digits, the centre guard, as many right digits, end guard;
// an add-on from its guard to the row's end. The row decoder places the
// centre guard; here the caller gives the digits of a half.

#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace onedtest {

struct EanUpcOutcome {
    bool assembled = false;
    bool judged = false;  // JudgeDecodeResultsLength after the assembly
    std::string text;
    int confidence = 0;
    int averageScore = 0;
    std::vector<int> widths;
    int lastRun = -1;  // last run of the end guard (or of the add-on's last digit)
};

inline bool AssembleUnits(veltrosan::kjq::KJQIFragmentDecoder& fragment, veltrosan::kjq::KJQOnedDecoder& decoder,
                          const std::vector<int>& units, EanUpcOutcome& out)
{
    decoder.mDecodeResultUnitIndexes = units;
    std::string raw;
    bool flag = false;
    out.assembled = fragment.TryGetDecodeResultStr(&decoder, out.text, raw, nullptr, out.widths, flag,
                                                   out.confidence, out.averageScore);
    out.judged = fragment.JudgeDecodeResultsLength(&decoder);
    return out.assembled;
}

// A centre-guard unit over the five runs from first.
inline int MiddleGuardUnit(veltrosan::kjq::KJQOnedDecoder& decoder, const Segments& segments, int first)
{
    using namespace veltrosan::kjq;
    int widths[5];
    int sum = 0;
    for (int e = 0; e < 5; ++e) {
        widths[e] = segments[static_cast<size_t>(first + e)].normalizedLength;
        sum += widths[e];
    }
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    *unit = OnedUnit();
    unit->poolIndex = index;
    unit->status = OUS_MIDDLE;
    unit->startIdx = first;
    unit->endIdx = first + 4;
    OnedPattern& p = unit->candidates[0];
    p.elementCount = 5;
    std::fill(p.widths, p.widths + 5, 1);
    p.startIdx = first;
    p.endIdx = first + 4;
    p.score = p.matchScore = KJQIFragmentDecoder::CalculateMatchScore(sum / 5, widths, 5, MIDDLE_PATTERN, 1);
    unit->score = p.score;
    return index;
}

// The main symbol of a row whose first bar is run first, halfDigits digits
// a half (UPC-E: its six digits).
inline EanUpcOutcome DecodeEanUpcRow(veltrosan::kjq::KJQEanUpcFragmentDecoder& fragment,
                                     veltrosan::kjq::KJQOnedDecoder& decoder, Segments& segments,
                                     veltrosan::kjq::PatternFormatInfo& format, int halfDigits, int first = 1)
{
    using namespace veltrosan::kjq;
    EanUpcOutcome out;
    PatternTable left, right;
    fragment.GetPatternTab(left, false, false);
    fragment.GetPatternTab(right, true, false);
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.segments = &segments;
    info.formatInfo = &format;
    const int last = static_cast<int>(segments.size()) - 1;
    const bool upcE = decoder.mBarcodeFormat == veltrosan::BF_UPC_E;
    // Width lists are vector data: the guards score against their own mean module.
    decoder.mFromVectorData = true;
    std::vector<int> starts;
    if (!fragment.FindAllstartOrEnd(segments, &decoder, first, first + 2, starts, true))
        return out;
    std::vector<int> units = {starts.front()};
    ContinousOnedUnit leftDigits;
    info.table = &left;
    if (!fragment.DecodeFragment(info, false, first + 3, last, leftDigits, 1, halfDigits, true))
        return out;
    units.insert(units.end(), leftDigits.units.begin(), leftDigits.units.end());
    int at = decoder.mUnitPool[static_cast<size_t>(leftDigits.units.back())].endIdx + 1;
    if (!upcE) {
        if (at + 5 > last)
            return out;
        units.push_back(MiddleGuardUnit(decoder, segments, at));
        ContinousOnedUnit rightDigits;
        info.table = &right;
        if (!fragment.DecodeFragment(info, false, at + 5, last, rightDigits, 1, halfDigits, true))
            return out;
        units.insert(units.end(), rightDigits.units.begin(), rightDigits.units.end());
        at = decoder.mUnitPool[static_cast<size_t>(rightDigits.units.back())].endIdx + 1;
    }
    const int guard = upcE ? 6 : 3;
    std::vector<int> stops;
    if (at + guard - 1 > last || !fragment.FindAllstartOrEnd(segments, &decoder, at, at + guard - 1, stops, false))
        return out;
    units.push_back(stops.front());
    out.lastRun = at + guard - 1;
    AssembleUnits(fragment, decoder, units, out);
    return out;
}

// An add-on whose guard search begins at run first; each guard candidate is
// tried until one reads.
inline EanUpcOutcome DecodeAddOnRow(veltrosan::kjq::KJQOnedDecoder& decoder, Segments& segments,
                                    veltrosan::kjq::PatternFormatInfo& format, int first)
{
    using namespace veltrosan::kjq;
    EanUpcOutcome out;
    KJQIFragmentDecoder& fragment = *EanUpcAddOnFragmentDecoder;
    FragmentCall call(fragment, decoder, segments, format);
    DecodeFragmentInfo& info = call.info;
    const int last = static_cast<int>(segments.size()) - 1;
    const long long range = fragment.GetStartOrEndPatternRange(segments, first, last, true, decoder.mBarcodeFormat, 4);
    std::vector<int> starts, extra;
    if (!fragment.FindStartOrEnd(info, KJQIFragmentDecoder::RangeLow(range), KJQIFragmentDecoder::RangeHigh(range),
                                 starts, extra, true, false))
        return out;
    for (int start : starts) {
        ContinousOnedUnit digits;
        const int from = decoder.mUnitPool[static_cast<size_t>(start)].endIdx + 1;
        if (!fragment.DecodeFragment(info, false, from, last, digits, 1, -1, true))
            continue;
        std::vector<int> units = {start};
        units.insert(units.end(), digits.units.begin(), digits.units.end());
        EanUpcOutcome tried;
        tried.lastRun = decoder.mUnitPool[static_cast<size_t>(digits.units.back())].endIdx;
        if (AssembleUnits(fragment, decoder, units, tried) && tried.judged)
            return tried;
    }
    return out;
}

}  // namespace onedtest
