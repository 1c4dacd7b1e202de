#pragma once

#include <string>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

enum PDFReadingMode : int {
    PDFRM_VECTOR = 1,  // known, not supported
    PDFRM_RASTER = 2,
};

enum RasterDataSource : int {
    RDS_RASTERIZED_PAGES = 0,
    RDS_EXTRACTED_IMAGES = 1,
};

// How a directory fetcher turns PDF pages into images. Has no "Name".
class VT_API VTLX_PDFReadingModeStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "PDFReadingMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    PDFReadingMode mode = PDFRM_RASTER;
    // 0, or 100 to 3000.
    int dpi = 300;
    RasterDataSource rasterDataSource = RDS_RASTERIZED_PAGES;
};

}  // namespace veltrosan
