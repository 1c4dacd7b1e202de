#pragma once

#include <cstdint>
#include <vector>

#include "falvex/ContourInfo.h"
#include "falvex/VTContourImgBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Tells which contours of a contour image have the shape of a PDF417 block.
// Contour classifiers are installed by the library that builds them; until
// one is installed Create answers null.
class VT_API KJQPdf417ContourClassifier : public VTObjectBase {
public:
    // The bit of ContourInfo::verifiedFlags that marks a PDF417 block.
    static constexpr std::uint32_t kPdf417BlockFlag = 0x100;

    using Factory = VTRef<KJQPdf417ContourClassifier> (*)(VTContourImgBase* contours);

    static VTRef<KJQPdf417ContourClassifier> Create(VTContourImgBase* contours);
    static void SetFactory(Factory factory);

    // Marks contour index of infos when it fits a PDF417 block of about size
    // pixels at angle; the contour's level, quadrilateral, point count and
    // side lengths are filled by the caller.
    virtual void VerifyPDF417Block(std::vector<ContourInfo>& infos, int index,
                                   std::vector<std::vector<VTPoint_<int>>>& contours, int* angle, int size) = 0;
};

}  // namespace veltrosan
