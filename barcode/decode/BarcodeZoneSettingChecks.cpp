/*
 * Decides whether a located zone is worth decoding under the reader's settings. The border and
 * ratio checks look up the first format specification of a task setting that covers the zone's
 * formats, and fall back to lenient defaults without one. JudgeisCodeAreaValid and
 * IsLocationTypeMatchOptionFormat work from image parameters instead: the former strikes formats
 * whose angle, width or height ranges the zone misses, the latter asks whether a located type has
 * an enabled format at all. Both rely on widened to compare 32-bit settings with 64-bit format
 * masks.
 */
#include "decode/BarcodeZoneSettingChecks.h"

#include <algorithm>
#include <cmath>

#include "decode/DecodeFormatParameters.h"
#include "decode/ZoneRangeTest.h"
#include "falvex/BarcodeFormats.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

// Count first (itself included), then the formats.
const std::uint64_t kOneDParameterFormats[] = {
    17,          BF_CODABAR, BF_CODE_128, BF_CODE_39, BF_CODE_39_EXTENDED, BF_CODE_93,
    BF_EAN_13,   BF_EAN_8,   BF_INDUSTRIAL_25, BF_ITF, BF_UPC_A,  BF_UPC_E, BF_MSI_CODE,
    BF_GS1_DATABAR_LIMITED,  BF_CODE_11, BF_CODE_32, BF_MATRIX_25};
const std::uint64_t kDataBarParameterFormats[] = {
    8, BF_GS1_DATABAR_OMNIDIRECTIONAL, BF_GS1_DATABAR_TRUNCATED, BF_GS1_DATABAR_STACKED,
    BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, BF_GS1_DATABAR_EXPANDED, BF_GS1_DATABAR_EXPANDED_STACKED,
    BF_GS1_DATABAR_LIMITED};

constexpr int kLinearAndDataBar = LBF_ONED | LBF_GS1_DATABAR;
// The formats a linear zone of the direct reader is tried as.
constexpr std::uint64_t kOneDZoneFormats = BF_ONED | BF_CODE_32 | BF_MATRIX_25 | BF_GS1_DATABAR_LIMITED;
constexpr std::uint64_t kLinearAndDataBarFormats = 0x33FFFFULL;

// A 32-bit format mask of the direct reader, its top bit standing for all
// bits above.
std::uint64_t widened(int mask)
{
    // Goes through a signed 64-bit value so that the top bit is copied upwards: 0x80000000 becomes
    // 0xFFFFFFFF80000000, while a mask without that bit keeps its value.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(mask));
}

std::uint64_t zoneFormats(const KJQ_CodeArea& zone)
{
    // The combined type is answered here directly, with both format groups; the other types go
    // through the lookup.
    if (zone.formatContainer.locatedType == kLinearAndDataBar)
        return BF_ONED | BF_GS1_DATABAR;
    std::uint64_t formats = 0;
    GetFormatByLocateType(zone.formatContainer, formats);
    return formats;
}

double distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// The first specification of the task covering the zone's formats.
const KJQ_BarcodeFormatSpecification* specificationFor(const KJQ_CodeArea& zone,
                                                       KJQ_BarcodeReaderTaskSetting* setting)
{
    if (!setting)
        return nullptr;
    return GetBarcodeFormatSpecification(zoneFormats(zone), &setting->GetBarcodeFormatSpecificationArray());
}

// Whether the zone is wider than the entry asks; a zone without height
// is when it has any width.
bool ratioReached(const ZoneRangeMeasure& zone, int minRatioPercent)
{
    // Avoids dividing by a height of 0. Otherwise the comparison is strict: 300 x 100 reaches 250
    // percent but not 300.
    if (zone.height == 0)
        return zone.width > 0;
    return static_cast<float>(zone.width) / static_cast<float>(zone.height) >
           static_cast<float>(minRatioPercent) / 100.0f;
}

}  // namespace

// Needs all four vertices at least d pixels inside the image. A missing zone fails; a missing
// setting or specification only selects the default distance.
bool JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(const VTRef<KJQ_CodeArea>& zone,
                                                        KJQ_BarcodeReaderTaskSetting* setting, int width, int height)
{
    if (!zone)
        return false;
    const KJQ_BarcodeFormatSpecification* specification = specificationFor(*zone, setting);
    long long d = specification ? specification->GetBarcodeZoneMinDistanceToImageBorders() : 0;
    // Without a positive distance the limit turns negative and lets vertices lie outside by a
    // tenth of the longer side: for 1000 x 800, d is -100, so x may run from -100 to 1100 and y
    // from -100 to 900.
    if (d <= 0)
        d = -static_cast<long long>(0.1 * std::max(width, height));
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& v = zone->GetVertex(k);
        if (v.x < d || v.x > width - d || v.y < d || v.y > height - d)
            return false;
    }
    return true;
}

