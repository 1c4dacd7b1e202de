#include "BenchImages.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace samplingbench {

BenchImage RenderSymbol(const std::string& head, const std::string& tail)
{
    BenchImage image;
    const std::string dir = symboltools::makeTempDir(std::string(), "sampling-bench-");
    if (dir.empty())
        return image;
    const std::string file = dir + "/symbol.png";
    bool ok = false;
    symboltools::run(head + " -o " + symboltools::shellQuote(file) + " " + tail, &ok);
    image.grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    if (image.grey.empty())
        return image;
    cv::Mat binary;
    cv::threshold(image.grey, binary, 127, 255, cv::THRESH_BINARY_INV);
    image.binary = veltrosan::MakeRef<veltrosan::VTMatrix>(binary);
    image.greyImage = veltrosan::MakeRef<veltrosan::VTMatrix>(image.grey);
    return image;
}

}  // namespace samplingbench
