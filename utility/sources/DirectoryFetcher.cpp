/*
 * Turns one file or a directory listing into a stream of images, one page per fetch. SetDirectory
 * builds the list, OpenNextFile opens the file at nextFileIndex and sets pageCount, and FetchImage
 * reads page pageIndex through a PDF reader or an image node, then moves on. listMutex keeps list
 * changes and fetches apart, while the counters are atomic so that HasNext can run on another
 * thread during a long read. Failures go to the error listener, and the next call carries on with
 * the following page or file.
 */
#include "grellow/DirectoryFetcher.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/PathHelper.h"
#include "ostrune/VTLog.h"
#include "sources/FilePatternMatch.h"

namespace veltrosan {
namespace utility {

using basic_structures::CImageData;
using basic_structures::CImageSourceErrorListener;
using basic_structures::CPDFReadingParameter;

// At most one source is open at a time: opening a PDF releases imageNode, and opening an image
// file closes m_reader.
class CDirectoryFetcher::DirectoryFetcherInner {
public:
    DirectoryFetcherInner(std::function<CImageSourceErrorListener*()> listener, KJQImgIOModuleLoader& loader)
        : m_listener(std::move(listener)), m_loader(loader)
    {
    }
    ~DirectoryFetcherInner()
    {
        std::lock_guard<std::mutex> hold(listMutex);
        ReleaseNode();
        ClosePdf();
    }

    int SetDirectory(const char* path, const char* filter, bool recursive);
    int SetPages(const int* pages, int count);
    int SetPDFReadingParameter(const CPDFReadingParameter& parameter);
    // True means that a page or file is left to try, not that an image will come, so callers must
    // accept null from FetchImage and ask again.
    bool HasNext() const { return pageIndex < pageCount || nextFileIndex < fileCount; }
    CImageData* FetchImage();

private:
    // Locks sourceMutex itself. One thread can't lock a std::mutex twice, so the caller must not
    // hold it.
    void ReleaseNode()
    {
        std::lock_guard<std::mutex> hold(sourceMutex);
        imageNode.reset();
    }
    void ClosePdf()
    {
        if (m_reader)
            m_loader.DestroyPdfReader(m_reader);
        m_reader = nullptr;
    }
    void Report(int code, const std::string& message) const;
    std::string FileMessage(const std::string& path, int page) const
    {
        return "(File: " + path + ", Page: " + std::to_string(page) + ")";
    }
    // nextFileIndex already points past the file being read: with the first file open it is 1 and
    // the path is files[0].
    const std::string& CurrentPath() const
    {
        static const std::string kNone;
        return nextFileIndex == 0 ? kNone : files[nextFileIndex - 1];
    }
    // Opens files until one has pages or none is left; false when a file was
    // skipped and this call must return null.
    bool OpenNextFile();
    void OpenPdf(const std::string& path, const std::string& message);
    CImageData* ReadPdfPage(const std::string& message);
    CImageData* ReadNodePage(const std::string& message);
    CImageData* MakeImage(const unsigned char* dib, int length, int orientation, bool hasOrientation);

    // Held by SetDirectory, SetPages and FetchImage for their whole run.
    std::mutex listMutex;
    std::vector<std::string> files;
    std::vector<std::string> filters;
    // Written under listMutex, read without it by HasNext and the setter.
    std::atomic<std::uint64_t> fileCount{0};
    std::atomic<std::uint64_t> nextFileIndex{0};
    std::atomic<int> pageIndex{0};
    std::atomic<int> pageCount{0};
    std::atomic<int> pdfMode{basic_structures::PDFRM_RASTER};
    std::atomic<int> pdfDpi{300};
    std::atomic<int> pdfRasterDataSource{basic_structures::RDS_RASTERIZED_PAGES};
    VTRef<VTImageNode> imageNode;
    bool isPdf = false;
    int nextImageId = 0;
    std::mutex sourceMutex;
    // Wanted page numbers, counted from 0; empty means no restriction.
    std::vector<int> pages;

