#pragma once
#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Colour modes of the DIB and file readers.
enum VTMatrixColourMode { VTCM_GRAY = 0, VTCM_COLOUR = 1, VTCM_AUTO = 2 };

// Builds out from a packed DIB (40-byte info header, masks with compression
// 3, palette of colours-used entries (2^bpp when 0), bottom-up rows).
// errorCode 0, or -10018 for an invalid or inconsistent buffer (out untouched).
VT_API void GetMatrixByDIB(const void* dib, int dibSize, int& errorCode, int colourMode, VTMatrix* out);

// Decodes the first page of an image file. Always a new matrix the caller
// owns; empty with errorCode -10005, -10006, -10012 or -10018 on failure.
VT_API VTMatrix* ReadVTMatrixFromFile(const char* path, int& errorCode, int colourMode);

// Writes matrix to an image or PDF file chosen by the extension; 0 or the
// writer's error code. noReplace: the image file is never put over an
// existing entry (-10067).
VT_API int VTMatrixWriteToFile(const VTMatrix& matrix, const char* path, bool noReplace = false);

// Image writer for the core's image log: true when the file was written.
VT_API bool VTMatrixWrite(const void* image, const char* path);

}  // namespace veltrosan
