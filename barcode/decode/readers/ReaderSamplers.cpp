#include "decode/readers/ReaderSamplers.h"

#include "api/KJQModuleLoader.h"
#include "sampling/DMOrthoSampler.h"
#include "sampling/DMSampler.h"
#include "sampling/KJQQRModuleSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

class LibraryQRSampler : public QRReaderSampler {
public:
    LibraryQRSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                     const DecodeUnitSettings* settings, bool model1)
        : m_sampler(MakeRef<KJQQRModuleSampler>(binaryImage, grayImage, settings, model1))
    {
    }

    SamplerCandidates SupplementLocationInfo(const KJQ_CodeArea* area, int partitionModes) override
    {
        return m_sampler->SupplementLocationInfo(area, false, partitionModes);
    }
    void BarcodeModuleSampling(VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage) override
    {
        m_sampler->BarcodeModuleSampling(candidate, samplingImage, false);
    }

private:
    VTRef<KJQQRModuleSampler> m_sampler;
};

// Binds either DataMatrix sampler.
class LibraryDMSampler : public DMReaderSampler {
public:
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
        if (m_ortho)
            return static_cast<DMOrthoSampler*>(m_sampler.get())->SupplementLocationInfo(area, params);
        return m_sampler->SupplementLocationInfo(area, params, settings, columns, rows);
    }
    bool BarcodeModuleSampling(VTRef<KJQSamplerResult> candidate, VTRef<VTMatrix>& samplingImage) override
    {
        return m_sampler->BarcodeModuleSampling(candidate, samplingImage);
    }
    void SupplementLocationInfoEx(VTRef<KJQSamplerResult> candidate) override
    {
        m_sampler->SupplementLocationInfoEx(candidate);
    }
    bool BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> candidate) override
    {
        return m_sampler->BarcodeModuleSamplingEx(candidate);
    }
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
    void SetStartPoints(const ResultPointList& points) override { m_sampler->presetCorners = points; }

private:
    VTRef<DMSampler> m_sampler;
    bool m_ortho;
};

}  // namespace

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

void ReaderSamplerFactory::MicroQRSampling(SamplerCandidates& candidates, const VTRef<VTMatrix>& binaryImage,
                                           const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage,
                                           const KJQ_CodeArea* area, const DecodeUnitSettings* settings) const
{
    KJQModuleLoader::m_Instance.Init();
    std::vector<entry::ObjectRef> found;
    // The table entry takes the zone as the other entries do; it only reads it.
    KJQModuleLoader::m_Instance.KJQ_MicroQRSampling(found, binaryImage.get(), grayImage.get(), samplingImage.get(),
                                                    const_cast<KJQ_CodeArea*>(area), settings);
    candidates.clear();
    for (const entry::ObjectRef& object : found)
        candidates.push_back(VTRef<KJQSamplerResult>(static_cast<KJQSamplerResult*>(object.get())));
}

VTRef<zxing::DecoderResult> ReaderSamplerFactory::MicroQRDecode(MirrorMode mode, bool wholeImage,
                                                                const VTRef<zxing::BitMatrix>& bits) const
{
    KJQModuleLoader::m_Instance.Init();
    return KJQModuleLoader::m_Instance.KJQ_MicroQRDecode(mode, wholeImage, bits);
}

const ReaderSamplerFactory& ReaderSamplerFactory::Default()
{
    static const ReaderSamplerFactory factory;
    return factory;
}

}  // namespace kjq
}  // namespace veltrosan
