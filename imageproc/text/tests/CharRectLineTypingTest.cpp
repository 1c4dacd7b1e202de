#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTCharRectTypeFilter.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "testsupport/TempDir.h"

using namespace veltrosan;

namespace {

// Glyph boxes of lines rendered by ImageMagick, one list per line, left to
// right. Letters without dots, so each glyph is one component.
struct RenderedLines {
    std::vector<VTRect_<int>> rects;
    std::vector<std::vector<int>> lines;
};

RenderedLines RenderLines(const std::string& font, int points, const std::vector<std::string>& texts,
                          const std::string& distortion = "")
{
    testsupport::TempDir dir("line_typing");
    const std::string out = dir.path() + "/lines.png";
    std::string text;
    for (const std::string& t : texts)
        text += (text.empty() ? "" : "\\n") + t;
    const std::string cmd = "convert -background white -fill black -font " + font + " -pointsize " +
                            std::to_string(points) + " -interline-spacing " + std::to_string(points / 2) +
                            " label:'" + text + "' -bordercolor white -border 40 " + distortion +
                            " -threshold 50% '" + out + "' >/dev/null 2>&1";
    RenderedLines page;
    if (std::system(cmd.c_str()) != 0)
        return page;
    cv::Mat gray = cv::imread(out, cv::IMREAD_GRAYSCALE), bin, labels, stats, centroids;
    if (gray.empty())
        return page;
    cv::threshold(gray, bin, 128, 255, cv::THRESH_BINARY_INV);
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8);
    std::vector<VTRect_<int>> boxes;
    for (int i = 1; i < n; ++i)
        boxes.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // Lines by their centres: within a line they differ by less than a
    // letter's height, between lines by more.
    std::sort(boxes.begin(), boxes.end(),
              [](const VTRect_<int>& a, const VTRect_<int>& b) { return a.y + a.height / 2 < b.y + b.height / 2; });
    std::map<int, std::vector<VTRect_<int>>> byLine;
    int line = 0, lastCy = boxes.empty() ? 0 : boxes.front().y + boxes.front().height / 2;
    for (const VTRect_<int>& b : boxes) {
        const int cy = b.y + b.height / 2;
        if (cy - lastCy > points * 6 / 10)
            ++line;
        lastCy = cy;
        byLine[line].push_back(b);
    }
    for (auto& entry : byLine) {
        std::sort(entry.second.begin(), entry.second.end(),
                  [](const VTRect_<int>& a, const VTRect_<int>& b) { return a.x < b.x; });
        std::vector<int> ids;
        for (const VTRect_<int>& b : entry.second) {
            ids.push_back(static_cast<int>(page.rects.size()));
            page.rects.push_back(b);
        }
        page.lines.push_back(ids);
    }
    return page;
}

VTCharRectType Expected(char c)
{
    static const std::string shorts = "acemnorsuvwxz", descenders = "gpqy";
    if (shorts.find(c) != std::string::npos)
        return CRT_SHORT;
    if (descenders.find(c) != std::string::npos)
        return CRT_DESCENDER;
    return CRT_TALL;
}

// A filter over one line of boxes in one segment of the line's font.
VTRef<VTCharRectTypeFilter> OneSegment(const std::vector<VTRect_<int>>& rects, int font = 0)
{
    std::vector<int> ids;
    for (size_t i = 0; i < rects.size(); ++i)
        ids.push_back(static_cast<int>(i));
    VTRef<VTCharRectTypeFilter> f(new VTCharRectTypeFilter(rects, std::vector<std::vector<int>>{ids}));
    SegInfo seg(ids, 0, 0.0f, font);
    seg.upperQuartileWidth = 10;
    seg.medianWidth = 10;
    f->GetSegInfos().push_back(seg);
    for (RectInfo& r : f->GetRectInfos())
        r.segId = 0;
    return f;
}

}  // namespace

