/*
 * Finds short and tall reference heights from peaks in the height counts of m_charRectInfos, turns
 * them into a vertical tolerance, and withdraws types that do not suit the height of their class.
 * StatisticGapDelta reads the heights that GetReferCharRectHeight stores, so the heights have to
 * be estimated first. The class checks work on the vectors passed in instead of the stored
 * heights; they set types to undecided and leave the rectangles as they are.
 */
#include <algorithm>
#include <cmath>

#include "falvex/ContourSizeStatistics.h"
#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

namespace {

// Counts per height 0..largest height; heights outside are not counted.
template <typename HeightOf>
std::vector<int> HeightHistogram(size_t n, HeightOf heightOf)
{
    // Starting at 0 leaves at least one bin, even for n = 0, so the peak search gets a length of 1
    // or more.
    int maxH = 0;
    for (size_t i = 0; i < n; ++i)
        maxH = std::max(maxH, heightOf(i));
    std::vector<int> hist(static_cast<size_t>(maxH) + 1, 0);
    for (size_t i = 0; i < n; ++i)
        if (heightOf(i) >= 0)
            ++hist[static_cast<size_t>(heightOf(i))];
    return hist;
}

// Index of the first peak of the raw height histogram of the rectangles of
// the given types; keep when there is none.
int FirstRawPeak(const std::vector<VTCharRectInfoStruct>& infos, bool (*member)(VTCharRectType), int keep)
{
    std::vector<int> heights;
    for (const VTCharRectInfoStruct& info : infos)
        if (member(info.type))
            heights.push_back(info.rect->height);
    std::vector<int> hist = HeightHistogram(heights.size(), [&](size_t i) { return heights[i]; });
    std::vector<std::pair<int, int>> peaks;
    SeekPeakValue(hist.data(), static_cast<int>(hist.size()), peaks);
    return peaks.empty() ? keep : peaks.front().first;
}

}  // namespace

// Returns whether the short height dominates, and true as well for no rectangles. The stored
// heights keep their earlier values when no combination of peaks fits. Mode 3 needs three peaks,
// other modes a pair; the highest total count wins, and the first combination on a tie.
bool VTCharRectTypeFilter::GetReferCharRectHeight(int mode)
{
    const size_t n = m_charRectInfos.size();
    if (n == 0)
        return true;
    std::vector<int> raw = HeightHistogram(n, [&](size_t i) { return m_charRectInfos[i].rect->height; });
    std::vector<int> smoothed(raw.size(), 0);
    StatisticPeakValue(raw.data(), smoothed.data(), static_cast<int>(raw.size()), m_peakHeight, 1);
    std::vector<std::pair<int, int>> peaks;
    SeekPeakValue(smoothed.data(), static_cast<int>(smoothed.size()), peaks);

    bool shortDominates = true;
    if (peaks.size() >= 2) {
        // The first peak counts as dominant unless a later one is strictly higher. Outside mode 3
        // the chosen pair replaces this verdict below.
        for (size_t i = 1; i < peaks.size(); ++i)
            if (peaks[i].second > peaks[0].second)
                shortDominates = false;
        int best = 0;
        if (mode == 3) {
            for (size_t i = 0; i < peaks.size(); ++i)
                for (size_t j = i + 1; j < peaks.size(); ++j)
                    for (size_t k = j + 1; k < peaks.size(); ++k) {
                        const float q = static_cast<float>(peaks[i].first) / static_cast<float>(peaks[j].first);
                        const int score = peaks[i].second + peaks[j].second + peaks[k].second;
                        // The ratio has to lie between about 0.33 and 0.67; 20 and 40 meet it with
                        // 0.5. The third peak adds to the score, but its height is not stored.
                        if (std::abs(q - 0.5f) < 0.17f && score > best) {
                            best = score;
                            m_shortHeight = peaks[i].first;
                            m_tallHeight = peaks[j].first;
                        }
                    }
        } else {
            for (size_t i = 0; i < peaks.size(); ++i)
                for (size_t j = i + 1; j < peaks.size(); ++j) {
                    const float q = static_cast<float>(peaks[i].first) / static_cast<float>(peaks[j].first);
                    const int score = peaks[i].second + peaks[j].second;
                    if (q > m_shortTallRateLow && q < m_shortTallRateHigh && score > best) {
                        best = score;
                        m_shortHeight = peaks[i].first;
                        m_tallHeight = peaks[j].first;
                        shortDominates = peaks[i].second > peaks[j].second;
                    }
                }
        }
    }

    // Given types refine the heights.
    int countShort = 0, countOther = 0;
    for (const VTCharRectInfoStruct& info : m_charRectInfos) {
        if (info.type == CRT_SHORT)
            ++countShort;
        else if (info.type != CRT_UNDECIDED)
            ++countOther;
    }
    // Where types are given, the peak of their own heights replaces the estimate above; without
    // such a peak the estimate stays.
    if (countShort > 0)
        m_shortHeight = FirstRawPeak(m_charRectInfos, [](VTCharRectType t) { return t == CRT_SHORT; }, m_shortHeight);
    if (countOther > 0)
        m_tallHeight = FirstRawPeak(
            m_charRectInfos, [](VTCharRectType t) { return t != CRT_SHORT && t != CRT_UNDECIDED; }, m_tallHeight);
    // With one class given, the other height is still an estimate from all rectangles together, so
    // it is dropped to -1 when it does not go with the given one.
    if (countShort > 0 && countOther == 0 && m_tallHeight > 0 && !IsAroundHalf(m_shortHeight, m_tallHeight, 0.8f))
        m_tallHeight = -1;
    if (countShort == 0 && countOther > 0 && m_shortHeight > 0 && !IsAroundHalf(m_shortHeight, m_tallHeight, 0.8f))
        m_shortHeight = -1;
    return shortDominates;
}

