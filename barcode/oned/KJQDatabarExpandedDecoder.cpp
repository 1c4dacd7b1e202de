// GS1 DataBar Expanded over many rows: finders as start and stop, the
// characters beyond them, and the finder values from the finder sequences.
#include "oned/KJQDatabarExpandedDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "api/KJQ_CodeArea.h"
#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Decodes DataBar Expanded, whose result list runs character, finder, character and repeats. Over
// many rows, ExtendOutside adds rows and seeks the characters beyond the outer finders, which
// CalOutsideUnitSegments reads from a row and ExtendSingleRowOutside keeps in the row's
// triedMarkers. CompleteDecodeResult then sets the finder values, and needs decoded ends and
// characters to do so. DecodeSingleLine instead walks one line from finder to finder. Both ways
// share mUnitPool and the list of indexes into it, mDecodeResultUnitIndexes.
constexpr int kCharacterElements = 8;
constexpr int kFinderElements = 5;
// Score of a finder no row read, filled in from the finder sequence.
constexpr int kFilledFinderScore = 60;
// Position codes of the fragment decoder's units.
constexpr int kRightCharacter = 1;
// Left and right are the character's side of its finder. The finder itself has position code 0,
// written as a plain number in DecodeSingleLine.
constexpr int kLeftCharacter = 2;

}  // namespace

KJQDatabarExpandedDecoder::KJQDatabarExpandedDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                                     const CImageParameters* params)
    : KJQOnedDecoder(contour, area, params)
{
    // Set after the base constructor, so these bounds replace whatever it chose. The other
    // constructor repeats them, and a change belongs in both.
    mStartPatternBound = 300;
    mEndPatternBound = 9700;
}

KJQDatabarExpandedDecoder::KJQDatabarExpandedDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoder(contour, params)
{
    mStartPatternBound = 300;
    mEndPatternBound = 9700;
}

// Gives null unless both of the row's finder indexes are valid, even when only one finder is asked
// for, so a row with one finder is not extended. The pointer leads into mUnitPool and is best not
// kept while units are being added.
const OnedUnit* KJQDatabarExpandedDecoder::RowFinder(const KJQOnedRowDecoder& row, bool end) const
{
    const int pool = static_cast<int>(mUnitPool.size());
    if (row.startUnitIdx < 0 || row.startUnitIdx >= pool || row.endUnitIdx < 0 || row.endUnitIdx >= pool)
        return nullptr;
    return &mUnitPool[static_cast<size_t>(end ? row.endUnitIdx : row.startUnitIdx)];
}

// Makes the row's units cover from to to by adding an undecoded gap at either end where they fall
// short. With units on 12 to 40, asking for 4 to 11 adds a gap 4 to 11 in front, and asking for 41
// to 48 adds one behind. A range already covered adds nothing, and a row without units is left
// alone.
void KJQDatabarExpandedDecoder::WidenRowUnits(KJQOnedRowDecoder& row, int from, int to)
{
    const auto gap = [this](int first, int last) {
        int index = -1;
        OnedUnit* unit = GetFirstFreeOnedUnit(index);
        unit->status = OUS_UNDECODED;
        unit->startIdx = first;
        unit->endIdx = last;
        return index;
    };
    if (row.unitSet.empty())
        return;
    const int front = mUnitPool[static_cast<size_t>(row.unitSet.front())].startIdx;
    if (from < front) {
        row.unitSet.insert(row.unitSet.begin(), gap(from, front - 1));
        row.firstSeg = std::min(row.firstSeg, from);
    }
    const int back = mUnitPool[static_cast<size_t>(row.unitSet.back())].endIdx;
    if (to > back) {
        row.unitSet.push_back(gap(back + 1, to));
        row.lastSeg = std::max(row.lastSeg, to);
    }
}

std::array<int, 2> KJQDatabarExpandedDecoder::DealStartAndEnd(int which)
{
    return KJQOnedDecoder::DealStartAndEnd(which);
}

// Reports success whatever FindDatabarBound makes of the corners.
bool KJQDatabarExpandedDecoder::FindBarcodeBound(VTPoint_<int>* corners, int, bool reversed, bool)
{
    FindDatabarBound(corners, reversed);
    return true;
}

bool KJQDatabarExpandedDecoder::GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows,
                                                     int mode)
{
    return ListRowsWithFinders(startRows, stopRows, mode);
}

