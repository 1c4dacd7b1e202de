/*
 * Locates a MicroPDF417 symbol inside a given zone of a binary image and returns its four corners
 * with the image they refer to. Three probe rows yield notes of the outer left and right edges, a
 * scan for row address patterns refines them, and a vote among the three settles each side. The
 * ink's extent around the zone's middle row gives top and bottom. When the upright pass fails or
 * sees no left address pattern, the same search runs through a half-turned view, and a rotated
 * copy is made only if that succeeds.
 */
#include "twod/pdf417/MicroPDF417Detector.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "twod/pdf417/HalfTurnRows.h"
#include "twod/pdf417/MicroPDF417CodewordDecoder.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// A binary image read either as it stands or as it would stand after a half
// turn. The upside-down search reads through it instead of a turned copy:
// most zones it is tried on hold no symbol.
class BinaryView {
public:
    // Keeps a bare pointer into the image's pixels, so the image must outlive the view. One byte
    // per pixel is assumed, and isBar checks no range: callers clamp their coordinates first.
    BinaryView(const veltrosan::VTMatrix& image, bool halfTurned) : m_rows(image.rows()), m_cols(image.cols())
    {
        const cv::Mat& m = image.GetMat();
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(m.step[0]);
        if (!halfTurned || m.empty()) {
            m_origin = m.data;
            m_rowStep = step;
            m_colStep = 1;
        } else {
            // Starting at the last pixel with negative steps turns the view: in a 100 x 200 image
            // isBar(0, 0) reads row 99, column 199.
            m_origin = m.ptr<std::uint8_t>(m_rows - 1) + (m_cols - 1);
            m_rowStep = -step;
            m_colStep = -1;
        }
    }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    bool isBar(int row, int x) const { return m_origin[row * m_rowStep + x * m_colStep] != 0; }

private:
    const std::uint8_t* m_origin = nullptr;
    std::ptrdiff_t m_rowStep = 0;
    std::ptrdiff_t m_colStep = 0;
    int m_rows = 0;
    int m_cols = 0;
};

bool bandHasBar(const BinaryView& image, int row, int from, int to)
{
    for (int x = from; x < to; ++x)
        if (image.isBar(row, x))
            return true;
    return false;
}

// The outlier of three edge notes is replaced by the outer of the other two.
int chooseEdge(std::array<int, 3> notes, bool left)
{
    std::sort(notes.begin(), notes.end());
    // Notes 100, 102, 130 give 100, as 28 > 2; notes 80, 100, 102 give 102, so a stray far outside
    // is dropped too. The right side mirrors this.
    if (left) {
        // Rightmost note versus the next one.
        if (notes[2] - notes[1] > notes[1] - notes[0])
            return notes[0];
        return notes[2];
    }
    if (notes[1] - notes[0] > notes[2] - notes[1])
        return notes[2];
    return notes[0];
}

// Slides a window of n elements, or n + 1 with the stop bar when going backward, along one row
// until IsAValidRap accepts it. result is written on success only: result[0] is the pattern's
// first pixel in scan direction. limit is exclusive in both directions.
bool findRap(const BinaryView& image, int result[2], int column, int row, int limit, bool backward, int n,
             std::vector<int>& counters, int* shapeCounts)
{
    if (row < 0 || row >= image.rows() || image.cols() < 2)
        return false;
    const int elements = backward ? n + 1 : n;
    counters.assign(static_cast<std::size_t>(elements), 0);
    const int w = image.cols();
    int x = std::max(0, std::min(column, w - 1));
    auto isBar = [&](int pos) { return image.isBar(row, pos); };
    // The column is expected on the space beside the edge bar, and up to three pixels are given to
    // reach the bar. Should the scan still start on a space, counters[0] stays 0 and that window
    // is refused.
    while ((backward ? !isBar(x) : isBar(x)) && x > 0 && x > column - 3)
        --x;
    x = backward ? x : x + 1;
    const int dir = backward ? -1 : 1;
    auto inside = [&](int pos) { return backward ? pos > limit && pos >= 0 : pos < limit && pos < w; };
    int start = x;
    int position = 0;
    bool bar = true;
    int failures = 0;
    for (; inside(x); x += dir) {
        if (isBar(x) == bar) {
            ++counters[static_cast<std::size_t>(position)];
            continue;
        }
        // A colour change while the last element is open means the window is complete, with x one
        // pixel past it.
        if (position == elements - 1) {
            if (MicroPDF417CodewordDecoder::IsAValidRap(counters, shapeCounts, backward)) {
                result[0] = start;
                result[1] = x;
                return true;
            }
            if (++failures >= 5)
                return false;
            // Drops the leading bar and space so that the window starts on a bar again: start 10
            // with counters 4 and 2 moves to 16 going forward and to 4 going backward.
            start += dir * (counters[0] + counters[1]);
            for (int i = 2; i < elements; ++i)
                counters[static_cast<std::size_t>(i - 2)] = counters[static_cast<std::size_t>(i)];
            counters[static_cast<std::size_t>(elements - 2)] = 0;
            counters[static_cast<std::size_t>(elements - 1)] = 0;
            // The current pixel opens the element after those kept, which after the shift by two
            // is the last but one.
            --position;
        } else {
            ++position;
        }
        counters[static_cast<std::size_t>(position)] = 1;
        bar = !bar;
    }
    // The row or limit may end while the last element is still open, so that window is tested too.
    // Here result[1] is the last pixel read, not the one past it.
    if (position == elements - 1 && MicroPDF417CodewordDecoder::IsAValidRap(counters, shapeCounts, backward)) {
        result[0] = start;
        result[1] = x - dir;
        return true;
    }
    return false;
}