// Compares the zone's first side with its second, so the order of the vertices decides which one
// counts as the width. barMin and barMax are reset first and then filled from the first bar count
// range, and they keep that range even when the ratio fails.
bool JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(const VTRef<KJQ_CodeArea>& zone,
                                                      KJQ_BarcodeReaderTaskSetting* setting, int& barMin,
                                                      int& barMax)
{
    barMin = 0;
    barMax = 0;
    if (!zone)
        return false;
    double ratio = 0;
    if (const KJQ_BarcodeFormatSpecification* specification = specificationFor(*zone, setting)) {
        ratio = specification->GetMinRatioOfBarcodeZoneWidthToHeight() / 100.0;
        const auto& ranges = specification->GetBarcodeZoneBarCountRangeArray();
        if (!ranges.empty()) {
            barMin = ranges.front().minValue;
            barMax = ranges.front().maxValue;
        }
    }
    const double along = distance(zone->GetVertex(0), zone->GetVertex(1));
    const double across = distance(zone->GetVertex(1), zone->GetVertex(2));
    // A degenerate zone has no ratio to meet any minimum with.
    if (across <= 0)
        return false;
    // Equality passes. Sides of 300 and 100 give 3.0, which meets a setting of 250, that is 2.5.
    // Without a specification the minimum is 0 and any zone with a second side passes.
    return ratio <= along / across;
}

// Narrows formats to those the zone can still be and returns whether any are left. formats is both
// input and output: the combined type adds its bits to what the caller passed.
bool JudgeisCodeAreaValid(const VTRef<KJQ_CodeArea>& zone, const CImageParameters* parameters, int scale,
                          std::uint64_t& formats)
{
    if (!zone)
        return false;
    const ZoneRangeMeasure measure = MeasureZoneForRanges(*zone, scale);
    std::vector<const CFormatParameters*> entries;
    const int type = zone->formatContainer.locatedType;
    if (type == kLinearAndDataBar) {
        formats |= kLinearAndDataBarFormats;
        GetALLParameters(entries, parameters, kOneDParameterFormats);
        GetALLParameters(entries, parameters, kDataBarParameterFormats);
    } else {
        // Only the low 12 bits of the located type take part in the lookup.
        GetFormatByLocateType(BarcodeFormatContainer(type & 0xFFF), formats);
        if (formats == BF_ONED) {
            formats = kOneDZoneFormats;
            GetALLParameters(entries, parameters, kOneDParameterFormats);
        } else if (formats == BF_GS1_DATABAR) {
            GetALLParameters(entries, parameters, kDataBarParameterFormats);
        } else if (formats != 0 && parameters) {
            // May add a null entry when the parameters hold none for these formats; the loop below
            // skips it and the formats stay.
            entries.push_back(parameters->getFormatParametersByFormat(formats));
        }
    }
    for (const CFormatParameters* entry : entries) {
        if (!entry)
            continue;
        if (!ZoneFitsRanges(measure, entry->getBarcodeAngleRangeArray(), entry->getBarcodeWidthRangeArray(),
                            entry->getBarcodeHeightRangeArray())) {
            // Strikes both the entry's normal and extended formats. An entry whose mask has its
            // top bit set strikes all higher bits too, because of the widening.
            formats &= ~(widened(entry->getBarcodeFormat()) | widened(entry->getExtendedBarcodeFormat()));
            continue;
        }
        // The first entry that fits its ranges and whose ratio is reached ends the search, and
        // formats of later entries stay without being tested. The order of the format lists
        // therefore affects the result.
        if (ratioReached(measure, entry->getMinRatioOfBarcodeZoneWidthToHeight()))
            break;
    }
    return formats != 0;
}

bool IsLocationTypeMatchOptionFormat(const BarcodeFormatContainer& container, const CImageParameters* parameters)
{
    const int type = container.locatedType;
    if (type == 0 || !parameters)
        return false;
    const std::uint64_t mask = widened(parameters->getBarcodeFormat());
    static const std::pair<int, std::uint64_t> kinds[] = {
        {LBF_ONED | LBF_GS1_DATABAR, 0x148133FFFFULL},
        {LBF_PDF417, 0x82000000ULL},
        {LBF_QR_CODE, BF_QR_CODE},
        {LBF_DATAMATRIX, BF_DATAMATRIX},
        {LBF_MAXICODE, BF_MAXICODE},
        {LBF_MICRO_QR, BF_MICRO_QR},
        {LBF_MICRO_PDF417, 0x80080000ULL},
        {LBF_POSTALCODE, BF_POSTALCODE},
        {LBF_DOTCODE, BF_DOTCODE},
    };
    // The first row that shares a bit with the type decides alone, so for a type with several bits
    // the order of the rows matters.
    for (const auto& kind : kinds) {
        if (type & kind.first)
            return (mask & kind.second) != 0;
    }
    // A type without a row, such as Aztec, passes as soon as any format is enabled.
    return mask != 0;
}

}  // namespace kjq
}  // namespace veltrosan
