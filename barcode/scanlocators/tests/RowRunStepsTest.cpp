/*
 * Holds run search along a pixel row and a line stepper to slower references that are easy to
 * trust by eye. Rows are built from known run lengths, so a walk from run to run must give those
 * lengths back from either side. Single searches are also compared with a pixel-by-pixel walk, and
 * the visiting forms with the single searches, so the tests build on one another in that order.
 * The stepper is compared point by point with the sampled pixelation of the same line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/RowRunBounds.h"
#include "scanlocators/SampledLineSteps.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A row of exactly the runs' pixels, alternating a and b, in a buffer of its
// own size so that a read past the row's end is a heap overflow.
std::vector<unsigned char> RowOf(const std::vector<int>& runs, unsigned char a, unsigned char b)
{
    std::vector<unsigned char> row;
    bool first = true;
    for (const int w : runs) {
        row.insert(row.end(), static_cast<size_t>(w), first ? a : b);
        first = !first;
    }
    return row;
}

// The widths must be above zero and a must differ from b. Equal values would melt neighbouring
// runs into one, and the walk could no longer return the list it was built from.
struct RunCase {
    const char* name;
    std::vector<int> runs;
    unsigned char a, b;
};

// Runs of 1 to 100 pixels across the sixteen-pixel blocks, values that
// differ in one bit, and ranges cut inside a run.
const RunCase kRunCases[] = {
    {"text strokes", {3, 2, 1, 4, 2, 2, 9, 1, 1, 3}, 255, 0},
    {"block edges", {15, 16, 17, 1, 31, 32, 33}, 0, 255},
    {"long margins", {100, 2, 64, 1, 48}, 255, 0},
    {"one bit apart", {5, 20, 3, 16}, 255, 254},
    {"single run", {40}, 0, 255},
};

TEST(RowRunBounds, WalkEveryRunOfARowBothWaysAndStopAtTheRangeEnds)
{
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> row = RowOf(c.runs, c.a, c.b);
        const int last = static_cast<int>(row.size()) - 1;
        std::vector<int> walked;
        for (int x = 0; x <= last;) {
            // The end is exclusive but the start found by the leftward search is inclusive, hence
            // end - x here and x - start + 1 below. For widths 3, 2, 1 the ends are 3, 5, 6.
            const int end = RowRunEnd(row.data(), x, last);
            walked.push_back(end - x);
            x = end;
        }
        EXPECT_EQ(walked, c.runs);
        std::vector<int> walkedLeft;
        for (int x = last; x >= 0;) {
            const int start = RowRunStart(row.data(), x, 0);
            // Runs are met from the right, so each width goes in at the front to bring the list
            // back into the order of c.runs.
            walkedLeft.insert(walkedLeft.begin(), x - start + 1);
            x = start - 1;
        }
        EXPECT_EQ(walkedLeft, c.runs);

        // Every start and every cut of the range: the end of a pixel-by-pixel
        // walk.
        for (int from = 0; from <= last; ++from)
            for (int cut = from; cut <= last; ++cut) {
                // When the cut falls inside the run, the expected end is cut + 1: with a first run
                // of 15, from 3 and cut 9 give 10.
                int expected = from + 1;
                while (expected <= cut && row[static_cast<size_t>(expected)] == row[static_cast<size_t>(from)])
                    ++expected;
                ASSERT_EQ(RowRunEnd(row.data(), from, cut), expected) << "from " << from << " cut " << cut;
                int start = cut;
                while (start > from && row[static_cast<size_t>(start - 1)] == row[static_cast<size_t>(cut)])
                    --start;
                ASSERT_EQ(RowRunStart(row.data(), cut, from), start) << "from " << cut << " first " << from;
            }
    }
}

TEST(RowRunBounds, VisitedRunEndsAreThoseOfARunByRunWalkAndStopWhenAsked)
{
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> row = RowOf(c.runs, c.a, c.b);
        const int last = static_cast<int>(row.size()) - 1;
        for (int from = 0; from <= last; ++from)
            for (int cut = from; cut <= last; ++cut) {
                std::vector<int> ends, starts;
                // The exclusive end is also the first pixel of the next run, so the assignment
                // alone moves the walk on, and it finishes once x reaches cut + 1.
                for (int x = from; x <= cut;)
                    ends.push_back(x = RowRunEnd(row.data(), x, cut));
                for (int x = cut; x >= from; x = starts.back() - 1)
                    starts.push_back(RowRunStart(row.data(), x, from));
                // Every one in turn, then only up to the second.
                for (const size_t wanted : {ends.size(), size_t{2}}) {
                    std::vector<int> visited;
                    VisitRowRunEnds(row.data(), from, cut, [&](int end) {
                        visited.push_back(end);
                        // The visitor has to stop at the first false. With a limit of two, a third
                        // entry in visited shows that it went on; a range of one run is covered by
                        // the std::min below.
                        return visited.size() < wanted;
                    });
                    ASSERT_EQ(visited, std::vector<int>(ends.begin(), ends.begin() + std::min(wanted, ends.size())))
                        << "ends from " << from << " to " << cut;
                }
                for (const size_t wanted : {starts.size(), size_t{2}}) {
                    std::vector<int> visited;
                    VisitRowRunStarts(row.data(), cut, from, [&](int start) {
                        visited.push_back(start);
                        return visited.size() < wanted;
                    });
                    ASSERT_EQ(visited,
                              std::vector<int>(starts.begin(), starts.begin() + std::min(wanted, starts.size())))
                        << "starts from " << cut << " down to " << from;
                }
            }
    }
}

// The points of the step-1 sampled pixelation of the line.
std::vector<VTPoint_<int>> Pixelated(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    std::vector<VTPoint_<int>> points;
    VT_LineSegmentEnhanced(a, b).Pixelate(points, VPM_SAMPLED_LINE, 1, -1);
    return points;
}

TEST(SampledLineSteps, GivesThePixelsOfTheSampledPixelationInOrder)
{
    // Every octant, both axes, the diagonals, a point and long shallow rays.
    const VTPoint_<int> o(50, 40);
    const VTPoint_<int> ends[] = {{250, 40},  {50, 240}, {-150, 40}, {50, -160}, {250, 240}, {-150, -160},
                                  {250, 47},  {247, 20}, {57, 240},  {37, -160}, {-149, 77}, {-150, 3},
                                  {60, -155}, {51, 41},  {50, 40},   {52, 45},   {245, 239}, {-3, -2}};
    for (const VTPoint_<int>& e : ends) {
        SCOPED_TRACE(testing::Message() << "to " << e.x << "," << e.y);
        // The stepper leaves out the starting point while the pixelation includes it, so o is put
        // in by hand.
        std::vector<VTPoint_<int>> stepped{o};
        SampledLineSteps steps(o, e);
        VTPoint_<int> q;
        while (steps.Next(q))
            stepped.push_back(q);
        const std::vector<VTPoint_<int>> expected = Pixelated(o, e);
        ASSERT_EQ(stepped.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(stepped[i] == expected[i]) << "point " << i;
        EXPECT_TRUE(stepped.back() == e);
        // A finished stepper must stay finished. For the end equal to o the loop body never runs,
        // and this is already the second call to return false.
        EXPECT_FALSE(steps.Next(q));
    }
}

}  // namespace
