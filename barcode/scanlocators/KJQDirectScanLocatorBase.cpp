/*
 * Scores runs of ink and light along probe lines against expected widths, and turns matching lines
 * into code zones or straightens the long sides of zones already found. VerifyMaxicode takes
 * candidates from one line, confirms them on two diagonals and leaves the zone in initCodeArea,
 * from where DealWithDetectedSuccessCodeArea stores it unless it repeats a stored one.
 * AdjustOneDOrPDF417InitCodeArea works on a given zone instead, moving its edges 0 and 2 over the
 * binary image and checking them with IsOneLineAgreeCodeCharacter. The equal-run searches share
 * isAztecMode, which sets how many runs they expect, so it must be right before they are called.
 */
#include "scanlocators/KJQDirectScanLocatorBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "decode/BarcodeImageProcess.h"
#include "falvex/VTTransform.h"
#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// Pixel value counted as ink in the binary image; any other value counts as light.
constexpr int kInk = 255;

// Summed closeness of segments [first, first + count) to an equal share of
// their span, the middle one left out with skipCentre.
float EqualRunsScore(const Segments& s, int first, int count, int spanEnd, bool skipCentre, int& counted)
{
    // The span reaches from the first run's start to spanEnd, the start of the run after the
    // window. Runs of 10, 10, 30, 10, 10 with the centre skipped give a span of 70 - 30 = 40 over
    // 4 runs, so the unit is 10 and the wide centre costs nothing. Callers must compare the sum
    // with counted, not with count.
    int span = spanEnd - s[static_cast<size_t>(first)].startPosition;
    const int centre = first + count / 2;
    counted = count;
    if (skipCentre) {
        span -= s[static_cast<size_t>(centre)].length;
        --counted;
    }
    const float unit = static_cast<float>(span) / static_cast<float>(counted);
    float sum = 0.0f;
    for (int i = first; i < first + count; ++i)
        if (!(skipCentre && i == centre))
            sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(s[static_cast<size_t>(i)].length), unit);
    return sum;
}

// 2 on the code, 0 wholly off it, 1 / -1 half on; -2 outside the image.
int CalcLineStatus(const VTMatrix* bin, const VT_LineSegmentEnhanced& line)
{
    // Each half of the line is judged by its share of ink. Below 5% or above 95% it is uniform, so
    // a half lying wholly in ink counts as off the code just like one in the light margin. One
    // pixel outside the image spoils the whole line.
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const int n = static_cast<int>(pixels.size());
    if (n < 2)
        return -2;
    int ink[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
        const VTPoint_<int>& p = pixels[static_cast<size_t>(i)];
        if (!bin->isValidPoint(p.x, p.y))
            return -2;
        // With an odd pixel count the second half gets the extra pixel, which the divisors below
        // match: 5 pixels split into 2 and 3. The early return for n < 2 keeps n / 2 from being
        // zero.
        if (bin->GetMat().at<unsigned char>(p.y, p.x) == kInk)
            ++ink[i < n / 2 ? 0 : 1];
    }
    const float first = static_cast<float>(ink[0]) / static_cast<float>(n / 2);
    const float second = static_cast<float>(ink[1]) / static_cast<float>(n - n / 2);
    const bool uniform1 = first < 0.05f || first > 0.95f, uniform2 = second < 0.05f || second > 0.95f;
    if (uniform1 && uniform2)
        return 0;
    if (!uniform1 && uniform2)
        return 1;
    if (uniform1)
        return -1;
    return 2;
}

