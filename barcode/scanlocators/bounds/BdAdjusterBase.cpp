/*
 * Judges whether a probe line lies on the border of a located barcode, and takes two measurements
 * on the area's edges: a module size from run lengths, and how far the outermost DataBar patterns
 * lie from two of the edges. JudgeBorderConf sends DataMatrix to a judge of its own and other
 * formats through CalLineBoundStatus, which probes beside the line, weighs inside against outside
 * and leaves status, turn hint and scores in line.boundInfo. The verdict is then read from there.
 * textureChangeThreshold carries over from line to line, so the order in which lines are judged
 * can change a result.
 */
#include "scanlocators/bounds/BdAdjusterBase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "ostrune/VTLineSteps.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

// Places in ProbeLineInfo: the neighbour line inside, the neighbour line outside, and the line
// itself, which is read after ProbeSelf.
constexpr int kInner = 0;
constexpr int kOuter = 1;
constexpr int kSelf = 8;
// An inner half with less content than this looks empty.
constexpr float kEmptyHalfRatio = 0.1f;

// Emptiness and evenness of one outer probe line, 0..100.
int OuterLineScore(const BdParalProbeLineInfo& info)
{
    const float h = info.ratioFirstHalf;
    const float l = info.ratioSecondHalf;
    // The score is nine tenths emptiness and one tenth evenness weighted by emptiness. Halves of
    // 0.25 and 0.5 give m = 62 and e = 50, so 3.1 + 55.8, cut to 58.
    const int m = static_cast<int>(100.0f - (h + l) * 0.5f * 100.0f);
    const float diff = std::fabs(h - l);
    // A difference under 0.08 counts as even. This also keeps the division away from two empty
    // halves, where the larger ratio would be 0.
    const int e = diff < 0.08f ? 100 : static_cast<int>(100.0f - diff / std::max(h, l) * 100.0f);
    return static_cast<int>(static_cast<int>(e / 100.0f * m) * 0.1f + m * 0.9f);
}

// The lengths of the runs the walk from from to to closes, up to its last
// pixel in the image: the runs are read as the walk passes the pixels, no
// pixel list. The image's shape is held apart from the list the runs go to,
// so that writing a run does not make the walk read it again; kept out of
// its caller, whose size would keep the walk's steps out of the loop.
[[gnu::noinline]] void AppendRunsAlong(const cv::Mat& m, const VTPoint_<int>& from, const VTPoint_<int>& to, std::vector<int>& runs)
{
    // A coordinate below 0 is a large unsigned one: one test per axis.
    const unsigned cols = static_cast<unsigned>(m.cols), rows = static_cast<unsigned>(m.rows);
    const auto inside = [cols, rows](const VTPoint_<int>& p) {
        return static_cast<unsigned>(p.x) < cols && static_cast<unsigned>(p.y) < rows;
    };
    // An empty image has no inside, so this also returns before row 0 is touched.
    if (!inside(from))
        return;
    const unsigned char* const data = m.ptr<unsigned char>(0);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(m.step[0]);
    VTLineSteps walk(from, to);
    unsigned char last = data[from.y * stride + from.x];
    int lastChange = 0;
    const int steps = walk.Steps();
    for (int k = 1; k <= steps; ++k) {
        walk.Advance();
        const VTPoint_<int> p = walk.Point();
        if (!inside(p))
            break;
        const unsigned char v = data[p.y * stride + p.x];
        // A run is stored when the value changes, so the last one, still open at the end or at the
        // image border, is left out. Pixels 0 0 255 255 0 give the runs 2 and 2; a line of one
        // value gives none.
        if (v != last) {
            runs.push_back(k - lastChange);
            lastChange = k;
            last = v;
        }
    }
}

}  // namespace

bool IsQRorMicroQRBarcodeFormat(const BarcodeFormatContainer& container)
{
    return IsSimilarQRBarcodeFormat(container);
}

