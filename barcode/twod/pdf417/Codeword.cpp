#include "twod/pdf417/Codeword.h"

#include "ostrune/ThreadKeptBlocks.h"

namespace zxing {
namespace pdf417 {

namespace {

// The sampler makes one codeword per image row and symbol column and lets
// them all go with the detection result.
using KeptCodewords = veltrosan::ThreadKeptBlocks<sizeof(Codeword), 4096>;

}  // namespace

void* Codeword::operator new(std::size_t size)
{
    return KeptCodewords::take(size);
}

void Codeword::operator delete(void* block, std::size_t size) noexcept
{
    KeptCodewords::give(block, size);
}

}  // namespace pdf417
}  // namespace zxing
