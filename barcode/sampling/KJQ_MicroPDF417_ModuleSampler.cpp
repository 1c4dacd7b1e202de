/*
 * Turns the corner points of MicroPDF417 candidates into columns of codewords. scan limits the
 * search zone, runs the detector and hands each candidate to generateDetectionResult, which reads
 * the outer row address columns first, settles the symbol size through merge and then fills the
 * remaining columns from the known side. The codeword widths a and b steer this path: they are
 * measured on the row addresses, limit what detectCodeword accepts and follow the symbol as
 * columns are read. isCompositeSymbol has to be set before scan, while isCCASymbol is found during
 * the size vote and changes the steps after it.
 */
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "twod/pdf417/MicroPDF417CodewordDecoder.h"
#include "twod/pdf417/MicroPDF417Detector.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/RowRuns.h"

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

namespace {

int clampInt(int v, int low, int high)
{
    return std::max(low, std::min(v, high));
}

// Keeps a candidate point inside [left, right] x [top, bottom].
void clampPoint(VTRef<ResultPoint>& p, int left, int right, int top, int bottom)
{
    if (!p)
        return;
    const float x = std::max(static_cast<float>(left), std::min(p->getX(), static_cast<float>(right)));
    const float y = std::max(static_cast<float>(top), std::min(p->getY(), static_cast<float>(bottom)));
    // A new point replaces the reference. Writing into the old one would move the corner for every
    // other holder of it.
    if (x != p->getX() || y != p->getY())
        p = MakeRef<ResultPoint>(x, y);
}

// Scores are gathered on one row in step + 1.
bool nextIsScoreRow(int& counter, int step)
{
    // A step of 0 makes every row a score row. With a step of 2 the counter goes 1, 2 and the
    // third call returns true.
    if (counter < step) {
        ++counter;
        return false;
    }
    counter = 0;
    return true;
}

}  // namespace

KJQ_MicroPDF417_ModuleSampler::KJQ_MicroPDF417_ModuleSampler(const DecodeUnitSettings* settings)
    : KJQ_PDF417_ModuleSampler(settings)
{
}

std::vector<KJQ_MicroPDF417_ModuleSampler::ResultRef> KJQ_MicroPDF417_ModuleSampler::scan(
    VTRef<PDF417DetectorResult>& detectorResult, const VTRef<VTMatrix>& image, CImageParameters* imageParameters,
    const VTContourImg*, const KJQ_CodeArea* area, bool detectorFlag, VTRef<PDF417DecodeInfo>& decodeInfo)
{
    std::vector<ResultRef> out;
    detectorResult = nullptr;
    if (!image || image->empty())
        return out;
    const int maxY = image->rows() - 1;
    const int maxX = image->cols() - 1;
    int top = 0, bottom = maxY, left = 0, right = maxX;
    if (area) {
        const VTPoint_<int> v[4] = {area->GetVertex(0), area->GetVertex(1), area->GetVertex(2), area->GetVertex(3)};
        // An ordinary symbol gets the box around the zone, a composite component the box inside
        // it. With the upper vertices at y 10 and 14, top is 10 for the first and 14 for the
        // second.
        if (!isCompositeSymbol) {
            top = std::min(v[0].y, v[1].y);
            bottom = std::max(v[2].y, v[3].y);
            left = std::min(v[0].x, v[3].x);
            right = std::max(v[1].x, v[2].x);
        } else {
            top = std::max(v[0].y, v[1].y);
            bottom = std::min(v[2].y, v[3].y);
            left = std::max(v[0].x, v[3].x);
            right = std::min(v[1].x, v[2].x);
        }
        top = clampInt(top, 0, maxY);
        bottom = clampInt(bottom, 0, maxY);
        left = clampInt(left, 0, maxX);
        right = clampInt(right, 0, maxX);
    }
    if (isCompositeSymbol) {
        // Without an area there is no column count, so a composite scan ends here with an empty
        // list and a null detectorResult.
        compositeColumnCount = area ? area->compositeColumnCount : 0;
        // A component without table rows for its column count is no symbol.
        if (compositeColumnCount < 1 || compositeColumnCount > 4)
            return out;
    }
    const int bounds[4] = {top, bottom, left, right};
    detectorResult = zxing::pdf417::MicroPDF417Detector::detect(image, detectorFlag, imageParameters, bounds,
                                                                 isCompositeSymbol, compositeColumnCount);
    if (!detectorResult)
        return out;
    // The detector's own image: a turned copy when the symbol stood upside down.
    const VTRef<VTMatrix> searched = detectorResult->getBits();
    // Corners stay where the detector may have searched.
    const int reach = zxing::pdf417::MicroPDF417Detector::edgeReach(left, right, isCompositeSymbol);
    const int reachedLeft = std::max(0, left - reach);
    const int reachedRight = std::min(maxX, right + reach);
    // points is a copy of the candidate's list, so the clamping below leaves the corners held by
    // detectorResult as they were. A stop request ends the loop but keeps the results gathered so
    // far.
    for (Points points : detectorResult->getPoints()) {
        if (stopped())
            break;
        if (points.size() < 4)
            continue;
        // Composite candidates are kept inside the image only.
        for (VTRef<ResultPoint>& p : points)
            if (isCompositeSymbol)
                clampPoint(p, 0, maxX, 0, maxY);
            else
                clampPoint(p, reachedLeft, reachedRight, top, bottom);
        ResultRef result = generateDetectionResult(searched, points, decodeInfo);
        if (!result)
            continue;
        result->setBWDiff(detectorResult->getDifference());
        out.push_back(result);
    }
    return out;
}

