// Probe lines cast outward from a border that lies inside its code, and the
// distance at which the code texture ends along each of them. Black runs are
// ink (255), white runs background.
#include "scanlocators/bounds/LargeDisBdExtendProbeLines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "oned/ShortStableSort.h"
#include "ostrune/VTLineSteps.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kInk = 255;

// An empty list does not count as starting white, so callers never read the front of an empty list
// through this test.
bool StartsWhite(const std::vector<ProbeRun>& runs)
{
    return !runs.empty() && runs.front().color != kInk;
}

// Straight-line distance between the two end points, rounded to the nearest pixel; (0,0) to (3,4)
// gives 5. It is not the number of pixels a walk would visit.
int Length(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return static_cast<int>(std::lround(std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y))));
}

// Ends the line at run i.
void EndAt(ExtensionDisInfo& info, int i)
{
    const ProbeRun& run = info.segments[static_cast<size_t>(i)];
    info.distance = run.startPosition;
    info.segIndex = i;
    info.endPoint = run.startPixel;
}

// Same as EndAt, but i counts the probe's unmerged runs. After this call segIndex is an index into
// that raw list and must not be used on info.segments, where merging may have moved the runs.
void EndAtRawRun(ExtensionDisInfo& info, const std::vector<ProbeRun>& raw, int i)
{
    info.distance = raw[static_cast<size_t>(i)].startPosition;
    info.segIndex = i;
    info.endPoint = raw[static_cast<size_t>(i)].startPixel;
}

// A distance of -1 sorts behind every measured line, and codeStartIdx 0 keeps the line out of the
// later pattern comparison. The merged runs stay in place.
void ResetInfo(ExtensionDisInfo& info)
{
    info.distance = -1;
    info.endPoint = VTPoint_<int>(-1, -1);
    info.segIndex = 0;
    info.codeStartIdx = 0;
}

// Returns a reference, so a line without a probe needs an empty list that outlives the call;
// otherwise the reference is good only while the line keeps its probe.
const std::vector<ProbeRun>& RawRuns(const PerpProbeLine& line)
{
    static const std::vector<ProbeRun> none;
    return line.probe ? line.probe->GetSegmentInfoVector() : none;
}

}  // namespace

const float LargeDisBdExtendProbeLines::kPositions[kLineCount] = {0.25f, 0.5f, 0.75f, 0.1f, 0.9f};

// Absorbs each run of at most noise pixels, together with the run after it, into the run before
// it. Runs alternate in colour, so that following run has the colour of the one before and the
// result still alternates. With noise 2, lengths 10, 1, 8, 5 become 19, 5. Returns the number of
// merged runs. The output list is cleared first, so it must not be the input list.
int EraseNoise(const std::vector<ProbeRun>& segments, std::vector<std::pair<int, int>>& runs,
               std::vector<ProbeRun>& merged, int noise)
{
    runs.clear();
    merged.clear();
    // At most one merged run per run: the lists grow once.
    merged.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        // The first run is kept however short it is, because there is nothing before it to merge
        // into; this also guarantees that merged.back() exists below.
        if (i == 0 || segments[i].length > noise) {
            merged.push_back(segments[i]);
            continue;
        }
        ProbeRun& last = merged.back();
        last.length += segments[i].length;
        last.endPosition = segments[i].endPosition;
        last.endPixel = segments[i].endPixel;
        // The following run is taken in whole, whatever its length, and skipped by the loop. A
        // noise run at the very end has no successor and is just added to the last run.
        if (i + 1 < segments.size()) {
            ++i;
            last.length += segments[i].length;
            last.endPosition = segments[i].endPosition;
            last.endPixel = segments[i].endPixel;
        }
    }
    runs.reserve(merged.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        // Indices copied from the unmerged list no longer fit, so they are renumbered to match the
        // positions in merged.
        merged[i].index = static_cast<int>(i);
        runs.emplace_back(merged[i].length, merged[i].startPosition);
    }
    return static_cast<int>(merged.size());
}

