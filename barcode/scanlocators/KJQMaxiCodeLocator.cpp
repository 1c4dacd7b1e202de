/*
 * Filters bull's-eye candidates from the contour image and builds a zone for each one kept. The
 * constructor does all the work: it collects the regions of decoded codes, skips blocks centred in
 * them, then either accepts a block on its evidence or scores it. Scoring walks outwards from the
 * centre in four directions, compares opposite sides run by run, and samples diagonals when the
 * axes alone do not settle it. The walks share one routine and one signed run format, and read the
 * binary image that the constructor must have set first.
 */
#include "scanlocators/KJQMaxiCodeLocator.h"

#include "scanlocators/ConnectBlockEntries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decode/BarcodeImageProcess.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kEvidenceTaken = 4;  // levels above this are taken unscored
constexpr int kScoreTaken = 60;    // scores above this make a zone
// Turns a radius into a module size: a radius of 22 pixels gives modules of 4.
constexpr float kModulesPerRadius = 5.5f;

bool isDark(unsigned char value)
{
    return value >= 128;  // ink is 255 in the contour binary image
}

// Whether a dark run is wide enough to be one of the rings (every run
// counts at module estimates under 5).
bool ringWide(int run, float module)
{
    // At module 8 the limit is 2.4, so a run of 3 counts and one of 2 does not. Passing module 0
    // switches the filter off.
    return module < 5.0f || run > 0.3f * module;
}

// The pixels a ring walk stepped, less what a data module touching the
// outer ring added to its run: the rings are as wide as each other, so the
// outer one counts no wider than the widest inner one.
int ringReach(const std::vector<int>& runs, int stepped, float module)
{
    // A walk that ended on light ran into the image border, so there is no outer ring to correct.
    if (runs.empty() || runs.back() >= 0)
        return stepped;
    int inner = 0;
    int rings = 0;
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        if (runs[i] < 0 && ringWide(-runs[i], module)) {
            inner = std::max(inner, -runs[i]);
            ++rings;
        }
    }
    const int outer = -runs.back();
    // The correction needs exactly two inner rings to compare with, and an outer run more than
    // half as wide again. With inner 4 and outer 7, 14 exceeds 12 and 30 steps become 27; an outer
    // run of 6 is left alone.
    if (rings != 2 || 2 * outer <= 3 * inner)
        return stepped;
    return stepped - (outer - inner);
}

// One walk's score: 100 for mirror-equal sides, falling with their width
// difference relative to the diameter.
int sideScore(std::vector<int>& first, std::vector<int>& second, int firstLength, int secondLength)
{
    // This also covers walks that started on the border: they leave their runs empty and fail
    // here.
    if (!KJQMaxiCodeLocator::isValidDis(first) || !KJQMaxiCodeLocator::isValidDis(second))
        return 0;
    const int asymmetry = KJQMaxiCodeLocator::diffVecGrad(first, second);
    if (asymmetry < 0)
        return 0;
    // Sides of 30 steps each with a summed difference of 6 score 100 - 1200 / 60 = 80.
    int score = static_cast<int>(std::lround(100.0 - 200.0 * asymmetry / (firstLength + secondLength)));
    // Small bull's-eyes lose a pixel or two per ring to sampling alone.
    if (firstLength <= 10 && secondLength <= 10)
        score = std::min(100, score * 2);
    return score;
}

}  // namespace

