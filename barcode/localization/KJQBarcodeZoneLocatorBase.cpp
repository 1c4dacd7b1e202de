/*
 * Provides the measuring and grouping steps used to locate barcodes: ordering candidate areas and
 * grid cells, comparing bar and space widths, splitting bars into clusters and fitting a code's
 * centre line. Results come back through reference parameters, and a step that cannot finish says
 * so with false or -1 or keeps a default result. The centre line step calls the boundary line step
 * when it works on connected blocks; otherwise the public steps do not depend on each other and
 * leave no state in the object. Two pixel lists are kept per thread and refilled on each use, so
 * no reference to them may outlive a call.
 */
#include "localization/KJQBarcodeZoneLocatorBase.h"

#include <algorithm>
#include <cmath>

#include "oned/ShortStableSort.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

// The pixels of the line a white share is read on, kept by the thread: the
// QR finder measures some thirty lines a pattern.
struct WhiteShareLine {
    std::vector<VTPoint_<int>> pixels;
};

// The cells of a quad before they are ordered by distance.
struct QuadCells {
    std::vector<VTPoint_<int>> listed;
};

// Two direction angles point opposite ways when they differ by 91 to 270.
bool AreOpposite(int a, int b)
{
    // The difference is not wrapped at 360, which is why there is an upper bound: 350 and 10
    // differ by 340, yet lie only 20 degrees apart and do not count as opposite.
    const int d = std::abs(a - b);
    return d >= 91 && d <= 270;
}

float CalcMaxDistanceOfVertexToLine(const VT_LineSegmentEnhanced& line, const VTPoint_<int>* corners)
{
    float best = 0.0f;
    // With the line on one side of a block, the farthest corner gives the block's depth across
    // that side. The absolute value lets corners on either side of the line count alike.
    for (int k = 0; k < 4; ++k)
        best = std::max(best, std::fabs(line.CalcDistanceToPoint(corners[k])));
    return best;
}

// Stores one side's module-size estimate; the two fields stay ordered and
// a single estimate fills both.
void StoreEstimates(Pdf417LocationInfo& info, const float* start, const float* stop)
{
    // A null pointer means that side gave no estimate. With both null the fields keep what they
    // held.
    if (start && stop) {
        info.minCodewordWidth = std::min(*start, *stop);
        info.maxCodewordWidth = std::max(*start, *stop);
    } else if (start || stop) {
        info.minCodewordWidth = info.maxCodewordWidth = start ? *start : *stop;
    }
}

// The difference is measured against the shorter length, so 100 and 108 are similar (0.08) while
// 100 and 112 are not (0.12). A zero length is similar to nothing, which also keeps the division
// valid.
bool SimilarLength(float a, float b)
{
    const float lower = std::min(a, b);
    return lower > 0 && std::fabs(a - b) / lower < 0.1f;
}

VT_LineSegmentEnhanced MiddlesLine(const VT_LineSegmentEnhanced& a, const VT_LineSegmentEnhanced& b)
{
    // The result runs from the middle of a to the middle of b, so the order of the arguments sets
    // its direction.
    return VT_LineSegmentEnhanced(a.CalcMiddlePointCoord(), b.CalcMiddlePointCoord());
}

}  // namespace

KJQBarcodeZoneLocatorBase::KJQBarcodeZoneLocatorBase(VTContourImg* image) : m_contourImg(image) {}

KJQBarcodeZoneLocatorBase::~KJQBarcodeZoneLocatorBase() = default;

// Puts the largest areas first. A null entry gets the key 0 and so sinks towards the end, and
// areas of equal size keep their order because the sort is stable.
void KJQBarcodeZoneLocatorBase::SortSuspectedArea(std::vector<VTRef<KJQ_CodeArea>>& areas)
{
    if (areas.size() < 2)
        return;
    // Each key is computed once and paired with its own reference, so the comparison neither tests
    // for null nor measures an area again.
    std::vector<std::pair<float, VTRef<KJQ_CodeArea>>> keyed;
    keyed.reserve(areas.size());
    for (VTRef<KJQ_CodeArea>& area : areas)
        keyed.emplace_back(area ? static_cast<float>(area->GetArea()) : 0.0f, area);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < areas.size(); ++i)
        areas[i] = keyed[i].second;
}

void KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(const CodeConnBlock& block, VT_LineSegmentEnhanced& line,
                                                           const VTPoint_<int>& point)
{
    const VTPoint_<int>* c = block.vertices;
    // A value from 0 to 3 names the wanted side directly, running from that corner to the next;
    // side 3 wraps round from corner 3 to corner 0. Any other value leaves the choice to the
    // distances below.
    const int side = block.extraInfo;
    if (side >= 0 && side < 4) {
        line.SetVertices(c[side], c[(side + 1) % 4]);
        return;
    }
    // Both candidates are long sides of the block and are written in the same direction round it,
    // so the direction of the result does not depend on which one wins.
    VT_LineSegmentEnhanced a = block.longSides13 ? VT_LineSegmentEnhanced(c[1], c[2]) : VT_LineSegmentEnhanced(c[0], c[1]);
    VT_LineSegmentEnhanced b = block.longSides13 ? VT_LineSegmentEnhanced(c[0], c[3]) : VT_LineSegmentEnhanced(c[3], c[2]);
    const float dA = std::fabs(a.CalcDistanceToPoint(point));
    const float dB = std::fabs(b.CalcDistanceToPoint(point));
    // An outer bar's boundary is its far side; a hole's is its near side.
    const bool takeA = block.outerBoundary ? dA > dB : !(dA > dB);
    const VT_LineSegmentEnhanced& chosen = takeA ? a : b;
    line.SetVertices(chosen.startPoint, chosen.endPoint);
}

// Cross product of p - b and a - b: its sign tells on which side of the line a-b the point lies,
// and it is 0 on the line. The differences become floats before they are multiplied, so large
// coordinates cannot overflow an int product.
float KJQBarcodeZoneLocatorBase::Multiply(const VTPoint_<int>& p, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return static_cast<float>(p.x - b.x) * static_cast<float>(a.y - b.y) -
           static_cast<float>(a.x - b.x) * static_cast<float>(p.y - b.y);
}

// Opposite edges are passed in the same direction, so a point between them gets opposite signs.
// For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), a is 50 and b is -50. Zero
// passes both tests, so points on the border count as inside. The corners must be given in order
// round the quad.
bool KJQBarcodeZoneLocatorBase::IsInsideFourPoints(const VTPoint_<int>& p, const VTPoint_<int>* quad)
{
    const float a = Multiply(p, quad[0], quad[1]);
    const float b = Multiply(p, quad[3], quad[2]);
    const float c = Multiply(p, quad[3], quad[0]);
    const float d = Multiply(p, quad[2], quad[1]);
    const bool betweenFirstPair = (a <= 0 && b >= 0) || (a >= 0 && b <= 0);
    const bool betweenSecondPair = (c <= 0 && d >= 0) || (c >= 0 && d <= 0);
    return betweenFirstPair && betweenSecondPair;
}