// Rendered paragraphs typed with nothing given: every decided letter has its
// true type, and nearly all are decided, also on a slanted page.
TEST(CharRectLineTyping, RenderedParagraphsAreTypedWithoutSeeds)
{
    const std::vector<std::string> texts = {"Brown dogs keep warm", "Lazy foxes hug over", "Mark prays by a bold sea",
                                            "Queer bold swans"};
    struct Case {
        const char* font;
        int points;
        const char* distortion;
    } cases[] = {{"DejaVu-Sans", 40, ""},
                 {"DejaVu-Serif", 48, ""},
                 {"DejaVu-Sans", 56, "-background white -rotate 2"}};
    for (const Case& c : cases) {
        const RenderedLines page = RenderLines(c.font, c.points, texts, c.distortion);
        std::string letters;
        for (const std::string& t : texts)
            for (char ch : t)
                if (ch != ' ')
                    letters += ch;
        ASSERT_EQ(page.rects.size(), letters.size()) << c.font << " " << c.points;
        ASSERT_EQ(page.lines.size(), texts.size());

        VTCharRectTypeFilter f(page.rects, page.lines);
        f.GetAllRectType();
        int decided = 0;
        for (size_t i = 0; i < letters.size(); ++i) {
            const VTCharRectType t = f.GetRectInfos()[i].type;
            if (t == CRT_UNDECIDED)
                continue;
            ++decided;
            EXPECT_EQ(t, Expected(letters[i])) << c.font << " " << c.points << " letter " << i << " '" << letters[i]
                                               << "'";
        }
        EXPECT_GE(decided, static_cast<int>(letters.size() * 9 / 10)) << c.font << " " << c.points;
        for (const SegInfo& s : f.GetSegInfos())
            EXPECT_EQ(s.fontSize, 0) << "one font on the page";
    }
}

TEST(CharRectLineTyping, EmptyAndSingleRectangleLines)
{
    VTCharRectTypeFilter none(std::vector<VTRect_<int>>{}, std::vector<std::vector<int>>{});
    none.GetAllRectType();
    EXPECT_TRUE(none.GetSegInfos().empty());

    // One rectangle: no line references, and the end check meets it once as
    // first and once as last.
    VTCharRectTypeFilter one(std::vector<VTRect_<int>>{VTRect_<int>(10, 10, 12, 20)},
                             std::vector<std::vector<int>>{{0}, {}});
    one.GetAllRectType();
    EXPECT_FALSE(one.GetLineInfos()[0].heightsInited);
    EXPECT_EQ(one.GetRectInfos()[0].type, CRT_UNDECIDED);
}

TEST(CharRectLineTyping, VotesOfReferences)
{
    // Target box at x 0, short references at x 20 and 40, all on one row.
    VTRef<VTCharRectTypeFilter> f = OneSegment(
        {VTRect_<int>(0, 10, 10, 10), VTRect_<int>(20, 10, 10, 10), VTRect_<int>(40, 10, 10, 10)});
    f->GetSegInfos()[0].upperQuartileWidth = 20;
    f->SetRectType(1, CRT_SHORT, {}, false);
    f->SetRectType(2, CRT_SHORT, {}, false);
    struct Case {
        std::vector<VTCharRectType> earlier;
        std::vector<int> refs;
        VTCharRectType answer;
        float confidence;
    } cases[] = {
        {{}, {}, CRT_UNDECIDED, -1.0f},                               // nothing to vote
        {{CRT_SHORT, CRT_SHORT, CRT_TALL}, {}, CRT_SHORT, 2.0f / 3},  // majority
        {{CRT_UNDECIDED, CRT_TALL}, {}, CRT_UNDECIDED, 0.5f},         // a tie keeps undecided
        {{}, {1}, CRT_SHORT, 1.0f},                                   // aligned with a short reference
    };
    for (const Case& c : cases) {
        std::vector<VTCharRectType> types = c.earlier;
        float confidence = -1.0f;
        EXPECT_EQ(f->GetTypeByRef(0, 0, c.refs, false, types, confidence), c.answer);
        EXPECT_FLOAT_EQ(confidence, c.confidence);
    }
    // The same pair with the reference's top 8 px higher: the target is a
    // short letter beside a tall one.
    VTRef<VTCharRectTypeFilter> g = OneSegment(
        {VTRect_<int>(0, 10, 10, 10), VTRect_<int>(20, 2, 10, 18), VTRect_<int>(40, 2, 10, 18)});
    g->GetSegInfos()[0].upperQuartileWidth = 20;
    g->GetSegInfos()[0].shortHeight = 10;
    g->GetSegInfos()[0].tallHeight = 18;
    g->SetRectType(1, CRT_TALL, {}, false);
    g->SetRectType(2, CRT_TALL, {}, false);
    std::vector<VTCharRectType> types;
    float confidence = -1.0f;
    EXPECT_EQ(g->GetTypeByRef(0, 0, {1}, false, types, confidence), CRT_SHORT);
    EXPECT_TRUE(g->VerifyTypeByRefH(0, CRT_SHORT));
    EXPECT_FALSE(g->VerifyTypeByRefH(0, CRT_TALL));
    EXPECT_FALSE(g->VerifyTypeByRefH(0, CRT_ON_BASE_LINE));
}