KJQ_MicroPDF417_ModuleSampler::ResultRef KJQ_MicroPDF417_ModuleSampler::generateDetectionResult(
    const VTRef<VTMatrix>& image, Points& points, VTRef<PDF417DecodeInfo>& decodeInfo)
{
    auto box = MakeRef<BoundingBox>(image, points[0], points[3], points[1], points[2], -1, -1);
    if (!box->isValid())
        return nullptr;
    // Keeps the number of scored rows per column to about a hundred at most. A box of 450 rows
    // gives step 4, so every fifth row and 90 in all; below 100 rows the step is 0 and each row is
    // scored.
    const int scoreStep = (box->getMaxY() - box->getMinY() + 1) / 100;
    // a and b are the narrowest and widest row address met so far, in pixels. INT_MAX and 0 stand
    // for none yet, and detectCodeword then applies no width limit.
    int a = INT_MAX;
    int b = 0;
    IndicatorRef left;
    IndicatorRef right;
    int savedA = INT_MAX;
    int savedB = 0;
    if (points[0])
        left = getRAPColumn(image, box, points[0], true, a, b, scoreStep);
    if (points[1]) {
        if (isCompositeSymbol) {
            // A composite's right column is sized without help from the left one. The left widths
            // wait here until the size has been voted.
            savedA = a;
            savedB = b;
            a = INT_MAX;
            b = 0;
        }
        right = getRAPColumn(image, box, points[1], false, a, b, scoreStep);
        // A symbol seen at a slant shows its row addresses wider at one end
        // than at the other: a right column that the left one's widths let
        // nothing through is read again with widths of its own, and kept
        // when it numbers about as many rows as the left one.
        const auto& read = right->getCodewords();
        if (!isCompositeSymbol && left && a != INT_MAX && std::none_of(read.begin(), read.end(), isRecognised)) {
            int ownA = INT_MAX;
            int ownB = 0;
            IndicatorRef again = getRAPColumn(image, box, points[1], false, ownA, ownB, scoreStep);
            int first = -1;
            const int rows = getRowCountInRAPColumn(again, first);
            // One row fewer than on the left is still accepted. Only then do the column's own
            // widths join the range: 40 to 44 on the left and 50 to 55 on the right make 40 to 55.
            if (ownA != INT_MAX && rows >= 2 && rows >= getRowCountInRAPColumn(left, first) - 1) {
                right = again;
                a = std::min(a, ownA);
                b = std::max(b, ownB);
            }
        }
    }
    // Without a single measured row address there is no scale for the data codewords, so the
    // candidate is dropped. Addresses that getRAPColumn skipped for sizing do not count here.
    if (a == INT_MAX)
        return nullptr;
    // A row address spans 10 modules and a data codeword 17. Addresses of 40 to 44 pixels
    // therefore predict codewords of 68 to 74; multiplying before dividing keeps the integer
    // result close.
    a = a * 17 / 10;
    b = b * 17 / 10;
    // merge may reset left, as a symbol with isCCASymbol set and three data columns is read
    // without a left column. The code below must test left again and not rely on the column read
    // above.
    ResultRef result = merge(left, right, box, a, b);
    if (!result)
        return nullptr;
    // Composite: the size was voted with the right column's widths; the data
    // columns are read with the left column's. Without a left width the
    // current ones are the only ones there are.
    if (isCompositeSymbol && !(isCCASymbol && result->getBarcodeColumnCount() == 4) && savedA != INT_MAX) {
        a = savedA * 17 / 10;
        b = savedB * 17 / 10;
    }
    result->setRapStartNumbers(rapStartValue);
    result->setBoundingBox(box);
    if (result->getBarcodeRowCount() < 1 || result->getBarcodeColumnCount() < 1)
        return nullptr;
    const int n = result->getBarcodeColumnCount();
    result->setDetectionResultColumn(0, left);
    result->setDetectionResultColumn(n + 1, right);
    // Index 0 is the left column and n + 1 the right one. Three data columns give n = 4 and centre
    // 2, four give n = 5 and centre 3. For one or two columns centre is -1 or 0, which adds no
    // inner row address column.
    const int centre = n - 2;
    result->setCentreBucketColumn(centre);
    float total = 0;
    int scored = 0;
    for (const IndicatorRef& column : {left, right})
        if (column) {
            total += column->getScore();
            ++scored;
        }

    const bool leftToRight = static_cast<bool>(left);
    // Columns are read away from the side whose row addresses are known. With left missing and n =
    // 4, j runs 4, 3, 2, 1, 0; a column already set is passed over.
    for (int k = 1; k <= n + 1; ++k) {
        const int j = leftToRight ? k : n + 1 - k;
        if (result->getDetectionResultColumn(j))
            continue;
        const bool rap = j == 0 || j == centre || j == n + 1;
        ColumnRef column;
        if (rap)
            column = MakeRef<DetectionResultRowIndicatorColumn>(box, j != n + 1);
        else
            column = MakeRef<DetectionResultColumn>(box);
        result->setDetectionResultColumn(j, column);
        int previousStart = -1;
        int earlierStart = kStartNotWorkedOut;
        int scoreCounter = 0;
        int scoreSum = 0;
        int scoreCount = 0;
        for (int y = box->getMinY(); y <= box->getMaxY(); ++y) {
            // The stop request is polled on every eighth row. A half-read candidate is dropped,
            // not returned.
            if ((y - box->getMinY()) % 8 == 0 && stopped())
                return nullptr;
            int s = getStartColumn(result, j, y, leftToRight, earlierStart);
            // When the expected start falls outside the box, the start of the last recognised
            // codeword in this column stands in. Until there is one, the row gets an empty
            // codeword.
            if (s < 0 || s > box->getMaxX()) {
                if (previousStart == -1) {
                    column->setCodeword(y, MakeRef<Codeword>());
                    continue;
                }
                s = previousStart;
            }
            const bool scoreRow = nextIsScoreRow(scoreCounter, scoreStep);
            VTRef<Codeword> cw = detectCodeword(image, box->getMinX(), box->getMaxX(), leftToRight, s, y, a, b,
                                                scoreRow, rap ? kRapResultColumn : kData);
            column->setCodeword(y, cw);
            if (!isRecognised(cw))
                continue;
            if (scoreRow) {
                scoreSum = static_cast<int>(static_cast<float>(scoreSum) + cw->score);
                ++scoreCount;
            }
            previousStart = s;
            const int w = cw->endX - cw->startX;
            // Only a width close to the range may move it, and the change carries over to later
            // rows and columns. With 68 to 74 and a slack of 2, a width of 76 raises b to 76,
            // while a centre row address of about 40 leaves both alone.
            if (a - widthSlack <= w && w <= b + widthSlack) {
                a = std::min(a, w);
                b = std::max(b, w);
            }
        }
        if (scoreCount > 0) {
            column->setScore(static_cast<float>(scoreSum / scoreCount));
            total += static_cast<float>(scoreSum / scoreCount);
            ++scored;
        }
    }
    // Created anew for each candidate that gets this far, so the caller ends up with the one made
    // for the last result.
    decodeInfo = MakeRef<PDF417DecodeInfo>();
    result->setMinCodewordWidth(a);
    result->setMaxCodewordWidth(b);
    result->setRowIndicatorColumn(left, right);
    // Codeword scores are distances in pixels from the middle width, so low is good there, and f
    // is the allowance they are held against: the mean module width plus a third of the spread.
    // Widths 68 and 74 give 4.18 + 2 = 6.18; an average distance of 3 then scores about 51, and
    // one above 6.18 scores 0.
    const float f = static_cast<float>(a + b) / 34.0f + static_cast<float>(b - a) / 3.0f;
    float score = 0;
    if (scored > 0 && f > 0) {
        const float average = total / static_cast<float>(scored);
        if (average <= f)
            score = (f - average) / f * 100.0f;
    }
    result->setScore(score);
    result->setIsCompositeSymbol(isCompositeSymbol);
    result->setIsCCASymbol(isCCASymbol);
    return result;
}

