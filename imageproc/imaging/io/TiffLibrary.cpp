#include "imaging/io/TiffLibrary.h"

#include <dlfcn.h>

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

namespace {

// The entry points, or nothing when the library cannot be used. The library
// stays loaded for the life of the process: pages being read may hold it.
struct LoadedTiff {
    LoadedTiff()
    {
        void* handle = dlopen(KIT_TIFF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        TiffLibrary& f = functions;
        usable = ResolveLibraryEntry(handle, "TIFFClientOpen", f.ClientOpen) &&
                 ResolveLibraryEntry(handle, "TIFFClose", f.Close) &&
                 ResolveLibraryEntry(handle, "TIFFReadDirectory", f.ReadDirectory) &&
                 ResolveLibraryEntry(handle, "TIFFGetField", f.GetField) &&
                 ResolveLibraryEntry(handle, "TIFFSetField", f.SetField) &&
                 ResolveLibraryEntry(handle, "TIFFReadRGBAImageOriented", f.ReadRGBAImageOriented) &&
                 ResolveLibraryEntry(handle, "TIFFIsTiled", f.IsTiled) &&
                 ResolveLibraryEntry(handle, "TIFFStripSize", f.StripSize) &&
                 ResolveLibraryEntry(handle, "TIFFComputeStrip", f.ComputeStrip) &&
                 ResolveLibraryEntry(handle, "TIFFReadEncodedStrip", f.ReadEncodedStrip) &&
                 ResolveLibraryEntry(handle, "TIFFTileSize", f.TileSize) &&
                 ResolveLibraryEntry(handle, "TIFFTileRowSize", f.TileRowSize) &&
                 ResolveLibraryEntry(handle, "TIFFReadTile", f.ReadTile);
        if (!usable)
            dlclose(handle);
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
