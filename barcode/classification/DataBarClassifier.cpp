/*
 * Looks for DataBar finder patterns in a zone and grades the zone as not, possibly or surely
 * DataBar. Classify scans along one axis and, if that finds nothing and no bars were confirmed,
 * along the other; a scan makes a normal pass and, where allowed, a weak one. A pass stores its
 * patterns in finderPatternLists, and EvaluatePass judges them, chiefly by whether
 * CheckIsSameCodeFinderPatterns can join some into one symbol. The joined patterns gather in
 * group, which GetModuleSize reads, so that is to be called after Classify.
 */
#include "classification/DataBarClassifier.h"

#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

std::atomic<int> DataBarLayer::idGenerator{0};

namespace {

float QuadWidth(const VT_Quad& q)
{
    return (q.GetEdge(0).GetRealLength() + q.GetEdge(2).GetRealLength()) / 2.0f;
}

float QuadHeight(const VT_Quad& q)
{
    return (q.GetEdge(1).GetRealLength() + q.GetEdge(3).GetRealLength()) / 2.0f;
}

// The bounds belong to the ranges: 10 to 20 and 20 to 30 overlap.
bool RangesOverlap(const DataBarFinderPattern& a, const DataBarFinderPattern& b)
{
    return a.minPerpPosition <= b.maxPerpPosition && b.minPerpPosition <= a.maxPerpPosition;
}

DataBarFinderPatternGroup NewGroup(const DataBarFinderPattern& p)
{
    DataBarFinderPatternGroup g;
    g.layers.emplace_back(p);
    return g;
}

}  // namespace

DataBarClassifier::DataBarClassifier(VTMatrix* image, const KJQ_CodeArea& zone, unsigned long long formats)
    : OneDBarcodeClassifier(image, zone, formats), moduleSize(zone.moduleSize)
{
    const int flags = zone.formatContainer.locatedType;
    const DataBarInfo& info = zone.dataBarInfo;
    dataBarOnly = flags == LBF_GS1_DATABAR;
    wasDataBar = info.isDataBar;
    notYetClassified = !info.isClassified;
    textureMarked = !locatedAsOneD && (flags & LBF_ONED_UNCONFIRMED) != 0;
    // The statistics locator does not tell bars from texture, so its linear
    // zones are not one-dimensional candidates; they are scanned for finder
    // patterns all the same, but only a sure verdict takes them from linear.
    statisticsZone = (flags & LBF_ONED) != 0 && zone.locationMode == LM_STATISTICS && !textureMarked;
    zoneStacked = info.isClassified ? false : info.isStacked;
    largeModules = zone.moduleSize > 3.5f;
    // An earlier DataBar verdict starts at sure. Passes can only raise the result, so the scan
    // cannot take it back, and neither the weak pass nor the other axis is tried.
    if (wasDataBar) {
        result = DBI_SURE_DATABAR;
        rowHeight = info.rowHeight;
        confidence = info.confidence;
        isFlipped = info.isFlipped;
    }
}

bool DataBarClassifier::CheckIsVaildPoint(int x, int y) const
{
    return m_image && x >= 0 && y >= 0 && x < m_image->cols() && y < m_image->rows();
}

// Averages the positive module sizes of the joined group or, without one, of the first stored
// list: 2.0, 0 and 3.0 give 2.5. With none to average, the zone's own size stays. The first call
// fixes the answer, even if it comes before Classify.
float DataBarClassifier::GetModuleSize()
{
    if (moduleSizeKnown)
        return moduleSize;
    moduleSizeKnown = true;
    float sum = 0.0f;
    int count = 0;
    auto take = [&](const DataBarFinderPattern& p) {
        if (p.moduleSize > 0.0f) {
            sum += p.moduleSize;
            ++count;
        }
    };
    if (!group.layers.empty()) {
        for (const auto& layer : group.layers)
            for (const auto& p : layer.patterns)
                take(p);
    } else if (!finderPatternLists.empty()) {
        for (const auto& p : finderPatternLists.front())
            take(p);
    }
    if (count > 0)
        moduleSize = sum / static_cast<float>(count);
    return moduleSize;
}

