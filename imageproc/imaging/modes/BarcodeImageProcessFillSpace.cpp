#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "falvex/VTColor.h"
#include "imaging/modes/ModesLogClock.h"

namespace veltrosan {

namespace {

// Per-cell statistics of the foreground and, later, its range threshold.
struct BinSpaceFillRange {
    int x = 0;
    int y = 0;
    int value = 0;  // foreground gray sum, then the threshold; 255: processed
    unsigned char threshold = 0;
    unsigned char queued = 0;
    int count = 0;
    int maximum = 0;
};

struct BinSpaceRangeThresh {
    int x = 0;
    int y = 0;
    unsigned char threshold = 0;
    unsigned char carried = 0;
};

// One bit per pixel, bit 31 of a word being its first column.
class MatrixMark {
public:
    MatrixMark(int rows, int cols) : m_words((cols + 31) / 32), m_bits(static_cast<size_t>(rows) * m_words, 0u) {}
    bool Test(int x, int y) const { return (m_bits[Index(x, y)] >> (31 - (x & 31))) & 1u; }
    void Set(int x, int y) { m_bits[Index(x, y)] |= 1u << (31 - (x & 31)); }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_words + (x >> 5); }
    int m_words;
    std::vector<uint32_t> m_bits;
};

// Gray level below which a background pixel of the cell still looks like ink.
int RangeThreshold(int mean, int maximum)
{
    const float f = static_cast<float>(mean > 20 ? 2.25 - 0.0125 * mean : 4.0 - 0.1 * mean);
    int t;
    if (f <= 1.0f)
        t = std::min(maximum, mean + 1);
    else
        t = static_cast<int>(static_cast<float>(mean) * f);
    return std::max(t, 1);
}

class HollowStrokeFiller {
public:
    HollowStrokeFiller(const cv::Mat& gray, cv::Mat& binary, const cv::Mat& sums, int windowArea)
        : m_gray(gray), m_binary(binary), m_sums(sums), m_area(windowArea)
    {
    }

    void Run(int maxThreads)
    {
        BuildCells();
        m_work = m_binary.clone();
        PropagateCandidates();
        FillBands(maxThreads);
    }

private:
    void BuildCells()
    {
        const long long area = static_cast<long long>(m_gray.rows) * m_gray.cols;
        int minimum;
        if (area < 1500000) {
            m_side = 64;
            minimum = 400;
        } else if (area < 3750000) {
            m_side = 128;
            minimum = 2500;
        } else {
            m_side = 256;
            minimum = 10000;
        }
        m_gridCols = (m_gray.cols + m_side - 1) / m_side;
        m_gridRows = (m_gray.rows + m_side - 1) / m_side;
        m_cells.assign(static_cast<size_t>(m_gridCols) * m_gridRows, BinSpaceFillRange());
        for (int cy = 0; cy < m_gridRows; ++cy)
            for (int cx = 0; cx < m_gridCols; ++cx) {
                m_cells[cy * m_gridCols + cx].x = cx;
                m_cells[cy * m_gridCols + cx].y = cy;
            }
        for (int y = 0; y < m_gray.rows; ++y) {
            const unsigned char* g = m_gray.ptr<unsigned char>(y);
            const unsigned char* b = m_binary.ptr<unsigned char>(y);
            BinSpaceFillRange* rowCells = &m_cells[(y / m_side) * m_gridCols];
            // Cell by cell, in locals: no division per pixel, no stores that
            // could alias the members the loop reads.
            const int side = m_side, cols = m_gray.cols;
            for (int x0 = 0, cx = 0; x0 < cols; x0 += side, ++cx) {
                const int x1 = std::min(x0 + side, cols);
                int sum = 0, count = 0, maximum = 0;
                for (int x = x0; x < x1; ++x) {
                    if (b[x] != 255)
                        continue;
                    sum += g[x];
                    ++count;
                    maximum = std::max(maximum, static_cast<int>(g[x]));
                }
                BinSpaceFillRange& c = rowCells[cx];
                c.value += sum;
                c.count += count;
                c.maximum = std::max(c.maximum, maximum);
            }
        }
        for (BinSpaceFillRange& c : m_cells) {
            const int t = c.count > minimum ? RangeThreshold(c.value / c.count, c.maximum) : 0;
            c.value = t;
            c.threshold = static_cast<unsigned char>(t);
        }
    }

