// A row's pattern-format record and the character sweeps that fill its unit set.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KeptStretchStep.h"
#include "oned/OwnModuleScore.h"
#include "oned/PatternFormatInfo.h"
#include "oned/SpareUnitList.h"
#include "oned/UnitMatchFormat.h"

namespace veltrosan {
namespace kjq {

namespace {

// Everything the pattern-format widths of a row are worked out from.
void CaptureWidthsState(const KJQOnedDecoderBase& d, std::uint64_t format, FormatWidthsMemo::State& state)
{
    std::memcpy(state.quarters, d.mQuarterModuleSizes, sizeof(state.quarters));
    state.moduleStatus = d.mModuleSizeStatus;
    state.normalizeLength = d.mNormalizeLength;
    std::memcpy(state.amend, d.mBarSpaceAmend, sizeof(state.amend));
    state.amendNormalized[0] = d.mBarSpaceAmendNormalized[0];
    state.amendNormalized[1] = d.mBarSpaceAmendNormalized[1];
    state.decoderFormat = d.mBarcodeFormat;
    state.format = format;
}

// True when the n bytes at a and b are the same, n a multiple of 16 and a
// 16-byte aligned: the quarters are compared inline, a call to memcmp cost
// more than the test.
bool SameBlocks(const void* a, const void* b, std::size_t n)
{
#if defined(__SSE2__)
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    __m128i same = _mm_set1_epi8(-1);
    for (std::size_t k = 0; k < n; k += 16)
        same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(pa + k)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + k))));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(a, b, n) == 0;
#endif
}

// True when the decoder's statistics are those of the state, read in place;
// in line, as the kept case's record is.
[[gnu::always_inline]] inline bool SameWidthsState(const KJQOnedDecoderBase& d, std::uint64_t format,
                                                   const FormatWidthsMemo::State& state)
{
    static_assert(sizeof(state.quarters) % 16 == 0, "the quarters are compared 16 bytes at a time");
    return state.format == format && state.decoderFormat == d.mBarcodeFormat &&
           state.normalizeLength == d.mNormalizeLength && state.moduleStatus == d.mModuleSizeStatus &&
           state.amendNormalized[0] == d.mBarSpaceAmendNormalized[0] &&
           state.amendNormalized[1] == d.mBarSpaceAmendNormalized[1] &&
           std::memcmp(state.amend, d.mBarSpaceAmend, sizeof(state.amend)) == 0 &&
           SameBlocks(state.quarters, d.mQuarterModuleSizes, sizeof(state.quarters));
}

// The widths of the row's pattern-format record worked out from the
// statistics, kept in the memo when they stay; out of line, as most records
// find them kept.
[[gnu::noinline]] void FreshPatternWidths(const KJQOnedRowDecoder& row, std::uint64_t f, float* averModule,
                                          FormatWidthsMemo::Widths& fresh)
{
    KJQOnedDecoderBase* decoder = row.decoder;
    FormatWidthsMemo& memo = decoder->mFormatWidthsMemo;
    // The lookups below change no quarter: the average is that of the
    // statistics as they are now.
    if (averModule != nullptr)
        *averModule = decoder->GetAverModuleSize(2, -1);
    fresh.narrow = row.GetNarrowBarLength(2, -1, false);
    fresh.wide = row.GetWideBarLength(2, -1, false);
    fresh.moduleSize = static_cast<int>(decoder->GetPatternMatchModuleSize(true, -1, -1));
    const int* amend = static_cast<const int*>(decoder->GetBlackWhiteAmendedVal(true));
    fresh.spaceCorrection = amend[0];
    fresh.barCorrection = amend[1];
    // The lookups above complete the statistics they read; from there on
    // they give these widths again and change nothing, except where the
    // module size still waits for a length taken from the image.
    if (decoder->mNormalizeLength >= 1) {
        FormatWidthsMemo::State state;
        CaptureWidthsState(*decoder, f, state);
        memo.Keep(state, fresh);
    }
}