bool paircompLargeToSmallExtensionDistanceInfoByDistance(const ExtensionDisInfo* a, const ExtensionDisInfo* b)
{
    // Strictly greater, so lines of equal distance compare as equivalent and the stable sort
    // leaves them in their existing order.
    return a->distance > b->distance;
}

LargeDisBdExtendProbeLines::LargeDisBdExtendProbeLines(const KJQ_CodeArea* area, int side,
                                                       const VT_LineSegmentEnhanced* edges, const VTMatrix* binary,
                                                       SearchDirection dir, int maxBlack, int longRun, float*)
    : maxBlackInterval(maxBlack),
      longRunLength(longRun),
      codeArea(area),
      image(binary),
      imageWidth(binary ? binary->cols() : 0),
      imageHeight(binary ? binary->rows() : 0),
      searchDir(dir)
{
    // edges holds the four sides in order round the zone, and side must be 0 to 3; the side two
    // further on is the opposite one.
    const VT_LineSegmentEnhanced& e = edges[side];
    const VT_LineSegmentEnhanced& o = edges[(side + 2) % 4];
    border[0] = e.startPoint.x;
    border[1] = e.startPoint.y;
    border[2] = e.endPoint.x;
    border[3] = e.endPoint.y;
    // The opposite side runs the other way round the zone.
    oppositeBorder[0] = o.endPoint.x;
    oppositeBorder[1] = o.endPoint.y;
    oppositeBorder[2] = o.startPoint.x;
    oppositeBorder[3] = o.startPoint.y;
    const int mode = area ? area->locationMode : 0;
    const int margin = mode == 4 ? 2 : mode == 8 ? 4 : 0;
    const int ex = std::abs(border[2] - border[0]), ey = std::abs(border[3] - border[1]);
    if (ex >= ey) {
        if (margin < ex / 4.0)
            marginX = margin;
    } else if (margin < ey / 4.0) {
        marginY = margin;
    }
    for (int i = 0; i < kLineCount; ++i)
        perpLines[i].extInfo.lineIndex = i;
    for (int i = 0; i < 3; ++i) {
        commonInfos[i] = &perpLines[i].extInfo;
        extraInfos[i] = &perpLines[i == 0 ? 3 : i == 1 ? 1 : 4].extInfo;
    }
}

// Gives the points at fraction t of the border and of the opposite border. With border x running
// from 100 to 200, t = 0.25 starts at x = 125 before the margin. Only the start is clamped into
// the image; far serves for direction and may lie outside.
void LargeDisBdExtendProbeLines::LineEnds(float t, VTPoint_<int>& start, VTPoint_<int>& far) const
{
    start.x = static_cast<int>(border[0] + t * (border[2] - border[0]) + marginX);
    start.y = static_cast<int>(border[1] + t * (border[3] - border[1]) + marginY);
    start.x = std::min(std::max(start.x, 0), imageWidth - 1);
    start.y = std::min(std::max(start.y, 0), imageHeight - 1);
    far.x = static_cast<int>(oppositeBorder[0] + t * (oppositeBorder[2] - oppositeBorder[0]) + marginX);
    far.y = static_cast<int>(oppositeBorder[1] + t * (oppositeBorder[3] - oppositeBorder[1]) + marginY);
}

VTRef<VT_BinaryImageProbeLine> LargeDisBdExtendProbeLines::ProbeSegment(const VTPoint_<int>& a,
                                                                        const VTPoint_<int>& b) const
{
    return VTRef<VT_BinaryImageProbeLine>(
        new VT_BinaryImageProbeLine(VT_BinaryImageProbeLine::ParameterObject(image, a, b), 0));
}

