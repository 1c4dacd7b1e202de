#pragma once

#include <cstdint>
#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VT_API VTHashAlgorithm {
public:
    // "BKDR_" + the 31-bit BKDR hash (h = h * 31 + byte, bytes read as signed
    // 8-bit values) of every (length / 32768 + 1)-th byte. Ids of images,
    // quadrilaterals and regions appear in results and logs: keep it stable.
    static std::string Generate_BKDRHash(const void* data, unsigned length);

    // Below this length every byte is read, so the hash of a text runs on
    // from the hash of any start of it: ids that share a start hash it once.
    static constexpr unsigned kWholeTextLength = 32768;
    // hash taken on over every byte of data (h = h * 31 + byte).
    static std::uint32_t RunBKDRHash(std::uint32_t hash, const void* data, unsigned length);
    // The id Generate_BKDRHash gives for a running hash of a whole text.
    static std::string BKDRHashText(std::uint32_t hash);
    // BKDRHashText(hash), then separator and the decimal number.
    static std::string BKDRHashText(std::uint32_t hash, char separator, int number);
    // BKDRHashText(hash), then tail.
    static std::string BKDRHashText(std::uint32_t hash, const std::string& tail);
};

}  // namespace veltrosan
