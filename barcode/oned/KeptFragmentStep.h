#pragma once

#include <algorithm>

#include "api/KJQ_CodeArea.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// The step of a row a thread's fragment decoder read last, kept with all it
// was read from: its widths, the format record, the code area's module (the
// scores weigh by it) and one value of the fragment decoder's own. The probe
// rows of an upright zone often cross the same pixels, and the rows are
// extended a step each in turn, so the next step read is often the same one
// again. Kept only on zones whose rows repeat, as elsewhere the same step
// seldom comes again, and never where a score may clear the record's
// exact-widths mark. Reading and Own (compared with ==) are types of the
// fragment decoder's own.
template <int Elements, typename Reading, typename Own = int>
struct KeptFragmentStep {
    bool valid = false;
    int widths[Elements] = {};
    PatternFormatInfo format;
    float areaModule = 0.0f;
    Own own{};
    Reading reading;

    // The thread's kept step, or null where info's step may not be kept.
    static KeptFragmentStep* For(const DecodeFragmentInfo& info)
    {
        if (info.decoder == nullptr || !info.decoder->mGuardMatches.rowsRepeat || info.formatInfo->exactOnce)
            return nullptr;
        return &PerThread<KeptFragmentStep>();
    }

    // Whether the reading kept was read from these; if not, they become
    // the step's, and the caller makes its reading next.
    bool Holds(const int* stepWidths, const DecodeFragmentInfo& info, const Own& ownValue)
    {
        const float area = info.decoder->mCodeArea != nullptr ? info.decoder->mCodeArea->moduleSize : -1.0f;
        if (valid && std::equal(stepWidths, stepWidths + Elements, widths) && areaModule == area &&
            own == ownValue && GuardMatchesMemo::Same(format, *info.formatInfo))
            return true;
        std::copy(stepWidths, stepWidths + Elements, widths);
        format = *info.formatInfo;
        areaModule = area;
        own = ownValue;
        valid = true;
        return false;
    }

    // The reading of a step: the thread's kept one where it was read from
    // the same, else made by read, into the kept step or, where the step may
    // not be kept, into local.
    template <typename Read>
    static const Reading& ReadOrKept(bool mayKeep, const int* stepWidths, const DecodeFragmentInfo& info,
                                     const Own& ownValue, Reading& local, Read read)
    {
        if (const KeptFragmentStep* kept = ReadIntoKept(mayKeep, stepWidths, info, ownValue, read))
            return kept->reading;
        read(local);
        return local;
    }

    // ReadOrKept handing the reading to use, for readings costly to make
    // blank: the local one is made only where the step may not be kept.
    template <typename Read, typename Use>
    static void UseReading(bool mayKeep, const int* stepWidths, const DecodeFragmentInfo& info, const Own& ownValue,
                           Read read, Use use)
    {
        if (const KeptFragmentStep* kept = ReadIntoKept(mayKeep, stepWidths, info, ownValue, read)) {
            use(kept->reading);
            return;
        }
        Reading local;
        read(local);
        use(static_cast<const Reading&>(local));
    }

private:
    // The thread's kept step, read into unless it holds the step already;
    // null where the step may not be kept.
    template <typename Read>
    static KeptFragmentStep* ReadIntoKept(bool mayKeep, const int* stepWidths, const DecodeFragmentInfo& info,
                                          const Own& ownValue, Read& read)
    {
        KeptFragmentStep* kept = mayKeep ? For(info) : nullptr;
        if (kept != nullptr && !kept->Holds(stepWidths, info, ownValue))
            read(kept->reading);
        return kept;
    }
};

}  // namespace kjq
}  // namespace veltrosan