KJQ_MicroPDF417_ModuleSampler::IndicatorRef KJQ_MicroPDF417_ModuleSampler::getRAPColumn(
    const VTRef<VTMatrix>& image, const VTRef<BoundingBox>& box, const VTRef<ResultPoint>& startPoint, bool isLeft,
    int& a, int& b, int scoreStep)
{
    auto column = MakeRef<DetectionResultRowIndicatorColumn>(box, isLeft, -1, -1);
    // Outside composites the first few row addresses may still lie in the
    // detector's rough corner rows; they do not size the codewords.
    int skip = isCompositeSymbol ? 0 : 3;
    // A composite starts a third of the way down the box, an ordinary symbol at its corner point.
    // The two passes below cover the rows on both sides.
    const int y0 = isCompositeSymbol ? box->getMinY() + (box->getMaxY() - box->getMinY()) / 3
                                     : static_cast<int>(startPoint->getY());
    int scoreCounter = 0;
    int scoreSum = 0;
    int scoreCount = 0;
    // Down from y0 first, then up from the row above it, so no row is read twice. Within a pass x
    // follows the last recognised address, which keeps a slanted column in reach; the second pass
    // begins again at the corner point.
    for (int increment : {1, -1}) {
        int x = static_cast<int>(startPoint->getX());
        for (int y = increment > 0 ? y0 : y0 - 1; y >= box->getMinY() && y <= box->getMaxY(); y += increment) {
            const bool scoreRow = nextIsScoreRow(scoreCounter, scoreStep);
            VTRef<Codeword> cw = detectCodeword(image, 0, image->cols(), isLeft, x, y, a, b, scoreRow, kRapColumn);
            column->setCodeword(y, cw);
            if (!isRecognised(cw))
                continue;
            if (scoreRow) {
                scoreSum = static_cast<int>(static_cast<float>(scoreSum) + cw->score);
                ++scoreCount;
            }
            if (skip > 0) {
                --skip;
            } else {
                const int w = cw->endX - cw->startX;
                a = std::min(a, w);
                b = std::max(b, w);
            }
            // The right column is read from right to left, so its outer edge is endX.
            x = isLeft ? cw->startX : cw->endX;
        }
    }
    if (scoreCount > 0)
        column->setScore(static_cast<float>(scoreSum) / static_cast<float>(scoreCount));
    return column;
}

