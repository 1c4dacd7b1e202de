/*
 * Turns located PDF417 symbols into grids of codewords by reading along image rows. For each
 * symbol, scan derives the narrowest and widest codeword in pixels from the detector's corner
 * points and passes them on to generateDetectionResult. There the row indicator columns are read
 * first, and their combined votes settle the symbol's size and error-correction level. The
 * remaining columns are then read outward from an indicator, each row's start predicted from
 * codewords already read. Column order therefore matters, and the width range adapts as reading
 * goes on.
 */
#include "sampling/KJQ_PDF417_ModuleSampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "twod/pdf417/Detector.h"
#include "twod/pdf417/PDF417Common.h"

namespace veltrosan {
namespace kjq {

using zxing::PDF417DecodeInfo;
using zxing::ResultPoint;
using zxing::pdf417::BarcodeMetadata;
using zxing::pdf417::BoundingBox;
using zxing::pdf417::Codeword;
using zxing::pdf417::DetectionResult;
using zxing::pdf417::DetectionResultColumn;
using zxing::pdf417::DetectionResultRowIndicatorColumn;
using zxing::pdf417::PDF417Common;
using zxing::pdf417::PDF417DetectorResult;

KJQ_PDF417_ModuleSampler::KJQ_PDF417_ModuleSampler(const DecodeUnitSettings* settings) : decodeSettings(settings) {}

namespace {

// The symbol is read column by column, every image row once per column:
// the zone (a small one) is asked for in row order up front, so that the
// column walks find it in the cache instead of missing on each new row.
void prefetchRows(const VTMatrix* image, const KJQ_CodeArea* area)
{
    // A larger zone would push its own first rows out of the cache again before the column walks
    // reach them, so it is not prefetched at all.
    constexpr long kMostBytes = 256 * 1024;
    if (!image || image->empty())
        return;
    int left = 0;
    int top = 0;
    int right = image->cols() - 1;
    int bottom = image->rows() - 1;
    // The vertices may come in any order and lie outside the image, so their upright bounding box
    // is taken and clipped.
    if (area) {
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (int k = 0; k < 4; ++k) {
            minX = std::min(minX, area->GetVertex(k).x);
            maxX = std::max(maxX, area->GetVertex(k).x);
            minY = std::min(minY, area->GetVertex(k).y);
            maxY = std::max(maxY, area->GetVertex(k).y);
        }
        left = std::max(left, minX);
        top = std::max(top, minY);
        right = std::min(right, maxX);
        bottom = std::min(bottom, maxY);
    }
    if (right < left || bottom < top ||
        static_cast<long>(right - left + 1) * static_cast<long>(bottom - top + 1) > kMostBytes)
        return;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = image->GetMat().ptr<std::uint8_t>(y);
        // One request per 64 bytes, a common cache line size. The extra request for the last pixel
        // covers a line that the steps miss when the row does not start on a line boundary.
        for (int x = left; x <= right; x += 64)
            __builtin_prefetch(row + x);
        __builtin_prefetch(row + right);
    }
}

}  // namespace

std::vector<KJQ_PDF417_ModuleSampler::ResultRef> KJQ_PDF417_ModuleSampler::scan(
    VTRef<PDF417DetectorResult>& detectorResult, const VTRef<VTMatrix>& image, CImageParameters* imageParameters,
    const VTContourImg*, const KJQ_CodeArea* area, bool detectorFlag, VTRef<PDF417DecodeInfo>& decodeInfo)
{
    std::vector<ResultRef> out;
    prefetchRows(image.get(), area);
    detectorResult = zxing::pdf417::Detector::detect(image, detectorFlag, imageParameters, area, decodeSettings);
    if (!detectorResult)
        return out;
    // The detector's own image: a turned copy when the symbol stood upside down.
    const VTRef<VTMatrix> searched = detectorResult->getBits();
    // Each set of points is a copy, since generateDetectionResult overwrites corners in it. A
    // symbol that fails is skipped and the others are still read.
    for (Points points : detectorResult->getPoints()) {
        if (stopped())
            break;
        if (points.size() < 8)
            continue;
        const int a = getMinCodewordWidth(points);
        const int b = getMaxCodewordWidth(points);
        // A codeword is 17 modules wide, so the mean of a and b divided by 17 is (a + b) / 34.
        // Widths of 34 and 34 give 2 pixels per module. INT_MAX means that no pattern could be
        // measured, and adding to it would overflow.
        moduleWidth = a == INT_MAX ? 0.0f : static_cast<float>((a + b) / 34.0);
        int startRowLimit = -1;
        int endRowLimit = -1;
        // With one pattern missing, the other's corners are the only guide to the symbol's height.
        // The limits let its indicator column be read above and below them, within the area or
        // else the whole image. They stay -1 when both sides were found.
        if (!points[4] || !points[6]) {
            int top = 0;
            int bottom = searched->rows() - 1;
            if (area) {
                top = INT_MAX;
                bottom = INT_MIN;
                for (int k = 0; k < 4; ++k) {
                    top = std::min(top, area->GetVertex(k).y);
                    bottom = std::max(bottom, area->GetVertex(k).y);
                }
            }
            startRowLimit = std::max(0, top);
            endRowLimit = std::min(searched->rows() - 1, bottom);
        }
        ResultRef result = generateDetectionResult(searched, points, decodeInfo, a, b, startRowLimit, endRowLimit);
        if (!result)
            continue;
        result->setBWDiff(detectorResult->getDifference());
        // These fields are filled only now because generateDetectionResult puts a new object into
        // decodeInfo. With several symbols it ends up describing the last one read.
        if (points[4])
            decodeInfo->indicatorSides |= 2;
        if (points[6])
            decodeInfo->indicatorSides |= 1;
        decodeInfo->rowCount = result->getBarcodeRowCount();
        decodeInfo->columnCount = result->getBarcodeColumnCount();
        decodeInfo->ecLevel = result->getBarcodeECLevel();
        out.push_back(result);
    }
    return out;
}

KJQ_PDF417_ModuleSampler::ResultRef KJQ_PDF417_ModuleSampler::generateDetectionResult(
    const VTRef<VTMatrix>& image, Points& points, VTRef<PDF417DecodeInfo>& decodeInfo, int a, int b,
    int startRowLimit, int endRowLimit)
{
    // Without a single pattern width there is nothing to size codewords by.
    if (a == INT_MAX || b <= 0)
        return nullptr;
    auto box = MakeRef<BoundingBox>(image, points[4], points[5], points[6], points[7], startRowLimit, endRowLimit);
    if (!box->isValid())
        return nullptr;
    // The limits may only widen the box. An area that ends inside it would otherwise cut rows off
    // the indicator columns.
    if (startRowLimit >= 0) {
        startRowLimit = std::min(startRowLimit, box->getMinY());
        endRowLimit = std::max(endRowLimit, box->getMaxY());
    }
    IndicatorRef left;
    IndicatorRef right;
    if (points[4])
        left = getRowIndicatorColumn(image, box, points[4], true, a, b, startRowLimit, endRowLimit);
    if (points[6])
        right = getRowIndicatorColumn(image, box, points[6], false, a, b, startRowLimit, endRowLimit);
    if (stopped())
        return nullptr;
    ResultRef result = merge(left, right);
    if (!result)
        return nullptr;
    // The merged box is used only if it reaches further up or down than the detector's. Otherwise
    // the detector's box is put into the result, so that the result and its columns cover the same
    // rows.
    VTRef<BoundingBox> own = result->getBoundingBox();
    if (own && own->isValid() && (own->getMinY() < box->getMinY() || own->getMaxY() > box->getMaxY()))
        box = own;
    else
        result->setBoundingBox(box);
    if (stopped())
        return nullptr;

    // The distance between the patterns checks the voted column count, two indicator columns
    // included. A span of 340 with widths 17 and 20 holds 20 or 17 codewords, so n + 2 may lie
    // between 15 and 22. A vote of n = 30 falls outside and is replaced by 19 - 2 = 17.
    if (points[4] && points[6] && a > 0 && b > 0) {
        const float span = static_cast<float>(box->getMaxX() - box->getMinX());
        const float w1 = span / static_cast<float>(a);
        const float w2 = span / static_cast<float>(b);
        const float n = static_cast<float>(result->getBarcodeColumnCount());
        if (w1 > 2 && w2 > 2 && (n + 2 < w2 - 2 || n + 2 > w1 + 2))
            result->setBarcodeColumnCount(static_cast<int>((w1 + w2) * 0.5f + 0.5f) - 2);
    }
    // A count that would not fit the image even at the narrowest width is a misread. The product
    // is taken in 64 bits so that a wild count cannot overflow.
    const int n = result->getBarcodeColumnCount();
    if (n < 1 || static_cast<long long>(image->cols()) < static_cast<long long>(n) * a)
        return nullptr;
    // The indicators take places 0 and n + 1 around the data columns. They must be in place before
    // the loop, where the first data column finds its start from one of them.
    result->setDetectionResultColumn(0, left);
    result->setDetectionResultColumn(n + 1, right);
    // A side that was not found stays null, which scan relies on when it sets indicatorSides.
    if (points[4]) {
        points[4] = box->getTopLeft();
        points[5] = box->getBottomLeft();
    }
    if (points[6]) {
        points[6] = box->getTopRight();
        points[7] = box->getBottomRight();
    }

    const bool leftToRight = static_cast<bool>(left);
    const int a0 = a;
    const int b0 = b;
    int longest = 1;
    int forward = 0;
    int other = 0;
    for (int k = 1; k <= n + 1; ++k) {
        // Reading moves away from the indicator that was found. With n = 3 the order is 1, 2, 3, 4
        // from the left, or 3, 2, 1, 0 when only the right one exists. A place already filled is
        // skipped.
        const int index = leftToRight ? k : n + 1 - k;
        if (result->getDetectionResultColumn(index))
            continue;
        ColumnRef column;
        if (index == 0 || index == n + 1)
            column = MakeRef<DetectionResultRowIndicatorColumn>(box, index == 0);
        else
            column = MakeRef<DetectionResultColumn>(box);
        result->setDetectionResultColumn(index, column);
        int run = 1;
        int previousBucket = -1;
        int previousStart = -1;
        int earlierStart = kStartNotWorkedOut;
        for (int row = box->getMinY(); row <= box->getMaxY(); ++row) {
            // Asked every eighth row, so that a stop takes effect within a column without a check
            // on each row.
            if ((row - box->getMinY()) % 8 == 0 && stopped())
                return nullptr;
            // earlierStart is kept for the whole column: the columns it is worked out from do not
            // change while this one is read.
            int start = getStartColumn(result, index, row, leftToRight, earlierStart);
            if (start < 0 || start > box->getMaxX()) {
                // A start outside the symbol is replaced by the last one in this column that led
                // to a codeword. Before there is one, the row gets an empty codeword.
                if (previousStart == -1) {
                    column->setCodeword(row, MakeRef<Codeword>());
                    continue;
                }
                start = previousStart;
            }
            VTRef<Codeword> read = detectCodeword(image, box->getMinX(), box->getMaxX(), leftToRight, start, row, a,
                                                  b, false, index == n);
            // The pointer is taken before the move, which may leave read empty.
            const Codeword* codeword = read.get();
            column->setCodeword(row, std::move(read));
            // A gap ends the run, but previousBucket is kept, so the next codeword is still
            // compared with the last one recognised above the gap.
            if (!codeword || codeword->pattern < 0) {
                longest = std::max(longest, run);
                run = 1;
                continue;
            }
            const int bucket = codeword->bucket;
            if (previousBucket < 0) {
                run = 1;
            } else if (bucket == previousBucket) {
                ++run;
            } else {
                longest = std::max(longest, run);
                run = 1;
                // Going down an upright symbol the clusters follow 0, 3, 6, 0, so a step of +3 or
                // from 6 back to 0 counts as forward. Steps in the opposite order count as other.
                if (bucket - previousBucket == 3 || previousBucket - bucket == 6)
                    ++forward;
                else
                    ++other;
            }
            const int w = codeword->endX - codeword->startX;
            // The range may widen to follow real widths, but not drift away through misreads: a
            // goes no lower than 90% and b no higher than 110% of the measured values. From 34 and
            // 40 the bounds are 30 and 44.
            if (a - skewSize <= w && w <= b + skewSize) {
                a = std::max(std::min(a, w), static_cast<int>(a0 * 0.9));
                b = std::min(std::max(b, w), static_cast<int>(b0 * 1.1));
            }
            previousBucket = bucket;
            previousStart = start;
        }
        longest = std::max(longest, run);
    }
    result->setLongestBucketRun(longest);
    // Reversed needs more than a majority of backward steps. The changes must also outnumber half
    // the cells, more than 100 for 10 columns and 20 rows, so that a poorly read symbol is not
    // judged on a few.
    result->setClustersReversed(forward < other && forward + other > result->getBarcodeColumnCount() *
                                                                         result->getBarcodeRowCount() * 0.5);
    decodeInfo = MakeRef<PDF417DecodeInfo>();
    decodeInfo->averageCodewordWidth = static_cast<float>((a + b) * 0.5);
    result->setMinCodewordWidth(a);
    result->setMaxCodewordWidth(b);
    result->setRowIndicatorColumn(left, right);
    result->setLeftToRight(static_cast<bool>(left));
    return result;
}

// Follows the edge of the pattern from its corner, first down and then up. Each good codeword's
// near edge becomes the start for the next row, so a slanted edge is tracked in small steps.
KJQ_PDF417_ModuleSampler::IndicatorRef KJQ_PDF417_ModuleSampler::getRowIndicatorColumn(
    const VTRef<VTMatrix>& image, const VTRef<BoundingBox>& box, const VTRef<ResultPoint>& startPoint, bool isLeft,
    int a, int b, int startRowLimit, int endRowLimit)
{
    auto column = MakeRef<DetectionResultRowIndicatorColumn>(box, isLeft, startRowLimit, endRowLimit);
    int top = box->getMinY();
    int bottom = box->getMaxY();
    if (startRowLimit >= 0 && endRowLimit >= 0) {
        top = std::min(top, startRowLimit);
        bottom = std::max(bottom, endRowLimit);
    }
    for (int increment : {1, -1}) {
        // The second direction starts again from the corner, not from where the first one ended.
        int x = static_cast<int>(startPoint->getX());
        for (int y = static_cast<int>(startPoint->getY()); y >= top && y <= bottom; y += increment) {
            VTRef<Codeword> read = detectCodeword(image, 0, image->cols(), isLeft, x, y, a, b, true, false);
            const Codeword* codeword = read.get();
            column->setCodeword(y, std::move(read));
            if (!codeword || codeword->pattern < 0)
                continue;
            // A codeword of unlikely width is stored but does not move the start, since its edge
            // could lead the following rows astray.
            const int w = codeword->endX - codeword->startX;
            if (a - skewSize <= w && w <= b + skewSize)
                x = isLeft ? codeword->startX : codeword->endX;
        }
    }
    return column;
}

KJQ_PDF417_ModuleSampler::ResultRef KJQ_PDF417_ModuleSampler::merge(const IndicatorRef& left,
                                                                     const IndicatorRef& right)
{
    if (!left && !right)
        return nullptr;
    // The metadata has to come first: it removes codewords that do not fit, and adjustBoundingBox
    // then counts the rows left without one.
    VTRef<BarcodeMetadata> metadata = getBarcodeMetadata(left, right);
    if (!metadata)
        return nullptr;
    VTRef<BoundingBox> box = BoundingBox::merge(adjustBoundingBox(left), adjustBoundingBox(right));
    return MakeRef<DetectionResult>(metadata, box, decodeSettings, false);
}

// Each side brings four vote maps: columns, upper and lower part of the row count, and
// error-correction level. Votes for the same value are added up. If the left gives 10 columns
// three votes and the right gives 10 four and 11 one, 10 wins with seven.
VTRef<BarcodeMetadata> KJQ_PDF417_ModuleSampler::getBarcodeMetadata(const IndicatorRef& left,
                                                                    const IndicatorRef& right)
{
    std::vector<VoteMap> leftMaps = left ? left->getCandidateBarcodeMetadata() : std::vector<VoteMap>();
    std::vector<VoteMap> rightMaps = right ? right->getCandidateBarcodeMetadata() : std::vector<VoteMap>();
    std::vector<VoteMap> maps = leftMaps.empty() ? rightMaps : leftMaps;
    if (!leftMaps.empty() && !rightMaps.empty()) {
        if (leftMaps.size() != 4 || rightMaps.size() != 4)
            return nullptr;
        for (std::size_t i = 0; i < 4; ++i)
            for (const auto& vote : rightMaps[i]) {
                auto it = maps[i].find(vote.first);
                if (it == maps[i].end())
                    maps[i].insert(vote);
                else
                    it->second.first += vote.second.first;
            }
    }
    VTRef<BarcodeMetadata> metadata = metadataFromVotes(maps);
    if (!metadata)
        return nullptr;
    // Both columns are filtered by the joint result, so a side that voted wrongly is corrected by
    // the other.
    for (const IndicatorRef& column : {left, right})
        if (column) {
            column->removeIncorrectCodewords(column->getCodewords(), *metadata);
            column->setBarcodeMetadata(metadata);
        }
    return metadata;
}

VTRef<BarcodeMetadata> KJQ_PDF417_ModuleSampler::metadataFromVotes(const std::vector<VoteMap>& maps)
{
    if (maps.size() != 4)
        return nullptr;
    const int columns = getMaxValueOfMap(maps[0]);
    const int upper = getMaxValueOfMap(maps[1]);
    const int lower = getMaxValueOfMap(maps[2]);
    const int level = getMaxValueOfMap(maps[3]);
    // An empty map yields INT_MIN and is caught here, before the two row parts are added. Zero is
    // valid except for the column count.
    if (columns <= 0 || upper < 0 || lower < 0 || level < 0)
        return nullptr;
    const int rows = upper + lower;
    if (rows < 3 || rows > 90)
        return nullptr;
    return MakeRef<BarcodeMetadata>(columns, upper, lower, level);
}

// A tie goes to the value met first in the map, since a later one needs strictly more votes.
int KJQ_PDF417_ModuleSampler::getMaxValueOfMap(const VoteMap& votes)
{
    int best = INT_MIN;
    int most = INT_MIN;
    for (const auto& vote : votes)
        if (vote.second.first > most) {
            most = vote.second.first;
            best = vote.first;
        }
    return best;
}

bool KJQ_PDF417_ModuleSampler::isValidBarcodeColumn(const ResultRef& detectionResult, int barcodeColumn)
{
    // Places 0 and n + 1 count as valid because they hold the row indicators.
    return barcodeColumn >= 0 && barcodeColumn <= detectionResult->getBarcodeColumnCount() + 1;
}

// Predicts where a codeword begins. The far edge of the neighbour in the same row is best; failing
// that, the median of edges from nearby rows; failing that, an estimate from columns further back.
// The result may lie outside the box, which the caller checks.
int KJQ_PDF417_ModuleSampler::getStartColumn(const ResultRef& result, int barcodeColumn, int imageRow,
                                             bool leftToRight, int& earlier) const
{
    // Called for every image row of every column: the codewords are looked
    // at through plain pointers, without taking references.
    const int offset = leftToRight ? 1 : -1;
    auto far = [&](const Codeword* c) { return leftToRight ? c->endX : c->startX; };
    auto near = [&](const Codeword* c) { return leftToRight ? c->startX : c->endX; };
    auto recognised = [](const Codeword* c) { return c && c->pattern >= 0; };
    const DetectionResultColumn* neighbour = isValidBarcodeColumn(result, barcodeColumn - offset)
                                                 ? result->columnAt(barcodeColumn - offset)
                                                 : nullptr;
    if (neighbour) {
        const DetectionResultColumn* own = result->columnAt(barcodeColumn);
        const int entries = static_cast<int>(neighbour->getCodewords().size());
        const int range = std::min(entries, 10);
        // A column read with row limits begins at its top limit, not at the top of the box, so its
        // first row has to be worked out separately.
        const int topLimit = neighbour->getBoundingBox()->getTopRowLimit();
        const int first = topLimit >= 0 ? topLimit : result->getBoundingBox()->getMinY();
        const int last = first + entries - 1;
        const int resultTop = result->getBoundingBox()->getMinY();
        auto inNeighbour = [&](int row) { return row >= first && row <= last; };
        // The same lookups as codewordAt, with each column's row offset and
        // size read once instead of on every one of up to sixty probes.
        auto lookup = [](const DetectionResultColumn* column) {
            const auto& codewords = column->getCodewords();
            // The lookup holds a raw pointer into the column's codewords, so the column must not
            // change while it is in use.
            return [data = codewords.data(), size = static_cast<int>(codewords.size()),
                    base = column->imageRowToCodewordIndex(0)](int row) -> const Codeword* {
                const int i = row + base;
                return i >= 0 && i < size ? data[i].get() : nullptr;
            };
        };
        const auto neighbourAt = lookup(neighbour);
        // Without an own column the neighbour only stands in to build the lookup; each use below
        // tests own first.
        const auto ownAt = lookup(own ? own : neighbour);
        constexpr int kMostCandidates = 5;
        int candidates[kMostCandidates];
        int found = 0;
        if (inNeighbour(imageRow)) {
            const Codeword* c = neighbour->codewordAt(imageRow);
            if (recognised(c))
                candidates[found++] = far(c);
        }
        // Without a codeword near the row that passes the skew test, the
        // test is dropped: the candidates are then the own row's codeword and
        // the recognised ones seen here, in the order they were seen.
        int anyWidth[kMostCandidates];
        int seen = 0;
        auto take = [&](const Codeword* c, bool farSide) {
            if (!recognised(c))
                return;
            const int at = farSide ? far(c) : near(c);
            if (c->widthInRange)
                candidates[found++] = at;
            if (seen < kMostCandidates)
                anyWidth[seen++] = at;
        };
        // Looks outward up to ten rows, nearest first, until five edges are found. The neighbour
        // gives far edges above and below. The own column gives near edges from above only, as its
        // lower rows have not been read yet.
        if (found == 0) {
            for (int i = 1; i <= range && found < kMostCandidates; ++i) {
                if (inNeighbour(imageRow - i))
                    take(neighbourAt(imageRow - i), true);
                if (found < kMostCandidates && inNeighbour(imageRow + i))
                    take(neighbourAt(imageRow + i), true);
                if (found < kMostCandidates && own && imageRow - i >= resultTop)
                    take(ownAt(imageRow - i), false);
            }
            if (found == 0) {
                if (own && imageRow >= resultTop) {
                    const Codeword* c = ownAt(imageRow);
                    if (recognised(c))
                        candidates[found++] = near(c);
                }
                for (int k = 0; k < seen && found < kMostCandidates; ++k)
                    candidates[found++] = anyWidth[k];
            }
        }
        if (found > 0) {
            // At most five: sorted in place.
            for (int i = 1; i < found; ++i)
                for (int j = i; j > 0 && candidates[j] < candidates[j - 1]; --j)
                    std::swap(candidates[j], candidates[j - 1]);
            // The median keeps one stray edge from deciding: of 101, 102, 103 and 140 it takes
            // index 2, which is 103.
            return candidates[found / 2];
        }
    }
    if (earlier == kStartNotWorkedOut)
        earlier = startFromEarlierColumns(result, barcodeColumn, leftToRight);
    return earlier;
}

// Goes back to the nearest column with a recognised codeword and adds one codeword width for each
// column skipped. Reading column 5 from the left with column 4 empty and a codeword from 100 to
// 134 in column 3 gives 134 + 34 = 168. With none at all, the box edge is used.
int KJQ_PDF417_ModuleSampler::startFromEarlierColumns(const ResultRef& result, int barcodeColumn, bool leftToRight)
{
    const int offset = leftToRight ? 1 : -1;
    int skipped = 0;
    int column = barcodeColumn;
    while (isValidBarcodeColumn(result, column - offset)) {
        column -= offset;
        if (const DetectionResultColumn* c = result->columnAt(column))
            for (const VTRef<Codeword>& codeword : c->getCodewords())
                if (isRecognised(codeword))
                    return (leftToRight ? codeword->endX : codeword->startX) +
                           offset * skipped * (codeword->endX - codeword->startX);
        ++skipped;
    }
    return leftToRight ? result->getBoundingBox()->getMinX() : result->getBoundingBox()->getMaxX();
}

VTRef<BoundingBox> KJQ_PDF417_ModuleSampler::adjustBoundingBox(const IndicatorRef& column) const
{
    if (!column)
        return nullptr;
    VTRef<BoundingBox> box = column->getBoundingBox();
    const int startLimit = box->getTopRowLimit();
    // Without row limits nothing was read beyond the box, so there is nothing to adjust.
    if (startLimit < 0)
        return nullptr;
    const int endLimit = box->getBottomRowLimit();
    const auto& codewords = column->getCodewords();
    const int count = static_cast<int>(codewords.size());
    const int first = column->imageRowToCodewordIndex(box->getMinY());
    const int last = column->imageRowToCodewordIndex(box->getMaxY());
    int emptyAbove = 0;
    for (int i = 0; i < std::min(first, count) && !isRecognised(codewords[static_cast<std::size_t>(i)]); ++i)
        ++emptyAbove;
    int emptyBelow = 0;
    for (int i = count - 1; i > last && i >= 0 && !isRecognised(codewords[static_cast<std::size_t>(i)]); --i)
        ++emptyBelow;
    // What remains are the rows by which codewords reach beyond the box. With the box top at 100,
    // the limit at 80 and the first codeword at row 92, 12 rows are empty, so the box has to grow
    // by 8.
    const int missingStart = (box->getMinY() - startLimit) - emptyAbove;
    const int missingEnd = (endLimit - box->getMaxY()) - emptyBelow;
    if (missingStart == 0 && missingEnd == 0)
        return nullptr;
    return box->addMissingRows(missingStart, missingEnd, column->isLeft());
}

int KJQ_PDF417_ModuleSampler::getMaxWidth(const VTRef<ResultPoint>& p1, const VTRef<ResultPoint>& p2)
{
    // A missing point gives 0, which cannot win the maximum. getMinWidth gives INT_MAX for the
    // same reason.
    if (!p1 || !p2)
        return 0;
    return static_cast<int>(std::fabs(p1->getX() - p2->getX()));
}

int KJQ_PDF417_ModuleSampler::getMinWidth(const VTRef<ResultPoint>& p1, const VTRef<ResultPoint>& p2)
{
    if (!p1 || !p2)
        return INT_MAX;
    return static_cast<int>(std::fabs(p1->getX() - p2->getX()));
}

int KJQ_PDF417_ModuleSampler::getMaxCodewordWidth(const Points& p)
{
    // The stop pattern is 18 modules wide against 17 for a codeword, so its width is scaled down:
    // 36 pixels become 34. The start pattern has 17 and is taken as it is.
    return std::max({getMaxWidth(p[0], p[4]), getMaxWidth(p[1], p[5]), getMaxWidth(p[6], p[2]) * 17 / 18,
                     getMaxWidth(p[7], p[3]) * 17 / 18});
}

int KJQ_PDF417_ModuleSampler::getMinCodewordWidth(const Points& p)
{
    // INT_MAX is passed through unscaled. Multiplying it would overflow, and callers test for
    // exactly that value to see that no width is known.
    auto stop = [](int w) { return w == INT_MAX ? w : w * 17 / 18; };
    return std::min({getMinWidth(p[0], p[4]), getMinWidth(p[1], p[5]), stop(getMinWidth(p[6], p[2])),
                     stop(getMinWidth(p[7], p[3]))});
}

}  // namespace kjq
}  // namespace veltrosan

void Pdf417Sampling(std::vector<veltrosan::VTRef<zxing::pdf417::DetectionResult>>& out,
                    veltrosan::VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                    const veltrosan::VTRef<veltrosan::VTMatrix>& image, CImageParameters* imageParameters,
                    const veltrosan::kjq::DecodeUnitSettings* settings, const veltrosan::VTContourImg* contours,
                    const veltrosan::kjq::KJQ_CodeArea* area, bool detectorFlag,
                    veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo)
{
    // A new sampler for each call, so the module width of an earlier symbol is not carried over.
    veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(settings);
    out = sampler.scan(detectorResult, image, imageParameters, contours, area, detectorFlag, decodeInfo);
}
