// The renormalisation of rows onto an aligned unit.
#include <cstddef>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

void KJQOnedDecoderBase::ChangeAlignedRowInfo(int refUnitIdx, const OnedAlignedPtInfo& aligned, int mode)
{
    ChangeAlignedRowsInfo(refUnitIdx, &aligned, 1, mode);
}

// Each point names a row and a pool unit. The unit's indexes select segments of that row, while
// the reference's startIdx and endIdx serve as positions on the normalised scale to map them onto.
// A bad reference index changes nothing; a bad point is skipped and the others still apply.
void KJQOnedDecoderBase::ChangeAlignedRowsInfo(int refUnitIdx, const OnedAlignedPtInfo* points, std::size_t count,
                                               int mode)
{
    const int poolSize = static_cast<int>(mUnitPool.size());
    if (refUnitIdx < 0 || refUnitIdx >= poolSize)
        return;
    const int rowCount = static_cast<int>(mDecodeRows.size());
    // Only the rows' flags and normalised runs are written: the reference
    // is read once for all the points.
    const OnedUnit& ref = mUnitPool[static_cast<size_t>(refUnitIdx)];
    const bool isStart = ref.status == OUS_START;
    const bool isStop = ref.status == OUS_STOP;
    const float target = static_cast<float>(ref.endIdx - ref.startIdx);
    for (std::size_t k = 0; k < count; ++k) {
        const OnedAlignedPtInfo& aligned = points[k];
        if (aligned.rowIndex < 0 || aligned.rowIndex >= rowCount || aligned.value < 0 || aligned.value >= poolSize)
            continue;
        KJQOnedRowDecoder& row = *mDecodeRows[static_cast<size_t>(aligned.rowIndex)];
        const OnedUnit& unit = mUnitPool[static_cast<size_t>(aligned.value)];
        if (isStart)
            row.hasStart = true;
        if (isStop)
            row.hasStop = true;
        // The flags are set before the segment range is checked, so a row stays marked as aligned
        // even when its runs cannot be rescaled.
        row.aligned = true;
        if (unit.startIdx < 0 || unit.endIdx >= static_cast<int>(row.segments.size()) || unit.startIdx > unit.endIdx)
            continue;
        auto& first = row.segments[static_cast<size_t>(unit.startIdx)];
        auto& last = row.segments[static_cast<size_t>(unit.endIdx)];
        const int firstStart = first.startPosition;
        // This mode rescales every segment of the unit. With a reference of 0 to 1000 and a span
        // of 50 the scale is 20, so a segment 10 pixels in and 3 long gets start 200 and length
        // 60.
        if (mode == -1) {
            const int span = last.startPosition + last.length - 1 - firstStart;
            if (span <= 0)
                continue;
            const float scale = target / static_cast<float>(span);
            for (int i = unit.startIdx; i <= unit.endIdx; ++i) {
                auto& s = row.segments[static_cast<size_t>(i)];
                s.normalizedStart =
                    ref.startIdx + MathUtils::round(static_cast<float>(s.startPosition - firstStart) * scale);
                s.normalizedLength = MathUtils::round(static_cast<float>(s.length) * scale);
            }
            continue;
        }
        const int span = last.startPosition + last.length - firstStart;
        // Any other mode leaves the runs alone, and an empty span is dropped because it is the
        // divisor below.
        if ((mode != 0 && mode != 1) || span <= 0)
            continue;
        const float scale = target / static_cast<float>(span);
        if (mode == 0) {
            first.normalizedStart = ref.endIdx - MathUtils::round(static_cast<float>(span) * scale);
            first.normalizedLength = MathUtils::round(static_cast<float>(last.length) * scale);
        } else {
            // With the same reference and span, a last segment starting 40 pixels in and 10 long
            // lands at 800 with length 200, ending exactly on the reference's end.
            last.normalizedStart =
                ref.startIdx + MathUtils::round(static_cast<float>(last.startPosition - firstStart) * scale);
            last.normalizedLength = MathUtils::round(static_cast<float>(last.length) * scale);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
