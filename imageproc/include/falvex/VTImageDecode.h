#pragma once
#include <string>
#include <opencv2/core.hpp>
#include "falvex/VTImage.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Callbacks of the page-by-page decoders; each receives the caller's context
// first and may be null. The page callback's DIB is released after the call.
typedef int (*VTDecodePageCountCallback)(void* context, int count);
typedef int (*VTDecodePageCallback)(void* context, const unsigned char* dib, unsigned int dibSize,
                                    unsigned int pageIndex, int* error, int flag, int orientation);
typedef int (*VTDecodeEndCallback)(void* context);
// TIFF pages only: 0 skips the page.
typedef int (*VTDecodePageFilterCallback)(void* context, unsigned int pageIndex);

// Decodes every page of a file (all TIFF pages, the only page otherwise).
// 0 or the error a page callback stored; -10002, -10005, -10006, -10012,
// -10013, -10001.
VT_EXTERN_C VT_API int VTImage_DecodeFunc(const char* path, void* context, VTDecodePageCountCallback onPageCount,
                                          VTDecodePageCallback onPage, VTDecodeEndCallback onEnd, int* pageCount,
                                          VTDecodePageFilterCallback pageFilter, int flag);
// The same over an image file held in memory; fewer than 8 bytes give -10006.
VT_EXTERN_C VT_API int VTImage_DecodeFuncStream(const unsigned char* data, unsigned int length, void* context,
                                                VTDecodePageCountCallback onPageCount, VTDecodePageCallback onPage,
                                                VTDecodeEndCallback onEnd, int* pageCount,
                                                VTDecodePageFilterCallback pageFilter, int flag);
// First page as a packed DIB (release with DeleteDIB); error 0, -10005,
// -10006 or -10012.
VT_API unsigned char* DIBReadFromFile(const char* path, int& size, int& error);
// Writes a matrix as BMP, JPEG, PNG or PDF by the path's extension.
// noReplace: see VTImageWriteToFile (PDF pages are still merged).
VT_API int CVMatWriteToFile(const cv::Mat& matrix, int pixelFormat, const char* path, bool noReplace = false);
// Writes a picture as BMP, JPEG or PNG through a temporary file renamed over
// path on success, so a failed save never leaves a partial file. With
// noReplace the final rename refuses to replace an entry that appeared at
// path meanwhile: -10067, nothing changed.
VT_API int VTImageWriteToFile(const VTImage* image, const char* path, bool noReplace = false);
VT_API int VTImage_SaveToHandle(int format, const VTImage* image, FILE* file);
// Appends a picture as a page to the PDF at path (created when missing).
VT_API int CVMatWriteToPDF(const VTImage* image, const char* path);
// Writes bytes to path through a temporary file; 0, -10068 or -10069.
VT_API int WriteToLocalFile(const char* path, const char* data, size_t length);
VT_EXTERN_C VT_API int LoadDllTest();

}  // namespace veltrosan
