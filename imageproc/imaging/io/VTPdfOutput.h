#pragma once
#include <string>
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImage.h"

namespace veltrosan {

// Appends the pages of pdfBytes to the PDF at path; on success pdfBytes holds
// the merged document. -10022 without the reader, -10021 when the merge fails
// (pdfBytes unchanged).
int mergePDF(const char* path, std::string& pdfBytes, KJQImgIOModuleLoader& loader);

// CVMatWriteToPDF through the given loader. An existing file is only
// replaced by the merged document; it stays untouched on any failure.
int WritePictureToPDF(const VTImage* image, const char* path, KJQImgIOModuleLoader& loader);

}  // namespace veltrosan
