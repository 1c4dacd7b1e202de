#include "falvex/VT_CommonFunc.h"

#include <climits>
#include <sstream>

#include "ostrune/ErrorCode.h"

namespace veltrosan {

std::string VT_CommonFunc::Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

int VT_CommonFunc::ConvertStringToInt(const std::string& text, int defaultValue)
{
    if (text.empty())
        return defaultValue;
    std::string rest = Trim(text);
    bool negative = false;
    if (!rest.empty() && rest[0] == '-') {
        negative = true;
        rest.erase(0, 1);
    }
    if (rest.empty())
        return kInvalidNumber;
    std::istringstream stream(rest);
    long long value = 0;
    stream >> value;
    if (stream.fail() || !stream.eof())
        return kInvalidNumber;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return kInvalidNumber;
    return static_cast<int>(value);
}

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

std::vector<int> VT_CommonFunc::ParseNumberStringToIntArray(const std::string& text)
{
    std::vector<int> out;
    ParseNumberStringToIntArray(text, out);
    return out;
}

}  // namespace veltrosan