VTRef<Codeword> KJQ_MicroPDF417_ModuleSampler::detectCodeword(const VTRef<VTMatrix>& image, int minColumn,
                                                              int maxColumn, bool leftToRight, int startColumn,
                                                              int imageRow, int a, int b, bool scoreRow, int kind)
{
    // INT_MAX would overflow in the sums and products below. Whether widths are known is told by b
    // alone.
    if (a == INT_MAX)
        a = 0;
    // This kind is handed data codeword widths, so they are scaled back to a row address: 68 and
    // 74 become 40 and 43. kRapColumn already comes with address widths and must not be scaled.
    if (kind == kRapResultColumn) {
        a = a * 10 / 17;
        b = b * 10 / 17;
    }
    int tolerance = 2;
    if (b != 0) {
        // Half the mean width times toleranceFactor, rounded, and never less than widthSlack.
        // Widths 68 and 74 with a factor of 0.1 give 4 pixels.
        const double t = (a + b) * 0.5 * static_cast<double>(toleranceFactor) * 0.5 + 0.5;
        tolerance = t > widthSlack ? static_cast<int>(t) : widthSlack;
    }
    const int s =
        adjustCodewordStartColumn(image, minColumn, maxColumn, leftToRight, startColumn, imageRow, tolerance, true);
    // A data codeword has 8 runs over 17 modules, a row address 6 runs over 10.
    const int elements = kind == kData ? 8 : 6;
    int backStep = 0;
    // This buffer and m_codewordWidths are members reused by each call, so their contents last
    // only until the next one and calls on one sampler must not overlap.
    std::vector<int>& counts = m_counts;
    if (!getModuleBitCount(image, minColumn, maxColumn, leftToRight, s, imageRow, elements, counts, backStep,
                           b != 0 ? widestCodeword(a, b) : INT_MAX))
        return MakeRef<Codeword>();
    const int width = PDF417Common::getBitCountSum(counts);
    const int modules = kind == kData ? 17 : 10;
    // A run below 0.6 of a module rejects the reading. A data width of 68 has 4-pixel modules and
    // a limit of 2, so a 1-pixel speck fails it; at one pixel a module the limit is 0 and nothing
    // is rejected here.
    const int narrowest = static_cast<int>(static_cast<float>(width) / static_cast<float>(modules) * 0.6f);
    for (int c : counts)
        if (c < narrowest)
            return MakeRef<Codeword>();
    if (b != 0 && !checkCodewordSkew(width, a, b))
        return MakeRef<Codeword>();
    int startX = s;
    int endX = s + width;
    if (!leftToRight) {
        // The runs were counted from the right edge inwards, but the pattern lookup needs them
        // from left to right.
        std::reverse(counts.begin(), counts.end());
        startX = s - width;
        endX = s;
        if (kind == kRapColumn) {
            // Counting began where getModuleBitCount stepped back to, not at s, so both edges move
            // along. A step back of 3 shifts them by 2, which puts endX one past the first counted
            // pixel. The width stays the same, and getRAPColumn starts its next row from the
            // corrected edge.
            const int shift = backStep > 0 ? backStep - 1 : backStep;
            startX -= shift;
            endX -= shift;
        }
    }
    std::vector<float>& widths = m_codewordWidths;
    widths.assign(counts.begin(), counts.end());
    int value = -1;
    int pattern = -1;
    int decoderScore = 0;
    if (kind == kData) {
        const int sampled = zxing::pdf417::PDF417CodewordDecoder::getDecodedValue(widths, scoreRow ? &decoderScore
                                                                                                  : nullptr);
        std::pair<int, int> found = PDF417Common::getCodeword(sampled);
        value = sampled < 0 ? -1 : found.first;
        pattern = found.second;
    } else {
        std::pair<int, int> found = zxing::pdf417::MicroPDF417CodewordDecoder::GetRapNumber(widths);
        value = found.first;
        pattern = found.second;
    }
    if (value == -1 || pattern < 0)
        return MakeRef<Codeword>();
    // A width beyond the slack does not discard the codeword at this point; it is only marked.
    const bool skewOk = b == 0 || !(width < a - widthSlack || width > b + widthSlack);
    float score = 0;
    // Distance from the middle width in whole pixels: a width of 75 against 68 and 74 scores 4.
    // Without known widths, data codewords on score rows take the decoder's score instead.
    if (b != 0)
        score = static_cast<float>(static_cast<int>(std::fabs(static_cast<float>(width) - (a + b) * 0.5f)));
    else if (kind == kData && scoreRow)
        score = static_cast<float>(decoderScore);
    // Row addresses go through buckets 0, 3 and 6 in turn: numbers 1, 2, 3 give 0, 3, 6 and number
    // 4 gives 0 again.
    const int bucket = kind == kData ? getCodewordBucketNumber(pattern) : ((value - 1) % 3) * 3;
    return MakeRef<Codeword>(startX, endX, bucket, value, imageRow, score, skewOk, pattern);
}

