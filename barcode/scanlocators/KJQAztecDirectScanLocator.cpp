/*
 * Confirms a bull's-eye of evenly wide rings from two starting points: a row of equal runs, or a
 * line laid across the rings. Both methods cut out a window of seven runs, take the middle of its
 * fourth run as the centre and measure the crossing direction there. The horizontal and vertical
 * spans then go through the same adjustment to GenerateSingleQROrAztecPattern, whose first success
 * ends the search.
 */
#include "scanlocators/KJQAztecDirectScanLocator.h"

namespace veltrosan {
namespace kjq {

KJQAztecDirectScanLocator::KJQAztecDirectScanLocator(VTContourImg* image) : KJQDirectScanLocatorBase(image)
{
    isAztecMode = true;
}

KJQAztecDirectScanLocator::~KJQAztecDirectScanLocator() = default;

bool KJQAztecDirectScanLocator::StrengthenVerificationOfCodeCharacterOfAztecByEqualRatio(
    int row, int from, int to, const int* runs, int s, const std::vector<int>& extraRuns, int n, float module)
{
    RunSequence(runs, s, extraRuns, m_sequence);
    const std::vector<int>& seq = m_sequence;
    const int size = static_cast<int>(seq.size());
    // Three runs and half of the fourth lead to the centre column: with runs of 4 pixels from 100
    // that is x = 114, and a module of 4 puts the probe's ends 16 pixels above and below the row
    // before the stretch.
    const int x = from + seq[0] + seq[1] + seq[2] + seq[3] / 2;
    const int h = static_cast<int>(4.0f * module + 0.5f);
    VT_LineSegmentEnhanced line(VTPoint_<int>(x, row - h), VTPoint_<int>(x, row + h));
    line.StretchLength(LSPA_MIDDLE_POINT, 0.1f, LSLTM_RATIO);
    // The first window needs no extra run, so n of them allow n / 2 + 1 windows; n = 4 gives
    // three.
    for (int i = -1, t = 0; i <= n / 2 - 1; ++i, ++t) {
        std::vector<InterPtsScore> candidates;
        FindProbeLineSatisifyEqualRatioIntervalPts(line, candidates, false);
        for (const InterPtsScore& c : candidates) {
            VTPoint_<int> hor[2] = {VTPoint_<int>(from, row), VTPoint_<int>(to, row)};
            VTPoint_<int> ver[2] = {c.first[0], c.first[1]};
            AdjustQROrAztecPatternHorVerInitScanLine(hor, ver);
            if (GenerateSingleQROrAztecPattern(hor, ver, nullptr, nullptr))
                return true;
        }
        // Two runs further right: the window's pairs, then the extension's.
        static const int kFirstSteps[3][3] = {{3, 4, 5}, {5, 6, 7}, {7, 9, 10}};
        if (8 + 2 * t >= size || !ShiftOverRuns(line, seq, t, kFirstSteps))
            break;
        from += seq[static_cast<size_t>(2 * t)] + seq[static_cast<size_t>(2 * t + 1)];
        to += seq[static_cast<size_t>(7 + 2 * t)] + seq[static_cast<size_t>(8 + 2 * t)];
    }
    return false;
}

bool KJQAztecDirectScanLocator::CalcInitCodeAreaByAztecOuterRatio(const VT_LineSegmentEnhanced& line, float module)
{
    if (ColumnHasFewerRuns(line, 9))
        return false;
    const VT_BinaryImageProbeLine probe = Probe(line);
    const auto& seg = probe.GetSegmentInfoVector();
    const int n = static_cast<int>(seg.size());
    if (n < 9)
        return false;
    auto fits = [&](int i) {
        const float w = static_cast<float>(seg[static_cast<size_t>(i)].length);
        return w >= 0.5f * module && w <= 1.5f * module;
    };
    // Segment 0 can be cut short by the end of the line, so the search starts behind it.
    int first = 1;
    while (first < n && seg[static_cast<size_t>(first)].color != 0)
        ++first;
    int begin = -1, end = -1;
    for (int i = first; i < n;) {
        if (!fits(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && fits(j + 1))
            ++j;
        // A stretch of module-sized segments counts when it holds half of all segments or reaches
        // the last two; with n = 12, four segments at 1 to 4 are passed over.
        if (j - i + 1 >= n / 2 || j >= n - 2) {
            begin = i;
            end = j;
            break;
        }
        i = j + 1;
    }
    if (begin < 0)
        return false;
    // Both ends are trimmed to colour 0, the colour each window below is meant to start on as it
    // steps by two.
    while (begin <= end && seg[static_cast<size_t>(begin)].color != 0)
        ++begin;
    while (end >= begin && seg[static_cast<size_t>(end)].color != 0)
        --end;
    if (end - begin + 1 < 7)
        return false;
    const int reach = static_cast<int>(4.0f * module);
    // The bound keeps l + 6 within end: begin = 1 and end = 9 try the windows 1 to 7 and 3 to 9.
    for (int l = begin; l + 3 < end - 2; l += 2) {
        const auto& middle = seg[static_cast<size_t>(l + 3)];
        const VTPoint_<int> m((middle.startPixel.x + middle.endPixel.x) / 2,
                              (middle.startPixel.y + middle.endPixel.y) / 2);
        const VT_LineSegmentEnhanced across(VTPoint_<int>(m.x - reach, m.y), VTPoint_<int>(m.x + reach, m.y));
        VTPoint_<int> hor[2];
        if (!IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(across, hor, false))
            continue;
        VTPoint_<int> ver[2] = {seg[static_cast<size_t>(l)].startPixel, seg[static_cast<size_t>(l + 6)].endPixel};
        AdjustQROrAztecPatternHorVerInitScanLine(hor, ver);
        if (GenerateSingleQROrAztecPattern(hor, ver, nullptr, nullptr))
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