// A null image gives a size of 0 by 0. The bounds must be there, since the methods read through
// the pointer directly.
BdAdjusterBase::BdAdjusterBase(AreaBoundsInfo* bounds, const VTMatrix* image)
    : binImage(image),
      imageWidth(image ? image->cols() : 0),
      imageHeight(image ? image->rows() : 0),
      boundsInfo(bounds)
{
}

// Fills insideEmpty for the first half, the second half and the whole line. Emptiness must hold on
// each line examined for it, while maxRatio takes the fullest line per half. A balance of 1 means
// more content in the first half, -1 more in the second.
void BdAdjusterBase::CalcLineInsideStatus(BdProbeLineWithNeighbour& line, int, bool insideEmpty[3], int& insideScore,
                                          int& balance, float maxRatio[2])
{
    insideEmpty[0] = insideEmpty[1] = insideEmpty[2] = true;
    insideScore = 0;
    balance = 0;
    int examined[4] = {kInner, -1, -1, -1};
    int count = 1;
    // Lines from this index on add to the score but not to the emptiness:
    // content that deep inside does not make the line a border.
    int scoreOnly = 4;
    // The mean fill that earns the full inside score; 1D codes need a denser inside for it.
    float reference = 0.4f;
    const float moduleSize = ModuleSize();
    switch (LocatedFormat()) {
    case LBF_ONED: reference = 0.6f; break;
    case LBF_PDF417:
    case LBF_GS1_DATABAR:
        if (moduleSize > 0.0f) {
            const int k = static_cast<int>(moduleSize * 0.5f);
            // Negative positions lie inside the line. The second line joins from a module size of
            // 4 pixels on, where half a module reaches 2 pixels.
            if (k >= 2)
                examined[count++] = line.ProbeCustomPos(-k);
        }
        break;
    case LBF_MAXICODE:
        // Content within half a module makes the line a border; deeper
        // content would let lines a module outside the hexagons pass. The
        // outer hexagons are sparse and their rows offset by half a module,
        // so the score takes the fullest line of the first one and a half.
        examined[count++] = line.ProbeCustomPos(-std::max(2, static_cast<int>(moduleSize * 0.5f)));
        scoreOnly = count;
        examined[count++] = line.ProbeCustomPos(-std::max(3, static_cast<int>(moduleSize)));
        examined[count++] = line.ProbeCustomPos(-std::max(3, static_cast<int>(moduleSize * 1.5f)));
        break;
    default: break;
    }
    maxRatio[0] = maxRatio[1] = 0.0f;
    for (int k = 0; k < count; ++k) {
        const BdParalProbeLineInfo& info = line.ProbeLineInfo(examined[k]);
        maxRatio[0] = std::max(maxRatio[0], info.ratioFirstHalf);
        maxRatio[1] = std::max(maxRatio[1], info.ratioSecondHalf);
        if (k >= scoreOnly)
            continue;
        insideEmpty[0] = insideEmpty[0] && info.ratioFirstHalf < kEmptyHalfRatio;
        insideEmpty[1] = insideEmpty[1] && info.ratioSecondHalf < kEmptyHalfRatio;
        // The whole line is empty when content covers less than a fifth of it: 19 of 100 pixels
        // pass, 20 do not.
        insideEmpty[2] = insideEmpty[2] && line.pixelCount * 0.2f > info.contentFirstHalf + info.contentSecondHalf;
    }
    // The score grows with the square of the fill and is capped at 100. With a reference of 0.4,
    // two halves of 0.2 give r = 0.5 and a score of 25.
    const float r = (maxRatio[0] + maxRatio[1]) * 0.5f / reference;
    insideScore = std::max(insideScore, std::min(100, static_cast<int>(r * r * 100.0f)));
    const float a = maxRatio[0];
    const float b = maxRatio[1];
    // Two halves above 0.2 and within a factor of two count as balanced: 0.3 against 0.5 gives 0.
    // Thin halves are told apart at 1.5 times: 0.1 against 0.18 gives -1.
    if (a > 0.2f && b > 0.2f && a < 2.0f * b && b < 2.0f * a)
        balance = 0;
    else if (a > 1.5f * b)
        balance = 1;
    else if (b > 1.5f * a)
        balance = -1;
}