float LargeDisBdExtendProbeLines::InkRatio(const VTPoint_<int>& a, const VTPoint_<int>& b) const
{
    // Only the share is wanted: the pixels are counted as the walk passes
    // them, with no pixel list and no runs. A probe line's runs cover its
    // pixels from the first one inside the image to the next one outside.
    // The image's rows and shape in locals, a coordinate below 0 taken as a
    // large unsigned one: one test per axis.
    const cv::Mat& m = image->GetMat();
    const unsigned char* const data = m.ptr<unsigned char>(0);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(m.step[0]);
    const unsigned width = static_cast<unsigned>(imageWidth), height = static_cast<unsigned>(imageHeight);
    VTLineSteps walk(a, b);
    long long ink = 0, total = 0;
    const int steps = walk.Steps();
    // This path reads without bounds tests, so it is valid only while both ends are inside the
    // image and imageWidth and imageHeight match the matrix.
    if (InImage(a.x, a.y) && InImage(b.x, b.y)) {
        // Both ends inside: the walk moves monotonically on each axis, so
        // every pixel is inside and one running offset reads them all.
        std::ptrdiff_t at = a.y * stride + a.x;
        for (int s = 0; s <= steps; ++s, walk.Advance(at, stride))
            ink += data[at] == kInk ? 1 : 0;
        return static_cast<float>(ink) / static_cast<float>(steps + 1);
    }
    for (int s = 0; s <= steps; ++s, walk.Advance()) {
        const VTPoint_<int> p = walk.Point();
        if (static_cast<unsigned>(p.x) >= width || static_cast<unsigned>(p.y) >= height) {
            // Pixels before the line enters the image are skipped; once it has been inside, the
            // first pixel outside ends the count, as a straight line does not come back in. A line
            // that never enters yields 0.
            if (total > 0)
                break;
            continue;
        }
        ++total;
        ink += data[p.y * stride + p.x] == kInk ? 1 : 0;
    }
    return total > 0 ? static_cast<float>(ink) / static_cast<float>(total) : 0.0f;
}

// Extends the line through both points to the image border that dir names. In a 640 by 480 image
// with SD_LEFT, (500,200) and (300,240) meet x = 0 at y = 300. dir alone selects the border,
// whatever the order of the points. Equal points give no direction and fail with (-1,-1).
bool LargeDisBdExtendProbeLines::CalculateIntersectionPointWithImageBound(const VTPoint_<int>* pair,
                                                                          SearchDirection dir,
                                                                          VTPoint_<int>& out) const
{
    if (pair[0] == pair[1]) {
        out = VTPoint_<int>(-1, -1);
        return false;
    }
    // Worked on axes (u, v): u is the axis the target edge cuts, x for left
    // and right, y for up and down.
    const bool acrossX = dir == SD_LEFT || dir == SD_RIGHT;
    const auto u = [acrossX](const VTPoint_<int>& p) { return acrossX ? p.x : p.y; };
    const auto v = [acrossX](const VTPoint_<int>& p) { return acrossX ? p.y : p.x; };
    const auto make = [acrossX](long long pu, long long pv) {
        return acrossX ? VTPoint_<int>(static_cast<int>(pu), static_cast<int>(pv))
                       : VTPoint_<int>(static_cast<int>(pv), static_cast<int>(pu));
    };
    const int uSize = acrossX ? imageWidth : imageHeight, vSize = acrossX ? imageHeight : imageWidth;
    const bool towardZero = dir == SD_LEFT || dir == SD_UP;
    const VTPoint_<int>& a = pair[0];
    const VTPoint_<int>& p = pair[1];
    // 64-bit values keep the products of coordinate differences below from overflowing int.
    const long long au = u(a), av = v(a), du = u(p) - au, dv = v(p) - av;
    if (du == 0) {
        // Parallel to the target edge: it ends on the other axis' border.
        out = make(u(p), towardZero ? 0 : vSize - 1);
        return true;
    }
    const long long tu = towardZero ? 0 : uSize - 1;
    const long long tv = av + (tu - au) * dv / du;
    if (tv >= 0 && tv < vSize) {
        out = make(tu, tv);
        return true;
    }
    // The line leaves through a neighbouring border before it reaches the target edge, so it is
    // cut there instead. With (500,200) and (300,400) in the same 640 by 480 image, y would be 700
    // at x = 0; it is cut at y = 479, where x is 221. The dv test avoids a division by zero when
    // the line runs parallel to that border outside the image.
    const long long cv = tv < 0 ? 0 : vSize - 1;
    out = make(dv == 0 ? tu : au + (cv - av) * du / dv, cv);
    return true;
}

