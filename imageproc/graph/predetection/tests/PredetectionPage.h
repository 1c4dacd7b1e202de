/*
 * Builds a page with two real barcodes at known places and the chain of image stages that region
 * detection reads from, so that tests can run DP_DetectROIs on a whole picture. A test makes the
 * page, gives its image to StageChain, asks Detect for a process and compares the resulting
 * corners with the page's rectangles through Covers. The page depends on external command-line
 * tools, so its image has to be checked for being empty first.
 */
#pragma once

#include <cstdlib>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "falvex/DP_DetectROIs.h"
#include "falvex/ModeHashValue.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "PredetectionTestSupport.h"
#include "testsupport/TempDir.h"

namespace predetect_test {

using namespace veltrosan;

// A light 1200x900 page with a QR code (qrencode) and a Code 128 symbol
// (zint) pasted on it by ImageMagick.
struct BarcodePage {
    cv::Mat image;  // BGR; empty when a tool failed
    cv::Rect qr;
    cv::Rect linear;
};

// The third command reads the files written by the first two, so the order matters. The first
// command that fails, a missing tool included, ends the work with an empty image and empty
// rectangles.
inline BarcodePage MakeBarcodePage()
{
    testsupport::TempDir dir("predetect_page");
    const std::string qr = dir.File("qr.png"), linear = dir.File("c128.png"), page = dir.File("page.png");
    const std::string commands[] = {
        "qrencode -s 6 -m 0 -o '" + qr + "' 'PREDETECTION TEST 0123456789'",
        "zint -b 20 --scale 2 --height 40 --notext -d 'ABC-1234567' -o '" + linear + "'",
        "convert -size 1200x900 xc:'#e4e4e4' '" + qr + "' -geometry +720+140 -composite '" + linear +
            "' -geometry +110+560 -composite -type TrueColor '" + page + "'",
    };
    BarcodePage out;
    for (const std::string& command : commands) {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            return out;
    }
    // The tools decide how large the symbols come out, so the sizes are read back from the files.
    // The offsets repeat those in the -geometry options and must change with them.
    const cv::Mat qrImage = cv::imread(qr, cv::IMREAD_GRAYSCALE);
    const cv::Mat linearImage = cv::imread(linear, cv::IMREAD_GRAYSCALE);
    out.qr = cv::Rect(720, 140, qrImage.cols, qrImage.rows);
    out.linear = cv::Rect(110, 560, linearImage.cols, linearImage.rows);
    out.image = cv::imread(page, cv::IMREAD_COLOR);
    return out;
}

// The image stages region predetection runs on, for the whole of a picture.
struct StageChain {
    // Each stage is built on a pointer to the one before, which fixes the order of these lines.
    // Both modes are hashed before a stage receives their address.
    StageChain(const cv::Mat& picture, int scaleDownThreshold)
    {
        VTRef<VTMatrix> image(new VTMatrix(picture));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100000));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        CalcHashValueOfMode(conversion);
        CalcHashValueOfMode(transformation);
        colour = VTRef<DP_ColourImage>(new DP_ColourImage(region.get()));
        scaled = VTRef<DP_ScalingDownImage>(new DP_ScalingDownImage(colour.get(), scaleDownThreshold));
        gray = VTRef<DP_ColourConvertImage>(new DP_ColourConvertImage(scaled.get(), &conversion));
        transformed = VTRef<DP_GrayTransformImage>(new DP_GrayTransformImage(gray.get(), &transformation));
    }
    // As the predetected-regions unit builds it: the grayscale input only
    // for the gray contrast mode.
    VTRef<DP_DetectROIs> Detect(VTLX_RegionPredetectionModeStruct& mode)
    {
        // Other modes get a null parent, so their picture comes only from the scaled image set
        // below.
        DP_GrayTransformImage* parent = mode.mode == RPM_GENERAL_GRAY_CONTRAST ? transformed.get() : nullptr;
        VTRef<DP_DetectROIs> process(new DP_DetectROIs(parent, &mode));
        process->SetScalingDownImageData(scaled.get());
        return process;
    }

    // Members are destroyed in reverse order, so the stages go before the region and source they
    // were built on, and both modes outlive them all.
    VTLX_ColourConversionModeStruct conversion;
    VTLX_GrayscaleTransformationModeStruct transformation{GTM_ORIGINAL};
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<DP_ColourImage> colour;
    VTRef<DP_ScalingDownImage> scaled;
    VTRef<DP_ColourConvertImage> gray;
    VTRef<DP_GrayTransformImage> transformed;
};

// Whether the quadrilateral's bounding box holds r, give or take tolerance.
inline bool Covers(const VTPoint_<int>* v, const cv::Rect& r, int tolerance)
{
    // Taking extremes over all four corners makes the test independent of which corner comes
    // first.
    int left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, v[i].x);
        right = std::max(right, v[i].x);
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    // Far edges are inclusive: for a rectangle at x 110 with width 200 and tolerance 10, left may
    // be at most 120 and right must be at least 299.
    return left <= r.x + tolerance && top <= r.y + tolerance && right >= r.x + r.width - 1 - tolerance &&
           bottom >= r.y + r.height - 1 - tolerance;
}

}  // namespace predetect_test
