// Decoding and judging one line given as segments: a deblurred or directly
// probed scan line, read once with one format, no row extension.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "oned/SpareUnitList.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// Reads or judges one scan line in one format. PrepareLine sets up the decoder and adds the line's
// row to its probe rows, LineCandidates finds pairs of start and stop units, and
// SingleLine::Assemble decodes what lies between a pair until one closes the gap. DecodeSingleLine
// then turns the units into text and a result, while JugdeSingleLine stops at the yes or no. The
// steps share the decoder's unit pool, pattern tables and result list, so the row must be prepared
// first and UseCandidate must run before each Assemble.
constexpr std::uint64_t kGuardPairFormats = BF_EAN_13 | BF_UPC_E;
constexpr std::uint64_t kHalvedFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr std::uint64_t kEanUpcFormats = kHalvedFormats | BF_UPC_E;
constexpr std::uint64_t kTextBytesFormats = BF_CODABAR | BF_ITF | BF_INDUSTRIAL_25 | BF_GS1_DATABAR;
constexpr std::uint64_t kUnscaledFormats = kEanUpcFormats | BF_CODE_128;
constexpr std::uint64_t kGuardCharacterFormats = BF_CODE_39 | BF_CODE_39_EXTENDED | BF_CODE_93 | BF_CODABAR;
constexpr int kMiddleGuardScore = 1000;
constexpr int kMiddleGuardCharIdx = 1000;

// Characters of one decoded run: a half for the EAN/UPC formats, else all.
int HalfLength(std::uint64_t f)
{
    // The format is compared whole, so a mask of two formats, such as EAN-13 with UPC-A, gives -1
    // and not 6.
    if (f == BF_EAN_8)
        return 4;
    if (f == BF_EAN_13 || f == BF_UPC_A || f == BF_UPC_E)
        return 6;
    return -1;
}

// How one line is read: the decode builds a result, the judgement only asks
// whether the units close up.
struct LineRead {
    // Held by pointer, so the bars must outlive the read; both callers point it at a vector that
    // does, empty when there are no deblurred bars.
    const std::vector<DeblurResultBar>* bars;
    bool reversed;
    bool deblurMatching;
    int deblurLevel;
    bool judging;
};

// Keeps references to the decoder, the row and the LineRead, so all three must outlive it. Because
// the row is not copied, one object serves every candidate pair: Assemble sees what UseCandidate
// has just changed.
class SingleLine {
public:
    SingleLine(KJQOnedDecoderBase& decoder, KJQOnedRowDecoder& row, const LineRead& read)
        : d_(decoder), row_(row), read_(read)
    {
    }

    // Decodes the characters between the row's start and stop units and sets
    // the result list; false when they do not close the gap.
    bool Assemble(int startUnit, int stopUnit, oneDIntermediateResultInfo& info);

private:
    // Decoding takes new units from the pool, which may grow, so a reference from here should not
    // be held across DecodeRun or MatchMiddleGuard.
    OnedUnit& Unit(int index) { return d_.mUnitPool[static_cast<size_t>(index)]; }
    void FillFormatInfo(PatternFormatInfo& pf) const;
    bool DecodeRun(int from, int to, int direction, int limit, bool second, PatternFormatInfo& pf,
                   ContinousOnedUnit& run);
    // The five segments at first as the middle guard; the new unit's pool index or -1.
    int MatchMiddleGuard(int first, PatternFormatInfo& pf);

    KJQOnedDecoderBase& d_;
    KJQOnedRowDecoder& row_;
    const LineRead& read_;
};

