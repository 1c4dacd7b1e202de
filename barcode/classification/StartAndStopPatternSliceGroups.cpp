/*
 * Collects PDF417 start and reversed stop pattern slices from different probe lines into groups,
 * and judges which groups are believable. GroupSlices gives each new slice to the first group
 * whose IsSameGroup accepts it, or opens a group with it, then sorts the groups by priority.
 * Groups hold indexes into the scanner's slice list, so that list must keep its order while they
 * exist. Bar positions are averaged as fractions of the probe line's length, which makes lines of
 * different lengths comparable. The two validity checks go back to the image with further probe
 * lines.
 */
#include <algorithm>
#include <cmath>

#include "classification/ConnectedComponentThin.h"
#include "classification/PDF417Classifier.h"
#include "classification/StartAndStopPatternProbes.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

Group::PotentialPDF417StartAndReverseStopPatternSliceGroup(const Slices& slices, int index)
{
    const Slice& s = slices[index];
    members.push_back(index);
    meanBarStart = static_cast<float>(s.barStart) / static_cast<float>(s.lineLength);
    meanBarEnd = static_cast<float>(s.barEnd) / static_cast<float>(s.lineLength);
    isBarAssembled = s.isBarAssembled;
    type = s.type;
    minModuleSize = maxModuleSize = meanModuleSize = s.moduleSize;
    outerPointSum[0] = s.outerPoint.x;
    outerPointSum[1] = s.outerPoint.y;
    innerPointSum[0] = s.innerPoint.x;
    innerPointSum[1] = s.innerPoint.y;
}

void Group::AddMember(const Slices& slices, int index)
{
    const Slice& s = slices[index];
    // The number of members before this one. The index is pushed last, so the old mean weighs c
    // and the new slice 1: two members at a mean start of 0.10 and a slice at 0.16 give (0.16 +
    // 0.10 * 2) / 3 = 0.12.
    const float c = static_cast<float>(members.size());
    const float length = static_cast<float>(s.lineLength);
    meanBarStart = (static_cast<float>(s.barStart) / length + meanBarStart * c) / (c + 1.0f);
    meanBarEnd = (static_cast<float>(s.barEnd) / length + meanBarEnd * c) / (c + 1.0f);
    // One slice with an unassembled bar clears the flag for the whole group, and later members
    // cannot set it again.
    if (s.isBarAssembled == 0)
        isBarAssembled = 0;
    minModuleSize = std::min(minModuleSize, s.moduleSize);
    maxModuleSize = std::max(maxModuleSize, s.moduleSize);
    outerPointSum[0] += s.outerPoint.x;
    outerPointSum[1] += s.outerPoint.y;
    innerPointSum[0] += s.innerPoint.x;
    innerPointSum[1] += s.innerPoint.y;
    meanModuleSize = (c * meanModuleSize + s.moduleSize) / (c + 1.0f);
    members.push_back(index);
}

bool Group::IsSameGroup(const Slices& slices, int index) const
{
    const Slice& s = slices[index];
    // The last member always exists, because the constructor puts the first index in. Lines of
    // earlier members are not compared.
    if (s.type != type || s.lineIndex == slices[members.back()].lineIndex)
        return false;
    // One rounded mean module in pixels, but at least 2. With a mean module of 3.2, a mean start
    // of 0.1 and a line of 200 pixels, the slice's bar must start between 17 and 23.
    const float tol = static_cast<float>(std::max(2, MathUtils::round(meanModuleSize)));
    const float length = static_cast<float>(s.lineLength);
    return std::fabs(static_cast<float>(s.barStart) - meanBarStart * length) <= tol &&
           std::fabs(static_cast<float>(s.barEnd) - meanBarEnd * length) <= tol;
}

// Larger groups come first; at equal size those with an unassembled bar, then those whose bar
// begins nearer the start of the line.
bool Group::CompareGroupPriority::operator()(const Group& a, const Group& b) const
{
    if (a.members.size() != b.members.size())
        return a.members.size() > b.members.size();
    if (a.isBarAssembled != b.isBarAssembled)
        return a.isBarAssembled == 0;
    return a.meanBarStart < b.meanBarStart;
}

