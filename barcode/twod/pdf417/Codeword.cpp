#include "twod/pdf417/Codeword.h"

#include <new>
#include <vector>

namespace zxing {
namespace pdf417 {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kKeepBlocks = false;  // the sanitizers watch every block themselves
#else
constexpr bool kKeepBlocks = true;
#endif

// The blocks of freed codewords, kept by each thread for its next ones: the
// sampler makes one codeword per image row and symbol column and lets them
// all go with the detection result.
class FreeBlocks {
public:
    FreeBlocks() { m_blocks.reserve(kMostBlocks); }
    ~FreeBlocks();
    FreeBlocks(const FreeBlocks&) = delete;
    FreeBlocks& operator=(const FreeBlocks&) = delete;

    void* take()
    {
        if (m_blocks.empty())
            return nullptr;
        void* block = m_blocks.back();
        m_blocks.pop_back();
        return block;
    }
    bool give(void* block)
    {
        if (m_blocks.size() >= kMostBlocks)
            return false;
        m_blocks.push_back(block);
        return true;
    }

private:
    static constexpr std::size_t kMostBlocks = 4096;
    std::vector<void*> m_blocks;
};

// Set once the thread's blocks are gone, so codewords freed later in the
// thread's exit go straight back to the heap.
thread_local bool t_blocksGone = false;

FreeBlocks::~FreeBlocks()
{
    t_blocksGone = true;
    for (void* block : m_blocks)
        ::operator delete(block);
}

FreeBlocks* threadBlocks()
{
    if (!kKeepBlocks || t_blocksGone)
        return nullptr;
    thread_local FreeBlocks blocks;
    return &blocks;
}

}  // namespace

void* Codeword::operator new(std::size_t size)
{
    if (size == sizeof(Codeword))
        if (FreeBlocks* blocks = threadBlocks())
            if (void* block = blocks->take())
                return block;
    return ::operator new(size);
}

void Codeword::operator delete(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == sizeof(Codeword))
        if (FreeBlocks* blocks = threadBlocks())
            if (blocks->give(block))
                return;
    ::operator delete(block);
}

}  // namespace pdf417
}  // namespace zxing