// Only the entries between the first and the last must be decoded, so a list with undecoded ends
// still passes, as does any list of exactly two.
bool KJQDatabarExpandedDecoder::IsDecodeComplete()
{
    const size_t n = mDecodeResultUnitIndexes.size();
    if (n < 2)
        return false;
    for (size_t k = 1; k + 1 < n; ++k)
        if (mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])].status == OUS_UNDECODED)
            return false;
    return true;
}

// Sets the finder values from the sequence that belongs to the number of characters. All checks
// come before the first change, so a list that fails one stays exactly as it was.
void KJQDatabarExpandedDecoder::CompleteDecodeResult()
{
    const size_t n = mDecodeResultUnitIndexes.size();
    if (n < 4)
        return;
    const auto unit = [this](size_t k) -> OnedUnit& {
        return mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])];
    };
    for (size_t k : {size_t{0}, size_t{1}, n - 2, n - 1})
        if (unit(k).status == OUS_UNDECODED)
            return;
    // The list must open with a character and then a finder. Without the leading character, every
    // k % 3 test below would pick the wrong units.
    if (unit(0).candidates[0].elementCount != kCharacterElements ||
        unit(1).candidates[0].elementCount != kFinderElements)
        return;
    int characters = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k % 3 == 1)
            continue;
        // An undecoded character ends the attempt, as nothing can supply its value, whereas an
        // undecoded finder is skipped above and filled in below.
        if (unit(k).status == OUS_UNDECODED)
            return;
        ++characters;
    }
    if (characters < 4 || characters > 22)
        return;
    // An odd count shares the row of the next even one: 4 gives row 0, 5 and 6 give row 1, and 22
    // gives row 9.
    const int* sequence = FINDER_PATTERN_SEQUNECE[(characters + characters % 2 - 4) / 2];
    // Finders stand at 1, 4, 7 and so on, one for every two characters, so the largest count, 22,
    // has 11 of them.
    for (size_t k = 1, f = 0; k < n && f < 11; k += 3, ++f) {
        OnedUnit& finder = unit(k);
        if (finder.status == OUS_UNDECODED) {
            finder.status = OUS_CHARACTER;
            finder.score = kFilledFinderScore;
            OnedPattern filled;
            filled.score = kFilledFinderScore;
            filled.matchScore = kFilledFinderScore;
            finder.candidates[0] = filled;
        }
        // Overwrites the value of finders that were read as well: the sequence outranks a single
        // finder's reading.
        finder.candidates[0].value = sequence[f];
    }
}

// Works on copies of the seeks, set to look outward from the start finder as number 1 and from the
// end finder as number 2. The results are tracked in entries 0 and 3 of mOutsideExtendUnits.
void KJQDatabarExpandedDecoder::ExtendOutside(SeekUnitStartPt& from, SeekUnitStartPt& to, bool)
{
    SeekUnitStartPt a = from, b = to, e;
    a.direction = 0;
    a.number = 1;
    b.direction = 1;
    b.number = 2;
    mSeekPts[0] = a;
    mSeekPts[3] = b;
    ExtendDatabarUnit(a, b);
    // The base class's test is named on purpose: this class's own override accepts undecoded ends
    // and could stop the loop before the outer characters are sought.
    while (!KJQOnedDecoderBase::IsDecodeComplete()) {
        if (GiveUpDecode())
            return;
        // With no rows left, low-scoring units get one last attempt, and the undecoded ends are
        // still trimmed after the loop.
        if (!AddOneMoreRow(false)) {
            NeedToExtendLowScoreUnit();
            break;
        }
        if (!AlignNewAddRow(false, false, false))
            continue;
        // The left side comes first, together with the right one if that is open too. While the
        // left stays open the loop moves to another row; once it is filled, the right side is
        // sought alone.
        if (mOutsideExtendUnits[0] < 0) {
            ExtendDatabarUnit(a, mOutsideExtendUnits[3] < 0 ? b : e);
            if (mOutsideExtendUnits[0] < 0)
                continue;
        }
        if (mOutsideExtendUnits[3] < 0)
            ExtendDatabarUnit(e, b);
    }
    if (GiveUpDecode())
        return;
    if (mDecodeResultUnitIndexes.size() < 2)
        return;
    if (mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.front())].status == OUS_UNDECODED)
        mDecodeResultUnitIndexes.erase(mDecodeResultUnitIndexes.begin());
    // The size is tested again because removing the front entry may have left only one. At most
    // one undecoded entry goes from each end.
    if (mDecodeResultUnitIndexes.size() >= 2 &&
        mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())].status == OUS_UNDECODED)
        mDecodeResultUnitIndexes.pop_back();
}

