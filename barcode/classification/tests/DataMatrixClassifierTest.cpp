#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <json/json.h>

#include "testsupport/DmtxSymbols.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "classification/BarcodeFormatClassifier.h"
#include "classification/DataMatrixClassifier.h"
#include "testsupport/DMM1TestEncoder.h"
#include "TurnedSymbolCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::Grid;
using symboltools::TurnedSymbol;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

constexpr int kTwoDFormats = LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_MICRO_QR;

// Runs of the given lengths, alternating from firstColour.
Runs MakeRuns(const std::vector<int>& lengths, int firstColour = 255)
{
    Runs runs;
    int colour = firstColour, position = 0;
    for (int length : lengths) {
        VT_BinaryImageProbeLine::SegmentInfo run;
        run.index = static_cast<int>(runs.size());
        run.length = length;
        run.color = colour;
        run.startPosition = position;
        run.endPosition = position + length - 1;
        position += length;
        runs.push_back(run);
        colour = 255 - colour;
    }
    return runs;
}

int Total(const std::vector<int>& lengths)
{
    int sum = 0;
    for (int v : lengths)
        sum += v;
    return sum;
}

// n alternating runs of length each, white first.
std::vector<int> Even(int n, int length) { return std::vector<int>(static_cast<std::size_t>(n), length); }

struct Judged {
    StatusOfDataMatrixBorderProbeLine status;
    float moduleSize = -7.0f;  // untouched marker
    int coverage = 0;
    int score = -7;
};

Judged Judge(const std::vector<int>& lengths, int pixelLength = 0)
{
    const Runs runs = MakeRuns(lengths);
    Judged j{};
    j.status = DataMatrixClassifier::JudgeSegmentBorder(&runs, true, pixelLength ? pixelLength : Total(lengths),
                                                        j.moduleSize, j.coverage, j.score);
    return j;
}

TEST(DataMatrixJudges, ScoresOfTwoValuesAndNoiseFolding)
{
    EXPECT_EQ(GetScoreByTwoValueDif(3, 1), 50);
    EXPECT_EQ(GetScoreByTwoValueDif(1, 2), 67);  // 66.7 rounds up
    EXPECT_EQ(GetScoreByTwoValueDif(5, 5), 100);
    EXPECT_EQ(GetScoreByTwoValueDif(0, 0), 100);

    // Black specks of 1 and 2 inside white runs go; the black 4 and the
    // first run stay (only inner runs are folded).
    Runs runs = MakeRuns({1, 5, 1, 5, 4, 3, 2, 6}, 0);
    FilterProbeSegmentsNoise(runs, 3, VBC_BLACK);
    std::vector<int> lengths, colours;
    for (const auto& run : runs) {
        lengths.push_back(run.length);
        colours.push_back(run.color);
    }
    EXPECT_EQ(lengths, (std::vector<int>{1, 11, 4, 11}));
    EXPECT_EQ(colours, (std::vector<int>{0, 255, 0, 255}));
}

TEST(DataMatrixJudges, SolidLinesByWhiteCoverage)
{
    // 90 % white gives score 60, all white 100; black ends under a tenth of
    // the line are margin and leave the coverage at 100.
    const Judged ninety = Judge({45, 10, 45});
    EXPECT_EQ(ninety.status, BORDER_SOLID);
    EXPECT_EQ(ninety.score, 60);
    EXPECT_EQ(ninety.moduleSize, -1.0f);
    EXPECT_EQ(ninety.coverage, 90);
    EXPECT_EQ(Judge({100}).score, 100);
    const Runs margins = MakeRuns({9, 80, 9}, 0);
    Judged j{};
    j.status = DataMatrixClassifier::JudgeSegmentBorder(&margins, false, 98, j.moduleSize, j.coverage, j.score);
    EXPECT_EQ(j.status, BORDER_SOLID);
    EXPECT_EQ(j.coverage, 100);
    EXPECT_EQ(j.score, 100);
    // A black end of a tenth or more counts: 80 of 100 white is no solid line
    // (and too few runs for a dashed one).
    // A black end of a tenth or more counts: 88 of 100 white is no solid
    // line (and too few runs for a dashed one); ends of 9 and 1 leave 88 of 90.
    const Runs wide = MakeRuns({10, 44, 2, 44}, 0);
    Judged k{};
    k.coverage = 95;  // a running maximum: kept
    k.status = DataMatrixClassifier::JudgeSegmentBorder(&wide, false, 100, k.moduleSize, k.coverage, k.score);
    EXPECT_EQ(k.status, BORDER_UNDETERMINED);
    EXPECT_EQ(k.coverage, 95);
    const Runs narrow = MakeRuns({9, 44, 2, 44, 1}, 0);
    Judged m{};
    m.status = DataMatrixClassifier::JudgeSegmentBorder(&narrow, false, 100, m.moduleSize, m.coverage, m.score);
    EXPECT_EQ(m.status, BORDER_SOLID);
    EXPECT_EQ(m.coverage, 98);
    EXPECT_EQ(m.score, 92);
    // No runs: undetermined, nothing written.
    const Runs none;
    Judged e{};
    EXPECT_EQ(DataMatrixClassifier::JudgeSegmentBorder(&none, true, 50, e.moduleSize, e.coverage, e.score),
              BORDER_UNDETERMINED);
    EXPECT_EQ(DataMatrixClassifier::JudgeSegmentBorder(nullptr, true, 50, e.moduleSize, e.coverage, e.score),
              BORDER_UNDETERMINED);
    EXPECT_EQ(e.score, -7);
}

