#include "imaging/io/GifLibrary.h"

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

namespace {

// The entry points, or nothing when the library cannot be used.
struct LoadedGif {
    LoadedGif()
    {
        OpenedLibrary library(KIT_GIF_LIBRARY);
        GifLibrary& f = functions;
        usable = library.Resolve("DGifOpen", f.Open) && library.Resolve("DGifCloseFile", f.CloseFile) &&
                 library.Resolve("DGifGetRecordType", f.GetRecordType) &&
                 library.Resolve("DGifGetExtension", f.GetExtension) &&
                 library.Resolve("DGifGetExtensionNext", f.GetExtensionNext) &&
                 library.Resolve("DGifGetImageDesc", f.GetImageDesc) && library.Resolve("DGifGetLine", f.GetLine) &&
                 library.Keep();
    }

    GifLibrary functions{};
    bool usable = false;
};

}  // namespace

const GifLibrary* GifLibrary::Get()
{
    static const LoadedGif loaded;
    return loaded.usable ? &loaded.functions : nullptr;
}

}  // namespace veltrosan
