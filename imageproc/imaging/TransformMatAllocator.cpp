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
        return take();
    }

    // The record and values of one transform in a kept block.
    cv::UMatData* take() const
    {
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

const KeptTransformAllocator* keptAllocator()
{
    // Never destroyed: matrices held by static objects are freed through it
    // after the statics before them are gone.
    alignas(KeptTransformAllocator) static unsigned char storage[sizeof(KeptTransformAllocator)];
    static const KeptTransformAllocator* const allocator = new (storage) KeptTransformAllocator();
    return allocator;
}

}  // namespace

cv::MatAllocator* TransformMatAllocator()
{
    return const_cast<KeptTransformAllocator*>(keptAllocator());
}

void CreateTransformMat(cv::Mat& m)
{
    const KeptTransformAllocator* allocator = keptAllocator();
    m.allocator = const_cast<KeptTransformAllocator*>(allocator);
    // A header that holds nothing (every new transform) is filled as
    // cv::Mat::create fills it, without its general size and step setup;
    // any other goes through create, which also keeps a 3x3 it holds.
    if (m.data || m.u || m.dims > 2 || m.size.p != &m.rows || m.step.p != m.step.buf) {
        m.create(kSide, kSide, CV_64FC1);
        return;
    }
    cv::UMatData* u = allocator->take();
    CV_XADD(&u->refcount, 1);
    m.flags = cv::Mat::MAGIC_VAL | cv::Mat::CONTINUOUS_FLAG | CV_64FC1;
    m.dims = 2;
    m.rows = kSide;
    m.cols = kSide;
    m.step.buf[0] = kSide * sizeof(double);
    m.step.buf[1] = sizeof(double);
    m.u = u;
    m.data = u->data;
    m.datastart = u->data;
    m.dataend = m.datalimit = u->data + kValuesSize;
}

}  // namespace veltrosan
