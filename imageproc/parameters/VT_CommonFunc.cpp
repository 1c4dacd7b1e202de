/*
 * Turns text from parameters into numbers: single integers, and comma-separated lists in which a
 * dash marks a run. The list parser trims each piece and hands it, or both ends of a run, to the
 * integer converter.
 */
#include "falvex/VT_CommonFunc.h"

#include <charconv>
#include <system_error>

#include "ostrune/ErrorCode.h"

namespace veltrosan {

std::string VT_CommonFunc::Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast is needed because isspace is undefined for negative char values.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Empty text gives the default, but text of blanks alone gives kInvalidNumber, as do "12a" and
// numbers too large for int.
int VT_CommonFunc::ConvertStringToInt(const std::string& text, int defaultValue)
{
    if (text.empty())
        return defaultValue;
    // One optional sign, then digits to the end: "--5" and "- 5" are not
    // numbers, and every int (INT_MIN included) reads as itself.
    const std::string rest = Trim(text);
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    // from_chars reads a '-' but not a '+'; after a '+' a digit must follow.
    if (first != last && *first == '+') {
        ++first;
        // Without the digit test "+-5" would read as -5, since from_chars accepts the minus.
        if (first == last || !std::isdigit(static_cast<unsigned char>(*first)))
            return kInvalidNumber;
    }
    int value = 0;
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec != std::errc() || read.ptr != last)
        return kInvalidNumber;
    return value;
}

// "1, 3-5" gives 1, 3, 4, 5, and "5-3" gives 3, 4, 5. Blank pieces are skipped. When the count
// would pass maxCount, the output is emptied and an error returned, so no partial list is left.
int VT_CommonFunc::ParseNumberStringToIntArray(const std::string& text, std::vector<int>& out, std::size_t maxCount)
{
    out.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = Trim(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty())
            continue;

        const std::size_t dash = piece.find('-');
        // A dash at position 0 is a sign, so "-5" is one number and not a run.
        if (dash != std::string::npos && dash > 0) {
            long long low = ConvertStringToInt(piece.substr(0, dash), 1);
            long long high = ConvertStringToInt(piece.substr(dash + 1), 1);
            if (low > high)
                std::swap(low, high);
            // 64-bit count and bound: a run ending at INT_MAX must stop.
            if (static_cast<unsigned long long>(high - low) + 1 > maxCount - out.size()) {
                out.clear();
                return EC_JSON_VALUE_INVALID;
            }
            for (long long v = low; v <= high; ++v)
                out.push_back(static_cast<int>(v));
        } else {
            if (out.size() >= maxCount) {
                out.clear();
                return EC_JSON_VALUE_INVALID;
            }
            out.push_back(ConvertStringToInt(piece, 1));
        }
    }
    return EC_OK;
}

// The error code is dropped here; a list with too many values comes back empty.
std::vector<int> VT_CommonFunc::ParseNumberStringToIntArray(const std::string& text)
{
    std::vector<int> out;
    ParseNumberStringToIntArray(text, out);
    return out;
}

}  // namespace veltrosan
