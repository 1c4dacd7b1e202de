/*
 * Opens a PDF held in memory, walks the content stream of each page and hands every image it can
 * decode to a callback, together with where the page draws it. The walk keeps the current
 * transformation matrix up to date, and at a Do operator that matrix gives the image's box, scale
 * and turn. Decoding turns the samples into a 24-bit DIB, and an empty DIB means the image is
 * skipped without a callback. A non-zero callback result is stored in the walk and ends the page
 * loop.
 */
#include "EmbeddedImages.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace solvane {

namespace {

using Matrix = std::array<double, 6>;  // a b c d e f

// The result applies m first and n second. A scale {200,0,0,100,0,0} times a shift {1,0,0,1,50,60}
// gives {200,0,0,100,50,60}; swapped, the shift would be scaled too and e would become 10000.
Matrix Multiply(const Matrix& m, const Matrix& n)
{
    return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
            m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
            m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

void PutU32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutU16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Returns 0 for a space that is not supported, CMYK among them, and DecodeToDIB then gives the
// image up. An ICC profile is used only for its number of components; its colours are not
// converted.
int ComponentsOf(QPDFObjectHandle space)
{
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/CalGray")
            return 1;
        if (name == "/DeviceRGB" || name == "/CalRGB")
            return 3;
        return 0;
    }
    if (space.isArray() && space.getArrayNItems() >= 2 && space.getArrayItem(0).isName() &&
        space.getArrayItem(0).getName() == "/ICCBased") {
        QPDFObjectHandle profile = space.getArrayItem(1);
        if (profile.isStream() && profile.getDict().getKey("/N").isInteger()) {
            const long long n = profile.getDict().getKey("/N").getIntValue();
            return n == 1 || n == 3 ? static_cast<int>(n) : 0;
        }
    }
    return 0;
}

// How the samples of an image become colours: gray or RGB components, or
// an index into a palette of the base space.
struct ColourSpace {
    int components = 0;           // 1 or 3 of the base space
    bool indexed = false;
    std::string palette;          // RGB or gray entries of an indexed space
};

// An indexed space is an array of name, base space, highest index and lookup table. The highest
// index is not read, because DecodeToDIB checks each lookup against the palette's real size.
ColourSpace SpaceOf(QPDFObjectHandle space)
{
    ColourSpace result;
    if (space.isArray() && space.getArrayNItems() == 4 && space.getArrayItem(0).isName() &&
        space.getArrayItem(0).getName() == "/Indexed") {
        result.components = ComponentsOf(space.getArrayItem(1));
        QPDFObjectHandle lookup = space.getArrayItem(3);
        if (lookup.isString()) {
            result.palette = lookup.getStringValue();
        } else if (lookup.isStream()) {
            std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_generalized);
            result.palette.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        result.indexed = true;
        return result;
    }
    result.components = ComponentsOf(space);
    return result;
}

// 1, 2, 4 or 8-bit samples of gray, RGB or an indexed space as a bottom-up
// 24-bit DIB; empty for any other kind.
std::vector<unsigned char> DecodeToDIB(QPDFObjectHandle image)
{
    std::vector<unsigned char> dib;
    QPDFObjectHandle dict = image.getDict();
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger())
        return dib;
    const long long width = dict.getKey("/Width").getIntValue();
    const long long height = dict.getKey("/Height").getIntValue();
    const bool mask = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
    // A mask is read as one bit per pixel whatever its dictionary says, and as gray, since it has
    // no colour space of its own.
    const long long bits = mask ? 1
                                : dict.getKey("/BitsPerComponent").isInteger()
                                      ? dict.getKey("/BitsPerComponent").getIntValue() : 8;
    ColourSpace space = mask ? ColourSpace{1, false, {}} : SpaceOf(dict.getKey("/ColorSpace"));
    const int samplesPerPixel = space.indexed ? 1 : space.components;
    // The size limit keeps the later casts to int lossless. RGB must have 8 bits because its
    // branch below copies whole bytes, while gray and indexed samples are unpacked bit by bit.
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 || space.components == 0 ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8) || (!space.indexed && space.components == 3 && bits != 8))
        return dib;
    std::shared_ptr<Buffer> data;
    try {
        // This level also undoes lossy filters such as JPEG. A filter that qpdf cannot decode
        // throws, and the image is then skipped.
        data = image.getStreamData(qpdf_dl_all);
    } catch (...) {
        return dib;
    }
    // Each row of PDF samples starts on a byte boundary: 10 pixels of 1 bit take (10 + 7) / 8 = 2
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * samplesPerPixel * bits + 7) / 8;
    // The loops below read without further checks, so data shorter than all rows is refused here.
    // Surplus bytes are ignored.
    if (!data || data->getSize() < rowBytes * static_cast<std::size_t>(height))
        return dib;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // DIB rows are padded to 4 bytes: 5 pixels need 15 bytes and get (120 + 31) / 32 * 4 = 16.
    const std::size_t pitch = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
    // The zero fill also sets the header fields not written below, such as compression, and the
    // padding of the rows.
    dib.assign(40 + pitch * static_cast<std::size_t>(h), 0);
    PutU32(dib.data(), 40);
    PutU32(dib.data() + 4, static_cast<uint32_t>(w));
    PutU32(dib.data() + 8, static_cast<uint32_t>(h));
    PutU16(dib.data() + 12, 1);
    PutU16(dib.data() + 14, 24);
    const unsigned char* samples = data->getBuffer();
    const int maxValue = (1 << bits) - 1;
    auto sample = [&](const unsigned char* row, std::size_t i) -> int {
        if (bits == 8)
            return row[i];
        const std::size_t bit = i * static_cast<std::size_t>(bits);
        // Samples are packed from the high bit down. With 2 bits, sample 5 starts at bit 10, which
        // is byte 1, and is shifted right by 8 - 2 - 2 = 4.
        return (row[bit / 8] >> (8 - bits - bit % 8)) & maxValue;
    };
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = samples + static_cast<std::size_t>(y) * rowBytes;
        unsigned char* d = dib.data() + 40 + static_cast<std::size_t>(h - 1 - y) * pitch;
        for (int x = 0; x < w; ++x) {
            unsigned char rgb[3] = {0, 0, 0};
            if (space.indexed) {
                // Palette entries lie one after another, so index 3 of an RGB base starts at byte
                // 9. A gray base has one byte per entry, which is repeated for all three channels.
                const std::size_t entry = static_cast<std::size_t>(sample(s, static_cast<std::size_t>(x))) *
                                          static_cast<std::size_t>(space.components);
                for (int k = 0; k < 3; ++k) {
                    const std::size_t at = entry + static_cast<std::size_t>(space.components == 3 ? k : 0);
                    // An index beyond the palette gives 0 instead of reading past its end.
                    rgb[k] = at < space.palette.size() ? static_cast<unsigned char>(space.palette[at]) : 0;
                }
            } else if (space.components == 1) {
                // Stretches the sample range to 0..255: a 4-bit 7 becomes 7 * 255 / 15 = 119.
                const int v = sample(s, static_cast<std::size_t>(x)) * 255 / maxValue;
                // An image mask paints its 0 samples, so they are the dark ones.
                rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>(v);
            } else {
                for (int k = 0; k < 3; ++k)
                    rgb[k] = s[3 * x + k];
            }
            d[3 * x] = rgb[2];
            d[3 * x + 1] = rgb[1];
            d[3 * x + 2] = rgb[0];
        }
    }
    return dib;
}

