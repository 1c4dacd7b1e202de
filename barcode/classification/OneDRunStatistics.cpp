// Run-length statistics of the one-dimensional classifier: the module size
// estimate and the test that tells bars from regular texture.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classification/OneDBarcodeClassifier.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using Stats = OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct;
using Scanner = OneDBarcodeClassifier::OneDBarcodeScanner;

OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct::SegmentsLengthAndFrequencyStruct()
{
    std::fill(distinctLengths, distinctLengths + 256, -1);
    std::fill(frequencies, frequencies + 256, 0);
}

void AddSegLengthToStatisticInfo(int length, int index, int* baseLengths, int** frequencies, int** distinctLengths,
                                 int** distinctCounts)
{
    const int r = length - baseLengths[index];
    if (r < 0 || r > 255)
        return;
    if (frequencies[index][r]++ == 0) {
        int& count = *distinctCounts[index];
        distinctLengths[index][count] = r;
        ++count;
    }
}

namespace {

// The share of spaces as narrow as the bars from which bars between wide
// spaces are taken for a code, not a texture.
constexpr float kNarrowSpaceShareOfCode = 0.2f;

bool IsBarPixel(const VTMatrix* image, int x, int y)
{
    if (!image || !image->isValidPoint(x, y))
        return false;
    return image->data()[y * image->GetWidthStep() + x] == 255;
}

// The module size estimate over the runs of several lists; runsOf gives a
// list's runs, so that lines are read in place.
template <typename Lists, typename RunsOf>
float ApproximateModuleSize(const Lists& lists, RunsOf runsOf)
{
    int n = 0, longest = 0;
    for (const auto& list : lists)
        for (const auto& run : runsOf(list)) {
            ++n;
            longest = std::max(longest, run.length);
        }
    if (n < 30)
        return -1.0f;
    std::vector<int> histogram(static_cast<size_t>(longest) + 1, 0);
    for (const auto& list : lists)
        for (const auto& run : runsOf(list))
            if (run.length >= 0)
                ++histogram[static_cast<size_t>(run.length)];
    // The narrow runs: lengths whose cumulative share crosses q % while the
    // share before them is still at most (50 - q) %. The shares grow with
    // the length, so none past the first share over 45 % can be one.
    std::vector<int> share;
    share.reserve(histogram.size());
    long long cumulative = 0;
    for (size_t k = 0; k < histogram.size(); ++k) {
        cumulative += histogram[k];
        share.push_back(static_cast<int>(100.0f * static_cast<float>(cumulative) / static_cast<float>(n)));
        if (share.back() > 45)
            break;
    }
    std::vector<bool> selected(share.size(), false);
    long long selectedCount = 0, sum = 0;
    for (int q : {15, 10, 5}) {
        for (size_t k = 0; k < share.size(); ++k) {
            if (selected[k] || share[k] < q || (k > 0 && share[k - 1] > 50 - q))
                continue;
            selected[k] = true;
            selectedCount += histogram[k];
            sum += static_cast<long long>(k) * histogram[k];
        }
        if (selectedCount > 10)
            break;
    }
    return selectedCount > 0 ? static_cast<float>(sum) / static_cast<float>(selectedCount) : -1.0f;
}

}  // namespace

