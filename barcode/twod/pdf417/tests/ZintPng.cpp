/*
 * Draws a symbol by running zint through the shell, then loads the PNG and sets dark pixels to
 * 255; a failed command or an unreadable picture gives null.
 */
#include <cstdlib>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "ZintSymbols.h"
#include "testsupport/ShellTools.h"

namespace pdf417test {

veltrosan::VTRef<veltrosan::VTMatrix> zintPng(const std::string& options, const std::string& data, int rotate)
{
    // One directory for the whole program, removed when it ends.
    static const symboltools::ScratchDir dir(testing::TempDir(), "pdf417");
    // Numbers the files, so calls in one run do not overwrite each other's picture.
    static int counter = 0;
    std::string path = dir.path + "/symbol" + std::to_string(counter++) + ".png";
    std::string command = "zint " + options + " --quietzones --scale=1.5 --rotate=" + std::to_string(rotate) + " -o " + path +
                          " -d " + symboltools::shellQuote(data) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return nullptr;
    auto image = veltrosan::MakeRef<veltrosan::VTMatrix>(grey.rows, grey.cols, CV_8UC1, 0, true);
    // The threshold splits at 128: grey 127 becomes a bar, grey 128 does not.
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (grey.at<unsigned char>(y, x) < 128)
                image->GetMat().at<std::uint8_t>(y, x) = 255;
    return image;
}

}  // namespace pdf417test