void SingleLine::FillFormatInfo(PatternFormatInfo& pf) const
{
    pf.format = d_.mBarcodeFormat;
    pf.rowNo = row_.rowNo;
    pf.barsReversed = read_.reversed;
    // The module statistics are in pixels, the segments in their own unit.
    long long pixels = 0, normalised = 0;
    for (const SegmentInfo& s : row_.segments) {
        pixels += s.length;
        normalised += s.normalizedLength;
    }
    // Brings the pixel statistics to the segments' unit: 200 pixels normalised to 2000 give a
    // scale of 10, so a narrow bar of 3 pixels becomes 30. A row without pixels keeps a scale of
    // 1.
    const float scale = pixels > 0 ? static_cast<float>(normalised) / static_cast<float>(pixels) : 1.0f;
    const int narrow = static_cast<int>(row_.GetNarrowBarLength(2, -1, false) * scale);
    const int wide = static_cast<int>(row_.GetWideBarLength(2, -1, false) * scale);
    const bool withBars = !read_.judging && read_.bars != nullptr && !read_.bars->empty();
    // Lines of module counts carry one module as the deblur level.
    pf.narrowWidth = narrow > 0 && !withBars ? narrow : read_.deblurLevel;
    // A wide element falls back to three modules: at deblur level 10 the widths are 10 and 30. The
    // same fallback serves when the statistics give 0.
    pf.wideWidth = wide > 0 && !withBars ? wide : 3 * read_.deblurLevel;
    if (withBars) {
        pf.deblurred = true;
        pf.deblurLevel = read_.deblurLevel;
    } else if (read_.judging || d_.mFromVectorData) {
        const int amend = static_cast<int>(d_.StatisticBlackWhiteVarNormalized());
        pf.spaceCorrection = amend;
        pf.barCorrection = amend;
        if (read_.judging)
            pf.deblurLevel = read_.deblurLevel;
    }
}

bool SingleLine::DecodeRun(int from, int to, int direction, int limit, bool second, PatternFormatInfo& pf,
                           ContinousOnedUnit& run)
{
    DecodeFragmentInfo fi;
    fi.decoder = &d_;
    fi.segments = &row_.segments;
    fi.bars = read_.judging ? nullptr : read_.bars;
    fi.table = second ? &d_.mSecondPatternTable : &d_.mPatternTable;
    fi.formatInfo = &pf;
    d_.SetNonStandardBarcodeInfo(fi);
    // The run may already hold the first half and the guard, so its size before the call marks
    // where the new units begin. They get the row's number here, and growth past that mark is what
    // counts as success.
    const size_t before = run.units.size();
    d_.mFragmentDecoder->DecodeFragment(fi, read_.reversed, std::min(from, to), std::max(from, to), run, direction,
                                        limit, true);
    for (size_t k = before; k < run.units.size(); ++k)
        Unit(run.units[k]).rowNumber = row_.rowNo;
    return run.units.size() > before;
}

int SingleLine::MatchMiddleGuard(int first, PatternFormatInfo& pf)
{
    // There is no bounds test on the segments: Assemble has checked that the guard's fifth segment
    // lies before the last one of the gap.
    const std::vector<SegmentInfo>& segments = row_.segments;
    const bool vector = d_.mFromVectorData && !pf.deblurred;
    int widths[5];
    int barWidths[5] = {0, 0, 0, 0, 0};
    for (int e = 0; e < 5; ++e) {
        const SegmentInfo& s = segments[static_cast<size_t>(first + e)];
        widths[e] = s.normalizedLength;
        // Bars gain the correction and spaces lose it: with both corrections at 3, a bar of 20 is
        // matched as 23 and a space of 20 as 17.
        if (vector)
            widths[e] += s.color == 255 ? pf.barCorrection : -pf.spaceCorrection;
        if (pf.deblurred && read_.bars != nullptr) {
            const int nb = static_cast<int>(read_.bars->size());
            // The bars of a reversed line run against its segments, so the index is mirrored: of
            // 59 bars, segment 27 takes bar 31. An index outside the list leaves the width at 0.
            const int b = read_.reversed ? nb - 1 - (first + e) : first + e;
            if (b >= 0 && b < nb) {
                const DeblurResultBar& bar = (*read_.bars)[static_cast<size_t>(b)];
                barWidths[e] = static_cast<int>((bar.rightEdge - bar.leftEdge) * 10.0f);
            }
        }
    }
    DecodeFragmentInfo fi;
    fi.decoder = &d_;
    fi.segments = &row_.segments;
    fi.bars = read_.judging ? nullptr : read_.bars;
    fi.table = &d_.mPatternTable;
    fi.formatInfo = &pf;
    // Without a measured module the guard's own widths give it.
    const bool estimate = pf.estimateModule;
    // The format info is shared with the second half's decode, so the flag is changed for this one
    // match and put back before the outcome is looked at.
    pf.estimateModule = pf.moduleSize <= 0;
    OnedPattern guard;
    guard.refPattern = KJQIFragmentDecoder::getMIDDLE_PATTERN();
    guard.elementCount = 5;
    std::vector<OnedPattern> found;
    // The bar widths from the deblurred edges are used when the line has bars and the caller asked
    // for deblur matching; otherwise the segment widths alone decide.
    const bool matched = pf.deblurred && read_.deblurMatching
                             ? d_.mFragmentDecoder->DeblurPatternMatch(fi, widths, barWidths, 5, 0, &guard, found, 1,
                                                                       false)
                             : d_.mFragmentDecoder->PatternMatch(fi, widths, 5, 0, &guard, found, 1);
    pf.estimateModule = estimate;
    if (!matched || found.empty())
        return -1;
    int index = -1;
    // A pool unit is taken once the pattern has matched, so a failed guard uses none up. The match
    // is copied in first, and its character index and segment range are then overwritten with the
    // guard's own.
    OnedUnit* unit = d_.GetFirstFreeOnedUnit(index);
    unit->status = OUS_MIDDLE;
    unit->score = kMiddleGuardScore;
    unit->candidates[0] = found.front();
    unit->candidates[0].charIdx = kMiddleGuardCharIdx;
    unit->candidates[0].startIdx = first;
    unit->candidates[0].endIdx = first + 4;
    unit->startIdx = first;
    unit->endIdx = first + 4;
    unit->rowNumber = row_.rowNo;
    return index;
}

