#include "falvex/VTTextDetection.h"

namespace veltrosan {

void VTTextDetection::ResetCharInfo()
{
    m_peakCharWidth = -1;
    m_peakCharHeight = -1;
    m_pretreatmentCode = 0;
    m_charIdxSet.clear();
    m_outerRectSet.clear();
    m_charStringAngleRange = -1;
    m_charStringIsHor = -1;
    m_mostCharAngle = -1;
}

}  // namespace veltrosan
