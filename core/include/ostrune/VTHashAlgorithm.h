#pragma once

#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VT_API VTHashAlgorithm {
public:
    // "BKDR_" + the 31-bit BKDR hash (h = h * 31 + byte, bytes read as signed
    // 8-bit values) of every (length / 32768 + 1)-th byte. Ids of images,
    // quadrilaterals and regions appear in results and logs: keep it stable.
    static std::string Generate_BKDRHash(const void* data, unsigned length);
};

}  // namespace veltrosan
