#include "imaging/io/TiffLibrary.h"

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

namespace {

// The entry points, or nothing when the library cannot be used.
struct LoadedTiff {
    LoadedTiff()
    {
        OpenedLibrary library(KIT_TIFF_LIBRARY);
        TiffLibrary& f = functions;
        usable = library.Resolve("TIFFClientOpen", f.ClientOpen) && library.Resolve("TIFFClose", f.Close) &&
                 library.Resolve("TIFFReadDirectory", f.ReadDirectory) &&
                 library.Resolve("TIFFGetField", f.GetField) && library.Resolve("TIFFSetField", f.SetField) &&
                 library.Resolve("TIFFReadRGBAImageOriented", f.ReadRGBAImageOriented) &&
                 library.Resolve("TIFFIsTiled", f.IsTiled) && library.Resolve("TIFFStripSize", f.StripSize) &&
                 library.Resolve("TIFFComputeStrip", f.ComputeStrip) &&
                 library.Resolve("TIFFReadEncodedStrip", f.ReadEncodedStrip) &&
                 library.Resolve("TIFFTileSize", f.TileSize) && library.Resolve("TIFFTileRowSize", f.TileRowSize) &&
                 library.Resolve("TIFFReadTile", f.ReadTile) && library.Keep();
    }

    TiffLibrary functions{};
    bool usable = false;
};

}  // namespace

const TiffLibrary* TiffLibrary::Get()
{
    static const LoadedTiff loaded;
    return loaded.usable ? &loaded.functions : nullptr;
}

}  // namespace veltrosan