    std::function<CImageSourceErrorListener*()> m_listener;
    KJQImgIOModuleLoader& m_loader;
    // This source's own reader handle on the open PDF document, or null.
    void* m_reader = nullptr;
};

void CDirectoryFetcher::DirectoryFetcherInner::Report(int code, const std::string& message) const
{
    // FetchImage reports while it holds listMutex, so the listener must not call SetDirectory,
    // SetPages or FetchImage on the same source from its callback.
    if (CImageSourceErrorListener* listener = m_listener ? m_listener() : nullptr)
        listener->OnErrorReceived(code, message.empty() ? nullptr : message.c_str());
}

int CDirectoryFetcher::DirectoryFetcherInner::SetDirectory(const char* path, const char* filter, bool recursive)
{
    const int type = PathHelper::JudgePathType(path);
    VTLog& log = VTLog::m_instance;
    if (log.AllowLogging(9, kLogModeText))
        log.WriteTextLog(9, "path: %s,type:%d", path ? path : "", type);
    // Refuses before anything is cleared, so a bad path leaves the earlier list and position in
    // force.
    if (type != PathHelper::PT_FILE && type != PathHelper::PT_DIRECTORY)
        return EC_READ_DIRECTORY_FAILED;

    std::lock_guard<std::mutex> hold(listMutex);
    files.clear();
    filters.clear();
    // Goes to 0 before nextFileIndex does. In the other order HasNext could compare index 0 with
    // the old count and announce files of the dropped list.
    fileCount = 0;
    ReleaseNode();
    ClosePdf();
    isPdf = false;
    nextFileIndex = 0;
    pageIndex = 0;
    pageCount = 0;
    nextImageId = 0;
    if (type == PathHelper::PT_FILE) {
        files.push_back(path);
        fileCount = files.size();
        return 0;
    }
    if (filter && *filter) {
        const std::string text(filter);
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(';', start);
            const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // "*.jpg;*.png" is cut at 5 and goes on at 6. With "*.jpg;" the second piece starts at
            // the end of the text and is empty, which refuses the filter. The old list is gone by
            // then, so the source stays empty.
            if (piece.empty())
                return -1;
            filters.push_back(piece);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    PathHelper::GetAllFiles(path, files, recursive, nullptr);
    if (!filters.empty()) {
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [this](const std::string& file) {
                                       return std::none_of(filters.begin(), filters.end(),
                                                           [&file](const std::string& pattern) {
                                                               return MatchFilePattern(file, pattern);
                                                           });
                                   }),
                    files.end());
    }
    // Set last, so HasNext can't count files that the filter is about to remove.
    fileCount = files.size();
    return 0;
}

int CDirectoryFetcher::DirectoryFetcherInner::SetPages(const int* list, int count)
{
    // Filled and checked before the lock is taken, so a refused list leaves the earlier pages in
    // force. A count of 0 or less installs an empty list, which lifts the restriction.
    std::vector<int> copy;
    if (count > 0) {
        if (!list)
            return EC_NULL_POINTER;
        if (std::any_of(list, list + count, [](int page) { return page < 0; }))
            return EC_PAGE_NUMBER_INVALID;
        copy.assign(list, list + count);
    }
    std::lock_guard<std::mutex> hold(listMutex);
    pages.swap(copy);
    return 0;
}

int CDirectoryFetcher::DirectoryFetcherInner::SetPDFReadingParameter(const CPDFReadingParameter& parameter)
{
    if (parameter.mode == basic_structures::PDFRM_VECTOR)
        return EC_PARAMETER_VALUE_INVALID;
    pdfMode = parameter.mode;
    pdfDpi = parameter.dpi;
    pdfRasterDataSource = parameter.rasterDataSource;
    return 0;
}

// When a step fails, pageCount keeps the 0 set by OpenNextFile. FetchImage then has no page to
// read, closes the reader and returns null.
void CDirectoryFetcher::DirectoryFetcherInner::OpenPdf(const std::string& path, const std::string& message)
{
    ClosePdf();
    if (!m_loader.HasPdfReader()) {
        Report(EC_PDF_DLL_MISSING, message);
        return;
    }
    m_reader = m_loader.InitPdfReader();
    int r = m_reader ? m_loader.PdfReaderLoadPdfDocument(m_reader, reinterpret_cast<const unsigned char*>(path.c_str()),
                                                         0, nullptr)
                     : EC_PDF_READ_FAILED;
    if (r != 0) {
        Report(r == EC_MODULE_NOT_FOUND || r == EC_PDF_DLL_MISSING ? EC_PDF_DLL_MISSING : EC_PDF_READ_FAILED, message);
        return;
    }
    int count = 0;
    r = m_loader.PdfReaderGetPageCount(m_reader, count);
    if (r != 0 || count < 0) {
        Report(EC_PDF_READ_FAILED, message);
        pageIndex = 0;
        pageCount = 0;
        return;
    }
    pageCount = count;
}

// Tries one file per call and moves nextFileIndex past it whether or not it opens, so a bad file
// isn't tried again. A PDF that fails to load still gives true, with no pages.
bool CDirectoryFetcher::DirectoryFetcherInner::OpenNextFile()
{
    isPdf = false;
    if (nextFileIndex >= files.size())
        return false;
    const std::string& path = files[nextFileIndex];
    pageIndex = 0;
    pageCount = 0;
    const std::string message = FileMessage(path, 0);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ++nextFileIndex;
        Report(EC_FILE_NOT_FOUND, message);
        return false;
    }
    isPdf = PathHelper::IsPDFFile(path.c_str());
    if (isPdf) {
        std::fclose(file);
        ReleaseNode();
        OpenPdf(path, message);
    } else {
        ClosePdf();
        ReleaseNode();
        const int format = VTImage_GetFormatFromHandle(file);
        VTRef<VTImageNode> node = format < 0 ? VTRef<VTImageNode>() : VT_GetNodeFromFormatID(format);
        if (!node) {
            std::fclose(file);
            ++nextFileIndex;
            Report(EC_FILE_TYPE_NOT_SUPPORTED, message);
            return false;
        }
        node->SetHandle(file, 0);
        pageCount = node->GetPageCount(true);
        std::lock_guard<std::mutex> hold(sourceMutex);
        imageNode = node;
    }
    // Has to follow the setting of pageCount. HasNext reads both without the lock, and on the last
    // file it would otherwise see neither files nor pages left for a moment, so a caller could
    // stop too early.
    ++nextFileIndex;
    return true;
}

