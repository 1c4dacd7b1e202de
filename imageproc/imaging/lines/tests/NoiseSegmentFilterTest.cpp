#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "falvex/KJQ_ProbeLineInfoStatistics.h"

namespace {

using veltrosan::VT_BinaryImageProbeLine;
using veltrosan::kjq::KJQ_ProbeLineInfoStatistics;
using Segment = VT_BinaryImageProbeLine::SegmentInfo;

// Runs of alternating colour from first, normalised widths 100 per pixel.
std::vector<Segment> Runs(const std::vector<int>& lengths, int first = 255)
{
    std::vector<Segment> runs;
    int colour = first;
    for (size_t i = 0; i < lengths.size(); ++i) {
        Segment run;
        run.index = static_cast<int>(i);
        run.length = lengths[i];
        run.normalizedLength = lengths[i] * 100;
        run.color = colour;
        runs.push_back(run);
        colour = 255 - colour;
    }
    return runs;
}

struct FilterCase {
    const char* name;
    std::vector<int> lengths;
    int first;
    int minOther, min255;
    int noise;
    std::vector<int> expected;
    std::vector<int> colours;
};

TEST(NoiseSegmentFilter, MergesNoiseRunsIntoTheirNeighbours)
{
    const std::vector<FilterCase> cases = {
        {"only run is noise", {1}, 255, 2, 2, 1, {}, {}},
        // The first noise run takes its follower along into the long run.
        {"two noise runs after a long run", {9, 1, 1, 7}, 255, 2, 2, 1, {11, 7}, {255, 0}},
        {"noise between runs of one colour", {6, 1, 8}, 0, 2, 2, 1, {15}, {0}},
        {"no noise", {4, 3, 5}, 255, 2, 3, 0, {4, 3, 5}, {255, 0, 255}},
        {"leading noise goes to the second run", {1, 5, 6}, 0, 2, 2, 1, {6, 6}, {255, 0}},
        {"trailing noise goes to the run before", {5, 6, 1}, 255, 2, 2, 1, {5, 7}, {255, 0}},
        // Thresholds per colour: a 2-wide bar is noise at 3, a 2-wide space is not.
        {"per colour thresholds", {5, 2, 2, 5}, 0, 2, 3, 1, {9, 5}, {0, 255}},
    };
    for (const FilterCase& c : cases) {
        std::vector<Segment> runs = Runs(c.lengths, c.first);
        EXPECT_EQ(KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, c.minOther, c.min255), c.noise)
            << c.name;
        std::vector<int> lengths, normalized, colours;
        for (const Segment& run : runs) {
            lengths.push_back(run.length);
            normalized.push_back(run.normalizedLength / 100);
            colours.push_back(run.color);
        }
        EXPECT_EQ(lengths, c.expected) << c.name;
        EXPECT_EQ(normalized, c.expected) << c.name;
        EXPECT_EQ(colours, c.colours) << c.name;
    }
}

TEST(NoiseSegmentFilter, EachRunIsJudgedByItsOwnLimit)
{
    struct Case {
        const char* name;
        std::vector<int> lengths;
        std::vector<int> limits;
        int noise;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        // The same two-pixel runs: noise under a limit of 3, kept under 2.
        {"narrow runs kept where their limit is low", {9, 2, 9, 2, 2, 2, 9}, {3, 3, 3, 2, 2, 2, 3}, 1, {20, 2, 2, 2, 9}},
        // Limits move with their runs as a merge removes runs before them:
        // the fourth run, second after the first merge, is judged by its 4.
        {"limits move with their runs", {8, 1, 3, 3, 8}, {2, 2, 2, 4, 2}, 2, {23}},
        {"the same runs under even limits", {8, 1, 3, 3, 8}, {2, 2, 2, 2, 2}, 1, {12, 3, 8}},
        {"leading noise by its own limit", {2, 5, 6}, {3, 2, 2}, 1, {7, 6}},
        {"no noise when every run meets its limit", {2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},
        // Limits that do not match the runs leave the row as it is.
        {"mismatched limits", {9, 1, 9}, {2, 2}, 0, {9, 1, 9}},
    };
    for (const Case& c : cases) {
        std::vector<Segment> runs = Runs(c.lengths);
        EXPECT_EQ(KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, c.limits), c.noise) << c.name;
        std::vector<int> lengths, normalized;
        for (const Segment& run : runs) {
            lengths.push_back(run.length);
            normalized.push_back(run.normalizedLength / 100);
        }
        EXPECT_EQ(lengths, c.expected) << c.name;
        EXPECT_EQ(normalized, c.expected) << c.name;
    }
}

