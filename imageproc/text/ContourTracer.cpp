#include "text/ContourTracer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {

namespace {

// Past the last row, so that sixteen pixels from any pixel of a row are
// read from the copy.
constexpr std::size_t kPadding = 16;
constexpr int kLanes = 16;
// A border's first mark; the marks go round in 3 to 127, as seven bits hold
// them beside the high bit, and 0 and 1 are the pixels' own values. Where
// the pixels' values change, and so which border the scan last met, depends
// on them.
constexpr int kFirstMark = 2;
// A thread keeps its copy and point list for the next image up to these
// sizes (about 20 MB and 32 MB); past them they go back after the trace.
constexpr std::size_t kKeptPixels = std::size_t{1} << 22;
constexpr std::size_t kKeptPoints = std::size_t{1} << 22;
constexpr unsigned char kPassedRight = 0x80;

// Of the sixteen pixels from row[x]: which differ from the pixel before
// them. Most of a row runs on with one value, where no border starts and
// no mark is met.
inline unsigned ChangedAt(const unsigned char* row, int x)
{
#if defined(__SSE2__)
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(pixel, before))) ^ 0xFFFFu;
#else
    unsigned changed = 0;
    for (int i = 0; i < kLanes; ++i)
        if (row[x + i] != row[x + i - 1])
            changed |= 1u << i;
    return changed;
#endif
}

// Of the sixteen pixels from row[x]: where a border starts (background
// before an unmarked pixel, or a pixel of mark below the high bit, or
// unmarked, before background).
inline unsigned StartsAt(const unsigned char* row, int x)
{
#if defined(__SSE2__)
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
    const __m128i zero = _mm_setzero_si128();
    const __m128i outer = _mm_and_si128(_mm_cmpeq_epi8(before, zero), _mm_cmpeq_epi8(pixel, _mm_set1_epi8(1)));
    // As signed bytes, 1 to 127 are above zero.
    const __m128i hole = _mm_and_si128(_mm_cmpeq_epi8(pixel, zero), _mm_cmpgt_epi8(before, zero));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outer, hole)));
#else
    unsigned starts = 0;
    for (int i = 0; i < kLanes; ++i) {
        const unsigned char pixel = row[x + i];
        const unsigned char before = row[x + i - 1];
        if ((before == 0 && pixel == 1) || (pixel == 0 && before != 0 && before < kPassedRight))
            starts |= 1u << i;
    }
    return starts;
#endif
}

// Of the sixteen pixels from row[x]: where a marked pixel follows a pixel
// of another value.
inline unsigned MarkedAt(const unsigned char* row, int x)
{
#if defined(__SSE2__)
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
    const __m128i notMarked = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(pixel, _mm_set1_epi8(1)), pixel),
                                           _mm_cmpeq_epi8(pixel, before));
    return static_cast<unsigned>(_mm_movemask_epi8(notMarked)) ^ 0xFFFFu;
#else
    unsigned marked = 0;
    for (int i = 0; i < kLanes; ++i)
        if (row[x + i] > 1 && row[x + i] != row[x + i - 1])
            marked |= 1u << i;
    return marked;
#endif
}

inline int HighestBit(unsigned bits)
{
    return 31 - __builtin_clz(bits);
}

// The last pixel in row[from] to row[to - 1] where a marked pixel follows a
// pixel of another value; 0: none.
inline int LatestMarked(const unsigned char* row, int from, int to)
{
    while (to > from) {
        const int at = std::max(from, to - kLanes);
        const unsigned marked = MarkedAt(row, at) & ((1u << (to - at)) - 1);
        if (marked != 0)
            return at + HighestBit(marked);
        to = at;
    }
    return 0;
}

// Whether the neighbour in direction kDirection (0: right, then counter-
// clockwise in eighths of a turn, past 7 round again) is ink.
template <int kDirection>
inline bool InkTowards(const unsigned char* at, std::ptrdiff_t width)
{
    constexpr int d = kDirection & 7;
    constexpr std::ptrdiff_t dx = d < 2 || d == 7 ? 1 : (d >= 3 && d <= 5 ? -1 : 0);
    constexpr std::ptrdiff_t dy = d >= 1 && d <= 3 ? -1 : (d >= 5 ? 1 : 0);
    return at[dy * width + dx] != 0;
}