// Moves line off the code until it lies just beyond its long border.
bool FindOneDOrPDF417LongBoundaryLine(const VTMatrix* bin, VT_LineSegmentEnhanced& line, int step, int angle)
{
    // A search with two shrinking steps. Status 2 moves the line outward by t and status 0 moves
    // it back; status 1 or -1 turns it by r degrees towards an even reading. A changed status
    // halves the step about to be used, so a step of 8 goes 8, 4, 2, 1, 0, and the loop ends when
    // either step reaches 0. On false the line may already have been moved, so callers should pass
    // a copy.
    if (!line.TranslateBasedOnAngle(angle, step))
        return false;
    // last starts as the status at the first position, so the first pass never counts as a change
    // and uses the full step.
    int t = step, r = 4, turned = 0, last = CalcLineStatus(bin, line);
    while (t != 0 && r != 0) {
        const int status = CalcLineStatus(bin, line);
        if (status == -2)
            return false;
        const bool changed = status != last;
        last = status;
        if (status == 2 || status == 0) {
            if (changed)
                t /= 2;
            if (t != 0 && !line.TranslateBasedOnAngle(status == 2 ? angle : angle - 180, t))
                t = 0;
        } else {
            if (changed)
                r /= 2;
            // Status 1 means only the first half still crosses the code, -1 only the second, hence
            // the opposite turns. The sum of turns is capped at 47 degrees: eleven turns of 4 one
            // way reach 44, and a twelfth would make 48 and fail the search.
            const int turn = status == 1 ? r : -r;
            if (std::abs(turned + turn) > 47)
                return false;
            if (r != 0 && !line.Rotate(LSPA_MIDDLE_POINT, turn))
                r = 0;
            turned += turn;
        }
    }
    return true;
}

// Turns edge about one end so that it stands perpendicular to reference.
void TurnPerpendicular(VT_LineSegmentEnhanced& edge, const VT_LineSegmentEnhanced& reference, bool aboutStart)
{
    // Works with the reference's unit normal and keeps the edge's length up to rounding. A
    // reference or edge without length leaves the edge as it was.
    const float rx = static_cast<float>(reference.endPoint.x - reference.startPoint.x);
    const float ry = static_cast<float>(reference.endPoint.y - reference.startPoint.y);
    const float rn = std::sqrt(rx * rx + ry * ry);
    const float len = edge.GetRealLength();
    if (rn <= 0.0f || len <= 0.0f)
        return;
    float nx = -ry / rn, ny = rx / rn;
    const float ex = static_cast<float>(edge.endPoint.x - edge.startPoint.x);
    const float ey = static_cast<float>(edge.endPoint.y - edge.startPoint.y);
    // A normal has two directions; the one nearer the edge's present direction is taken, so the
    // edge doesn't flip over to the other side. With a reference along +x and an edge vector of
    // (3, -4), the normal (0, 1) gives -4 and is reversed, and the edge becomes (0, -5).
    if (nx * ex + ny * ey < 0) {
        nx = -nx;
        ny = -ny;
    }
    const int dx = MathUtils::round(nx * len), dy = MathUtils::round(ny * len);
    if (aboutStart)
        edge.SetVertices(edge.startPoint, VTPoint_<int>(edge.startPoint.x + dx, edge.startPoint.y + dy));
    else
        edge.SetVertices(VTPoint_<int>(edge.endPoint.x - dx, edge.endPoint.y - dy), edge.endPoint);
}

// Turns edge parallel to model, about its start or its end.
void TurnParallel(VT_LineSegmentEnhanced& edge, const VT_LineSegmentEnhanced& model, bool aboutStart)
{
    // Lines are parallel modulo 180 degrees, so the difference is brought into -90 to 90 and the
    // smaller turn is taken. A model at 10 and an edge at 170 give -160, which becomes 20: the
    // edge ends at 190, parallel to 10, instead of being swung through 160.
    int d = model.CalcAngle() - edge.CalcAngle();
    d = ((d % 180) + 180) % 180;
    if (d > 90)
        d -= 180;
    if (d != 0)
        edge.Rotate(aboutStart ? LSPA_START_POINT : LSPA_END_POINT, d);
}

}  // namespace

KJQDirectScanLocatorBase::KJQDirectScanLocatorBase(VTContourImg* image) : contourImg(image) {}

KJQDirectScanLocatorBase::~KJQDirectScanLocatorBase() = default;

int KJQDirectScanLocatorBase::ImageWidth() const
{
    return BinaryImage()->cols();
}

