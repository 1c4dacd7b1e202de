#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/BoundTypes.h"
#include "scanlocators/bounds/BdParalProbeLineInfo.h"
#include "scanlocators/bounds/ProbeLineMeasureCache.h"

namespace veltrosan {
namespace kjq {

using PixelList = std::vector<VTPoint_<int>>;

// Reads the colour at position i of a pixel source; false when i is not
// usable there.
using TarPosColorFunc = bool (*)(const VTMatrix* image, const void* source, int lineCount, int i,
                                 unsigned char& out);

// Source: one PixelList. Usable inside the image; the pixel value.
VT_API bool GetTarPosColor_SingleLine(const VTMatrix* image, const void* source, int lineCount, int i,
                                      unsigned char& out);
// Source: lineCount PixelList pointers. Usable only where some list holds
// content (255) at i; the value is then 255.
VT_API bool GetTarPosColor_MultiLines(const VTMatrix* image, const void* source, int lineCount, int i,
                                      unsigned char& out);

// A border line with a table of parallel probe lines at signed offsets
// (positive outside the code area, negative inside) that are measured in the
// binary image on first request, once per initialisation. Indexes: 0 inner
// (-1), 1 outer (+1), 2..4 inner -2/-4/-8, 5..7 outer +2/+4/+8, 8 the line,
// 9 the neighbour unless an earlier entry equals it; entries are multiplied
// by the offset unit. The image must outlive the line.
class VT_API BdProbeLineWithNeighbour : public VT_LineSegmentEnhanced {
public:
    BdProbeLineWithNeighbour() = default;
    BdProbeLineWithNeighbour(const VT_LineSegmentEnhanced& line, SearchDirection direction, int neighbourOffset,
                             const VTMatrix* binImage, int offsetUnit);
    BdProbeLineWithNeighbour(const VTPoint_<int>* twoPoints, SearchDirection direction, int neighbourOffset,
                             const VTMatrix* binImage, int offsetUnit);
    BdProbeLineWithNeighbour(const VTPoint_<int>& p1, const VTPoint_<int>& p2, SearchDirection direction,
                             int neighbourOffset, const VTMatrix* binImage, int offsetUnit);
    BdProbeLineWithNeighbour(const BdProbeLineWithNeighbour&) = default;
    BdProbeLineWithNeighbour& operator=(const BdProbeLineWithNeighbour&) = default;
    BdProbeLineWithNeighbour(BdProbeLineWithNeighbour&&) = default;
    BdProbeLineWithNeighbour& operator=(BdProbeLineWithNeighbour&&) = default;
    ~BdProbeLineWithNeighbour() override = default;

    void Reset(const VTPoint_<int>& p1, const VTPoint_<int>& p2, SearchDirection direction, int neighbourOffset,
               const VTMatrix* binImage, int offsetUnit);
    void Reset(const VTPoint_<int>* twoPoints, SearchDirection direction, int neighbourOffset,
               const VTMatrix* binImage, int offsetUnit);
    void InitProbeInfo(SearchDirection direction);

    // Valid until the next initialisation or until an appended offset grows
    // the record list.
    BdParalProbeLineInfo& ProbeLineInfo(int index) { return boundInfo.paralInfos[static_cast<size_t>(index)]; }
    bool AlreadyProbe(int index) const { return probed[static_cast<size_t>(index)] != 0; }
    void ProbeLine(int index);
    void ProbeLines(const int* indices, int count);
    void ProbeNeighbour3Lines();
    void ProbeExternOutsideLine() { ProbeLine(5); }
    void ProbeSelf() { ProbeLine(8); }
    // Indexes 2 to 7; out receives their run counts in that order.
    void ProbeTexureLines(int out[6]);
    // The index of an offset in pixels, appended when absent, measured.
    int ProbeCustomPos(int offset);
    void ProbeNeighbourLines();
    const PixelList& GetNeighbourPixelPts(int index);
    // Content statistics of the union of measured probe lines.
    void ProbeCombineLines(const int* indices, int count, BdParalProbeLineInfo& out);
    void StatisticProbleLineContentPixCountAndSegmentCount(const VTMatrix* image, const void* source, int lineCount,
                                                          TarPosColorFunc colour, BdParalProbeLineInfo& out);
    void MeasureShiftedLine(int shift, BdParalProbeLineInfo& out);
    // Measurements of this line's image are looked up in and added to the
    // cache until it is set back to null; a copy of the line does not share it.
    void ShareMeasures(ProbeLineMeasureCache* cache) { measureCache.cache = cache; }

