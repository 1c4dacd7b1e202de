#include "decode/DecodeDriverHooks.h"

namespace veltrosan {
namespace kjq {

DecodeDriverHooks& GetDecodeDriverHooks()
{
    static DecodeDriverHooks hooks;
    return hooks;
}

}  // namespace kjq
}  // namespace veltrosan
