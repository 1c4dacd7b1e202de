#include "twod/pdf417/Codeword.h"

#include <new>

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
// all go with the detection result. The thread's list is plain data, so
// that every new and delete looks the thread up once; the blocks it holds are
// freed by a keeper made with the first block kept.
struct FreeBlocks {
    static constexpr int kMostBlocks = 4096;
    void** blocks;
    int count;
    bool keeperMade;
    // Set once the keeper is gone, so codewords freed later in the
    // thread's exit go straight back to the heap.
    bool gone;
};

thread_local FreeBlocks t_blocks = {nullptr, 0, false, false};

class BlocksKeeper {
public:
    BlocksKeeper() = default;
    BlocksKeeper(const BlocksKeeper&) = delete;
    BlocksKeeper& operator=(const BlocksKeeper&) = delete;
    ~BlocksKeeper()
    {
        FreeBlocks& own = t_blocks;
        own.gone = true;
        for (int i = 0; i < own.count; ++i)
            ::operator delete(own.blocks[i]);
        ::operator delete(own.blocks);
        own.blocks = nullptr;
        own.count = 0;
    }
};

void* takeBlock()
{
    FreeBlocks& own = t_blocks;
    return own.count > 0 ? own.blocks[--own.count] : nullptr;
}

bool giveBlock(void* block)
{
    FreeBlocks& own = t_blocks;
    if (own.gone)
        return false;
    if (!own.keeperMade) {
        own.blocks = static_cast<void**>(::operator new(sizeof(void*) * FreeBlocks::kMostBlocks, std::nothrow));
        if (!own.blocks)
            return false;
        own.keeperMade = true;
        thread_local BlocksKeeper keeper;
        (void)keeper;
    }
    if (own.count >= FreeBlocks::kMostBlocks)
        return false;
    own.blocks[own.count++] = block;
    return true;
}

}  // namespace

void* Codeword::operator new(std::size_t size)
{
    if (kKeepBlocks && size == sizeof(Codeword))
        if (void* block = takeBlock())
            return block;
    return ::operator new(size);
}

void Codeword::operator delete(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (kKeepBlocks && size == sizeof(Codeword) && giveBlock(block))
        return;
    ::operator delete(block);
}

}  // namespace pdf417
}  // namespace zxing
