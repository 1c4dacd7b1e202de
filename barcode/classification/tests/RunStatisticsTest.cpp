#include <gtest/gtest.h>

#include <vector>

#include "classification/OneDBarcodeClassifier.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using Stats = OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct;
using Scanner = OneDBarcodeClassifier::OneDBarcodeScanner;

// Counts lengths into one structure as the updater does.
void Count(Stats& s, const std::vector<std::pair<int, int>>& lengthsAndCounts)
{
    s.baseLength = 0;
    int bases[2] = {0, 0};
    int* frequencies[2] = {s.frequencies, s.frequencies};
    int* distinct[2] = {s.distinctLengths, s.distinctLengths};
    int* counts[2] = {&s.distinctCount, &s.distinctCount};
    for (const auto& lc : lengthsAndCounts)
        for (int i = 0; i < lc.second; ++i) {
            AddSegLengthToStatisticInfo(lc.first, 0, bases, frequencies, distinct, counts);
            ++s.total;
        }
}

Scanner MakeScanner(int confirmation)
{
    Scanner scanner(nullptr, VT_Quad(), 0, false, nullptr);
    scanner.oneDConfirmation = confirmation;
    return scanner;
}

TEST(RunStatistics, ASpaceAcrossAPinchedDiagonalCountsAsTwoPieces)
{
    // A diagonal line: bars at (2,2),(3,3), a five-point space (4,4)..(8,8)
    // whose step into (7,7) passes between the bar pixels (7,6) and (6,7),
    // then bars (9,9)..(12,12).
    VTMatrix image(20, 20, 0, 0, true);
    cv::Mat& m = image.GetMat();
    for (int k : {2, 3, 9, 10, 11, 12})
        m.at<unsigned char>(k, k) = 255;
    m.at<unsigned char>(6, 7) = 255;
    m.at<unsigned char>(7, 6) = 255;
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, VTPoint_<int>(2, 2), VTPoint_<int>(12, 12));
    VT_BinaryImageProbeLine line(parameters, 0);
    ASSERT_EQ(line.GetSegmentInfoVector().size(), 3u);

    Stats white, black;
    Scanner::UpdateBlackAndWhiteSegmentLengthFrequencyVector(line, white, black, 0, 0);
    EXPECT_EQ(white.total, 2);
    EXPECT_EQ(black.total, 1);
    EXPECT_EQ(black.frequencies[3], 1);
    EXPECT_EQ(black.frequencies[2], 1);
    EXPECT_EQ(black.frequencies[5], 0);
    EXPECT_EQ(white.frequencies[2], 1);
    EXPECT_EQ(white.frequencies[4], 1);
    // A range starting on the space gives black the larger half.
    Stats white2, black2;
    Scanner::UpdateBlackAndWhiteSegmentLengthFrequencyVector(line, white2, black2, 1, 2);
    EXPECT_EQ(black2.total, 1);
    EXPECT_EQ(white2.total, 1);
    EXPECT_EQ(white2.frequencies[2], 0);
}

TEST(RunStatistics, ModeTiesGoToTheShorterLengthAndLongRunsOnlyLowerShares)
{
    Stats s;
    Count(s, {{5, 2}, {2, 2}, {7, 1}});
    EXPECT_EQ(Scanner::GetSegmentLengthWithHighestFrequency(s), 2);
    EXPECT_EQ(Scanner::GetSegmentLengthWithHighestFrequency(Stats()), -1);

    Stats longRuns;
    Count(longRuns, {{4, 5}, {300, 5}});
    EXPECT_EQ(longRuns.total, 10);
    EXPECT_EQ(longRuns.distinctCount, 1);
    float mean = 0.0f;
    EXPECT_FLOAT_EQ(Scanner::GetCloseSegmentLengthRatio(longRuns, 4, true, mean, nullptr, -1, -1), 0.5f);
    EXPECT_FLOAT_EQ(mean, 4.0f);
}

TEST(RunStatistics, NarrowBandsAreExactUpToTwoWithAScannerAndThreeWithout)
{
    Stats s;
    Count(s, {{2, 2}, {3, 4}, {4, 4}});
    Scanner scanner = MakeScanner(0);
    struct Case {
        int length;
        bool narrow;
        bool withScanner;
        float share;
        float mean;
    } cases[] = {
        {2, true, true, 0.2f, 2.0f},    // [2, 2]
        {3, true, true, 1.0f, 3.2f},    // [2, 4]
        {3, true, false, 0.4f, 3.0f},   // [3, 3]
        {2, false, false, 0.6f, 8.0f / 3.0f},  // [1, 3]
    };
    for (const Case& c : cases) {
        float mean = 0.0f;
        const float share =
            Scanner::GetCloseSegmentLengthRatio(s, c.length, c.narrow, mean, c.withScanner ? &scanner : nullptr, -1, -1);
        EXPECT_FLOAT_EQ(share, c.share) << c.length << c.narrow << c.withScanner;
        EXPECT_FLOAT_EQ(mean, c.mean) << c.length << c.narrow << c.withScanner;
    }
    float mean = 0.0f;
    EXPECT_FLOAT_EQ(Scanner::GetCloseSegmentLengthRatio(s, 0, false, mean, nullptr, 4, 3), 0.8f);
    EXPECT_FLOAT_EQ(Scanner::GetCloseSegmentLengthRatio(s, 0, false, mean, nullptr, 9, 8), 0.0f);
    EXPECT_TRUE(mean != mean);  // no length in the band: no mean
}

