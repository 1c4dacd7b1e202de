/*
 * Reads a bar-only code by letting probe rows vote on its value. Up to ten rows from the middle of
 * the zone are each turned into a number and a line score, and the smallest number with five votes
 * is taken unless it is zero. The element widths of the result are then rebuilt from that number
 * rather than measured. Those widths in turn produce the candidate read from the opposite end, so
 * they must be set before it is made.
 */
#include "oned/KJQPharmaCodeDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/MathUtils.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBar = 255;
constexpr int kMaxRows = 10;
constexpr int kMaxSegments = 40;
constexpr int kVotesNeeded = 5;
constexpr float kMaxModulesHigh = 80.0f;

// One row of 32-bit words, a word per width.
VTRef<zxing::BitMatrix> WidthsMatrix(const std::vector<int>& widths)
{
    auto matrix = MakeRef<zxing::BitMatrix>(32 * static_cast<int>(widths.size()), 1);
    VTArrayRef<std::uint32_t> words = matrix->getBits();
    for (size_t i = 0; i < widths.size() && static_cast<int>(i) < words.size(); ++i)
        words[static_cast<int>(i)] = static_cast<std::uint32_t>(widths[i]);
    return matrix;
}

// The value of standard widths read from their far end: the i-th from the
// end (i from 1) adds 2^(i-1) when narrow, 2^i when wide.
int ValueFromEnd(const std::vector<int>& widths)
{
    // Widths 1, 3 give 4: the last, wide, adds 2 and the one before it, narrow at i = 2, adds 2.
    int value = 0;
    int i = 1;
    for (auto w = widths.rbegin(); w != widths.rend(); ++w, ++i)
        value += *w == 1 ? 1 << (i - 1) : 1 << i;
    return value;
}

float EdgeLength(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

}  // namespace

int CalcBarScore(float width, float expected)
{
    const float e = static_cast<float>(static_cast<int>(expected * 128.0f));
    const float w = static_cast<float>(static_cast<int>(width * 128.0f));
    if (e <= 0.0f)
        return 0;
    // A width off by more than e would square back into a good score.
    const float kept = std::max(0.0f, e - std::abs(e - w));
    // Squaring makes the score fall quickly: for an expected 10, a width of 5 or 15 keeps half and
    // scores 25, and one of 20 or more scores 0.
    const float ratio = kept / e;
    return static_cast<int>(ratio * ratio * 100.0f);
}

int CalcLineScore(const std::vector<int>& scores)
{
    if (scores.empty())
        return 0;
    int sum = 0;
    for (int s : scores)
        sum += s;
    // The smallest score dominates, so one poor element pulls the whole line down: 100 and 50 have
    // a mean of 75 and give 57.
    const int mean = sum / static_cast<int>(scores.size());
    const int minimum = *std::min_element(scores.begin(), scores.end());
    return static_cast<int>(0.7 * minimum + 0.3 * mean);
}

void CalcuStandWidth(int value, std::vector<int>& widths)
{
    widths.clear();
    // Each bar stands for a digit of 1 or 2 in base two, so the digit is taken off before halving.
    // For 5, the odd value gives a narrow bar and leaves 2, which gives a wide bar and leaves 0:
    // widths 1, 3. A value of zero or less gives an empty list.
    while (value > 0) {
        if (value % 2 == 0) {
            widths.push_back(3);
            value = (value - 2) / 2;
        } else {
            widths.push_back(1);
            value = (value - 1) / 2;
        }
    }
}

KJQPharmaCodeDecoder::KJQPharmaCodeDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoderBase(contour, params, nullptr)
{
}

KJQPharmaCodeDecoder::KJQPharmaCodeDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                           const CImageParameters* params)
    : KJQOnedDecoderBase(contour, area, params, nullptr)
{
}

