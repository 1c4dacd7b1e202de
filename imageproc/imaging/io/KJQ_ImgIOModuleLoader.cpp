#include "falvex/KJQImgIOModuleLoader.h"

#include <cstring>
#include <new>
#include "ostrune/ErrorCode.h"
#include "ostrune/SyncObject.h"

namespace veltrosan {

KJQImgIOModuleLoader KJQImgIOModuleLoader::m_Instance;

int PdfPageReadFunc(int, void* context, const unsigned char* data, unsigned int size, int, int)
{
    if (!context || !data || size == 0)
        return -1;
    auto* page = static_cast<PdfPageData*>(context);
    unsigned char* copy = new (std::nothrow) unsigned char[size];
    if (!copy)
        return -1;
    std::memcpy(copy, data, size);
    delete[] page->bytes;
    page->bytes = copy;
    page->length = size;
    return 0;
}

KJQImgIOModuleLoader::KJQImgIOModuleLoader(const char* readerModule, const char* writerModule)
    : m_readerName(readerModule ? readerModule : ""), m_writerName(writerModule ? writerModule : "")
{
    Init();
}

// Modules stay loaded for the life of the process (see the base class), and
// instances belong to their callers, so there is nothing to end here.
KJQImgIOModuleLoader::~KJQImgIOModuleLoader() = default;

void KJQImgIOModuleLoader::Init()
{
    // The image functions are part of this library, so binding them is only
    // the flag; the lock keeps the one-time step ordered for every caller.
    if (m_initialised.load(std::memory_order_acquire))
        return;
    VTAutoLock<SyncObject> hold(*this);
    m_initialised.store(true, std::memory_order_release);
}

template <typename F>
F KJQImgIOModuleLoader::Resolve(F& slot, void*& module, const std::string& moduleName, const char* function)
{
    VTAutoLock<SyncObject> hold(*this);
    if (!slot && !moduleName.empty())
        slot = reinterpret_cast<F>(VeltricLoadDllFunc(module, moduleName.c_str(), function, 0, false, "Ostrune"));
    return slot;
}

VTRef<VTImageNode> KJQImgIOModuleLoader::GetImgNode(const char* path)
{
    VTRef<VTImageNode> node;
    VTImage_GetImgNode(path, node);
    return node;
}

int KJQImgIOModuleLoader::KJQ_DecodeFile(const char* path, void* context, VTDecodePageCountCallback onPageCount,
                                         VTDecodePageCallback onPage, VTDecodeEndCallback onEnd, int* pageCount,
                                         VTDecodePageFilterCallback pageFilter, int flag)
{
    return VTImage_DecodeFunc(path, context, onPageCount, onPage, onEnd, pageCount, pageFilter, flag);
}

int KJQImgIOModuleLoader::KJQ_DecodeStream(const unsigned char* data, unsigned int length, void* context,
                                           VTDecodePageCountCallback onPageCount, VTDecodePageCallback onPage,
                                           VTDecodeEndCallback onEnd, int* pageCount,
                                           VTDecodePageFilterCallback pageFilter, int flag)
{
    return VTImage_DecodeFuncStream(data, length, context, onPageCount, onPage, onEnd, pageCount, pageFilter, flag);
}

int KJQImgIOModuleLoader::KJQ_CVMatWriteToFile(const cv::Mat& matrix, int pixelFormat, const char* path,
                                               bool noReplace)
{
    return CVMatWriteToFile(matrix, pixelFormat, path, noReplace);
}

unsigned char* KJQImgIOModuleLoader::KJQ_DIBReadFromFile(const char* path, int& size, int& error)
{
    return DIBReadFromFile(path, size, error);
}

bool KJQImgIOModuleLoader::HasPdfReader()
{
    return Reader(m_initPdfReader, "InitPdfReader") && Reader(m_destroyPdfReader, "DestroyPdfReader");
}

void* KJQImgIOModuleLoader::InitPdfReader()
{
    // An instance is only handed out when it can also be ended.
    if (!HasPdfReader())
        return nullptr;
    return m_initPdfReader();
}

void KJQImgIOModuleLoader::DestroyPdfReader(void* instance)
{
    if (instance && Reader(m_destroyPdfReader, "DestroyPdfReader"))
        m_destroyPdfReader(instance);
}

int KJQImgIOModuleLoader::PdfReaderCreateDcument(void* instance)
{
    auto f = Reader(m_createDocument, "PdfReaderCreateDocument");
    return f ? f(instance) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfReaderLoadPdfDocument(void* instance, const unsigned char* data, unsigned int length,
                                                   const char* password)
{
    auto f = Reader(m_loadDocument, "PdfReaderLoadPdfDocument");
    return f ? f(instance, data, length, password) : EC_MODULE_NOT_FOUND;
}

int KJQImgIOModuleLoader::PdfReaderGetPageCount(void* instance, int& count)
{
    auto f = Reader(m_getPageCount, "PdfReaderGetPageCount");
    return f ? f(instance, &count) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfReaderReadPdfPageToImage(void* instance, int page, int resolution, int mode,
                                                      void* context, SolvanePageCallback pageCallback, void* argument,
                                                      void* out)
{
    auto f = Reader(m_readPage, "PdfReaderReadPdfPageToImage");
    const float dpi = static_cast<float>(resolution);
    return f ? f(instance, page, &dpi, mode, context, pageCallback, argument, out) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfReaderMergePdfPage(void* instance, int page, const unsigned char* data,
                                                unsigned int length, const char* text1, const char* text2)
{
    auto f = Reader(m_mergePage, "PdfReaderMergePdfPage");
    return f ? f(instance, page, data, length, text1, text2) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfReaderGetModifiedPdf(void* instance, void* context, SolvaneBytesCallback bytesCallback,
                                                  void* argument)
{
    auto f = Reader(m_getModified, "PdfReaderGetModifiedPdf");
    return f ? f(instance, context, bytesCallback, argument) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::GetPdfPageCount(const unsigned char* data, unsigned int length, const char* password,
                                          int& count)
{
    count = 0;
    auto f = Reader(m_pageCountFromStream, "GetPdfPageCountFromPDFStream");
    return f ? f(data, length, password, &count) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::GetConvertPageToImgData(const unsigned char* data, unsigned int length, int page,
                                                  float resolution, int mode, const char* password,
                                                  unsigned char** bytes, unsigned int* bytesLength)
{
    auto f = Reader(m_convertPage, "GetConvertPageToImageData");
    if (!f)
        return EC_PDF_DLL_MISSING;
    VTAutoLock<SyncObject> hold(*this);
    return f(data, length, page, resolution, mode, password, bytes, bytesLength);
}

void KJQImgIOModuleLoader::PdfFreeImageData(unsigned char* bytes)
{
    if (auto f = Reader(m_freeImageData, "FreeImageData"))
        f(bytes);
}

void* KJQImgIOModuleLoader::PdfPDFInitFromJsonString(const char* options, PdfWriterLogFn logSink, int& error)
{
    error = 0;
    // A document is only handed out when it can also be released.
    auto f = Writer(m_initFromJson, "PDFInitFromJsonString");
    if (!f || !Writer(m_release, "ReleasePdf"))
        return nullptr;
    return f(options, logSink, &error);
}

int KJQImgIOModuleLoader::PdfCreatePageFromImageDIB(void* document, void* sources, int count,
                                                    PdfWriterPageBytesFn pageBytesCallback)
{
    auto f = Writer(m_createPage, "CreatePageFromImageDIB");
    return f ? f(document, sources, count, pageBytesCallback) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfGetPdfStream(void* document, PdfWriterBytesFn bytesCallback, void* context)
{
    auto f = Writer(m_getStream, "GetPdfStream");
    return f ? f(document, bytesCallback, context) : EC_PDF_DLL_MISSING;
}

int KJQImgIOModuleLoader::PdfReleasePdf(void* document)
{
    auto f = Writer(m_release, "ReleasePdf");
    return f && document ? f(document) : 0;
}

}  // namespace veltrosan