KJQMaxiCodeLocator::KJQMaxiCodeLocator(VTContourImg* image, std::vector<VTRef<KJQCodeAreaUnit>>& decodedUnits)
    : KJQBarcodeZoneLocatorBase(image)
{
    FunctionLogScope log(1, "KJQMaxiCodeLocator");
    // Without binary pixels the result list stays empty and binaryImage unset, which is why the
    // methods that use it check it or the centre first.
    if (!image || !image->GetBinImg() || image->GetBinImg()->empty())
        return;
    binaryImage = VTRef<VTMatrix>(image->GetBinImg());
    std::vector<CodeConnBlock>& blocks = image->GetMaxicodeConnBlockSet();
    VTLog::m_instance.WriteTextLog(6, "mxcontour.size = %d", static_cast<int>(blocks.size()));

    const int cols = binaryImage->cols(), rows = binaryImage->rows();
    // The decoded regions, each computed once.
    std::vector<VTRef<VT_Quad>> regions(decodedUnits.size());
    // Skipped units leave a null entry in regions, which the test below passes over.
    for (std::size_t u = 0; u < decodedUnits.size(); ++u) {
        KJQCodeAreaUnit* unit = decodedUnits[u].get();
        // A result without four corners clears no region.
        if (!unit || !unit->decodeResult || (unit->decodeResult->getBarcodeFormat() & BF_PATCHCODE) ||
            unit->decodeResult->getResultPoints().size() < 4)
            continue;
        VTPoint_<int> quad[4];
        BarcodeImageProcess::GetSuccessResultClearRange(unit->decodeResult, quad,
                                                        static_cast<float>(image->GetScaleLevel()), 0, 0, cols, rows);
        regions[u] = MakeRef<VT_Quad>(quad);
    }

    for (CodeConnBlock& block : blocks) {
        // A centre on the region's edge counts as decoded too; only one strictly outside goes on.
        const bool decoded = std::any_of(regions.begin(), regions.end(), [&](const VTRef<VT_Quad>& region) {
            return region && region->CalcPointPositionRelation(block.center, 1) != VT_Quad::kPositionOutside;
        });
        if (decoded)
            continue;
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(cols, rows);
        MaxiCodeInfo& maxi = zone->maxiCodeInfo;
        maxi.point1 = block.center;
        maxi.point2 = block.center;
        int score = 100;
        float radius = block.sizeEstimate;
        // Strong evidence keeps the block's own vertices, its size estimate as radius and a score
        // of 100. The walks here only measure the diameters, vertical into value1 and horizontal
        // into value2.
        if (block.extraInfo > kEvidenceTaken) {
            zone->SetVertices(block.vertices);
            calCirlce(block.center, radius / 6.0f, maxi.value2, maxi.value1);
        } else {
            score = CalMaxiCodeScore(block, radius);
            // A score above the limit also means that radius was measured: CalMaxiCodeScore leaves
            // it untouched only when both axes are at 45 or less, and their mean then fails here.
            if (score <= kScoreTaken)
                continue;
            const int cx = block.center.x, cy = block.center.y;
            const VTPoint_<int> corners[4] = {
                {static_cast<int>(cx - radius), static_cast<int>(cy - radius)},
                {static_cast<int>(cx + radius), static_cast<int>(cy - radius)},
                {static_cast<int>(cx + radius), static_cast<int>(cy + radius)},
                {static_cast<int>(cx - radius), static_cast<int>(cy + radius)},
            };
            zone->SetVertices(corners);
            // -1 marks the diameters as not measured, as calCirlce does for a centre outside the
            // image.
            maxi.value1 = maxi.value2 = -1;
        }
        maxi.size = radius;
        zone->moduleSize = radius / kModulesPerRadius;
        zone->formatContainer.locatedType = LBF_MAXICODE;
        zone->formatContainer.SetFormatScore(LBF_MAXICODE, score);
        resultAreas.push_back(zone);
    }
    VTLog::m_instance.WriteTextLog(6, "mxresult.size = %d", static_cast<int>(resultAreas.size()));
}

KJQMaxiCodeLocator::~KJQMaxiCodeLocator() = default;

// Shared by the four public walks: one of dx and dy is 1 or -1, the other 0. Runs are appended, so
// the caller passes an empty vector. Only the coordinate along the walk is range-checked here; the
// other must already lie in the image, which CalMaxiCodeScore and calCirlce ensure with
// isValidPoint.
int KJQMaxiCodeLocator::walk(int x, int y, int dx, int dy, std::vector<int>& runs, int darkRuns, float module)
{
    const cv::Mat& m = binaryImage->GetMat();
    const int length = dx ? m.cols : m.rows;
    int at = dx ? x : y;
    if (at <= 0 || at >= length - 1)
        return 1;
    const int step = dx ? dx : dy;
    auto pixel = [&](int along, int across) {
        return dx ? m.at<unsigned char>(across, along) : m.at<unsigned char>(along, across);
    };
    const int across = dx ? y : x;
    const int acrossLength = dx ? m.rows : m.cols;
    auto push = [&](int run, bool dark) {
        runs.push_back(dark ? -run : run);
        return dark && ringWide(run, module);
    };
    // The start pixel counts in the first run but not as a step. When the last ring completes, the
    // steps therefore equal the summed run widths: 3 light and 4 dark pixels end after 7 steps.
    int run = 1, dark = 0, stepped = 0;
    while (at > 0 && at < length - 1) {
        const int next = at + step;
        ++stepped;
        const bool current = isDark(pixel(at, across));
        const bool fresh = isDark(pixel(next, across));
        if (fresh == current) {
            ++run;
            at = next;
            continue;
        }
        // A one-pixel speck the walk would otherwise split a ring at.
        const bool inner = at != 1 && at != length - 2;
        if (inner && across > 0 && across < acrossLength - 1 && isDark(pixel(next + step, across)) != fresh &&
            isDark(pixel(next, across - 1)) != fresh && isDark(pixel(next, across + 1)) != fresh) {
            // The speck and the pixel behind it both join the current run, so the colours in runs
            // keep alternating.
            run += 2;
            at = next + step;
            ++stepped;
            continue;
        }
        // The run is stored in any case; light or too narrow ones just do not add to the dark
        // count.
        if (push(run, current) && ++dark >= darkRuns)
            return stepped;
        run = 1;
        at = next;
    }
    // The border cut this run short: it is stored but never counted as a ring.
    push(run, isDark(pixel(at, across)));
    return stepped;
}

