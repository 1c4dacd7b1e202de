#pragma once

#include <utility>
#include <vector>

#include "decode/readers/GridReader.h"

namespace veltrosan {
namespace kjq {

// Reads DataMatrix, ECC 200 and, where the zone enables it, ECC 000-140.
// The axis-aligned sampler goes first; the general sampler, its refinement
// along the timing borders and the region-by-region sampling follow. A
// symbol that was sampled but not decoded gives an information-only result
// with the last size tried, for the deblurring stage.
class DataMatrixReader : public GridReader {
public:
    using SymbolSize = std::pair<int, int>;  // columns, rows

    DataMatrixReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                     const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                     const ReaderSamplerFactory& samplers = ReaderSamplerFactory::Default());
    ~DataMatrixReader() override = default;

    // Starts afresh on every call: the pass flag and the tried sizes of an
    // earlier call do not carry over.
    VTRef<zxing::Result> decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                        VTRef<VTMatrix>& samplingImage) override;

    // The grid sizes sampled but not decoded by the last call, in order.
    const std::vector<SymbolSize>& getTriedSizes() const { return m_triedSizes; }

private:
    // General sampling with candidate as a hint (may be null); true with a
    // decoder result, the candidate's corners then moved out by half a module.
    bool doDefaultDecode(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                         VTRef<VTMatrix>& samplingImage, VTRef<KJQSamplerResult>& candidate,
                         VTRef<zxing::DecoderResult>& decoded);
    void decodeBySplitRegions(DMReaderSampler& sampler, VTRef<KJQSamplerResult>& candidate,
                              VTRef<zxing::DecoderResult>& decoded);
    // The candidate's grid through the decoder of the current pass.
    VTRef<zxing::DecoderResult> decodeCandidate(const KJQSamplerResult& candidate) const;
    // The same for a grid just sampled through its transform; failing that,
    // its modules judged again from their grey values (greyModules, may be
    // null), which become the candidate's grid when they decode.
    VTRef<zxing::DecoderResult> decodeSampled(KJQSamplerResult& candidate, const VTRef<VTMatrix>& greyModules) const;
    void moveCornersOut(const VTMatrix& binaryImage, KJQSamplerResult& candidate) const;
    void rememberSize(const KJQSamplerResult& candidate)
    {
        m_triedSizes.emplace_back(candidate.getDimension(), candidate.getDimensionY());
    }
    VTRef<zxing::Result> buildResult(const zxing::DecoderResult& decoded, const KJQSamplerResult& candidate) const;

    bool m_ecc000Pass = false;
    std::vector<SymbolSize> m_triedSizes;
};

}  // namespace kjq
}  // namespace veltrosan
