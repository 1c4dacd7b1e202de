/*
 * Renders barcode symbols with command-line generators and loads them as grey and binary matrices.
 * Each renderer makes a scratch folder, runs its commands there, reads the PNG into memory and
 * only then removes the folder. A failed step yields an image whose empty() is true.
 */
#include "BenchImages.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace samplingbench {

namespace {

// The grey image read back from file and thresholded; empty when not ok.
BenchImage ReadBack(const std::string& file, bool ok)
{
    BenchImage image;
    image.grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
    // Returning here leaves binary and greyImage null, so callers must test empty() before they
    // use either.
    if (image.grey.empty())
        return image;
    cv::Mat binary;
    // The inversion makes dark modules 255: grey 127 becomes 255, grey 128 becomes 0.
    cv::threshold(image.grey, binary, 127, 255, cv::THRESH_BINARY_INV);
    image.binary = veltrosan::MakeRef<veltrosan::VTMatrix>(binary);
    image.greyImage = veltrosan::MakeRef<veltrosan::VTMatrix>(image.grey);
    return image;
}

}  // namespace

BenchImage RenderSymbol(const std::string& head, const std::string& tail)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "sampling-bench-");
    if (dir.empty())
        return BenchImage();
    const std::string file = dir + "/symbol.png";
    bool ok = false;
    // head and tail reach the shell as they stand, so an argument with spaces must arrive already
    // quoted; only the file path is quoted here.
    symboltools::run(head + " -o " + symboltools::shellQuote(file) + " " + tail, &ok);
    BenchImage image = ReadBack(file, ok);
    symboltools::removeTempDir(dir);
    return image;
}

BenchImage RenderMaxiCode(const std::string& options, const std::string& text, int pixelsPerModule)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "sampling-bench-");
    if (dir.empty())
        return BenchImage();
    // svg is quoted once here because it is used only inside commands, while file stays raw for
    // imread and is quoted where the shell sees it.
    const std::string svg = symboltools::shellQuote(dir + "/symbol.svg");
    const std::string file = dir + "/symbol.png";
    bool ok = false;
    symboltools::run("zint -b 57 " + options + " --scale=1 --filetype=svg -o " + svg + " -d " +
                         symboltools::shellQuote(text),
                     &ok);
    // ImageMagick would stroke the background rectangle into a frame and
    // every hexagon a pixel fatter.
    if (ok)
        symboltools::run("sed -i -e '/<rect/d' -e 's/<g id=\"barcode\" fill=\"#000000\">/<g id=\"barcode\" "
                         "fill=\"#000000\" stroke=\"none\">/' " + svg,
                         &ok);
    if (ok)
        symboltools::run("convert -density " + std::to_string(48 * pixelsPerModule) + " -background white " + svg +
                             " -flatten -colorspace Gray -depth 8 -bordercolor white -border " +
                             std::to_string(2 * pixelsPerModule) + " " + symboltools::shellQuote(file),
                         &ok);
    BenchImage image = ReadBack(file, ok);
    symboltools::removeTempDir(dir);
    return image;
}

}  // namespace samplingbench
