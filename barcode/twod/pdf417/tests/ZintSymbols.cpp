#include "ZintSymbols.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace pdf417test {

std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        return std::string();
    return out;
}

std::string shellQuote(const std::string& text)
{
    std::string q = "'";
    for (char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

Grid zintDump(const std::string& options, const std::string& data)
{
    Grid grid;
    std::istringstream lines(run("zint --dump " + options + " -d " + shellQuote(data) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<bool> row;
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token)
            for (char c : token) {
                int v = static_cast<int>(std::strtol(std::string(1, c).c_str(), nullptr, 16));
                for (int b = 3; b >= 0; --b)
                    row.push_back((v >> b) & 1);
            }
        if (!row.empty())
            grid.push_back(row);
    }
    return grid;
}

namespace {
Grid cut(const Grid& raw, std::size_t width)
{
    Grid out;
    for (const auto& row : raw)
        out.emplace_back(row.begin(), row.begin() + static_cast<long>(std::min(width, row.size())));
    return out;
}
}  // namespace

Grid trimPdf417(const Grid& raw, bool compact)
{
    if (raw.empty())
        return raw;
    // Rows are padded to whole hex digits; the real width is the largest
    // of the format's widths that fits.
    std::size_t bits = raw[0].size();
    std::size_t width = 0;
    for (std::size_t c = 1; c <= 30; ++c) {
        std::size_t w = compact ? 17 * c + 35 : 17 * c + 69;
        if (w <= bits && bits - w < 8)
            width = w;
    }
    return cut(raw, width);
}

Grid trimMicro(const Grid& raw)
{
    if (raw.empty())
        return raw;
    std::size_t bits = raw[0].size();
    for (std::size_t w : {38u, 55u, 82u, 99u})
        if (w <= bits && bits - w < 8)
            return cut(raw, w);
    return Grid();
}

veltrosan::VTRef<zxing::BitMatrix> toBitMatrix(const Grid& grid)
{
    auto m = veltrosan::MakeRef<zxing::BitMatrix>(static_cast<int>(grid[0].size()), static_cast<int>(grid.size()));
    for (std::size_t y = 0; y < grid.size(); ++y)
        for (std::size_t x = 0; x < grid[y].size(); ++x)
            if (grid[y][x])
                m->set(static_cast<int>(x), static_cast<int>(y));
    return m;
}

bool sameGrid(const Grid& grid, const zxing::BitMatrix& matrix)
{
    if (grid.empty() || matrix.getHeight() != grid.size() || matrix.getWidth() != grid[0].size())
        return false;
    for (std::size_t y = 0; y < grid.size(); ++y)
        for (std::size_t x = 0; x < grid[y].size(); ++x)
            if (matrix.get(static_cast<int>(x), static_cast<int>(y)) != grid[y][x])
                return false;
    return true;
}

veltrosan::VTRef<zxing::pdf417::BinaryImage> render(const Grid& grid, int scale, int rowHeight, int quiet)
{
    const int w = static_cast<int>(grid[0].size());
    const int h = static_cast<int>(grid.size());
    auto image = veltrosan::MakeRef<zxing::pdf417::BinaryImage>((h * rowHeight + 2 * quiet) * scale,
                                                                (w + 2 * quiet) * scale);
    for (int y = 0; y < h * rowHeight * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            if (grid[static_cast<std::size_t>(y / (rowHeight * scale))][static_cast<std::size_t>(x / scale)])
                image->set(x + quiet * scale, y + quiet * scale, 255);
    return image;
}

std::string tempDir()
{
    std::string pattern = testing::TempDir() + "pdf417XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = mkdtemp(buffer.data());
    return dir ? std::string(dir) : std::string();
}

veltrosan::VTRef<zxing::pdf417::BinaryImage> zintPng(const std::string& options, const std::string& data, int rotate)
{
    static const std::string dir = tempDir();
    static int counter = 0;
    std::string path = dir + "/symbol" + std::to_string(counter++) + ".png";
    std::string command = "zint " + options + " --quietzones --scale=1.5 --rotate=" + std::to_string(rotate) + " -o " + path +
                          " -d " + shellQuote(data) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return nullptr;
    auto image = veltrosan::MakeRef<zxing::pdf417::BinaryImage>(grey.rows, grey.cols);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (grey.at<unsigned char>(y, x) < 128)
                image->set(x, y, 255);
    return image;
}

}  // namespace pdf417test