// Creates the requested lines that do not exist yet and gives them probes of one common length.
// Returns true only when a line was created, so repeating a request for existing lines returns
// false and the caller does not measure again. All four border ends must be inside the image.
bool LargeDisBdExtendProbeLines::ExtendProbeLines(const bool* request)
{
    if (!image || !InImage(border[0], border[1]) || !InImage(border[2], border[3]) ||
        !InImage(oppositeBorder[0], oppositeBorder[1]) || !InImage(oppositeBorder[2], oppositeBorder[3]))
        return false;
    bool created[kLineCount] = {false, false, false, false, false};
    bool any = false;
    int shortest = INT_MAX;
    for (int i = 0; i < kLineCount; ++i) {
        PerpProbeLine& line = perpLines[i];
        if (!lineCreated[i] && request[i]) {
            VTPoint_<int> far;
            LineEnds(kPositions[i], line.start, far);
            line.whiteRatio = InkRatio(line.start, far);
            // The pair runs from the opposite border to this one, so the line continues outward
            // past the border. A line whose two points coincide stays uncreated and without a
            // probe.
            const VTPoint_<int> pair[2] = {far, line.start};
            if (!CalculateIntersectionPointWithImageBound(pair, searchDir, line.end))
                continue;
            lineCreated[i] = created[i] = any = true;
        }
        // Lines from earlier calls count too, since their distances are compared with those of the
        // new ones.
        if (lineCreated[i])
            shortest = std::min(shortest, Length(line.start, line.end));
    }
    if (shortest == INT_MAX)
        return false;
    // About a twenty-third of the border length, at least 2 pixels: a border of 230 pixels gives
    // 10.
    const int pdfShift = std::max(2, Length(VTPoint_<int>(border[0], border[1]), VTPoint_<int>(border[2], border[3])) / 23);
    for (int i = 0; i < kLineCount; ++i) {
        PerpProbeLine& line = perpLines[i];
        // An older line is probed again only when it exceeds the new shortest length by more than
        // 8 pixels. line.end always keeps the full reach to the image border, so this compares the
        // uncut lengths.
        if (!lineCreated[i] || !(created[i] || Length(line.start, line.end) > shortest + 8))
            continue;
        VT_LineSegmentEnhanced segment(line.start, line.end);
        // The amount is zero or negative, so this trims the outer end and leaves the start on the
        // border. Lines of 300, 280 and 310 pixels are all probed over 280.
        segment.StretchLength(LSPA_END_POINT, static_cast<float>(shortest - Length(line.start, line.end)), LSLTM_PIXELS);
        line.probe = ProbeSegment(segment.startPoint, segment.endPoint);
        line.extInfo.lineIndex = i;
        if (LocatedFormat() == LBF_PDF417 && i < 3) {
            VT_LineSegmentEnhanced shifted = segment;
            shifted.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, pdfShift);
            shifted.MakeLineInBounds(imageWidth, imageHeight);
            VTRef<VT_BinaryImageProbeLine> second = ProbeSegment(shifted.startPoint, shifted.endPoint);
            // The parallel probe replaces the first only when it crosses more runs, that is, shows
            // more bar structure. The probe may then start beside line.start, so offsets must be
            // taken from the probe's own first pixel.
            if (second->GetSegmentInfoVector().size() > line.probe->GetSegmentInfoVector().size())
                line.probe = second;
        }
    }
    return any;
}