bool SingleLine::Assemble(int startUnit, int stopUnit, oneDIntermediateResultInfo& info)
{
    if (startUnit < 0 || stopUnit < 0)
        return false;
    const int n = static_cast<int>(row_.segments.size());
    // Copies, not references, since the decoding below may grow the pool.
    const OnedUnit start = Unit(startUnit);
    const OnedUnit stop = Unit(stopUnit);
    // The element range is reported even for a pair that the tests below refuse.
    info.startElement = static_cast<std::uint32_t>(start.startIdx);
    info.endElement = stop.endIdx;
    // Patterns far inside the line belong to something else.
    if (start.startIdx >= n / 4 || stop.endIdx < n - n / 4)
        return false;
    const int from = start.endIdx + 1;
    const int to = stop.startIdx - 1;
    if (from > to)
        return false;
    const int direction = 1;
    const VTRef<KJQOnedRowDecoder>& first = d_.mProbeRows.front();
    // The length comes from the first probe row, which exists because PrepareLine has added this
    // line's row.
    d_.mNormalizeLength = std::abs(first->startPt.x - first->endPt.x) + 1;

    PatternFormatInfo pf;
    FillFormatInfo(pf);
    const std::uint64_t f = d_.mBarcodeFormat;
    const int half = HalfLength(f);
    ContinousOnedUnit run;
    const SpareUnitList spare(run.units);
    DecodeRun(from, to, direction, half, false, pf, run);
    // For an EAN-13 line of 59 segments the start pattern takes 0 to 2 and six characters of four
    // elements take 3 to 26. The guard is then tried at 27 to 31, and the second half runs from 32
    // to 55.
    if ((f & kHalvedFormats) != 0 && (f & ~kHalvedFormats) == 0) {
        // A full half must end before the guard; anything else is no EAN/UPC line.
        if (static_cast<int>(run.units.size()) != half)
            return false;
        const int guardFrom = Unit(run.units.back()).endIdx + 1;
        if (guardFrom + 4 >= to)
            return false;
        const int guard = MatchMiddleGuard(guardFrom, pf);
        if (guard < 0)
            return false;
        run.units.push_back(guard);
        // The result needs no test here: if the second half decodes nothing, the guard stays last
        // in the run and its end misses the end of the gap below.
        DecodeRun(guardFrom + 5, to, direction, half, true, pf, run);
    }
    if (run.units.empty())
        return false;
    // The run must close the gap exactly.
    const int lo = std::min(Unit(run.units.front()).startIdx, Unit(run.units.back()).startIdx);
    const int hi = std::max(Unit(run.units.front()).endIdx, Unit(run.units.back()).endIdx);
    if (lo != from || hi != to)
        return false;
    // The list holds the start unit, the run in order and the stop unit. It stays set when the
    // completeness check refuses it, and UseCandidate clears it for the next pair.
    d_.mDecodeResultUnitIndexes.assign(1, startUnit);
    d_.mDecodeResultUnitIndexes.insert(d_.mDecodeResultUnitIndexes.end(), run.units.begin(), run.units.end());
    d_.mDecodeResultUnitIndexes.push_back(stopUnit);
    return d_.IsDecodeComplete();
}

