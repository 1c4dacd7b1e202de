/*
 * Reads a patch code by sending short probe lines inward from the four image borders at up to
 * eight positions and letting the lines vote. Decode cuts each line into runs, NormalizeSegments
 * rescales them to the line's span, and DecodeSegments slides a window over them and returns a
 * packed type and score, leaving its module estimate in a member that Decode copies before the
 * next line. Votes build up across positions until one type and at least one border have enough.
 * How many borders qualified then decides the confidence and the reported region.
 */
#include "oned/KJQPatchCodeDecoder.h"

#include <algorithm>
#include <cmath>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/MathUtils.h"
#include "oned/PatternFormatInfo.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBar = 255;
constexpr int kBorders = 4;
// A border gets at most one vote per position, so it needs at least four of the eight positions; a
// type can collect votes from several borders at once and get there sooner.
constexpr int kVotesNeeded = 4;
constexpr int kFirstThreshold = 65;
constexpr int kThinBarDrop = 15;
constexpr long long kNothing = -1LL;
constexpr float kFractions[] = {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f, 0.88f};

using Segments = std::vector<KJQOnedDecoderBase::SegmentInfo>;

Segments ProbeSegments(const VTMatrix* image, const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    VT_BinaryImageProbeLine::ParameterObject params(image, from, to);
    VT_BinaryImageProbeLine line(params, 0);
    return line.GetSegmentInfoVector();
}

bool Inside(const VTMatrix* image, const VTPoint_<int>& p)
{
    return p.x >= 0 && p.y >= 0 && p.x < image->cols() && p.y < image->rows();
}

// The rectangle the mark covers across the probe line: the line from its
// first to its last bar moved sideways by step while it still crosses the bars.
std::array<VTPoint_<int>, 4> CrossExtent(const VTMatrix* image, const VTPoint_<int>& a, const VTPoint_<int>& b,
                                         int step)
{
    const bool horizontal = a.y == b.y;
    const VTPoint_<int> normal = horizontal ? VTPoint_<int>(0, 1) : VTPoint_<int>(1, 0);
    int reach[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const int sign = side == 0 ? -1 : 1;
        // The loop has no bound of its own: it ends at the latest when a shifted end leaves the
        // image, so step must be positive.
        for (int offset = step;; offset += step) {
            const VTPoint_<int> shift(normal.x * sign * offset, normal.y * sign * offset);
            const VTPoint_<int> p(a.x + shift.x, a.y + shift.y), q(b.x + shift.x, b.y + shift.y);
            // From its first bar to its last the mark has seven runs; a shifted line may lose one
            // and still count as crossing it.
            if (!Inside(image, p) || !Inside(image, q) || ProbeSegments(image, p, q).size() < 6)
                break;
            reach[side] = offset;
        }
    }
    const auto moved = [&](const VTPoint_<int>& p, int offset) {
        return VTPoint_<int>(p.x + normal.x * offset, p.y + normal.y * offset);
    };
    // The corners go round the rectangle starting at a. On a line probed from the right border a
    // is the right end, so the first corner is not always the top left.
    return {moved(a, -reach[0]), moved(b, -reach[0]), moved(b, reach[1]), moved(a, reach[1])};
}

}  // namespace

KJQPatchCodeDecoder::KJQPatchCodeDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoderBase(contour, params, nullptr)
{
}

KJQPatchCodeDecoder::KJQPatchCodeDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                         const CImageParameters* params)
    : KJQOnedDecoderBase(contour, area, params, nullptr)
{
}