TEST(DataMatrixJudges, DashedLinesNeedEightToOneHundredSixtyRuns)
{
    struct Case {
        int runs;
        StatusOfDataMatrixBorderProbeLine status;
    } cases[] = {{7, BORDER_UNDETERMINED}, {8, BORDER_DASHED}, {160, BORDER_DASHED}, {161, BORDER_UNDETERMINED}};
    for (const Case& c : cases) {
        const Judged j = Judge(Even(c.runs, 4));
        EXPECT_EQ(j.status, c.status) << c.runs;
        if (c.status == BORDER_DASHED) {
            EXPECT_EQ(j.moduleSize, 4.0f);
            EXPECT_EQ(j.score, 100) << c.runs;  // balanced halves, all regular, equal medians
        }
    }
    // Fine modules in great number are not trusted.
    EXPECT_EQ(Judge(Even(120, 1)).status, BORDER_UNDETERMINED);
}

TEST(DataMatrixJudges, MoreRunsOnOneHalfIsATilt)
{
    // Three long gaps on one half: the halves hold 7 and 17 runs (or 16 and
    // 8), a difference of at least a fifth of the runs.
    std::vector<int> start = {4, 16, 4, 16, 4, 16};
    std::vector<int> end;
    for (int i = 0; i < 18; ++i) {
        start.push_back(4);
        end.push_back(4);
    }
    end.insert(end.end(), {4, 16, 4, 16, 4, 16});
    const Judged a = Judge(start);
    EXPECT_EQ(a.status, BORDER_TILTED_START);
    EXPECT_EQ(a.moduleSize, -7.0f);  // a tilt measures no module
    EXPECT_EQ(Judge(end).status, BORDER_TILTED_END);
}

TEST(DataMatrixJudges, RegularRunsFillingUnderHalfTheLineAreNoBorder)
{
    // Three long dark runs among short ones: the medians say 2 pixels, but
    // 24 runs of 2 cover only 48 of 132 pixels.
    std::vector<int> lengths;
    for (int i = 0; i < 12; ++i) {
        lengths.push_back(i % 5 == 0 ? 30 : 2);
        lengths.push_back(2);
    }
    const Judged j = Judge(lengths);
    EXPECT_EQ(j.status, BORDER_UNDETERMINED);
    EXPECT_EQ(j.moduleSize, 2.0f);
}

