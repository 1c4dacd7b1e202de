#pragma once

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace zxing {
namespace aztec {

// What the Aztec module sampler hands the decoder: the grid of the whole
// symbol (bull's-eye and mode message included) and what the mode message
// said about it.
class AztecSamplerResult : public veltrosan::VTObjectBase {
public:
    AztecSamplerResult(veltrosan::VTRef<BitMatrix> bits, bool compact, int nbDatablocks, int nbLayers)
        : m_bits(bits), m_compact(compact), m_nbDatablocks(nbDatablocks), m_nbLayers(nbLayers)
    {
    }

    veltrosan::VTRef<BitMatrix> getBits() const { return m_bits; }
    bool isCompact() const { return m_compact; }
    int getNBDatablocks() const { return m_nbDatablocks; }
    int getNBLayers() const { return m_nbLayers; }

private:
    veltrosan::VTRef<BitMatrix> m_bits;
    bool m_compact;
    int m_nbDatablocks;
    int m_nbLayers;
};

}  // namespace aztec
}  // namespace zxing
