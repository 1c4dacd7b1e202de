/*
 * Hands out the pages of a PDF, an image file or an image in memory, one page per call. Setting a
 * source drops the previous one and, for files and byte buffers, finds the page count; each fetch
 * then decodes the next page, and the source is released once the last page has been passed. To
 * walk it again it has to be set again. The inner class holds all of this state behind one mutex,
 * while the public class and the FKW_ functions forward to it. Errors in setting a source are
 * returned, whereas errors in fetching go to the listener.
 */
#include "falvex/FileFetcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "imaging/io/NodeRowsIntoMatrix.h"
#include "ostrune/CImageDataWrapper.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/PathHelper.h"
#include "ostrune/PixelConversion.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace basic_structures {

namespace {

// With any other value DecodePage passes over the page, giving neither an image nor an error.
bool IsKnownRasterSource(RasterDataSource source)
{
    return source == RDS_RASTERIZED_PAGES || source == RDS_EXTRACTED_IMAGES;
}

// The source being read, of one of three kinds. bytes and image point either into ownedBytes and
// ownedImage or at the caller's own data; in the second case the caller must keep that data alive
// until the source is released.
struct SourceData {
    enum Kind { kPath = 0, kBytes = 1, kImage = 2 };
    int kind = kPath;
    std::string path;
    std::vector<unsigned char> ownedBytes;
    const unsigned char* bytes = nullptr;
    int length = 0;
    std::unique_ptr<CImageData> ownedImage;
    const CImageData* image = nullptr;
    ColourChannelUsageType usage = CCUT_UNSET;
};

}  // namespace

// The public methods take m_lock and the private ones expect it to be held already. The mutex is
// not recursive, so a private method must not call a public one.
class FileFetcher::FileFetcherInner {
public:
    FileFetcherInner(std::function<CImageSourceErrorListener*()> listener, const CPDFReadingParameter& p,
                     KJQImgIOModuleLoader& loader)
        : m_listener(std::move(listener)), m_loader(loader), m_parameter(p)
    {
    }
    ~FileFetcherInner()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        FreeData();
    }

    int SetFile(const char* path);
    int SetFile(const unsigned char* bytes, int length, bool copy);
    int SetFile(const CImageData* image, bool copy, ColourChannelUsageType usage);
    int SetPages(const int* pages, int count);
    int SetPDFReadingParameter(const CPDFReadingParameter& p);
    int GetMaxPageCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_pageCount;
    }
    // True as long as another fetch has something to work on, which does not promise an image:
    // that page may be unwanted or fail to decode.
    bool HasNext()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // m_source is tested as well because an image set directly keeps a page count of 0.
        return m_current || m_nextPage < m_pageCount || m_source;
    }
    CImageData* GetImage(ColourChannelUsageType usage);

private:
    void FreeData();
    // Clearing the pointer matters as much as destroying the reader: GetImage opens a new one only
    // when m_reader is null.
    void EndReader()
    {
        m_loader.DestroyPdfReader(m_reader);
        m_reader = nullptr;
    }
    // Opens this fetcher's own reader on the source; 0 or an error code.
    int OpenReader();
    int CountPdfPages();
    void GetNextData();
    // Decodes page `page` into the current image; errors go to error and message.
    void DecodePage(int page, bool wanted, int& error, std::string& message);
    void GetDataFromDIB(const unsigned char* dib, int size, int pageIndex, int orientation, bool hasOrientation);
    void KeepPage(std::unique_ptr<VTMatrix> matrix, int pageIndex, int orientation, bool hasOrientation);
    void Report(int code, const std::string& message);
    std::string PageMessage(int page) const
    {
        return "(File: " + m_source->path + ", Page: " + std::to_string(page) + ")";
    }

    std::mutex m_lock;
    // Asked anew for each report, so a listener that is set or replaced later is the one that gets
    // called.
    std::function<CImageSourceErrorListener*()> m_listener;
    KJQImgIOModuleLoader& m_loader;
    CPDFReadingParameter m_parameter;
    std::unique_ptr<VTMatrix> m_current;
    std::unique_ptr<SourceData> m_source;
    VTRef<VTImageNode> m_node;
    bool m_isPdf = false;
    // Zero-based index of the next page to decode. It equals m_pageCount once the last page is
    // done.
    int m_nextPage = 0;
    int m_pageCount = 0;
    // Zero-based pages to deliver; empty means all. FreeData leaves this list and m_parameter
    // alone, so they carry over to the next source.
    std::vector<int> m_pages;
    void* m_reader = nullptr;
};