bool KJQPatchCodeDecoder::NormalizeSegments(std::vector<SegmentInfo>& segments) const
{
    if (segments.empty())
        return false;
    const VTPoint_<int>& a = segments.front().startPixel;
    const VTPoint_<int>& b = segments.back().endPixel;
    // The span is the distance between the end pixels: on a line from x 0 to x 200 it is 200, and
    // a run of 10 pixels becomes 500.
    const int length = MathUtils::round(std::hypot(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)));
    // A one-pixel line has no span to normalise by.
    if (length <= 0)
        return false;
    for (size_t i = 0; i < segments.size(); ++i) {
        SegmentInfo& s = segments[i];
        s.normalizedLength = MathUtils::round(static_cast<float>(s.length) * 10000.0f / static_cast<float>(length));
        // Later starts add up the rounded values before them, so rounding leaves no gap or overlap
        // between neighbours.
        s.normalizedStart = i == 0 ? MathUtils::round(static_cast<float>(s.startPosition) * 10000.0f /
                                                      static_cast<float>(length))
                                   : segments[i - 1].normalizedStart + segments[i - 1].normalizedLength;
    }
    return true;
}

// Takes the first window that scores over the threshold, not the best on the line. from and to are
// set only then, while threshold is written either way.
long long KJQPatchCodeDecoder::DecodeSegments(std::vector<SegmentInfo>& segments, int& from, int& to, int& threshold)
{
    threshold = kFirstThreshold;
    size_t window = 0;
    // Windows must begin on a bar; as runs alternate in colour, steps of two keep them there. A
    // line without a bar leaves no window to try.
    while (window < segments.size() && segments[window].color != kBar)
        ++window;
    PatternFormatInfo format;
    format.estimateModule = true;
    DecodeFragmentInfo info;
    info.decoder = this;
    info.segments = &segments;
    info.formatInfo = &format;
    for (; window + kPatchCodeElements <= segments.size(); window += 2) {
        int widths[kPatchCodeElements];
        int barPixels = 0;
        for (int e = 0; e < kPatchCodeElements; ++e) {
            const SegmentInfo& s = segments[window + static_cast<size_t>(e)];
            widths[e] = s.normalizedLength;
            if (e % 2 == 0)
                barPixels += s.length;
        }
        // Elements 0, 2, 4 and 6 are the bars, measured here in raw pixels. Bars totalling 28
        // pixels give a module of 2.0, an estimate of 4.0 and no drop; 27 pixels give about 1.93
        // and lower the threshold by 15.
        const float module = static_cast<float>(barPixels) / 14.0f;
        mModuleEstimate = 2.0f * module;
        if (module < 2.0f)
            threshold -= kThinBarDrop;
        OnedPattern pattern;
        if (mPatchCodeFragmentDecoder.DecodeCounter(info, widths, pattern) && pattern.score > threshold) {
            from = static_cast<int>(window);
            to = static_cast<int>(window) + kPatchCodeElements - 1;
            // The unsigned cast keeps the type index from spreading a sign into the score's half.
            return static_cast<long long>(static_cast<unsigned int>(pattern.charIdx)) |
                   (static_cast<long long>(pattern.score) << 32);
        }
    }
    return kNothing;
}