bool Group::CheckIsValidPDF417StartOrReverseStopPatternGroup(const VTMatrix& image, const VT_Quad& quad, bool,
                                                             const Slices& slices) const
{
    const size_t count = members.size();
    // Small modules need more evidence: above 2 pixels two members are enough, otherwise three, or
    // two if both lie on edge lines.
    if (meanModuleSize > 2.0f) {
        if (count < 2)
            return false;
    } else if (count < 3) {
        if (count < 2 || !slices[members[0]].isEdgeLine || !slices[members[1]].isEdgeLine)
            return false;
    }
    if (isBarAssembled == 0)
        return true;

    // An assembled bar must be solid: few thin gaps along it ...
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, INVALID_POINT, INVALID_POINT);
    const VT_LineSegmentEnhanced middle(RelativePoint(quad, meanBarStart, 0.5f), RelativePoint(quad, meanBarEnd, 0.5f));
    // Bars of 21 pixels or more skip this test and go straight to the probes across.
    if (middle.GetPixelLength() < 21) {
        VT_BinaryImageProbeLine::ParameterObject along = parameters;
        along.firstSegmentColor = VBC_WHITE;
        along.probeMode = 0;
        along.maxRuns = 20;
        int gaps = 0;
        for (float b : {0.25f, 0.5f, 0.75f}) {
            const VT_BinaryImageProbeLine line =
                Probe(along, RelativePoint(quad, meanBarStart, b), RelativePoint(quad, meanBarEnd, b));
            const Runs& runs = line.GetSegmentInfoVector();
            // Runs alternate in colour, so the odd indexes are the gaps of a line that begins in
            // the bar. The count carries over between the three lines: two thin gaps reject the
            // group even when they lie on different lines.
            for (size_t r = 1; r < runs.size(); r += 2)
                if (runs[r].length < 3 && IsConnectedComponentFromPointThin(image, runs[r].startPixel) && ++gaps >= 2)
                    return false;
        }
    }
    // ... and dark across the rows.
    VT_BinaryImageProbeLine::ParameterObject across = parameters;
    across.probeMode = 1;
    across.maxRuns = 30;
    int bad = 0;
    for (int t = 0; t < 10; ++t) {
        // Ten positions strictly inside the bar: t = 0 gives (10 * start + end) / 11 and t = 9
        // gives (start + 10 * end) / 11, so the bar's blurred edges stay out of the count.
        const float a = (static_cast<float>(10 - t) * meanBarStart + static_cast<float>(t + 1) * meanBarEnd) / 11.0f;
        const VT_BinaryImageProbeLine line = Probe(across, RelativePoint(quad, a, 0.0f), RelativePoint(quad, a, 1.0f));
        const float ratio = line.CalcWhitePixelRatio();
        // A ratio of 0.4 is bad with 5 runs but passes with 9. One bad line is tolerated, the
        // second rejects the group.
        const bool isBad = ratio < 0.0909f || (line.GetSegmentInfoVector().size() < 7 && ratio < 0.5f);
        if (isBad && ++bad >= 2)
            return false;
    }
    return true;
}