int KJQDirectScanLocatorBase::ImageHeight() const
{
    return BinaryImage()->rows();
}

void KJQDirectScanLocatorBase::SetGrayImageToTurn(VTRef<VTMatrix> upright, double degrees)
{
    // Only notes the image and angle; the rotation waits for the first GrayImage call. Dropping
    // turnedGray is what makes that call rotate anew, and a pointer got from GrayImage earlier
    // must not be used after this.
    grayToTurn = std::move(upright);
    grayTurnDegrees = degrees;
    turnedGray.reset();
}

const VTMatrix* KJQDirectScanLocatorBase::GrayImage() const
{
    // The turned image is made once and kept for later calls, although the method is const.
    if (grayToTurn && !turnedGray) {
        turnedGray = MakeRef<VTMatrix>();
        VTMatrix turn;
        VTTransform::Rotate(grayToTurn.get(), turnedGray.get(), grayTurnDegrees, 0, &turn, 0, 0, nullptr);
    }
    const VTMatrix* gray = grayToTurn ? turnedGray.get() : contourImg->GetGrayImgAfterPrePro();
    const VTMatrix* binary = BinaryImage();
    // Positions measured on the binary image are only meaningful in a gray image of the same size,
    // so a mismatch yields null and callers must be ready for it.
    if (gray == nullptr || binary == nullptr || gray->cols() != binary->cols() || gray->rows() != binary->rows())
        return nullptr;
    return gray;
}

VT_BinaryImageProbeLine KJQDirectScanLocatorBase::Probe(const VT_LineSegmentEnhanced& line, unsigned mode) const
{
    VT_BinaryImageProbeLine::ParameterObject p(BinaryImage(), line);
    p.probeMode = mode;
    return VT_BinaryImageProbeLine(p, 0);
}

// A cheap test ahead of a full probe. True means the column surely holds fewer runs; false also
// covers the cases it can't judge, such as a slanted line or a column outside the image, so false
// must never be read as "enough runs".
bool KJQDirectScanLocatorBase::ColumnHasFewerRuns(const VT_LineSegmentEnhanced& line, int runs) const
{
    const VTMatrix* bin = BinaryImage();
    const int x = line.startPoint.x;
    if (line.endPoint.x != x || !bin || x < 0 || x >= bin->cols())
        return false;
    const int top = std::max(0, std::min(line.startPoint.y, line.endPoint.y));
    const int bottom = std::min(bin->rows() - 1, std::max(line.startPoint.y, line.endPoint.y));
    // With a column and a row the matrix is empty only without its data.
    const cv::Mat& m = bin->GetMat();
    if (top > bottom || !m.data)
        return false;
    const size_t stride = m.step[0];
    const unsigned char* p = m.ptr<unsigned char>(top) + x;
    // A probe's run starts only where the colour changes between pixels.
    // The pixel above stays in a register. A column is read a row stride
    // apart: eight rows are packed into a word, which shifted by a row and
    // the pixel above gives each row's upper neighbour, and the bytes that
    // differ are counted at once.
    int changes = 0;
    unsigned char above = *p;
    int y = top;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL;
    // The rows of a word are one to four strides below p and below the
    // row four on: each address is a base, the stride and a scale, and
    // no multiple of the stride waits on the stack.
    const size_t stride3 = 3 * stride;
    const auto at = [](const unsigned char* q, size_t offset, int byte) {
        return static_cast<std::uint64_t>(q[offset]) << (8 * byte);
    };
    // Each pass reads rows y + 1 to y + 8, so the bound lets y + 8 equal bottom but not pass it.
    // The first row was already taken into above.
    for (; y + 8 <= bottom; y += 8) {
        const unsigned char* q = p + 4 * stride;
        const std::uint64_t column = at(p, stride, 0) | at(p, 2 * stride, 1) | at(p, stride3, 2) |
                                     at(p, 4 * stride, 3) | at(q, stride, 4) | at(q, 2 * stride, 5) |
                                     at(q, stride3, 6) | at(q, 4 * stride, 7);
        // Byte k holds row y + 1 + k. With above 0 and rows 0, 0, 255, 255, 255, 0, 0, 0, bytes 2
        // and 5 differ, which makes two changes.
        const std::uint64_t differ = column ^ ((column << 8) | above);
        // A byte's low bit set where the byte is not zero; the product sums
        // them into the top byte.
        const std::uint64_t nonZero = ((((differ & kLow7) + kLow7) | differ) >> 7) & kOnes;
        changes += static_cast<int>((nonZero * kOnes) >> 56);
        above = static_cast<unsigned char>(column >> 56);
        p += 8 * stride;
    }
    for (; y + 4 <= bottom; y += 4) {
        const unsigned char a = p[stride], b = p[2 * stride], c = p[3 * stride], d = p[4 * stride];
        changes += (a != above) + (b != a) + (c != b) + (d != c);
        above = d;
        p += 4 * stride;
    }
    for (; y < bottom; ++y) {
        p += stride;
        changes += *p != above;
        above = *p;
    }
    // Runs are one more than changes: for a limit of 11, nine changes make 10 runs and return
    // true, ten make 11 and return false.
    return changes + 1 < runs;
}

