/*
 * Passes the limit set-up on to the base class. The distance test also needs the long-side mode
 * and m_extendLimited, so with the flag false it answers false at any distance.
 */
#include "localization/PixBoundDetector_PDF417.h"

namespace veltrosan {
namespace kjq {

void PixBoundDetector_PDF417::LimitMaxExtendDistance()
{
    PixBoundDetector::LimitMaxExtendDistance();
}

bool PixBoundDetector_PDF417::CheckWhetherExtendTooFar()
{
    return m_oneDLongSide && m_extendLimited && DistanceFromGivenLine() > m_curExtend;
}

void PixBoundDetector_PDF417::HandleBoundLineThatExtendTooFar(bool& done)
{
    FallBackToQuietLineOrFirstLine(done);
}

}  // namespace kjq
}  // namespace veltrosan
