#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <poppler-document.h>

#include "EmbeddedImages.h"
#include "PdfReaderInstance.h"
#include "SolvaneReaderApi.h"

using solvane::PdfReaderInstance;

namespace {

PdfReaderInstance* AsInstance(void* instance) { return static_cast<PdfReaderInstance*>(instance); }

float DpiOf(const float* resolution) { return resolution && *resolution > 0 ? *resolution : 72.0f; }

}  // namespace

extern "C" {

const char* VT_GetLibVersion(void) { return SOLVANE_VERSION; }

void* InitPdfReader(void) { return new (std::nothrow) PdfReaderInstance(); }

void DestroyPdfReader(void* instance) { delete AsInstance(instance); }

int PdfReaderLoadPdfDocument(void* instance, const unsigned char* data, unsigned int length, const char* password)
{
    if (!instance || !data)
        return SOLVANE_ERR_ARGUMENT;
    return AsInstance(instance)->Load(data, length, password);
}

int PdfReaderGetPageCount(void* instance, int* count)
{
    if (!instance || !count)
        return SOLVANE_ERR_ARGUMENT;
    return AsInstance(instance)->PageCount(*count);
}

int PdfReaderReadPdfPageToImage(void* instance, int page, const float* resolution, int mode, void* context,
                                SolvanePageCallback pageCallback, void*, void*)
{
    if (!instance || !pageCallback)
        return SOLVANE_ERR_ARGUMENT;
    if (mode != SOLVANE_MODE_RENDER && mode != SOLVANE_MODE_PLACED_IMAGES)
        return SOLVANE_ERR_UNSUPPORTED_MODE;
    int width = 0, height = 0, result = 0;
    PdfReaderInstance& reader = *AsInstance(instance);
    std::vector<unsigned char> dib = mode == SOLVANE_MODE_RENDER
                                         ? reader.RenderPage(page, DpiOf(resolution), width, height, result)
                                         : reader.RenderPlacedImages(page, DpiOf(resolution), width, height, result);
    if (result != 0)
        return result;
    return pageCallback(page, context, dib.data(), static_cast<unsigned int>(dib.size()), width, height);
}

int PdfReaderCreateDocument(void* instance)
{
    return instance ? AsInstance(instance)->CreateMergeDocument() : SOLVANE_ERR_ARGUMENT;
}

int PdfReaderMergePdfPage(void* instance, int page, const unsigned char* data, unsigned int length, const char*,
                          const char*)
{
    if (!instance || !data)
        return SOLVANE_ERR_ARGUMENT;
    return AsInstance(instance)->MergePages(page, data, length);
}

int PdfReaderGetModifiedPdf(void* instance, void* context, SolvaneBytesCallback bytesCallback, void*)
{
    if (!instance || !bytesCallback)
        return SOLVANE_ERR_ARGUMENT;
    std::string out;
    int result = AsInstance(instance)->WriteMerged(out);
    if (result != 0)
        return result;
    return bytesCallback(context, reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned int>(out.size()));
}

int GetPdfPageCountFromPDFStream(const unsigned char* data, unsigned int length, const char* password, int* count)
{
    if (!data || !count)
        return SOLVANE_ERR_ARGUMENT;
    std::vector<char> bytes;
    if (!solvane::ReadPdfSource(data, length, bytes))
        return SOLVANE_ERR_LOAD;
    std::unique_ptr<poppler::document> doc = solvane::OpenDocument(bytes, password);
    if (!doc)
        return SOLVANE_ERR_LOAD;
    *count = doc->pages();
    return 0;
}

int GetConvertPageToImageData(const unsigned char* data, unsigned int length, int page, float resolution, int mode,
                              const char* password, unsigned char** bytes, unsigned int* bytesLength)
{
    if (!data || !bytes || !bytesLength)
        return SOLVANE_ERR_ARGUMENT;
    *bytes = nullptr;
    *bytesLength = 0;
    if (mode != SOLVANE_MODE_RENDER && mode != SOLVANE_MODE_PLACED_IMAGES)
        return SOLVANE_ERR_UNSUPPORTED_MODE;
    std::vector<char> source;
    if (!solvane::ReadPdfSource(data, length, source))
        return SOLVANE_ERR_LOAD;
    std::unique_ptr<poppler::document> doc = solvane::OpenDocument(source, password);
    if (!doc)
        return SOLVANE_ERR_LOAD;
    if (page < 0 || page >= doc->pages())
        return SOLVANE_ERR_PAGE;
    int width = 0, height = 0, result = 0;
    const float dpi = resolution > 0 ? resolution : 72.0f;
    std::vector<unsigned char> dib =
        mode == SOLVANE_MODE_RENDER
            ? solvane::RenderPageToDIB(*doc, page, dpi, width, height)
            : solvane::RenderPlacedImagesToDIB(source, page, password, dpi, width, height, result);
    if (dib.empty())
        return result != 0 ? result : SOLVANE_ERR_RENDER;
    *bytes = new (std::nothrow) unsigned char[dib.size()];
    if (!*bytes)
        return SOLVANE_ERR_RENDER;
    std::memcpy(*bytes, dib.data(), dib.size());
    *bytesLength = static_cast<unsigned int>(dib.size());
    return 0;
}

void FreeImageData(unsigned char* bytes) { delete[] bytes; }

}  // extern "C"

extern "C" {

int ConvertPdfStreamToImageEx(const unsigned char* data, unsigned int length, int, const char* password,
                              void* context, void*, float dpi, SolvaneDocumentStartCallback onStart,
                              SolvaneRenderedPageCallback onPage, SolvaneDocumentEndCallback onEnd,
                              SolvanePageCheckCallback onCheck)
{
    if (!data || length == 0 || !onPage)
        return SOLVANE_ERR_ARGUMENT;
    std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
    std::unique_ptr<poppler::document> doc = solvane::OpenDocument(bytes, password);
    if (!doc)
        return SOLVANE_ERR_LOAD;
    const int pages = doc->pages();
    int result = onStart ? onStart(context, pages) : 0;
    for (int page = 0; result == 0 && page < pages; ++page) {
        if (onCheck && !onCheck(context, page))
            continue;
        int width = 0, height = 0;
        std::vector<unsigned char> dib = solvane::RenderPageToDIB(*doc, page, dpi > 0 ? dpi : 72.0f, width, height);
        result = onPage(dib.empty() ? 1 : 0, context, dib.empty() ? nullptr : dib.data(),
                        static_cast<unsigned int>(dib.size()), 0, 0, page, width, height);
    }
    if (onEnd) {
        const int ended = onEnd(context);
        if (result == 0)
            result = ended;
    }
    return result;
}

int ExtractAllImages(const unsigned char* data, unsigned int length, const char* password, void* context,
                     SolvanePlacedImageCallback onImage)
{
    if (!data || length == 0 || !onImage)
        return SOLVANE_ERR_ARGUMENT;
    std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
    const int result = solvane::ForEachEmbeddedImage(bytes, password, [&](const solvane::EmbeddedImage& image) {
        return onImage(0, context, image.dib.data(), static_cast<unsigned int>(image.dib.size()), image.angle,
                       image.page, image.scaleX, image.scaleY, 0, 0, image.placement);
    });
    return result < 0 ? SOLVANE_ERR_LOAD : result;
}

}  // extern "C"
