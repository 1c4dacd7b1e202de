#pragma once

// Sampler doubles for the reader tests: they hand the readers exactly the
// grids the Debian generators made, with corners and confidences chosen by
// the test, and record what the readers asked of them.

#include <string>
#include <vector>

#include "decode/DecodeUnitSettings.h"
#include "decode/readers/ReaderSamplers.h"
#include "ostrune/VTRef.h"
#include "sampling/KJQSamplerResult.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ResultPoint.h"

namespace readertest {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A sampled grid: its bits, module size in pixels, sampler confidence and
// the top-left corner of its upright box.
struct GridSpec {
    VTRef<zxing::BitMatrix> bits;
    float moduleSize = 4.0f;
    int conf = 100;
    float left = 20.0f;
    float top = 20.0f;
};

// A fresh candidate holding the grid (the readers change points in place).
inline VTRef<KJQSamplerResult> Candidate(const GridSpec& g)
{
    if (!g.bits)
        return VTRef<KJQSamplerResult>();
    const int w = static_cast<int>(g.bits->getWidth());
    const int h = static_cast<int>(g.bits->getHeight());
    const float right = g.left + static_cast<float>(w) * g.moduleSize;
    const float bottom = g.top + static_cast<float>(h) * g.moduleSize;
    ResultPointList points = {MakeRef<zxing::ResultPoint>(g.left, g.top), MakeRef<zxing::ResultPoint>(right, g.top),
                              MakeRef<zxing::ResultPoint>(right, bottom),
                              MakeRef<zxing::ResultPoint>(g.left, bottom)};
    auto candidate = MakeRef<KJQSamplerResult>(points, VTRef<VTMatrix>(), g.moduleSize,
                                               static_cast<int>(right - g.left), static_cast<int>(bottom - g.top),
                                               false);
    candidate->setDimension(w, h);
    candidate->setBits(g.bits);
    candidate->setConfScore(g.conf);
    candidate->areaPoints = points;
    return candidate;
}

// qrencode's grid of the text (-t ASCII, no margin).
inline VTRef<zxing::BitMatrix> QrencodeGrid(const std::string& text, const std::string& options)
{
    const std::string out =
        symboltools::runChecked("qrencode -t ASCII -m 0 " + options + " " + symboltools::shellQuote(text));
    const symboltools::Grid grid = symboltools::parseQrencodeAscii(out);
    return grid.empty() ? VTRef<zxing::BitMatrix>() : symboltools::toBitMatrix(grid);
}

// zint's DataMatrix grid (-b 71) of the text with further options.
inline VTRef<zxing::BitMatrix> ZintDataMatrix(const std::string& text, const std::string& options, int columns)
{
    const std::string dump =
        symboltools::runChecked("zint -b 71 " + options + " --dump -d " + symboltools::shellQuote(text));
    const symboltools::Grid grid = symboltools::parseZintDump(dump, columns);
    return grid.empty() ? VTRef<zxing::BitMatrix>() : symboltools::toBitMatrix(grid);
}

inline VTRef<zxing::BitMatrix> Copy(const VTRef<zxing::BitMatrix>& bits)
{
    return bits ? MakeRef<zxing::BitMatrix>(*bits) : VTRef<zxing::BitMatrix>();
}

// The grid transposed: how a mirrored print reads.
inline VTRef<zxing::BitMatrix> Transposed(const zxing::BitMatrix& bits)
{
    auto t = MakeRef<zxing::BitMatrix>(static_cast<int>(bits.getHeight()), static_cast<int>(bits.getWidth()));
    for (int y = 0; y < static_cast<int>(bits.getHeight()); ++y)
        for (int x = 0; x < static_cast<int>(bits.getWidth()); ++x)
            if (bits.get(x, y))
                t->set(y, x);
    return t;
}

// What a DataMatrix sampler double finds at each step; a null grid fails
// that step's sampling.
struct DMScript {
    GridSpec ortho;                      // the axis-aligned sampler's candidate (no bits: none found)
    GridSpec general;                    // the general sampler's candidate
    VTRef<zxing::BitMatrix> refined;     // the grid along the refined borders
    bool reestimate = false;             // the refinement replaces the dimension
    VTRef<zxing::BitMatrix> reestimated; // the grid sampled again after that
    GridSpec split;                      // the region-by-region candidate
    bool orthoSamples = true;
    bool generalSamples = true;
    // Raised on the settings when the named step runs.
    std::string stopAt;
    DecodeUnitSettings* settings = nullptr;
    std::vector<std::string> log;
};

class ScriptedDMSampler : public DMReaderSampler {
public:
    ScriptedDMSampler(DMScript& script, bool ecc000, bool ortho) : m_script(script), m_ortho(ortho)
    {
        note(std::string(ortho ? "ortho" : "general") + (ecc000 ? " ecc000" : " ecc200"));
    }

    VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea*, const CImageParameters*,
                                                   const DecodeUnitSettings*, int columns, int rows) override
    {
        note(std::string("locate ") + std::to_string(columns) + "x" + std::to_string(rows));
        const GridSpec& g = m_ortho ? m_script.ortho : m_script.general;
        VTRef<KJQSamplerResult> c = Candidate(g);
        if (c)
            c->setBits(VTRef<zxing::BitMatrix>());
        return c;
    }
    bool BarcodeModuleSampling(VTRef<KJQSamplerResult> candidate, VTRef<VTMatrix>&) override
    {
        note("sample");
        const GridSpec& g = m_ortho ? m_script.ortho : m_script.general;
        const bool ok = m_ortho ? m_script.orthoSamples : m_script.generalSamples;
        if (!candidate || !ok)
            return false;
        candidate->setBits(candidate->dimensionReestimated ? Copy(m_script.reestimated) : Copy(g.bits));
        return static_cast<bool>(candidate->getBits());
    }
    void SupplementLocationInfoEx(VTRef<KJQSamplerResult> candidate) override
    {
        note("refine");
        if (candidate)
            candidate->dimensionReestimated = m_script.reestimate;
    }
    bool BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> candidate) override
    {
        note("sampleEx");
        candidate->setBits(Copy(m_script.refined));
        return static_cast<bool>(m_script.refined);
    }
    // No scripted fit: the reader's steps stay those the scripts list.
    VTRef<KJQSamplerResult> FitToFixedPattern(const VTRef<KJQSamplerResult>&) override
    {
        return VTRef<KJQSamplerResult>();
    }
    VTRef<KJQSamplerResult> SupplementLocationInfoBySplitRegions(const KJQ_CodeArea*, const CImageParameters*,
                                                                 const DecodeUnitSettings*,
                                                                 VTRef<KJQSamplerResult>) override
    {
        note("split");
        return Candidate(m_script.split);
    }
    bool BarcodeModuleSamplingBySplitRegions(VTRef<KJQSamplerResult> candidate) override
    {
        note("sampleSplit");
        return static_cast<bool>(candidate->getBits());
    }
    void SetStartPoints(const ResultPointList& points) override { note("start " + std::to_string(points.size())); }

private:
    void note(const std::string& step)
    {
        m_script.log.push_back(step);
        if (m_script.settings && step.rfind(m_script.stopAt, 0) == 0 && !m_script.stopAt.empty())
            m_script.settings->needToStop = true;
    }

    DMScript& m_script;
    bool m_ortho;
};

class ScriptedQRSampler : public QRReaderSampler {
public:
    ScriptedQRSampler(const std::vector<GridSpec>& grids, std::vector<std::string>& log) : m_grids(grids), m_log(log)
    {
    }
    SamplerCandidates SupplementLocationInfo(const KJQ_CodeArea*, int partitionModes) override
    {
        m_log.push_back("locate " + std::to_string(partitionModes));
        SamplerCandidates list;
        for (const GridSpec& g : m_grids) {
            VTRef<KJQSamplerResult> c = Candidate(g);
            if (!c)  // a candidate without a grid: located, never sampled
                c = Candidate(GridSpec{MakeRef<zxing::BitMatrix>(21), 1.0f, 0, 0.0f, 0.0f});
            c->candidateId = static_cast<int>(list.size());
            c->setBits(VTRef<zxing::BitMatrix>());
            list.push_back(c);
        }
        return list;
    }
    void BarcodeModuleSampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>&) override
    {
        m_log.push_back("sample " + std::to_string(candidate->candidateId));
        VTRef<zxing::BitMatrix> bits = Copy(m_grids[static_cast<std::size_t>(candidate->candidateId)].bits);
        if (bits)
            candidate->setBits(bits);
        else
            candidate.reset();
    }

private:
    std::vector<GridSpec> m_grids;
    std::vector<std::string>& m_log;
};

// The factory the readers get: scripted QR and DataMatrix samplers, Micro
// QR candidates from a list (decoded by the library's Micro QR decoder).
class DoubleSamplers : public ReaderSamplerFactory {
public:
    VTRef<QRReaderSampler> CreateQRSampler(const VTRef<VTMatrix>&, const VTRef<VTMatrix>&, const DecodeUnitSettings*,
                                           bool) const override
    {
        log.push_back("qr sampler");
        return MakeRef<ScriptedQRSampler>(qr, log);
    }
    VTRef<DMReaderSampler> CreateDMSampler(const VTRef<VTMatrix>&, const VTRef<VTMatrix>&, const DecodeUnitSettings*,
                                           VTContourImg*, bool ecc000, bool ortho) const override
    {
        return MakeRef<ScriptedDMSampler>(dm, ecc000, ortho);
    }
    void MicroQRSampling(SamplerCandidates& candidates, const VTRef<VTMatrix>&, const VTRef<VTMatrix>&,
                         VTRef<VTMatrix>&, const KJQ_CodeArea*, const DecodeUnitSettings*) const override
    {
        log.push_back("micro sampling");
        candidates.clear();
        for (const GridSpec& g : micro)
            candidates.push_back(Candidate(GridSpec{Copy(g.bits), g.moduleSize, g.conf, g.left, g.top}));
    }
    VTRef<zxing::DecoderResult> MicroQRDecode(MirrorMode mode, bool wholeImage,
                                              const VTRef<zxing::BitMatrix>& bits) const override
    {
        log.push_back("micro decode");
        return ReaderSamplerFactory::Default().MicroQRDecode(mode, wholeImage, bits);
    }

    std::vector<GridSpec> qr;
    std::vector<GridSpec> micro;
    mutable DMScript dm;
    mutable std::vector<std::string> log;
};

// A binary image of any content: the doubles do not look at it.
inline VTRef<VTMatrix> AnyImage(int side = 400)
{
    return MakeRef<VTMatrix>(side, side, 0, 0, true);
}

}  // namespace readertest
