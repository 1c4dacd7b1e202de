/*
 * Measures content and colour runs on lines parallel to a border line, at offsets outward and
 * inward of it. The constructors and Reset store the line and build the offset table; the line is
 * sampled only when something is first probed. Offsets, flags and records share one index, and an
 * entry is measured once and then reused until the next Reset. ProbeCombineLines measures several
 * lines as one and keeps no entry for the result. The image is held by pointer and has to outlive
 * the probing.
 */
#include "scanlocators/bounds/BdProbeLineWithNeighbour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scanlocators/bounds/ProbeLineCounts.h"

namespace veltrosan {
namespace kjq {

namespace {

using namespace probecounts;

constexpr int kTableSize = 10;
// Positive offsets lie outward and negative ones inward, and entry 8 is the line itself. Callers
// name entries by number, so the order matters: 2 to 4 are the inner texture lines and 5 to 7 the
// outer ones. The tenth entry is kept for a neighbour offset not listed here.
constexpr int kBaseOffsets[kTableSize - 1] = {-1, 1, -2, -4, -8, 2, 4, 8, 0};

inline bool ReadInside(const VTMatrix* image, const VTPoint_<int>& p, unsigned char& out)
{
    // Outside the image out keeps its old value, so a caller has to look at the result first.
    if (p.x < 0 || p.y < 0 || p.x >= image->cols() || p.y >= image->rows())
        return false;
    out = image->GetMat().ptr<unsigned char>(p.y)[p.x];
    return true;
}

// The n pixels at the offsets from first, four at a time. Kept out of
// line: inlined into the measure, the loop ran short of registers and added
// each offset to the base in an instruction of its own.
[[gnu::noinline]] void ReadAtOffsets(const unsigned char* first, const std::ptrdiff_t* offsets, int n,
                                     unsigned char* v)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        v[i] = first[offsets[i]];
        v[i + 1] = first[offsets[i + 1]];
        v[i + 2] = first[offsets[i + 2]];
        v[i + 3] = first[offsets[i + 3]];
    }
    for (; i < n; ++i)
        v[i] = first[offsets[i]];
}

}  // namespace

bool GetTarPosColor_SingleLine(const VTMatrix* image, const void* source, int, int i, unsigned char& out)
{
    const PixelList& pixels = *static_cast<const PixelList*>(source);
    return ReadInside(image, pixels[static_cast<size_t>(i)], out);
}

bool GetTarPosColor_MultiLines(const VTMatrix* image, const void* source, int lineCount, int i, unsigned char& out)
{
    // The source is an array of pointers to pixel lists. One line with content at position i is
    // enough; where no line has any, the position reads as unusable, not as blank.
    const PixelList* const* lists = static_cast<const PixelList* const*>(source);
    for (int k = 0; k < lineCount; ++k) {
        const PixelList& pixels = *lists[k];
        unsigned char v = 0;
        // The lists may differ in length, so each is checked before it is read.
        if (static_cast<size_t>(i) < pixels.size() && ReadInside(image, pixels[static_cast<size_t>(i)], v) &&
            v == 255) {
            out = 255;
            return true;
        }
    }
    return false;
}

BdProbeLineWithNeighbour::BdProbeLineWithNeighbour(const VT_LineSegmentEnhanced& line, SearchDirection direction,
                                                   int neighbour, const VTMatrix* image, int unit)
    : VT_LineSegmentEnhanced(line)
{
    StoreArguments(direction, neighbour, image, unit);
}

BdProbeLineWithNeighbour::BdProbeLineWithNeighbour(const VTPoint_<int>* twoPoints, SearchDirection direction,
                                                   int neighbour, const VTMatrix* image, int unit)
    : VT_LineSegmentEnhanced(twoPoints[0], twoPoints[1])
{
    StoreArguments(direction, neighbour, image, unit);
}

