/*
 * Turns bit text into GS1 element strings and computes codeword scores. GetCompactionData runs the
 * general-purpose decoding as a small state machine: the step function of the current mode reads
 * at pos, appends to text, moves pos on and may switch the mode, until a step ends or fails or the
 * bits run out. The composite entry point unpacks bytes into bits and picks one of three methods
 * by the leading bits; two of them read a header first and leave the rest to GetCompactionData.
 * The step functions keep no state of their own, so all of it passes through their reference
 * parameters.
 */
#include "oned/DecodeCommon.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace veltrosan {
namespace kjq {

namespace {

// Numeric pairs are written in base 11, where the digit value 10 stands for FNC1.
constexpr int kFnc1Digit = 10;
// An FNC1 inside the data ends a field of variable length; the element
// string marks it with the group separator so the fields can be told apart.
constexpr char kGroupSeparator = '\x1d';
const char* const UPPERCASE_ALPHA_LETTERS = "BDHIJKLNPQRSTVWZ";
// Alphanumeric values 58..62.
const char kAlphanumericPunctuation[] = "*,-./";
// ISO/IEC 646 values 232..252.
const char kIso646Punctuation[] = "!\"%&'()*+,-./:;<=>?_ ";

// Bits past the end match nothing, so a prefix cut off by the end of the data is not taken.
bool StartsWith(const std::string& bits, int pos, const char* prefix)
{
    for (int i = 0; prefix[i] != '\0'; ++i) {
        const size_t at = static_cast<size_t>(pos + i);
        if (at >= bits.size() || bits[at] != prefix[i])
            return false;
    }
    return true;
}

// Where a decoding step leaves the decoder; Fail: the data break a rule
// the caller asked for.
enum class Step { Continue, End, Fail };

Step NumericStep(std::string& text, const std::string& bits, int& pos, int& mode, bool stopAtFnc1, bool* fnc1Seen)
{
    const int n = static_cast<int>(bits.size());
    // A pair is stored as 11 x d1 + d2 + 8, so its seven bits are at least 8 and cannot begin with
    // 0000; that leaves the prefix free for the latch. Testing it first also keeps v - 8 below
    // from going negative.
    if (StartsWith(bits, pos, "0000")) {
        pos += 4;
        mode = DecodeCommon::kAlphanumeric;
        return Step::Continue;
    }
    const int remaining = n - pos;
    if (remaining < 4)
        return Step::End;
    // With 4 to 6 bits left there is no room for a pair, and a single digit is stored as digit +
    // 1: 0110 gives 5.
    if (remaining < 7) {
        const int v = DecodeCommon::ReadBits(bits, pos, 4);
        if (v > 0)
            text.push_back(static_cast<char>('0' + v - 1));
        return Step::End;
    }
    const int v = DecodeCommon::ReadBits(bits, pos, 7);
    // Example: 54 gives 46, which splits into 4 and 2. The largest value, 127, gives 119 and so 10
    // and 9, which means that d2 is a plain digit whenever d1 is FNC1.
    const int d1 = (v - 8) / 11;
    const int d2 = (v - 8) % 11;
    const int pairStart = pos;
    pos += 7;
    const bool last = n - pos <= 1;
    if (d1 == kFnc1Digit) {
        // The digit after a leading FNC1 opens the next field: a stop leaves
        // the pair to whoever decodes that field.
        if (fnc1Seen != nullptr) {
            *fnc1Seen = true;
            pos = pairStart;
            return Step::End;
        }
        if (stopAtFnc1 && !last) {
            pos = pairStart;
            return Step::End;
        }
        text.push_back(kGroupSeparator);
        text.push_back(static_cast<char>('0' + d2));
        return last ? Step::End : Step::Continue;
    }
    text.push_back(static_cast<char>('0' + d1));
    if (d2 == kFnc1Digit) {
        if (fnc1Seen != nullptr || stopAtFnc1 || last)
            return Step::End;
        text.push_back(kGroupSeparator);
        return Step::Continue;
    }
    text.push_back(static_cast<char>('0' + d2));
    return last ? Step::End : Step::Continue;
}

// FNC1 in the alphanumeric, ISO/IEC 646 and upper-case modes, pos behind
// it. With explicitLatch the latch to numeric must follow it where the data
// go on.
Step Fnc1Step(std::string& text, const std::string& bits, int& pos, int& mode, bool stopAtFnc1, bool* fnc1Seen,
              bool explicitLatch)
{
    // Unlike the numeric pair, FNC1 has a code of its own here, so a stop leaves pos behind it, at
    // the first bit of the next field.
    if (fnc1Seen != nullptr) {
        *fnc1Seen = true;
        return Step::End;
    }
    if (stopAtFnc1)
        return Step::End;
    text.push_back(kGroupSeparator);
    mode = DecodeCommon::kNumeric;
    if (explicitLatch) {
        // The latch is skipped because the mode is numeric already. Fewer than three bits left
        // cannot hold one and count as the end of the data, not as a failure.
        if (StartsWith(bits, pos, "000"))
            pos += 3;
        else if (pos + 3 <= static_cast<int>(bits.size()))
            return Step::Fail;
    }
    return Step::Continue;
}

Step AlphanumericStep(std::string& text, const std::string& bits, int& pos, int& mode, bool stopAtFnc1,
                      bool* fnc1Seen, bool explicitLatch)
{
    const int n = static_cast<int>(bits.size());
    if (StartsWith(bits, pos, "1")) {
        // A leading 1 makes v at least 32: 32 gives A, 57 gives Z, and 58 to 62 index the
        // punctuation. 63 has no character and ends the decoding, as does a code cut short.
        const int v = DecodeCommon::ReadBits(bits, pos, 6);
        if (v < 0 || v > 62)
            return Step::End;
        text.push_back(v <= 57 ? static_cast<char>(v + 33) : kAlphanumericPunctuation[v - 58]);
        pos += 6;
    } else if (StartsWith(bits, pos, "000")) {
        pos += 3;
        mode = DecodeCommon::kNumeric;
        return Step::Continue;
    } else if (StartsWith(bits, pos, "00100")) {
        pos += 5;
        mode = DecodeCommon::kIso646;
        return Step::Continue;
    } else if (StartsWith(bits, pos, "01111")) {
        pos += 5;
        return Fnc1Step(text, bits, pos, mode, stopAtFnc1, fnc1Seen, explicitLatch);
    } else {
        // The prefixes tested above take the five-bit values 0 to 4 and 15, and a leading 1 takes
        // 16 and up. What remains is 5 to 14, which become the digits 0 to 9. The prefix tests
        // must therefore stay ahead of this branch.
        const int v = DecodeCommon::ReadBits(bits, pos, 5);
        if (v < 0)
            return Step::End;
        text.push_back(static_cast<char>(v + 43));
        pos += 5;
    }
    return n - pos >= 2 ? Step::Continue : Step::End;
}

Step Iso646Step(std::string& text, const std::string& bits, int& pos, int& mode, bool stopAtFnc1, bool* fnc1Seen,
                bool explicitLatch)
{
    const int n = static_cast<int>(bits.size());
    if (StartsWith(bits, pos, "000")) {
        pos += 3;
        mode = DecodeCommon::kNumeric;
        return Step::Continue;
    }
    if (StartsWith(bits, pos, "00100")) {
        pos += 5;
        mode = DecodeCommon::kAlphanumeric;
        return Step::Continue;
    }
    if (StartsWith(bits, pos, "01111")) {
        pos += 5;
        return Fnc1Step(text, bits, pos, mode, stopAtFnc1, fnc1Seen, explicitLatch);
    }
    if (n - pos < 6)
        return Step::End;
    // The first five bits tell the code length. With the latches and FNC1 taken above, 5 to 14 are
    // digits, 16 to 28 open a seven-bit letter and 29 to 31 an eight-bit punctuation code.
    const int v = DecodeCommon::ReadBits(bits, pos, 5);
    if (v <= 15) {
        text.push_back(static_cast<char>(v + 43));
        pos += 5;
    } else if (v <= 28) {
        const int w = DecodeCommon::ReadBits(bits, pos, 7);
        if (w < 0)
            return Step::End;
        // Values 64 to 89 become A to Z and 90 to 115 become a to z; the larger offset skips the
        // six ASCII characters between Z and a.
        text.push_back(static_cast<char>(w <= 89 ? w + 1 : w + 7));
        pos += 7;
    } else {
        const int w = DecodeCommon::ReadBits(bits, pos, 8);
        if (w < 232 || w > 252)
            return Step::End;
        text.push_back(kIso646Punctuation[w - 232]);
        pos += 8;
    }
    return Step::Continue;
}

Step UppercaseStep(std::string& text, const std::string& bits, int& pos, int& mode, bool stopAtFnc1, bool* fnc1Seen)
{
    const int v = DecodeCommon::ReadBits(bits, pos, 5);
    if (v < 0)
        return Step::End;
    if (v < 26) {
        text.push_back(static_cast<char>('A' + v));
        pos += 5;
        return Step::Continue;
    }
    if (v == 31) {
        pos += 5;
        return Fnc1Step(text, bits, pos, mode, stopAtFnc1, fnc1Seen, false);
    }
    // Five-bit values 26 to 30 are the start of a six-bit digit code, so w lies in 52 to 61 by
    // itself; the range test catches the -1 of a code cut short.
    const int w = DecodeCommon::ReadBits(bits, pos, 6);
    if (w < 52 || w > 61)
        return Step::End;
    text.push_back(static_cast<char>('0' + w - 52));
    pos += 6;
    return Step::Continue;
}

}  // namespace

bool DecodeCommon::StartsFieldsWithAIs(const std::string& text, std::size_t from)
{
    // Every AI has at least two digits.
    const auto aiAt = [&text](std::size_t i) {
        // The cast matters because isdigit is undefined for a negative char.
        return i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               std::isdigit(static_cast<unsigned char>(text[i + 1]));
    };
    if (from >= text.size() || !aiAt(from))
        return false;
    for (std::size_t i = text.find(kGroupSeparator, from); i != std::string::npos;
         i = text.find(kGroupSeparator, i + 1))
        if (i + 1 < text.size() && !aiAt(i + 1))
            return false;
    return true;
}

int DecodeCommon::GetCompactionData(std::string& text, const std::string& bits, int pos, int mode, bool stopAtFnc1,
                                    bool* fnc1Seen, bool explicitLatch)
{
    const int n = static_cast<int>(bits.size());
    pos = std::max(pos, 0);
    if (mode < kNumeric || mode > kUppercase)
        return pos;
    // Marks where this call's output begins, so that the trimming below does not touch a separator
    // the caller already had in text.
    const std::size_t start = text.size();
    // Each step that returns Continue has moved pos forward, which is what ends this loop; a new
    // step or branch must do the same.
    while (pos < n) {
        Step step = Step::End;
        if (mode == kNumeric)
            step = NumericStep(text, bits, pos, mode, stopAtFnc1, fnc1Seen);
        else if (mode == kAlphanumeric)
            step = AlphanumericStep(text, bits, pos, mode, stopAtFnc1, fnc1Seen, explicitLatch);
        else if (mode == kIso646)
            step = Iso646Step(text, bits, pos, mode, stopAtFnc1, fnc1Seen, explicitLatch);
        else
            step = UppercaseStep(text, bits, pos, mode, stopAtFnc1, fnc1Seen);
        // Characters appended before the failure stay in text, untrimmed.
        if (step == Step::Fail)
            return -1;
        if (step == Step::End)
            break;
    }
    // A separator only stands between two fields: an FNC1 before the first
    // character (the encoder's mark of an absent field) or after the last
    // leaves none.
    if (text.size() > start && text.back() == kGroupSeparator)
        text.pop_back();
    if (text.size() > start && text[start] == kGroupSeparator)
        text.erase(start, 1);
    return pos;
}

void DecodeCommon::DecodationMethod10(std::string& text, const std::string& bits)
{
    // No valid date begins with these two bits: the largest, 99-12-31, is 38399, while a 16-bit
    // number starting with 11 is at least 49152. The prefix can therefore mark data without a
    // date.
    if (StartsWith(bits, 0, "11")) {
        text += "10";
        GetCompactionData(text, bits, 2, kNumeric, false, nullptr);
        return;
    }
    const int date = DecodeCommon::ReadBits(bits, 0, 16);
    const int ai = DecodeCommon::ReadBits(bits, 16, 1);
    if (date < 0 || ai < 0)
        return;
    text += ai == 0 ? "11" : "17";
    AppendDate(text, date);

    std::string lot;
    bool fnc1 = false;
    // A trial run into a scratch string, stopped by the first FNC1, shows whether a lot number
    // stands before it. If so, the data are decoded again from bit 17 behind AI 10, this time
    // through all fields. If not, decoding resumes where the trial stopped, and the separator of a
    // pair that opens with FNC1 is trimmed, since the date before it has a fixed length.
    const int reached = GetCompactionData(lot, bits, 17, kNumeric, false, &fnc1);
    if (!lot.empty()) {
        text += "10";
        GetCompactionData(text, bits, 17, kNumeric, false, nullptr);
    } else {
        GetCompactionData(text, bits, reached, kNumeric, false, nullptr);
    }
}

void DecodeCommon::DecodationMethod11(std::string& text, const std::string& bits)
{
    text += "90";
    int pos = 0;
    int mode = kAlphanumeric;
    if (StartsWith(bits, pos, "0")) {
        pos += 1;
    } else {
        mode = StartsWith(bits, pos, "10") ? kNumeric : kUppercase;
        pos += 2;
    }
    const char* nextAi = nullptr;
    if (StartsWith(bits, pos, "0")) {
        pos += 1;
    } else {
        // One bit 0 means that no AI follows; 10 selects AI 21 and 11 selects AI 8004.
        nextAi = StartsWith(bits, pos, "10") ? "21" : "8004";
        pos += 2;
    }
    // The digits before the data's first letter, as a number: 0 stands for
    // none, since digits with a leading zero are not encoded this way.
    const auto appendDigits = [&text](int number) {
        if (number != 0)
            text += std::to_string(number);
    };
    const int v = DecodeCommon::ReadBits(bits, pos, 5);
    if (v < 0)
        return;
    // 31 is the escape to the long form: a ten-bit number and a five-bit letter, 20 bits in all.
    // Otherwise v is the number itself, 0 to 30, and four bits pick one of the 16 letters in the
    // table; v = 5 with index 2 gives 5H.
    if (v == 31) {
        const int number = DecodeCommon::ReadBits(bits, pos + 5, 10);
        const int letter = DecodeCommon::ReadBits(bits, pos + 15, 5);
        if (number < 0 || letter < 0)
            return;
        appendDigits(number);
        text.push_back(static_cast<char>('A' + letter));
        pos += 20;
    } else {
        const int letter = DecodeCommon::ReadBits(bits, pos + 5, 4);
        if (letter < 0)
            return;
        appendDigits(v);
        text.push_back(UPPERCASE_ALPHA_LETTERS[letter]);
        pos += 9;
    }
    // Stops at the FNC1 that closes the AI 90 data, so that nextAi can be put in front of what
    // follows. Without explicitLatch the call cannot return -1, so pos stays usable.
    pos = GetCompactionData(text, bits, pos, mode, true, nullptr);
    // AI 90 has no fixed length: a field after it starts behind a separator.
    const std::size_t end90 = text.size();
    if (nextAi != nullptr)
        text += nextAi;
    GetCompactionData(text, bits, pos, kNumeric, false, nullptr);
    // Inserted afterwards because only now is it known whether anything follows the AI 90 data.
    if (text.size() > end90)
        text.insert(end90, 1, kGroupSeparator);
}

void DecodeCommon::DoubleDecodeForCompositeSymbol(std::string& data)
{
    std::string bits;
    bits.reserve(data.size() * 8);
    for (char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        for (int b = 7; b >= 0; --b)
            bits.push_back(((byte >> b) & 1u) != 0 ? '1' : '0');
    }
    data.clear();
    if (bits.empty())
        return;
    // The data were not empty, so there are at least eight bits and bits[1] exists. The leading
    // bits 0, 10 or 11 select the method and are cut off, as the methods expect.
    if (bits[0] == '0') {
        GetCompactionData(data, bits.substr(1), 0, kNumeric, false, nullptr);
    } else if (bits[1] == '0') {
        DecodationMethod10(data, bits.substr(2));
    } else {
        DecodationMethod11(data, bits.substr(2));
    }
}

int DecodeCommon::ReadBits(const std::string& bits, int pos, int len)
{
    // A result of -1 cannot be mistaken for data as long as len stays below 32; callers rely on it
    // to notice the end of the bits.
    if (pos < 0 || len < 0 || pos + len > static_cast<int>(bits.size()))
        return -1;
    int v = 0;
    for (int i = pos; i < pos + len; ++i)
        v = (v << 1) | (bits[static_cast<size_t>(i)] == '1' ? 1 : 0);
    return v;
}

void DecodeCommon::AppendDigits(std::string& text, int value, int digits)
{
    char buffer[16];
    int n = 0;
    // Negative values are written as 0. The digits are collected lowest first and written out in
    // reverse; an int has at most ten, so the buffer suffices. A value longer than the requested
    // width is written whole.
    unsigned v = static_cast<unsigned>(std::max(value, 0));
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 16);
    for (int k = n; k < digits; ++k)
        text.push_back('0');
    while (n > 0)
        text.push_back(buffer[--n]);
}

