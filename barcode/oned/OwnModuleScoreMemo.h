#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace veltrosan {
namespace kjq {

struct DecodeFragmentInfo;

// A thread's scores of short windows of widths against a reference row at
// each window's own module (KJQIFragmentDecoder::ScoreAtOwnModule), kept by
// the window and everything else the score reads. The start and stop
// searches of a row's callers and ranges slide the same guards over the same
// runs, so most windows come again within a few thousand scores. A slot
// holds one window; a new one in the same slot takes its place. About 400 KB
// a thread.
class OwnModuleScoreMemo {
public:
    static constexpr int kElements = 8;  // longer rows are not kept

    // What a score reads besides the widths: the reference row, the format's
    // module and flags, its pixel where an outlier may pass, and the code
    // area's module.
    struct Context {
        int count = 0;
        int reference[kElements] = {};
        int moduleSize = 0;
        int onePixelScale = 0;
        std::uint32_t areaModuleBits = 0;
        bool estimateModule = false;
        bool allowOneOutlier = false;

        // The context of info's scores against reference (count in 1..kElements).
        static Context Of(const DecodeFragmentInfo& info, const int* reference, int count);
        bool operator==(const Context& other) const;
    };

    // The serial number of context's scores: the one it has while it stays
    // among the contexts known, else a new one. A serial is never given
    // twice, so a window kept under a context forgotten matches nothing.
    std::uint64_t SerialOf(const Context& context);

    // The score of a window of widths (of the context's count) under serial:
    // the kept one, else score() kept. A Count known when compiled (the
    // three elements of the EAN/UPC guards) unrolls the loops; runtimeCount
    // serves otherwise.
    template <int Count = 0, typename Score>
    int ScoreOf(std::uint64_t serial, int runtimeCount, const int* widths, Score score)
    {
        const int count = Count > 0 ? Count : runtimeCount;
        std::uint32_t h = static_cast<std::uint32_t>(serial) * 0x9E3779B1u;
        for (int i = 0; i < count; ++i)
            h = (h ^ static_cast<std::uint32_t>(widths[i])) * 0x85EBCA6Bu;
        Window& w = windows_[h >> (32 - kSlotBits)];
        bool same = w.serial == serial;
        for (int i = 0; i < count && same; ++i)
            same = w.widths[i] == widths[i];
        if (same)
            return w.score;
        w.serial = serial;
        for (int i = 0; i < count; ++i)
            w.widths[i] = widths[i];
        w.score = score();
        return w.score;
    }

private:
    static constexpr int kSlotBits = 13;
    static constexpr int kContexts = 16;

    struct Window {
        std::uint64_t serial;  // 0: empty
        int widths[kElements];
        int score;
    };
    struct FreeWindows {
        void operator()(Window* windows) const { std::free(windows); }
    };
    using Windows = std::unique_ptr<Window[], FreeWindows>;
    // The windows in a zeroed block of their own: one that large comes as
    // fresh pages, zero already, so only the pages that scores land in are
    // ever touched, where a value-initialised array writes all 400 KB.
    static Windows ZeroedWindows();

    struct KnownContext {
        Context context;
        std::uint64_t serial = 0;
    };

    KnownContext contexts_[kContexts];
    int lastContext_ = 0;
    int otherContext_ = 0;  // the one asked for before lastContext_
    int nextContext_ = 0;
    std::uint64_t nextSerial_ = 1;
    Windows windows_ = ZeroedWindows();
};

}  // namespace kjq
}  // namespace veltrosan
