/*
 * Decodes image files and in-memory images, passing pictures to the caller through callbacks or
 * returning one as a DIB block. Both callback entry points turn their input into a format node,
 * bundle the caller's arguments in Callbacks and let DecodeNode choose between the TIFF page loop
 * and the single-page path. Either path reports the page count, then delivers pages, then signals
 * the end. DIBReadFromFile uses no callbacks and converts a single page.
 */
#include <cstdio>
#include <exception>
#include <memory>
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageNode.h"
#include "imaging/io/de_Tiff.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {

namespace {

// The callbacks and pageCount may be null, but both decode paths refuse a null context.
struct Callbacks {
    void* context;
    VTDecodePageCountCallback onPageCount;
    VTDecodePageCallback onPage;
    VTDecodeEndCallback onEnd;
    int* pageCount;
    VTDecodePageFilterCallback pageFilter;
    int flag;
};

// Hands one picture to the page callback as a packed DIB: where it lies when
// it needs no conversion, else as a converted copy.
void DeliverPage(const Callbacks& cb, VTImage* picture, unsigned int index, int& error)
{
    int size = 0;
    const unsigned char* packed = VTImage_GetPackedDIB(picture, &size);
    // Only this converted copy goes to DeleteDIB below; a packed DIB lies inside the picture and
    // goes with it.
    unsigned char* converted = packed ? nullptr : VTImage_GetDIB(picture, &size);
    const unsigned char* dib = packed ? packed : converted;
    if (cb.onPage && dib)
        cb.onPage(cb.context, dib, static_cast<unsigned int>(size), index, &error, cb.flag, VTImage_GetOrientation(picture));
    DeleteDIB(converted);
}

int DecodeSinglePage(VTImageNode& node, const Callbacks& cb)
{
    if (!cb.context)
        return EC_NULL_POINTER;
    if (cb.onPageCount)
        cb.onPageCount(cb.context, 1);
    if (cb.pageCount)
        *cb.pageCount = 1;
    VTImage* picture = node.Load();
    // By now onPageCount has already reported 1; on this failure neither onPage nor onEnd follows.
    if (!picture)
        return EC_IMAGE_READ_FAILED;
    int error = 0;
    DeliverPage(cb, picture, 0, error);
    VTImage_Free(picture);
    if (cb.onEnd)
        cb.onEnd(cb.context);
    return error;
}

int DecodeTiffPages(VT_TiffNode& node, const Callbacks& cb)
{
    if (!cb.context)
        return EC_NULL_POINTER;
    const int n = node.GetPageCount(true);
    if (cb.onPageCount)
        cb.onPageCount(cb.context, n);
    if (cb.pageCount)
        *cb.pageCount = n;
    if (!node.VTOpenTiff())
        return EC_TIFF_READ_FAILED;
    int result = 0;
    int error = 0;
    for (int i = 0; i < n; ++i) {
        // A page the filter refuses (returns 0 for) is not read, but the directory still advances
        // below, so i stays in step with the file.
        if (!cb.pageFilter || cb.pageFilter(cb.context, static_cast<unsigned int>(i)) != 0) {
            VTImage* picture = node.VTReadFromTiff();
            if (!picture) {
                // A lone unreadable page ends the call without onEnd. In a longer file the loop
                // goes on: if page 1 of 3 fails, pages 0 and 2 are still tried, and the failure is
                // returned unless a later callback error replaces it.
                if (n == 1) {
                    node.VTTIFFCleanup();
                    return EC_TIFF_READ_FAILED;
                }
                result = EC_TIFF_READ_FAILED;
            } else {
                DeliverPage(cb, picture, static_cast<unsigned int>(i), error);
                VTImage_Free(picture);
                if (error != 0)
                    result = error;
            }
        }
        if (!node.VTTIFFReadDirectory())
            break;
    }
    if (cb.onEnd)
        cb.onEnd(cb.context);
    node.VTTIFFCleanup();
    return result;
}

int DecodeNode(VTImageNode& node, const Callbacks& cb)
{
    // Any std::exception, even one thrown by a caller's callback, ends here as EC_NO_MEMORY.
    try {
        if (node.GetFormat() == VTIF_TIFF)
            return DecodeTiffPages(static_cast<VT_TiffNode&>(node), cb);
        return DecodeSinglePage(node, cb);
    } catch (const std::exception&) {
        return EC_NO_MEMORY;
    }
}

}  // namespace

int VTImage_DecodeFunc(const char* path, void* context, VTDecodePageCountCallback onPageCount,
                       VTDecodePageCallback onPage, VTDecodeEndCallback onEnd, int* pageCount,
                       VTDecodePageFilterCallback pageFilter, int flag)
{
    VTRef<VTImageNode> node;
    int error = VTImage_GetImgNode(path, node);
    if (error != 0)
        return error;
    return DecodeNode(*node, Callbacks{context, onPageCount, onPage, onEnd, pageCount, pageFilter, flag});
}

int VTImage_DecodeFuncStream(const unsigned char* data, unsigned int length, void* context,
                             VTDecodePageCountCallback onPageCount, VTDecodePageCallback onPage,
                             VTDecodeEndCallback onEnd, int* pageCount, VTDecodePageFilterCallback pageFilter,
                             int flag)
{
    // A zero length must stop here, because SetHandle takes size 0 to mean that the handle is a
    // FILE*.
    if (!data || length == 0)
        return EC_NULL_POINTER;
    // Clamped because the parameter is an int: 3000000000 would turn negative and be rejected as
    // too short.
    const int format = VTImage_GetFormatFromStream(data, length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length));
    VTRef<VTImageNode> node = VT_GetNodeFromFormatID(format);
    if (!node)
        return EC_FILE_TYPE_NOT_SUPPORTED;
    // The bytes are not copied, so the caller's buffer must stay valid until decoding returns.
    node->SetHandle(const_cast<unsigned char*>(data), length);
    return DecodeNode(*node, Callbacks{context, onPageCount, onPage, onEnd, pageCount, pageFilter, flag});
}

// A non-null result belongs to the caller; on failure it is null, size is 0 and error says why.
unsigned char* DIBReadFromFile(const char* path, int& size, int& error)
{
    size = 0;
    VTRef<VTImageNode> node;
    error = VTImage_GetImgNode(path, node);
    if (error != 0)
        return nullptr;
    std::unique_ptr<VTImage, void (*)(VTImage*)> picture(nullptr, VTImage_Free);
    unsigned char* dib = nullptr;
    try {
        picture.reset(node->GetNextPage());
        node.reset();
        dib = picture ? VTImage_GetDIB(picture.get(), &size) : nullptr;
    } catch (const std::exception&) {
        size = 0;
        error = EC_NO_MEMORY;
        return nullptr;
    }
    if (!dib) {
        size = 0;
        error = EC_IMAGE_READ_FAILED;
    }
    return dib;
}

int LoadDllTest() { return 77; }

}  // namespace veltrosan
