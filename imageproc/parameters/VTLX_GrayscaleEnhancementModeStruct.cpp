#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

VTLX_GrayscaleEnhancementModeStruct::VTLX_GrayscaleEnhancementModeStruct(GrayscaleEnhancementMode mode,
                                                                         int sensitivity, int smoothBlockSizeX,
                                                                         int smoothBlockSizeY, int sharpenBlockSizeX,
                                                                         int sharpenBlockSizeY)
    : mode(mode), sensitivity(-1), sharpenBlockSizeX(-1), sharpenBlockSizeY(-1), smoothBlockSizeX(-1),
      smoothBlockSizeY(-1)
{
    switch (mode) {
    case GEM_GRAY_EQUALIZE:
        this->sensitivity = sensitivity;
        break;
    case GEM_GRAY_SMOOTH:
        this->smoothBlockSizeX = smoothBlockSizeX;
        this->smoothBlockSizeY = smoothBlockSizeY;
        break;
    case GEM_SHARPEN_SMOOTH:
        this->smoothBlockSizeX = smoothBlockSizeX;
        this->smoothBlockSizeY = smoothBlockSizeY;
        this->sharpenBlockSizeX = sharpenBlockSizeX;
        this->sharpenBlockSizeY = sharpenBlockSizeY;
        break;
    default:
        break;
    }
}

void VTLX_GrayscaleEnhancementModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTGrayscaleEnhancementModes, iVTGrayscaleEnhancementModes,
                         VT_GRAYSCALEENHANCEMENTMODE_KEY_COUNT);
    static const std::vector<std::string> keys = {"Sensitivity", "SharpenBlockSizeX", "SharpenBlockSizeY",
                                                  "SmoothBlockSizeX", "SmoothBlockSizeY"};
    static const std::vector<int> minimums = {1, 0, 0, 0, 0};
    static const std::vector<int> maximums = {9, 1000, 1000, 1000, 1000};
    InitIntMembers(keys, {&sensitivity, &sharpenBlockSizeX, &sharpenBlockSizeY, &smoothBlockSizeX, &smoothBlockSizeY},
                   minimums, maximums);
}

Json::Value VTLX_GrayscaleEnhancementModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTGrayscaleEnhancementModes,
                                                            VT_GRAYSCALEENHANCEMENTMODE_KEY_COUNT,
                                                            iVTGrayscaleEnhancementModes);
    out["Sensitivity"] = sensitivity;
    out["SharpenBlockSizeX"] = sharpenBlockSizeX;
    out["SharpenBlockSizeY"] = sharpenBlockSizeY;
    out["SmoothBlockSizeX"] = smoothBlockSizeX;
    out["SmoothBlockSizeY"] = smoothBlockSizeY;
    return out;
}

std::string VTLX_GrayscaleEnhancementModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{GEM_SKIP, "[GEM_SKIP]"},
                                             {GEM_AUTO, "[GEM_AUTO]"},
                                             {GEM_GENERAL, "[GEM_GENERAL]"},
                                             {GEM_GRAY_EQUALIZE, "[GEM_GRAY_EQUALIZE]"},
                                             {GEM_GRAY_SMOOTH, "[GEM_GRAY_SMOOTH]"},
                                             {GEM_SHARPEN_SMOOTH, "[GEM_SHARPEN_SMOOTH]"},
                                             {GEM_REV, "[GEM_REV]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 7);
    // The sensitivity drives GEM_GRAY_EQUALIZE, so it belongs to the identity.
    modetext::AppendInt(out, sensitivity);
    modetext::AppendInt(out, sharpenBlockSizeX);
    modetext::AppendInt(out, sharpenBlockSizeY);
    modetext::AppendInt(out, smoothBlockSizeX);
    modetext::AppendInt(out, smoothBlockSizeY);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan
