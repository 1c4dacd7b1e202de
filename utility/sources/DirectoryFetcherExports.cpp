/*
 * Offers the directory source through two free functions, so a caller can create it from a setting
 * and give it back without knowing its class. A null setting gives no source, but a refused
 * directory or PDF mode gives one along with its error code, and the caller has to delete that one
 * too.
 */
#include "grellow/DirectoryFetcherExports.h"

#include "grellow/DirectoryFetcher.h"
#include "ostrune/ErrorCode.h"

using veltrosan::basic_structures::CImageSourceAdapter;

CImageSourceAdapter* CreateDirectoryFetcher(veltrosan::VT_DirectoryFetcherSetting* setting, int* errorCode)
{
    if (!setting) {
        if (errorCode)
            *errorCode = EC_NULL_POINTER;
        return nullptr;
    }
    const veltrosan::VTLX_PDFReadingModeStruct& mode = setting->GetPdfReadMode();
    veltrosan::basic_structures::CPDFReadingParameter parameter;
    parameter.mode = mode.mode;
    parameter.dpi = mode.dpi;
    parameter.rasterDataSource = mode.rasterDataSource;

    auto* fetcher = new veltrosan::utility::CDirectoryFetcher();
    int result = fetcher->SetDirectory(setting->GetDirectory().c_str(), setting->GetFilter().c_str(),
                                       setting->GetRecursive());
    // The PDF parameters are applied only once the directory is accepted, so a directory error
    // isn't overwritten.
    if (result == 0)
        result = fetcher->SetPDFReadingParameter(parameter);
    if (errorCode)
        *errorCode = result;
    return fetcher;
}

void DeleteDirectoryFetcher(CImageSourceAdapter* fetcher)
{
    if (!fetcher)
        return;
    fetcher->StopFetching();
    delete fetcher;
}
