#pragma once

namespace veltrosan {
namespace kjq {

// The deblur decode of a linear zone cuts it upright at this factor of its
// module size m, bringing the module to between 2 and 8 pixels.
double DeblurCutScale(float m);

// The rows of an upright cut rows high that the first pass reads: all of a
// low cut, else a middle band of about 30 rows (at least half the cut).
struct DeblurBand {
    int top;
    int height;
};
DeblurBand DeblurFirstBand(int rows);

}  // namespace kjq
}  // namespace veltrosan
