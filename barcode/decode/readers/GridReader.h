#pragma once

#include "decode/readers/ReaderSamplers.h"
#include "twod/common/Reader.h"

namespace veltrosan {
namespace kjq {

// A reader that samples module grids through the samplers a factory makes;
// its mirror and partition modes come from the format specification (both
// directions and both partitions without one).
class GridReader : public Reader {
public:
    ~GridReader() override = default;

protected:
    GridReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
               const KJQ_CodeArea* codeArea, VTContourImg* contourImage, const ReaderSamplerFactory& samplers)
        : Reader(imageParameters, settings, codeArea, contourImage), m_samplers(samplers)
    {
        TakeModesFromSpecification(MM_BOTH);
    }

    const ReaderSamplerFactory& m_samplers;
};

}  // namespace kjq
}  // namespace veltrosan