bool KJQ_MicroPDF417_ModuleSampler::getModuleBitCount(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                                      bool leftToRight, int startColumn, int imageRow, int elements,
                                                      std::vector<int>& counts, int& backStep, int maxWidth) const
{
    using namespace zxing::pdf417;
    backStep = 0;
    const int w = image->cols();
    if (imageRow < 0 || imageRow >= image->rows() || elements < 1 || elements > 8)
        return false;
    const std::uint8_t* pixels = image->GetMat().ptr<std::uint8_t>(imageRow);
    // A codeword opens with a bar and closes with a space, so read from the right its first run is
    // light. Nonzero pixels are the dark ones.
    const bool firstDark = leftToRight;
    // Back to the left onto the first element's colour, at most to column 0.
    int x = clampInt(startColumn, 0, w - 1);
    x = firstDark ? rowruns::backwardEnd(pixels, x, 0, rowruns::StopAtNonZero())
                  : rowruns::backwardEnd(pixels, x, 0, rowruns::StopAtZero());
    // The walk can pass column 0 when the wanted colour is not found; x has to be a valid pixel
    // again before the runs are read.
    x = std::max(x, 0);
    // Measured from the caller's startColumn before clamping, so it can be negative: a start of -2
    // gives -2, and the shift in detectCodeword then moves the edges to the right.
    backStep = startColumn - x;
    int runs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int complete = 0;
    int total = 0;
    bool dark = firstDark;
    // x only moves away from the image side it started inside, so one bound
    // per direction holds it in the image and the columns. Only the first
    // run can be empty: the colour the step back found may not be there.
    const int end = leftToRight ? std::min(maxColumn, w) : std::max(minColumn, 0) - 1;
    // end is exclusive in both directions. Going left with minColumn 0 it is -1, hence the end + 1
    // handed to backwardEnd as the last column it may read.
    auto inside = [&](int at) { return leftToRight ? at < end : at > end; };
    while (inside(x) && complete < elements) {
        const int from = x;
        if (leftToRight)
            x = dark ? rowruns::forwardEnd(pixels, x, end, rowruns::StopAtZero())
                     : rowruns::forwardEnd(pixels, x, end, rowruns::StopAtNonZero());
        else
            x = dark ? rowruns::backwardEnd(pixels, x, end + 1, rowruns::StopAtZero())
                     : rowruns::backwardEnd(pixels, x, end + 1, rowruns::StopAtNonZero());
        const int run = leftToRight ? x - from : from - x;
        runs[complete] += run;
        // Wider than any codeword the caller would keep: no need to go on.
        total += run;
        if (total > maxWidth)
            return false;
        // A run that reaches the bound has no visible end, so it is not counted as complete.
        if (!inside(x))
            break;
        ++complete;
        dark = !dark;
    }
    bool done = complete == elements;
    // Only the closing run may be cut off by the bound, as when 7 of 8 runs are complete. Going
    // left this is accepted for composites alone.
    if (!done && complete == elements - 1)
        done = leftToRight ? x >= maxColumn || x >= w : (x < minColumn || x < 0) && isCompositeSymbol;
    if (!done)
        return false;
    // counts is written on success only; after a failure it still holds the previous reading.
    counts.assign(runs, runs + elements);
    return true;
}

