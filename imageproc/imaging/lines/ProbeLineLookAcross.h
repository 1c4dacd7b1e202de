#pragma once

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {

// Inline in a header: the probe and the extension walks both test each
// pixel whose colour breaks a run across the line.
inline bool VT_BinaryImageProbeLine::LookAcross(const VTPoint_<int>& p, int colour, bool outsideAsBlack) const
{
    for (const auto& a : m_auxVectors) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const VTPoint_<int> q(p.x + sign * a.x, p.y + sign * a.y);
            if (IsPixelWithinImage(q)) {
                if (ReadPixel(q) == colour)
                    return true;
            } else if (outsideAsBlack && colour == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace veltrosan
