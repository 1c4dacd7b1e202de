#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How a colour image becomes a grayscale image.
class VT_API VTLX_ColourConversionModeStruct : public VT_ParameterFieldBase {
public:
    VTLX_ColourConversionModeStruct() = default;
    VTLX_ColourConversionModeStruct(ColourConversionMode mode, VTLX_HSVChannel channel);
    VTLX_ColourConversionModeStruct(ColourConversionMode mode, int blueWeight, int greenWeight, int redWeight);

    std::string GetParaName() const override { return "ColourConversionMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;

    ColourConversionMode mode = CICM_GENERAL;
    VTLX_HSVChannel referChannel = VTLX_H_CHANNEL;  // the channel CICM_HSV takes
    // Channel weights of CICM_GENERAL, 0 to 1000; -1: not given.
    int blueChannelWeight = -1;
    int greenChannelWeight = -1;
    int redChannelWeight = -1;
};

}  // namespace veltrosan