// Lists the grid cells, 2^shift pixels wide, that the quad covers, ordered by their distance from
// the line. Distances are in cells, not pixels. The return value is the one GetAllPixels gave.
int KJQBarcodeZoneLocatorBase::CalcSpaceIndexByCentainArea(VTContourImg* image, const VT_LineSegmentEnhanced& line,
                                                           VTPoint_<int>* quad,
                                                           std::vector<std::pair<VTPoint_<int>, float>>& cells,
                                                           int shift, bool* lineIsPoint, bool signedDistance)
{
    const VTMatrix* binary = image ? image->GetBinImg() : nullptr;
    const int width = binary ? binary->cols() : -1;
    const int height = binary ? binary->rows() : -1;
    // Kept by the thread: the assembly asks for the cells of a quad at every
    // step, and a new list grew in steps for each.
    std::vector<VTPoint_<int>>& listed = PerThread<QuadCells>().listed;
    // Clearing drops the cells of the previous call but keeps the memory. The results are copied
    // into the caller's list, as the next call on this thread overwrites this one.
    listed.clear();
    const int result = VT_Quad(quad).GetAllPixels(listed, VPM_CONNECTED_LINE, shift, width, height);

    const VTPoint_<int> a(line.startPoint.x >> shift, line.startPoint.y >> shift);
    const VTPoint_<int> b(line.endPoint.x >> shift, line.endPoint.y >> shift);
    // A short line can shrink to a single cell: with shift 4, (17,3) and (30,14) both become
    // (1,0). It then has no direction to measure from, so plain distances to that cell are used
    // and signedDistance has no effect.
    const bool isPoint = a == b;
    const VT_LineSegmentEnhanced shifted(a, b);
    cells.resize(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        float distance = 0.0f;
        if (isPoint) {
            distance = static_cast<float>(listed[i].DistanceTo(a));
        } else {
            distance = std::fabs(shifted.CalcDistanceToPoint(listed[i]));
            if (signedDistance && shifted.CalcPointPositionStatus(listed[i], 1) == 3)
                distance = -distance;
        }
        cells[i] = {listed[i], distance};
    }
    // With signed distances the cells on the negative side come first, the farthest of them
    // leading; otherwise the cells nearest the line lead.
    ShortStableSort(cells, 0, [](const auto& x, const auto& y) { return x.second < y.second; });
    if (lineIsPoint)
        *lineIsPoint = isPoint;
    return result;
}

// Judges whether the runs of each colour are even enough in length to be bars and spaces. Type 1
// waives the evenness test for white and type 2 the one for black, and the score is then that of
// the colour still tested; type 0 averages both. The spread test applies to every type.
bool KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(
    const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, int& whiteCount, int& blackCount,
    float& whiteMean, float& blackMean, bool force, float* score, int type)
{
    if (score)
        *score = 0.0f;
    // Summed in locals: sums kept in the outputs would go through memory at
    // every run.
    int whites = 0, blacks = 0;
    float whiteSum = 0.0f, blackSum = 0.0f;
    int longest = 0;
    int shortest = 0x7FFFFFFF;
    for (const auto& run : segments) {
        if (run.color != 0) {
            ++whites;
            whiteSum += static_cast<float>(run.length);
        } else {
            ++blacks;
            blackSum += static_cast<float>(run.length);
            longest = std::max(longest, run.length);
            shortest = std::min(shortest, run.length);
        }
    }
    whiteCount = whites;
    blackCount = blacks;
    // The mean outputs hold sums until the divisions below, so a caller that gets false from one
    // of the two early exits must not read them as means.
    whiteMean = whiteSum;
    blackMean = blackSum;
    if (!force && whiteCount <= 2)
        return false;  // the outputs keep the sums
    // Without runs of both colours there is nothing to compare.
    if (whiteCount == 0 || blackCount == 0)
        return false;
    whiteMean /= static_cast<float>(whiteCount);
    blackMean /= static_cast<float>(blackCount);

    // Adds up, for one colour, how close each run is to the mean as shorter over longer, so 1 is a
    // perfect match. Runs of 4 and 6 with mean 5 give 0.8 + 0.83, about 0.82 a run once divided by
    // the count.
    auto similarity = [&](int colourIsWhite, float mean) {
        float sum = 0.0f;
        for (const auto& run : segments) {
            if ((run.color != 0) != (colourIsWhite != 0))
                continue;
            const float length = static_cast<float>(run.length);
            const float high = std::max(length, mean);
            sum += high > 0 ? std::min(length, mean) / high : 1.0f;
        }
        return sum;
    };
    const float simB = similarity(0, blackMean) / static_cast<float>(blackCount);
    // The longest black run may be at most 30 times the shortest one and 30 times the white mean.
    // Seven or more white runs are accepted without this check.
    const bool spreadOk = (static_cast<float>(shortest) * 30 >= static_cast<float>(longest) &&
                           static_cast<float>(longest) <= 30 * whiteMean) ||
                          whiteCount >= 7;
    // The limit loosens for narrow bars, where one pixel weighs more: a mean of 1 asks for 0.58, a
    // mean of 10 for 0.868. Runs of 9 and 11 reach about 0.905 and pass.
    if (!spreadOk || !(simB >= 0.9 - 0.32 / blackMean || type == 2))
        return false;
    const float simW = similarity(1, whiteMean) / static_cast<float>(whiteCount);
    if (!(simW >= 0.9 - 0.32 / whiteMean || type == 1))
        return false;
    if (score)
        *score = type == 0 ? (simW + simB) * 0.5f : type == 1 ? simB : simW;
    return true;
}

