// Default assembly of a result text from the decoder's chosen units.
#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// Turns the units a decoder has chosen into text, bar and space widths and scores. ResultUnits
// checks the decoder's index list once and then reads the unit pool through it; the first and last
// units are the start and stop, those between are characters. TryGetDecodeResultStr does the whole
// job in one pass, while ReadCharacterPath and CloseCharacterPath offer it in steps, after
// BeginResult and in that order. Both ways pick a unit's candidate with ChooseCandidateSlot.
int GuardWidthCount(std::uint64_t format, bool start)
{
    if (format == BF_CODABAR)
        return 7;
    if (!start)
        return 3;
    if (format == BF_ITF)
        return 4;
    if (format == BF_MATRIX_25)
        return 5;
    return 3;
}

}  // namespace

// Null stands for no decoder, too few units or an index outside the pool; ResultUnits relies on
// this and indexes unchecked. decoderPtr must have been made from a KJQOnedDecoderBase pointer,
// since a cast from void adjusts nothing.
const std::vector<int>* KJQIFragmentDecoder::ResultUnitIndexes(void* decoderPtr)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    if (decoder == nullptr)
        return nullptr;
    const std::vector<int>& indexes = decoder->mDecodeResultUnitIndexes;
    // Start and stop alone carry no character to average over.
    if (indexes.size() < 3)
        return nullptr;
    for (int index : indexes)
        if (index < 0 || index >= static_cast<int>(decoder->mUnitPool.size()))
            return nullptr;
    return &indexes;
}

KJQIFragmentDecoder::ResultUnits::ResultUnits(void* decoder)
    : indexes_(ResultUnitIndexes(decoder))
{
    if (indexes_ != nullptr)
        decoder_ = static_cast<KJQOnedDecoderBase*>(decoder);
}

KJQIFragmentDecoder::ResultUnits KJQIFragmentDecoder::BeginResult(void* decoder, std::string& text,
                                                                  std::string& rawText, std::vector<int>& widthsOut)
{
    text.clear();
    rawText.clear();
    widthsOut.clear();
    const ResultUnits units(decoder);
    // No unit gives more than ten widths: the result grows once.
    widthsOut.reserve(static_cast<size_t>(10 * units.size() + 10));
    return units;
}

// k counts the chosen units and goes through the index list to the pool. The reference is to the
// pool's own unit, so changes stay in the decoder.
OnedUnit& KJQIFragmentDecoder::ResultUnits::operator[](int k) const
{
    return decoder_->mUnitPool[static_cast<size_t>((*indexes_)[static_cast<size_t>(k)])];
}

// Wants an exact match of all elements; the first of equal rows wins, and -1 means none. With four
// elements row 2 starts at offset 8.
int KJQIFragmentDecoder::TableRowOf(const int* rows, int rowCount, int elements, const int* modules)
{
    if (rows == nullptr || modules == nullptr || elements <= 0)
        return -1;
    for (int row = 0; row < rowCount; ++row)
        if (std::equal(modules, modules + elements, rows + row * elements))
            return row;
    return -1;
}

// The cursor moves only at units with more than one filled candidate. Units with 1, 3 and 2
// candidates and choices 1, 0 give slots 0, 1, 0. An entry out of range is used up too and gives
// slot 0.
int KJQIFragmentDecoder::ChooseCandidateSlot(const OnedUnit& unit, const std::vector<int>* choices, size_t& cursor)
{
    // Without a choice left slot 0 serves, however many are filled.
    if (choices == nullptr || cursor >= choices->size())
        return 0;
    int candidates = 1;
    if (unit.candidates[1].score > 0)
        ++candidates;
    if (unit.candidates[2].score > 0)
        ++candidates;
    if (candidates <= 1)
        return 0;
    const int wanted = (*choices)[cursor++];
    return wanted >= 0 && wanted < candidates ? wanted : 0;
}

// units must not be empty. A character scoring 0 is left out here, where TryGetDecodeResultStr
// gives up.
KJQIFragmentDecoder::PathTally KJQIFragmentDecoder::ReadCharacterPath(const ResultUnits& units,
                                                                      const std::vector<int>* choices,
                                                                      std::string& text, std::vector<int>& widthsOut)
{
    const int n = units.size();
    PathTally tally;
    tally.minimum = std::min(units[0].score, units[n - 1].score);
    units.decoder()->mScoreFactor = 1.5f;
    const OnedPattern& start = units[0].candidates[0];
    widthsOut.push_back(start.widths[0]);
    widthsOut.push_back(start.widths[1]);
    size_t cursor = 0;
    for (int k = 1; k <= n - 2; ++k) {
        OnedUnit& unit = units[k];
        if (unit.candidates[0].score == 0)
            continue;
        OnedPattern& chosen = unit.candidates[ChooseCandidateSlot(unit, choices, cursor)];
        PatternToChar(chosen, 0, false, '\0');
        tally.minimum = std::min(tally.minimum, chosen.score);
        tally.sum += chosen.score;
        if (chosen.score < 50)
            ++tally.weak;
        if (k == n - 2)
            tally.lastScore = chosen.score;
        for (int e = 0; e < chosen.elementCount && e < OnedPattern::kMaxElements; ++e)
            widthsOut.push_back(chosen.widths[e]);
        // A newline stands for a character without text; its widths and score have already
        // counted.
        if (chosen.ch != '\n')
            text.push_back(chosen.ch);
    }
    return tally;
}

