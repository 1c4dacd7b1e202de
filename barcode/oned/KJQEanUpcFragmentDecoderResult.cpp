// EAN/UPC and add-on result assembly and the digit checks.
#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentCandidateSlots.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// A unit scoring 49 or less lowers the confidence; one at 35 or less counts as both low and very
// low.
constexpr int kLowScore = 49;
constexpr int kVeryLowScore = 35;
constexpr std::uint64_t kEanUpcLengthFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;

// True only when the mask holds add-on formats and nothing else, so a mask that mixes them with
// others is assembled as an ordinary EAN or UPC row.
bool IsAddOn(std::uint64_t format)
{
    return (format & kAddOnFormats) != 0 && (format & ~kAddOnFormats) == 0;
}

// Empty text fails here; otherwise its digit sum of 0 would pass as a multiple of 10.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The position found is itself the digit wanted, so the table must hold ten entries in digit
// order.
int IndexOf(const int* table, int value)
{
    for (int i = 0; i < 10; ++i)
        if (table[i] == value)
            return i;
    return -1;
}

}  // namespace

// Returns true only once the digits pass their check. After a failure widthsOut is empty, but text
// can still hold the digits gathered so far, so it means something only when the result is true.
bool KJQEanUpcFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                     std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                     int& confidence, int& averageScore)
{
    text.clear();
    rawText.clear();
    widthsOut.clear();
    auto* decoder = static_cast<KJQOnedDecoderBase*>(decoderPtr);
    if (decoder == nullptr)
        return false;
    const std::vector<int>& indexes = decoder->mDecodeResultUnitIndexes;
    std::uint64_t format = decoder->mBarcodeFormat;
    const bool addOn = IsAddOn(format);
    const int n = static_cast<int>(indexes.size());
    // Add-ons have no stop unit.
    const int considered = addOn ? n + 1 : n;
    // This leaves at least one unit between the ends, which keeps unitAt(n - 1) valid and the
    // divisor considered - 2 above zero.
    if (considered < 3)
        return false;
    // Every index is checked before the first call of unitAt, which does no check of its own.
    for (int index : indexes)
        if (index < 0 || index >= static_cast<int>(decoder->mUnitPool.size()))
            return false;
    const auto unitAt = [&](int k) -> OnedUnit& {
        return decoder->mUnitPool[static_cast<size_t>(indexes[static_cast<size_t>(k)])];
    };

    const OnedPattern& start = unitAt(0).candidates[0];
    // For an add-on this is the last digit, not a stop, so the score of its first candidate enters
    // the minimum even if another slot is chosen later.
    const OnedPattern& last = unitAt(n - 1).candidates[0];
    int minimum = std::min(start.score, last.score);
    if (format != BF_UPC_E || decoder->mScoreFactor < 1.2f)
        decoder->mScoreFactor = 1.7f;
    // Written through a pointer into room for the most a unit adds (an
    // add-on's digit a gap after it), the list cut to what was written after
    // the digits: a push_back for each width loads the list's end again
    // after every store of a width.
    constexpr size_t kMostPerUnit = OnedPattern::kMaxElements + 2;
    widthsOut.resize(3 + static_cast<size_t>(considered) * kMostPerUnit);
    int* const out = widthsOut.data();
    size_t written = 0;
    for (int e = 0; e < 3; ++e)
        out[written++] = start.widths[e];
    if (format & BF_EAN_13) {
        if (n < 11) {
            widthsOut.clear();
            return false;
        }
        // Eight digits in an EAN-13 search: an EAN-8.
        if (n == 11) {
            // Eleven units are a start, four digits, the centre guard, four digits and a stop. The
            // format changes on the decoder as well as in the local copy, because
            // ResultCheckSuccess reads it from the decoder.
            decoder->SetBarcodeFormat(BF_EAN_8);
            format = BF_EAN_8;
        }
    }

    // The digits' sets, read only by the add-on check.
    std::string parityText;
    // One bit for each of the first six digits, the first digit in bit 5, set where the digit is
    // of set B. Sets A A B A B B give 8 + 2 + 1 = 11, which stands for first digit 1 in EAN-13.
    int parity = 0;
    size_t cursor = 0;
    int sum = 0, low = 0, veryLow = 0, lastScore = 0;
    bool complete = true;
    // The loop covers the units between the guards: 1 to 13 for an EAN-13 of 15 units, 1 to 2 for
    // a two-digit add-on of 3 units, whose considered is 4.
    for (int i = 1; i <= considered - 2 && complete; ++i) {
        OnedUnit& unit = unitAt(i);
        const int slot = ChooseUsableSlot(unit, choices, cursor);
        // A next candidate that matches very poorly is no reading of the
        // digit: taking it only gives the check one more chance to pass by
        // luck, and the UPC-E parity check passes one set in thirty-two.
        if (slot < 0 || (format == BF_UPC_E && slot != BestUsableSlot(unit) &&
                         unit.candidates[slot].score < kVeryLowScore)) {
            widthsOut.clear();
            return false;
        }
        OnedPattern& p = unit.candidates[slot];
        // The centre guard keeps its '\n' and adds no digit.
        if (unit.status != OUS_MIDDLE)
            PatternToChar(p, 0, false, '\0');
        if (addOn && p.charIdx >= 0 && p.charIdx <= 19)
            parityText.push_back(p.charIdx <= 9 ? 'A' : 'B');
        if (i == considered - 2)
            lastScore = p.score;
        minimum = std::min(minimum, p.score);
        sum += p.score;
        low += p.score <= kLowScore;
        veryLow += p.score <= kVeryLowScore;
        for (int e = 0; e < p.elementCount && e < OnedPattern::kMaxElements; ++e)
            out[written++] = p.widths[e];
        // The separator goes between digits and not after the last one, so a two-digit add-on
        // yields 3 + 4 + 2 + 4 = 13 widths.
        if (addOn && i < considered - 2) {
            out[written++] = 1;
            out[written++] = 1;
        }
        // The centre guard has by now added its widths and its score, so it counts towards the
        // minimum and the average but not the text.
        if (p.ch == '\n')
            continue;
        const bool even = p.charIdx > 9;
        if (format & BF_EAN_13) {
            if (i <= 6 && even)
                parity |= 1 << (6 - i);
            // Unit 7 is the centre guard, so unit 13 is the twelfth digit, the last one printed as
            // bars. The first digit can be prepended only now, when all six left digits have set
            // their parity bits.
            if (i == 13) {
                text.push_back(p.ch);
                if (!EAN13FirstDigit(text, parity)) {
                    widthsOut.clear();
                    return false;
                }
                complete = false;
                continue;
            }
        } else if (format == BF_UPC_E) {
            if (i <= 6 && even)
                parity |= 1 << (6 - i);
            if (i == 6) {
                text.push_back(p.ch);
                if (!UPCENumSysAndCheckSum(text, parity)) {
                    widthsOut.clear();
                    return false;
                }
                // Clearing complete ends the loop: the text already has its eight digits.
                complete = false;
                continue;
            }
        } else if ((format & (BF_EAN_8 | BF_UPC_A)) != 0 && !addOn && even) {
            // EAN-8 and UPC-A carry no parity: every digit is of set A. Set B
            // digits come from a symbol read backwards or another EAN-13.
            widthsOut.clear();
            return false;
        }
        text.push_back(p.ch);
    }
    // The cut must come before the stop's widths are appended, or they would land behind the
    // unused room. It also ends the use of out.
    widthsOut.resize(written);

    const bool checked = addOn ? AddOnResultCheckSuccess(text, parityText) : ResultCheckSuccess(decoder, text, 0);
    if (!checked) {
        widthsOut.clear();
        return false;
    }
    // Reached only on success: a last digit scoring 80 gives 1.4, while a row that fails its check
    // leaves the factor as set above.
    decoder->mScoreFactor = lastScore / 100.0f * 0.5f + 1.0f;
    rawText = text;
    if (!addOn) {
        // UPC-E closes with a six-element guard, the other formats with three elements.
        const int stopWidths = format == BF_UPC_E ? 6 : 3;
        for (int e = 0; e < stopWidths; ++e)
            widthsOut.push_back(last.widths[e]);
    }
    const int average = sum / (considered - 2);
    averageScore = average;
    // The weakest unit dominates. With one digit scoring 40 as the minimum and an average of 80,
    // this is 36 + 8 + 5 = 49; in an EAN-13 that one low score of 14 then takes off 0.7, leaving
    // 48.
    int c = static_cast<int>(0.9 * minimum + 0.1 * average) + (veryLow <= 1 ? 5 : 0);
    // Confidences stay within 0..100.
    c = std::min(c, 100);
    confidence = static_cast<int>(c - c * (static_cast<double>(low) / (considered - 1)) * 0.2);
    return !text.empty();
}

