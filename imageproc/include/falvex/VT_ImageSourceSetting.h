#pragma once

#include <string>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Kinds of image sources a template may name; only the directory fetcher is
// built.
enum ImageSourceType : int {
    IST_DIRECTORY_FETCHER = 0,
    IST_CAMERA = 1,
    IST_SCANNER = 2,
};

// Base of one entry of "ImageSourceOptions".
class VT_API VT_ImageSourceSetting : public VT_ParameterFieldBase {
public:
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    ImageSourceType GetType() const { return m_type; }
    // -10038 when the text names no type (nothing changed).
    int SetType(const std::string& typeName);

protected:
    VT_ImageSourceSetting() = default;

    ImageSourceType m_type = IST_DIRECTORY_FETCHER;
};

VT_API extern const char* const sVTImageSourceTypes[];
VT_API extern const int iVTImageSourceTypes[];
VT_API extern const int VT_IMAGESOURCETYPE_KEY_COUNT;

}  // namespace veltrosan
