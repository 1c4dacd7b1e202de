// The connected-block mode of DP_CandidateBarcodeZones.

#include <algorithm>
#include <chrono>

#include "api/KJQModuleLoader.h"
#include "falvex/VTSpatialIndexOfPolygons.h"
#include "ostrune/VTLog.h"
#include "sections/CodeRangeJudgement.h"
#include "sections/ConnectBlockLocators.h"
#include "sections/DP_CandidateBarcodeZones.h"

namespace veltrosan {
namespace kjq {

namespace {

using ZoneList = std::vector<VTRef<KJQ_CodeArea>>;
using UnitList = std::vector<VTRef<KJQCodeAreaUnit>>;

// The index is the group number that the loop and the switch in LocateBarcodesByConnectBlock use,
// so the order here is also the search order. Masks may overlap: bits 17 and 31 are in both the
// first and the last, so a request for one of those formats runs group 0 and group 5.
constexpr std::uint64_t kGroupMasks[6] = {
    0x3F0001C833A07FFULL,  // linear, stacked and postal
    0x44000000ULL,         // QR and Micro QR
    0x8000000ULL,          // DataMatrix
    0x10000000ULL,         // Aztec
    0x20000000ULL,         // MaxiCode
    0x8003F800ULL,         // GS1 DataBar and GS1 Composite
};
// Shares no bit with kBarMask, so either half of group 0 can be asked for without the other.
constexpr std::uint64_t kPostalMask = 0x3F0000800000000ULL;
constexpr std::uint64_t kBarMask = 0x14833BFFFFULL;
// A subset of kPostalMask.
constexpr std::uint64_t kFourStateMask = 0x390000000000000ULL;

int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// Zones holding a MicroPDF417 kind go behind the others, in their order.
void moveMicroPdf417Last(ZoneList& zones)
{
    // Zones are searched in list order, and an accepted zone can shut out later ones inside it, so
    // the order decides which zone wins. A plain partition would not keep it. The test is on one
    // bit, so a zone typed both linear and MicroPDF417 moves back too; null entries stay in front.
    std::stable_partition(zones.begin(), zones.end(), [](const VTRef<KJQ_CodeArea>& z) {
        return !z || (z->formatContainer.locatedType & LBF_MICRO_PDF417) == 0;
    });
}

}  // namespace

// Runs the six format groups in turn: each yields suspected zones, the boundary search sorts them,
// and every found zone goes into the entity list and then to handOff. Low-confidence units pile up
// over all groups and are tried at the end.
void DP_CandidateBarcodeZones::LocateBarcodesByConnectBlock()
{
    VTRef<DP_ProcessLineSet> parent = GetParentData();
    VTRef<VTContourImg> contours;
    // Contours and transforms are taken from the same source, parent or text zone, so that the
    // zones and the mapping back to the image agree.
    if (parent) {
        contours = parent->GetEntityData(true);
        inheritTransforms(parent.get());
    } else {
        VTRef<DP_DetectTextZone> textZone;
        contours = textZoneContours(textZone);
        inheritTransforms(textZone.get());
    }
    if (!contours)
        return;
    VTRef<VTMatrix> binary = workBinary(contours.get(), true);

    // The formats are set before the classification, which fills the block sets read below.
    contours->SetOptionBarcodeFormat(formats);
    contours->ClassifyContours();
    VTRef<VTMatrix> boundaryImage = m_decoder ? m_decoder->boundaryImage : nullptr;
    if (!boundaryImage)
        boundaryImage = binary;

    // A reference into the entity, so each push below is at once part of the result.
    ZoneList& entity = m_entity->values();
    // Declared outside the loop because the boundary search also tests new zones against the
    // low-confidence ones of earlier groups.
    UnitList lowConfidence;
    for (int group = 0; group < 6; ++group) {
        // Ends the remaining groups, but not the low-confidence pass after the loop.
        if (CheckSuccessCodeSuitableBarocdeMatch())
            break;
        // Stays empty for a group that was not asked for; the steps after the switch then have
        // nothing to work on.
        ZoneList zones;
        if (formats & kGroupMasks[group]) {
            switch (group) {
            case 0:
                ContourAssembleForBarTypeCode(*contours, zones);
                moveMicroPdf417Last(zones);
                break;
            case 1:
                VTLog::m_instance.WriteTextLog(6, "Connblock qr blocks count %d",
                                               static_cast<int>(contours->GetQRConnBlockSet().size()));
                if (auto assemble = GetConnectBlockLocators().assembleQR)
                    assemble(contours.get(), zones);
                VTLog::m_instance.WriteTextLog(6, "Connblock qr assembled count %d", static_cast<int>(zones.size()));
                break;
            case 2:
            case 3:
                blockCandidates(group, *contours, binary.get(), zones);
                break;
            case 4: {
                // Needed for the call alone; the zones are what is used afterwards.
                std::vector<VTRef<KJQCodeAreaUnit>> units;
                KJQModuleLoader::m_Instance.KJQ_GetMaxicodeAreasByConnectBlock(zones, contours.get(), units);
                break;
            }
            default:
                // Group 0 fills this same index with linear and postal blocks, so it is cleared
                // before the DataBar blocks go in.
                if (VTRef<VTSpatialIndexOfPolygons>& index = contours->GetSpatialIndexOfPolygons()) {
                    index->ClearSpatialIndex();
                    index->InsertBlocksToSpatialIndex(contours->GetDataBarConnBlockSet(),
                                                      contours->GetContourInfoSet(), RPT_CENTRE_POINT, nullptr);
                }
                KJQModuleLoader::m_Instance.KJQ_GetDataBarAreasByConnectBlock(zones, contours.get());
                break;
            }
        }
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            if (!zone)
                continue;
            // Must be set before the boundary search: PartitionBarcodeZone and DetectCodeAreaBds
            // branch on the mode, and the bound detector reads locatedImage.
            zone->locationMode = LM_CONNECTED_BLOCKS;
            zone->locatedImage = binary;
        }

        UnitList found;
        ZoneList nested;
        // Passing nested makes the search hand back zones lying inside a found code instead of
        // searching them at once, so they can be skipped if the found codes already suffice.
        FindBoundaryBySuspectedArea(zones, boundaryImage, m_transform.get(), found, lowConfidence, &nested);
        bool done = false;
        for (VTRef<KJQCodeAreaUnit>& unit : found) {
            if (!unit || !unit->codeArea)
                continue;
            // Stored before the hand-off, so the zone stays in the result even when handOff ends
            // the loop.
            entity.push_back(unit->codeArea);
            // The assignment is intended: done ends this loop and also skips the nested zones
            // below.
            if ((done = handOff(unit->codeArea, binary)))
                break;
        }
        if (!done && !nested.empty() && !CheckSuccessCodeSuitableBarocdeMatch()) {
            UnitList second;
            // With a null last argument, zones nested once more are searched inside this call, so
            // there is no third round.
            FindBoundaryBySuspectedArea(nested, boundaryImage, m_transform.get(), second, lowConfidence, nullptr);
            for (VTRef<KJQCodeAreaUnit>& unit : second) {
                if (!unit || !unit->codeArea)
                    continue;
                entity.push_back(unit->codeArea);
                if (handOff(unit->codeArea, binary))
                    break;
            }
        }
    }

