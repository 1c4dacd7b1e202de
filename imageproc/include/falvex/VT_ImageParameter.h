#pragma once

#include <string>
#include <vector>

#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTLX_TextDetectionModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"
#include "falvex/VT_ParameterFieldBase.h"
#include "ostrune/TaskType.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One entry of "ImageParameterOptions": the mode lists of every processing
// stage, in template order, plus the scale-down threshold and the
// erase-text-zone flag.
class VT_API VT_ImageParameter : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultScaleDownThreshold = 2300;

    VT_ImageParameter();

    std::string GetParaName() const override { return "ImageParameter"; }
    std::string GetBaseName() const override { return m_baseImageParameterName; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    VTRef<VT_ImageParameter> Copy() const;

    // Default entry name of a task kind: "ip_lvzDefault", "ip_pgzDefault" or
    // "ip_default".
    static const std::string& GetDefaultName(TaskType task);
    // Task-kind defaults; only a parameter never read from a template
    // changes.
    void InitValue(TaskType task);
    bool IsDefault() const { return m_isDefault; }

    // -1 ("not given") gives the default 2300.
    int GetScaleDownThreshold() const { return ValueOrDefault(m_scaleDownThreshold, kDefaultScaleDownThreshold); }
    // -10038 below 512 (nothing changed).
    int SetScaleDownThreshold(int threshold);
    // Whether SetScaleDownThreshold takes the value (512 or more).
    static bool AcceptsScaleDownThreshold(int threshold) { return threshold >= 512; }
    // -1 ("not given") gives the default: no erasing.
    bool GetIfEraseTextZone() const { return ValueOrDefault(m_ifEraseTextZone, 0) != 0; }

    std::vector<VTLX_BinarizationModeStruct>& GetBinarizationModes() { return m_binarizationModes; }
    std::vector<VTLX_ColourConversionModeStruct>& GetColourConversionModes() { return m_colourConversionModes; }
    std::vector<VTLX_ScaleUpModeStruct>& GetScaleUpModes() { return m_scaleUpModes; }
    std::vector<VTLX_GrayscaleEnhancementModeStruct>& GetGrayscaleEnhancementModes() { return m_grayscaleEnhancementModes; }
    std::vector<VTLX_GrayscaleTransformationModeStruct>& GetGrayscaleTransformationModes()
    {
        return m_grayscaleTransformationModes;
    }
    std::vector<VTLX_TextureDetectionModeStruct>& GetTextureDetectionModes() { return m_textureDetectionModes; }
    std::vector<VTLX_RegionPredetectionModeStruct>& GetRegionPredetectionModes() { return m_regionPredetectionModes; }
    VTLX_TextDetectionModeStruct* GetTextDetectionMode() { return &m_textDetectionMode; }
    const std::vector<VTLX_BinarizationModeStruct>& GetBinarizationModes() const { return m_binarizationModes; }
    const std::vector<VTLX_ColourConversionModeStruct>& GetColourConversionModes() const { return m_colourConversionModes; }
    const std::vector<VTLX_ScaleUpModeStruct>& GetScaleUpModes() const { return m_scaleUpModes; }
    const std::vector<VTLX_GrayscaleEnhancementModeStruct>& GetGrayscaleEnhancementModes() const
    {
        return m_grayscaleEnhancementModes;
    }
    const std::vector<VTLX_GrayscaleTransformationModeStruct>& GetGrayscaleTransformationModes() const
    {
        return m_grayscaleTransformationModes;
    }
    const std::vector<VTLX_TextureDetectionModeStruct>& GetTextureDetectionModes() const { return m_textureDetectionModes; }
    const std::vector<VTLX_RegionPredetectionModeStruct>& GetRegionPredetectionModes() const
    {
        return m_regionPredetectionModes;
    }
    const VTLX_TextDetectionModeStruct* GetTextDetectionMode() const { return &m_textDetectionMode; }

    void SetGrayscaleTransformationModes(const std::vector<VTLX_GrayscaleTransformationModeStruct>& modes)
    {
        m_grayscaleTransformationModes = modes;
    }
    void SetGrayscaleEnhancementModes(const std::vector<VTLX_GrayscaleEnhancementModeStruct>& modes)
    {
        m_grayscaleEnhancementModes = modes;
    }

    // Text of the base name, predetection, scale-down threshold, colour,
    // transformation, binarization and texture modes.
    std::string Tostring() const;

    // Raw values as read ("-1" kept), for writing back.
    int GetRawScaleDownThreshold() const { return m_scaleDownThreshold; }
    int GetRawIfEraseTextZone() const { return m_ifEraseTextZone; }

private:
    static VTLX_BinarizationModeStruct builtInBinarizationMode();

    bool m_isDefault;
    std::string m_baseImageParameterName;
    int m_scaleDownThreshold;
    int m_ifEraseTextZone;
    std::vector<VTLX_BinarizationModeStruct> m_binarizationModes;
    std::vector<VTLX_ColourConversionModeStruct> m_colourConversionModes;
    std::vector<VTLX_ScaleUpModeStruct> m_scaleUpModes;
    std::vector<VTLX_GrayscaleEnhancementModeStruct> m_grayscaleEnhancementModes;
    std::vector<VTLX_GrayscaleTransformationModeStruct> m_grayscaleTransformationModes;
    std::vector<VTLX_TextureDetectionModeStruct> m_textureDetectionModes;
    std::vector<VTLX_RegionPredetectionModeStruct> m_regionPredetectionModes;
    VTLX_TextDetectionModeStruct m_textDetectionMode;
};

// Keys of an image parameter entry, ids 0 to 12; the section reader takes
// the name (0) and base-name (12) keys from it. "ColourChannelUsageType" is
// listed but is not a key of the image parameter.
VT_API extern const char* const sVTImageParameterKeys[];
VT_API extern const int iVTImageParameterKeys[];
VT_API extern const int kImageParameterKeyCount;

}  // namespace veltrosan