int KJQMaxiCodeLocator::findHorizontalColorGrad(int x, int y, std::vector<int>& runs, int darkRuns, bool rightward)
{
    return walk(x, y, rightward ? 1 : -1, 0, runs, darkRuns, 0.0f);
}

// Takes y before x, unlike the horizontal walk. Upward means a step of -1, since rows grow
// downwards.
int KJQMaxiCodeLocator::findVerticalColorGrad(int y, int x, std::vector<int>& runs, int darkRuns, bool upward)
{
    return walk(x, y, 0, upward ? -1 : 1, runs, darkRuns, 0.0f);
}

int KJQMaxiCodeLocator::findHorizontalColorGradEx(int x, int y, std::vector<int>& runs, int darkRuns, float module,
                                                  bool rightward)
{
    return walk(x, y, rightward ? 1 : -1, 0, runs, darkRuns, module);
}

int KJQMaxiCodeLocator::findVerticalColorGradEx(int y, int x, std::vector<int>& runs, int darkRuns, float module,
                                                bool upward)
{
    return walk(x, y, 0, upward ? -1 : 1, runs, darkRuns, module);
}

bool KJQMaxiCodeLocator::isValidDis(std::vector<int>& runs)
{
    if (runs.size() < 4)
        return false;
    int largest = 0, smallest = 0, sum = 0;
    // The first run is only part of the centre and the last may be cut or widened by data, so
    // neither is judged.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const int v = std::abs(runs[i]);
        largest = i == 1 ? v : std::max(largest, v);
        smallest = i == 1 ? v : std::min(smallest, v);
        sum += v;
    }
    // Integer division makes this a limit just under 4: widths 7 and 2 pass, 8 and 2 fail. The
    // zero test has to come first to protect the division.
    if (smallest == 0 || largest / smallest > 3)
        return false;
    const int mean = sum / static_cast<int>(runs.size() - 2);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const float ratio = static_cast<float>(mean) / static_cast<float>(std::abs(runs[i]));
        if (ratio < 0.2f || ratio > 5.0f)
            return false;
    }
    return true;
}