// Walks each line outward bar by bar while bars are at most M long and a bar with its gap is at
// most B, and puts the end at the start of the first bar that breaks this. With M = 20 and runs
// black 8, white 6, black 15, white 10, black 40, the end is at 39. A distance of -1 means not
// measured. Each infos entry must be the extInfo of the line its lineIndex names, because the
// black and white check reads the line's own record.
void LargeDisBdExtendProbeLines::CalculateExtensionDistance(int M, int R, ExtensionDisInfo** infos, int count,
                                                            const PerpProbeLine* lines, bool checkBlackWhite) const
{
    VTLog::m_instance.WriteTextLog(9, "CalculateExtensionDistance maxBlackInterval %d", M);
    const int B = static_cast<int>(2.5 * M);
    const float ms = codeArea ? codeArea->moduleSize : -1.0f;
    // The largest run treated as noise: a fifth of the module size when that is known, else M /
    // 32, at most 5 pixels either way. A module size of 12 gives 2.
    const int noise = ms > 0 ? std::min(5, static_cast<int>(0.2f * ms)) : std::min(5, M / 32);
    const int format = LocatedFormat();
    const bool oneD = format == LBF_ONED;
    const bool oneDLike = codeArea && IsSimilar1DBarcodeFormat(codeArea->formatContainer);
    // Only the first three lines vote on a shared wide gap, even when eight are measured.
    const int shown = std::min(3, count);

    for (int n = 0; n < count; ++n) {
        ExtensionDisInfo& info = *infos[n];
        const PerpProbeLine& line = lines[info.lineIndex];
        info.distance = -1;
        info.codeStartIdx = 0;
        if (!line.probe)
            continue;
        // Must come before EraseNoise, which copies the runs, so that the copies carry the values
        // computed here.
        if (oneD)
            line.probe->CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
        EraseNoise(line.probe->GetSegmentInfoVector(), info.runs, info.segments, noise);
        const std::vector<ProbeRun>& runs = info.segments;
        const int total = static_cast<int>(runs.size());
        const bool white = StartsWhite(runs);
        // The border is taken to lie inside the code, so a long white stretch right at the start
        // means there is nothing to follow and the distance stays -1.
        if (white && runs.front().length > B)
            continue;

        bool ended = false;
        // Colours alternate, so stepping by two from the first black run visits only black ones,
        // each paired with the white run after it.
        for (int i = white ? 1 : 0; i < total; i += 2) {
            const int b = runs[static_cast<size_t>(i)].length;
            const bool gapFollows = i + 1 < total;
            const int w = gapFollows ? runs[static_cast<size_t>(i + 1)].length : 0;
            if (gapFollows && b <= M && b + w <= B) {
                // Remembers the first bar of at least R pixels as the place to cut back to. 0
                // stands for not set, which is why later bars are tested against it.
                if (b >= R && info.codeStartIdx == 0)
                    info.codeStartIdx = i;
                continue;
            }
            if (gapFollows && b <= M && w > 6 * M) {
                // A wide gap: the code ends here when two other lines show
                // a long run starting at the same place.
                const int gapStart = runs[static_cast<size_t>(i + 1)].startPosition;
                int confirmAt[3] = {-1, -1, -1};
                int confirmations = 0;
                for (int k = 0; k < shown; ++k) {
                    if (k == n)
                        continue;
                    // Lines later in infos have not been merged yet at this point, so the other
                    // lines are judged on their raw runs.
                    const std::vector<ProbeRun>& raw = RawRuns(lines[infos[k]->lineIndex]);
                    for (size_t j = 1; j < raw.size(); ++j) {
                        // Only the first run starting within 3 pixels of the gap is looked at; if
                        // it is too short, that line does not confirm. With M = 20 the gap must
                        // exceed 120 pixels and the confirming run 30.
                        if (std::abs(raw[j].startPosition - gapStart) > 3)
                            continue;
                        if (raw[j].length > 1.5 * M) {
                            // The run before the long one is where that line ends, matching this
                            // line, which ends at the bar before its gap.
                            confirmAt[k] = static_cast<int>(j) - 1;
                            ++confirmations;
                        }
                        break;
                    }
                }
                if (confirmations == 2) {
                    for (int k = 0; k < shown; ++k) {
                        ExtensionDisInfo& other = *infos[k];
                        if (k == n)
                            EndAt(other, i);
                        else if (confirmAt[k] >= 0)
                            EndAtRawRun(other, RawRuns(lines[other.lineIndex]), confirmAt[k]);
                        else if (!RawRuns(lines[other.lineIndex]).empty())
                            EndAtRawRun(other, RawRuns(lines[other.lineIndex]), 0);
                        else
                            other.distance = 0;
                    }
                    // Agreement settles the shown lines together, so the remaining lines and the
                    // pattern comparison below are skipped.
                    return;
                }
            }
            EndAt(info, i);
            ended = true;
            break;
        }
        if (!ended) {
            // The walk ran out of runs without a break, so the last run is white and the one
            // before it is the outermost bar. With fewer than two runs there is no bar and the
            // distance is 0.
            if (total >= 2) {
                EndAt(info, total - 2);
            } else {
                info.distance = 0;
                info.endPoint = VTPoint_<int>(-1, -1);
            }
        }
        if (oneDLike && checkBlackWhite && !IsExtendDisBlackWhiteValid(line))
            ResetInfo(info);
    }

    if (!oneD || count < 2)
        return;
    // Runs between the first code bar and the end of each line; a line whose
    // pattern matches no later line is cut back to where the code started.
    const auto sequence = [&](const ExtensionDisInfo& info, std::vector<ProbeRun>& seq) {
        // Collects the runs from codeStartIdx up to, but not including, segIndex. Lines without a
        // code start, or with fewer than three runs, give no pattern and take no part.
        seq.clear();
        if (info.codeStartIdx <= 0 || info.codeStartIdx >= info.segIndex || info.distance == 0 ||
            info.segIndex > static_cast<int>(info.segments.size()))
            return false;
        seq.assign(info.segments.begin() + info.codeStartIdx, info.segments.begin() + info.segIndex);
        return seq.size() >= 3;
    };
    const auto cutBack = [](ExtensionDisInfo& info) { EndAt(info, info.codeStartIdx); };
    int bestAgainstLast = -1;
    std::vector<ProbeRun> a, b, sortedA;
    for (int k = 0; k + 1 < count; ++k) {
        ExtensionDisInfo& info = *infos[k];
        if (!sequence(info, a))
            continue;
        const int nextDistance = infos[k + 1]->distance;
        // When the next line ends beyond 10 pixels but before half this distance, this line is
        // neither compared nor cut. The second to last line is always compared, as its score also
        // decides the fate of the last line.
        if (k != count - 2 && nextDistance > 10 && nextDistance < info.distance / 2.0)
            continue;
        sortedA = a;
        std::sort(sortedA.begin(), sortedA.end());
        int best = -1;
        for (int m = k + 1; m < count; ++m) {
            if (!sequence(*infos[m], b))
                continue;
            const int score = VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a, b, sortedA, 0.8f, 0.2f, 2, false);
            best = std::max(best, score);
            if (m == count - 1)
                bestAgainstLast = std::max(bestAgainstLast, score);
        }
        // best stays -1 when no later line had a usable pattern, and then this line is left as it
        // is.
        if (best >= 0 && best < 55)
            cutBack(info);
    }
    ExtensionDisInfo& last = *infos[count - 1];
    // The last line has no later partner and is judged by the best score any earlier line reached
    // against it. Unlike the others, it is also cut back when no comparison took place.
    if (bestAgainstLast < 55 && last.codeStartIdx > 0 &&
        last.codeStartIdx < static_cast<int>(last.segments.size()) && last.distance != 0)
        cutBack(last);
}

