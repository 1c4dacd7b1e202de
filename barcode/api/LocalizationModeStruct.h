#pragma once

#include <string>

#include "api/BarcodeModes.h"
#include "api/KJQ_ModeRecord.h"

namespace veltrosan {

// One localization method with its scan arguments. The arguments are not
// part of the text form: nodes of one method share their data.
class VT_API LocalizationModeStruct : public KJQ_ModeRecord<LocalizationMode> {
public:
    static constexpr int kDefaultConfidenceThreshold = 60;

    LocalizationModeStruct(LocalizationMode mode = LM_CONNECTED_BLOCKS, int scanStride = 0, int scanDirection = 0,
                           int moduleSize = 0);

    std::string GetParaName() const override { return "LocalizationMode"; }
    void init() override;
    Json::Value GenerateJson(bool flag = false) const override;

    int scanStride;
    int scanDirection;
    int moduleSize;
    int confidenceThreshold = kDefaultConfidenceThreshold;
    int isOneDStacked = 0;

protected:
    std::string ModeLabel() const override;
};

}  // namespace veltrosan
