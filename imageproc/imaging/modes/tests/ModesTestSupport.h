#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/TempDir.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace modes_test {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

// A fresh directory under the test temp dir, removed with its files.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("modes") {}
};

// Output of a shell command; ok is false when it exits non-zero.
inline std::string RunCommand(const std::string& command, bool* ok = nullptr)
{
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        if (ok)
            *ok = false;
        return out;
    }
    std::array<char, 512> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (ok)
        *ok = status == 0;
    return out;
}

inline bool HasTool(const std::string& tool)
{
    bool ok = false;
    RunCommand("command -v " + tool, &ok);
    return ok;
}

inline VTRef<VTMatrix> LoadGray(const std::string& path)
{
    cv::Mat m = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (m.empty())
        return VTRef<VTMatrix>();
    return veltrosan::MakeRef<VTMatrix>(m);
}

// Decodes a gray image with zbarimg: "TYPE:text" lines, or empty.
inline std::string DecodeWithZbar(const cv::Mat& gray, const TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name + ".png");
    if (!cv::imwrite(path, gray))
        return std::string();
    return RunCommand("zbarimg --quiet '" + path + "'");
}

// A binary image (255 = dark) as the printable gray image it came from.
inline cv::Mat BinaryToPrint(const VTMatrix& binary)
{
    cv::Mat out = cv::Scalar::all(255) - binary.GetMat();
    return out;
}

}  // namespace modes_test
