/*
 * Reads a quad as a stack of bar rows whose heights are not known beforehand. Probe lines are
 * taken from top to bottom, lines that resemble the first line of their group form a band, and
 * tall enough bands get their own finder pattern scan. The height of an accepted band becomes the
 * step of the next search, so each band steers how the following one is measured. The patterns are
 * then pooled and tested as one symbol, and the number of bands is weighed against the number the
 * tallest band implies.
 */
#include <algorithm>
#include <cmath>

#include "classification/DataBarClassifier.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using Scanner = DataBarClassifier::FinderPatternScanner;

namespace {

constexpr int kMaxBands = 64;

float QuadHeightOf(const VT_Quad& q)
{
    return (q.GetEdge(1).GetRealLength() + q.GetEdge(3).GetRealLength()) / 2.0f;
}

}  // namespace

// Splits the quad into bands of rows that look alike and scans each band on
// its own; several bands with patterns make a stacked symbol.
bool Scanner::DoubleCheckWeaklyDataBar(std::vector<DataBarFinderPattern>& out, bool& isStacked,
                                       DataBarcodeIndicator& indicator, float& confidence)
{
    auto lineAt = [this](float v) {
        VTPoint_<int> start, end;
        scanQuad.CalcPointFromRelativeCoord(0.0f, v, start);
        scanQuad.CalcPointFromRelativeCoord(1.0f, v, end);
        // Normalised once, without the black ends.
        auto line = MakeRef<VT_BinaryImageProbeLine>(RowParameters(start, end, largeModules ? 1u : 0u), 0);
        line->CalcNormalizedValueInSegmentInfoForOneDClassifier(true);
        return line;
    };
    auto similar = [](const VT_BinaryImageProbeLine& a, const VT_BinaryImageProbeLine& b) {
        return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a.GetSegmentInfoVector(), b.GetSegmentInfoVector(),
                                                                     a.GetSortedSegmentInfoVector(), 0.25f, 0.2f, 2,
                                                                     false);
    };

    float top = 0.05f, step = 0.2f, largest = 0.0f, next = top;
    int tried = 0, found = 0;
    std::vector<DataBarFinderPattern> patterns;
    bool stacked = false;
    // The row a band ended on was laid already: the next band starting
    // there takes it as its top row.
    VTRef<VT_BinaryImageProbeLine> nextLine;
    for (int band = 0; band < kMaxBands && top + step <= 1.0f; ++band) {
        // The exact float comparison holds when top was taken over unchanged from next; a top
        // moved to just below bandEnd needs a fresh line.
        const auto topLine = nextLine && top == next ? nextLine : lineAt(top);
        nextLine = VTRef<VT_BinaryImageProbeLine>();
        float t = top, bandEnd = top;
        next = top;
        bool ended = false;
        while (t + step <= 1.0f) {
            const auto below = lineAt(t + step);
            // Every row is compared with the band's top row, not with the row above it, so small
            // changes cannot add up unnoticed.
            if (similar(*below, *topLine) < 76) {
                // A step too far: walk back up to where the rows still look alike.
                const int k = std::max(1, std::min(4, MathUtils::round(quadHeight * step / 3.0f)));
                float u = t + step, previous = u;
                next = t + step;
                nextLine = below;
                bandEnd = t;
                while (true) {
                    u -= step / static_cast<float>(k) + 0.01f;
                    if (u <= t)
                        break;
                    const auto probe = lineAt(u);
                    if (similar(*probe, *topLine) > 75) {
                        // The band ends at the row tried just before this one, the last that did
                        // not match, so it may reach slightly past its own bars.
                        bandEnd = previous;
                        break;
                    }
                    if (similar(*probe, *below) > 75) {
                        // The walk goes upwards, so the last match kept is the highest row seen
                        // that belongs to the next band.
                        next = u;
                        nextLine = probe;
                    }
                    previous = u;
                }
                ended = true;
                break;
            }
            t += step;
        }
        if (!ended) {
            bandEnd = t;
            next = t;
        }
        // Thinner bands are taken for transitions: they are neither counted in tried nor allowed
        // to change step.
        if (bandEnd - top >= 0.1f) {
            step = bandEnd - top;
            largest = std::max(largest, step);
            ++tried;
            const VT_Quad bandQuad = GetBandQuad(scanQuad, top, bandEnd);
            const auto& sorted = topLine->GetSortedSegmentInfoVector();
            if (!sorted.empty()) {
                // For ten runs this is entry 7 of the sorted lengths. A band no taller than five
                // times that length is not scanned, yet it stays counted in tried.
                const int narrow = sorted[static_cast<size_t>(0.7f * static_cast<float>(sorted.size()))].length;
                if (5.0f * static_cast<float>(narrow) < QuadHeightOf(bandQuad)) {
                    FinderPatternScanner bandScanner(image, bandQuad, largeModules, &scanQuad, -1.0f);
                    std::vector<DataBarFinderPattern> bandPatterns;
                    if (bandScanner.ScanForFinderPattern(bandPatterns)) {
                        ++found;
                        if (found >= 2)
                            stacked = true;
                        patterns.insert(patterns.end(), bandPatterns.begin(), bandPatterns.end());
                    }
                }
            }
        }
        float nextTop = next;
        if (nextTop <= bandEnd)
            nextTop = bandEnd + 0.05f;
        // Shrinks the step so that a last band still fits: from 0.65 with step 0.4 it becomes
        // 0.349. From 0.75 the remaining 0.249 is within 0.8 of the step, so the step stays and
        // the loop ends.
        if (nextTop + step >= 1.0f && !(0.999f - nextTop <= 0.8f * step))
            step = 0.999f - nextTop;
        top = nextTop;
        if (top + step > 1.0f)
            break;
    }

    if (found == 0) {
        isStacked = false;
        indicator = DBI_NOT_DATABAR;
        confidence = 0.0f;
        return false;
    }
    // The 0.05 stands for the gap between bands: a largest band of 0.4 gives round(1 / 0.45) = 2
    // rows.
    stackedRowCount = std::max(1, MathUtils::round(1.0f / (largest + 0.05f)));
    DataBarFinderPatternGroup local;
    bool groupStacked = false;
    const bool grouped = CheckIsSameCodeFinderPatterns(patterns, confidence, groupStacked, &local);
    isStacked = stacked;
    // Bands tried and rows expected may differ by one. One hit in three bands still lowers the
    // result to possible; tried cannot be zero here because found is not.
    if (std::abs(tried - stackedRowCount) < 2) {
        indicator = DBI_SURE_DATABAR;
        if (static_cast<float>(found) / static_cast<float>(tried) < 0.5f || !grouped ||
            (!groupStacked && local.score < 76))
            indicator = DBI_POSSIBLE_DATABAR;
    } else {
        isStacked = false;
        indicator = DBI_POSSIBLE_DATABAR;
        confidence *= 0.7f;
    }
    out.insert(out.end(), patterns.begin(), patterns.end());
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
