/*
 * Undoes the interleaving that spreads a symbol's codewords over its blocks. Empty blocks are
 * first allocated from the version's block description, then filled by dealing the stream out in
 * turn: the data codewords all blocks have, the last data codeword of the longer blocks, then the
 * check codewords. The stream must run out exactly when the blocks are full, otherwise the result
 * is empty.
 */
#include "twod/datamatrix/DataBlock.h"

namespace zxing {
namespace datamatrix {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {
// The 144 x 144 size: its last two blocks hold one data codeword fewer.
constexpr int kLargestVersion = 24;
constexpr int kLongBlocksOfLargest = 8;
}  // namespace

std::vector<VTRef<DataBlock>> DataBlock::getDataBlocks(VTArrayRef<std::uint8_t> rawCodewords, const DMVersion* version)
{
    std::vector<VTRef<DataBlock>> blocks;
    if (!version || !rawCodewords)
        return blocks;
    const ECBlocks* ecBlocks = version->getECBlocks();
    const int ecCodewords = ecBlocks->getECCodewords();
    for (const VTRef<ECB>& group : ecBlocks->getECBlocks()) {
        for (int i = 0; i < group->getCount(); ++i) {
            const int data = group->getDataCodewords();
            blocks.push_back(MakeRef<DataBlock>(data, VTArrayRef<std::uint8_t>(data + ecCodewords)));
        }
    }
    if (blocks.empty())
        return blocks;

    const bool largest = version->getVersionNumber() == kLargestVersion;
    const int total = rawCodewords.size();
    // Block 0 belongs to the first group, which holds the longer blocks. For 144 x 144, longer is
    // 156 + 62 = 218, longerData 156 and shorterData 155.
    const int longer = blocks[0]->getCodewords().size();
    const int longerData = longer - ecCodewords;
    const int shorterData = longerData - 1;
    const int count = static_cast<int>(blocks.size());
    int offset = 0;
    auto next = [&](int& value) {
        if (offset >= total)
            return false;
        value = rawCodewords[offset++];
        return true;
    };
    int value = 0;
    for (int i = 0; i < shorterData; ++i)
        for (int j = 0; j < count; ++j) {
            if (!next(value))
                return {};
            blocks[j]->m_codewords[i] = static_cast<std::uint8_t>(value);
        }
    // In the largest size only blocks 0 to 7 have this extra data codeword; elsewhere all blocks
    // do.
    const int fullBlocks = largest ? kLongBlocksOfLargest : count;
    for (int j = 0; j < fullBlocks; ++j) {
        if (!next(value))
            return {};
        blocks[j]->m_codewords[longerData - 1] = static_cast<std::uint8_t>(value);
    }
    for (int i = longerData; i < longer; ++i)
        for (int j = 0; j < count; ++j) {
            if (!next(value))
                return {};
            // Blocks 8 and 9 are one codeword shorter, so their check codewords start at index 155
            // instead of 156. Without the shift the last write would pass their end.
            const int index = (largest && j >= kLongBlocksOfLargest) ? i - 1 : i;
            blocks[j]->m_codewords[index] = static_cast<std::uint8_t>(value);
        }
    // Leftover codewords mean the stream belongs to another size. For 144 x 144 the loops take
    // 1550 + 8 + 620 = 2178.
    if (offset != total)
        return {};
    return blocks;
}

}  // namespace datamatrix
}  // namespace zxing
