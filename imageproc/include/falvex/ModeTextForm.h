#pragma once

#include <string>

#include "ostrune/VTExport.h"

// Pieces of the mode text forms that stages hash into image ids. Equal
// settings must give equal texts and different settings different texts.
namespace veltrosan {
namespace modetext {

struct Label {
    int value;
    const char* text;  // "" prints nothing for that value
};

// "[value]".
VT_API void AppendInt(std::string& out, long long value);
// "[text]", with '\', '[' and ']' escaped so that no text can imitate the
// item boundaries of a neighbour.
VT_API void AppendText(std::string& out, const std::string& text);
// "[NAME]" for a value of the table; "[value]" for any other value.
VT_API void AppendLabel(std::string& out, int value, const Label* labels, int count);

}  // namespace modetext
}  // namespace veltrosan
