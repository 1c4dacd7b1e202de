// The fast scan's object, its plan of scan rows and the driver that turns
// the start places of one planned row into candidates, one per call.
#include "scanlocators/FastScanLocator.h"

#include <algorithm>
#include <climits>

namespace veltrosan {
namespace kjq {

// A scan starts from a plan of rows, middle first, and each planned row is read as up to three
// nearby lines whose start places are tested one per call. The label mask links the calls: places
// on labelled pixels are skipped, and its rows are filled as free only when first written. The row
// plan, the row index and the mask live in the object, while places, lines and placeIndex stay
// with the caller and must be handed back unchanged. An accepted place ends as three probe lines,
// which the last two functions turn into run widths and end points.
FastScanLocator::FastScanLocator(VTContourImg* image, VTLX_BinarizationModeStruct mode, int scanStride,
                                 VTRef<VTMatrix>& source, bool isRotated)
    : KJQDirectScanLocatorBase(image),
      m_BinarizationMode(std::move(mode)),
      m_ScanStride(scanStride),
      m_SourceImg(source),
      m_IsRotated(isRotated)
{
    const int srcRows = source ? source->rows() : 0;
    const int srcCols = source ? source->cols() : 0;
    // A turned pass works in turned coordinates, so the source's rows and columns change places
    // for the matrices and flags below.
    const int rows = isRotated ? srcCols : srcRows;
    const int cols = isRotated ? srcRows : srcCols;
    if (m_BinarizationMode.mode == BM_LOCAL_BLOCK) {
        if (m_BinarizationMode.blockSizeX >= cols)
            m_BinarizationMode.blockSizeX = cols - 1;
    } else {
        m_BinarizationMode.blockSizeX = 0;
        m_BinarizationMode.thresholdCompensation = 10;
    }
    // Page-sized but touched only on a few rows: the line images are
    // written before they are read and the label rows are made free on
    // first use, so no page is filled up front.
    m_LineBinImg = new VTMatrix(rows, cols, CV_8UC1, 0, false);
    m_FillImgA = new VTMatrix(rows, cols, CV_8UC1, 0, false);
    m_FillImgB = new VTMatrix(rows, cols, CV_8UC1, 0, false);
    m_LabelMask = new VTMatrix(rows, cols, CV_16UC1, kFree, false);
    m_LabelRowsReady = VTArrayRef<bool>(rows);
    if (isRotated)
        m_FilledRows = VTArrayRef<bool>(rows);
    m_BinarisedRows = VTArrayRef<bool>(rows);
    // Both cases give 10 at 320 columns, so the padding grows without a jump; 640 columns give 20
    // on each side and a buffer of 680 bytes.
    const int pad = cols < 320 ? 10 : cols / 32;
    m_LineBuffer = VTArrayRef<unsigned char>(cols + 2 * pad);
}

FastScanLocator::~FastScanLocator() = default;

// Snaps a row to a multiple of grid: with a grid of 4, row 7 becomes 4 going down and 8 going up.
// The result can lie outside the image, so callers have to limit it.
int FastScanLocator::GetStandardRow(int row, int grid, bool down)
{
    if (grid <= 1)
        return row;
    // The remainder of a negative row is negative in C++; adding grid makes row -1 snap to -4 or
    // 0.
    int r = row % grid;
    if (r < 0)
        r += grid;
    if (r == 0)
        return row;
    return down ? row - r : row - r + grid;
}

// Builds the rows coarse to fine by repeated halving. Height 100 with stride 5 gives 50, 25, 75
// and step 5; the next distance, 12, is below three strides and ends it.
void FastScanLocator::GetScanRows(int height, int stride, std::vector<int>& rows, int& step)
{
    rows.clear();
    const int half = height / 2;
    bool subdivide = true;
    int b = stride;
    if (half < stride || stride <= 0) {
        subdivide = false;
        b = half < stride ? -1 : stride;
    } else {
        // A stride too wide for the height is cut to about a sixth of it.
        b = 6 * stride - 2 <= height ? stride : (height + 2) / 6;
        if (height <= 3)
            subdivide = false;
    }
    int lastD = 0;
    for (int k = 1; k < 31; ++k) {
        const int d = height >> k;
        if (subdivide && d < 3 * b)
            break;
        if (!subdivide && (k > 4 || d <= 2))
            break;
        lastD = d;
        const size_t before = rows.size();
        rows.push_back(d);
        // Only the rows of the earlier levels are shifted by d, hence the count taken before d is
        // added: 25 after 50 adds 75.
        for (size_t i = 0; i < before; ++i)
            rows.push_back(d + rows[i]);
        if (!subdivide && d <= 5)
            break;
    }
    step = std::max(1, b > 0 ? b : lastD / 3);
    // Height 10 with stride 2 ends up here, as 5 is already below 6; it gets row 5 and step 2.
    // Heights up to 3 get step 0, which makes the caller read a single line.
    if (rows.empty()) {
        rows.push_back(std::max(0, height / 2));
        step = height > 3 ? height / 4 : 0;
    }
}

// Writes label 0, which reads as a code label, so start places inside the box are skipped as
// repeats. Only grid rows are written: with 2048 rows the grid is 4, and a box from y 5 to 10
// marks rows 4, 8 and 12.
void FastScanLocator::InitialMask(const VTPoint_<int>* corners)
{
    cv::Mat& mask = m_LabelMask->GetMat();
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    const int rows = mask.rows;
    const int g = Grid(rows);
    const int first = std::max(0, GetStandardRow(minY, g, true));
    const int last = std::min(GetStandardRow(maxY, g, false), GetStandardRow(rows - 1, g, true));
    const int x0 = std::max(0, minX);
    const int x1 = std::min(mask.cols - 1, maxX);
    for (int y = first; y <= last; y += g) {
        unsigned short* p = LabelRow(y);
        for (int x = x0; x <= x1; ++x)
            p[x] = 0;
    }
}

int FastScanLocator::Label(int x, int y) const
{
    const cv::Mat& mask = m_LabelMask->GetMat();
    // An untouched row holds no valid labels yet, so the flag is tested before the pixel is read.
    if (x < 0 || y < 0 || x >= mask.cols || y >= mask.rows || !m_LabelRowsReady[y])
        return kFree;
    return mask.at<unsigned short>(y, x);
}

// Writers have to come through here; a row written directly would be wiped by the fill on its
// first use.
unsigned short* FastScanLocator::LabelRow(int y) const
{
    unsigned short* row = m_LabelMask->GetMat().ptr<unsigned short>(y);
    if (!m_LabelRowsReady[y]) {
        std::fill(row, row + m_LabelMask->cols(), static_cast<unsigned short>(kFree));
        m_LabelRowsReady[y] = true;
    }
    return row;
}

const VTMatrix* FastScanLocator::LabelMask() const
{
    // Users of the raw matrix cannot see the ready flags, so all rows are made valid first.
    for (int y = 0; y < m_LabelRowsReady.size(); ++y)
        LabelRow(y);
    return m_LabelMask.get();
}

bool FastScanLocator::CheckRepeatForTimes(const std::vector<CodeInf>&, const Segments& segments,
                                          const StartPlace& place) const
{
    if (segments.empty())
        return false;
    const int x = place.segmentIndex;
    const int n = place.windowCount;
    const int y = segments.front().startPixel.y;
    // The steps back are multiples of 8 runs, so each try lands on the same bar or space position.
    // With x 100 and n 10 the tries are 92, 84, 68 and 52.
    const int tries[4] = {x - 8, x - ((2 * n - 4) & ~7), x - ((4 * n - 8) & ~7), x - 24 * ((n - 2) / 4)};
    for (int i : tries) {
        // Tests the middle of the window of 8 runs, not its first run.
        const int k = i + 4;
        if (k < 0 || k >= static_cast<int>(segments.size()))
            continue;
        if (Label(segments[static_cast<size_t>(k)].startPixel.x, y) <= kLastCodeLabel)
            return true;
    }
    return false;
}

// more is only ever cleared here, so the caller must start with it true. The last place can return
// true and clear more in the same call, so the answer has to be looked at first.
bool FastScanLocator::GetSuspectedCodeArea(VTRef<VTMatrix>& scanImage, std::vector<StartPlace>& places,
                                           const std::vector<CodeInf>& found, CodeInf& result, int& placeIndex,
                                           std::vector<Segments>& lines, bool& more)
{
    if (!scanImage) {
        more = false;
        return false;
    }
    const int rows = scanImage->rows();
    const int cols = scanImage->cols();
    if (m_ScanRows.empty())
        GetScanRows(rows, m_ScanStride, m_ScanRows, m_ScanRowStep);
    if (m_CurScanRowIndex >= static_cast<int>(m_ScanRows.size())) {
        more = false;
        return false;
    }
    // Index 0 means a new row: the lines are read once and reused for its other places.
    if (placeIndex == 0) {
        places.clear();
        lines.clear();
        const int g = std::max(1, rows / 512);
        const int count = m_ScanRowStep != 0 ? 3 : 1;
        const int base = m_ScanRows[static_cast<size_t>(m_CurScanRowIndex)];
        for (int i = 0; i < count; ++i) {
            const int offset = count == 3 ? (i - 1) * m_ScanRowStep : 0;
            const int r = std::min(rows - 1, std::max(0, GetStandardRow(base + offset, g, true)));
            BinaryLine(scanImage.get(), m_LineBinImg.get(), r, 0, cols, 0, {});
            m_BinarisedRows[r] = true;
            lines.push_back(getSegments(m_LineBinImg.get(), r, 0, cols, {}));
            ScanForInterestArea(lines.back(), places, i);
        }
        // The longest stretches of barcode-like windows are tried first.
        std::sort(places.begin(), places.end(),
                  [](const StartPlace& a, const StartPlace& b) { return a.windowCount > b.windowCount; });
    }
    bool answer = false;
    if (!places.empty()) {
        placeIndex = std::min(placeIndex, static_cast<int>(places.size()) - 1);
        const StartPlace p = places[static_cast<size_t>(placeIndex)];
        const Segments& s = lines[static_cast<size_t>(p.lineIndex)];
        if (!CheckRepeatForTimes(found, s, p)) {
            VTRef<KJQ_CodeArea> area(new KJQ_CodeArea(cols, rows));
            const int middle = FirstCentre(p);
            bool ok = IsCodeArea(scanImage.get(), m_LineBinImg.get(), s, middle, area);
            // The last window is a second chance. Up to three windows both centres are the same,
            // so the test is not repeated.
            if (!ok && middle != p.segmentIndex)
                ok = IsCodeArea(scanImage.get(), m_LineBinImg.get(), s, p.segmentIndex, area);
            if (ok) {
                result.decoded = false;
                answer = GetProportionNew(scanImage.get(), 0, cols, area, result, found);
            }
        }
        if (placeIndex + 1 < static_cast<int>(places.size())) {
            ++placeIndex;
            return answer;
        }
    }
    // The row is used up; index 0 makes the next call read the next planned row.
    placeIndex = 0;
    if (++m_CurScanRowIndex >= static_cast<int>(m_ScanRows.size()))
        more = false;
    return answer;
}

// Appends without clearing. An empty line still adds an empty entry and a total of 0, so with
// empty vectors passed in, the indexes match probeLines.
void FastScanLocator::Get3Lines(const CodeInf& code, std::vector<std::vector<int>>& widths, std::vector<int>& totals)
{
    for (const Segments& line : code.probeLines) {
        std::vector<int> w;
        int total = 0;
        for (const Segment& s : line) {
            w.push_back(s.length);
            total += s.length;
        }
        widths.push_back(std::move(w));
        totals.push_back(total);
    }
}

void FastScanLocator::StoreScanLines(const CodeInf& code, KJQ_CodeArea& zone)
{
    std::vector<std::vector<int>> widths;
    std::vector<int> totals;
    Get3Lines(code, widths, totals);
    for (size_t i = 0; i < widths.size(); ++i) {
        const Segments& line = code.probeLines[i];
        // An empty line has no front or back to take end points from; skipping it whole keeps the
        // rows and point pairs added here in step.
        if (line.empty())
            continue;
        zone.oneDInfo.decodedRows.push_back(widths[i]);
        zone.oneDInfo.pointPairs.emplace_back(line.front().startPixel, line.back().endPixel);
    }
}

}  // namespace kjq
}  // namespace veltrosan