void KJQDirectScanLocatorBase::RunSequence(const int* runs, int s, const std::vector<int>& extraRuns,
                                           std::vector<int>& seq)
{
    // Sized once: the list is rebuilt for every window of equal runs.
    seq.resize(8 + extraRuns.size());
    // runs is a ring of eight and s its first entry, so s = 6 yields entries 6, 7, 0, 1 and on to
    // 5. The extra runs follow from index 8.
    for (int k = 0; k < 8; ++k)
        seq[static_cast<size_t>(k)] = runs[(s + k) % 8];
    std::copy(extraRuns.begin(), extraRuns.end(), seq.begin() + 8);
}

bool KJQDirectScanLocatorBase::ShiftOverRuns(VT_LineSegmentEnhanced& line, const std::vector<int>& seq, int t,
                                             const int (&firstSteps)[3][3])
{
    // Picks three runs and moves the line from the middle of a to the middle of c. From t = 3 on
    // they are computed: t = 3 uses 10, 11, 12 and t = 4 uses 12, 13, 14, so each move starts in
    // the run where the one before ended.
    const int a = t < 3 ? firstSteps[t][0] : 2 * t + 4;
    const int b = t < 3 ? firstSteps[t][1] : 2 * t + 5;
    const int c = t < 3 ? firstSteps[t][2] : 2 * t + 6;
    const int size = static_cast<int>(seq.size());
    if (a >= size || b >= size || c >= size)
        return false;
    // The half of a is rounded up and that of c down, so a run of 5 counts 2 when entered and 3
    // when left and successive moves lose no pixel. Lengths 5, 4, 6 give 3 + 4 + 3 = 10.
    const int shift = (seq[static_cast<size_t>(a)] + 1) / 2 + seq[static_cast<size_t>(b)] + seq[static_cast<size_t>(c)] / 2;
    line.SetVertices(VTPoint_<int>(line.startPoint.x + shift, line.startPoint.y),
                     VTPoint_<int>(line.endPoint.x + shift, line.endPoint.y));
    return true;
}