// Derives a vertical tolerance of at least 2 from the steps between neighbouring rectangles. With
// short and peak height 20, tall 30 and no given types, steps below 6 are ignored, a first peak at
// 10 is cut to 8, and the cap of 0.75 * 10 makes it 7.
int VTCharRectTypeFilter::StatisticGapDelta()
{
    int b = -1;
    const size_t n = m_charRectInfos.size();
    if (n >= 2) {
        int base = static_cast<int>(0.15 * (m_shortHeight > 0 ? m_shortHeight : m_peakHeight));
        if (m_existTypeFlag && m_typeHeights[0] > 0 && m_typeHeights[1] > 0)
            base = std::max(base, static_cast<int>(0.6 * (m_typeHeights[0] - m_typeHeights[1])));
        else if (m_shortHeight > 0 && m_tallHeight > 0)
            base = std::max(base, static_cast<int>(0.6 * (m_tallHeight - m_shortHeight)));
        const int minValue = std::max(base, 2);
        std::vector<int> steps;
        for (size_t i = 1; i < n; ++i) {
            const VTRect_<int>& a = *m_charRectInfos[i - 1].rect;
            const VTRect_<int>& c = *m_charRectInfos[i].rect;
            // Both edges are compared, since neighbours can agree at the bottom and differ at the
            // top, or the reverse.
            steps.push_back(std::abs(c.y - a.y));
            steps.push_back(std::abs((c.y + c.height) - (a.y + a.height)));
        }
        const int maxValue = *std::max_element(steps.begin(), steps.end());
        std::vector<int> hist(static_cast<size_t>(maxValue) + 1, 0);
        for (int s : steps)
            if (s >= minValue && s <= maxValue)
                ++hist[static_cast<size_t>(s)];
        std::vector<std::pair<int, int>> peaks;
        SeekPeakValue(hist.data(), static_cast<int>(hist.size()), peaks);
        b = peaks.empty() ? -1 : peaks.front().first;
        if (b > 0)
            b = static_cast<int>(0.85 * b);
    }
    const int s = m_shortHeight, t = m_tallHeight, p = m_peakHeight;
    // A value out of proportion is replaced by a fixed share, and the -1 for no peak is caught by
    // the same test: short 20 then gives 6. A value that passes the short test still faces the
    // tall one, and then the peak height.
    if (s > 0 && (b < 0.1 * s || b > 0.5 * s))
        b = static_cast<int>(0.3 * s);
    else if (t > 0 && (b < 0.1 * t || b > 0.4 * t))
        b = static_cast<int>(0.2 * t);
    else if (p > 0 && (b < 0.1 * p || b > 0.5 * p))
        b = static_cast<int>(0.25 * p);
    if (!m_existTypeFlag && s > 0 && t > 0)
        b = std::min(b, static_cast<int>(0.75 * (t - s)));
    // The floor also covers the case where no height is known and b is still -1.
    return std::max(b, 2);
}