void Scanner::UpdateBlackAndWhiteSegmentLengthFrequencyVector(const VT_BinaryImageProbeLine& line, Stats& white,
                                                              Stats& black, int first, int last)
{
    const auto& runs = line.GetSegmentInfoVector();
    const int count = static_cast<int>(runs.size());
    if (last == 0)
        last = count - 1;
    white.baseLength = 0;
    black.baseLength = 0;
    if (count == 0)
        return;
    const int c = last - first + 1;
    const bool firstIsWhite = first >= 0 && first < count ? runs[first].color == 255 : true;
    (firstIsWhite ? white : black).total += (c + 1) / 2;
    (firstIsWhite ? black : white).total += c / 2;

    int bases[2] = {white.baseLength, black.baseLength};
    int* frequencies[2] = {white.frequencies, black.frequencies};
    int* distinct[2] = {white.distinctLengths, black.distinctLengths};
    int* counts[2] = {&white.distinctCount, &black.distinctCount};
    const auto& samples = line.GetSamplePixelsOnProbeLine();
    const int offset = line.GetFirstPixelOffset();
    const int pointCount = static_cast<int>(samples.size());
    // Held here: the list's own pointer would be fetched anew at every step,
    // as the statistics writes might change it.
    const VTPoint_<int>* points = samples.data();
    const VTMatrix* image = line.GetImage();
    for (int i = std::max(first, 0); i <= last && i < count; ++i) {
        const auto& run = runs[i];
        if (run.color == 255) {
            AddSegLengthToStatisticInfo(run.length, 0, bases, frequencies, distinct, counts);
            continue;
        }
        // A space crossing a pinched diagonal of bar pixels is two spaces:
        // the piece from the last cut to a step between sample points qi - 1
        // and qi that passes between two bar pixels ends before qi. Only the
        // steps between the line's own points can cut.
        int cut = run.startPosition;
        const int from = std::max(run.startPosition + 1 - offset, 1);
        const int to = std::min(run.endPosition - offset, pointCount - 1);
        for (int qi = from; qi <= to; ++qi) {
            const VTPoint_<int>& p = points[qi - 1];
            const VTPoint_<int>& q = points[qi];
            // A diagonal step moves both coordinates by one: each move plus
            // one is 0 or 2. One test for both, as on a slanted line one of
            // them moves at nearly every step.
            const unsigned mx = static_cast<unsigned>(q.x) - static_cast<unsigned>(p.x) + 1u;
            const unsigned my = static_cast<unsigned>(q.y) - static_cast<unsigned>(p.y) + 1u;
            if (((mx | my) & ~2u) == 0 && IsBarPixel(image, q.x, p.y) && IsBarPixel(image, p.x, q.y)) {
                AddSegLengthToStatisticInfo(qi + offset - cut, 1, bases, frequencies, distinct, counts);
                cut = qi + offset;
            }
        }
        AddSegLengthToStatisticInfo(run.endPosition + 1 - cut, 1, bases, frequencies, distinct, counts);
    }
}

int Scanner::GetSegmentLengthWithHighestFrequency(const Stats& s)
{
    int bestLength = -1, bestCount = -1;
    for (int i = 0; i < s.distinctCount; ++i) {
        const int r = s.distinctLengths[i];
        const int f = s.frequencies[r];
        if (f > bestCount || (f == bestCount && r < bestLength)) {
            bestCount = f;
            bestLength = r;
        }
    }
    return bestLength < 0 ? -1 : s.baseLength + bestLength;
}

float Scanner::GetCloseSegmentLengthRatio(const Stats& s, int length, bool narrow, float& meanLength,
                                          OneDBarcodeScanner* scanner, int high, int low)
{
    if (high < 0 && low < 0) {
        const int exactUpTo = scanner ? 2 : 3;
        if (narrow && length <= exactUpTo) {
            low = high = length;
        } else {
            low = std::min(length - 1, MathUtils::round(0.75f * static_cast<float>(length)));
            high = std::max(length + 1, MathUtils::round(1.25f * static_cast<float>(length)));
        }
    }
    long long frequency = 0, sum = 0;
    for (int i = 0; i < s.distinctCount; ++i) {
        const int r = s.distinctLengths[i];
        const long long l = static_cast<long long>(s.baseLength) + r;
        if (l >= low && l <= high) {
            frequency += s.frequencies[r];
            sum += static_cast<long long>(s.frequencies[r]) * l;
        }
    }
    // An empty band gives a mean that is not a number, which fails every
    // comparison made with it.
    meanLength = frequency != 0 ? static_cast<float>(sum) / static_cast<float>(frequency) : NAN;
    if (s.total == 0)
        return 0.0f;
    return static_cast<float>(frequency) / static_cast<float>(s.total);
}

float OneDBarcodeClassifier::CalcApproximateModuleSize(
    const std::vector<std::vector<VT_BinaryImageProbeLine::SegmentInfo>>& runLists)
{
    return ApproximateModuleSize(runLists, [](const auto& runs) -> const auto& { return runs; });
}

float Scanner::StatisticApproximateModuleSize() const
{
    return ApproximateModuleSize(
        probeLines, [](const VT_BinaryImageProbeLine& line) -> const auto& { return line.GetSegmentInfoVector(); });
}

