/*
 * Chooses one of four pixel detectors for a zone and hands the boundary-line search to it. The
 * choice depends on the zone's located formats and its composite mark, read again for each search.
 * The public fields are shared state: a caller sets them first, and they reach the chosen detector
 * just before it runs.
 */
#include "localization/KJQBoundDetectorBase.h"

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

KJQBoundDetectorBase::KJQBoundDetectorBase(const VTMatrix* image)
    : m_image(image),
      m_width(image ? image->GetMat().cols : 0),
      m_height(image ? image->GetMat().rows : 0),
      m_plain(image),
      m_oneD(image),
      m_pdf417(image),
      m_maxiCode(image)
{
    (void)m_contourImage;
}

PixBoundDetector* KJQBoundDetectorBase::GetTargetPixBoundDetector()
{
    // Without a zone there are no formats to judge by, so the plain detector serves.
    if (!zone)
        return &m_plain;
    const int flags = zone->formatContainer.locatedType;
    // This is an equality, not a bit test: MaxiCode beside other candidate formats does not select
    // the MaxiCode detector.
    if (flags == LBF_MAXICODE)
        return &m_maxiCode;
    // Tested before the linear family, so a composite component with purely linear flags still
    // gets the PDF417 detector.
    if (zone->isCompositeComponent)
        return &m_pdf417;
    constexpr int kLinearFamily = LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR;
    // One linear bit is required and no foreign bit allowed; flags of 0 therefore fall through to
    // the plain detector.
    if ((flags & kLinearFamily) != 0 && (flags & ~kLinearFamily) == 0)
        return &m_oneD;
    return &m_plain;
}

bool KJQBoundDetectorBase::SearchForBarcodeBoundLine(const VT_LineSegmentEnhanced& line, SearchDirection direction,
                                                     bool wideTravel, int step, bool, VT_LineSegmentEnhanced& result,
                                                     float& score, bool& isGood,
                                                     const VT_LineSegmentEnhanced* reference, bool keepGivenLine,
                                                     int farDistance, bool oneDLongSide, int endToMove,
                                                     const int* maxExtend, float* finalScore, bool extendFlag)
{
    PixBoundDetector* detector = GetTargetPixBoundDetector();
    // Repeated for each search, since the fields or the chosen detector may have changed since the
    // last one.
    detector->SetSearchInputs(extra, zone, extendLimit, mode, boundIndex);
    return detector->SearchForBarcodeBoundLine(line, direction, wideTravel, step, result, score, isGood, reference,
                                               keepGivenLine, farDistance, oneDLongSide, endToMove, maxExtend,
                                               finalScore, extendFlag, true);
}

}  // namespace kjq
}  // namespace veltrosan
