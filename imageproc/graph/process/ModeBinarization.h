#pragma once

#include <chrono>
#include <string>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTTimeoutChecker.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One binarisation of a grayscale stage output under a mode, with the hash id
// it derives from the input's. An empty binary means there is nothing to keep.
struct ModeBinarization {
    VTRef<VTMatrix> binary;
    std::string hashId;
    int blockSize = 0;
};

// The binarisation works under the image's remaining time; when that ran
// out on the way, the checker reports the time-out and nothing is kept.
inline ModeBinarization BinarizeByMode(VTLX_BinarizationModeStruct& mode, VTRef<VTMatrix>& gray,
                                       const std::string& grayHashId, int maxThreads, VTTimeoutChecker& checker)
{
    ModeBinarization out;
    const std::string hash = UpdateImageHashByBinarizationMode(grayHashId, mode);
    if (hash.empty())
        return out;
    VTRef<VTMatrix> binary;
    int blockSize = 0;
    const long budget = checker.GetRemainTime();
    const auto start = std::chrono::steady_clock::now();
    const bool done = VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, maxThreads, static_cast<int>(budget),
                                                         &blockSize, nullptr);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (checker.IsNeedExiting() || (budget > 0 && spent >= budget)) {
        checker.SetErrorCode(EC_TIMEOUT);
        return out;
    }
    if (!done || !binary)
        return out;
    out.binary = binary;
    out.hashId = hash;
    out.blockSize = blockSize;
    return out;
}

}  // namespace veltrosan
