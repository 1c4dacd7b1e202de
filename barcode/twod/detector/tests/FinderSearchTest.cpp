#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "QrTestImages.h"
#include "twod/detector/FinderPatternFinder.h"

using namespace zxing::qrcode;
using qrtest::kPixelsPerModule;

namespace {

struct SymbolCase {
    int version;
    double degrees;
};

std::string Name(const SymbolCase& c)
{
    return "version " + std::to_string(c.version) + " at " + std::to_string(static_cast<int>(c.degrees)) + " degrees";
}

void SetVertex(KJQ_CodeArea& area, int k, const veltrosan::VTPoint_<int>& p)
{
    veltrosan::VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    v[k] = p;
    area.SetVertices(v);
}

// The zone a locator would report: the symbol's corners, optionally grown.
KJQ_CodeArea ZoneOf(const qrtest::RotatedSymbol& symbol, float growModules = 0.0f)
{
    KJQ_CodeArea area(symbol.image->cols(), symbol.image->rows());
    const float n = static_cast<float>(symbol.dimension);
    const float g = growModules;
    const float corners[4][2] = {{-g, -g}, {n + g, -g}, {n + g, n + g}, {-g, n + g}};
    for (int k = 0; k < 4; ++k) {
        cv::Point2f p = symbol.modulePoint(corners[k][0], corners[k][1]);
        SetVertex(area, k, veltrosan::VTPoint_<int>(static_cast<int>(std::lround(p.x)),
                                                    static_cast<int>(std::lround(p.y))));
    }
    return area;
}

// Bottom-left, top-left, top-right finder centres.
void ExpectFinders(const qrtest::RotatedSymbol& symbol, const veltrosan::VTRef<FinderPatternInfo>& info,
                   const std::string& what)
{
    ASSERT_TRUE(info) << what;
    const float n = static_cast<float>(symbol.dimension);
    const cv::Point2f truth[3] = {symbol.modulePoint(3.5f, n - 3.5f), symbol.modulePoint(3.5f, 3.5f),
                                  symbol.modulePoint(n - 3.5f, 3.5f)};
    const veltrosan::VTRef<FinderPattern> found[3] = {info->getBottomLeft(), info->getTopLeft(), info->getTopRight()};
    const char* names[3] = {"bottom-left", "top-left", "top-right"};
    const float pixels = static_cast<float>(symbol.pixelsPerModule);
    const float tolerance = pixels / 2.0f;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(found[k]) << what << ", " << names[k];
        EXPECT_NEAR(truth[k].x, found[k]->getX(), tolerance) << what << ", " << names[k];
        EXPECT_NEAR(truth[k].y, found[k]->getY(), tolerance) << what << ", " << names[k];
        EXPECT_NEAR(pixels, found[k]->getEstimatedModuleSize(), 1.5f) << what << ", " << names[k];
    }
}

const SymbolCase kCases[] = {{1, 0}, {1, 15}, {1, 30}, {4, 0}, {4, 15}, {4, 30}, {10, 0}, {10, 15}, {10, 30}};

// Locator records at the true centres for the given vertex corners
// (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left).
void SetRecords(const qrtest::RotatedSymbol& symbol, KJQ_CodeArea& area, std::initializer_list<int> corners)
{
    const float n = static_cast<float>(symbol.dimension);
    const float at[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
    for (int k : corners) {
        cv::Point2f p = symbol.modulePoint(at[k][0], at[k][1]);
        area.qrFinderPatterns[k].centerX = p.x;
        area.qrFinderPatterns[k].centerY = p.y;
        area.qrFinderPatterns[k].moduleSize = kPixelsPerModule;
        area.qrFinderPatterns[k].score = 80;
    }
}

}  // namespace

TEST(QRFinderSearch, FindsAllThreeWithoutLocatorRecords)
{
    // Without records the module size comes from the narrowest dark runs,
    // which only an upright symbol gives reliably.
    for (int version : {1, 2, 4, 7, 10}) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(version, 0);
        ASSERT_TRUE(symbol.image) << "qrencode failed";
        ASSERT_EQ(version, symbol.version);
        KJQ_CodeArea area = ZoneOf(symbol);
        FinderPatternFinder finder(symbol.image, false);
        ExpectFinders(symbol, finder.findEx(&area, nullptr), Name({version, 0}));
    }
}

