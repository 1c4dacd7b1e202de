/*
 * Turns suspected zones into units with known bounds. FindBoundaryBySuspectedArea takes the
 * candidates in order, drops those inside a zone already accepted, and passes the rest to
 * PartitionBarcodeZone, which has DetectCodeAreaBds find the bounds and then judges the result.
 * Accepted zones, slightly grown, become the areas that later candidates are tested against, so
 * the order of the candidates matters. Duplicates are removed at the end, with the candidate list
 * and the unit list kept in step by index.
 */
#include "sections/DP_BarcodeLocaterBase.h"

#include <algorithm>
#include <chrono>

#include "api/BarcodeModes.h"
#include "decode/BarcodeImageProcess.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "scanlocators/AreaBoundsInfo.h"
#include "sections/ZoneBlankBands.h"

namespace veltrosan {
namespace kjq {

namespace {

// A DataMatrix zone this sure of itself hides another DataMatrix zone
// inside it.
constexpr int kSureDataMatrixScore = 80;
// A MicroPDF417 zone at least this many codewords wide is a misread.
constexpr double kMaxMicroPdf417Codewords = 8.0;

float edgeLength(const VT_Quad& quad, int k)
{
    return quad.GetEdge(k).GetRealLength();
}

int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// How far an accepted zone is grown before later zones are tested against
// it: a quarter of its shorter mean side, at least 3 pixels.
int restrictedAreaMargin(const KJQ_CodeArea& zone)
{
    const float across = (edgeLength(zone, 0) + edgeLength(zone, 2)) / 2;
    const float along = (edgeLength(zone, 1) + edgeLength(zone, 3)) / 2;
    // The cast cuts off the fraction: mean sides of 100 and 20 give 5, while 100 and 10 give 2.5,
    // cut to 2 and raised to 3.
    return std::max(3, static_cast<int>(0.25 * static_cast<double>(std::min(across, along))));
}

}  // namespace

// The setting is kept as a plain pointer and not released here, so it must outlive this object.
DP_BarcodeLocaterBase::DP_BarcodeLocaterBase(unsigned long long formats, VT_TaskSettingBase* setting)
    : formats(formats), setting(setting)
{
}

DP_BarcodeLocaterBase::~DP_BarcodeLocaterBase() = default;

// The base version turns no zone away; an override can do so by returning false, which makes
// FindBoundaryBySuspectedArea drop the candidate.
bool DP_BarcodeLocaterBase::IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad&)
{
    VTLog::m_instance.WriteFuncStartLog(1, "IsCodeAreaPostionValidAccordingToSucessDecodeResult");
    return true;
}

bool DP_BarcodeLocaterBase::IsCodeAreaInsideTheRestrictedArea(const KJQ_CodeArea& a, const KJQ_CodeArea& b)
{
    // A zone of equal area goes on to the vertex test, so two identical quads count as inside each
    // other.
    if (a.GetArea() > b.GetArea())
        return false;
    for (int k = 0; k < 4; ++k) {
        // Just the outside result rejects, so a vertex on the border of b still counts as inside.
        if (b.CalcPointPositionRelation(a.GetVertex(k), 1) == VT_Quad::kPositionOutside)
            return false;
    }
    return true;
}

// Tests against the accepted zones first, where the types decide between dropping the zone, giving
// it a second chance and letting it pass, and then against the low-confidence ones.
bool DP_BarcodeLocaterBase::isInsideFoundZone(KJQ_CodeArea& zone, const std::vector<VTRef<KJQ_CodeArea>>& restricted,
                                              const std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                                              std::vector<VTRef<KJQ_CodeArea>>& secondChance) const
{
    const int type = zone.formatContainer.locatedType;
    bool inside = false;
    for (const VTRef<KJQ_CodeArea>& found : restricted) {
        // For a direct-scan zone it is enough that its centre lies inside the found one; its
        // corners may stick out.
        const bool within = IsCodeAreaInsideTheRestrictedArea(zone, *found) ||
                            (zone.locationMode == LM_SCAN_DIRECTLY &&
                             found->CalcPointPositionRelation(zone.GetCentralPoint(), 1) == VT_Quad::kPositionInside);
        if (!within)
            continue;
        const int foundType = found->formatContainer.locatedType;
        // No type bit in common, as with a QR zone inside a DataMatrix.
        if ((type & foundType) == 0) {
            // Another kind of code inside a found one gets its own search
            // later.
            secondChance.push_back(VTRef<KJQ_CodeArea>(&zone));
            // The caller erases the candidate once this returns true, so the reference in
            // secondChance is what carries the zone on.
            inside = true;
            break;
        }
        // A zone that shares a type with the found one is taken for the same code and dropped
        // without a second chance, unless it is purely DataMatrix.
        if (type != LBF_DATAMATRIX) {
            inside = true;
            break;
        }
        // Below the limit, say at 79, the loop goes on and the inner zone may get its own search;
        // removeDuplicates then settles the pair by score. At 80 or more it is put off to the
        // second chance.
        if (found->formatContainer.GetFormatScore(LBF_DATAMATRIX) >= kSureDataMatrixScore) {
            secondChance.push_back(VTRef<KJQ_CodeArea>(&zone));
            inside = true;
            break;
        }
    }
    VTLog::m_instance.WriteTextLog(9, "suspectedAreaIsInsideCode %d, FoundBoundaryRestrictedArea size %d",
                                   inside ? 1 : 0, static_cast<int>(restricted.size()));
    if (inside)
        return true;
    for (const VTRef<KJQCodeAreaUnit>& unit : lowConfidenceUnits) {
        if (!unit || !unit->codeArea)
            continue;
        const bool within = IsCodeAreaInsideTheRestrictedArea(zone, *unit->codeArea);
        VTLog::m_instance.WriteTextLog(9, "lowConfCodeArea suspectedAreaIsInsideCode %d, lowConfCodeArea size %d",
                                       within ? 1 : 0, static_cast<int>(lowConfidenceUnits.size()));
        // The types must be equal here, not just overlap, and a zone dropped this way gets no
        // second chance.
        if (within && unit->codeArea->formatContainer.locatedType == type)
            return true;
    }
    return false;
}

// Edits candidates in place: whatever is not accepted is erased, so that entry k of candidates and
// entry k of accepted belong together when the duplicates are removed.
void DP_BarcodeLocaterBase::FindBoundaryBySuspectedArea(std::vector<VTRef<KJQ_CodeArea>>& candidates,
                                                        VTRef<VTMatrix> image, VTMatrix* transform,
                                                        std::vector<VTRef<KJQCodeAreaUnit>>& foundUnits,
                                                        std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                                                        std::vector<VTRef<KJQ_CodeArea>>* secondChanceZones)
{
    static const char* const kName = "FindBoundaryBySuspectedArea";
    const auto start = std::chrono::steady_clock::now();
    VTLog::m_instance.WriteFuncStartLog(1, kName);
    VTLog::m_instance.WriteTextLog(9, "linesSuspectedLocInfoSet size %d", static_cast<int>(candidates.size()));
    VTRef<VTMatrix> toSource;
    // The transform leads from the source image to the zones, so its inverse is needed to take
    // zone corners back.
    if (transform) {
        toSource = transform->CloneRef();
        toSource->Invert();
    }

    std::vector<VTRef<KJQ_CodeArea>> restricted;
    std::vector<VTRef<KJQ_CodeArea>> secondChance;
    // The units of the accepted candidates, one per candidate kept.
    std::vector<VTRef<KJQCodeAreaUnit>> accepted;
    for (auto it = candidates.begin(); it != candidates.end();) {
        // Holds its own reference, so the zone outlives the erasing of its list entry.
        VTRef<KJQ_CodeArea> zone = *it;
        if (!zone) {
            it = candidates.erase(it);
            continue;
        }
        if (AllowLogging(9, kLogModeText))
            VTLog::m_instance.WriteTextLog(9, "one linesSuspectedLocInfoSet %s", zone->toString().c_str());
        VTRef<KJQCodeAreaUnit> unit;
        // A zone whose bounds are known skips the position test, the inside test and the
        // detection, but still shuts out later zones and takes part in the duplicate removal.
        if (zone->isBoundFound) {
            unit = MakeRef<KJQCodeAreaUnit>(zone, -1);
        } else {
            VTPoint_<int> corners[4];
            zone->GetVertices(corners, 4);
            // Just the local corners are mapped to the source image for the position test; the
            // zone keeps its own coordinates.
            if (toSource)
                VTTransform::CalOperatePts(corners, corners, 4, toSource.get());
            VT_Quad quad(corners);
            if (!IsCodeAreaPostionValidAccordingToSucessDecodeResult(quad)) {
                it = candidates.erase(it);
                continue;
            }
            const bool inside = isInsideFoundZone(*zone, restricted, lowConfidenceUnits, secondChance);
            VTLog::m_instance.WriteTextLog(9, "suspectedAreaIsInsideCode2 %d", inside ? 1 : 0);
            if (inside) {
                it = candidates.erase(it);
                continue;
            }
            unit = MakeRef<KJQCodeAreaUnit>(zone, -1);
            // A low-confidence outcome is erased here as well: its unit is already in
            // lowConfidenceUnits. Such a zone does not join restricted.
            if (PartitionBarcodeZone(unit, lowConfidenceUnits, image) != PO_FOUND) {
                it = candidates.erase(it);
                continue;
            }
        }
        // The clone is grown instead of the zone, so the accepted bounds stay as detected.
        VTRef<KJQ_CodeArea> area = zone->Clone();
        area->ExpandQuad(restrictedAreaMargin(*zone));
        restricted.push_back(area);
        accepted.push_back(unit);
        ++it;
    }
    // Kept apart from accepted because these units have no entry in candidates and would break the
    // pairing by index.
    std::vector<VTRef<KJQCodeAreaUnit>> secondChanceFound;
    // A caller that passes a list searches the second-chance zones itself; with null they are
    // searched here, after all candidates.
    if (secondChanceZones) {
        secondChanceZones->insert(secondChanceZones->end(), secondChance.begin(), secondChance.end());
    } else {
        for (VTRef<KJQ_CodeArea>& zone : secondChance) {
            VTRef<KJQCodeAreaUnit> unit = MakeRef<KJQCodeAreaUnit>(zone, -1);
            if (PartitionBarcodeZone(unit, lowConfidenceUnits, image) == PO_FOUND)
                secondChanceFound.push_back(unit);
        }
    }
    // Both removals need the two lists equally long, so they run before the units are copied out.
    removeDuplicates(candidates, accepted);
    removeOneWideMicroPdf417(candidates, accepted);
    foundUnits.insert(foundUnits.end(), accepted.begin(), accepted.end());
    foundUnits.insert(foundUnits.end(), secondChanceFound.begin(), secondChanceFound.end());
    VTLog::m_instance.WriteFuncEndLog(1, kName, elapsedMs(start));
}

// Compares each zone with all later ones. Of two duplicates the earlier stays; of two DataMatrix
// zones, one inside the other, the one with the higher score stays.
void DP_BarcodeLocaterBase::removeDuplicates(std::vector<VTRef<KJQ_CodeArea>>& candidates,
                                             std::vector<VTRef<KJQCodeAreaUnit>>& units)
{
    auto erase = [&](std::size_t k) {
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(k));
    };
    // Written as i + 1 because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < candidates.size();) {
        bool restart = false;
        for (std::size_t h = i + 1; h < candidates.size();) {
            KJQ_CodeArea& a = *candidates[i];
            KJQ_CodeArea& b = *candidates[h];
            if (BarcodeImageProcess::IsDuplicatedCodeArea(a, b, 3, 3, nullptr, false)) {
                // After erasing, the next zone sits at h, so h must not advance.
                erase(h);
                continue;
            }
            const bool bothDataMatrix = a.formatContainer.locatedType == LBF_DATAMATRIX &&
                                        b.formatContainer.locatedType == LBF_DATAMATRIX;
            if (bothDataMatrix &&
                (IsCodeAreaInsideTheRestrictedArea(a, b) || IsCodeAreaInsideTheRestrictedArea(b, a))) {
                // With scores 60 and 75 the earlier zone goes; with 70 and 70 the later one does.
                if (a.formatContainer.GetFormatScore(LBF_DATAMATRIX) < b.formatContainer.GetFormatScore(LBF_DATAMATRIX)) {
                    erase(i);
                    // The zone now at i has not been compared yet, so the outer loop runs again
                    // without advancing.
                    restart = true;
                    break;
                }
                erase(h);
                continue;
            }
            ++h;
        }
        if (!restart)
            ++i;
    }
}

