#include "imaging/TransformMatAllocator.h"

#include <cstddef>
#include <new>

#include "ostrune/ThreadKeptBlocks.h"

namespace veltrosan {

namespace {

constexpr int kSide = 3;
constexpr std::size_t kValuesSize = kSide * kSide * sizeof(double);
// The values start at the first 16-byte boundary after the record.
constexpr std::size_t kValuesAt = (sizeof(cv::UMatData) + 15) / 16 * 16;
constexpr std::size_t kBlockSize = kValuesAt + kValuesSize;
using Blocks = ThreadKeptBlocks<kBlockSize, 32>;

class KeptTransformAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        if (data || !step || dims != 2 || sizes[0] != kSide || sizes[1] != kSide || type != CV_64FC1)
            return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
        step[1] = sizeof(double);
        step[0] = kSide * sizeof(double);
        void* block = Blocks::take(kBlockSize);
        cv::UMatData* u = new (block) cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(block) + kValuesAt;
        u->size = kValuesSize;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0 && u->refcount == 0);
        u->~UMatData();
        Blocks::give(u, kBlockSize);
    }
};

}  // namespace

cv::MatAllocator* TransformMatAllocator()
{
    // Never destroyed: matrices held by static objects are freed through it
    // after the statics before them are gone.
    alignas(KeptTransformAllocator) static unsigned char storage[sizeof(KeptTransformAllocator)];
    static cv::MatAllocator* const allocator = new (storage) KeptTransformAllocator();
    return allocator;
}

void CreateTransformMat(cv::Mat& m)
{
    m.allocator = TransformMatAllocator();
    m.create(kSide, kSide, CV_64FC1);
}

}  // namespace veltrosan