void KJQBarcodeZoneLocatorBase::AdjustHorLine(const VT_LineSegmentEnhanced& mainLine,
                                              VT_LineSegmentEnhanced& firstHorizontal,
                                              VT_LineSegmentEnhanced& secondHorizontal,
                                              const VT_LineSegmentEnhanced& firstEnd,
                                              const VT_LineSegmentEnhanced& secondEnd,
                                              VT_LineSegmentEnhanced& centreLine)
{
    const VT_LineSegmentEnhanced& shorter =
        firstEnd.GetRealLength() < secondEnd.GetRealLength() ? firstEnd : secondEnd;
    const double shortLength = shorter.GetRealLength();
    const VT_LineSegmentEnhanced* anchor = &mainLine;
    bool reversed = false;
    // When the main line is over 5 percent longer than the shorter end line, that end line becomes
    // the anchor and both horizontals move to its ends. With a shorter end of 100, a main line of
    // 106 triggers this and one of 104 does not.
    if (mainLine.GetRealLength() - shortLength > 0.05 * shortLength) {
        anchor = &shorter;
        // An end line drawn against the main line has its ends exchanged here and in the pivots
        // below, so the first horizontal stays at the same end of the code.
        reversed = AreOpposite(shorter.CalcAngle(), mainLine.CalcAngle());
        firstHorizontal.TranslateToPoint(reversed ? shorter.endPoint : shorter.startPoint, LSPA_MIDDLE_POINT);
        secondHorizontal.TranslateToPoint(reversed ? shorter.startPoint : shorter.endPoint, LSPA_MIDDLE_POINT);
    }
    // A centre line square to the main line leaves the horizontals unrotated. The remainder by 180
    // makes the test ignore which way each line is drawn.
    if (std::abs(centreLine.CalcAngle() % 180 - mainLine.CalcAngle() % 180) == 90)
        return;
    const VTPoint_<int> firstPivot = reversed ? anchor->endPoint : anchor->startPoint;
    const VTPoint_<int> secondPivot = reversed ? anchor->startPoint : anchor->endPoint;
    firstHorizontal.Rotate(firstPivot, centreLine.CalcAngle() - firstHorizontal.CalcAngle());
    secondHorizontal.Rotate(secondPivot, centreLine.CalcAngle() - secondHorizontal.CalcAngle());
    // Both horizontals now follow the centre line; the first is turned round if needed so that the
    // two run in opposite directions.
    if (!AreOpposite(firstHorizontal.CalcAngle(), secondHorizontal.CalcAngle()))
        firstHorizontal.SwapVertices();
}