// The widths when the memo holds other statistics, or holds these without
// the average asked for yet.
[[gnu::noinline]] const FormatWidthsMemo::Widths& WidthsOffMemo(const KJQOnedRowDecoder& row, std::uint64_t f,
                                                                float* averModule, FormatWidthsMemo::Widths& fresh)
{
    KJQOnedDecoderBase* decoder = row.decoder;
    FormatWidthsMemo& memo = decoder->mFormatWidthsMemo;
    if (!memo.valid || !SameWidthsState(*decoder, f, memo.kept)) {
        FreshPatternWidths(row, f, averModule, fresh);
        return fresh;
    }
    // The average is fixed by the state too: taken when a search first
    // asks for it under the state.
    if (!memo.averModuleKnown) {
        memo.averModule = decoder->GetAverModuleSize(2, -1);
        memo.averModuleKnown = true;
    }
    *averModule = memo.averModule;
    return memo.widths;
}

// The pattern-format record of a row's searches. In line for the searches
// of this file, which ask for most of the records.
[[gnu::always_inline]] inline void FillFormatInfo(const KJQOnedRowDecoder& row, PatternFormatInfo& info,
                                                  std::uint64_t f, float* averModule)
{
    const KJQOnedDecoderBase* decoder = row.decoder;
    info.format = f;
    const FormatWidthsMemo& memo = decoder->mFormatWidthsMemo;
    FormatWidthsMemo::Widths fresh;
    const FormatWidthsMemo::Widths* w = &memo.widths;
    // Only a kept state with its average taken stays in line: the rest is
    // rare, and inline it would keep this from being inlined itself.
    if (memo.valid && (averModule == nullptr || memo.averModuleKnown) && SameWidthsState(*decoder, f, memo.kept)) {
        if (averModule != nullptr)
            *averModule = memo.averModule;
    } else {
        w = &WidthsOffMemo(row, f, averModule, fresh);
    }
    // Scaled to the row as the row's own normalised widths are; -1 stays
    // for a width no quarter measured.
    const float span = static_cast<float>(std::abs(row.startPt.x - row.endPt.x) + 1);
    const auto scaled = [span](float width) { return width < 0.0f ? width : width / span * 10000.0f; };
    info.narrowWidth = static_cast<int>(scaled(w->narrow));
    info.wideWidth = static_cast<int>(scaled(w->wide));
    info.moduleSize = w->moduleSize;
    info.spaceCorrection = w->spaceCorrection;
    info.barCorrection = w->barCorrection;
}

constexpr std::uint64_t kDataBarFormats = 0x3F800ULL;

bool IsEanWithGuard(std::uint64_t f)
{
    return f == BF_EAN_13 || f == BF_UPC_A || f == BF_EAN_8;
}

bool IsEanUpc(std::uint64_t f)
{
    return IsEanWithGuard(f) || f == BF_UPC_E;
}

// Characters a half holds; -1 for no limit.
int CharactersPerHalf(std::uint64_t f)
{
    if (f == BF_EAN_13 || f == BF_UPC_A || f == BF_UPC_E)
        return 6;
    if (f == BF_EAN_8)
        return 4;
    return -1;
}

// Segments from the start guard's first to the stop guard's last, less one.
int WholeSymbolSpan(std::uint64_t f)
{
    return f == BF_EAN_13 ? 58 : f == BF_EAN_8 ? 42 : -1;
}

// Pixels one character spans, in modules; 0 when the format has no fixed width.
int CharacterModules(std::uint64_t f)
{
    if (IsEanUpc(f))
        return 7;
    if (f == BF_ITF || f == BF_CODE_93)
        return 9;
    if (f == BF_CODE_128)
        return 11;
    if (f == BF_INDUSTRIAL_25)
        return 14;
    if (f == BF_CODE_39)
        return 15;
    return 0;
}

}  // namespace

