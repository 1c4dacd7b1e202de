/*
 * Collects the candidate text contours of an image, prunes frames below level 10, and records an
 * error code if the source image timed out.
 */
#include "falvex/VTTextDetection_Line.h"

#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

void VTTextDetection_Line::ExtractAllRowRects()
{
    JustMarkSuspectTextContours();
    const VTTextZoneExtractParam defaults;
    if ((m_param ? m_param->detectionLevel : defaults.detectionLevel) < 10)
        FilterNestContours(m_textContours);
    // A non-null source implies a non-null m_contourImg, which the error call relies on.
    VTSourceImageObject* source = m_contourImg ? m_contourImg->GetSourceImageObject() : nullptr;
    if (source && source->IsTimeOut()) {
        if (VTLog::m_instance.AllowLogging(9, kLogModeText))
            VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
        m_contourImg->SetErrorCode(-10026);
    }
}

}  // namespace veltrosan