namespace {

// Indices of each type 0..3; other values are ignored.
void GatherClasses(const std::vector<VTCharRectType>& types, std::vector<int> (&classes)[4])
{
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] >= CRT_TALL && types[i] <= CRT_TALL_DESCENDER)
            classes[types[i]].push_back(static_cast<int>(i));
}

int PeakHeightOf(std::vector<VTRect_<int>>& rects, const std::vector<int>& ids)
{
    std::vector<VTRect_<int>*> members;
    for (int id : ids)
        members.push_back(&rects[static_cast<size_t>(id)]);
    std::vector<std::pair<int, int>> peaks;
    return StatisticPeakHeightOfRects(members, peaks);
}

void DropOffHeight(std::vector<VTRect_<int>>& rects, std::vector<VTCharRectType>& types, const std::vector<int>& ids,
                   int h)
{
    // The difference has to stay below the tolerance: with h = 20 and a tolerance of 3, heights 18
    // to 22 keep their type.
    const int tol = static_cast<int>(EstimateHeightDelta(h));
    for (int id : ids)
        if (std::abs(rects[static_cast<size_t>(id)].height - h) >= tol)
            types[static_cast<size_t>(id)] = CRT_UNDECIDED;
}

void SetAll(std::vector<VTCharRectType>& types, const std::vector<int>& ids, VTCharRectType t)
{
    for (int id : ids)
        types[static_cast<size_t>(id)] = t;
}

}  // namespace

// Checks each class against its own peak height. Members are gathered before any type changes, so
// clearing one class does not affect another. Vectors of unequal length are left untouched, and a
// class without a positive peak height is cleared as a whole.
void VTCharRectTypeFilter::CheckTypeByRectHeight(std::vector<VTRect_<int>>& rects, std::vector<VTCharRectType>& types)
{
    if (rects.empty() || rects.size() != types.size())
        return;
    std::vector<int> classes[4];
    GatherClasses(types, classes);
    for (const std::vector<int>& members : classes) {
        if (members.empty())
            continue;
        const int h = PeakHeightOf(rects, members);
        if (h <= 0)
            SetAll(types, members, CRT_UNDECIDED);
        else
            DropOffHeight(rects, types, members, h);
    }
}

// Checks types against a second typing of the same rectangles. A class missing from either typing
// is passed over, unlike in the two-argument form, and refTypes is read but not changed.
void VTCharRectTypeFilter::CheckTypeByRectHeight(std::vector<VTRect_<int>>& rects, std::vector<VTCharRectType>& types,
                                                 std::vector<VTCharRectType>& refTypes)
{
    if (rects.empty() || rects.size() != types.size() || rects.size() != refTypes.size())
        return;
    std::vector<int> classes[4], refClasses[4];
    GatherClasses(types, classes);
    GatherClasses(refTypes, refClasses);
    for (int t = 0; t < 4; ++t) {
        if (classes[t].empty() || refClasses[t].empty())
            continue;
        int ha = PeakHeightOf(rects, classes[t]);
        const int hb = PeakHeightOf(rects, refClasses[t]);
        if (ha <= 0) {
            SetAll(types, classes[t], CRT_UNDECIDED);
            continue;
        }
        const int tol = static_cast<int>(EstimateHeightDelta(ha));
        // A class far on the wrong side of its reference is cleared entirely: with a tolerance of
        // 3, that is a tall class at 20 against a reference of 30, or a short class at 30 against
        // 20.
        if ((t == CRT_TALL && hb > 0 && hb - tol > ha) || (t == CRT_SHORT && hb > 0 && hb + tol < ha))
            SetAll(types, classes[t], CRT_UNDECIDED);
        else
            DropOffHeight(rects, types, classes[t], ha);
    }
}

}  // namespace veltrosan