void KJQOnedRowDecoder::FillPatternFormatInfo(PatternFormatInfo& info, std::uint64_t f, float* averModule) const
{
    FillFormatInfo(*this, info, f, averModule);
}

void KJQOnedRowDecoder::CompleteFormatStatistics() const
{
    // A fresh record completes the normalising length, then the amendments.
    // A kept one completes nothing, and neither do these on it: the memo
    // keeps only with the length known, and the amendments work out again
    // to what the kept state holds.
    if (decoder->mNormalizeLength < 1)
        decoder->GetPatternMatchModuleSize(true, -1, -1);
    decoder->GetBlackWhiteAmendedVal(true);
}

bool KJQOnedRowDecoder::DecodeStretch(int from, int to, int direction, int limit, bool rightTable, bool repeat,
                                      ContinousOnedUnit& run, PatternTable* table)
{
    KJQIFragmentDecoder* fragment = decoder->mFragmentDecoder;
    if (fragment == nullptr || from > to)
        return false;
    PatternFormatInfo formatInfo;
    float averModule = 0.0f;
    FillFormatInfo(*this, formatInfo, format, &averModule);
    DecodeFragmentInfo info;
    info.decoder = decoder;
    info.segments = &segments;
    info.formatInfo = &formatInfo;
    info.averModuleKnown = true;
    info.averModule = averModule;
    info.table = table != nullptr ? table : decoder->GetCurrentPatternTable(rightTable, 0, -1);
    // Within a step the thread's match lists are known already.
    if (decoder->mStepObjects != nullptr)
        info.matchLists = decoder->mStepObjects->matchLists;
    const size_t before = run.units.size();
    KeptStretchStep* kept = KeptStretchStep::For(info, direction, repeat, fragment);
    if (kept != nullptr && kept->Holds(info, from, to, direction, run.positionCode, fragment, averModule)) {
        for (int k = 0; k < kept->unitCount; ++k)
            run.units.push_back(decoder->AddOnedUnit(kept->units[k]));
    } else if (kept == nullptr) {
        // Most stretches keep nothing: no copies of what they read are made.
        decoder->SetNonStandardBarcodeInfo(info);
        fragment->DecodeFragment(info, false, from, to, run, direction, limit, repeat);
    } else {
        // The stretch reworks its record; what it read is kept as it was.
        const PatternFormatInfo readFormat = formatInfo;
        const PatternTable readTable = *info.table;
        decoder->SetNonStandardBarcodeInfo(info);
        fragment->DecodeFragment(info, false, from, to, run, direction, limit, repeat);
        kept->Keep(info, readFormat, readTable, from, to, direction, fragment, averModule, run, before);
    }
    for (size_t k = before; k < run.units.size(); ++k)
        Unit(run.units[k]).rowNumber = rowNo;
    return run.units.size() > before;
}

int KJQOnedRowDecoder::MatchUnitAgainstPattern(const OnedUnit& unit, int patternIndex, bool rightTable,
                                               UnitMatchFormat* kept)
{
    // A record made only when none is kept: the kept one is the common case.
    if (kept == nullptr) {
        UnitMatchFormat fresh;
        return MatchUnitAgainstPattern(unit, patternIndex, rightTable, &fresh);
    }
    UnitMatchWidths read;
    return ReadUnitMatchWidths(unit, rightTable, *kept, read) ? MatchReadWidths(unit, read, patternIndex, *kept) : 0;
}