// The regularity bars: per colour 60 (at most ten runs) or 70; with fine
// runs (medians summing to 8 or less) and at most ten of each, 55 or 50
// following the other colour's percentage.
TEST(DataMatrixJudges, RegularityThresholds)
{
    struct Case {
        const char* name;
        std::vector<int> white;
        std::vector<int> black;
        StatusOfDataMatrixBorderProbeLine status;
    } cases[] = {
        // Fine runs, black all regular (100 >= 85): white needs 50; it has 50.
        {"fine, white 50, black 100", {1, 4, 1, 4, 1, 4, 1, 4, 1, 4}, Even(10, 4), BORDER_DASHED},
        // Fine runs, black 80 (< 85): white needs 55; 50 fails.
        {"fine, white 50, black 80", {1, 4, 1, 4, 1, 4, 1, 4, 1, 4}, {4, 4, 1, 4, 4, 4, 4, 1, 4, 4}, BORDER_UNDETERMINED},
        // Coarser runs (5 + 5 > 8): the plain bar of 60 holds.
        {"coarse, white 60", {5, 5, 2, 5, 5, 2, 5, 5, 2, 2}, Even(10, 5), BORDER_DASHED},
        {"coarse, white 50", {5, 2, 5, 2, 5, 2, 5, 2, 5, 2}, Even(10, 5), BORDER_UNDETERMINED},
        // More than ten runs of a colour: 70.
        {"many, white 75", {5, 5, 5, 2, 5, 5, 5, 2, 5, 5, 5, 2}, Even(12, 5), BORDER_DASHED},
        {"many, white 67", {5, 5, 2, 5, 5, 2, 5, 5, 2, 5, 5, 2}, Even(12, 5), BORDER_UNDETERMINED},
    };
    for (const Case& c : cases) {
        std::vector<int> lengths;
        for (std::size_t i = 0; i < c.white.size(); ++i) {
            lengths.push_back(c.white[i]);
            lengths.push_back(c.black[i]);
        }
        const Judged j = Judge(lengths);
        EXPECT_EQ(j.status, c.status) << c.name;
        EXPECT_GE(j.score, 0) << c.name;
        EXPECT_LE(j.score, 100) << c.name;
    }
}

// A probe line over a drawn image: runs of the given lengths along row 5.
struct LineImage {
    cv::Mat mat;
    VTMatrix image;
    explicit LineImage(const std::vector<int>& lengths)
        : mat(cv::Mat::zeros(11, Total(lengths), CV_8UC1)), image(Fill(mat, lengths))
    {
    }
    static const cv::Mat& Fill(cv::Mat& m, const std::vector<int>& lengths)
    {
        int x = 0, colour = 255;
        for (int length : lengths) {
            m(cv::Rect(x, 0, length, m.rows)).setTo(colour);
            x += length;
            colour = 255 - colour;
        }
        return m;
    }
    VT_BinaryImageProbeLine Line() const
    {
        VT_BinaryImageProbeLine::ParameterObject p(&image, {0, 5}, {mat.cols - 1, 5});
        return VT_BinaryImageProbeLine(p, 0);
    }
};

TEST(DataMatrixJudges, DashedFallbackClosesSpecksWhenADashedSideIsExpected)
{
    // Timing modules of 8 pixels, each dark one split by a one-pixel speck:
    // 164 runs, too many for the plain judgement.
    std::vector<int> lengths;
    for (int i = 0; i < 41; ++i) {
        lengths.insert(lengths.end(), {4, 1, 3, 8});
    }
    const LineImage drawn(lengths);
    const VT_BinaryImageProbeLine line = drawn.Line();
    ASSERT_EQ(line.GetSegmentInfoVector().size(), 164u);
    float ms = -1.0f;
    int coverage = 0, score = 0;
    EXPECT_EQ(DataMatrixClassifier::JudgeDataMatrixBorder(line, ms, coverage, score, BORDER_UNDETERMINED),
              BORDER_UNDETERMINED);
    EXPECT_EQ(DataMatrixClassifier::JudgeDataMatrixBorder(line, ms, coverage, score, BORDER_DASHED), BORDER_DASHED);
    EXPECT_GT(score, 80);
    EXPECT_NEAR(ms, 8.0f, 0.8f);
    // Seven runs stay undetermined either way: nothing is left to merge into eight.
    const LineImage seven(Even(7, 6));
    EXPECT_EQ(DataMatrixClassifier::JudgeDataMatrixBorder(seven.Line(), ms, coverage, score, BORDER_DASHED),
              BORDER_UNDETERMINED);
}

