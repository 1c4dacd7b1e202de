/*
 * Checks how barcode zones are cut out of a page, and the geometry helpers around that step. The
 * page tests draw a symbol with zint or qrencode, turn it with convert, work out where its corners
 * must land, and compare those points, sent through the crop's operate matrix, with the dark
 * pixels found in the crop. The blank-image tests have no symbol to look at, so they read the
 * turn, margin and scale mostly from the matrix. It starts as the identity there, because the crop
 * adds its own shift, turn and scale to what the matrix holds.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ZoneFixtures.h"
#include "decode/BarcodeImageProcess.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

double at(const VTMatrix& m, int row, int col)
{
    return m.GetMat().at<double>(row, col);
}

// Whether an operate matrix holds a turn (a half turn included).
bool turns(const VTMatrix& m)
{
    // Exact comparison works because a crop that only shifts leaves these four entries as the
    // identity has them. An enlargement changes them too, so the answer means a turn only for
    // crops at scale 1.
    return at(m, 0, 0) != 1 || at(m, 0, 1) != 0 || at(m, 1, 0) != 0 || at(m, 1, 1) != 1;
}

VTPoint_<float> through(const VTMatrix& m, float x, float y)
{
    VTPoint_<float> out(x, y);
    VTTransform::CalOperatePt(VTPoint_<float>(x, y), out, &m);
    return out;
}

// The bounding box of the pixels darker than 128, in pixel-edge
// coordinates (a pixel i spans i - 0.5 to i + 0.5); all -1 when none.
struct DarkBox {
    explicit DarkBox(const cv::Mat& grey)
    {
        std::vector<cv::Point> dark;
        cv::findNonZero(grey < 128, dark);
        if (dark.empty())
            return;
        // Dark pixels 10 to 19 give x = 10 and width 10, hence the edges 9.5 and 19.5.
        const cv::Rect r = cv::boundingRect(dark);
        left = r.x - 0.5;
        top = r.y - 0.5;
        right = r.x + r.width - 0.5;
        bottom = r.y + r.height - 0.5;
    }
    double left = -1, top = -1, right = -1, bottom = -1;
};

// One symbol drawn on a 1280 x 960 page, turned about the page centre.
struct Page {
    cv::Mat grey;
    VTPoint_<float> corners[4];  // the symbol's, clockwise from its top left
    double theta = 0;
    // Stays 0 until a QR test sets it; zoneOn hands it on as the zone's module size, so it has to
    // be set before that call.
    double module = 0;  // QR module size in pixels
    // A page point of the upright symbol, as a fraction of its sides.
    VTPoint_<float> point(double u, double v) const
    {
        // Walks from corner 0 along the two sides that meet there, so the fractions follow the
        // symbol when the page is turned.
        const double x = corners[0].x + u * (corners[1].x - corners[0].x) + v * (corners[3].x - corners[0].x);
        const double y = corners[0].y + u * (corners[1].y - corners[0].y) + v * (corners[3].y - corners[0].y);
        return VTPoint_<float>(static_cast<float>(x), static_cast<float>(y));
    }
};

class CropOnRealPages : public symboltools::ScratchDirTest {
protected:
    // symbol: a PNG; pasted with its dark box centred on the page centre.
    Page makePage(const std::string& symbol, double theta)
    {
        const cv::Mat picture = cv::imread(symbol, cv::IMREAD_GRAYSCALE);
        EXPECT_FALSE(picture.empty()) << symbol;
        const DarkBox box(picture);
        // The offset is in whole pixels: a box from 9.5 to 209.5 has its centre at 109.5, cut to
        // 109, and x becomes 531. The corners are computed below from this same x, so the cut
        // costs them no accuracy.
        const int x = 640 - static_cast<int>((box.left + box.right) / 2);
        const int y = 480 - static_cast<int>((box.top + box.bottom) / 2);
        const std::string out = m_dir + "/page.png";
        const std::string command = "convert -size 1280x960 xc:white " + symboltools::shellQuote(symbol) +
                                    " -geometry +" + std::to_string(x) + "+" + std::to_string(y) +
                                    " -composite -distort SRT " + std::to_string(theta) +
                                    " -colorspace Gray " + symboltools::shellQuote(out);
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        Page page;
        page.grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
        page.theta = theta;
        // The page's turn about (640, 480) in edge coordinates, which put the
        // page centre at 639.5, 479.5 in pixel coordinates.
        const double c = std::cos(theta * CV_PI / 180), s = std::sin(theta * CV_PI / 180);
        const double xs[4] = {box.left, box.right, box.right, box.left};
        const double ys[4] = {box.top, box.top, box.bottom, box.bottom};
        for (int k = 0; k < 4; ++k) {
            const double dx = x + xs[k] - 639.5, dy = y + ys[k] - 479.5;
            // With y pointing down, this formula turns clockwise for a positive angle: at 90
            // degrees a corner 100 to the right of the centre would end 100 below it.
            page.corners[k] = VTPoint_<float>(static_cast<float>(639.5 + dx * c - dy * s),
                                              static_cast<float>(479.5 + dx * s + dy * c));
        }
        return page;
    }

    // Turns the exact corners into a zone: the vertices are rounded to whole pixels, up to half a
    // pixel off in each direction, while the angle is taken from the page and not measured from
    // them.
    static VTRef<KJQ_CodeArea> zoneOn(const Page& page, int type)
    {
        VTPoint_<int> v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x)),
                                 static_cast<int>(std::lround(page.corners[k].y)));
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(page.grey.cols, page.grey.rows);
        zone->SetVertices(v);
        zone->formatContainer.locatedType = type;
        zone->angle = static_cast<int>(std::lround(page.theta));
        zone->moduleSize = static_cast<float>(page.module);
        return zone;
    }

    // Crops the zone; the vertices mapped by the operate matrix must sit on
    // the corners of the symbol found in the crop, and an upright crop must
    // show them axis-aligned.
    void checkCrop(const Page& page, KJQ_CodeArea& zone, bool turned, cv::Mat& crop, VTRef<VTMatrix>& m)
    {
        VTMatrix image(page.grey);
        VTMatrix out;
        m = VTTransform::GetIdentityMatrix();
        VTRef<VTMatrix> mask;
        ASSERT_TRUE(BarcodeImageProcess::CropBarcodeRegion(&image, zone, 1, &out, -1, 255, m.get(), &mask, 1, false));
        crop = out.GetMat();
        EXPECT_EQ(turned, turns(*m));
        // The mask is required only for a turned crop, and must then have the crop's size.
        if (turned) {
            ASSERT_TRUE(mask);
            EXPECT_EQ(out.rows(), mask->rows());
            EXPECT_EQ(out.cols(), mask->cols());
        }
        const DarkBox found(crop);
        VTPoint_<float> mapped[4];
        for (int k = 0; k < 4; ++k)
            mapped[k] = through(*m, page.corners[k].x, page.corners[k].y);
        double xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
            xs[k] = mapped[k].x;
            ys[k] = mapped[k].y;
        }
        // The mapped vertices span the symbol (for a code left tilted, its
        // bounding box).
        EXPECT_NEAR(found.left, *std::min_element(xs, xs + 4), 1.0);
        EXPECT_NEAR(found.right, *std::max_element(xs, xs + 4), 1.0);
        EXPECT_NEAR(found.top, *std::min_element(ys, ys + 4), 1.0);
        EXPECT_NEAR(found.bottom, *std::max_element(ys, ys + 4), 1.0);
        // The zone's own vertices, through the same matrix, within a pixel of
        // the exact corners.
        for (int k = 0; k < 4; ++k) {
            const VTPoint_<float> v = through(*m, static_cast<float>(zone.GetVertex(k).x),
                                              static_cast<float>(zone.GetVertex(k).y));
            EXPECT_NEAR(mapped[k].x, v.x, 1.0);
            EXPECT_NEAR(mapped[k].y, v.y, 1.0);
        }
        if (turned) {
            // Vertices run clockwise from the top left, so 0 and 1 share the top edge, 1 and 2 the
            // right side and 0 and 3 the left. These checks alone would accept a crop standing on
            // its head, which the last two rule out.
            EXPECT_NEAR(mapped[0].y, mapped[1].y, 1.0);
            EXPECT_NEAR(mapped[1].x, mapped[2].x, 1.0);
            EXPECT_NEAR(mapped[0].x, mapped[3].x, 1.0);
            // The symbol's top-left corner is the crop's upper left.
            EXPECT_LT(mapped[0].x, mapped[1].x);
            EXPECT_LT(mapped[0].y, mapped[3].y);
        }
    }
};

TEST_F(CropOnRealPages, Code128)
{
    const std::string symbol = m_dir + "/code128.png";
    ASSERT_EQ(0, std::system(("zint -b 20 --notext --scale=1 -d 'CROP-0123456' -o " + symbol).c_str()));
    // For a linear code 2 and 179 degrees are close enough to level, one upright and one upside
    // down, to be left as they are; only 10 and 45 are turned.
    for (double theta : {0.0, 2.0, 10.0, 45.0, 179.0}) {
        SCOPED_TRACE(theta);
        const Page page = makePage(symbol, theta);
        VTRef<KJQ_CodeArea> zone = zoneOn(page, LBF_ONED);
        cv::Mat crop;
        VTRef<VTMatrix> m;
        checkCrop(page, *zone, theta == 10.0 || theta == 45.0, crop, m);
    }
}

TEST_F(CropOnRealPages, QRWithItsFinderCentres)
{
    const std::string symbol = m_dir + "/qr.png";
    // Modules of 6 pixels and no quiet zone, so the dark box ends at the symbol's own edges, which
    // the three finders touch on all four sides.
    ASSERT_EQ(0, std::system(("qrencode -s 6 -m 0 -l M -o " + symbol + " 'upright crop of a turned page'").c_str()));
    for (double theta : {0.0, 2.0, 10.0, 45.0, 179.0}) {
        SCOPED_TRACE(theta);
        Page page = makePage(symbol, theta);
        page.module = 6;
        VTRef<KJQ_CodeArea> zone = zoneOn(page, LBF_QR_CODE);
        const double side = std::hypot(page.corners[1].x - page.corners[0].x, page.corners[1].y - page.corners[0].y);
        // A finder is 7 modules wide, so its centre lies 3.5 modules, here 21 pixels, from the two
        // nearest edges.
        const double centre = 3.5 * page.module / side;  // a finder centre, as a fraction of the side
        const double place[3][2] = {{centre, centre}, {1 - centre, centre}, {centre, 1 - centre}};
        for (int k = 0; k < 3; ++k) {
            const VTPoint_<float> p = page.point(place[k][0], place[k][1]);
            zone->qrFinderPatterns[k].centerX = p.x;
            zone->qrFinderPatterns[k].centerY = p.y;
            zone->qrFinderPatterns[k].moduleSize = 6;
        }
        cv::Mat crop;
        VTRef<VTMatrix> m;
        checkCrop(page, *zone, theta != 0.0, crop, m);
        // In the upright crop the finder centres sit 3.5 modules in from
        // the symbol's corners.
        const DarkBox found(crop);
        const double expected[3][2] = {{found.left + 21, found.top + 21},
                                       {found.right - 21, found.top + 21},
                                       {found.left + 21, found.bottom - 21}};
        for (int k = 0; k < 3; ++k) {
            // The crop has rewritten the finder centres in the zone itself from page to crop
            // coordinates; the module size stays 6, since nothing was enlarged.
            EXPECT_NEAR(expected[k][0], zone->qrFinderPatterns[k].centerX, 1.0) << k;
            EXPECT_NEAR(expected[k][1], zone->qrFinderPatterns[k].centerY, 1.0) << k;
            EXPECT_FLOAT_EQ(6.0f, zone->qrFinderPatterns[k].moduleSize);
        }
        EXPECT_FLOAT_EQ(-1.0f, zone->qrFinderPatterns[3].moduleSize);
    }
}

TEST_F(CropOnRealPages, SharedUprightCropHoldsTheCopysPixels)
{
    const std::string symbol = m_dir + "/qr.png";
    ASSERT_EQ(0, std::system(("qrencode -s 4 -m 0 -l M -o " + symbol + " 'a crop that shares its page'").c_str()));
    for (double theta : {0.0, 10.0}) {
        Page page = makePage(symbol, theta);
        page.module = 4;
        const VTMatrix image(page.grey);
        const cv::Mat& pixels = image.GetMat();
        for (int upscale : {1, 2}) {
            SCOPED_TRACE(std::to_string(theta) + " upscale " + std::to_string(upscale));
            // One zone for each crop, because a crop may rewrite the points inside the zone it is
            // given.
            VTRef<KJQ_CodeArea> copied = zoneOn(page, LBF_QR_CODE);
            VTRef<KJQ_CodeArea> shared = zoneOn(page, LBF_QR_CODE);
            VTMatrix copy, view;
            VTRef<VTMatrix> copyMatrix = VTTransform::GetIdentityMatrix();
            VTRef<VTMatrix> viewMatrix = VTTransform::GetIdentityMatrix();
            ASSERT_TRUE(BarcodeImageProcess::CropBarcodeRegion(&image, *copied, 1, &copy, -1, 0, copyMatrix.get(),
                                                               nullptr, upscale, false));
            ASSERT_TRUE(BarcodeImageProcess::CropBarcodeRegion(&image, *shared, 1, &view, -1, 0, viewMatrix.get(),
                                                               nullptr, upscale, false, true));
            ASSERT_EQ(copy.GetMat().size(), view.GetMat().size());
            EXPECT_EQ(0, cv::norm(copy.GetMat(), view.GetMat(), cv::NORM_INF));
            EXPECT_EQ(0, cv::norm(copyMatrix->GetMat(), viewMatrix->GetMat(), cv::NORM_INF));
            // Only an upright crop at its own size lies in the page's memory.
            const bool inPage = view.GetMat().data >= pixels.datastart && view.GetMat().data < pixels.dataend;
            // Turning and enlarging both compute new pixels, so these crops need memory of their
            // own even when sharing is asked for.
            EXPECT_EQ(theta == 0.0 && upscale == 1, inPage);
            EXPECT_FALSE(copy.GetMat().data >= pixels.datastart && copy.GetMat().data < pixels.dataend);
        }
    }
}

// Crops a zone of a blank 400 x 300 image; the operate matrix it leaves.
struct BlankCrop {
    BlankCrop(KJQ_CodeArea& zone, int margin = -1, int upscale = 1)
    {
        // Rows come first: 300 high, 400 wide. The page is one even grey, so the zone and the
        // arguments alone steer the crop.
        VTMatrix image(300, 400, CV_8UC1, 200, true);
        m = VTTransform::GetIdentityMatrix();
        done = BarcodeImageProcess::CropBarcodeRegion(&image, zone, 1, &out, margin, 0, m.get(), nullptr, upscale,
                                                      false);
    }
    bool turned() const { return turns(*m); }
    VTMatrix out;
    VTRef<VTMatrix> m;
    bool done = false;
};

TEST(CropBarcodeRegion, WhichZonesAreTurnedUpright)
{
    // The kinds differ in the tilt they keep: a QR code of this size is turned at 2 degrees, a
    // linear one at 4 but not at 3, counted from level or from a half turn, so 357 stays and 184
    // is turned. PDF417 stays at -2 but is turned at 2. The half turn itself is made for QR and
    // PDF417 but not for linear codes.
    struct Case {
        int type;
        int angle;
        bool turned;
    } const cases[] = {
        {LBF_QR_CODE, 0, false},   {LBF_QR_CODE, 2, true},    {LBF_QR_CODE, -2, true},   {LBF_QR_CODE, 180, true},
        {LBF_MICRO_QR, 2, true},   {LBF_DATAMATRIX, 3, true}, {LBF_PDF417, -2, false},   {LBF_PDF417, 2, true},
        {LBF_PDF417, 10, true},    {LBF_PDF417, 180, true},   {LBF_AZTEC, 2, true},      {LBF_ONED, 2, false},
        {LBF_ONED, 3, false},      {LBF_ONED, 4, true},       {LBF_ONED, 180, false},    {LBF_ONED, 184, true},
        {LBF_ONED, 357, false},    {LBF_ONED, -90, true},     {LBF_MAXICODE, 2, false},  {LBF_GS1_DATABAR, 2, false},
    };
    for (const Case& c : cases) {
        // The box is drawn upright in each case; the angle field alone makes it a tilted zone.
        VTRef<KJQ_CodeArea> zone = BoxZone(c.type, 150, 100, 100, 80);
        zone->angle = c.angle;
        BlankCrop crop(*zone);
        EXPECT_TRUE(crop.done) << c.type << " at " << c.angle;
        EXPECT_EQ(c.turned, crop.turned()) << c.type << " at " << c.angle;
    }
    // A classified DataBar turns like a stacked code.
    VTRef<KJQ_CodeArea> dataBar = BoxZone(LBF_GS1_DATABAR, 150, 100, 100, 80);
    dataBar->angle = 2;
    // Without this flag the same kind at the same 2 degrees stays as it is in the table.
    dataBar->dataBarInfo.isClassified = true;
    EXPECT_TRUE(BlankCrop(*dataBar).turned());
}

TEST(CropBarcodeRegion, SquareCodesKeepATiltTheirCornersCannotMeasure)
{
    // Square zones of side pixels: at 6 degrees the far side of a 20-pixel
    // zone lies 2.1 pixels off level, at 8 degrees 2.8.
    struct Case {
        // The far side moves by the side times the sine of the angle. For 40 pixels that is 2.1 at
        // 3 degrees, which stays, and 2.8 at 4 degrees, which is turned; 100 pixels move 3.5 at
        // only 2 degrees. An angle of 357 counts as 3 the other way.
        int type;
        int side;
        int angle;
        bool turned;
    } const cases[] = {
        {LBF_MICRO_QR, 20, 3, false},   {LBF_MICRO_QR, 20, 6, false},   {LBF_MICRO_QR, 20, -6, false},
        {LBF_MICRO_QR, 20, 357, false}, {LBF_MICRO_QR, 20, 8, true},    {LBF_DATAMATRIX, 40, 3, false},
        {LBF_DATAMATRIX, 40, 4, true},  {LBF_QR_CODE, 100, 1, false},   {LBF_QR_CODE, 100, 2, true},
        // Half turns are made however small the zone.
        {LBF_QR_CODE, 20, 180, true},   {LBF_MICRO_QR, 20, 179, true},
        // An Aztec zone of 82 pixels: 1 degree moves its far side 1.4 pixels, 3 degrees 4.3.
        {LBF_AZTEC, 82, 1, false},      {LBF_AZTEC, 82, 359, false},    {LBF_AZTEC, 82, 3, true},
        {LBF_AZTEC, 82, 180, true},     {LBF_AZTEC, 82, 181, true},
        // Other kinds keep their own rules.
        {LBF_PDF417, 20, 2, true},      {LBF_ONED, 20, 5, true},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = BoxZone(c.type, 150, 100, c.side, c.side);
        zone->angle = c.angle;
        BlankCrop crop(*zone);
        EXPECT_TRUE(crop.done) << c.type << " at " << c.angle;
        EXPECT_EQ(c.turned, crop.turned()) << c.type << " of " << c.side << " at " << c.angle;
    }
}

TEST(CropBarcodeRegion, MarginsByKindOfZone)
{
    struct Case {
        int type;
        int w, h;  // the bounding box, in pixels
        float moduleSize;
        int margin;
        // QR and MaxiCode zones take the module size cut to whole pixels but at least 10: 12.7
        // gives 12, 4 gives 10. DotCode adds the module to 10, so 3.5 gives 13, and Data Matrix
        // stays at 10 even with modules of 30. A margin of 0 or 7 passed in is used as it is.
        int expected;
    } const cases[] = {
        {LBF_ONED, 300, 40, 0, -1, 5},        {LBF_ONED, 300, 400, 0, -1, 32},  {LBF_ONED, 30, 20, 0, -1, 5},
        {LBF_POSTALCODE, 160, 100, 0, -1, 12}, {LBF_ONED | LBF_GS1_DATABAR, 160, 100, 0, -1, 12},
        {LBF_PDF417, 100, 60, 0, -1, 15},     {LBF_QR_CODE, 100, 100, 12.7f, -1, 12},
        {LBF_QR_CODE, 100, 100, 4, -1, 10},   {LBF_MAXICODE, 100, 100, 11, -1, 11},
        {LBF_DOTCODE, 100, 100, 3.5f, -1, 13}, {LBF_DOTCODE, 100, 100, 0, -1, 10},
        {LBF_DATAMATRIX, 100, 100, 30, -1, 10}, {LBF_ONED, 300, 40, 0, 0, 0},   {LBF_PDF417, 100, 60, 0, 7, 7},
    };
    for (const Case& c : cases) {
        // The box counts both end pixels, so a width of 300 comes from vertices 299 apart.
        VTRef<KJQ_CodeArea> zone = BoxZone(c.type, 40, 50, c.w - 1, c.h - 1);
        zone->moduleSize = c.moduleSize;
        zone->angle = 0;
        BlankCrop crop(*zone, c.margin);
        ASSERT_TRUE(crop.done);
        ASSERT_FALSE(crop.turned());
        // The matrix shifts by minus the crop's left edge: a zone at 40 with margin 5 is cut from
        // 35, stored as -35.
        EXPECT_EQ(40 - c.expected, -at(*crop.m, 0, 2)) << c.type << " " << c.w << "x" << c.h;
        EXPECT_EQ(50 - c.expected, -at(*crop.m, 1, 2)) << c.type << " " << c.w << "x" << c.h;
        // The second value is the room left up to the image's right edge. The widest case needs
        // 299 + 2 x 32 = 363 of 392 columns, so the first value decides throughout.
        EXPECT_EQ(std::min(c.w - 1 + 2 * c.expected, 400 - 40 + c.expected), crop.out.cols());
    }
    // A classified linear-and-DataBar zone keeps 10.
    VTRef<KJQ_CodeArea> classified = BoxZone(LBF_ONED | LBF_GS1_DATABAR, 40, 50, 159, 99);
    classified->dataBarInfo.isClassified = true;
    classified->angle = 0;
    EXPECT_EQ(30, -at(*BlankCrop(*classified).m, 0, 2));
    // Located in a half-size image: the margin of the small image, doubled.
    VTRef<KJQ_CodeArea> reduced = BoxZone(LBF_ONED, 40, 50, 299, 199);
    // Rows and columns are half of the blank image's 300 x 400, so the margin is worked out at
    // half size: 12 there becomes 24 here, and the crop starts at 16.
    reduced->locatedImage = MakeRef<VTMatrix>(150, 200, CV_8UC1, 0, true);
    reduced->angle = 0;
    EXPECT_EQ(40 - 2 * 12, -at(*BlankCrop(*reduced).m, 0, 2));
}

TEST(CropBarcodeRegion, EnlargesAndFails)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_PDF417, 100, 100, 59, 39);
    zone->angle = 0;
    BlankCrop twice(*zone, 0, 2);
    ASSERT_TRUE(twice.done);
    EXPECT_EQ(118, twice.out.cols());
    EXPECT_EQ(78, twice.out.rows());
    EXPECT_EQ(2.0, at(*twice.m, 0, 0));
    // The shift is in enlarged pixels: the crop starts at 100, and 100 times 2 is 200.
    EXPECT_EQ(-200.0, at(*twice.m, 0, 2));

    VTMatrix out;
    EXPECT_FALSE(BarcodeImageProcess::CropBarcodeRegion(nullptr, *zone, 1, &out, -1, 0, nullptr, nullptr, 1, false));
    // A turned zone wholly off the image leaves nothing to rotate; the
    // matrix keeps the shift made so far.
    VTRef<KJQ_CodeArea> away = BoxZone(LBF_QR_CODE, 5000, 5000, 50, 50);
    away->angle = 30;
    BlankCrop lost(*away);
    EXPECT_FALSE(lost.done);
    // A failed crop does not put the matrix back, so a caller who tries again needs a fresh one.
    EXPECT_NE(0.0, at(*lost.m, 0, 2));
}

TEST(TransferCodeAreaInnerPts, FollowsTheTransformByKind)
{
    // Twice as large, then 10 left and 20 up.
    VTRef<VTMatrix> t = VTTransform::GetIdentityMatrix();
    // Together x becomes 2x - 10 and y becomes 2y - 20. The order counts: shifting first would
    // double the shift as well.
    VTTransform::AddScaleTimeToOperateMat(t.get(), 2, 2);
    VTTransform::AddShiftToOperateMat(t.get(), 10, 20);
    VTMatrix image(10, 10, CV_8UC1, 0, true);

    VTRef<KJQ_CodeArea> qr = BoxZone(LBF_QR_CODE, 10, 10, 40, 40);
    qr->qrFinderPatterns[0].moduleSize = 2;
    qr->qrFinderPatterns[0].centerX = 17.5f;
    qr->qrFinderPatterns[0].centerY = 17.25f;
    qr->qrFinderPatterns[0].vertices[2] = VTPoint_<int>(24, 25);
    qr->qrTimingPatterns[0].score = 0;
    qr->qrTimingPatterns[0].startPoint = VTPoint_<int>(20, 14);
    qr->qrTimingPatterns[0].moduleSize = 2;
    qr->qrTimingPatterns[1].startPoint = VTPoint_<int>(20, 14);  // score -1: not a line
    qr->qrFinderPatterns[1].centerX = 30;                   // module size -1: not a finder
    BarcodeImageProcess::TransferCodeAreaInnerPts(*qr, t.get(), 2, &image);
    EXPECT_FLOAT_EQ(25.0f, qr->qrFinderPatterns[0].centerX);
    EXPECT_FLOAT_EQ(14.5f, qr->qrFinderPatterns[0].centerY);
    EXPECT_FLOAT_EQ(4.0f, qr->qrFinderPatterns[0].moduleSize);
    EXPECT_EQ(VTPoint_<int>(38, 30), qr->qrFinderPatterns[0].vertices[2]);
    EXPECT_EQ(VTPoint_<int>(30, 8), qr->qrTimingPatterns[0].startPoint);
    EXPECT_FLOAT_EQ(4.0f, qr->qrTimingPatterns[0].moduleSize);
    EXPECT_EQ(VTPoint_<int>(20, 14), qr->qrTimingPatterns[1].startPoint);
    EXPECT_FLOAT_EQ(30.0f, qr->qrFinderPatterns[1].centerX);
    // Only the points inside the zone move; its own vertices stay where they were.
    EXPECT_EQ(VTPoint_<int>(10, 10), qr->GetVertex(0));

    VTRef<KJQ_CodeArea> maxi = BoxZone(LBF_MAXICODE, 10, 10, 40, 40);
    maxi->maxiCodeInfo.point1 = VTPoint_<int>(30, 30);
    maxi->maxiCodeInfo.size = 3;
    BarcodeImageProcess::TransferCodeAreaInnerPts(*maxi, t.get(), 2, &image);
    const MaxiCodeInfo& info = maxi->maxiCodeInfo;
    // The former point1 is kept in point2 while point1 itself moves to (50, 40), so both positions
    // remain at hand.
    EXPECT_EQ(VTPoint_<int>(30, 30), info.point2);
    EXPECT_EQ(2, info.scale);
    EXPECT_EQ(VTPoint_<int>(50, 40), info.point1);
    EXPECT_FLOAT_EQ(6.0f, info.size);
    EXPECT_EQ(VTPoint_<int>(10, 0), info.corners[0]);
    EXPECT_EQ(VTPoint_<int>(90, 80), info.corners[2]);
    // The kept transform reads coordinates already multiplied by the scale.
    ASSERT_TRUE(info.transform);
    // The centre (30, 30) times the scale of 2 is (60, 60), and the transform takes that to (50,
    // 40), the same place as point1.
    const VTPoint_<float> centre = through(*info.transform, 60, 60);
    EXPECT_NEAR(50.0, centre.x, 1e-4);
    EXPECT_NEAR(40.0, centre.y, 1e-4);
    // The zone keeps the image's address, so the image has to live as long as the zone uses it.
    EXPECT_EQ(&image, maxi->maxiCodeSourceImage);

    VTRef<KJQ_CodeArea> pdf = BoxZone(LBF_PDF417, 10, 10, 40, 40);
    Pdf417LocationInfo& indicators = pdf->pdf417Info;
    indicators.hasStartPattern = true;
    indicators.startLine[0] = VTPoint_<int>(10, 20);
    indicators.startLine[1] = VTPoint_<int>(40, 20);
    // Larger than the maximum of 10 set below. Doubled they are 60 and 20, and the step then puts
    // the smaller one in the minimum.
    indicators.minCodewordWidth = 30;
    indicators.hasStopPattern = true;
    indicators.stopLine[0] = VTPoint_<int>(60, 20);
    indicators.stopLine[1] = VTPoint_<int>(70, 20);
    indicators.maxCodewordWidth = 10;
    BarcodeImageProcess::TransferCodeAreaInnerPts(*pdf, t.get(), 2, &image);
    EXPECT_EQ(VTPoint_<int>(10, 20), indicators.startLine[0]);
    EXPECT_EQ(VTPoint_<int>(110, 20), indicators.stopLine[0]);
    EXPECT_FLOAT_EQ(20.0f, indicators.minCodewordWidth);
    EXPECT_FLOAT_EQ(60.0f, indicators.maxCodewordWidth);

    VTRef<KJQ_CodeArea> aztec = BoxZone(LBF_AZTEC, 10, 10, 40, 40);
    aztec->aztecCentre[0] = 30.7f;
    aztec->aztecCentre[1] = 30.2f;
    aztec->aztecCorners[1] = VTPoint_<int>(40, 12);
    BarcodeImageProcess::TransferCodeAreaInnerPts(*aztec, t.get(), 2, &image);
    // The centre is cut to whole pixels before it is mapped: 30.7 becomes 30 and then 50, where
    // the fraction kept would have given 51.4.
    EXPECT_FLOAT_EQ(50.0f, aztec->aztecCentre[0]);
    EXPECT_FLOAT_EQ(40.0f, aztec->aztecCentre[1]);
    EXPECT_EQ(VTPoint_<int>(70, 4), aztec->aztecCorners[1]);
}

VTRef<zxing::Result> resultAt(std::uint64_t format, std::initializer_list<VTPoint_<float>> corners)
{
    zxing::Result::Points points;
    for (const VTPoint_<float>& p : corners)
        points.push_back(MakeRef<zxing::ResultPoint>(p.x, p.y));
    return MakeRef<zxing::Result>("text", zxing::Result::Bytes(), zxing::Result::Bytes(), points, format, 1);
}

TEST(GetSuccessResultClearRange, GrowsTwoDimensionalResults)
{
    struct Case {
        std::uint64_t format;
        float side;
        // The growth is 3 pixels for sides of 20 and 40, 5 for 80 and also for 160, and none for
        // the linear formats.
        int grown;
    } const cases[] = {{BF_QR_CODE, 40, 3}, {BF_QR_CODE, 80, 5}, {BF_QR_CODE, 160, 5}, {BF_DATAMATRIX, 20, 3},
                       {BF_CODE_128, 40, 0}, {BF_EAN_13, 160, 0}};
    for (const Case& c : cases) {
        // The fractions are cut off before growing: for a side of 40, 100.7 becomes 100 and then
        // 97, and the opposite corner goes from 140.7 to 140 and then 143.
        const float x = 100.7f, y = 50.2f;
        VTRef<zxing::Result> result =
            resultAt(c.format, {{x, y}, {x + c.side, y}, {x + c.side, y + c.side}, {x, y + c.side}});
        VTPoint_<int> quad[4];
        BarcodeImageProcess::GetSuccessResultClearRange(result, quad, 1.0f, 0, 0, 1000, 1000);
        const int s = static_cast<int>(c.side);
        EXPECT_EQ(VTPoint_<int>(100 - c.grown, 50 - c.grown), quad[0]) << c.format << " " << c.side;
        EXPECT_EQ(VTPoint_<int>(100 + s + c.grown, 50 + s + c.grown), quad[2]) << c.format << " " << c.side;
    }
    // Back into a half-size image with an offset, held inside it.
    VTRef<zxing::Result> result = resultAt(BF_CODE_39, {{30, 24}, {230, 24}, {230, 84}, {30, 84}});
    VTPoint_<int> quad[4];
    // The offset comes off first and the ratio divides after: x gives (30 - 10) / 2 = 10 and y
    // gives (24 - 4) / 2 = 10. The right edge gives 110 and is held at 99, the last column.
    BarcodeImageProcess::GetSuccessResultClearRange(result, quad, 2.0f, 10, 4, 100, 100);
    EXPECT_EQ(VTPoint_<int>(10, 10), quad[0]);
    EXPECT_EQ(VTPoint_<int>(99, 10), quad[1]);
    EXPECT_EQ(VTPoint_<int>(99, 40), quad[2]);
    // A point past the int range reads as the smallest int, then clamps.
    VTRef<zxing::Result> far = resultAt(BF_QR_CODE, {{3e9f, 10}, {60, 10}, {60, 60}, {10, 60}});
    BarcodeImageProcess::GetSuccessResultClearRange(far, quad, 1.0f, 0, 0, 100, 100);
    // The point far to the right therefore ends at 0 and not at 99. The other coordinates checked
    // come out without growth, although the format is a two-dimensional one.
    EXPECT_EQ(VTPoint_<int>(0, 10), quad[0]);
    EXPECT_EQ(VTPoint_<int>(60, 60), quad[2]);
    // Too few points: nothing to clear.
    VTRef<zxing::Result> partial = resultAt(BF_QR_CODE, {{1, 1}, {2, 2}});
    // The sevens would show it if the call wrote to the first vertex.
    VTPoint_<int> untouched[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    BarcodeImageProcess::GetSuccessResultClearRange(partial, untouched, 1.0f, 0, 0, 100, 100);
    EXPECT_EQ(VTPoint_<int>(7, 7), untouched[0]);
}

TEST(BarcodeImageProcess, DuplicateZonesPairEveryVertex)
{
    VTRef<KJQ_CodeArea> base = Zone(LBF_QR_CODE, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    struct Case {
        const char* name;
        VTRef<KJQ_CodeArea> other;
        bool anyType;
        bool duplicate;
        // True when the vertices agree exactly, whichever corner comes first; two pixels off is a
        // duplicate but not the same.
        bool same;
    } const cases[] = {
        {"itself", Zone(LBF_QR_CODE, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), false, true, true},
        {"rotated start", Zone(LBF_QR_CODE, {{60, 60}, {10, 60}, {10, 10}, {60, 10}}), false, true, true},
        {"two off", Zone(LBF_QR_CODE, {{12, 8}, {62, 8}, {62, 58}, {12, 58}}), false, true, false},
        {"three off", Zone(LBF_QR_CODE, {{13, 10}, {63, 10}, {63, 60}, {13, 60}}), false, false, false},
        {"other kind", Zone(LBF_DATAMATRIX, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), false, false, false},
        {"other kind, any type", Zone(LBF_DATAMATRIX, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), true, true, true},
        // A vertex of base without a partner.
        {"collapsed", Zone(LBF_QR_CODE, {{10, 10}, {11, 11}, {60, 60}, {10, 60}}), false, false, false},
    };
    // In the collapsed case each vertex of the other zone is close to one of base, but two of them
    // share (10, 10) and leave (60, 10) of base alone, so a partner is needed for base's vertices
    // too.
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the call has to write it to pass.
        bool same = !c.same;
        // Both limits are 3 and must not be reached: zones 2 pixels off are duplicates, 3 off are
        // not.
        EXPECT_EQ(c.duplicate, BarcodeImageProcess::IsDuplicatedCodeArea(*base, *c.other, 3, 3, &same, c.anyType))
            << c.name;
        if (c.duplicate) {
            EXPECT_EQ(c.same, same) << c.name;
        }
    }
}

}  // namespace