bool KJQDirectScanLocatorBase::VerifyMaxicode(VT_LineSegmentEnhanced& line)
{
    // Each candidate must show the equal runs again on both diagonals through its middle. On false
    // initCodeArea keeps its earlier value, so the result has to be checked before that zone is
    // used.
    std::vector<InterPtsScore> candidates;
    FindProbeLineSatisifyEqualRatioIntervalPts(line, candidates, true);
    for (const InterPtsScore& c : candidates) {
        VT_LineSegmentEnhanced diagonal(c.first[0], c.first[1]);
        // The candidate ends exactly at its outer runs, while the check on the diagonals wants a
        // further run on each side, hence the lengthening.
        diagonal.StretchLength(LSPA_MIDDLE_POINT, 0.1f, LSLTM_RATIO);
        VTPoint_<int> pts[2];
        diagonal.Rotate(LSPA_MIDDLE_POINT, 45);
        if (!IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(diagonal, pts, true))
            continue;
        // The turn adds to the 45 degrees before it, giving 135. This second check overwrites pts,
        // so the zone is built from the second diagonal alone.
        diagonal.Rotate(LSPA_MIDDLE_POINT, 90);
        if (!IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(diagonal, pts, true))
            continue;
        // The diagonal's ends may run either way; the zone stays clockwise.
        const int x0 = std::min(pts[0].x, pts[1].x), x1 = std::max(pts[0].x, pts[1].x);
        const int y0 = std::min(pts[0].y, pts[1].y), y1 = std::max(pts[0].y, pts[1].y);
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
        const VTPoint_<int> corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        zone->SetVertices(corners);
        zone->formatContainer.locatedType |= LBF_MAXICODE;
        zone->locationMode = LM_SCAN_DIRECTLY;
        const float distance = static_cast<float>(pts[0].DistanceTo(pts[1]));
        // The diagonal covers nine runs when isAztecMode is off, hence the division by 9. A
        // distance of 90 gives a module size of 10, an expansion by 30, a size of 55 and both
        // values 110.
        zone->moduleSize = distance / 9.0f;
        zone->ExpandQuad(static_cast<int>(3.0f * zone->moduleSize));
        MaxiCodeInfo& maxi = zone->maxiCodeInfo;
        maxi.point1 = VTPoint_<int>((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2);
        maxi.point2 = maxi.point1;
        maxi.size = distance / 2.0f + zone->moduleSize;
        maxi.value1 = maxi.value2 = static_cast<int>(2.0f * maxi.size);
        initCodeArea = zone;
        return true;
    }
    return false;
}

// Stores a copy of initCodeArea. False means either that there is no zone or that a stored one
// already covers it; initCodeArea is not cleared in either case.
bool KJQDirectScanLocatorBase::DealWithDetectedSuccessCodeArea()
{
    if (!initCodeArea)
        return false;
    for (KJQ_CodeArea& stored : detectedSuccessCodeAreas)
        if (BarcodeImageProcess::IsDuplicatedCodeArea(stored, *initCodeArea, 1, 1, nullptr, false))
            return false;
    detectedSuccessCodeAreas.push_back(*initCodeArea);
    return true;
}

// endX comes in as the last pixel before the stretch and leaves as the last pixel of the last
// accepted run. With endX 99, width 10, tolerance 2 and runs of 11, 9, 10, 15, it returns 3, sets
// endX to 129 and the mean deviation to 2/3.
int KJQDirectScanLocatorBase::ExtendToFindEqualRatio(const VTMatrix* bin, std::vector<int>& extraRuns, int row,
                                                     int& endX, int refWidth, int tolerance, float& meanDeviation)
{
    extraRuns.clear();
    // Room for a usual stretch of equal runs at once, not a regrowth at
    // every doubling.
    if (extraRuns.capacity() < 64)
        extraRuns.reserve(64);
    meanDeviation = 0.0f;
    if (row < 0 || row >= bin->rows())
        return 0;
    const unsigned char* line = bin->GetMat().ptr<unsigned char>(row);
    const int width = bin->cols();
    int x = endX + 1, count = 0, deviation = 0;
    while (x < width) {
        const int end = RowRunEnd(line, x, width - 1);
        if (end >= width)
            break;  // cut by the row end
        const int run = end - x;
        if (std::abs(run - refWidth) > tolerance)
            break;
        // The first accepted run is counted in the return value, endX and the deviation but not
        // listed, so extraRuns holds one entry fewer than the count.
        if (count > 0)
            extraRuns.push_back(run);
        deviation += std::abs(run - refWidth);
        endX += run;
        ++count;
        x = end;
    }
    if (count > 0)
        meanDeviation = static_cast<float>(deviation) / static_cast<float>(count);
    return count;
}

float KJQDirectScanLocatorBase::CalcOneDRatioRelationCloseRatioByProbeLine(const Segments& a, const Segments& b,
                                                                           int count)
{
    if (count <= 0 || static_cast<int>(a.size()) < count || static_cast<int>(b.size()) < count)
        return 0.0f;
    const size_t last = static_cast<size_t>(count - 1);
    // Scales b to a's length over the first count runs, so two lines across the same pattern at
    // different sizes can be compared. The result is the mean closeness, or 0 when either line has
    // too few runs.
    const float scale = static_cast<float>(a[last].endPosition + 1) / static_cast<float>(b[last].endPosition + 1);
    float sum = 0.0f;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(a[i].length), scale * static_cast<float>(b[i].length));
    return sum / static_cast<float>(count);
}

