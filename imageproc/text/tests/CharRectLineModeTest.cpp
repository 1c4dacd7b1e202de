/*
 * Checks the rules by which letter rectangles of a text line get a type such as short, tall or
 * descender. Edge comparison yields alignment codes, and these yield a type, with or without a
 * typed reference. Further tests cover font runs, groups typed together, failure counts and the
 * choice of nearby lines. Segments, segId links and line heights are filled in by hand where a
 * step needs them, so it can run without the full typing pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "falvex/VTCharRectTypeFilter.h"

using namespace veltrosan;

namespace {

// One segment of the line's font with short height 10 and tall height 20:
// alignment tolerance 10.
VTRef<VTCharRectTypeFilter> PairFilter(int targetTop, int refTop, int targetBottom, int refBottom)
{
    // Bottoms are inclusive rows, hence the + 1: top 100 and bottom 130 make a height of 31.
    const std::vector<VTRect_<int>> rects = {VTRect_<int>(0, targetTop, 10, targetBottom - targetTop + 1),
                                             VTRect_<int>(20, refTop, 10, refBottom - refTop + 1)};
    VTRef<VTCharRectTypeFilter> f(new VTCharRectTypeFilter(rects, std::vector<std::vector<int>>{{0, 1}}));
    SegInfo seg({0, 1}, 0, 0.0f, 0);
    seg.shortHeight = 10;
    seg.tallHeight = 20;
    f->GetSegInfos().push_back(seg);
    for (RectInfo& r : f->GetRectInfos())
        r.segId = 0;
    return f;
}

}  // namespace

TEST(CharRectLineMode, AlignmentCodesWithToleranceTen)
{
    struct Case {
        // Codes are seen from the target: 0 aligned, 1 the target reaches beyond the reference at
        // that edge, 2 it falls short, -1 unclear. Rows grow downwards, so the smaller top reaches
        // further.
        int targetTop, refTop, top;
        int targetBottom, refBottom, bottom;
    };
    const Case cases[] = {
        {100, 102, 0, 130, 130, 0},   // tops 2 apart: aligned
        {100, 108, 1, 130, 122, 1},   // reference top 8 lower; target bottom 8 lower
        {108, 100, 2, 122, 130, 2},   // the other way round
        {100, 105, -1, 130, 135, -1}, // 5 apart: neither below 3 nor above 6.7
        {100, 115, -1, 130, 145, -1}, // 15 apart: beyond 10 / 0.67
    };
    for (const Case& c : cases) {
        VTRef<VTCharRectTypeFilter> f = PairFilter(c.targetTop, c.refTop, c.targetBottom, c.refBottom);
        AlignInfo a;
        f->GetAlignInfo(0, 1, 0, a);
        EXPECT_EQ(a.topAlign, c.top) << c.targetTop << " vs " << c.refTop;
        EXPECT_EQ(a.bottomAlign, c.bottom) << c.targetBottom << " vs " << c.refBottom;
    }
    // The offset moves the target before it is compared.
    VTRef<VTCharRectTypeFilter> f = PairFilter(92, 100, 122, 130);
    AlignInfo a;
    // 92 + 8 = 100 and 122 + 8 = 130 match; without the offset the codes would be 1 and 2.
    f->GetAlignInfo(0, 1, 8, a);
    EXPECT_EQ(a.topAlign, 0);
    EXPECT_EQ(a.bottomAlign, 0);
}

TEST(CharRectLineMode, TypesFromAlignment)
{
    struct Case {
        VTCharRectType ref;
        int top, bottom;
        VTCharRectType expected;
    };
    // A bottom level with a short letter's is on the base line, which still holds when the top is
    // unclear. Level with a tall descender's it is not, so that case stays undecided. An undecided
    // reference decides nothing, even if both edges match.
    const Case cases[] = {
        {CRT_SHORT, 1, 0, CRT_TALL},           {CRT_SHORT, -1, 0, CRT_ON_BASE_LINE},
        {CRT_SHORT, -1, 1, CRT_UNDECIDED},     {CRT_SHORT, 0, 1, CRT_DESCENDER},
        {CRT_TALL, 0, 1, CRT_TALL_DESCENDER},  {CRT_TALL, 1, 0, CRT_ON_BASE_LINE},
        {CRT_TALL, 2, 1, CRT_DESCENDER},       {CRT_TALL, 0, -1, CRT_UNDECIDED},
        {CRT_DESCENDER, 0, 2, CRT_SHORT},      {CRT_DESCENDER, 1, 2, CRT_TALL},
        {CRT_TALL_DESCENDER, 2, 2, CRT_SHORT}, {CRT_TALL_DESCENDER, -1, 0, CRT_UNDECIDED},
        {CRT_UNDECIDED, 0, 0, CRT_UNDECIDED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTCharRectTypeFilter::GetTypeByAlign_Ref(c.ref, AlignInfo{c.top, c.bottom}), c.expected)
            << "reference " << c.ref << " alignment (" << c.top << ", " << c.bottom << ")";
    using Pair = std::pair<VTCharRectType, VTCharRectType>;
    // The pair holds the target's type, then the reference's. Without a known type a clear
    // difference can fix both, while equal edges only say that the two are alike.
    EXPECT_EQ(VTCharRectTypeFilter::GetTypeByAlign_WORef(AlignInfo{1, 0}), Pair(CRT_TALL, CRT_SHORT));
    EXPECT_EQ(VTCharRectTypeFilter::GetTypeByAlign_WORef(AlignInfo{2, 1}), Pair(CRT_DESCENDER, CRT_TALL));
    EXPECT_EQ(VTCharRectTypeFilter::GetTypeByAlign_WORef(AlignInfo{0, 0}),
              Pair(CRT_SAME_AS_REFERENCE, CRT_SAME_AS_REFERENCE));
    EXPECT_EQ(VTCharRectTypeFilter::GetTypeByAlign_WORef(AlignInfo{-1, 0}), Pair(CRT_UNDECIDED, CRT_UNDECIDED));
}

TEST(CharRectLineMode, SplitLineByFontAndGroups)
{
    std::vector<VTRect_<int>> rects;
    for (int i = 0; i < 4; ++i)
        rects.emplace_back(i * 20, 0, 10, 10);
    VTRef<VTCharRectTypeFilter> f(new VTCharRectTypeFilter(rects, std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    const int fonts[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        f->GetSegInfos().emplace_back(std::vector<int>{i}, 0, 0.0f, fonts[i]);
        f->GetRectInfos()[i].segId = i;
    }
    std::vector<std::pair<int, int>> ranges;
    f->SplitLineByFont(0, ranges);
    // Both ends are inclusive. Rectangle 3 does not join the first run although both have font 0,
    // because rectangle 2 lies between them.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {3, 3}}));

    VTRef<VTCharRectTypeFilter> empty(new VTCharRectTypeFilter(rects, std::vector<std::vector<int>>{{}}));
    ranges.clear();
    empty->SplitLineByFont(0, ranges);
    // An empty line still yields one range, whose end before its start makes a first-to-last loop
    // run zero times.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, -1}}));

    // Typing one member of a group types all; a tall descender has no bottom line.
    VTRef<VTCharRectTypeFilter> g(new VTCharRectTypeFilter(rects, std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    g->GetSegInfos().emplace_back(std::vector<int>{0, 1, 2, 3}, 0, 0.0f, 0);
    for (RectInfo& r : g->GetRectInfos())
        r.segId = 0;
    g->SetHomo(1, 2);
    g->SetHomo(3, 2);  // only 2 is grouped: 3 joins its group
    ASSERT_EQ(g->GetSegInfos()[0].homoGroups.size(), 1u);
    EXPECT_EQ(g->GetSegInfos()[0].homoGroups[0], (std::set<int>{1, 2, 3}));
    // The list names the rectangles this type rests on: 2 rests on 0, which is why a failure of 2
    // later raises the count of 0 from 99 to 100.
    g->SetRectType(2, CRT_TALL_DESCENDER, {0}, true);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(g->GetRectInfos()[i].type, CRT_TALL_DESCENDER);
        EXPECT_EQ(g->GetRectInfos()[i].topLine, 1);
        EXPECT_EQ(g->GetRectInfos()[i].bottomLine, -1);
    }
    EXPECT_TRUE(g->GetSegInfos()[0].homoGroups[0].empty());
    g->SetRectType(0, CRT_ON_BASE_LINE, {}, false);
    // This type starts with a count far above the 3 at which a left neighbour is passed over as a
    // reference.
    EXPECT_EQ(g->GetRectInfos()[0].failCount, 99);
    g->SetFailedRef(1, 2);
    g->SetFailedRef(1, 2);  // once per pair: 2 and what its type rests on
    EXPECT_EQ(g->GetRectInfos()[2].failCount, 1);
    EXPECT_EQ(g->GetRectInfos()[0].failCount, 100);
    g->ResetRect(2);
    EXPECT_EQ(g->GetRectInfos()[2].type, CRT_UNDECIDED);
    EXPECT_EQ(g->GetRectInfos()[2].failCount, 0);
}

TEST(CharRectLineMode, NearLinesBelowWithinTwentyShortHeights)
{
    struct Case {
        std::vector<int> below;  // distances of the other lines
        // With {150, 300} the 300 is dropped, as 150 was collected first and is nearer. With {300,
        // 150} the 300 is taken as first candidate and stays, sorted behind 150.
        std::vector<int> found;  // their indices (1 based on the list), nearest first
    };
    // H = 10: up to 200 is collected, above 400 dropped; in between only as
    // the first candidate or nearer than the first one collected.
    const Case cases[] = {{{150, 300}, {1}}, {{300}, {1}}, {{450}, {}}, {{300, 150}, {2, 1}}, {{150, 180}, {1, 2}}};
    for (const Case& c : cases) {
        std::vector<VTRect_<int>> rects;
        std::vector<std::vector<int>> lines;
        for (size_t l = 0; l <= c.below.size(); ++l) {
            // y is the centre row, as boxes start at y - 5 and are 10 high, so below holds centre
            // distances.
            const int y = l == 0 ? 100 : 100 + c.below[l - 1];
            // Taken before the boxes are appended, so size() and size() + 1 are the indices of the
            // next two.
            lines.push_back({static_cast<int>(rects.size()), static_cast<int>(rects.size() + 1)});
            rects.emplace_back(10, y - 5, 10, 10);
            rects.emplace_back(200, y - 5, 10, 10);
        }
        VTRef<VTCharRectTypeFilter> f(new VTCharRectTypeFilter(rects, lines));
        for (LineInfo& line : f->GetLineInfos()) {
            line.shortHeight = 10;
            line.heightsInited = true;
        }
        std::vector<int> out;
        f->FindRefLine(0, false, out);
        EXPECT_EQ(out, c.found) << "first distance " << c.below[0];
        out.clear();
        f->FindRefLine(0, true, out);
        EXPECT_TRUE(out.empty());
    }
}