// Timing modules of 4 pixels drawn along a line turned by the case's angle:
// the probe counts samples along the major axis, yet the module is measured
// along the line, and the mean of the runs, not their whole-pixel medians.
TEST(DataMatrixJudges, DashedModuleMeasuredAlongTurnedLines)
{
    constexpr float kModule = 4.0f;
    for (double degrees : {0.0, 10.0, 20.0, 30.0, 40.0, 60.0, 80.0}) {
        const double a = degrees * CV_PI / 180.0;
        const cv::Point2d start(20, 20), along(std::cos(a), std::sin(a));
        const double length = 40 * kModule;
        cv::Mat mat(220, 220, CV_8UC1, cv::Scalar(0));
        for (int y = 0; y < mat.rows; ++y)
            for (int x = 0; x < mat.cols; ++x) {
                const cv::Point2d d = cv::Point2d(x, y) - start;
                const double t = d.dot(along), across = d.x * along.y - d.y * along.x;
                if (t >= 0 && t < length && std::abs(across) < 6 && static_cast<int>(t / kModule) % 2 == 0)
                    mat.at<unsigned char>(y, x) = 255;
            }
        const VTMatrix image(mat);
        const VTPoint_<int> from(20, 20);
        const VTPoint_<int> to(static_cast<int>(std::lround(20 + (length - 1) * along.x)),
                               static_cast<int>(std::lround(20 + (length - 1) * along.y)));
        const VT_BinaryImageProbeLine line(VT_BinaryImageProbeLine::ParameterObject(&image, from, to), 0);
        float ms = -1.0f;
        int coverage = 0, score = 0;
        EXPECT_EQ(DataMatrixClassifier::JudgeDataMatrixBorder(line, ms, coverage, score, BORDER_DASHED), BORDER_DASHED)
            << degrees;
        EXPECT_NEAR(ms, kModule, 0.15f) << degrees;
    }
}

TEST(DataMatrixJudges, TimingRunsAndTheirRunningModuleSize)
{
    struct Case {
        std::vector<int> lengths;
        int count;
        float moduleSize;
        bool timing;
        int countAfter;
        float moduleSizeAfter;
    } cases[] = {
        {{4, 4, 4, 4, 4, 9}, 0, 0.0f, true, 4, 4.0f},     // the last run is ignored
        {{4, 4, 4, 9}, 0, 0.0f, true, 2, 4.0f},
        {{4, 4, 9}, 0, 0.0f, false, 0, 0.0f},             // two runs are too few
        {{4, 7, 4, 4, 4, 9}, 0, 0.0f, false, 0, 0.0f},    // an odd run off its mean by more than 20 %
        {{5, 5, 5, 5, 5, 1}, 4, 4.5f, true, 8, 4.75f},    // near the running size: averaged in
        {{8, 8, 8, 8, 8, 1}, 2, 4.0f, true, 4, 8.0f},     // far off, more runs than counted: replaces it
        {{8, 8, 8, 1}, 6, 4.0f, true, 6, 4.0f},           // far off, fewer runs: kept
    };
    for (const Case& c : cases) {
        int count = c.count;
        float ms = c.moduleSize;
        EXPECT_EQ(DataMatrixClassifier::isTimingPatternVec(MakeRuns(c.lengths), count, ms), c.timing);
        EXPECT_EQ(count, c.countAfter);
        EXPECT_FLOAT_EQ(ms, c.moduleSizeAfter);
    }
}

TEST(DataMatrixClassifier, ProbeDistancesFollowTheModuleSize)
{
    VTMatrix image(100, 100, 0, 0, true);
    KJQ_CodeArea zone(100, 100);
    const VTPoint_<int> corners[4] = {{10, 10}, {80, 10}, {80, 80}, {10, 80}};
    zone.SetVertices(corners);
    struct Case {
        float moduleSize;
        std::vector<int> distances;
    } cases[] = {{-1.0f, {0, 1, 3, 5, 7, 10, 20}}, {4.0f, {0, 1, 2, 3, 4, 5, 6}}, {12.0f, {0, 1, 2, 3, 4, 5, 6}},
                 {20.0f, {0, 1, 2, 3, 4, 5, 10}}};
    for (const Case& c : cases) {
        zone.moduleSize = c.moduleSize;
        DataMatrixClassifier classifier(&image, zone, nullptr);
        const int* d = classifier.GetProbeDistances();
        EXPECT_EQ(std::vector<int>(d, d + DataMatrixClassifier::kProbeCount), c.distances) << c.moduleSize;
    }
}

struct Verdict {
    int flags = 0;
    int score = 0;
    bool complete = false;
    float moduleSize = 0.0f;
    int sides[4] = {5, 5, 5, 5};
    bool oddSquare = false;
    bool eccEnabled = false;
};

