#pragma once

// One deblur mode of the decode driver's template road over a zone image,
// as the decode section runs it: the mode's binarizations, one attempt per
// parameter, batches of 8.
#include <algorithm>
#include <map>
#include <vector>

#include "decode/KJQBarcodeDecoder.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "decode/ZoneDecodeChainDriver.h"
#include "falvex/VTTransform.h"
#include "sections/DeblurModeOperations.h"

namespace drivertest {

// What the attempts of one zone share across its modes.
struct ZoneRun {
    int best = 0;
    std::uint64_t recorded = 0;
    std::vector<veltrosan::VTRef<zxing::PDF417DecodeInfo>> pdf417Infos;
    std::vector<veltrosan::VTRef<zxing::DataMatrixDecodeInfo>> dataMatrixInfos;
};

// The first result read (decode information aside), or null.
inline veltrosan::VTRef<zxing::Result> RunMode(veltrosan::DeblurMode mode, veltrosan::VTRef<veltrosan::VTMatrix> image,
                                               veltrosan::kjq::KJQ_CodeArea* area, std::uint64_t formats, float scale,
                                               ZoneRun& zone,
                                               veltrosan::VTRef<veltrosan::VTMatrix> transform =
                                                   veltrosan::VTRef<veltrosan::VTMatrix>())
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    constexpr std::size_t kBatchSize = 8;
    ZoneDecodeChainDriver& driver = ZoneDecodeChainDriver::Instance();
    std::vector<int> blockSizes, thresholds;
    std::vector<char> flags;
    ThresholdBinarizationInfo info;
    const bool byThreshold = mode == DM_THRESHOLD_BINARIZATION;
    const int count = byThreshold ? driver.CalcThresholdValueInfo(image, area, blockSizes, thresholds, flags, info)
                                  : driver.CalcBinBlockSizeInfo(mode, image, area, blockSizes, scale);
    std::map<int, VTRef<VTMatrix>> binImages;
    std::map<int, oneDAllDecodeRowInfo> rowInfos;
    // Linear zones get their candidate formats judged on the mode's first
    // binary image, as the decode section does.
    if (area->formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR)) {
        oneDAllDecodeRowInfo rowInfo;
        VTRef<KJQ_CodeArea> judged = area->Clone();
        if (!DeblurModeOperations::JudgeOnedPossibleFormats(nullptr, mode, blockSizes, thresholds, image, judged,
                                                            binImages, rowInfos, rowInfo, info, formats, byThreshold,
                                                            nullptr))
            return VTRef<zxing::Result>();
        area->oneDInfo.formats = judged->oneDInfo.formats;
    }
    std::vector<MultiThreadUnit> units;
    std::uint64_t allowed = ~0ULL;
    for (int i = 0; i < std::max(count, 1); ++i)
        KJQBarcodeDecoder::CreateDecodeUnit(units, mode, i, image, area, blockSizes, thresholds, flags, byThreshold,
                                            allowed, formats, nullptr);
    bool decoded = false;
    for (std::size_t k = 0; k < units.size() && !decoded; k += kBatchSize) {
        const std::size_t end = std::min(units.size(), k + kBatchSize);
        std::vector<MultiThreadUnit> batch(units.begin() + static_cast<long>(k), units.begin() + static_cast<long>(end));
        for (MultiThreadUnit& unit : batch) {
            unit.bestConfidence = &zone.best;
            unit.recordedFormat = &zone.recorded;
            unit.pdf417DecodeInfos = &zone.pdf417Infos;
            unit.dataMatrixDecodeInfos = &zone.dataMatrixInfos;
            unit.transform = transform;
            KJQBarcodeDecoder::SetBinairizeImg(mode, unit, info, binImages, rowInfos);
        }
        VTRef<VTMatrix> slot;
        KJQBarcodeDecoder::TryDecode(batch, 1, decoded, 0, static_cast<int>(end), units, &slot);
        for (const MultiThreadUnit& unit : batch) {
            if (unit.isDecoded && unit.result && !unit.result->GetIsOnlyDecodeInfo())
                return unit.result;
        }
    }
    return VTRef<zxing::Result>();
}

// A zone read by the template road: the result and the transform from the
// page to the image it was read in.
struct ZoneRead {
    veltrosan::VTRef<zxing::Result> result;
    veltrosan::VTRef<veltrosan::VTMatrix> toImage;
};

// The template road over one zone of a grey page: crop, then per deblur
// mode its image, its binarizations and attempts.
inline ZoneRead ReadZone(veltrosan::VTRef<veltrosan::VTMatrix> grey, const veltrosan::kjq::KJQ_CodeArea& zone,
                         std::uint64_t formats)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    ZoneDecodeChainDriver& driver = ZoneDecodeChainDriver::Instance();
    VTRef<KJQ_CodeArea> area = zone.Clone();
    VTRef<VTMatrix> cropped;
    VTRef<VTMatrix> toCrop = VTTransform::GetIdentityMatrix();
    if (!driver.ReCropStdImg(area, grey, cropped, toCrop) || !cropped)
        return ZoneRead();
    ZoneRun run;
    for (DeblurMode mode : {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION, DM_GRAY_EQUALIZATION, DM_SMOOTHING}) {
        VTRef<KJQ_CodeArea> modeArea = area->Clone();
        VTRef<VTMatrix> image = cropped;
        VTRef<VTMatrix> toImage = MakeRef<VTMatrix>(toCrop->Clone());
        float scale = 1.0f;
        if (mode == DM_GRAY_EQUALIZATION || mode == DM_SMOOTHING) {
            image = VTRef<VTMatrix>();
            driver.PrepareModeImage(mode, *modeArea, &zone, cropped, image, scale, toImage.get());
            if (!image)
                continue;
        }
        if (VTRef<zxing::Result> result = RunMode(mode, image, modeArea.get(), formats, scale, run, toImage))
            return ZoneRead{result, toImage};
    }
    return ZoneRead();
}

}  // namespace drivertest
