#include "localization/KJQ1DContourSymbolsMeet.h"

#include <cstddef>

namespace veltrosan {
namespace kjq {

namespace {

// White space between the blocks of two neighbouring entries along the code.
float WhiteGap(const CodeConnBlock& a, const CodeConnBlock& b, float centreGap)
{
    return centreGap - 0.5f * static_cast<float>(a.width + b.width);
}

// Whether the plain bars from entry `from` on, stepping by `step` away from
// a quiet zone, end like a PDF417 start or stop pattern: bars spaced no
// wider than its spaces, one wide bar (7 or 8 modules) and narrow ones,
// 17 or 18 modules in all. Entries without a bar (null) end the pattern.
bool IsEdgePattern(const std::vector<const CodeConnBlock*>& bars, const std::vector<float>& gaps, int from, int step,
                   float module)
{
    const int n = static_cast<int>(bars.size());
    int wide = 0;
    float span = 0.0f;
    for (int i = from; i >= 0 && i < n && bars[static_cast<std::size_t>(i)]; i += step) {
        const CodeConnBlock& bar = *bars[static_cast<std::size_t>(i)];
        if (i != from) {
            const float gap = gaps[static_cast<std::size_t>(step > 0 ? i - 1 : i)];
            if (WhiteGap(*bars[static_cast<std::size_t>(i - step)], bar, gap) > 4.0f * module)
                break;
            span += gap;
        }
        const float width = static_cast<float>(bar.width);
        if (width >= 5.0f * module && width <= 10.0f * module)
            ++wide;
        else if (width > 2.5f * module)
            return false;
        if (span + 0.5f * static_cast<float>(bar.width + bars[static_cast<std::size_t>(from)]->width) > 22.0f * module)
            return false;
    }
    return wide == 1;
}

}  // namespace

// Where two PDF417 symbols printed side by side meet among the entries
// [first, last]: a quiet zone of several modules between the edge pattern
// of one and that of the other. Inside a symbol the blocks of missed
// row-indicator columns leave gaps as wide, so the gap threshold of the
// clustering alone joins the two. The module is the codeword pitch of neighbouring column
// blocks over 17. Returns the entry before the quiet zone, or -1.
int SymbolsMeetAfter(const std::vector<const CodeConnBlock*>& bars, const std::vector<float>& gaps, int first,
                     int last)
{
    float pitch = 0.0f;
    for (int i = first; i < last; ++i) {
        const float gap = gaps[static_cast<std::size_t>(i)];
        if (!bars[static_cast<std::size_t>(i)] && !bars[static_cast<std::size_t>(i + 1)] && gap > 0.0f &&
            (pitch == 0.0f || gap < pitch))
            pitch = gap;
    }
    // No symbol of modules under a pixel is read: such a pitch is no
    // codeword's.
    const float module = pitch / 17.0f;
    if (module < 1.0f)
        return -1;
    for (int i = first; i < last; ++i) {
        const CodeConnBlock* a = bars[static_cast<std::size_t>(i)];
        const CodeConnBlock* b = bars[static_cast<std::size_t>(i + 1)];
        // Two quiet zones of at least 2 modules each, with room to spare.
        if (!a || !b || WhiteGap(*a, *b, gaps[static_cast<std::size_t>(i)]) < 8.0f * module)
            continue;
        if (IsEdgePattern(bars, gaps, i, -1, module) && IsEdgePattern(bars, gaps, i + 1, 1, module))
            return i;
    }
    return -1;
}

}  // namespace kjq
}  // namespace veltrosan
