#pragma once

#include "api/KJQModuleEntryTypes.h"
#include "falvex/VTContourImg.h"

namespace veltrosan {
namespace kjq {

// The decoder entry table and the decode chain name the contour image by a
// handle type of their own; the handle is the image itself.
inline ::VTContourImg* EntryContours(VTContourImg* contours)
{
    return reinterpret_cast<::VTContourImg*>(contours);
}

inline VTContourImg* ContoursOfEntry(::VTContourImg* handle)
{
    return reinterpret_cast<VTContourImg*>(handle);
}

}  // namespace kjq
}  // namespace veltrosan
