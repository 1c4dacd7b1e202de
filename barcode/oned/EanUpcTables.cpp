// The EAN/UPC digit rows and the key buckets derived from them at compile time.
#include "oned/EanUpcTables.h"

namespace veltrosan {
namespace kjq {

constexpr int UPCEAN_L_G_PATTERNS[kUpcEanLeftRows * kUpcEanElements] = {
    3, 2, 1, 1, 2, 2, 2, 1, 2, 1, 2, 2, 1, 4, 1, 1, 1, 1, 3, 2,  // L 0..4
    1, 2, 3, 1, 1, 1, 1, 4, 1, 3, 1, 2, 1, 2, 1, 3, 3, 1, 1, 2,  // L 5..9
    1, 1, 2, 3, 1, 2, 2, 2, 2, 2, 1, 2, 1, 1, 4, 1, 2, 3, 1, 1,  // G 0..4
    1, 3, 2, 1, 4, 1, 1, 1, 2, 1, 3, 1, 3, 1, 2, 1, 2, 1, 1, 3,  // G 5..9
};

constexpr int UPCEAN_R_PATTERNS[kUpcEanRightRows * kUpcEanElements] = {
    3, 2, 1, 1, 2, 2, 2, 1, 2, 1, 2, 2, 1, 4, 1, 1, 1, 1, 3, 2,  // 0..4
    1, 2, 3, 1, 1, 1, 1, 4, 1, 3, 1, 2, 1, 2, 1, 3, 3, 1, 1, 2,  // 5..9
};

const int FIRST_DIGIT_ENCODINGS[10] = {0, 11, 13, 14, 19, 25, 28, 21, 22, 26};
const int NUMSYS_AND_CHECK_DIGIT_PATTERNS[10] = {56, 52, 50, 49, 44, 38, 35, 42, 41, 37};

namespace {

template <int Buckets>
struct KeyBuckets {
    int posHash[kUpcEanKeyCount] = {};
    int hash[Buckets * kUpcEanBucketInts] = {};
    int used = 0;
};

constexpr int RowKey(const int* row)
{
    int key = 0;
    for (int i = 0; i < kUpcEanElements; ++i)
        if (row[i] == 1)
            key |= 1 << i;
    return key;
}

// Buckets in increasing key, rows within one in increasing row. A digit
// whose 2-module element reads as one module is tried under the key with
// that bit set: L9 (3 1 1 2) joins key 14 beside G6 (4 1 1 1).
template <int Buckets>
constexpr KeyBuckets<Buckets> BuildBuckets(const int* rows, int rowCount, bool extraRow9)
{
    KeyBuckets<Buckets> t;
    for (int key = 0; key < kUpcEanKeyCount; ++key) {
        t.posHash[key] = -1;
        for (int r = 0; r < rowCount; ++r) {
            const bool member = RowKey(rows + r * kUpcEanElements) == key || (extraRow9 && r == 9 && key == 14);
            if (!member)
                continue;
            if (t.posHash[key] < 0) {
                if (t.used == Buckets)
                    return KeyBuckets<Buckets>();
                t.posHash[key] = t.used++;
            }
            int* bucket = t.hash + t.posHash[key] * kUpcEanBucketInts;
            if (bucket[0] == kUpcEanBucketInts - 1)
                return KeyBuckets<Buckets>();
            bucket[++bucket[0]] = r;
        }
    }
    return t;
}

constexpr KeyBuckets<kUpcEanLeftBuckets> kLeft =
    BuildBuckets<kUpcEanLeftBuckets>(UPCEAN_L_G_PATTERNS, kUpcEanLeftRows, true);
constexpr KeyBuckets<kUpcEanRightBuckets> kRight =
    BuildBuckets<kUpcEanRightBuckets>(UPCEAN_R_PATTERNS, kUpcEanRightRows, false);

static_assert(kLeft.used == kUpcEanLeftBuckets, "every key but 0 has left rows, two at most");
static_assert(kRight.used == kUpcEanRightBuckets, "nine keys have right rows");

}  // namespace

const int* const UPCEAN_L_POS_HASH = kLeft.posHash;
const int* const UPCEAN_L_HASH = kLeft.hash;
const int* const UPCEAN_R_POS_HASH = kRight.posHash;
const int* const UPCEAN_R_HASH = kRight.hash;

// Both tables serve EAN-13, EAN-8, UPC-A and UPC-E.
const PatternTable UPCEANLeftTable = {UPCEAN_L_G_PATTERNS, kUpcEanLeftRows, kUpcEanElements, 0x1E0,
                                      nullptr,             UPCEAN_L_POS_HASH, UPCEAN_L_HASH, nullptr};
const PatternTable UPCEANRightTable = {UPCEAN_R_PATTERNS, kUpcEanRightRows, kUpcEanElements, 0x1E0,
                                       nullptr,           UPCEAN_R_POS_HASH, UPCEAN_R_HASH,  nullptr};

}  // namespace kjq
}  // namespace veltrosan