// The node and the reader go before m_source, because they were given pointers into its bytes or
// path.
void FileFetcher::FileFetcherInner::FreeData()
{
    m_current.reset();
    m_node.reset();
    EndReader();
    m_source.reset();
    m_nextPage = 0;
    m_pageCount = 0;
    m_isPdf = false;
}

// Runs while GetImage holds m_lock, so a listener must not call back into the same fetcher. Code 0
// is ignored, and an empty message is passed on as null.
void FileFetcher::FileFetcherInner::Report(int code, const std::string& message)
{
    if (code == 0 || !m_listener)
        return;
    if (CImageSourceErrorListener* listener = m_listener())
        listener->OnErrorReceived(code, message.empty() ? nullptr : message.c_str());
}

// Expects m_reader to be null, since the pointer is overwritten. After any failure it is null
// again.
int FileFetcher::FileFetcherInner::OpenReader()
{
    if (!m_loader.HasPdfReader())
        return EC_PDF_DLL_MISSING;
    m_reader = m_loader.InitPdfReader();
    if (!m_reader)
        return EC_PDF_READ_FAILED;
    // The load call has a single data pointer for both forms: a length of 0 goes with a path, any
    // other length with the document's bytes.
    const bool byPath = m_source->kind == SourceData::kPath;
    const unsigned char* data =
        byPath ? reinterpret_cast<const unsigned char*>(m_source->path.c_str()) : m_source->bytes;
    const unsigned int length = byPath ? 0u : static_cast<unsigned int>(m_source->length);
    int r = m_loader.PdfReaderLoadPdfDocument(m_reader, data, length, nullptr);
    if (r != 0) {
        EndReader();
        // The loader's codes are narrowed to two, a missing module or a failed read, which the
        // later checks for these codes rely on.
        return r == EC_MODULE_NOT_FOUND ? EC_PDF_DLL_MISSING : EC_PDF_READ_FAILED;
    }
    return 0;
}

// Opens a reader just for the count and closes it again. GetImage opens the one that reads the
// pages, so nothing is held open between setting a PDF and first fetching from it.
int FileFetcher::FileFetcherInner::CountPdfPages()
{
    int r = OpenReader();
    if (r != 0)
        return r;
    int count = 0;
    r = m_loader.PdfReaderGetPageCount(m_reader, count);
    EndReader();
    if (r != 0 || count < 0)
        return r == EC_PDF_DLL_MISSING ? r : EC_PDF_READ_FAILED;
    m_pageCount = count;
    return 0;
}

int FileFetcher::FileFetcherInner::SetFile(const char* path)
{
    VTLog& log = VTLog::m_instance;
    const bool timed = log.AllowLogging(1, kLogModeText) && log.GetOutputMode() == 2;
    const auto started = std::chrono::steady_clock::now();
    if (log.AllowLogging(1, kLogModeText))
        log.WriteFuncStartLog(1, "FileFetcherInner::SetFile");
    if (log.AllowLogging(9, kLogModeText))
        log.WriteTextLog(9, "File path: %s", path ? path : "");
    const int type = path ? PathHelper::JudgePathType(path) : PathHelper::PT_OTHER;
    // Checked before the lock and FreeData, so a path that does not exist or is not a file leaves
    // the previous source in place. Failures further down leave no source at all.
    if (type == PathHelper::PT_NOT_EXIST)
        return EC_FILE_NOT_FOUND;
    if (type != PathHelper::PT_FILE)
        return EC_FILE_TYPE_NOT_SUPPORTED;
    std::lock_guard<std::mutex> hold(m_lock);
    FreeData();
    m_source.reset(new SourceData());
    m_source->kind = SourceData::kPath;
    m_source->path = path;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        FreeData();
        return EC_FILE_NOT_FOUND;
    }
    // A PDF is told from the file already open: a second open would read
    // the same first bytes again.
    unsigned char head[4];
    // A file shorter than 4 bytes gives a smaller count, and that count is what IsPDFFile is told.
    const size_t got = std::fread(head, 1, sizeof(head), file);
    m_isPdf = PathHelper::IsPDFFile(head, static_cast<int>(got));
    // The format check and the node must see the file from its start, not from behind the bytes
    // just read.
    std::rewind(file);
    int r = 0;
    if (m_isPdf) {
        // The PDF reader is given the path rather than this handle, so the handle is finished
        // with.
        std::fclose(file);
        r = CountPdfPages();
    } else {
        m_node = VT_GetNodeFromFormatID(VTImage_GetFormatFromHandle(file));
        if (!m_node) {
            // No node has taken the handle, so it is closed here. Once SetHandle has been called
            // this method no longer closes it.
            std::fclose(file);
            r = EC_FILE_TYPE_NOT_SUPPORTED;
        } else {
            m_node->SetHandle(file, 0);
            m_pageCount = m_node->GetPageCount(true);
        }
    }
    if (r != 0) {
        FreeData();
        return r;
    }
    if (log.AllowLogging(1, kLogModeText)) {
        const int ms = timed ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - started).count())
                             : 0;
        log.WriteFuncEndLog(1, "FileFetcherInner::SetFile", ms);
    }
    return 0;
}

