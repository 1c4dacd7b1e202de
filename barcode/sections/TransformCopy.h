#pragma once

#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

// A copy of a transform to add steps to, or the identity when there is
// none. Inline: the deblur-mode loop and the localization-binary crop both
// start from one.
inline VTRef<VTMatrix> copyOf(const VTRef<VTMatrix>& m)
{
    return m ? m->CloneRef() : VTTransform::GetIdentityMatrix();
}

}  // namespace kjq
}  // namespace veltrosan
