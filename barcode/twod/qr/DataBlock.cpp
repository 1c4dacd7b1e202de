#include "twod/qr/DataBlock.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {

// Model 1 keeps each block's codewords together: the data codewords of the
// blocks one block after another, then their check codewords the same way.
// Its levels need not use every codeword of the symbol; the rest are left.
bool fillModel1Blocks(std::vector<VTRef<DataBlock>>& blocks, const VTArrayRef<std::uint8_t>& rawCodewords)
{
    int offset = 0;
    const int total = rawCodewords.size();
    for (int part = 0; part < 2; ++part)
        for (const VTRef<DataBlock>& block : blocks) {
            VTArrayRef<std::uint8_t> codewords = block->getCodewords();
            const int data = block->getNumDataCodewords();
            const int from = part == 0 ? 0 : data;
            const int to = part == 0 ? data : codewords.size();
            for (int i = from; i < to; ++i) {
                if (offset >= total)
                    return false;
                codewords[i] = rawCodewords[offset++];
            }
        }
    return true;
}

}  // namespace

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
    if (version->isModel1())
        return fillModel1Blocks(blocks, rawCodewords) ? blocks : std::vector<VTRef<DataBlock>>();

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