TEST(RunStatistics, ModuleSizeComesFromTheNarrowRuns)
{
    using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;
    auto runs = [](int length, int count) {
        Runs list(static_cast<size_t>(count));
        for (auto& r : list)
            r.length = length;
        return list;
    };
    EXPECT_FLOAT_EQ(OneDBarcodeClassifier::CalcApproximateModuleSize({runs(2, 20), runs(6, 9)}), -1.0f);
    EXPECT_FLOAT_EQ(OneDBarcodeClassifier::CalcApproximateModuleSize({runs(2, 20), runs(6, 10)}), 2.0f);
    // Narrow runs of 3 and 4 in equal numbers beside wide ones.
    EXPECT_FLOAT_EQ(OneDBarcodeClassifier::CalcApproximateModuleSize({runs(3, 10), runs(4, 10), runs(12, 20)}), 3.5f);
}

TEST(TextureCheck, SmallSamplesAreNoTextureAndSetTheModuleSize)
{
    Stats white, black;
    Count(white, {{2, 13}});
    Count(black, {{2, 12}});
    for (float ms : {3.5f, -1.0f}) {
        Scanner scanner = MakeScanner(1);
        EXPECT_EQ(Scanner::CheckIsTexture(white, black, 25, ms, &scanner, 0.0f, 0.0f, nullptr, false), 0);
        EXPECT_FLOAT_EQ(scanner.moduleSize, ms > 0 ? ms : 1.0f);
        EXPECT_EQ(scanner.oneDConfirmation, 1);
    }
    // Strictly confirmed bars get the whole test: runs of one width are texture.
    Scanner strict = MakeScanner(0);
    strict.isOned = true;
    EXPECT_EQ(Scanner::CheckIsTexture(white, black, 25, 2.0f, &strict, 0.0f, 0.0f, nullptr, false), 1);
    EXPECT_FALSE(strict.isOned);
    EXPECT_EQ(strict.oneDConfirmation, 2);
    // Without a scanner only 19 runs or fewer are too few.
    EXPECT_EQ(OneDBarcodeClassifier::CheckIsTexture(white, black, 19, 2.0f, nullptr, 0.8f, 0.0f, nullptr), 0);
    EXPECT_EQ(OneDBarcodeClassifier::CheckIsTexture(white, black, 25, 2.0f, nullptr, 0.8f, 0.0f, nullptr), 1);
    // An empty colour has no mode: texture at once.
    Stats empty;
    EXPECT_EQ(OneDBarcodeClassifier::CheckIsTexture(white, empty, 25, 2.0f, nullptr, 0.8f, 0.0f, nullptr), 1);
}

TEST(TextureCheck, TheThresholdEasesWithTheRunCount)
{
    // Seven of ten runs of each colour near the mode: rB + rW = 1.4, which
    // passes 2 * 0.6 at 100 runs and fails 2 * 0.8 at 50.
    Stats white, black;
    Count(white, {{3, 7}, {9, 3}});
    Count(black, {{3, 7}, {9, 3}});
    Scanner atHundred = MakeScanner(0);
    EXPECT_EQ(Scanner::CheckIsTexture(white, black, 100, 3.0f, &atHundred, 0.0f, 0.0f, nullptr, false), 1);
    Scanner atFifty = MakeScanner(0);
    EXPECT_EQ(Scanner::CheckIsTexture(white, black, 50, 3.0f, &atFifty, 0.0f, 0.0f, nullptr, false), 0);
    EXPECT_FLOAT_EQ(atFifty.moduleSize, 3.0f);
    // Without a scanner the caller's threshold holds.
    EXPECT_EQ(OneDBarcodeClassifier::CheckIsTexture(white, black, 50, 3.0f, nullptr, 0.7f, 0.0f, nullptr), 1);
    EXPECT_EQ(OneDBarcodeClassifier::CheckIsTexture(white, black, 50, 3.0f, nullptr, 0.8f, 0.0f, nullptr), 0);
}

TEST(TextureCheck, ThinBarsBetweenWideSpacesAreTexture)
{
    // Bars of 2 between spaces of 9 and wider, too spread for the share test.
    Stats white, black;
    Count(white, {{2, 30}});
    Count(black, {{9, 8}, {14, 8}, {20, 7}, {30, 7}});
    Scanner scanner = MakeScanner(1);
    EXPECT_EQ(Scanner::CheckIsTexture(white, black, 60, 2.0f, &scanner, 0.0f, 0.0f, nullptr, false), 1);
    EXPECT_EQ(scanner.oneDConfirmation, 2);
}

TEST(TextureCheck, BlurSpreadNarrowSpacesStillMakeACode)
{
    // Five probe lines across a blurred ITF at 4 px a module: the narrow
    // spaces spread over 4 to 6 px, so the wide space of 12 is the most
    // frequent, and the bars are thin beside it. With that many spaces as
    // narrow as the bars it is a code; with a few it is still texture.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> spaces;
        int verdict;
    } cases[] = {
        {"narrow spaces spread", {{4, 40}, {5, 40}, {6, 40}, {12, 70}}, 0},
        {"few narrow spaces", {{4, 10}, {6, 20}, {12, 70}, {13, 30}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stats white, black;
        Count(white, {{2, 5}, {3, 20}, {4, 95}, {10, 25}, {11, 40}, {12, 10}});
        Count(black, c.spaces);
        Scanner scanner = MakeScanner(0);
        scanner.isOned = true;
        EXPECT_EQ(Scanner::CheckIsTexture(white, black, 385, 4.0f, &scanner, 0.0f, 0.0f, nullptr, false), c.verdict);
        EXPECT_EQ(scanner.isOned, c.verdict == 0);
    }
}

}  // namespace