void DataBarClassifier::Classify()
{
    if (!(locatedAsOneD || textureMarked || dataBarOnly || statisticsZone))
        return;
    ScanForFinderPatterns(false);
    // Without bars confirmed along it the zone's axis is a guess: a stacked
    // symbol turned a quarter shows runs along its bars as well as across.
    // The other axis is scanned, and only a sure verdict there turns the zone.
    if (result == DBI_NOT_DATABAR && !wasDataBar && m_zone.oneDConfirmation == 2) {
        firstDirection = !firstDirection;
        ScanForFinderPatterns(true);
        axisTurned = result == DBI_SURE_DATABAR;
        if (!axisTurned) {
            firstDirection = !firstDirection;
            result = DBI_NOT_DATABAR;
        }
    }
    // A statistics zone needs the sure verdict; for the others a possible one is enough.
    isFound = statisticsZone ? result == DBI_SURE_DATABAR : result != DBI_NOT_DATABAR;
}

void DataBarClassifier::ScanForFinderPatterns(bool otherAxis)
{
    const VT_Quad zoneQuad(m_zone.GetVertices());
    const bool turn = wasDataBar && isFlipped;
    VT_Quad quad = zoneQuad;
    float scanModule = -1.0f;
    if (firstDirection) {
        if (turn)
            quad = VT_Quad(zoneQuad, VQVI_VERTEX_2);
        // The zone's module size was measured along its own axis.
        if (!otherAxis)
            scanModule = m_zone.moduleSize;
    } else {
        // Starting at vertex 1 instead of 0 lays the scan along the zone's other axis; a flipped
        // symbol starts two vertices further on, at 3 or 2.
        quad = VT_Quad(zoneQuad, turn ? VQVI_VERTEX_3 : VQVI_VERTEX_1);
    }
    const float w = quad.GetEdge(0).GetRealLength() + quad.GetEdge(2).GetRealLength();
    const float h = quad.GetEdge(1).GetRealLength() + quad.GetEdge(3).GetRealLength();

    for (int pass = 0; pass < 2; ++pass) {
        const bool weak = pass == 1;
        // The weak pass is for zones still without a sure verdict, and not for long flat ones: w
        // and h are sums of opposite edges, so 300 by 25 pixels gives 600 > 500 and stops here.
        if (weak && (result == DBI_SURE_DATABAR || !(dataBarOnly || (notYetClassified && !isFound) || zoneStacked) || w > 10.0f * h))
            break;
        std::vector<PassScanner> kept;
        kept.push_back({FinderPatternScanner(m_image, quad, largeModules, nullptr, scanModule), turn, {}});
        FinderPatternScanner& scanner = kept.back().scanner;
        std::vector<DataBarFinderPattern> list;
        bool weakHint = false;
        DataBarcodeIndicator weakVerdict = DBI_NOT_DATABAR;
        bool keep = true;
        if (!weak) {
            const bool scanned = scanner.ScanForFinderPattern(list);
            // Side finds go into the common list and also, by side, into sidePatterns, from where
            // EvaluatePass can take them again.
            for (const bool right : {false, true}) {
                const size_t before = list.size();
                scanner.DoubleCheckLeftRightArea(right, list);
                kept.back().sidePatterns[right].assign(list.begin() + static_cast<std::ptrdiff_t>(before), list.end());
            }
            keep = scanned || !list.empty();
            weakHint = !scanned && !list.empty();
        } else {
            keep = scanner.DoubleCheckWeaklyDataBar(list, isStacked, weakVerdict, confidence);
        }
        if (!keep)
            continue;
        // Each pass judges the lists it stored itself.
        const size_t firstList = finderPatternLists.size();
        finderPatternLists.push_back(std::move(list));
        const DataBarcodeIndicator verdict = EvaluatePass(kept, firstList, weak, weakHint);
        // Relies on the enumerators rising from not to sure; a pass that finds less cannot lower
        // an earlier verdict.
        result = std::max(result, verdict);
    }
}