int KJQMaxiCodeLocator::diffVecGrad(std::vector<int>& a, std::vector<int>& b)
{
    if (a.size() < 4 || b.size() < 4)
        return -1;
    int sum = 0;
    // The centre run is skipped, as it differs whenever the start is a little off centre. Both
    // walks start on the same pixel, so equal indexes hold the same colour and the signed
    // difference is one of width. Runs beyond the shorter walk are ignored.
    for (std::size_t i = 1; i < std::min(a.size(), b.size()); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum;
}

int KJQMaxiCodeLocator::diffVecGrad(std::vector<int>& runs)
{
    // Light runs at the ends are background outside the rings and are trimmed, so that the pairing
    // starts from dark runs on both sides.
    std::size_t first = 0, last = runs.size();
    if (last > first && runs[first] > 0)
        ++first;
    if (last > first && runs[last - 1] > 0)
        --last;
    const int n = static_cast<int>(last - first);
    if (n < 7)
        return -1;
    int sum = 0;
    // Pairs runs from the outside inwards but leaves out the outermost pair and the centre. Three
    // full rings give 11 runs, compared as 1-9, 2-8, 3-7 and 4-6.
    for (int i = 1; i < n / 2; ++i)
        sum += std::abs(runs[first + i] - runs[first + n - 1 - i]);
    return sum;
}

void KJQMaxiCodeLocator::segVector(std::vector<VTPoint_<int>>& pixels, std::vector<int>& runs)
{
    if (!binaryImage)
        return;
    int run = 0;
    bool dark = false;
    for (const VTPoint_<int>& p : pixels) {
        if (!binaryImage->isValidPoint(p.x, p.y)) {
            // Pixels before the line enters the image are skipped; once inside, the first one
            // outside ends the encoding.
            if (run > 0)
                return;  // the run in progress is cut, so it is dropped
            continue;
        }
        const bool here = isDark(binaryImage->GetMat().at<unsigned char>(p.y, p.x));
        if (run > 0 && here != dark) {
            runs.push_back(dark ? -run : run);
            run = 0;
        }
        dark = here;
        ++run;
    }
    if (run > 0)
        runs.push_back(dark ? -run : run);
}

int KJQMaxiCodeLocator::diagonalScore(const VTPoint_<int>& centre, int r, bool horizontalAxis, int angle, float radius)
{
    VT_LineSegmentEnhanced line = horizontalAxis
                                      ? VT_LineSegmentEnhanced({centre.x + r, centre.y}, {centre.x - r, centre.y})
                                      : VT_LineSegmentEnhanced({centre.x, centre.y + r}, {centre.x, centre.y - r});
    // Turning about the middle keeps the centre and the length of 2r, so the diagonal spans the
    // bull's-eye as measured along the axis.
    line.Rotate(LSPA_MIDDLE_POINT, angle);
    std::vector<VTPoint_<int>> pixels;
    std::vector<int> runs;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    segVector(pixels, runs);
    const int asymmetry = diffVecGrad(runs);
    if (asymmetry < 0 || radius <= 0.0f)
        return 0;
    // With radius 20 a difference of 5 scores 75; a difference larger than the radius goes below
    // zero and pulls the total down.
    return static_cast<int>(100.0f - static_cast<float>(asymmetry) / radius * 100.0f);
}

int KJQMaxiCodeLocator::CalMaxiCodeScore(CodeConnBlock& block, float& radius)
{
    if (!binaryImage)
        return 0;
    const int cx = block.center.x, cy = block.center.y;
    if (!binaryImage->isValidPoint(cx, cy))
        return 0;
    std::vector<int> rightRuns, leftRuns, downRuns, upRuns;
    const int right = findHorizontalColorGrad(cx, cy, rightRuns, 3, true);
    const int left = findHorizontalColorGrad(cx, cy, leftRuns, 3, false);
    const int h = sideScore(rightRuns, leftRuns, right, left);
    const int down = findVerticalColorGrad(cy, cx, downRuns, 3, false);
    const int up = findVerticalColorGrad(cy, cx, upRuns, 3, true);
    const int v = sideScore(downRuns, upRuns, down, up);

    // Neither axis looks like rings, so radius keeps the caller's value and the diagonals are not
    // sampled.
    if (h <= 45 && v <= 45)
        return (h + v) / 2;
    // Mirror-equal sides can both carry a data module on the outer ring.
    radius = h > v ? (ringReach(rightRuns, right, 0.0f) + ringReach(leftRuns, left, 0.0f)) / 2.0f
                   : (ringReach(downRuns, down, 0.0f) + ringReach(upRuns, up, 0.0f)) / 2.0f;
    // Two excellent axes need no diagonals.
    if (h > 90 && v > 90)
        return (h + v) / 2;
    const int r = static_cast<int>(radius);
    int sum = h + v + diagonalScore(block.center, r, h > v, 45, radius);
    // Three scores averaging about 71 are enough. Axes of 80 and 70 with a diagonal of 50 give
    // 200, so the second diagonal decides: at 60 the result is 260 / 4 = 65. One spoilt axis can
    // thus be made up for by the other three.
    if (sum > 212)
        return sum / 3;
    sum += diagonalScore(block.center, r, h > v, 135, radius);
    return sum / 4;
}

void KJQMaxiCodeLocator::calCirlce(VTPoint_<int>& centre, float module, int& horizontal, int& vertical)
{
    if (!binaryImage || !binaryImage->isValidPoint(centre.x, centre.y)) {
        horizontal = vertical = -1;
        return;
    }
    std::vector<int> runs;
    // The walk runs as the argument, so runs is filled before this body reads it. Clearing
    // afterwards is essential, because the next walk appends.
    const auto reach = [&](int stepped) {
        const int length = ringReach(runs, stepped, module);
        runs.clear();
        return length;
    };
    horizontal = reach(findHorizontalColorGradEx(centre.x, centre.y, runs, 3, module, true));
    horizontal += reach(findHorizontalColorGradEx(centre.x, centre.y, runs, 3, module, false));
    vertical = reach(findVerticalColorGradEx(centre.y, centre.x, runs, 3, module, false));
    vertical += reach(findVerticalColorGradEx(centre.y, centre.x, runs, 3, module, true));
}

void KJQMaxiCodeLocator::expandCircle(CodeConnBlock&) {}

}  // namespace kjq
}  // namespace veltrosan

void GetMaxicodeAreasByConnectBlock(veltrosan::kjq::entry::ZoneList& zones, veltrosan::VTContourImg* contourImage,
                                    veltrosan::kjq::entry::ZoneUnitList& units)
{
    using namespace veltrosan;
    // Constructing the locator runs the whole search; the zones are then taken over before it goes
    // out of scope.
    VTRef<kjq::KJQMaxiCodeLocator> locator = MakeRef<kjq::KJQMaxiCodeLocator>(contourImage, units);
    zones = locator->GetResultAreas();
}
