/*
 * Assigns the passed patterns to corners purely by list position, checking no geometry.
 */
#include "twod/detector/FinderPatternInfo.h"

namespace zxing {
namespace qrcode {

FinderPatternInfo::FinderPatternInfo(const std::vector<veltrosan::VTRef<FinderPattern>>& patterns, bool isMicro)
{
    if (isMicro) {
        if (!patterns.empty())
            m_topLeft = patterns[0];
        return;
    }
    // Fewer than three patterns set no corner; entries past the third are ignored.
    if (patterns.size() >= 3) {
        m_bottomLeft = patterns[0];
        m_topLeft = patterns[1];
        m_topRight = patterns[2];
    }
}

}  // namespace qrcode
}  // namespace zxing