TEST(CharRectLineTyping, ReferencesAndOffsets)
{
    std::vector<VTRect_<int>> rects;
    for (int i = 0; i < 5; ++i)
        rects.emplace_back(i * 14, 10, 10, 10);
    VTRef<VTCharRectTypeFilter> f = OneSegment(rects);
    std::vector<int> refs;
    // Nothing typed: answer 2, and with undecided ones taken the nearest first.
    EXPECT_EQ(f->GetRefRectIds(2, 0, refs, false, false), 2);
    EXPECT_EQ(f->GetRefRectIds(2, 0, refs, true, false), 2);
    EXPECT_EQ(refs, (std::vector<int>{1, 3, 0, 4}));
    // A left neighbour refuted three times is skipped and reported.
    f->GetRectInfos()[1].failCount = 3;
    EXPECT_EQ(f->GetRefRectIds(2, 0, refs, false, false), 1);
    EXPECT_TRUE(refs.empty());
    f->GetRectInfos()[1].failCount = 0;
    f->SetRectType(4, CRT_SHORT, {}, false);
    EXPECT_EQ(f->GetRefRectIds(2, 0, refs, false, false), 0);
    EXPECT_EQ(refs, (std::vector<int>{4}));
    // Beyond four upper-quartile widths nothing is taken unless unlimited.
    f->GetSegInfos()[0].upperQuartileWidth = 5;
    EXPECT_EQ(f->GetRefRectIds(0, 0, refs, false, false), 2);
    EXPECT_EQ(f->GetRefRectIds(0, 0, refs, false, true), 0);

    // A reference farther than five upper-quartile widths gives no offset,
    // even in the second phase when the curve could answer.
    std::vector<YOffsetInfo> offsets;
    f->GetYCalibDelta(0, 0, 4, true, offsets);
    EXPECT_TRUE(offsets.empty());
    f->GetSegInfos()[0].upperQuartileWidth = 20;
    f->GetYCalibDelta(0, 0, 4, false, offsets);
    EXPECT_TRUE(offsets.empty()) << "no typed neighbour shares a guide line";
    f->GetYCalibDelta(0, 0, 4, true, offsets);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].cost, 3952);
    EXPECT_EQ(offsets[0].yOffset, 0) << "a level line";
}

// A slanted row: the typed neighbour of the reference gives the slope, and
// the offset moves the target onto the reference's rows.
TEST(CharRectLineTyping, OffsetFromATypedNeighbourFollowsTheSlant)
{
    // Bottoms fall 2 px per 16 px step.
    std::vector<VTRect_<int>> rects;
    for (int i = 0; i < 4; ++i)
        rects.emplace_back(i * 16, 10 + 2 * i, 10, 10);
    VTRef<VTCharRectTypeFilter> f = OneSegment(rects);
    f->GetSegInfos()[0].upperQuartileWidth = 20;
    f->SetRectType(2, CRT_SHORT, {}, false);
    f->SetRectType(3, CRT_SHORT, {}, false);
    std::vector<YOffsetInfo> offsets;
    f->GetYCalibDelta(0, 0, 3, false, offsets);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].yOffset, 6);  // three steps of 2 px
    AlignInfo align;
    f->GetAlignInfo(0, 3, offsets[0].yOffset, align);
    EXPECT_EQ(align.topAlign, 0);
    EXPECT_EQ(align.bottomAlign, 0);
}

