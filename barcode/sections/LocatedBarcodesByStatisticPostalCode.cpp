// The postal statistic mode of DP_CandidateBarcodeZones: four-state postal
// codes from contour statistics, then from line statistics.

#include <algorithm>
#include <chrono>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTSpatialIndexOfPolygons.h"
#include "localization/KJQLineSegsLocatorBase.h"
#include "ostrune/VTLog.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "sections/PostalStatisticLocators.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr const char* kFunctionName = "ReadPostalCodeByStatistic";
// Contours of a set that looked like a postal code.
constexpr unsigned char kUsedByPostalSet = 1 << 2;
// Fewer paired bar edges than this are no postal code.
constexpr int kMinPairedLines = 6;

// Returns the list by value, and an empty one when there is no decoder or the pool gives no cache
// for its source image, so callers can loop over it without a check.
std::vector<VTRef<VTRegionObject>> regionsOf(KJQ_CodeAreaDecoder* decoder, RegionObjectElementType type)
{
    VTRef<SourceImagePhaseCache> cache =
        decoder ? SourceImagePhaseCache::GetFromCachePool(decoder->sourceImage.get()) : nullptr;
    return cache ? cache->GetRegionManager().GetCertainTypeRegions(type) : std::vector<VTRef<VTRegionObject>>();
}

}  // namespace