KJQ_MicroPDF417_ModuleSampler::ResultRef KJQ_MicroPDF417_ModuleSampler::merge(IndicatorRef& left,
                                                                               const IndicatorRef& right,
                                                                               const VTRef<BoundingBox>& box, int a,
                                                                               int b)
{
    if (!left && !right)
        return nullptr;
    // This has to come before the boxes are merged: it may reset left, and the merged box must
    // come from the columns that remain.
    VTRef<BarcodeMetadata> metadata = getBarcodeMetadata(left, right, box, a, b);
    if (!metadata)
        return nullptr;
    VTRef<BoundingBox> merged = BoundingBox::merge(adjustBoundingBox(left), adjustBoundingBox(right));
    return MakeRef<DetectionResult>(metadata, merged, decodeSettings, true);
}

VTRef<BarcodeMetadata> KJQ_MicroPDF417_ModuleSampler::getBarcodeMetadata(IndicatorRef& left,
                                                                         const IndicatorRef& right,
                                                                         const VTRef<BoundingBox>& box, int a, int b)
{
    // The mean data codeword width, rounded, and from it the row address width r. For 68 and 74
    // these are 71 and 41.
    const int cw = static_cast<int>((a + b) * 0.5f + 0.5f);
    const int r = cw * 10 / 17;
    // What is left for data between the outer row address columns. With r = 41 and both columns
    // present, a box from x 0 to 337 leaves 296 - 42 = 254 pixels.
    int width = (box->getMaxX() - r) - (left ? box->getMinX() + r + 1 : 0);
    if (!left && isCompositeSymbol)
        width += r;
    if (width < r)
        return nullptr;
    int estimate = 1;
    // Three and four columns also enclose a centre row address. With cw 71 and r 41 they span
    // about 254 and 325 pixels, above their limits of 213 and 284, and two columns span 142, above
    // 106.5.
    if (width > 4 * cw)
        estimate = 4;
    else if (width > 3 * cw)
        estimate = 3;
    else if (width > 1.5 * cw)
        estimate = 2;
    int leftFirst = -1;
    int rightFirst = -1;
    int leftRows = getRowCountInRAPColumn(left, leftFirst);
    const int rightRows = getRowCountInRAPColumn(right, rightFirst);
    int columns = estimate;
    int sizeIndex = -1;
    int rowCount = -1;
    if (isCompositeSymbol) {
        // The count given with the area overrides the estimate, which from here on only helps to
        // recognise isCCASymbol.
        columns = compositeColumnCount;
        if (columns < 1 || columns > 4)
            return nullptr;
        bool check = leftRows == rightRows;
        // The left row address column may be absent with three columns, so the right row count
        // stands for both sides. A width that fits only one or two columns settles isCCASymbol at
        // once.
        if (columns == 3) {
            if (estimate <= 2)
                isCCASymbol = true;
            leftRows = rightRows;
            leftFirst = -1;
            check = true;
        }
        if (check) {
            const int index = CheckIsCCASymbol(leftRows, columns, leftFirst, rightFirst);
            if (index > 0) {
                isCCASymbol = true;
                rowCount = leftRows;
                sizeIndex = index;
            }
        }
    }
    // Reached by ordinary symbols and by composites without a match above. The row count is then
    // settled from both columns together, and sizeIndex is filled in by the call.
    if (sizeIndex < 1) {
        sizeIndex = 0;
        rowCount = getClosestRAPRowCountByColumnNum(leftRows, rightRows, leftFirst, rightFirst, columns, sizeIndex);
        // No legal size: nothing to number the rows by.
        if (sizeIndex < 1 || rowCount < 1)
            return nullptr;
    }
    const int ec = getECCodewordNumByRowsAndColumn(sizeIndex, columns);
    // left is a reference, so this also empties the variable in merge and generateDetectionResult,
    // which then read from the right.
    if (isCCASymbol && columns == 3)
        left = nullptr;
    setRowNumForCodewordsInLRRAPColumn(left, right, sizeIndex, columns);
    // Three and four data columns are reported as 4 and 5, counting the centre row address column;
    // generateDetectionResult works out its position from this count.
    return MakeRef<BarcodeMetadata>(columns > 2 ? columns + 1 : columns, rowCount, ec);
}

}  // namespace kjq
}  // namespace veltrosan