// Needs room for two answers in out, one for each seek. A seek without a frontier leaves its entry
// unwritten, so the caller must preset both.
bool KJQDatabarExpandedDecoder::ExtendSingleRowOutside(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a,
                                                       SeekUnitStartPt& b, int* out)
{
    if (!row)
        return false;
    bool any = false;
    SeekUnitStartPt* seeks[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        SeekUnitStartPt& seek = *seeks[k];
        if (seek.frontierUnit < 0 || seek.number < 0 || seek.number > 3)
            continue;
        int& marker = row->triedMarkers[seek.number];
        int answer = marker >= 0 ? marker : -1;
        // Only a success is stored. After a failure the marker is still -2, and the next call
        // tries the row again.
        if (marker == -2 && CalOutsideUnitSegments(seek, row, kCharacterElements, &answer))
            marker = answer;
        out[k] = answer;
        any = any || answer >= 0;
    }
    return any;
}

// Reads the character on the outer side of one of the row's finders and enters it in the row's
// units. The output is -1 on every failure, and the unit's index is written only after the
// insertion has succeeded.
bool KJQDatabarExpandedDecoder::CalOutsideUnitSegments(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row,
                                                       int count, int* out)
{
    *out = -1;
    const OnedUnit* finder = RowFinder(*row, seek.number != 1);
    if (finder == nullptr || mFragmentDecoder == nullptr)
        return false;
    const int lastSegment = static_cast<int>(row->segments.size()) - 1;
    int from = 0, to = 0;
    ContinousOnedUnit run;
    if (seek.direction == 1) {
        // A finder on 20 to 24 gives elements 25 to 32, and the row must also have element 33. On
        // the left the same finder gives 12 to 19, where a character may begin at element 0.
        from = finder->endIdx + 1;
        to = finder->endIdx + count;
        // A space must follow the character.
        if (to >= lastSegment)
            return false;
        run.positionCode = kRightCharacter;
    } else {
        from = finder->startIdx - count;
        to = finder->startIdx - 1;
        if (from < 0)
            return false;
        run.positionCode = kLeftCharacter;
    }
    // Character type 0 toward a side selects the table of the eight-element characters.
    PatternTable* table = GetCurrentPatternTable(false, 0, 1);
    if (!row->DecodeStretch(from, to, seek.direction == 1 ? 1 : -1, 1, false, false, run, table) ||
        run.units.empty())
        return false;
    // The row's units cover its finders and what lies between them; the
    // character beyond a finder first needs a gap there.
    const int unit = run.units.front();
    // If the insertion then fails, the gap stays in the row. A later try finds the range covered
    // and adds no second one.
    WidenRowUnits(*row, from, to);
    if (!row->InsertOnedUnitToCurDecodeUnitSet(this, unit, 0))
        return false;
    *out = unit;
    return true;
}

