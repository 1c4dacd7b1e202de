#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "oned/OnedPattern.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// The guard matches a row's start or stop search found last, kept with what
// they were found from. The probe rows of an upright zone often cross the
// same pixels, so the next row slides the same guards over the same widths:
// it takes the matches instead. A search reads nothing but its widths, its
// format record and the few decoder values kept here; the matches are kept
// as positions among the widths, and each search gives them units of its own.
struct GuardMatchesMemo {
    // What a search depends on besides its widths.
    struct State {
        const void* fragment = nullptr;  // the fragment decoder searching
        std::uint64_t decoderFormat = 0;
        bool fromVectorData = false;
        float areaModule = 0.0f;
        PatternFormatInfo format;  // as the search starts
    };

    struct Search {
        State state;
        std::vector<int> widths;
        std::vector<OnedPattern> found;
        bool hit = false;
        PatternFormatInfo formatAfter;  // as the search left it
        bool valid = false;
    };

    static bool Same(const PatternFormatInfo& a, const PatternFormatInfo& b)
    {
        return a.fixedWidthMode == b.fixedWidthMode && a.reserved == b.reserved && a.format == b.format &&
               a.estimateModule == b.estimateModule && a.moduleSize == b.moduleSize &&
               a.deblurModuleSize == b.deblurModuleSize && a.rowNo == b.rowNo && a.narrowWidth == b.narrowWidth &&
               a.wideWidth == b.wideWidth && a.spaceCorrection == b.spaceCorrection &&
               a.barCorrection == b.barCorrection && a.pixelScale == b.pixelScale && a.deblurLevel == b.deblurLevel &&
               a.startSpread == b.startSpread && a.stopSpread == b.stopSpread && a.deblurred == b.deblurred &&
               a.barsReversed == b.barsReversed && a.allowOneOutlier == b.allowOneOutlier &&
               a.leftTable == b.leftTable && a.exactOnce == b.exactOnce;
    }

    static bool Same(const State& a, const State& b)
    {
        return a.fragment == b.fragment && a.decoderFormat == b.decoderFormat &&
               a.fromVectorData == b.fromVectorData && a.areaModule == b.areaModule && Same(a.format, b.format);
    }

    // The search kept for this side when it was made from the same state and
    // count widths; it becomes the side's newer one.
    const Search* Find(bool isStart, const State& state, const int* widths, int count)
    {
        const int side = isStart ? 0 : 1;
        for (int k : {newer[side], 1 - newer[side]}) {
            const Search& kept = searches[side][k];
            if (kept.valid && static_cast<int>(kept.widths.size()) == count &&
                std::equal(widths, widths + count, kept.widths.begin()) && Same(kept.state, state)) {
                newer[side] = k;
                return &kept;
            }
        }
        return nullptr;
    }

    // Starts keeping a search of this side in place of its older one; the
    // widths are taken before it runs, as some searches rework them in place.
    Search& Begin(bool isStart, const State& state, const int* widths, int count)
    {
        const int side = isStart ? 0 : 1;
        newer[side] = 1 - newer[side];
        Search& kept = searches[side][newer[side]];
        kept.state = state;
        kept.widths.assign(widths, widths + count);
        kept.valid = false;
        return kept;
    }

    // Takes the search's matches over, found keeping the storage of the
    // ones they replace.
    static void Finish(Search& kept, std::vector<OnedPattern>& found, bool hit, const PatternFormatInfo& after)
    {
        kept.found.swap(found);
        kept.hit = hit;
        kept.formatAfter = after;
        kept.valid = true;
    }

    // The middle guard search made last: the widths of all its windows, and
    // the window of its one match (-1 where it found none or several).
    struct MiddleSearch {
        State state;
        std::vector<int> widths;
        int window = -1;
        OnedPattern match;
        bool valid = false;
    };

    // A row's own middle guard search made last, of a few windows at most:
    // a decode looks for the guard on every row again at each step out from
    // the middle, mostly over the widths it saw before. Held in the row, so
    // of fixed size.
    struct RowMiddleSearch {
        static constexpr std::size_t kMaxWidths = 10;
        State state;
        int widths[kMaxWidths];
        std::size_t count = 0;
        int window = -1;
        OnedPattern match;
        bool valid = false;

        bool Holds(const State& s, const int* w, std::size_t n) const
        {
            return valid && count == n && std::equal(w, w + n, widths) && Same(state, s);
        }
        // False where the widths do not fit: nothing is then kept.
        bool Begin(const State& s, const int* w, std::size_t n)
        {
            valid = false;
            if (n > kMaxWidths)
                return false;
            state = s;
            std::copy(w, w + n, widths);
            count = n;
            return true;
        }
        void Finish(int foundWindow, const OnedPattern* found)
        {
            window = foundWindow;
            if (found != nullptr)
                match = *found;
            valid = true;
        }
    };

    // Per side (start, stop) the two searched last: a zone's rows are
    // searched over their whole length and, between them, over the few runs
    // beside a guard.
    Search searches[2][2];
    int newer[2] = {0, 0};  // per side, the one searched or found last
    MiddleSearch middle;
    // Set once a row of the decoder repeats the pixels of the one before;
    // searches are kept only then, as on other zones the same widths seldom
    // come again and keeping them costs more than the few repeats save.
    bool rowsRepeat = false;
};

}  // namespace kjq
}  // namespace veltrosan
