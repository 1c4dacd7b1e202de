#pragma once

#include <string>

#include "api/BarcodeModes.h"
#include "api/KJQ_ModeRecord.h"

// The barcode mode records that hold a mode and nothing else.
namespace veltrosan {

class VT_API DeblurModeStruct : public KJQ_ModeRecord<DeblurMode> {
public:
    explicit DeblurModeStruct(DeblurMode mode = DM_SKIP) : KJQ_ModeRecord(mode, kjqtables::kDeblurModes) {}
    std::string GetParaName() const override { return "DeblurMode"; }
};

class VT_API DPMCodeReadingModeStruct : public KJQ_ModeRecord<DPMCodeReadingMode> {
public:
    explicit DPMCodeReadingModeStruct(DPMCodeReadingMode mode = DPMCRM_GENERAL)
        : KJQ_ModeRecord(mode, kjqtables::kDPMCodeReadingModes)
    {
    }
    std::string GetParaName() const override { return "DPMCodeReadingMode"; }
};

// A default-made record and a list element read without "Mode" skip
// complementing.
class VT_API BarcodeComplementModeStruct : public KJQ_ModeRecord<BarcodeComplementMode> {
public:
    explicit BarcodeComplementModeStruct(BarcodeComplementMode mode = BCM_SKIP)
        : KJQ_ModeRecord(mode, kjqtables::kBarcodeComplementModes)
    {
    }
    std::string GetParaName() const override { return "BarcodeComplementMode"; }
};

class VT_API TextResultOrderModeStruct : public KJQ_ModeRecord<TextResultOrderMode> {
public:
    explicit TextResultOrderModeStruct(TextResultOrderMode mode = TROM_SKIP)
        : KJQ_ModeRecord(mode, kjqtables::kTextResultOrderModes)
    {
    }
    std::string GetParaName() const override { return "TextResultOrderMode"; }
};

}  // namespace veltrosan
