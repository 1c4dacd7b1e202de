// The Code 128 character rows and the lookup tables derived from them at
// compile time.
#include "oned/Code128Tables.h"

#include <array>
#include <cstddef>

#include "falvex/BarcodeFormats.h"
#include "oned/StrictKeyFeatures.h"

namespace veltrosan {
namespace kjq {

// Row r starts at r * kCode128Elements and alternates bar, space from a bar, so even offsets are
// bars and odd ones spaces. The six widths of a row sum to 11. Keys, buckets and masks below all
// derive from these numbers, so an edited width can move its row to another bucket.
constexpr int CODE128_MIDDLE_PATTERNS[kCode128Rows * kCode128Elements] = {
    2, 1, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 2, 3, 1, 2, 1, 3, 2, 2,  //   0..4
    1, 3, 1, 2, 2, 2, 1, 2, 2, 2, 1, 3, 1, 2, 2, 3, 1, 2, 1, 3, 2, 2, 1, 2, 2, 2, 1, 2, 1, 3,  //   5..9
    2, 2, 1, 3, 1, 2, 2, 3, 1, 2, 1, 2, 1, 1, 2, 2, 3, 2, 1, 2, 2, 1, 3, 2, 1, 2, 2, 2, 3, 1,  //  10..14
    1, 1, 3, 2, 2, 2, 1, 2, 3, 1, 2, 2, 1, 2, 3, 2, 2, 1, 2, 2, 3, 2, 1, 1, 2, 2, 1, 1, 3, 2,  //  15..19
    2, 2, 1, 2, 3, 1, 2, 1, 3, 2, 1, 2, 2, 2, 3, 1, 1, 2, 3, 1, 2, 1, 3, 1, 3, 1, 1, 2, 2, 2,  //  20..24
    3, 2, 1, 1, 2, 2, 3, 2, 1, 2, 2, 1, 3, 1, 2, 2, 1, 2, 3, 2, 2, 1, 1, 2, 3, 2, 2, 2, 1, 1,  //  25..29
    2, 1, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 1, 1, 1, 1, 3, 2, 3, 1, 3, 1, 1, 2, 3,  //  30..34
    1, 3, 1, 3, 2, 1, 1, 1, 2, 3, 1, 3, 1, 3, 2, 1, 1, 3, 1, 3, 2, 3, 1, 1, 2, 1, 1, 3, 1, 3,  //  35..39
    2, 3, 1, 1, 1, 3, 2, 3, 1, 3, 1, 1, 1, 1, 2, 1, 3, 3, 1, 1, 2, 3, 3, 1, 1, 3, 2, 1, 3, 1,  //  40..44
    1, 1, 3, 1, 2, 3, 1, 1, 3, 3, 2, 1, 1, 3, 3, 1, 2, 1, 3, 1, 3, 1, 2, 1, 2, 1, 1, 3, 3, 1,  //  45..49
    2, 3, 1, 1, 3, 1, 2, 1, 3, 1, 1, 3, 2, 1, 3, 3, 1, 1, 2, 1, 3, 1, 3, 1, 3, 1, 1, 1, 2, 3,  //  50..54
    3, 1, 1, 3, 2, 1, 3, 3, 1, 1, 2, 1, 3, 1, 2, 1, 1, 3, 3, 1, 2, 3, 1, 1, 3, 3, 2, 1, 1, 1,  //  55..59
    3, 1, 4, 1, 1, 1, 2, 2, 1, 4, 1, 1, 4, 3, 1, 1, 1, 1, 1, 1, 1, 2, 2, 4, 1, 1, 1, 4, 2, 2,  //  60..64
    1, 2, 1, 1, 2, 4, 1, 2, 1, 4, 2, 1, 1, 4, 1, 1, 2, 2, 1, 4, 1, 2, 2, 1, 1, 1, 2, 2, 1, 4,  //  65..69
    1, 1, 2, 4, 1, 2, 1, 2, 2, 1, 1, 4, 1, 2, 2, 4, 1, 1, 1, 4, 2, 1, 1, 2, 1, 4, 2, 2, 1, 1,  //  70..74
    2, 4, 1, 2, 1, 1, 2, 2, 1, 1, 1, 4, 4, 1, 3, 1, 1, 1, 2, 4, 1, 1, 1, 2, 1, 3, 4, 1, 1, 1,  //  75..79
    1, 1, 1, 2, 4, 2, 1, 2, 1, 1, 4, 2, 1, 2, 1, 2, 4, 1, 1, 1, 4, 2, 1, 2, 1, 2, 4, 1, 1, 2,  //  80..84
    1, 2, 4, 2, 1, 1, 4, 1, 1, 2, 1, 2, 4, 2, 1, 1, 1, 2, 4, 2, 1, 2, 1, 1, 2, 1, 2, 1, 4, 1,  //  85..89
    2, 1, 4, 1, 2, 1, 4, 1, 2, 1, 2, 1, 1, 1, 1, 1, 4, 3, 1, 1, 1, 3, 4, 1, 1, 3, 1, 1, 4, 1,  //  90..94
    1, 1, 4, 1, 1, 3, 1, 1, 4, 3, 1, 1, 4, 1, 1, 1, 1, 3, 4, 1, 1, 3, 1, 1, 1, 1, 3, 1, 4, 1,  //  95..99
    1, 1, 4, 1, 3, 1, 3, 1, 1, 1, 4, 1, 4, 1, 1, 1, 3, 1,                                     // 100..102
};

namespace {

// Value-initialised to zeros, which doubles as the failure result of BuildLookup: a table with no
// buckets in use.
struct Code128Lookup {
    int keyFeature[kCode128Rows * kCode128KeyFeatureInts] = {};
    int posHash[kCode128PosHashSize] = {};
    int hash[kCode128Buckets * kCode128BucketInts] = {};
    int hexHash[kCode128Buckets * kCode128BucketInts] = {};
    int buckets = 0;  // buckets in use, kCode128Buckets when the rows fit
};

// Positions of three elements (first, first + 2, first + 4) by descending
// width, equal widths in position order.
constexpr void OrderThree(const int* row, int first, int* o)
{
    for (int k = 0; k < 3; ++k) {
        int j = k;
        const int p = first + 2 * k;
        // The strict comparison keeps equal widths in position order; >= would reverse ties and
        // change the pairs KeyFeatureGroups stores.
        for (; j > 0 && row[p] > row[o[j - 1]]; --j)
            o[j] = o[j - 1];
        o[j] = p;
    }
}

// Widest and narrowest groups of one colour into out[0..5].
constexpr void KeyFeatureGroups(const int* row, int first, int* widest, int* narrowest)
{
    int o[3] = {};
    OrderThree(row, first, o);
    // After the descending sort, equal first and last widths mean all three are equal, so neither
    // extreme exists and both groups become -1.
    const bool allEqual = row[o[0]] == row[o[2]];
    // Type 0 marks a tie for the extreme, 1 a single extreme. Row 0 has spaces 1, 2, 2 at offsets
    // 1, 3, 5, sorted to 3, 5, 1: widest is (0, 3, 5), narrowest (1, 1, 5). Its bars are all 2,
    // giving -1 throughout.
    widest[0] = allEqual ? -1 : (row[o[0]] == row[o[1]] ? 0 : 1);
    widest[1] = allEqual ? -1 : o[0];
    widest[2] = allEqual ? -1 : o[1];
    narrowest[0] = allEqual ? -1 : (row[o[1]] == row[o[2]] ? 0 : 1);
    narrowest[1] = allEqual ? -1 : o[2];
    narrowest[2] = allEqual ? -1 : o[1];
}

// Fills the features, then groups rows by compressed index into buckets numbered in order of first
// use. Row 0 (2, 1, 2, 2, 2, 2) has edge masks 4, 4, 2, 2, hence key 33826 and compressed index
// 165.
constexpr Code128Lookup BuildLookup()
{
    Code128Lookup t;
    for (int r = 0; r < kCode128Rows; ++r) {
        const int* row = CODE128_MIDDLE_PATTERNS + r * kCode128Elements;
        int* k = t.keyFeature + r * kCode128KeyFeatureInts;
        KeyFeatureGroups(row, 0, k, k + 3);
        KeyFeatureGroups(row, 1, k + 6, k + 9);
    }
    // Each row's key once: the bucket pass below visits every row per index.
    int rowKey[kCode128Rows] = {};
    int rowIndex[kCode128Rows] = {};
    for (int r = 0; r < kCode128Rows; ++r) {
        // The table widths are already in modules, hence module size 1.
        rowKey[r] = Code128Key(CODE128_MIDDLE_PATTERNS + r * kCode128Elements, 1.0f);
        rowIndex[r] = Code128CompressedIndex(rowKey[r]);
    }
    // Buckets in increasing compressed index, rows within a bucket in increasing row.
    for (int index = 0; index < kCode128PosHashSize; ++index) {
        // -1 marks an index no row has; 0 cannot, being a valid bucket number.
        t.posHash[index] = -1;
        for (int r = 0; r < kCode128Rows; ++r) {
            if (rowIndex[r] != index)
                continue;
            const int key = rowKey[r];
            if (t.posHash[index] < 0) {
                if (t.buckets == kCode128Buckets)
                    return Code128Lookup();  // fails the checks below
                t.posHash[index] = t.buckets++;
            }
            int* rows = t.hash + t.posHash[index] * kCode128BucketInts;
            int* keys = t.hexHash + t.posHash[index] * kCode128BucketInts;
            // Entry 0 holds the count, so a bucket of 16 ints takes 15 rows.
            if (rows[0] == kCode128BucketInts - 1)
                return Code128Lookup();
            // Counts go up before the writes, so the new count is also the slot to fill, and hash
            // and hexHash stay parallel.
            ++rows[0];
            ++keys[0];
            rows[rows[0]] = r;
            keys[keys[0]] = key;
        }
    }
    return t;
}

// constexpr forces the build at compile time, and this object is the storage the exported pointers
// refer to.
constexpr Code128Lookup kLookup = BuildLookup();

constexpr int CountRows(const Code128Lookup& t)
{
    int rows = 0;
    for (int b = 0; b < kCode128Buckets; ++b)
        rows += t.hash[b * kCode128BucketInts];
    return rows;
}

// Fails on fewer buckets as well as on overflow, which returns a table with 0.
static_assert(kLookup.buckets == kCode128Buckets, "the rows fill 21 buckets of at most 15");
// A row whose compressed index were 299 or more would be skipped by the bucket pass, and this
// total would fall short.
static_assert(CountRows(kLookup) == kCode128Rows, "every row in exactly one bucket");

}  // namespace

const int* const code128_KeyFeature = kLookup.keyFeature;

namespace {

constexpr std::array<std::uint32_t, kCode128Rows> MakeStrictMasks()
{
    std::array<std::uint32_t, kCode128Rows> masks{};
    for (int r = 0; r < kCode128Rows; ++r)
        masks[static_cast<std::size_t>(r)] = StrictFeatureMask(kLookup.keyFeature + r * kCode128KeyFeatureInts);
    return masks;
}

// Named storage is needed because code128_StrictFeatureMask keeps a pointer into it.
constexpr std::array<std::uint32_t, kCode128Rows> kStrictMasks = MakeStrictMasks();

}  // namespace

const std::uint32_t* const code128_StrictFeatureMask = kStrictMasks.data();
// Check the index against kCode128PosHashSize and the entry for -1 before using it as a bucket
// number: measured widths such as 6, 1, 1 for the bars give an index of at least 320.
const int* const code128_posHash = kLookup.posHash;
const int* const code128_hash = kLookup.hash;
const int* const code128_hexHash = kLookup.hexHash;

// Positional initialisers: their order must follow the fields of PatternTable, and several
// neighbours share the type const int*, so a swap would compile.
const PatternTable Code128Table = {CODE128_MIDDLE_PATTERNS, kCode128Rows,      kCode128Elements,
                                   static_cast<int>(BF_CODE_128), code128_KeyFeature, code128_posHash,
                                   code128_hash,       code128_hexHash};

}  // namespace kjq
}  // namespace veltrosan