// Decides between PDF417 and MicroPDF417 from the bar counts of the start and stop patterns, then
// records a score, the patterns seen and module sizes. Format bits are added to those already set
// on the area.
void KJQBarcodeZoneLocatorBase::StatisticPdf417StartEndCharacters(
    VTRef<KJQ_CodeArea>& area, int startCount, int stopCount, int microStartCount, int microStopCount,
    const CodeConnBlock* startBlock, const CodeConnBlock* stopBlock, VT_LineSegmentEnhanced* startLine,
    VT_LineSegmentEnhanced* stopLine)
{
    if (!area)
        return;
    BarcodeFormatContainer& formats = area->formatContainer;
    Pdf417LocationInfo& info = area->pdf417Info;
    const int total = startCount + stopCount;
    const int microTotal = microStartCount + microStopCount;
    // Module-size estimate of one side: the block's depth over its modules.
    auto estimate = [](const VT_LineSegmentEnhanced* line, const CodeConnBlock* block, float modules, float& out) {
        if (!line || !block)
            return false;
        out = CalcMaxDistanceOfVertexToLine(*line, block->vertices) / modules;
        return true;
    };
    auto record = [&](bool start, bool stop, float startModules, float stopModules) {
        float a = 0.0f;
        float b = 0.0f;
        const bool haveA = start && estimate(startLine, startBlock, startModules, a);
        const bool haveB = stop && estimate(stopLine, stopBlock, stopModules, b);
        if (start)
            info.hasStartPattern = true;
        if (stop)
            info.hasStopPattern = true;
        // Both sides give estimates only together.
        if (start && stop && !(haveA && haveB))
            return;
        StoreEstimates(info, haveA ? &a : nullptr, haveB ? &b : nullptr);
    };

    // Few bars on both sides, or at least two micro matches, lead to the micro branch. If the
    // micro evidence is thin or many bars remain unmatched, both formats are kept and the micro
    // score is only 65. Counts of 3 and 4, all matched as micro, give 7 in total and score 100.
    if ((startCount <= 3 && stopCount <= 4) || microTotal >= 2) {
        if (microTotal <= 2 || startCount - microStartCount > 2 || stopCount - microStopCount > 3) {
            formats.locatedType |= LBF_PDF417 | LBF_MICRO_PDF417;
            formats.SetFormatScore(LBF_MICRO_PDF417, 65);
            return;
        }
        formats.locatedType |= LBF_MICRO_PDF417;
        if (total >= 7 && (startCount == 3 || stopCount == 4)) {
            formats.SetFormatScore(LBF_MICRO_PDF417, total == 7 ? 100 : 90);
            record(true, true, 9.0f, 11.0f);
        } else if (startCount > 2) {
            formats.SetFormatScore(LBF_MICRO_PDF417, startCount == 3 ? 80 : 70);
            record(true, false, 9.0f, 11.0f);
        } else if (stopCount > 3) {
            formats.SetFormatScore(LBF_MICRO_PDF417, stopCount == 4 ? 80 : 70);
            record(false, true, 9.0f, 11.0f);
        }
        return;
    }
    formats.locatedType |= LBF_PDF417;
    // Counts of 4 and 5 make 9 and score 100; extra bars lower the score to 90. A block 28 pixels
    // deep on the start side then gives a module of 28 / 14 = 2 pixels.
    if (total >= 9 && (startCount == 4 || stopCount == 5)) {
        formats.SetFormatScore(LBF_PDF417, total == 9 ? 100 : 90);
        record(true, true, 14.0f, 18.0f);
    } else if (total <= 8) {
        if (startCount > 3) {
            formats.SetFormatScore(LBF_PDF417, startCount == 4 ? 80 : 70);
            record(true, false, 14.0f, 18.0f);
        } else {
            // A startCount of 3 or less here means stopCount is at least 5, because the first test
            // of the method failed. The stop side is therefore the one to record.
            formats.SetFormatScore(LBF_PDF417, stopCount == 5 ? 80 : 70);
            record(false, true, 14.0f, 18.0f);
        }
    } else {
        formats.SetFormatScore(LBF_PDF417, 70);
        record(startCount > 3, startCount <= 3, 14.0f, 18.0f);
    }
}