TEST(QRFinderSearch, SearchesTheCornersTwoRecordsMiss)
{
    // The corner windows are upright, so the search reaches a turned
    // symbol's corner pattern reliably only for small turns.
    for (const SymbolCase& c : {SymbolCase{1, 0}, SymbolCase{1, 15}, SymbolCase{4, 0}, SymbolCase{4, 15},
                                SymbolCase{10, 0}, SymbolCase{10, 15}}) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(c.version, c.degrees);
        ASSERT_TRUE(symbol.image);
        KJQ_CodeArea area = ZoneOf(symbol);
        SetRecords(symbol, area, {0, 3});
        FinderPatternFinder finder(symbol.image, false);
        ExpectFinders(symbol, finder.findEx(&area, nullptr), Name(c) + ", top-right searched");
    }
}

TEST(QRFinderSearch, ConfirmsLocatorRecordsWithoutSearching)
{
    for (const SymbolCase& c : kCases) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(c.version, c.degrees);
        ASSERT_TRUE(symbol.image);
        const float n = static_cast<float>(symbol.dimension);
        // Records in vertex order (top-left, top-right, bottom-right,
        // bottom-left), each a little off; the bottom-right one is weak.
        KJQ_CodeArea area = ZoneOf(symbol);
        const float at[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
        for (int k = 0; k < 4; ++k) {
            cv::Point2f p = symbol.modulePoint(at[k][0], at[k][1]);
            area.qrFinderPatterns[k].centerX = p.x + 1.0f;
            area.qrFinderPatterns[k].centerY = p.y - 1.0f;
            area.qrFinderPatterns[k].moduleSize = kPixelsPerModule;
            area.qrFinderPatterns[k].score = k == 2 ? 40 : 80;
        }
        // A zone box outside the image would stop a search: none must happen.
        SetVertex(area, 2, veltrosan::VTPoint_<int>(symbol.image->cols() + 50, symbol.image->rows() + 50));
        FinderPatternFinder finder(symbol.image, false);
        ExpectFinders(symbol, finder.findEx(&area, nullptr), Name(c) + " with records");
    }
}

TEST(QRFinderSearch, ZoneReachingTheImageBorderIsClamped)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(2, 0);
    ASSERT_TRUE(symbol.image);
    // A locator zone reaching beyond the image on every side.
    KJQ_CodeArea area = ZoneOf(symbol, 6.0f);
    ASSERT_LT(area.GetVertex(0).x, 0);
    ASSERT_GT(area.GetVertex(2).y, symbol.image->rows());
    FinderPatternFinder finder(symbol.image, false);
    ExpectFinders(symbol, finder.findEx(&area, nullptr), "oversized zone");

    // A zone whose box touches the last column and row exactly.
    SetVertex(area, 2, veltrosan::VTPoint_<int>(symbol.image->cols() - 1, symbol.image->rows() - 1));
    SetVertex(area, 1, veltrosan::VTPoint_<int>(symbol.image->cols() - 1, area.GetVertex(1).y));
    SetVertex(area, 3, veltrosan::VTPoint_<int>(area.GetVertex(3).x, symbol.image->rows() - 1));
    ExpectFinders(symbol, finder.findEx(&area, nullptr), "zone on the border");
}

TEST(QRFinderSearch, FindsPatternsTouchingTheImageBorder)
{
    // Symbols drawn without a quiet zone, or with a one-module one, and no
    // locator records: the corner patterns lie on the image border. Every
    // version, the level rotating, and at every tenth version all levels;
    // every pattern found lies inside the image, at its true place.
    const char levels[4] = {'L', 'M', 'Q', 'H'};
    for (int margin : {0, 1}) {
        for (int version = 1; version <= 40; ++version) {
            for (int level = 0; level < 4; ++level) {
                if (level != version % 4 && version % 10 != 1 && version != 40)
                    continue;
                qrtest::SymbolStyle style;
                style.pixelsPerModule = 3;
                style.marginModules = margin;
                style.level = levels[level];
                qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(version, 0, "EDGE", false, style);
                ASSERT_TRUE(symbol.image) << "qrencode failed";
                ASSERT_EQ(version, symbol.version);
                const std::string what = "version " + std::to_string(version) + "-" + levels[level] +
                                         " with margin " + std::to_string(margin);
                KJQ_CodeArea area = ZoneOf(symbol);
                FinderPatternFinder finder(symbol.image, false);
                ExpectFinders(symbol, finder.findEx(&area, nullptr), what);
            }
        }
    }
}