void KJQDirectScanLocatorBase::FindProbeLineSatisifyEqualRatioIntervalPts(const VT_LineSegmentEnhanced& line,
                                                                          std::vector<InterPtsScore>& out,
                                                                          bool skipCentre)
{
    out.clear();
    // The limits are the smallest run counts accepted after the probe, so a column rejected here
    // would have been rejected there too; keep the two in step.
    if (ColumnHasFewerRuns(line, isAztecMode ? 9 : 11))
        return;
    const VT_BinaryImageProbeLine probe = Probe(line);
    const Segments& s = probe.GetSegmentInfoVector();
    const int n = static_cast<int>(s.size());
    if (isAztecMode ? (n < 9 || n > 11) : n <= 10)
        return;
    const int d = isAztecMode ? 7 : 9;
    const bool firstLight = s[0].color != kInk;
    // x is 1 when the line ends in ink and 0 when it ends in light. Windows start and end on light
    // runs and need an ink run on both sides; x lets that outer ink run be the line's final one.
    // Eleven runs starting with ink give last = 11 + 1 - 9 - 2 = 1, so the single window is runs 1
    // to 9.
    const int x = (firstLight != (n % 2 == 1)) ? 1 : 0;
    const int last = n + x - d - 2;
    for (int start = firstLight ? 2 : 1; start <= last && start + d < n; start += 2) {
        int counted = 0;
        const float sum =
            EqualRunsScore(s, start, d, s[static_cast<size_t>(start + d)].startPosition, skipCentre, counted);
        // The mean closeness must reach 0.82: nine runs without the centre count as 8 and need a
        // sum of 6.56.
        if (sum >= 0.82f * static_cast<float>(counted))
            out.push_back({{s[static_cast<size_t>(start)].startPixel, s[static_cast<size_t>(start + d - 1)].endPixel},
                           sum});
    }
    if (out.size() >= 2)
        std::stable_sort(out.begin(), out.end(), PairComperatorOfInterPtsScore());
}

bool KJQDirectScanLocatorBase::IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(const VT_LineSegmentEnhanced& line,
                                                                                    VTPoint_<int> pts[2],
                                                                                    bool skipCentre)
{
    const VT_BinaryImageProbeLine probe = Probe(line);
    const Segments& s = probe.GetSegmentInfoVector();
    const int n = static_cast<int>(s.size());
    if (isAztecMode ? (n < 9 || n > 11) : (n < 11 || n > 13))
        return false;
    // The window is fixed around the run under the line's middle, so unlike the search above
    // nothing is slid along. The caller must therefore have centred the line on the pattern.
    const int middle = s.front().startPosition + line.GetPixelLength() / 2;
    int centre = -1;
    for (int i = 0; i < n; ++i)
        if (s[static_cast<size_t>(i)].startPosition <= middle && middle <= s[static_cast<size_t>(i)].endPosition)
            centre = i;
    const int k = isAztecMode ? 3 : 4;
    // Leaves at least one run on each side of the window, which also makes the run after it valid
    // to read below. With 11 runs and k = 4 only run 5 can be the centre. pts is written only on
    // success.
    if (centre < 0 || centre - k < 1 || centre + k > n - 2)
        return false;
    const int first = centre - k, count = 2 * k + 1;
    int counted = 0;
    const float sum = EqualRunsScore(s, first, count, s[static_cast<size_t>(first + count)].startPosition,
                                     skipCentre, counted);
    if (sum < 0.82f * static_cast<float>(counted))
        return false;
    pts[0] = s[static_cast<size_t>(first)].startPixel;
    pts[1] = s[static_cast<size_t>(first + count - 1)].endPixel;
    return true;
}