bool BdAdjusterBase::IsLineOutsideContentPixHighRatio(BdProbeLineWithNeighbour& line, int side, bool* outsideHigh)
{
    // The MaxiCode test does not get outsideHigh, so the caller's initial values stay as they are.
    if (LocatedFormat() == LBF_MAXICODE)
        return IsLineOutsideContentPixHighRatio_Maxicode(line, side);
    return IsLineOutsideContentPixHighRatio_Common(line, side, outsideHigh);
}

// Status 1 is content inside, or on the line itself, with a clean outside, or a busy outside taken
// for texture. Status 2 is content outside, 3 is nothing inside or too much pollution, and 4 is a
// feature of the barcode found at the line despite content outside.
void BdAdjusterBase::CalLineBoundStatus(BdProbeLineWithNeighbour& line, int side)
{
    // The neighbour line is measured where the outside test asks for it:
    // most lines are judged before it comes to that.
    const int nearLines[2] = {kInner, kOuter};
    line.ProbeLines(nearLines, 2);
    VtBoundLineInfo& state = line.boundInfo;
    state.rotateHint = 0;
    state.unevenInside = false;

    bool insideEmpty[3];
    int insideScore = 0;
    int balance = 0;
    float maxRatio[2];
    CalcLineInsideStatus(line, side, insideEmpty, insideScore, balance, maxRatio);

    bool outsideHigh[2] = {false, false};
    const bool outsideContent =
        IsLineOutsideContentPixHighRatio(line, side, (insideEmpty[0] || insideEmpty[1]) ? outsideHigh : nullptr);
    // An empty inner half counts as such only if the outside of the same half is not full;
    // otherwise the line goes on to the outside test.
    const bool emptyIn1 = insideEmpty[0] && !outsideHigh[0];
    const bool emptyIn2 = insideEmpty[1] && !outsideHigh[1];
    state.fixedVertex = -1;

    const float moduleSize = ModuleSize();
    bool rotate = false;
    if (emptyIn1 || emptyIn2) {
        line.ProbeSelf();
        const BdParalProbeLineInfo& self = line.ProbeLineInfo(kSelf);
        // With both neighbours thin, the line may run on the border bar itself. Under 3 pixels per
        // module 40 percent of content is enough; from 3 on it takes over 80 percent. The line's
        // own fill then replaces the inside score.
        const float f = moduleSize < 3.0f ? 0.4f : 0.8f;
        if (line.pixelCount > 0 && self.contentCount > line.pixelCount * f) {
            state.status = 1;
            insideScore = self.contentCount * 100 / line.pixelCount;
            rotate = true;
        } else {
            state.status = 3;
        }
    } else if (outsideContent) {
        const BdParalProbeLineInfo& outer = line.ProbeLineInfo(kOuter);
        const BdParalProbeLineInfo& inner = line.ProbeLineInfo(kInner);
        if (outer.ratioByThird[0] < 0.15f || outer.ratioByThird[1] < 0.15f || outer.ratioByThird[2] < 0.15f) {
            // Notes the end where the outside is clean while the inside has content: 0 for the
            // first third, 1 for the last. The value stays -1 if neither fits.
            if (outer.ratioByThird[0] < 0.1f && inner.ratioByThird[0] > 0.25f)
                state.fixedVertex = 0;
            else if (outer.ratioByThird[2] < 0.1f && inner.ratioByThird[2] > 0.25f)
                state.fixedVertex = 1;
        }
        state.status = 2;
        // The feature test goes first, so a line it accepts is not rejected for pollution. Texture
        // is considered only when neither test applies.
        if (CheckIsAtBarcodeFeatureBound(line, side)) {
            state.status = 4;
        } else if (CheckIsOutsidePixTooMuchPollution(line, side)) {
            state.status = 3;
        } else {
            const BdParalProbeLineInfo& outerNow = line.ProbeLineInfo(kOuter);
            const int v = outerNow.changesFirstHalf + outerNow.changesSecondHalf;
            // Until a threshold is set, more than 40 changes are busy. After that a line needs
            // over 1.2 times the stored count: with 50 stored, 61 changes are busy and 60 are not.
            // The count is stored when a busy line turns out not to lie on texture.
            const bool busy = textureChangeThreshold == -1 ? v > 40 : v > textureChangeThreshold * 1.2f;
            if (busy) {
                if (IsBoundaryLineOnTexture(line))
                    state.status = 1;
                else
                    textureChangeThreshold = v;
            }
        }
    } else if (insideEmpty[2]) {
        state.status = 3;
    } else {
        state.status = 1;
        rotate = true;
    }

    if (rotate) {
        const BdParalProbeLineInfo& outer = line.ProbeLineInfo(kOuter);
        const float a = outer.ratioFirstHalf;
        const float b = outer.ratioSecondHalf;
        // The 0.08 keeps small specks on a nearly clean outside from asking for a turn. Ratios of
        // 0.25 and 0.1 do ask for one, since 0.25 exceeds 0.15 + 0.08.
        if (a > b * 1.5f + 0.08f)
            state.rotateHint = 1;
        else if (b > a * 1.5f + 0.08f)
            state.rotateHint = -1;
        // The outside decides the turn first; the inner balance steps in when the outside gives no
        // hint.
        if (state.rotateHint == 0) {
            state.rotateHint = balance;
            // Clean outside and content along both inner halves: the turn is
            // worth a try, yet the line already follows the border.
            state.unevenInside = balance != 0 && std::min(maxRatio[0], maxRatio[1]) >= kEmptyHalfRatio;
        } else if (balance != 0 && balance != state.rotateHint &&
                   IsSimilar1DBarcodeFormat(boundsInfo->GetCodeAreaLocatedFormat()) && (side == 0 || side == 2)) {
            const BdParalProbeLineInfo& inner = line.ProbeLineInfo(kInner);
            const int innerChanges = std::max(inner.changesFirstHalf, inner.changesSecondHalf);
            const int outerChanges = state.rotateHint == 1 ? outer.changesFirstHalf : outer.changesSecondHalf;
            // Outside and inside disagree on side 0 or 2 of a 1D code. The inside wins if it has
            // more than twice the changes of the fuller outer half: 30 inner changes beat 14, but
            // not 15.
            if (innerChanges * 0.5f > outerChanges)
                state.rotateHint = balance;
        }
    }

    // Half a module outwards, or 2 pixels while the module size is unknown. Below 4 pixels per
    // module g is 1, and the score of the outer neighbour stands alone.
    const int g = moduleSize > 0.0f ? std::max(1, static_cast<int>(moduleSize * 0.5f)) : 2;
    int second = -1;
    if (g != 1)
        second = OuterLineScore(line.ProbeLineInfo(line.ProbeCustomPos(g)));
    const int first = OuterLineScore(line.ProbeLineInfo(kOuter));
    // The farther line weighs more: scores of 80 near and 60 farther out give 32 + 36 = 68. The
    // inside score is then added on top, so pixScore runs on a scale to about 200.
    state.pixScore = second >= 0 ? static_cast<int>(0.4f * first + 0.6f * second) : first;
    state.pixScore += insideScore;

    if (state.status == 1 || state.status == 4)
        CalcFeatureScore(line, side);
}

