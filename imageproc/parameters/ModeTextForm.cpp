#include "falvex/ModeTextForm.h"

namespace veltrosan {
namespace modetext {

void AppendInt(std::string& out, long long value)
{
    out += "[";
    out += std::to_string(value);
    out += "]";
}

void AppendText(std::string& out, const std::string& text)
{
    out += "[";
    for (char c : text) {
        if (c == '\\' || c == '[' || c == ']')
            out += '\\';
        out += c;
    }
    out += "]";
}

void AppendLabel(std::string& out, int value, const Label* labels, int count)
{
    for (int i = 0; i < count; ++i) {
        if (labels[i].value == value) {
            out += labels[i].text;
            return;
        }
    }
    AppendInt(out, value);
}

}  // namespace modetext
}  // namespace veltrosan