bool LargeDisBdExtendProbeLines::IsExtendDisBlackWhiteValid(const PerpProbeLine& line) const
{
    const ExtensionDisInfo& info = line.extInfo;
    // Short reaches, and below those with six or fewer runs, hold too little to weigh and pass
    // unchecked.
    if (info.distance <= 2 * maxBlackInterval)
        return true;
    // Skips everything up to and including the first bar, which the border may have cut through.
    const int first = StartsWhite(info.segments) ? 2 : 1;
    const int last = std::min(info.segIndex, static_cast<int>(info.segments.size()));
    if (last - first <= 6)
        return true;
    long long even = 0, total = 0;
    for (int i = first; i < last; ++i) {
        const int len = info.segments[static_cast<size_t>(i)].length;
        total += len;
        if ((i - first) % 2 == 0)
            even += len;
    }
    const float w = line.whiteRatio;
    // The accepted band widens with whiteRatio but is never narrower than 0.3 to 0.8: a value of
    // 0.5 gives 0.24 to 0.8, and 0.7 gives 0.3 to 0.96.
    const float lower = std::min(0.3f, w - 0.26f);
    const float upper = std::max(0.8f, w <= 0.5f ? w + 0.21f : w + 0.26f);
    const float share = static_cast<float>(even) / static_cast<float>(std::max(1LL, total));
    return share <= upper && share >= lower;
}