BdProbeLineWithNeighbour::BdProbeLineWithNeighbour(const VTPoint_<int>& p1, const VTPoint_<int>& p2,
                                                   SearchDirection direction, int neighbour, const VTMatrix* image,
                                                   int unit)
    : VT_LineSegmentEnhanced(p1, p2)
{
    StoreArguments(direction, neighbour, image, unit);
}

// Lets one object serve many line positions: the tables keep their memory, and everything measured
// on the old line is forgotten.
void BdProbeLineWithNeighbour::Reset(const VTPoint_<int>& p1, const VTPoint_<int>& p2, SearchDirection direction,
                                     int neighbour, const VTMatrix* image, int unit)
{
    SetVertices(p1, p2);
    StoreArguments(direction, neighbour, image, unit);
}

void BdProbeLineWithNeighbour::Reset(const VTPoint_<int>* twoPoints, SearchDirection direction, int neighbour,
                                     const VTMatrix* image, int unit)
{
    Reset(twoPoints[0], twoPoints[1], direction, neighbour, image, unit);
}

void BdProbeLineWithNeighbour::StoreArguments(SearchDirection direction, int neighbour, const VTMatrix* image,
                                              int unit)
{
    boundInfo.line[0] = startPoint.x;
    boundInfo.line[1] = startPoint.y;
    boundInfo.line[2] = endPoint.x;
    boundInfo.line[3] = endPoint.y;
    // The neighbour offset, image and unit must be stored before InitProbeInfo runs, as it builds
    // the offset table from them.
    neighbourOffset = neighbour;
    binImage = image;
    offsetUnit = unit;
    InitProbeInfo(direction);
}

// Brings the object back to a state in which nothing is laid or probed. The scores return to their
// unjudged values too, so that CalcFeatureScore judges the new line afresh.
void BdProbeLineWithNeighbour::InitProbeInfo(SearchDirection direction)
{
    pixelStep = 1;
    // Lines searched up or down move along y, the others along x. Image rows grow downward, so
    // down and right are the positive directions.
    moveAxis = (direction == SD_UP || direction == SD_DOWN) ? 1 : 0;
    outwardSign = (direction == SD_DOWN || direction == SD_RIGHT) ? 1 : -1;
    const double dx = endPoint.x - startPoint.x;
    const double dy = endPoint.y - startPoint.y;
    // The slope is taken against the axis the line runs along, which keeps it small for lines that
    // fit their direction. A line without extent on that axis gets 0 instead of a division by
    // zero.
    if (moveAxis == 1)
        slope = dx != 0.0 ? dy / dx : 0.0;
    else
        slope = dy != 0.0 ? dx / dy : 0.0;
    imageWidth = binImage ? binImage->cols() : 0;
    imageHeight = binImage ? binImage->rows() : 0;
    // The next probe lays the line again. The pixel offsets in laidOffsets are left alone, since
    // they are checked against the new line before use.
    laid = false;
    linePixels.clear();

    boundInfo.featureSpacing = -1.0f;
    boundInfo.pixScore = 0;
    boundInfo.featureScore = -1;

    // Each list keeps its length, at least the table's; what a resize adds
    // starts blank.
    const size_t table = kTableSize;
    for (BdParalProbeLineInfo& info : boundInfo.paralInfos)
        info.Init();
    if (boundInfo.paralInfos.size() < table)
        boundInfo.paralInfos.resize(table);
    if (probed.size() < table)
        probed.resize(table);
    if (toProbe.size() < table)
        toProbe.resize(table);
    std::fill(probed.begin(), probed.end(), std::uint8_t{0});
    std::fill(toProbe.begin(), toProbe.end(), std::uint8_t{0});
    // Shifted pixel lists are made only when one is asked for: their table
    // grows then.
    for (PixelList& pixels : neighbourPixels)
        pixels.clear();

    // If the neighbour line would leave the image at either end, the nearest line takes its place:
    // with 100 rows, a line at row 96 and a downward neighbour offset of 5 give row 101, so the
    // offset becomes 1. Without an image the limit is 0 and the offset is 1 as well.
    const int limit = moveAxis == 1 ? imageHeight : imageWidth;
    const int shift = neighbourOffset * outwardSign;
    const int a = (moveAxis == 1 ? startPoint.y : startPoint.x) + shift;
    const int b = (moveAxis == 1 ? endPoint.y : endPoint.x) + shift;
    if (a < 0 || b < 0 || a >= limit || b >= limit)
        neighbourOffset = 1;

    probeOffsets.reserve(table);
    probeOffsets.assign(kBaseOffsets, kBaseOffsets + kTableSize - 1);
    probeOffsets.push_back(0);
    // A neighbour offset from the fixed table shares that entry and is not measured twice: 4 uses
    // entry 6, while 5 goes into the tenth entry.
    neighbourIndex = kTableSize - 1;
    for (int i = 0; i < kTableSize - 1; ++i) {
        if (probeOffsets[static_cast<size_t>(i)] == neighbourOffset) {
            neighbourIndex = i;
            break;
        }
    }
    if (neighbourIndex == kTableSize - 1)
        probeOffsets[kTableSize - 1] = neighbourOffset;
    // Scaling comes after the match, which compares plain units. From here on the table holds
    // pixels: with a unit of 2 the entries 1, 2, 4 and 8 become 2, 4, 8 and 16.
    for (int& offset : probeOffsets)
        offset *= offsetUnit;

    probeCount = 0;
    probedPixelTotal = 0;
}

