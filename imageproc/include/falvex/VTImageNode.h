#pragma once
#include <cstdio>
#include <memory>
#include <vector>
#include "falvex/VTImage.h"
#include "falvex/VTImageIO.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

enum VT_IMAGE_FORMAT {
    VTIF_UNKNOWN = -1,
    VTIF_BMP = 0,
    VTIF_JPEG = 1,
    VTIF_PNG = 2,
    VTIF_TIFF = 3,
    VTIF_GIF = 4
};

class VT_API VTImageNodeBase : public VTObjectBase {
public:
    ~VTImageNodeBase() override = default;
    virtual int GetPageCount(bool compute);
    // Both produce a packed DIB (release with DeleteDIB) or nothing; 0.
    virtual int GetNextPageDIB(unsigned char*& dib, int& size);
    virtual int GetPageDIB(int page, unsigned char*& dib, int& size);
};

// Decoder node of one format over one byte stream.
class VT_API VTImageNode : public VTImageNodeBase {
public:
    ~VTImageNode() override = default;
    int GetPageCount(bool compute) override;
    int GetNextPageDIB(unsigned char*& dib, int& size) override;
    int GetPageDIB(int page, unsigned char*& dib, int& size) override;
    // A new picture the caller releases (VTImage_Free), or null.
    virtual VTImage* Load();
    // 1 when the picture was encoded into the stream, else 0.
    virtual int Save(const VTImage* image);
    virtual VTImage* GetNextPage();
    virtual bool IsMultiPage() const;

    // size 0: handle is an open FILE* the node takes over; size > 0: a
    // memory buffer of size bytes that must outlive the node. 1 or 0.
    int SetHandle(void* handle, unsigned int size);
    int GetFormat() const { return m_format; }
    VTImageIO* GetStream() const { return m_stream.get(); }
    // Closes a file stream now, so its close result can be checked; true
    // when there was none or the close succeeded.
    bool CloseStream();

protected:
    int m_format = VTIF_UNKNOWN;
    std::unique_ptr<VTImageIO> m_stream;
};

// Format from the first bytes of a buffer; fewer than 8 bytes (or null) -1.
VT_EXTERN_C VT_API int VTImage_GetFormatFromStream(const unsigned char* bytes, int length);
// Format from the first 12 bytes of an open file; the position is kept.
VT_EXTERN_C VT_API int VTImage_GetFormatFromHandle(FILE* file);
VT_API const char* VTImage_GetFormatExtensionFromDIF(int format);
VT_API void VT_GetSupportFormat(std::vector<int>& formats);
// Format from the exact extension of a file name (case-insensitive).
VT_API int VTImage_GetFormatFromFilename(const char* name);
VT_API VTRef<VTImageNode> VT_GetNodeFromFormatID(int format);
// 0, -10005 (cannot open) or -10006 (unknown format).
VT_API int VTImage_GetImgNode(const char* path, VTRef<VTImageNode>& node);
VT_API VTImage* VTImage_ReadFromHandle(int format, FILE* file);

}  // namespace veltrosan