// Tells whether line k may be taken to end at pixel p although its measured distance differs. It
// follows the ink past p until a gap or a bar grows too long, then judges how far the ink went and
// what its runs look like.
bool LargeDisBdExtendProbeLines::IsTwoProbeLinesSameExtendDis(const PerpProbeLine* lines,
                                                              ExtensionDisInfo* const* infos, int p, int k) const
{
    if (p < 0)
        return false;
    const PerpProbeLine& line = lines[infos[k]->lineIndex];
    if (!line.probe)
        return false;
    const std::vector<VTPoint_<int>>& pixels = line.probe->GetSamplePixelsOnProbeLine();
    const int n = static_cast<int>(pixels.size());
    if (p >= n || !InImage(pixels[static_cast<size_t>(p)].x, pixels[static_cast<size_t>(p)].y))
        return false;
    const int M = maxBlackInterval;
    const auto inkAt = [&](int q) {
        const VTPoint_<int>& px = pixels[static_cast<size_t>(q)];
        return InImage(px.x, px.y) && image->GetMat().at<unsigned char>(px.y, px.x) == kInk;
    };
    bool black = inkAt(p);
    // lastBlackEnd is the first white pixel after the latest bar, or p before any bar has ended; L
    // is its distance from p.
    int lastBlackEnd = p, run = 1, changes = 0, L = 0;
    long long total = 0, blackLength = 0;
    for (int q = p + 1; q < n; ++q) {
        const bool ink = inkAt(q);
        if (!ink && black) {
            lastBlackEnd = q;
        } else if ((!ink && q - lastBlackEnd > M) || (ink && q - lastBlackEnd > 4 * M)) {
            L = lastBlackEnd - p;
            break;
        }
        if (q == n - 1)
            L = lastBlackEnd - p;
        if (ink != black) {
            total += run;
            if (black)
                blackLength += run;
            ++changes;
            if (!black && q - lastBlackEnd > 4 * M) {
                L = lastBlackEnd - p;
                break;
            }
            black = ink;
            run = 0;
        }
        ++run;
    }
    // Ink that stops within half of M beyond p, or within 3 pixels, counts as the same end; with M
    // = 20 that is 10 pixels.
    if (L <= std::max(3, static_cast<int>(0.5 * M)))
        return true;
    // Ink goes on further. Few colour changes deny the match; with more than 20, a match needs one
    // colour to outweigh the other by over two to one, or runs averaging under two modules. An
    // unknown module size of -1 can never meet the last test.
    if (changes <= 20)
        return false;
    const long long whiteLength = total - blackLength;
    if (std::max(whiteLength, blackLength) > 2 * std::min(whiteLength, blackLength))
        return true;
    const float ms = codeArea ? codeArea->moduleSize : -1.0f;
    return static_cast<float>(total) / static_cast<float>(changes) < 2.0f * ms;
}

