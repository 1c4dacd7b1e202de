// Short reads of the wide/narrow symbologies without a check character:
// one or two ITF digit pairs, a few Code 11 characters. Nothing but the
// widths of a few elements stands behind such a read, so the rows it was
// read from must show those widths as two.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/TwoWidthRows.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::size_t kShortTextLength = 4;

// Code 11's start and stop pattern; the gap after the start and after each
// character is narrow, but loosely so, and is left out of the comparison.
constexpr int kCode11Ends[] = {1, 1, 3, 3, 1};
constexpr std::size_t kCode11Elements = 5;
constexpr int kGap = 0;

// The read's elements in modules, bar first; empty when the widths do not
// hold the text's elements. ITF widths hold every element; Code 11's hold
// two of the start's, five a character's and three of the stop's, no gaps.
std::vector<int> ReadModules(std::uint64_t format, std::size_t textLength, const std::vector<int>& widths)
{
    if (format == BF_ITF)
        return widths.size() == 4 + 5 * textLength + 3 ? widths : std::vector<int>();
    if (widths.size() != 2 + kCode11Elements * textLength + 3)
        return {};
    std::vector<int> modules(std::begin(kCode11Ends), std::end(kCode11Ends));
    for (std::size_t c = 0; c < textLength; ++c) {
        modules.push_back(kGap);
        const auto first = widths.begin() + static_cast<std::ptrdiff_t>(2 + kCode11Elements * c);
        modules.insert(modules.end(), first, first + static_cast<std::ptrdiff_t>(kCode11Elements));
    }
    modules.push_back(kGap);
    modules.insert(modules.end(), std::begin(kCode11Ends), std::end(kCode11Ends));
    return modules;
}

}  // namespace

bool KJQOnedDecoder::ShortReadShownByRows(const std::string& text, const std::vector<int>& widths) const
{
    if ((mBarcodeFormat != BF_ITF && mBarcodeFormat != BF_CODE_11) || text.size() > kShortTextLength)
        return true;
    const std::vector<int> modules = ReadModules(mBarcodeFormat, text.size(), widths);
    if (modules.empty())
        return true;
    std::vector<std::vector<int>> rows;
    for (const auto* list : {&mProbeRows, &mDecodeRows}) {
        for (const VTRef<KJQOnedRowDecoder>& row : *list) {
            const int first = row->firstSeg, last = row->lastSeg;
            if (first < 0 || last < first || static_cast<std::size_t>(last) >= row->segments.size() ||
                static_cast<std::size_t>(last - first + 1) != modules.size() ||
                row->segments[static_cast<std::size_t>(first)].color != 255)
                continue;
            std::vector<int> lengths;
            for (int k = first; k <= last; ++k)
                lengths.push_back(row->segments[static_cast<std::size_t>(k)].length);
            rows.push_back(lengths);
        }
    }
    // Rows that cut the symbol into other runs cannot tell.
    return rows.empty() || AnyRowShowsTwoWidths(modules, rows);
}

}  // namespace kjq
}  // namespace veltrosan
