#pragma once

#include <algorithm>
#include <iterator>
#include <string>

namespace symboltools {

// zint's GS1 data ("[01]...[10]...") as the element string a reader gives:
// the brackets dropped, and a field of variable length that another follows
// ended by the group separator. The AIs of predefined length, by their first
// two digits, are those of the GS1 table.
inline std::string gs1ElementString(const std::string& data)
{
    static const char* const kPredefined[] = {"00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
                                              "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
    std::string text;
    bool variable = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '[') {
            if (variable)
                text.push_back('\x1d');
            const std::string ai = data.substr(i + 1, 2);
            variable = std::find(std::begin(kPredefined), std::end(kPredefined), ai) == std::end(kPredefined);
        } else if (c != ']') {
            text.push_back(c);
        }
    }
    return text;
}

}  // namespace symboltools