    // Zones the boundary search was unsure of get their turn last, also
    // after a success: one of them may still be the code the task wants.
    const bool timed = VTLog::m_instance.AllowLogging(1, kLogModeText);
    int sumCost = 0;
    for (VTRef<KJQCodeAreaUnit>& unit : lowConfidence) {
        if (!unit || !unit->codeArea)
            continue;
        entity.push_back(unit->codeArea);
        const auto start = std::chrono::steady_clock::now();
        const bool done = handOff(unit->codeArea, binary);
        if (timed) {
            const int cost = elapsedMs(start);
            sumCost += cost;
            VTLog::m_instance.WriteTextLog(9, "lowConfArea %s, cost %d", unit->codeArea->toString().c_str(), cost);
        }
        if (done)
            break;
    }
    if (timed)
        VTLog::m_instance.WriteTextLog(9, "ConnectBlock lowConfArea count %d, sum cost %d",
                                       static_cast<int>(lowConfidence.size()), sumCost);
    // Marks the whole list, so a later FindBoundaryBySuspectedArea over these zones accepts them
    // without detecting their bounds again.
    for (VTRef<KJQ_CodeArea>& zone : entity)
        if (zone)
            zone->isBoundFound = true;
}

// Makes one zone per usable block: DataMatrix for group 2, Aztec otherwise. The zones are appended
// to the list passed in.
void DP_CandidateBarcodeZones::blockCandidates(int group, VTContourImg& contours, VTMatrix* binary, ZoneList& zones)
{
    // The Aztec blocks are read where the classification left them.
    std::vector<CodeConnBlock> dataMatrixBlocks;
    // For DataMatrix this binds to the still empty local vector, which the locator fills just
    // below; the loop then sees the filled vector.
    const std::vector<CodeConnBlock>& blocks = group == 2 ? dataMatrixBlocks : contours.GetAztecConnBlockSet();
    if (group == 2) {
        if (auto dataMatrix = GetConnectBlockLocators().dataMatrixBlocks)
            dataMatrix(&contours, dataMatrixBlocks);
    }
    VTLog::m_instance.WriteTextLog(6, "Connblock blocks count %d", static_cast<int>(blocks.size()));
    // The zones take their size from the binary, so without one there are none to make.
    if (!binary)
        return;
    std::vector<ContourInfo>& infos = contours.GetContourInfoSet();
    for (const CodeConnBlock& block : blocks) {
        // The range test guards the lookup. A block with no valid contour index is kept; one whose
        // contour is set aside is skipped.
        if (block.contourIdx != -1 && block.contourIdx >= 0 &&
            block.contourIdx < static_cast<int>(infos.size()) && infos[block.contourIdx].setAside)
            continue;
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(binary->cols(), binary->rows());
        if (group == 2) {
            zone->formatContainer.locatedType = LBF_DATAMATRIX;
            zone->moduleSize = 0;
            zone->angle = 0;
            VTPoint_<int> v[4] = {block.vertices[0], block.vertices[1], block.vertices[2], block.vertices[3]};
            // The second corner is computed from the other three so that the quad is a
            // parallelogram: with corners 0, 2 and 3 at (0,0), (10,10) and (0,10) it becomes
            // (10,0).
            v[1] = VTPoint_<int>(v[0].x + v[2].x - v[3].x, v[0].y + v[2].y - v[3].y);
            zone->SetVertices(v);
            // Tested on the completed quad; a zone that fails is dropped before it reaches the
            // list.
            if (!IsCodeInBlock(binary, v, 5))
                continue;
        } else {
            zone->formatContainer.locatedType = LBF_AZTEC;
            zone->angle = block.angle;
            zone->moduleSize = block.sizeEstimate;
            zone->SetVertices(block.vertices);
            // The Aztec geometry is kept a second time in fields of its own, beside the zone's
            // general vertices and module size.
            for (int k = 0; k < 4; ++k)
                zone->aztecCorners[k] = block.vertices[k];
            zone->aztecModuleSize = block.sizeEstimate;
            zone->aztecCentre[0] = static_cast<float>(block.center.x);
            zone->aztecCentre[1] = static_cast<float>(block.center.y);
            zone->aztecValue = block.compactAztec ? 1 : 0;
        }
        zones.push_back(zone);
    }
}

// Works in up to three passes that share the used flags: long linear blocks, then, if postal
// formats are wanted, medium linear blocks and the postal blocks. Longer blocks go first and so
// get first claim on their neighbours.
void DP_CandidateBarcodeZones::ContourAssembleForBarTypeCode(VTContourImg& contours, ZoneList& zones)
{
    const ConnectBlockLocators& locators = GetConnectBlockLocators();
    std::vector<CodeConnBlock>& linear = contours.GetOnedPdf417ConnBlockSet();
    std::vector<CodeConnBlock>& postal = contours.GetPostalCodeShortestBlockSet();
    if (VTRef<VTSpatialIndexOfPolygons>& index = contours.GetSpatialIndexOfPolygons()) {
        // The index is rebuilt from the linear and postal blocks together, dropping whatever an
        // earlier user left in it.
        index->ClearSpatialIndex();
        index->InsertBlocksToSpatialIndex(linear, contours.GetContourInfoSet(), RPT_CENTRE_POINT, &postal);
    }
    VTLog::m_instance.WriteTextLog(6, "Connblock onedpdf417 blocks count %d", static_cast<int>(linear.size()));

    const int nLinear = static_cast<int>(linear.size());
    const int nPostal = static_cast<int>(postal.size());
    // One flag per block, linear ones first: with 12 linear blocks, postal block 3 has number 15.
    // The locators get the same numbering.
    std::vector<unsigned char> used(static_cast<std::size_t>(nLinear + nPostal), 0);
    const std::uint64_t postalMask = formats & kPostalMask;
    const std::uint64_t barMask = formats & kBarMask;
    const bool onlyFourState = barMask == 0 && (formats & kFourStateMask) != 0;
    // Without an installed counter the count is 0, every pass skips every block, and no zone is
    // assembled.
    auto elements = [&](int block) {
        return locators.blockElementCount ? locators.blockElementCount(&contours, block) : 0;
    };
    auto assemblePostal = [&](AssembledContourGroupInfo& group, bool notShort, bool* resultFlag) {
        if (postalMask && locators.assemblePostal)
            locators.assemblePostal(&contours, zones, group, used, notShort, resultFlag);
    };
    auto isPostCode = [&](const AssembledContourGroupInfo& group) {
        return locators.isCodeAreaPostCode && locators.isCodeAreaPostCode(&contours, group);
    };
    auto iterated = [&](int index, AssembledContourGroupInfo& group, int flag) {
        if (locators.iteratedAssemble)
            locators.iteratedAssemble(&contours, index, group, flag, used);
        // A group holds at least its starting block, even when growing found nothing or is not
        // installed.
        if (group.blockIds.empty())
            group.blockIds.push_back(index);
    };
    auto sorted = [&]() {
        if (locators.sortSuspectedArea)
            locators.sortSuspectedArea(zones);
    };

    for (int i = 0; i < nLinear; ++i) {
        // Blocks of ten elements or more belong to this pass; those of five to nine wait for the
        // next one.
        if (used[i] || elements(i) <= 9)
            continue;
        AssembledContourGroupInfo group;
        bool isShort = false;
        bool toPostal = false;
        // With four-state codes and no bar formats wanted, the block goes to the postal locator
        // alone, without growing or a postal test.
        if (onlyFourState) {
            group.blockIds.push_back(i);
            toPostal = true;
        } else {
            iterated(i, group, 0);
            // A group of one or two blocks is tried as postal without asking isPostCode, and the
            // locator is told that it is short.
            isShort = group.blockIds.size() <= 2;
            toPostal = isShort || isPostCode(group);
        }
        bool resultFlag = false;
        if (toPostal)
            assemblePostal(group, !isShort, &resultFlag);
        // Also runs after a postal attempt, so one group can be tried both ways; used tells the
        // locator which blocks are taken.
        if (barMask && locators.assembleOneDAndPdf417)
            locators.assembleOneDAndPdf417(&contours, zones, i, group, used);
    }
    // On an early exit the zones keep the order in which they were assembled.
    if (IsNeedExiting())
        return;
    if (!postalMask) {
        sorted();
        return;
    }
    for (int i = 0; i < nLinear; ++i) {
        if (used[i] || elements(i) < 5 || elements(i) > 9)
            continue;
        AssembledContourGroupInfo group;
        iterated(i, group, 1);
        // Unlike in the first pass, a short group gets no free try here and must look postal.
        if (isPostCode(group))
            assemblePostal(group, true, nullptr);
    }
    if (IsNeedExiting())
        return;
    for (int j = 0; j < nPostal; ++j) {
        // At least five elements, with no upper limit, since no other pass starts from the postal
        // blocks.
        if (used[nLinear + j] || elements(nLinear + j) <= 4)
            continue;
        AssembledContourGroupInfo group;
        iterated(nLinear + j, group, 1);
        if (isPostCode(group))
            assemblePostal(group, true, nullptr);
    }
    sorted();
}

}  // namespace kjq
}  // namespace veltrosan
