// Linear symbols on made pages, some turned, blurred or small, read through
// localization and deblur paths: every result's corners are the four
// corners of its symbol's bars. Band reads once gave the few rows they read,
// or both ends of a line on one short edge; scan-line reads the upright box
// of the strip the lines crossed.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct DrawnSymbol {
    int zintType;
    const char* data;
    const char* text;
    const char* scale;  // zint's, 1 giving 2-pixel modules
    int turn;           // degrees clockwise
    const char* blur;   // ImageMagick's sigma, "0" for none
};

// A symbol where it lies on the page.
struct PlacedSymbol {
    std::string text;
    std::vector<cv::Point2f> corners;  // of the bars
};

struct ReadPath {
    const char* name;
    const char* task;
};

const ReadPath kBandPaths[] = {
    {"default", R"({"Name": "t"})"},
    {"connected blocks", R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"}]})"},
    {"lines", R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_LINES"}]})"},
    {"deep analysis", R"({"Name": "t", "DeblurModes": [{"Mode": "DM_DEEP_ANALYSIS"}]})"},
};

// The corners of part of a picture of bars (in its pixels) once ImageMagick
// bordered and turned it into tile: it turns about the middle of the grown
// canvas.
std::vector<cv::Point2f> TurnedCorners(const cv::Size& bars, const cv::Size& tile, int turn, const cv::Rect2f& part)
{
    const double a = turn * CV_PI / 180.0;
    const float cx = tile.width / 2.0f, cy = tile.height / 2.0f;
    const float mx = bars.width / 2.0f, my = bars.height / 2.0f;
    std::vector<cv::Point2f> corners;
    for (const cv::Point2f& c : {part.tl(), cv::Point2f(part.x + part.width, part.y), part.br(),
                                 cv::Point2f(part.x, part.y + part.height)})
        corners.emplace_back(cx + static_cast<float>((c.x - mx) * std::cos(a) - (c.y - my) * std::sin(a)),
                             cy + static_cast<float>((c.x - mx) * std::sin(a) + (c.y - my) * std::cos(a)));
    return corners;
}

class LinearCorners : public MadePageTaskRun {
protected:
    // The symbols drawn by zint without text, each in a white border of 30
    // pixels turned and blurred by ImageMagick, set in rows on a white page.
    cv::Mat MakePage(const std::vector<DrawnSymbol>& symbols, std::vector<PlacedSymbol>& placed)
    {
        constexpr int kPageWidth = 1000, kGap = 10, kBorder = 30;
        std::vector<cv::Mat> tiles;
        placed.clear();
        for (const DrawnSymbol& s : symbols) {
            const std::string name = "s" + std::to_string(tiles.size());
            const cv::Mat bars = loctest::MadePicture(
                m_dir, name + "bars",
                "zint -b " + std::to_string(s.zintType) + " --scale=" + s.scale + " --notext -d " +
                    symboltools::shellQuote(s.data) +
                    " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white -border 1 -trim"
                    " +repage -depth 8 -type Grayscale");
            const cv::Mat tile = loctest::MadePicture(
                m_dir, name,
                "convert " + symboltools::shellQuote(m_dir + "/" + name + "bars.png") + " -bordercolor white -border " +
                    std::to_string(kBorder) + " -background white -rotate " + std::to_string(s.turn) + " -blur 0x" +
                    s.blur + " +repage -depth 8 -type Grayscale");
            if (bars.empty() || tile.empty())
                return cv::Mat();
            PlacedSymbol p{s.text, TurnedCorners(bars.size(), tile.size(), s.turn,
                                                 cv::Rect2f(0.0f, 0.0f, static_cast<float>(bars.cols),
                                                            static_cast<float>(bars.rows)))};
            placed.push_back(p);
            tiles.push_back(tile);
        }
        // Rows of tiles, as many as fit across the page.
        std::vector<cv::Point> at;
        int x = kGap, y = kGap, rowHeight = 0;
        for (const cv::Mat& tile : tiles) {
            if (x + tile.cols > kPageWidth - kGap && x > kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            at.emplace_back(x, y);
            x += tile.cols + kGap;
            rowHeight = std::max(rowHeight, tile.rows);
        }
        cv::Mat page(y + rowHeight + kGap, kPageWidth, CV_8UC1, cv::Scalar(255));
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            tiles[k].copyTo(page(cv::Rect(at[k], tiles[k].size())));
            for (cv::Point2f& c : placed[k].corners)
                c += cv::Point2f(static_cast<float>(at[k].x), static_cast<float>(at[k].y));
        }
        return page;
    }

