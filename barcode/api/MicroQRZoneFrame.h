#pragma once

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// A zone at most this many finder-pattern sizes across holds a Micro QR.
constexpr float kMicroQRSpan = 2.65f;

// Whether the zone is at most kMicroQRSpan sizes of the pattern across in
// its own frame, where it is a unit square: perspective leaves that measure
// alone, while side lengths in the image take the far side for the pattern's.
bool SmallForPatternInZoneFrame(const KJQ_CodeArea& zone, const QRLocationPattern& pattern);

}  // namespace kjq
}  // namespace veltrosan