// Slides a window of six runs along the line and keeps the one that best fits the six reference
// widths from firstRunIndex on, read round a ring of eight. Passing scoreOut turns it into a pure
// measurement: the score and sumOut are filled, the other outputs stay untouched, and the result
// is false however good the fit.
bool KJQDirectScanLocatorBase::IsOneLineAgreeCodeCharacter(const VT_LineSegmentEnhanced& line,
                                                           const OneDBaseLineSegmentsInfo* info, VTPoint_<int>* pts,
                                                           int* runsOut, int* widthOut, float* scoreOut,
                                                           bool longLine, int* sumOut)
{
    if (!info || !info->runWidths || info->windowWidth <= 0)
        return false;
    const VT_BinaryImageProbeLine probe = Probe(line, longLine && line.GetPixelLength() >= 40 ? 1u : 0u);
    const Segments& s = probe.GetSegmentInfoVector();
    const int total = static_cast<int>(s.size());
    // A caller that wants end points needs a line with 8 to 12 runs; without pts, runs after the
    // twelfth are simply ignored.
    if (pts && (total <= 7 || total > 12))
        return false;
    const int n = std::min(total, 12);
    int lengths[12] = {};
    for (int i = 0; i < n; ++i)
        lengths[i] = s[static_cast<size_t>(i)].length;
    int window = 0;
    for (int i = 1; i <= 6 && i < n; ++i)
        window += lengths[i];
    float best = -1.0f;
    int bestAt = -1, bestSum = 0;
    // Run 0 and the run after the window stay outside as borders, so fewer than 8 runs leave
    // nothing to score and best stays at -1.
    for (int p = 1; p <= n - 7 && lengths[p] != 0; ++p) {
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i) {
            // The reference width is scaled by the two window sums: a reference run of 5 in a
            // window of 30 is expected to be 10 where this window measures 60. A later window must
            // be strictly better to win, so a tie keeps the earlier one.
            const float expected = static_cast<float>(info->runWidths[(info->firstRunIndex + i) % 8]) *
                                   static_cast<float>(window) / static_cast<float>(info->windowWidth);
            sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(lengths[p + i]), expected);
        }
        if (sum / 6.0f > best) {
            best = sum / 6.0f;
            bestAt = p;
            bestSum = window;
        }
        // Slides the sum along by one run. At the last p, index p + 6 is n - 1, still inside the
        // measured lengths.
        window += lengths[p + 6] - lengths[p];
    }
    if (sumOut)
        *sumOut = bestSum;
    if (scoreOut) {
        *scoreOut = std::max(best, 0.0f);
        return false;
    }
    if (bestAt < 0 || best <= 0.64f)
        return false;
    int longest = 0, shortest = lengths[bestAt];
    for (int i = 0; i < 6; ++i) {
        const int w = lengths[bestAt + i];
        if (runsOut)
            runsOut[i] = w;
        longest = std::max(longest, w);
        shortest = std::min(shortest, w);
    }
    if (widthOut)
        *widthOut = 2 * (longest + shortest);
    if (pts) {
        // The points lie just outside the six runs: the last pixel of the run before and the first
        // of the run after.
        pts[0] = s[static_cast<size_t>(bestAt - 1)].endPixel;
        pts[1] = s[static_cast<size_t>(bestAt + 6)].startPixel;
    }
    return true;
}