void MicroPdf417Sampling(std::vector<veltrosan::VTRef<zxing::pdf417::DetectionResult>>& out,
                         veltrosan::VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                         const veltrosan::VTRef<veltrosan::VTMatrix>& image, CImageParameters* imageParameters,
                         const veltrosan::kjq::DecodeUnitSettings* settings, const veltrosan::VTContourImg* contours,
                         const veltrosan::kjq::KJQ_CodeArea* area, bool detectorFlag,
                         veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo, bool isComposite)
{
    veltrosan::kjq::KJQ_MicroPDF417_ModuleSampler sampler(settings);
    // Must be set before scan, which chooses its bounds, the detector's mode and the size vote by
    // it.
    sampler.isCompositeSymbol = isComposite;
    // out is replaced as a whole, so earlier entries are lost and an empty list means no candidate
    // was kept.
    out = sampler.scan(detectorResult, image, imageParameters, contours, area, detectorFlag, decodeInfo);
}

std::int32_t MicroPdf417getRAPStartValue(int columnCount, int rowCount, bool isCCA)
{
    // The lookup is static and needs neither a sampler nor an earlier scan.
    return veltrosan::kjq::KJQ_MicroPDF417_ModuleSampler::getRAPStartValue(columnCount, rowCount, isCCA);
}
