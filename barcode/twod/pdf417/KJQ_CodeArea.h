#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// A located barcode zone as the PDF417 detector reads it: its four vertices.
// Stands in until the reader core's zone record exists.
struct KJQ_CodeArea {
    VTPoint_<int> vertices[4];
};

}  // namespace kjq
}  // namespace veltrosan