// Returns the index of the pixel where counting starts, or -1 when an end lies outside the image.
// Modes 1 and 3 skip the pixels before the first black one, and modes 2 and 3 drop a lone white
// pixel at the end.
int KJQBarcodeZoneLocatorBase::LineWRatio(VTMatrix* image, VT_LineSegmentEnhanced& line, float& whiteRatio, char mode)
{
    whiteRatio = 0.0f;
    if (!image || !image->isValidPoint(line.startPoint.x, line.startPoint.y) ||
        !image->isValidPoint(line.endPoint.x, line.endPoint.y))
        return -1;
    std::vector<VTPoint_<int>>& pixels = PerThread<WhiteShareLine>().pixels;
    pixels.clear();
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const int n = static_cast<int>(pixels.size());
    const cv::Mat& mat = image->GetMat();
    // The walk stays within the box of its two ends, both in the image: every
    // pixel is read without a bounds test.
    auto value = [&](int i) {
        const VTPoint_<int>& p = pixels[static_cast<std::size_t>(i)];
        return mat.ptr<unsigned char>(p.y)[p.x];
    };
    int start = 0;
    if (mode == 1 || mode == 3) {
        for (int i = 0; i < n; ++i)
            if (value(i) == 0) {
                start = i;
                break;
            }
    }
    int end = n - 1;
    if ((mode == 2 || mode == 3) && n >= 2 && value(n - 1) == 255 && value(n - 2) == 0)
        end = n - 2;
    // Long lines are sampled: 600 pixels give a step of 3 and some 200 reads.
    const int step = n / 256 + 1;
    int count = 0;
    for (int i = start; i <= end; i += step)
        if (value(i) == 255)
            ++count;
    // Each sample stands for step pixels, which can overshoot: 257 white pixels at step 2 give 129
    // samples and 258 / 257, hence the cap at 1. The share is taken over the whole line, skipped
    // ends included.
    if (n > 0)
        whiteRatio = std::min(1.0f, static_cast<float>(step * count) / static_cast<float>(n));
    return start;
}

// Splits the records where a distance reaches gap and returns the index of the cluster holding
// targetId, or -1 if the id is absent or its segment was too small to keep. The main cluster is
// always at index 0, followed by those to its left, nearest first, and then those to its right.
int KJQBarcodeZoneLocatorBase::FilterDenseLinearClusters(std::vector<IdAndDistanceAndDirection>& records,
                                                         std::vector<std::pair<int, int>>& clusters, int targetId,
                                                         float gap)
{
    const int n = static_cast<int>(records.size());
    std::vector<int> breaks;
    for (int i = 0; i < n; ++i)
        if (records[static_cast<std::size_t>(i)].distance >= gap)
            breaks.push_back(i);
    const int nB = static_cast<int>(breaks.size());
    // A break record is the last one of its segment, so segment j covers B(j - 1) + 1 to B(j). The
    // -1 for negative j makes segment 0 start at record 0.
    auto B = [&](int j) { return j < 0 ? -1 : breaks[static_cast<std::size_t>(j)]; };
    auto dist = [&](int i) { return records[static_cast<std::size_t>(i)].distance; };
    // Segments may be joined across a break of up to twice the gap, provided the neighbour has six
    // records or more. With gap 10, a distance of 15 can be bridged and one of 25 splits the
    // clusters.
    auto closeBreak = [&](int i) { return dist(i) <= 2 * gap; };

    clusters.clear();
    if (n == 0)
        return -1;
    if (nB == 0) {
        // No break: all records are one cluster.
        clusters.emplace_back(0, n - 1);
    } else {
        int run = 0;
        int best = 0;
        int m = 0;
        int breakPos = 0;
        for (int i = 0; i < n; ++i) {
            if (dist(i) < gap) {
                ++run;
                continue;
            }
            // The strict comparison lets the first of equally long runs become the core that is
            // then widened both ways.
            if (run > best) {
                best = run;
                m = breakPos;
            }
            ++breakPos;
            run = 0;
        }
        int first = m == 0 ? 0 : B(m - 1) + 1;
        int last = B(m);
        int left = -1;
        for (int j = m - 1; j >= 0; --j) {
            if (closeBreak(B(j)) && B(j) - B(j - 1) >= 6) {
                first = B(j - 1) + 1;
                continue;
            }
            left = j;
            break;
        }
        int right = nB;
        for (int j = m; j < nB; ++j) {
            const int next = j + 1 < nB ? B(j + 1) : n - 1;
            if (closeBreak(B(j)) && next - B(j) >= 6) {
                last = next;
                continue;
            }
            right = j;
            break;
        }
        clusters.emplace_back(first, last);
        for (int i = left; i >= 0;) {
            int g = B(i - 1);
            const int h = B(i);
            if (h - g < 6) {
                --i;
                continue;
            }
            int k = i - 2;
            // The bound on k must be tested first: it guarantees that g is still a real record,
            // since closeBreak would otherwise be asked about index -1.
            for (; k >= -1 && g - B(k) >= 6 && closeBreak(g); --k)
                g = B(k);
            clusters.emplace_back(g + 1, h);
            i = k + 1;  // the segment the extension stopped at
        }
        for (int i = right; i < nB - 1;) {
            const int g = B(i);
            int h = B(i + 1);
            if (h - g < 6) {
                ++i;
                continue;
            }
            int k = i + 2;
            for (; k < nB && B(k) - h >= 6 && closeBreak(h); ++k)
                h = B(k);
            clusters.emplace_back(g + 1, h);
            i = k - 1;
        }
    }
    int target = -1;
    for (int i = 0; i < n && target < 0; ++i)
        if (records[static_cast<std::size_t>(i)].id == targetId)
            target = i;
    if (target < 0)
        return -1;
    for (std::size_t c = 0; c < clusters.size(); ++c)
        if (clusters[c].first <= target && target <= clusters[c].second)
            return static_cast<int>(c);
    return -1;
}

