#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/ContourInfo.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

class VTContourImgBase;

// Contour type bits (ContourInfo::typeFlags).
enum ContourTypeFlag : uint32_t {
    CTF_AZTEC_RING = 0x1,
    CTF_TABLE = 0x2,
    CTF_ONED_BAR = 0x4,
    CTF_QR_RING = 0x8,
    CTF_DATAMATRIX = 0x10,
    CTF_CHARACTER = 0x20,
    CTF_SMALLER_THAN_CHAR = 0x40,
    CTF_LARGER_THAN_CHAR = 0x80,
    CTF_STICKY_TEXT = 0x100,
    CTF_MAXICODE_RING = 0x200,
    CTF_PDF417_BLOCK = 0x400,
    CTF_DATABAR_BLOCK = 0x800,
    CTF_SHORT_BAR = 0x1000,
};

// Once-bits of the verifications (ContourInfo::verifiedFlags).
enum ContourVerifiedFlag : uint32_t {
    CVF_AZTEC = 0x1,
    CVF_TABLE = 0x2,
    CVF_ONED = 0x4,
    CVF_QR = 0x8,
    CVF_AREA = 0x40,
};

// Base of the symbology classifiers: the contour image whose records they
// judge and the descendant statistics several of them share.
class VT_API VTContourTypeClassifierBase : public VTObjectBase {
public:
    explicit VTContourTypeClassifierBase(VTContourImgBase* img) : contourImg(img) {}
    ~VTContourTypeClassifierBase() override = default;

    // Grandchild count, point sum and largest grandchild of record i, once.
    // Children not yet traversed are traversed with at most the remaining
    // budget; a list cut short by the budget is counted but not kept, so
    // later unlimited users still see every child.
    void TraverseGrandchildernContour(std::vector<ContourInfo>& records, int i,
                                      const std::vector<std::vector<VTPoint_<int>>>& contours,
                                      std::vector<cv::Vec4i>& hierarchy, int budget);
    // Sum of the children's quadrilateral areas, once.
    void GetChildrenArea(std::vector<ContourInfo>& records, int i, char* context);
    VTContourImgBase* GetContourImg() const { return contourImg; }

protected:
    VTContourImgBase* contourImg;
};

}  // namespace veltrosan
