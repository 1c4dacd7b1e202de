// The utility library's directory fetcher functions over an empty source.
#include "StubObjects.h"
#include "falvex/VT_DirectoryFetcherSetting.h"
#include "ostrune/ImageSourceAdapter.h"

using namespace routerstub;

namespace {
class EmptySource : public CImageSourceAdapter {
public:
    bool HasNextImageToFetch() const override { return false; }
};
}  // namespace

VT_EXTERN_C VT_API CImageSourceAdapter* CreateDirectoryFetcher(VT_DirectoryFetcherSetting* setting, int* errorCode)
{
    Record("CreateDirectoryFetcher");
    if (!setting) {
        *errorCode = EC_NULL_POINTER;
        return nullptr;
    }
    *errorCode = EC_OK;
    return new EmptySource();
}

VT_EXTERN_C VT_API void DeleteDirectoryFetcher(CImageSourceAdapter* adapter)
{
    Record("DeleteDirectoryFetcher");
    if (adapter)
        adapter->StopFetching();
    delete adapter;
}
