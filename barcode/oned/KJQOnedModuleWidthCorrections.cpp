// The non-standard symbol settings and the run lengths they and the length
// statistic correct.
#include <cctype>
#include <string>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTStatisticalIndicator.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Normalised lengths of a row's delimited segments over their new total;
// starts either chained from 0 or scaled from the pixel starts.
void RenormaliseDelimited(KJQOnedRowDecoder& row, bool chainStarts)
{
    long long sum = 0;
    for (int i = row.firstSeg; i <= row.lastSeg; ++i)
        sum += row.segments[static_cast<size_t>(i)].length;
    // A row without any width keeps its old normalised values, as there is nothing to divide by.
    if (sum <= 0)
        return;
    auto scaled = [sum](long long v) {
        return MathUtils::round(static_cast<float>(static_cast<double>(v) * 10000.0 / static_cast<double>(sum)));
    };
    for (int i = row.firstSeg; i <= row.lastSeg; ++i) {
        auto& s = row.segments[static_cast<size_t>(i)];
        s.normalizedLength = scaled(s.length);
        // Chained starts always meet the end of the run before, whatever the rounding did. Three
        // runs of length 1 become 3333 each and start at 0, 3333 and 6666, while pixel starts of
        // 0, 1 and 2 scale to 0, 3333 and 6667.
        if (!chainStarts) {
            s.normalizedStart = scaled(s.startPosition);
        } else if (i == row.firstSeg) {
            s.normalizedStart = 0;
        } else {
            const auto& prev = row.segments[static_cast<size_t>(i - 1)];
            s.normalizedStart = prev.normalizedStart + prev.normalizedLength;
        }
    }
}

}  // namespace

// Maps the specification's format name to a format bit, corrects the run lengths by the deviation
// and reads the head and tail ratios. True means that the ratios were set. A false result can come
// after mBarcodeFormat and the row lengths were already changed, so callers must not count on the
// former state.
bool KJQOnedDecoderBase::SetNonStandardBarcodeInfo()
{
    const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecificationByFormat(BF_NONSTANDARD_BARCODE);
    if (spec == nullptr)
        return false;
    // The format names from "BF_CODE_39" (bit 0) to "BF_GS1_DATABAR_LIMITED"
    // (bit 17) follow the five group names in the format table.
    const char* const* kNames = PARAEXPORT_sVTBarcodeFormats + 5;
    // The table names are in capitals, so the copy is raised first; the cast to unsigned char is
    // needed because toupper is undefined for negative values.
    std::string name = spec->GetStandardFormat();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int found = -1;
    for (int i = 0; i < 18 && found < 0; ++i)
        if (name == kNames[i])
            found = i;
    if (found < 0)
        return false;

    // The place of the name in the list is also its bit number, so the list must keep the order of
    // the format bits.
    mBarcodeFormat = 1ULL << found;
    mModuleDeviation = spec->GetAllModuleDeviation();
    if (mModuleDeviation != 0) {
        // Shortening the runs makes the module averages stale, hence the new statistic right after
        // it, which also writes mModuleSizeStatus anew.
        if (!SetNonStandardModuleDeviation())
            return false;
        StatisticOnedModuleSize(true, &mModuleSizeStatus, false, nullptr, false);
    }
    const std::string& subset = spec->GetCode128SubSet();
    // Letters A, B and C become 3, 4 and 5; other text leaves the member as it was.
    if (!subset.empty() && subset[0] >= 'A' && subset[0] <= 'C')
        mCode128StartSubset = 3 + (subset[0] - 'A');

    const std::string& head = spec->GetHeadModuleRatio();
    const std::string& tail = spec->GetTailModuleRatio();
    // A deviation is enough by itself, even with empty ratios. Without one both ratios must be
    // given, and Code 128 needs its subset too.
    if (mModuleDeviation != 0 ||
        (!head.empty() && !tail.empty() && (!subset.empty() || mBarcodeFormat != BF_CODE_128))) {
        // One number for each character, so "2331" gives 2, 3, 3, 1; the text must consist of
        // digits.
        auto digits = [](const std::string& text) {
            VTArrayRef<int> values(static_cast<int>(text.size()));
            for (int i = 0; i < static_cast<int>(text.size()); ++i)
                values[i] = text[static_cast<size_t>(i)] - '0';
            return values;
        };
        mHeadModuleRatio = digits(head);
        mTailModuleRatio = digits(tail);
        mHasNonStandardInfo = true;
        return true;
    }
    return false;
}

