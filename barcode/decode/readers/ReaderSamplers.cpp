/*
 * Binds the sampler interfaces the readers use to the library's own samplers and decoders. The QR
 * and DataMatrix adapters own a sampler object and call it directly, while Aztec, MaxiCode and
 * Micro QR go through the function table of the KJQModuleLoader singleton, which is initialised
 * before its entries are used. A reader asks ReaderSamplerFactory for an adapter bound to its
 * images, then locates, samples and decodes through it. The factory holds no data, so one constant
 * instance serves as the default for all readers.
 */
#include "decode/readers/ReaderSamplers.h"

#include "api/KJQModuleLoader.h"
#include "sampling/DMOrthoSampler.h"
#include "sampling/DMSampler.h"
#include "sampling/KJQQRModuleSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// Forwards to one KJQQRModuleSampler that is bound to the images for the adapter's whole life.
// Candidates come from SupplementLocationInfo and go back one at a time, first to the format check
// or the sampling, then to scoring.
class LibraryQRSampler : public QRReaderSampler {
public:
    LibraryQRSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                     const DecodeUnitSettings* settings, bool model1)
        : m_sampler(MakeRef<KJQQRModuleSampler>(binaryImage, grayImage, settings, model1))
    {
    }

    // The flag in the middle is fixed at false; a reader can only influence the zone and the
    // partition modes.
    SamplerCandidates SupplementLocationInfo(const KJQ_CodeArea* area, int partitionModes) override
    {
        return m_sampler->SupplementLocationInfo(area, false, partitionModes);
    }
    // The candidate is passed on by reference so that a failed sampling can replace it with null.
    void BarcodeModuleSampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage) override
    {
        m_sampler->BarcodeModuleSampling(candidate, samplingImage, false, false);
    }
    // SamplingScore is static and sees only its arguments, so candidate, sampling image and grid
    // must all stem from the same sampling. The result overwrites the score the candidate had from
    // its location.
    void ScoreSampling(KJQSamplerResult& candidate, VTRef<VTMatrix>& samplingImage,
                       VTRef<zxing::BitMatrix>& sampled) override
    {
        candidate.setConfScore(KJQQRModuleSampler::SamplingScore(candidate, samplingImage, sampled));
    }
    // A null candidate answers false, the same as a candidate without such a reading, and is never
    // dereferenced.
    bool FormatVersionSampling(const VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage,
                              VTRef<zxing::BitMatrix>& modules) override
    {
        return candidate && m_sampler->FormatVersionSampling(*candidate, samplingImage, modules);
    }

private:
    VTRef<KJQQRModuleSampler> m_sampler;
};

// Binds either DataMatrix sampler.
class LibraryDMSampler : public DMReaderSampler {
public:
    // The choice between the two samplers is made once, here. Both are kept through a DMSampler
    // reference, and m_ortho records which one it is.
    LibraryDMSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                     const DecodeUnitSettings* settings, VTContourImg* contourImage, bool ecc000, bool ortho)
        : m_ortho(ortho)
    {
        if (ortho)
            m_sampler = MakeRef<DMOrthoSampler>(binaryImage, grayImage, settings, contourImage, ecc000);
        else
            m_sampler = MakeRef<DMSampler>(binaryImage, grayImage, settings, contourImage, ecc000);
    }

    VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area, const CImageParameters* params,
                                                   const DecodeUnitSettings* settings, int columns, int rows) override
    {
        // The axis-aligned sampler has its own two-argument search, reached by a cast that is
        // valid only because the constructor made a DMOrthoSampler exactly when m_ortho is set.
        // The settings and the size hint are dropped on this path.
        if (m_ortho)
            return static_cast<DMOrthoSampler*>(m_sampler.get())->SupplementLocationInfo(area, params);
        return m_sampler->SupplementLocationInfo(area, params, settings, columns, rows);
    }
    // The candidate handle comes by value: changes to the object it points to reach the caller,
    // but replacing the handle would not. Failure is therefore told by the return value, unlike in
    // the QR adapter, which can null the caller's handle.
    bool BarcodeModuleSampling(VTRef<KJQSamplerResult> candidate, VTRef<VTMatrix>& samplingImage) override
    {
        return m_sampler->BarcodeModuleSampling(candidate, samplingImage);
    }
    // Works on the object shared with the caller, so the caller sees the refined candidate through
    // its own handle.
    void SupplementLocationInfoEx(VTRef<KJQSamplerResult> candidate) override
    {
        m_sampler->SupplementLocationInfoEx(candidate);
    }
    bool BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> candidate) override
    {
        return m_sampler->BarcodeModuleSamplingEx(candidate);
    }
    // Null in gives null out, which a caller reads just like a fit that brought no improvement.
    VTRef<KJQSamplerResult> FitToFixedPattern(const VTRef<KJQSamplerResult>& candidate) override
    {
        return candidate ? m_sampler->fitToFixedPattern(*candidate) : VTRef<KJQSamplerResult>();
    }
    // There is no branch on m_ortho here or in the calls that follow; they go through the
    // DMSampler interface for both samplers.
    VTRef<KJQSamplerResult> SupplementLocationInfoBySplitRegions(const KJQ_CodeArea* area,
                                                                 const CImageParameters* params,
                                                                 const DecodeUnitSettings* settings,
                                                                 VTRef<KJQSamplerResult> earlier) override
    {
        return m_sampler->SupplementLocationInfoBySplitRegions(area, params, settings, earlier);
    }
    bool BarcodeModuleSamplingBySplitRegions(VTRef<KJQSamplerResult> candidate) override
    {
        return m_sampler->BarcodeModuleSamplingBySplitRegions(candidate);
    }
    // Takes effect only for a search started afterwards, so it has to be called before
    // SupplementLocationInfo. Each call replaces the points of the one before.
    void SetStartPoints(const ResultPointList& points) override { m_sampler->presetCorners = points; }

