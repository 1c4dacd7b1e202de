#pragma once
#include "falvex/VTImageNode.h"

struct tiff;

namespace veltrosan {

// Multi-page TIFF reader; pages are read with GetNextPage or GetPageDIB.
class VT_TiffNode : public VTImageNode {
public:
    VT_TiffNode() { m_format = VTIF_TIFF; }
    ~VT_TiffNode() override;
    int GetPageCount(bool compute) override;
    int GetPageDIB(int page, unsigned char*& dib, int& size) override;
    int Save(const VTImage*) override { return 0; }
    VTImage* GetNextPage() override;
    bool IsMultiPage() const override { return true; }

    bool VTOpenTiff();
    // Decodes the directory the handle stands on.
    VTImage* VTReadFromTiff();
    bool VTTIFFReadDirectory();
    void VTTIFFCleanup();

private:
    tiff* OpenOnStream();
    tiff* m_tiff = nullptr;
    int m_currentIndex = -1;
    int m_pageCount = -1;
};

}  // namespace veltrosan