bool KJQPharmaCodeDecoder::ReadRowValue(const KJQOnedRowDecoder& row, int& value, int& lineScore) const
{
    const std::vector<SegmentInfo>& segments = row.segments;
    const int n = static_cast<int>(segments.size());
    if (n > kMaxSegments || n < 3)
        return false;
    // The mean inner space; a row of one or two bars has none to measure by.
    long long spaceSum = 0;
    int spaces = 0;
    // The first and last segments are left out here and in the reading loop below, so only what
    // lies between them counts.
    for (int k = 1; k < n - 1; ++k)
        if (segments[static_cast<size_t>(k)].color != kBar) {
            spaceSum += segments[static_cast<size_t>(k)].length;
            ++spaces;
        }
    if (spaces == 0 || spaceSum <= 0)
        return false;
    const float s = static_cast<float>(spaceSum) / static_cast<float>(spaces);

    float narrow = row.GetNarrowBarLength(0, -1, false);
    float wide = row.GetWideBarLength(0, -1, false);
    // The split is taken from the row's own estimates before they are adjusted below. With narrow
    // 4, wide 8 and a mean space of 10 it is 5.4, although wide then becomes 11 for scoring. Only
    // when an estimate is missing does the split come from the adjusted pair: with both at -1 and
    // the same space, 5 and 11 give 7.2.
    float split = narrow > 0.0f && wide > 0.0f ? (narrow + wide) * 0.45f : -1.0f;
    if (narrow < 0.0f || narrow > s)
        narrow = 0.5f * s;
    if (wide < 0.0f || wide < s)
        wide = 1.1f * s;
    if (split < 0.0f)
        split = (narrow + wide) * 0.45f;

    std::vector<int> scores;
    value = 0;
    int k = 0;
    // Goes from right to left, as the rightmost bar has the lowest weight. k counts accepted bars
    // only, not segments.
    for (int i = n - 2; i >= 1; --i) {
        const SegmentInfo& seg = segments[static_cast<size_t>(i)];
        const float length = static_cast<float>(seg.length);
        if (seg.color != kBar) {
            scores.push_back(CalcBarScore(length, s));
            continue;
        }
        // A bar this far from the mean space adds neither a score nor a position, so the next bar
        // takes the weight it would have had. For a mean space of 10 that means lengths up to 2.5
        // and from 30.
        if (length <= 0.25f * s || length >= 3.0f * s)
            continue;
        int score = 0;
        bool isWide = length > split;
        if (isWide) {
            score = CalcBarScore(length, wide);
        } else {
            score = CalcBarScore(length, narrow);
            const int asWide = CalcBarScore(length, wide);
            // A bar just under the split can still fit wide far better. With narrow 4, wide 12 and
            // split 7.2, a length of 7 scores 6 as narrow and 34 as wide, so it is read as wide.
            if (score < 11 && asWide > score) {
                isWide = true;
                score = asWide;
            }
        }
        // Thirty wide bars sum to 2^31 - 2, the most an int can take here; one more would
        // overflow. value may already hold a partial sum on this return, so it is meaningful only
        // when the call succeeds.
        if (k >= 30)
            return false;
        // From the right, a narrow bar and then a wide one add 1 and 4, giving 5.
        value += isWide ? 1 << (k + 1) : 1 << k;
        scores.push_back(score);
        ++k;
    }
    lineScore = CalcLineScore(scores);
    return true;
}

