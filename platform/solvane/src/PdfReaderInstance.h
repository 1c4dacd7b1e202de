#pragma once
#include <memory>
#include <string>
#include <vector>

namespace poppler {
class document;
}
class QPDF;

namespace solvane {

// Bytes of a PDF given either in memory or (length 0) as a file path.
bool ReadPdfSource(const unsigned char* data, unsigned int length, std::vector<char>& bytes);

// Packed 24-bit DIB of a poppler page rendered at dpi; empty on failure.
std::vector<unsigned char> RenderPageToDIB(poppler::document& document, int page, float dpi, int& width, int& height);

// Packed DIB of the images placed on a page; result 0 or a reader error.
std::vector<unsigned char> RenderPlacedImagesToDIB(const std::vector<char>& pdf, int page, const char* password,
                                                   float dpi, int& width, int& height, int& result);

// Opens a poppler document over bytes, which must outlive it.
std::unique_ptr<poppler::document> OpenDocument(const std::vector<char>& bytes, const char* password);

// One reader: a loaded document for page reading and a document being
// assembled for merging. Each caller owns its instance, so instances never
// share state.
class PdfReaderInstance {
public:
    PdfReaderInstance();
    ~PdfReaderInstance();
    PdfReaderInstance(const PdfReaderInstance&) = delete;
    PdfReaderInstance& operator=(const PdfReaderInstance&) = delete;

    int Load(const unsigned char* data, unsigned int length, const char* password);
    int PageCount(int& count) const;
    std::vector<unsigned char> RenderPage(int page, float dpi, int& width, int& height, int& result);
    // The page's images alone, each where the page places it, on a white
    // page of the page's size.
    std::vector<unsigned char> RenderPlacedImages(int page, float dpi, int& width, int& height, int& result);

    int CreateMergeDocument();
    int MergePages(int page, const unsigned char* data, unsigned int length);
    // Serialises the merged document into out.
    int WriteMerged(std::string& out);

private:
    std::vector<char> m_bytes;
    std::string m_password;
    std::unique_ptr<poppler::document> m_document;
    std::unique_ptr<QPDF> m_merged;
    // Merge sources stay open until the merged document is written, since
    // it refers to their objects.
    std::vector<std::unique_ptr<std::vector<char>>> m_sourceBytes;
    std::vector<std::unique_ptr<QPDF>> m_sources;
};

}  // namespace solvane
