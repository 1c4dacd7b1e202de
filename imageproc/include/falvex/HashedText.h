#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

// A text that many ids end with, hashed once where it is made: a hash running
// on into it is the hash before times carry (31 to the text's length), plus
// the text's own running hash.
struct HashedText {
    HashedText() = default;
    explicit HashedText(std::string value)
        : text(std::move(value)),
          hash(VTHashAlgorithm::RunBKDRHash(0, text.data(), static_cast<unsigned>(text.size())))
    {
        for (std::size_t k = 0; k < text.size(); ++k)
            carry *= 31u;
    }

    // start, a running hash, run on over the whole text.
    std::uint32_t RunOnFrom(std::uint32_t start) const { return start * carry + hash; }

    std::string text;
    std::uint32_t hash = 0;
    std::uint32_t carry = 1;
};

}  // namespace veltrosan