Verdict Classify(const TurnedSymbol& symbol, VT_TaskSettingBase* setting = nullptr, int locationMode = 0)
{
    VTMatrix image(symbol.image);
    KJQ_CodeArea zone = symboltools::zoneOn(symbol, kTwoDFormats);
    zone.locationMode = locationMode;
    DataMatrixClassifier classifier(&image, zone, setting);
    classifier.Classify();
    Verdict v;
    EXPECT_EQ(classifier.ExportResult(zone), zone.formatContainer.locatedType != 0);
    v.flags = zone.formatContainer.locatedType;
    v.score = zone.formatContainer.GetFormatScore(LBF_DATAMATRIX);
    v.complete = zone.isFormatConfirmed;
    v.moduleSize = zone.moduleSize;
    for (int s = 0; s < 4; ++s)
        v.sides[s] = zone.sideModules[s].count;
    v.oddSquare = zone.detailFlag2;
    v.eccEnabled = zone.dataMatrixEcc000To140Enabled;
    return v;
}

// Upright symbols and turned ones of 4 pixels or more: module size within
// 10 % and the other two-dimensional candidates dropped. Turned symbols of
// 2 and 3 pixel modules: within half a pixel (the run medians are whole
// pixels), and the L legs may score 90 or less, which keeps the candidates.
void ExpectDataMatrix(const Verdict& v, const TurnedSymbol& symbol, int minScore, bool upright,
                      const std::string& name)
{
    const bool fine = !upright && symbol.moduleSize < 4.0f;
    EXPECT_TRUE(v.flags & LBF_DATAMATRIX) << name;
    if (!fine) {
        EXPECT_EQ(v.flags & (LBF_QR_CODE | LBF_AZTEC | LBF_MICRO_QR), 0) << name;
    }
    EXPECT_GE(v.score, minScore) << name;
    EXPECT_TRUE(v.complete) << name;
    EXPECT_NEAR(v.moduleSize, symbol.moduleSize, fine ? 0.5f : 0.1f * symbol.moduleSize) << name;
    EXPECT_EQ(v.sides[symbol.lLeft], BORDER_SOLID) << name;
    EXPECT_EQ(v.sides[symbol.lBottom], BORDER_SOLID) << name;
}

const char* const kSizes[] = {"10x10", "12x12", "14x14", "16x16", "18x18", "20x20", "22x22", "24x24",
                              "26x26", "32x32", "36x36", "40x40", "44x44", "48x48", "52x52", "64x64",
                              "72x72", "80x80", "88x88", "96x96", "104x104", "120x120", "132x132", "144x144",
                              "8x18", "8x32", "12x26", "12x36", "16x36", "16x48"};

TEST(DataMatrixClassifier, DmtxwriteSymbolsInEveryTurn)
{
    int index = 0;
    for (const char* size : kSizes) {
        const Grid grid = symboltools::dmtxGrid(size);
        ASSERT_FALSE(grid.empty()) << "dmtxwrite " << size;
        const int module = 2 + index++ % 5;
        for (double degrees : {0.0, 90.0, 180.0, 270.0, 15.0, -15.0}) {
            const TurnedSymbol symbol = symboltools::renderTurned(grid, module, degrees);
            const std::string name = std::string(size) + " at " + std::to_string(module) + " px, " +
                                     std::to_string(static_cast<int>(degrees)) + " degrees";
            const bool upright = std::fmod(degrees + 360.0, 90.0) == 0.0;
            ExpectDataMatrix(Classify(symbol), symbol, upright ? 90 : 75, upright, name);
        }
    }
}

TEST(DataMatrixClassifier, EveryModuleSizeOnOneSymbol)
{
    const Grid grid = symboltools::dmtxGrid("24x24");
    ASSERT_FALSE(grid.empty());
    for (int module = 2; module <= 6; ++module)
        for (double degrees : {0.0, 15.0}) {
            const TurnedSymbol symbol = symboltools::renderTurned(grid, module, degrees);
            ExpectDataMatrix(Classify(symbol), symbol, degrees == 0.0 ? 90 : 75, degrees == 0.0,
                             "24x24 at " + std::to_string(module) + " px, " + std::to_string(degrees));
        }
}