TEST(CharRectLineTyping, SegmentsOfAnotherFont)
{
    // The line's font: short 10, tall 20. Segment of three boxes, two in it:
    // 2 / (3 - 1) = 1.0 > 0.85, so the segment is of the line's font.
    std::vector<VTRect_<int>> rects = {VTRect_<int>(0, 10, 10, 10), VTRect_<int>(14, 0, 10, 20),
                                       VTRect_<int>(28, 5, 10, 14)};
    VTRef<VTCharRectTypeFilter> f = OneSegment(rects, -1);
    LineInfo& line = f->GetLineInfos()[0];
    line.shortHeight = 10;
    line.tallHeight = 20;
    line.refHeight = 10;
    line.rectGap = 4;
    line.medianWidth = 10;
    line.upperQuartileWidth = 10;
    f->GetSegInfos()[0].gapDispersion = 50.0f;
    f->SetBadSegFontSize(0);
    EXPECT_EQ(f->GetSegInfos()[0].fontSize, 0);
    EXPECT_FLOAT_EQ(f->GetSegInfos()[0].gapDispersion, 40.0f);

    // Pieces of the line's font, another font and the line's font again,
    // far apart: three segments, the middle one without neighbours.
    std::vector<VTRect_<int>> split;
    for (int i = 0; i < 3; ++i)
        split.emplace_back(i * 14, 10, 10, 10);
    for (int i = 0; i < 3; ++i)
        split.emplace_back(200 + i * 20, 0, 16, 32);
    for (int i = 0; i < 3; ++i)
        split.emplace_back(400 + i * 14, 10, 10, 10);
    VTRef<VTCharRectTypeFilter> g = OneSegment(split, -1);
    g->GetLineInfos()[0] = line;
    g->GetLineInfos()[0].rectIds = g->GetSegInfos()[0].rectIds;
    g->SetBadSegFontSize(0);
    const std::vector<SegInfo>& segs = g->GetSegInfos();
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].rectIds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(segs[1].rectIds, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(segs[2].rectIds, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(segs[0].fontSize, 0);
    EXPECT_EQ(segs[1].fontSize, 1);
    EXPECT_EQ(segs[2].fontSize, 0);
    EXPECT_EQ(segs[1].prevSegId, -1);
    EXPECT_EQ(segs[1].nextSegId, -1);
}

TEST(CharRectLineTyping, NeighboursInTheLineBelow)
{
    // Line 0: one box at x 50; line 1 below: short boxes centred at 25, 45, 65, 85.
    std::vector<VTRect_<int>> rects = {VTRect_<int>(45, 10, 10, 10)};
    for (int i = 0; i < 4; ++i)
        rects.emplace_back(20 + 20 * i, 60 + i, 10, 10);
    VTCharRectTypeFilter f(rects, std::vector<std::vector<int>>{{0}, {1, 2, 3, 4}});
    for (int i = 0; i < 5; ++i)
        f.GetSegInfos().emplace_back(std::vector<int>{i}, i == 0 ? 0 : 1, 0.0f, 0);
    for (int i = 0; i < 5; ++i) {
        f.GetRectInfos()[i].segId = i;
        if (i > 0)
            f.SetRectType(i, CRT_SHORT, {}, false);
    }
    std::pair<int, int> pairs[2];
    f.GetLRRectId(0, 1, pairs);
    EXPECT_EQ(pairs[0].first, -1) << "heights of line 1 not initialised";
    f.GetLineInfos()[1].heightsInited = true;
    f.GetLRRectId(0, 1, pairs);
    EXPECT_EQ(pairs[0], std::make_pair(2, 3));
    EXPECT_EQ(pairs[1], std::make_pair(2, 3));

    // The mean line of line 1 under the box: top rows 61 and 62 at x 45 and 65.
    f.GetLineInfos()[0].linesBelow = {1};
    f.GetLineInfos()[0].medianWidth = 10;
    EXPECT_EQ(f.GetRefLineId(0, 50, 50, false), 1);
    EXPECT_EQ(f.GetRefLineId(0, 50, 50, true), -1);
    EXPECT_EQ(f.GetDistToAdjLine(0, false), 61 - 19);
    EXPECT_EQ(f.GetDistToAdjLine(0, true), -418);
    f.GetSegInfos()[0].fontSize = -1;
    EXPECT_EQ(f.GetDistToAdjLine(0, false), -623751);
}

// Typed rendered lines give four guide lines in the right order and sample
// points of the middle height between mean and base line.
TEST(CharRectLineTyping, GuideLinesAndSamplesOfATypedLine)
{
    const RenderedLines page = RenderLines("DejaVu-Sans", 48, {"Brown dogs keep warm", "Lazy foxes hug over"});
    ASSERT_EQ(page.lines.size(), 2u);
    VTCharRectTypeFilter f(page.rects, page.lines);
    f.GetAllRectType();
    f.CalcLine4line(0, 1);
    const LineInfo& line = f.GetLineInfos()[0];
    const int x = page.rects[static_cast<size_t>(line.rectIds[3])].x;
    float y[4];
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(line.lineCurves[k]) << k;
        y[k] = line.lineCurves[k]->CalcY(x);
    }
    EXPECT_LT(y[0], y[1]);
    EXPECT_LT(y[1], y[2]);
    EXPECT_LT(y[2], y[3]);

    std::vector<std::vector<VTPoint_<int>>> samples;
    std::vector<std::vector<int>> missing, widths;
    std::vector<std::array<int, 2>> heights;
    std::vector<int> fonts;
    f.GetLineSamplePts(0, samples, missing, widths, heights, fonts);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(fonts, std::vector<int>{0});
    EXPECT_GT(heights[0][0], 0);
    for (const VTPoint_<int>& p : samples[0]) {
        EXPECT_GT(p.y, static_cast<int>(line.lineCurves[1]->CalcY(p.x)) - 3);
        EXPECT_LT(p.y, static_cast<int>(line.lineCurves[2]->CalcY(p.x)) + 3);
    }
    EXPECT_GE(samples[0].size() + missing[0].size(), line.rectIds.size());
}

