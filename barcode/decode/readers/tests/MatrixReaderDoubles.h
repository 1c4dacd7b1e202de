/*
 * Feeds the Aztec, MaxiCode and DotCode readers from scripts instead of from images. A test fills
 * the scripts held by MatrixSamplers and passes that object to a reader, which asks it for
 * samplers and a decoder. What it builds keeps a reference to the matching script, takes its
 * answers from there and writes its calls to the script's log for the test to check. MaxiCode
 * grids go through the real decoder, while Aztec and DotCode decodings are scripted as well. The
 * MatrixSamplers object must outlive everything it creates.
 */
#pragma once

// Doubles of the Aztec, MaxiCode and DotCode samplers and of the DotCode
// decoder: each hands out the candidates a test scripts, in order, and
// records what the reader asked.

#include <string>
#include <vector>

#include "ReaderDoubles.h"
#include "api/KJQModuleLoader.h"
#include "twod/aztec/AztecSamplerResult.h"

namespace readertest {

inline VTRef<AztecSamplerResult> AztecCandidate(bool compact, int dataBlocks, int layers, float moduleSize = 4.0f,
                                                int conf = 100)
{
    VTArrayRef<VTRef<zxing::ResultPoint>> points(4);
    points[0] = MakeRef<zxing::ResultPoint>(10.0f, 10.0f);
    points[1] = MakeRef<zxing::ResultPoint>(70.0f, 10.0f);
    points[2] = MakeRef<zxing::ResultPoint>(70.0f, 70.0f);
    points[3] = MakeRef<zxing::ResultPoint>(10.0f, 70.0f);
    auto c = MakeRef<AztecSamplerResult>(points, compact, dataBlocks, layers, moduleSize);
    // The side in modules follows from the layers: 3 layers give 11 + 12 = 23 when compact and 15
    // + 12 = 27 otherwise. The corner points above stay fixed and do not scale with it.
    c->setDimension(compact ? 11 + 4 * layers : 15 + 4 * layers, 0);
    c->setConfScore(conf);
    return c;
}

// The raw bytes are made from the text, so the two agree. The counts matter for the confidence: 4
// corrected out of 40 codewords leaves the sampler side 36/40 of its value.
inline VTRef<zxing::DecoderResult> Decoding(const std::string& text, int codewords, int corrected,
                                            int dataCodewords = 0)
{
    auto d = MakeRef<zxing::DecoderResult>(zxing::textBytes(text), text);
    d->setCodewordsNum(codewords);
    d->setErrorsCorrected(corrected);
    d->setDataCodewordsNum(dataCodewords);
    return d;
}

struct AztecScript {
    VTRef<AztecSamplerResult> first;
    VTRef<AztecSamplerResult> second;  // the extended search's
    // Left null, a decoding stands for a symbol that does not decode, which is how a test sends
    // the reader on to the second location.
    VTRef<zxing::DecoderResult> firstDecoding;
    VTRef<zxing::DecoderResult> secondDecoding;
    int ecScore = 100;
    std::vector<std::string> log;
};

class ScriptedAztecSampler : public AztecReaderSampler {
public:
    explicit ScriptedAztecSampler(AztecScript& s) : m_s(s) {}
    VTRef<AztecSamplerResult> SupplementLocationInfo(const KJQ_CodeArea*, const CImageParameters*) override
    {
        m_s.log.push_back("locate");
        return m_s.first;
    }
    VTRef<AztecSamplerResult> SupplementLocationInfoEx(const VTRef<AztecSamplerResult>&,
                                                       const CImageParameters*) override
    {
        m_s.log.push_back("locate ex");
        return m_s.second;
    }
    void GetSampleData(const VTRef<AztecSamplerResult>& c, bool& compact, int& blocks, int& layers,
                       float& moduleSize) override
    {
        compact = c->isCompact();
        blocks = c->getNBDatablocks();
        layers = c->getNBLayers();
        moduleSize = c->getModuleSize();
    }
    bool Sampling(const VTRef<AztecSamplerResult>& c, VTRef<VTMatrix>&) override
    {
        // Candidates are told apart by reference, so first and second must be separate objects
        // even when their values are equal.
        m_s.log.push_back(c == m_s.first ? "sample first" : "sample second");
        // A new blank grid for each sampling lets a test tell by reference which candidate's bits
        // ended up in the result.
        c->setBits(MakeRef<zxing::BitMatrix>(c->getDimension()));
        return true;
    }
    // Decoding is not logged, so the log shows locating and sampling alone. The score is written
    // whichever candidate is asked about.
    VTRef<zxing::DecoderResult> Decode(const VTRef<AztecSamplerResult>& c, int* ecScore) override
    {
        *ecScore = m_s.ecScore;
        return c == m_s.first ? m_s.firstDecoding : m_s.secondDecoding;
    }

private:
    AztecScript& m_s;
};

// One MaxiCode sampling: the candidate handed out and the answer.
struct MaxiSampling {
    GridSpec grid;  // no bits: no candidate
    // Returned as it is by Sampling: after a grid that does not decode, 1 lets the reader sample
    // again and 0 ends the read.
    int answer = 0;
};

struct MaxiScript {
    std::vector<MaxiSampling> samplings;
    bool mirrored = false;
    std::vector<std::string> log;
};

class ScriptedMaxiCodeSampler : public MaxiCodeReaderSampler {
public:
    explicit ScriptedMaxiCodeSampler(MaxiScript& s) : m_s(s) {}
    int Sampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>&, const KJQ_CodeArea*,
                 const DecodeUnitSettings*, bool retry) override
    {
        m_s.log.push_back(retry ? "sample retry" : "sample");
        // The call is logged before this check, so a request past the end of the script still
        // shows in the log. The candidate is then left as the caller passed it.
        if (m_next >= m_s.samplings.size())
            return -1;
        const MaxiSampling& s = m_s.samplings[m_next++];
        candidate = Candidate(s.grid);
        return s.answer;
    }
    bool IsMirrored() const override { return m_s.mirrored; }
    VTRef<zxing::DecoderResult> Decode(const VTRef<zxing::BitMatrix>& bits) override
    {
        // The decoder is reached through this loader, so it is initialised before the call.
        KJQModuleLoader::m_Instance.Init();
        return KJQModuleLoader::m_Instance.KJQ_MaxiCodeDecode(bits);
    }

private:
    MaxiScript& m_s;
    // The position belongs to the sampler, not to the script: a newly created sampler starts again
    // at the first sampling.
    std::size_t m_next = 0;
};