// Works wholly in the coordinates of the view, with bounds as {top, bottom, left, right}. corners
// is set only on success, clockwise from top left; leftRapRows tells on how many of the three
// probe rows the left pattern sat at the edge.
bool findCorners(const BinaryView& image, const int bounds[4], bool samplerFlag, int zoneMode,
                 PDF417DetectorResult::Points& corners, int& leftRapRows)
{
    const int* border = bounds;
    const int h = image.rows();
    // The columns searched: the zone's and a reach beyond its edges.
    const int span = std::max(1, bounds[3] - bounds[2] + 1);
    const int reach = MicroPDF417Detector::edgeReach(bounds[2], bounds[3], samplerFlag);
    const int first = std::max(0, std::min(bounds[2] - reach, image.cols() - 1));
    const int w = std::max(first + 1, std::min(bounds[3] + reach + 1, image.cols()));
    // The band is the middle half of the zone, columns 25 to 74 for a span of 100 from 0, so ink
    // near the side edges does not stretch the height.
    const int bandFrom = bounds[2] + span / 4;
    const int bandTo = std::min(image.cols(), bounds[2] + span / 2 + span / 4);
    const int middle = std::max(0, std::min(h - 1, (border[0] + border[1]) / 2));
    // The ink's reach up and down from the zone's middle row, within the
    // zone: a composite component shares its columns with a linear symbol.
    const int highest = std::max(0, std::min(border[0], h - 1));
    const int lowest = std::max(highest, std::min(border[1], h - 1));
    // If the middle row has no ink, both loops stop at once, top and bottom stay 0 and the check
    // before the corners are made rejects the zone.
    int top = 0;
    for (int y = middle; y >= highest && bandHasBar(image, y, bandFrom, bandTo); --y)
        top = y;
    int bottom = 0;
    for (int y = middle; y <= lowest && bandHasBar(image, y, bandFrom, bandTo); ++y)
        bottom = y;
    // Bounds 0 to 100 put the probes on rows 30, 50 and 70.
    const int d = (border[1] - border[0]) / 5;
    const std::array<int, 3> probes = {std::max(0, middle - d), middle, std::min(h - 1, middle + d)};

    std::array<int, 3> leftNotes = {-1, -1, -1};
    // Walks outward, and each space followed by a bar overwrites the row's note, so the outermost
    // one remains. A note is the space column just before the bar.
    for (int x = bounds[2] + span / 4; x >= first; --x) {
        for (int i = 0; i < 3; ++i)
            if (x + 1 < w && !image.isBar(probes[static_cast<std::size_t>(i)], x) &&
                image.isBar(probes[static_cast<std::size_t>(i)], x + 1))
                leftNotes[static_cast<std::size_t>(i)] = x;
        int smallest = *std::min_element(leftNotes.begin(), leftNotes.end());
        // Stops once all rows have a note and the outermost lies a fifth of the span behind: with
        // span 100 and a note at 195, at x = 175.
        if (smallest >= 0 && smallest >= x + span / 5)
            break;
    }
    leftRapRows = 0;
    std::vector<int> counters;
    for (int i = 0; i < 3; ++i) {
        int& note = leftNotes[static_cast<std::size_t>(i)];
        if (note < 0)
            return false;
        // In this mode the raw note stands and leftRapRows stays 0, which is why detect leaves it
        // out of the turned search.
        if (samplerFlag && zoneMode == 3)
            continue;
        int result[2];
        if (findRap(image, result, note, probes[static_cast<std::size_t>(i)], bounds[2] + span / 2, false, 6,
                    counters, nullptr)) {
            // Only a pattern right at the edge counts as the left one.
            if (result[0] <= note + 1)
                ++leftRapRows;
            // A pattern found further in still moves the note to its first bar, though it was not
            // counted.
            note = result[0];
        }
    }
    std::array<int, 3> rightNotes = {w, w, w};
    // The mirror of the left walk: w stands for no note, and a note is the space column just after
    // a bar.
    for (int x = bounds[2] + span / 2 + span / 4; x < w; ++x) {
        for (int i = 0; i < 3; ++i)
            if (x > 0 && !image.isBar(probes[static_cast<std::size_t>(i)], x) &&
                image.isBar(probes[static_cast<std::size_t>(i)], x - 1))
                rightNotes[static_cast<std::size_t>(i)] = x;
        int largest = *std::max_element(rightNotes.begin(), rightNotes.end());
        if (largest < w && x >= largest + span / 5)
            break;
    }
    for (int i = 0; i < 3; ++i) {
        int& note = rightNotes[static_cast<std::size_t>(i)];
        if (note >= w)
            return false;
        int result[2];
        // A missing right pattern is no failure; the note then stays on the space beyond the last
        // bar.
        if (findRap(image, result, note, probes[static_cast<std::size_t>(i)], bounds[2] + span / 2, true, 6,
                    counters, nullptr))
            note = result[0];
    }
    const int left = chooseEdge(leftNotes, true);
    const int right = chooseEdge(rightNotes, false);
    if (top >= bottom || left >= right)
        return false;
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float t = static_cast<float>(top), b = static_cast<float>(bottom);
    corners = {MakeRef<ResultPoint>(l, t), MakeRef<ResultPoint>(r, t), MakeRef<ResultPoint>(r, b),
               MakeRef<ResultPoint>(l, b)};
    return true;
}

}  // namespace

