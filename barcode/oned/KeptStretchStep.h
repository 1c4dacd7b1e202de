#pragma once

#include <cstdint>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/EanUpcTables.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/OnedUnit.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// The EAN/UPC digit a thread's row read last in a one-digit stretch, kept
// as the pool record it became, with all it was read from. The rows of a
// zone whose rows repeat are extended a digit each in turn over the same
// runs, so the next row often reads the same digit from the same runs. Its
// record then is the kept one, in a record of its own: the digit decoder,
// under the same conditions as its own kept digit, reads from nothing but
// the stretch's runs, its format record, table and module, the code area's
// module and the decoder's format.
struct KeptStretchStep {
    // The fields of a run the digit's widths and the stretch's bounds read.
    struct Run {
        int color;
        int length;
        int normalizedLength;
        bool operator==(const Run& o) const
        {
            return color == o.color && length == o.length && normalizedLength == o.normalizedLength;
        }
    };

    bool valid = false;
    const void* fragment = nullptr;
    std::uint64_t decoderFormat = 0;
    float areaModule = 0.0f;
    PatternFormatInfo format;
    float averModule = 0.0f;
    PatternTable table;
    int from = 0, to = 0, direction = 0, positionCode = 0, runCount = 0;
    Run first{};
    Run window[kUpcEanElements] = {};
    OnedUnit unit;  // as the stretch left it, but for its pool index and row

    // The thread's kept stretch, or null where info's one-digit stretch may
    // not be kept: the digit decoder's own kept digit is taken under the
    // same conditions, and bars or a repeating stretch read further.
    static KeptStretchStep* For(const DecodeFragmentInfo& info, int direction, bool repeat,
                                const KJQIFragmentDecoder* fragment)
    {
        const KJQOnedDecoderBase* d = info.decoder;
        const KJQIFragmentDecoder* digits = EanUpcFragmentDecoder;
        if (repeat || (direction != 1 && direction != -1) || d == nullptr || !d->mGuardMatches.rowsRepeat ||
            fragment != digits || info.bars != nullptr || info.formatInfo->exactOnce || info.formatInfo->deblurred ||
            info.table->elementCount != kUpcEanElements)
            return nullptr;
        const std::uint64_t f = d->mBarcodeFormat;
        if (f != BF_EAN_13 && f != BF_EAN_8 && f != BF_UPC_A)
            return nullptr;
        return &PerThread<KeptStretchStep>();
    }

    // Whether the record kept was read from these.
    bool Holds(const DecodeFragmentInfo& info, int stretchFrom, int stretchTo, int stretchDirection, int code,
               const void* reader, float module) const
    {
        const auto& runs = *info.segments;
        const int n = static_cast<int>(runs.size());
        if (!valid || stretchFrom != from || stretchTo != to || stretchDirection != direction ||
            code != positionCode || n != runCount || reader != fragment ||
            info.decoder->mBarcodeFormat != decoderFormat || AreaModule(info) != areaModule ||
            module != averModule || !GuardMatchesMemo::Same(*info.formatInfo, format) || !SameTable(*info.table))
            return false;
        // Kept only from a stretch that read its window: the bounds are in the runs.
        if (!(RunOf(runs[static_cast<size_t>(from)]) == first))
            return false;
        const int start = WindowStart();
        for (int k = 0; k < kUpcEanElements; ++k)
            if (!(RunOf(runs[static_cast<size_t>(start + k)]) == window[k]))
                return false;
        return true;
    }

    // Keeps the record a stretch read from these, the record and table as
    // they were before the stretch read them.
    void Keep(const DecodeFragmentInfo& info, const PatternFormatInfo& readFormat, const PatternTable& readTable,
              int stretchFrom, int stretchTo, int stretchDirection, int code, const void* reader, float module,
              const OnedUnit& read)
    {
        const auto& runs = *info.segments;
        from = stretchFrom;
        to = stretchTo;
        direction = stretchDirection;
        positionCode = code;
        runCount = static_cast<int>(runs.size());
        fragment = reader;
        decoderFormat = info.decoder->mBarcodeFormat;
        areaModule = AreaModule(info);
        averModule = module;
        format = readFormat;
        table = readTable;
        first = RunOf(runs[static_cast<size_t>(from)]);
        const int start = WindowStart();
        for (int k = 0; k < kUpcEanElements; ++k)
            window[k] = RunOf(runs[static_cast<size_t>(start + k)]);
        unit = read;
        valid = true;
    }

private:
    static Run RunOf(const VT_BinaryImageProbeLine::SegmentInfo& s) { return {s.color, s.length, s.normalizedLength}; }

    static float AreaModule(const DecodeFragmentInfo& info)
    {
        return info.decoder->mCodeArea != nullptr ? info.decoder->mCodeArea->moduleSize : -1.0f;
    }

    // The digit's runs: the first of the stretch forwards, its last backwards.
    int WindowStart() const { return direction == 1 ? from : to - kUpcEanElements + 1; }

    bool SameTable(const PatternTable& t) const
    {
        return t.patterns == table.patterns && t.patternCount == table.patternCount &&
               t.elementCount == table.elementCount && t.tableFormat == table.tableFormat &&
               t.keyFeature == table.keyFeature && t.posHash == table.posHash && t.hash == table.hash &&
               t.hexHash == table.hexHash;
    }
};

}  // namespace kjq
}  // namespace veltrosan