// Runs two searches one after the other, first over contour groups and then over line sets. Both
// fill the same zones list, and handOffAll passes that list to decoding and on to m_entity. A
// search whose locator is not installed, or whose factory returns null, is skipped without ending
// the method.
void DP_CandidateBarcodeZones::LocatedBarcodesByStatisticPostalCode()
{
    VTLog::m_instance.WriteFuncStartLog(1, kFunctionName);
    const auto start = std::chrono::steady_clock::now();
    if ((formats & BF_POSTALCODE) == 0)
        return;

    VTRef<DP_ProcessLineSet> parent = GetParentData();
    VTRef<VTContourImg> contours = parent ? parent->GetEntityData(false) : nullptr;
    // The transform comes from the same object that supplied the contours, either the parent line
    // set or the text zone, so the two stay in step.
    if (contours) {
        InheritTransformMatFromSourceImage(parent.get());
    } else {
        VTRef<DP_DetectTextZone> textZone;
        contours = textZoneContours(textZone);
        if (textZone)
            InheritTransformMatFromSourceImage(textZone.get());
    }
    if (!contours)
        return;
    // Both searches hand their zones over with this one binary image, and each zone keeps a
    // reference to it in locatedImage.
    VTRef<VTMatrix> binary = workBinary(contours.get(), false);

    // The order matters: formats first, then classification, and only then are the two block sets
    // read.
    contours->SetOptionBarcodeFormat(formats);
    contours->ClassifyContours();
    std::vector<CodeConnBlock>& linear = contours->GetOnedPdf417ConnBlockSet();
    std::vector<CodeConnBlock>& postal = contours->GetPostalCodeShortestBlockSet();
    // One non-empty set is enough to go on.
    if (linear.empty() && postal.empty())
        return;
    // The index is emptied before the blocks go in, so entries from an earlier filling do not mix
    // with these.
    if (VTRef<VTSpatialIndexOfPolygons>& index = contours->GetSpatialIndexOfPolygons()) {
        index->ClearSpatialIndex();
        index->InsertBlocksToSpatialIndex(linear, contours->GetContourInfoSet(), RPT_CENTRE_POINT, &postal);
    }

    const PostalStatisticLocators& locators = GetPostalStatisticLocators();
    std::vector<VTRef<KJQ_CodeArea>> zones;
    // Hands every zone to decoding and appends it; true when the task is complete.
    auto handOffAll = [&] {
        // The break comes after the append, so the zone that completes the task is still recorded
        // while later ones are dropped. With three zones and completion on the second, two are
        // appended and the third is neither decoded nor kept.
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            if (!zone)
                continue;
            const bool complete = handOff(zone, binary);
            zone->locationMode = LM_STATISTICS_POSTAL_CODE;
            zone->locatedImage = binary;
            zone->isBoundFound = true;
            m_entity->values().push_back(zone);
            if (complete)
                break;
        }
        zones.clear();
    };

    if (std::unique_ptr<PostalContourStatistics> statistics =
            locators.contours ? locators.contours(contours.get()) : nullptr) {
        // One byte of flags per contour, indexed by contour id.
        std::vector<unsigned char> used(contours->GetContourSet(true).size(), 0);
        // Areas already localized are taken out first, so the search does not offer their contours
        // again.
        for (const VTRef<VTRegionObject>& region : regionsOf(m_decoder.get(), ROET_LOCALIZED_BARCODE))
            if (region)
                statistics->DeleteContourByQuad(*region);
        // Each pass takes one candidate group, and -1 ends the loop.
        for (;;) {
            AssembledContourGroupInfo group;
            if (statistics->GetPossibleBeingCodeContourSet(group.blockIds) == -1)
                break;
            if (statistics->IsCodeAreaPostCode(group.blockIds)) {
                // Ids outside the table are skipped. The bit is OR-ed in, so other flags on the
                // contour survive.
                for (int id : group.blockIds)
                    if (id >= 0 && static_cast<std::size_t>(id) < used.size())
                        used[static_cast<std::size_t>(id)] |= kUsedByPostalSet;
                statistics->AssemblingPostalCodeCodeArea(zones, 0, group, true, used, true, nullptr);
            }
            // Accepted or not, the group is removed; without this the same contours could be
            // offered for ever.
            statistics->DeleteGivenContourSet(group.blockIds);
        }
    }
    // This also empties zones, so that in the line search zones.back() can only be a zone found by
    // that search.
    handOffAll();
    // A success in the contour phase still leaves the line phase its turn.
    if (IsNeedExiting())
        return;

    VTContourImg* lineContours = lineSetContours();
    VTRef<VTImgLineSet> lineSet = lineContours ? lineContours->GetImgLineSet() : nullptr;
    if (lineSet && lineSet->GetLineSet() && locators.lines) {
        std::vector<unsigned char> lineUsed(lineSet->GetLineSet()->values().size(), 0);
        // The line locator takes a 32-bit format value.
        const int lineFormats = static_cast<int>(formats & 0xFFFFFFFFULL);
        std::unique_ptr<PostalLineStatistics> statistics = locators.lines(lineContours, lineUsed, lineFormats);
        if (statistics) {
            // Unlike the contour search, this one leaves out only decoded areas, so a place that
            // was localized but not read gets another try.
            for (const VTRef<VTRegionObject>& region : regionsOf(m_decoder.get(), ROET_DECODED_BARCODE))
                if (region)
                    statistics->DeleteLineSetByQuad(*region);
            for (;;) {
                PostalLineSet lines;
                if (!statistics->GetPossibleBeingCodeLineSet(lines))
                    break;
                // Removed ahead of the checks, so the continue below cannot lead back to the same
                // set.
                statistics->DeleteGivenLineSet(lines);
                if (IsNeedExiting())
                    return;
                // Fills in the pairing that the count below reads, so it has to run first.
                KJQLineSegsLocatorBase::GetPairedRelationForAssembledContourLine(lineContours, lines);
                const auto paired = std::count_if(lines.begin(), lines.end(),
                                                  [](const IdAndDistanceAndDirection& l) { return l.paired; });
                // With 5 paired lines the set is rejected, with 6 it goes on to the postal check.
                // Passing the count also means lines is not empty when lines.front() is read.
                if (paired < kMinPairedLines || !statistics->IsCodeAreaPostCode(lines))
                    continue;
                // After a hit, every line in the new zone's quad is removed, not just this set, so
                // the same code is not found again through its other lines. The new zone is
                // expected at the back of the list.
                if (statistics->IsPostalCode(zones, lines, lines.front().id, 0, true) && !zones.empty() &&
                    zones.back())
                    statistics->DeleteLineSetByQuad(*zones.back());
                else
                    statistics->DeleteGivenLineSet(lines);
            }
        }
    }
    handOffAll();
    VTLog::m_instance.WriteFuncEndLog(
        1, kFunctionName,
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
}

}  // namespace kjq
}  // namespace veltrosan
