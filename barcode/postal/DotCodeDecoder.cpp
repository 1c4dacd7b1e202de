/*
 * Answers each grid with a null result, meaning nothing was decoded.
 */
#include "postal/DotCodeDecoder.h"

namespace veltrosan {
namespace kjq {

VTRef<zxing::DecoderResult> DotCodeDecoder::decode(const VTRef<zxing::BitMatrix>&)
{
    return VTRef<zxing::DecoderResult>();
}

}  // namespace kjq
}  // namespace veltrosan
