/*
 * Recognises image formats by leading bytes or file extension and creates the node that handles
 * each one. VTImageNode supplies the defaults its format nodes can override, and holds the stream
 * they work on. A new node has no stream until SetHandle attaches a file or memory block, so that
 * call comes before loading or saving. VTImage_GetImgNode does all of this for a path: open,
 * detect, create, attach.
 */
#include "falvex/VTImageNode.h"

#include <cctype>
#include <cstring>
#include <string>
#include "imaging/io/VTFormatNodes.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {

int VTImageNodeBase::GetPageCount(bool) { return 1; }
int VTImageNodeBase::GetNextPageDIB(unsigned char*&, int&) { return 0; }
int VTImageNodeBase::GetPageDIB(int, unsigned char*&, int&) { return 0; }

int VTImageNode::GetPageCount(bool) { return 1; }
VTImage* VTImageNode::Load() { return nullptr; }
int VTImageNode::Save(const VTImage*) { return 0; }
bool VTImageNode::IsMultiPage() const { return false; }
// Loads the picture for single-page formats; a multi-page node gets null from this default and has
// to override it to deliver pages.
VTImage* VTImageNode::GetNextPage() { return IsMultiPage() ? nullptr : Load(); }

// Returns 0 with or without a page, so the caller has to test dib. The page is freed here, and the
// DIB is the caller's.
int VTImageNode::GetNextPageDIB(unsigned char*& dib, int& size)
{
    dib = nullptr;
    size = 0;
    if (VTImage* page = GetNextPage()) {
        dib = VTImage_GetDIB(page, &size);
        VTImage_Free(page);
    }
    return 0;
}

int VTImageNode::GetPageDIB(int page, unsigned char*& dib, int& size)
{
    dib = nullptr;
    size = 0;
    if (page >= 0 && page < GetPageCount(true))
        return GetNextPageDIB(dib, size);
    return 0;
}

// size picks the kind of stream: 0 means handle is a FILE*, which the stream then owns, and
// anything else means that many borrowed bytes. A node keeps its first stream; a later call
// returns 0 and changes nothing.
int VTImageNode::SetHandle(void* handle, unsigned int size)
{
    if (!handle || m_stream)
        return 0;
    if (size == 0)
        m_stream.reset(new VTImage_FileIO(static_cast<FILE*>(handle)));
    else
        m_stream.reset(new VTImage_MemIO(static_cast<const unsigned char*>(handle), size));
    return 1;
}

bool VTImageNode::CloseStream()
{
    // Only a file can fail on closing; a memory stream, or none at all, counts as success.
    if (m_stream && m_stream->GetKind() == VTImageIO::kFile)
        return static_cast<VTImage_FileIO*>(m_stream.get())->Close();
    return true;
}

int VTImage_GetFormatFromStream(const unsigned char* b, int length)
{
    // The PNG comparison below reads 8 bytes, the longest signature checked here.
    if (!b || length < 8)
        return VTIF_UNKNOWN;
    if ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'))
        return VTIF_TIFF;
    if (b[0] == 'B' && b[1] == 'M')
        return VTIF_BMP;
    if (b[0] == 0xFF && b[1] == 0xD8)
        return VTIF_JPEG;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(b, png, 8) == 0)
        return VTIF_PNG;
    if (std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '9') && b[5] == 'a')
        return VTIF_GIF;
    return VTIF_UNKNOWN;
}

int VTImage_GetFormatFromHandle(FILE* file)
{
    if (!file)
        return VTIF_UNKNOWN;
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // Twelve bytes are read below, so a shorter file is unknown. Each way out restores the
    // position, leaving the handle as the caller had it.
    if (length <= 11) {
        std::fseek(file, here, SEEK_SET);
        return VTIF_UNKNOWN;
    }
    unsigned char head[12];
    size_t got = std::fread(head, 1, sizeof(head), file);
    std::fseek(file, here, SEEK_SET);
    return got == sizeof(head) ? VTImage_GetFormatFromStream(head, sizeof(head)) : VTIF_UNKNOWN;
}

namespace {
// joined runs the extensions together without separators, so name matching uses list, where each
// one stands alone.
struct FormatExtensions {
    int format;
    const char* joined;
    std::vector<const char*> list;
};
const std::vector<FormatExtensions>& Extensions()
{
    static const std::vector<FormatExtensions> table = {
        {VTIF_BMP, "bmp", {"bmp"}},
        {VTIF_JPEG, "jpgjpegjifjpe", {"jpg", "jpeg", "jif", "jpe"}},
        {VTIF_PNG, "png", {"png"}},
        {VTIF_TIFF, "tiftiff", {"tif", "tiff"}},
        {VTIF_GIF, "gif", {"gif"}},
    };
    return table;
}
}  // namespace

const char* VTImage_GetFormatExtensionFromDIF(int format)
{
    for (const auto& e : Extensions())
        if (e.format == format)
            return e.joined;
    // A non-null result points to a string literal and must not be freed.
    return nullptr;
}

void VT_GetSupportFormat(std::vector<int>& formats)
{
    // Appends to formats without clearing what it already holds.
    for (const auto& e : Extensions())
        formats.push_back(e.format);
}

int VTImage_GetFormatFromFilename(const char* name)
{
    if (!name)
        return VTIF_UNKNOWN;
    std::string ext(name);
    // "scan.JPEG" becomes "jpeg" and matches; a name without a dot is compared whole, so "png"
    // alone counts as PNG.
    size_t dot = ext.rfind('.');
    if (dot != std::string::npos)
        ext = ext.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Whole extensions only: a fragment such as "p" names no format.
    for (const auto& e : Extensions())
        for (const char* candidate : e.list)
            if (ext == candidate)
                return e.format;
    return VTIF_UNKNOWN;
}

VTRef<VTImageNode> VT_GetNodeFromFormatID(int format)
{
    switch (format) {
    case VTIF_BMP: return VTRef<VTImageNode>(new VT_BMPNode());
    case VTIF_JPEG: return VTRef<VTImageNode>(new VT_JPEGNode());
    case VTIF_PNG: return VTRef<VTImageNode>(new VT_PNGNode());
    case VTIF_TIFF: return VTRef<VTImageNode>(new VT_TiffNode());
    case VTIF_GIF: return VTRef<VTImageNode>(new VT_GIFNode());
    // An unknown format gives an empty reference, which callers test before use.
    default: return VTRef<VTImageNode>();
    }
}

int VTImage_GetImgNode(const char* path, VTRef<VTImageNode>& node)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return EC_FILE_NOT_FOUND;
    VTRef<VTImageNode> made = VT_GetNodeFromFormatID(VTImage_GetFormatFromHandle(file));
    if (!made) {
        // No node has taken the file yet, so it is closed here; after SetHandle the node's stream
        // closes it. node is assigned only on success.
        std::fclose(file);
        return EC_FILE_TYPE_NOT_SUPPORTED;
    }
    made->SetHandle(file, 0);
    node = made;
    return 0;
}

// Once a node exists its stream owns file; if the format has no node, file stays open and remains
// the caller's.
VTImage* VTImage_ReadFromHandle(int format, FILE* file)
{
    if (!file)
        return nullptr;
    VTRef<VTImageNode> node = VT_GetNodeFromFormatID(format);
    if (!node)
        return nullptr;
    node->SetHandle(file, 0);
    return node->Load();
}

}  // namespace veltrosan