bool BdAdjusterBase::JudgeBorderConf(BdProbeLineWithNeighbour& line, int side, int* confScore)
{
    if (LocatedFormat() == LBF_DATAMATRIX)
        return JudgeBorderConf_DM(line, side, confScore) != 0;
    return JudgeBorderConf_Common(line, side, confScore);
}

bool BdAdjusterBase::JudgeBorderConf_Common(BdProbeLineWithNeighbour& line, int side, int* confScore)
{
    CalLineBoundStatus(line, side);
    const VtBoundLineInfo& state = line.boundInfo;
    if (confScore)
        *confScore = state.pixScore + state.featureScore;
    // Passing 170 takes a good outside and a good inside together: with a full inside score of
    // 100, the outside still needs more than 70. Status 4 is accepted whatever the score.
    return (state.status == 1 && (state.rotateHint == 0 || state.unevenInside) && state.pixScore > 170) ||
           state.status == 4;
}

// Estimates the module size from the runs on three lines drawn between the two edges. It returns
// -1 without an image, with an edge that cannot be brought into it, or without runs; in mode 4, 0
// stands for too few runs. maxRunLength is written only when there are runs.
float BdAdjusterBase::CalcSimilar1DModuleSize(const int sides[2], int* maxRunLength)
{
    if (!binImage || binImage->empty())
        return -1.0f;
    VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
    VT_LineSegmentEnhanced a = edges[sides[0]];
    VT_LineSegmentEnhanced b = edges[sides[1]];
    VTLog::m_instance.WriteTextLog(9, "CalcSimilar1DModuleSize lineID (%d, %d), Pt1(%d,%d)(%d,%d), Pt2(%d,%d)(%d,%d)",
                                   sides[0], sides[1], a.startPoint.x, a.startPoint.y, a.endPoint.x, a.endPoint.y,
                                   b.endPoint.x, b.endPoint.y, b.startPoint.x, b.startPoint.y);
    // Brings a point that lies outside onto the image border along its edge.
    auto intoImage = [this](const VT_LineSegmentEnhanced& edge, VTPoint_<int>& p) {
        bool ok = true;
        if (p.x < 0) {
            p.x = 0;
            const float v = edge.CalcY(0, ok);
            // The negated comparison also catches NaN, and the limit keeps the conversion to int
            // in range.
            if (!ok || !(std::fabs(v) < 2.0e9f))
                return false;
            p.y = static_cast<int>(v);
        }
        if (p.y < 0) {
            p.y = 0;
            const float v = edge.CalcX(0, ok);
            if (!ok || !(std::fabs(v) < 2.0e9f))
                return false;
            p.x = static_cast<int>(v);
        }
        if (p.x >= imageWidth) {
            p.x = imageWidth - 1;
            const float v = edge.CalcY(imageWidth - 1, ok);
            if (!ok || !(std::fabs(v) < 2.0e9f))
                return false;
            p.y = static_cast<int>(v);
        }
        if (p.y >= imageHeight) {
            p.y = imageHeight - 1;
            const float v = edge.CalcX(imageHeight - 1, ok);
            if (!ok || !(std::fabs(v) < 2.0e9f))
                return false;
            p.x = static_cast<int>(v);
        }
        return true;
    };
    VTPoint_<int> as = a.startPoint, ae = a.endPoint, bs = b.startPoint, be = b.endPoint;
    if (!intoImage(a, as) || !intoImage(a, ae) || !intoImage(b, bs) || !intoImage(b, be))
        return -1.0f;

    const int mode = boundsInfo->GetLocalizationMode();
    const cv::Mat& m = binImage->GetMat();
    std::vector<int> runs;
    for (int i = 1; i <= 3; ++i) {
        const VTPoint_<int> from(as.x + (ae.x - as.x) * i / 4, as.y + (ae.y - as.y) * i / 4);
        // The second edge is walked from its end to its start, since the edges follow one another
        // round the area. With a from (0,0) to (0,40) and b from (90,40) to (90,0), i = 1 joins
        // (0,10) and (90,10).
        const VTPoint_<int> to(be.x + (bs.x - be.x) * i / 4, be.y + (bs.y - be.y) * i / 4);
        const size_t before = runs.size();
        AppendRunsAlong(m, from, to, runs);
        // In mode 4 each of the three lines must give a run; in other modes a line without runs
        // just adds nothing.
        if (runs.size() == before && mode == 4)
            return 0.0f;
    }
    if (runs.empty())
        return -1.0f;
    // Only the longest run and one rank are read: no full sort.
    if (maxRunLength)
        *maxRunLength = *std::max_element(runs.begin(), runs.end());
    const size_t n = runs.size();
    if (n > 10) {
        // The place is about six tenths up the sorted runs and stays inside the list for n over
        // 10: 11 runs give index 7, the eighth smallest. One is added to the run found there.
        const auto rank = runs.begin() + static_cast<std::ptrdiff_t>(n * 0.6 + 1);
        std::nth_element(runs.begin(), rank, runs.end());
        return static_cast<float>(*rank + 1);
    }
    // Ten runs or fewer are too few for a rank: mode 4 gives up, other modes take the mean.
    if (mode == 4)
        return 0.0f;
    long long sum = 0;
    for (int run : runs)
        sum += run;
    return sum == 0 ? 0.0f : static_cast<float>(static_cast<double>(sum) / static_cast<double>(n));
}

