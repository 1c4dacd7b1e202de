/*
 * Keeps the two images and the settings pointer it is constructed with; locating answers with a
 * null grid, and sampling answers false and leaves the caller's samplingImage as it was.
 */
#include "postal/DotCodeSmapler.h"

namespace veltrosan {
namespace kjq {

DotCodeSmapler::DotCodeSmapler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                               const DecodeUnitSettings* settings)
    : m_binaryImage(binaryImage), m_grayImage(grayImage), m_settings(settings)
{
}

VTRef<KJQSamplerResult> DotCodeSmapler::SupplementLocationInfo(const KJQ_CodeArea*, const CImageParameters*)
{
    return VTRef<KJQSamplerResult>();
}

bool DotCodeSmapler::BarcodeModuleSampling(const VTRef<KJQSamplerResult>&, VTRef<VTMatrix>&)
{
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