// The caller owns the result, which is null when decoding fails or gives an empty matrix.
// pageIndex is not yet raised here, so the first of two pages is tagged 0 of 2.
CImageData* CDirectoryFetcher::DirectoryFetcherInner::MakeImage(const unsigned char* dib, int length, int orientation,
                                                                bool hasOrientation)
{
    std::unique_ptr<VTMatrix> matrix(new VTMatrix());
    int status = 0;
    GetMatrixByDIB(dib, length, status, VTCM_AUTO, matrix.get());
    if (status != 0 || matrix->empty())
        return nullptr;
    if (hasOrientation)
        matrix->SetOrientation(orientation);
    basic_structures::CFileImageTag tag(CurrentPath().c_str(), pageIndex, pageCount);
    // Reached only for a decoded image, so failed and unwanted pages leave no gap in the ids.
    tag.SetImageId(nextImageId++);
    matrix->SetImageTag(&tag);
    return matrix.release();
}

CImageData* CDirectoryFetcher::DirectoryFetcherInner::ReadPdfPage(const std::string& message)
{
    if (pdfMode != basic_structures::PDFRM_RASTER) {
        Report(EC_PARAMETER_VALUE_INVALID,
               std::string("CPDFReadingParameter:Mode:") + OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID));
        return nullptr;
    }
    const int source = pdfRasterDataSource;
    if (source != basic_structures::RDS_RASTERIZED_PAGES && source != basic_structures::RDS_EXTRACTED_IMAGES)
        return nullptr;
    const int page = pageIndex;
    // PDF pages are read by number, so an unwanted one is passed over without being read.
    if (!pages.empty() && std::find(pages.begin(), pages.end(), page) == pages.end())
        return nullptr;
    const int kind = source == basic_structures::RDS_RASTERIZED_PAGES ? 1 : 2;
    PdfPageData data;
    const int r = m_reader ? m_loader.PdfReaderReadPdfPageToImage(m_reader, page, pdfDpi, kind, &data,
                                                                  PdfPageReadFunc, nullptr, nullptr)
                           : EC_PDF_READ_FAILED;
    CImageData* image = nullptr;
    if (r != 0)
        Report(r == EC_PDF_DLL_MISSING ? EC_PDF_DLL_MISSING : EC_PDF_READ_FAILED, message);
    else if (data.bytes && data.length > 0)
        image = MakeImage(data.bytes, static_cast<int>(data.length), 0, false);
    delete[] data.bytes;
    return image;
}

