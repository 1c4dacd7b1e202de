#pragma once
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

enum PDFReadingMode { PDFRM_VECTOR = 1, PDFRM_RASTER = 2 };
enum RasterDataSource { RDS_RASTERIZED_PAGES = 0, RDS_EXTRACTED_IMAGES = 1 };

// How PDF input is read: rendered pages at dpi (0: 72 dots per inch).
class VT_API CPDFReadingParameter {
public:
    PDFReadingMode mode = PDFRM_RASTER;
    int dpi = 0;
    RasterDataSource rasterDataSource = RDS_RASTERIZED_PAGES;
};

}  // namespace basic_structures
}  // namespace veltrosan
