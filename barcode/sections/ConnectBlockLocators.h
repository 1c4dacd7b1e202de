#pragma once

#include <vector>

#include "api/KJQModuleEntryTypes.h"
#include "falvex/CodeConnBlock.h"
#include "falvex/VTContourImg.h"
#include "localization/AssembledContourGroupInfo.h"

namespace veltrosan {
namespace kjq {

// The contour zone locators the connected-block mode runs, installed by the
// zone localization when it loads; a slot still empty locates nothing.
struct ConnectBlockLocators {
    // The element count of a linear block (postal blocks follow the linear
    // ones in the numbering).
    int (*blockElementCount)(VTContourImg* contours, int block) = nullptr;
    // Grows a group of linear blocks from block index (one-dimensional or
    // postal); flag 1 admits short blocks.
    void (*iteratedAssemble)(VTContourImg* contours, int index, AssembledContourGroupInfo& group, int flag,
                             std::vector<unsigned char>& used) = nullptr;
    // Whether a group of linear blocks looks like a postal code.
    bool (*isCodeAreaPostCode)(VTContourImg* contours, const AssembledContourGroupInfo& group) = nullptr;
    // Appends the postal zones of a group; resultFlag may be null.
    void (*assemblePostal)(VTContourImg* contours, entry::ZoneList& zones, AssembledContourGroupInfo& group,
                           std::vector<unsigned char>& used, bool notShort, bool* resultFlag) = nullptr;
    // Appends the one-dimensional and PDF417 zones of a group; the group
    // carries the main line and block positions the growing found.
    void (*assembleOneDAndPdf417)(VTContourImg* contours, entry::ZoneList& zones, int index,
                                  AssembledContourGroupInfo& group, std::vector<unsigned char>& used) = nullptr;
    // Appends the assembled QR zones.
    void (*assembleQR)(VTContourImg* contours, entry::ZoneList& zones) = nullptr;
    // The DataMatrix block candidates.
    void (*dataMatrixBlocks)(VTContourImg* contours, std::vector<CodeConnBlock>& blocks) = nullptr;
    // Puts a zone list in the locators' order.
    void (*sortSuspectedArea)(entry::ZoneList& zones) = nullptr;
};

// The installed locators; set once at load time (tests set their own).
VT_API const ConnectBlockLocators& GetConnectBlockLocators();
VT_API void SetConnectBlockLocators(const ConnectBlockLocators& locators);

}  // namespace kjq
}  // namespace veltrosan
