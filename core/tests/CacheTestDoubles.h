#pragma once

// Small doubles for the cache and dependency-graph tests: a 2x2 grey image whose
// hash comes from its bytes, and the plainest concrete source-image cache entry.

#include <utility>
#include <vector>

#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {
namespace cachetest {

class PixelImage : public VTImageData {
public:
    explicit PixelImage(unsigned char fill)
        : VTImageData(4, std::vector<unsigned char>(4, fill).data(), 2, 2, 2, IPF_GRAYSCALE)
    {
    }
    void CalcHashID() override
    {
        if (!HasHashId())
            SetHashIdText(VTHashAlgorithm::Generate_BKDRHash(GetBytes(), 4));
    }
};

class Entry : public SourceImageCacheBase {
public:
    explicit Entry(VTRef<VTSourceImageObject> source) : SourceImageCacheBase(std::move(source)) {}
    bool IsSourceImageCache() const override { return true; }
};

}  // namespace cachetest
}  // namespace veltrosan
