/*
 * Measures the boxes of a text line: typical heights, widths and spacing come from raw geometry
 * first, and sizes are measured again later from rectangles that have a type. The early measures
 * take indices into m_rectInfos and report -1 when no value is found. A line that shows a single
 * height borrows the other one from a line that has both, and rectangles near the short height can
 * then be typed at once. The later measures depend on those types.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTCharRectTypeFilter.h"
#include "falvex/VTStatisticalIndicator.h"
#include "CharRectRows.h"

namespace veltrosan {

namespace {

using namespace char_rect_rows;

// Sorts the caller's vector in place and caps the index at the last element, so the result is an
// actual member, never an average. An empty list gives 0.
int MedianAt(std::vector<int>& values, size_t index)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

// Fills out with the short, tall and dominant height. The smoothed histogram decides where a peak
// begins and ends, the raw counts decide how strong it is. Heights that cannot be settled stay -1,
// and GetAllRectType passes over a line whose out[2] is negative.
void VTCharRectTypeFilter::GetRefH(const std::vector<int>& ids, int* out)
{
    out[0] = out[1] = out[2] = -1;
    if (ids.empty())
        return;
    int maxH = 0;
    for (int id : ids)
        maxH = std::max(maxH, m_rectInfos[static_cast<size_t>(id)].rect.height);
    std::vector<int> raw(static_cast<size_t>(maxH) + 1, 0), smooth(raw.size(), 0);
    for (int id : ids) {
        const int h = m_rectInfos[static_cast<size_t>(id)].rect.height;
        if (h >= 0)
            ++raw[static_cast<size_t>(h)];
    }
    VTStatisticalIndicator::EnhanceArray<int>(raw.data(), smooth.data(), static_cast<int>(raw.size()), 1, false);
    const float thr = 0.1f * static_cast<float>(ids.size());

    struct Peak {
        int height;
        float mean;
    };
    std::vector<Peak> peaks;
    int peak = -1, sum = 0, j = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const bool inside = static_cast<float>(smooth[i]) > thr;
        if (inside) {
            if (peak < 0 || smooth[i] > smooth[static_cast<size_t>(peak)])
                peak = static_cast<int>(i);
            sum += raw[i];
            if (raw[i] > 0)
                ++j;
        }
        // A run closes at the first height outside it or at the last bin; without the second test
        // a peak at the largest height would be lost.
        if (peak >= 0 && (!inside || i + 1 == raw.size())) {
            // The strength is an average over occupied heights: raw counts 3, 0, 5 give 8 / 2 = 4.
            // A run with one rectangle at each occupied height has mean 1 and is dropped.
            const float mean = j > 0 ? static_cast<float>(sum) / static_cast<float>(j) : 0.0f;
            if (j > 0 && mean > 1.0f && peak != 0)
                peaks.push_back({peak, mean});
            peak = -1;
            sum = j = 0;
        }
    }

    if (peaks.size() == 1) {
        out[2] = peaks[0].height;
    } else if (peaks.size() == 2) {
        // Peaks are stored by rising height, so q is above 1. Heights 20 and 30 give 1.5 and
        // become short and tall; 20 and 50 give 2.5, and all three outputs stay -1.
        const float q = static_cast<float>(peaks[1].height) / static_cast<float>(peaks[0].height);
        if (q > 1.3f && q < 2.0f) {
            out[0] = peaks[0].height;
            out[1] = peaks[1].height;
            out[2] = peaks[1].mean > peaks[0].mean ? peaks[1].height : peaks[0].height;
        }
    } else if (peaks.size() >= 3) {
        int best = 0;
        for (size_t l = 0; l < peaks.size(); ++l)
            for (size_t m = l + 1; m < peaks.size(); ++m) {
                const float q = static_cast<float>(peaks[m].height) / static_cast<float>(peaks[l].height);
                const int ml = static_cast<int>(peaks[l].mean), mm = static_cast<int>(peaks[m].mean);
                if (q > 1.3f && q < 1.6f && ml + mm > best) {
                    best = ml + mm;
                    out[0] = peaks[l].height;
                    out[1] = peaks[m].height;
                    out[2] = ml >= mm ? peaks[l].height : peaks[m].height;
                }
            }
        // Stored means are above 1, so a matching pair scores at least 2 and a best of 0 means
        // that none matched. The stable sort then prefers the lower height among equal means.
        if (best == 0) {
            std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.mean > b.mean; });
            out[2] = peaks[0].height;
        }
    }
}

// Takes ids by value because it reorders them. Eight rectangles give the sorted widths at
// positions 4 and 6; a single one supplies both results.
void VTCharRectTypeFilter::GetRefW(std::vector<int> ids, int* out)
{
    if (ids.empty()) {
        out[0] = out[1] = -1;
        return;
    }
    std::sort(ids.begin(), ids.end(), [this](int a, int b) {
        return m_rectInfos[static_cast<size_t>(a)].rect.width < m_rectInfos[static_cast<size_t>(b)].rect.width;
    });
    const size_t n = ids.size();
    out[0] = m_rectInfos[static_cast<size_t>(ids[n / 2])].rect.width;
    out[1] = m_rectInfos[static_cast<size_t>(ids[3 * n / 4])].rect.width;
}

// Typical spacing between neighbours, with ids expected from left to right. The median is taken
// after unusually small and large gaps are cut off: sorted gaps 1, 4, 4, 5, 20 give c = 4, k = 1
// and cut = 4, so position 2 with value 4 is returned.
int VTCharRectTypeFilter::GetRectGap(const std::vector<int>& ids)
{
    if (ids.size() < 2)
        return -1;
    std::vector<int> gaps;
    for (size_t i = 1; i < ids.size(); ++i) {
        const VTRect_<int>& l = m_rectInfos[static_cast<size_t>(ids[i - 1])].rect;
        const VTRect_<int>& r = m_rectInfos[static_cast<size_t>(ids[i])].rect;
        // The distance starts at the last column of the left box, so touching boxes have gap 1.
        // Overlaps are raised to 1 too, which keeps c positive.
        const int gap = r.x - (l.x + l.width - 1);
        gaps.push_back(gap >= 2 ? gap : 1);
    }
    std::sort(gaps.begin(), gaps.end());
    const size_t n = gaps.size();
    const size_t ci = std::min(n - 1, static_cast<size_t>(std::lround(0.33 * static_cast<double>(n))));
    const int c = gaps[ci];
    size_t k = 0, cut = n;
    for (size_t i = 0; i < n; ++i) {
        if (gaps[i] > 2.5 * c) {
            cut = i;
            break;
        }
        if (gaps[i] < 0.33 * c)
            ++k;
    }
    return gaps[std::min(n - 1, k + (cut - std::min(cut, k)) / 2)];
}

// Types by height alone and overwrites a type already present. A short height of 20 accepts
// heights 17 to 22. Both points are filled in because GetRefRectIds measures distances with them
// when these rectangles serve as references.
void VTCharRectTypeFilter::InitShort(const std::vector<int>& ids, int shortHeight)
{
    for (int id : ids) {
        RectInfo& info = m_rectInfos[static_cast<size_t>(id)];
        const VTRect_<int>& r = info.rect;
        if (r.height > 0.8 * shortHeight && r.height < shortHeight / 0.9) {
            info.type = CRT_SHORT;
            info.topLine = 2;
            info.bottomLine = 3;
            info.topPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y);
            info.bottomPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y + r.height - 1);
        }
    }
}

// More than 80 percent of the line's rectangles must fit one of the two heights, so 8 of 10 fail
// and 9 of 10 pass.
bool VTCharRectTypeFilter::VerifyRefH(int a, int b, int line)
{
    const std::vector<int>& ids = m_lineInfos[static_cast<size_t>(line)].rectIds;
    if (ids.empty())
        return false;
    int count = 0;
    for (int id : ids) {
        const int h = m_rectInfos[static_cast<size_t>(id)].rect.height;
        if (FitsHeight(h, a) || FitsHeight(h, b))
            ++count;
    }
    return static_cast<float>(count) / static_cast<float>(ids.size()) > 0.8f;
}

// j is a position in order, not a line index. The line's dominant height takes the role it matches
// in a line that has both heights, and the other role is copied. If 30 matches a tall 31 whose
// short height is 20, this line gets 20 and 30.
void VTCharRectTypeFilter::FindShortHByRef(int j, const std::vector<int>& order)
{
    LineInfo& l = m_lineInfos[static_cast<size_t>(order[static_cast<size_t>(j)])];
    const int r = l.refHeight;
    float bestRatio = -1.0f;
    int bestShort = 0, bestTall = 0;
    bool matchedTall = false;
    for (int m : order) {
        const LineInfo& other = m_lineInfos[static_cast<size_t>(m)];
        if (other.shortHeight < 0)
            continue;
        const bool fitsShort = FitsHeight(r, other.shortHeight), fitsTall = FitsHeight(r, other.tallHeight);
        if (!(fitsShort || fitsTall) || !VerifyRefH(other.shortHeight, other.tallHeight, order[static_cast<size_t>(j)]))
            continue;
        const int matched = fitsTall ? other.tallHeight : other.shortHeight;
        const float ratio = r == matched ? 1.0f
                                         : static_cast<float>(std::min(r, matched)) /
                                               static_cast<float>(std::max(r, matched));
        // On equal ratios the later line in order wins.
        if (ratio >= bestRatio) {
            bestRatio = ratio;
            matchedTall = fitsTall;
            bestShort = other.shortHeight;
            bestTall = other.tallHeight;
        }
    }
    if (bestRatio < 0)
        return;
    if (matchedTall) {
        l.shortHeight = bestShort;
        l.tallHeight = r;
    } else {
        l.shortHeight = r;
        l.tallHeight = bestTall;
    }
}

// Medians over all lines, with 0 for a class that has no rectangle. Types other than short, tall
// and descender still count toward the width.
void VTCharRectTypeFilter::GetMedianRectHW(int* h, int& w)
{
    std::vector<int> widths, shorts, talls;
    for (const LineInfo& line : m_lineInfos)
        for (int id : line.rectIds) {
            const RectInfo& info = m_rectInfos[static_cast<size_t>(id)];
            if (info.type == CRT_UNDECIDED)
                continue;
            widths.push_back(info.rect.width);
            if (info.type == CRT_SHORT)
                shorts.push_back(info.rect.height);
            else if (info.type == CRT_TALL || info.type == CRT_DESCENDER)
                talls.push_back(info.rect.height);
        }
    h[0] = MedianAt(shorts, shorts.size() / 2);
    h[1] = MedianAt(talls, talls.size() / 2);
    w = MedianAt(widths, widths.size() / 2);
}

namespace {

bool InLineFont(const std::vector<SegInfo>& segs, const RectInfo& info)
{
    return info.segId >= 0 && static_cast<size_t>(info.segId) < segs.size() &&
           segs[static_cast<size_t>(info.segId)].fontSize == 0;
}

}  // namespace

bool VTCharRectTypeFilter::GetLineRectH(int line, int& shortH, int& tallH)
{
    std::vector<int> shorts, talls;
    for (int id : m_lineInfos[static_cast<size_t>(line)].rectIds) {
        const RectInfo& info = m_rectInfos[static_cast<size_t>(id)];
        if (!InLineFont(m_segInfos, info))
            continue;
        if (info.type == CRT_SHORT)
            shorts.push_back(info.rect.height);
        else if (info.type == CRT_TALL || info.type == CRT_DESCENDER)
            talls.push_back(info.rect.height);
    }
    shortH = shorts.empty() ? -1 : MedianAt(shorts, (shorts.size() - 1) / 2);
    tallH = talls.empty() ? -1 : MedianAt(talls, talls.size() / 2);
    if (shortH < 0) {
        if (tallH < 0)
            return false;
        // A missing class follows from the fixed ratio, cut to an integer: tall 30 gives short 20,
        // and short 20 gives tall 29.
        shortH = static_cast<int>(tallH * 0.6789);
        return true;
    }
    if (tallH < 0)
        tallH = static_cast<int>(shortH / 0.6789);
    return true;
}

float VTCharRectTypeFilter::GetLineRectW(int line)
{
    const std::vector<int>& ids = m_lineInfos[static_cast<size_t>(line)].rectIds;
    std::vector<int> widths;
    for (int id : ids) {
        const RectInfo& info = m_rectInfos[static_cast<size_t>(id)];
        if (!InLineFont(m_segInfos, info) || info.rect.height <= 0)
            continue;
        const float r = static_cast<float>(info.rect.width) / static_cast<float>(info.rect.height);
        if ((info.type == CRT_SHORT && r >= 0.85f && r <= 1.5f) ||
            ((info.type == CRT_TALL || info.type == CRT_DESCENDER) && r >= 0.6f && r <= 1.2f))
            widths.push_back(info.rect.width);
    }
    // The share is taken over the whole line, including rectangles filtered out above, so a line
    // of 20 needs 5. Passing this test also means that widths is not empty.
    if (ids.empty() || static_cast<float>(widths.size()) / static_cast<float>(ids.size()) < 0.25f)
        return -1.0f;
    std::sort(widths.begin(), widths.end());
    const size_t n = widths.size();
    long long sum = 0;
    size_t count = 0;
    // Both bounds are included: six widths use positions 2 to 4.
    for (size_t i = n / 3; i <= 2 * n / 3 && i < n; ++i, ++count)
        sum += widths[i];
    return count ? static_cast<float>(sum) / static_cast<float>(count) : -1.0f;
}

}  // namespace veltrosan
