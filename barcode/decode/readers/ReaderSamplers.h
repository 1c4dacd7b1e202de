#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "postal/DotCodeDecoder.h"
#include "postal/DotCodeSmapler.h"
#include "sampling/KJQSamplerResult.h"
#include "twod/aztec/AztecSamplerResult.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/MirrorMode.h"

class CImageParameters;

namespace veltrosan {

class VTContourImg;

namespace kjq {

class KJQ_CodeArea;
struct DecodeUnitSettings;

using SamplerCandidates = std::vector<VTRef<KJQSamplerResult>>;

// The QR module sampler as the QR reader drives it.
class QRReaderSampler : public VTObjectBase {
public:
    ~QRReaderSampler() override = default;
    // The zone's candidates in the order to try.
    virtual SamplerCandidates SupplementLocationInfo(const KJQ_CodeArea* area, int partitionModes) = 0;
    // Samples one candidate into its grid; a candidate without one becomes
    // null. The grid's score is left to ScoreSampling.
    virtual void BarcodeModuleSampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage) = 0;
    // Scores a candidate from the grid BarcodeModuleSampling gave it (as
    // sampled, before any decoding) and the sampling image it left; by
    // default the candidate keeps the score it was located with.
    virtual void ScoreSampling(KJQSamplerResult&, VTRef<VTMatrix>&, VTRef<zxing::BitMatrix>&) {}
    // Only the format and version modules of a candidate, as
    // BarcodeModuleSampling would read them, in a grid light elsewhere (null
    // when that sampling would fail on them). False when this candidate has
    // no such reading; then nothing is sampled.
    virtual bool FormatVersionSampling(const VTRef<KJQSamplerResult>&, VTRef<VTMatrix>&, VTRef<zxing::BitMatrix>&)
    {
        return false;
    }
};

// The DataMatrix samplers as the DataMatrix reader drives them. The
// axis-aligned sampler ignores the size hint of SupplementLocationInfo.
class DMReaderSampler : public VTObjectBase {
public:
    ~DMReaderSampler() override = default;
    // (0, 0): no size hint. Null when nothing was found.
    virtual VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area, const CImageParameters* params,
                                                           const DecodeUnitSettings* settings, int columns,
                                                           int rows) = 0;
    virtual bool BarcodeModuleSampling(VTRef<KJQSamplerResult> candidate, VTRef<VTMatrix>& samplingImage) = 0;
    // Refines the candidate in place; sets dimensionReestimated when the
    // refinement replaced the dimension.
    virtual void SupplementLocationInfoEx(VTRef<KJQSamplerResult> candidate) = 0;
    virtual bool BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> candidate) = 0;
    // A candidate of its own whose corners fit the symbol's fixed pattern
    // better; null when they fit no better.
    virtual VTRef<KJQSamplerResult> FitToFixedPattern(const VTRef<KJQSamplerResult>& candidate) = 0;
    virtual VTRef<KJQSamplerResult> SupplementLocationInfoBySplitRegions(const KJQ_CodeArea* area,
                                                                         const CImageParameters* params,
                                                                         const DecodeUnitSettings* settings,
                                                                         VTRef<KJQSamplerResult> earlier) = 0;
    virtual bool BarcodeModuleSamplingBySplitRegions(VTRef<KJQSamplerResult> candidate) = 0;
    // Corner points an earlier candidate located, where the next search starts.
    virtual void SetStartPoints(const ResultPointList& points) = 0;
};

// The Aztec sampler and decoder entries as the Aztec reader drives them.
class AztecReaderSampler : public VTObjectBase {
public:
    ~AztecReaderSampler() override = default;
    virtual VTRef<AztecSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area,
                                                             const CImageParameters* params) = 0;
    // The extended location search after a first candidate that failed.
    virtual VTRef<AztecSamplerResult> SupplementLocationInfoEx(const VTRef<AztecSamplerResult>& first,
                                                               const CImageParameters* params) = 0;
    virtual void GetSampleData(const VTRef<AztecSamplerResult>& candidate, bool& compact, int& dataBlocks,
                               int& layers, float& moduleSize) = 0;
    virtual bool Sampling(const VTRef<AztecSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage) = 0;
    // Null when the grid does not decode; ecScore gets the decoder's score.
    virtual VTRef<zxing::DecoderResult> Decode(const VTRef<AztecSamplerResult>& candidate, int* ecScore) = 0;
};

// The MaxiCode sampler and decoder entries as the MaxiCode reader drives
// them.
class MaxiCodeReaderSampler : public VTObjectBase {
public:
    ~MaxiCodeReaderSampler() override = default;
    // 1 asks for a second sampling with retry set; -1 when nothing was
    // located. candidate is replaced.
    virtual int Sampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage,
                         const KJQ_CodeArea* area, const DecodeUnitSettings* settings, bool retry) = 0;
    // Whether the last sampling read the symbol mirrored.
    virtual bool IsMirrored() const = 0;
    virtual VTRef<zxing::DecoderResult> Decode(const VTRef<zxing::BitMatrix>& bits) = 0;
};

// Makes the samplers (and the Micro QR table entries) the readers use. The
// default binds the library's own; tests hand in doubles.
class ReaderSamplerFactory {
public:
    virtual ~ReaderSamplerFactory() = default;

    virtual VTRef<QRReaderSampler> CreateQRSampler(const VTRef<VTMatrix>& binaryImage,
                                                   const VTRef<VTMatrix>& grayImage,
                                                   const DecodeUnitSettings* settings, bool model1) const;
    // ortho: the sampler for axis-aligned zones.
    virtual VTRef<DMReaderSampler> CreateDMSampler(const VTRef<VTMatrix>& binaryImage,
                                                   const VTRef<VTMatrix>& grayImage,
                                                   const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                                   bool ecc000, bool ortho) const;
    // Micro QR candidates, already sampled (KJQ_MicroQRSampling).
    virtual void MicroQRSampling(SamplerCandidates& candidates, const VTRef<VTMatrix>& binaryImage,
                                 const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage,
                                 const KJQ_CodeArea* area, const DecodeUnitSettings* settings) const;
    // KJQ_MicroQRDecode; null on failure.
    virtual VTRef<zxing::DecoderResult> MicroQRDecode(MirrorMode mode, bool wholeImage,
                                                      const VTRef<zxing::BitMatrix>& bits) const;

    virtual VTRef<AztecReaderSampler> CreateAztecSampler(const VTRef<VTMatrix>& binaryImage,
                                                         const VTRef<VTMatrix>& grayImage,
                                                         const DecodeUnitSettings* settings) const;
    virtual VTRef<MaxiCodeReaderSampler> CreateMaxiCodeSampler(const VTRef<VTMatrix>& grayImage,
                                                               const VTRef<VTMatrix>& binaryImage,
                                                               const CImageParameters* params,
                                                               const DecodeUnitSettings* settings) const;
    virtual VTRef<DotCodeSmapler> CreateDotCodeSampler(const VTRef<VTMatrix>& binaryImage,
                                                       const VTRef<VTMatrix>& grayImage,
                                                       const DecodeUnitSettings* settings) const;
    virtual VTRef<DotCodeDecoder> CreateDotCodeDecoder(MirrorMode mode) const;

    static const ReaderSamplerFactory& Default();
};

}  // namespace kjq
}  // namespace veltrosan
