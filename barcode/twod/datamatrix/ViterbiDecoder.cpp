/*
 * Recovers the input bits of a convolutionally coded stream by keeping the cheapest path into each
 * encoder state. decode starts from the all-zero state, reads one output word per step and lets
 * extendLines branch every survivor over all input symbols; a path's metric is the number of
 * received bits it disagrees with. During the search survivors hold only a link into m_nodes, and
 * the winner's symbols are traced back from there at the end. Reading moves the stream position,
 * so one object serves one decode.
 */
#include "twod/datamatrix/ViterbiDecoder.h"

#include <algorithm>

namespace zxing {
namespace datamatrix {

using veltrosan::VTArrayRef;

int getHMDistance(int a, int b)
{
    return __builtin_popcount(static_cast<unsigned>((a ^ b) & 0xFF));
}

// startBit splits into byte and bit, so 37 starts at bit 5 of byte 4. An unlisted level leaves
// m_masks null, and decode then hands the stream back unchanged.
ViterbiDecoder::ViterbiDecoder(VTArrayRef<std::uint8_t> stream, int startBit, int level)
    : m_stream(stream), m_byteIndex(startBit / 8), m_bitIndex(startBit % 8), m_level(level)
{
    switch (level) {
    case ECC_050:
        m_outputBits = 4, m_inputBits = 3, m_stateBits = 9, m_masks = ECC_050_POLY;
        break;
    case ECC_080:
        m_outputBits = 3, m_inputBits = 2, m_stateBits = 22, m_masks = ECC_080_POLY;
        break;
    case ECC_100:
        m_outputBits = 2, m_inputBits = 1, m_stateBits = 15, m_masks = ECC_100_POLY;
        break;
    case ECC_140:
        m_outputBits = 4, m_inputBits = 1, m_stateBits = 13, m_masks = ECC_140_POLY;
        break;
    default:
        break;
    }
    m_registerBits = m_stateBits + m_inputBits;
}

// Returns the parity of the register bits, 0 or 1, not a count. The guard avoids shifting an int
// by 31 or more.
int ViterbiDecoder::stateCount(int value) const
{
    const int masked = m_registerBits >= 31 ? value : value & ((1 << m_registerBits) - 1);
    return __builtin_parity(static_cast<unsigned>(masked));
}

int ViterbiDecoder::getOutput(int reg) const
{
    int output = 0;
    // The first mask yields the highest bit: parities 1, 0, 1, 1 give 11.
    for (int j = 0; j < m_outputBits; ++j)
        output = (output << 1) | stateCount(reg & m_masks[j]);
    return output;
}

int ViterbiDecoder::readNextWord()
{
    int word = 0;
    for (int i = 0; i < m_outputBits; ++i) {
        int bit = 0;
        // Past the end zeros are supplied, so a last partial word still has full width.
        if (m_byteIndex < m_stream.size())
            bit = (m_stream[m_byteIndex] >> (7 - m_bitIndex)) & 1;
        word = (word << 1) | bit;
        if (++m_bitIndex == 8) {
            m_bitIndex = 0;
            ++m_byteIndex;
        }
    }
    return word;
}

int ViterbiDecoder::findState(int state)
{
    const std::size_t mask = m_slotState.size() - 1;
    // The table size is a power of two, which lets the mask act as a modulo. Probing ends because
    // extendLines sizes the table to at least twice the possible candidates.
    std::size_t slot = (static_cast<std::size_t>(state) * 0x9E3779B1u) & mask;
    while (m_slotStamp[slot] == m_stamp && m_slotState[slot] != state)
        slot = (slot + 1) & mask;
    if (m_slotStamp[slot] != m_stamp) {
        m_slotStamp[slot] = m_stamp;
        m_slotState[slot] = state;
        m_slotIndex[slot] = -1;
    }
    return static_cast<int>(slot);
}

void ViterbiDecoder::extendLines(int word, int step)
{
    // Candidates in path order, then input order; per state the smaller
    // metric wins and an equal one keeps the earlier candidate.
    const int inputs = 1 << m_inputBits;
    const std::size_t most = m_lines.size() << m_inputBits;
    if (m_slotState.size() < 2 * most) {
        std::size_t slots = 1;
        while (slots < 2 * most)
            slots <<= 1;
        m_slotState.assign(slots, 0);
        m_slotIndex.assign(slots, -1);
        m_slotStamp.assign(slots, 0);
        // Fresh stamps are 0 and the counter becomes 1 below, so no slot looks claimed.
        m_stamp = 0;
    }
    ++m_stamp;
    m_next.clear();
    for (const TransitionLine& line : m_lines) {
        for (int i = 0; i < inputs; ++i) {
            // The new symbol enters above the old state, and the shift below drops the lowest
            // m_inputBits bits. For ECC 050, state 5 and symbol 2 give reg 2 * 512 + 5 = 1029 and
            // next state 1029 >> 3 = 128.
            const int reg = (i << m_stateBits) | line.state;
            const int metric = line.metric + getHMDistance(getOutput(reg), word);
            const int state = reg >> m_inputBits;
            const int slot = findState(state);
            int& index = m_slotIndex[static_cast<std::size_t>(slot)];
            if (index >= 0 && m_next[static_cast<std::size_t>(index)].metric <= metric)
                continue;
            if (index < 0) {
                index = static_cast<int>(m_next.size());
                m_next.emplace_back();
            }
            TransitionLine& candidate = m_next[static_cast<std::size_t>(index)];
            candidate.inactive = false;
            candidate.metric = metric;
            candidate.step = step;
            candidate.state = state;
            candidate.node = static_cast<int>(m_nodes.size());
            // A replaced candidate's node stays behind unused. Nodes are linked by index, so none
            // may be removed during a decode.
            m_nodes.emplace_back(line.node, static_cast<std::uint8_t>(i));
        }
    }
    if (static_cast<int>(m_next.size()) > kMaxPaths) {
        // The kMaxPaths smallest metrics, the earlier candidate first among
        // equals, kept in candidate order.
        m_order.resize(m_next.size());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        auto before = [&](std::size_t a, std::size_t b) {
            return m_next[a].metric < m_next[b].metric || (m_next[a].metric == m_next[b].metric && a < b);
        };
        std::nth_element(m_order.begin(), m_order.begin() + kMaxPaths, m_order.end(), before);
        m_order.resize(kMaxPaths);
        // Ascending order makes the copy in place correct: m_order[i] is never below i, so no
        // entry is overwritten before it is read.
        std::sort(m_order.begin(), m_order.end());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_next[i] = m_next[m_order[i]];
        m_next.resize(kMaxPaths);
    }
    m_lines.swap(m_next);
}

void ViterbiDecoder::setBits(std::vector<std::uint8_t>& out, int& bitIndex, int symbol, int width)
{
    // Only ones are written, so out must start zeroed. Symbol 5 of width 3 at bit 7 sets 0x01 in
    // byte 0 and 0x40 in byte 1.
    for (int b = width - 1; b >= 0; --b, ++bitIndex)
        if ((symbol >> b) & 1)
            out[static_cast<std::size_t>(bitIndex / 8)] |= static_cast<std::uint8_t>(0x80 >> (bitIndex % 8));
}

VTArrayRef<std::uint8_t> ViterbiDecoder::decode()
{
    if (m_level == ECC_000 || !m_masks)
        return m_stream;
    m_lines.clear();
    m_nodes.clear();
    TransitionLine start;
    start.inactive = false;
    m_lines.push_back(start);
    int step = 0;
    while (m_byteIndex < m_stream.size()) {
        const int word = readNextWord();
        extendLines(word, ++step);
    }
    TransitionLine* best = nullptr;
    // The path need not end in state zero; among equal metrics the earliest line wins.
    for (TransitionLine& line : m_lines)
        if (!best || line.metric < best->metric)
            best = &line;
    if (best) {
        for (int node = best->node; node >= 0; node = m_nodes[static_cast<std::size_t>(node)].first)
            best->symbols.push_back(m_nodes[static_cast<std::size_t>(node)].second);
        std::reverse(best->symbols.begin(), best->symbols.end());
    }
    const int bits = step * m_inputBits;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>((bits + 7) / 8), 0);
    int bitIndex = 0;
    if (best)
        for (std::uint8_t symbol : best->symbols)
            setBits(packed, bitIndex, symbol, m_inputBits);
    VTArrayRef<std::uint8_t> result(static_cast<int>(packed.size()));
    for (std::size_t i = 0; i < packed.size(); ++i)
        result[static_cast<int>(i)] = packed[i];
    return result;
}

}  // namespace datamatrix
}  // namespace zxing
