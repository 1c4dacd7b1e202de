#pragma once

// Two readings of one EAN/UPC place that give different numbers. The check
// digit passes a wrong number one time in ten, so at least one of them is
// wrong; unless one is confident enough to stand alone, nothing tells which.

#include <cstdint>
#include <string>

namespace veltrosan {
namespace kjq {

struct EanUpcReading {
    std::uint64_t format = 0;
    std::string text;
    int confidence = 0;
};

// The digits an EAN/UPC reading stands for (a UPC-A and the EAN-13 of the
// same digits behind a 0 are one number); empty for other formats.
std::string EanUpcNumber(std::uint64_t format, const std::string& text);

// Whether rival, read over the place of reading, leaves reading a guess: both
// are EAN/UPC numbers of as many digits and they differ, the rival has at
// least half the reading's confidence, and the reading falls short of the
// confidence that stands alone.
bool GainsaidByRival(const EanUpcReading& reading, const EanUpcReading& rival);

}  // namespace kjq
}  // namespace veltrosan
