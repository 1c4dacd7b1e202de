#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include "falvex/VTMatrix.h"
#include "ostrune/ImageSourceErrorListener.h"
#include "../../../testsupport/TempDir.h"

namespace iotest {

// Collects the errors an image source reports.
struct Errors : veltrosan::basic_structures::CImageSourceErrorListener {
    void OnErrorReceived(int code, const char* message) override
    {
        received.emplace_back(code, message ? message : "");
    }
    std::vector<std::pair<int, std::string>> received;
};

inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A fresh directory for one test's generated files, removed with them.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("imageio") {}
    // The path with a trailing slash, for file names to follow.
    std::string Prefix() const { return path().empty() ? path() : path() + "/"; }
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Pixels of an image file as ImageMagick decodes them (rows top first).
inline std::vector<unsigned char> MagickPixels(const std::string& path, const std::string& map, const std::string& dir,
                                               const std::string& extra = "")
{
    const std::string out = dir + "reference.raw";
    if (!Run("convert " + extra + " '" + path + "' -depth 8 " + map + ":'" + out + "'"))
        return {};
    return ReadBytes(out);
}

// Largest channel difference between a BGR or gray matrix and packed
// reference pixels in "rgb" or "gray" order.
inline int MaxDifference(const veltrosan::VTMatrix& m, const std::vector<unsigned char>& ref)
{
    const cv::Mat& mat = m.GetMat();
    const int ch = mat.channels();
    if (mat.empty() || ref.size() != static_cast<size_t>(mat.rows) * mat.cols * ch)
        return 1000;
    int worst = 0;
    for (int y = 0; y < mat.rows; ++y) {
        const unsigned char* row = mat.ptr(y);
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < ch; ++c) {
                const int mine = row[x * ch + (ch == 3 ? 2 - c : c)];
                const int theirs = ref[(static_cast<size_t>(y) * mat.cols + x) * ch + c];
                worst = std::max(worst, std::abs(mine - theirs));
            }
    }
    return worst;
}

// A small colourful picture to turn into fixtures.
inline bool MakeSource(const std::string& path)
{
    return Run("convert -size 37x23 gradient:red-blue \\( -size 37x23 gradient:yellow-black -rotate 90 -resize 37x23! \\) "
               "-compose multiply -composite -fill white -draw 'rectangle 3,3 10,9' -alpha off '" + path + "'");
}

// A minimal PDF of `pages` pages of 144 x 72 points, page i filled with the
// grey (i * 40) / 255 in a rectangle at the left half.
inline std::string MakePdf(int pages)
{
    std::vector<std::string> objects;
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        char grey[16];
        std::snprintf(grey, sizeof(grey), "%.3f", i * 40 / 255.0);
        const std::string content = std::string(grey) + " g 0 0 72 72 re f";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace iotest