private:
    VTRef<DMSampler> m_sampler;
    // Must keep matching the object in m_sampler, since the cast in SupplementLocationInfo relies
    // on it.
    bool m_ortho;
};

// The Aztec entries of the table.
class LibraryAztecSampler : public AztecReaderSampler {
public:
    // The table entry wants the gray image first, the reverse of this constructor's order. Both
    // have the same type, so the compiler would not notice a swap.
    LibraryAztecSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                        const DecodeUnitSettings* settings)
    {
        m_sampler = Table().KJQ_InitAztecSample(grayImage.get(), binaryImage.get(), settings);
    }

    VTRef<AztecSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area, const CImageParameters* params) override
    {
        // The table's entries take the zone and parameters as they are; the
        // sampler only reads them.
        return Table().KJQ_AztecSupplementLocationInfo(m_sampler, const_cast<KJQ_CodeArea*>(area),
                                                       const_cast<CImageParameters*>(params));
    }
    VTRef<AztecSamplerResult> SupplementLocationInfoEx(const VTRef<AztecSamplerResult>& first,
                                                       const CImageParameters* params) override
    {
        return Table().KJQ_AztecSupplementLocationInfoEx(m_sampler, first, const_cast<CImageParameters*>(params));
    }
    // Needs no sampler: the four outputs are obtained from the candidate alone.
    void GetSampleData(const VTRef<AztecSamplerResult>& candidate, bool& compact, int& dataBlocks, int& layers,
                       float& moduleSize) override
    {
        Table().KJQ_GetAztecSampleData(candidate, compact, dataBlocks, layers, moduleSize);
    }
    bool Sampling(const VTRef<AztecSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage) override
    {
        return Table().KJQ_AztecSampling(m_sampler, candidate, samplingImage);
    }
    // Gets neither the sampler nor the sampling image, so what Sampling produced for a symbol has
    // to travel in the candidate. Sampling therefore comes first, and with the same candidate.
    VTRef<zxing::DecoderResult> Decode(const VTRef<AztecSamplerResult>& candidate, int* ecScore) override
    {
        return Table().KJQ_AztecDecode(candidate, ecScore);
    }

private:
    // Each table call of this adapter goes through here, so Init has run before any entry is used
    // and callers need not load the table themselves.
    static KJQModuleLoader& Table()
    {
        KJQModuleLoader::m_Instance.Init();
        return KJQModuleLoader::m_Instance;
    }
    // Opaque handle made by KJQ_InitAztecSample; this class only hands it back to the table's
    // entries.
    entry::ObjectRef m_sampler;
};

// The MaxiCode entries of the table. The sampler's mirrored flag is not
// reachable through the table; the sampler reports it once it is built.
class LibraryMaxiCodeSampler : public MaxiCodeReaderSampler {
public:
    // Takes the gray image first, unlike the other adapters, and a swapped call would still
    // compile. The table entry receives both images twice, in the order gray, binary, binary,
    // gray.
    LibraryMaxiCodeSampler(const VTRef<VTMatrix>& grayImage, const VTRef<VTMatrix>& binaryImage,
                           const CImageParameters* params, const DecodeUnitSettings* settings)
    {
        // Done once here; the other methods use the table without Init because no object exists
        // before this constructor has run.
        KJQModuleLoader::m_Instance.Init();
        m_sampler = KJQModuleLoader::m_Instance.KJQ_InitMxSample(grayImage.get(), binaryImage.get(),
                                                                 binaryImage.get(), grayImage.get(),
                                                                 const_cast<CImageParameters*>(params), settings);
    }

    int Sampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage, const KJQ_CodeArea* area,
                 const DecodeUnitSettings* settings, bool retry) override
    {
        entry::ObjectRef found;
        const int r = KJQModuleLoader::m_Instance.KJQ_MaxiCodeSampling(
            m_sampler, found, samplingImage, const_cast<KJQ_CodeArea*>(area), settings, retry, true);
        // An empty result or an object of another type turns candidate into null, whatever r says,
        // so a caller has to test the candidate as well as the code. The previous candidate is
        // lost in either case.
        candidate = VTRef<KJQSamplerResult>(dynamic_cast<KJQSamplerResult*>(found.get()));
        return r;
    }
    bool IsMirrored() const override { return false; }
    // Depends on the grid alone, not on the sampler or on an earlier Sampling call.
    VTRef<zxing::DecoderResult> Decode(const VTRef<zxing::BitMatrix>& bits) override
    {
        return KJQModuleLoader::m_Instance.KJQ_MaxiCodeDecode(bits);
    }

