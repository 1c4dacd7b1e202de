// A binary row's runs measured again on the grey image: a local
// binarisation moves the edges beside wide bars by up to two pixels, enough
// to turn an EAN/UPC digit into its neighbour of the other parity.
#include "oned/OnedGreyRowRuns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "falvex/VTMatrix.h"
#include "oned/GreyRowsAlongBinary.h"
#include "ostrune/PerThread.h"
#include "scanlocators/GrayRunEdges.h"

namespace veltrosan {
namespace kjq {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

namespace {

// A row's widths as the grey image measured them, kept with all the
// measure read: the widths as cut, where they start and the grey pixels
// from the quiet zone before them to the one after.
struct MeasuredWidths {
    int x0 = 0;
    std::vector<int> cut;
    std::vector<unsigned char> grey;
    bool measured = false;
    std::vector<int> widths;
    int start = 0;
};

// A decode re-measures every probe row: the lists live with the thread.
// It also builds its rows again for every pass and direction over the same
// images, and a row measures alike read either way: the rows measured last
// are kept, each replaced in turn.
struct GreyRowLists {
    static constexpr size_t kKeptRows = 64;
    std::vector<int> bounds;
    std::vector<int> widths;
    std::vector<MeasuredWidths> kept;
    size_t next = 0;
};

// RefineRunWidthsOnGray of the widths from x0 on row y, first a bar. Its
// result depends on the widths, x0 and the grey pixels it reads alone, so a
// row with those of a kept row takes that row's result.
bool RefineKeptWidths(GreyRowLists& lists, const VTMatrix& gray, int y, int x0, std::vector<int>& widths, int* start)
{
    const cv::Mat& mat = gray.GetMat();
    long long end = x0;
    for (int w : widths)
        end += w;
    const long long from = static_cast<long long>(x0) - kGrayRunQuietPixels;
    const long long to = end + kGrayRunQuietPixels;
    // A row it reads nothing of is refused at once.
    if (mat.type() != CV_8UC1 || y < 0 || y >= mat.rows || from < 0 || to > mat.cols || to <= from)
        return RefineRunWidthsOnGray(gray, y, x0, true, widths, start);
    const unsigned char* grey = mat.ptr<unsigned char>(y) + from;
    const size_t pixels = static_cast<size_t>(to - from);
    for (const MeasuredWidths& k : lists.kept) {
        if (k.x0 != x0 || k.grey.size() != pixels || k.cut != widths ||
            std::memcmp(k.grey.data(), grey, pixels) != 0)
            continue;
        if (!k.measured)
            return false;
        widths = k.widths;
        *start = k.start;
        return true;
    }
    if (lists.kept.size() < GreyRowLists::kKeptRows)
        lists.kept.emplace_back();
    MeasuredWidths& k = lists.kept[lists.next];
    lists.next = (lists.next + 1) % GreyRowLists::kKeptRows;
    k.x0 = x0;
    k.cut = widths;
    k.grey.assign(grey, grey + pixels);
    k.measured = RefineRunWidthsOnGray(gray, y, x0, true, widths, start);
    if (k.measured) {
        k.widths = widths;
        k.start = *start;
    }
    return k.measured;
}

// MeasureRowRunsOnGrey of a row read rightwards or back: the direction a
// type, so that each loop over the runs steps a pointer rather than
// working out every run's place afresh.
template <bool Rightwards>
bool MeasureRuns(const VTMatrix& gray, const VTMatrix* toGray, int binaryCols, std::vector<SegmentInfo>& runs,
                 GreyRowsAlongBinary* mappedRows)
{
    const int n = static_cast<int>(runs.size());
    const cv::Mat& grey = gray.GetMat();
    const int y = runs.front().startPixel.y;
    SegmentInfo* const records = runs.data();
    const auto leftToRight = [records, n](int k) -> SegmentInfo& { return records[Rightwards ? k : n - 1 - k]; };
    // bounds[k] is where run k (from the left) starts; the runs must tile
    // one image row.
    GreyRowLists& lists = PerThread<GreyRowLists>();
    std::vector<int>& bounds = lists.bounds;
    bounds.resize(static_cast<size_t>(n) + 1);
    int* const bound = bounds.data();
    bound[0] = std::min(leftToRight(0).startPixel.x, leftToRight(0).endPixel.x);
    for (int k = 0; k < n; ++k) {
        const SegmentInfo& run = leftToRight(k);
        if (run.length <= 0 || run.startPixel.y != y || run.endPixel.y != y ||
            std::min(run.startPixel.x, run.endPixel.x) != bound[k])
            return false;
        bound[k + 1] = bound[k] + run.length;
    }
    // The outer bars are looked for from the row's ends: the spaces before
    // them are few, where the runs between are many.
    int firstBar = 0;
    while (firstBar < n && leftToRight(firstBar).color != 255)
        ++firstBar;
    int lastBar = n - 1;
    while (lastBar >= 0 && leftToRight(lastBar).color != 255)
        --lastBar;
    // The spaces outside the outer bars take up their moves.
    if (firstBar < 1 || lastBar > n - 2 || firstBar >= lastBar || bound[n] > binaryCols)
        return false;

    // The grey image itself when the two share a size, read in place.
    const VTMatrix* along = nullptr;
    int row = y;
    GreyRowsAlongBinary once;
    if (toGray != nullptr) {
        along = (mappedRows != nullptr ? *mappedRows : once).Row(grey, *toGray, binaryCols, y);
        row = 0;
    } else if (grey.cols == binaryCols && y >= 0 && y < grey.rows) {
        along = &gray;
    }
    if (along == nullptr)
        return false;
    // Written through a pointer: appended one by one, every width paid for
    // a capacity test and a reload of the list's end.
    std::vector<int>& widths = lists.widths;
    widths.resize(static_cast<size_t>(lastBar - firstBar + 1));
    int* width = widths.data();
    for (int k = firstBar; k <= lastBar; ++k)
        *width++ = leftToRight(k).length;
    int start = 0;
    if (!RefineKeptWidths(lists, *along, row, bound[firstBar], widths, &start))
        return false;
    // The bounds move in place: only the row's two ends are read from them after.
    const int first = bound[0];
    const int last = bound[n] - 1;
    int* const moved = bound;
    moved[firstBar] = start;
    for (int k = firstBar; k <= lastBar; ++k)
        moved[k + 1] = moved[k] + widths[static_cast<size_t>(k - firstBar)];
    if (moved[firstBar] <= moved[firstBar - 1] || moved[lastBar + 1] >= moved[lastBar + 2])
        return false;

    // Positions run from the row's start pixel, its rightmost one for a row
    // read leftwards.
    for (int k = 0; k < n; ++k) {
        SegmentInfo& run = leftToRight(k);
        const int left = moved[k];
        const int right = moved[k + 1] - 1;
        run.length = right - left + 1;
        run.startPosition = Rightwards ? left - first : last - right;
        run.endPosition = run.startPosition + run.length - 1;
        run.startPixel = VTPoint_<int>(Rightwards ? left : right, y);
        run.endPixel = VTPoint_<int>(Rightwards ? right : left, y);
    }
    return true;
}

}  // namespace

bool MeasureRowRunsOnGrey(const VTMatrix& gray, const VTMatrix* toGray, int binaryCols, std::vector<SegmentInfo>& runs,
                          GreyRowsAlongBinary* mappedRows)
{
    const int n = static_cast<int>(runs.size());
    const cv::Mat& grey = gray.GetMat();
    if (n < 3 || binaryCols <= 0 || grey.empty() || grey.type() != CV_8UC1)
        return false;
    return runs.front().startPixel.x <= runs.back().startPixel.x
               ? MeasureRuns<true>(gray, toGray, binaryCols, runs, mappedRows)
               : MeasureRuns<false>(gray, toGray, binaryCols, runs, mappedRows);
}

}  // namespace kjq
}  // namespace veltrosan
