#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace lines_test {

// Module row of a linear symbol from `zint --dump` (hex digits, one bit per
// module, 1 = bar); empty when zint is missing.
inline std::vector<int> ZintModules(int symbology, const std::string& data)
{
    const std::string command = "zint -b " + std::to_string(symbology) + " --dump -d '" + data + "' 2>/dev/null";
    std::vector<int> bits;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return bits;
    int c;
    while ((c = fgetc(pipe)) != EOF && c != '\n') {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        for (int b = 3; b >= 0; --b)
            bits.push_back((v >> b) & 1);
    }
    pclose(pipe);
    while (!bits.empty() && bits.back() == 0)  // the row is padded to whole hex digits
        bits.pop_back();
    return bits;
}

// Binary image of the module row: bars 255, spaces and quiet zones 0.
inline cv::Mat RenderRow(const std::vector<int>& modules, int scale, int quiet, int height)
{
    const int width = (static_cast<int>(modules.size()) + 2 * quiet) * scale;
    cv::Mat img(height, width, CV_8UC1, cv::Scalar(0));
    for (size_t m = 0; m < modules.size(); ++m)
        if (modules[m])
            img.colRange((quiet + static_cast<int>(m)) * scale, (quiet + static_cast<int>(m) + 1) * scale) =
                cv::Scalar(255);
    return img;
}

// Widths of the runs of equal modules, the quiet zones included.
inline std::vector<int> RunWidths(const std::vector<int>& modules, int quiet)
{
    std::vector<int> widths{quiet};
    int previous = 0;
    for (int m : modules) {
        if (m == previous)
            ++widths.back();
        else
            widths.push_back(1);
        previous = m;
    }
    if (previous == 0)
        widths.back() += quiet;
    else
        widths.push_back(quiet);
    return widths;
}

}  // namespace lines_test
