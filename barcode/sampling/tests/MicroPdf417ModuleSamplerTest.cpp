/*
 * Checks how a MicroPDF417 sampler sizes a symbol: from the row address numbers read at its sides
 * and from the width between them, it must arrive at a column count, a row count and an error
 * correction count. The first tests call the sampler's tables and steps directly on hand-made row
 * address columns, so a failure there points at one step. The image tests then run the whole
 * reader on symbols drawn by zint and compare text and size with what was asked for. Start numbers
 * travel packed in one int, left << 16 | centre << 8 | right, and row numbers within a size's list
 * count from 1, because entry 0 holds the length of the list.
 */
#include <map>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "Pdf417SampleImages.h"
#include "ZintSymbols.h"
#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"
#include "twod/pdf417/MicroPDF417Common.h"

using namespace pdf417sampling;
using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using veltrosan::kjq::KJQ_MicroPDF417_ModuleSampler;
using zxing::pdf417::BoundingBox;
using zxing::pdf417::Codeword;
using zxing::pdf417::DetectionResultRowIndicatorColumn;
using zxing::pdf417::MicroPDF417Common;

namespace {

using Sampler = KJQ_MicroPDF417_ModuleSampler;

TEST(MicroPdf417ModuleSampler, RowAddressStartNumbersOfASize)
{
    // Here columns counts the centre row address column as well, so 5 stands for four data columns
    // and 4 for three. For example 3085099 is 47 << 16 | 19 << 8 | 43, while 65545 is 1 << 16 | 9
    // with no centre number. A size that does not exist, or a one-column size asked for as cca,
    // gives 0.
    struct Case {
        int columns, rows;
        bool cca;
        int packed;
    };
    const Case cases[] = {{1, 11, false, 65545},   {5, 4, false, 3085099}, {2, 9, false, 1769507},
                          {2, 5, true, 2555923},   {4, 4, true, 731927},   {0, 11, false, 0},
                          {6, 11, false, 0},       {1, 11, true, 0}};
    veltrosan::kjq::KJQModuleLoader& table = veltrosan::kjq::KJQModuleLoader::m_Instance;
    // The loader is a shared instance, and Init comes before the first call through it. Each case
    // is then asked for twice, directly and through the loader, and both must give the same packed
    // value.
    table.Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        EXPECT_EQ(c.packed, MicroPdf417getRAPStartValue(c.columns, c.rows, c.cca));
        EXPECT_EQ(c.packed, table.KJQ_MicroPdf417getRAPStartValue(c.columns, c.rows, c.cca));
    }
}

TEST(MicroPdf417ModuleSampler, SizeTablesAgreeWithTheDecodersSizes)
{
    Sampler sampler(nullptr);
    int sizes = 0;
    for (int columns = 1; columns <= 4; ++columns) {
        // Entry 0 is the number of row counts that follow, and the error correction lookup returns
        // the same number for index 0. Both lists must keep the same order, since one index is
        // used for both.
        const int k = Sampler::ALL_POSSIBLE_ROW_NUMBER[columns - 1][0];
        EXPECT_EQ(k, sampler.getECCodewordNumByRowsAndColumn(0, columns));
        for (int i = 1; i <= k; ++i, ++sizes) {
            const int rows = Sampler::ALL_POSSIBLE_ROW_NUMBER[columns - 1][i];
            const MicroPDF417Common::SymbolSize* size = MicroPDF417Common::findSymbolSize(columns, rows);
            ASSERT_NE(nullptr, size) << columns << " x " << rows;
            EXPECT_EQ(size->ecCodewords, sampler.getECCodewordNumByRowsAndColumn(i, columns));
            EXPECT_EQ(size->leftRap << 16 | size->centreRap << 8 | size->rightRap,
                      Sampler::getRAPStartValue(columns > 2 ? columns + 1 : columns, rows, false));
        }
    }
    // 6, 7, 10 and 11 row counts for one to four data columns add up to 34.
    EXPECT_EQ(34, sizes);
    // 17 is not a row count for three columns, and 0 can stand for "none" because real indexes
    // start at 1.
    EXPECT_EQ(0, sampler.getClosestRowNumIndex(3, 17));
    // No left row address column passes 52.
    for (int c = 0; c < 3; ++c)
        for (int i = 1; i <= Sampler::CCA_ALL_POSSIBLE_ROW_NUMBER[c][0]; ++i)
            EXPECT_LE((Sampler::CCA_LCR_RAP_START_NUM_TABLE[c][i] >> 16) + Sampler::CCA_ALL_POSSIBLE_ROW_NUMBER[c][i] - 1,
                      52);
}

