#pragma once
#include <cstdio>
#include <jpeglib.h>

namespace veltrosan {

// The libjpeg entry points the JPEG reader and writer call, loaded on the
// first JPEG read or write.
struct JpegLibrary {
    decltype(&::jpeg_std_error) StdError;
    decltype(&::jpeg_CreateDecompress) CreateDecompress;
    decltype(&::jpeg_stdio_src) StdioSrc;
    decltype(&::jpeg_mem_src) MemSrc;
    decltype(&::jpeg_save_markers) SaveMarkers;
    decltype(&::jpeg_read_header) ReadHeader;
    decltype(&::jpeg_calc_output_dimensions) CalcOutputDimensions;
    decltype(&::jpeg_start_decompress) StartDecompress;
    decltype(&::jpeg_read_scanlines) ReadScanlines;
    decltype(&::jpeg_finish_decompress) FinishDecompress;
    decltype(&::jpeg_destroy_decompress) DestroyDecompress;
    decltype(&::jpeg_CreateCompress) CreateCompress;
    decltype(&::jpeg_set_defaults) SetDefaults;
    decltype(&::jpeg_set_quality) SetQuality;
    decltype(&::jpeg_start_compress) StartCompress;
    decltype(&::jpeg_write_marker) WriteMarker;
    decltype(&::jpeg_write_scanlines) WriteScanlines;
    decltype(&::jpeg_finish_compress) FinishCompress;
    decltype(&::jpeg_destroy_compress) DestroyCompress;

    // Loads the library once for the process (safe from any thread); null
    // when it or one of these entry points is missing.
    static const JpegLibrary* Get();
};

}  // namespace veltrosan
