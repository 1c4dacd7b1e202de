#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Conversions between template texts and values, shared by every reader.
class VT_API VT_CommonFunc {
public:
    // Ranges like "1-2000000000" would otherwise expand to billions of
    // integers; a number text never yields more than this many.
    static constexpr std::size_t kMaxNumberStringElements = 65536;

    // The value whose name matches the text, ignoring case and blanks around
    // it; the default for the empty text or an unknown name.
    template <typename T>
    static T ConvertJsonValueToEnum(const char* const* names, int count, const std::string& text, const T* values, T defaultValue)
    {
        if (text.empty())
            return defaultValue;
        const std::string wanted = lowerTrimmed(text);
        for (int i = 0; i < count; ++i) {
            if (lowerTrimmed(names[i]) == wanted)
                return values[i];
        }
        return defaultValue;
    }

    // The first name whose value matches; the table's first name otherwise.
    template <typename T>
    static std::string ConvertEnumToJsonValue(T value, const char* const* names, int count, const T* values)
    {
        for (int i = 0; i < count; ++i) {
            if (values[i] == value)
                return names[i];
        }
        return count > 0 ? names[0] : std::string();
    }

    // The integer written in the text; the default for the empty text and
    // kInvalidNumber when the text is not a whole 32-bit decimal number.
    static int ConvertStringToInt(const std::string& text, int defaultValue);
    static constexpr int kInvalidNumber = -1000000;

    // Expands a number text such as "1,3-5" into 1, 3, 4, 5. Returns 0, or
    // -10033 (out left empty) when it would exceed maxCount elements.
    static int ParseNumberStringToIntArray(const std::string& text, std::vector<int>& out,
                                           std::size_t maxCount = kMaxNumberStringElements);
    // Same, giving an empty list for a text over the limit.
    static std::vector<int> ParseNumberStringToIntArray(const std::string& text);

    static std::string Trim(const std::string& text);

private:
    static std::string lowerTrimmed(const std::string& text)
    {
        std::string out = Trim(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    }
};

}  // namespace veltrosan