// Fixes the ends, step and number of samples on first use. Later changes to the end points do not
// alter what is measured until the line is reset.
void BdProbeLineWithNeighbour::LayLine()
{
    if (laid)
        return;
    laid = true;
    laidStart = startPoint;
    laidEnd = endPoint;
    // Long lines are thinned out to bound the work: up to 255 pixels each one is read, from 256
    // every second, and a length of 600 gives a step of 3, about 200 samples.
    pixelStep = (GetPixelLength() >> 8) + 1;
    laidCount = SampledPixelCount(pixelStep);
    // A sampled line steps monotonically from its start to its end: the two
    // span its box.
    lineLow = VTPoint_<int>(std::min(laidStart.x, laidEnd.x), std::min(laidStart.y, laidEnd.y));
    lineHigh = VTPoint_<int>(std::max(laidStart.x, laidEnd.x), std::max(laidStart.y, laidEnd.y));
}

void BdProbeLineWithNeighbour::SampleLine()
{
    LayLine();
    if (!linePixels.empty())
        return;
    // The pixels must belong to the ends the line was laid with, as the count and the box were
    // taken from those. If the end points have moved since, a temporary line stands in.
    if (laidStart == startPoint && laidEnd == endPoint)
        Pixelate(linePixels, VPM_SAMPLED_LINE, pixelStep, -1);
    else
        VT_LineSegmentEnhanced(laidStart, laidEnd).Pixelate(linePixels, VPM_SAMPLED_LINE, pixelStep, -1);
}

// Gives each sampled pixel's distance in memory from the first one. With a stride of 640, a pixel
// two to the right and one down lies at 642. The pointer is good until the offsets are built again
// for another span, step or stride.
const std::ptrdiff_t* BdProbeLineWithNeighbour::LaidPixelOffsets(std::ptrdiff_t stride)
{
    LayLine();
    PixelOffsets& made = laidOffsets;
    const VTPoint_<int> span(laidEnd.x - laidStart.x, laidEnd.y - laidStart.y);
    // The span compared by coordinate: the points' own comparison lies out
    // of line, and this runs on every measure.
    if (made.stride != stride || made.step != pixelStep || made.span.x != span.x || made.span.y != span.y) {
        // From the line's pixels: they are listed many at a time, faster than
        // a walk for the offsets alone would step.
        SampleLine();
        made.offsets.resize(static_cast<size_t>(laidCount));
        std::ptrdiff_t* const offsets = made.offsets.data();
        const VTPoint_<int>* const points = linePixels.data();
        const VTPoint_<int> first = laidStart;
        for (int i = 0; i < laidCount; ++i)
            offsets[i] = static_cast<std::ptrdiff_t>(points[i].y - first.y) * stride + (points[i].x - first.x);
        made.span = span;
        made.step = pixelStep;
        made.stride = stride;
    }
    return made.offsets.data();
}

