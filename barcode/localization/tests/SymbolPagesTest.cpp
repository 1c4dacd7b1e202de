/*
 * Symbols of several linear and stacked kinds are drawn by zint at known corners, located through
 * the contour pipeline, and the zones are scored by their overlap with those corners. CheckPage
 * does this for one page and also runs OpenCV's barcode detector on the same image. The test walks
 * the symbol table over several turns and one perspective view, and finally compares the two
 * tallies for the linear symbols.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/barcode.hpp>
#include <opencv2/imgproc.hpp>

#include "LinearZoneDriver.h"
#include "TurnedZintPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::SymbolPage;

// One row of the table: zint's arguments and data, the format mask given to the contour image, and
// whether the PDF417 checks apply. Stacked rows are left out of the comparison with OpenCV.
struct Symbol {
    const char* name;
    const char* options;
    const char* data;
    std::uint64_t formats;
    bool stacked;
};

const Symbol kSymbols[] = {
    {"Code 128", "-b 20 --notext --height=40", "LOC38-0123456789", 0x2, false},
    {"EAN-13", "-b 13 --notext --height=50 --guarddescent=0", "590123412345", 0x20, false},
    {"ITF", "-b 3 --notext --height=40", "0123456789012345", 0x200, false},
    {"Code 39", "-b 8 --notext --height=40", "LOC38 ZONES", 0x1, false},
    // Two data columns: wider symbols leave column gaps that no bar block
    // bridges at some turns.
    {"PDF417", "-b 55 --cols=2", "Zone locators on connected blocks 0123456789", 0x2000000, true},
    {"MicroPDF417", "-b 84", "MICRO PDF417 0123", 0x80000, true},
};

std::vector<cv::Point2f> Polygon(const KJQ_CodeArea& zone)
{
    std::vector<cv::Point2f> p;
    for (int k = 0; k < 4; ++k)
        p.emplace_back(static_cast<float>(zone.GetVertex(k).x), static_cast<float>(zone.GetVertex(k).y));
    return p;
}

// Shared area over joint area, for convex polygons only. Two 10 by 10 squares shifted by 5 share
// 50 of 150, giving 0.33. Two polygons without area give 0 instead of a division by zero.
double IoU(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b)
{
    std::vector<cv::Point2f> inter;
    const double common = cv::intersectConvexConvex(a, b, inter, true);
    const double all = cv::contourArea(a) + cv::contourArea(b) - common;
    return all > 0 ? common / all : 0.0;
}

// The remainder of a negative number is negative in C++, hence the added period. For 2 and 179
// with period 180, -177 becomes 3, and the shorter way round is 3.
int AngleGap(int a, int b, int period)
{
    const int d = ((a - b) % period + period) % period;
    return std::min(d, period - d);
}

struct PageResult {
    bool located = false;
    bool openCvLocated = false;
};

PageResult CheckPage(const Symbol& symbol, double degrees, bool perspective)
{
    PageResult result;
    const std::string name = std::string(symbol.name) + " at " + std::to_string(static_cast<int>(degrees)) +
                             (perspective ? " in perspective" : "");
    const SymbolPage page = locator_test::TurnedZintPage(symbol.options, symbol.data, 4, 1280, 960, degrees, perspective);
    if (page.page.empty()) {
        // This failure does not stop the test; the empty result counts as not located by either
        // detector.
        ADD_FAILURE() << name << ": zint or ImageMagick failed";
        return result;
    }
    VTContourImg contours(MakeRef<VTMatrix>(symboltools::binarize(page.page)));
    contours.SetOptionBarcodeFormat(symbol.formats);
    contours.ClassifyContours();
    const std::vector<VTRef<KJQ_CodeArea>> zones = locator_test::LocateLinearZones(contours);

    const std::vector<cv::Point2f> truth(page.corners, page.corners + 4);
    const KJQ_CodeArea* best = nullptr;
    double bestIoU = 0.0;
    int matches = 0;
    for (const VTRef<KJQ_CodeArea>& zone : zones) {
        const double iou = IoU(Polygon(*zone), truth);
        // The low bar of 0.3 exposes split or doubled zones: two halves of a symbol score about
        // 0.5 each and make two matches, where the best score alone would not tell why.
        matches += iou > 0.3 ? 1 : 0;
        // Best stays null when no zone overlaps the symbol at all; the overlap check below has
        // then already failed.
        if (iou > bestIoU) {
            bestIoU = iou;
            best = zone.get();
        }
    }
    EXPECT_GE(bestIoU, 0.8) << name << " (" << zones.size() << " zones)";
    EXPECT_EQ(matches, 1) << name << ": one zone per symbol";
    if (best) {
        const int type = best->formatContainer.locatedType;
        if (symbol.stacked) {
            EXPECT_TRUE(type & (LBF_PDF417 | LBF_MICRO_PDF417)) << name << " type " << type;
            EXPECT_TRUE(best->pdf417Info.hasStartPattern && best->pdf417Info.hasStopPattern) << name;
        } else {
            EXPECT_TRUE(type & LBF_ONED) << name << " type " << type;
        }
        // Across the bars: the reading direction up to its sense.
        const int expected = static_cast<int>(std::lround(degrees)) % 360;
        EXPECT_LE(AngleGap(best->angle, expected, 180), 3) << name << " angle " << best->angle;
        // Only the overlap decides the tally; a wrong type or angle fails its own check.
        result.located = bestIoU >= 0.8;
    }

    cv::barcode::BarcodeDetector detector;
    std::vector<cv::Point2f> corners;
    if (detector.detect(page.page, corners)) {
        // The detector returns a flat list with four corners for each symbol, and the search ends
        // at the first one that fits.
        for (std::size_t i = 0; i + 3 < corners.size() && !result.openCvLocated; i += 4) {
            std::vector<cv::Point2f> found(corners.begin() + static_cast<std::ptrdiff_t>(i),
                                           corners.begin() + static_cast<std::ptrdiff_t>(i) + 4);
            std::vector<cv::Point2f> hull;
            // The hull puts the four points in convex order, which the intersection needs whatever
            // order the detector used.
            cv::convexHull(found, hull);
            // OpenCV passes at 0.5 while the locator needs 0.8, so the comparison leans towards
            // OpenCV.
            result.openCvLocated = IoU(hull, truth) > 0.5;
        }
    }
    return result;
}

TEST(SymbolPages, EachSymbolGivesOneZoneOnItsCorners)
{
    // Four linear symbols on five pages each allow at most 20 points a side.
    int located = 0;
    int openCvLocated = 0;
    for (const Symbol& symbol : kSymbols) {
        for (const double degrees : {0.0, 30.0, 90.0, 150.0}) {
            const PageResult r = CheckPage(symbol, degrees, false);
            if (!symbol.stacked) {
                located += r.located ? 1 : 0;
                openCvLocated += r.openCvLocated ? 1 : 0;
            }
        }
        const PageResult r = CheckPage(symbol, 30.0, true);
        if (!symbol.stacked) {
            located += r.located ? 1 : 0;
            openCvLocated += r.openCvLocated ? 1 : 0;
        }
    }
    EXPECT_GE(located, openCvLocated) << "linear symbols located, against OpenCV's detector";
}

}  // namespace