// Without copy the buffer is read in place and must stay valid until the last page has been
// fetched or another source is set. A null or empty buffer is refused before the previous source
// is touched.
int FileFetcher::FileFetcherInner::SetFile(const unsigned char* bytes, int length, bool copy)
{
    if (!bytes || length <= 0)
        return EC_NULL_POINTER;
    std::lock_guard<std::mutex> hold(m_lock);
    FreeData();
    m_isPdf = PathHelper::IsPDFFile(bytes, length);
    m_source.reset(new SourceData());
    m_source->kind = SourceData::kBytes;
    if (copy) {
        m_source->ownedBytes.assign(bytes, bytes + length);
        // From here on the reading goes through m_source->bytes, never the argument, so the caller
        // may release its buffer after a copying call.
        m_source->bytes = m_source->ownedBytes.data();
    } else {
        m_source->bytes = bytes;
    }
    m_source->length = length;
    int r = 0;
    if (m_isPdf) {
        r = CountPdfPages();
    } else {
        // Recognition needs 8 bytes; shorter buffers are refused outright.
        m_node = VT_GetNodeFromFormatID(VTImage_GetFormatFromStream(m_source->bytes, length));
        if (!m_node)
            r = EC_FILE_TYPE_NOT_SUPPORTED;
        else {
            m_node->SetHandle(const_cast<unsigned char*>(m_source->bytes), static_cast<unsigned int>(length));
            m_pageCount = m_node->GetPageCount(true);
        }
    }
    if (r != 0)
        FreeData();
    return r;
}

// Only the reference or the copy is stored here. Conversion waits for GetImage, so an image that
// cannot be converted is reported to the listener then and not returned as an error now.
int FileFetcher::FileFetcherInner::SetFile(const CImageData* image, bool copy, ColourChannelUsageType usage)
{
    if (!image)
        return EC_NULL_POINTER;
    std::lock_guard<std::mutex> hold(m_lock);
    FreeData();
    m_source.reset(new SourceData());
    m_source->kind = SourceData::kImage;
    m_source->usage = usage;
    if (copy) {
        m_source->ownedImage.reset(new CImageData(image->GetBytesLength(), image->GetBytes(), image->GetWidth(),
                                                  image->GetHeight(), image->GetStride(),
                                                  image->GetImagePixelFormat(), image->GetOrientation(),
                                                  image->GetImageTag()));
        m_source->image = m_source->ownedImage.get();
    } else {
        m_source->image = image;
    }
    return 0;
}