    int GetProbeOffset(int index) const { return probeOffsets[static_cast<size_t>(index)]; }
    int GetProbeOffsetCount() const { return static_cast<int>(probeOffsets.size()); }

    int pixelCount = 0;
    int halfLength = 0;
    int restHalfLength = 0;
    int lastThirdLength = 0;
    int neighbourIndex = 9;
    int neighbourOffset = 0;
    VtBoundLineInfo boundInfo;
    int pixelStep = 1;
    int probeCount = 0;
    int probedPixelTotal = 0;
    const VTMatrix* binImage = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    PixelList linePixels;
    // A byte per entry rather than a bit list: the searches copy whole lines
    // thousands of times, and a bit list copies a bit at a time.
    std::vector<std::uint8_t> probed;
    std::vector<std::uint8_t> toProbe;
    std::vector<PixelList> neighbourPixels;
    int moveAxis = 1;  // 0 x, 1 y
    int outwardSign = 1;
    double slope = 0.0;
    std::vector<int> probeOffsets;
    int offsetUnit = 1;
    VTArrayRef<const PixelList*> combineBuffer;

private:
    struct CacheLink {
        CacheLink() = default;
        CacheLink(const CacheLink&) {}
        CacheLink& operator=(const CacheLink&) { return *this; }
        ProbeLineMeasureCache* cache = nullptr;
    };
    // The sampled line's pixels as offsets from its first pixel in an image
    // whose rows lie stride apart. A sampled line's pixels follow from its
    // first one, its span (last minus first) and its step alone, so a line
    // laid elsewhere with the same span and step has the same offsets: they
    // outlive a reset. A copy of the line starts without them.
    struct PixelOffsets {
        PixelOffsets() = default;
        PixelOffsets(const PixelOffsets&) {}
        PixelOffsets& operator=(const PixelOffsets&) { return *this; }
        std::vector<std::ptrdiff_t> offsets;
        VTPoint_<int> span;
        int step = 0;
        std::ptrdiff_t stride = 0;  // 0: none made
    };

    // Fixes the sampled line where the line lies now, its step and its pixel
    // count, without reading its pixels: a line whose probe lines all come
    // from the measure cache is never sampled.
    void LayLine();
    // The pixels of the laid line.
    void SampleLine();
    // The offsets of the laid line's pixels from its first, for rows stride
    // apart.
    const std::ptrdiff_t* LaidPixelOffsets(std::ptrdiff_t stride);
    // The laid line's pixel count and the lengths of its parts.
    void SetLengths();
    // Places and measures the probe line of entry i.
    void MeasureEntry(size_t i);
    // The points are packed: they come before the flag to keep their
    // coordinates aligned.
    VTPoint_<int> laidStart;
    VTPoint_<int> laidEnd;
    int laidCount = 0;
    // The smallest and largest x and y of the sampled line: a shifted line
    // whose box lies in the image is read without a test per pixel.
    VTPoint_<int> lineLow;
    VTPoint_<int> lineHigh;
    bool laid = false;
    void StoreArguments(SearchDirection direction, int neighbour, const VTMatrix* image, int unit);
    CacheLink measureCache;
    PixelOffsets laidOffsets;
};

}  // namespace kjq
}  // namespace veltrosan
