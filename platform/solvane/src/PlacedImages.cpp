#include "PlacedImages.h"

#include <set>
#include <string>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace solvane {

namespace {

constexpr int kMaxFormDepth = 12;

struct Placement {
    std::set<QPDFObjGen> filteredForms;
    int images = 0;
};

void FilterForm(QPDFObjectHandle form, QPDFObjectHandle inherited, Placement& placement, int depth);

// Passes on the graphics-state nesting, the transformations, the inline
// images and the Do operators that paint images or forms; drops every other
// operator together with its operands.
class PlacementFilter : public QPDFObjectHandle::TokenFilter {
public:
    PlacementFilter(QPDFObjectHandle resources, Placement& placement, int depth)
        : m_xobjects(resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull()),
          m_resources(resources), m_placement(placement), m_depth(depth)
    {
    }

    void handleToken(QPDFTokenizer::Token const& token) override
    {
        if (m_inlineImage) {
            writeToken(token);
            if (token.isWord("EI")) {
                m_inlineImage = false;
                ++m_placement.images;
                write("\n");
            }
            return;
        }
        if (token.getType() != QPDFTokenizer::tt_word) {
            if (token.getType() == QPDFTokenizer::tt_name)
                m_lastName = token.getValue();
            if (token.getType() != QPDFTokenizer::tt_space && token.getType() != QPDFTokenizer::tt_comment)
                m_operands.push_back(token);
            return;
        }
        const std::string& op = token.getValue();
        bool keep = op == "q" || op == "Q" || op == "cm";
        if (op == "BI") {
            keep = true;
            m_inlineImage = true;
        } else if (op == "Do") {
            keep = KeepXObject(m_lastName);
        }
        if (keep) {
            for (const QPDFTokenizer::Token& operand : m_operands) {
                writeToken(operand);
                write(" ");
            }
            writeToken(token);
            write(m_inlineImage ? " " : "\n");
        }
        m_operands.clear();
        m_lastName.clear();
    }

private:
    bool KeepXObject(const std::string& name)
    {
        if (name.empty() || !m_xobjects.isDictionary() || !m_xobjects.hasKey(name))
            return false;
        QPDFObjectHandle xobject = m_xobjects.getKey(name);
        if (xobject.isImage(false)) {
            ++m_placement.images;
            return true;
        }
        if (xobject.isFormXObject() && m_depth < kMaxFormDepth) {
            FilterForm(xobject, m_resources, m_placement, m_depth + 1);
            return true;
        }
        return false;
    }

    QPDFObjectHandle m_xobjects;
    QPDFObjectHandle m_resources;
    Placement& m_placement;
    int m_depth;
    std::vector<QPDFTokenizer::Token> m_operands;
    std::string m_lastName;
    bool m_inlineImage = false;
};

// A form is filtered once, in place; its own resources win over the caller's.
void FilterForm(QPDFObjectHandle form, QPDFObjectHandle inherited, Placement& placement, int depth)
{
    if (!placement.filteredForms.insert(form.getObjGen()).second)
        return;
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    PlacementFilter filter(resources.isDictionary() ? resources : inherited, placement, depth);
    Pl_Buffer out("placed images of a form");
    form.filterAsContents(&filter, &out);
    form.replaceStreamData(out.getBufferSharedPointer(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

}  // namespace

std::vector<char> KeepPlacedImages(const std::vector<char>& pdf, int page, const char* password, int& images)
{
    images = 0;
    std::vector<char> result;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("placed images", pdf.data(), pdf.size(), password);
        QPDFPageDocumentHelper document(q);
        std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        if (page < 0 || page >= static_cast<int>(pages.size()))
            return result;
        for (size_t i = 0; i < pages.size(); ++i)
            if (static_cast<int>(i) != page)
                document.removePage(pages[i]);
        QPDFPageObjectHelper kept = pages[page];
        QPDFObjectHandle pageObject = kept.getObjectHandle();
        pageObject.removeKey("/Annots");
        Placement placement;
        PlacementFilter filter(kept.getAttribute("/Resources", false), placement, 0);
        Pl_Buffer out("placed images of a page");
        kept.filterContents(&filter, &out);
        pageObject.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, out.getBufferSharedPointer()));
        images = placement.images;
        QPDFWriter writer(q);
        writer.setPreserveEncryption(false);
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        const char* bytes = reinterpret_cast<const char*>(buffer->getBuffer());
        result.assign(bytes, bytes + buffer->getSize());
    } catch (...) {
        result.clear();
        images = 0;
    }
    return result;
}

}  // namespace solvane