bool KJQOnedRowDecoder::ReadUnitMatchWidths(const OnedUnit& unit, bool rightTable, UnitMatchFormat& kept,
                                            UnitMatchWidths& read)
{
    PatternTable* table = decoder->GetCurrentPatternTable(rightTable, 0, -1);
    const int count = unit.endIdx - unit.startIdx + 1;
    if (decoder->mFragmentDecoder == nullptr || table == nullptr || unit.startIdx < 0 ||
        unit.endIdx >= static_cast<int>(segments.size()) || count != table->elementCount ||
        count > OnedPattern::kMaxElements)
        return false;
    if (!kept.filled) {
        FillFormatInfo(*this, kept.info, format, &kept.averModule);
        kept.filled = true;
    }
    // The widths as the character search measures them: they read the
    // row's amendments alone, which the edits of the record below leave.
    const PatternFormatInfo& rowInfo = kept.info;
    const float averModule = kept.averModule;
    int sum = 0;
    for (int k = 0; k < count; ++k) {
        const int w = KJQIFragmentDecoder::MatchedWidth(segments[static_cast<size_t>(unit.startIdx + k)], rowInfo,
                                                        averModule);
        if (w <= 0)
            return false;
        read.widths[k] = w;
        sum += w;
    }
    read.table = table;
    read.count = count;
    read.sum = sum;
    return true;
}

int KJQOnedRowDecoder::MatchReadWidths(const OnedUnit& unit, const UnitMatchWidths& read, int patternIndex,
                                       const UnitMatchFormat& kept)
{
    const PatternFormatInfo& rowInfo = kept.info;
    const PatternTable& table = *read.table;
    // Most characters other rows read fail these widths on some element.
    if (DigitMissesPattern(rowInfo, table, read.widths, patternIndex, read.sum))
        return 0;
    PatternFormatInfo formatInfo = rowInfo;
    if (format == BF_CODE_128)
        formatInfo.moduleSize = 0;
    const SegmentInfo& first = segments[static_cast<size_t>(unit.startIdx)];
    if ((format & kTwoWidthFormats) &&
        (first.length == 0 || !KJQIFragmentDecoder::PrepareTwoWidthScoring(formatInfo, first)))
        return 0;
    DecodeFragmentInfo info;
    info.decoder = decoder;
    info.segments = &segments;
    info.formatInfo = &formatInfo;
    info.table = read.table;
    // The score may work on the widths it is given: the read ones serve the
    // unit's other matches.
    int widths[OnedPattern::kMaxElements];
    std::copy(read.widths, read.widths + read.count, widths);
    // The score reads the decoder, the format info and the table alone: the
    // non-standard guard patterns, which only guard searches read, are left out.
    return decoder->mFragmentDecoder->GetPatternMatchScore(info, widths, patternIndex);
}

void KJQOnedRowDecoder::PlaceAll(const ContinousOnedUnit& run)
{
    for (int index : run.units)
        InsertOnedUnitToCurDecodeUnitSet(decoder, index, 0);
}

