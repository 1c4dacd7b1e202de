#include <algorithm>

#include <gtest/gtest.h>

#include "Pdf417SampleImages.h"
#include "ZintSymbols.h"
#include "api/KJQ_CodeArea.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/PDF417Common.h"

using namespace pdf417sampling;
using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using veltrosan::kjq::KJQ_CodeArea;
using zxing::pdf417::MicroPDF417Common;
using zxing::pdf417::PDF417Common;

namespace {

using Grid = pdf417test::Grid;

int bits(const Grid& grid, int row, int from, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 1 | (grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(from + i)] ? 1 : 0);
    return v;
}

bool isRap(int pattern)
{
    for (int i = 0; i < MicroPDF417Common::RAP_COUNT; ++i)
        if (MicroPDF417Common::LR_RAP_TABLE[i] == pattern)
            return true;
    return false;
}

// The two-dimensional component at the top of a composite's dump: where it
// lies, its data columns and the codewords its rows hold.
struct Component {
    int left = -1;
    int width = 0;
    int rows = 0;
    int columns = 0;
    bool leftRap = true;
    std::vector<int> codewords;
};

// Data codeword offsets within a row of each component width.
std::vector<int> dataOffsets(int width)
{
    switch (width) {
    case 38: return {10};
    case 55: return {10, 27};
    case 72: return {0, 27, 44};  // three-column CC-A: no left row address
    case 82: return {10, 37, 54};
    case 99: return {10, 27, 54, 71};
    default: return {};
    }
}

Component microComponent(const Grid& grid)
{
    Component c;
    const auto& top = grid[0];
    int last = -1;
    for (int x = 0; x < static_cast<int>(top.size()); ++x)
        if (top[static_cast<std::size_t>(x)]) {
            if (c.left < 0)
                c.left = x;
            last = x;
        }
    c.width = last - c.left + 1;
    const std::vector<int> offsets = dataOffsets(c.width);
    c.columns = static_cast<int>(offsets.size());
    c.leftRap = c.width != 72;
    for (int row = 0; row < static_cast<int>(grid.size()); ++row) {
        // The component's rows end where a row's row addresses or
        // codewords stop decoding.
        if (!isRap(bits(grid, row, c.left + c.width - 11, 10)) || (c.leftRap && !isRap(bits(grid, row, c.left, 10))))
            break;
        std::vector<int> values;
        for (int offset : offsets)
            values.push_back(PDF417Common::getCodeword(bits(grid, row, c.left + offset, 17)).first);
        if (std::find(values.begin(), values.end(), -1) != values.end())
            break;
        ++c.rows;
        c.codewords.insert(c.codewords.end(), values.begin(), values.end());
    }
    return c;
}

// The zone of the component in an image rendered with `scale` pixels a
// module, rows `rowHeight` modules tall and a quiet zone of `quiet`.
VTRef<KJQ_CodeArea> zoneOf(const VTRef<VTMatrix>& image, int left, int width, int rows, int scale, int rowHeight,
                           int quiet, int columns)
{
    auto zone = MakeRef<KJQ_CodeArea>(image->cols(), image->rows());
    const int x0 = (quiet + left) * scale;
    const int x1 = (quiet + left + width) * scale - 1;
    const int y0 = quiet * scale;
    const int y1 = (quiet + rows * rowHeight) * scale - 1;
    const veltrosan::VTPoint_<int> v[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    zone->SetVertices(v);
    zone->isCompositeComponent = true;
    zone->compositeColumnCount = columns;
    return zone;
}

struct Composite {
    int symbology;
    std::string primary;
};

const Composite kComposites[] = {
    {130, "331234567890"}, {130, "1234567"},         {131, "[01]12345678901231"}, {132, "0123456789012"},
    {133, "0123456789012"}, {134, "[01]12345678901231"}, {135, "12345678901"},     {136, "0654321"},
    {137, "0123456789012"}, {138, "0123456789012"}, {139, "[01]12345678901231"},
};

TEST(CompositeComponentSampling, CcaAndCcbComponentsGiveTheDumpsCodewords)
{
    const int scale = 3, rowHeight = 2, quiet = 4;
    for (const Composite& composite : kComposites)
        for (int mode : {1, 2}) {
            const std::string options = "-b " + std::to_string(composite.symbology) + " --mode=" +
                                        std::to_string(mode) + " --primary=" + composite.primary;
            SCOPED_TRACE(options);
            const Grid grid = pdf417test::zintDump(options, "[21]A12345678");
            ASSERT_FALSE(grid.empty());
            const Component c = microComponent(grid);
            ASSERT_GT(c.columns, 0) << c.width;
            ASSERT_GT(c.rows, 0);
            VTRef<VTMatrix> image = pdf417test::render(grid, scale, rowHeight, quiet);
            VTRef<KJQ_CodeArea> zone = zoneOf(image, c.left, c.width, c.rows, scale, rowHeight, quiet, c.columns);
            Read read = readMicroPdf417(image, true, zone.get());
            ASSERT_FALSE(read.detections.empty());
            const auto& detection = read.detections.front();
            EXPECT_TRUE(detection->getIsCompositeSymbol());
            EXPECT_EQ(c.rows, detection->getBarcodeRowCount());
            EXPECT_EQ(mode == 1, detection->getIsCCASymbol());
            // A three-column CC-A has no left row address column.
            EXPECT_EQ(c.leftRap, static_cast<bool>(detection->getDetectionResultColumn(0)) &&
                                     detection->getLeftToRight() == c.leftRap);
            detection->getDetectionResultColumns();
            EXPECT_EQ(c.codewords, votedCodewords(*detection));
        }
}

}  // namespace