    BinSpaceFillRange& Cell(int x, int y) { return m_cells[y * m_gridCols + x]; }

    // Former foreground is cleared; background as dark as ink becomes a
    // candidate. Returns the candidates marked.
    int Mark(int cx, int cy, int t)
    {
        const int x1 = std::min((cx + 1) * m_side, m_gray.cols);
        const int y1 = std::min((cy + 1) * m_side, m_gray.rows);
        int marked = 0;
        for (int y = cy * m_side; y < y1; ++y) {
            const unsigned char* g = m_gray.ptr<unsigned char>(y);
            unsigned char* w = m_work.ptr<unsigned char>(y);
            for (int x = cx * m_side; x < x1; ++x) {
                if (w[x] != 0) {
                    w[x] = 0;
                } else if (g[x] <= t) {
                    w[x] = 255;
                    ++marked;
                }
            }
        }
        return marked;
    }

    void Extend(int cx, int cy, int t)
    {
        const unsigned char carried = t > 128 ? Cell(cx, cy).threshold : static_cast<unsigned char>(t);
        const int offsets[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& o : offsets) {
            if (m_queue.size() >= m_cells.size())
                return;
            const int nx = cx + o[0];
            const int ny = cy + o[1];
            if (nx < 0 || ny < 0 || nx >= m_gridCols || ny >= m_gridRows)
                continue;
            BinSpaceFillRange& n = Cell(nx, ny);
            if (n.value > 0 || n.queued)
                continue;
            n.queued = 1;
            BinSpaceRangeThresh entry;
            entry.x = nx;
            entry.y = ny;
            entry.carried = carried;
            m_queue.push_back(entry);
        }
    }

    void PropagateCandidates()
    {
        std::vector<BinSpaceRangeThresh> order;
        order.reserve(m_cells.size());
        for (const BinSpaceFillRange& c : m_cells) {
            BinSpaceRangeThresh r;
            r.x = c.x;
            r.y = c.y;
            r.threshold = c.threshold;
            order.push_back(r);
        }
        std::sort(order.begin(), order.end(),
                  [](const BinSpaceRangeThresh& a, const BinSpaceRangeThresh& b) { return a.threshold < b.threshold; });
        m_queue.reserve(m_cells.size());
        for (const BinSpaceRangeThresh& r : order) {
            BinSpaceFillRange& seed = Cell(r.x, r.y);
            const int t = seed.value;
            if (t == 0 || t == 255)
                continue;
            const int marked = Mark(r.x, r.y, t);
            seed.value = 255;
            if (marked == 0)
                continue;
            m_queue.clear();
            Extend(r.x, r.y, t);
            for (size_t i = 0; i < m_queue.size(); ++i) {
                const BinSpaceRangeThresh entry = m_queue[i];
                BinSpaceFillRange& c = Cell(entry.x, entry.y);
                if (c.value >= 1)
                    continue;
                const int m = Mark(entry.x, entry.y, entry.carried);
                c.value = 255;
                if (m > 0)
                    Extend(entry.x, entry.y, t);
            }
        }
    }

    // A component belongs to the band of its lowest row. A band reads the
    // binary image only outside the candidates, where no band writes, so the
    // bands run at once and their fills are applied after all have finished.
    void FillBands(int maxThreads)
    {
        const int rows = m_gray.rows;
        int bands = rows < 256 ? 1 : rows < 512 ? 2 : rows < 1024 ? 3 : 4;
        bands = std::min(bands, std::max(maxThreads, 1));
        const int h = rows / bands;
        std::vector<std::vector<cv::Point>> fills(static_cast<size_t>(bands));
        auto runBand = [&](int b) {
            const int first = b * h;
            FillBand(first, b == bands - 1 ? rows - 1 : first + h - 1, fills[static_cast<size_t>(b)]);
        };
        {
            std::vector<std::thread> workers;
            struct Joiner {
                std::vector<std::thread>& threads;
                ~Joiner()
                {
                    for (std::thread& t : threads)
                        t.join();
                }
            } joiner{workers};
            workers.reserve(static_cast<size_t>(bands - 1));
            for (int b = 1; b < bands; ++b)
                workers.emplace_back(runBand, b);
            runBand(0);
        }
        for (const std::vector<cv::Point>& fill : fills)
            for (const cv::Point& p : fill)
                m_binary.ptr<unsigned char>(p.y)[p.x] = 255;
    }