// Runs after ReadCharacterPath, which sets the factor to 1.5 and writes the widths these follow. A
// last score of 100 keeps 1.5, and 50 gives 0.835 * 1.5, about 1.25.
void KJQIFragmentDecoder::CloseCharacterPath(const ResultUnits& units, int lastScore, std::vector<int>& widthsOut)
{
    units.decoder()->mScoreFactor = (lastScore / 100.0f * 0.33f + 0.67f) * 1.5f;
    const OnedPattern& stop = units[units.size() - 1].candidates[0];
    for (int e = 0; e < 3; ++e)
        widthsOut.push_back(stop.widths[e]);
}

// rawText, confidence and averageScore are written only after the units were read and
// ResultCheckSuccess agreed.
bool KJQIFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                int& confidence, int& averageScore)
{
    text.clear();
    widthsOut.clear();
    const ResultUnits units(decoderPtr);
    if (units.empty())
        return false;
    KJQOnedDecoderBase* decoder = units.decoder();
    const int n = units.size();

    const std::uint64_t format = decoder->mBarcodeFormat;
    const bool spaced = format == BF_CODABAR || format == BF_MATRIX_25;
    const OnedPattern& start = units[0].candidates[0];
    const OnedPattern& stop = units[n - 1].candidates[0];
    const int startScore = start.score;
    const int stopScore = stop.score;
    int minimum = std::min(startScore, stopScore);

    // Written through a pointer into room for the most each part can add (a
    // pair's bar digit its spaces too, a spaced format a gap after each), the
    // list cut to what was written at the end: a push_back for each width
    // loads the list's end again after every store of a width.
    const int startWidths = GuardWidthCount(format, true);
    constexpr size_t kMostPerUnit = 2 * OnedPattern::kMaxElements + 1;
    widthsOut.resize(static_cast<size_t>(n) * kMostPerUnit);
    // Good only while the vector does not grow, so no push_back may come before the cut below.
    int* const out = widthsOut.data();
    size_t written = 0;
    for (int e = 0; e < startWidths && e < OnedPattern::kMaxElements; ++e)
        out[written++] = start.widths[e];
    if (spaced)
        out[written++] = 1;

    size_t choice = 0;
    size_t pairStart = 0;
    // ITF digits come in pairs, a bar digit and then the space digit
    // interleaved with it. A space digit with no bar digit before it is no
    // pair: its widths would overwrite the last pair's spaces and its digit
    // lengthen the text.
    bool openPair = false;
    int sum = 0;
    int low = 0;
    char prev = '\0';
    for (int k = 1; k <= n - 2; ++k) {
        OnedUnit& unit = units[k];
        if (unit.candidates[0].score == 0) {
            widthsOut.clear();
            return false;
        }
        OnedPattern& chosen = unit.candidates[ChooseCandidateSlot(unit, choices, choice)];
        PatternToChar(chosen, 0, false, prev);
        minimum = std::min(minimum, chosen.score);
        const int count = std::min(chosen.elementCount, OnedPattern::kMaxElements);
        const bool barDigit = unit.status == OUS_ITF_BAR_DIGIT;
        const bool spaceDigit = unit.status == OUS_ITF_SPACE_DIGIT;
        // With a pair open only a space digit may follow, and with none open no space digit may:
        // one comparison refuses both.
        if (spaceDigit != openPair) {
            widthsOut.clear();
            return false;
        }
        openPair = barDigit;
        if (barDigit) {
            // Bars go to even offsets and zeros hold the places between. With pairStart 4, bars 1
            // 3 give 1 0 3 0; spaces 2 1 then land at 5 and 7 and make it 1 2 3 1.
            pairStart = written;
            for (int e = 0; e < count; ++e) {
                out[written++] = chosen.widths[e];
                out[written++] = 0;
            }
        } else if (spaceDigit) {
            for (int e = 0; e < count; ++e) {
                const size_t at = pairStart + 2 * static_cast<size_t>(e) + 1;
                if (at < written)
                    out[at] = chosen.widths[e];
            }
        } else {
            for (int e = 0; e < count; ++e)
                out[written++] = chosen.widths[e];
        }
        if (spaced)
            out[written++] = 1;
        if (chosen.ch != '\n') {
            text.push_back(chosen.ch);
            prev = chosen.ch;
        }
        sum += chosen.score;
        if (chosen.score < 50)
            ++low;
    }
    // Has to come before the stop's widths are pushed, or they would follow the unused room.
    widthsOut.resize(written);

    // A pair still open here is a bar digit whose space digit never came.
    if (openPair || !ResultCheckSuccess(decoder, text, 0)) {
        widthsOut.clear();
        return false;
    }
    rawText = text;
    const int characters = n - 2;
    // The divisor is at least 1, as ResultUnits takes no list under three.
    const int average = sum / characters;
    averageScore = average;
    int c = 0;
    // With minimum 61, average 80 and guards averaging 90, these two formats get 64.8, cut to 64,
    // and the others 24.4 + 24 + 27, cut to 75.
    if (format == BF_ITF || format == BF_INDUSTRIAL_25)
        c = static_cast<int>(0.8 * minimum + 0.2 * average);
    else
        c = static_cast<int>(0.4 * minimum + 0.3 * average + 0.3 * ((startScore + stopScore) >> 1));
    // Weak characters cost up to half the value: 2 weak of 10 turn 75 into 67.5, cut to 67.
    confidence = static_cast<int>(c - c * (static_cast<double>(low) / characters) * 0.5);
    const int stopWidths = GuardWidthCount(format, false);
    for (int e = 0; e < stopWidths && e < OnedPattern::kMaxElements; ++e)
        widthsOut.push_back(stop.widths[e]);
    return !text.empty();
}

}  // namespace kjq
}  // namespace veltrosan
