#pragma once

#include "QVLModuleLoaderCommon.h"
#include "ostrune/ImageSourceAdapter.h"

namespace veltrosan {
class VT_ImageSourceSetting;

namespace zkr {

// The utility library's directory fetcher. Its absence is no error: a
// template's directory source then stays null.
class QVL_DirectoryFetcherLoader : public QVLModuleLoaderCommon {
public:
    explicit QVL_DirectoryFetcherLoader(const char* moduleName);

    // setting is a directory-fetcher setting (source type 0). Null with
    // errorCode untouched when the function is missing.
    basic_structures::CImageSourceAdapter* CreateFetcher(VT_ImageSourceSetting* setting, int& errorCode);
    void DeleteFetcher(basic_structures::CImageSourceAdapter* adapter);

private:
    Slot m_create;
    Slot m_delete;
};

}  // namespace zkr
}  // namespace veltrosan