// Every requested line is measured before a request returns, so a request
// only looks at its own entries.
void BdProbeLineWithNeighbour::ProbeLine(int index)
{
    ProbeLines(&index, 1);
}

void BdProbeLineWithNeighbour::ProbeLines(const int* indices, int count)
{
    // The lengths are set even if every entry is already measured, as the callers compare the
    // counts with them.
    SetLengths();
    for (int k = 0; k < count; ++k) {
        // Indices are not checked: they must come from the fixed table, neighbourIndex or
        // ProbeCustomPos.
        const size_t i = static_cast<size_t>(indices[k]);
        toProbe[i] = 1;
        if (!probed[i])
            MeasureEntry(i);
    }
}

void BdProbeLineWithNeighbour::ProbeNeighbour3Lines()
{
    // When the neighbour shares entry 1, the third request finds it measured and costs nothing.
    const int indices[3] = {0, 1, neighbourIndex};
    ProbeLines(indices, 3);
}

void BdProbeLineWithNeighbour::ProbeTexureLines(int out[6])
{
    // The inner lines come first, at 2, 4 and 8 units, then the outer ones at the same distances.
    // IsBoundaryLineOnTexture relies on this order.
    const int indices[6] = {2, 3, 4, 5, 6, 7};
    ProbeLines(indices, 6);
    for (int k = 0; k < 6; ++k)
        out[k] = ProbeLineInfo(indices[k]).segmentCount;
}

// Returns the entry for an offset in pixels, adding one at the end if there is none, and measures
// it. Earlier indices stay valid, but adding can move the records in memory, so a reference to a
// record should be taken after this call and not kept across it.
int BdProbeLineWithNeighbour::ProbeCustomPos(int offset)
{
    auto found = std::find(probeOffsets.begin(), probeOffsets.end(), offset);
    int index = static_cast<int>(found - probeOffsets.begin());
    if (found == probeOffsets.end()) {
        probeOffsets.push_back(offset);
        const size_t n = probeOffsets.size();
        // After a Reset the tables may still be longer than the offset list, since they keep their
        // length. A slot left from an earlier line is then blanked instead of added.
        if (probed.size() < n) {
            probed.push_back(0);
            toProbe.push_back(0);
        } else {
            probed[n - 1] = 0;
            toProbe[n - 1] = 0;
        }
        if (neighbourPixels.size() >= n)
            neighbourPixels[n - 1].clear();
        if (boundInfo.paralInfos.size() < n)
            boundInfo.paralInfos.emplace_back();
        else
            boundInfo.paralInfos[n - 1].Init();
    }
    ProbeLine(index);
    return index;
}

void BdProbeLineWithNeighbour::ProbeNeighbourLines()
{
    SetLengths();
    for (size_t i = 0; i < probeOffsets.size(); ++i)
        if (toProbe[i] && !probed[i])
            MeasureEntry(i);
}

// The last parts take the remainder: 101 positions give halves of 50 and 51 and a last third of
// 35, the other thirds having 33.
void BdProbeLineWithNeighbour::SetLengths()
{
    LayLine();
    const int n = laidCount;
    pixelCount = n;
    halfLength = n / 2;
    restHalfLength = n - n / 2;
    lastThirdLength = n - 2 * (n / 3);
}

