// The bar/space balance screen of a window of runs before the one-D
// verifier: three pairs' quotients and the runs' whole balance.
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr unsigned char kInk = 255;

inline int At(const int* runs, int i) { return runs[i & 7]; }

}  // namespace

CodeCharactersEnum KJQ_BarcodeZoneDirectScanLocator::CheckIsOneDCode(int* runs, int row, int x0, int J,
                                                                     int windowSum, int s, bool parity,
                                                                     bool isRotatedPass)
{
    if (!hasOneD)
        return CC_None;
    // Outliers count pairs far out of proportion, of which one is forgiven; thin marks a milder
    // excess of space. Both reach the verifier only on the rotated pass.
    int outliers = 0;
    bool thin = false;
    int bars = 0, spaces = 0;
    int barRuns[4] = {0, 0, 0, 0}, spaceRuns[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const int a = At(runs, s + 2 * k), b = At(runs, s + 2 * k + 1);
        // With parity true the window's first run is a bar, so the even offsets from s are bars
        // and the odd ones spaces.
        barRuns[k] = parity ? a : b;
        spaceRuns[k] = parity ? b : a;
        bars += barRuns[k];
        spaces += spaceRuns[k];
    }
    // The three pairs' quotients in one division where there is room.
    alignas(16) float quotients[4];
#if defined(__SSE2__)
    // One is added to both widths so that an empty run cannot divide by zero. The unused fourth
    // lane becomes 1 / 1 and is not read.
    const __m128i one = _mm_set1_epi32(1);
    _mm_store_ps(quotients,
                 _mm_div_ps(_mm_cvtepi32_ps(_mm_add_epi32(
                                _mm_set_epi32(barRuns[3], barRuns[2], barRuns[1], barRuns[0]), one)),
                            _mm_cvtepi32_ps(_mm_add_epi32(
                                _mm_set_epi32(spaceRuns[3], spaceRuns[2], spaceRuns[1], spaceRuns[0]), one))));
#else
    for (int k = 0; k < 3; ++k)
        quotients[k] = static_cast<float>(barRuns[k] + 1) / static_cast<float>(spaceRuns[k] + 1);
#endif
    for (int k = 0; k < 3; ++k) {
        const float q = quotients[k];
        // A bar of 9 beside a space of 1 gives 10 / 2 = 5 and still passes, while a bar of 10
        // gives 5.5 and is an outlier. A bar of 1 beside a space of 6 gives 2 / 7, about 0.29,
        // which is thin.
        if (q > 5.0f || q < 0.2f)
            ++outliers;
        else if (q < 0.3125f)
            thin = true;
    }
    if (outliers > 1)
        return CC_None;
    auto ratio = [&] { return spaces > 0 ? static_cast<float>(bars) / static_cast<float>(spaces) : 1e9f; };
    float r = ratio();
    // Bars 6 and spaces 18 give 0.33: outside the first limits but within the wider ones, so the
    // left neighbours are consulted.
    if (r > 4.0f || r < 0.40816325736214665f) {
        if (r > 5.0f || r < 0.24691357733981315f)
            return CC_None;
        // Six runs to the window's left settle the balance.
        const VTMatrix* bin = contourImg->GetBinImg();
        const unsigned char* pixels = bin->GetMat().ptr<unsigned char>(row);
        // The last pixel before the window. The walk may pass x0, as it is bounded by column 0.
        int x = x0 + J - 1;
        int k = 0;
        if (x >= 0)
            VisitRowRunStarts(pixels, x, 0, [&](int start) {
                (pixels[x] == kInk ? bars : spaces) += x - start + 1;
                // Moves on only after the run's width was added, since both its colour and its
                // width are read from x.
                x = start - 1;
                return ++k < 6;
            });
        // If the left runs add 6 bar and 10 space pixels to that 6 and 18, the balance is 12 / 28,
        // about 0.43: enough on the upright pass, too little on the rotated one.
        r = ratio();
        if (r > 4.0f || r < (isRotatedPass ? 0.49999998807907137f : 0.37037036382939437f))
            return CC_None;
        thin = true;
    }
    return oneDLocator->VerifyIsOneD(runs, J, x0, s, windowSum, row, parity,
                                     isRotatedPass && (outliers == 1 || thin));
}

}  // namespace kjq
}  // namespace veltrosan
