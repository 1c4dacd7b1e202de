#pragma once
#include <tiffio.h>

namespace veltrosan {

// The libtiff entry points the TIFF reader calls. libtiff and the codecs it
// links (WebP, ZSTD, LZMA, LERC, JBIG, deflate) are loaded on the first TIFF
// read, so that the many programs that never meet a TIFF file do not pay for
// loading and relocating them at start.
struct TiffLibrary {
    decltype(&::TIFFClientOpen) ClientOpen;
    decltype(&::TIFFClose) Close;
    decltype(&::TIFFReadDirectory) ReadDirectory;
    decltype(&::TIFFGetField) GetField;
    decltype(&::TIFFSetField) SetField;
    decltype(&::TIFFReadRGBAImageOriented) ReadRGBAImageOriented;
    decltype(&::TIFFIsTiled) IsTiled;
    decltype(&::TIFFStripSize) StripSize;
    decltype(&::TIFFComputeStrip) ComputeStrip;
    decltype(&::TIFFReadEncodedStrip) ReadEncodedStrip;
    decltype(&::TIFFTileSize) TileSize;
    decltype(&::TIFFTileRowSize) TileRowSize;
    decltype(&::TIFFReadTile) ReadTile;

    // Loads the library once for the process (safe from any thread); null
    // when it or one of these entry points is missing.
    static const TiffLibrary* Get();
    // The library for a caller holding a handle it opened, so loaded.
    static const TiffLibrary& Opened() { return *Get(); }
};

}  // namespace veltrosan
