#pragma once
#include <memory>

#include "falvex/PDFReadingParameter.h"
#include "grellow/ProactiveImageSourceAdapter.h"
#include "ostrune/ImageData.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
class KJQImgIOModuleLoader;
namespace utility {

// Image source over every page of every image and PDF file of a directory
// (or of one file), in listing order, one image per FetchImage. Each image
// carries a CFileImageTag with path, page, page count and an id counted from
// 0 after each SetDirectory. Files and pages that cannot be read are skipped
// and reported to the error listener.
class VT_API CDirectoryFetcher : public CProactiveImageSourceAdapter {
public:
    CDirectoryFetcher();
    // Reads PDFs through the given loader instead of the process-wide one.
    explicit CDirectoryFetcher(KJQImgIOModuleLoader& loader);
    ~CDirectoryFetcher() override;

    // Stops fetching, then lists the path: one file as it is, or the files of
    // a directory whose names hold a "." and match one of the ";"-separated
    // patterns of filter (all when it is null or empty). 0; -10064 for a
    // null, missing or unreadable path; -1 for an empty pattern.
    int SetDirectory(const char* directoryPath, const char* filter, bool recursive);
    // 0-based pages to deliver of multi-page files; empty (count <= 0): all.
    // -10023 for a negative page, -10002 for null pages with a positive
    // count; the old list then stays.
    int SetPages(const int* pages, int count);
    // -10038 for PDFRM_VECTOR (nothing changed), else 0. Takes effect at the
    // next page.
    int SetPDFReadingParameter(const basic_structures::CPDFReadingParameter& parameter);

    // Never waits: answers from the position of the current fetch.
    bool HasNextImageToFetch() const override;
    // The next page as a VTMatrix the caller owns, or null when this call
    // only skipped a page or file (or nothing is left).
    basic_structures::CImageData* FetchImage() override;

    class DirectoryFetcherInner;

private:
    std::unique_ptr<DirectoryFetcherInner> m_inner;
};

}  // namespace utility
}  // namespace veltrosan
