#pragma once
// Functions of the PDF reader library "Solvane". The image-processing library
// loads it by name at run time and binds these names one by one, so this
// header is the single statement of their signatures for both sides.
// All results are 0 on success unless stated; pages are 0-based; image bytes
// are packed DIBs (info header, palette, bottom-up rows).

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  define SOLVANE_API __declspec(dllexport)
#else
#  define SOLVANE_API __attribute__((visibility("default")))
#endif

// The stand-in's version text, under the name every library of the kit
// answers its version by.
SOLVANE_API const char* VT_GetLibVersion(void);

// Reader results besides 0.
enum SolvaneResult {
    SOLVANE_ERR_ARGUMENT = 1,
    SOLVANE_ERR_LOAD = 2,
    SOLVANE_ERR_PAGE = 3,
    SOLVANE_ERR_RENDER = 4,
    SOLVANE_ERR_MERGE = 5,
    SOLVANE_ERR_NO_DOCUMENT = 6,
    SOLVANE_ERR_UNSUPPORTED_MODE = 7,
    SOLVANE_ERR_NO_IMAGE = 8  // mode 2 on a page that places no image
};

// Rendering modes of PdfReaderReadPdfPageToImage and GetConvertPageToImageData:
// the whole page, or only the images placed on it, each where the page puts
// it, on a white page of the same size.
enum SolvanePageMode { SOLVANE_MODE_RENDER = 1, SOLVANE_MODE_PLACED_IMAGES = 2 };

// Called once per delivered image with its packed DIB; the bytes are only
// valid during the call. width and height are informative.
typedef int (*SolvanePageCallback)(int page, void* context, const unsigned char* data, unsigned int size,
                                   int width, int height);
// Receives a whole document; the bytes are only valid during the call.
typedef int (*SolvaneBytesCallback)(void* context, const unsigned char* data, unsigned int length);

// A new reader instance, or null. Instances are independent of each other.
typedef void* (*SolvaneInitPdfReaderFn)(void);
typedef void (*SolvaneDestroyPdfReaderFn)(void* instance);
// Loads a PDF from length bytes at data, or with length 0 from the file path data.
typedef int (*SolvanePdfReaderLoadPdfDocumentFn)(void* instance, const unsigned char* data, unsigned int length,
                                                 const char* password);
typedef int (*SolvanePdfReaderGetPageCountFn)(void* instance, int* count);
// resolution points to dots per inch (null or <= 0: 72). argument and out are
// reserved (0 and null).
typedef int (*SolvanePdfReaderReadPdfPageToImageFn)(void* instance, int page, const float* resolution, int mode,
                                                    void* context, SolvanePageCallback pageCallback, void* argument,
                                                    void* out);
// Starts an empty document that PdfReaderMergePdfPage appends to.
typedef int (*SolvanePdfReaderCreateDocumentFn)(void* instance);
// Appends one page (or all with page -1) of a PDF given as for loading.
typedef int (*SolvanePdfReaderMergePdfPageFn)(void* instance, int page, const unsigned char* data,
                                              unsigned int length, const char* reserved1, const char* reserved2);
typedef int (*SolvanePdfReaderGetModifiedPdfFn)(void* instance, void* context, SolvaneBytesCallback bytesCallback,
                                                void* argument);
typedef int (*SolvaneGetPdfPageCountFromPDFStreamFn)(const unsigned char* data, unsigned int length,
                                                     const char* password, int* count);
// *bytes receives a packed DIB released with FreeImageData.
typedef int (*SolvaneGetConvertPageToImageDataFn)(const unsigned char* data, unsigned int length, int page,
                                                  float resolution, int mode, const char* password,
                                                  unsigned char** bytes, unsigned int* bytesLength);
typedef void (*SolvaneFreeImageDataFn)(unsigned char* bytes);

// The barcode library's reading of PDF documents in memory.
// ConvertPdfStreamToImageEx tells the page count, then asks for each page
// whether to render it and hands each rendered page over as a packed DIB
// (failed is non-zero, and the DIB null, for a page that could not be
// rendered), then ends the document. The first non-zero callback result
// stops the document and is returned.
typedef int (*SolvaneDocumentStartCallback)(void* context, int pageCount);
typedef int (*SolvanePageCheckCallback)(void* context, int pageIndex);
typedef int (*SolvaneRenderedPageCallback)(int failed, void* context, const unsigned char* dib, unsigned int dibLength,
                                           int reserved1, int reserved2, int pageIndex, int width, int height);
typedef int (*SolvaneDocumentEndCallback)(void* context);
typedef int (*SolvaneConvertPdfStreamToImageExFn)(const unsigned char* data, unsigned int length, int option,
                                                  const char* password, void* context, void* out, float dpi,
                                                  SolvaneDocumentStartCallback onStart,
                                                  SolvaneRenderedPageCallback onPage,
                                                  SolvaneDocumentEndCallback onEnd,
                                                  SolvanePageCheckCallback onCheck);
// ExtractAllImages hands over each image drawn on a page, decoded into a
// packed DIB, with where the page draws it: placement is x, y, width and
// height of its upright box in points from the page's top left; scaleX and
// scaleY take image pixels to points; angle is the counter-clockwise turn in
// degrees. The first non-zero callback result stops and is returned.
typedef int (*SolvanePlacedImageCallback)(int flag, void* context, const unsigned char* dib, unsigned int dibLength,
                                          int angle, int pageIndex, float scaleX, float scaleY, int reserved1,
                                          int reserved2, const int* placement);
typedef int (*SolvaneExtractAllImagesFn)(const unsigned char* data, unsigned int length, const char* password,
                                         void* context, SolvanePlacedImageCallback onImage);

#ifdef SOLVANE_BUILDING
SOLVANE_API void* InitPdfReader(void);
SOLVANE_API void DestroyPdfReader(void* instance);
SOLVANE_API int PdfReaderLoadPdfDocument(void* instance, const unsigned char* data, unsigned int length,
                                         const char* password);
SOLVANE_API int PdfReaderGetPageCount(void* instance, int* count);
SOLVANE_API int PdfReaderReadPdfPageToImage(void* instance, int page, const float* resolution, int mode,
                                            void* context, SolvanePageCallback pageCallback, void* argument,
                                            void* out);
SOLVANE_API int PdfReaderCreateDocument(void* instance);
SOLVANE_API int PdfReaderMergePdfPage(void* instance, int page, const unsigned char* data, unsigned int length,
                                      const char* reserved1, const char* reserved2);
SOLVANE_API int PdfReaderGetModifiedPdf(void* instance, void* context, SolvaneBytesCallback bytesCallback,
                                        void* argument);
SOLVANE_API int GetPdfPageCountFromPDFStream(const unsigned char* data, unsigned int length, const char* password,
                                             int* count);
SOLVANE_API int GetConvertPageToImageData(const unsigned char* data, unsigned int length, int page, float resolution,
                                          int mode, const char* password, unsigned char** bytes,
                                          unsigned int* bytesLength);
SOLVANE_API void FreeImageData(unsigned char* bytes);
SOLVANE_API int ConvertPdfStreamToImageEx(const unsigned char* data, unsigned int length, int option,
                                          const char* password, void* context, void* out, float dpi,
                                          SolvaneDocumentStartCallback onStart, SolvaneRenderedPageCallback onPage,
                                          SolvaneDocumentEndCallback onEnd, SolvanePageCheckCallback onCheck);
SOLVANE_API int ExtractAllImages(const unsigned char* data, unsigned int length, const char* password, void* context,
                                 SolvanePlacedImageCallback onImage);
#endif

#ifdef __cplusplus
}
#endif