TEST(DataMatrixClassifier, LineAndBlockZonesOnlyTryTheStandardL)
{
    // Located by lines or connected blocks the L is expected on sides 2 and
    // 3; other zones try every L the first pass voted for.
    const Grid grid = symboltools::dmtxGrid("20x20");
    const TurnedSymbol upright = symboltools::renderTurned(grid, 4, 0.0);
    const TurnedSymbol turned = symboltools::renderTurned(grid, 4, 180.0);
    ASSERT_EQ(upright.lLeft, 3);
    ASSERT_EQ(turned.lLeft, 1);
    for (int mode : {2, 8}) {
        EXPECT_TRUE(Classify(upright, nullptr, mode).flags & LBF_DATAMATRIX) << mode;
        EXPECT_FALSE(Classify(turned, nullptr, mode).flags & LBF_DATAMATRIX) << mode;
    }
    const Verdict free = Classify(turned, nullptr, 0);
    EXPECT_TRUE(free.flags & LBF_DATAMATRIX);
    EXPECT_EQ(free.sides[0], BORDER_SOLID);
    EXPECT_EQ(free.sides[1], BORDER_SOLID);
}

// A task setting whose specifications the tests fill in.
struct Setting {
    KJQ_BarcodeReaderTaskSetting task;
    std::vector<VTRef<KJQ_BarcodeFormatSpecification>> specs;
    KJQ_BarcodeFormatSpecification& Add(const Json::Value& json)
    {
        specs.push_back(MakeRef<KJQ_BarcodeFormatSpecification>());
        std::string error;
        EXPECT_EQ(specs.back()->ReadJson(json, error), 0) << error;
        task.GetBarcodeFormatSpecificationArray().push_back(specs.back().get());
        return *specs.back();
    }
};

Json::Value EccSpec(bool enabled)
{
    Json::Value json(Json::objectValue);
    json["Name"] = enabled ? "ecc" : "plain";
    json["EnableDataMatrixECC000-140"] = enabled ? 1 : 0;
    return json;
}

Grid Ecc000Grid(int size)
{
    using namespace dmm1test;
    return [&] {
        const VTRef<zxing::BitMatrix> matrix = symbol(size - 2, stream(ECC_000, unprotected(2, "OK")));
        Grid grid(static_cast<std::size_t>(size), std::vector<bool>(static_cast<std::size_t>(size)));
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = matrix->get(c, r);
        return grid;
    }();
}

TEST(DataMatrixClassifier, OddSquaresAreEcc000To140CandidatesWhenASpecificationAllowsThem)
{
    Setting enabled;
    enabled.Add(EccSpec(false));
    enabled.Add(EccSpec(true));
    Setting disabled;
    disabled.Add(EccSpec(false));
    for (int size : {9, 13, 21, 49}) {
        const TurnedSymbol symbol = symboltools::renderTurned(Ecc000Grid(size), 4, 0.0);
        const Verdict on = Classify(symbol, &enabled.task);
        EXPECT_TRUE(on.flags & LBF_DATAMATRIX) << size;
        EXPECT_TRUE(on.oddSquare) << size;
        EXPECT_TRUE(on.eccEnabled) << size;
        const Verdict off = Classify(symbol, &disabled.task);
        EXPECT_TRUE(off.flags & LBF_DATAMATRIX) << size;
        EXPECT_FALSE(off.oddSquare) << size;
        EXPECT_FALSE(off.eccEnabled) << size;
    }
    // An even square and an odd rectangle are no ECC 000-140 symbols.
    const TurnedSymbol even = symboltools::renderTurned(symboltools::dmtxGrid("10x10"), 4, 0.0);
    const TurnedSymbol oblong = symboltools::renderTurned(symboltools::drawnDataMatrix(11, 13), 4, 0.0);
    for (const TurnedSymbol* symbol : {&even, &oblong}) {
        const Verdict v = Classify(*symbol, &enabled.task);
        EXPECT_TRUE(v.flags & LBF_DATAMATRIX);
        EXPECT_TRUE(v.eccEnabled);
        EXPECT_FALSE(v.oddSquare);
    }
}

// Solid top and bottom rows, dashed left and right columns with light
// modules inside them.
Grid FacingSolidSides(int n)
{
    Grid grid = symboltools::drawnDataMatrix(n, n, 3u);
    for (int i = 0; i < n; ++i) {
        grid[0][static_cast<std::size_t>(i)] = true;
        grid[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i)] = true;
        grid[static_cast<std::size_t>(i)][0] = i % 2 == 0;
        grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(n - 1)] = i % 2 == 0;
        if (i > 0 && i < n - 1) {
            grid[static_cast<std::size_t>(i)][1] = false;
            grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(n - 2)] = false;
        }
    }
    return grid;
}

