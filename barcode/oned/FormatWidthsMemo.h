#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// The widths a row's searches take from the decoder's module statistics,
// kept beside the statistics they were worked out from. Every character
// search of a decode asks for them while the statistics stay as they are;
// a search finding its own statistics here takes the widths without
// averaging the quarters again. The statistics are public fields anyone may
// change, so the whole state they come from is compared, not a version.
struct FormatWidthsMemo {
    // What the widths depend on, as it stands once they are worked out.
    struct State {
        // Aligned so the compare reads the kept side straight from memory.
        alignas(16) float quarters[4][6];
        int moduleStatus;
        int normalizeLength;
        float amend[2];
        int amendNormalized[2];
        std::uint64_t decoderFormat;
        std::uint64_t format;  // the format the row searches for
    };

    // The narrow and wide means are kept in pixels: each row scales them by
    // its own length.
    struct Widths {
        float narrow;
        float wide;
        int moduleSize;
        int spaceCorrection;
        int barCorrection;
    };

    void Keep(const State& state, const Widths& w)
    {
        kept = state;
        widths = w;
        valid = true;
        averModuleKnown = false;
    }

    State kept{};
    Widths widths{};
    bool valid = false;
    // The decoder's average module of spaces and bars, which the state also
    // fixes: taken when a search first asks for it under the state.
    bool averModuleKnown = false;
    float averModule = 0.0f;
};

}  // namespace kjq
}  // namespace veltrosan
