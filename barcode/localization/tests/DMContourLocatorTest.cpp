/*
 * Checks how Data Matrix candidates are judged and collected, first on hand-written records and
 * then on rendered symbols. The record tests fill a ContourInfo, send it through RejudgeDataMatrix
 * by way of Rejudge, and read back the score, the type flag and the output block. The page tests
 * take the longer path of a binary image, contour classification and GetAllDatamatrixContour, then
 * compare the blocks with the drawn symbols or with the candidate list. Where a block's vertices
 * are checked, the corner at which the two straight legs meet is expected in the last slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourTypeClassifierBase.h"
#include "localization/KJQDMContourLocator.h"
#include "testsupport/DmtxSymbols.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A candidate record with its quadrilateral and side states given: 1
// straight, -1 not.
ContourInfo Record(const std::vector<VTPoint_<int>>& corners, const std::vector<int>& straightness)
{
    // Both vectors need at least four entries, as the indexing below does not check bounds. Entry
    // i of straightness belongs to the side from corner i to corner i + 1, wrapping from 3 to 0.
    ContourInfo info;
    info.quadReady = true;
    for (int i = 0; i < 4; ++i) {
        info.quadVertices[i].x = corners[static_cast<std::size_t>(i)].x;
        info.quadVertices[i].y = corners[static_cast<std::size_t>(i)].y;
        info.sideStraightness[i] = straightness[static_cast<std::size_t>(i)];
    }
    // The flag starts out set, so finding it cleared after the call shows that the judge rejected
    // the record.
    info.typeFlags = CTF_DATAMATRIX;
    // An arbitrary count that must reappear unchanged as the block's contourPixelNum.
    info.pointCount = 400;
    return info;
}

// Legs of 100 pixels from the corner (100, 200) along x and at degrees
// from it; the fourth vertex completes the parallelogram.
std::vector<VTPoint_<int>> LCorner(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const VTPoint_<int> p(100, 200), along(200, 200);
    // Image y grows downward, so the sine is subtracted to turn the leg upward. At 45 degrees the
    // end is (171, 129), at 90 degrees (100, 100).
    const VTPoint_<int> up(100 + static_cast<int>(std::lround(100.0 * std::cos(a))),
                           200 - static_cast<int>(std::lround(100.0 * std::sin(a))));
    const VTPoint_<int> far(along.x + up.x - p.x, along.y + up.y - p.y);
    // Clockwise on the image: up, far, along, corner; sides 2 and 3 are the legs.
    return {up, far, along, p};
}

// What one judgement leaves behind. The score and the flag are kept apart because a record can
// score well above 0 and still lose its flag.
struct Judged {
    int score;
    bool kept;
    CodeConnBlock block;
};

// Takes the record by value, so the judge's change to typeFlags lands in this copy and is read
// from it afterwards.
Judged Rejudge(ContourInfo info)
{
    // The image is built from 0 and the point list is empty, so the record is the sole source of
    // geometry. The image is declared before the locator that takes its address and is therefore
    // destroyed after it.
    VTContourImg image(0);
    KJQDMContourLocator locator(&image);
    std::vector<VTPoint_<int>> points;
    Judged j{};
    j.score = locator.RejudgeDataMatrix(info, points, 0, j.block);
    j.kept = (info.typeFlags & CTF_DATAMATRIX) != 0;
    return j;
}

TEST(DMContourLocator, TheLCornerAngleScores)
{
    // The limit lies between 45 and 48 degrees: 79 is returned with the flag cleared, 81 with the
    // flag kept.
    struct Case {
        double degrees;
        int score;
        bool kept;
    } cases[] = {{45.0, 79, false}, {48.0, 81, true}, {90.0, 100, true}};
    for (const Case& c : cases) {
        const Judged j = Rejudge(Record(LCorner(c.degrees), {-1, -1, 1, 1}));
        EXPECT_EQ(j.score, c.score) << c.degrees;
        EXPECT_EQ(j.kept, c.kept) << c.degrees;
    }
    // The block starts after the corner, which comes last.
    const Judged right = Rejudge(Record(LCorner(90.0), {-1, -1, 1, 1}));
    // The record already has its corner at index 3, so the block must repeat the vertices in the
    // same order.
    const std::vector<VTPoint_<int>> corners = LCorner(90.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(right.block.vertices[i], corners[static_cast<std::size_t>(i)]);
    EXPECT_EQ(right.block.contourPixelNum, 400);
}

TEST(DMContourLocator, StraightSidesMustFormOneL)
{
    const std::vector<VTPoint_<int>> square = LCorner(90.0);
    // 100 x 100 with side 0 cut to 30: sides 0 and 2 differ by 70 %.
    const std::vector<VTPoint_<int>> cut = {{100, 100}, {130, 100}, {200, 200}, {100, 200}};
    struct Case {
        const char* name;
        std::vector<VTPoint_<int>> corners;
        // For example {1, -1, -1, 1} marks sides 3 and 0, which meet at vertex 0, so adjacency has
        // to wrap around.
        std::vector<int> straight;
        bool accepted;
    } cases[] = {
        {"one straight side", square, {-1, -1, 1, -1}, false},
        {"all four straight", square, {1, 1, 1, 1}, false},
        {"two opposite", square, {1, -1, 1, -1}, false},
        {"two adjacent", square, {1, 1, -1, -1}, true},
        {"adjacent across the start", square, {1, -1, -1, 1}, true},
        {"three of a square", square, {1, 1, 1, -1}, false},
        {"three, the short side straight", cut, {1, -1, 1, 1}, true},
        {"three, the short side ragged", cut, {-1, 1, 1, 1}, false},
        {"none", cut, {-1, -1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        const Judged j = Rejudge(Record(c.corners, c.straight));
        EXPECT_EQ(j.score > 0 && j.kept, c.accepted) << c.name;
        // The check above also passes for a score of 0 with the flag still set. This one insists
        // that a rejected record loses the flag.
        if (!c.accepted) {
            EXPECT_FALSE(j.kept) << c.name;
        }
    }
    // With side 0 dropped, the L is sides 2 and 3: the corner is vertex 3.
    const Judged three = Rejudge(Record(cut, {1, -1, 1, 1}));
    EXPECT_EQ(three.block.vertices[3], VTPoint_<int>(100, 200));
    // Straight legs that make up under 45 % of the perimeter are no L.
    const std::vector<VTPoint_<int>> kite = {{100, 100}, {140, 100}, {300, 300}, {100, 140}};
    // The straight sides 0 and 3 are 40 px each and the other two about 256 px, so the legs make
    // up 80 of roughly 592 px, near 14 %.
    EXPECT_EQ(Rejudge(Record(kite, {1, -1, -1, 1})).score, 0);
}

// dmtxwrite symbols on a 1280 x 960 page over an ImageMagick texture.
struct Page {
    cv::Mat binary;  // 255 dark
    std::vector<symboltools::TurnedSymbol> symbols;
    std::vector<cv::Point> offsets;
};

// Draws the shared fixture. A failed convert or an unreadable texture gives a Page with an empty
// binary, which the caller must test before use.
Page MakePage()
{
    Page page;
    const std::string dir = symboltools::makeTempDir(std::string(), "dmpage");
    const std::string texture = dir + "/texture.png";
    bool ok = false;
    // The fixed seed makes plasma repeat the same texture from run to run.
    symboltools::run("convert -size 1280x960 -seed 11 plasma:grey45-white -blur 0x2 -colorspace Gray " + texture, &ok);
    const cv::Mat grey = ok ? cv::imread(texture, cv::IMREAD_GRAYSCALE) : cv::Mat();
    // Removed before the result is tested, so the failure path leaves no directory behind either.
    symboltools::removeTempDir(dir);
    if (grey.empty())
        return page;
    // The inverted threshold turns grey 127 and below into 255, so the darker patches of the
    // texture become ink around the symbols.
    cv::threshold(grey, page.binary, 127, 255, cv::THRESH_BINARY_INV);
    const struct {
        const char* size;
        int module;
        double degrees;
        cv::Point at;
    } placed[] = {{"32x32", 5, 20.0, {60, 60}}, {"20x20", 6, -35.0, {700, 80}}, {"16x16", 4, 110.0, {420, 560}},
                  {"12x12", 5, 0.0, {950, 620}}};
    for (const auto& p : placed) {
        symboltools::TurnedSymbol symbol =
            symboltools::renderTurned(symboltools::dmtxGrid(p.size, "PAGE"), p.module, p.degrees);
        // The target rectangle has exactly the symbol's size, so copyTo writes into the page. With
        // another size or type it would allocate a new matrix and leave the page unchanged.
        symbol.image.copyTo(page.binary(cv::Rect(p.at, symbol.image.size())));
        page.symbols.push_back(symbol);
        page.offsets.push_back(p.at);
    }
    return page;
}

TEST(DMContourLocator, SymbolsOnATexturedPageComeBackWithTheirLCornerLast)
{
    const Page page = MakePage();
    ASSERT_FALSE(page.binary.empty());
    VTRef<VTContourImg> image(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(page.binary))));
    image->SetOptionBarcodeFormat(BF_DATAMATRIX);
    // Classification has to come after the format option and before the locator, which works on
    // the contour records of this image.
    image->ClassifyContours();
    KJQDMContourLocator locator(image.get());
    const std::vector<CodeConnBlock>* blocks = locator.GetAllDatamatrixContour();
    ASSERT_NE(blocks, nullptr);
    for (std::size_t i = 1; i < blocks->size(); ++i)
        EXPECT_GE((*blocks)[i - 1].contourPixelNum, (*blocks)[i].contourPixelNum);
    for (std::size_t s = 0; s < page.symbols.size(); ++s) {
        const auto& symbol = page.symbols[s];
        // lCorner is relative to the symbol's own image, so the paste offset is added to get page
        // coordinates.
        const VTPoint_<int> corner(symbol.lCorner.x + page.offsets[s].x, symbol.lCorner.y + page.offsets[s].y);
        // One and a half modules, so 7.5 px for the symbol with 5 px modules.
        const float tolerance = 1.5f * symbol.moduleSize;
        // The loop does not stop at the first hit, so each block ending near this corner has its
        // contour's flag checked.
        bool found = false;
        for (const CodeConnBlock& block : *blocks) {
            const VTPoint_<int>& last = block.vertices[3];
            if (std::hypot(last.x - corner.x, last.y - corner.y) <= tolerance) {
                found = true;
                EXPECT_TRUE(image->GetContourInfoSet()[static_cast<std::size_t>(block.contourIdx)].typeFlags &
                            CTF_DATAMATRIX);
            }
        }
        EXPECT_TRUE(found) << "symbol " << s << " with its L corner at " << corner.x << "," << corner.y;
    }
    // A second call appends what it finds again.
    const std::size_t first = blocks->size();
    EXPECT_EQ(locator.GetAllDatamatrixContour()->size(), 2 * first);
}

TEST(DMContourLocator, EqualContoursKeepTheCandidatesOrder)
{
    // Twenty copies of one symbol (more than a sort sorts by insertion):
    // equal point counts.
    const symboltools::TurnedSymbol symbol = symboltools::renderTurned(symboltools::dmtxGrid("14x14", "SAME"), 4, 0.0);
    constexpr int kCopies = 20;
    cv::Mat binary(4 * symbol.image.rows, 5 * symbol.image.cols, CV_8UC1, cv::Scalar(0));
    // Copies fill a grid of 5 columns and 4 rows: copy 7 goes to column 2, row 1.
    for (int i = 0; i < kCopies; ++i)
        symbol.image.copyTo(binary(cv::Rect((i % 5) * symbol.image.cols, (i / 5) * symbol.image.rows,
                                            symbol.image.cols, symbol.image.rows)));
    VTRef<VTContourImg> image(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
    image->SetOptionBarcodeFormat(BF_DATAMATRIX);
    image->ClassifyContours();
    // Copied before the locator runs, so the reference order cannot shift under the test.
    const std::vector<int> candidates = image->GetDatamatrixConnBlockIdxSet();
    KJQDMContourLocator locator(image.get());
    const std::vector<CodeConnBlock>& blocks = *locator.GetAllDatamatrixContour();
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kCopies));
    std::vector<int> order;
    for (const CodeConnBlock& block : blocks) {
        EXPECT_EQ(block.contourPixelNum, blocks.front().contourPixelNum);
        order.push_back(block.contourIdx);
    }
    // In the candidates' order (rejected candidates left out).
    std::vector<int> kept;
    // Filtering the candidates by membership keeps their own order, so the comparison below fails
    // if equal blocks were swapped.
    for (int c : candidates)
        if (std::find(order.begin(), order.end(), c) != order.end())
            kept.push_back(c);
    EXPECT_EQ(order, kept);
}

}  // namespace
