#include "imaging/io/TiffLibrary.h"

#include <dlfcn.h>

namespace veltrosan {

namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

// The entry points, or nothing when the library cannot be used. The library
// stays loaded for the life of the process: pages being read may hold it.
struct LoadedTiff {
    LoadedTiff()
    {
        void* handle = dlopen(KIT_TIFF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        TiffLibrary& f = functions;
        usable = Resolve(handle, "TIFFClientOpen", f.ClientOpen) && Resolve(handle, "TIFFClose", f.Close) &&
                 Resolve(handle, "TIFFReadDirectory", f.ReadDirectory) && Resolve(handle, "TIFFGetField", f.GetField) &&
                 Resolve(handle, "TIFFSetField", f.SetField) &&
                 Resolve(handle, "TIFFReadRGBAImageOriented", f.ReadRGBAImageOriented) &&
                 Resolve(handle, "TIFFIsTiled", f.IsTiled) && Resolve(handle, "TIFFStripSize", f.StripSize) &&
                 Resolve(handle, "TIFFComputeStrip", f.ComputeStrip) &&
                 Resolve(handle, "TIFFReadEncodedStrip", f.ReadEncodedStrip) &&
                 Resolve(handle, "TIFFTileSize", f.TileSize) && Resolve(handle, "TIFFTileRowSize", f.TileRowSize) &&
                 Resolve(handle, "TIFFReadTile", f.ReadTile);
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
