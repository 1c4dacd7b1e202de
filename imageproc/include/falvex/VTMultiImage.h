#pragma once
#include <cstdio>
#include "falvex/VTImage.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

struct VTMultiImageRecord;
// Handle of a multi-image file. Multi-page files are read through the TIFF
// decoder node instead, so no such handle is ever opened here.
struct VTMultiImage {
    VTMultiImageRecord* record = nullptr;
};

VT_API VTMultiImage* VTImage_ReadMultiFromHandle(int format, FILE* file);
VT_API int VTImage_GetPageCount(const VTMultiImage* handle);
// 1 when image was released (and dropped from the handle), 0 otherwise.
VT_API int VTImage_FreeImageFromMulti(VTMultiImage* handle, VTImage* image);
// Closes the file, releases every picture still held and frees the handle.
VT_API void VTImage_CloseMultiImage(VTMultiImage* handle);

}  // namespace veltrosan