// Removes at most one zone per call, the first that is too wide, from both lists.
void DP_BarcodeLocaterBase::removeOneWideMicroPdf417(std::vector<VTRef<KJQ_CodeArea>>& candidates,
                                                     std::vector<VTRef<KJQCodeAreaUnit>>& units)
{
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const KJQ_CodeArea& zone = *candidates[k];
        // The negated comparison also catches a width that is not a number, which would make the
        // division below meaningless.
        const float codewordWidth = zone.pdf417Info.maxCodewordWidth;
        // A zone without a measured codeword width tells nothing.
        if (!(zone.formatContainer.locatedType & LBF_MICRO_PDF417) || !(codewordWidth > 0))
            continue;
        const double width = std::min(edgeLength(zone, 0), edgeLength(zone, 2));
        // The shorter of edges 0 and 2 counts: 160 pixels at 20 per codeword is 8 and the zone
        // goes, 150 pixels is 7.5 and it stays.
        if (width / codewordWidth >= kMaxMicroPdf417Codewords) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            units.erase(units.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }
}

// Detects the bounds and then judges the zone by how it was located: statistics zones by shape and
// level, direct-scan zones not further, the others by how sure their type is.
int DP_BarcodeLocaterBase::PartitionBarcodeZone(VTRef<KJQCodeAreaUnit> unit,
                                                std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                                                VTRef<VTMatrix> image)
{
    static const char* const kName = "PartitionBarcodeZone";
    const auto start = std::chrono::steady_clock::now();
    VTLog::m_instance.WriteFuncStartLog(1, kName);
    if (!unit || !unit->codeArea)
        return PO_REJECTED;
    KJQ_CodeArea& zone = *unit->codeArea;
    auto lowConfidence = [&]() {
        lowConfidenceUnits.push_back(unit);
        return PO_LOW_CONFIDENCE;
    };
    int outcome = PO_FOUND;
    // Postal zones from the other modes are put off without any bound detection.
    if ((zone.formatContainer.locatedType & LBF_POSTALCODE) && zone.locationMode != LM_STATISTICS) {
        outcome = lowConfidence();
    } else {
        BoundStatus status;
        if (!DetectCodeAreaBds(unit, status, image)) {
            outcome = PO_REJECTED;
        } else if (zone.locationMode == LM_STATISTICS) {
            bool ok = true;
            if (zone.formatContainer.locatedType & LBF_DATAMATRIX) {
                // Each sum covers two opposite edges, so the limit of 20 is a mean side of 10.
                // Sums of 10 and 160 are rejected, as 160 is over 150; 10 and 140 pass.
                const float a = edgeLength(zone, 0) + edgeLength(zone, 2);
                const float b = edgeLength(zone, 1) + edgeLength(zone, 3);
                // A thin sliver of a statistics zone is no DataMatrix.
                if (std::min(a, b) < 20 && std::max(a, b) > 15 * std::min(a, b))
                    ok = false;
            }
            if (zone.formatContainer.locatedType == LBF_ONED && zone.oneDInfo.level == 1) {
                // The unit is kept for later although the result says rejected;
                // FindBoundaryBySuspectedArea erases the candidate for either value.
                lowConfidenceUnits.push_back(unit);
                return PO_REJECTED;
            }
            return ok ? PO_FOUND : PO_REJECTED;
        } else if (zone.locationMode != LM_SCAN_DIRECTLY) {
            const bool weakOneD = zone.oneDInfo.level == 1;
            // Compares the whole type value, not single bits, so a combination not listed stays
            // found.
            switch (zone.formatContainer.locatedType) {
            case LBF_ONED:
            case LBF_ONED | LBF_MICRO_PDF417:
                if (weakOneD)
                    outcome = lowConfidence();
                break;
            case LBF_GS1_DATABAR:
                // Either flag is enough to keep a DataBar zone among the found ones.
                if (!zone.dataBarInfo.isDataBar && !zone.dataBarInfo.isStacked)
                    outcome = lowConfidence();
                break;
            case LBF_ONED | LBF_GS1_DATABAR:
                // A zone that may be either kind is put off when both readings are weak.
                if (weakOneD && !zone.dataBarInfo.isDataBar)
                    outcome = lowConfidence();
                break;
            default: break;
            }
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, kName, elapsedMs(start));
    return outcome;
}

// Virtual, so PartitionBarcodeZone may run a derived version. The bounds are written back into the
// unit's zone through AreaBoundsInfo.
bool DP_BarcodeLocaterBase::DetectCodeAreaBds(VTRef<KJQCodeAreaUnit> unit, BoundStatus& status, VTRef<VTMatrix> image)
{
    if (!unit || !unit->codeArea)
        return false;
    KJQ_CodeArea& zone = *unit->codeArea;
    // Declared before the detector, which is given its address, and therefore destroyed after it.
    AreaBoundsInfo bounds(&zone);
    VTRef<CodeAreaBoundDetector> detector = CodeAreaBoundDetector::Create(
        &bounds, zone.locatedImage.get(), image.get(), locaterTransform.get(), formats, setting);
    bool found = false;
    // Taken before the detection, which can move the corners; the cut below needs the place where
    // the zone was first located.
    const VTPoint_<int> located = zone.GetCentralPoint();
    // The direct scan's DataMatrix zones come with their bounds.
    if (zone.formatContainer.locatedType == LBF_DATAMATRIX && zone.locationMode == LM_SCAN_DIRECTLY)
        found = true;
    else
        found = detector && detector->DetectBound(status);
    // The long steps of the bound detection follow texture across a quiet
    // zone narrower than a few codewords: a line or block group's PDF417 side
    // by side with another is cut back at the gap. Linear zones are left
    // whole: an add-on lies as far off.
    const int type = zone.formatContainer.locatedType;
    const bool grouped = zone.locationMode == LM_LINES || zone.locationMode == LM_CONNECTED_BLOCKS;
    // A type that includes linear, such as linear with MicroPDF417, is not cut either.
    if (found && grouped && (type & (LBF_PDF417 | LBF_MICRO_PDF417)) && !(type & LBF_ONED))
        CutAtBlankBands(zone, zone.locatedImage.get(), located);
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "DetectedCodeBound %s", zone.toString().c_str());
    return found;
}

}  // namespace kjq
}  // namespace veltrosan
