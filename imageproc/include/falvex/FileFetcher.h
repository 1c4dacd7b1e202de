#pragma once
#include <memory>
#include "falvex/PDFReadingParameter.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/ImageSourceErrorListener.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
class KJQImgIOModuleLoader;
namespace basic_structures {

// Image source over one file, one file held in memory or one image: each
// GetImage decodes the next page (TIFF and PDF pages, the only page of other
// formats) into a VTMatrix tagged with a CFileImageTag (path, page, count).
// Errors met while fetching go to the error listener.
class VT_API FileFetcher : public CImageSourceAdapter {
public:
    // Errors go to the listener listenerSlot points to when they happen.
    FileFetcher(CImageSourceErrorListener** listenerSlot, const CPDFReadingParameter& parameter);
    // Errors go to the listener set with SetErrorListener.
    explicit FileFetcher(const CPDFReadingParameter& parameter);
    // Reads PDFs through the given loader instead of the process-wide one.
    FileFetcher(const CPDFReadingParameter& parameter, KJQImgIOModuleLoader& loader);
    ~FileFetcher() override;
    FileFetcher(const FileFetcher&) = delete;
    FileFetcher& operator=(const FileFetcher&) = delete;

    // 0, -10005, -10006, -10021 (PDF cannot be read), -10022 (no PDF reader).
    int SetFile(const char* path);
    // With copy false the caller keeps bytes alive until the input changes.
    // 0, -10002, -10006, -10021, -10022.
    int SetFile(const unsigned char* bytes, int length, bool copy);
    int SetFile(const CImageData* image, bool copy);
    // 0-based pages to return (multi-page files and PDFs); empty: all.
    // -10023 for a negative page, leaving the list unchanged.
    int SetPages(const int* pages, int count);
    // -10038 for PDFRM_VECTOR or an unknown mode or source.
    int SetPDFReadingParameter(const CPDFReadingParameter& parameter);
    int GetMaxPageCount();

    bool HasNextImageToFetch() const override;
    // The next image (a VTMatrix the caller deletes), or null.
    CImageData* GetImage() override;

    class FileFetcherInner;

private:
    std::unique_ptr<FileFetcherInner> m_inner;
};

}  // namespace basic_structures
}  // namespace veltrosan

// Plain entry points for the router; an adapter that is not a FileFetcher is
// ignored (0).
VT_EXTERN_C VT_API veltrosan::basic_structures::CImageSourceAdapter* FKW_CreateFileFetcher(
    const veltrosan::basic_structures::CPDFReadingParameter* parameter);
VT_EXTERN_C VT_API void FKW_DeleteFileFetcher(veltrosan::basic_structures::CImageSourceAdapter* adapter);
VT_EXTERN_C VT_API int FKW_FileFetcherGetMaxPageCount(veltrosan::basic_structures::CImageSourceAdapter* adapter);
VT_EXTERN_C VT_API int FKW_FileFetcherSetFileBytes(veltrosan::basic_structures::CImageSourceAdapter* adapter,
                                                   const unsigned char* bytes, int length);
VT_EXTERN_C VT_API int FKW_FileFetcherSetBufferBytes(veltrosan::basic_structures::CImageSourceAdapter* adapter,
                                                     const veltrosan::basic_structures::CImageData* image);
VT_EXTERN_C VT_API int FKW_FileFetcherSetPath(veltrosan::basic_structures::CImageSourceAdapter* adapter,
                                              const char* path);