TEST(DataMatrixClassifier, FacingSolidSidesAreNoLUnlessDeformationIsResisted)
{
    const TurnedSymbol symbol = symboltools::renderTurned(FacingSolidSides(17), 4, 0.0);
    const Verdict plain = Classify(symbol);
    EXPECT_FALSE(plain.flags & LBF_DATAMATRIX);
    EXPECT_FALSE(plain.complete);

    Setting resisting;
    resisting.task.GetDeformationResistingModes().push_back(DeformationResistingModeStruct(DRM_GENERAL, 5));
    const Verdict warped = Classify(symbol, &resisting.task);
    EXPECT_TRUE(warped.flags & LBF_DATAMATRIX);
    EXPECT_EQ(warped.score, 75);
    EXPECT_FALSE(warped.complete);
    EXPECT_EQ(warped.flags & (LBF_AZTEC | LBF_MICRO_QR), 0);
    EXPECT_TRUE(warped.flags & LBF_QR_CODE);  // QR stays a candidate

    // Only DRM_SKIP, or a mode in a specification without DataMatrix, does
    // not switch it on.
    Setting skipping;
    skipping.task.GetDeformationResistingModes().push_back(DeformationResistingModeStruct(DRM_SKIP, 5));
    EXPECT_FALSE(Classify(symbol, &skipping.task).flags & LBF_DATAMATRIX);
    Setting specified;
    Json::Value qrOnly(Json::objectValue);
    qrOnly["Name"] = "qr";
    qrOnly["BarcodeFormatIds"].append("BF_QR_CODE");
    qrOnly["DeformationResistingModes"].append(Json::Value(Json::objectValue));
    qrOnly["DeformationResistingModes"][0]["Mode"] = "DRM_GENERAL";
    specified.Add(qrOnly);
    EXPECT_FALSE(Classify(symbol, &specified.task).flags & LBF_DATAMATRIX);
    Json::Value dm = qrOnly;
    dm["Name"] = "dm";
    dm["BarcodeFormatIds"][0] = "BF_DATAMATRIX";
    specified.Add(dm);
    EXPECT_EQ(Classify(symbol, &specified.task).score, 75);
}

// An L whose top rows and right columns are light as deep as the probes
// go: no dashed side at all.
Grid LWithoutTiming(int n)
{
    Grid grid = symboltools::drawnDataMatrix(n, n, 11u);
    for (int r = 0; r < n - 1; ++r)
        for (int c = 1; c < n; ++c)
            if (r < 6 || c >= n - 6)
                grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = false;
    return grid;
}

TEST(DataMatrixClassifier, StatisticsZonesWithoutTimingNeedCleanSpaceOutsideTheL)
{
    const TurnedSymbol clean = symboltools::renderTurned(LWithoutTiming(20), 4, 0.0);
    const Verdict cleanVerdict = Classify(clean, nullptr, 4);
    ASSERT_EQ(cleanVerdict.sides[clean.lLeft], BORDER_SOLID);
    ASSERT_EQ(cleanVerdict.sides[clean.lBottom], BORDER_SOLID);
    EXPECT_TRUE(cleanVerdict.flags & LBF_DATAMATRIX);
    EXPECT_FALSE(cleanVerdict.complete);

    // Ink right beside the left leg: three of the five outer lines are dark.
    TurnedSymbol crowded = clean;
    crowded.image = clean.image.clone();
    const int x = std::min(std::min(clean.zone[0].x, clean.zone[1].x), std::min(clean.zone[2].x, clean.zone[3].x));
    crowded.image(cv::Rect(x - 8, 0, 7, crowded.image.rows)).setTo(255);
    EXPECT_FALSE(Classify(crowded, nullptr, 4).flags & LBF_DATAMATRIX);
    // Other localization modes do not ask for it.
    EXPECT_TRUE(Classify(crowded, nullptr, 0).flags & LBF_DATAMATRIX);
}