bool KJQEanUpcFragmentDecoder::ResultCheckSuccess(void* decoderPtr, std::string& text, int)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    if (decoder == nullptr)
        return false;
    const std::uint64_t format = decoder->mBarcodeFormat;
    if (format & kEanUpcLengthFormats) {
        if (!checkStandardUPCEANChecksum(text))
            return false;
        const size_t length = text.size();
        // One format fixes the length; several (0xE0) allow any of theirs.
        return ((format & BF_EAN_8) && length == 8) || ((format & BF_UPC_A) && length == 12) ||
               ((format & BF_EAN_13) && length == 13);
    }
    // The check digit of a UPC-E belongs to its expanded form, so the sum is taken over that while
    // text keeps its eight digits. As the digit came from the parity, this compares the parity
    // with the digits.
    if (format & BF_UPC_E)
        return text.size() == 8 && checkStandardUPCEANChecksum(convertUPCEtoUPCA(text));
    return true;
}

bool KJQEanUpcFragmentDecoder::checkStandardUPCEANChecksum(const std::string& digits)
{
    if (!AllDigits(digits))
        return false;
    int sum = 0;
    const size_t n = digits.size();
    // Counting from the right gives the check digit weight 1 at any length. For 12345670 the sum
    // is 0 + 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60, which passes.
    for (size_t k = 0; k < n; ++k) {
        const int d = digits[n - 1 - k] - '0';
        sum += k % 2 == 1 ? 3 * d : d;
    }
    return sum % 10 == 0;
}