// Verifies a distance with eight extra lines spaced evenly between two existing ones, and accepts
// it when at least four agree. The lines are local, so the stored results do not change.
bool LargeDisBdExtendProbeLines::isExtendCheckLineValid(int lineA, int lineB, int distance) const
{
    if (lineA < 0 || lineA >= kLineCount || lineB < 0 || lineB >= kLineCount || !image)
        return false;
    const float ta = kPositions[lineA], tb = kPositions[lineB];
    PerpProbeLine checks[8];
    ExtensionDisInfo* infos[8];
    for (int j = 0; j < 8; ++j) {
        PerpProbeLine& line = checks[j];
        VTPoint_<int> far;
        LineEnds(ta + static_cast<float>(j + 1) * (tb - ta) / 9.0f, line.start, far);
        // From the border away from the opposite one, 1.05 D long.
        VT_LineSegmentEnhanced segment(line.start, far);
        // The segment first points toward the opposite border; it is set to 1.05 times the
        // distance and then turned half round its start to point outward. The extra twentieth lets
        // the walk see what follows the expected end.
        segment.StretchLength(LSPA_END_POINT, 1.05f * distance - segment.GetRealLength(), LSLTM_PIXELS);
        segment.Rotate(line.start, 180);
        line.end = segment.endPoint;
        // Their ink share is never weighed: the check takes no ink test.
        line.probe = ProbeSegment(line.start, line.end);
        line.extInfo.lineIndex = j;
        infos[j] = &line.extInfo;
    }
    CalculateExtensionDistance(maxBlackInterval, longRunLength, infos, 8, checks, false);
    int agreeing = 0;
    for (int j = 0; j < 8; ++j) {
        const int d = infos[j]->distance;
        // A line must reach past half the distance in any case; then it agrees by lying within 10
        // pixels, or through the pixel check on its probe.
        if (d > distance / 2 && (std::abs(d - distance) <= 10 || IsTwoProbeLinesSameExtendDis(checks, infos, distance, j)))
            ++agreeing;
    }
    return agreeing > 3;
}

// Counts the created lines of both groups whose distance exceeds maxBlackInterval, and reports the
// nearest of them. With none, minDistance stays INT_MAX and lineIndex -1, so the count has to be
// checked first.
int LargeDisBdExtendProbeLines::GetExtendsibleLineNum(int& minDistance, int& lineIndex) const
{
    int count = 0;
    minDistance = INT_MAX;
    lineIndex = -1;
    for (int i = 0; i < kLineCount; ++i) {
        const int d = perpLines[i].extInfo.distance;
        if (!lineCreated[i] || d <= maxBlackInterval)
            continue;
        ++count;
        if (d < minDistance) {
            minDistance = d;
            lineIndex = i;
        }
    }
    return count;
}

void LargeDisBdExtendProbeLines::GetTargetPosDelta(int lineIndex, int distance, int& dx, int& dy) const
{
    dx = dy = 0;
    if (lineIndex < 0 || lineIndex >= kLineCount || !perpLines[lineIndex].probe)
        return;
    const std::vector<VTPoint_<int>>& pixels = perpLines[lineIndex].probe->GetSamplePixelsOnProbeLine();
    if (pixels.empty())
        return;
    // One sample pixel per unit of distance, clamped to the probe's ends. The offset is taken from
    // the probe's first pixel, so it also holds for a probe that was shifted sideways.
    const VTPoint_<int>& target = pixels[static_cast<size_t>(std::min(std::max(distance, 0), static_cast<int>(pixels.size()) - 1))];
    dx = target.x - pixels.front().x;
    dy = target.y - pixels.front().y;
}

// Creates, measures and sorts one group of three, largest distance first. The sort reorders the
// pointers, so afterwards a position in infos no longer tells the line; lineIndex does. If no line
// was created, the earlier values and order remain.
void LargeDisBdExtendProbeLines::ExtendGroup(const int* lines, ExtensionDisInfo** infos, const char* logFormat)
{
    bool request[kLineCount] = {false, false, false, false, false};
    for (int i = 0; i < 3; ++i)
        request[lines[i]] = true;
    if (!ExtendProbeLines(request))
        return;
    CalculateExtensionDistance(maxBlackInterval, longRunLength, infos, 3, perpLines, true);
    ShortStableSort(infos, 3, paircompLargeToSmallExtensionDistanceInfoByDistance);
    VTLog::m_instance.WriteTextLog(9, logFormat, infos[0]->distance, infos[1]->distance, infos[2]->distance);
}

void LargeDisBdExtendProbeLines::ExtendCommonProbeLines()
{
    static const int kLines[3] = {0, 1, 2};
    ExtendGroup(kLines, commonInfos, "extendDisBeforeLargeInterval %d, %d, %d");
}

void LargeDisBdExtendProbeLines::ExtendExtraProbeLines()
{
    static const int kLines[3] = {3, 1, 4};
    ExtendGroup(kLines, extraInfos, "newExtendDis %d, %d, %d");
}

}  // namespace kjq
}  // namespace veltrosan
