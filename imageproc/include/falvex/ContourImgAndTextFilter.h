#pragma once

#include "falvex/KJQTextFilter.h"
#include "falvex/VTContourImg.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// What the text-filtering stage hands to the contour and line stages: the
// contour image they work on and the text filter that erased text from it
// (empty when none ran).
class VT_API ContourImgAndTextFilter : public VTObjectBase {
public:
    ContourImgAndTextFilter() = default;
    ~ContourImgAndTextFilter() override = default;
    ContourImgAndTextFilter(const ContourImgAndTextFilter&) = delete;
    ContourImgAndTextFilter& operator=(const ContourImgAndTextFilter&) = delete;

    VTRef<VTContourImg> contourImg;
    VTRef<kjq::KJQTextFilter> textFilter;
};

}  // namespace veltrosan
