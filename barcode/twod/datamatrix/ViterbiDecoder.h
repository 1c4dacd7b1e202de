#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTArray.h"
#include "twod/datamatrix/DMM1Tables.h"

namespace zxing {
namespace datamatrix {

// One survivor of the trellis search.
struct TransitionLine {
    bool inactive = true;
    int metric = 0;
    int step = 0;
    // Decoded input symbols; filled for the chosen path, the search itself
    // keeps them as a chain of trellis nodes (node is its last one, -1 none).
    std::vector<std::uint8_t> symbols;
    int state = 0;
    int node = -1;
};

// Number of differing bits among the low 8 bits of a and b.
int getHMDistance(int a, int b);

// Undoes the convolutional code of ECC 050 to 140 with a trellis search
// bounded to 64 survivors.
class ViterbiDecoder {
public:
    static constexpr int kMaxPaths = 64;

    ViterbiDecoder(veltrosan::VTArrayRef<std::uint8_t> stream, int startBit, int level);

    // The unprotected bit stream; for ECC 000 the stream itself.
    veltrosan::VTArrayRef<std::uint8_t> decode();

    int getOutput(int reg) const;
    int stateCount(int value) const;
    int getOutputBits() const { return m_outputBits; }
    int getInputBits() const { return m_inputBits; }
    int getStateBits() const { return m_stateBits; }

private:
    int readNextWord();
    void extendLines(int word, int step);
    // Slot of the state in this step's table, claimed when new.
    int findState(int state);
    static void setBits(std::vector<std::uint8_t>& out, int& bitIndex, int symbol, int width);

    veltrosan::VTArrayRef<std::uint8_t> m_stream;
    int m_byteIndex;
    int m_bitIndex;
    int m_level;
    int m_outputBits = 0;
    int m_inputBits = 0;
    int m_stateBits = 0;
    int m_registerBits = 0;
    const int* m_masks = nullptr;
    std::vector<TransitionLine> m_lines;
    // Trellis nodes: the previous node and the symbol taken.
    std::vector<std::pair<int, std::uint8_t>> m_nodes;
    // Per step, kept across steps to spare allocations: the candidates, an
    // open-addressing table from state to candidate (a slot counts when its
    // stamp is the step's) and the survivors' order.
    std::vector<TransitionLine> m_next;
    std::vector<int> m_slotState;
    std::vector<int> m_slotIndex;
    std::vector<unsigned> m_slotStamp;
    unsigned m_stamp = 0;
    std::vector<std::size_t> m_order;
};

}  // namespace datamatrix
}  // namespace zxing