// Starts with the line between the middles of the two borders and replaces it only when the
// borders differ in length and a better pair of bars turns up. Every failed check leaves that
// first line in place.
void KJQBarcodeZoneLocatorBase::GenarateOneDOrPdf417CodeCenterLine(
    VT_LineSegmentEnhanced& centreLine, const VT_LineSegmentEnhanced& firstBorder,
    const VT_LineSegmentEnhanced& secondBorder, std::vector<IdAndDistanceAndDirection>& records, int first, int last,
    std::vector<VT_ContourLine>* lines, bool useLines, const VTPoint_<int>* point, std::vector<CodeConnBlock>* blocks)
{
    centreLine = MiddlesLine(firstBorder, secondBorder);
    if (SimilarLength(firstBorder.GetRealLength(), secondBorder.GetRealLength()))
        return;
    const int count = static_cast<int>(records.size());
    if (first < 0 || last >= count || first > last)
        return;
    if ((useLines && !lines) || (!useLines && (!blocks || !point)))
        return;
    auto valid = [&](int i) {
        const int id = records[static_cast<std::size_t>(i)].id;
        const int size = static_cast<int>(useLines ? lines->size() : blocks->size());
        return id >= 0 && id < size;
    };
    // All ids are checked before any is used, as the helpers below index the lists without a test
    // of their own.
    for (int i = first; i <= last; ++i)
        if (!valid(i))
            return;
    auto size = [&](int i) {
        const int id = records[static_cast<std::size_t>(i)].id;
        return useLines ? (*lines)[static_cast<std::size_t>(id)].GetRealLength()
                        : static_cast<float>((*blocks)[static_cast<std::size_t>(id)].length);
    };
    auto lineOf = [&](int i) {
        const int id = records[static_cast<std::size_t>(i)].id;
        if (useLines)
            return static_cast<VT_LineSegmentEnhanced>((*lines)[static_cast<std::size_t>(id)]);
        VT_LineSegmentEnhanced boundary;
        GetBoundaryLineByConnBlock((*blocks)[static_cast<std::size_t>(id)], boundary, *point);
        return boundary;
    };

    const int n = last - first;
    // Looks for a length shared by over 66 percent of the bars and joins the outermost bars that
    // have it. For lengths 100, 101, 99, 100, 60 the median is 100, four bars exceed the needed
    // 3.3, and the centre line runs from the first bar to the fourth, leaving out the short one.
    if (n > 1) {
        std::vector<float> sizes;
        for (int i = first; i <= last; ++i)
            sizes.push_back(size(i));
        std::sort(sizes.begin(), sizes.end());
        const int mid = (n + 1) / 2;
        const float med = sizes[static_cast<std::size_t>(mid)];
        int lo = mid;
        int hi = mid;
        while (lo - 1 >= 0 && SimilarLength(sizes[static_cast<std::size_t>(lo - 1)], med))
            --lo;
        while (hi + 1 <= n && SimilarLength(sizes[static_cast<std::size_t>(hi + 1)], med))
            ++hi;
        const float enough = 0.66f * static_cast<float>(n + 1);
        if (static_cast<float>(hi - lo + 1) > enough) {
            int high = last;
            while (high > first && !SimilarLength(size(high), med))
                --high;
            int low = first;
            while (low < last && !SimilarLength(size(low), med))
                ++low;
            // The span is checked again because similar bars could make up the needed share,
            // whereas this test is on the stretch between the outermost two.
            if (static_cast<float>(high - low + 1) > enough) {
                centreLine = MiddlesLine(lineOf(low), lineOf(high));
                return;
            }
        }
    }
    if (n <= 3)
        return;
    // As a last resort, a few bars inward from one border are searched for one as long as the
    // opposite border, stopping before the middle so that the line keeps a useful length.
    const int window = useLines ? 6 : 3;
    const int mid = (first + last) / 2;
    auto fromStart = [&]() {
        for (int i = first + 1; i <= first + window && i < mid; ++i) {
            const VT_LineSegmentEnhanced line = lineOf(i);
            if (SimilarLength(line.GetRealLength(), secondBorder.GetRealLength())) {
                centreLine = MiddlesLine(line, secondBorder);
                return true;
            }
        }
        return false;
    };
    auto fromStop = [&]() {
        for (int i = last - 1; i >= last - window && i > mid; --i) {
            const VT_LineSegmentEnhanced line = lineOf(i);
            if (SimilarLength(line.GetRealLength(), firstBorder.GetRealLength())) {
                centreLine = MiddlesLine(firstBorder, line);
                return true;
            }
        }
        return false;
    };
    // The search starts at the longer border, looking for a bar that matches the shorter one, and
    // tries the other end only if that fails.
    if (firstBorder.GetRealLength() >= secondBorder.GetRealLength()) {
        if (!fromStart())
            fromStop();
    } else if (!fromStop()) {
        fromStart();
    }
}

bool KJQBarcodeZoneLocatorBase::IsOneGoodLine(int lineId, int meanLimit, int maxLimit)
{
    if (!m_contourImg || !m_contourImg->GetImgLineSet() || !m_contourImg->GetLineSet())
        return false;
    const std::vector<VT_ContourLine>& lines = m_contourImg->GetLineSet()->values();
    if (lineId < 0 || lineId >= static_cast<int>(lines.size()))
        return false;
    const VT_ContourLine& line = lines[static_cast<std::size_t>(lineId)];
    // A limit of -1 is derived from the length: 200 pixels give a mean limit of 3 and a maximum
    // limit of 4. Lines under 128 pixels get 1 and 2, and as the comparisons are strict, their
    // d[0] and d[2] must then be 0.
    if (meanLimit == -1) {
        const int pixels = line.GetPixelLength();
        meanLimit = pixels >= 64 ? pixels / 64 : 1;
    }
    if (maxLimit == -1)
        maxLimit = meanLimit + 1;
    const unsigned char* d = line.GetDeviationStats();
    return d[0] < meanLimit && d[2] < meanLimit && d[1] < maxLimit && d[3] < maxLimit;
}

}  // namespace kjq
}  // namespace veltrosan