TEST(QRFinderSearch, RecordsOutsideTheImageAreRefused)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(2, 0);
    ASSERT_TRUE(symbol.image);
    KJQ_CodeArea area = ZoneOf(symbol);
    SetRecords(symbol, area, {0, 1, 3});
    // A bottom-left record a little below the last row, to be taken over
    // without confirmation: it would become a pattern outside the image.
    area.qrFinderPatterns[3].centerY = static_cast<float>(symbol.image->rows()) + 1.5f;
    area.qrFinderPatterns[3].percentage = 30;
    bool direct = false;
    FinderPatternFinder finder(symbol.image, false);
    ExpectFinders(symbol, finder.findEx(&area, &direct), "bottom-left searched instead");

    // The same with confirmation: nothing of it is kept.
    area.qrFinderPatterns[3].percentage = 100;
    ExpectFinders(symbol, finder.findEx(&area, nullptr), "bottom-left searched after a failed confirmation");
}

TEST(QRFinderSearch, StrongRecordFailingConfirmationStillCounts)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(3, 0);
    ASSERT_TRUE(symbol.image);
    KJQ_CodeArea area = ZoneOf(symbol);
    SetRecords(symbol, area, {0, 1, 2, 3});
    // No finder pattern at the bottom-right record: the probe lines refuse
    // it, but at confidence 80 its centre is kept; the three real ones make
    // it the one missing corner.
    FinderPatternFinder finder(symbol.image, false);
    ExpectFinders(symbol, finder.findEx(&area, nullptr), "four strong records");

    // Three confirmed records and a weak one: the weak corner is the missing one.
    area.qrFinderPatterns[2].score = 54;
    ExpectFinders(symbol, finder.findEx(&area, nullptr), "one weak record");
}

TEST(QRFinderSearch, UnconfirmedRecordIsTheCornerLeftOut)
{
    for (const SymbolCase& c : {SymbolCase{2, 0}, SymbolCase{4, 0}, SymbolCase{7, 0}, SymbolCase{10, 0}}) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(c.version, c.degrees);
        ASSERT_TRUE(symbol.image);
        KJQ_CodeArea area = ZoneOf(symbol);
        SetRecords(symbol, area, {0, 2, 3});
        // A confident bottom-right record on no pattern is taken over; the
        // top-right one is too weak to use and is searched. All four corners
        // are then filled, and the record the probe lines refused, not the
        // weakest measured pattern, is the corner without a pattern.
        area.qrFinderPatterns[2].score = 100;
        FinderPatternFinder finder(symbol.image, false);
        ExpectFinders(symbol, finder.findEx(&area, nullptr), Name(c) + ", bottom-right record taken over");
    }
}

TEST(QRFinderSearch, CornerWithoutACentreGivesNoPatterns)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(3, 0);
    ASSERT_TRUE(symbol.image);
    KJQ_CodeArea area = ZoneOf(symbol);
    SetRecords(symbol, area, {0, 1, 3});
    // The bottom-left record lies on the top-left pattern: both confirm the
    // same corner and the bottom-left one has no centre to build from.
    area.qrFinderPatterns[3].centerX = area.qrFinderPatterns[0].centerX;
    area.qrFinderPatterns[3].centerY = area.qrFinderPatterns[0].centerY;
    FinderPatternFinder finder(symbol.image, false);
    EXPECT_FALSE(finder.findEx(&area, nullptr));
}

