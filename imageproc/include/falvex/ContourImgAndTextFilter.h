#pragma once

#include "falvex/VTContourImg.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// What the text-filtering stage hands to the contour and line stages: the
// contour image they work on. The text filter that erases text from it
// joins this pair together with the text-zone extraction.
class VT_API ContourImgAndTextFilter : public VTObjectBase {
public:
    ContourImgAndTextFilter() = default;
    ~ContourImgAndTextFilter() override = default;
    ContourImgAndTextFilter(const ContourImgAndTextFilter&) = delete;
    ContourImgAndTextFilter& operator=(const ContourImgAndTextFilter&) = delete;

    VTRef<VTContourImg> contourImg;
};

}  // namespace veltrosan