// The elements between the outer finders must split into units without a remainder, and the outer
// characters must decode wherever the line has room for them. Any failure returns an empty result.
VTRef<zxing::Result> KJQDatabarExpandedDecoder::DecodeSingleLine(std::vector<SegmentInfo>& segments,
                                                                 const std::vector<DeblurResultBar>& bars, bool,
                                                                 int rowNo, std::uint64_t format,
                                                                 oneDIntermediateResultInfo&, bool, int)
{
    mBarcodeFormat = format;
    CalQuietAreaFactor(~0ULL);
    if (mFragmentDecoder == nullptr || segments.empty())
        return {};
    mFragmentDecoder->GetPatternTab(mPatternTable, false, false);
    VTRef<KJQOnedRowDecoder> row = CreateRowDecoderForDeblur(rowNo, segments);
    row->SetRowNo(rowNo - 1);
    mProbeRows.push_back(row);
    int finders[2] = {-1, -1};
    row->SeekBarcodeStartEndPattern(true, true, finders, mFragmentDecoder, format, false, false, bars, false, 10);
    const OnedUnit* first = RowFinder(*row, false);
    const OnedUnit* last = RowFinder(*row, true);
    // Turns away overlapping finders, including one finder found as both start and end.
    if (first == nullptr || last == nullptr || last->startIdx <= first->endIdx)
        return {};
    // Positions and indexes are copied out here, so nothing below reads through the two pointers
    // once decodeAt starts adding units.
    const int firstStart = first->startIdx, firstEnd = first->endIdx;
    const int lastStart = last->startIdx, lastEnd = last->endIdx;
    const int firstUnit = row->startUnitIdx, lastUnit = row->endUnitIdx;
    const auto& segs = row->segments;
    const int n = static_cast<int>(segs.size());
    // From the check character to the right character, where they fit.
    const int fromSeg = firstStart >= kCharacterElements ? firstStart - kCharacterElements : firstStart;
    // With the last finder ending at 40, a line of 50 elements extends the range to 48, while one
    // of 48 elements stops at 40.
    const int toSeg = lastEnd + kCharacterElements < n ? lastEnd + kCharacterElements : lastEnd;
    const auto& from = segs[static_cast<size_t>(fromSeg)];
    const auto& to = segs[static_cast<size_t>(toSeg)];
    mNormalizeLength = std::abs(from.startPixel.x - (to.startPixel.x + to.length - 1)) + 1;

    // One element of the given position code at segment at; its pool index or -1.
    const auto decodeAt = [this, &row](int at, int position, int direction) {
        const int elements = position == 0 ? kFinderElements : kCharacterElements;
        ContinousOnedUnit run;
        run.positionCode = position;
        PatternTable* table = GetCurrentPatternTable(false, 0, position == 0 ? -1 : 1);
        // The range is tested first, so DecodeStretch never gets a stretch outside the row.
        // Anything but exactly one unit counts as a failure.
        if (at < 0 || at + elements - 1 >= static_cast<int>(row->segments.size()) ||
            !row->DecodeStretch(at, at + elements - 1, direction, 1, false, false, run, table) || run.units.size() != 1)
            return -1;
        return run.units.front();
    };
    std::vector<int> inner;
    // After a finder come its own right character, the left character of the next finder, and then
    // that finder.
    static const int kOrder[3] = {kRightCharacter, kLeftCharacter, 0};
    int at = firstEnd + 1;
    // Each unit's end sets the next start. With finders on 10 to 14 and 31 to 35, the characters
    // take 15 to 22 and 23 to 30, and at stops on 31.
    for (int k = 0; at < lastStart; ++k) {
        const int position = kOrder[k % 3];
        const int unit = decodeAt(at, position, 1);
        if (unit < 0)
            return {};
        inner.push_back(unit);
        at = mUnitPool[static_cast<size_t>(unit)].endIdx + 1;
    }
    // Stopping past the last finder's start means the units do not line up with it.
    if (inner.size() < 2 || at != lastStart)
        return {};
    mDecodeResultUnitIndexes.clear();
    mDecodeResultUnitIndexes.push_back(firstUnit);
    mDecodeResultUnitIndexes.insert(mDecodeResultUnitIndexes.end(), inner.begin(), inner.end());
    mDecodeResultUnitIndexes.push_back(lastUnit);
    // Fewer than eight elements before the finder mean no check character is sought. With eight or
    // more it must decode, or the line is rejected.
    if (firstStart >= kCharacterElements) {
        const int check = decodeAt(firstStart - kCharacterElements, kLeftCharacter, 1);
        if (check < 0)
            return {};
        mDecodeResultUnitIndexes.insert(mDecodeResultUnitIndexes.begin(), check);
    }
    if (lastEnd + kCharacterElements < n) {
        const int right = decodeAt(lastEnd + 1, kRightCharacter, 1);
        if (right < 0)
            return {};
        mDecodeResultUnitIndexes.push_back(right);
    }
    // Another format ends here without a Result, but its units remain in mDecodeResultUnitIndexes.
    if (!IsDecodeComplete() || format != BF_GS1_DATABAR_EXPANDED)
        return {};
    std::string text, secondText;
    std::vector<int> widths;
    int score = 100;
    bool isComposite = false;
    if (!GetFinalResult(text, secondText, widths, bars, false, score, isComposite, false, nullptr))
        return {};
    zxing::Result::Bytes rawBytes;
    GetRawBytes(text, rawBytes);
    const int moduleSize = mCodeArea != nullptr ? MathUtils::round(mCodeArea->moduleSize) : 1;
    VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), zxing::Result::Points(),
                                                  mBarcodeFormat, moduleSize, rowNo, rowNo, 0));
    // The scaled score is cut, not rounded: 85 with a factor of 0.9 gives 76.
    result->setConfScore(static_cast<int>(static_cast<float>(score) * mScoreFactor));
    result->setIsCompositeCode(isComposite);
    result->getOneDElementWidths() = widths;
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
