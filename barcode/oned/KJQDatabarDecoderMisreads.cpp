// The tests that turn a DataBar reading away: dark ground beyond its row
// ends, finders of DataBar Expanded, and Limited's guard elements missing
// or in mirrored order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "classification/DataBarPatternTables.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "oned/KJQDatabarDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// The pixels a unit's elements span.
int UnitSpan(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& unit)
{
    int sum = 0;
    for (int i = unit.startIdx; i <= unit.endIdx; ++i)
        sum += segs[static_cast<size_t>(i)].length;
    return sum;
}

// What a row end shows beyond the symbol's outer guard element: +1 light
// ground, -1 dark ground, 0 nothing to tell.
int GroundAtRowEnd(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& character,
                   bool front)
{
    const int n = static_cast<int>(segs.size());
    // The guard's two elements lie beside the character, its outer one 1X wide.
    const int outer = front ? character.startIdx - 2 : character.endIdx + 2;
    if (outer < 0 || outer >= n || character.startIdx < 0 || character.endIdx >= n)
        return 0;
    const int sum = UnitSpan(segs, character);
    if (sum <= 0)
        return 0;
    // Outside characters are 16 modules wide, inside ones 15.
    const int modules = character.runId == 0 || character.runId == 5 ? 16 : 15;
    const int width = segs[static_cast<size_t>(outer)].length;
    const bool wide = width * modules >= 2 * sum;
    const bool beyond = front ? outer > 0 : outer < n - 1;
    if (segs[static_cast<size_t>(outer)].color == 255)
        // A 1X bar merges with dark ground; on light ground a space follows it.
        return wide ? -1 : beyond ? 1 : 0;
    // A 1X space merges with light ground; dark ground bounds it at once.
    return wide ? 1 : beyond ? -1 : 0;
}

// The grey level at a point of the rows' image (mapped by toGray when
// given), -1 outside the grey image.
int GreyAt(const cv::Mat& gray, const VTMatrix* toGray, float x, float y)
{
    VTPoint_<float> at(x, y);
    if (toGray != nullptr)
        VTTransform::CalOperatePt(at, at, toGray);
    const int col = static_cast<int>(std::lround(at.x));
    const int row = static_cast<int>(std::lround(at.y));
    if (col < 0 || col >= gray.cols || row < 0 || row >= gray.rows)
        return -1;
    return gray.at<unsigned char>(row, col);
}

// True when the grey image shows dark ground beyond a row end's outer
// guard. A quiet zone is as light as the symbol's spaces, so ground nearer
// the character's bar level than its space level is dark, however the
// binary image cut it.
bool GreyShowsDarkGround(const cv::Mat& gray, const VTMatrix* toGray,
                         const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& character,
                         bool front)
{
    const int n = static_cast<int>(segs.size());
    if (character.startIdx < 0 || character.endIdx >= n || character.startIdx >= character.endIdx)
        return false;
    const auto& head = segs[static_cast<size_t>(character.startIdx)];
    const auto& tail = segs[static_cast<size_t>(character.endIdx)];
    const float dx = static_cast<float>(tail.endPixel.x - head.startPixel.x);
    const float dy = static_cast<float>(tail.endPixel.y - head.startPixel.y);
    const float span = std::hypot(dx, dy);
    const int modules = character.runId == 0 || character.runId == 5 ? 16 : 15;
    const float module = span / static_cast<float>(modules);
    if (module < 1.0f)
        return false;
    long levels[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int i = character.startIdx; i <= character.endIdx; ++i) {
        const auto& seg = segs[static_cast<size_t>(i)];
        const int level = GreyAt(gray, toGray, 0.5f * static_cast<float>(seg.startPixel.x + seg.endPixel.x),
                                 0.5f * static_cast<float>(seg.startPixel.y + seg.endPixel.y));
        if (level < 0)
            return false;
        // The rows' bars are the 255 runs.
        const int k = seg.color == 255 ? 0 : 1;
        levels[k] += level;
        ++counts[k];
    }
    if (counts[0] == 0 || counts[1] == 0)
        return false;
    const float bar = static_cast<float>(levels[0]) / static_cast<float>(counts[0]);
    const float space = static_cast<float>(levels[1]) / static_cast<float>(counts[1]);
    // Past the two-module guard, with half a module to spare for its edge.
    const auto& edge = front ? head.startPixel : tail.endPixel;
    const float step = front ? -1.0f : 1.0f;
    const float ux = step * dx / span, uy = step * dy / span;
    long sum = 0;
    int samples = 0;
    const int from = static_cast<int>(std::ceil(2.5f * module));
    const int to = static_cast<int>(std::floor(6.0f * module));
    for (int t = from; t <= to; ++t) {
        const float at = static_cast<float>(t);
        const int level =
            GreyAt(gray, toGray, static_cast<float>(edge.x) + at * ux, static_cast<float>(edge.y) + at * uy);
        if (level < 0)
            break;
        sum += level;
        ++samples;
    }
    if (static_cast<float>(samples) < 2.0f * module)
        return false;
    const float ground = static_cast<float>(sum) / static_cast<float>(samples);
    return std::fabs(ground - bar) < std::fabs(ground - space);
}

