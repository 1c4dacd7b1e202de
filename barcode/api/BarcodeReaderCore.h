#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTTaskOutput.h"
#include "strigon/TextResult.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

using TextResultList = std::vector<tagTextResult*>;

// The decoding work of the direct reader: files (every page), pixel buffers,
// image files and PDF documents in memory become images that run through the
// capture template's graph on the caller's thread, and the decoded barcodes
// of the graph's outputs become records. Records made here belong to whoever
// takes them from GetResults; the core never releases them.
class BarcodeReaderCore {
public:
    BarcodeReaderCore();
    ~BarcodeReaderCore();
    BarcodeReaderCore(const BarcodeReaderCore&) = delete;
    BarcodeReaderCore& operator=(const BarcodeReaderCore&) = delete;

    void SetOption(VTRef<CImageParameters> options) { m_options = std::move(options); }
    const VTRef<CImageParameters>& GetOption() const { return m_options; }
    void SetPageCount(int count) { m_pageCount = count; }
    int GetPageCount() const { return m_pageCount; }
    void SetDocumentName(const std::string& name) { m_documentName = name; }
    const std::string& GetDocumentName() const { return m_documentName; }
    void SetTaskSetting(VTRef<KJQ_BarcodeReaderTaskSetting> setting) { m_taskSetting = std::move(setting); }
    void SetGraph(VTRef<VTDependencyGraph> graph) { m_graph = std::move(graph); }
    TextResultList& GetResults() { return m_results; }
    // Forgets the records without releasing them.
    void ClearResult() { m_results.clear(); }
    // The PDF reader's module name; a test names a missing one.
    void SetPdfModuleName(const std::string& name) { m_pdfModuleName = name; }

    // 0 or the image reader's code; PDF files go to DecodePDFStream.
    int DecodeFile(const char* path, int index);
    int DecodeFileInMemory(const unsigned char* bytes, int length, int index);
    // The pixel conversion's code; records carry the identity transform.
    int DecodeBuffer(const unsigned char* buffer, int width, int height, int stride, ImagePixelFormat format,
                     TextResultList& out);
    // -10000 for no DIB, -10018 for an invalid one.
    int DecodeDIBBuffer(const std::string& documentName, const unsigned char* dib, int dibLength,
                        TextResultList& out);
    void DecodeDUZImg(VTMatrix* image, TextResultList& out);

    // Records of the decoded barcodes in the outputs, appended to out.
    void ConvertDecodedBarcodeElement(const std::deque<VTRef<VTTaskOutput>>& outputs, TextResultList& out) const;
    // Records of decoder results (the unrecognized ones left out), replacing
    // out; width and height scale the corners in the percent coordinates.
    void ConvertBarcodeResult(const std::vector<VTRef<zxing::Result>>& results, TextResultList& out, int width,
                              int height) const;
    // The bytes and a final 0 in a new[] array; false, null and 0 for none.
    static bool GetResultRawBytes(const zxing::Result& result, unsigned char*& bytes, int& length);

    // PDF documents in memory: every accepted page rendered at dpi, or every
    // embedded image placed back on its page. 0, -10000, -10021, -10022 or
    // -10026.
    int DecodePDFStream(const unsigned char* bytes, int length, float dpi, int option, int value);
    int DecodePDFStreamByExtractImages(const unsigned char* bytes, int length, int value);
    int DecodePDFFile(const char* path, float dpi, int option, int value);

    // Image-file page callbacks (context: the core).
    static int BeforeDecodeImage(void* context, int pageCount);
    static int PreCheckPage(void* context, unsigned int pageIndex);
    static int DecodingImage(void* context, const unsigned char* dib, unsigned int dibLength, unsigned int pageIndex,
                             int* code, int flag, int orientation);
    static int AfterDecodeImage(void* context);

    // PDF callbacks (context: a PdfContext).
    static int BeforeDecodePDF(void* context, int pageCount);
    static int PreCheckPDFPage(void* context, int pageIndex);
    static int DecodingPDF(int failed, void* context, const unsigned char* dib, unsigned int dibLength, int, int,
                           int pageIndex, int width, int height);
    static int AfterDecodePDF(void* context);
    static int DecodingPDFFromExtractImg(int flag, void* context, const unsigned char* dib, unsigned int dibLength,
                                        int angle, int pageIndex, float scaleX, float scaleY, int, int,
                                        const int* placement);

    // Row by row, from the decoded page back to its stored orientation
    // (the image-orientation tag's values 2 to 8); identity otherwise.
    static std::array<double, 9> CalTransformMatrix(int orientation, const unsigned char* dib, int dibLength);
    // "{XXXXXXXX-XXXX-4XXX-XXXX-XXXXXXXXXXXX}", random, upper case.
    static std::string NewGUID();
    // -10005 when the file cannot be read.
    static bool IsPDFFile(const char* path, int& code);
    static bool IsPDFBytes(const unsigned char* bytes, int length);

    struct PdfContext {
        BarcodeReaderCore* core;
        int value;
    };

private:
    // The process-wide handle of the PDF reader, loaded on first need and
    // kept for the life of the process; null when it cannot be loaded.
    void* LoadPdfLibrary();
    void* PdfFunction(const char* name);

    TextResultList m_results;
    int m_pageCount = 1;
    std::string m_documentName;
    void* m_pdfLibrary = nullptr;
    VTRef<CImageParameters> m_options;
    VTRef<KJQ_BarcodeReaderTaskSetting> m_taskSetting;
    VTRef<VTDependencyGraph> m_graph;
    VTModuleLoaderBase m_moduleLoader;
    std::string m_pdfModuleName = "Solvane";
};

}  // namespace kjq
}  // namespace veltrosan