// The first direction counter-clockwise past kBack to an ink neighbour, as
// kBack + 1 to kBack + 8: the neighbour kBack names, where the border comes
// from, is ink.
template <int kBack, int kTurn = 1>
inline int NextInk(const unsigned char* at, std::ptrdiff_t width)
{
    if constexpr (kTurn == 8) {
        return kBack + 8;
    } else {
        if (InkTowards<kBack + kTurn>(at, width))
            return kBack + kTurn;
        return NextInk<kBack, kTurn + 1>(at, width);
    }
}

// One probe sequence for each way in, every offset known.
inline int NextInk(int back, const unsigned char* at, std::ptrdiff_t width)
{
    switch (back) {
    case 0:
        return NextInk<0>(at, width);
    case 1:
        return NextInk<1>(at, width);
    case 2:
        return NextInk<2>(at, width);
    case 3:
        return NextInk<3>(at, width);
    case 4:
        return NextInk<4>(at, width);
    case 5:
        return NextInk<5>(at, width);
    case 6:
        return NextInk<6>(at, width);
    default:
        return NextInk<7>(at, width);
    }
}

}  // namespace

void ContourTracer::Trace(const cv::Mat& image, Contours& contours, std::vector<cv::Vec4i>& hierarchy)
{
    Copy(image);
    used_ = 0;
    // The borders of most images pass fewer points than a quarter of their
    // pixels: made that large at the start, the list seldom grows and
    // copies what it holds. Its points are not set, so their pages are not
    // touched until used.
    if (points_.size() < pixels_.size() / 4)
        std::vector<Point>(pixels_.size() / 4).swap(points_);
    borders_.clear();
    Scan();
    List(contours, hierarchy);
    if (pixels_.size() > kKeptPixels) {
        std::vector<Pixel>().swap(pixels_);
        std::vector<MarkedBy>().swap(markedBy_);
    }
    if (points_.size() > kKeptPoints)
        std::vector<Point>().swap(points_);
}

void ContourTracer::Copy(const cv::Mat& image)
{
    width_ = image.cols + 2;
    height_ = image.rows + 2;
    const std::size_t width = static_cast<std::size_t>(width_);
    // Emptied first: what the lists held before is written over, and a list
    // that grows would copy it across.
    pixels_.clear();
    pixels_.resize(width * static_cast<std::size_t>(height_) + kPadding);
    if (markedBy_.size() < pixels_.size()) {
        markedBy_.clear();
        markedBy_.resize(pixels_.size());
    }
    unsigned char* out = Pixels();
    std::memset(out, 0, width);
    for (int y = 0; y < image.rows; ++y) {
        const unsigned char* in = image.ptr<unsigned char>(y);
        unsigned char* row = out + width * static_cast<std::size_t>(y + 1);
        row[0] = 0;
        int x = 0;
#if defined(__SSE2__)
        const __m128i one = _mm_set1_epi8(1);
        for (; x + kLanes <= image.cols; x += kLanes)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 1 + x),
                             _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), one));
#endif
        for (; x < image.cols; ++x)
            row[x + 1] = static_cast<unsigned char>(in[x] != 0);
        row[width - 1] = 0;
    }
    std::memset(out + width * static_cast<std::size_t>(height_ - 1), 0, width + kPadding);
}