// A row address column holding the given numbers, one image row each.
VTRef<DetectionResultRowIndicatorColumn> rapColumn(const std::vector<int>& numbers, bool isLeft)
{
    // The codewords are set by hand and the image stays blank. It is two rows taller than the
    // list, so the box, whose bottom is the last number's row, lies inside it.
    auto image = MakeRef<VTMatrix>(static_cast<int>(numbers.size()) + 2, 40, CV_8UC1, 0, true);
    auto p = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    const float bottom = static_cast<float>(numbers.size()) - 1;
    auto box = MakeRef<BoundingBox>(image, p(0, 0), p(0, bottom), p(39, 0), p(39, bottom));
    auto column = MakeRef<DetectionResultRowIndicatorColumn>(box, isLeft);
    // The bucket follows from the number: 50 gives (49 % 3) * 3 = 3, and 51 gives 6. Image row y
    // holds numbers[y], so the order of the list is the order from top to bottom.
    for (std::size_t y = 0; y < numbers.size(); ++y)
        column->setCodeword(static_cast<int>(y), MakeRef<Codeword>(0, 10, ((numbers[y] - 1) % 3) * 3, numbers[y],
                                                                    static_cast<int>(y), 0.0f, true, 802));
    return column;
}

TEST(MicroPdf417ModuleSampler, RowCountsOfRowAddressColumns)
{
    int first = -1;
    // Row address numbers run from 1 to 52 and then start again at 1, so 50, 51, 52, 1, 2 is one
    // unbroken run of five rows that starts at 50.
    EXPECT_EQ(5, Sampler::getRowCountInRAPColumn(rapColumn({50, 51, 52, 1, 2}, true), first));
    EXPECT_EQ(50, first);
    std::vector<int> all;
    for (int n = 25; n < 25 + 28; ++n)
        all.push_back(n);
    EXPECT_EQ(28, Sampler::getRowCountInRAPColumn(rapColumn(all, true), first));
    EXPECT_EQ(25, first);
    // A value no earlier call left behind shows that a null column returns -1 without writing to
    // first.
    first = 7;
    EXPECT_EQ(-1, Sampler::getRowCountInRAPColumn(nullptr, first));
    EXPECT_EQ(7, first);

    // The largest one-column size from 28 consecutive numbers on both sides.
    Sampler sampler(nullptr);
    int sizeIndex = 0;
    EXPECT_EQ(28, sampler.getClosestRAPRowCountByColumnNum(28, 28, 25, 33, 1, sizeIndex));
    EXPECT_EQ(6, sizeIndex);
    // Two columns, 12 rows measured left and 13 right: the left steps back
    // to 11 rows, and its start number decides.
    EXPECT_EQ(11, sampler.getClosestRAPRowCountByColumnNum(12, 13, 1, 8, 2, sizeIndex));
    EXPECT_EQ(2, sizeIndex);
    // The same measurements with five columns give -1, as the size lists end at four data columns.
    EXPECT_EQ(-1, sampler.getClosestRAPRowCountByColumnNum(12, 13, 1, 8, 5, sizeIndex));
}

TEST(MicroPdf417ModuleSampler, RowNumbersFromTheStartNumbers)
{
    Sampler sampler(nullptr);
    // One column, 28 rows: left start 25, right start 33.
    auto left = rapColumn({24, 25, 26}, true);
    auto right = rapColumn({33, 52, 1, 8}, false);
    // Size index 6 of one column is the 28-row size. The call changes the codewords in place: it
    // sets their row numbers and, on the right side, their buckets too.
    sampler.setRowNumForCodewordsInLRRAPColumn(left, right, 6, 1);
    EXPECT_EQ((25 << 16) | 33, sampler.rapStartValue);
    // 24 lies just before the start number 25. Counted round past 52 it would be row 51, beyond
    // the 28 rows, so it gets no row.
    EXPECT_EQ(-1, left->getCodeword(0)->rowNumber);
    EXPECT_EQ(0, left->getCodeword(1)->rowNumber);
    EXPECT_EQ(1, left->getCodeword(2)->rowNumber);
    // Rows are counted from the right start 33 and wrap after 52: 52 is row 19, 1 is row 52 + 1 -
    // 33 = 20, and 8 is row 27.
    const int rows[] = {0, 19, 20, 27};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(rows[y], right->getCodeword(y)->rowNumber);
        // The bucket is taken from the left number of the same row, not from the right one. The
        // codeword numbered 33 came in with bucket 6, but its row 0 has left number 25, so it must
        // now be 0.
        EXPECT_EQ(((25 + rows[y] - 1) % 3) * 3, right->getCodeword(y)->bucket);
    }
}

