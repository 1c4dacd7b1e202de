#include "imaging/io/GifLibrary.h"

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

const GifLibrary* GifLibrary::Get()
{
    static const LoadedEntries<GifLibrary> loaded(KIT_GIF_LIBRARY, [](OpenedLibrary& library, GifLibrary& f) {
        return library.Resolve("DGifOpen", f.Open) && library.Resolve("DGifCloseFile", f.CloseFile) &&
               library.Resolve("DGifGetRecordType", f.GetRecordType) &&
               library.Resolve("DGifGetExtension", f.GetExtension) &&
               library.Resolve("DGifGetExtensionNext", f.GetExtensionNext) &&
               library.Resolve("DGifGetImageDesc", f.GetImageDesc) && library.Resolve("DGifGetLine", f.GetLine);
    });
    return loaded.Get();
}

}  // namespace veltrosan
