#pragma once

#include <cstdint>
#include <cstring>

namespace zxing {
namespace pdf417 {

// Where a run of pixels along an image row ends, eight pixels at a time.
// A stop test takes eight pixels (the lowest byte the leftmost) and sets
// the high bit of each byte that ends the run; every byte is tested on its
// own, so the highest flag is as exact as the lowest.
namespace rowruns {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the lowest byte of a word is its leftmost pixel");

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

inline std::uint64_t zeroBytes(std::uint64_t v)
{
    return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// A run of pixels other than 0 (dark) ends at a 0.
struct StopAtZero {
    std::uint64_t operator()(std::uint64_t v) const { return zeroBytes(v); }
};
// A run of 0 pixels ends at any other value.
struct StopAtNonZero {
    std::uint64_t operator()(std::uint64_t v) const { return ~zeroBytes(v) & kHighs; }
};
// A run of pixels other than 255 ends at a 255.
struct StopAtFull {
    std::uint64_t operator()(std::uint64_t v) const { return zeroBytes(~v); }
};

// The first x in [from, end) whose pixel stops the run; end if none does.
template <class Stop>
int forwardEnd(const std::uint8_t* row, int from, int end, Stop stop)
{
    int x = from;
    for (; x + 8 <= end; x += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + x, sizeof v);
        if (const std::uint64_t flags = stop(v))
            return x + __builtin_ctzll(flags) / 8;
    }
    for (; x < end; ++x)
        if (stop(std::uint64_t{row[x]}) & 0x80u)
            return x;
    return x;
}

// Walking down from `from` to `begin` (both included): the first x whose
// pixel stops the run; begin - 1 if none does. begin is not negative.
template <class Stop>
int backwardEnd(const std::uint8_t* row, int from, int begin, Stop stop)
{
    int x = from;
    for (; x - 7 >= begin; x -= 8) {
        std::uint64_t v;
        std::memcpy(&v, row + x - 7, sizeof v);
        if (const std::uint64_t flags = stop(v))
            return x - 7 + (63 - __builtin_clzll(flags)) / 8;
    }
    for (; x >= begin; --x)
        if (stop(std::uint64_t{row[x]}) & 0x80u)
            return x;
    return x;
}

}  // namespace rowruns
}  // namespace pdf417
}  // namespace zxing
