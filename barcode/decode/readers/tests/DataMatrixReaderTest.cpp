/*
 * Drives DataMatrixReader with scripted samplers instead of real images, so that the order of its
 * attempts can be checked as well as its result. Each test puts grids into the slots of a
 * DoubleSamplers (ortho, general, refined, split), reads through ReadDM and compares the text, the
 * details and the log of sampler steps. A slot left empty makes that attempt find nothing and
 * pushes the reader on to its next fallback. Logs add up within one DoubleSamplers, so a fresh one
 * is used for each read, or the log is cleared by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderDoubles.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/readers/DataMatrixReader.h"
#include "falvex/VTContourImg.h"
#include "ostrune/VTSourceImageObject.h"
#include "twod/datamatrix/DataMatrixDecodeInfo.h"
#include "testsupport/DMM1TestEncoder.h"

namespace readertest {
namespace {

using Log = std::vector<std::string>;

// What one read leaves behind, copied out because the reader itself ends with ReadDM. The sizes in
// tried stand in the order of the attempts and keep duplicates, so a grid sampled twice appears
// twice.
struct DMRead {
    VTRef<zxing::Result> result;
    Log log;
    std::vector<DataMatrixReader::SymbolSize> tried;
};

// Runs one decode with a new reader and collects its traces. The sampler double gets the same
// settings pointer as the reader, and a null area, settings or contour is passed on as it is. The
// side of the images matters only to tests about clamping, since the grids come from the doubles.
DMRead ReadDM(DoubleSamplers& samplers, const KJQ_CodeArea* area = nullptr, DecodeUnitSettings* settings = nullptr,
              VTContourImg* contour = nullptr, int imageSide = 400)
{
    samplers.dm.settings = settings;
    DataMatrixReader reader(nullptr, settings, area, contour, samplers);
    VTRef<VTMatrix> sampling;
    DMRead read;
    read.result = reader.decodeVTMatrix(AnyImage(imageSide), AnyImage(imageSide), sampling);
    read.log = samplers.dm.log;
    read.tried = reader.getTriedSizes();
    return read;
}

// zint's DataMatrix of the size index (1-based --vers), text short enough for 10 x 10.
VTRef<zxing::BitMatrix> ZintSize(int vers, int columns)
{
    // Six digits pack into three codewords, which is just what a 10 x 10 symbol holds, so the same
    // text fits each size index.
    return ZintDataMatrix("123456", "--vers=" + std::to_string(vers), columns);
}

// A grid with a third of its modules flipped: beyond any correction.
VTRef<zxing::BitMatrix> Spoilt(const VTRef<zxing::BitMatrix>& grid)
{
    // The flips go into a copy, because callers go on using the intact grid as the readable
    // counterpart.
    VTRef<zxing::BitMatrix> s = Copy(grid);
    // The outermost ring is left alone, so the symbol's outer border stays intact while its inside
    // is ruined. Row 1 flips x = 1, 4, 7 and row 2 flips x = 2, 5, 8, which spreads the damage
    // over the whole symbol.
    for (int y = 1; y < static_cast<int>(s->getHeight()) - 1; ++y)
        for (int x = 1; x < static_cast<int>(s->getWidth()) - 1; ++x)
            if ((x + 2 * y) % 3 == 0)
                s->flip(x, y);
    return s;
}

// An ECC 000-140 symbol of n x n modules at level 0 holding digits.
struct Ecc000Symbol {
    VTRef<zxing::BitMatrix> bits;
    std::string text;
};

// Builds the symbol from the longest run of digits, at most 12, that the size can carry. The side
// given includes the border, so 9 means a data area of 7 x 7.
Ecc000Symbol Ecc000(int size)
{
    using namespace dmm1test;
    const int n = size - 2;
    Ecc000Symbol s;
    // Counting down makes the first length that fits the longest one.
    for (int length = 12; length >= 1; --length)
        if (30 + dataBits(1, length) <= capacity(n, ECC_000)) {
            s.text = std::string("90817263544536271809").substr(0, static_cast<std::size_t>(length));
            break;
        }
    // If not even one digit fits, bits stays null, which a caller has to check before using the
    // grid.
    if (!s.text.empty())
        s.bits = symbol(n, stream(ECC_000, unprotected(1, s.text)));
    return s;
}

// Walks through all 30 table rows with the grid offered to the axis-aligned sampler alone, so a
// size that this step cannot decode has no later step to rescue it.
TEST(DataMatrixReaderTest, ZintGridsOfEverySizeDecodeInTheAxisAlignedStep)
{
    struct Size {
        int vers;
        int rows;
        int columns;
        int regions;
        // Region sizes leave out the one-module border around each region: 32 x 32 has 2 x 2
        // regions of 14, as 2 * (14 + 2) = 32, and 8 x 32 has two regions of 6 x 14 side by side.
        int regionRows;
        int regionColumns;
        int conf;  // at sampler confidence 90
    };
    const Size kSizes[] = {
        {1, 10, 10, 1, 8, 8, 99},         {2, 12, 12, 1, 10, 10, 98},       {3, 14, 14, 1, 12, 12, 98},
        {4, 16, 16, 1, 14, 14, 96},       {5, 18, 18, 1, 16, 16, 96},       {6, 20, 20, 1, 18, 18, 96},
        {7, 22, 22, 1, 20, 20, 96},       {8, 24, 24, 1, 22, 22, 95},       {9, 26, 26, 1, 24, 24, 95},
        {10, 32, 32, 4, 14, 14, 94},      {11, 36, 36, 4, 16, 16, 93},      {12, 40, 40, 4, 18, 18, 92},
        {13, 44, 44, 4, 20, 20, 92},      {14, 48, 48, 4, 22, 22, 91},      {15, 52, 52, 4, 24, 24, 90},
        {16, 64, 64, 16, 14, 14, 88},     {17, 72, 72, 16, 16, 16, 87},     {18, 80, 80, 16, 18, 18, 85},
        {19, 88, 88, 16, 20, 20, 85},     {20, 96, 96, 16, 22, 22, 83},     {21, 104, 104, 16, 24, 24, 82},
        {22, 120, 120, 36, 18, 18, 80},   {23, 132, 132, 36, 20, 20, 78},   {24, 144, 144, 36, 22, 22, 78},
        {25, 8, 18, 1, 6, 16, 98},        {26, 8, 32, 2, 6, 14, 96},        {27, 12, 26, 1, 10, 24, 96},
        {28, 12, 36, 2, 10, 16, 95},      {29, 16, 36, 2, 14, 16, 95},      {30, 16, 48, 2, 14, 22, 94},
    };
    for (const Size& s : kSizes) {
        const std::string where = std::to_string(s.rows) + "x" + std::to_string(s.columns);
        DoubleSamplers samplers;
        // The values after the grid are module size, sampler confidence, left and top; they come
        // back below as module size 2, as part of the confidence score and as the corner at 10.
        samplers.dm.ortho = GridSpec{ZintSize(s.vers, s.columns), 2.0f, 90, 10.0f, 10.0f};
        ASSERT_TRUE(samplers.dm.ortho.bits) << where;
        // Confirms that zint's size index really gave the size of this table row; otherwise the
        // later expectations would be measured against another symbol.
        ASSERT_EQ(static_cast<int>(samplers.dm.ortho.bits->getHeight()), s.rows) << where;
        KJQ_CodeArea area(1000, 1000);
        // The grid itself is upright, so the 270 expected in the result can only have come from
        // the zone.
        area.angle = 270;
        DMRead read = ReadDM(samplers, &area);
        ASSERT_TRUE(read.result) << where;
        const zxing::Result& r = *read.result;
        EXPECT_EQ(r.getText(), "123456") << where;
        EXPECT_EQ(r.getBarcodeFormat(), BF_DATAMATRIX) << where;
        // Level 5 is how the reader reports ECC 200; the ECC 000-140 symbols further down report
        // 0.
        EXPECT_EQ(r.getEcLevel(), 5) << where;
        EXPECT_EQ(r.getAngle(), 270) << where;
        EXPECT_EQ(r.getModuleSize(), 2) << where;
        const CDataMatrixDetails& d = r.getDataMatrixDetails();
        EXPECT_EQ(d.rows, s.rows) << where;
        EXPECT_EQ(d.columns, s.columns) << where;
        EXPECT_EQ(d.dataRegionNumber, s.regions) << where;
        EXPECT_EQ(d.dataRegionRows, s.regionRows) << where;
        EXPECT_EQ(d.dataRegionColumns, s.regionColumns) << where;
        EXPECT_EQ(r.getConfScore(), s.conf) << where;
        // The axis-aligned step keeps the sampler's corners.
        EXPECT_FLOAT_EQ(r.getResultPoints()[0]->getX(), 10.0f) << where;
        EXPECT_TRUE(r.getSamplingResult()) << where;
        // "locate 0x0" means that no size was known beforehand. The log ending at the first
        // "sample" shows that neither the general sampler nor the refinement was called.
        EXPECT_EQ(read.log, (Log{"ortho ecc200", "locate 0x0", "sample"})) << where;
    }
}

// Checks the corners reported after general sampling: each moves outwards by half a module in
// whole pixels, at least 1, and is then held inside the image. For module 6 at left 10 the right
// edge is 10 + 12 * 6 = 82; moving by 3 gives 7 and 85, and in an image 80 wide the 85 becomes 79.
TEST(DataMatrixReaderTest, GeneralSamplerMovesTheCornersOutByHalfAModule)
{
    struct Case {
        float moduleSize;
        float left;
        float top;
        int side;  // of the binary image
        float x0, y0, x2, y2;  // expected top-left and bottom-right
    };
    // 12 x 12 grid: right = left + 12 * module.
    const Case kCases[] = {
        {1.5f, 10.0f, 10.0f, 400, 9.0f, 9.0f, 29.0f, 29.0f},  // m = 1
        {6.0f, 10.0f, 10.0f, 400, 7.0f, 7.0f, 85.0f, 85.0f},  // m = 3
        {6.0f, 1.0f, 2.0f, 400, 0.0f, 0.0f, 76.0f, 77.0f},    // clamped at 0
        {6.0f, 10.0f, 10.0f, 80, 7.0f, 7.0f, 79.0f, 79.0f},   // clamped at width - 1
        {1.0f, 10.0f, 10.0f, 400, 9.0f, 9.0f, 23.0f, 23.0f},  // at least 1
    };
    for (const Case& c : kCases) {
        DoubleSamplers samplers;
        // Only the general slot is filled, so the axis-aligned attempt fails first and the corners
        // checked below belong to the general step.
        samplers.dm.general = GridSpec{ZintSize(2, 0), c.moduleSize, 80, c.left, c.top};
        DMRead read = ReadDM(samplers, nullptr, nullptr, nullptr, c.side);
        ASSERT_TRUE(read.result) << c.moduleSize;
        // The points run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
        // bottom left.
        const auto& p = read.result->getResultPoints();
        EXPECT_FLOAT_EQ(p[0]->getX(), c.x0) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[0]->getY(), c.y0) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[1]->getX(), c.x2) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[1]->getY(), c.y0) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[2]->getX(), c.x2) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[2]->getY(), c.y2) << c.moduleSize;
        EXPECT_FLOAT_EQ(p[3]->getY(), c.y2) << c.moduleSize;
        // The axis-aligned sampler found nothing: the general one starts without a hint.
        EXPECT_EQ(read.log, (Log{"ortho ecc200", "locate 0x0", "general ecc200", "locate 0x0", "sample"}));
    }
}

// When grids were sampled but none decoded, the result is not null: it holds only the format and
// the size tried last. The two samplers get different sizes, 18 and 20, so that the reported 20 x
// 20 can be told from the first attempt.
TEST(DataMatrixReaderTest, UndecodableGridGivesTheLastTriedSizeOnly)
{
    DoubleSamplers samplers;
    samplers.dm.ortho = GridSpec{Spoilt(ZintSize(5, 0))};    // 18 x 18
    samplers.dm.general = GridSpec{Spoilt(ZintSize(6, 0))};  // 20 x 20
    // The refinement gets the same ruined grid, so it yields a third attempt to record but no
    // text.
    samplers.dm.refined = samplers.dm.general.bits;
    KJQ_BarcodeFormatSpecification specification;
    // Whole barcode alone keeps the region-by-region sampling out of the chain, so the log ends
    // with the refinement.
    specification.SetPartitionModes({PM_WHOLE_BARCODE});
    DecodeUnitSettings settings;
    settings.formatSpecification = &specification;
    DMRead read = ReadDM(samplers, nullptr, &settings);
    ASSERT_TRUE(read.result);
    EXPECT_TRUE(read.result->GetIsOnlyDecodeInfo());
    EXPECT_EQ(read.result->getConfScore(), 0);
    EXPECT_TRUE(read.result->getText().empty());
    EXPECT_EQ(read.result->getBarcodeFormat(), BF_DATAMATRIX);
    VTRef<zxing::DataMatrixDecodeInfo> info = read.result->GetDataMatrixInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->columns, 20);
    EXPECT_EQ(info->rows, 20);
    // One entry for each sampled grid: axis-aligned, general, then refined. The repeated 20 x 20
    // is kept.
    EXPECT_EQ(read.tried, (std::vector<DataMatrixReader::SymbolSize>{{18, 18}, {20, 20}, {20, 20}}));
    // Because the first step sampled an 18 x 18 grid, the general sampler is started from it and
    // locates with 18x18 as the hint, unlike the 0x0 seen when the first step finds nothing.
    EXPECT_EQ(read.log, (Log{"ortho ecc200", "locate 0x0", "sample", "general ecc200", "start 4", "locate 18x18",
                             "sample", "refine", "sampleEx"}));

    // Nothing sampled at all: null, not information.
    DoubleSamplers empty;
    // With all slots empty there is no size to report, so callers must be ready for a null result
    // as well as for one without text.
    EXPECT_FALSE(ReadDM(empty, nullptr, &settings).result);
}

// Follows the three ways on from a general grid that samples but does not decode: the refined
// borders read it, a replaced dimension earns one more sampling, or the step gives up. The good
// and the bad grid have the same size, so only the content decides.
TEST(DataMatrixReaderTest, RefinementFallbacks)
{
    VTRef<zxing::BitMatrix> good = ZintSize(3, 0);
    VTRef<zxing::BitMatrix> bad = Spoilt(good);
    KJQ_BarcodeFormatSpecification specification;
    specification.SetPartitionModes({PM_WHOLE_BARCODE});
    DecodeUnitSettings settings;
    settings.formatSpecification = &specification;

    // The refined borders read the grid right.
    DoubleSamplers refined;
    refined.dm.general = GridSpec{bad};
    refined.dm.refined = good;
    DMRead a = ReadDM(refined, nullptr, &settings);
    ASSERT_TRUE(a.result);
    EXPECT_EQ(a.result->getText(), "123456");
    EXPECT_EQ(a.log.back(), "sampleEx");

    // The refinement replaced the dimension and its dotted-border reading
    // failed: the grid is sampled once more through the transform.
    DoubleSamplers reestimated;
    // The refined slot stays empty here, so "sampleEx" yields no grid and only the extra "sample"
    // can deliver the good one.
    reestimated.dm.general = GridSpec{bad};
    reestimated.dm.reestimate = true;
    reestimated.dm.reestimated = good;
    DMRead b = ReadDM(reestimated, nullptr, &settings);
    ASSERT_TRUE(b.result);
    EXPECT_EQ(b.result->getText(), "123456");
    EXPECT_EQ(b.log, (Log{"ortho ecc200", "locate 0x0", "general ecc200", "locate 0x0", "sample", "refine",
                          "sampleEx", "sample"}));
    // Two and not three: the failed "sampleEx" gave no grid, so it leaves no entry.
    EXPECT_EQ(b.tried.size(), 2u);

    // Without a replaced dimension a failed refinement ends the step.
    DoubleSamplers kept;
    kept.dm.general = GridSpec{bad};
    // A readable grid is put in place but reestimate stays off, so reaching it would show up as
    // decoded text. The result has to be the size information from the ruined general grid.
    kept.dm.reestimated = good;
    DMRead c = ReadDM(kept, nullptr, &settings);
    ASSERT_TRUE(c.result);
    EXPECT_TRUE(c.result->GetIsOnlyDecodeInfo());
    EXPECT_EQ(c.log.back(), "sampleEx");
}

// Runs the same multi-region grids under three mode lists to pin down when the regions are sampled
// one by one: at once, as a last resort, or not at all.
TEST(DataMatrixReaderTest, PartitionModesChooseWhenRegionsAreSampledApart)
{
    for (int vers : {10, 16}) {  // 32 x 32 and 64 x 64: several data regions
        VTRef<zxing::BitMatrix> grid = ZintSize(vers, 0);
        const std::string where = std::to_string(grid->getWidth());
        KJQ_BarcodeFormatSpecification specification;
        DecodeUnitSettings settings;
        // The settings hold a pointer, so each later SetPartitionModes call takes effect on the
        // next read without assigning it again.
        settings.formatSpecification = &specification;

        // Exactly alignment partition: straight to the regions.
        specification.SetPartitionModes({PM_ALIGNMENT_PARTITION});
        DoubleSamplers only;
        // Only the split slot holds a grid, so the text must have come from the regions. The log
        // also shows that the axis-aligned step is skipped altogether in this mode.
        only.dm.split = GridSpec{grid};
        DMRead a = ReadDM(only, nullptr, &settings);
        ASSERT_TRUE(a.result) << where;
        EXPECT_EQ(a.result->getText(), "123456") << where;
        EXPECT_EQ(a.log, (Log{"general ecc200", "split", "sampleSplit"})) << where;

        // Both: the regions are the last fallback of the general sampling.
        specification.SetPartitionModes({PM_WHOLE_BARCODE, PM_ALIGNMENT_PARTITION});
        DoubleSamplers last;
        // The ruined general grid leads the reader through the refinement first; only after that
        // fails does "split" appear in the log.
        last.dm.general = GridSpec{Spoilt(grid)};
        last.dm.split = GridSpec{grid};
        DMRead b = ReadDM(last, nullptr, &settings);
        ASSERT_TRUE(b.result) << where;
        EXPECT_EQ(b.result->getText(), "123456") << where;
        EXPECT_EQ(b.log, (Log{"ortho ecc200", "locate 0x0", "general ecc200", "locate 0x0", "sample", "refine",
                              "sampleEx", "split", "sampleSplit"}))
            << where;

        // Whole barcode only: never.
        specification.SetPartitionModes({PM_WHOLE_BARCODE});
        DoubleSamplers never;
        never.dm.general = GridSpec{Spoilt(grid)};
        // The readable regions are on offer, so a reader that tried them would return text instead
        // of mere size information.
        never.dm.split = GridSpec{grid};
        DMRead c = ReadDM(never, nullptr, &settings);
        ASSERT_TRUE(c.result) << where;
        EXPECT_TRUE(c.result->GetIsOnlyDecodeInfo()) << where;
        for (const std::string& step : c.log)
            EXPECT_NE(step, "split") << where;
    }
}

// Covers the odd sides from 9 to 49. With both zone flags set the first pass is already the ECC
// 000-140 one, so the log must open with "ortho ecc000" and hold no ECC 200 step.
TEST(DataMatrixReaderTest, Ecc000SymbolsOfEverySizeDecodeInTheFirstPassOfACandidate)
{
    for (int size = 9; size <= 49; size += 2) {
        const std::string where = std::to_string(size) + "x" + std::to_string(size);
        Ecc000Symbol symbol = Ecc000(size);
        ASSERT_TRUE(symbol.bits) << where;
        DoubleSamplers samplers;
        samplers.dm.ortho = GridSpec{symbol.bits, 3.0f, 90};
        KJQ_CodeArea area(1000, 1000);
        area.dataMatrixEcc000To140Enabled = true;
        area.detailFlag2 = true;  // the ECC 000-140 candidate mark
        DMRead read = ReadDM(samplers, &area);
        ASSERT_TRUE(read.result) << where;
        EXPECT_EQ(read.result->getText(), symbol.text) << where;
        EXPECT_EQ(read.result->getEcLevel(), 0) << where;
        // The base shrinks as the symbol grows. Side 9 gives 20 - 2 / 45 * 20 = 19.1, cut to 19,
        // then 0.6 * 19 + 0.5 = 11.9, cut to 11, plus 36 makes 47; side 49 has base 1 and ends at
        // 37.
        const int base = static_cast<int>(20.0f - static_cast<float>(size - 7) / 45.0f * 20.0f);
        const int conf = static_cast<int>(0.6f * static_cast<float>(base) + 0.5f) + 36;  // 0.4 x 90
        EXPECT_EQ(read.result->getConfScore(), conf) << where;
        if (size == 9) {
            // A fixed number, so that one size is checked independently of the formula repeated
            // above.
            EXPECT_EQ(read.result->getConfScore(), 47) << "base 19";
        }
        const CDataMatrixDetails& d = read.result->getDataMatrixDetails();
        EXPECT_EQ(d.dataRegionNumber, 1) << where;
        // Here the region counts one module less than the side, 8 for 9 x 9, while the ECC 200
        // table counts two less.
        EXPECT_EQ(d.dataRegionRows, size - 1) << where;
        EXPECT_EQ(d.dataRegionColumns, size - 1) << where;
        EXPECT_EQ(read.log, (Log{"ortho ecc000", "locate 0x0", "sample"})) << where;
    }
}

// The enabling flag decides whether a second kind of pass runs at all; the candidate mark only
// matters once that flag is set.
TEST(DataMatrixReaderTest, Ecc000PassesFollowTheZoneFlags)
{
    Ecc000Symbol ecc000 = Ecc000(9);
    VTRef<zxing::BitMatrix> ecc200 = ZintSize(1, 0);
    KJQ_BarcodeFormatSpecification specification;
    specification.SetPartitionModes({PM_WHOLE_BARCODE});
    DecodeUnitSettings settings;
    settings.formatSpecification = &specification;
    // Each pass opens with one axis-aligned step, so keeping the entries that start with "ortho"
    // gives the list of passes in order.
    auto passes = [](const Log& log) {
        Log p;
        for (const std::string& step : log)
            if (step.rfind("ortho", 0) == 0)
                p.push_back(step);
        return p;
    };

    // Enabled, not a candidate: ECC 200 first, which decodes an ECC 200 grid.
    KJQ_CodeArea enabled(1000, 1000);
    enabled.dataMatrixEcc000To140Enabled = true;
    DoubleSamplers first;
    first.dm.ortho = GridSpec{ecc200};
    DMRead a = ReadDM(first, &enabled, &settings);
    ASSERT_TRUE(a.result);
    EXPECT_EQ(a.result->getEcLevel(), 5);
    EXPECT_EQ(passes(a.log), (Log{"ortho ecc200"}));

    // ... and an ECC 000-140 grid in its second pass.
    DoubleSamplers second;
    // The ECC 200 pass samples this grid too but cannot decode it, which is what sends the reader
    // into the second pass.
    second.dm.ortho = GridSpec{ecc000.bits};
    DMRead b = ReadDM(second, &enabled, &settings);
    ASSERT_TRUE(b.result);
    EXPECT_EQ(b.result->getText(), ecc000.text);
    EXPECT_EQ(passes(b.log), (Log{"ortho ecc200", "ortho ecc000"}));

    // Not enabled: one ECC 200 pass, whatever the candidate mark says.
    KJQ_CodeArea marked(1000, 1000);
    marked.detailFlag2 = true;
    DoubleSamplers one;
    one.dm.ortho = GridSpec{ecc000.bits};
    DMRead c = ReadDM(one, &marked, &settings);
    ASSERT_TRUE(c.result);
    EXPECT_TRUE(c.result->GetIsOnlyDecodeInfo());
    EXPECT_EQ(passes(c.log), (Log{"ortho ecc200"}));
    // Looks through the whole log, because passes() would miss an ECC 000-140 step logged by
    // another sampler.
    for (const std::string& step : c.log)
        EXPECT_EQ(step.find("ecc000"), std::string::npos) << step;
}

// The grid is readable, yet with no time left each pass stops after its first sampling and before
// any text is returned. The second pass still starts, so the log holds the same three steps twice.
TEST(DataMatrixReaderTest, SpentTimeBudgetEndsEachPass)
{
    auto source = MakeRef<VTSourceImageObject>(nullptr, 0u, 0u, -1);  // spent from the start
    auto contour = MakeRef<VTContourImg>(0);
    // The contour is given a raw pointer, so source is held in this scope until the read is over.
    contour->ResetSourceImageObject(source.get());
    KJQ_CodeArea area(1000, 1000);
    area.dataMatrixEcc000To140Enabled = true;
    DoubleSamplers samplers;
    samplers.dm.ortho = GridSpec{ZintSize(1, 0)};
    // A grid is ready for the general sampler as well, so its absence from the log is due to the
    // budget and not to an empty slot.
    samplers.dm.general = samplers.dm.ortho;
    DMRead read = ReadDM(samplers, &area, nullptr, contour.get());
    // Running out of time gives null even though a grid was sampled, unlike an undecodable grid,
    // which still yields its size; the reason is left in the contour's error code.
    EXPECT_FALSE(read.result);
    EXPECT_EQ(contour->GetErrorCode(), -10026);
    EXPECT_EQ(read.log, (Log{"ortho ecc200", "locate 0x0", "sample", "ortho ecc000", "locate 0x0", "sample"}));
}

// The same 12 x 12 grid decodes in the corner test above, so the null result here is due to the
// stop. The log breaks off after "locate", with no "sample" following, and no size information is
// returned either.
TEST(DataMatrixReaderTest, StopRequestEndsTheGeneralSampling)
{
    DecodeUnitSettings settings;
    DoubleSamplers samplers;
    samplers.dm.general = GridSpec{ZintSize(2, 0)};
    samplers.dm.stopAt = "general";
    DMRead read = ReadDM(samplers, nullptr, &settings);
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.log, (Log{"ortho ecc200", "locate 0x0", "general ecc200", "locate 0x0"}));
}

// Uses one reader for two calls, where ReadDM would build a new one each time, and expects
// identical traces from both.
TEST(DataMatrixReaderTest, NothingCarriesOverToTheNextCall)
{
    KJQ_CodeArea area(1000, 1000);
    area.dataMatrixEcc000To140Enabled = true;
    area.detailFlag2 = true;
    DoubleSamplers samplers;
    samplers.dm.ortho = GridSpec{Spoilt(Ecc000(11).bits)};
    DataMatrixReader reader(nullptr, nullptr, &area, nullptr, samplers);
    for (int call = 0; call < 2; ++call) {
        // The log belongs to the double and would go on growing, so it is cleared here; the tried
        // sizes belong to the reader and are left for it to reset.
        samplers.dm.log.clear();
        VTRef<VTMatrix> sampling;
        VTRef<zxing::Result> r = reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
        ASSERT_TRUE(r) << call;
        EXPECT_TRUE(r->GetIsOnlyDecodeInfo()) << call;
        ASSERT_FALSE(samplers.dm.log.empty());
        // The second call must again begin with ECC 000-140, so a pass order changed during the
        // first call would show here.
        EXPECT_EQ(samplers.dm.log.front(), "ortho ecc000") << call;
        // Two entries for each call; four in the second round would mean that the first call's
        // list was still there.
        EXPECT_EQ(reader.getTriedSizes(), (std::vector<DataMatrixReader::SymbolSize>{{11, 11}, {11, 11}})) << call;
    }
}

}  // namespace
}  // namespace readertest
