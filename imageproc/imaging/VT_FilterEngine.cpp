/*
 * Runs a row filter and a column filter over a region of an image, taking source rows in order and
 * writing finished rows out. start() checks the region, prepares the border data and returns the
 * first source row to supply. proceed() then row-filters source rows into a ring buffer and gives
 * the column filter one window of row pointers per output row. Progress is kept in the members
 * between calls, so the source may arrive in pieces, and a time budget may end a run early.
 * apply() does both steps for a whole matrix.
 */
#include "falvex/VT_FilterEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "ClockCheckRows.h"

namespace veltrosan {

namespace {

// Fills count elements by cycling through the scalar: with 3 channels and a count of 7 the order
// is s0 s1 s2 s0 s1 s2 s0. Values outside T are clamped, so 300 becomes 255 as unsigned char.
template <typename T>
void ScalarTo(const cv::Scalar& s, void* buf, int channels, int count)
{
    T* out = static_cast<T*>(buf);
    for (int i = 0; i < count; ++i)
        out[i] = cv::saturate_cast<T>(s[i % channels]);
}

}  // namespace

// count is in channel values, not pixels, so one 3-channel pixel needs a count of 3. cv::Scalar
// holds four values, so types with more channels leave the buffer untouched.
void VT_scalarToRawData(const cv::Scalar& s, void* buf, int type, int count)
{
    const int channels = CV_MAT_CN(type);
    if (!buf || count <= 0 || channels > 4)
        return;
    switch (CV_MAT_DEPTH(type)) {
    case CV_8U: ScalarTo<unsigned char>(s, buf, channels, count); break;
    case CV_8S: ScalarTo<signed char>(s, buf, channels, count); break;
    case CV_16U: ScalarTo<unsigned short>(s, buf, channels, count); break;
    case CV_16S: ScalarTo<short>(s, buf, channels, count); break;
    case CV_32S: ScalarTo<int>(s, buf, channels, count); break;
    case CV_32F: ScalarTo<float>(s, buf, channels, count); break;
    case CV_64F: ScalarTo<double>(s, buf, channels, count); break;
    default: break;
    }
}

// BORDER_ISOLATED is a flag on top of the border mode. It is masked off so that the later
// comparisons with BORDER_CONSTANT see the bare mode.
VT_FilterEngine::VT_FilterEngine(const cv::Ptr<VT_BaseFilter>& filter2D, const cv::Ptr<VT_BaseRowFilter>& rowFilter,
                                 const cv::Ptr<VT_BaseColumnFilter>& columnFilter, int srcType, int dstType,
                                 int bufType, int rowBorderType, int columnBorderType, const cv::Scalar& borderValue)
    : m_filter2D(filter2D),
      m_rowFilter(rowFilter),
      m_columnFilter(columnFilter),
      m_srcType(srcType),
      m_dstType(dstType),
      m_bufType(bufType),
      m_rowBorderType(rowBorderType & ~cv::BORDER_ISOLATED),
      m_columnBorderType(columnBorderType & ~cv::BORDER_ISOLATED),
      m_borderValue(borderValue)
{
    if (m_filter2D) {
        m_ksize = m_filter2D->ksize;
        m_anchor = m_filter2D->anchor;
    } else if (m_rowFilter && m_columnFilter) {
        m_ksize = cv::Size(m_rowFilter->ksize, m_columnFilter->ksize);
        m_anchor = cv::Point(m_rowFilter->anchor, m_columnFilter->anchor);
    }
}

VT_FilterEngine::~VT_FilterEngine() = default;

// Turns a row that may lie outside the image into the row that stands in for it, or -1 for the
// constant border row. With 10 rows and BORDER_REFLECT_101, row -2 maps to 2 and row 10 to 8.
int VT_FilterEngine::MapRow(int y) const
{
    const int rows = m_wholeSize.height;
    if (y >= 0 && y < rows)
        return y;
    if (m_columnBorderType == cv::BORDER_CONSTANT)
        return -1;
    return cv::borderInterpolate(y, rows, m_columnBorderType);
}

int VT_FilterEngine::start(cv::Size wholeSize, cv::Rect roi, int maxBufRows)
{
    // The region is cleared before the checks, so a refused start leaves it empty. proceed() and
    // apply() test for that, because the returned 0 is also a valid first row.
    m_roi = cv::Rect();
    m_startY = m_endY = m_rowsRead = m_dstY = 0;
    m_timedOut = false;
    // Only the separable form is served; a 2-D filter is never built here.
    const bool usable = !m_filter2D && m_rowFilter && m_columnFilter && m_ksize.width > 0 && m_ksize.height > 0 &&
                        m_anchor.x >= 0 && m_anchor.x < m_ksize.width && m_anchor.y >= 0 &&
                        m_anchor.y < m_ksize.height;
    if (!usable || roi.width <= 0 || roi.height <= 0 || roi.x < 0 || roi.y < 0 ||
        roi.x + roi.width > wholeSize.width || roi.y + roi.height > wholeSize.height)
        return 0;
    m_wholeSize = wholeSize;
    m_roi = roi;
    const int esz = static_cast<int>(CV_ELEM_SIZE(m_srcType));
    const int bsz = static_cast<int>(CV_ELEM_SIZE(m_bufType));
    // Source row r lives in slot (r - m_startY) % m_bufRows. The ring must hold at least a kernel
    // height of rows, or a new row would overwrite one that the current window still uses.
    m_bufRows = std::max(m_ksize.height + 1, maxBufRows);
    m_bufStep = cv::alignSize(static_cast<size_t>(roi.width) * bsz, 16);
    // A ring row is always filtered into before a window takes it, so the
    // storage an earlier run leaves is not cleared.
    m_ring.resize(static_cast<size_t>(m_bufRows) * m_bufStep);
    m_window.assign(static_cast<size_t>(m_ksize.height), nullptr);

    // Pixels the row filter reads for one output row. For a region covering a 100-pixel-wide image
    // with kernel width 5 and anchor 2, extended is 104 and firstColumn is -2, which gives 2
    // border pixels on each side.
    const int extended = roi.width + m_ksize.width - 1;
    const int firstColumn = roi.x - m_anchor.x;
    m_leftBorder = std::max(-firstColumn, 0);
    m_rightBorder = std::max(firstColumn + extended - wholeSize.width, 0);
    // Left entries come first, then right ones. Each is a byte offset into the source row, or -1
    // for the constant pixel; FilterSourceRow relies on this order.
    m_borderTab.clear();
    for (int i = 0; i < m_leftBorder; ++i)
        m_borderTab.push_back(m_rowBorderType == cv::BORDER_CONSTANT
                                  ? -1
                                  : cv::borderInterpolate(firstColumn + i, wholeSize.width, m_rowBorderType) * esz);
    for (int i = 0; i < m_rightBorder; ++i)
        m_borderTab.push_back(m_rowBorderType == cv::BORDER_CONSTANT
                                  ? -1
                                  : cv::borderInterpolate(wholeSize.width + i, wholeSize.width, m_rowBorderType) *
                                        esz);
    m_extendedRow.assign(static_cast<size_t>(extended) * esz + 16, 0);
    m_constBorderValue.assign(static_cast<size_t>(esz), 0);
    VT_scalarToRawData(m_borderValue, m_constBorderValue.data(), m_srcType, CV_MAT_CN(m_srcType));
    m_constBorderRow.clear();
    // Rows beyond the image would all give the same filtered row, so one is filtered here and
    // shared by the windows that reach outside.
    if (m_columnBorderType == cv::BORDER_CONSTANT) {
        std::vector<unsigned char> constant(static_cast<size_t>(extended) * esz + 16);
        for (int i = 0; i < extended; ++i)
            std::memcpy(constant.data() + static_cast<size_t>(i) * esz, m_constBorderValue.data(), esz);
        m_constBorderRow.assign(m_bufStep, 0);
        (*m_rowFilter)(constant.data(), m_constBorderRow.data(), roi.width, CV_MAT_CN(m_srcType));
    }

    // The source rows the windows reach, reflected rows included.
    int low = INT_MAX, high = -1;
    // Only the first and last output rows are examined. For a region at y = 4 with height 3,
    // kernel height 3 and anchor 1, their windows cover rows 3-5 and 5-7, so m_startY is 3 and
    // m_endY is 8.
    for (int y : {roi.y, roi.y + roi.height - 1})
        for (int j = 0; j < m_ksize.height; ++j) {
            const int r = MapRow(y - m_anchor.y + j);
            if (r >= 0) {
                low = std::min(low, r);
                high = std::max(high, r);
            }
        }
    m_startY = high < 0 ? 0 : low;
    m_endY = high < 0 ? 0 : high + 1;
    m_rowsPerCheck = RowsPerClockCheck(roi.width);
    m_clockStart = std::chrono::steady_clock::now();
    m_columnFilter->reset();
    return m_startY;
}

int VT_FilterEngine::start(const cv::Mat& src, const cv::Rect& roi, bool, int maxBufRows)
{
    // A source of another type is turned into an empty region, which the other overload refuses.
    // The unnamed flag has no effect.
    if (src.type() != m_srcType)
        return start(cv::Size(), cv::Rect(), maxBufRows);
    return start(src.size(), roi, maxBufRows);
}

// Row-filters one whole source row into a ring slot. src must point at column 0 of the row, not at
// the region's left edge.
void VT_FilterEngine::FilterSourceRow(const unsigned char* src, unsigned char* out)
{
    const int esz = static_cast<int>(CV_ELEM_SIZE(m_srcType));
    const int extended = m_roi.width + m_ksize.width - 1;
    const int firstColumn = m_roi.x - m_anchor.x;
    const unsigned char* row = src + static_cast<ptrdiff_t>(firstColumn) * esz;
    // Without border pixels the row filter reads the source directly; otherwise the row is first
    // assembled in m_extendedRow.
    if (m_leftBorder > 0 || m_rightBorder > 0) {
        unsigned char* e = m_extendedRow.data();
        const int x0 = std::max(firstColumn, 0);
        const int x1 = std::min(firstColumn + extended, m_wholeSize.width);
        std::memcpy(e + static_cast<size_t>(m_leftBorder) * esz, src + static_cast<size_t>(x0) * esz,
                    static_cast<size_t>(x1 - x0) * esz);
        for (int i = 0; i < m_leftBorder + m_rightBorder; ++i) {
            const int offset = m_borderTab[static_cast<size_t>(i)];
            // Right border pixels follow the copied ones. With 2 left pixels and 100 copied, the
            // first right entry has i = 2 and lands at 102.
            const int at = i < m_leftBorder ? i : x1 - x0 + i;
            const unsigned char* from = offset < 0 ? m_constBorderValue.data() : src + offset;
            // One-byte pixels, the common case, are stored without a call.
            if (esz == 1)
                e[at] = *from;
            else
                std::memcpy(e + static_cast<size_t>(at) * esz, from, esz);
        }
        row = e;
    }
    (*m_rowFilter)(row, out, m_roi.width, CV_MAT_CN(m_srcType));
}

// Once the budget is exceeded the answer stays true until the next start(). The time runs from
// start(), so pauses between proceed() calls count as well.
bool VT_FilterEngine::BudgetSpent()
{
    if (m_timedOut)
        return true;
    // A budget of 0 or less means no limit. The clock is read only at multiples of m_rowsPerCheck
    // and not before the first row is done.
    if (m_timeBudget <= 0 || m_dstY == 0 || m_dstY % m_rowsPerCheck != 0)
        return false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_clockStart);
    m_timedOut = elapsed.count() > m_timeBudget;
    return m_timedOut;
}

