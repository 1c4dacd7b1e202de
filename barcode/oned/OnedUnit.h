#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oned/OnedPattern.h"

namespace veltrosan {
namespace kjq {

// Unit status bits.
enum OnedUnitStatus : int {
    OUS_UNDECODED = 0,
    OUS_CHARACTER = 0x1,
    OUS_START = 0x2,
    OUS_STOP = 0x4,
    OUS_MIDDLE = 0x8,
    OUS_ITF_BAR_DIGIT = 0x11,
    OUS_ITF_SPACE_DIGIT = 0x21,
    OUS_FURTHER_CHARACTER = 0x81,
};

// One decoded (or still undecoded) position of a row or of a result. A row's
// units address its segments by index; result units hold positions 0..10000
// of the decoder's normalise length.
struct OnedUnit {
    static constexpr int kCandidateSlots = 6;  // two sets of three, best first

    // Provided, so that a pool record built in place gets its fields' own
    // values only, without clearing the whole record first.
    OnedUnit() {}
    // Copied sixteen bytes a step: the pools copy records all the time, and
    // the compiler's block move for the record's size starts slowly. A new
    // copy takes its range, status and candidates as they are initialised
    // and the rest as bytes: built on the blank record first, it was
    // stored twice.
    OnedUnit(const OnedUnit& other) noexcept
        : startIdx(other.startIdx),
          endIdx(other.endIdx),
          score(other.score),
          status(other.status),
          candidates{other.candidates[0], other.candidates[1], other.candidates[2],
                     other.candidates[3], other.candidates[4], other.candidates[5]}
    {
        static_assert(kCandidateSlots == 6, "each candidate is copied as it is initialised");
        CopyBytesFrom<offsetof(OnedUnit, rowNumber)>(other);
    }
    OnedUnit& operator=(const OnedUnit& other) noexcept
    {
        CopyBytesFrom<0>(other);
        return *this;
    }

    int startIdx = 0;
    int endIdx = 0;
    int score = 0;
    int status = OUS_UNDECODED;
    OnedPattern candidates[kCandidateSlots];

    int rowNumber = -1;
    int rowValues[2] = {-1, -1};
    bool isValid = true;
    bool flags[7] = {false, false, false, false, false, false, false};
    int auxValues[3] = {-1, -1, -1};
    int poolIndex = -1;
    bool extraFlags[2] = {false, false};
    int insertOutcome = 0;  // 1 inserted, 2 refused
    bool lastFlag = false;
    int runId = -1;  // the continuous run (DataBar position code) it was decoded for

    // Clears range, score, status and the bookkeeping; candidates, row values,
    // the valid flag and the run id stay.
    void ResetUnit()
    {
        startIdx = endIdx = score = 0;
        status = OUS_UNDECODED;
        rowNumber = -1;
        for (bool& f : flags)
            f = false;
        for (int& v : auxValues)
            v = -1;
        poolIndex = -1;
        extraFlags[0] = extraFlags[1] = false;
        insertOutcome = 0;
    }

    bool ContainIndicatedPos(int p) const { return startIdx <= p && p <= endIdx; }

private:
    // Copies the record's bytes from offset From on.
    template <std::size_t From>
    void CopyBytesFrom(const OnedUnit& other)
    {
        // Only plain fields: a byte copy is their copy. The copy's fields
        // before the candidates are the four of the range and status, and
        // the bytes after the candidates start with the row number.
        static_assert(std::is_trivially_copyable<OnedPattern>::value && sizeof(OnedUnit) >= From + 16,
                      "a unit is copied as bytes");
        static_assert(offsetof(OnedUnit, candidates) == 4 * sizeof(int) &&
                          offsetof(OnedUnit, rowNumber) == offsetof(OnedUnit, candidates) + sizeof(candidates),
                      "the copy's initialised fields are the range, status and candidates");
        unsigned char* to = reinterpret_cast<unsigned char*>(this) + From;
        const unsigned char* from = reinterpret_cast<const unsigned char*>(&other) + From;
        constexpr std::size_t kBytes = sizeof(OnedUnit) - From;
#if defined(__SSE2__)
        constexpr std::size_t kSteps = kBytes / 16;
#pragma GCC unroll 32
        for (std::size_t k = 0; k < kSteps; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k)));
        // The record's tail, read and written with the bytes before it.
        if constexpr (kBytes % 16 != 0)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kBytes - 16),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + kBytes - 16)));
#else
        std::memcpy(to, from, kBytes);
#endif
    }
};

}  // namespace kjq
}  // namespace veltrosan