void DecodeCommon::AppendDate(std::string& text, int date)
{
    // Example: 9295 / 384 is 24 with 79 left, 79 / 32 + 1 is month 3, and 9295 % 32 is day 15,
    // giving 240315.
    AppendDigits(text, date / 384, 2);
    AppendDigits(text, date % 384 / 32 + 1, 2);
    AppendDigits(text, date % 32, 2);
}

long long DecodeCommon::decToBin(int value)
{
    // 19 decimal digits of 0 and 1 still fit a long long; a twentieth would overflow it.
    if (value < 0 || value >= (1 << 19))
        return -1;
    long long digits = 0;
    for (int bit = 18; bit >= 0; --bit)
        digits = digits * 10 + ((value >> bit) & 1);
    return digits;
}

std::string DecodeCommon::binToDec(const std::string& bits)
{
    if (bits.size() <= 63) {
        std::uint64_t v = 0;
        for (char c : bits)
            v = (v << 1) | (c == '1' ? 1u : 0u);
        return std::to_string(v);
    }
    // Little-endian decimal digits, doubled per bit.
    std::vector<int> digits = {0};
    for (char c : bits) {
        // The carry is never more than 1, since 2 x 9 + 1 is 19, so one new digit per bit is
        // enough. Only a nonzero carry adds a digit, which keeps leading zeros out of the result.
        int carry = c == '1' ? 1 : 0;
        for (int& d : digits) {
            const int x = 2 * d + carry;
            d = x % 10;
            carry = x / 10;
        }
        if (carry != 0)
            digits.push_back(carry);
    }
    std::string text;
    for (size_t i = digits.size(); i-- > 0;)
        text.push_back(static_cast<char>('0' + digits[i]));
    return text;
}