    // Every barcode read carries the text of a drawn symbol, and its corners
    // are a quadrilateral about the symbol's size around the symbol's
    // centre, its long sides along the bars' rows; returns the reads.
    int ExpectCornersOnTheirSymbols(const std::vector<PlacedSymbol>& placed)
    {
        int reads = 0;
        for (int k = 0; k < output->GetResultCount(); ++k) {
            const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
            const auto* barcode = region && region->GetRegionType() == ROET_DECODED_BARCODE
                                      ? dynamic_cast<DecodeBarcodeObject*>(region.get())
                                      : nullptr;
            if (!barcode)
                continue;
            ++reads;
            const std::string text = barcode->GetTextStr();
            SCOPED_TRACE(text);
            const auto symbol = std::find_if(placed.begin(), placed.end(),
                                             [&](const PlacedSymbol& p) { return p.text == text; });
            if (symbol == placed.end()) {
                ADD_FAILURE() << "a text no symbol on the page holds";
                continue;
            }
            const VT_Quad& quad = barcode->GetRegionQuad();
            std::vector<cv::Point2f> corners;
            for (int v = 0; v < 4; ++v)
                corners.emplace_back(static_cast<float>(quad.GetVertex(v).x), static_cast<float>(quad.GetVertex(v).y));
            ExpectAbout(symbol->corners, corners);
        }
        return reads;
    }

    static double Side(const std::vector<cv::Point2f>& q, int from)
    {
        const cv::Point2f d = q[static_cast<std::size_t>((from + 1) % 4)] - q[static_cast<std::size_t>(from)];
        return std::hypot(d.x, d.y);
    }

    static void ExpectAbout(const std::vector<cv::Point2f>& drawn, const std::vector<cv::Point2f>& read)
    {
        std::string corners;
        for (const cv::Point2f& c : read)
            corners += " (" + std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y)) + ")";
        SCOPED_TRACE("corners" + corners);
        const double drawnArea = cv::contourArea(drawn);
        const double area = cv::contourArea(read);
        EXPECT_GT(area, 0.6 * drawnArea);
        EXPECT_LT(area, 1.5 * drawnArea);
        cv::Point2f centre(0, 0);
        for (const cv::Point2f& c : drawn)
            centre += 0.25f * c;
        EXPECT_GT(cv::pointPolygonTest(read, centre, false), 0.0);
        // Width and height, whichever pair of sides runs along the rows.
        const double width = (Side(drawn, 0) + Side(drawn, 2)) / 2.0;
        const double height = (Side(drawn, 1) + Side(drawn, 3)) / 2.0;
        const double along = (Side(read, 0) + Side(read, 2)) / 2.0;
        const double across = (Side(read, 1) + Side(read, 3)) / 2.0;
        const bool turned = std::fabs(along - height) + std::fabs(across - width) <
                            std::fabs(along - width) + std::fabs(across - height);
        EXPECT_NEAR(turned ? across : along, width, 0.25 * width);
        EXPECT_NEAR(turned ? along : across, height, 0.3 * height);
    }
};

// Several formats on one page, turned 5 to 30 degrees, some blurred, some
// small; each path reads some of them.
TEST_F(LinearCorners, EachReadLiesOnItsSymbolInEveryZonePath)
{
    const std::vector<DrawnSymbol> symbols = {
        {13, "590123412345", "5901234123457", "0.75", 30, "0"},
        {34, "01234567890", "012345678905", "1", 30, "0.6"},
        {37, "0123456", "01234565", "1.5", 20, "0"},
        {13, "9638507", "96385074", "1", -12, "0"},
        {20, "KIT-CORNER-77", "KIT-CORNER-77", "1", 8, "0.6"},
        {8, "CORNER39", "CORNER39", "1", -15, "0"},
        {3, "12345678901231", "12345678901231", "1", 15, "0"},
        {18, "A123456B", "123456", "1.5", -5, "0.6"},
        {29, "0950110153001", "09501101530010", "1", 5, "0"},
    };
    std::vector<PlacedSymbol> placed;
    const cv::Mat page = MakePage(symbols, placed);
    ASSERT_FALSE(page.empty()) << "a symbol generator failed";
    for (const ReadPath& path : kBandPaths) {
        SCOPED_TRACE(path.name);
        ReadGreyPage(page, path.task);
        EXPECT_GE(ExpectCornersOnTheirSymbols(placed), 3);
    }
}

