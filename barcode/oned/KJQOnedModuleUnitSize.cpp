// The module size of the decoded units and the final score it adjusts.
#include <algorithm>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/ModuleSizeQuarters.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// Averages the normalised width of one module over the other decoded units of the rows that hold a
// unit with the given status. Returns -1 for formats outside EAN/UPC, other statuses, or when no
// such unit is found.
int KJQOnedDecoderBase::CalcModuleSize(int unitStatus) const
{
    if (!OnlyIn(mBarcodeFormat, kEanUpcFormats) || (unitStatus != 2 && unitStatus != 4 && unitStatus != 8))
        return -1;
    const int poolSize = static_cast<int>(mUnitPool.size());
    // Turns a bad index or an invalid unit into null, so the loops below need one test only.
    auto unitAt = [&](int index) -> const OnedUnit* {
        return index >= 0 && index < poolSize && mUnitPool[static_cast<size_t>(index)].isValid
                   ? &mUnitPool[static_cast<size_t>(index)]
                   : nullptr;
    };
    long long sum = 0;
    long long modules = 0;
    for (const auto& row : mDecodeRows) {
        bool holds = false;
        for (int index : row->unitSet) {
            const OnedUnit* u = unitAt(index);
            if (u != nullptr && u->status == unitStatus)
                holds = true;
        }
        if (!holds)
            continue;
        for (int index : row->unitSet) {
            const OnedUnit* u = unitAt(index);
            if (u == nullptr || u->status == unitStatus || u->status == OUS_UNDECODED)
                continue;
            for (int i = std::max(0, u->startIdx); i <= u->endIdx && i < static_cast<int>(row->segments.size()); ++i)
                sum += row->segments[static_cast<size_t>(i)].normalizedLength;
            // EAN guard patterns are 3 modules wide, the middle one 5 and a digit 7. A start of
            // 300, a middle of 530 and a digit of 720 give 1550 / 15, rounded to 103.
            modules += (u->status == OUS_START || u->status == OUS_STOP) ? 3 : (u->status == OUS_MIDDLE ? 5 : 7);
        }
    }
    if (modules == 0)
        return -1;
    return MathUtils::round(static_cast<float>(sum) / static_cast<float>(modules));
}

// The score is changed in place. mScoreFactor is multiplied here and kept, so a second call for
// the same symbol compounds it.
void KJQOnedDecoderBase::AdjustFinalScoreByModuleSize(int& score, const std::vector<int>& moduleCounts)
{
    if (mBarcodeFormat != BF_CODE_128 && (mBarcodeFormat & BF_GS1_DATABAR) == 0 && mCodeArea != nullptr &&
        mCodeArea->moduleSize < 2.0f) {
        long long s = 0;
        for (int c : moduleCounts)
            s += c;
        long long pixels = 0;
        long long modules = 0;
        for (const auto& row : mDecodeRows) {
            // Only rows with both end patterns and a valid run range have a pixel width that
            // matches the full module count.
            if (row->startUnitIdx < 0 || row->endUnitIdx < 0 || row->firstSeg < 0 ||
                row->lastSeg >= static_cast<int>(row->segments.size()) || row->lastSeg < row->firstSeg)
                continue;
            pixels += row->segments[static_cast<size_t>(row->lastSeg)].endPosition -
                      row->segments[static_cast<size_t>(row->firstSeg)].startPosition + 1;
            modules += s;
        }
        // Pixels per module; an empty count list leaves modules at 0 and falls back to the
        // measured average.
        const float b = modules > 0 ? static_cast<float>(pixels) / static_cast<float>(modules)
                                    : GetAverModuleSize(-1, -1);
        // A module of 4 pixels is neutral. With 190 pixels over 95 modules b is 2 and d is 0.8; a
        // score of 90 at factor 1 becomes 72 here and 57 after the last line.
        const float d = (6.0f + b) / 10.0f;
        mScoreFactor *= d;
        const float scaled = static_cast<float>(score) * mScoreFactor;
        if (scaled >= 100.0f) {
            score = 100;
        } else {
            score = static_cast<int>(scaled);
            // With b below 4 the factor d is below 1, so this lowers a weak score further.
            if (score < 60 && b < 4.0f)
                score = static_cast<int>(static_cast<float>(score) * d);
        }
    }
    score = std::min(100, static_cast<int>(static_cast<float>(score) * mScoreFactor));
}

}  // namespace kjq
}  // namespace veltrosan
