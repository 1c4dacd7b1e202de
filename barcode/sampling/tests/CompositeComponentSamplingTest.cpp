/*
 * Checks that the module samplers recover the two-dimensional component of composite symbols
 * generated through Zint. Each symbol is dumped as a grid of modules, and the expected codewords
 * are decoded straight from that grid, independently of the sampler. The same grid is then
 * rendered to an image and sampled, and the two codeword lists are compared. MicroPDF417
 * components also need a zone built with the same scale, row height and quiet zone as the image;
 * the CC-C test passes the image alone.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "Pdf417SampleImages.h"
#include "ZintSymbols.h"
#include "api/KJQ_CodeArea.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"

using veltrosan::kjq::KJQ_MicroPDF417_ModuleSampler;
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

// Packs n modules into an integer, leftmost module as the highest bit, so dark, light, dark gives
// 5. The caller must keep from + n within the row.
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
    // Stays -1 until the first dark module is met, which is how microComponent recognises the left
    // edge.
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
    // Codewords are 17 modules wide and row addresses 10, with one closing module at the right.
    // Width 82 is 10 + 17 + 10 + 17 + 17 + 10 + 1, so its codewords start at 10, 37 and 54, the
    // centre address filling 27 to 36. An unknown width gives no offsets, hence zero columns,
    // which the tests assert against.
    switch (width) {
    case 38: return {10};
    case 55: return {10, 27};
    case 72: return {0, 27, 44};  // three-column CC-A: no left row address
    case 82: return {10, 37, 54};
    case 99: return {10, 27, 54, 71};
    default: return {};
    }
}

// Measures the component from the dark extent of row 0 alone, then reads downwards until a row no
// longer fits. The linear symbol below is excluded by that stop, not by a known height.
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
        // Codewords are gathered per row and appended only once all have decoded, so codewords
        // always holds rows times columns values.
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
    // The right and bottom edges are inclusive pixels. With quiet 4, left 0, width 55 and scale 3,
    // x runs from 12 to 176.
    const int x1 = (quiet + left + width) * scale - 1;
    const int y0 = quiet * scale;
    const int y1 = (quiet + rows * rowHeight) * scale - 1;
    // Corners go clockwise from the top left.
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
    // Both render and zoneOf take these values; if they differed, the zone would miss the
    // component.
    const int scale = 3, rowHeight = 2, quiet = 4;
    for (const Composite& composite : kComposites)
        for (int mode : {1, 2}) {
            const std::string options = "-b " + std::to_string(composite.symbology) + " --mode=" +
                                        std::to_string(mode) + " --primary=" + composite.primary;
            SCOPED_TRACE(options);
            const Grid grid = pdf417test::zintDump(options, "[21]A12345678");
            ASSERT_FALSE(grid.empty());
            const Component c = microComponent(grid);
            // Zero columns means the width is not one dataOffsets knows, so the width is printed.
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
            // The returned columns are discarded, so the call can matter only through its effect
            // on the detection, before votedCodewords reads it.
            detection->getDetectionResultColumns();
            EXPECT_EQ(c.codewords, votedCodewords(*detection));
        }
}

TEST(CompositeComponentSampling, CccComponentThroughThePdf417Sampler)
{
    for (const std::string data : {"[21]A12345678", "[10]ABCDEF[21]01234567890123456789[91]CC-C COMPONENT 0123456789"}) {
        SCOPED_TRACE(data);
        const Grid grid = pdf417test::zintDump("-b 131 --mode=3 --primary=[01]12345678901231", data);
        ASSERT_FALSE(grid.empty());
        // The CC-C rows are those that begin with the start pattern.
        int left = 0;
        while (!grid[0][static_cast<std::size_t>(left)])
            ++left;
        int right = static_cast<int>(grid[0].size()) - 1;
        while (!grid[0][static_cast<std::size_t>(right)])
            --right;
        // Start pattern, left indicator and right indicator take 17 modules each and the stop
        // pattern 18, 69 in all. A width of 137 therefore gives (137 - 69) / 17 = 4 data columns.
        const int columns = (right - left + 1 - 69) / 17;
        ASSERT_GT(columns, 0);
        std::vector<int> expected;
        int rows = 0;
        while (rows < static_cast<int>(grid.size()) && bits(grid, rows, left, 17) == 0x1FEA8) {
            // Data begins 34 modules in, after the start pattern and the left row indicator.
            for (int c = 0; c < columns; ++c)
                expected.push_back(PDF417Common::getCodeword(bits(grid, rows, left + 34 + 17 * c, 17)).first);
            ++rows;
        }
        ASSERT_GT(rows, 2);
        Read read = readPdf417(pdf417test::render(grid, 3, 3, 4));
        ASSERT_FALSE(read.detections.empty());
        const auto& detection = read.detections.front();
        EXPECT_EQ(columns, detection->getBarcodeColumnCount());
        EXPECT_EQ(rows, detection->getBarcodeRowCount());
        EXPECT_EQ(expected, votedCodewords(*detection));
    }
}

struct Rendered {
    Grid grid;
    Component component;
    VTRef<VTMatrix> image;
    VTRef<KJQ_CodeArea> zone;
};

// Scale 3, row height 2 and quiet zone 4 are repeated in both calls and must be changed together.
Rendered renderComposite(const std::string& options)
{
    Rendered r;
    r.grid = pdf417test::zintDump(options, "[21]A12345678");
    r.component = microComponent(r.grid);
    r.image = pdf417test::render(r.grid, 3, 2, 4);
    r.zone = zoneOf(r.image, r.component.left, r.component.width, r.component.rows, 3, 2, 4, r.component.columns);
    return r;
}

TEST(CompositeComponentSampling, ColumnCountsWithoutSizesGiveNoResult)
{
    Rendered r = renderComposite("-b 130 --mode=1 --primary=331234567890");
    // Component widths exist for one to four columns; these counts lie just outside that range or
    // are negative.
    for (int columns : {0, 5, -1}) {
        SCOPED_TRACE(columns);
        r.zone->compositeColumnCount = columns;
        Read read = readMicroPdf417(r.image, true, r.zone.get());
        EXPECT_TRUE(read.detections.empty());
        EXPECT_FALSE(read.detector);
    }
    // The component's own count reads.
    r.zone->compositeColumnCount = r.component.columns;
    // A successful read of the same image and zone shows that the column count alone caused the
    // empty results above.
    EXPECT_FALSE(readMicroPdf417(r.image, true, r.zone.get()).detections.empty());
}

TEST(CompositeComponentSampling, CandidateWithoutTopRightReadsWithTheLeftWidths)
{
    Rendered r = renderComposite("-b 130 --mode=2 --primary=331234567890");
    Read read = readMicroPdf417(r.image, true, r.zone.get());
    ASSERT_FALSE(read.detections.empty());
    // A normal read supplies valid points first, so the cleared entries are the only difference
    // from a candidate that reads.
    KJQ_MicroPDF417_ModuleSampler::Points points = read.detector->getPoints().front();
    points[1] = nullptr;
    points[2] = nullptr;
    KJQ_MicroPDF417_ModuleSampler sampler(nullptr);
    // No zone reaches this sampler, so the composite flag and column count are set by hand.
    sampler.isCompositeSymbol = true;
    sampler.compositeColumnCount = r.component.columns;
    VTRef<zxing::PDF417DecodeInfo> info;
    VTRef<zxing::pdf417::DetectionResult> result = sampler.generateDetectionResult(r.image, points, info);
    ASSERT_TRUE(result);
    // Three pixels a module: a codeword is 51 pixels wide.
    EXPECT_GE(result->getMinCodewordWidth(), 45);
    EXPECT_LE(result->getMaxCodewordWidth(), 57);
    // Column 0 is the left indicator and data columns start at 1, so this index is the right
    // indicator. The check fails only if both it and the second indicator are present.
    EXPECT_FALSE(result->getDetectionResultColumn(result->getBarcodeColumnCount() + 1) &&
                 result->getRowIndicatorColumn().second);
}

}  // namespace