// The list is checked before it is swapped in, so a negative page leaves the old selection
// untouched. Null or a count of 0 clears the selection, which means all pages. A number beyond the
// last page simply never matches.
int FileFetcher::FileFetcherInner::SetPages(const int* pages, int count)
{
    std::vector<int> list;
    if (pages && count > 0) {
        if (std::any_of(pages, pages + count, [](int p) { return p < 0; }))
            return EC_PAGE_NUMBER_INVALID;
        list.assign(pages, pages + count);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_pages.swap(list);
    return 0;
}

// Vector mode is refused here, but the constructors store their parameter unchecked, which is why
// DecodePage tests the mode again.
int FileFetcher::FileFetcherInner::SetPDFReadingParameter(const CPDFReadingParameter& p)
{
    if (p.mode == PDFRM_VECTOR)
        return EC_PARAMETER_VALUE_INVALID;
    std::lock_guard<std::mutex> hold(m_lock);
    m_parameter = p;
    return 0;
}

void FileFetcher::FileFetcherInner::GetDataFromDIB(const unsigned char* dib, int size, int pageIndex, int orientation,
                                                   bool hasOrientation)
{
    if (!dib)
        return;
    std::unique_ptr<VTMatrix> matrix(new VTMatrix());
    int error = 0;
    GetMatrixByDIB(dib, size, error, VTCM_AUTO, matrix.get());
    // Reported here rather than handed back, so GetNextData does not report the same page a second
    // time.
    if (error != 0) {
        Report(error, m_source->kind == SourceData::kPath ? PageMessage(pageIndex) : std::string());
        return;
    }
    KeepPage(std::move(matrix), pageIndex, orientation, hasOrientation);
}

// Makes the decoded page the current image and tags it with its path, index and page count;
// sources in memory get an empty path. PDF pages come without an orientation and leave the
// matrix's own value as it is.
void FileFetcher::FileFetcherInner::KeepPage(std::unique_ptr<VTMatrix> matrix, int pageIndex, int orientation,
                                             bool hasOrientation)
{
    CFileImageTag tag(m_source->kind == SourceData::kPath ? m_source->path.c_str() : "", pageIndex, m_pageCount);
    matrix->SetImageTag(&tag);
    if (hasOrientation)
        matrix->SetOrientation(orientation);
    m_current = std::move(matrix);
}

void FileFetcher::FileFetcherInner::GetNextData()
{
    // A page that is already decoded but not yet handed out is kept rather than replaced.
    if (m_current || m_nextPage >= m_pageCount)
        return;
    const int page = m_nextPage;
    const bool wanted = m_pages.empty() || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
    int error = 0;
    std::string message;
    try {
        DecodePage(page, wanted, error, message);
    } catch (const std::bad_alloc&) {
        // Running out of memory costs this page only: it becomes an error code and the walk can go
        // on with the next one.
        m_current.reset();
        error = EC_NO_MEMORY;
    }
    // Advances after failed and unwanted pages too, or the same page would be tried forever. With
    // page 2 selected in a 4-page PDF, the four fetches give null, null, the page and null, so
    // callers must end on HasNext and not on the first null.
    ++m_nextPage;
    if (m_isPdf && m_nextPage == m_pageCount)
        EndReader();
    if (error != 0) {
        // File and page are named only for sources set by path, and only for these codes; other
        // errors reach the listener without a message.
        if (message.empty() && m_source->kind == SourceData::kPath &&
            (error == EC_PDF_READ_FAILED || error == EC_IMAGE_READ_FAILED || error == EC_PDF_DLL_MISSING))
            message = PageMessage(page);
        Report(error, message);
    }
}

void FileFetcher::FileFetcherInner::DecodePage(int page, bool wanted, int& error, std::string& message)
{
    if (m_isPdf) {
        // No reader was opened for such a mode, so each page of the document reports the parameter
        // error.
        if (m_parameter.mode != PDFRM_RASTER) {
            error = EC_PARAMETER_VALUE_INVALID;
            message = std::string("CPDFReadingParameter:Mode:") + OQ_GetErrorString(error);
        } else if (wanted && m_reader && IsKnownRasterSource(m_parameter.rasterDataSource)) {
            const int mode = m_parameter.rasterDataSource == RDS_RASTERIZED_PAGES ? 1 : 2;
            PdfPageData data;
            // A resolution of 0 or less falls back to 72 dpi.
            const int dpi = m_parameter.dpi > 0 ? m_parameter.dpi : 72;
            const int r = m_loader.PdfReaderReadPdfPageToImage(m_reader, page, dpi, mode, &data, PdfPageReadFunc,
                                                               nullptr, nullptr);
            // Owns the page buffer before the result is checked, so it is released on every path,
            // including a throw during conversion. It is freed with delete[], so PdfPageReadFunc
            // has to allocate it with new[].
            const std::unique_ptr<unsigned char[]> bytes(data.bytes);
            if (r != 0 || !bytes)
                error = r == EC_PDF_DLL_MISSING ? r : EC_PDF_READ_FAILED;
            else
                GetDataFromDIB(bytes.get(), static_cast<int>(data.length), page, 0, false);
        }
    } else if (m_node) {
        // A PNG or BMP whose rows the matrix keeps as they are is decoded
        // into it: the picture, its DIB and the conversion would copy the
        // whole image twice. Neither carries an orientation. JPEGs keep the
        // picture path for theirs.
        if (!m_node->IsMultiPage()) {
            std::unique_ptr<VTMatrix> matrix(new VTMatrix());
            // True means the page has been dealt with, whether kept or failed with an error. False
            // sends it on to the picture path below, which starts with a fresh matrix.
            if (ReadNodeRowsIntoMatrix(*m_node, VTCM_AUTO, false, *matrix, error)) {
                if (error == 0)
                    KeepPage(std::move(matrix), page, 0, true);
                return;
            }
        }
        const std::unique_ptr<VTImage, void (*)(VTImage*)> picture(m_node->GetNextPage(), VTImage_Free);
        // The picture is fetched before this test because GetNextPage takes no page number:
        // skipping the call would leave the node on the unwanted page. A single-page image is
        // delivered whatever the selection says.
        if (m_node->IsMultiPage() && !wanted)
            return;
        if (!picture) {
            error = EC_IMAGE_READ_FAILED;
            return;
        }
        std::unique_ptr<VTMatrix> matrix(new VTMatrix());
        int made = 0;
        ReadDecodedPictureIntoMatrix(picture.get(), VTCM_AUTO, *matrix, made);
        // A read failure goes back through error so that GetNextData can add the file and page.
        // Other codes are reported here, with error left at 0, so they are not reported twice.
        if (made == EC_IMAGE_READ_FAILED)
            error = made;
        else if (made != 0)
            Report(made, m_source->kind == SourceData::kPath ? PageMessage(page) : std::string());
        else
            KeepPage(std::move(matrix), page, VTImage_GetOrientation(picture.get()), true);
    }
}

// Fetches one page or the image that was set directly. The caller owns the result. Null means no
// source, an unwanted page or a reported error.
CImageData* FileFetcher::FileFetcherInner::GetImage(ColourChannelUsageType usage)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_source)
        return nullptr;
    // The reader is opened at the first page and then serves the whole document. If that fails,
    // the source is dropped, so the error is reported once and not for every page.
    if (m_isPdf && m_nextPage == 0 && !m_reader && m_parameter.mode == PDFRM_RASTER) {
        const int r = OpenReader();
        if (r != 0) {
            Report(r, OQ_GetErrorString(r));
            FreeData();
            return nullptr;
        }
    }
    if (m_source->kind == SourceData::kImage) {
        const CImageData* image = m_source->image;
        int error = 0;
        VTImageDataInner* converted = VT_ConvertImageDataWithErrorCode(image, usage, &error);
        CImageData* use = converted;
        // No result and no error means the image can be used as it stands, so a new object is
        // built from its fields; the matrix must not take over the source's own object.
        if (!use && error == 0)
            use = new CImageData(image->GetBytesLength(), image->GetBytes(), image->GetWidth(), image->GetHeight(),
                                 image->GetStride(), image->GetImagePixelFormat(), image->GetOrientation(),
                                 image->GetImageTag());
        if (use) {
            VTRef<CImageDataWrapper> wrapper(new CImageDataWrapper(use));
            m_current.reset(new VTMatrix(wrapper));
        } else {
            Report(error, OQ_GetErrorString(error));
        }
    } else {
        GetNextData();
    }
    // Released before FreeData, which would otherwise delete the image about to be returned.
    CImageData* result = m_current.release();
    // An image set directly has 0 pages, so 0 >= 0 ends its walk after one fetch. A 3-page file
    // ends when m_nextPage reaches 3.
    if (m_nextPage >= m_pageCount)
        FreeData();
    return result;
}