// Tries the patterns as found, then with side patterns added, and last settles for a single strong
// pattern, which gives possible at best. A success in the first two drops the pass's other lists.
DataBarcodeIndicator DataBarClassifier::EvaluatePass(std::vector<PassScanner>& kept, size_t firstList, bool weakPass,
                                                     bool weakHint)
{
    DataBarcodeIndicator verdict = DBI_NOT_DATABAR;
    // Runs from the back so that an erase does not shift the lists still to be visited.
    auto keepOnly = [this, firstList](size_t index) {
        // The pass's other lists go; lists of other passes stay.
        for (size_t k = finderPatternLists.size(); k-- > firstList;)
            if (k != index)
                finderPatternLists.erase(finderPatternLists.begin() + static_cast<std::ptrdiff_t>(k));
    };
    for (size_t j = 0; j < kept.size(); ++j) {
        const size_t index = firstList + j;
        std::vector<DataBarFinderPattern>& list = finderPatternLists[index];
        // Grouping starts from the front and the direction is read there, so the best pattern has
        // to come first.
        std::stable_sort(list.begin(), list.end(), greaterSortDataBarFinderPatternByScore);
        const bool stacked =
            DoubleCheckStackedDataBar(&kept[j].scanner, kept[j].flipped, wasDataBar ? rowHeight : -1, &list);
        bool localStacked = false;
        const bool same = CheckIsSameCodeFinderPatterns(list, confidence, localStacked, &group);
        if (stacked || same) {
            isFlipped = kept[j].flipped;
            // Stacking lowers the bar for sure from 76 to 51: a score of 60 is sure when stacked,
            // otherwise possible.
            verdict = (group.score >= 76 || ((stacked || localStacked) && group.score >= 51)) ? DBI_SURE_DATABAR
                                                                                              : DBI_POSSIBLE_DATABAR;
            if (localStacked)
                isStacked = true;
            keepOnly(index);
            return verdict;
        }
        if (!weakPass && !weakHint && !list.empty()) {
            const VT_Quad& q = kept[j].scanner.GetScanQuad();
            const int wMean = MathUtils::round(QuadWidth(q));
            const int hMean = MathUtils::round(QuadHeight(q));
            // Very flat scans are left out: 400 by 19 gives 0.0475 and fails, 400 by 24 gives 0.06
            // and passes. Testing wMean first avoids a division by zero.
            if (wMean > 0 && static_cast<float>(hMean) / static_cast<float>(wMean) > 0.05f) {
                // The pass scanned both side areas of these rows already:
                // their patterns are taken again instead of scanned anew, the
                // side the best pattern's direction names first.
                const bool r = list.front().isReversed;
                // An unreversed best pattern picks the right area, a reversed one the left; the
                // other area serves only when that one is empty.
                const std::vector<DataBarFinderPattern>* side = &kept[j].sidePatterns[!r];
                if (side->empty())
                    side = &kept[j].sidePatterns[r];
                const bool added = !side->empty();
                list.insert(list.end(), side->begin(), side->end());
                bool localStacked2 = false;
                if (added && CheckIsSameCodeFinderPatterns(list, confidence, localStacked2, &group)) {
                    sideAreaConfirmed = true;
                    isFlipped = kept[j].flipped;
                    verdict = (localStacked2 || group.score > 75) ? DBI_SURE_DATABAR : DBI_POSSIBLE_DATABAR;
                    keepOnly(index);
                    return verdict;
                }
            }
        }
        // Without a joined group, one pattern above 75 is enough for possible, as is a
        // oneDConfirmation of 0 even when the list is empty.
        int best = 0;
        for (const auto& p : list)
            best = std::max(best, p.score);
        if (best > 75 || m_zone.oneDConfirmation == 0)
            verdict = DBI_POSSIBLE_DATABAR;
    }
    return verdict;
}

