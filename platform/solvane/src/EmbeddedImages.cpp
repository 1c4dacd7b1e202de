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

Matrix Multiply(const Matrix& m, const Matrix& n)
{
    return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
            m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
            m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

void PutU32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutU16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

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

// 8-bit gray or RGB samples, or 1-bit gray, as a bottom-up 24-bit DIB.
std::vector<unsigned char> DecodeToDIB(QPDFObjectHandle image)
{
    std::vector<unsigned char> dib;
    QPDFObjectHandle dict = image.getDict();
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger())
        return dib;
    const long long width = dict.getKey("/Width").getIntValue();
    const long long height = dict.getKey("/Height").getIntValue();
    const long long bits = dict.getKey("/BitsPerComponent").isInteger()
                               ? dict.getKey("/BitsPerComponent").getIntValue() : 8;
    const int components = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()
                               ? 1 : ComponentsOf(dict.getKey("/ColorSpace"));
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 || components == 0 ||
        (bits != 8 && !(bits == 1 && components == 1)))
        return dib;
    std::shared_ptr<Buffer> data;
    try {
        data = image.getStreamData(qpdf_dl_all);
    } catch (...) {
        return dib;
    }
    const std::size_t rowBytes = bits == 8 ? static_cast<std::size_t>(width) * components
                                           : static_cast<std::size_t>((width + 7) / 8);
    if (!data || data->getSize() < rowBytes * static_cast<std::size_t>(height))
        return dib;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const std::size_t pitch = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
    dib.assign(40 + pitch * static_cast<std::size_t>(h), 0);
    PutU32(dib.data(), 40);
    PutU32(dib.data() + 4, static_cast<uint32_t>(w));
    PutU32(dib.data() + 8, static_cast<uint32_t>(h));
    PutU16(dib.data() + 12, 1);
    PutU16(dib.data() + 14, 24);
    const unsigned char* samples = data->getBuffer();
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = samples + static_cast<std::size_t>(y) * rowBytes;
        unsigned char* d = dib.data() + 40 + static_cast<std::size_t>(h - 1 - y) * pitch;
        for (int x = 0; x < w; ++x) {
            unsigned char r, g, b;
            if (bits == 1) {
                r = g = b = (s[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            } else if (components == 1) {
                r = g = b = s[x];
            } else {
                r = s[3 * x];
                g = s[3 * x + 1];
                b = s[3 * x + 2];
            }
            d[3 * x] = b;
            d[3 * x + 1] = g;
            d[3 * x + 2] = r;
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
            if (numbers)
                m_ctm = Multiply(m, m_ctm);
        } else if (op == "Do" && m_operands.size() == 1 && m_operands[0].isName()) {
            Draw(m_operands[0].getName());
        }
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
        if (!xobject.isImage(false))
            return;
        EmbeddedImage image;
        image.page = m_page;
        image.dib = DecodeToDIB(xobject);
        if (image.dib.empty())
            return;
        QPDFObjectHandle dict = xobject.getDict();
        const double w = static_cast<double>(dict.getKey("/Width").getIntValue());
        const double h = static_cast<double>(dict.getKey("/Height").getIntValue());
        const Matrix& m = m_ctm;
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
        image.placement[1] = static_cast<int>(std::lround(m_pageHeight - maxY));
        image.placement[2] = static_cast<int>(std::lround(maxX - minX));
        image.placement[3] = static_cast<int>(std::lround(maxY - minY));
        image.scaleX = static_cast<float>(std::hypot(m[0], m[1]) / w);
        image.scaleY = static_cast<float>(std::hypot(m[2], m[3]) / h);
        image.angle = static_cast<int>(std::lround(std::atan2(m[1], m[0]) * 180.0 / M_PI));
        m_result = m_visit(image);
    }

    QPDFObjectHandle m_xobjects;
    int m_page;
    double m_pageHeight;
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
        q.processMemoryFile("embedded images", pdf.data(), pdf.size(), password);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle resources = pages[i].getAttribute("/Resources", false);
            QPDFObjectHandle xobjects =
                resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
            QPDFObjectHandle box = pages[i].getMediaBox();
            double height = 0;
            if (box.isRectangle()) {
                const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
                height = r.ury;
            }
            PlacementWalk walk(xobjects, static_cast<int>(i), height, visit);
            pages[i].parseContents(&walk);
            if (walk.Result() != 0)
                return walk.Result();
        }
    } catch (...) {
        return -1;
    }
    return 0;
}

}  // namespace solvane