int KJQOnedRowDecoder::SeekContinousUnits(SeekUnitStartPt& pt, bool insert)
{
    if ((format & kDataBarFormats) != 0 || decoder->mIgnoreStartStop)
        return 0;
    const int uIdx = pt.frontierUnit;
    if (uIdx < 0 || uIdx >= static_cast<int>(decoder->mUnitPool.size()))
        return 0;
    // Its range and status, read before the stretch below may grow the pool.
    const OnedUnit& frontier = Unit(uIdx);
    const struct {
        int startIdx, endIdx, status;
    } u = {frontier.startIdx, frontier.endIdx, frontier.status};
    const bool forwards = pt.direction == 1;
    const int direction = forwards ? 1 : -1;
    const int from = forwards ? u.endIdx + 1 : u.startIdx - 1;
    if (forwards ? from > lastSeg : from < firstSeg)
        return 0;

    int decoded = -1;
    if (insert) {
        const int pos = UnitPos(uIdx);
        if (pos < 0)
            return 0;
        decoded = pos;
        if (pos > 0 && Unit(unitSet[static_cast<size_t>(pos - 1)]).status == OUS_UNDECODED && pt.work2 >= 0)
            decoded = pt.work2;
        const int next = pos + direction;
        if (next < 0 || next >= static_cast<int>(unitSet.size()))
            return 0;
        const OnedUnit& gap = Unit(unitSet[static_cast<size_t>(next)]);
        if (gap.status != OUS_UNDECODED)
            return 0;
        if (forwards ? (gap.startIdx < from || gap.endIdx > lastSeg) : (gap.endIdx > from || gap.startIdx < firstSeg))
            return 0;
    }

    int to = forwards ? lastSeg : firstSeg;
    if (pt.work1 >= 0) {
        for (int k = from; forwards ? k <= lastSeg : k >= firstSeg; k += direction) {
            const auto& s = segments[static_cast<size_t>(k)];
            if (s.normalizedStart <= pt.work1 && pt.work1 < s.normalizedStart + s.normalizedLength) {
                to = k - direction;
                break;
            }
        }
        if (forwards ? to < from : to > from)
            return 0;
    }

    const bool eanGuarded = IsEanWithGuard(format);
    const bool isCharacter = (u.status & OUS_CHARACTER) != 0;
    bool rightTable = false;
    if (eanGuarded) {
        const bool guardKnown = middleGuardUnitIdx >= 0 && u.endIdx >= Unit(middleGuardUnitIdx).endIdx;
        rightTable = true;
        if (!guardKnown && u.status != OUS_STOP && !(isCharacter && forwards) && !(u.status == OUS_MIDDLE && forwards))
            rightTable = decoded > 7;
    }

    const int perHalf = CharactersPerHalf(format);
    int limit = perHalf;
    if (IsEanUpc(format) && isCharacter) {
        if (format != BF_UPC_E && segments[static_cast<size_t>(u.endIdx)].normalizedStart >= 5000)
            limit = 2 * perHalf + 1;
        if (decoded > 0)
            limit -= decoded;
    }
    if (perHalf > 0 && limit < 1)
        return 0;

    ContinousOnedUnit run;
    const SpareUnitList spare(run.units);
    DecodeStretch(std::min(from, to), std::max(from, to), direction, limit, rightTable, true, run);
    if (insert)
        PlaceAll(run);
    int n = static_cast<int>(run.units.size());

    if (eanGuarded && perHalf > 0 && n == limit) {
        const int centre = (firstSeg + lastSeg) / 2;
        const bool guardUnknown = middleGuardUnitIdx < 0;
        const bool afterLeft = (u.endIdx < centre && guardUnknown) || u.status == OUS_START;
        const bool afterRight = (u.startIdx > centre && guardUnknown) || u.status == OUS_STOP;
        bool haveGuard = !guardUnknown;
        const OnedUnit& lastDecoded = Unit(run.units.back());
        if (afterLeft && guardUnknown) {
            const int a = lastDecoded.endIdx + 1;
            haveGuard = FindMiddleGuardPattern(nullptr, a, std::min(a + 5, lastSeg));
        } else if (afterRight && guardUnknown) {
            const int b = lastDecoded.startIdx - 1;
            haveGuard = FindMiddleGuardPattern(nullptr, std::max(b - 4, firstSeg), b);
        }
        if (haveGuard && (afterLeft || afterRight)) {
            const OnedUnit& guard = Unit(middleGuardUnitIdx);
            const int rangeLo = std::min(from, to), rangeHi = std::max(from, to);
            int lo = 0, hi = -1;
            if (afterLeft) {
                lo = guard.endIdx + 1;
                hi = endUnitIdx >= 0 ? Unit(endUnitIdx).startIdx - 1 : lastSeg;
            } else {
                lo = startUnitIdx >= 0 ? Unit(startUnitIdx).endIdx + 1 : firstSeg;
                hi = guard.startIdx - 1;
            }
            lo = std::max(lo, rangeLo);
            hi = std::min(hi, rangeHi);
            if (lo <= hi) {
                ContinousOnedUnit other;
                const SpareUnitList otherSpare(other.units);
                DecodeStretch(lo, hi, direction, perHalf, afterLeft, true, other);
                if (insert)
                    PlaceAll(other);
                n += static_cast<int>(other.units.size());
            }
        }
    }

    const int span = WholeSymbolSpan(format);
    if (span > 0 && !forwards && startUnitIdx >= 0 && u.endIdx - Unit(startUnitIdx).startIdx != span)
        n = static_cast<int>(n * 0.5);
    return n;
}