void BdProbeLineWithNeighbour::MeasureEntry(size_t i)
{
    BdParalProbeLineInfo& info = boundInfo.paralInfos[i];
    // The recorded line is moved at right angles to the border: with a slope of 0.5 and 4 pixels
    // down, its ends go 4 down and 2 to the left. The pixels that are measured move along one axis
    // only, which keeps their pattern unchanged.
    const double f = static_cast<double>(probeOffsets[i]) * outwardSign;
    const int along = static_cast<int>(f);
    const int across = static_cast<int>(-slope * f);
    if (moveAxis == 1) {
        info.line[0] = startPoint.x + across;
        info.line[1] = startPoint.y + along;
        info.line[2] = endPoint.x + across;
        info.line[3] = endPoint.y + along;
    } else {
        info.line[0] = startPoint.x + along;
        info.line[1] = startPoint.y + across;
        info.line[2] = endPoint.x + along;
        info.line[3] = endPoint.y + across;
    }
    MeasureShiftedLine(probeOffsets[i] * outwardSign, info);
    probed[i] = 1;
}

// The sampled line moved by shift pixels along the moving axis, read where
// it lies: a shifted copy of its points would be read once here.
void BdProbeLineWithNeighbour::MeasureShiftedLine(int shift, BdParalProbeLineInfo& out)
{
    LayLine();
    const int n = laidCount;
    const int dx = moveAxis == 1 ? 0 : shift;
    const int dy = moveAxis == 1 ? shift : 0;
    const int cols = binImage ? binImage->cols() : 0;
    const int rows = binImage ? binImage->rows() : 0;
    const cv::Mat* mat = binImage ? &binImage->GetMat() : nullptr;
    const unsigned char* data = mat ? mat->ptr<unsigned char>(0) : nullptr;
    const std::ptrdiff_t stride = mat ? static_cast<std::ptrdiff_t>(mat->step[0]) : 0;
    // The totals are raised before the cache is asked, so they count requested probes, including
    // those the cache answers.
    probedPixelTotal += n;
    ++probeCount;
    // The cache is used only when there are pixels to read. Its key holds the moved ends and the
    // step, so the same place reached from another start line or offset is found again.
    ProbeLineMeasureCache* const cache = n > 0 && binImage ? measureCache.cache : nullptr;
    ProbeLineMeasureCache::Key key{};
    if (cache) {
        key.first = VTPoint_<int>(laidStart.x + dx, laidStart.y + dy);
        key.last = VTPoint_<int>(laidEnd.x + dx, laidEnd.y + dy);
        key.step = pixelStep;
        if (cache->Find(binImage, key, out))
            return;
    }
    // The sampled pixels stay within the box of the two ends, so testing its corners clears the
    // whole line and no pixel needs a test of its own.
    const bool boxInside = lineLow.x + dx >= 0 && lineLow.y + dy >= 0 && lineHigh.x + dx < cols &&
                           lineHigh.y + dy < rows;
    if (n > 0 && binImage != nullptr && boxInside) {
        // Read through the offsets of the line's pixels from its first: the
        // searches move a line without turning it, and its offsets stay.
        const std::ptrdiff_t* const offsets = LaidPixelOffsets(stride);
        const unsigned char* const first =
            data + static_cast<std::ptrdiff_t>(laidStart.y + dy) * stride + (laidStart.x + dx);
        MeasureListedLine<false>(n,
                                 [&](unsigned char* v, unsigned char*) {
                                     ReadAtOffsets(first, offsets, n, v);
                                     // The reader returns the first usable position, which is 0
                                     // here because the whole line is inside; -1 would mean that
                                     // there is none.
                                     return 0;
                                 },
                                 out);
    } else if (n > 0 && binImage != nullptr) {
        SampleLine();
        const VTPoint_<int>* points = linePixels.data();
        // Where the moved first pixel would lie; of the pixels only those
        // inside the image are read through it.
        const unsigned char* const moved =
            data + static_cast<std::ptrdiff_t>(laidStart.y + dy) * stride + (laidStart.x + dx);
        // The points step monotonically, so those inside the image form one
        // stretch: it is read through the offsets, without a test per pixel.
        const auto inside = [&](int i) {
            const int x = points[i].x + dx;
            const int y = points[i].y + dy;
            return x >= 0 && y >= 0 && x < cols && y < rows;
        };
        MeasureListedLine<true>(n,
                                [&](unsigned char* v, unsigned char* ink) {
                                    // With 10 positions of which 3 to 7 are inside, 0 to 2 get no
                                    // content, 3 to 7 are read, and 8 and 9 are filled in below.
                                    // The search from the end needs no bound, as it stops at the
                                    // first inside position at the latest.
                                    int first = 0;
                                    while (first < n && !inside(first))
                                        ++first;
                                    if (first == n)
                                        return -1;
                                    int last = n - 1;
                                    while (!inside(last))
                                        --last;
                                    const std::ptrdiff_t* const offsets = LaidPixelOffsets(stride);
                                    std::fill(ink, ink + first, static_cast<unsigned char>(0));
                                    ReadAtOffsets(moved, offsets + first, last + 1 - first, v + first);
                                    std::copy(v + first, v + last + 1, ink + first);
                                    // Repeating the last colour read adds no colour change beyond
                                    // the image, while the zeros in ink keep these positions from
                                    // counting as content.
                                    std::fill(v + last + 1, v + n, v[last]);
                                    std::fill(ink + last + 1, ink + n, static_cast<unsigned char>(0));
                                    return first;
                                },
                                out);
    } else {
        // Without an image or pixels no position is usable, but the record is still filled in by
        // the same measuring code and keeps nothing from earlier use.
        MeasureProbeLine(n, false, [](int, unsigned char&) { return false; }, out);
    }
    if (cache)
        cache->Store(binImage, key, out);
}