// Joins greedily: a pattern not yet used opens a group, and later ones enter it if kind, module
// size and distance agree. Returns true when some group holds at least two patterns; the largest
// goes to out, the earlier one on a tie. Otherwise out is untouched.
bool DataBarClassifier::CheckIsSameCodeFinderPatterns(const std::vector<DataBarFinderPattern>& patterns,
                                                      float& confidence, bool& isStacked,
                                                      DataBarFinderPatternGroup* out)
{
    isStacked = false;
    if (patterns.size() < 2) {
        confidence = patterns.empty() ? 0.0f : 0.5f * static_cast<float>(patterns.front().score);
        return false;
    }
    std::vector<char> used(patterns.size(), 0);
    std::vector<DataBarFinderPatternGroup> groups;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (used[i])
            continue;
        used[i] = 1;
        const DataBarFinderPattern& p = patterns[i];
        DataBarFinderPatternGroup g = NewGroup(p);
        float m = CalcPatternGroupAverModuleSize(g);
        for (size_t k = i + 1; k < patterns.size(); ++k) {
            const DataBarFinderPattern& q = patterns[k];
            if (used[k] || q.kind != p.kind)
                continue;
            // Compared with the group's first pattern only: a partner must differ from it, in
            // value for kind 1 and in startsWithZero otherwise.
            if (p.kind == 1 ? q.value == p.value : q.startsWithZero == p.startsWithZero)
                continue;
            // The tolerance is 30% of the smaller size: at m = 2.0 a pattern of 2.5 passes (0.5
            // against 0.6), one of 2.7 does not.
            if (std::fabs(m - q.moduleSizeByRuns) > 0.3f * std::min(m, q.moduleSizeByRuns))
                continue;
            int layer = -1;
            bool rejected = false;
            // One misfit among the members that share q's rows keeps q out of the whole group,
            // free to open its own later. Sharing rows with no member, q becomes a new layer.
            for (size_t l = 0; l < g.layers.size() && !rejected; ++l) {
                for (const auto& r : g.layers[l].patterns) {
                    if (!RangesOverlap(r, q))
                        continue;
                    // The space between facing ends, negative when they overlap: 10 to 40 and 200
                    // to 230 leave 160. At m = 2 the least allowed is 50, and for kind 0 the most
                    // is 70.
                    const float gap = static_cast<float>(std::max(q.startPosition, r.startPosition) -
                                                         std::min(q.endPosition, r.endPosition));
                    if (gap < 25.0f * m || (q.kind == 0 && gap > 35.0f * m)) {
                        rejected = true;
                        break;
                    }
                    if (q.kind == 0) {
                        layer = static_cast<int>(l);
                        continue;
                    }
                    std::vector<int> distances;
                    StatisticPatternsDistance({r.value, q.value}, distances);
                    bool fits = false;
                    for (int d : distances) {
                        // With m = 2 and a gap of 160, d = 1 expects 68 and misses, d = 2 expects
                        // 166 and fits within the 20 allowed.
                        const float expected = static_cast<float>(49 * d - 15) * m;
                        if (std::fabs(expected - gap) < 10.0f * m) {
                            fits = true;
                            break;
                        }
                        // Stopping here relies on distances being in ascending order.
                        if (expected - gap >= 10.0f * m)
                            break;
                    }
                    if (!fits) {
                        rejected = true;
                        break;
                    }
                    layer = static_cast<int>(l);
                }
            }
            if (rejected)
                continue;
            if (layer >= 0)
                g.layers[static_cast<size_t>(layer)].patterns.push_back(q);
            else
                g.layers.emplace_back(q);
            used[k] = 1;
            // The next candidate is measured against the mean that includes q.
            m = CalcPatternGroupAverModuleSize(g);
        }
        groups.push_back(std::move(g));
    }

    int best = -1;
    int bestCount = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        DataBarFinderPatternGroup& g = groups[gi];
        const int count = GetPatternGroupPatternCount(g);
        if (count <= 1)
            continue;
        int sum = 0;
        for (const auto& layer : g.layers)
            for (const auto& p : layer.patterns)
                sum += p.score;
        confidence = static_cast<float>(sum) / static_cast<float>(count);
        if (count > bestCount) {
            bestCount = count;
            best = static_cast<int>(gi);
        }
        const float m = CalcPatternGroupAverModuleSize(g);
        for (size_t a = 0; a < g.layers.size(); ++a)
            for (size_t b = a + 1; b < g.layers.size(); ++b) {
                // Layers lying over each other along the scan mean a stacked symbol: 100 to 130
                // and 110 to 140 share 20, more than the 8 needed at m = 2.
                bool overlap = false;
                for (const auto& pa : g.layers[a].patterns)
                    for (const auto& pb : g.layers[b].patterns)
                        if (static_cast<float>(std::min(pa.endPosition, pb.endPosition) -
                                               std::max(pa.startPosition, pb.startPosition)) > 4.0f * m)
                            overlap = true;
                if (!overlap)
                    continue;
                isStacked = true;
                if (g.layers[a].id < 0)
                    g.layers[a].SetId();
                if (g.layers[b].id < 0)
                    g.layers[b].SetId();
            }
    }
    if (best < 0)
        return false;
    // Layers are added to those out already holds, and the score covers them all. The division
    // drops the fraction: 80, 75 and 72 give 227 / 3 = 75, just under the 76 EvaluatePass asks
    // for.
    if (out) {
        for (auto& layer : groups[static_cast<size_t>(best)].layers)
            out->layers.push_back(std::move(layer));
        const int count = GetPatternGroupPatternCount(*out);
        int sum = 0;
        for (const auto& layer : out->layers)
            for (const auto& p : layer.patterns)
                sum += p.score;
        out->score = count > 0 ? sum / count : 0;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
