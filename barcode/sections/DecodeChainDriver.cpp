/*
 * Keeps the process-wide pointer to the installed decode chain driver and supplies the default
 * behaviour of its optional hooks. The two complement hooks do real work through the decode
 * library; the others answer "nothing" with a null result or untouched outputs. Callers fetch the
 * driver through Get and must test it, since it is null until Install has run.
 */
#include "sections/DecodeChainDriver.h"

#include <atomic>
#include <utility>

#include "decode/DMComplement.h"
#include "decode/QRComplement.h"

namespace veltrosan {
namespace kjq {

namespace {

// Not owned: replacing or removing the driver deletes nothing, so whoever installs one must keep
// it alive while it can still be called.
std::atomic<DecodeChainDriver*> g_driver{nullptr};

}  // namespace

DecodeChainDriver* DecodeChainDriver::Get()
{
    // Pairs with the release store in Install: a thread that sees the pointer also sees everything
    // written to the driver before it was installed.
    return g_driver.load(std::memory_order_acquire);
}

void DecodeChainDriver::QRComplement(VTRef<VTMatrix> image, KJQ_CodeArea* area, VTContourImg* contour,
                                     float moduleSize)
{
    // The kjq:: prefix is needed because the bare name finds this member function first, not the
    // class.
    kjq::QRComplement(std::move(image), area, contour, moduleSize).ComplementCode();
}

void DecodeChainDriver::DMComplement(VTRef<VTMatrix> image, KJQ_CodeArea* area, VTContourImg* contour,
                                     float moduleSize)
{
    kjq::DMComplement(std::move(image), area, contour, moduleSize).ComplementCode();
}

// prepared keeps what the caller passed in, so it must start out empty to read as "no image".
void DecodeChainDriver::PrepareModeImage(DeblurMode, KJQ_CodeArea&, const KJQ_CodeArea*, VTRef<VTMatrix>,
                                         VTRef<VTMatrix>&, float&, VTMatrix*)
{
}

void DecodeChainDriver::SetBinairizeImg(DeblurMode, MultiThreadUnit&, ThresholdBinarizationInfo&,
                                        std::map<int, VTRef<VTMatrix>>&, std::map<int, oneDAllDecodeRowInfo>&)
{
}

VTRef<zxing::Result> DecodeChainDriver::TryDecodeDPM(VTRef<VTMatrix>, VTRef<VTMatrix>, VTContourImg*, KJQ_CodeArea&)
{
    return VTRef<zxing::Result>();
}

void DecodeChainDriver::JudgeOnedBarcodeFormatByVecData(const std::vector<std::vector<int>>&,
                                                        const std::vector<KJQ_BarcodeFormatSpecification*>*,
                                                        std::uint64_t, std::vector<std::uint64_t>[2])
{
}

VTRef<zxing::Result> DecodeChainDriver::Decode1DByVecDataForSure(
    const std::vector<std::vector<int>>&, std::vector<int>, const std::vector<std::uint64_t>&, int,
    const std::vector<KJQ_BarcodeFormatSpecification*>*, int& count)
{
    // Cleared so that the caller does not read an old row count beside the null result.
    count = 0;
    return VTRef<zxing::Result>();
}

VTRef<zxing::Result> DecodeChainDriver::DecodeOneDForFastLocation(VTRef<VTMatrix>, VTRef<VTMatrix>,
                                                                  const KJQ_CodeArea&, std::uint64_t,
                                                                  const std::vector<KJQ_BarcodeFormatSpecification*>*)
{
    return VTRef<zxing::Result>();
}

VTRef<zxing::Result> DecodeChainDriver::DecodePostBarcodeByFastLocation(VTRef<VTMatrix>, const KJQ_CodeArea&,
                                                                        const DecodeUnitSettings&)
{
    return VTRef<zxing::Result>();
}

void DecodeChainDriver::Install(DecodeChainDriver* driver)
{
    g_driver.store(driver, std::memory_order_release);
}

}  // namespace kjq
}  // namespace veltrosan
