#pragma once

#include <string>

#include "api/BarcodeModes.h"
#include "api/KJQ_ModeRecord.h"

namespace veltrosan {

// What the code's colours look like against its background. The text form
// names only the two modes the localization tree runs, without library
// parts.
class VT_API BarcodeColourModeStruct : public KJQ_ModeRecord<BarcodeColourMode> {
public:
    explicit BarcodeColourModeStruct(BarcodeColourMode mode = BICM_DARK_ON_LIGHT, int lightReflection = 1)
        : KJQ_ModeRecord(mode, kjqtables::kBarcodeColourModes), lightReflection(lightReflection)
    {
    }

    std::string GetParaName() const override { return "BarcodeColourMode"; }
    void init() override;
    Json::Value GenerateJson(bool flag = false) const override;
    std::string ToString() const;

    int lightReflection;
};

}  // namespace veltrosan