private:
    entry::ObjectRef m_sampler;
};

}  // namespace

VTRef<AztecReaderSampler> ReaderSamplerFactory::CreateAztecSampler(const VTRef<VTMatrix>& binaryImage,
                                                                   const VTRef<VTMatrix>& grayImage,
                                                                   const DecodeUnitSettings* settings) const
{
    return MakeRef<LibraryAztecSampler>(binaryImage, grayImage, settings);
}

// The gray image comes first here too, matching the adapter's constructor but not the other Create
// methods.
VTRef<MaxiCodeReaderSampler> ReaderSamplerFactory::CreateMaxiCodeSampler(const VTRef<VTMatrix>& grayImage,
                                                                         const VTRef<VTMatrix>& binaryImage,
                                                                         const CImageParameters* params,
                                                                         const DecodeUnitSettings* settings) const
{
    return MakeRef<LibraryMaxiCodeSampler>(grayImage, binaryImage, params, settings);
}

// Returns the concrete class with no adapter between, so a replacement made by a derived factory
// has to derive from DotCodeSmapler. The same holds for CreateDotCodeDecoder.
VTRef<DotCodeSmapler> ReaderSamplerFactory::CreateDotCodeSampler(const VTRef<VTMatrix>& binaryImage,
                                                                 const VTRef<VTMatrix>& grayImage,
                                                                 const DecodeUnitSettings* settings) const
{
    return MakeRef<DotCodeSmapler>(binaryImage, grayImage, settings);
}

VTRef<DotCodeDecoder> ReaderSamplerFactory::CreateDotCodeDecoder(MirrorMode mode) const
{
    return MakeRef<DotCodeDecoder>(mode);
}

// Each call builds a new sampler tied to these two images; model1 is fixed with it and cannot be
// changed for a single candidate.
VTRef<QRReaderSampler> ReaderSamplerFactory::CreateQRSampler(const VTRef<VTMatrix>& binaryImage,
                                                             const VTRef<VTMatrix>& grayImage,
                                                             const DecodeUnitSettings* settings, bool model1) const
{
    return MakeRef<LibraryQRSampler>(binaryImage, grayImage, settings, model1);
}

VTRef<DMReaderSampler> ReaderSamplerFactory::CreateDMSampler(const VTRef<VTMatrix>& binaryImage,
                                                             const VTRef<VTMatrix>& grayImage,
                                                             const DecodeUnitSettings* settings,
                                                             VTContourImg* contourImage, bool ecc000, bool ortho) const
{
    return MakeRef<LibraryDMSampler>(binaryImage, grayImage, settings, contourImage, ecc000, ortho);
}

// Location and sampling happen in one table call, so the candidates can go straight to
// MicroQRDecode. The sampling image is passed as a plain pointer: its content can be filled, but
// the caller's reference stays the same.
void ReaderSamplerFactory::MicroQRSampling(SamplerCandidates& candidates, const VTRef<VTMatrix>& binaryImage,
                                           const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage,
                                           const KJQ_CodeArea* area, const DecodeUnitSettings* settings) const
{
    KJQModuleLoader::m_Instance.Init();
    std::vector<entry::ObjectRef> found;
    // The table entry takes the zone as the other entries do; it only reads it.
    KJQModuleLoader::m_Instance.KJQ_MicroQRSampling(found, binaryImage.get(), grayImage.get(), samplingImage.get(),
                                                    const_cast<KJQ_CodeArea*>(area), settings);
    // Emptied first, so results of an earlier call never mix with the new ones, and finding
    // nothing leaves an empty list.
    candidates.clear();
    // The static_cast relies on the entry to deliver only KJQSamplerResult objects. An empty entry
    // would be kept as a null candidate, so places in the list match those in found.
    for (const entry::ObjectRef& object : found)
        candidates.push_back(VTRef<KJQSamplerResult>(static_cast<KJQSamplerResult*>(object.get())));
}

VTRef<zxing::DecoderResult> ReaderSamplerFactory::MicroQRDecode(MirrorMode mode, bool wholeImage,
                                                                const VTRef<zxing::BitMatrix>& bits) const
{
    // The factory has no state to remember that the table was initialised, so each method that
    // uses the table directly calls Init itself.
    KJQModuleLoader::m_Instance.Init();
    return KJQModuleLoader::m_Instance.KJQ_MicroQRDecode(mode, wholeImage, bits);
}

// Built on the first call and kept until the program ends, so references to it, such as the
// default argument of QRCodeReader, stay valid. The language makes the first construction run once
// even with several threads.
const ReaderSamplerFactory& ReaderSamplerFactory::Default()
{
    static const ReaderSamplerFactory factory;
    return factory;
}

}  // namespace kjq
}  // namespace veltrosan