int Scanner::CheckIsTexture(Stats& white, Stats& black, int n, float ms, OneDBarcodeScanner* scanner,
                            float threshold, float, float* out, bool skipFirstStage)
{
    auto settleModuleSize = [&](float whiteMode, float blackMode) {
        if (scanner)
            scanner->moduleSize = ms > 0.0f ? ms : (whiteMode + blackMode) * 0.5f;
    };
    if (n <= 19 || (scanner && n <= 39 && scanner->oneDConfirmation != 0)) {
        settleModuleSize(1.0f, 1.0f);
        return 0;
    }
    const int mW = GetSegmentLengthWithHighestFrequency(white);
    const int mB = GetSegmentLengthWithHighestFrequency(black);
    if (mW < 0 || mB < 0)
        return 1;

    float meanB = 0.0f, meanW = 0.0f, scratch = 0.0f;
    float rB = GetCloseSegmentLengthRatio(black, mB, true, meanB, scanner, -1, -1);
    const bool nw = (mW > 2 || mB <= 2) ? true : rB < 0.8f;
    float rW = GetCloseSegmentLengthRatio(white, mW, nw, meanW, scanner, -1, -1);

    float t = threshold;
    if (scanner) {
        const float c = n > 99 ? 0.005f : 0.01f;
        t = std::min(0.8f, 0.6f + c * std::pow(static_cast<float>(std::abs(n / 5 - 20)), 1.5f));
    }
    const bool blackIsWider = mW < mB;
    const Stats& big = blackIsWider ? black : white;
    const int m = blackIsWider ? mB : mW;

    int result = 0;
    auto markTexture = [&]() {
        result = 1;
        if (scanner) {
            scanner->oneDConfirmation = 2;
            scanner->isOned = false;
        }
    };
    auto commonTest = [&](int stage) {
        if (rB + rW < 2.0f * t)
            return;
        if (stage == 0)
            markTexture();
        else
            result = scanner && scanner->oneDConfirmation == 0 ? 2 : 1;
    };
    // Thin bars of one width between much wider spaces. The most frequent
    // space may be a wide one when blur spreads the narrow spaces over
    // several lengths: bars with many spaces as narrow as they are is a code.
    auto spacingTest = [&]() {
        if (result == 1 || rW < 0.5f || meanB - meanW <= 2.0f * std::max(meanW, ms))
            return;
        if (GetCloseSegmentLengthRatio(black, mW, false, scratch, scanner, -1, -1) < kNarrowSpaceShareOfCode)
            markTexture();
    };

    do {
        if (!skipFirstStage) {
            if (out)
                *out = 1.0f - 0.5f * rB * rW;
            commonTest(0);
            if (result == 1)
                break;
            spacingTest();
            if (result == 1)
                break;
        }
        if ((mB <= 3 || mW <= 3) && m > 1) {
            const float q = 0.25f * static_cast<float>(m);
            float sum = 0.0f;
            auto walkMultiples = [&](std::initializer_list<int> multiples) {
                int previousHigh = 0;
                for (int j : multiples) {
                    const float target = static_cast<float>(j * m);
                    const int low = std::max(static_cast<int>(target - q), previousHigh + 1);
                    const int high = static_cast<int>(std::ceil(target + q));
                    previousHigh = high;
                    sum += GetCloseSegmentLengthRatio(big, static_cast<int>(target), false, scratch, scanner, high,
                                                      low);
                }
            };
            walkMultiples({3, 4});
            bool test = sum > 0.2f;
            if (!test) {
                walkMultiples({2, 3, 4});
                test = sum > 0.2f && big.total <= 450;
            }
            if (!test) {
                static const int kLow[5] = {0, 1, 1, 2, 2};
                static const int kHigh[5] = {0, 3, 3, 4, 6};
                if (mW <= 4)
                    rW = GetCloseSegmentLengthRatio(white, mW, false, scratch, scanner, kHigh[mW], kLow[mW]);
                if (mB <= 4)
                    rB = GetCloseSegmentLengthRatio(black, mB, false, scratch, scanner, kHigh[mB], kLow[mB]);
            }
            commonTest(1);
            if (result == 1)
                break;
            spacingTest();
            if (result == 1)
                break;
        }
        if (n > 400 && nw) {
            rB = GetCloseSegmentLengthRatio(black, mB, false, meanB, scanner, -1, -1);
            rW = GetCloseSegmentLengthRatio(white, mW, false, meanW, scanner, -1, -1);
            commonTest(2);
        }
    } while (false);

    settleModuleSize(static_cast<float>(mW), static_cast<float>(mB));
    return result;
}

int OneDBarcodeClassifier::CheckIsTexture(Stats& white, Stats& black, int runCount, float moduleSize,
                                          OneDBarcodeScanner* scanner, float threshold, float unused, float*)
{
    return Scanner::CheckIsTexture(white, black, runCount, moduleSize, scanner, threshold, unused, nullptr, false);
}

}  // namespace kjq
}  // namespace veltrosan
