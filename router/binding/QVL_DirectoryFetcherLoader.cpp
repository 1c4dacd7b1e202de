#include "QVL_DirectoryFetcherLoader.h"

#include "falvex/VT_DirectoryFetcherSetting.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CImageSourceAdapter;

namespace {
using CreateDirectoryFetcherFunc = CImageSourceAdapter* (*)(VT_DirectoryFetcherSetting*, int*);
using DeleteDirectoryFetcherFunc = void (*)(CImageSourceAdapter*);
}  // namespace

QVL_DirectoryFetcherLoader::QVL_DirectoryFetcherLoader(const char* moduleName)
    : QVLModuleLoaderCommon(moduleName), m_create(nullptr), m_delete(nullptr)
{
}

CImageSourceAdapter* QVL_DirectoryFetcherLoader::CreateFetcher(VT_ImageSourceSetting* setting, int& errorCode)
{
    auto function = reinterpret_cast<CreateDirectoryFetcherFunc>(Resolve(m_create, "CreateDirectoryFetcher"));
    return function ? function(static_cast<VT_DirectoryFetcherSetting*>(setting), &errorCode) : nullptr;
}

void QVL_DirectoryFetcherLoader::DeleteFetcher(CImageSourceAdapter* adapter)
{
    auto function = reinterpret_cast<DeleteDirectoryFetcherFunc>(Resolve(m_delete, "DeleteDirectoryFetcher"));
    if (function)
        function(adapter);
}

}  // namespace zkr
}  // namespace veltrosan