VTRef<zxing::Result> KJQPatchCodeDecoder::Decode()
{
    const VTMatrix* image = mBinImage.get();
    if (image == nullptr || image->empty())
        return {};
    mBarcodeFormat = BF_PATCHCODE;
    const int W = image->cols();
    const int H = image->rows();
    const KJQ_BarcodeFormatSpecification* spec = mDecodeUnitSettings != nullptr &&
                                                         mDecodeUnitSettings->formatSpecification != nullptr
                                                     ? mDecodeUnitSettings->formatSpecification
                                                     : GetBarcodeFormatSpecification();
    int margins[kBorders] = {static_cast<int>(0.2f * W), static_cast<int>(0.2f * H), static_cast<int>(0.2f * W),
                             static_cast<int>(0.2f * H)};
    if (spec != nullptr) {
        const PatchCodeSearchingMarginStruct& m = spec->GetPatchCodeMargin();
        const int values[kBorders] = {m.left, m.top, m.right, m.bottom};
        // Even borders are left and right and measure against the width, odd ones against the
        // height. A percentage of 15 on a side of 1000 gives 150 pixels.
        for (int b = 0; b < kBorders; ++b) {
            const int span = b % 2 == 0 ? W : H;
            margins[b] = m.measuredByPercentage == 0 ? values[b] : span * values[b] / 100;
        }
    }
    // This is 15 on an image 1000 wide and 3 on one narrower than 256, so CrossExtent never gets a
    // step of zero.
    const int step = std::max(3, W / 64);

    // These tallies carry over from one position to the next, while the entries and their score
    // and module sums start afresh at each.
    int borderVotes[kBorders] = {};
    int borderDecodes[kBorders] = {};
    long long lowSums[kBorders] = {};
    long long highSums[kBorders] = {};
    bool haveRegion[kBorders] = {};
    std::array<VTPoint_<int>, 4> regions[kBorders];
    std::vector<int> firstRegionOrder;
    int rowVotes[kPatchCodeRows] = {};
    int chosenRow = -1;
    int chosenBorder = -1;
    int confidence = 0;
    float moduleAverage = 0.0f;
    for (float f : kFractions) {
        const int y = static_cast<int>(H * f);
        const int x = static_cast<int>(W * f);
        // The order matches the border numbers. With W 1000 and margins of 200 the left line runs
        // from x 0 to 200 and the right one from 999 to 799.
        const VTPoint_<int> lines[kBorders][2] = {
            {{0, y}, {std::min(margins[0], W - 1), y}},
            {{x, 0}, {x, std::min(margins[1], H - 1)}},
            {{W - 1, y}, {std::max(W - 1 - margins[2], 0), y}},
            {{x, H - 1}, {x, std::max(H - 1 - margins[3], 0)}},
        };
        std::vector<PatchCodeInfo> entries;
        for (int b = 0; b < kBorders; ++b) {
            Segments segments = ProbeSegments(image, lines[b][0], lines[b][1]);
            if (!NormalizeSegments(segments))
                continue;
            int from = 0, to = 0, threshold = 0;
            const long long decoded = DecodeSegments(segments, from, to, threshold);
            if (decoded == kNothing || to - from + 1 != kPatchCodeElements)
                continue;
            PatchCodeInfo entry;
            entry.row = static_cast<int>(decoded & 0xFFFFFFFFLL);
            entry.score = static_cast<int>(decoded >> 32);
            for (int e = 0; e < kPatchCodeElements; ++e)
                entry.lengths[e] = segments[static_cast<size_t>(from + e)].length;
            entry.border = b;
            // The member still belongs to the window just accepted; a later DecodeSegments call
            // can overwrite it.
            entry.moduleEstimate = mModuleEstimate;
            entry.threshold = threshold;
            entries.push_back(entry);
            const VTPoint_<int>& a = segments[static_cast<size_t>(from)].startPixel;
            const VTPoint_<int>& z = segments[static_cast<size_t>(to)].endPixel;
            const bool horizontal = b % 2 == 0;
            // Lines from the right and bottom run towards lower coordinates, so the ends are put
            // in order before they are summed.
            const int p = horizontal ? a.x : a.y, q = horizontal ? z.x : z.y;
            lowSums[b] += std::min(p, q);
            highSums[b] += std::max(p, q);
            ++borderDecodes[b];
            if (!haveRegion[b]) {
                regions[b] = CrossExtent(image, a, z, step);
                haveRegion[b] = true;
                firstRegionOrder.push_back(b);
            }
        }

        // Entries agreeing in type and module ask for a smaller margin over their threshold.
        int offset = 10;
        if (entries.size() >= 3) {
            int agreeing = 0;
            // There are at most four entries, one per border, so any three of them include the
            // first or the second, and only those two serve as reference.
            for (size_t first = 0; first < 2; ++first) {
                int count = 0;
                for (size_t k = first; k < entries.size(); ++k) {
                    const float ratio = entries[k].moduleEstimate / entries[first].moduleEstimate;
                    if (entries[k].row == entries[first].row && ratio > 0.9f && ratio < 1.1f)
                        ++count;
                }
                agreeing = std::max(agreeing, count);
            }
            offset = agreeing >= 4 ? 0 : agreeing == 3 ? 5 : 10;
        }
        int scoreSum = 0;
        float moduleSum = 0.0f;
        int counted = 0;
        for (const PatchCodeInfo& e : entries) {
            // With a threshold of 65 and an offset of 10, a score of 75 is refused and 76 votes. A
            // refused entry still counts in borderDecodes.
            if (e.score <= e.threshold + offset)
                continue;
            scoreSum += e.score;
            moduleSum += e.moduleEstimate;
            ++counted;
            ++borderVotes[e.border];
            // The row is used directly as an index, so type indices must lie between 0 and
            // kPatchCodeRows - 1.
            ++rowVotes[e.row];
        }
        // On a tie the lowest row wins, as max_element returns the first largest.
        const int* top = std::max_element(rowVotes, rowVotes + kPatchCodeRows);
        if (*top < kVotesNeeded)
            continue;
        // Only this position's voting scores count: 80 and 90 give 170 / 4 = 42, which a single
        // qualifying border raises to 168.
        confidence = scoreSum / 4;
        moduleAverage = counted > 0 ? moduleSum / static_cast<float>(counted) : 0.0f;
        int qualifying = 0;
        int qualified = -1;
        for (int b = 0; b < kBorders; ++b)
            if (borderVotes[b] >= kVotesNeeded) {
                ++qualifying;
                qualified = b;
            }
        // A type's votes may be spread over several borders with none at four. The search then
        // goes on, and if the positions run out chosenRow stays -1 and nothing is returned.
        if (qualifying == 0)
            continue;
        chosenRow = static_cast<int>(top - rowVotes);
        if (qualifying == 1) {
            chosenBorder = qualified;
            confidence *= 4;
        }
        break;
    }
    if (chosenRow < 0)
        return {};

    // The region of border b, or false when its mark is too large for a patch code.
    std::array<VTPoint_<int>, 4> region{};
    bool hasRegion = false;
    const auto regionOf = [&](int b) {
        const long long length = borderVotes[b] > 0 ? highSums[b] / borderVotes[b] - lowSums[b] / borderVotes[b] : 0;
        // The length is tested first because it is a divisor. In an image of 1200 by 1600 a length
        // of 200 passes with 6 and 8, while 300 gives 4 and 5 and is refused.
        if (length <= 0 || (W / length < 6 && H / length < 6))
            return false;
        if (!firstRegionOrder.empty()) {
            region = regions[firstRegionOrder.front()];
            hasRegion = true;
        }
        return true;
    };
    if (chosenBorder >= 0) {
        if (!regionOf(chosenBorder))
            return {};
    } else if (std::all_of(borderDecodes, borderDecodes + kBorders, [](int n) { return n > 0; })) {
        // Two or more borders qualified and every border decoded at least once, so the whole image
        // is the region.
        region = {VTPoint_<int>(0, 0), VTPoint_<int>(W - 1, 0), VTPoint_<int>(W - 1, H - 1), VTPoint_<int>(0, H - 1)};
        hasRegion = true;
    } else {
        // Takes the first border with four votes in the order left, top, right, bottom; one
        // exists, since the search settles only with a qualifying border.
        for (int b = 0; b < kBorders; ++b)
            if (borderVotes[b] > 3) {
                if (!regionOf(b))
                    return {};
                break;
            }
    }

    std::vector<int> widths;
    const std::string text = KJQPatchCodeFragmentDecoder::GetPatchCodeResult(chosenRow, widths);
    if (text.empty())
        return {};
    zxing::Result::Points points;
    if (hasRegion)
        for (const VTPoint_<int>& p : region)
            points.push_back(MakeRef<zxing::ResultPoint>(p.x, p.y));
    // The module passed on is the mean of the estimates, so it is twice the module width, rounded.
    auto result = MakeRef<zxing::Result>(text, zxing::textBytes(text), zxing::Result::Bytes(0), points, BF_PATCHCODE,
                                         MathUtils::round(moduleAverage), W, H, 0);
    result->setConfScore(confidence);
    result->getOneDElementWidths() = widths;
    // Written only on success, so a Decode that finds nothing keeps the border of the previous
    // find.
    mChosenPatchBorder = chosenBorder;
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
