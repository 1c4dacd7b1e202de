#include <cstdlib>

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// Below this difference of the two pattern means the grey values tell the
// colours apart no better than the binary image did.
constexpr double kMinPatternContrast = 16.0;

}  // namespace

VTRef<zxing::BitMatrix> DMSampler::judgeModulesByGrey(const VTMatrix& greyModules, int columns, int rows)
{
    const cv::Mat& g = greyModules.GetMat();
    if (columns < 2 || rows < 2 || g.empty() || g.depth() != CV_8U || g.cols < columns || g.rows < rows)
        return VTRef<zxing::BitMatrix>();
    auto grey = [&g](int x, int y) { return static_cast<int>(g.ptr<unsigned char>(y)[x * g.channels()]); };
    // The L and the timing edges inside the grid give both colours as this
    // symbol shows them: at two pixels a module a light module between dark
    // ones blurs well below the image's light level, where a threshold made
    // for the whole zone calls it dark.
    long darkSum = 0, lightSum = 0;
    int darkCount = 0, lightCount = 0;
    for (const PatternCell& c : fixedPatternCells(columns, rows)) {
        if (c.x < 0 || c.y < 0 || c.x >= columns || c.y >= rows)
            continue;
        if (c.dark) {
            darkSum += grey(c.x, c.y);
            ++darkCount;
        } else {
            lightSum += grey(c.x, c.y);
            ++lightCount;
        }
    }
    if (darkCount == 0 || lightCount == 0)
        return VTRef<zxing::BitMatrix>();
    const double darkMean = static_cast<double>(darkSum) / darkCount;
    const double lightMean = static_cast<double>(lightSum) / lightCount;
    if (std::abs(darkMean - lightMean) < kMinPatternContrast)
        return VTRef<zxing::BitMatrix>();
    // The grey image may show the symbol light on dark.
    const double threshold = 0.5 * (darkMean + lightMean);
    const bool darkIsLow = darkMean < lightMean;
    auto bits = MakeRef<zxing::BitMatrix>(columns, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const double v = grey(x, y);
            if (darkIsLow ? v < threshold : v > threshold)
                bits->set(x, y);
        }
    return bits;
}

}  // namespace kjq
}  // namespace veltrosan