// How far a finder's measured widths lie from a pattern, in modules, over
// the four sums of neighbouring elements (these hold under ink spread);
// the pattern is tried in both directions.
float FinderDistance(const int* widths, float module, const int* pattern)
{
    float best = 0.0f;
    for (int direction = 0; direction < 2; ++direction) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const int a = direction == 0 ? pattern[i] + pattern[i + 1] : pattern[4 - i] + pattern[3 - i];
            sum += std::fabs(static_cast<float>(widths[i] + widths[i + 1]) / module - static_cast<float>(a));
        }
        if (direction == 0 || sum < best)
            best = sum;
    }
    return best;
}

// True when a finder's elements fit one of DataBar Expanded's finders better
// than every finder of DataBar Omnidirectional: a reading of an Expanded symbol.
bool FinderFitsExpanded(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& finder)
{
    if (finder.endIdx - finder.startIdx != 4 || finder.startIdx < 0 ||
        finder.endIdx >= static_cast<int>(segs.size()))
        return false;
    int widths[5];
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        widths[i] = segs[static_cast<size_t>(finder.startIdx + i)].length;
        total += widths[i];
    }
    if (total <= 0)
        return false;
    // Every finder of either kind is 15 modules wide.
    const float module = static_cast<float>(total) / 15.0f;
    float own = 1e9f, expanded = 1e9f;
    for (const auto& pattern : DATABAR_FINDER_PATTERNS)
        own = std::min(own, FinderDistance(widths, module, pattern));
    for (const auto& pattern : DATABAR_EXPANDED_FINDER_PATTERNS)
        expanded = std::min(expanded, FinderDistance(widths, module, pattern));
    return expanded < own;
}

}  // namespace

