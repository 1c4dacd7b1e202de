#include <gtest/gtest.h>

#include <vector>

#include "imaging/lines/LatestCoveringSpan.h"

using namespace veltrosan;

TEST(LatestCoveringSpan, APointGetsTheLatestSpanHoldingIt)
{
    LatestCoveringSpan spans(-3, 40);
    spans.Cover(0, 10, 0);
    spans.Cover(5, 20, 1);
    spans.Cover(12, 12, 2);   // empty
    spans.Cover(30, 25, 3);   // backwards: empty
    spans.Cover(-3, 1, 4);
    spans.Cover(38, 60, 5);   // runs past the points
    const struct {
        int point;
        int latest;
    } cases[] = {
        {-4, -1}, {-3, 4}, {0, 4}, {1, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 1},
        {12, 1},  {19, 1}, {20, -1}, {27, -1}, {37, -1}, {38, 5}, {40, 5}, {41, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spans.Latest(c.point), c.latest) << c.point;
}

// Thousands of spans, as a noise contour gives: every point's answer is the
// one that reading the spans from the latest back gives.
TEST(LatestCoveringSpan, ManySpansAnswerAsReadingThemBackwards)
{
    struct Span {
        int begin, end;
    };
    std::vector<Span> list;
    unsigned seed = 17;
    auto next = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(m));
    };
    for (int i = 0; i < 3000; ++i) {
        const int b = next(5000);
        list.push_back({b, b + next(40) - 5});
    }
    LatestCoveringSpan spans(0, 5040);
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        spans.Cover(list[static_cast<size_t>(i)].begin, list[static_cast<size_t>(i)].end, i);
        if (i % 500 != 499)
            continue;
        for (int p = 0; p <= 5040; p += 7) {
            int expected = -1;
            for (int j = i; j >= 0 && expected < 0; --j)
                if (list[static_cast<size_t>(j)].begin <= p && p < list[static_cast<size_t>(j)].end)
                    expected = j;
            ASSERT_EQ(spans.Latest(p), expected) << p << " after " << i;
        }
    }
}

// A kept instance reset to other points forgets the spans before, also
// where the earlier, wider table marked nodes the new one reuses.
TEST(LatestCoveringSpan, AResetInstanceAnswersAsAFreshOne)
{
    LatestCoveringSpan kept(-10, 200);
    kept.Cover(-10, 200, 7);
    kept.Cover(3, 9, 8);
    kept.Reset(0, 20);
    kept.Cover(5, 12, 0);
    LatestCoveringSpan fresh(0, 20);
    fresh.Cover(5, 12, 0);
    for (int p = -12; p <= 202; ++p)
        EXPECT_EQ(kept.Latest(p), fresh.Latest(p)) << p;
    EXPECT_EQ(kept.Latest(4), -1);
    EXPECT_EQ(kept.Latest(30), -1);
}