// Lays probe lines between the first two members and counts those that show the pattern's wide bar
// in its place; later members are not looked at.
bool Scanner::CheckIsPatternValid(const std::vector<int>& members, TypeOfPDF417Pattern type,
                                  const VT_BinaryImageProbeLine::ParameterObject& parameters) const
{
    if (members.size() < 2)
        return false;
    VT_BinaryImageProbeLine::ParameterObject record = parameters;
    record.completeFirstSegment = true;
    const Slice& s = slices[members[0]];
    const Slice& t = slices[members[1]];
    const int d = std::min(static_cast<int>(s.outerPoint.DistanceTo(t.outerPoint)),
                           static_cast<int>(s.innerPoint.DistanceTo(t.innerPoint)));
    // Slices this close leave no room for a line between them, so there is nothing to disprove the
    // pattern.
    if (d < 2)
        return true;
    // The lines divide the space into div equal parts without repeating the two slices: d = 8
    // gives 4 lines and div 5, d = 20 gives 5 lines and div 6.
    const int steps = d < 13 ? d / 2 : 5;
    const int div = d < 13 ? steps + 1 : 6;
    const float m = (s.moduleSize + t.moduleSize) / 2.0f;
    const bool start = type == PDF417_START_PATTERN;
    // The wide bar is 8 modules in a start pattern and 7 in a stop pattern, with two modules
    // allowed either way. A start at m = 3 must measure 18 to 30 pixels.
    const float low = (start ? 6.0f : 5.0f) * m, high = (start ? 10.0f : 9.0f) * m;
    const float step[4] = {
        static_cast<float>(t.outerPoint.x - s.outerPoint.x) / div, static_cast<float>(t.outerPoint.y - s.outerPoint.y) / div,
        static_cast<float>(t.innerPoint.x - s.innerPoint.x) / div, static_cast<float>(t.innerPoint.y - s.innerPoint.y) / div};
    // Kept in floating point, so that cutting down to whole pixels does not add up from step to
    // step.
    float pos[4] = {static_cast<float>(s.outerPoint.x), static_cast<float>(s.outerPoint.y),
                    static_cast<float>(s.innerPoint.x), static_cast<float>(s.innerPoint.y)};
    int counted = 0;
    for (int j = 1; j <= steps; ++j) {
        for (int i = 0; i < 4; ++i)
            pos[i] += step[i];
        const VTPoint_<int> from(static_cast<int>(pos[0]), static_cast<int>(pos[1]));
        const VTPoint_<int> to(static_cast<int>(pos[2]), static_cast<int>(pos[3]));
        const VT_BinaryImageProbeLine line = Probe(record, from, to);
        const Runs& runs = line.GetSegmentInfoVector();
        float w = -1.0f, e = -1.0f;
        // A start has its wide bar at the outer end, a reversed stop at the inner end, so the
        // search begins there. The first dark run over three modules decides, even if its length
        // then falls outside the range; with none, w stays -1 and the line does not count.
        if (start) {
            for (const auto& run : runs)
                if (run.color == 255 && static_cast<float>(run.length) > 3.0f * m) {
                    w = static_cast<float>(run.length);
                    e = static_cast<float>(run.startPixel.DistanceTo(line.startPoint));
                    break;
                }
        } else {
            for (int r = static_cast<int>(runs.size()) - 1; r >= 1; --r)
                if (runs[r].color == 255 && static_cast<float>(runs[r].length) > 3.0f * m) {
                    w = static_cast<float>(runs[r].length);
                    e = static_cast<float>(runs[r].endPixel.DistanceTo(line.endPoint));
                    break;
                }
        }
        if (w >= low && w <= high && e >= 0.0f && e <= 2.0f * m)
            ++counted;
    }
    // With 5 lines and div 6, three must agree; with a single line and div 2, that one must.
    return counted >= div / 2;
}

// Beginning at firstSlice lets newly appended slices join the groups an earlier call left behind.
void Scanner::GroupSlices(size_t firstSlice)
{
    for (size_t s = firstSlice; s < slices.size(); ++s) {
        const int index = static_cast<int>(s);
        auto group = std::find_if(sliceGroups.begin(), sliceGroups.end(),
                                  [&](const Group& g) { return g.IsSameGroup(slices, index); });
        if (group != sliceGroups.end())
            group->AddMember(slices, index);
        else
            sliceGroups.emplace_back(slices, index);
    }
    // Sorted once all slices are placed, since the order decides which group is asked first; ties
    // keep the order they had.
    std::stable_sort(sliceGroups.begin(), sliceGroups.end(), Group::CompareGroupPriority());
}

}  // namespace kjq
}  // namespace veltrosan
