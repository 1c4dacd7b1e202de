#pragma once
#include <atomic>
#include <string>
#include <opencv2/core.hpp>
#include "SolvaneReaderApi.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageNode.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Page bytes collected by PdfPageReadFunc; bytes is a new[] array the
// receiver delete[]s.
struct PdfPageData {
    unsigned char* bytes = nullptr;
    unsigned int length = 0;
};

// Page callback for PdfReaderReadPdfPageToImage: copies the page's packed
// DIB into the PdfPageData at context. -1 for a null context or no bytes.
VT_API int PdfPageReadFunc(int page, void* context, const unsigned char* data, unsigned int size, int width,
                           int height);

// Functions of the PDF writer library "SolvaneCore" that image output uses.
using PdfWriterLogFn = void (*)(const char* format, ...);
using PdfWriterAllocateFn = int (*)(unsigned char** buffer, unsigned int length);
using PdfWriterPageBytesFn = int (*)(void* userData, unsigned char** buffer, unsigned int* length,
                                     PdfWriterAllocateFn allocate, int count, int index);
using PdfWriterBytesFn = int (*)(void* userData, const unsigned char* bytes, unsigned int length);

// The one way into image file input and output: the image functions of this
// library, the PDF reader "Solvane" and the PDF writer "SolvaneCore", both
// loaded by name from the kit's own directories on first use.
//
// PDF reader instances and writer documents are handed to each caller as its
// own handle: callers never share or wait for one another's instance, and a
// caller that writes a PDF cannot end a reader a file fetcher still uses.
class VT_API KJQImgIOModuleLoader : public VTModuleLoaderBase {
public:
    static KJQImgIOModuleLoader m_Instance;

    // The process-wide loader uses the module names "Solvane" and
    // "SolvaneCore"; another instance may name other modules.
    explicit KJQImgIOModuleLoader(const char* readerModule = "Solvane", const char* writerModule = "SolvaneCore");
    ~KJQImgIOModuleLoader() override;
    KJQImgIOModuleLoader(const KJQImgIOModuleLoader&) = delete;
    KJQImgIOModuleLoader& operator=(const KJQImgIOModuleLoader&) = delete;

    void Init();
    bool Isinit() const { return m_initialised; }

    VTRef<VTImageNode> GetImgNode(const char* path);
    int KJQ_DecodeFile(const char* path, void* context, VTDecodePageCountCallback onPageCount,
                       VTDecodePageCallback onPage, VTDecodeEndCallback onEnd, int* pageCount,
                       VTDecodePageFilterCallback pageFilter, int flag);
    int KJQ_DecodeStream(const unsigned char* data, unsigned int length, void* context,
                         VTDecodePageCountCallback onPageCount, VTDecodePageCallback onPage,
                         VTDecodeEndCallback onEnd, int* pageCount, VTDecodePageFilterCallback pageFilter, int flag);
    int KJQ_CVMatWriteToFile(const cv::Mat& matrix, int pixelFormat, const char* path, bool noReplace = false);
    unsigned char* KJQ_DIBReadFromFile(const char* path, int& size, int& error);

    // PDF reader. InitPdfReader gives a new instance owned by the caller
    // (null when the reader library or its function is missing); pass it to
    // the calls below and end it with DestroyPdfReader. Calls on a missing
    // function give -10022, except PdfReaderLoadPdfDocument (-10065).
    bool HasPdfReader();
    void* InitPdfReader();
    void DestroyPdfReader(void* instance);
    int PdfReaderCreateDcument(void* instance);
    int PdfReaderLoadPdfDocument(void* instance, const unsigned char* data, unsigned int length, const char* password);
    int PdfReaderGetPageCount(void* instance, int& count);
    int PdfReaderReadPdfPageToImage(void* instance, int page, int resolution, int mode, void* context,
                                    SolvanePageCallback pageCallback, void* argument, void* out);
    int PdfReaderMergePdfPage(void* instance, int page, const unsigned char* data, unsigned int length,
                              const char* text1, const char* text2);
    int PdfReaderGetModifiedPdf(void* instance, void* context, SolvaneBytesCallback bytesCallback, void* argument);
    int GetPdfPageCount(const unsigned char* data, unsigned int length, const char* password, int& count);
    // The reader's own result; -10022 when the function is missing.
    int GetConvertPageToImgData(const unsigned char* data, unsigned int length, int page, float resolution, int mode,
                                const char* password, unsigned char** bytes, unsigned int* bytesLength);
    void PdfFreeImageData(unsigned char* bytes);

    // PDF writer: a new document owned by the caller, or null.
    void* PdfPDFInitFromJsonString(const char* options, PdfWriterLogFn logSink, int& error);
    int PdfCreatePageFromImageDIB(void* document, void* sources, int count, PdfWriterPageBytesFn pageBytesCallback);
    int PdfGetPdfStream(void* document, PdfWriterBytesFn bytesCallback, void* context);
    int PdfReleasePdf(void* document);

private:
    template <typename F>
    F Resolve(F& slot, void*& module, const std::string& moduleName, const char* function);
    template <typename F>
    F Reader(F& slot, const char* function) { return Resolve(slot, m_readerModule, m_readerName, function); }
    template <typename F>
    F Writer(F& slot, const char* function) { return Resolve(slot, m_writerModule, m_writerName, function); }

    std::atomic<bool> m_initialised{false};
    std::string m_readerName;
    std::string m_writerName;
    void* m_readerModule = nullptr;
    void* m_writerModule = nullptr;

    SolvaneInitPdfReaderFn m_initPdfReader = nullptr;
    SolvaneDestroyPdfReaderFn m_destroyPdfReader = nullptr;
    SolvanePdfReaderCreateDocumentFn m_createDocument = nullptr;
    SolvanePdfReaderLoadPdfDocumentFn m_loadDocument = nullptr;
    SolvanePdfReaderGetPageCountFn m_getPageCount = nullptr;
    SolvanePdfReaderReadPdfPageToImageFn m_readPage = nullptr;
    SolvanePdfReaderMergePdfPageFn m_mergePage = nullptr;
    SolvanePdfReaderGetModifiedPdfFn m_getModified = nullptr;
    SolvaneGetPdfPageCountFromPDFStreamFn m_pageCountFromStream = nullptr;
    SolvaneGetConvertPageToImageDataFn m_convertPage = nullptr;
    SolvaneFreeImageDataFn m_freeImageData = nullptr;

    using InitFromJsonFn = void* (*)(const char*, PdfWriterLogFn, int*);
    using CreatePageFn = int (*)(void*, void*, int, PdfWriterPageBytesFn);
    using GetStreamFn = int (*)(void*, PdfWriterBytesFn, void*);
    using ReleaseFn = int (*)(void*);
    InitFromJsonFn m_initFromJson = nullptr;
    CreatePageFn m_createPage = nullptr;
    GetStreamFn m_getStream = nullptr;
    ReleaseFn m_release = nullptr;
};

}  // namespace veltrosan