// Fraction of the line before segment k (after it with end) in reading order.
float LinePosition(const std::vector<SegmentInfo>& segments, int k, bool end, long long total)
{
    long long before = 0;
    // Segments of 10, 30 and 60 put segment 1 between 0.1 and 0.4. An index past the last segment
    // counts the whole line, and a total of 0 gives 0.
    for (int i = 0; i < k + (end ? 1 : 0) && i < static_cast<int>(segments.size()); ++i)
        before += segments[static_cast<size_t>(i)].normalizedLength;
    return total > 0 ? static_cast<float>(before) / static_cast<float>(total) : 0.0f;
}

void SetGuardRange(const std::vector<SegmentInfo>& segments, const OnedUnit& unit, bool reversed, float* range)
{
    long long total = 0;
    for (const SegmentInfo& s : segments)
        total += s.normalizedLength;
    const float a = LinePosition(segments, unit.startIdx, false, total);
    const float b = LinePosition(segments, unit.endIdx, true, total);
    // Reversed lines report their guards where they lie on the line as given.
    range[0] = reversed ? 1.0f - b : a;
    range[1] = reversed ? 1.0f - a : b;
}

}  // namespace

// The candidate (start, stop) unit pairs of a line, kept by the thread: a
// line is read for every format tried on every deblurred line.
struct LineCandidateList {
    std::vector<std::pair<int, int>> pairs;
};

// The candidate pairs of a line whose row was just built, in pairs.
static void LineCandidates(KJQOnedDecoderBase& d, KJQOnedRowDecoder& row, const std::vector<DeblurResultBar>& bars,
                           bool reversed, int deblurLevel, std::vector<std::pair<int, int>>& pairs)
{
    // The list is lent by the thread and may still hold the pairs of an earlier line.
    pairs.clear();
    // True when the format holds EAN-13, UPC-E or both and nothing else; their search fills the
    // list itself. Other formats get exactly one pair, whose indexes may still be -1, and Assemble
    // refuses such a pair.
    if ((d.mBarcodeFormat & kGuardPairFormats) != 0 && (d.mBarcodeFormat & ~kGuardPairFormats) == 0) {
        row.SeekEanUpcStartEndPosition(d.mFragmentDecoder, pairs);
        return;
    }
    int out[2] = {-1, -1};
    row.SeekBarcodeStartEndPattern(true, true, out, d.mFragmentDecoder, d.mBarcodeFormat, false, false, bars,
                                   reversed, deblurLevel);
    pairs.emplace_back(out[0], out[1]);
}

// Prepares the decoder for one line and returns its row.
static VTRef<KJQOnedRowDecoder> PrepareLine(KJQOnedDecoderBase& d, std::vector<SegmentInfo>& segments, int rowNo,
                                            std::uint64_t format, oneDIntermediateResultInfo& info, bool deblurFree)
{
    // The format is set first because the candidate search, the format info and the result are all
    // taken from this member.
    d.mBarcodeFormat = format;
    d.CalQuietAreaFactor(~0ULL);
    // The empty row tells both callers to give up on the line.
    if (d.mFragmentDecoder == nullptr)
        return {};
    d.mFragmentDecoder->GetPatternTab(d.mPatternTable, false, false);
    if ((format & kHalvedFormats) != 0)
        d.mFragmentDecoder->GetPatternTab(d.mSecondPatternTable, true, false);
    VTRef<KJQOnedRowDecoder> row = d.CreateRowDecoderForDeblur(rowNo - 1, segments);
    row->rowNo = rowNo;
    // Assemble takes the normalised length from these rows and ShortReadShownByRows looks for its
    // evidence in them, so the row must be added before either runs.
    d.mProbeRows.push_back(row);
    // Pixel lines need their narrow and wide widths; lines of module counts
    // (deblurred) take them from the deblur level.
    if (d.mFromVectorData || deblurFree) {
        int status = 0;
        d.StatisticOnedModuleSize(true, &status, false, nullptr, true);
    }
    d.mFragmentDecoder->CalculateStartAndEndScore(row->segments, info, format);
    return row;
}