// Row by row: a border starts where background meets an unmarked pixel (an
// outer border, from the pixel) or where a pixel not passed on its right
// meets background (a hole border, from the pixel). The border last met is
// the one through the last pixel where the row changed to a marked value,
// the pixel before a hole's background, or the last border's start. The
// marks are looked for only where a border starts, back to the last run of
// sixteen pixels with a change in it: nothing is marked between.
void ContourTracer::Scan()
{
    const int end = width_ - 1;
    int nextMark = kFirstMark;
    for (int y = 1; y < height_ - 1; ++y) {
        unsigned char* row = Pixels() + static_cast<std::size_t>(width_) * static_cast<std::size_t>(y);
        int last = 0;  // where the border last met on the row passes; 0: none yet
        int from = 1;  // last holds for the pixels before row[from]
        int changed = 0;  // the latest sixteen from there on with a change but no start; 0: none
        for (int x = 1; x < end;) {
            if (ChangedAt(row, x) == 0) {
                x += kLanes;
                continue;
            }
            unsigned starts = StartsAt(row, x);
            if (end - x < kLanes)
                starts &= (1u << (end - x)) - 1;
            if (starts == 0) {
                changed = x;
                x += kLanes;
                continue;
            }
            const int lane = __builtin_ctz(starts);
            int met = LatestMarked(row, x, x + lane);
            if (met == 0 && changed != 0)
                met = LatestMarked(row, from, changed + kLanes);
            if (met != 0)
                last = met;
            x += lane;
            const bool hole = row[x] == 0;
            if (hole && row[x - 1] > 1)
                last = x - 1;
            const int start = x - (hole ? 1 : 0);
            const int parent = last > 0 ? ParentOf(static_cast<std::size_t>(row + last - Pixels()), hole) : -1;
            const unsigned char mark = static_cast<unsigned char>(nextMark);
            nextMark = (nextMark + 1) & 127;
            if (nextMark == 0)
                nextMark = 3;
            borders_.push_back(Border{used_, 0, parent, hole});
            Follow(row + start - Pixels(), start - 1, y - 1, hole, mark);
            last = start;
            ++x;
            from = x;
            changed = 0;
        }
    }
}

// The border met at a pixel is the one that marked it last; the new border
// is its child or, both outer or both holes, its sibling.
int ContourTracer::ParentOf(std::size_t met, bool hole) const
{
    const int by = markedBy_[met].border;
    const Border& border = borders_[static_cast<std::size_t>(by)];
    return border.hole == hole ? border.parent : by;
}

// From the start pixel (x, y), with background to its left (outer) or right
// (hole): the first ink neighbour clockwise is where the border ends, and
// from each pixel the next is the first ink neighbour counter-clockwise past
// the one it came from.
void ContourTracer::Follow(std::ptrdiff_t start, int x, int y, bool hole, unsigned char mark)
{
    // A point held as y * 2^32 + x moves in one add: x stays in 0 to 2^31.
    constexpr std::int64_t kRow = std::int64_t{1} << 32;
    static constexpr std::int64_t kMove[8] = {1, 1 - kRow, -kRow, -1 - kRow, -1, kRow - 1, kRow, kRow + 1};
    const std::ptrdiff_t w = width_;
    const std::ptrdiff_t step[8] = {1, 1 - w, -w, -1 - w, -1, w - 1, w, w + 1};
    unsigned char* const pixels = Pixels();
    const unsigned char passedRight = static_cast<unsigned char>(mark | kPassedRight);
    MarkedBy* const markedBy = markedBy_.data();
    const int self = static_cast<int>(borders_.size()) - 1;
    Border& border = borders_.back();

    const int from = hole ? 0 : 4;
    int s = from;
    std::ptrdiff_t last;
    do {
        s = (s - 1) & 7;
        last = start + step[s];
    } while (pixels[last] == 0 && s != from);
    if (points_.size() == used_)
        Grow();
    Point* out = points_.data() + used_;
    if (s == from) {  // a lone pixel
        pixels[start] = passedRight;
        markedBy[start].border = self;
        *out = Point(x, y);
        border.end = ++used_;
        return;
    }
    const Point* room = points_.data() + points_.size();
    std::int64_t point = static_cast<std::int64_t>(y) * kRow + x;
    for (std::ptrdiff_t at = start;;) {
        const int turn = NextInk(s, pixels + at, w);
        s = turn & 7;
        const std::ptrdiff_t next = at + step[s];
        // Past the right neighbour, which is background.
        if (turn > 8) {
            pixels[at] = passedRight;
            markedBy[at].border = self;
        } else if (pixels[at] == 1) {
            pixels[at] = mark;
            markedBy[at].border = self;
        }
        if (out == room) {
            used_ = static_cast<std::size_t>(out - points_.data());
            Grow();
            out = points_.data() + used_;
            room = points_.data() + points_.size();
        }
        *out++ = Point(static_cast<int>(point & 0xFFFFFFFF), static_cast<int>(point >> 32));
        point += kMove[s];
        if (next == start && at == last)
            break;
        at = next;
        s = (s + 4) & 7;
    }
    used_ = static_cast<std::size_t>(out - points_.data());
    border.end = used_;
}