// Returns the line's sampled pixels moved to the entry's offset, made on first request. Growing
// the table moves the lists, so a caller that keeps several references must size it beforehand.
// Offset 0 needs no copy and gives the line's own list.
const PixelList& BdProbeLineWithNeighbour::GetNeighbourPixelPts(int index)
{
    SampleLine();
    const int d = probeOffsets[static_cast<size_t>(index)];
    if (d == 0)
        return linePixels;
    if (neighbourPixels.size() <= static_cast<size_t>(index))
        neighbourPixels.resize(probeOffsets.size());
    PixelList& pixels = neighbourPixels[static_cast<size_t>(index)];
    // An empty list means not yet made; InitProbeInfo and ProbeCustomPos empty the lists whose
    // offset no longer holds.
    if (pixels.empty()) {
        const int shift = d * outwardSign;
        pixels = linePixels;
        for (VTPoint_<int>& p : pixels)
            (moveAxis == 1 ? p.y : p.x) += shift;
    }
    return pixels;
}

void BdProbeLineWithNeighbour::ProbeCombineLines(const int* indices, int count, BdParalProbeLineInfo& out)
{
    // With no lines asked for, out is left as it was.
    if (count <= 0)
        return;
    LayLine();
    const int n = laidCount;
    if (count < 2 || binImage == nullptr || n == 0) {
        if (combineBuffer.size() < count)
            combineBuffer = VTArrayRef<const PixelList*>(count);
        // Sized before the lists are pointed at: no later one moves them.
        if (neighbourPixels.size() < probeOffsets.size())
            neighbourPixels.resize(probeOffsets.size());
        for (int k = 0; k < count; ++k)
            combineBuffer[k] = &GetNeighbourPixelPts(indices[k]);
        StatisticProbleLineContentPixCountAndSegmentCount(binImage, combineBuffer.get()->data(), count,
                                                          GetTarPosColor_MultiLines, out);
        return;
    }
    // The lines are the sampled line shifted, read where they lie as in
    // MeasureShiftedLine. The image's rows and shape in locals: the writes
    // to ink could alias the image's record and would have them read again
    // at every pixel.
    const cv::Mat& mat = binImage->GetMat();
    const unsigned char* const data = mat.ptr<unsigned char>(0);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(mat.step[0]);
    const int cols = mat.cols, rows = mat.rows;
    // A position is usable where some line holds content, and reads as
    // content: the lines mark theirs in one list, and the colour never
    // changes.
    MeasureListedLine<true>(n,
                            [&](unsigned char* v, unsigned char* ink) {
                                // The content marks start at zero because each line only adds to
                                // them, so the order of the lines does not matter.
                                std::fill(ink, ink + n, static_cast<unsigned char>(0));
                                for (int k = 0; k < count; ++k) {
                                    const int shift = probeOffsets[static_cast<size_t>(indices[k])] * outwardSign;
                                    const int dx = moveAxis == 1 ? 0 : shift;
                                    const int dy = moveAxis == 1 ? shift : 0;
                                    // Each line is tested by itself: one that crosses the image
                                    // border takes the slower path below, while the others are
                                    // read through the offsets.
                                    if (lineLow.x + dx >= 0 && lineLow.y + dy >= 0 && lineHigh.x + dx < cols &&
                                        lineHigh.y + dy < rows) {
                                        const std::ptrdiff_t* const offsets = LaidPixelOffsets(stride);
                                        const unsigned char* const first =
                                            data + static_cast<std::ptrdiff_t>(laidStart.y + dy) * stride +
                                            (laidStart.x + dx);
                                        // The mark is combined without a branch, and only the
                                        // exact value 255 counts as content.
                                        for (int i = 0; i < n; ++i)
                                            ink[i] |= static_cast<unsigned char>(first[offsets[i]] == 255 ? 255 : 0);
                                        continue;
                                    }
                                    // A coordinate below 0 is taken as a large unsigned one.
                                    SampleLine();
                                    const VTPoint_<int>* const points = linePixels.data();
                                    for (int i = 0; i < n; ++i) {
                                        const int x = points[i].x + dx, y = points[i].y + dy;
                                        if (static_cast<unsigned>(x) < static_cast<unsigned>(cols) &&
                                            static_cast<unsigned>(y) < static_cast<unsigned>(rows) &&
                                            data[y * stride + x] == 255)
                                            ink[i] = 255;
                                    }
                                }
                                // The values are all content, so the usable positions alone carry
                                // the result: content is counted where ink is set, and the measure
                                // starts at the first such position, or is told -1 if there is
                                // none.
                                std::fill(v, v + n, static_cast<unsigned char>(255));
                                const unsigned char* first = std::find(ink, ink + n, static_cast<unsigned char>(255));
                                return first == ink + n ? -1 : static_cast<int>(first - ink);
                            },
                            out);
    // The union counts as one probe of n pixels, however many lines were read for it.
    probedPixelTotal += n;
    ++probeCount;
}

void BdProbeLineWithNeighbour::StatisticProbleLineContentPixCountAndSegmentCount(const VTMatrix* image,
                                                                                const void* source, int lineCount,
                                                                                TarPosColorFunc colour,
                                                                                BdParalProbeLineInfo& out)
{
    const PixelList& first = lineCount > 1 ? **static_cast<const PixelList* const*>(source)
                                           : *static_cast<const PixelList*>(source);
    // The first list sets the number of positions, so positions beyond its end in a longer list
    // are not looked at.
    const int n = static_cast<int>(first.size());
    // Without an image the colour function is not to be used; with one, a position for which it
    // returns false is unusable.
    MeasureProbeLine(n, image != nullptr,
                     [&](int i, unsigned char& v) { return colour(image, source, lineCount, i, v); }, out);
    probedPixelTotal += n;
    ++probeCount;
}

}  // namespace kjq
}  // namespace veltrosan