// The slot is read at each report, not now, so the caller may change the listener in it, but the
// slot itself must outlive the fetcher. A null slot means errors go unreported.
FileFetcher::FileFetcher(CImageSourceErrorListener** listenerSlot, const CPDFReadingParameter& parameter)
    : m_inner(new FileFetcherInner([listenerSlot]() { return listenerSlot ? *listenerSlot : nullptr; }, parameter,
                                   KJQImgIOModuleLoader::m_Instance))
{
}

FileFetcher::FileFetcher(const CPDFReadingParameter& parameter)
    : m_inner(new FileFetcherInner([this]() { return GetErrorListener(); }, parameter, KJQImgIOModuleLoader::m_Instance))
{
}

FileFetcher::FileFetcher(const CPDFReadingParameter& parameter, KJQImgIOModuleLoader& loader)
    : m_inner(new FileFetcherInner([this]() { return GetErrorListener(); }, parameter, loader))
{
}

// Defined here, where FileFetcherInner is a complete type, as deleting it requires.
FileFetcher::~FileFetcher() = default;

int FileFetcher::SetFile(const char* path)
{
    const int r = m_inner->SetFile(path);
    if (r != 0 && VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "%s", OQ_GetErrorString(r));
    return r;
}
int FileFetcher::SetFile(const unsigned char* bytes, int length, bool copy) { return m_inner->SetFile(bytes, length, copy); }
// The channel usage stored is the one in force now; GetImage asks for it again at each fetch and
// converts with that value.
int FileFetcher::SetFile(const CImageData* image, bool copy)
{
    return m_inner->SetFile(image, copy, GetColourChannelUsageType());
}
int FileFetcher::SetPages(const int* pages, int count) { return m_inner->SetPages(pages, count); }
int FileFetcher::SetPDFReadingParameter(const CPDFReadingParameter& p) { return m_inner->SetPDFReadingParameter(p); }
int FileFetcher::GetMaxPageCount() { return m_inner->GetMaxPageCount(); }
bool FileFetcher::HasNextImageToFetch() const { return m_inner->HasNext(); }
CImageData* FileFetcher::GetImage() { return m_inner->GetImage(GetColourChannelUsageType()); }

}  // namespace basic_structures
}  // namespace veltrosan