TEST(MicroPdf417ModuleSampler, CcaSizesFromMeasuredRows)
{
    Sampler sampler(nullptr);
    // Exact rows with matching start numbers, and one row short with the
    // smaller size's left start.
    EXPECT_EQ(2, sampler.CheckIsCCASymbol(6, 2, 1, 51));
    EXPECT_EQ(1, sampler.CheckIsCCASymbol(4, 3, 11, 23));
    // Each of these three refusals departs from the accepted call (6, 2, 1, 51) in one respect:
    // first the start numbers, then the column count, then the row count.
    EXPECT_EQ(-1, sampler.CheckIsCCASymbol(6, 2, 2, 2));
    EXPECT_EQ(-1, sampler.CheckIsCCASymbol(6, 1, 1, 51));
    EXPECT_EQ(-1, sampler.CheckIsCCASymbol(13, 2, 1, 51));
}

TEST(MicroPdf417ModuleSampler, DataColumnsFromTheWidthBetweenTheRowAddresses)
{
    // Codewords 51 pixels wide, row addresses 30: a box 214 pixels wide
    // leaves exactly three codewords between the outer row addresses.
    auto image = MakeRef<VTMatrix>(10, 400, CV_8UC1, 0, true);
    auto p = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    // Only the right edge of the box moves, by one pixel, which puts the two passes on either side
    // of the step from two columns to four. Eight rows exist for two and for three data columns,
    // so the row count does not settle the choice.
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        const float right = 214.0f + static_cast<float>(extra);
        auto box = MakeRef<BoundingBox>(image, p(0, 0), p(0, 7), p(right, 0), p(right, 7));
        Sampler sampler(nullptr);
        VTRef<DetectionResultRowIndicatorColumn> left = rapColumn({1, 2, 3, 4, 5, 6, 7, 8}, true);
        auto metadata = sampler.getBarcodeMetadata(left, rapColumn({1, 2, 3, 4, 5, 6, 7, 8}, false), box, 51, 51);
        ASSERT_TRUE(metadata);
        // Two data columns; three with the centre row address column make four.
        EXPECT_EQ(extra == 0 ? 2 : 4, metadata->getColumnCount());
        EXPECT_EQ(8, metadata->getRowCount());
    }
}

// Sizes zint makes for one column count, by data length.
std::map<int, std::string> dataForEverySize(int columns)
{
    std::map<int, std::string> found;
    const int want = Sampler::ALL_POSSIBLE_ROW_NUMBER[columns - 1][0];
    std::string data;
    // The data grows by one letter a turn, and the first text to reach a row count is kept, so
    // each size gets its shortest text. An empty grid is skipped. If 260 letters do not bring out
    // every size, the map comes back short and the caller's size check fails.
    for (int n = 1; n <= 260 && static_cast<int>(found.size()) < want; ++n) {
        data += static_cast<char>('a' + n % 26);
        pdf417test::Grid grid =
            pdf417test::trimMicro(pdf417test::zintDump("-b 84 --cols=" + std::to_string(columns), data));
        if (!grid.empty() && !found.count(static_cast<int>(grid.size())))
            found[static_cast<int>(grid.size())] = data;
    }
    return found;
}

// The row address number of ten modules of a dump row.
int rapNumber(const pdf417test::Grid& grid, int row, int from, const int* table)
{
    // The first module becomes the highest of the ten bits, as the tables are compared that way.
    // Numbers count from 1, so table entry 0 is number 1, and a pattern not in the table gives -1.
    int pattern = 0;
    for (int i = 0; i < 10; ++i)
        pattern = pattern << 1 | (grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(from + i)] ? 1 : 0);
    for (int i = 0; i < MicroPDF417Common::RAP_COUNT; ++i)
        if (table[i] == pattern)
            return i + 1;
    return -1;
}