// Turned symbols read from the fast scan's lines alone: the corners are the
// bars', not the upright box of the strip the lines crossed.
TEST_F(LinearCorners, FastScanReadsLieOnTheirBars)
{
    const std::vector<DrawnSymbol> symbols = {
        {34, "01234567890", "012345678905", "1", 30, "0.6"},
        {37, "0123456", "01234565", "1.5", 20, "0"},
        {18, "A123456B", "123456", "1.5", -5, "0.6"},
        {13, "590123412345", "5901234123457", "0.75", 30, "0"},
        {29, "0950110153001", "09501101530010", "1", 5, "0"},
    };
    std::vector<PlacedSymbol> placed;
    const cv::Mat page = MakePage(symbols, placed);
    ASSERT_FALSE(page.empty()) << "a symbol generator failed";
    ReadGreyPage(page, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_ONED_FAST_SCAN"}]})");
    EXPECT_GE(ExpectCornersOnTheirSymbols(placed), 4);
}

// A UPC-A a few modules right of an EAN-13, turned a little: the band read
// of the UPC-A lies in a zone over both, and its corners are its own.
TEST_F(LinearCorners, ABandReadBesideANeighbourKeepsItsWidth)
{
    constexpr int kGap = 14, kTurn = 8;
    const std::string ean = symboltools::shellQuote(m_dir + "/ean.png");
    const std::string upc = symboltools::shellQuote(m_dir + "/upc.png");
    const std::string pair = symboltools::shellQuote(m_dir + "/pair.png");
    const cv::Mat bars = loctest::MadePicture(
        m_dir, "pair",
        "zint -b 13 --scale=1 --notext -d 590123412345 -o " + ean + " && zint -b 34 --scale=1 --notext -d 01234567890 -o " +
            upc + " && convert " + ean + " -colorspace gray -trim +repage " + ean + " && convert " + upc +
            " -colorspace gray -trim +repage " + upc + " && convert " + ean + " \\( -size " + std::to_string(kGap) +
            "x1 xc:white \\) " + upc + " -background white -gravity north +append +repage -depth 8 -type Grayscale");
    const cv::Mat left = cv::imread(m_dir + "/ean.png", cv::IMREAD_GRAYSCALE);
    const cv::Mat right = cv::imread(m_dir + "/upc.png", cv::IMREAD_GRAYSCALE);
    const cv::Mat page = loctest::MadePicture(m_dir, "page",
                                              "convert " + pair + " -bordercolor white -border 40 -background white"
                                              " -rotate " + std::to_string(kTurn) + " +repage -depth 8 -type Grayscale");
    ASSERT_FALSE(bars.empty() || left.empty() || right.empty() || page.empty()) << "a symbol generator failed";
    const float start = static_cast<float>(left.cols + kGap);
    const std::vector<PlacedSymbol> placed = {
        {"5901234123457", TurnedCorners(bars.size() + cv::Size(80, 80), page.size(), kTurn,
                                        cv::Rect2f(40.0f, 40.0f, static_cast<float>(left.cols),
                                                   static_cast<float>(left.rows)))},
        {"012345678905", TurnedCorners(bars.size() + cv::Size(80, 80), page.size(), kTurn,
                                       cv::Rect2f(40.0f + start, 40.0f, static_cast<float>(right.cols),
                                                  static_cast<float>(right.rows)))},
    };
    for (const ReadPath& path : {kBandPaths[0], kBandPaths[3]}) {
        SCOPED_TRACE(path.name);
        ReadGreyPage(page, path.task);
        EXPECT_GE(ExpectCornersOnTheirSymbols(placed), 1);
    }
}

}  // namespace
