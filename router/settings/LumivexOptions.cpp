/*
 * Releases an options object's image source adapter through the directory-fetcher library when its
 * type is 0, leaving other adapters alone.
 */
#include "LumivexOptions.h"

#include "binding/QVL_ProductModuleManager.h"

namespace veltrosan {
namespace zkr {

LumivexOptions::~LumivexOptions()
{
    if (imageSourceAdapter && imageSourceType == 0)
        QVL_ProductModuleManager::m_Instance.GetDirectoryFetcherLoader().DeleteFetcher(imageSourceAdapter);
}

}  // namespace zkr
}  // namespace veltrosan
