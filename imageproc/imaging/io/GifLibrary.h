#pragma once
#include <gif_lib.h>

namespace veltrosan {

// The giflib entry points the GIF reader calls, loaded on the first GIF read.
struct GifLibrary {
    decltype(&::DGifOpen) Open;
    decltype(&::DGifCloseFile) CloseFile;
    decltype(&::DGifGetRecordType) GetRecordType;
    decltype(&::DGifGetExtension) GetExtension;
    decltype(&::DGifGetExtensionNext) GetExtensionNext;
    decltype(&::DGifGetImageDesc) GetImageDesc;
    decltype(&::DGifGetLine) GetLine;

    // Loads the library once for the process (safe from any thread); null
    // when it or one of these entry points is missing.
    static const GifLibrary* Get();
};

}  // namespace veltrosan
