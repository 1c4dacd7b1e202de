#pragma once

#include "ostrune/VTPoint.h"

// A located barcode zone as the PDF417 detector reads it: its four vertices.
// Stands in until the reader core's zone record exists.
struct KJQ_CodeArea {
    veltrosan::VTPoint_<int> vertices[4];
};
