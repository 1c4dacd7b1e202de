// PDF documents through the reader core: the PDF reader module loaded once
// a process, pages rendered or embedded images extracted, and each one's
// records placed on its page.
#include "api/BarcodeReaderCore.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "SolvaneReaderApi.h"
#include "api/PageRecords.h"
#include "falvex/VTTransform.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileContent.h"
#include "ostrune/PlatformShims.h"

namespace veltrosan {
namespace kjq {

namespace {

// Handle of each PDF reader module by name; handles are never closed, as
// with every module of the kit.
struct PdfLibraries {
    // Guards the map below; LoadPdfLibrary holds it for the lookup and the load together.
    std::mutex lock;
    // Keyed by module name; a null value marks a name whose module has not been loaded yet.
    std::map<std::string, void*> handles;
};

// The object is allocated once and never deleted, so it stays usable while other static objects
// are being destroyed. Initialisation of a local static is thread-safe, so two first callers still
// share one object.
PdfLibraries& PdfLibrariesOfProcess()
{
    static PdfLibraries* libraries = new PdfLibraries();
    return *libraries;
}

// Success and a timeout pass through unchanged; every other code of the module becomes
// EC_PDF_READ_FAILED, so callers have one read error to handle.
int MapPdfResult(int result)
{
    if (result == 0 || result == EC_TIMEOUT)
        return result;
    return EC_PDF_READ_FAILED;
}

// On failure the output vector is left untouched.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::string content;
    if (!ReadFileContent(path, content))
        return false;
    bytes.assign(content.begin(), content.end());
    return true;
}

}  // namespace

// An unreadable path and a null one give the same error. An empty file reads well but is then
// refused by DecodePDFStream because its length is 0.
int BarcodeReaderCore::DecodePDFFile(const char* path, float dpi, int option, int value)
{
    std::vector<unsigned char> bytes;
    if (!path || !ReadWholeFile(path, bytes))
        return EC_FILE_NOT_FOUND;
    // Set before decoding starts, because the page callbacks hand this name to DecodeDIBBuffer for
    // every page.
    m_documentName = path;
    return DecodePDFStream(bytes.data(), static_cast<int>(bytes.size()), dpi, option, value);
}

// The lock stays held during the load, so two readers asking for the same name cannot load the
// module twice. While the stored handle is null, each later call tries the load again.
void* BarcodeReaderCore::LoadPdfLibrary()
{
    PdfLibraries& libraries = PdfLibrariesOfProcess();
    std::lock_guard<std::mutex> hold(libraries.lock);
    // A new name gets a null entry here, and the reference lets LoadModule write its handle
    // straight into the map.
    void*& handle = libraries.handles[m_pdfModuleName];
    if (!handle)
        m_moduleLoader.LoadModule(m_pdfModuleName, handle, 0, false, nullptr);
    m_pdfLibrary = handle;
    return handle;
}

// Null means either that the module could not be loaded or that it lacks the function; the
// decoding methods report both as EC_PDF_DLL_MISSING.
void* BarcodeReaderCore::PdfFunction(const char* name)
{
    void* library = LoadPdfLibrary();
    return library ? GetProcAddress(library, name) : nullptr;
}

// Looks the function up before it checks the input, so a missing module is reported even for an
// empty stream. Results do not come back from the call itself: DecodingPDF adds each page's
// records to m_results.
int BarcodeReaderCore::DecodePDFStream(const unsigned char* bytes, int length, float dpi, int option, int value)
{
    auto convert = reinterpret_cast<SolvaneConvertPdfStreamToImageExFn>(PdfFunction("ConvertPdfStreamToImageEx"));
    if (!convert)
        return EC_PDF_DLL_MISSING;
    if (!bytes || length <= 0)
        return EC_UNKNOWN;
    // Lives on this stack frame and is what the callbacks receive as their context, so it is valid
    // only until convert returns.
    PdfContext context{this, value};
    const int result = convert(bytes, static_cast<unsigned int>(length), option, "", &context, nullptr,
                               dpi > 0 ? dpi : 300.0f, &BeforeDecodePDF, &DecodingPDF, &AfterDecodePDF,
                               &PreCheckPDFPage);
    return MapPdfResult(result);
}

// Passes just one callback, so neither the page count nor the page list of the options plays a
// part on this path.
int BarcodeReaderCore::DecodePDFStreamByExtractImages(const unsigned char* bytes, int length, int value)
{
    auto extract = reinterpret_cast<SolvaneExtractAllImagesFn>(PdfFunction("ExtractAllImages"));
    if (!extract)
        return EC_PDF_DLL_MISSING;
    if (!bytes || length <= 0)
        return EC_UNKNOWN;
    PdfContext context{this, value};
    return MapPdfResult(
        extract(bytes, static_cast<unsigned int>(length), "", &context, &DecodingPDFFromExtractImg));
}

int BarcodeReaderCore::BeforeDecodePDF(void* context, int pageCount)
{
    static_cast<PdfContext*>(context)->core->m_pageCount = pageCount;
    return 0;
}

// Answers 1 for a page to read and 0 for one to skip. No options or an empty list selects every
// page; with the list {0, 2}, page 2 gives 1 and page 1 gives 0.
int BarcodeReaderCore::PreCheckPDFPage(void* context, int pageIndex)
{
    const BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    if (!core->m_options)
        return 1;
    const std::vector<int> pages = core->m_options->getPages();
    return pages.empty() || std::find(pages.begin(), pages.end(), pageIndex) != pages.end() ? 1 : 0;
}

int BarcodeReaderCore::DecodingPDF(int failed, void* context, const unsigned char* dib, unsigned int dibLength, int,
                                   int, int pageIndex, int, int)
{
    if (failed)
        return EC_PDF_READ_FAILED;
    BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    TextResultList page;
    const int code = core->DecodeDIBBuffer(core->m_documentName, dib, static_cast<int>(dibLength), page);
    if (code != EC_OK)
        return code;
    // The page number has to be set before the append, since m_results mixes the records of all
    // pages.
    SetPage(page, pageIndex);
    Append(page, core->m_results);
    return 0;
}

int BarcodeReaderCore::AfterDecodePDF(void*) { return 0; }

// Takes corners found in an embedded image to their place on the page in three steps: scale, turn
// back by the image's angle, then shift by the placement. With scales of 0.5, angle 0 and a
// placement at (30, 60), corner (100, 40) becomes (50, 20) and then (80, 80).
int BarcodeReaderCore::DecodingPDFFromExtractImg(int, void* context, const unsigned char* dib, unsigned int dibLength,
                                                 int angle, int pageIndex, float scaleX, float scaleY, int, int,
                                                 const int* placement)
{
    BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    TextResultList image;
    const int code = core->DecodeDIBBuffer(core->m_documentName, dib, static_cast<int>(dibLength), image);
    if (code != EC_OK)
        return code;
    const int x = placement ? placement[0] : 0, y = placement ? placement[1] : 0;
    const int width = placement ? placement[2] : 0, height = placement ? placement[3] : 0;
    // The centre is half the placed width and height, measured from the box's own corner. The
    // points must therefore be scaled before the rotation and shifted only after it.
    VTRef<VTMatrix> rotation = VTTransform::GetRotationMatrix(VTPoint_<float>(width * 0.5f, height * 0.5f), angle, 1.0);
    VTRef<VTMatrix> inverse = rotation ? VTTransform::GetRotateInvertedMatrix(rotation.get()) : VTRef<VTMatrix>();
    for (tagTextResult* record : image) {
        tagLocalizationResult& l = *record->localization;
        int* corners[8] = {&l.x1, &l.y1, &l.x2, &l.y2, &l.x3, &l.y3, &l.x4, &l.y4};
        VTPoint_<int> points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = VTPoint_<int>(static_cast<int>(*corners[2 * k] * scaleX),
                                      static_cast<int>(*corners[2 * k + 1] * scaleY));
        // Starts as a copy of the scaled points, so that without a matrix the corners are still
        // scaled and shifted.
        VTPoint_<int> placed[4] = {points[0], points[1], points[2], points[3]};
        if (inverse)
            VTTransform::CalRotatePts(points, placed, 4, inverse.get());
        for (int k = 0; k < 4; ++k) {
            *corners[2 * k] = placed[k].x + x;
            *corners[2 * k + 1] = placed[k].y + y;
        }
        l.pageNumber = pageIndex;
    }
    Append(image, core->m_results);
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