bool KJQEanUpcFragmentDecoder::AddOnResultCheckSuccess(std::string& digits, std::string& parity)
{
    // A digit whose row lies outside 0..19 adds no parity letter, so the sizes differ and the
    // add-on is refused.
    if (!AllDigits(digits) || parity.size() != digits.size())
        return false;
    const auto d = [&digits](int k) { return digits[static_cast<size_t>(k)] - '0'; };
    if (digits.size() == 2) {
        static const char* const kParities[4] = {"AA", "AB", "BA", "BB"};
        // The value modulo 4 selects the sets: 53 leaves 1, so its digits must be of sets A and B
        // in that order.
        return parity == kParities[(10 * d(0) + d(1)) % 4];
    }
    if (digits.size() == 5) {
        static const char* const kParities[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                  "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
        // For 52495 the sum is 3 x 14 + 9 x 11 = 141, so entry 1, BABAA, is required.
        return parity == kParities[(3 * (d(0) + d(2) + d(4)) + 9 * (d(1) + d(3))) % 10];
    }
    return false;
}

bool KJQEanUpcFragmentDecoder::EAN13FirstDigit(std::string& digits, int parity)
{
    // Only ten of the 64 possible parities name a digit; for another the text stays unchanged and
    // the row fails.
    const int first = IndexOf(FIRST_DIGIT_ENCODINGS, parity);
    if (first < 0)
        return false;
    digits.insert(digits.begin(), static_cast<char>('0' + first));
    return true;
}

bool KJQEanUpcFragmentDecoder::UPCENumSysAndCheckSum(std::string& digits, int parity)
{
    const int check = IndexOf(NUMSYS_AND_CHECK_DIGIT_PATTERNS, parity);
    if (check < 0)
        return false;
    // Six digits become eight, the length that ResultCheckSuccess and convertUPCEtoUPCA require.
    digits.insert(digits.begin(), '0');
    digits.push_back(static_cast<char>('0' + check));
    return true;
}

std::string KJQEanUpcFragmentDecoder::convertUPCEtoUPCA(const std::string& upce)
{
    if (upce.size() != 8)
        return std::string();
    const std::string ns = upce.substr(0, 1);
    const std::string d = upce.substr(1, 6);  // d1..d6 at 0..5
    const char check = upce[7];
    std::string a;
    // The sixth digit tells where the zeros were dropped; each case builds eleven digits before
    // the check digit. For 01234505 it is 0, giving 0 12 0 0000 345 and check digit 5, or
    // 012000003455. A sixth digit of 3 or 4 is only a selector and does not appear in the result.
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a = ns + d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
        break;
    case '3':
        a = ns + d.substr(0, 3) + "00000" + d.substr(3, 2);
        break;
    case '4':
        a = ns + d.substr(0, 4) + "00000" + d[4];
        break;
    default:
        a = ns + d.substr(0, 5) + "0000" + d[5];
        break;
    }
    return a + check;
}

}  // namespace kjq
}  // namespace veltrosan