// Makes the pair the row's start and stop units; from the second candidate
// on the row and the result list start afresh.
static void UseCandidate(KJQOnedDecoderBase& d, KJQOnedRowDecoder& row, const std::pair<int, int>& pair, bool fresh)
{
    // The first pair uses the row as PrepareLine left it. Later pairs drop the previous result
    // list and give the row a single undecoded unit over its whole span, so nothing from the
    // refused pair is left in its unit set.
    if (fresh) {
        d.mDecodeResultUnitIndexes.clear();
        int index = -1;
        OnedUnit* whole = d.GetFirstFreeOnedUnit(index);
        whole->status = OUS_UNDECODED;
        whole->startIdx = row.firstSeg;
        whole->endIdx = row.lastSeg;
        row.unitSet.assign(1, index);
    }
    // Set for the first pair too: ReadRunsOfRow finds the read's elements through these two
    // indexes.
    row.startUnitIdx = pair.first;
    row.endUnitIdx = pair.second;
}

// Tries the pairs in order and returns the result of the first that assembles, yields a final text
// and passes the short read test. A failure at any of these moves on to the next pair, with text,
// widths and score declared anew. When no pair passes, the returned reference is empty.
VTRef<zxing::Result> KJQOnedDecoderBase::DecodeSingleLine(std::vector<SegmentInfo>& segments,
                                                          const std::vector<DeblurResultBar>& bars, bool reversed,
                                                          int rowNo, std::uint64_t format,
                                                          oneDIntermediateResultInfo& info, bool deblurMatching,
                                                          int deblurLevel)
{
    VTRef<KJQOnedRowDecoder> row = PrepareLine(*this, segments, rowNo, format, info, bars.empty());
    if (!row)
        return {};
    PerThreadLoan<LineCandidateList> loan;
    const std::vector<std::pair<int, int>>& pairs = loan.value.pairs;
    LineCandidates(*this, *row, bars, reversed, deblurLevel, loan.value.pairs);
    const LineRead read{&bars, reversed, deblurMatching, deblurLevel, false};
    SingleLine line(*this, *row, read);
    for (size_t c = 0; c < pairs.size(); ++c) {
        UseCandidate(*this, *row, pairs[c], c > 0);
        if (!line.Assemble(pairs[c].first, pairs[c].second, info))
            continue;

        std::string text, secondText;
        std::vector<int> widths;
        int score = 100;
        bool isComposite = false;
        ParseDecodeUnitsToChar(0, false);
        // Deblurred Code 128 lines also hand the row's segments to the final result; other lines
        // pass null.
        const bool deblurCode128 = mBarcodeFormat == BF_CODE_128 && !bars.empty();
        // Lines of module counts carry no pixels to look up on the grey image.
        if (!GetFinalResult(text, secondText, widths, bars, false, score, isComposite, deblurCode128,
                            deblurCode128 ? &row->segments : nullptr) ||
            !ShortReadShownByRows(text, widths, bars.empty()))
            continue;

        zxing::Result::Bytes rawBytes;
        GetRawBytes((mBarcodeFormat & kTextBytesFormats) != 0 ? text : secondText, rawBytes);
        // The reported format may part from mBarcodeFormat, which stays as it was for the tests
        // further down. Plain Code 39 read as extended is reported as extended; a mask of both is
        // reported as plain when decode settings exist and the reading was not extended, and as
        // extended otherwise.
        std::uint64_t reported = mBarcodeFormat;
        if (reported == BF_CODE_39 && mIsCode39Extended)
            reported = BF_CODE_39_EXTENDED;
        // The Code 39 row is named after the reading its text took.
        if (reported == (BF_CODE_39 | BF_CODE_39_EXTENDED))
            reported = mDecodeUnitSettings != nullptr && !mIsCode39Extended ? BF_CODE_39 : BF_CODE_39_EXTENDED;
        const int moduleSize = mCodeArea != nullptr ? MathUtils::round(mCodeArea->moduleSize) : 1;
        VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), {}, reported,
                                                      moduleSize, rowNo, 1, 0));
        result->setOneDRowNum(rowNo);
        // EAN/UPC and Code 128 keep their score; others are multiplied by the decoder's factor and
        // cut to a whole number, so 90 at a factor of 0.75 becomes 67.
        if ((mBarcodeFormat & kUnscaledFormats) == 0)
            score = static_cast<int>(static_cast<float>(score) * mScoreFactor);
        result->setConfScore(score);
        result->setOneDReverse(reversed);
        result->setSamplingResult(GetBitMatrix(widths));
        result->setIsCompositeCode(isComposite);
        result->getOneDElementWidths() = widths;

        zxing::OneDResultDetails& details = result->getOneDDetails();
        const OnedUnit& first = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())];
        // Four units are a start, two characters and a stop; a shorter read leaves both fields
        // untouched. Formats whose guards are not characters report 0.
        if (mDecodeResultUnitIndexes.size() >= 4) {
            const bool guards = (reported & kGuardCharacterFormats) != 0;
            details.startCharacter = guards ? static_cast<std::uint8_t>(first.candidates[0].ch) : 0;
            details.stopCharacter = guards ? static_cast<std::uint8_t>(last.candidates[0].ch) : 0;
        }
        // These are segment indexes of the row as it was read; unlike the ranges below, they are
        // not mirrored for a reversed line.
        details.firstBarIndex = first.startIdx;
        details.lastBarIndex = last.endIdx;
        if ((mBarcodeFormat & kEanUpcFormats) != 0 && (mBarcodeFormat & ~kEanUpcFormats) == 0) {
            SetGuardRange(row->segments, first, reversed, details.startPatternRange);
            SetGuardRange(row->segments, last, reversed, details.endPatternRange);
            // The middle guard is found by its status, and without one in the list the middle
            // range is left alone.
            for (int index : mDecodeResultUnitIndexes)
                if (mUnitPool[static_cast<size_t>(index)].status == OUS_MIDDLE)
                    SetGuardRange(row->segments, mUnitPool[static_cast<size_t>(index)], reversed,
                                  details.middlePatternRange);
        }
        return result;
    }
    return {};
}