TEST(MicroPdf417ModuleSamplerImages, EverySizeOfEveryColumnCount)
{
    for (int columns = 1; columns <= 4; ++columns) {
        std::map<int, std::string> sizes = dataForEverySize(columns);
        EXPECT_EQ(Sampler::ALL_POSSIBLE_ROW_NUMBER[columns - 1][0], static_cast<int>(sizes.size()));
        const int slots = columns > 2 ? columns + 1 : columns;
        for (const auto& size : sizes) {
            const int rows = size.first;
            SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
            const std::string options = "-b 84 --cols=" + std::to_string(columns);
            // The table's start numbers are those of the symbol's first row.
            pdf417test::Grid grid = pdf417test::trimMicro(pdf417test::zintDump(options, size.second));
            // The right row address starts 11 modules from the end: its own ten and the one-module
            // stop bar.
            const int width = static_cast<int>(grid[0].size());
            const int packed = Sampler::getRAPStartValue(slots, rows, false);
            EXPECT_EQ(packed >> 16, rapNumber(grid, 0, 0, MicroPDF417Common::LR_RAP_TABLE));
            EXPECT_EQ(packed & 0xFF, rapNumber(grid, 0, width - 11, MicroPDF417Common::LR_RAP_TABLE));
            if (columns > 2) {
                // The centre column follows the left row address and columns - 2 codewords of 17
                // modules. With three data columns it starts at module 27, with four at 44.
                EXPECT_EQ(packed >> 8 & 0xFF,
                          rapNumber(grid, 0, 10 + 17 * (columns - 2), MicroPDF417Common::CENTER_RAP_TABLE));
            }

            VTRef<VTMatrix> image = symbolImage(options, size.second, 3, "");
            ASSERT_TRUE(image);
            Read read = readMicroPdf417(image);
            ASSERT_FALSE(read.detections.empty());
            ASSERT_TRUE(read.result);
            EXPECT_EQ(size.second, read.result->getText());
            // The decoded column count includes the centre row address column, so it is compared
            // with slots, whereas findSymbolSize takes data columns.
            EXPECT_EQ(slots, read.decoded->getBarcodeColumnCount());
            EXPECT_EQ(rows, read.decoded->getBarcodeRowCount());
            const MicroPDF417Common::SymbolSize* expected = MicroPDF417Common::findSymbolSize(columns, rows);
            ASSERT_NE(nullptr, expected);
            EXPECT_EQ(expected->ecCodewords, read.decoded->getBarcodeECLevel());
            EXPECT_EQ(packed, read.decoded->getRapStartNumbers());
        }
    }
}

TEST(MicroPdf417ModuleSamplerImages, TurnedAndBlurred)
{
    // The fixed seed makes the noise the same on each run. One and four columns cover symbols
    // without and with a centre row address column.
    for (const char* convert : {"-rotate 180", "-blur 0x0.8", "-rotate 2", "-seed 23 -attenuate 0.3 +noise Gaussian"})
        for (int columns : {1, 4}) {
            SCOPED_TRACE(std::string(convert) + " " + std::to_string(columns));
            const std::string data = "MicroPDF417 turned 0123456789";
            VTRef<VTMatrix> image = symbolImage("-b 84 --cols=" + std::to_string(columns), data, 4, convert);
            ASSERT_TRUE(image);
            Read read = readMicroPdf417(image);
            ASSERT_TRUE(read.result);
            EXPECT_EQ(data, read.result->getText());
        }
}

// The line locator may cut a zone at a data column's edge and leave a row
// address column outside it (its half with the other one tells no size):
// the corners are still found on the symbol's own edges.
TEST(MicroPdf417ModuleSamplerImages, ZoneShortOfARowAddressColumn)
{
    constexpr int kPixels = 4;
    const std::string data = "MicroPDF417 cut zone 0123";
    for (int columns : {1, 2, 4})
        for (bool leftCut : {true, false}) {
            SCOPED_TRACE(std::to_string(columns) + (leftCut ? " left" : " right"));
            VTRef<VTMatrix> image = symbolImage("-b 84 --cols=" + std::to_string(columns), data, kPixels, "");
            ASSERT_TRUE(image);
            const cv::Rect ink = cv::boundingRect(image->GetMat());
            // The narrowest symbol, with one data column, is 10 + 17 + 10 + 1 = 38 modules wide. A
            // smaller ink box would mean the cuts below do not fall on column edges.
            ASSERT_GE(ink.width, 38 * kPixels);
            int left = ink.x, right = ink.x + ink.width - 1;
            // A row address column, and the stop bar beside the right one.
            if (leftCut)
                left += 10 * kPixels;
            else
                right -= 11 * kPixels;
            const int top = ink.y, bottom = ink.y + ink.height - 1;
            veltrosan::kjq::KJQ_CodeArea zone(image->cols(), image->rows());
            // The corners go clockwise from the top left and are pixels inside the zone, hence the
            // - 1 on right and bottom above.
            const veltrosan::VTPoint_<int> v[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            zone.SetVertices(v);
            Read read = readMicroPdf417(image, false, &zone);
            ASSERT_TRUE(read.result);
            EXPECT_EQ(data, read.result->getText());
        }
}

}  // namespace