using veltrosan::basic_structures::CImageSourceAdapter;
using veltrosan::basic_structures::FileFetcher;

namespace {
// Gives null for a null adapter and for one of another class. The FKW_ functions below then do
// nothing and answer 0.
FileFetcher* AsFetcher(CImageSourceAdapter* adapter) { return dynamic_cast<FileFetcher*>(adapter); }
}  // namespace

CImageSourceAdapter* FKW_CreateFileFetcher(const veltrosan::basic_structures::CPDFReadingParameter* parameter)
{
    // The parameter is taken as the constructor takes it: a mode the fetcher
    // cannot read is reported for each PDF page it is asked for.
    return new FileFetcher(parameter ? *parameter : veltrosan::basic_structures::CPDFReadingParameter());
}

void FKW_DeleteFileFetcher(CImageSourceAdapter* adapter)
{
    if (!adapter)
        return;
    // Stopped before the delete, while the derived object that fetching works on is still whole.
    adapter->StopFetching();
    delete adapter;
}

// The count drops back to 0 once the last page has been fetched, because the source is released
// then, so it should be read before the walk.
int FKW_FileFetcherGetMaxPageCount(CImageSourceAdapter* adapter)
{
    FileFetcher* f = AsFetcher(adapter);
    return f ? f->GetMaxPageCount() : 0;
}

// The bytes are not copied: the caller keeps them valid and unchanged until the last page is
// fetched, another source is set or the fetcher is deleted.
int FKW_FileFetcherSetFileBytes(CImageSourceAdapter* adapter, const unsigned char* bytes, int length)
{
    FileFetcher* f = AsFetcher(adapter);
    return f ? f->SetFile(bytes, length, false) : 0;
}

// The image is used in place as well and must outlive the fetch that converts it.
int FKW_FileFetcherSetBufferBytes(CImageSourceAdapter* adapter, const veltrosan::basic_structures::CImageData* image)
{
    FileFetcher* f = AsFetcher(adapter);
    return f ? f->SetFile(image, false) : 0;
}

int FKW_FileFetcherSetPath(CImageSourceAdapter* adapter, const char* path)
{
    FileFetcher* f = AsFetcher(adapter);
    return f ? f->SetFile(path) : 0;
}
