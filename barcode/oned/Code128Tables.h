#pragma once

#include <cstdint>

#include "oned/PatternTable.h"

namespace veltrosan {
namespace kjq {

// Code 128 characters 0..102 (the stop excluded): 6 elements of 1..4 modules,
// 11 modules a character.
constexpr int kCode128Rows = 103;
constexpr int kCode128Elements = 6;
constexpr int kCode128Modules = 11;
// Lookup of a character by its edge key: the compressed key indexes
// code128_posHash, whose bucket lists the rows (code128_hash) with their
// full keys (code128_hexHash); entry 0 of a bucket is its count.
constexpr int kCode128KeyFeatureInts = 12;
constexpr int kCode128PosHashSize = 299;
constexpr int kCode128Buckets = 21;
constexpr int kCode128BucketInts = 16;

extern const int CODE128_MIDDLE_PATTERNS[kCode128Rows * kCode128Elements];
// Per row four (type, a, b) groups: widest bar, narrowest bar, widest space,
// narrowest space (see KJQIFragmentDecoder::FilterPattern).
extern const int* const code128_KeyFeature;
// code128_KeyFeature as the masks of StrictKeyFeatures.h.
extern const std::uint32_t* const code128_StrictFeatureMask;
extern const int* const code128_posHash;
extern const int* const code128_hash;
extern const int* const code128_hexHash;
extern const PatternTable Code128Table;

// The 18-bit key of six widths at module m: four edge distances in modules,
// each reduced to one bit of a 5- or 4-bit field.
constexpr int Code128Key(const int* w, float m)
{
    const auto bit = [](float e, float low, float high, float raise) {
        const float c = e < low ? low : (e > high ? high : e);
        return 1 << static_cast<int>((c + raise) / 2.0f);
    };
    const int mask0 = bit(static_cast<float>(w[0] + w[2] - w[4]) / m, -2.0f, 6.0f, 3.0f);
    const int mask1 = bit(static_cast<float>(w[0] + w[4] - w[2]) / m, -2.0f, 6.0f, 3.0f);
    const int mask2 = bit(static_cast<float>(w[1] + w[3] - w[5]) / m, -1.0f, 5.0f, 2.0f);
    const int mask3 = bit(static_cast<float>(w[1] + w[5] - w[3]) / m, -1.0f, 5.0f, 2.0f);
    return (mask0 << 13) + (mask1 << 8) + (mask2 << 4) + mask3;
}

// Bit k set when either of the key's bits 2k and 2k + 1 is.
constexpr int Code128CompressedIndex(int key)
{
    int index = 0;
    for (int k = 0; k <= 8; ++k)
        if ((key >> (2 * k)) & 3)
            index |= 1 << k;
    return index;
}

}  // namespace kjq
}  // namespace veltrosan
