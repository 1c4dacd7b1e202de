/*
 * Reads PDFs from memory or a file, renders their pages to 24-bit DIBs through Poppler and merges
 * pages through qpdf. The free functions do the reading, opening and rendering, and the class adds
 * the state between calls. That state has two independent halves: the loaded document with its
 * bytes and password, and the merge document with its sources. Load must succeed before pages are
 * counted or rendered, and CreateMergeDocument must come before MergePages and WriteMerged.
 * Failures come back as result codes, with an empty DIB where an image was asked for.
 */
#include "PdfReaderInstance.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "PlacedImages.h"
#include "SolvaneReaderApi.h"

namespace solvane {

namespace {

// Largest rendered page accepted, so a huge resolution cannot exhaust memory.
constexpr double kMaxPixels = 20000.0 * 20000.0;

void QuietPoppler(const std::string&, void*) {}

// The handler applies to the whole process, so one static object in OpenDocument installs it
// before the first document is loaded.
struct PopplerQuiet {
    PopplerQuiet() { poppler::set_debug_error_function(QuietPoppler, nullptr); }
};

// Poppler makes its shared colour profiles on the first page it draws, and
// unguarded: pages drawn on several threads at once before then free them
// twice. The first drawing runs alone; after it, pages draw side by side.
poppler::image DrawPage(const poppler::page_renderer& renderer, const poppler::page* page, float dpi)
{
    static std::once_flag first;
    poppler::image img;
    bool drawn = false;
    // Threads that arrive during the first drawing wait here until it has finished. If it throws,
    // the flag stays unset and the next caller draws alone instead.
    std::call_once(first, [&] {
        img = renderer.render_page(page, dpi, dpi);
        drawn = true;
    });
    // The flag is local, so only the thread that ran the first drawing returns that image; the
    // others draw their own page.
    return drawn ? img : renderer.render_page(page, dpi, dpi);
}

void PutU32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutU16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

bool ReadPdfSource(const unsigned char* data, unsigned int length, std::vector<char>& bytes)
{
    if (!data)
        return false;
    if (length > 0) {
        bytes.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
        return true;
    }
    // With length 0, data must be a zero-terminated path.
    FILE* f = std::fopen(reinterpret_cast<const char*>(data), "rb");
    if (!f)
        return false;
    bytes.clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, so the error flag must be read before the
    // file is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    // An empty file counts as a failure. After a read error, bytes may hold part of the file and
    // must not be used.
    return ok && !bytes.empty();
}

// Poppler keeps using the caller's bytes and takes no copy, so the vector must outlive the
// document and stay unchanged.
std::unique_ptr<poppler::document> OpenDocument(const std::vector<char>& bytes, const char* password)
{
    static PopplerQuiet quiet;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return nullptr;
    const std::string pw = password ? password : "";
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size()), pw, pw));
    // A wrong password gives a locked document rather than null, so both cases are turned into
    // null here.
    if (doc && doc->is_locked())
        doc.reset();
    return doc;
}

// Width and height are set only once a page has been drawn; on the earlier empty returns they keep
// the caller's values.
std::vector<unsigned char> RenderPageToDIB(poppler::document& document, int page, float dpi, int& width, int& height)
{
    std::vector<unsigned char> dib;
    if (page < 0 || page >= document.pages())
        return dib;
    std::unique_ptr<poppler::page> p(document.create_page(page));
    if (!p)
        return dib;
    const poppler::rectf box = p->page_rect();
    // Checked before anything is drawn. A page of 612 x 792 points at 300 dpi gives 2550 x 3300,
    // about 8.4 million pixels against the limit of 400 million.
    if (box.width() / 72.0 * dpi * (box.height() / 72.0 * dpi) > kMaxPixels)
        return dib;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    poppler::image img = DrawPage(renderer, p.get(), dpi);
    // The copy loop below relies on 4 bytes per pixel.
    if (!img.is_valid() || img.format() != poppler::image::format_argb32)
        return dib;
    width = img.width();
    height = img.height();
    const size_t pitch = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
    dib.assign(40 + pitch * height, 0);
    unsigned char* h = dib.data();
    PutU32(h, 40);
    PutU32(h + 4, static_cast<uint32_t>(width));
    PutU32(h + 8, static_cast<uint32_t>(height));
    PutU16(h + 12, 1);
    PutU16(h + 14, 24);
    // The DIB header states its resolution in pixels per metre: 300 / 0.0254 rounds to 11811.
    const uint32_t ppm = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
    PutU32(h + 24, ppm);
    PutU32(h + 28, ppm);
    const char* src = img.const_data();
    const int stride = img.bytes_per_row();
    for (int y = 0; y < height; ++y) {
        // argb32 is blue, green, red, alpha in memory; rows go bottom-up.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(src) + static_cast<size_t>(y) * stride;
        unsigned char* d = h + 40 + static_cast<size_t>(height - 1 - y) * pitch;
        for (int x = 0; x < width; ++x) {
            d[3 * x] = s[4 * x];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
        }
    }
    return dib;
}