// One DotCode sampler: its candidate, whether sampling succeeds, its
// alternative grid and measured dot size.
struct DotSampler {
    GridSpec grid;  // no bits: no candidate
    bool samples = true;
    VTRef<zxing::BitMatrix> alternative;
    // With 0, no dot counts as measured and the reader does not grow the page.
    int dotSize = 0;
};

struct DotScript {
    std::vector<DotSampler> samplers;
    // The grid the decoder reads, with what it gives and its rotation.
    VTRef<zxing::BitMatrix> readable;
    VTRef<zxing::DecoderResult> decoding;
    int rotationState = 0;
    std::vector<VTRef<VTMatrix>> images;  // the binarized image of each sampler
    std::vector<std::string> log;
};

class ScriptedDotSampler : public DotCodeSmapler {
public:
    ScriptedDotSampler(DotScript& s, const DotSampler& d, const VTRef<VTMatrix>& binary)
        : DotCodeSmapler(binary, VTRef<VTMatrix>(), nullptr), m_s(s), m_d(d)
    {
        m_alternativeBits = d.alternative;
        // Sum over count gives the scripted size back: 3 becomes 12 over 4 runs.
        m_dotRunSum = d.dotSize * 4;
        m_dotRunCount = 4;
    }
    VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea*, const CImageParameters*) override
    {
        m_s.log.push_back("locate");
        return Candidate(m_d.grid);
    }
    bool BarcodeModuleSampling(const VTRef<KJQSamplerResult>&, VTRef<VTMatrix>&) override
    {
        m_s.log.push_back("sample");
        return m_d.samples;
    }

private:
    DotScript& m_s;
    DotSampler m_d;
};

class ScriptedDotDecoder : public DotCodeDecoder {
public:
    explicit ScriptedDotDecoder(DotScript& s) : DotCodeDecoder(MM_BOTH), m_s(s) {}
    VTRef<zxing::DecoderResult> decode(const VTRef<zxing::BitMatrix>& bits) override
    {
        m_s.log.push_back("decode");
        // Grids are compared by reference, not by module, so of two blank 20 by 14 grids just the
        // scripted one reads.
        if (bits != m_s.readable)
            return VTRef<zxing::DecoderResult>();
        m_rotationState = m_s.rotationState;
        return m_s.decoding;
    }

private:
    DotScript& m_s;
};

class MatrixSamplers : public DoubleSamplers {
public:
    VTRef<AztecReaderSampler> CreateAztecSampler(const VTRef<VTMatrix>&, const VTRef<VTMatrix>&,
                                                 const DecodeUnitSettings*) const override
    {
        return MakeRef<ScriptedAztecSampler>(aztec);
    }
    VTRef<MaxiCodeReaderSampler> CreateMaxiCodeSampler(const VTRef<VTMatrix>&, const VTRef<VTMatrix>&,
                                                       const CImageParameters*,
                                                       const DecodeUnitSettings*) const override
    {
        return MakeRef<ScriptedMaxiCodeSampler>(maxi);
    }
    VTRef<DotCodeSmapler> CreateDotCodeSampler(const VTRef<VTMatrix>& binary, const VTRef<VTMatrix>&,
                                               const DecodeUnitSettings*) const override
    {
        // The number of images seen so far is the index of the sampler now asked for. The image is
        // stored before the range check, so a request beyond the script is counted too, though it
        // gets a null sampler.
        const std::size_t i = dot.images.size();
        dot.images.push_back(binary);
        if (i >= dot.samplers.size())
            return VTRef<DotCodeSmapler>();
        return MakeRef<ScriptedDotSampler>(dot, dot.samplers[i], binary);
    }
    VTRef<DotCodeDecoder> CreateDotCodeDecoder(MirrorMode) const override
    {
        return MakeRef<ScriptedDotDecoder>(dot);
    }

    // The factory methods are const, yet the samplers must log and the images must be collected,
    // hence mutable.
    mutable AztecScript aztec;
    mutable MaxiScript maxi;
    mutable DotScript dot;
};

}  // namespace readertest
