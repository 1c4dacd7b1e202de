#pragma once

#include <cstdint>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/EanUpcTables.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQItfIndustrialFragmentDecoder.h"
#include "oned/KJQMSICodeFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/OnedUnit.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"
#include "oned/StepThreadObjects.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// The step a thread's row read last in a one-step stretch, kept as the pool
// records it became, with all it was read from. The rows of a zone whose
// rows repeat are extended a step each in turn over the same runs, so the
// next row often reads the same step from the same runs. Its records then
// are the kept ones, in records of their own: the step's reader (an EAN/UPC
// digit, an ITF pair, an Industrial 2 of 5 or MSI digit), under the same
// conditions as its own kept step, reads from nothing but the stretch's runs,
// its format record, table and module, the code area's module and the
// decoder's format.
struct KeptStretchStep {
    // The fields of a run the step's widths and the stretch's bounds read.
    struct Run {
        int color;
        int length;
        int normalizedLength;
    };

    static constexpr int kMaxWindow = 2 * kTwoOfFiveElements;
    static constexpr int kMaxUnits = 2;  // an ITF pair's two digits
    static_assert(kUpcEanElements <= kMaxWindow && kMsiElements <= kMaxWindow, "a step's runs fit the window");

    bool valid = false;
    const void* fragment = nullptr;
    std::uint64_t decoderFormat = 0;
    float areaModule = 0.0f;
    PatternFormatInfo format;
    float averModule = 0.0f;
    PatternTable table;
    int from = 0, to = 0, direction = 0, positionCode = 0, runCount = 0;
    int elements = 0;
    Run first{};
    Run window[kMaxWindow] = {};
    int unitCount = 0;
    OnedUnit units[kMaxUnits];  // as the stretch left them, but for their pool indexes and row

    // The thread's kept stretch, or null where info's one-step stretch may
    // not be kept: the step's reader takes its own kept step under the same
    // conditions, and bars or a repeating stretch read further.
    static KeptStretchStep* For(const DecodeFragmentInfo& info, int direction, bool repeat,
                                const KJQIFragmentDecoder* fragment)
    {
        const KJQOnedDecoderBase* d = info.decoder;
        if (repeat || (direction != 1 && direction != -1) || d == nullptr || !d->mGuardMatches.rowsRepeat ||
            info.bars != nullptr || info.table == nullptr || info.formatInfo->exactOnce ||
            info.formatInfo->deblurred || !KeepsSteps(fragment, d->mBarcodeFormat, info.table->elementCount))
            return nullptr;
        return d->mStepObjects != nullptr ? d->mStepObjects->keptStretch : &PerThread<KeptStretchStep>();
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
        // Kept only from a stretch that read its window: the bounds are in
        // the runs, the first one the window's own forwards. Nearly every run
        // compared is the same: no early way out.
        int differ = direction == 1 ? 0 : Differ(runs[static_cast<size_t>(from)], first);
        const VT_BinaryImageProbeLine::SegmentInfo* step = &runs[static_cast<size_t>(WindowStart())];
        for (int k = 0; k < elements; ++k)
            differ |= Differ(step[k], window[k]);
        return differ == 0;
    }

    // Keeps the records a stretch read from these, the record and table as
    // they were before the stretch read them: the units of run after before.
    // A stretch that read nothing leaves the kept one.
    void Keep(const DecodeFragmentInfo& info, const PatternFormatInfo& readFormat, const PatternTable& readTable,
              int stretchFrom, int stretchTo, int stretchDirection, const void* reader, float module,
              const ContinousOnedUnit& run, size_t before)
    {
        if (run.units.size() <= before || run.units.size() - before > static_cast<size_t>(kMaxUnits))
            return;
        const auto& runs = *info.segments;
        from = stretchFrom;
        to = stretchTo;
        direction = stretchDirection;
        positionCode = run.positionCode;
        runCount = static_cast<int>(runs.size());
        fragment = reader;
        decoderFormat = info.decoder->mBarcodeFormat;
        areaModule = AreaModule(info);
        averModule = module;
        format = readFormat;
        table = readTable;
        elements = KJQIFragmentDecoder::StepElements(readTable, decoderFormat);
        first = RunOf(runs[static_cast<size_t>(from)]);
        const int start = WindowStart();
        for (int k = 0; k < elements; ++k)
            window[k] = RunOf(runs[static_cast<size_t>(start + k)]);
        unitCount = static_cast<int>(run.units.size() - before);
        for (int k = 0; k < unitCount; ++k)
            units[k] = info.decoder->mUnitPool[static_cast<size_t>(run.units[before + static_cast<size_t>(k)])];
        valid = true;
    }

private:
    static Run RunOf(const VT_BinaryImageProbeLine::SegmentInfo& s) { return {s.color, s.length, s.normalizedLength}; }

    // Nonzero where the run's fields differ from those kept.
    static int Differ(const VT_BinaryImageProbeLine::SegmentInfo& s, const Run& r)
    {
        return (s.color ^ r.color) | (s.length ^ r.length) | (s.normalizedLength ^ r.normalizedLength);
    }

    static float AreaModule(const DecodeFragmentInfo& info)
    {
        return info.decoder->mCodeArea != nullptr ? info.decoder->mCodeArea->moduleSize : -1.0f;
    }

    // The readers whose own kept step holds all a step of theirs reads
    // besides the stretch's bounds, and the formats and tables they keep for.
    static bool KeepsSteps(const KJQIFragmentDecoder* fragment, std::uint64_t f, int tableElements)
    {
        switch (f) {
        case BF_EAN_13:
        case BF_EAN_8:
        case BF_UPC_A:
            return fragment == EanUpcFragmentDecoder && tableElements == kUpcEanElements;
        case BF_ITF:
        case BF_INDUSTRIAL_25:
            return fragment == ItfIndustrialFragmentDecoder && tableElements == kTwoOfFiveElements;
        case BF_MSI_CODE:
            return fragment == MSICodeFragmentDecoder && tableElements == kMsiElements;
        default:
            return false;
        }
    }

    // The step's runs: the first of the stretch forwards, its last backwards.
    int WindowStart() const { return direction == 1 ? from : to - elements + 1; }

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