TEST(DataMatrixClassifier, TimingWalkFindsTheDashedSideAndEndsOnTinyZones)
{
    Setting resisting;
    resisting.task.GetDeformationResistingModes().push_back(DeformationResistingModeStruct(DRM_GENERAL, 5));
    const TurnedSymbol symbol = symboltools::renderTurned(symboltools::dmtxGrid("32x32"), 4, 0.0);
    VTMatrix image(symbol.image);
    KJQ_CodeArea zone = symboltools::zoneOn(symbol, kTwoDFormats);
    DataMatrixClassifier walker(&image, zone, &resisting.task);
    // Side 0 is the top timing row of the upright symbol.
    walker.IdentifyBorderBySegments(0);
    EXPECT_EQ(walker.GetScanner(0).status, BORDER_DASHED);
    EXPECT_NEAR(walker.GetScanner(0).moduleSize, 4.0f, 0.4f);
    // The solid left leg shows no timing.
    walker.IdentifyBorderBySegments(3);
    EXPECT_EQ(walker.GetScanner(3).status, BORDER_UNDETERMINED);
    // Vertices listed from the lower right: the top row becomes side 2,
    // walked right to left; the chunks after a find keep that direction.
    const VTPoint_<int> turned[4] = {symbol.zone[2], symbol.zone[3], symbol.zone[0], symbol.zone[1]};
    KJQ_CodeArea backwards = zone;
    backwards.SetVertices(turned);
    DataMatrixClassifier backWalker(&image, backwards, &resisting.task);
    backWalker.IdentifyBorderBySegments(2);
    EXPECT_EQ(backWalker.GetScanner(2).status, BORDER_DASHED);
    EXPECT_NEAR(backWalker.GetScanner(2).moduleSize, 4.0f, 0.4f);

    // A zone four pixels wide: the chunks of a fifth of a side would not
    // move; the walk still reaches the far corner and the call returns.
    VTMatrix blank(60, 60, 0, 0, true);
    KJQ_CodeArea tiny(60, 60);
    const VTPoint_<int> corners[4] = {{20, 20}, {23, 20}, {23, 23}, {20, 23}};
    tiny.SetVertices(corners);
    tiny.formatContainer.locatedType = LBF_DATAMATRIX;
    DataMatrixClassifier small(&blank, tiny, &resisting.task);
    small.Classify();
    small.ExportResult(tiny);
    EXPECT_FALSE(tiny.formatContainer.locatedType & LBF_DATAMATRIX);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(small.GetScanner(s).status, BORDER_UNDETERMINED);
}

TEST(DataMatrixClassifier, DispatchRunsItInSlotTwo)
{
    const TurnedSymbol symbol = symboltools::renderTurned(symboltools::dmtxGrid("16x16"), 3, 90.0);
    VTMatrix image(symbol.image);
    KJQ_CodeArea zone = symboltools::zoneOn(symbol, kTwoDFormats);
    BarcodeFormatClassifier dispatch(&image, &zone, 0, nullptr);
    dispatch.Classify(BarcodeFormatContainer(LBF_DATAMATRIX));
    EXPECT_NE(dynamic_cast<DataMatrixClassifier*>(dispatch.GetClassifier(2)), nullptr);
    EXPECT_EQ(zone.formatContainer.locatedType & (LBF_DATAMATRIX | LBF_QR_CODE), LBF_DATAMATRIX);
    EXPECT_GE(zone.formatContainer.GetFormatScore(LBF_DATAMATRIX), 90);
}

}  // namespace

TEST(DataMatrixClassifier, TheRingsOfAnAztecEyeAreNoL)
{
    // Lines a few modules inside a small compact Aztec symbol cross a ring's
    // side with dark data beside it, which looks solid, and the rings across
    // the centre, which look like timing; neither lies on the symbol's edge.
    struct Case {
        int version, module;
        double degrees;
    };
    const Case cases[] = {{1, 3, 0.0}, {1, 3, 90.0}, {1, 3, 20.0}, {2, 2, 30.0},
                          {2, 2, 150.0}, {3, 2, 50.0}, {4, 2, 40.0}};
    for (const Case& c : cases) {
        const classificationtest::TurnedCrop crop = classificationtest::renderTurned(
            "zint", "-b 92 --vers=" + std::to_string(c.version), "AZ" + std::to_string(c.version), c.module,
            c.degrees);
        ASSERT_TRUE(crop.ok()) << "zint or ImageMagick missing";
        const std::string name = "version " + std::to_string(c.version) + " at " + std::to_string(c.module) +
                                 " px, " + std::to_string(static_cast<int>(c.degrees)) + " degrees";
        VTMatrix image(crop.binary);
        auto zone = crop.zone(kTwoDFormats);
        zone->locationMode = 4;
        zone->moduleSize = -1.0f;
        DataMatrixClassifier classifier(&image, *zone, nullptr);
        classifier.Classify();
        EXPECT_FALSE(zone->isFormatConfirmed) << name;
        EXPECT_TRUE(zone->formatContainer.locatedType & LBF_AZTEC) << name;
    }
}
