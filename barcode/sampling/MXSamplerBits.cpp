#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "falvex/Avx2Usable.h"
#include "sampling/MXDarkColumns.h"
#include "sampling/MXModuleContrast.h"
#include "sampling/MXModuleGrid.h"
#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

const int kRows = kMXGridRows;
const int kCols = kMXGridCols;

}  // namespace

bool MXSampler::isBlackRect(const VTMatrix& binary, int x0, int y0, int x1, int y1)
{
    const cv::Mat& m = binary.GetMat();
    int dark = 0;
    for (int y = std::max(0, y0); y < std::min(m.rows, y1); ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = std::max(0, x0 + 1); x < std::min(m.cols, x1); ++x)
            dark += row[x] == 255 ? 1 : 0;
    }
    return 2 * dark > (x1 - x0) * (y1 - y0);
}

void MXSampler::calBits(const VTMatrix& binary, const VTMatrix* grey, VTRef<VTMatrix>& greyGrid,
                        VTRef<KJQSamplerResult>& result, const std::vector<int>& rows, const std::vector<int>& even,
                        const std::vector<int>& odd)
{
    if ((rows.size() != 34 && rows.size() != kRows) || even.size() != 31 || odd.size() != 30)
        return;
    VTPoint_<int> c[4] = {{even.front(), rows.front()},
                          {even.back(), rows.front()},
                          {even.back(), rows.back()},
                          {even.front(), rows.back()}};
    toZone(c, corners);
    // The boundaries in the order the modules are read: a mirrored symbol
    // reads them backwards.
    std::array<int, kCols + 1> evenRead;
    std::array<int, kCols> oddRead;
    if (mirrored) {
        std::reverse_copy(even.begin(), even.end(), evenRead.begin());
        std::reverse_copy(odd.begin(), odd.end(), oddRead.begin());
    } else {
        std::copy(even.begin(), even.end(), evenRead.begin());
        std::copy(odd.begin(), odd.end(), oddRead.begin());
    }
    const bool withGrey = grey && !grey->empty() && grey->GetMat().depth() == CV_8U && grey->channels() == 1;
    if (withGrey && (!greyGrid || greyGrid->empty() || greyGrid->rows() < kRows || greyGrid->cols() < kCols))
        greyGrid = MakeRef<VTMatrix>(kRows, kCols, grey->GetMat().type(), 0, true);
    auto bits = MakeRef<zxing::BitMatrix>(kCols, kRows);
    const bool boundaries = rows.size() == 34;
    // A module row's cells share its pixel rows: the dark pixels of each
    // column of the band, summed left to right, count every cell at once
    // as isBlackRect would.
    const cv::Mat& m = binary.GetMat();
    // Sized when a band first takes their path: a symbol's bands take one.
    std::vector<std::uint16_t> columnDark;
    std::vector<int> darkLeft;
    std::vector<std::uint16_t> darkLeft16;
    const bool counted = m.rows < 65536;
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
#endif
    const int width = m.cols;
    const int lastGreyColumn = withGrey ? grey->cols() - 1 : 0;
    // What a module reads across the row depends on the row's parity
    // alone: its ends, the counts that bound its inside (none when empty),
    // its width and its grey column, worked out once for each parity.
    struct Module {
        int x0;
        int x1;
        int from;
        int to;
        int mid;
    };
    std::array<Module, kCols> modulesOf[2];
    // The counts' places and the widths apart, each in a list of its own,
    // for the loop that decides the modules.
    struct Spans {
        std::array<std::uint32_t, kCols> from;
        std::array<std::uint32_t, kCols> to;
        std::array<int, kCols> width;
    };
    Spans spansOf[2];
    for (int parity = 0; parity < 2; ++parity) {
        const int* const xs = parity == 0 ? evenRead.data() : oddRead.data();
        for (int j = 0; j < kCols - parity; ++j) {
            Module& c = modulesOf[parity][static_cast<std::size_t>(j)];
            c.x0 = std::min(xs[j], xs[j + 1]);
            c.x1 = std::max(xs[j], xs[j + 1]);
            c.from = std::max(0, c.x0 + 1);
            c.to = std::min(width, c.x1);
            if (c.from >= c.to)
                c.from = c.to = 0;
            c.mid = withGrey ? std::min(std::max((c.x0 + c.x1) / 2, 0), lastGreyColumn) : 0;
            spansOf[parity].from[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(c.from);
            spansOf[parity].to[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(c.to);
            spansOf[parity].width[static_cast<std::size_t>(j)] = c.x1 - c.x0;
        }
    }
    // The dark modules of each row as the bits of one word (a row of 30
    // modules fills part of one).
    std::uint32_t rowBits[kRows] = {};
    for (int i = 0; i < kRows; ++i) {
        const int y0 = rows[static_cast<std::size_t>(i)];
        const int y1 = boundaries ? rows[static_cast<std::size_t>(i + 1)] : y0 + 1;
        // Odd rows hold one module fewer.
        const int modules = i % 2 == 1 ? kCols - 1 : kCols;
        const Module* const row = modulesOf[i % 2].data();
        std::uint32_t word = 0;
        const int height = y1 - y0;
        const Spans& spans = spansOf[i % 2];
        const auto decide = [&](const auto* left) {
            std::uint32_t dark = 0;
            for (int j = 0; j < modules; ++j) {
                const std::size_t at = static_cast<std::size_t>(j);
                const int inside = static_cast<int>(left[spans.to[at]]) - static_cast<int>(left[spans.from[at]]);
                dark |= static_cast<std::uint32_t>(2 * inside > spans.width[at] * height) << j;
            }
            word |= dark;
        };
        const int from = std::max(0, y0);
        const int to = std::min(m.rows, y1);
        // A band whose sums fit sixteen bits is counted and summed in one pass.
        bool sixteen = false;
#if KIT_AVX2_TARGET
        sixteen = counted && avx2 && width >= 32 && from < to && to - from <= 255 && (to - from) * width < 65536;
        if (sixteen) {
            darkLeft16.resize(static_cast<std::size_t>(width) + 1);
            darkLeft16Avx2(m.ptr<unsigned char>(from), m.step[0], to - from, width, darkLeft16.data());
            decide(darkLeft16.data());
        }
#endif
        if (counted && !sixteen) {
            columnDark.resize(static_cast<std::size_t>(width));
            darkLeft.resize(static_cast<std::size_t>(width) + 1);
            darkLeftOfColumns(m, from, to, columnDark, darkLeft);
            decide(darkLeft.data());
        } else if (!counted) {
            for (int j = 0; j < modules; ++j)
                if (isBlackRect(binary, row[j].x0, y0, row[j].x1, y1))
                    word |= 1u << j;
        }
        rowBits[i] = word;
        // The grey row at the module row's middle fills the grid row.
        if (withGrey) {
            const unsigned char* const greyRow =
                grey->GetMat().ptr<unsigned char>(std::min(std::max((y0 + y1) / 2, 0), grey->rows() - 1));
            unsigned char* const gridRow = greyGrid->GetMat().ptr<unsigned char>(i);
            for (int j = 0; j < modules; ++j)
                gridRow[j] = greyRow[row[j].mid];
        }
    }
    {
        const VTArrayRef<std::uint32_t> words = bits->getBits();
        const int rowSize = static_cast<int>(bits->getRowSize());
        for (int i = 0; i < kRows; ++i)
            words[i * rowSize] = rowBits[i];
    }
    int confidence = 100;
    if (withGrey) {
        // Each module reads the modules of the other colour among its eight
        // neighbours. A module counts as 4096 plus its grey value: summed
        // over three by three modules, the count lies above the low twelve
        // bits and the grey sum (2295 at most) in them. The grid has a frame
        // of empty cells, and block sums are sums of three row sums.
        // The cells inside the frame, and the row sums of the grid's
        // columns, are all written below: only the frame and the columns
        // past the row sums are cleared here.
        int all[kRows + 2][kCols + 2];
        int dark[kRows + 2][kCols + 2];
        bool isDark[kRows][kCols];
        // Rows as wide as the frame: the two columns past the grid stay 0.
        int rowAll[kRows + 2][kCols + 2];
        int rowDark[kRows + 2][kCols + 2];
        std::fill(std::begin(all[0]), std::end(all[0]), 0);
        std::fill(std::begin(dark[0]), std::end(dark[0]), 0);
        std::fill(std::begin(all[kRows + 1]), std::end(all[kRows + 1]), 0);
        std::fill(std::begin(dark[kRows + 1]), std::end(dark[kRows + 1]), 0);
        for (int r = 1; r <= kRows; ++r)
            all[r][0] = all[r][kCols + 1] = dark[r][0] = dark[r][kCols + 1] = 0;
        for (int r = 0; r < kRows + 2; ++r)
            rowAll[r][kCols] = rowAll[r][kCols + 1] = rowDark[r][kCols] = rowDark[r][kCols + 1] = 0;
        const cv::Mat& g = greyGrid->GetMat();
        long long total = 0;
        bool contrastInVectors = false;
#if KIT_AVX2_TARGET
        if (Avx2Usable()) {
            contrastInVectors = true;
            // Written but for the two columns past the grid.
            int darkMask[kRows][kCols + 2];
            for (int r = 0; r < kRows; ++r)
                darkMask[r][kCols] = darkMask[r][kCols + 1] = 0;
            contrastTablesAvx2(g, rowBits, all, dark, darkMask, rowAll, rowDark);
            for (int r = 0; r < kRows; ++r)
                total += contrastRowAvx2(rowAll[r], rowDark[r], all[r + 1] + 1, darkMask[r]);
        }
#endif
        for (int r = 0; r < kRows && !contrastInVectors; ++r) {
            const unsigned char* const greyCells = g.ptr<unsigned char>(r);
            for (int col = 0; col < kCols; ++col) {
                all[r + 1][col + 1] = 4096 + greyCells[col];
                isDark[r][col] = ((rowBits[r] >> col) & 1u) != 0;
                dark[r + 1][col + 1] = isDark[r][col] ? all[r + 1][col + 1] : 0;
            }
        }
        for (int r = 0; r < kRows + 2 && !contrastInVectors; ++r)
            for (int col = 0; col < kCols; ++col) {
                rowAll[r][col] = all[r][col] + all[r][col + 1] + all[r][col + 2];
                rowDark[r][col] = dark[r][col] + dark[r][col + 1] + dark[r][col + 2];
            }
        for (int r = 0; r < kRows && !contrastInVectors; ++r) {
            for (int col = 0; col < kCols; ++col) {
                const int blockDark = rowDark[r][col] + rowDark[r + 1][col] + rowDark[r + 2][col];
                const int blockAll = rowAll[r][col] + rowAll[r + 1][col] + rowAll[r + 2][col];
                // A module is of its own colour: the block's others are its neighbours'.
                const int other = isDark[r][col] ? blockAll - blockDark : blockDark;
                const int neighbours = other >> 12;
                if (neighbours == 0) {
                    total += 100;
                    continue;
                }
                const int v = all[r + 1][col + 1] - 4096;
                const int mean = (other & 4095) / neighbours;
                const int o = isDark[r][col] ? mean - v : v - mean;
                total += o < 1 ? 0 : std::min(100, (o * o * 500) >> 16);
            }
        }
        confidence = static_cast<int>(std::min<long long>(100, total / (kRows * kCols)));
    }
    result = makeResult(bits, zonePoints(corners));
    result->setConfScore(confidence);
}

}  // namespace kjq
}  // namespace veltrosan