TEST(QRFinderSearch, WeakPercentageRecordIsTakenOverDirectly)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(2, 0);
    ASSERT_TRUE(symbol.image);
    KJQ_CodeArea area = ZoneOf(symbol);
    SetRecords(symbol, area, {0, 1, 3});
    // Far off the pattern: only a take-over keeps this centre.
    area.qrFinderPatterns[0].centerX += 7.0f;
    area.qrFinderPatterns[0].percentage = 30;
    const float expectedX = area.qrFinderPatterns[0].centerX;

    bool direct = false;
    FinderPatternFinder finder(symbol.image, false);
    auto info = finder.findEx(&area, &direct);
    EXPECT_TRUE(direct);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->getTopLeft());
    EXPECT_FLOAT_EQ(expectedX, info->getTopLeft()->getX());

    // Without the flag the record has to be confirmed, which fails so far off;
    // at confidence 80 its centre is still taken, as one missing corner of two.
    info = finder.findEx(&area, nullptr);
    ExpectFinders(symbol, info, "confirmation instead of take-over");
}

TEST(QRFinderSearch, NarrowedRectangleStaysInsideTheImage)
{
    FinderPatternFinder finder(qrtest::BlankImage(200, 200), false);
    QRPatternInfoByHorVerScan slots[4];
    slots[0].state = 1;
    slots[0].centres[0] = veltrosan::VTPoint_<float>(120.0f, 120.0f);
    slots[2].state = 1;
    slots[2].centres[0] = veltrosan::VTPoint_<float>(170.0f, 170.0f);
    veltrosan::VTRect_<int> rect(60, 60, 139, 139);
    // Grown by eight modules around both patterns the box leaves the image
    // to the right and at the bottom; both sides are cut back.
    ASSERT_TRUE(finder.UpdateLocRectByQRPatternInfo(slots, rect, 4.0f, 4.0f));
    EXPECT_EQ(88, rect.x);
    EXPECT_EQ(88, rect.y);
    EXPECT_LT(rect.x + rect.width, 200);
    EXPECT_LT(rect.y + rect.height, 200);

    // One filled slot, or two far apart for the zone, leave it unchanged.
    slots[2].state = 0;
    veltrosan::VTRect_<int> unchanged(60, 60, 139, 139);
    EXPECT_FALSE(finder.UpdateLocRectByQRPatternInfo(slots, unchanged, 4.0f, 4.0f));
    slots[2].state = 1;
    veltrosan::VTRect_<int> small(100, 100, 40, 40);
    EXPECT_FALSE(finder.UpdateLocRectByQRPatternInfo(slots, small, 4.0f, 4.0f));
    EXPECT_EQ(40, small.width);
}

TEST(QRFinderSearch, EmptyZoneGivesNoPatterns)
{
    FinderPatternFinder finder(qrtest::BlankImage(200, 200), false);
    KJQ_CodeArea area(200, 200);
    const veltrosan::VTPoint_<int> corners[4] = {{20, 20}, {180, 20}, {180, 180}, {20, 180}};
    area.SetVertices(corners);
    EXPECT_FALSE(finder.findEx(&area, nullptr));
    EXPECT_FALSE(finder.findEx(nullptr, nullptr));
}

TEST(MicroQRFinderSearch, FindsTheSinglePattern)
{
    for (int version = 1; version <= 4; ++version) {
        for (double degrees : {0.0, 15.0, 30.0}) {
            qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(version, degrees, "12345", true);
            ASSERT_TRUE(symbol.image);
            const std::string what = "M" + std::to_string(version) + " at " + std::to_string(degrees);
            const cv::Point2f truth = symbol.modulePoint(3.5f, 3.5f);
            KJQ_CodeArea area = ZoneOf(symbol);
            // From a locator record, a little off the centre.
            area.qrFinderPatterns[0].centerX = truth.x - 1.0f;
            area.qrFinderPatterns[0].centerY = truth.y + 1.0f;
            area.qrFinderPatterns[0].moduleSize = kPixelsPerModule;
            area.qrFinderPatterns[0].score = 70;
            FinderPatternFinder finder(symbol.image, true);
            auto info = finder.findEx(&area, nullptr);
            ASSERT_TRUE(info) << what;
            EXPECT_FALSE(info->getBottomLeft());
            EXPECT_FALSE(info->getTopRight());
            ASSERT_TRUE(info->getTopLeft()) << what;
            EXPECT_NEAR(truth.x, info->getTopLeft()->getX(), kPixelsPerModule / 2.0f) << what;
            EXPECT_NEAR(truth.y, info->getTopLeft()->getY(), kPixelsPerModule / 2.0f) << what;

            // Without records the corner windows reach to the zone centre,
            // which holds the whole pattern from M3 on; the module size then
            // comes from the narrowest dark runs, reliable when upright.
            if (version < 3 || degrees != 0.0)
                continue;
            KJQ_CodeArea bare = ZoneOf(symbol);
            info = finder.findEx(&bare, nullptr);
            ASSERT_TRUE(info && info->getTopLeft()) << what;
            EXPECT_NEAR(truth.x, info->getTopLeft()->getX(), kPixelsPerModule / 2.0f) << what << " searched";
            EXPECT_NEAR(truth.y, info->getTopLeft()->getY(), kPixelsPerModule / 2.0f) << what << " searched";
        }
    }
}

