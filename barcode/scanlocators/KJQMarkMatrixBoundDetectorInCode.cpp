/*
 * Decides whether a straight line runs through the marks of a code, the test that PushInBoundary
 * repeats while it moves a side inward. The line is turned into pixels once, then one of two
 * separate tests runs on them. On the binary image, runs of mark pixels are counted; on the gray
 * image, the waves of the line's profile are weighed together with the level step between its two
 * sides. Only the gray test can fill positions.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

bool Inside(const cv::Mat& image, const VTPoint_<int>& p)
{
    return p.x >= 0 && p.y >= 0 && p.x < image.cols && p.y < image.rows;
}

}  // namespace

bool KJQMarkMatrixBoundDetector::IsBoundaryInCodeArea(const VT_LineSegmentEnhanced& line, bool useGray,
                                                      float contrast, int halfExtremes, int lineModuleSize,
                                                      std::vector<int>& positions)
{
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    if (!useGray) {
        const cv::Mat& image = binaryImage->GetMat();
        const int markValue = marksAreDark ? 0 : 255;
        std::vector<int> runs;
        const VTPoint_<int>* previous = nullptr;
        for (const VTPoint_<int>& p : pixels) {
            if (!Inside(image, p) || image.at<unsigned char>(p.y, p.x) != markValue)
                continue;
            // A collected pixel next to the previous one continues its run.
            if (previous && std::abs(p.x - previous->x) < 2 && std::abs(p.y - previous->y) < 2)
                ++runs.back();
            else
                runs.push_back(1);
            previous = &p;
        }
        // Single pixels count as noise. After that, one run of 10 is refused (10 < 11) and one of
        // 11 accepted, while two runs of 3 pass with a total of 6.
        runs.erase(std::remove_if(runs.begin(), runs.end(), [](int r) { return r < 2; }), runs.end());
        int total = 0;
        for (int r : runs)
            total += r;
        return total > 5 && !(runs.size() < 2 && total < 11);
    }

    const std::vector<double> profile = LineProfile(pixels);
    if (profile.empty() || lineModuleSize <= 0)
        return false;
    const int low = static_cast<int>(*std::min_element(profile.begin(), profile.end()));
    const int high = static_cast<int>(*std::max_element(profile.begin(), profile.end()));
    const float r = markSize / static_cast<float>(lineModuleSize);
    const float ratios[2] = {isDotCode ? 0.25f * r : 0.5f * r, isDotCode ? 0.5f * r : r};
    float outer[2] = {0, 0}, inner[2] = {0, 0};
    std::vector<float> outerByDepth, innerByDepth;
    CalcMeanValOfTwoSidesOfLine(line, pixels, static_cast<int>(markSize * 0.5f), ratios, outer, inner, outerByDepth,
                                innerByDepth);
    std::vector<int> peaks, valleys;
    SeekPeakValleys(profile, contrast, peaks, valleys, 1, 0, 0.0f);
    int waves = 0;
    if (!valleys.empty()) {
        std::vector<int> order(valleys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return profile[static_cast<size_t>(valleys[static_cast<size_t>(a)])] <
                   profile[static_cast<size_t>(valleys[static_cast<size_t>(b)])];
        });
        // With three or more valleys the second lowest is the seed, so that one stray extreme
        // value does not anchor the distance matching.
        const int start = order[valleys.size() < 3 ? 0 : 1];
        std::vector<int> matched;
        FindDataMatchedDistanceRequirement(valleys, start, static_cast<float>(lineModuleSize), matched);
        std::sort(matched.begin(), matched.end());
        waves = CompareWavesShape(profile, matched, lineModuleSize, positions, 0.3f);
    }
    // Waves wanted for a line of this length: 200 pixels at module size 10 give (20 - 2) * 0.3 =
    // 5.4, so k is 5 and a line with a weak side step needs at least 6 waves.
    const int k = static_cast<int>((line.GetRealLength() / static_cast<float>(lineModuleSize) - 2) * 0.3f);
    const float sideStep = std::fabs(outer[0] - inner[0]);
    if (static_cast<float>(high - low) < 0.5f * contrast)
        return false;
    if (sideStep < 0.5f * contrast && waves <= k)
        return false;
    // A strong step between the two sides settles it without counting extremes: a contrast of 30
    // needs a step above 40, a contrast of 50 one above about 60.
    if (sideStep > std::max(40.0f, 1.2f * contrast))
        return true;
    const int extremes = static_cast<int>(std::max(peaks.size(), valleys.size()));
    return extremes > std::max(k, static_cast<int>(0.7 * halfExtremes)) && waves >= 3;
}

}  // namespace kjq
}  // namespace veltrosan