// The tail of a Q hangs below the base line and would make it look like a
// descender: the rectangle is cut to the bowl, the other letters stay.
TEST(CharRectLineTyping, TailOfAQIsCutOff)
{
    testsupport::TempDir dir("split_q");
    const std::string file = dir.path() + "/q.png";
    const std::string cmd = "convert -background white -fill black -font DejaVu-Sans -pointsize 48 label:'Queen runs "
                            "on' -bordercolor white -border 20 -threshold 50% '" + file + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cv::Mat gray = cv::imread(file, cv::IMREAD_GRAYSCALE), bin;
    ASSERT_FALSE(gray.empty());
    cv::threshold(gray, bin, 128, 255, cv::THRESH_BINARY_INV);
    VTRef<VTContourImg> image(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(bin))));
    std::vector<std::vector<VTPoint_<int>>>& contours = image->GetContourSet(true);
    const std::vector<cv::Vec4i>& hierarchy = image->GetContourHierarchySet();
    std::vector<std::pair<VTRect_<int>, int>> outer;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] >= 0)
            continue;
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (const VTPoint_<int>& p : contours[i]) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        outer.emplace_back(VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), static_cast<int>(i));
    }
    std::sort(outer.begin(), outer.end(), [](const std::pair<VTRect_<int>, int>& a,
                                             const std::pair<VTRect_<int>, int>& b) { return a.first.x < b.first.x; });
    ASSERT_EQ(outer.size(), 11u);  // Q u e e n r u n s o n
    std::vector<VTRect_<int>> rects;
    std::vector<int> ids;
    image->GetOutContourIdxSet().clear();
    for (size_t i = 0; i < outer.size(); ++i) {
        rects.push_back(outer[i].first);
        ids.push_back(static_cast<int>(i));
        image->GetOutContourIdxSet().push_back(outer[i].second);
    }
    VTCharRectTypeFilter f(rects, std::vector<std::vector<int>>{ids});
    int widths[2];
    f.GetRefW(ids, widths);
    f.GetLineInfos()[0].upperQuartileWidth = widths[1];
    f.SplitQ(0);  // without an image nothing happens
    EXPECT_EQ(f.GetRectInfos()[0].rect.height, rects[0].height);
    f.SetImage(image.get());
    f.SplitQ(0);
    const VTRect_<int>& q = f.GetRectInfos()[0].rect;
    const VTRect_<int>& e = rects[2];
    EXPECT_LT(q.height, rects[0].height);
    // The bowl ends on the base line, within a pixel or two of the "e".
    EXPECT_NEAR(q.y + q.height - 1, e.y + e.height - 1, 2);
    for (size_t i = 1; i < rects.size(); ++i)
        EXPECT_EQ(f.GetRectInfos()[i].rect.height, rects[i].height) << i;
}