// Runs the same path as DecodeSingleLine without bars or reversal and answers whether some pair
// closes up, building no text or result. It still changes the decoder: the format, the tables, the
// added row and the result list remain set afterwards.
bool KJQOnedDecoderBase::JugdeSingleLine(std::vector<SegmentInfo>& segments, int rowNo, std::uint64_t format,
                                         bool deblurMatching, int deblurLevel)
{
    oneDIntermediateResultInfo info;
    VTRef<KJQOnedRowDecoder> row = PrepareLine(*this, segments, rowNo, format, info, true);
    if (!row)
        return false;
    // Static because the LineRead keeps a pointer to it; the empty list also sends the widths to
    // the row's own statistics.
    static const std::vector<DeblurResultBar> kNoBars;
    PerThreadLoan<LineCandidateList> loan;
    const std::vector<std::pair<int, int>>& pairs = loan.value.pairs;
    LineCandidates(*this, *row, kNoBars, false, deblurLevel, loan.value.pairs);
    const LineRead read{&kNoBars, false, deblurMatching, deblurLevel, true};
    SingleLine line(*this, *row, read);
    for (size_t c = 0; c < pairs.size(); ++c) {
        UseCandidate(*this, *row, pairs[c], c > 0);
        if (line.Assemble(pairs[c].first, pairs[c].second, info))
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