bool KJQOnedRowDecoder::FindEqualIntervalOneDUnit(int from, int to, int, bool rightHalf)
{
    const KJQ_CodeArea* area = decoder->mCodeArea;
    const int modules = CharacterModules(format);
    if (area == nullptr || modules == 0 || from < 0 || to >= static_cast<int>(segments.size()) || from > to)
        return false;
    const int width = static_cast<int>(area->moduleSize) * modules;
    const auto& first = segments[static_cast<size_t>(from)];
    const auto& last = segments[static_cast<size_t>(to)];
    if (std::abs(last.startPixel.x - first.startPixel.x) + last.length < width)
        return false;
    int k = from;
    while (k < to && std::abs(segments[static_cast<size_t>(k)].startPixel.x - first.startPixel.x) +
                             segments[static_cast<size_t>(k)].length <
                         width)
        ++k;
    const int end = std::min(k + 3, to);
    const int begin = rightHalf ? from : from + 1;
    if (begin > end)
        return false;
    ContinousOnedUnit run;
    const SpareUnitList spare(run.units);
    if (!DecodeStretch(begin, end, 1, 1, rightHalf, false, run))
        return false;
    return InsertOnedUnitToCurDecodeUnitSet(decoder, run.units.front(), 0);
}

void KJQOnedRowDecoder::SeekOpenCriticalPt(int what)
{
    static const std::vector<DeblurResultBar> kNoBars;
    switch (what) {
    case 1:
        SeekBarcodeStartEndPattern(true, false, nullptr, decoder->mFragmentDecoder, format, true, false, kNoBars, false,
                                   10);
        break;
    case 2:
        SeekBarcodeStartEndPattern(false, true, nullptr, decoder->mFragmentDecoder, format, true, false, kNoBars, false,
                                   10);
        break;
    case 3:
        FindMiddleGuardPattern(nullptr, -1, -1);
        break;
    case 4: {
        const bool eanGuarded = IsEanWithGuard(format);
        for (size_t k = 0; k < unitSet.size(); ++k) {
            const OnedUnit& gap = Unit(unitSet[k]);
            if (gap.status != OUS_UNDECODED)
                continue;
            // Read before the search, which may grow the pool.
            const int from = gap.startIdx, to = gap.endIdx;
            const bool right = eanGuarded && middleGuardUnitIdx >= 0 && from > Unit(middleGuardUnitIdx).endIdx;
            FindEqualIntervalOneDUnit(from, to, static_cast<int>(k), right);
        }
        break;
    }
    default:
        break;
    }
}

int KJQOnedRowDecoder::GetMiddleGuardUnitIdx() const
{
    for (size_t k = 0; k < unitSet.size(); ++k)
        if (Unit(unitSet[k]).status == OUS_MIDDLE)
            return static_cast<int>(k);
    return -1;
}

int KJQOnedRowDecoder::GetOnedUnitNormalizedLen(const OnedUnit& unit) const
{
    int sum = 0;
    for (int i = std::max(unit.startIdx, 0); i <= unit.endIdx && i < static_cast<int>(segments.size()); ++i)
        sum += segments[static_cast<size_t>(i)].normalizedLength;
    return sum;
}

void KJQOnedRowDecoder::DecodeRow(std::uint64_t f)
{
    if (f != 0)
        format = f;
    SeekCriticalPt(3);
    SeekCriticalPt(4);
}

}  // namespace kjq
}  // namespace veltrosan