bool KJQDatabarDecoder::LiesOnDarkGround() const
{
    // A stacked row starts with the left outside or the right inside
    // character and ends with the left inside or the right outside one.
    const bool stacked =
        mBarcodeFormat == BF_GS1_DATABAR_STACKED || mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
    // The attempt's grey image when it matches the rows' binary image, or
    // is mapped onto it.
    const VTMatrix* binary = GetCodeAreaBinImage();
    const VTMatrix* gray = mDecodeUnitSettings != nullptr && !mFromVectorData ? mDecodeUnitSettings->grayImage : nullptr;
    const VTMatrix* toGray = gray != nullptr ? mDecodeUnitSettings->grayTransform : nullptr;
    const bool sameSize = binary != nullptr && gray != nullptr && gray->cols() == binary->cols() &&
                          gray->rows() == binary->rows();
    if (gray != nullptr && (binary == nullptr || (toGray == nullptr && !sameSize) || gray->GetMat().type() != CV_8UC1))
        gray = nullptr;
    // Beside a dark guard element the binary image may turn a grey page
    // light: where the grey image shows dark ground, that counts. Its light
    // ground overrules nothing, as a processed grey image may lift a dark
    // page half way.
    int ground = 0;
    const auto atEnd = [&](const KJQOnedRowDecoder& row, const OnedUnit& unit, bool front) {
        const bool dark = gray != nullptr && GreyShowsDarkGround(gray->GetMat(), toGray, row.segments, unit, front);
        ground += dark ? -1 : GroundAtRowEnd(row.segments, unit, front);
    };
    // Only a row end that holds the result's character there tells the
    // ground: a line along a stacked symbol's separator can pass for a row,
    // misread, and end on a wide bar inside the symbol.
    const auto holdsResult = [this](const OnedUnit& unit) {
        for (int index : mDecodeResultUnitIndexes) {
            const OnedUnit& decoded = mUnitPool[static_cast<size_t>(index)];
            if (decoded.status == OUS_CHARACTER && decoded.runId == unit.runId)
                return decoded.candidates[0].value == unit.candidates[0].value;
        }
        return false;
    };
    for (const auto& row : mDecodeRows) {
        const OnedUnit* first = nullptr;
        const OnedUnit* last = nullptr;
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (unit.status != OUS_CHARACTER || unit.endIdx - unit.startIdx != 7)
                continue;
            if (first == nullptr)
                first = &unit;
            last = &unit;
        }
        if (first != nullptr && (first->runId == 0 || (stacked && first->runId == 3)) && holdsResult(*first))
            atEnd(*row, *first, true);
        if (last != nullptr && (last->runId == 5 || (stacked && last->runId == 2)) && holdsResult(*last))
            atEnd(*row, *last, false);
    }
    return ground < 0;
}

bool KJQDatabarDecoder::ShowsExpandedFinders() const
{
    int votes = 0;
    for (const auto& row : mDecodeRows) {
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (unit.status == OUS_CHARACTER && (unit.runId == 1 || unit.runId == 4))
                votes += FinderFitsExpanded(row->segments, unit) ? 1 : -1;
        }
    }
    return votes > 0;
}

bool KJQDatabarDecoder::LacksLimitedGuards() const
{
    // Tallies of rows showing (+1) or lacking (-1) the guard element next to
    // the first character, the one next to the last, and the guards' order.
    int shown[3] = {0, 0, 0};
    for (const auto& row : mDecodeRows) {
        const auto& segs = row->segments;
        const int n = static_cast<int>(segs.size());
        const OnedUnit* ends[2] = {nullptr, nullptr};
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if ((unit.status == OUS_START || unit.status == OUS_STOP) && unit.startIdx >= 0 && unit.endIdx < n &&
                unit.startIdx <= unit.endIdx)
                ends[unit.status == OUS_START ? 0 : 1] = &unit;
        }
        const auto length = [&segs](int i) { return segs[static_cast<size_t>(i)].length; };
        // The outer characters are 26 modules wide; a guard element is one.
        const auto narrow = [n, &segs, &length](const OnedUnit& unit, int i) {
            return i >= 0 && i < n && length(i) * 26 <= 2 * UnitSpan(segs, unit);
        };
        if (ends[0] != nullptr)
            shown[0] += narrow(*ends[0], ends[0]->startIdx - 1) ? 1 : -1;
        if (ends[1] != nullptr)
            shown[1] += narrow(*ends[1], ends[1]->endIdx + 1) ? 1 : -1;
        // The left guard's space merges into the ground, so a module-wide
        // element two before the first character, or ground right after the
        // last one's neighbour, shows a row read mirrored. The row's own
        // first and last elements may be cut short, so only their width
        // counts as ground there, not their narrowness as a bar.
        if (ends[0] != nullptr && ends[0]->startIdx >= 2) {
            const int i = ends[0]->startIdx - 2;
            shown[2] += !narrow(*ends[0], i) ? 1 : (i > 0 ? -1 : 0);
        }
        if (ends[1] != nullptr && ends[1]->endIdx + 2 < n) {
            const int i = ends[1]->endIdx + 2;
            shown[2] += !narrow(*ends[1], i) ? -1 : (i < n - 1 ? 1 : 0);
        }
    }
    return shown[0] < 0 || shown[1] < 0 || shown[2] < 0;
}

}  // namespace kjq
}  // namespace veltrosan
