#pragma once

#include <string>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One binarisation of a grayscale stage output under a mode, with the hash id
// it derives from the input's. An empty binary means there is nothing to keep.
struct ModeBinarization {
    VTRef<VTMatrix> binary;
    std::string hashId;
    int blockSize = 0;
};

inline ModeBinarization BinarizeByMode(VTLX_BinarizationModeStruct& mode, VTRef<VTMatrix>& gray,
                                       const std::string& grayHashId, int maxThreads)
{
    ModeBinarization out;
    const std::string hash = UpdateImageHashByBinarizationMode(grayHashId, mode);
    if (hash.empty())
        return out;
    VTRef<VTMatrix> binary;
    int blockSize = 0;
    if (!VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, maxThreads, 0, &blockSize, nullptr) || !binary)
        return out;
    out.binary = binary;
    out.hashId = hash;
    out.blockSize = blockSize;
    return out;
}

}  // namespace veltrosan
