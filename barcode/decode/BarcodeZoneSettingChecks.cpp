#include "decode/BarcodeZoneSettingChecks.h"

#include <algorithm>
#include <cmath>

#include "falvex/BarcodeFormats.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

std::uint64_t zoneFormats(const KJQ_CodeArea& zone)
{
    if (zone.formatContainer.locatedType == (LBF_ONED | LBF_GS1_DATABAR))
        return BF_ONED | BF_GS1_DATABAR;
    std::uint64_t formats = 0;
    GetFormatByLocateType(zone.formatContainer, formats);
    return formats;
}

double distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

std::vector<KJQ_BarcodeFormatSpecification*>* specificationsOf(KJQ_BarcodeReaderTaskSetting* setting)
{
    return setting ? &setting->GetBarcodeFormatSpecificationArray() : nullptr;
}

}  // namespace

bool JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(const VTRef<KJQ_CodeArea>& zone,
                                                        KJQ_BarcodeReaderTaskSetting* setting, int width, int height)
{
    if (!zone)
        return false;
    double d = 0;
    const std::uint64_t formats = zoneFormats(*zone);
    if (auto* all = specificationsOf(setting)) {
        for (KJQ_BarcodeFormatSpecification* specification : *all) {
            if (specification && (specification->GetBarcodeFormatIds() & formats)) {
                d = specification->GetBarcodeZoneMinDistanceToImageBorders();
                break;
            }
        }
    }
    if (d <= 0)
        d = -0.1 * std::max(width, height);
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& v = zone->GetVertex(k);
        if (v.x < d || v.x > width - d || v.y < d || v.y > height - d)
            return false;
    }
    return true;
}

bool JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(const VTRef<KJQ_CodeArea>& zone,
                                                      KJQ_BarcodeReaderTaskSetting* setting, int& barMin,
                                                      int& barMax)
{
    barMin = 0;
    barMax = 0;
    if (!zone)
        return false;
    double ratio = 0;
    if (auto* all = specificationsOf(setting)) {
        for (KJQ_BarcodeFormatSpecification* specification : *all) {
            if (specification && specification->GetBarcodeFormatIds() != 0) {
                ratio = specification->GetMinRatioOfBarcodeZoneWidthToHeight() / 100.0;
                const auto& ranges = specification->GetBarcodeZoneBarCountRangeArray();
                if (!ranges.empty()) {
                    barMin = ranges.front().minValue;
                    barMax = ranges.front().maxValue;
                }
                break;
            }
        }
    }
    const double along = distance(zone->GetVertex(0), zone->GetVertex(1));
    const double across = distance(zone->GetVertex(1), zone->GetVertex(2));
    // A zone without height passes: nothing is known against it.
    if (across <= 0)
        return true;
    return !(ratio > along / across);
}

}  // namespace kjq
}  // namespace veltrosan