// Only the points in use move, in one copy.
void ContourTracer::Grow()
{
    std::vector<Point> larger(std::max<std::size_t>(points_.size() * 2, 4096));
    if (used_ > 0)
        std::memcpy(static_cast<void*>(larger.data()), points_.data(), used_ * sizeof(Point));
    points_.swap(larger);
}

// Depth first through the tree, a border's children (and the outermost
// borders) latest first.
void ContourTracer::List(Contours& contours, std::vector<cv::Vec4i>& hierarchy) const
{
    static_assert(sizeof(Point) == sizeof(VTPoint_<int>) && std::is_trivially_copyable<Point>::value &&
                      std::is_trivially_copyable<VTPoint_<int>>::value && offsetof(Point, y) == sizeof(int) &&
                      offsetof(VTPoint_<int>, y) == sizeof(int),
                  "a traced point is copied as the kit's point");
    const int count = static_cast<int>(borders_.size());
    auto parentOf = [this, count](int b) {
        const int parent = borders_[static_cast<std::size_t>(b)].parent;
        return parent < 0 ? count : parent;  // count: the frame
    };
    std::vector<int> firstChild(static_cast<std::size_t>(count) + 1, -1);
    std::vector<int> next(static_cast<std::size_t>(count), -1);
    std::vector<int> prev(static_cast<std::size_t>(count), -1);
    for (int b = 0; b < count; ++b) {
        int& first = firstChild[static_cast<std::size_t>(parentOf(b))];
        next[static_cast<std::size_t>(b)] = first;
        if (first != -1)
            prev[static_cast<std::size_t>(first)] = b;
        first = b;
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    std::vector<int> rank(static_cast<std::size_t>(count));
    for (int b = firstChild[static_cast<std::size_t>(count)]; b != -1;) {
        rank[static_cast<std::size_t>(b)] = static_cast<int>(order.size());
        order.push_back(b);
        if (firstChild[static_cast<std::size_t>(b)] != -1) {
            b = firstChild[static_cast<std::size_t>(b)];
            continue;
        }
        while (b != -1 && next[static_cast<std::size_t>(b)] == -1)
            b = borders_[static_cast<std::size_t>(b)].parent;
        if (b != -1)
            b = next[static_cast<std::size_t>(b)];
    }
    auto rankOf = [&rank](int b) { return b < 0 ? -1 : rank[static_cast<std::size_t>(b)]; };
    contours.resize(static_cast<std::size_t>(count));
    hierarchy.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        const std::size_t b = static_cast<std::size_t>(order[static_cast<std::size_t>(r)]);
        const Border& border = borders_[b];
        // The points are of the tracer's own type: the list is sized, then
        // copied in one go.
        auto& contour = contours[static_cast<std::size_t>(r)];
        const std::size_t n = border.end - border.begin;
        // A list held before is written over: emptied when it must grow, so
        // that its old points are not moved across.
        if (contour.capacity() < n)
            contour.clear();
        contour.resize(n);
        std::memcpy(static_cast<void*>(contour.data()), points_.data() + border.begin,
                    contour.size() * sizeof(Point));
        hierarchy[static_cast<std::size_t>(r)] =
            cv::Vec4i(rankOf(next[b]), rankOf(prev[b]), rankOf(firstChild[b]), rankOf(border.parent));
    }
}

}  // namespace veltrosan
