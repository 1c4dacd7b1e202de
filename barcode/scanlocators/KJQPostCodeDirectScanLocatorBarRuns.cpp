// The runs of the postal verifier's bar probes read straight off the binary
// image, along a row or any other line inside it.
#include "scanlocators/KJQPostCodeDirectScanLocator.h"

#include <cstddef>
#include <cstdlib>

#include "ostrune/VTLineSteps.h"
#include "scanlocators/PostCodeBarProbes.h"
#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace postalscan {

namespace {

// Writes a line's runs over those of the line read before and grows the
// list only past them: emplace_back sets a run up whole before its fields
// are written.
class RunWriter {
public:
    explicit RunWriter(Segments& out) : m_out(out), m_room(out.size()) {}

    void Add(int first, int last, const VTPoint_<int>& firstPixel, const VTPoint_<int>& lastPixel, int colour)
    {
        VT_BinaryImageProbeLine::SegmentInfo& run = m_count < m_room ? m_out[m_count] : m_out.emplace_back();
        run.index = static_cast<int>(m_count);
        run.length = last - first + 1;
        run.normalizedLength = -1;
        run.startPosition = first;
        run.normalizedStart = -1;
        run.startPixel = firstPixel;
        run.color = colour;
        run.endPosition = last;
        run.endPixel = lastPixel;
        ++m_count;
    }
    // The runs written are all the line has.
    void Close() { m_out.resize(m_count); }

private:
    Segments& m_out;
    size_t m_room;
    size_t m_count = 0;
};

// The runs of a bar probe along a row from a to b, left to right: the
// first starts on a bar, the one cut by b is left out.
void BarRunsAlongRow(const unsigned char* pixels, const VTPoint_<int>& a, const VTPoint_<int>& b, RunWriter& out)
{
    // The ends as values: the runs written could be taken to change them.
    const int first = a.x, last = b.x, y = a.y;
    int x = first;
    // A space is passed whole, not a pixel at a time.
    while (x <= last && pixels[x] != kInk)
        x = RowRunEnd(pixels, x, last);
    if (x <= last)
        VisitRowRunEnds(pixels, x, last, [&x, &out, pixels, first, last, y](int next) {
            if (next > last)
                return false;
            out.Add(x - first, next - 1 - first, VTPoint_<int>(x, y), VTPoint_<int>(next - 1, y), pixels[x]);
            x = next;
            return true;
        });
}

// The same along any other line, over the pixels of the probe's
// pixelation: the walk of VTLineSteps, X the longer axis when MajorIsX,
// with the pixel's address stepped along.
template <bool MajorIsX>
void BarRunsAcross(const unsigned char* data, size_t stride, const VTPoint_<int>& a, const VTPoint_<int>& b,
                   RunWriter& out)
{
    const int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    const int major = MajorIsX ? adx : ady, minor = MajorIsX ? ady : adx;
    const int down = 2 * major, up = 2 * minor;
    const int majorSign = MajorIsX ? (a.x < b.x ? 1 : -1) : (a.y < b.y ? 1 : -1);
    const int minorSign = MajorIsX ? (a.y < b.y ? 1 : -1) : (a.x < b.x ? 1 : -1);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(stride);
    const std::ptrdiff_t majorStep = MajorIsX ? majorSign : majorSign * row;
    const std::ptrdiff_t minorStep = MajorIsX ? minorSign * row : minorSign;
    // The walk's coordinate along the major axis follows from its step
    // count; only the one across is carried through the walk.
    const int firstAlong = MajorIsX ? a.x : a.y;
    int across = MajorIsX ? a.y : a.x, error = up - major;
    const unsigned char* pixel = data + static_cast<size_t>(a.y) * stride + static_cast<size_t>(a.x);
    const auto advance = [&] {
        if (error > 0) {
            across += minorSign;
            pixel += minorStep;
            error -= down;
        }
        pixel += majorStep;
        error += up;
    };
    const auto point = [firstAlong, majorSign](int k, int v) {
        const int u = firstAlong + majorSign * k;
        return MajorIsX ? VTPoint_<int>(u, v) : VTPoint_<int>(v, u);
    };
    int j = 0;
    while (*pixel != kInk) {
        if (++j > major)
            return;
        advance();
    }
    int start = j, colour = kInk, startAcross = across;
    for (;;) {
        // The pixels of one colour run alone in this loop.
        int lastAcross = across;
        do {
            if (++j > major)
                return;
            lastAcross = across;
            advance();
        } while (*pixel == colour);
        out.Add(start, j - 1, point(start, startAcross), point(j - 1, lastAcross), colour);
        start = j;
        startAcross = across;
        colour = *pixel;
    }
}

}  // namespace

bool BarRuns(const VTMatrix* bin, const VTPoint_<int>& a, const VTPoint_<int>& b, Segments& out)
{
    if (!bin)
        return false;
    const int width = bin->cols(), height = bin->rows();
    const auto inside = [width, height](const VTPoint_<int>& q) {
        return q.x >= 0 && q.y >= 0 && q.x < width && q.y < height;
    };
    // A matrix with a pixel at a is empty only without its data: the test
    // needs no call into the library.
    const cv::Mat& mat = bin->GetMat();
    if (!inside(a) || !inside(b) || a == b || !mat.data)
        return false;
    const bool rightwards = a.y == b.y && a.x < b.x;
    RunWriter writer(out);
    if (rightwards)
        BarRunsAlongRow(mat.ptr<unsigned char>(a.y), a, b, writer);
    else if (std::abs(b.x - a.x) >= std::abs(b.y - a.y))
        BarRunsAcross<true>(mat.data, mat.step[0], a, b, writer);
    else
        BarRunsAcross<false>(mat.data, mat.step[0], a, b, writer);
    writer.Close();
    // A bar on the line's first pixel is followed back while it lasts:
    // along a row or a column straight to the border, along another line
    // towards its crossing with the border on the side of its start.
    if (out.empty() || (out.size() == 1 && out[0].length == 1) || !(out[0].startPixel == a))
        return true;
    int grown = 0;
    VTPoint_<int> outermost = a;
    if (rightwards) {
        outermost.x = RowRunStart(mat.ptr<unsigned char>(a.y), a.x, 0);
        grown = a.x - outermost.x;
    } else {
        VTPoint_<int> border[2];
        if (a.y == b.y) {
            border[0] = VTPoint_<int>(b.x > a.x ? 0 : width - 1, a.y);
        } else if (a.x == b.x) {
            border[0] = VTPoint_<int>(a.x, b.y > a.y ? 0 : height - 1);
        } else {
            VT_LineSegmentEnhanced line(a, b);
            CalcIntersectionWithImg(line, bin, border);
        }
        const auto read = [&mat](const VTPoint_<int>& q) { return mat.ptr<unsigned char>(q.y)[q.x]; };
        const unsigned char colour = read(a);
        VTLineSteps back(a, border[0]);
        for (int k = 0; k < back.Steps(); ++k) {
            back.Advance();
            const VTPoint_<int> q = back.Point();
            if (!inside(q) || read(q) != colour)
                break;
            outermost = q;
            ++grown;
        }
    }
    if (grown > 0)
        VT_BinaryImageProbeLine::GrowFirstRun(out, grown, outermost);
    return true;
}

}  // namespace postalscan

}  // namespace kjq
}  // namespace veltrosan
