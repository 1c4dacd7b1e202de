#pragma once

// Helpers shared by the two-dimensional decoder tests: running the Debian
// symbol generators and turning their module dumps into bit grids.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace symboltools {

using Grid = std::vector<std::vector<bool>>;  // [row][column], true = dark

// Single-quotes a text for /bin/sh.
inline std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command and returns its standard output; ok tells whether it
// exited with status 0.
inline std::string run(const std::string& command, bool* ok = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        if (ok)
            *ok = false;
        return output;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (ok)
        *ok = status == 0;
    return output;
}

// A fresh directory under the test temp folder for files the tools write.
inline std::string makeTempDir()
{
    std::string pattern = testing::TempDir() + "symXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            result.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

// zint --dump: one line per row, hexadecimal digits (blank separated) holding
// the modules most significant bit first. width chooses how many bits of a
// row are modules; 0 takes the row count (square symbols).
inline Grid parseZintDump(const std::string& dump, int width = 0)
{
    Grid grid;
    for (const std::string& line : lines(dump)) {
        std::vector<bool> row;
        for (char c : line) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            if (v < 0)
                continue;
            for (int b = 3; b >= 0; --b)
                row.push_back(((v >> b) & 1) != 0);
        }
        if (!row.empty())
            grid.push_back(row);
    }
    const int w = width > 0 ? width : static_cast<int>(grid.size());
    for (auto& row : grid)
        row.resize(static_cast<std::size_t>(w), false);
    return grid;
}

// Hex digits per dumped row, to bound the width of a non-square symbol.
inline int dumpRowBits(const std::string& dump)
{
    std::vector<std::string> all = lines(dump);
    if (all.empty())
        return 0;
    int digits = 0;
    for (char c : all[0])
        if (c != ' ')
            ++digits;
    return digits * 4;
}

// dmtxwrite --preview: each module is two characters ("XX" dark), after a
// margin of two modules.
inline Grid parseDmtxPreview(const std::string& preview)
{
    Grid grid;
    for (const std::string& line : lines(preview)) {
        if (line.find('X') == std::string::npos)
            continue;
        std::vector<bool> row;
        for (std::size_t i = 4; i + 1 < line.size() + 1; i += 2)
            row.push_back(line[i] == 'X');
        grid.push_back(row);
    }
    std::size_t width = 0;
    for (const auto& row : grid)
        width = std::max(width, row.size());
    for (auto& row : grid)
        row.resize(width, false);
    return grid;
}

inline veltrosan::VTRef<zxing::BitMatrix> toBitMatrix(const Grid& grid)
{
    const int height = static_cast<int>(grid.size());
    const int width = height ? static_cast<int>(grid[0].size()) : 0;
    veltrosan::VTRef<zxing::BitMatrix> bits(new zxing::BitMatrix(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                bits->set(x, y);
    return bits;
}

inline std::string bytesOf(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

}  // namespace symboltools