// src must point at the first source row not yet consumed, and count says how many follow. Returns
// the rows written to dst, which may be fewer than remain when the input or the time runs out.
int VT_FilterEngine::proceed(const unsigned char* src, int srcStep, int count, unsigned char* dst, int dstStep)
{
    if (m_roi.empty() || !src || !dst)
        return 0;
    const int kh = m_ksize.height;
    const int width = m_roi.width * CV_MAT_CN(m_bufType);
    int produced = 0;
    while (m_dstY < m_roi.height && !BudgetSpent()) {
        const int top = m_roi.y + m_dstY - m_anchor.y;
        // A window inside the image takes consecutive rows; only one that
        // reaches over an edge goes through the border rule row by row.
        const bool inside = top >= 0 && top + kh <= m_wholeSize.height;
        // The last source row this window depends on. It stays -1 if the window has nothing but
        // constant rows.
        int need = inside ? top + kh - 1 : -1;
        if (!inside)
            for (int j = 0; j < kh; ++j)
                need = std::max(need, MapRow(top + j));
        while (m_startY + m_rowsRead <= need) {
            // m_dstY has not moved yet, so the next call resumes with this same window, and the
            // rows already filtered stay in the ring.
            if (count <= 0)
                return produced;
            FilterSourceRow(src, m_ring.data() + static_cast<size_t>(m_rowsRead % m_bufRows) * m_bufStep);
            src += srcStep;
            --count;
            ++m_rowsRead;
        }
        if (inside) {
            // Consecutive rows wrap around the ring: with 4 slots and a window starting at slot 3,
            // a kernel height of 3 uses slots 3, 0 and 1.
            int slot = (top - m_startY) % m_bufRows;
            for (int j = 0; j < kh; ++j) {
                m_window[static_cast<size_t>(j)] = m_ring.data() + static_cast<size_t>(slot) * m_bufStep;
                if (++slot == m_bufRows)
                    slot = 0;
            }
        } else {
            for (int j = 0; j < kh; ++j) {
                const int r = MapRow(top + j);
                m_window[static_cast<size_t>(j)] =
                    r < 0 ? m_constBorderRow.data()
                          : m_ring.data() + static_cast<size_t>((r - m_startY) % m_bufRows) * m_bufStep;
            }
        }
        (*m_columnFilter)(m_window.data(), dst, dstStep, 1, width);
        dst += dstStep;
        ++m_dstY;
        ++produced;
    }
    return produced;
}

void VT_FilterEngine::apply(const cv::Mat& src, cv::Mat& dst, const cv::Rect& roi, cv::Point dstOffset,
                            bool isolated)
{
    // Rect(0, 0, -1, -1) stands for the whole source.
    const cv::Rect r = roi == cv::Rect(0, 0, -1, -1) ? cv::Rect(0, 0, src.cols, src.rows) : roi;
    const int first = start(src, r, isolated);
    // dst is not allocated here: it must already have the engine's type and room for the region at
    // dstOffset, or it is left unchanged.
    if (m_roi.empty() || dst.type() != m_dstType || dstOffset.x < 0 || dstOffset.y < 0 ||
        dstOffset.x + r.width > dst.cols || dstOffset.y + r.height > dst.rows)
        return;
    proceed(src.ptr(first), static_cast<int>(src.step), m_endY - m_startY,
            dst.ptr(dstOffset.y) + static_cast<size_t>(dstOffset.x) * dst.elemSize(), static_cast<int>(dst.step));
}

int VT_FilterEngine::remainingInputRows() const
{
    return m_endY - m_startY - m_rowsRead;
}

int VT_FilterEngine::remainingOutputRows() const
{
    return m_roi.height - m_dstY;
}

}  // namespace veltrosan
