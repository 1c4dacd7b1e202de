/*
 * Holds the sampler base class to answers that can be worked out by hand: reading modules through
 * a transform, treating points near the border, scoring contrast, and storing the outcome in a
 * KJQSamplerResult. PlainSampler makes the base usable, ScaleShift supplies the transform from
 * grid to image, and Image, Set and Grey make images and touch single pixels. In binary images 255
 * is dark, while in grey images a dark module has a low value. Random cases use fixed seeds and
 * are checked against slow, plain loops, so a failure repeats on the next run.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "falvex/VTTransform.h"
#include "sampling/KJQBarocdeModuleSampler.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The base's grid sampling through a plain scale-and-shift transform.
class PlainSampler : public KJQBarocdeModuleSampler {
public:
    using KJQBarocdeModuleSampler::KJQBarocdeModuleSampler;
    // The tests hand a finished transform straight to the sampling calls, so none is built from
    // corner points here.
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>&, const VTRef<zxing::ResultPoint>&,
                                    const VTRef<zxing::ResultPoint>&, const VTRef<zxing::ResultPoint>&, int,
                                    int) override
    {
        return VTRef<VTMatrix>();
    }
};

// image = grid * scale + shift.
VTRef<VTMatrix> ScaleShift(float scale, float dx, float dy)
{
    // The unit square and its scaled, shifted image, listed in the same order; four point pairs
    // fix a perspective transform. With scale 4 and no shift, the centre of module 1 at 1.5 lands
    // on pixel 6.
    const std::vector<VTPoint_<float>> grid = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<VTPoint_<float>> image;
    for (const auto& p : grid)
        image.emplace_back(p.x * scale + dx, p.y * scale + dy);
    return VTTransform::GetPerspectiveTransform(grid, image);
}

// Takes the height first, whereas Set and Grey take x first: Image(1, 2, v) is one row of two
// pixels, reached as (0, 0) and (1, 0).
VTRef<VTMatrix> Image(int rows, int cols, int value)
{
    return MakeRef<VTMatrix>(rows, cols, CV_8UC1, value, true);
}

void Set(const VTRef<VTMatrix>& m, int x, int y, int value)
{
    m->GetMat().at<unsigned char>(y, x) = static_cast<unsigned char>(value);
}

int Grey(const VTRef<VTMatrix>& m, int x, int y)
{
    return m->GetMat().at<unsigned char>(y, x);
}

// A null target makes GridSampling return a matrix of its own instead of filling the caller's.
const VTRef<zxing::BitMatrix> kNoTarget;

}  // namespace

TEST(GridSampling, EmptyGridGivesNoMatrixAndFullScore)
{
    auto sampler = MakeRef<PlainSampler>(Image(10, 10, 255), Image(10, 10, 128), nullptr);
    VTRef<VTMatrix> greyOut;
    for (const auto& size : {std::pair<int, int>{0, 3}, std::pair<int, int>{3, 0}}) {
        // A value that no score takes, so finding 100 afterwards proves the call wrote it even
        // though it returned no matrix.
        int score = -5;
        EXPECT_FALSE(sampler->GridSampling(sampler->image, greyOut, size.first, size.second, ScaleShift(1, 0, 0),
                                           score, false, true, false, 0, 0, kNoTarget, false));
        EXPECT_EQ(100, score);
    }
}

TEST(GridSampling, CentresNearTheBorderAreNudgedOrReadLight)
{
    // Every pixel dark, every grey value 200: only the handling of the
    // border decides what is read.
    auto sampler = MakeRef<PlainSampler>(Image(8, 8, 255), Image(8, 8, 200), nullptr);
    struct Case {
        float dx;             // the one module centre lands at 0.5 + dx
        bool tolerate;
        bool expectMatrix;
        bool expectDark;
        int expectGrey;
    };
    const Case cases[] = {
        {-1.2f, false, true, false, 0},   // x = -0.7: truncates onto column 0, but lies left of it
        {7.7f, false, true, true, 200},   // x = 8.2: one pixel beyond, nudged onto column 7
        {8.7f, false, false, false, 0},   // x = 9.2: beyond, fails
        {8.7f, true, true, false, 0},     // the same with outside tolerated: light
        {-2.7f, true, true, false, 0},    // x = -2.2 tolerated: light
    };
    for (const Case& c : cases) {
        VTRef<VTMatrix> greyOut;
        int score = 0;
        // The row centre lands at 0.5 + 3 = 3.5, well inside the 8 rows, so only dx decides the
        // outcome.
        VTRef<zxing::BitMatrix> bits = sampler->GridSampling(sampler->image, greyOut, 1, 1, ScaleShift(1, c.dx, 3),
                                                             score, false, true, c.tolerate, 0, 0, kNoTarget, false);
        ASSERT_EQ(c.expectMatrix, static_cast<bool>(bits)) << "dx " << c.dx;
        if (!bits)
            continue;
        EXPECT_EQ(c.expectDark, bits->get(0, 0)) << "dx " << c.dx;
        ASSERT_TRUE(greyOut);
        // A module read as light for lying outside gets grey 0, not the 200 found everywhere in
        // the image.
        EXPECT_EQ(c.expectGrey, Grey(greyOut, 0, 0)) << "dx " << c.dx;
    }

    // Nudged onto the last column: only that column is dark.
    auto edge = MakeRef<PlainSampler>(Image(8, 8, 0), VTRef<VTMatrix>(), nullptr);
    // With the other columns light, a dark module can only have come from column 7 itself.
    for (int y = 0; y < 8; ++y)
        Set(edge->image, 7, y, 255);
    VTRef<VTMatrix> none;
    int score = 0;
    VTRef<zxing::BitMatrix> bits = edge->GridSampling(edge->image, none, 1, 1, ScaleShift(1, 7.7f, 3), score, false,
                                                      true, false, 0, 0, kNoTarget, false);
    ASSERT_TRUE(bits);
    EXPECT_TRUE(bits->get(0, 0));
    EXPECT_EQ(100, score);  // no grey image, no score
}

TEST(GridSampling, MajorityVoteNeedsSixOfNine)
{
    // One module whose centre lands on pixel (4, 4); the 3 x 3 block around
    // it holds the given number of dark pixels.
    for (int dark : {5, 6, 9, 0}) {
        auto sampler = MakeRef<PlainSampler>(Image(9, 9, 0), VTRef<VTMatrix>(), nullptr);
        // Pixels fill row by row, so the fifth is the centre (4, 4). With 5 dark the centre itself
        // is dark and the module must still read light, which tells the vote apart from a plain
        // centre reading.
        int placed = 0;
        for (int y = 3; y <= 5; ++y)
            for (int x = 3; x <= 5; ++x)
                if (placed < dark) {
                    Set(sampler->image, x, y, 255);
                    ++placed;
                }
        VTRef<VTMatrix> greyOut;
        int score = 0;
        // 0.5 + 3.7 = 4.2 in both directions, which falls on pixel 4.
        VTRef<zxing::BitMatrix> bits = sampler->GridSampling(sampler->image, greyOut, 1, 1, ScaleShift(1, 3.7f, 3.7f),
                                                             score, true, true, false, 0, 0, kNoTarget, false);
        ASSERT_TRUE(bits);
        EXPECT_EQ(dark >= 6, bits->get(0, 0)) << dark << " dark of 9";
    }
}

TEST(GridSampling, MajorityVoteOnEveryPixelCountsTheBlockWithLightBeyondTheImage)
{
    // A module centred on each pixel of random images: inside and on every
    // border the vote is whether 6 of the 3 x 3 pixels around it are dark.
    unsigned state = 777u;
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform; the
    // shift and mask leave values from 0 to 32767.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    // The small sizes are nearly all border. A 1 x 1 image can offer one dark pixel at most, and
    // in the 2 x 5 image an inner column needs all 6 of its pixels dark.
    for (const auto& size : {std::pair<int, int>{1, 1}, std::pair<int, int>{2, 5}, std::pair<int, int>{7, 3},
                             std::pair<int, int>{13, 17}}) {
        // A full block holds on average 2.7, 5.4 or 6.75 dark pixels, so the votes fall on both
        // sides of 6.
        for (int darkPercent : {30, 60, 75}) {
            const int rows = size.first, cols = size.second;
            auto sampler = MakeRef<PlainSampler>(Image(rows, cols, 0), VTRef<VTMatrix>(), nullptr);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    if (next() % 100 < darkPercent)
                        Set(sampler->image, x, y, 255);
            VTRef<VTMatrix> greyOut;
            int score = 0;
            // At scale 1 the centre of module (x, y) lies at x + 0.5, y + 0.5, on the pixel of the
            // same indices.
            VTRef<zxing::BitMatrix> bits = sampler->GridSampling(sampler->image, greyOut, cols, rows,
                                                                 ScaleShift(1, 0, 0), score, true, true, false, 0, 0,
                                                                 kNoTarget, false);
            ASSERT_TRUE(bits);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    // Pixels beyond the image add nothing while the threshold stays at 6, so a
                    // corner module, with at most 4 pixels inside, is light whatever the image
                    // holds.
                    int dark = 0;
                    for (int v = y - 1; v <= y + 1; ++v)
                        for (int u = x - 1; u <= x + 1; ++u)
                            dark += u >= 0 && v >= 0 && u < cols && v < rows && Grey(sampler->image, u, v) == 255;
                    EXPECT_EQ(dark >= 6, bits->get(x, y))
                        << rows << "x" << cols << " " << darkPercent << "% at " << x << "," << y;
                }
        }
    }
}

TEST(GridSampling, TargetReceivesBlocksAtTheirGridPlaces)
{
    // A 4 x 4 grid of 2-pixel modules whose left half is dark; the block at
    // column 2, row 1 of width 2 lands in the target's columns 2 and 3.
    auto sampler = MakeRef<PlainSampler>(Image(8, 8, 0), VTRef<VTMatrix>(), nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            Set(sampler->image, x, y, 255);
    // Column 2 is dark too in row 1.
    Set(sampler->image, 4, 2, 255);
    Set(sampler->image, 5, 2, 255);
    Set(sampler->image, 4, 3, 255);
    Set(sampler->image, 5, 3, 255);
    auto target = MakeRef<zxing::BitMatrix>(4, 4);
    // Set beforehand, outside the block, to show that the call does not clear what the target
    // already holds.
    target->set(0, 0);
    VTRef<VTMatrix> greyOut;
    int score = 0;
    // The offsets enter the transform too: block column 0 is grid column 2, row 1, whose centre
    // (2.5, 1.5) lands on pixel (5, 3), dark; the next one lands on (7, 3), light.
    VTRef<zxing::BitMatrix> bits = sampler->GridSampling(sampler->image, greyOut, 2, 1, ScaleShift(2, 0, 0), score,
                                                         false, false, false, 2, 1, target, false);
    ASSERT_EQ(target.get(), bits.get());
    EXPECT_TRUE(bits->get(0, 0));  // kept: bits are only set
    EXPECT_TRUE(bits->get(2, 1));
    EXPECT_FALSE(bits->get(3, 1));
    // The image is dark at this module's centre, pixel (3, 3), so a light bit here means that it
    // was not written.
    EXPECT_FALSE(bits->get(1, 1));  // outside the block, untouched

    // With keepTarget the fresh bits go to a block-sized scratch matrix,
    // where absolute places beyond it are dropped instead of written past it.
    VTRef<VTMatrix> greyKept = Image(4, 4, 0);
    VTRef<zxing::BitMatrix> kept = sampler->GridSampling(sampler->image, greyKept, 2, 1, ScaleShift(2, 0, 0), score,
                                                         false, false, false, 2, 1, target, true);
    // The caller still gets its own target back, not the scratch matrix.
    EXPECT_EQ(target.get(), kept.get());
}

TEST(GridSampling, KeepTargetScoresTheTargetAgainstFreshGreyValues)
{
    // Two modules: grey 40 (dark) and 220 (light); the target claims the
    // opposite colours, so its contrast is negative and scores 0, while the
    // freshly sampled bits would score 100.
    auto sampler = MakeRef<PlainSampler>(Image(1, 2, 0), Image(1, 2, 220), nullptr);
    // Binary and grey agree that module 0 is the dark one; only the target set up below says
    // otherwise.
    Set(sampler->image, 0, 0, 255);
    Set(sampler->greyImage, 0, 0, 40);
    auto target = MakeRef<zxing::BitMatrix>(2, 1);
    target->set(1, 0);
    VTRef<VTMatrix> greyOut;
    int score = -1;
    VTRef<zxing::BitMatrix> kept = sampler->GridSampling(sampler->image, greyOut, 2, 1, ScaleShift(1, 0, 0), score,
                                                         false, true, false, 0, 0, target, true);
    ASSERT_EQ(target.get(), kept.get());
    EXPECT_FALSE(kept->get(0, 0));
    EXPECT_TRUE(kept->get(1, 0));
    // Seen through the target, the dark module has grey 220 and the light one 40: 40 - 220 = -180,
    // and negative contrast earns nothing.
    EXPECT_EQ(0, score);
    ASSERT_TRUE(greyOut);
    EXPECT_EQ(40, Grey(greyOut, 0, 0));
    EXPECT_EQ(220, Grey(greyOut, 1, 0));

    VTRef<VTMatrix> fresh;
    VTRef<zxing::BitMatrix> sampled = sampler->GridSampling(sampler->image, fresh, 2, 1, ScaleShift(1, 0, 0), score,
                                                            false, true, false, 0, 0, kNoTarget, false);
    ASSERT_TRUE(sampled);
    EXPECT_TRUE(sampled->get(0, 0));
    // With the right colours the contrast is 180, and (180 * 180 * 500) >> 16 = 247 is capped at
    // 100.
    EXPECT_EQ(100, score);
}

TEST(GridSampling, LargerGreyOutputIsReusedUnclearedAndScoresZero)
{
    auto sampler = MakeRef<PlainSampler>(Image(4, 4, 0), Image(4, 4, 90), nullptr);
    VTRef<VTMatrix> greyOut = Image(6, 6, 0);
    // A marker outside the 4 x 4 grid: it survives only if the matrix is neither replaced nor
    // cleared.
    Set(greyOut, 5, 5, 77);
    const VTMatrix* before = greyOut.get();
    int score = -1;
    VTRef<zxing::BitMatrix> bits = sampler->GridSampling(sampler->image, greyOut, 4, 4, ScaleShift(1, 0, 0), score,
                                                         false, true, false, 0, 0, kNoTarget, false);
    ASSERT_TRUE(bits);
    EXPECT_EQ(before, greyOut.get());
    EXPECT_EQ(77, Grey(greyOut, 5, 5));
    EXPECT_EQ(90, Grey(greyOut, 3, 3));
    // The 6 x 6 grey matrix does not match the 4 x 4 bits, and mismatched sizes score 0. A caller
    // who wants a score must pass a grey output of the grid's size, or a null one.
    EXPECT_EQ(0, score);
}

TEST(SamplingScore, ContrastAgainstNeighboursOfTheOtherColour)
{
    struct Case {
        int darkGrey;
        int lightGrey;
        int expected;
    };
    // Two modules, one dark: d = light - dark; (d * d * 500) >> 16, at most 100.
    const Case cases[] = {{0, 255, 100}, {100, 150, 19}, {100, 214, 99}, {150, 100, 0}, {120, 120, 0}};
    // Each module has the other as its only neighbour, so both get the same score and the average
    // equals it. A contrast of 50 gives 1250000 >> 16 = 19 and 114 gives 99; from 115 on the score
    // is full.
    for (const Case& c : cases) {
        VTRef<VTMatrix> grey = Image(1, 2, c.lightGrey);
        Set(grey, 0, 0, c.darkGrey);
        auto bits = MakeRef<zxing::BitMatrix>(2, 1);
        bits->set(0, 0);
        EXPECT_EQ(c.expected, KJQBarocdeModuleSampler::getSamplingScore(grey, bits))
            << c.darkGrey << " / " << c.lightGrey;
    }
    // One colour everywhere: no differing neighbour, every module 100.
    VTRef<VTMatrix> grey = Image(5, 5, 13);
    auto uniform = MakeRef<zxing::BitMatrix>(5, 5);
    EXPECT_EQ(100, KJQBarocdeModuleSampler::getSamplingScore(grey, uniform));
    // Missing or mismatched matrices score 0.
    VTRef<VTMatrix> none;
    EXPECT_EQ(0, KJQBarocdeModuleSampler::getSamplingScore(none, uniform));
    VTRef<VTMatrix> other = Image(5, 4, 13);
    EXPECT_EQ(0, KJQBarocdeModuleSampler::getSamplingScore(other, uniform));
}

// The score module by module as a plain loop over the neighbours, to hold
// the sampler's branch-free box sums to.
int ReferenceScore(const VTMatrix& grey, const zxing::BitMatrix& bits)
{
    const int w = grey.cols(), h = grey.rows();
    long long total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The module itself never differs from itself, so the 3 x 3 loop needs no exception
            // for the centre.
            int sum = 0, n = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && bits.get(nx, ny) != bits.get(x, y)) {
                        sum += grey.GetMat().at<unsigned char>(ny, nx);
                        ++n;
                    }
            // Also keeps the division below from dividing by zero.
            if (n == 0) {
                total += 100;
                continue;
            }
            const int v = grey.GetMat().at<unsigned char>(y, x);
            // The neighbours' mean is truncated before the subtraction, and that order matters for
            // an exact match: greys 200 and 201 average to 200, so a dark module of grey 100 has
            // contrast 100, not 100.5.
            const int d = bits.get(x, y) ? sum / n - v : v - sum / n;
            // The sign is tested before squaring, which would turn a contrast of -180 into a full
            // score. At the largest contrast, 255 * 255 * 500 = 32512500 still fits an int.
            if (d > 0)
                total += std::min(100, (d * d * 500) >> 16);
        }
    // The average is truncated as well, so modules scoring 100 and 99 give 99.
    return static_cast<int>(std::min<long long>(100, total / (static_cast<long long>(w) * h)));
}

TEST(SamplingScore, RandomGridsScoreAsThePlainNeighbourLoop)
{
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (int side : {1, 2, 3, 7, 21, 33, 64, 97}) {
        for (int darkMean : {40, 110, 200, 255}) {
            // One row more than columns, so the grid is never square and a mix-up of width and
            // height would show.
            VTRef<VTMatrix> grey = Image(side + 1, side, 0);
            auto bits = MakeRef<zxing::BitMatrix>(side, side + 1);
            for (int y = 0; y < side + 1; ++y)
                for (int x = 0; x < side; ++x) {
                    const bool dark = next() % 2 == 0;
                    if (dark)
                        bits->set(x, y);
                    // Light modules centre on 235, 200, 155 and 128 for the four dark means. For
                    // 200 and 255 the dark modules are thus the brighter ones, which brings in
                    // negative contrasts.
                    const int base = dark ? darkMean : 255 - darkMean / 2;
                    // The noise runs from -40 to 40 and can leave the byte range, so the sum is
                    // clamped before Set narrows it.
                    Set(grey, x, y, std::min(255, std::max(0, base + next() % 81 - 40)));
                }
            EXPECT_EQ(ReferenceScore(*grey, *bits), KJQBarocdeModuleSampler::getSamplingScore(grey, bits))
                << side << " " << darkMean;
        }
    }
}

TEST(CheckAndNudgePoints, MarksOrFailsPointsFartherOut)
{
    VTRef<VTMatrix> image = Image(10, 20, 0);
    std::vector<VTPoint_<float>> points = {{-0.4f, 3}, {20.3f, 10.2f}, {-1.6f, -1.4f}, {25, 4}, {4, 4}};
    std::vector<VTPoint_<float>> marked = points;
    // The points are changed in place. The last flag decides about a point too far out: true marks
    // it and goes on, false makes the call fail.
    ASSERT_TRUE(KJQBarocdeModuleSampler::checkAndNudgePointsForDMMatrix(image, marked, false, true));
    EXPECT_FLOAT_EQ(-0.4f, marked[0].x);  // rounds onto column 0: kept
    // 20.3 and 10.2 round to column 20 and row 10, each one past the end of the 20 x 10 image, and
    // come back to 19 and 9.
    EXPECT_FLOAT_EQ(19.0f, marked[1].x);
    EXPECT_FLOAT_EQ(9.0f, marked[1].y);
    EXPECT_FLOAT_EQ(0.0f, marked[2].x);   // rounds onto column -1: nudged
    EXPECT_FLOAT_EQ(-1.4f, marked[2].y);  // rounds onto row 0: kept
    // Column 25 is too far out to nudge. The mark leaves the point in the list, so the points
    // after it keep their indices.
    EXPECT_FLOAT_EQ(-1.0f, marked[3].x);
    EXPECT_FLOAT_EQ(4.0f, marked[4].x);
    // A fresh copy, since the call above has already altered its own list.
    std::vector<VTPoint_<float>> failing = points;
    EXPECT_FALSE(KJQBarocdeModuleSampler::checkAndNudgePointsForDMMatrix(image, failing, false, false));
    EXPECT_FLOAT_EQ(19.0f, failing[1].x);  // points before the failure stay changed
}

TEST(GridSamplingEx, SamplesThroughReferencePointsAndRefusesShortLists)
{
    // 3 x 2 modules of 4 pixels, dark where column + row is even.
    auto sampler = MakeRef<PlainSampler>(Image(8, 12, 0), VTRef<VTMatrix>(), nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            if ((x / 4 + y / 4) % 2 == 0)
                Set(sampler->image, x, y, 255);
    const VTRef<VTMatrix> transform = ScaleShift(4, 0, 0);
    ResultPointList columns;
    ResultPointList rows;
    // Column points carry the module centre in x (2, 6, 10) and row points carry it in y (2, 6),
    // in image pixels; the other coordinate stays near the border.
    for (int i = 0; i < 3; ++i)
        columns.push_back(MakeRef<zxing::ResultPoint>(4.0f * i + 2.0f, 1.0f));
    for (int j = 0; j < 2; ++j)
        rows.push_back(MakeRef<zxing::ResultPoint>(1.0f, 4.0f * j + 2.0f));
    VTRef<zxing::BitMatrix> bits = sampler->GridSamplingEx(sampler->image, 3, 2, transform, columns, rows);
    ASSERT_TRUE(bits);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ((x + y) % 2 == 0, bits->get(x, y)) << x << "," << y;

    // One point per column and per row is needed; two for three columns, or one for two rows, is
    // refused with null.
    ResultPointList shortColumns(columns.begin(), columns.begin() + 2);
    EXPECT_FALSE(sampler->GridSamplingEx(sampler->image, 3, 2, transform, shortColumns, rows));
    ResultPointList shortRows(rows.begin(), rows.begin() + 1);
    EXPECT_FALSE(sampler->GridSamplingEx(sampler->image, 3, 2, transform, columns, shortRows));
    // A reference column beyond the image fails.
    ResultPointList outside = columns;
    // Pixel 14 lies past the 12-pixel width, and this one point costs the whole grid although the
    // other two columns are readable.
    outside[2] = MakeRef<zxing::ResultPoint>(14.0f, 1.0f);
    EXPECT_FALSE(sampler->GridSamplingEx(sampler->image, 3, 2, transform, outside, rows));
}

TEST(SamplerResult, ConstructorsAndPoints)
{
    ResultPointList four;
    for (int k = 0; k < 4; ++k)
        four.push_back(MakeRef<zxing::ResultPoint>(static_cast<float>(k), 0.0f));
    KJQSamplerResult located(four, ScaleShift(2, 0, 0), 2.5f, 30, 40, true);
    EXPECT_EQ(-1, located.getDimension());
    // The score is 100 before anything has been sampled, so it says nothing about quality until
    // bits are present.
    EXPECT_EQ(100, located.getConfScore());
    EXPECT_EQ(-1, located.alignTableIndex);
    EXPECT_EQ(0, located.candidateId);
    EXPECT_TRUE(located.allowOutside);
    EXPECT_FALSE(located.getBits());
    EXPECT_EQ(30, located.getWidth());
    EXPECT_FLOAT_EQ(2.5f, located.getModuleSize());

    // setPoints: three change nothing, six keep the first four.
    ResultPointList three(four.begin(), four.begin() + 3);
    // Fewer than four points are refused and the four already held stay in place.
    EXPECT_FALSE(located.setPoints(three));
    EXPECT_EQ(4u, located.getPoints().size());
    ResultPointList six = four;
    six.push_back(MakeRef<zxing::ResultPoint>(9.0f, 9.0f));
    six.push_back(MakeRef<zxing::ResultPoint>(8.0f, 8.0f));
    // Reversed so that the first four, starting with (8, 8) and (9, 9), differ from those already
    // held; in the old order a setPoints that did nothing would pass too.
    std::reverse(six.begin(), six.end());
    EXPECT_TRUE(located.setPoints(six));
    const ResultPointList kept = located.getPoints();
    ASSERT_EQ(4u, kept.size());
    // Compares the references: the result shares the caller's point objects, in the order given.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(six[static_cast<std::size_t>(k)].get(), kept[static_cast<std::size_t>(k)].get());

    // From bits: width and height from the corners (TL, TR, BR, BL).
    VTArrayRef<VTRef<zxing::ResultPoint>> corners(4);
    corners[0] = MakeRef<zxing::ResultPoint>(0.0f, 0.0f);
    corners[1] = MakeRef<zxing::ResultPoint>(30.0f, 0.0f);
    // Set one pixel to the right so that opposite sides differ: 30 at the top and 31 at the
    // bottom, 20 on the left and the root of 1 + 400, about 20.02, on the right.
    corners[2] = MakeRef<zxing::ResultPoint>(31.0f, 20.0f);
    corners[3] = MakeRef<zxing::ResultPoint>(0.0f, 20.0f);
    KJQSamplerResult fromBits(MakeRef<zxing::BitMatrix>(5, 5), corners);
    EXPECT_EQ(30, fromBits.getWidth());   // (30 + 31) / 2, truncated
    EXPECT_EQ(20, fromBits.getHeight());  // (20 + 20.02) / 2
    // Bits and corners alone fill in neither module size nor dimension; both stay at -1 even
    // though the matrix is 5 x 5.
    EXPECT_FLOAT_EQ(-1.0f, fromBits.getModuleSize());
    EXPECT_EQ(-1, fromBits.getDimension());
    EXPECT_EQ(100, fromBits.getConfScore());
    EXPECT_EQ(-1, fromBits.alignTableIndex);
    EXPECT_TRUE(fromBits.getBits());
    EXPECT_EQ(4u, fromBits.getPoints().size());
}
