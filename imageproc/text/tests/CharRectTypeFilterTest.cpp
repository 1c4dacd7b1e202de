/*
 * Exercises the classifier that sorts character boxes into tall, short, descender and
 * tall-descender by their height and by the guide lines they touch. Small helpers build boxes by
 * hand, or render real letters and measure them, and wrap them in records that point back to the
 * boxes. The tests first take the single steps (reference heights, relative levels, curve fitting,
 * guide line lookup) with numbers that can be checked on paper. Later ones run the whole chain, in
 * which typed boxes give the guide lines and the guide lines then type further boxes. Records and
 * words hold raw pointers, so the vectors behind them must be complete before anything points into
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTCharRectTypeFilter.h"
#include "testsupport/TempDir.h"

using namespace veltrosan;

namespace {

// Boxes of the dark glyphs of a label rendered by ImageMagick, left to right.
std::vector<VTRect_<int>> RenderedGlyphBoxes(const std::string& font, int points, const std::string& text)
{
    // The rendered image lives in this directory, so the object has to stay in scope until imread
    // has run.
    testsupport::TempDir dir("glyphs");
    const std::string out = dir.path() + "/label.png";
    // The 50% threshold turns the antialiased glyph edges into pure black or white, so the box
    // edges do not depend on grey fringe pixels.
    const std::string cmd = "convert -background white -fill black -font " + font + " -pointsize " +
                            std::to_string(points) + " label:'" + text + "' -threshold 50% '" + out +
                            "' >/dev/null 2>&1";
    std::vector<VTRect_<int>> boxes;
    // A missing tool or font ends in an empty list, not an error; callers assert the box count
    // before they index into it.
    if (std::system(cmd.c_str()) != 0)
        return boxes;
    cv::Mat gray = cv::imread(out, cv::IMREAD_GRAYSCALE), bin, labels, stats, centroids;
    if (gray.empty())
        return boxes;
    // Connected components treat non-zero pixels as foreground, so the dark glyphs have to become
    // 255 and the white paper 0.
    cv::threshold(gray, bin, 128, 255, cv::THRESH_BINARY_INV);
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8);
    // Label 0 is the background, hence the start at 1. A letter made of separate parts would yield
    // several boxes, so test texts should use one-piece letters such as those in "Hxgpb".
    for (int i = 1; i < n; ++i)
        boxes.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // Component labels do not follow reading order, while the expected types are listed from left
    // to right.
    std::sort(boxes.begin(), boxes.end(), [](const VTRect_<int>& a, const VTRect_<int>& b) { return a.x < b.x; });
    return boxes;
}

// A row of boxes of one width and blank from (top, height) pairs.
std::vector<VTRect_<int>> Row(const std::vector<std::pair<int, int>>& topHeights, int width = 12, int step = 16)
{
    std::vector<VTRect_<int>> rects;
    // With the defaults, box 0 covers columns 0 to 11 and box 1 starts at 16, which leaves four
    // blank columns between neighbours.
    for (size_t i = 0; i < topHeights.size(); ++i)
        rects.emplace_back(static_cast<int>(i) * step, topHeights[i].first, width, topHeights[i].second);
    return rects;
}

// The record keeps the address of the rectangle, so the rectangle must outlive it and its vector
// must not reallocate afterwards.
VTCharRectInfoStruct Record(VTRect_<int>& rect, int level, VTCharRectType type = CRT_UNDECIDED)
{
    VTCharRectInfoStruct info;
    info.rect = &rect;
    info.relativeType = level;
    info.type = type;
    // The end points are derived from the rectangle, so this has to come after info.rect is set.
    SetRectInfoTopBottomPoint(&info);
    return info;
}

// A degree 1 fit through three points of equal y gives a horizontal line, which makes distances to
// it easy to work out.
VTRef<VT_PolynomialCurve> Flat(int y)
{
    return MakeRef<VT_PolynomialCurve>(std::vector<VTPoint_<int>>{{0, y}, {100, y}, {200, y}}, 1);
}

TEST(CharRectTypeFilter, RecordsOfBothModes)
{
    std::vector<VTRect_<int>> rects = {{10, 20, 5, 8}};
    VTCharRectTypeFilter word(rects);
    ASSERT_EQ(word.GetCharRectInfos().size(), 1u);
    const VTCharRectInfoStruct& info = word.GetCharRectInfos()[0];
    // The x of the end points is the box centre in integer division: 10 + 5 / 2 = 12.
    EXPECT_EQ(info.topPoint, VTPoint_<int>(12, 20));
    // The bottom is the last row inside the box, 20 + 8 - 1 = 27, not the row after it.
    EXPECT_EQ(info.bottomPoint.y, 27);
    EXPECT_EQ(info.type, CRT_UNDECIDED);
    // INT_MIN stands for "no level yet"; 0 cannot serve, because it is a real level.
    EXPECT_EQ(info.relativeType, INT_MIN);
    // The filter refers to the caller's own rectangles here, so the vector has to stay alive and
    // unmoved while the filter is in use.
    EXPECT_EQ(info.rect, &rects[0]);

    // The second line has no boxes at all, yet it still gets a line record with the same starting
    // values as the first.
    VTCharRectTypeFilter lines(std::vector<VTRect_<int>>{{0, 0, 5, 9}, {8, 0, 5, 9}}, {{0, 1}, {}});
    for (const RectInfo& r : lines.GetRectInfos()) {
        EXPECT_EQ(r.type, CRT_UNDECIDED);
        EXPECT_EQ(r.topLine, -1);
        EXPECT_EQ(r.bottomLine, -1);
        EXPECT_EQ(r.failCount, 0);
    }
    ASSERT_EQ(lines.GetLineInfos().size(), 2u);
    EXPECT_EQ(lines.GetLineInfos()[0].rectIds, (std::vector<int>{0, 1}));
    for (const LineInfo& l : lines.GetLineInfos())
        for (int v : {l.shortHeight, l.tallHeight, l.refHeight, l.medianWidth, l.upperQuartileWidth, l.rectGap})
            EXPECT_EQ(v, -3952);

    LineInfo line;
    line.shortHeight = 20;
    line.tallHeight = 28;
    // Both bounds are exclusive: 0.85 x 20 = 17 below and 28 / 0.85 = 32.9 above, so 18 is the
    // smallest whole height that fits.
    EXPECT_EQ(line.getFontSize(18), 0);
    EXPECT_EQ(line.getFontSize(33), -1);  // not below 28 / 0.85
    EXPECT_EQ(line.getFontSize(17), -1);  // 0.85 x 20 is excluded
}

TEST(CharRectTypeFilter, EmptyOrMismatchedInputChangesNothing)
{
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter empty(none);
    std::vector<VTCharRectType> types;
    // A non-null marker in all four slots shows up both a cleared and a replaced curve.
    VTRef<VT_PolynomialCurve> marker = Flat(5);
    VTRef<VT_PolynomialCurve> curves[4] = {marker, marker, marker, marker};
    empty.ConfirmCharRectType(types, curves, 2, 1, 0.6f);
    empty.FitCharRectEdgeLines(types, curves, 0.6f);
    empty.CorrectCharRectTypes(types, types, curves, 1, 0.6f);
    for (auto& c : curves)
        EXPECT_EQ(c, marker);

    std::vector<VTRect_<int>> rects = Row({{0, 20}, {0, 20}, {0, 20}});
    VTCharRectTypeFilter filter(rects);
    // Two types for three boxes: the call has to leave types, curves and records alone instead of
    // working on the part that matches.
    std::vector<VTCharRectType> shorter(2, CRT_TALL);
    filter.ConfirmCharRectType(shorter, curves, 2, 1, 0.6f);
    EXPECT_EQ(shorter, std::vector<VTCharRectType>(2, CRT_TALL));
    for (auto& c : curves)
        EXPECT_EQ(c, marker);
    EXPECT_EQ(filter.GetCharRectInfos()[0].type, CRT_UNDECIDED);
}

TEST(CharRectTypeFilter, ReferenceHeights)
{
    // Smoothed peaks at 20 (five boxes) and 28 (four boxes): 20 / 28 = 0.714.
    // Smoothed peaks at 20 (six boxes) and 28 (five boxes and a taller one).
    std::vector<std::pair<int, int>> heights;
    for (int h : {19, 20, 20, 20, 20, 21, 27, 28, 28, 28, 29, 31})
        heights.push_back({0, h});
    std::vector<VTRect_<int>> rects = Row(heights);
    VTCharRectTypeFilter defaults(rects);
    // The call succeeds although no short and tall pair was accepted. The larger class, six boxes
    // around 20, still supplies the peak height, while the short and tall heights stay at -1.
    EXPECT_TRUE(defaults.GetReferCharRectHeight(2));
    EXPECT_EQ(defaults.GetPeakHeight(), 20);
    EXPECT_EQ(defaults.GetShortHeight(), -1);
    EXPECT_EQ(defaults.GetTallHeight(), -1);

    VTCharRectTypeFilter wide(rects);
    // The ratio of the two peaks, 0.714, lies inside 0.35 to 0.76, so the same boxes now split
    // into a short and a tall class.
    wide.SetShortTallRateThresh(0.35f, 0.76f);
    EXPECT_TRUE(wide.GetReferCharRectHeight(2));  // the short class is the larger
    EXPECT_EQ(wide.GetShortHeight(), 20);
    EXPECT_EQ(wide.GetTallHeight(), 28);

    // One short box: the gap tolerance falls back to 0.3 of its height.
    std::vector<VTRect_<int>> one = {{0, 0, 10, 20}};
    VTCharRectTypeFilter single(one);
    // With a single box there is no second class to compare with, so its given type decides that
    // 20 is a short height.
    single.GetCharRectInfos()[0].type = CRT_SHORT;
    single.GetReferCharRectHeight(2);
    EXPECT_EQ(single.GetShortHeight(), 20);
    EXPECT_EQ(single.StatisticGapDelta(), 6);

    std::vector<VTRect_<int>> tiny = Row({{0, 3}, {1, 3}});
    VTCharRectTypeFilter small(tiny);
    small.GetReferCharRectHeight(2);
    // 0.3 of a height of 3 is less than one pixel; the tolerance must still not drop below 2.
    EXPECT_GE(small.StatisticGapDelta(), 2);
}

TEST(CharRectTypeFilter, CheckTypeByRectHeight)
{
    std::vector<VTRect_<int>> rects = Row({{0, 30}, {0, 30}, {0, 30}, {0, 40}, {10, 20}, {10, 20}});
    std::vector<VTCharRectType> types = {CRT_TALL, CRT_TALL, CRT_TALL, CRT_TALL, CRT_SHORT, CRT_SHORT};
    // The box of height 40 does not fit the tall class, whose other members are all 30 high, and
    // loses its type. The short class of two equal boxes is kept.
    VTCharRectTypeFilter::CheckTypeByRectHeight(rects, types);
    EXPECT_EQ(types, (std::vector<VTCharRectType>{CRT_TALL, CRT_TALL, CRT_TALL, CRT_UNDECIDED, CRT_SHORT,
                                                  CRT_SHORT}));

    // Compared with a second list: "tall" boxes shorter than the reference's tall class go.
    std::vector<VTCharRectType> given = {CRT_SHORT, CRT_SHORT, CRT_SHORT, CRT_TALL, CRT_TALL, CRT_TALL};
    std::vector<VTCharRectType> ref = {CRT_TALL, CRT_TALL, CRT_TALL, CRT_TALL, CRT_SHORT, CRT_SHORT};
    VTCharRectTypeFilter::CheckTypeByRectHeight(rects, given, ref);
    EXPECT_EQ(given, std::vector<VTCharRectType>(6, CRT_UNDECIDED));  // both classes swapped
    std::vector<VTCharRectType> agreeing = ref;
    // Box 5 is 20 high, far below the reference's tall class of 30. Box 3 goes as well, for its
    // height of 40, as in the first call.
    agreeing[5] = CRT_TALL;  // the one wrong member goes
    VTCharRectTypeFilter::CheckTypeByRectHeight(rects, agreeing, ref);
    EXPECT_EQ(agreeing, (std::vector<VTCharRectType>{CRT_TALL, CRT_TALL, CRT_TALL, CRT_UNDECIDED, CRT_SHORT,
                                                     CRT_UNDECIDED}));
    // Lists of different lengths cannot be matched box by box, so the types stay as given.
    std::vector<VTCharRectType> wrongLength(2, CRT_TALL);
    VTCharRectTypeFilter::CheckTypeByRectHeight(rects, wrongLength, ref);
    EXPECT_EQ(wrongLength, std::vector<VTCharRectType>(2, CRT_TALL));
}

TEST(CharRectTypeFilter, LineReferences)
{
    // Each pair adds four boxes per count, with heights h - 1, h, h and h + 1, so that every class
    // has a clear centre at h. For {20, 2} that is eight boxes around 20.
    auto refH = [](const std::vector<std::pair<int, int>>& heightCounts) {
        std::vector<VTRect_<int>> rects;
        for (auto hc : heightCounts)
            for (int k = 0; k < hc.second; ++k)
                for (int d : {-1, 0, 0, 1})
                    rects.emplace_back(static_cast<int>(rects.size()) * 20, 0, 10, hc.first + d);
        rects.emplace_back(static_cast<int>(rects.size()) * 20, 0, 10, 60);  // a lone tall box is no class
        std::vector<int> ids;
        for (size_t i = 0; i < rects.size(); ++i)
            ids.push_back(static_cast<int>(i));
        VTCharRectTypeFilter f(rects, {ids});
        // GetRefH fills three values in this order: short height, tall height, and the reference
        // height of the line.
        std::vector<int> out(3);
        f.GetRefH(ids, out.data());
        return out;
    };
    EXPECT_EQ(refH({{20, 2}, {40, 1}}), (std::vector<int>{-1, -1, -1}));  // ratio exactly 2.0
    // 30 / 20 = 1.5 is an acceptable ratio, so both classes are reported. The reference is 20
    // because that class has eight boxes against four.
    EXPECT_EQ(refH({{20, 2}, {30, 1}}), (std::vector<int>{20, 30, 20}));
    // One class alone cannot be called short or tall, so only the reference height is set.
    EXPECT_EQ(refH({{25, 1}}), (std::vector<int>{-1, -1, 25}));

    // Touching boxes have gap 1; a spread of gaps gives the middle of the normal ones.
    VTCharRectTypeFilter touching(std::vector<VTRect_<int>>{{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}},
                                  {{0, 1, 2}});
    // The gap is the next left edge minus the last column of the box before: 10 - 9 = 1.
    EXPECT_EQ(touching.GetRectGap({0, 1, 2}), 1);
    std::vector<VTRect_<int>> spaced;
    int x = 0;
    for (int gap : {4, 5, 5, 6, 40}) {
        spaced.emplace_back(x, 0, 10, 10);
        // The 1 is taken off because gaps count from the last column inside a box. Box 0 ends at
        // column 9, so a gap of 4 puts the next one at 13.
        x += 10 + gap - 1;
    }
    spaced.emplace_back(x, 0, 10, 10);
    VTCharRectTypeFilter gaps(spaced, {{0, 1, 2, 3, 4, 5}});
    // The gap of 40 is left out as an outlier; the others, 4, 5, 5 and 6, have 5 in the middle.
    EXPECT_EQ(gaps.GetRectGap({0, 1, 2, 3, 4, 5}), 5);
    int widths[2];
    gaps.GetRefW({0, 1, 2}, widths);
    EXPECT_EQ(widths[0], 10);

    // Short and tall heights of a line from its typed boxes of the line's font.
    VTCharRectTypeFilter typed(std::vector<VTRect_<int>>{{0, 0, 20, 30}, {30, 0, 22, 29}, {60, 0, 24, 31}}, {{0, 1, 2}});
    // A box finds its font through its segment, so the segment has to exist and the boxes must
    // carry its index before any height can be measured.
    typed.GetSegInfos().emplace_back(std::vector<int>{0, 1, 2}, 0, 0.0f, 0);
    for (RectInfo& r : typed.GetRectInfos()) {
        r.type = CRT_TALL;
        r.segId = 0;
    }
    int shortH = 0, tallH = 0;
    EXPECT_TRUE(typed.GetLineRectH(0, shortH, tallH));
    EXPECT_EQ(tallH, 30);
    // No box is typed short, so the short height is derived from the tall one: 30 x 0.6789 =
    // 20.37, cut to 20.
    EXPECT_EQ(shortH, 20);  // 30 x 0.6789
    EXPECT_FLOAT_EQ(typed.GetLineRectW(0), 23.0f);  // the middle third: 22 and 24
    int medians[2], medianW = 0;
    typed.GetMedianRectHW(medians, medianW);
    // Slot 0 is for short boxes and slot 1 for tall ones; a class without members yields 0.
    EXPECT_EQ(medians[0], 0);
    EXPECT_EQ(medians[1], 30);
    EXPECT_EQ(medianW, 22);
    // Only the font of the segment changes, while the boxes and their types stay the same. This
    // shows that boxes of a foreign font do not count towards the line.
    typed.GetSegInfos()[0].fontSize = 1;  // another font: nothing to measure
    EXPECT_FALSE(typed.GetLineRectH(0, shortH, tallH));

    // Short boxes are marked; a line borrows its short height from a line of the same font.
    VTCharRectTypeFilter two(std::vector<VTRect_<int>>{{0, 0, 10, 20}, {20, 0, 10, 28}, {40, 0, 10, 20},
                                                       {0, 50, 10, 28}, {20, 50, 10, 28}},
                             {{0, 1, 2}, {3, 4}});
    // Only boxes close to the given height of 20 are marked short; the box of height 28 between
    // them stays undecided.
    two.InitShort({0, 1, 2}, 20);
    EXPECT_EQ(two.GetRectInfos()[0].type, CRT_SHORT);
    EXPECT_EQ(two.GetRectInfos()[0].topLine, 2);
    EXPECT_EQ(two.GetRectInfos()[1].type, CRT_UNDECIDED);
    LineInfo& first = two.GetLineInfos()[0];
    first.shortHeight = 20;
    first.tallHeight = 28;
    two.GetLineInfos()[1].refHeight = 28;
    EXPECT_TRUE(two.VerifyRefH(20, 28, 1));
    two.FindShortHByRef(1, {0, 1});
    EXPECT_EQ(two.GetLineInfos()[1].shortHeight, 20);
    EXPECT_EQ(two.GetLineInfos()[1].tallHeight, 28);
}

TEST(CharRectTypeFilter, RelativeTypeOfAPair)
{
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    // Levels follow the line grid: 0 reaches from the top line to the base line, 1 from the mean
    // line to the base line, 2 from the mean line to the descender line. A tall box of rows 0 to
    // 29 next to one of rows 10 to 39 therefore goes from 0 to 2.
    struct Case {
        VTRect_<int> a, b;
        int level;
        VTCharRectType aType;
        int expected;
    } cases[] = {
        {{0, 0, 10, 30}, {12, 10, 10, 30}, 0, CRT_UNDECIDED, 2},   // same height a line lower
        {{0, 10, 10, 30}, {12, 0, 10, 30}, 2, CRT_UNDECIDED, 0},   // and back up
        {{0, 0, 10, 30}, {12, 1, 10, 30}, 1, CRT_UNDECIDED, 1},    // aligned
        {{0, 0, 10, 30}, {12, 10, 10, 20}, 0, CRT_UNDECIDED, 1},   // bottoms aligned, shorter
        {{0, 10, 10, 20}, {12, 10, 10, 30}, 1, CRT_UNDECIDED, 2},  // tops aligned, longer
        {{0, 0, 10, 40}, {12, 0, 10, 30}, 3, CRT_TALL_DESCENDER, INT_MIN},
        {{0, 0, 10, 30}, {12, 0, 10, 30}, INT_MIN, CRT_UNDECIDED, INT_MIN},
    };
    for (Case& c : cases) {
        // The loop variable is a non-const reference because the records point at the case's own
        // rectangles.
        VTCharRectInfoStruct a = Record(c.a, c.level, c.aType), b = Record(c.b, INT_MIN);
        // Edges up to 3 pixels apart count as aligned, and a real step needs at least 5. A
        // tall-descender box, or one without a level, gives no hint and returns INT_MIN.
        EXPECT_EQ(f.CalcRelativeCharType(a, b, 3, 5), c.expected) << c.b.y << " " << c.b.height;
        // The level is only returned; the caller decides whether to store it.
        EXPECT_EQ(b.relativeType, INT_MIN);
    }
    // The absolute form from a candidate type.
    struct Abs {
        VTRect_<int> a, b;
        int aType, expected;
    } absCases[] = {
        {{0, 0, 10, 30}, {12, 10, 10, 20}, CRT_TALL, CRT_SHORT},
        {{0, 10, 10, 20}, {12, 0, 10, 30}, CRT_SHORT, CRT_TALL},
        {{0, 10, 10, 20}, {12, 10, 10, 30}, CRT_SHORT, CRT_DESCENDER},
        {{0, 10, 10, 30}, {12, 10, 10, 20}, CRT_DESCENDER, CRT_SHORT},
        {{0, 0, 10, 30}, {12, 0, 10, 40}, CRT_TALL, CRT_TALL_DESCENDER},
        {{0, 0, 10, 30}, {12, 10, 10, 20}, CRT_SHORT, INT_MIN},
        {{0, 0, 10, 30}, {12, 2, 10, 30}, CRT_TALL, CRT_TALL},
        {{0, 0, 10, 30}, {12, 4, 10, 30}, CRT_TALL, INT_MIN},  // shifted by less than a step
    };
    for (Abs& c : absCases) {
        // The candidate type is passed in the level field, while the type field stays undecided.
        VTCharRectInfoStruct a = Record(c.a, c.aType), b = Record(c.b, INT_MIN);
        EXPECT_EQ(f.CalcCharTypeByRelativePosition(a, b, 3, 5), c.expected) << c.aType;
    }
}

TEST(CharRectTypeFilter, CorrectRelativeType)
{
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    auto run = [&f](const std::vector<std::pair<int, int>>& levelHeights, std::vector<int>& levels) {
        std::vector<VTRect_<int>> rects;
        for (auto lh : levelHeights)
            rects.emplace_back(0, 0, 10, lh.second);
        // All records are built before the word collects their addresses; growing the vector later
        // would leave those pointers dangling.
        std::vector<VTCharRectInfoStruct> infos;
        for (size_t i = 0; i < rects.size(); ++i)
            infos.push_back(Record(rects[i], levelHeights[i].first));
        std::vector<VTCharRectInfoStruct*> word;
        for (auto& info : infos)
            word.push_back(&info);
        const bool result = f.CorrectRelativeType(word, 3);
        levels.clear();
        for (auto& info : infos)
            levels.push_back(info.relativeType);
        return result;
    };
    std::vector<int> levels;
    // Equal heights cannot tell tall from short. The level is reset to 1 and false reports that
    // nothing was decided.
    EXPECT_FALSE(run({{3, 20}, {3, 20}}, levels));
    EXPECT_EQ(levels, (std::vector<int>{1, 1}));
    // One box without a level is enough here to leave both levels as they were.
    EXPECT_FALSE(run({{5, 20}, {INT_MIN, 20}}, levels));
    EXPECT_EQ(levels, (std::vector<int>{5, INT_MIN}));
    EXPECT_TRUE(run({{0, 30}, {0, 30}, {0, 30}, {1, 20}, {1, 20}, {1, 20}, {1, 20}}, levels));
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 1, 1, 1, 1}));
    // Levels 2 and 3 of tall-and-short heights move down to real types.
    EXPECT_TRUE(run({{2, 30}, {2, 30}, {3, 20}, {3, 20}, {3, 20}}, levels));
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 1, 1}));
}

TEST(CharRectTypeFilter, RowRelaxation)
{
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    auto makeRow = [](std::vector<VTRect_<int>>& rects, std::vector<VTCharRectInfoStruct>& infos,
                      const std::vector<VTCharRectType>& types) {
        infos.clear();
        // A typed box starts with its type as its level, and an undecided one has no level to pass
        // on.
        for (size_t i = 0; i < rects.size(); ++i)
            infos.push_back(Record(rects[i], types[i] == CRT_UNDECIDED ? INT_MIN : types[i], types[i]));
        std::vector<VTCharRectInfoStruct*> row;
        for (auto& info : infos)
            row.push_back(&info);
        return row;
    };
    // Fully typed: nothing to do.
    std::vector<VTRect_<int>> rects = Row({{0, 30}, {10, 20}, {0, 30}});
    std::vector<VTCharRectInfoStruct> infos;
    auto row = makeRow(rects, infos, {CRT_TALL, CRT_SHORT, CRT_TALL});
    // The return value counts the boxes newly typed by this call, so a finished row gives 0.
    EXPECT_EQ(f.CheckRelativeTypeToRealType(row, 3, 3, 5), 0);
    EXPECT_EQ(infos[1].type, CRT_SHORT);

    // A tall box on the left says short, a short box a line lower on the right disagrees.
    rects = Row({{0, 30}, {10, 20}, {20, 20}});
    // The new rectangles may have moved in memory, so the records have to be rebuilt before the
    // next call.
    row = makeRow(rects, infos, {CRT_TALL, CRT_UNDECIDED, CRT_SHORT});
    // From the left, the bottoms align at row 29 and the box is 10 shorter, which means short.
    // From the right, it has the height of a short box but sits 10 higher, which does not. The
    // conflict also clears the level.
    EXPECT_EQ(f.CheckRelativeTypeToRealType(row, 3, 3, 5), 0);
    EXPECT_EQ(infos[1].type, CRT_UNDECIDED);
    EXPECT_EQ(infos[1].relativeType, INT_MIN);

    // Typed neighbours type the boxes beside them; a box with no typed
    // neighbour keeps undecided.
    rects = Row({{0, 30}, {10, 20}, {0, 30}, {10, 20}, {10, 20}});
    row = makeRow(rects, infos, {CRT_TALL, CRT_UNDECIDED, CRT_TALL, CRT_UNDECIDED, CRT_UNDECIDED});
    // Boxes 1 and 3 are counted. Box 4 aligns with box 3, but box 3 had no type when the call
    // began, and a type gained during the call is not passed on.
    EXPECT_EQ(f.CheckRelativeTypeToRealType(row, 3, 3, 5), 2);
    EXPECT_EQ(infos[1].type, CRT_SHORT);
    EXPECT_EQ(infos[3].type, CRT_SHORT);
    EXPECT_EQ(infos[4].type, CRT_UNDECIDED);

    // Undecided boxes whose suggestions alternate between two types: the
    // relaxation ends, and no box takes a type it cannot keep.
    std::vector<VTRect_<int>> zigzag;
    for (int i = 0; i < 40; ++i)
        zigzag.emplace_back(i * 16, i % 2 ? 10 : 0, 12, i % 2 ? 20 : 30);
    std::vector<VTCharRectInfoStruct> zigInfos;
    auto zig = makeRow(zigzag, zigInfos, std::vector<VTCharRectType>(40, CRT_UNDECIDED));
    // Even boxes span rows 0 to 29 and are really tall, odd ones rows 10 to 29 and short. The
    // levels start out swapped, so neighbouring boxes keep contradicting each other.
    for (int i = 0; i < 40; ++i)
        zigInfos[static_cast<size_t>(i)].relativeType = i % 2 ? CRT_TALL : CRT_SHORT;  // each wrong for its shape
    // Getting past this call is the main point: the relaxation must stop even when the suggestions
    // do not settle.
    const int typed = f.CheckRelativeTypeToRealType(zig, 3, 3, 5);
    EXPECT_GE(typed, 0);
    for (int i = 0; i < 40; ++i) {
        const VTCharRectType t = zigInfos[static_cast<size_t>(i)].type;
        EXPECT_TRUE(t == CRT_UNDECIDED || t == (i % 2 ? CRT_SHORT : CRT_TALL) || t == (i % 2 ? CRT_TALL : CRT_SHORT))
            << i;
    }
}

TEST(CharRectTypeFilter, ResetAndSeedLevels)
{
    VTRect_<int> r(0, 0, 10, 20);
    VTCharRectInfoStruct info = Record(r, INT_MIN, CRT_SHORT);
    info.topLineId = 1;
    info.bottomLineId = 2;
    // The flag says whether the point on that guide line is set; the point has no meaning without
    // it.
    info.linePoints[1] = {true, info.topPoint};
    // Resetting to the type the box already has keeps its guide line data and only brings the
    // level in step.
    ResetCharRectInfoType(&info, CRT_SHORT);
    EXPECT_EQ(info.topLineId, 1);
    EXPECT_TRUE(info.linePoints[1].first);
    EXPECT_EQ(info.relativeType, CRT_SHORT);
    // A different type touches other guide lines, so the old line ids and points are dropped.
    ResetCharRectInfoType(&info, CRT_TALL);
    EXPECT_EQ(info.topLineId, -1);
    EXPECT_EQ(info.bottomLineId, -1);
    EXPECT_FALSE(info.linePoints[1].first);

    // Groups of the reference height in one run get the level; a lone one does not.
    std::vector<VTRect_<int>> rects = Row({{0, 20}, {0, 20}, {0, 30}, {40, 20}});
    std::vector<VTCharRectInfoStruct> infos;
    for (auto& rect : rects)
        infos.push_back(Record(rect, INT_MIN));
    // Entry k of heights belongs to group k. Box 3 has the right height, but its top is 40 pixels
    // lower, which puts it in a run of its own.
    std::vector<std::vector<VTCharRectInfoStruct*>> groups = {{&infos[0], &infos[1]}, {&infos[2]}, {&infos[3]}};
    std::vector<int> heights = {20, 30, 20};
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    f.InitPartRelativeTypeByHeight(groups, heights, 1, 20, 2, 5, false);
    EXPECT_EQ(infos[0].relativeType, 1);
    EXPECT_EQ(infos[1].relativeType, 1);
    EXPECT_EQ(infos[2].relativeType, INT_MIN);
    EXPECT_EQ(infos[3].relativeType, INT_MIN);  // a run of its own, of one box
}

TEST(CharRectTypeFilter, FitCharEdgeCurve)
{
    auto points = [](int n, int spread) {
        std::vector<VTPoint_<int>> p;
        // The y values rise as a parabola from 50 to exactly 50 + spread at the last point; for n
        // = 8 and spread 30 that is 49 x 30 / 49 = 30.
        for (int i = 0; i < n; ++i)
            p.emplace_back(i * 20, 50 + (i * i * spread) / ((n - 1) * (n - 1)));
        return p;
    };
    // Degree 2 survives only with eight points and a spread of 30. Six points, or a spread of 3,
    // are brought down to a straight line, and degree 0 gives a curve of order 4.
    struct Case {
        int n, spread, degree, expected;
    } cases[] = {{6, 30, 2, 1}, {8, 3, 2, 1}, {8, 30, 1, 1}, {8, 30, 2, 2}, {8, 30, 0, 4}};
    for (const Case& c : cases) {
        VTRef<VT_PolynomialCurve> curve;
        std::vector<VTPoint_<int>> p = points(c.n, c.spread);
        FitCharEdgeCurve(curve, p, c.degree, 7);
        ASSERT_TRUE(curve) << c.n << " " << c.degree;
        EXPECT_EQ(curve->GetOrder(), c.expected) << c.n << " " << c.degree;
    }
    // Two references to one curve: if a failed fit replaced or cleared the first, the comparison
    // with the second would show it.
    VTRef<VT_PolynomialCurve> kept = Flat(3), before = kept;
    std::vector<VTPoint_<int>> one = {{5, 5}};
    FitCharEdgeCurve(kept, one, 1, 7);
    EXPECT_EQ(kept, before);
    std::vector<VTPoint_<int>> steep = {{0, 0}, {1, 40}, {2, 80}};  // no fit: x spread below y spread
    FitCharEdgeCurve(kept, steep, 1, 7);
    EXPECT_EQ(kept, before);
}

TEST(CharRectTypeFilter, ClosestGuideLines)
{
    // Guide lines at 10 (top), 20 (mean), 40 (base) and 50 (descender).
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    // The pointer leads to the filter's own four curves, so the test can place guide lines without
    // fitting them.
    VTRef<VT_PolynomialCurve>* lines = f.GetBaseEdgeCurves();
    const int ys[4] = {10, 20, 40, 50};
    for (int k = 0; k < 4; ++k)
        lines[k] = Flat(ys[k]);
    // Bottoms are inclusive, so a box at 10 with height 31 ends on row 40, the base line. A top at
    // 27 is 7 away from the mean line: too far for tolerance 4, whose limit is 6, but within the
    // limit for tolerance 8.
    struct Case {
        VTRect_<int> rect;
        int tol;
        int top, bottom;
        VTCharRectType type;
        bool result;
    } cases[] = {
        {{0, 10, 10, 31}, 4, 0, 2, CRT_TALL, true},
        {{0, 20, 10, 21}, 4, 1, 2, CRT_SHORT, true},
        {{0, 26, 10, 25}, 4, 1, 3, CRT_DESCENDER, true},  // top 6 off: within 1.5 x 4
        {{0, 27, 10, 24}, 4, -1, 3, CRT_UNDECIDED, false},
        {{0, 27, 10, 24}, 8, 1, 3, CRT_DESCENDER, true},  // limit 8
        {{0, 10, 10, 41}, 4, 0, 3, CRT_TALL_DESCENDER, false},
    };
    for (const Case& c : cases) {
        VTRect_<int> rect = c.rect;
        VTCharRectInfoStruct info = Record(rect, INT_MIN);
        int ids[2];
        // The tall-descender case returns false even though both lines and the type are found, so
        // callers cannot read false as "no line near".
        EXPECT_EQ(f.FindClosestBaseLine(info, ids, c.tol), c.result) << rect.y << " " << c.tol;
        EXPECT_EQ(ids[0], c.top);
        EXPECT_EQ(ids[1], c.bottom);
        EXPECT_EQ(info.type, c.type);
        // The points on the guide lines are stored only when the call returns true.
        EXPECT_EQ(info.linePoints[0].first || info.linePoints[1].first, c.result);
    }
    // Nothing fitted yet: every rectangle is undecided.
    VTRect_<int> tall(0, 10, 10, 31);
    EXPECT_EQ(f.GetRectTypeFromBaseLines(tall), CRT_UNDECIDED);
}

TEST(CharRectTypeFilter, SupplementAndOffsets)
{
    std::vector<VTRect_<int>> rects = Row({{10, 31}, {20, 21}});
    VTCharRectTypeFilter f(rects);
    // A blank limit of 100 is far above the 4 pixels between the boxes, so both end up in one
    // word.
    f.SegmentCharRectsByBlank(100, true);
    auto& infos = f.GetCharRectInfos();
    infos[0].type = CRT_TALL;
    infos[1].type = CRT_SHORT;
    std::vector<VTCharRectInfoStruct*> word = {&infos[0], &infos[1]};
    f.SetBaseLinePointsByCharType(word);
    EXPECT_EQ(infos[0].topLineId, 0);
    EXPECT_EQ(infos[0].bottomLineId, 2);
    EXPECT_EQ(infos[1].linePoints[1].second, infos[1].topPoint);
    int unset[3] = {-1, -1, -1};
    // An offset of -1 means that the distance is unknown, so no missing point may be made up from
    // it.
    f.SupplementBaseLinePoints(word, unset);
    EXPECT_FALSE(infos[0].linePoints[1].first);
    EXPECT_FALSE(infos[1].linePoints[0].first);
    int offsets[3];
    f.CalcOffsetHeight(offsets);
    EXPECT_EQ(offsets[0], 30);
    EXPECT_EQ(offsets[1], 20);
    EXPECT_EQ(offsets[2], -1);
    f.SupplementBaseLinePoints(word, offsets);
    ASSERT_TRUE(infos[0].linePoints[1].first);
    const VTPoint_<int> mean = infos[0].linePoints[1].second, top = infos[1].linePoints[0].second;
    // The tall box has no mean line point of its own. It gets one at its centre column, 12 / 2 =
    // 6, 20 rows above its bottom.
    EXPECT_EQ(mean, VTPoint_<int>(6, 40 - 20));
    ASSERT_TRUE(infos[1].linePoints[0].first);
    EXPECT_EQ(top, VTPoint_<int>(22, 40 - 30));
    EXPECT_FALSE(infos[1].linePoints[3].first);

    // No types and no guide lines: nothing to find.
    std::vector<VTRect_<int>> plain = Row({{0, 20}, {0, 20}});
    VTCharRectTypeFilter untyped(plain);
    untyped.SegmentCharRectsByBlank(100, true);
    std::vector<VTPoint_<int>> points[4];
    EXPECT_FALSE(untyped.CheckUnknownCharByBaseLines(points, 1, 3));
}

TEST(CharRectTypeFilter, WordsAndTolerances)
{
    std::vector<VTRect_<int>> rects = {{0, 0, 10, 10}, {12, 0, 10, 10}, {40, 0, 10, 10}};
    VTCharRectTypeFilter f(rects);
    // Boxes 0 and 1 are almost touching, while about 18 blank columns follow box 1. With a limit
    // of 10 that makes two words.
    f.SegmentCharRectsByBlank(10, true);
    ASSERT_EQ(f.GetWords().size(), 2u);
    EXPECT_EQ(f.GetWords()[0].size(), 2u);
    EXPECT_EQ(f.GetWords()[1][0]->rect->x, 40);
    // With the flag off, the same blank no longer splits the row.
    f.SegmentCharRectsByBlank(10, false);
    ASSERT_EQ(f.GetWords().size(), 1u);
    EXPECT_EQ(f.GetWords()[0].size(), 3u);

    EXPECT_EQ(VTCharRectTypeFilter::CalcWordTolerance(100, 20), 12);
    EXPECT_EQ(VTCharRectTypeFilter::CalcWordTolerance(100, 3), 3);
    // A second argument of 0 does not force the tolerance to 0, whereas small positive values such
    // as 3 and 1 hold it down to themselves.
    EXPECT_EQ(VTCharRectTypeFilter::CalcWordTolerance(100, 0), 15);
    EXPECT_EQ(VTCharRectTypeFilter::CalcWordTolerance(4, 1), 1);
}

TEST(CharRectTypeFilter, WordGroupsTakeTheTypeTheirNeighboursAgreeOn)
{
    // Tall seed, undecided box, and a right seed that agrees (tall) or not
    // (short a line lower).
    for (bool agree : {true, false}) {
        // The middle box covers rows 10 to 29. Beside a tall box of rows 0 to 29 it reads as short
        // from either side; a short box of rows 20 to 39 on the right contradicts that.
        std::vector<VTRect_<int>> rects = Row({{0, 30}, {10, 20}, agree ? std::make_pair(0, 30) : std::make_pair(20, 20)});
        VTCharRectTypeFilter f(rects);
        auto& infos = f.GetCharRectInfos();
        infos[0].type = CRT_TALL;
        infos[2].type = agree ? CRT_TALL : CRT_SHORT;
        std::vector<VTCharRectInfoStruct*> word = {&infos[0], &infos[1], &infos[2]};
        // True is returned even when the middle box stays undecided, so the result does not say
        // that all boxes are typed.
        EXPECT_TRUE(f.ConfirmRectInfosOfWord(word, 3, 3, 5, false));
        EXPECT_EQ(infos[1].type, agree ? CRT_SHORT : CRT_UNDECIDED) << agree;
        EXPECT_EQ(infos[2].type, agree ? CRT_TALL : CRT_SHORT);
    }
    std::vector<VTCharRectInfoStruct*> empty;
    std::vector<VTRect_<int>> none;
    VTCharRectTypeFilter f(none);
    EXPECT_FALSE(f.ConfirmRectInfosOfWord(empty, 3, 3, 5, false));
}

TEST(CharRectTypeFilter, UniformRowStaysUndecided)
{
    std::vector<VTRect_<int>> rects = Row({{10, 20}, {10, 20}, {11, 20}, {10, 20}, {10, 20}, {10, 20}, {10, 20},
                                           {11, 20}});
    VTCharRectTypeFilter f(rects);
    std::vector<VTCharRectType> types(rects.size(), CRT_UNDECIDED);
    VTRef<VT_PolynomialCurve> curves[4];
    f.FitCharRectEdgeLines(types, curves, 0.6f);
    // With one height throughout, nothing shows whether the letters are tall or short, and the
    // classifier must not guess.
    EXPECT_EQ(types, std::vector<VTCharRectType>(rects.size(), CRT_UNDECIDED));
    // Guide lines come out even without types, with the common upper edge in the mean slot. The
    // asserts also guard the dereference further down.
    ASSERT_TRUE(curves[1]);
    ASSERT_TRUE(curves[2]);
    EXPECT_EQ(curves[2], f.GetBaseEdgeCurves()[2]);
    // Six bottoms lie on row 29 and two on row 30, so a level line through them stays within a
    // pixel of 29.5.
    EXPECT_NEAR(curves[2]->CalcY(50), 29.5f, 1.0f);
}

// The letters' own vertical extents, rendered at test time.
TEST(CharRectTypeFilter, RenderedLettersAreTypedAsTheySay)
{
    const std::vector<VTCharRectType> expected = {CRT_TALL, CRT_SHORT, CRT_DESCENDER, CRT_DESCENDER, CRT_TALL};
    struct Case {
        const char* font;
        int points;
    } cases[] = {{"DejaVu-Sans", 24}, {"DejaVu-Sans", 40}, {"DejaVu-Sans", 64}, {"DejaVu-Serif", 24},
                 {"DejaVu-Serif", 56}, {"OCR-B-Regular", 40}, {"OCR-B-Regular", 64}};
    for (const Case& c : cases) {
        std::vector<VTRect_<int>> boxes = RenderedGlyphBoxes(c.font, c.points, "Hxgpb");
        // The count also fails when the font or the renderer is missing, and it protects the fixed
        // indexes used below.
        ASSERT_EQ(boxes.size(), 5u) << c.font << " " << c.points;
        VTCharRectTypeFilter f(boxes);
        std::vector<VTCharRectType> types(5, CRT_UNDECIDED);
        VTRef<VT_PolynomialCurve> curves[4];
        f.ConfirmCharRectType(types, curves, 2, 1, 0.6f);
        EXPECT_EQ(types, expected) << c.font << " " << c.points;
        // Once typed, further rectangles are typed from the guide lines: the
        // "x" again, and an "H" moved one box to the right.
        VTRect_<int> x = boxes[1], h = boxes[0];
        // The box moves past the last letter, so its type depends on guide lines extended beyond
        // the boxes they were fitted to.
        h.x = boxes[4].x + boxes[4].width + 4;
        EXPECT_EQ(f.GetRectTypeFromBaseLines(x), CRT_SHORT) << c.font;
        EXPECT_EQ(f.GetRectTypeFromBaseLines(h), CRT_TALL) << c.font;
    }
}

// A row whose every type is given still gets its guide lines, so later
// rectangles can be typed.
TEST(CharRectTypeFilter, FullyTypedRowFitsItsGuideLines)
{
    std::vector<VTRect_<int>> boxes = RenderedGlyphBoxes("DejaVu-Sans", 48, "Hxgpb");
    ASSERT_EQ(boxes.size(), 5u);
    VTCharRectTypeFilter f(boxes);
    std::vector<VTCharRectType> types = {CRT_TALL, CRT_SHORT, CRT_DESCENDER, CRT_DESCENDER, CRT_TALL};
    const std::vector<VTCharRectType> given = types;
    VTRef<VT_PolynomialCurve> curves[4];
    f.ConfirmCharRectType(types, curves, 2, 1, 0.6f);
    EXPECT_EQ(types, given);
    // With no box left to type, the fit could easily be skipped as unnecessary work; the lookups
    // below depend on it.
    ASSERT_TRUE(f.BaseLinesFitted());
    // The letters cover all four lines: H and b give the top, x, g and p the mean, H, x and b the
    // base, g and p the descender line.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(curves[k]) << k;
    VTRect_<int> x = boxes[1], g = boxes[2];
    // Both boxes may share one position because each is looked up separately and only its vertical
    // extent matters for the result.
    x.x = g.x = boxes[4].x + boxes[4].width + 6;
    EXPECT_EQ(f.GetRectTypeFromBaseLines(x), CRT_SHORT);
    EXPECT_EQ(f.GetRectTypeFromBaseLines(g), CRT_DESCENDER);
}

TEST(CharRectTypeFilter, CorrectTypesFromSeedsAndCandidates)
{
    // Seeds on the tall letters; the candidates say nothing.
    std::vector<VTRect_<int>> boxes = RenderedGlyphBoxes("DejaVu-Sans", 48, "Hxgpb");
    ASSERT_EQ(boxes.size(), 5u);
    VTCharRectTypeFilter f(boxes);
    std::vector<VTCharRectType> candidates(5, CRT_UNDECIDED);
    std::vector<VTCharRectType> seeds = {CRT_TALL, CRT_UNDECIDED, CRT_UNDECIDED, CRT_UNDECIDED, CRT_TALL};
    VTRef<VT_PolynomialCurve> curves[4];
    f.SetShortTallRateThresh(0.35f, 0.76f);
    // Both lists are outputs as well as inputs: the two tall seeds stay, and the three open
    // letters are filled in in both.
    f.CorrectCharRectTypes(candidates, seeds, curves, 1, 0.6f);
    const std::vector<VTCharRectType> expected = {CRT_TALL, CRT_SHORT, CRT_DESCENDER, CRT_DESCENDER, CRT_TALL};
    EXPECT_EQ(seeds, expected);
    EXPECT_EQ(candidates, expected);

    // Candidates from recognised letters, one of them wrong ("x" called tall).
    VTCharRectTypeFilter g(boxes);
    std::vector<VTCharRectType> guessed = {CRT_TALL, CRT_TALL, CRT_DESCENDER, CRT_DESCENDER, CRT_TALL};
    std::vector<VTCharRectType> none(5, CRT_UNDECIDED);
    g.SetShortTallRateThresh(0.35f, 0.76f);
    // Without seeds the wrong guess has to be outvoted by box geometry. The result is read from
    // the seed list, which began fully undecided, so none of its entries can be left over from the
    // input.
    g.CorrectCharRectTypes(guessed, none, curves, 1, 0.6f);
    EXPECT_EQ(none, expected);
}

}  // namespace
