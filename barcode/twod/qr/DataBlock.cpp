#include "twod/qr/DataBlock.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

std::vector<VTRef<DataBlock>> DataBlock::getDataBlocks(VTArrayRef<std::uint8_t> rawCodewords, const QRVersion* version,
                                                       const ErrorCorrectionLevel& level)
{
    std::vector<VTRef<DataBlock>> blocks;
    if (!version || !rawCodewords)
        return blocks;
    VTRef<ECBlocks> ecBlocks = version->getECBlocksForLevel(level);
    if (!ecBlocks)
        return blocks;
    int ecPerBlock = ecBlocks->getECCodewords();
    for (const auto& group : ecBlocks->getECBlocks()) {
        for (int i = 0; i < group->getCount(); ++i) {
            int data = group->getDataCodewords();
            blocks.push_back(veltrosan::MakeRef<DataBlock>(data, VTArrayRef<std::uint8_t>(ecPerBlock + data)));
        }
    }
    if (blocks.empty())
        return blocks;

    int numBlocks = static_cast<int>(blocks.size());
    int shorterSize = blocks[0]->m_codewords.size();
    int longerStart = numBlocks;
    for (int b = numBlocks - 1; b >= 0; --b) {
        int size = blocks[static_cast<std::size_t>(b)]->m_codewords.size();
        if (size == shorterSize)
            break;
        if (size != shorterSize + 1)
            return {};
        longerStart = b;
    }
    for (int b = 0; b < longerStart; ++b)
        if (blocks[static_cast<std::size_t>(b)]->m_codewords.size() != shorterSize)
            return {};

    int shorterData = shorterSize - ecPerBlock;
    int total = rawCodewords.size();
    int offset = 0;
    for (int i = 0; i < shorterData; ++i)
        for (int b = 0; b < numBlocks; ++b) {
            if (offset >= total)
                return {};
            blocks[static_cast<std::size_t>(b)]->m_codewords[i] = rawCodewords[offset++];
        }
    for (int b = longerStart; b < numBlocks; ++b) {
        if (offset >= total || shorterData < 0)
            return {};
        blocks[static_cast<std::size_t>(b)]->m_codewords[shorterData] = rawCodewords[offset++];
    }
    for (int i = shorterData < 0 ? 0 : shorterData; i < shorterSize; ++i)
        for (int b = 0; b < numBlocks; ++b) {
            int target = b < longerStart ? i : i + 1;
            VTArrayRef<std::uint8_t>& codewords = blocks[static_cast<std::size_t>(b)]->m_codewords;
            if (target >= codewords.size() || offset >= total)
                return {};
            codewords[target] = rawCodewords[offset++];
        }
    if (offset != total)
        return {};
    return blocks;
}

}  // namespace qrcode
}  // namespace zxing
