/*
 * Turns a list of run widths into segment records with running start positions, scaled lengths and
 * alternating colours. RowToSegments rebuilds the caller's vector and restarts total, while the
 * other two append and carry total on. Starts are scaled from the running total, not summed from
 * scaled lengths.
 */
#include "decode/OnedRowSegments.h"

#include <algorithm>
#include <cstddef>

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// A record with every field the row decoders do not take from here at 0.
SegmentInfo BlankSegment()
{
    SegmentInfo s;
    s.normalizedLength = 0;
    s.normalizedStart = 0;
    return s;
}

int ColourOf(std::size_t i)
{
    return i % 2 == 0 ? 255 : 0;
}

}  // namespace

void RowToSegments(const std::vector<int>& widths, std::vector<SegmentInfo>& segments, int& total)
{
    // The blank record fills only newly added entries; those kept from an earlier row hold on to
    // the fields not written below.
    segments.resize(widths.size(), BlankSegment());
    total = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SegmentInfo& s = segments[i];
        s.startPosition = total;
        s.length = widths[i];
        s.normalizedLength = widths[i] * 10;
        s.normalizedStart = total * 10;
        s.color = ColourOf(i);
        total += widths[i];
    }
}

void RowToSegmentsForExtractedLines(const std::vector<int>& widths, std::vector<SegmentInfo>& segments, int& total,
                                    int narrowTarget)
{
    if (widths.empty())
        return;
    std::vector<int> sorted(widths);
    std::sort(sorted.begin(), sorted.end());
    // The narrow width: the mean of the narrowest fifth, averaged with the
    // width just past it.
    const double q = 0.2 * static_cast<double>(sorted.size());
    long long sum = 0;
    std::size_t k = 0;
    // For ten widths that sort to 2, 2, 4 and so on, q is 2: the mean of the first two is 2, the
    // next width is 4, and the narrow width is 3. The k == 0 case takes one width from lists too
    // short for a fifth.
    for (; k < sorted.size() && (k == 0 || static_cast<double>(k) < q); ++k)
        sum += sorted[k];
    const double mean = static_cast<double>(sum) / static_cast<double>(k);
    const std::size_t at = std::min(static_cast<std::size_t>(q), sorted.size() - 1);
    const double narrow = (static_cast<double>(sorted[at]) + mean) * 0.5;
    const float factor = narrow > 0.0 ? static_cast<float>(narrowTarget) / static_cast<float>(narrow) : 0.0f;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SegmentInfo s = BlankSegment();
        s.length = widths[i];
        s.normalizedLength = static_cast<int>(static_cast<float>(widths[i]) * factor);
        s.startPosition = total;
        s.normalizedStart = static_cast<int>(static_cast<float>(total) * factor);
        s.color = ColourOf(i);
        segments.push_back(s);
        total += widths[i];
    }
}

void RowToSegments1(std::vector<int> widths, std::vector<SegmentInfo>& segments, int& total)
{
    // Colour follows the index within widths, so an appended list starts again with a bar.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SegmentInfo s = BlankSegment();
        s.length = widths[i];
        s.normalizedLength = widths[i] * 10;
        s.startPosition = total;
        s.normalizedStart = total * 10;
        s.color = ColourOf(i);
        segments.push_back(s);
        total += widths[i];
    }
}

}  // namespace kjq
}  // namespace veltrosan
