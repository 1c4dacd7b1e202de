/*
 * Supplies the pictures and region checks shared by the predetection tests. Pictures are made as
 * cv::Mat, either drawn from a seeded generator or rendered by zint, and wrapped by Matrix for the
 * code under test. The checks treat a region's corners as inclusive pixels running clockwise from
 * the top left.
 */
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/TempDir.h"
#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "falvex/VTMatrix.h"

namespace predetect_test {

using namespace veltrosan;

inline VTLX_RegionPredetectionModeStruct Mode(RegionPredetectionMode m)
{
    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = m;
    return mode;
}

// A fresh directory under the test temp dir, removed with its files.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("predetect") {}
};

// A symbol rendered by zint as a gray image, empty when zint fails.
inline cv::Mat ZintSymbol(const TempDir& dir, const std::string& name, const std::string& args)
{
    // The arguments go to the shell as they stand, so one string can carry several options. The
    // image is loaded into memory and no longer needs the file afterwards.
    const std::string file = dir.File(name + ".png");
    const std::string command = "zint " + args + " --notext -o '" + file + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return cv::Mat();
    return cv::imread(file, cv::IMREAD_GRAYSCALE);
}

// Light paper-like texture: gray noise with sparse one-pixel dark specks.
inline cv::Mat TexturedBackground(int rows, int cols, unsigned seed)
{
    cv::Mat bg(rows, cols, CV_8UC1, cv::Scalar(235));
    cv::RNG rng(seed);
    // Unsigned pixels clip negative draws to 0, so the noise only darkens the page and 235 stays
    // its upper limit.
    cv::Mat noise(rows, cols, CV_8UC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 6);
    bg -= noise;
    // A 480 by 640 page gets 307200 / 300 = 1024 draws; repeated positions can leave fewer specks.
    for (int i = 0; i < rows * cols / 300; ++i)
        bg.at<unsigned char>(rng.uniform(0, rows), rng.uniform(0, cols)) = 60;
    return bg;
}

inline VTMatrix Matrix(const cv::Mat& m, bool binary = false)
{
    // The clone keeps later drawing on the caller's picture from changing this matrix.
    VTMatrix out(m.clone());
    out.SetBinaryImage(binary);
    return out;
}

inline bool QuadContains(const VT_RegionOfInterest& q, const cv::Rect& r, int tolerance)
{
    const VTPoint_<int>* v = q.GetVertices();
    // Relies on the corner order: 0 and 3 are the left corners, 1 and 2 the right ones.
    const int left = std::min(v[0].x, v[3].x), right = std::max(v[1].x, v[2].x);
    const int top = std::min(v[0].y, v[1].y), bottom = std::max(v[2].y, v[3].y);
    return left <= r.x + tolerance && top <= r.y + tolerance && right >= r.x + r.width - 1 - tolerance &&
           bottom >= r.y + r.height - 1 - tolerance;
}

inline bool IsWholeImage(const VT_RegionOfInterest& q, int cols, int rows)
{
    // A 640 by 480 image must give (0, 0), (639, 0), (639, 479), (0, 479), in that order.
    const VTPoint_<int>* v = q.GetVertices();
    return v[0] == VTPoint_<int>(0, 0) && v[1] == VTPoint_<int>(cols - 1, 0) &&
           v[2] == VTPoint_<int>(cols - 1, rows - 1) && v[3] == VTPoint_<int>(0, rows - 1);
}

inline size_t CountRegions(const RegionOfInterestGroups& groups)
{
    size_t n = 0;
    for (const auto& g : groups)
        n += g.size();
    return n;
}

}  // namespace predetect_test
