#pragma once

#include <vector>

#include "oned/OneD_Debluring.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// True when a deblurred EAN/UPC read shows dark ground beyond its guards
// more often than light: the profile a few modules out from its outer bars
// lies nearer the read's bar level than its space level. A light-on-dark
// symbol read as dark-on-light takes its spaces for bars, one element off;
// the digits that fit then pass the check digit by luck. An end with too
// little profile beyond it does not count; other formats are never refused.
bool DeblurReadOnDarkGround(const double* profile, int length, const std::vector<Bar>& segments,
                            const zxing::Result& read);

}  // namespace kjq
}  // namespace veltrosan
