// Repeats the fixed-point points OpenCV's remap makes of float ones.
#include "falvex/VTTransform.h"

#include <vector>

#include <opencv2/core/version.hpp>

#include "imaging/BilinearRowResampler.h"
#include "imaging/MapCells.h"

namespace veltrosan {

namespace {

constexpr int kFractions = 1 << kMapFractionBits;
// RemapRowReplicated returns false and leaves out untouched when built against any other OpenCV
// release, so a caller needs another way to get the row.
constexpr bool kKnownRemap = CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR == 6;

}  // namespace

bool VTTransform::RemapRowReplicated(const cv::Mat& src, const float* mapX, const float* mapY, int n,
                                     unsigned char* out)
{
    if (!kKnownRemap || !BilinearRowResampler::Serves(src) || src.empty() || n < 0)
        return false;
    // Each point takes two shorts in xy but one entry in fractions, hence the doubled index into
    // xy.
    std::vector<short> xy(2 * static_cast<size_t>(n));
    std::vector<unsigned short> fractions(static_cast<size_t>(n));
    int i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(static_cast<float>(kFractions));
    for (; i + 4 <= n; i += 4)
        StoreFourMapCells(_mm_cvtps_epi32(_mm_mul_ps(scale, _mm_loadu_ps(mapX + i))),
                          _mm_cvtps_epi32(_mm_mul_ps(scale, _mm_loadu_ps(mapY + i))), &xy[2 * i], &fractions[i]);
#endif
    // Takes the last n % 4 points, or all of them without SSE2. Coordinates are scaled first and
    // then rounded to nearest, as in the vector loop, so both loops round a coordinate alike.
    for (; i < n; ++i)
        StoreMapCell(cvRound(mapX[i] * kFractions), cvRound(mapY[i] * kFractions), &xy[2 * static_cast<size_t>(i)],
                     &fractions[static_cast<size_t>(i)]);
    BilinearRowResampler(src, 0, true).Row(xy.data(), fractions.data(), n, out);
    return true;
}

}  // namespace veltrosan