// Takes the share deviation / (deviation + 1) of the average module size off each longer run of
// the delimited range. An average of 6 and a deviation of 1 take off 3. It relies on module sizes
// measured beforehand.
bool KJQOnedDecoderBase::SetNonStandardModuleDeviation()
{
    const float d = GetAverModuleSize(-1, -1) / static_cast<float>(mModuleDeviation + 1) *
                    static_cast<float>(mModuleDeviation);
    for (auto& row : mProbeRows) {
        if (row->firstSeg < 0 || row->lastSeg >= static_cast<int>(row->segments.size()))
            continue;
        int k = 1;
        for (int i = row->firstSeg; i <= row->lastSeg; ++i) {
            auto& s = row->segments[static_cast<size_t>(i)];
            // A run no longer than d would shrink to nothing, so it keeps its length.
            if (static_cast<float>(s.length) <= d)
                continue;
            s.length = static_cast<int>(static_cast<float>(s.length) - d);
            if (i < row->lastSeg) {
                auto& next = row->segments[static_cast<size_t>(i + 1)];
                // The cut adds up along the row: with d at 3 and every run shortened, the second
                // run moves by 3, the third by 6.
                const int shift = static_cast<int>(static_cast<float>(k) * d);
                next.startPosition -= shift;
                next.startPixel.x -= shift;
                next.endPixel.x -= shift;
                ++k;
                // A position left of the image ends the work at once; the rows handled until then
                // stay changed.
                if (next.startPosition < 0 || next.startPixel.x < 0 || next.endPixel.x < 0)
                    return false;
            }
        }
        RenormaliseDelimited(*row, true);
    }
    return true;
}

// Takes the distance between two peaks of the run length histogram as the excess width and removes
// it from the longer runs. With fewer than two peaks d is 0, and the rows are merely normalised
// again.
void KJQOnedDecoderBase::StatisticOnedLengthInfo()
{
    int histogram[64] = {};
    for (const auto& row : mProbeRows) {
        if (row->segments.size() <= 1 || row->firstSeg < 0)
            continue;
        for (int i = row->firstSeg; i <= row->lastSeg && i < static_cast<int>(row->segments.size()); ++i) {
            const int len = row->segments[static_cast<size_t>(i)].length;
            // Longer runs have no slot in the histogram and do not influence the peaks.
            if (len >= 0 && len < 64)
                ++histogram[len];
        }
    }
    VTStatisticalIndicator indicator(histogram, 64, 3, false, false);
    indicator.CalcPeaksOrValleys(-1, 3, PVCM_PEAK);
    indicator.SortPeaksOrValleysInfoByValue(PVCM_PEAK, true);
    const int d = indicator.peaks.size() >= 2 ? indicator.peaks[1].first - indicator.peaks[0].first : 0;
    for (auto& row : mProbeRows) {
        if (row->firstSeg < 0 || row->lastSeg >= static_cast<int>(row->segments.size()))
            continue;
        for (int i = row->firstSeg; i <= row->lastSeg; ++i) {
            auto& s = row->segments[static_cast<size_t>(i)];
            // With the first two entries at lengths 3 and 5, d is 2: a run of 7 becomes 5, and a
            // run of 2 is left alone so that it keeps a width.
            if (s.length > d) {
                s.length -= d;
                if (i < row->lastSeg)
                    row->segments[static_cast<size_t>(i + 1)].startPosition -= d;
            }
        }
        // Starts are scaled from startPosition here, so they keep the row's own offset instead of
        // beginning at 0.
        RenormaliseDelimited(*row, false);
    }
}

}  // namespace kjq
}  // namespace veltrosan
