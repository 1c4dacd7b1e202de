/*
 * Checks the probe lines that measure a border line: copies of it shifted in and out, each counted
 * for content, colour runs, halves and thirds. An offset table gives every shifted line an index;
 * a request by index or by distance measures an entry once, and its record is then read by the
 * same index. A reset drops records and appended offsets. The tests pin the table and the shifted
 * coordinates, then compare measures with pixel-by-pixel loops, reset lines with fresh ones, and
 * cached results with uncached ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "scanlocators/bounds/BdProbeLineWithNeighbour.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Lists the offsets in index order, so a comparison also fixes the indices that other tests write
// as plain numbers: 0 is one unit inward, 1 one unit outward, 5 two units outward and 8 the line
// itself.
std::vector<int> Offsets(const BdProbeLineWithNeighbour& line)
{
    std::vector<int> offsets;
    for (int i = 0; i < line.GetProbeOffsetCount(); ++i)
        offsets.push_back(line.GetProbeOffset(i));
    return offsets;
}

// Slanted stripes crossed by a coarse checker: runs of many lengths in
// every direction.
VTMatrix MixedRunsImage(int rows, int cols, int period)
{
    // A pixel is content if either pattern covers it. With period 19, row 0 opens with six content
    // pixels, x = 2 and 3 from the checker alone, then two empty ones.
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = ((x * 5 + y * 11) % period < 7 || (x / 4 + y / 6) % 3 == 0) ? 255 : 0;
    return VTMatrix(m);
}

// offsets are in pixels, already multiplied by unit, while neighbour and neighbourOffset count
// units: with unit 3, neighbour 2 sits at index 5, which holds 6.
struct TableCase {
    const char* name;
    VTPoint_<int> p1, p2;
    SearchDirection direction;
    int neighbour;
    int unit;
    std::vector<int> offsets;
    int neighbourIndex;
    int neighbourOffset;
};

// The neighbour reuses a table entry where one fits; otherwise it fills entry 9, which is 0 when
// not needed. A neighbour that would leave the image falls back to one unit outward: from y = 1
// looking up, 2 would reach row -1, so index 1 is used.
TEST(BdProbeLine, OffsetTableAndNeighbourPlace)
{
    const TableCase cases[] = {
        {"offset 2 found at +2", {20, 50}, {80, 50}, SD_UP, 2, 1, {-1, 1, -2, -4, -8, 2, 4, 8, 0, 0}, 5, 2},
        {"offset 3 appended", {20, 50}, {80, 50}, SD_UP, 3, 1, {-1, 1, -2, -4, -8, 2, 4, 8, 0, 3}, 9, 3},
        {"top border falls back to 1", {20, 1}, {80, 1}, SD_UP, 2, 1, {-1, 1, -2, -4, -8, 2, 4, 8, 0, 0}, 1, 1},
        {"right border falls back to 1", {98, 20}, {98, 80}, SD_RIGHT, 2, 1, {-1, 1, -2, -4, -8, 2, 4, 8, 0, 0}, 1,
         1},
        {"unit 3", {20, 50}, {80, 50}, SD_DOWN, 2, 3, {-3, 3, -6, -12, -24, 6, 12, 24, 0, 0}, 5, 2},
        {"unit 3 appended neighbour", {20, 50}, {80, 50}, SD_DOWN, 5, 3, {-3, 3, -6, -12, -24, 6, 12, 24, 0, 15}, 9,
         5},
    };
    const VTMatrix image = boundtest::squareImage(100, 100, 0, 0, -1, -1);
    for (const TableCase& c : cases) {
        BdProbeLineWithNeighbour line(c.p1, c.p2, c.direction, c.neighbour, &image, c.unit);
        EXPECT_EQ(Offsets(line), c.offsets) << c.name;
        EXPECT_EQ(line.neighbourIndex, c.neighbourIndex) << c.name;
        EXPECT_EQ(line.neighbourOffset, c.neighbourOffset) << c.name;
    }
}

TEST(BdProbeLine, CustomPositionsAreFoundOrAppended)
{
    const VTMatrix image = boundtest::squareImage(100, 100, 0, 0, -1, -1);
    BdProbeLineWithNeighbour line(VTPoint_<int>(20, 50), VTPoint_<int>(80, 50), SD_DOWN, 2, &image, 3);
    // The argument is in pixels, not units. With unit 3 the table holds 6 at index 5 but no 7,
    // which is appended behind the ten fixed entries; asking for 7 again finds that entry.
    EXPECT_EQ(line.ProbeCustomPos(6), 5);
    EXPECT_EQ(line.ProbeCustomPos(7), 10);
    EXPECT_EQ(line.ProbeCustomPos(7), 10);
    EXPECT_EQ(line.GetProbeOffsetCount(), 11);
    EXPECT_TRUE(line.AlreadyProbe(10));
    // 50 + 7: the request also measured the line and recorded where it lies.
    EXPECT_EQ(line.ProbeLineInfo(10).line[1], 57);
    // A reset drops the appended offsets.
    line.Reset(VTPoint_<int>(20, 40), VTPoint_<int>(80, 40), SD_DOWN, 2, &image, 1);
    // The ten fixed entries remain, now unmeasured, so an index got from ProbeCustomPos must not
    // be kept over a reset.
    EXPECT_EQ(line.GetProbeOffsetCount(), 10);
    EXPECT_FALSE(line.AlreadyProbe(5));
}

TEST(BdProbeLine, NeighbourThreeLinesMeasureInnerOuterAndNeighbour)
{
    // Content below y = 50; the line at y = 50 looks up.
    const VTMatrix image = boundtest::squareImage(100, 100, 0, 50, 99, 99);
    // Columns 20 to 79 give 60 samples. Looking up, outward means smaller y, so offset -1 reads
    // row 51 and offsets 1 and 2 read rows 49 and 48.
    BdProbeLineWithNeighbour line(VTPoint_<int>(20, 50), VTPoint_<int>(79, 50), SD_UP, 2, &image, 1);
    line.ProbeNeighbour3Lines();
    EXPECT_TRUE(line.AlreadyProbe(0));
    EXPECT_TRUE(line.AlreadyProbe(1));
    EXPECT_TRUE(line.AlreadyProbe(5));
    // The line itself is not one of the three.
    EXPECT_FALSE(line.AlreadyProbe(8));
    EXPECT_EQ(line.probeCount, 3);
    EXPECT_EQ(line.pixelCount, 60);
    EXPECT_EQ(line.halfLength, 30);
    EXPECT_EQ(line.lastThirdLength, 20);
    // Inner at y 51 is full, outer at y 49 and 48 empty.
    const BdParalProbeLineInfo& inner = line.ProbeLineInfo(0);
    EXPECT_EQ(inner.line[1], 51);
    EXPECT_EQ(inner.contentCount, 60);
    EXPECT_FLOAT_EQ(inner.ratioFirstHalf, 1.0f);
    EXPECT_EQ(inner.segmentCount, 1);
    EXPECT_FLOAT_EQ(inner.meanRunLength, 60.0f);
    EXPECT_EQ(line.ProbeLineInfo(1).line[1], 49);
    EXPECT_EQ(line.ProbeLineInfo(1).contentCount, 0);
    EXPECT_EQ(line.ProbeLineInfo(5).line[1], 48);
    // Three lines of 60 samples each.
    EXPECT_EQ(line.probedPixelTotal, 180);
}

// The recorded end points move square to the line, not just along the search axis. Going out by 8
// from (20, 50)-(80, 80), y drops by 8 and x grows by 0.5 * 8 = 4, which gives (24, 42). The
// pixels read are shifted along one axis only, as the test of combined lines on a reset line
// checks.
TEST(BdProbeLine, ShiftedRecordLinesFollowTheSlope)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 0, 0, -1, -1);
    struct Case {
        VTPoint_<int> p1, p2;
        SearchDirection direction;
        int index;
        int line[4];
    };
    const Case cases[] = {
        // A horizontal line moved out by 4 keeps its x.
        {{20, 50}, {80, 50}, SD_DOWN, 6, {20, 54, 80, 54}},
        {{20, 50}, {80, 50}, SD_UP, 6, {20, 46, 80, 46}},
        // Slope 0.5: y moves by f, x by -0.5 f.
        {{20, 50}, {80, 80}, SD_UP, 7, {24, 42, 84, 72}},
        // A vertical side moves along x.
        {{60, 20}, {60, 90}, SD_RIGHT, 3, {56, 20, 56, 90}},
    };
    for (const Case& c : cases) {
        BdProbeLineWithNeighbour line(c.p1, c.p2, c.direction, 2, &image, 1);
        line.ProbeLine(c.index);
        const BdParalProbeLineInfo& info = line.ProbeLineInfo(c.index);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(info.line[k], c.line[k]) << "index " << c.index << " coordinate " << k;
    }
}

TEST(BdProbeLine, AlternatingPixelsGiveRunsOfOne)
{
    cv::Mat m(20, 20, CV_8UC1, cv::Scalar(0));
    for (int x = 0; x < 10; x += 2)
        m.at<unsigned char>(5, x) = 255;
    const VTMatrix image(m);
    BdProbeLineWithNeighbour line(VTPoint_<int>(0, 5), VTPoint_<int>(9, 5), SD_UP, 2, &image, 1);
    line.ProbeSelf();
    const BdParalProbeLineInfo& self = line.ProbeLineInfo(8);
    EXPECT_EQ(self.segmentCount, 10);
    EXPECT_EQ(self.runLengths, std::vector<int>(10, 1));
    EXPECT_FLOAT_EQ(self.meanRunLength, 1.0f);
    EXPECT_EQ(self.contentCount, 5);
    // The colour is kept in a signed byte, so content 255 reads back as -1.
    EXPECT_EQ(self.firstColor, static_cast<std::int8_t>(255));
    // c = 5: changes at 1..4 in the first half, 6..9 in the second plus the closing run.
    EXPECT_EQ(self.changesFirstHalf, 4);
    EXPECT_EQ(self.changesSecondHalf, 5);
    // Content lies at 0, 2, 4, 6 and 8. Thirds of 10 / 3 = 3 pixels sit at each end, and the
    // middle takes the remaining four, 3 to 6.
    EXPECT_EQ(self.contentByThird[0], 2);
    EXPECT_EQ(self.contentMiddle, 2);
    EXPECT_EQ(self.contentByThird[2], 1);
    EXPECT_FLOAT_EQ(self.ratioByThird[0], 2.0f / 3.0f);
}

// Compares whole records, coordinates and run lists included. Floats are compared exactly, so two
// ways of measuring must divide the same counts, not merely come close.
bool SameRecord(const BdParalProbeLineInfo& a, const BdParalProbeLineInfo& b)
{
    return std::equal(a.line, a.line + 4, b.line) && a.contentFirstHalf == b.contentFirstHalf &&
           a.contentSecondHalf == b.contentSecondHalf && a.contentMiddle == b.contentMiddle &&
           std::equal(a.contentByThird, a.contentByThird + 3, b.contentByThird) &&
           a.ratioFirstHalf == b.ratioFirstHalf && a.ratioSecondHalf == b.ratioSecondHalf &&
           std::equal(a.ratioByThird, a.ratioByThird + 3, b.ratioByThird) &&
           a.changesFirstHalf == b.changesFirstHalf && a.changesSecondHalf == b.changesSecondHalf &&
           a.segmentCount == b.segmentCount && a.contentCount == b.contentCount &&
           a.borderModeFlag == b.borderModeFlag && a.meanRunLength == b.meanRunLength &&
           a.runLengths == b.runLengths && a.firstColor == b.firstColor;
}

// Probe lines are counted sixteen pixels at a time: every count, run and
// ratio equals the pixel-by-pixel measure of the same moved points, for
// lengths of every remainder by sixteen, inside the image and across its
// edges, and for a grey level, which changes colour without being content.
TEST(BdProbeLine, LinesMeasureAsPixelByPixel)
{
    cv::Mat m(320, 320, CV_8UC1);
    cv::RNG rng(17);
    const unsigned char levels[3] = {0, 128, 255};
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols;) {
            // Fills each row with runs of 1 to 8 pixels; the inner loop advances x, so the outer
            // one has no step. Neighbouring runs may draw the same level and join.
            const unsigned char level = levels[rng.uniform(0, 3)];
            for (int end = std::min(m.cols, x + rng.uniform(1, 9)); x < end; ++x)
                m.at<unsigned char>(y, x) = level;
        }
    const VTMatrix image(m);
    // 1 to 80 meets every remainder by sixteen five times; the three long ones run over many
    // blocks of sixteen.
    std::vector<int> lengths(80);
    std::iota(lengths.begin(), lengths.end(), 1);
    lengths.insert(lengths.end(), {150, 241, 300});
    struct Place {
        const char* name;
        VTPoint_<int> start;
    };
    // The moves of up to 8 take a line near the first row past it; a line
    // from near the last column runs past that.
    const Place places[] = {{"inside", {10, 100}}, {"by the first row", {10, 3}}, {"to the last column", {280, 200}}};
    for (const bool columns : {false, true}) {
        for (const Place& place : places) {
            for (const int length : lengths) {
                // Cycles through -2 to 2, so flat lines and both slopes occur.
                const int slant = length % 5 - 2;
                const VTPoint_<int> p1 = place.start;
                const VTPoint_<int> p2(p1.x + length - 1, p1.y + slant);
                // The column pass swaps x and y of both points, which lays the same set of lines
                // along the other axis of the image.
                BdProbeLineWithNeighbour line(columns ? VTPoint_<int>(p1.y, p1.x) : p1,
                                              columns ? VTPoint_<int>(p2.y, p2.x) : p2, columns ? SD_RIGHT : SD_DOWN,
                                              2, &image, 1);
                for (int index = 0; index < line.GetProbeOffsetCount(); ++index) {
                    SCOPED_TRACE(std::string(columns ? "column " : "row ") + place.name + " of " +
                                 std::to_string(length) + ", offset " + std::to_string(line.GetProbeOffset(index)));
                    line.ProbeLine(index);
                    const BdParalProbeLineInfo& info = line.ProbeLineInfo(index);
                    const PixelList& moved = line.GetNeighbourPixelPts(index);
                    BdParalProbeLineInfo expected;
                    // The reference: the same moved points, given to the pixel-by-pixel measure
                    // with a colour callback.
                    line.StatisticProbleLineContentPixCountAndSegmentCount(&image, &moved, 1,
                                                                          GetTarPosColor_SingleLine, expected);
                    // Coordinates and the border flag are taken over from info, so that SameRecord
                    // compares only what was counted.
                    std::copy(info.line, info.line + 4, expected.line);
                    expected.borderModeFlag = info.borderModeFlag;
                    EXPECT_TRUE(SameRecord(info, expected));
                    // Checked apart because a failure here prints the run lengths, where
                    // SameRecord only says false.
                    EXPECT_EQ(info.runLengths, expected.runLengths);
                }
                // Combined lines: content of any of them.
                const int combined[3][3] = {{0, 1, 5}, {2, 7, 8}, {4, 3, 0}};
                for (const auto& indices : combined) {
                    SCOPED_TRACE(std::string(columns ? "combined column " : "combined row ") + place.name + " of " +
                                 std::to_string(length) + " from " + std::to_string(indices[0]));
                    BdParalProbeLineInfo info;
                    line.ProbeCombineLines(indices, 3, info);
                    const PixelList* lists[3];
                    for (int k = 0; k < 3; ++k)
                        lists[k] = &line.GetNeighbourPixelPts(indices[k]);
                    BdParalProbeLineInfo expected;
                    line.StatisticProbleLineContentPixCountAndSegmentCount(&image, lists, 3,
                                                                          GetTarPosColor_MultiLines, expected);
                    std::copy(info.line, info.line + 4, expected.line);
                    EXPECT_TRUE(SameRecord(info, expected));
                    EXPECT_EQ(info.runLengths, expected.runLengths);
                }
            }
        }
    }
}

// A line measured with offsets of its own and then reset to another place
// holds blank records until it measures again, and then the records of a
// line made there afresh, appended entries included.
TEST(BdProbeLine, ResetLineMeasuresAsAFreshOne)
{
    const VTMatrix image = MixedRunsImage(120, 140, 19);
    struct Case {
        VTPoint_<int> p1, p2;
        SearchDirection direction;
        int neighbour;
        int unit;
    };
    const Case cases[] = {{{12, 50}, {118, 62}, SD_UP, 2, 1},
                          {{12, 50}, {118, 62}, SD_DOWN, 3, 1},
                          {{40, 8}, {52, 108}, SD_LEFT, 5, 2},
                          {{128, 6}, {134, 112}, SD_RIGHT, 2, 1}};
    const BdParalProbeLineInfo blank;
    // One object goes through all cases, so each reset starts from what the case before left:
    // another direction, neighbour or unit.
    BdProbeLineWithNeighbour reused(VTPoint_<int>(20, 30), VTPoint_<int>(110, 34), SD_DOWN, 2, &image, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p1.x) + "," + std::to_string(c.p1.y) + " unit " + std::to_string(c.unit));
        // Everything the previous place measured, two appended offsets too.
        for (int i = 0; i < reused.GetProbeOffsetCount(); ++i)
            reused.ProbeLine(i);
        reused.ProbeCustomPos(3 * c.unit);
        reused.ProbeCustomPos(-5 * c.unit);
        reused.Reset(c.p1, c.p2, c.direction, c.neighbour, &image, c.unit);
        BdProbeLineWithNeighbour fresh(c.p1, c.p2, c.direction, c.neighbour, &image, c.unit);
        ASSERT_EQ(Offsets(reused), Offsets(fresh));
        // Checked before any new request: the records must be blank, not just marked unmeasured,
        // or a reader would see counts of the old place.
        for (int i = 0; i < reused.GetProbeOffsetCount(); ++i) {
            EXPECT_FALSE(reused.AlreadyProbe(i)) << i;
            EXPECT_TRUE(SameRecord(reused.ProbeLineInfo(i), blank)) << i;
        }
        // Neither offset is in the table: with unit 2 it holds 2, 4, 8 and 16 on both sides, so -6
        // and 12 are appended at 10 and 11.
        const int custom[2] = {reused.ProbeCustomPos(-3 * c.unit), reused.ProbeCustomPos(6 * c.unit)};
        EXPECT_EQ(fresh.ProbeCustomPos(-3 * c.unit), custom[0]);
        EXPECT_EQ(fresh.ProbeCustomPos(6 * c.unit), custom[1]);
        for (int i = 0; i < fresh.GetProbeOffsetCount(); ++i) {
            reused.ProbeLine(i);
            fresh.ProbeLine(i);
            EXPECT_TRUE(SameRecord(reused.ProbeLineInfo(i), fresh.ProbeLineInfo(i))) << i;
        }
        // The counters restart with the reset too, or the reused line would be ahead by the
        // earlier case.
        EXPECT_EQ(reused.probeCount, fresh.probeCount);
        EXPECT_EQ(reused.probedPixelTotal, fresh.probedPixelTotal);
    }
}

// A line reset again and again, as a search moves it: moved without
// turning, turned to a span of the same pixel count, over an image of
// other rows, long enough to be sampled, partly off the image and copied,
// it measures as a line made afresh at each place.
TEST(BdProbeLine, MovedLinesMeasureAsFreshOnes)
{
    const VTMatrix image = MixedRunsImage(360, 340, 19);
    // One more column changes the length of a row, so a pixel position kept as a distance into the
    // image data would be wrong on this image.
    const VTMatrix wider = MixedRunsImage(360, 341, 19);
    struct Place {
        const char* name;
        VTPoint_<int> p1, p2;
        SearchDirection direction;
        const VTMatrix* on;
    };
    // The order matters, since each place is reached from the one before. A span of (100, 7)
    // turned to (100, -7) keeps its 101 pixels, so anything kept by pixel count alone would be
    // stale. By the first row, inward moves of up to 8 from y = 2 leave the image.
    const Place places[] = {{"start", {20, 40}, {120, 47}, SD_DOWN, &image},
                            {"moved down", {20, 43}, {120, 50}, SD_DOWN, &image},
                            {"moved along", {37, 41}, {137, 48}, SD_DOWN, &image},
                            {"turned up", {20, 47}, {120, 40}, SD_DOWN, &image},
                            {"reversed", {120, 40}, {20, 47}, SD_UP, &image},
                            {"other rows", {37, 41}, {137, 48}, SD_DOWN, &wider},
                            {"by the first row", {37, 2}, {137, 9}, SD_DOWN, &image},
                            {"back inside", {37, 60}, {137, 67}, SD_DOWN, &image},
                            {"column", {200, 20}, {206, 140}, SD_RIGHT, &image},
                            {"column moved", {203, 22}, {209, 142}, SD_RIGHT, &image},
                            {"sampled", {10, 100}, {320, 110}, SD_DOWN, &image},
                            {"sampled moved", {14, 104}, {324, 114}, SD_DOWN, &image}};
    BdProbeLineWithNeighbour reused;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        reused.Reset(place.p1, place.p2, place.direction, 2, place.on, 1);
        BdProbeLineWithNeighbour fresh(place.p1, place.p2, place.direction, 2, place.on, 1);
        const int custom = reused.ProbeCustomPos(3);
        ASSERT_EQ(fresh.ProbeCustomPos(3), custom);
        for (int i = 0; i < fresh.GetProbeOffsetCount(); ++i) {
            reused.ProbeLine(i);
            fresh.ProbeLine(i);
            EXPECT_TRUE(SameRecord(reused.ProbeLineInfo(i), fresh.ProbeLineInfo(i))) << i;
        }
        // A copy is reset and measured while the original keeps its state; the copy must agree
        // with the fresh line too.
        BdProbeLineWithNeighbour copy(reused);
        copy.Reset(place.p1, place.p2, place.direction, 2, place.on, 1);
        copy.ProbeLine(5);
        EXPECT_TRUE(SameRecord(copy.ProbeLineInfo(5), fresh.ProbeLineInfo(5)));
    }
}

// Index 0 is measured once for two requests, then the three neighbour lines add only 1 and 5,
// which makes 3. InitProbeInfo forgets the marks and the count, so index 0 is measured afresh and
// counts as 1.
TEST(BdProbeLine, MeasuredIndexIsNotMeasuredAgain)
{
    const VTMatrix image = boundtest::squareImage(100, 100, 10, 10, 60, 60);
    BdProbeLineWithNeighbour line(VTPoint_<int>(10, 10), VTPoint_<int>(60, 10), SD_UP, 2, &image, 1);
    line.ProbeLine(0);
    line.ProbeLine(0);
    line.ProbeNeighbour3Lines();
    EXPECT_EQ(line.probeCount, 3);
    line.ProbeLines(std::vector<int>{0, 1, 5}.data(), 3);
    EXPECT_EQ(line.probeCount, 3);
    line.InitProbeInfo(SD_UP);
    line.ProbeLine(0);
    EXPECT_EQ(line.probeCount, 1);
}

TEST(BdProbeLine, LinesOffTheImageHaveNoRun)
{
    const VTMatrix image = boundtest::squareImage(50, 50, 0, 0, 49, 49);
    // Row 60 of a 50-row image: no sample lies inside. The record then holds no runs and -128 as
    // first colour.
    BdProbeLineWithNeighbour line(VTPoint_<int>(10, 60), VTPoint_<int>(40, 60), SD_DOWN, 2, &image, 1);
    line.ProbeSelf();
    const BdParalProbeLineInfo& self = line.ProbeLineInfo(8);
    EXPECT_EQ(self.segmentCount, 0);
    EXPECT_FLOAT_EQ(self.meanRunLength, 0.0f);
    EXPECT_TRUE(self.runLengths.empty());
    // With no run, the closing run that normally adds one change is missing too.
    EXPECT_EQ(self.changesSecondHalf, 0);
    EXPECT_EQ(self.firstColor, -128);

    // Half outside: the part outside counts neither way and breaks no run.
    BdProbeLineWithNeighbour half(VTPoint_<int>(30, 20), VTPoint_<int>(69, 20), SD_DOWN, 2, &image, 1);
    half.ProbeSelf();
    // Of the 40 positions only x = 30 to 49 are inside, which gives 20 content pixels, yet the run
    // is 40 long: run lengths count positions up to the end of the line.
    EXPECT_EQ(half.ProbeLineInfo(8).contentCount, 20);
    EXPECT_EQ(half.ProbeLineInfo(8).segmentCount, 1);
    EXPECT_EQ(half.ProbeLineInfo(8).runLengths, std::vector<int>{40});
}

// Two pixels divided by three give thirds of no pixels; their ratios are 0 instead of a division
// by zero, while the halves of one pixel each stay exact.
TEST(BdProbeLine, ShortLinesHaveZeroThirdRatios)
{
    const VTMatrix image = boundtest::squareImage(50, 50, 0, 0, 49, 49);
    BdProbeLineWithNeighbour line(VTPoint_<int>(10, 20), VTPoint_<int>(11, 20), SD_UP, 2, &image, 1);
    line.ProbeSelf();
    const BdParalProbeLineInfo& self = line.ProbeLineInfo(8);
    EXPECT_EQ(self.contentCount, 2);
    EXPECT_FLOAT_EQ(self.ratioFirstHalf, 1.0f);
    for (float r : self.ratioByThird)
        EXPECT_FLOAT_EQ(r, 0.0f);
}

TEST(BdProbeLine, LongLinesAreSampledAtMostAbout256Times)
{
    const VTMatrix image = boundtest::squareImage(1200, 20, 0, 0, 1199, 19);
    BdProbeLineWithNeighbour line(VTPoint_<int>(0, 10), VTPoint_<int>(1099, 10), SD_UP, 2, &image, 1);
    line.ProbeSelf();
    // 1100 pixels over 256 is 4.3, which rounds up to a step of 5 and leaves 220 samples.
    // pixelCount therefore counts samples, not pixels of the line.
    EXPECT_EQ(line.pixelStep, 5);
    EXPECT_GE(line.pixelCount, 220);
    EXPECT_LE(line.pixelCount, 256);
}

TEST(BdProbeLine, CombinedLinesCountContentOfAnyLine)
{
    // Outer rows 49 (first half ink) and 47 (second half ink) above a line at 50.
    cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
    cv::line(m, cv::Point(20, 49), cv::Point(49, 49), cv::Scalar(255));
    cv::line(m, cv::Point(50, 47), cv::Point(79, 47), cv::Scalar(255));
    // These ten pixels repeat columns that row 49 already covers. The rows hold 30 and 40 content
    // pixels, so adding the counts would give 70 where the union gives 60.
    cv::line(m, cv::Point(20, 47), cv::Point(29, 47), cv::Scalar(255));
    const VTMatrix image(m);
    BdProbeLineWithNeighbour line(VTPoint_<int>(20, 50), VTPoint_<int>(79, 50), SD_UP, 2, &image, 1);
    const int indices[2] = {line.ProbeCustomPos(1), line.ProbeCustomPos(3)};
    BdParalProbeLineInfo combined;
    line.ProbeCombineLines(indices, 2, combined);
    EXPECT_EQ(combined.contentCount, 60);
    EXPECT_EQ(combined.contentFirstHalf, 30);
    EXPECT_EQ(combined.contentSecondHalf, 30);
    EXPECT_EQ(line.ProbeLineInfo(indices[1]).contentCount, 40);
}

// Combined lines of offsets from the table and appended ones read the same
// on a line reset from another place as on a line made there afresh,
// whichever entries the earlier place had shifted.
TEST(BdProbeLine, CombinedLinesOfAResetLineMatchAFreshOne)
{
    // Sparse slanted dashes: the union of a few lines still misses pixels.
    cv::Mat m(120, 140, CV_8UC1);
    // Three of 41 values count as content, about 7 percent, so a union that took in a wrong line
    // is likely to show in the counts.
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = (x * 7 + y * 13) % 41 < 3 ? 255 : 0;
    const VTMatrix image(m);
    struct Case {
        VTPoint_<int> p1, p2;
        SearchDirection direction;
        std::vector<int> offsets;  // custom offsets, combined in this order
    };
    // The offsets mix table entries and appended ones, in no order: in the first case 1 is found
    // at index 1, while 3, 5, 7 and -5 get 10 to 13.
    const Case cases[] = {{{12, 50}, {118, 62}, SD_UP, {1, 3, 5, 7, -5}},
                          {{12, 50}, {118, 62}, SD_DOWN, {-2, 6, -7, 2}},
                          {{40, 8}, {52, 108}, SD_LEFT, {9, -1, 4}},
                          {{128, 6}, {134, 112}, SD_RIGHT, {-3, -6}}};
    BdProbeLineWithNeighbour reused(VTPoint_<int>(20, 30), VTPoint_<int>(110, 34), SD_DOWN, 2, &image, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p1.x) + "," + std::to_string(c.p1.y));
        // The earlier place combines a table line with appended ones.
        const int earlier[3] = {reused.ProbeCustomPos(2), reused.ProbeCustomPos(11), reused.ProbeCustomPos(-9)};
        BdParalProbeLineInfo ignored;
        reused.ProbeCombineLines(earlier, 3, ignored);
        reused.Reset(c.p1, c.p2, c.direction, 2, &image, 1);
        BdProbeLineWithNeighbour fresh(c.p1, c.p2, c.direction, 2, &image, 1);
        std::vector<int> a, b;
        for (int offset : c.offsets) {
            a.push_back(reused.ProbeCustomPos(offset));
            b.push_back(fresh.ProbeCustomPos(offset));
        }
        ASSERT_EQ(a, b);
        BdParalProbeLineInfo fromReused, fromFresh;
        reused.ProbeCombineLines(a.data(), static_cast<int>(a.size()), fromReused);
        fresh.ProbeCombineLines(b.data(), static_cast<int>(b.size()), fromFresh);
        EXPECT_TRUE(SameRecord(fromReused, fromFresh));
        // Only content counts on combined lines: some of the pixels.
        EXPECT_GT(fromFresh.contentCount, 0);
        // The bounds on both sides keep the comparison from passing on two empty or two full
        // unions.
        EXPECT_LT(fromFresh.contentCount, fresh.pixelCount);
        // Each combined list is its offset's line, shifted from the line.
        for (size_t k = 0; k < a.size(); ++k) {
            const PixelList& pixels = reused.GetNeighbourPixelPts(a[k]);
            const PixelList& self = reused.GetNeighbourPixelPts(8);
            ASSERT_EQ(pixels.size(), self.size());
            // outwardSign turns the outward offset into an image direction, so looking up, offset
            // 3 shifts y by -3. The pixels keep their other coordinate, unlike the recorded end
            // points of a slanted line.
            const int shift = reused.GetProbeOffset(a[k]) * reused.outwardSign;
            const bool alongY = c.direction == SD_UP || c.direction == SD_DOWN;
            for (size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], VTPoint_<int>(self[i].x + (alongY ? 0 : shift), self[i].y + (alongY ? shift : 0)));
        }
    }
}

TEST(BdProbeLine, PositionKey)
{
    // Four coordinates joined by commas, signs kept, with no closing separator.
    EXPECT_EQ(GetLinePosId(VTPoint_<int>(3, -4), VTPoint_<int>(120, 7)), "3,-4,120,7");
}

}  // namespace

// Pixels of a moved line that fall off the image are skipped: runs start at
// the first pixel inside, and the last run reaches the line's end.
TEST(BdProbeLine, LinesMovedOffTheImageCountOnlyPixelsInside)
{
    // Content in columns 10..19 of rows 0..11; the lines run 40 pixels from
    // 10 before the image's edge.
    cv::Mat m(20, 40, CV_8UC1, cv::Scalar(0));
    m(cv::Rect(10, 0, 10, 12)).setTo(255);
    const VTMatrix image(m);
    const VTPoint_<int> across[2] = {{-10, 5}, {29, 5}};
    const VTPoint_<int> down[2] = {{5, -10}, {5, 29}};
    struct Case {
        const char* name;
        const VTPoint_<int>* points;
        SearchDirection direction;
        int index;
        int segments;
        std::vector<int> runs;
        int content;
        int firstColour;
        int byThird[3];
    };
    // Row 9 starts at x = -10, so positions 0 to 9 are outside, 10 to 19 empty, 20 to 29 content
    // and 30 to 39 empty. Thirds are 13, 14 and 13 long, so the content splits into 0, 7 and 3. In
    // column 13 the last run starts at position 22 and is 18 long, ten of them below the image.
    const Case cases[] = {
        {"row 9 crosses the content", across, SD_DOWN, 6, 3, {10, 10, 10}, 10, 0, {0, 7, 3}},
        {"row 13 is below it", across, SD_DOWN, 7, 1, {30}, 0, 0, {0, 0, 0}},
        {"row -3 lies above the image", across, SD_UP, 7, 0, {}, 0, -128, {0, 0, 0}},
        {"column 13 leaves the image at row 20", down, SD_RIGHT, 7, 2, {12, 18}, 12, -1, {3, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BdProbeLineWithNeighbour line(c.points, c.direction, 2, &image, 1);
        line.ProbeLine(c.index);
        // Samples off the image still count towards the line's length, which keeps halves and
        // thirds in place.
        ASSERT_EQ(line.pixelCount, 40);
        const BdParalProbeLineInfo& info = line.ProbeLineInfo(c.index);
        EXPECT_EQ(info.segmentCount, c.segments);
        EXPECT_EQ(info.runLengths, c.runs);
        EXPECT_EQ(info.contentCount, c.content);
        EXPECT_EQ(info.firstColor, static_cast<std::int8_t>(c.firstColour));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(info.contentByThird[k], c.byThird[k]) << "third " << k;
        // The moved line's own points, where they are read, give the same.
        const PixelList& moved = line.GetNeighbourPixelPts(c.index);
        ASSERT_EQ(moved.size(), 40u);
        int inside = 0;
        for (const VTPoint_<int>& p : moved)
            inside += p.x >= 0 && p.y >= 0 && p.x < 40 && p.y < 20 && m.at<unsigned char>(p.y, p.x) == 255;
        EXPECT_EQ(inside, c.content);
    }
}

TEST(BdProbeLine, LinesAtTheImageEdgesReadWhatTheirMovedPointsShow)
{
    // Slanted stripes of uneven width, so every moved line sees its own runs.
    cv::Mat m(30, 40, CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = ((x * 7 + y * 3) / 5) % 3 == 0 ? 255 : 0;
    const VTMatrix image(m);
    struct Case {
        const char* name;
        VTPoint_<int> p1, p2;
        SearchDirection direction;
    };
    // Moved by up to 8, these lines reach the first and last row or column
    // exactly, or one past them.
    const Case cases[] = {
        {"rows 0 to 29 at the farthest moves", {0, 8}, {39, 21}, SD_DOWN},
        {"one row past the bottom", {0, 9}, {39, 22}, SD_UP},
        {"columns 0 to 39 at the farthest moves", {8, 0}, {31, 29}, SD_RIGHT},
        {"one column past the right", {9, 0}, {32, 29}, SD_LEFT},
        {"corner to corner", {0, 0}, {39, 29}, SD_DOWN},
    };
    for (const Case& c : cases) {
        BdProbeLineWithNeighbour line(c.p1, c.p2, c.direction, 2, &image, 1);
        for (int index = 0; index < line.GetProbeOffsetCount(); ++index) {
            SCOPED_TRACE(std::string(c.name) + ", offset " + std::to_string(line.GetProbeOffset(index)));
            line.ProbeLine(index);
            const BdParalProbeLineInfo& info = line.ProbeLineInfo(index);
            const PixelList& moved = line.GetNeighbourPixelPts(index);
            const int n = static_cast<int>(moved.size());
            int content = 0, firstHalf = 0, lastHalf = 0, firstThird = 0, lastThird = 0, first = -1;
            int previous = -1, runStart = -1;
            std::vector<int> runs;
            // The reference walk. Positions off the image are skipped without ending a run, so run
            // lengths are differences of positions along the line, not counts of pixels read.
            for (int i = 0; i < n; ++i) {
                const VTPoint_<int>& p = moved[static_cast<size_t>(i)];
                if (p.x < 0 || p.y < 0 || p.x >= m.cols || p.y >= m.rows)
                    continue;
                const int v = m.at<unsigned char>(p.y, p.x);
                if (first < 0)
                    first = v;
                if (previous >= 0 && v != previous) {
                    runs.push_back(i - runStart);
                    runStart = i;
                }
                if (runStart < 0)
                    runStart = i;
                previous = v;
                if (v == 255) {
                    ++content;
                    // For an odd count the halves share the middle sample: with n = 31, positions
                    // 0 to 15 and 15 to 30. The thirds do not overlap; n / 3 = 10 at each end
                    // leaves 11 between.
                    firstHalf += i < (n + 1) / 2;
                    lastHalf += i >= n - (n + 1) / 2;
                    firstThird += i < n / 3;
                    lastThird += i >= n - n / 3;
                }
            }
            // The last run is closed at n, past the image edge if the line leaves it; a line with
            // no sample inside has no run to close.
            if (runStart >= 0)
                runs.push_back(n - runStart);
            EXPECT_EQ(info.runLengths, runs);
            EXPECT_EQ(info.segmentCount, static_cast<int>(runs.size()));
            EXPECT_EQ(info.contentCount, content);
            EXPECT_EQ(info.contentFirstHalf, firstHalf);
            EXPECT_EQ(info.contentSecondHalf, lastHalf);
            EXPECT_EQ(info.contentByThird[0], firstThird);
            EXPECT_EQ(info.contentByThird[2], lastThird);
            EXPECT_EQ(info.firstColor, first < 0 ? -128 : static_cast<std::int8_t>(first));
            // An empty list would divide by zero here; the mean of a line without runs is checked
            // in the off-image test.
            if (!runs.empty()) {
                const double total = std::accumulate(runs.begin(), runs.end(), 0);
                EXPECT_FLOAT_EQ(info.meanRunLength, static_cast<float>(total / static_cast<double>(runs.size())));
            }
        }
    }
}

// Lines sharing a cache read the same as lines measured afresh, also where
// a moved line's probes are the earlier line's probes, and a line of another
// image is never answered from the first image's measurements.
TEST(BdProbeLine, SharedMeasuresEqualFreshOnes)
{
    cv::Mat m(120, 140, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = ((x * 7 + y * 13) % 23 < 9 || (x / 5 + y / 3) % 4 == 0) ? 255 : 0;
    const VTMatrix image(m);
    const VTMatrix blank = boundtest::squareImage(140, 120, 0, 0, -1, -1);
    struct Case {
        VTPoint_<int> p1, p2;
        SearchDirection direction;
    };
    const Case cases[] = {{{10, 40}, {120, 55}, SD_UP},
                          {{10, 40}, {120, 55}, SD_DOWN},
                          {{30, 5}, {45, 110}, SD_LEFT},
                          {{2, 3}, {137, 8}, SD_UP},
                          {{130, 10}, {136, 115}, SD_RIGHT}};
    auto same = [](const BdParalProbeLineInfo& a, const BdParalProbeLineInfo& b) {
        return a.line[1] == b.line[1] && a.contentCount == b.contentCount && a.segmentCount == b.segmentCount &&
               a.changesFirstHalf == b.changesFirstHalf && a.changesSecondHalf == b.changesSecondHalf &&
               a.contentByThird[1] == b.contentByThird[1] && a.ratioSecondHalf == b.ratioSecondHalf &&
               a.meanRunLength == b.meanRunLength && a.runLengths == b.runLengths && a.firstColor == b.firstColor;
    };
    // Shared by all cases and moves. Looking up, the line moved down by one has its offset 1 where
    // the line before had offset 0, so part of its probes can be answered from here.
    ProbeLineMeasureCache cache;
    for (const Case& c : cases) {
        const bool vertical = c.direction == SD_LEFT || c.direction == SD_RIGHT;
        for (int move = 0; move < 4; ++move) {
            const VTPoint_<int> d(vertical ? move : 0, vertical ? 0 : move);
            const VTPoint_<int> p1(c.p1.x + d.x, c.p1.y + d.y), p2(c.p2.x + d.x, c.p2.y + d.y);
            BdProbeLineWithNeighbour fresh(p1, p2, c.direction, 2, &image, 1);
            BdProbeLineWithNeighbour shared(p1, p2, c.direction, 2, &image, 1);
            shared.ShareMeasures(&cache);
            // neighbourIndex repeats 5 where the neighbour at 2 fits; a repeated index is measured
            // once.
            const int indices[] = {0, 1, 2, 5, 8, shared.neighbourIndex};
            fresh.ProbeLines(indices, 6);
            shared.ProbeLines(indices, 6);
            // Lines answered by the cache count as probed, so the totals do not reveal a hit.
            EXPECT_EQ(shared.probeCount, fresh.probeCount);
            EXPECT_EQ(shared.probedPixelTotal, fresh.probedPixelTotal);
            for (const int k : indices)
                EXPECT_TRUE(same(shared.ProbeLineInfo(k), fresh.ProbeLineInfo(k))) << k << " moved " << move;
            // A twin finds every probe line in the cache: its counts, step
            // and pixels are still the line's own.
            BdProbeLineWithNeighbour twin(p1, p2, c.direction, 2, &image, 1);
            twin.ShareMeasures(&cache);
            twin.ProbeLines(indices, 6);
            EXPECT_EQ(twin.pixelCount, fresh.pixelCount);
            EXPECT_EQ(twin.halfLength, fresh.halfLength);
            EXPECT_EQ(twin.lastThirdLength, fresh.lastThirdLength);
            EXPECT_EQ(twin.pixelStep, fresh.pixelStep);
            EXPECT_EQ(twin.probedPixelTotal, fresh.probedPixelTotal);
            for (const int k : indices) {
                EXPECT_TRUE(same(twin.ProbeLineInfo(k), fresh.ProbeLineInfo(k))) << k << " moved " << move;
                EXPECT_EQ(twin.GetNeighbourPixelPts(k), fresh.GetNeighbourPixelPts(k)) << k << " moved " << move;
            }
            // A copy measures on its own.
            BdProbeLineWithNeighbour copy(shared);
            // The copy is pointed at the blank image; a count of 0 shows that nothing of the first
            // image is reused.
            copy.Reset(p1, p2, c.direction, 2, &blank, 1);
            copy.ProbeLine(0);
            EXPECT_EQ(copy.ProbeLineInfo(0).contentCount, 0);
        }
        // Same coordinates, blank image: a cache that looked at the line alone would return
        // content here.
        BdProbeLineWithNeighbour other(c.p1, c.p2, c.direction, 2, &blank, 1);
        other.ShareMeasures(&cache);
        other.ProbeNeighbour3Lines();
        EXPECT_EQ(other.ProbeLineInfo(0).contentCount, 0);
        EXPECT_EQ(other.ProbeLineInfo(1).contentCount, 0);
    }
}

// A cache made after another of the thread is gone finds none of the gone
// one's lines, also of the same image, and keeps its own.
TEST(BdProbeLine, LaterMeasureCacheStartsEmpty)
{
    const VTMatrix image = boundtest::squareImage(60, 50, 0, 0, -1, -1);
    BdParalProbeLineInfo measured;
    measured.contentCount = 7;
    measured.runLengths = {3, 4};
    const ProbeLineMeasureCache::Key keys[] = {{{1, 2}, {40, 2}, 1}, {{1, 9}, {40, 9}, 2}};
    BdParalProbeLineInfo out;
    {
        ProbeLineMeasureCache gone;
        // Many entries, so that storage handed on from this cache uncleaned would be likely to
        // show a leftover.
        for (int i = 0; i < 200; ++i)
            gone.Store(&image, {{i, 0}, {i, 30}, 1}, measured);
        gone.Store(&image, keys[0], measured);
        // Shows that the key can be found at all, so its absence from the later cache means
        // something.
        ASSERT_TRUE(gone.Find(&image, keys[0], out));
    }
    ProbeLineMeasureCache later;
    EXPECT_FALSE(later.Find(&image, keys[0], out));
    // A count other than the 7 stored in the first cache, so the value found later tells which
    // store it came from.
    measured.contentCount = 9;
    later.Store(&image, keys[1], measured);
    // The cache now has an entry, and the missing key must still miss instead of matching it.
    EXPECT_FALSE(later.Find(&image, keys[0], out));
    ASSERT_TRUE(later.Find(&image, keys[1], out));
    EXPECT_EQ(out.contentCount, 9);
    EXPECT_EQ(out.runLengths, (std::vector<int>{3, 4}));
}

// A store takes the slot its key's miss found only while that slot is still
// the key's: stores of other keys after the miss, a growing table and a
// store without a miss before it all leave every line found with its own
// counts.
TEST(BdProbeLine, StoresAfterMissesFindTheirOwnLines)
{
    const VTMatrix image = boundtest::squareImage(60, 50, 0, 0, -1, -1);
    // Same size and content as image, so only the object itself tells the two apart.
    const VTMatrix other = boundtest::squareImage(60, 50, 0, 0, -1, -1);
    // Start points (i % 37, i / 37) differ for every i, so no two lines share a key: 38 starts at
    // (1, 1).
    const auto keyOf = [](int i) {
        return ProbeLineMeasureCache::Key{{i % 37, i / 37}, {i % 37 + 40, i / 37 + i % 5}, 1 + i % 3};
    };
    // Count and run list both carry i, so a record from a wrong slot is recognised by either.
    const auto measuredAs = [](int i) {
        BdParalProbeLineInfo measured;
        measured.contentCount = i;
        measured.runLengths.assign(static_cast<size_t>(1 + i % 4), i);
        return measured;
    };
    ProbeLineMeasureCache cache;
    BdParalProbeLineInfo out;
    // Past the first table's half, so that a miss is followed by a growth.
    const int count = 1500;
    for (int i = 0; i < count; ++i) {
        // Rounds of four: 0 and 1 store their own keys, 1 also stores the key of 2 ahead of time,
        // and 3 stores after a miss on the other image, so all 1500 keys end up in the cache.
        switch (i % 4) {
        case 0:  // miss, then store
            EXPECT_FALSE(cache.Find(&image, keyOf(i), out)) << i;
            cache.Store(&image, keyOf(i), measuredAs(i));
            break;
        case 1:  // miss, another key stored, then the missed one
            EXPECT_FALSE(cache.Find(&image, keyOf(i), out)) << i;
            // This store may take the very slot the miss for i found, so the next one has to look
            // for its place again.
            cache.Store(&image, keyOf(i + 1), measuredAs(i + 1));
            cache.Store(&image, keyOf(i), measuredAs(i));
            break;
        case 2:  // stored just before, found
            ASSERT_TRUE(cache.Find(&image, keyOf(i), out)) << i;
            EXPECT_EQ(out.contentCount, i);
            break;
        default:  // a miss on another image, then a store on this one
            EXPECT_FALSE(cache.Find(&other, keyOf(i), out)) << i;
            cache.Store(&image, keyOf(i), measuredAs(i));
            break;
        }
    }
    // A second pass after all growth: an entry lost or overwritten by a later store shows only
    // now.
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(cache.Find(&image, keyOf(i), out)) << i;
        EXPECT_EQ(out.contentCount, i);
        EXPECT_EQ(out.runLengths, measuredAs(i).runLengths) << i;
    }
    // A store of the missed key once the table was started afresh.
    EXPECT_FALSE(cache.Find(&image, keyOf(count), out));
    // The miss above found its slot in the table before clearing; the store that follows must not
    // rely on it.
    cache.Clear();
    cache.Store(&image, keyOf(count), measuredAs(count));
    ASSERT_TRUE(cache.Find(&image, keyOf(count), out));
    EXPECT_EQ(out.contentCount, count);
    // An early key is gone, so the clearing emptied the table rather than only resetting the
    // remembered slot.
    EXPECT_FALSE(cache.Find(&image, keyOf(0), out));
}

// Requests one at a time, in another order, repeated or through the
// neighbour lines measure every line once and the same as one request for
// all of them, appended offsets included.
TEST(BdProbeLine, RequestsInAnyOrderMeasureTheSame)
{
    const VTMatrix image = MixedRunsImage(90, 110, 17);
    struct Case {
        VTPoint_<int> p1, p2;
        SearchDirection direction;
        int neighbour;
    };
    const Case cases[] = {{{10, 30}, {100, 42}, SD_UP, 2},
                          {{25, 5}, {31, 85}, SD_RIGHT, 3},
                          {{3, 84}, {106, 80}, SD_DOWN, 5},
                          {{104, 8}, {98, 70}, SD_LEFT, 1}};
    auto same = [](const BdParalProbeLineInfo& a, const BdParalProbeLineInfo& b) {
        return std::equal(a.line, a.line + 4, b.line) && a.contentCount == b.contentCount &&
               a.contentFirstHalf == b.contentFirstHalf && a.contentSecondHalf == b.contentSecondHalf &&
               std::equal(a.contentByThird, a.contentByThird + 3, b.contentByThird) &&
               a.changesFirstHalf == b.changesFirstHalf && a.changesSecondHalf == b.changesSecondHalf &&
               a.segmentCount == b.segmentCount && a.runLengths == b.runLengths && a.firstColor == b.firstColor;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p1.x) + "," + std::to_string(c.p1.y));
        // Three equal lines asked in three ways: all at once, one by one backwards, and neighbours
        // first.
        BdProbeLineWithNeighbour all(c.p1, c.p2, c.direction, c.neighbour, &image, 1);
        BdProbeLineWithNeighbour single(c.p1, c.p2, c.direction, c.neighbour, &image, 1);
        BdProbeLineWithNeighbour marked(c.p1, c.p2, c.direction, c.neighbour, &image, 1);
        // Appended before the index list is made, so the list covers 10 and 11 too. Neighbour 3 is
        // the outward 3 in entry 9 and does not serve -3.
        const int custom[2] = {all.ProbeCustomPos(-3), all.ProbeCustomPos(6)};
        std::vector<int> indices(static_cast<size_t>(all.GetProbeOffsetCount()));
        std::iota(indices.begin(), indices.end(), 0);
        all.ProbeLines(indices.data(), static_cast<int>(indices.size()));
        EXPECT_EQ(single.ProbeCustomPos(-3), custom[0]);
        EXPECT_EQ(single.ProbeCustomPos(6), custom[1]);
        // Backwards and twice each: the second request must neither measure again nor raise the
        // count.
        for (auto k = indices.rbegin(); k != indices.rend(); ++k) {
            single.ProbeLine(*k);
            single.ProbeLine(*k);
        }
        marked.ProbeNeighbour3Lines();
        EXPECT_EQ(marked.ProbeCustomPos(-3), custom[0]);
        EXPECT_EQ(marked.ProbeCustomPos(6), custom[1]);
        marked.ProbeLines(indices.data(), static_cast<int>(indices.size()));
        // Everything is measured by now, so this adds nothing.
        marked.ProbeNeighbourLines();
        // Each entry is measured once.
        for (const BdProbeLineWithNeighbour* line : {&all, &single, &marked}) {
            EXPECT_EQ(line->GetProbeOffsetCount(), all.GetProbeOffsetCount());
            // Twelve entries, each counted for itself: where the neighbour is found in the table,
            // entry 9 keeps offset 0 and is measured besides entry 8, which reads the same line.
            EXPECT_EQ(line->probeCount, all.GetProbeOffsetCount());
            EXPECT_EQ(line->probedPixelTotal, all.probeCount * all.pixelCount);
            EXPECT_EQ(line->pixelCount, all.pixelCount);
            EXPECT_EQ(line->lastThirdLength, all.lastThirdLength);
        }
        for (const int k : indices) {
            EXPECT_TRUE(all.AlreadyProbe(k)) << k;
            EXPECT_TRUE(same(single.ProbeLineInfo(k), all.ProbeLineInfo(k))) << k;
            EXPECT_TRUE(same(marked.ProbeLineInfo(k), all.ProbeLineInfo(k))) << k;
        }
    }
}
