/*
 * Renders a module grid, works out where its corner points must lie, and passes them to the
 * sampler and then the scanning decoder. If sampling fails, result and info stay null.
 */
#include "Pdf417GridDecoding.h"

#include "TestSampler.h"

namespace pdf417test {

using veltrosan::MakeRef;
using zxing::pdf417::PDF417ScanningDecoder;

Decoded decodeGrid(const Grid& grid, bool compact)
{
    Decoded d;
    const int quiet = 2;
    const int w = static_cast<int>(grid[0].size());
    const int h = static_cast<int>(grid.size());
    auto image = render(grid, 1, 3, quiet);
    Points v(8);
    // The points sit just inside the 17-module start and 18-module stop patterns. Ten grid rows
    // span y from 2 to 31, inclusive.
    v[4] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + 17), static_cast<float>(quiet));
    v[5] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + 17), static_cast<float>(quiet + 3 * h - 1));
    if (!compact) {
        v[6] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + w - 18), static_cast<float>(quiet));
        v[7] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + w - 18), static_cast<float>(quiet + 3 * h - 1));
    }
    d.detection = samplePdf417(image, v);
    if (!d.detection)
        return d;
    d.info = MakeRef<zxing::PDF417DecodeInfo>();
    d.result = PDF417ScanningDecoder::decode(image, v, d.detection, d.codewords, d.info, nullptr, nullptr, nullptr);
    return d;
}

}  // namespace pdf417test