std::vector<unsigned char> RenderPlacedImagesToDIB(const std::vector<char>& pdf, int page, const char* password,
                                                   float dpi, int& width, int& height, int& result)
{
    int images = 0;
    const std::vector<char> placed = KeepPlacedImages(pdf, page, password, images);
    std::vector<unsigned char> dib;
    // This test comes first because the image count can also be 0 when no document was produced,
    // which is a page error and not a page without images.
    if (placed.empty()) {
        result = SOLVANE_ERR_PAGE;
        return dib;
    }
    if (images == 0) {
        result = SOLVANE_ERR_NO_IMAGE;
        return dib;
    }
    // The reduced document is opened without a password, and the wanted page is page 0 in it. It
    // reads from placed, which is declared earlier and therefore destroyed later.
    std::unique_ptr<poppler::document> document = OpenDocument(placed, nullptr);
    if (document)
        dib = RenderPageToDIB(*document, 0, dpi, width, height);
    result = dib.empty() ? SOLVANE_ERR_RENDER : 0;
    return dib;
}

PdfReaderInstance::PdfReaderInstance() = default;
PdfReaderInstance::~PdfReaderInstance() = default;

int PdfReaderInstance::Load(const unsigned char* data, unsigned int length, const char* password)
{
    // The old document still reads from m_bytes, so it must go before they are overwritten. A
    // failed load thus leaves no document at all.
    m_document.reset();
    if (!ReadPdfSource(data, length, m_bytes))
        return SOLVANE_ERR_LOAD;
    m_document = OpenDocument(m_bytes, password);
    // Kept because RenderPlacedImages parses the original bytes again and needs the password once
    // more.
    m_password = password ? password : "";
    return m_document ? 0 : SOLVANE_ERR_LOAD;
}

int PdfReaderInstance::PageCount(int& count) const
{
    if (!m_document)
        return SOLVANE_ERR_NO_DOCUMENT;
    count = m_document->pages();
    return 0;
}

std::vector<unsigned char> PdfReaderInstance::RenderPage(int page, float dpi, int& width, int& height, int& result)
{
    std::vector<unsigned char> dib;
    if (!m_document) {
        result = SOLVANE_ERR_NO_DOCUMENT;
        return dib;
    }
    // Tested here although RenderPageToDIB does so too, because its empty result would be reported
    // as a render error.
    if (page < 0 || page >= m_document->pages()) {
        result = SOLVANE_ERR_PAGE;
        return dib;
    }
    dib = RenderPageToDIB(*m_document, page, dpi, width, height);
    result = dib.empty() ? SOLVANE_ERR_RENDER : 0;
    return dib;
}

std::vector<unsigned char> PdfReaderInstance::RenderPlacedImages(int page, float dpi, int& width, int& height,
                                                                 int& result)
{
    if (!m_document) {
        result = SOLVANE_ERR_NO_DOCUMENT;
        return {};
    }
    if (page < 0 || page >= m_document->pages()) {
        result = SOLVANE_ERR_PAGE;
        return {};
    }
    return RenderPlacedImagesToDIB(m_bytes, page, m_password.c_str(), dpi, width, height, result);
}

int PdfReaderInstance::CreateMergeDocument()
{
    try {
        // The sources read from the byte buffers, so they are cleared first. Calling this again
        // discards the pages merged so far.
        m_sources.clear();
        m_sourceBytes.clear();
        m_merged.reset(new QPDF());
        m_merged->setSuppressWarnings(true);
        m_merged->emptyPDF();
        return 0;
    } catch (...) {
        m_merged.reset();
        return SOLVANE_ERR_MERGE;
    }
}

int PdfReaderInstance::MergePages(int page, const unsigned char* data, unsigned int length)
{
    if (!m_merged)
        return SOLVANE_ERR_NO_DOCUMENT;
    // Held by pointer so that the buffer stays at the same address when ownership moves into
    // m_sourceBytes.
    std::unique_ptr<std::vector<char>> bytes(new std::vector<char>());
    if (!ReadPdfSource(data, length, *bytes))
        return SOLVANE_ERR_LOAD;
    try {
        std::unique_ptr<QPDF> source(new QPDF());
        source->setSuppressWarnings(true);
        source->processMemoryFile("merge source", bytes->data(), bytes->size());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
        // Returns before the merge document is touched. With three pages, -1 takes all of them and
        // 0 to 2 take one.
        if (page < -1 || page >= static_cast<int>(pages.size()))
            return SOLVANE_ERR_PAGE;
        QPDFPageDocumentHelper target(*m_merged);
        for (size_t i = 0; i < pages.size(); ++i)
            if (page == -1 || static_cast<int>(i) == page)
                target.addPage(pages[i], false);
        // Pages added from another document still draw their data from it when the result is
        // written, so both the source and its bytes are kept until then.
        m_sources.push_back(std::move(source));
        m_sourceBytes.push_back(std::move(bytes));
        return 0;
    } catch (...) {
        return SOLVANE_ERR_MERGE;
    }
}

int PdfReaderInstance::WriteMerged(std::string& out)
{
    if (!m_merged)
        return SOLVANE_ERR_NO_DOCUMENT;
    try {
        QPDFWriter writer(*m_merged);
        // Memory output must be chosen before write, and the buffer can be fetched only after it.
        // The merge document itself is kept.
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        out.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return out.empty() ? SOLVANE_ERR_MERGE : 0;
    } catch (...) {
        return SOLVANE_ERR_MERGE;
    }
}

}  // namespace solvane