int DecodeCommon::CalOneDorPDF417ScoreByCodeWordScore(const std::vector<int>& scores, float minWeight)
{
    if (scores.empty())
        return 0;
    long long sum = 0;
    int minimum = scores[0];
    for (int s : scores) {
        sum += s;
        minimum = std::min(minimum, s);
    }
    const int mean = static_cast<int>(sum / static_cast<long long>(scores.size()));
    // Example: scores 80, 90 and 40 have mean 70 and minimum 40; with minWeight 0.25 that is 52.5
    // + 10, cut to 62. One weak codeword thus pulls the result below the mean.
    return static_cast<int>(static_cast<float>(mean) * (1.0f - minWeight) + static_cast<float>(minimum) * minWeight);
}

int DecodeCommon::CalFinalScoreByCheckDigit(int score, int sign, float term, int divisor)
{
    if (divisor == 0)
        return score;
    // Example: score 80, term 1 and divisor 4 give 100 for sign 1 and 60 for sign -1.
    return static_cast<int>((static_cast<float>(sign) * term / static_cast<float>(divisor) + 1.0f) *
                            static_cast<float>(score));
}

int DecodeCommon::CalCodeWordScoreByMultiRows(int summedScore, int rows)
{
    if (rows <= 0)
        return 0;
    // A codeword read in a single row has no second reading to support it: a sum of 90 counts 30
    // here, while 180 over two rows counts 90.
    if (rows == 1)
        return summedScore / 3;
    return summedScore / rows;
}

}  // namespace kjq
}  // namespace veltrosan