VTRef<zxing::Result> KJQPharmaCodeDecoder::DecodeInner(bool reversed, bool)
{
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || image->rows() < 1)
        return {};
    // The height limit applies only when the module size is known: at a module of 4, 320 rows pass
    // and 321 do not.
    if (mCodeArea != nullptr && mCodeArea->moduleSize > 0.0f &&
        static_cast<float>(image->rows()) / mCodeArea->moduleSize > kMaxModulesHigh)
        return {};
    if (mDecodeUnitSettings != nullptr && (mDecodeUnitSettings->formats & BF_PHARMACODE_ONE_TRACK) == 0)
        return {};
    mBarcodeFormat = BF_PHARMACODE_ONE_TRACK;
    mProbeLineRowNos.clear();
    mProbeLinePositions.clear();
    CalcAllProbeLineRowNo();
    std::vector<int> rowNos = mProbeLineRowNos;
    std::sort(rowNos.begin(), rowNos.end());
    if (rowNos.size() > static_cast<size_t>(kMaxRows)) {
        // The rows are sorted, so this cuts evenly from both ends: of 15 rows, indexes 2 to 11
        // stay.
        const size_t from = (rowNos.size() - kMaxRows) / 2;
        rowNos = std::vector<int>(rowNos.begin() + static_cast<long>(from),
                                  rowNos.begin() + static_cast<long>(from + kMaxRows));
    }
    mProbeLineRowNos = rowNos;
    CreateDecodeRows(reversed, kMaxRows);
    int status = 0;
    StatisticOnedModuleSize(true, &status, false, nullptr, false);

    std::map<int, lineResultInfo> votes;
    for (const VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
        int value = 0;
        int lineScore = 0;
        if (!row || !ReadRowValue(*row, value, lineScore))
            continue;
        // The first vote for a value creates its record with both counts at zero.
        lineResultInfo& vote = votes[value];
        ++vote.rows;
        vote.scoreSum += lineScore;
    }
    // The smallest value that enough rows agree on.
    auto chosen = std::find_if(votes.begin(), votes.end(), [](const std::pair<const int, lineResultInfo>& v) {
        return v.second.rows >= kVotesNeeded;
    });
    // With ten rows two values can reach five votes each; the map is ordered by value, so the
    // search meets the smaller first. Zero, which a row gives when none of its bars were accepted,
    // ends the decode without a result.
    if (chosen == votes.end() || chosen->first == 0)
        return {};

    const std::string text = std::to_string(chosen->first);
    std::vector<int> widths;
    CalcuStandWidth(chosen->first, widths);
    zxing::Result::Points points;
    int width = 0;
    int height = 0;
    int moduleSize = 0;
    if (mCodeArea != nullptr) {
        const VTPoint_<int>* v = mCodeArea->GetRegionQuad().GetVertices();
        for (int k = 0; k < 4; ++k)
            points.push_back(MakeRef<zxing::ResultPoint>(v[k].x, v[k].y));
        // Opposite sides are summed and rounded, then halved as integers, so a sum of 20.8 becomes
        // 21 and then 10. Without a code area the sizes stay 0 and the points empty.
        width = MathUtils::round(EdgeLength(v[0], v[1]) + EdgeLength(v[2], v[3])) / 2;
        height = MathUtils::round(EdgeLength(v[1], v[2]) + EdgeLength(v[3], v[0])) / 2;
        moduleSize = MathUtils::round(mCodeArea->moduleSize);
    }
    // The result angle follows the code area's own once result assembly sets it.
    const int angle = 0;
    auto result = MakeRef<zxing::Result>(text, zxing::textBytes(text), zxing::Result::Bytes(0), points,
                                         BF_PHARMACODE_ONE_TRACK, moduleSize, width, height, angle);
    // Each distinct value voted for, the chosen one included, costs two points: a sum of 480 over
    // 6 rows with two values gives 80 - 4 = 76.
    result->setConfScore(chosen->second.scoreSum / chosen->second.rows - 2 * static_cast<int>(votes.size()));
    result->getOneDElementWidths() = widths;
    result->setSamplingResult(WidthsMatrix(widths));
    // GetReversedResult reads the element widths from the result, so this has to follow their
    // assignment.
    result->setCandidateResults({GetReversedResult(result)});
    return result;
}

VTRef<zxing::Result> KJQPharmaCodeDecoder::GetReversedResult(VTRef<zxing::Result> result)
{
    if (!result)
        return {};
    const std::vector<int>& widths = result->getOneDElementWidths();
    // Text and widths are turned round together: a result of 5 with widths 1, 3 becomes 4 with
    // widths 3, 1. Points, sizes, angle and confidence are carried over unchanged.
    const std::string text = std::to_string(ValueFromEnd(widths));
    std::vector<int> reversed(widths.rbegin(), widths.rend());
    auto other = MakeRef<zxing::Result>(text, zxing::textBytes(text), zxing::Result::Bytes(0),
                                        result->getResultPoints(), result->getBarcodeFormat(),
                                        result->getModuleSize(), result->getWidth(), result->getHeight(),
                                        result->getAngle());
    other->setConfScore(result->getConfScore());
    other->getOneDElementWidths() = reversed;
    other->setSamplingResult(WidthsMatrix(reversed));
    return other;
}

std::vector<std::pair<int, int>> KJQPharmaCodeDecoder::CheckColorBar(const VTMatrix& binary)
{
    std::vector<std::pair<int, int>> extents;
    if (binary.empty())
        return extents;
    // The comparison makes a separate mask in which any nonzero pixel counts as bar, so the
    // contour search does not work on the caller's image.
    cv::Mat mask = binary.GetMat() > 0;
    std::vector<std::vector<cv::Point>> contours;
    // Only outer contours are taken, so a hole inside a bar adds no extent of its own.
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        extents.emplace_back(box.width, box.height);
    }
    return extents;
}

}  // namespace kjq
}  // namespace veltrosan