    void FillBand(int first, int last, std::vector<cv::Point>& fill) const
    {
        MatrixMark visited(m_gray.rows, m_gray.cols);
        std::vector<cv::Point> component;
        component.reserve(4096);
        for (int y = first; y <= last; ++y) {
            const unsigned char* w = m_work.ptr<unsigned char>(y);
            for (int x = 0; x < m_gray.cols; ++x)
                if (w[x] == 255 && !visited.Test(x, y))
                    GrowAndFill(x, y, last, visited, component, fill);
        }
    }

    bool IsCandidate(int x, int y) const { return m_work.ptr<unsigned char>(y)[x] == 255; }

    void GrowAndFill(int sx, int sy, int lastRow, MatrixMark& visited, std::vector<cv::Point>& component,
                     std::vector<cv::Point>& fill) const
    {
        component.clear();
        component.emplace_back(sx, sy);
        visited.Set(sx, sy);
        int border = 0;
        int similar = 0;
        int touching = 0;
        const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        for (size_t i = 0; i < component.size(); ++i) {
            const cv::Point p = component[i];
            const int gp = m_gray.ptr<unsigned char>(p.y)[p.x];
            bool isBorder = false;
            bool isSimilar = false;
            bool isTouching = false;
            for (const auto& o : offsets) {
                const int qx = p.x + o[0];
                const int qy = p.y + o[1];
                if (qx < 0 || qy < 0 || qx >= m_gray.cols || qy >= m_gray.rows) {
                    isBorder = true;
                    continue;
                }
                if (IsCandidate(qx, qy)) {
                    if (visited.Test(qx, qy))
                        continue;
                    if (qy > lastRow)
                        return;  // decided by a lower band
                    visited.Set(qx, qy);
                    component.emplace_back(qx, qy);
                    continue;
                }
                isBorder = true;
                if (std::abs(m_gray.ptr<unsigned char>(qy)[qx] - gp) <= 14)
                    isSimilar = true;
                if (m_binary.ptr<unsigned char>(qy)[qx] == 255)
                    isTouching = true;
            }
            border += isBorder;
            similar += isSimilar;
            touching += isTouching;
        }
        if ((border >> 1) >= similar)
            return;
        const bool whole = border - touching <= 2;
        for (const cv::Point& p : component) {
            const int g = m_gray.ptr<unsigned char>(p.y)[p.x];
            if (whole || static_cast<long long>(g - 15) * m_area < m_sums.ptr<int>(p.y)[p.x])
                fill.push_back(p);
        }
    }

    const cv::Mat& m_gray;
    cv::Mat& m_binary;
    const cv::Mat& m_sums;
    int m_area;
    cv::Mat m_work;
    int m_side = 64;
    int m_gridCols = 0;
    int m_gridRows = 0;
    std::vector<BinSpaceFillRange> m_cells;
    std::vector<BinSpaceRangeThresh> m_queue;
};

}  // namespace

int VT_ImageProcess::BinImgWithFillInnerSpace(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY,
                                              int compensation, int maxThreads, bool fillSpace, int timeBudget,
                                              int ninth, int tenth)
{
    modes::FuncLogScope log("BinImgWithFillInnerSpace");
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "BinImgWithFillInnerSpace maxThreads %d", maxThreads);
    if (!gray || !binary)
        return 0;
    if (gray->IsBinaryImage()) {
        VTColor::InvertColor(gray, binary);
        return 0;
    }
    VTMatrix sums;
    int used[2] = {0, 0};
    const auto start = std::chrono::steady_clock::now();
    BinarizeImage(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, ninth, tenth,
                  fillSpace ? &sums : nullptr, used);
    // A spent budget leaves the binary image unfinished: filling it is wasted.
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (timeBudget > 0 && spent >= timeBudget)
        fillSpace = false;
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "fillSpace : %d", fillSpace ? 1 : 0);
    const int result = used[0];
    const bool sizeOk = binary->cols() >= 1 && binary->cols() <= 99999 && binary->rows() >= 1 &&
                        binary->rows() <= 99999;
    if (!fillSpace || !sizeOk || sums.empty() || sums.type() != CV_32SC1 || gray->type() != CV_8UC1) {
        log.Dismiss();
        return result;
    }
    HollowStrokeFiller filler(gray->GetMat(), binary->GetMat(), sums.GetMat(), used[0] * used[1]);
    filler.Run(maxThreads);
    binary->UpdateMatInfo();
    return result;
}

}  // namespace veltrosan