// Entry 0 of both results belongs to edge 1 and entry 1 to edge 3. An entry stays 0 if its side
// flag is not set or no pattern position was found.
void BdAdjusterBase::JudgeDatabarLeftRightBdStatus(KJQ_CodeArea* area, int status[2], int distance[2])
{
    status[0] = status[1] = 0;
    distance[0] = distance[1] = 0;
    if (!area || !(area->sideFlags[1] || area->sideFlags[3]) || area->moduleSize <= 0.0f)
        return;
    const float ms = area->moduleSize;
    int minPos = 99999, maxPos = 0;
    VTPoint_<int> minPoint, maxPoint;
    // At most 11 rows, and 11 patterns in each, are read whatever the stored counts say.
    const int rows = std::min<int>(area->dataBarInfo.rowCount, 11);
    for (int r = 0; r < rows; ++r) {
        const DataBarRow& row = area->dataBarInfo.rowPatterns[r];
        for (int p = 0; p < std::min<int>(row.count, 11); ++p) {
            const DataBarFindPattern& pattern = row.patterns[p];
            const std::pair<int, VTPoint_<int>> ends[2] = {{pattern.startPosition, pattern.startPoint},
                                                          {pattern.endPosition, pattern.endPoint}};
            // Both ends go through both comparisons, so a pattern whose start lies beyond its end
            // is still placed correctly.
            for (const auto& end : ends) {
                if (end.first < minPos) {
                    minPos = end.first;
                    minPoint = end.second;
                }
                if (end.first > maxPos) {
                    maxPos = end.first;
                    maxPoint = end.second;
                }
            }
        }
    }
    if (minPos >= 99999 || maxPos <= 0)
        return;
    const bool reversed = area->dataBarInfo.isFlipped;
    for (int k = 0; k < 2; ++k) {
        const int edgeIndex = k == 0 ? 1 : 3;
        if (!area->sideFlags[edgeIndex])
            continue;
        // Edge 1 is measured against the pattern end with the highest position and edge 3 against
        // the lowest; a flipped code swaps the two.
        const VTPoint_<int>& point = (k == 0) != reversed ? maxPoint : minPoint;
        const VT_LineSegmentEnhanced& edge = area->GetEdge(edgeIndex);
        const int d = static_cast<int>(std::fabs(edge.CalcDistanceToPoint(point)));
        if (edge.CalcPointPositionStatus(point, 1) == 3) {
            distance[k] = -d;
            status[k] = 1;
        } else {
            distance[k] = d;
            // With modules of 2 pixels, a distance of 49 or more gives status 2, 28 to 48 gives 3,
            // and anything nearer gives 1. The branch above gives 1 with a negative distance,
            // however large.
            status[k] = d > static_cast<int>(24 * ms) ? 2 : (d >= static_cast<int>(14 * ms) ? 3 : 1);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
