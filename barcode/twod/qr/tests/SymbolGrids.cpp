#include "SymbolGrids.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace symbolgrids {

using veltrosan::MakeRef;
using veltrosan::VTRef;
using zxing::BitMatrix;

std::string makeTempDir()
{
    std::string pattern = testing::TempDir() + "qrdecode-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

void removeTempDir(const std::string& dir)
{
    if (dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), n);
    if (pclose(pipe) != 0)
        return std::string();
    return output;
}

std::string writeFile(const std::string& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

VTRef<BitMatrix> parseQrencodeAscii(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    if (lines.empty())
        return VTRef<BitMatrix>();
    int height = static_cast<int>(lines.size());
    int width = static_cast<int>(lines[0].size() / 2);
    VTRef<BitMatrix> grid = MakeRef<BitMatrix>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && 2 * x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()); ++x)
            if (lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(2 * x)] == '#')
                grid->set(x, y);
    return grid;
}

VTRef<BitMatrix> parseZintDump(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string hex;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += c;
        if (!hex.empty())
            lines.push_back(hex);
    }
    if (lines.empty())
        return VTRef<BitMatrix>();
    int dimension = static_cast<int>(lines.size());
    VTRef<BitMatrix> grid = MakeRef<BitMatrix>(dimension);
    for (int y = 0; y < dimension; ++y) {
        const std::string& hex = lines[static_cast<std::size_t>(y)];
        for (int x = 0; x < dimension && x / 4 < static_cast<int>(hex.size()); ++x) {
            int digit = std::stoi(hex.substr(static_cast<std::size_t>(x / 4), 1), nullptr, 16);
            if (digit & (8 >> (x % 4)))
                grid->set(x, y);
        }
    }
    return grid;
}

VTRef<BitMatrix> qrencodeGrid(const std::string& dir, const std::string& data, const std::string& extraOptions)
{
    std::string input = writeFile(dir, "qrencode-input.bin", data);
    std::string output = runCommand("qrencode -t ASCII -m 0 " + extraOptions + " -r '" + input + "' -o -");
    return parseQrencodeAscii(output);
}

VTRef<BitMatrix> zintGrid(const std::string& dir, const std::string& data, const std::string& options)
{
    std::string input = writeFile(dir, "zint-input.bin", data);
    std::string output = runCommand("zint " + options + " --dump -i '" + input + "'");
    return parseZintDump(output);
}

VTRef<BitMatrix> transposed(const BitMatrix& grid)
{
    int width = static_cast<int>(grid.getWidth());
    int height = static_cast<int>(grid.getHeight());
    VTRef<BitMatrix> out = MakeRef<BitMatrix>(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grid.get(x, y))
                out->set(y, x);
    return out;
}

bool sameGrid(const BitMatrix& a, const BitMatrix& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (std::size_t y = 0; y < a.getHeight(); ++y)
        for (std::size_t x = 0; x < a.getWidth(); ++x)
            if (a.get(static_cast<int>(x), static_cast<int>(y)) != b.get(static_cast<int>(x), static_cast<int>(y)))
                return false;
    return true;
}

}  // namespace symbolgrids
