#include "imaging/io/TiffLibrary.h"

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

const TiffLibrary* TiffLibrary::Get()
{
    static const LoadedEntries<TiffLibrary> loaded(KIT_TIFF_LIBRARY, [](OpenedLibrary& library, TiffLibrary& f) {
        return library.Resolve("TIFFClientOpen", f.ClientOpen) && library.Resolve("TIFFClose", f.Close) &&
               library.Resolve("TIFFReadDirectory", f.ReadDirectory) &&
               library.Resolve("TIFFGetField", f.GetField) && library.Resolve("TIFFSetField", f.SetField) &&
               library.Resolve("TIFFReadRGBAImageOriented", f.ReadRGBAImageOriented) &&
               library.Resolve("TIFFIsTiled", f.IsTiled) && library.Resolve("TIFFStripSize", f.StripSize) &&
               library.Resolve("TIFFComputeStrip", f.ComputeStrip) &&
               library.Resolve("TIFFReadEncodedStrip", f.ReadEncodedStrip) &&
               library.Resolve("TIFFTileSize", f.TileSize) && library.Resolve("TIFFTileRowSize", f.TileRowSize) &&
               library.Resolve("TIFFReadTile", f.ReadTile);
    });
    return loaded.Get();
}

}  // namespace veltrosan