// Columns to search beyond each side of the zone. A cut zone 84 pixels wide has 3-pixel modules,
// so the reach of 42 covers the 30 pixels missing.
int MicroPDF417Detector::edgeReach(int left, int right, bool composite)
{
    // The zone's edges may also lie on the symbol's outer bars.
    constexpr int kOnTheBars = 2;
    if (composite)
        return kOnTheBars;
    // A zone cut at the data column of a one-column symbol is short by a
    // row address column, 10 modules against its remaining 28.
    return std::max(kOnTheBars, (right - left + 1) / 2);
}

bool MicroPDF417Detector::findRAPGuardPattern(const veltrosan::VTMatrix& image, int result[2], int column, int row,
                                              int limit, bool backward, int n, std::vector<int>& counters,
                                              int* shapeCounts)
{
    // Searches the image as it stands; counters is only a work buffer, refilled by the scan.
    return findRap(BinaryView(image, false), result, column, row, limit, backward, n, counters, shapeCounts);
}

VTRef<PDF417DetectorResult> MicroPDF417Detector::detect(const VTRef<veltrosan::VTMatrix>& image, bool,
                                                        CImageParameters*, const int bounds[4], bool samplerFlag,
                                                        int zoneMode)
{
    if (!image || image->empty() || !bounds)
        return nullptr;
    const int* border = bounds;
    if (veltrosan::VTLog::m_instance.AllowLogging(9, veltrosan::kLogModeText))
        veltrosan::VTLog::m_instance.WriteTextLog(9, "MicroPDF417Detector::detect, iw %d, ih %d, border %d, %d",
                                                  image->cols(), image->rows(), border[0], border[1]);
    PDF417DetectorResult::Points corners;
    int leftRapRows = 0;
    bool found = findCorners(BinaryView(*image, false), bounds, samplerFlag, zoneMode, corners, leftRapRows);
    bool rotated = false;
    VTRef<veltrosan::VTMatrix> searched = image;
    // A symbol turned upside down shows its stop bar where the left row
    // address pattern should be: the image is searched as if turned, and only
    // a symbol found so is given a turned copy of its own to be sampled in,
    // so the caller's image is never changed.
    if ((!found || leftRapRows == 0) && !(samplerFlag && zoneMode == 3)) {
        const std::array<int, 4> turned = HalfTurnRows::TurnedBounds(bounds, image->rows(), image->cols());
        PDF417DetectorResult::Points again;
        int againRows = 0;
        // The turned reading must show its left pattern on at least one probe row. If it does not,
        // corners found upright are kept, which is why this pass fills variables of its own.
        if (findCorners(BinaryView(*image, true), turned.data(), samplerFlag, zoneMode, again, againRows) &&
            againRows > 0) {
            auto turnedImage = MakeRef<veltrosan::VTMatrix>();
            veltrosan::VTTransform::Rotate(image.get(), turnedImage.get(), 180, 1, nullptr, 0, 0, nullptr);
            turnedImage->SetBinaryImage(image->IsBinaryImage());
            corners = again;
            found = true;
            rotated = true;
            // The corners are in turned coordinates, so the image returned has to change together
            // with them.
            searched = turnedImage;
        }
    }
    if (!found)
        return nullptr;
    return MakeRef<PDF417DetectorResult>(searched, std::vector<PDF417DetectorResult::Points>{corners}, rotated, 0.0f);
}

}  // namespace pdf417
}  // namespace zxing