TEST(MicroQRFinderSearch, MeasuredPatternBeatsAMisplacedRecord)
{
    // A record lies at another corner of the symbol, as one left in the
    // coordinates of the picture the zone was cut from: no pattern there,
    // so it is taken over unconfirmed, with a confidence no measured
    // pattern can beat. The pattern measured at the true corner is the one
    // returned, never the record without centres.
    for (int version = 1; version <= 4; ++version) {
        for (double degrees : {0.0, 15.0, 30.0}) {
            qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(version, degrees, "12345", true);
            ASSERT_TRUE(symbol.image);
            const float n = static_cast<float>(symbol.dimension);
            const cv::Point2f truth = symbol.modulePoint(3.5f, 3.5f);
            const float at[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
            for (int corner : {1, 2, 3}) {
                const cv::Point2f wrong = symbol.modulePoint(at[corner][0], at[corner][1]);
                KJQ_CodeArea area = ZoneOf(symbol);
                QRLocationPattern& misplaced = area.qrFinderPatterns[corner];
                misplaced.centerX = wrong.x;
                misplaced.centerY = wrong.y;
                misplaced.moduleSize = kPixelsPerModule;
                misplaced.score = 100;
                // Confirmed from a fair record of its own, or, without one,
                // searched: that needs the whole pattern in its corner window
                // (M3 on) and an upright symbol for the module size.
                QRLocationPattern& real = area.qrFinderPatterns[0];
                real.centerX = truth.x;
                real.centerY = truth.y;
                real.moduleSize = kPixelsPerModule;
                for (int fair : {60, 0}) {
                    if (fair == 0 && (version < 3 || degrees != 0.0))
                        continue;
                    real.score = fair;
                    const std::string what = "M" + std::to_string(version) + " at " +
                                             std::to_string(static_cast<int>(degrees)) + ", record at corner " +
                                             std::to_string(corner) + (fair ? ", confirmed" : ", searched");
                    FinderPatternFinder finder(symbol.image, true);
                    auto info = finder.findEx(&area, nullptr);
                    ASSERT_TRUE(info && info->getTopLeft()) << what;
                    EXPECT_NEAR(truth.x, info->getTopLeft()->getX(), kPixelsPerModule / 2.0f) << what;
                    EXPECT_NEAR(truth.y, info->getTopLeft()->getY(), kPixelsPerModule / 2.0f) << what;
                    EXPECT_NEAR(kPixelsPerModule, info->getTopLeft()->getEstimatedModuleSize(), 1.5f) << what;
                }
            }
        }
    }
}

TEST(MicroQRFinderSearch, NothingFoundGivesNoPattern)
{
    FinderPatternFinder finder(qrtest::BlankImage(100, 100), true);
    KJQ_CodeArea area(100, 100);
    const veltrosan::VTPoint_<int> corners[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    area.SetVertices(corners);
    EXPECT_FALSE(finder.findEx(&area, nullptr));

    // A confident record where there is no pattern is no pattern either.
    area.qrFinderPatterns[0].centerX = 30.0f;
    area.qrFinderPatterns[0].centerY = 30.0f;
    area.qrFinderPatterns[0].moduleSize = 4.0f;
    area.qrFinderPatterns[0].score = 90;
    EXPECT_FALSE(finder.findEx(&area, nullptr));
}