// Follows q, Q and cm through a content stream; each Do of an image
// becomes an EmbeddedImage placed by the matrix in force.
class PlacementWalk : public QPDFObjectHandle::ParserCallbacks {
public:
    PlacementWalk(QPDFObjectHandle xobjects, int page, double pageHeight,
                  const std::function<int(const EmbeddedImage&)>& visit)
        : m_xobjects(xobjects), m_page(page), m_pageHeight(pageHeight), m_visit(visit)
    {
    }

    // Operands precede their operator in a content stream, so they are collected until one
    // arrives. After a non-zero callback result the parser still runs on, but nothing more is
    // decoded or delivered.
    void handleObject(QPDFObjectHandle object) override
    {
        if (m_result != 0)
            return;
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            m_stack.push_back(m_ctm);
        } else if (op == "Q") {
            // A Q without a matching q leaves the matrix alone; taking from the empty stack would
            // be undefined.
            if (!m_stack.empty()) {
                m_ctm = m_stack.back();
                m_stack.pop_back();
            }
        } else if (op == "cm" && m_operands.size() == 6) {
            Matrix m{};
            bool numbers = true;
            for (std::size_t i = 0; i < 6; ++i) {
                numbers = numbers && m_operands[i].isNumber();
                m[i] = numbers ? m_operands[i].getNumericValue() : 0.0;
            }
            // The new matrix goes on the left because it acts before the ones already in force.
            if (numbers)
                m_ctm = Multiply(m, m_ctm);
        } else if (op == "Do" && m_operands.size() == 1 && m_operands[0].isName()) {
            Draw(m_operands[0].getName());
        }
        // Cleared after operators that are not handled too; otherwise their operands would spoil
        // the counts tested for cm and Do.
        m_operands.clear();
    }

    void handleEOF() override {}

    int Result() const { return m_result; }

