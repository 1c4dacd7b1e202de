#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "testsupport/TempDir.h"

namespace imaging_test {

// Reads a binary PGM (P5, 8-bit) as written by ImageMagick.
inline cv::Mat ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        return cv::Mat();
    cv::Mat m(height, width, CV_8UC1);
    in.read(reinterpret_cast<char*>(m.data), static_cast<std::streamsize>(width) * height);
    return in ? m : cv::Mat();
}

// A blurred, noisy gray photo-like image of a QR code made by qrencode and
// ImageMagick; empty when the tools are missing.
inline cv::Mat MakeQrPhoto(const std::string& text, int scalePercent = 400)
{
    const testsupport::TempDir dir("imaging");
    if (dir.path().empty())
        return cv::Mat();
    const std::string png = dir.File("code.png");
    const std::string pgm = dir.File("code.pgm");
    std::ostringstream cmd;
    cmd << "qrencode -o '" << png << "' '" << text << "' && convert '" << png << "' -scale " << scalePercent
        << "% -blur 0x2 -fill gray30 -tint 60 -seed 23 -attenuate 0.4 +noise Gaussian -colorspace gray -depth 8 '"
        << pgm << "'";
    const bool made = std::system(cmd.str().c_str()) == 0;
    return made ? ReadPgm(pgm) : cv::Mat();
}

}  // namespace imaging_test