CImageData* CDirectoryFetcher::DirectoryFetcherInner::ReadNodePage(const std::string& message)
{
    if (!imageNode)
        return nullptr;
    // GetNextPage takes no page number, so even an unwanted page has to be taken from the node to
    // keep it in step with pageIndex.
    VTImage* picture = imageNode->GetNextPage();
    if (!picture) {
        Report(EC_IMAGE_READ_FAILED, message);
        return nullptr;
    }
    CImageData* image = nullptr;
    // The page list applies here to multi-page files only. With pages {1}, a two-page TIFF gives
    // its second page and a one-page PNG is still delivered, while a one-page PDF gives nothing
    // because ReadPdfPage has no such exception.
    const bool dropped = imageNode->IsMultiPage() && !pages.empty() &&
                         std::find(pages.begin(), pages.end(), static_cast<int>(pageIndex)) == pages.end();
    if (!dropped) {
        int size = 0;
        unsigned char* dib = VTImage_GetDIB(picture, &size);
        if (dib)
            image = MakeImage(dib, size, VTImage_GetOrientation(picture), true);
        DeleteDIB(dib);
    }
    VTImage_Free(picture);
    return image;
}

CImageData* CDirectoryFetcher::DirectoryFetcherInner::FetchImage()
{
    std::lock_guard<std::mutex> hold(listMutex);
    if (pageIndex == pageCount && !OpenNextFile())
        return nullptr;
    CImageData* image = nullptr;
    if (pageIndex < pageCount) {
        const std::string message = FileMessage(CurrentPath(), pageIndex);
        image = isPdf ? ReadPdfPage(message) : ReadNodePage(message);
        // Rises after a failed or unwanted page too, or the next call would try the same page
        // again.
        ++pageIndex;
    }
    // Also closes a document whose load or page count failed (no pages).
    if (isPdf && pageIndex == pageCount)
        ClosePdf();
    return image;
}

CDirectoryFetcher::CDirectoryFetcher() : CDirectoryFetcher(KJQImgIOModuleLoader::m_Instance) {}

CDirectoryFetcher::CDirectoryFetcher(KJQImgIOModuleLoader& loader)
    : m_inner(new DirectoryFetcherInner([this]() { return GetErrorListener(); }, loader))
{
    // A listed file is read once, so an image dropped for want of room in the buffer would not
    // come back.
    SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
}

CDirectoryFetcher::~CDirectoryFetcher()
{
    // The fetch thread runs this class's FetchImage on m_inner, so it has to end while both still
    // exist. By the time the base destructor runs, they are gone.
    StopFetching();
}

int CDirectoryFetcher::SetDirectory(const char* directoryPath, const char* filter, bool recursive)
{
    // Happens for a refused path too, so fetching has to be started again even when the old list
    // stays.
    StopFetching();
    return m_inner->SetDirectory(directoryPath, filter, recursive);
}

int CDirectoryFetcher::SetPages(const int* pages, int count)
{
    return m_inner->SetPages(pages, count);
}

int CDirectoryFetcher::SetPDFReadingParameter(const CPDFReadingParameter& parameter)
{
    return m_inner->SetPDFReadingParameter(parameter);
}

bool CDirectoryFetcher::HasNextImageToFetch() const
{
    return m_inner->HasNext() || CProactiveImageSourceAdapter::HasNextImageToFetch();
}

CImageData* CDirectoryFetcher::FetchImage()
{
    return m_inner->FetchImage();
}

}  // namespace utility
}  // namespace veltrosan