private:
    void Draw(const std::string& name)
    {
        if (!m_xobjects.isDictionary() || !m_xobjects.hasKey(name))
            return;
        QPDFObjectHandle xobject = m_xobjects.getKey(name);
        // The argument false lets image masks count as images. Form XObjects stop here, so their
        // content is not walked.
        if (!xobject.isImage(false))
            return;
        EmbeddedImage image;
        image.page = m_page;
        image.dib = DecodeToDIB(xobject);
        if (image.dib.empty())
            return;
        QPDFObjectHandle dict = xobject.getDict();
        // DecodeToDIB has already required both sizes to be positive integers, so the divisions
        // below cannot be by zero.
        const double w = static_cast<double>(dict.getKey("/Width").getIntValue());
        const double h = static_cast<double>(dict.getKey("/Height").getIntValue());
        const Matrix& m = m_ctm;
        // PDF draws an image into the unit square. These are its four corners after the matrix,
        // and their extremes give an upright box even for a turned image.
        const double xs[4] = {m[4], m[0] + m[4], m[2] + m[4], m[0] + m[2] + m[4]};
        const double ys[4] = {m[5], m[1] + m[5], m[3] + m[5], m[1] + m[3] + m[5]};
        double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
        for (int k = 1; k < 4; ++k) {
            minX = std::min(minX, xs[k]);
            maxX = std::max(maxX, xs[k]);
            minY = std::min(minY, ys[k]);
            maxY = std::max(maxY, ys[k]);
        }
        image.placement[0] = static_cast<int>(std::lround(minX));
        // PDF measures y upwards. With the matrix 200 0 0 100 50 600 on a page 792 high, the box
        // reaches up to 700 and the placement is 50, 92, 200, 100.
        image.placement[1] = static_cast<int>(std::lround(m_pageHeight - maxY));
        image.placement[2] = static_cast<int>(std::lround(maxX - minX));
        image.placement[3] = static_cast<int>(std::lround(maxY - minY));
        // The length of the matrix row is the drawn width whatever the turn: 200 points for 400
        // pixels give 0.5.
        image.scaleX = static_cast<float>(std::hypot(m[0], m[1]) / w);
        image.scaleY = static_cast<float>(std::hypot(m[2], m[3]) / h);
        image.angle = static_cast<int>(std::lround(std::atan2(m[1], m[0]) * 180.0 / M_PI));
        m_result = m_visit(image);
    }

    QPDFObjectHandle m_xobjects;
    int m_page;
    double m_pageHeight;
    // Held by reference, so the function must outlive the walk.
    const std::function<int(const EmbeddedImage&)>& m_visit;
    Matrix m_ctm{1, 0, 0, 1, 0, 0};
    std::vector<Matrix> m_stack;
    std::vector<QPDFObjectHandle> m_operands;
    int m_result = 0;
};

}  // namespace

int ForEachEmbeddedImage(const std::vector<char>& pdf, const char* password,
                         const std::function<int(const EmbeddedImage&)>& visit)
{
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        // qpdf reads from this buffer later as well, so pdf must stay unchanged while q exists.
        q.processMemoryFile("embedded images", pdf.data(), pdf.size(), password);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Resources may be inherited from a parent node of the page tree, which this lookup
            // follows.
            QPDFObjectHandle resources = pages[i].getAttribute("/Resources", false);
            QPDFObjectHandle xobjects =
                resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
            QPDFObjectHandle box = pages[i].getMediaBox();
            double height = 0;
            if (box.isRectangle()) {
                const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
                height = r.ury;
            }
            // A new walk for each page starts again from the identity matrix, so an unbalanced q
            // does not affect the next page.
            PlacementWalk walk(xobjects, static_cast<int>(i), height, visit);
            pages[i].parseContents(&walk);
            if (walk.Result() != 0)
                return walk.Result();
        }
    } catch (...) {
        // Exceptions thrown by visit end here too, and images delivered before the failure stay
        // delivered.
        return -1;
    }
    return 0;
}

}  // namespace solvane