void KJQDirectScanLocatorBase::AdjustOneDOrPDF417InitCodeArea(KJQ_CodeArea& zone,
                                                              const OneDBaseLineSegmentsInfo* info, int step,
                                                              CodeCharactersEnum /*kind*/)
{
    VT_LineSegmentEnhanced* edges = zone.GetEdges();
    const int* angles = zone.GetInteriorAngles();
    // Edges 0 and 2 are first squared to the neighbouring edges. The interior angle at corner 0
    // decides which neighbour serves as reference and which end stays fixed.
    if (angles[0] <= 90) {
        TurnPerpendicular(edges[0], edges[3], true);
        TurnPerpendicular(edges[2], edges[1], true);
    } else {
        TurnPerpendicular(edges[0], edges[1], false);
        TurnPerpendicular(edges[2], edges[3], false);
    }
    // The quad is set up again after each change to its edges, before anything else is read from
    // the zone.
    zone.InitQuad();

    // g points from the middle of edge 0 to that of edge 2, so g - 180 leads outward from edge 0
    // and g outward from edge 2. The search runs on copies, and a side that fails keeps its
    // squared edge.
    const int g = VT_LineSegmentEnhanced(zone.GetEdge(0).CalcMiddlePointCoord(), zone.GetEdge(2).CalcMiddlePointCoord())
                      .CalcAngle();
    VT_LineSegmentEnhanced side[2] = {zone.GetEdge(0), zone.GetEdge(2)};
    bool found[2] = {FindOneDOrPDF417LongBoundaryLine(BinaryImage(), side[0], step, g - 180),
                     FindOneDOrPDF417LongBoundaryLine(BinaryImage(), side[1], step, g)};
    if (!found[0] && !found[1])
        return;
    edges = zone.GetEdges();
    for (int k = 0; k < 2; ++k)
        if (found[k])
            edges[2 * k] = side[k];
    zone.InitQuad();
    if (found[0] && found[1]) {
        if (side[0].CalcPositionStatusOfInputLine(side[1], 5) == 0)
            return;
        // Two found sides that don't agree are tested against the reference runs. Without info
        // there is nothing to test with, and both are kept.
        if (info) {
            float score[2] = {0.0f, 0.0f};
            const float across = zone.GetEdge(1).GetRealLength();
            // The test line lies a little inside the zone, by 2.5% of edge 1 but at least 4
            // pixels: a length of 400 gives 10, one of 100 gives 4.
            const int inward = std::max(4, static_cast<int>(0.025f * across));
            for (int k = 0; k < 2; ++k) {
                VT_LineSegmentEnhanced copy = zone.GetEdge(2 * k);
                // Edges 0 and 2 run in opposite directions round the quad; swapping the ends lets
                // both lines read the runs in the same order.
                if (k == 1)
                    copy.SwapVertices();
                const VT_LineSegmentEnhanced& along = zone.GetEdge(k == 0 ? 1 : 3);
                copy.TranslateBasedOnAngle(along.CalcAngle(), inward);
                copy.StretchLength(LSPA_MIDDLE_POINT, 0.1f, LSLTM_RATIO);
                // The return value is ignored because with scoreOut it is false by design; the
                // score carries the result.
                IsOneLineAgreeCodeCharacter(copy, info, nullptr, nullptr, nullptr, &score[k], true, nullptr);
            }
            // Only one side is given up even if both score below 0.85, so there is still a model
            // to align with: scores of 0.9 and 0.7 drop side 1, and equal low scores drop side 0.
            if (score[0] < 0.85f || score[1] < 0.85f)
                found[score[0] > score[1] ? 1 : 0] = false;
        }
    }
    if (found[0] && found[1])
        return;
    edges = zone.GetEdges();
    // Exactly one side still counts as found here; it serves as the model and the other is turned
    // parallel to it. A side dropped by its score keeps its new position and changes only its
    // direction.
    const bool turnSecond = found[0];
    VT_LineSegmentEnhanced& turned = edges[turnSecond ? 2 : 0];
    const bool shortThree = zone.GetEdge(3).GetRealLength() < zone.GetEdge(1).GetRealLength();
    // The end nearer the shorter short side stays put.
    const bool aboutStart = turnSecond ? !shortThree : shortThree;
    TurnParallel(turned, edges[turnSecond ? 0 : 2], aboutStart);
    zone.InitQuad();
}

}  // namespace kjq
}  // namespace veltrosan