// The rule told one merge at a time, erasing the merged runs as it goes:
// the model the filter must agree with on every row.
int MergeOneAtATime(std::vector<Segment>& runs, std::vector<int>& limits)
{
    int noise = 0;
    size_t i = 0;
    while (i < runs.size()) {
        if (runs[i].length >= limits[i]) {
            ++i;
            continue;
        }
        ++noise;
        const size_t into = i == 0 ? 1 : i - 1;
        const size_t from = i;
        const size_t count = i == 0 ? 1 : (i + 1 < runs.size() ? 2 : 1);
        for (size_t k = from; k < from + count; ++k)
            if (into < runs.size()) {
                runs[into].length += runs[k].length;
                runs[into].normalizedLength += runs[k].normalizedLength;
            }
        runs.erase(runs.begin() + static_cast<long>(from), runs.begin() + static_cast<long>(from + count));
        limits.erase(limits.begin() + static_cast<long>(from), limits.begin() + static_cast<long>(from + count));
    }
    return noise;
}

std::vector<int> Field(const std::vector<Segment>& runs, int Segment::*field)
{
    std::vector<int> values;
    for (const Segment& run : runs)
        values.push_back(run.*field);
    return values;
}

// Every row of up to seven runs of widths 1, 2, 3 and 6: noise runs at the
// start, at the end, in a row and alone, under colour limits and under
// limits of their own.
TEST(NoiseSegmentFilter, AgreesWithMergingOneRunAtATime)
{
    const int widths[] = {1, 2, 3, 6};
    for (int count = 1; count <= 7; ++count) {
        int combinations = 1;
        for (int k = 0; k < count; ++k)
            combinations *= 4;
        for (int code = 0; code < combinations; ++code) {
            std::vector<int> lengths;
            for (int k = 0, c = code; k < count; ++k, c /= 4)
                lengths.push_back(widths[c % 4]);
            for (int first : {0, 255}) {
                const std::vector<Segment> row = Runs(lengths, first);
                // Bars (colour 0) noise below 2, spaces below 3.
                std::vector<int> colourLimits;
                for (const Segment& run : row)
                    colourLimits.push_back(run.color == 255 ? 3 : 2);
                // Limits of their own, varying along the row.
                std::vector<int> ownLimits;
                for (int k = 0; k < count; ++k)
                    ownLimits.push_back(2 + (k * 5 + code) % 3);
                for (const std::vector<int>* limits : {&colourLimits, &ownLimits}) {
                    std::vector<Segment> expected = row;
                    std::vector<int> expectedLimits = *limits;
                    const int expectedNoise = MergeOneAtATime(expected, expectedLimits);
                    std::vector<Segment> runs = row;
                    const int noise = limits == &colourLimits
                                          ? KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, 2, 3)
                                          : KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, *limits);
                    const std::string name = "row " + std::to_string(code) + " of " + std::to_string(count) +
                                             (limits == &colourLimits ? " by colour" : " by own limits");
                    ASSERT_EQ(noise, expectedNoise) << name;
                    ASSERT_EQ(Field(runs, &Segment::length), Field(expected, &Segment::length)) << name;
                    ASSERT_EQ(Field(runs, &Segment::normalizedLength), Field(expected, &Segment::normalizedLength))
                        << name;
                    ASSERT_EQ(Field(runs, &Segment::index), Field(expected, &Segment::index)) << name;
                    ASSERT_EQ(Field(runs, &Segment::color), Field(expected, &Segment::color)) << name;
                }
            }
        }
    }
}

}  // namespace
