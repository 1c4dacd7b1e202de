#pragma once
#include "falvex/VTLX_PDFReadingModeStruct.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// The template's PDF reading enums, shared with the public reading options.
using veltrosan::PDFReadingMode;
using veltrosan::PDFRM_RASTER;
using veltrosan::PDFRM_VECTOR;
using veltrosan::RasterDataSource;
using veltrosan::RDS_EXTRACTED_IMAGES;
using veltrosan::RDS_RASTERIZED_PAGES;

// How PDF input is read: rendered pages at dpi (0: 72 dots per inch).
class VT_API CPDFReadingParameter {
public:
    PDFReadingMode mode = PDFRM_RASTER;
    int dpi = 0;
    RasterDataSource rasterDataSource = RDS_RASTERIZED_PAGES;
};

}  // namespace basic_structures
}  // namespace veltrosan
