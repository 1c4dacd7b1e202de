/*
 * Converts the scaled-down colour image to gray by the given mode. The new hash is built from the
 * parent's hash, the mode and the channel count, so a change in any of them can be told from the
 * id.
 */
#include "falvex/DP_ColourConvertImage.h"

#include "falvex/DataProcessHashIds.h"
#include "falvex/VT_ImageProcess.h"
#include "falvex/ProcessLogScope.h"

namespace veltrosan {

DP_ColourConvertImage::DP_ColourConvertImage(DP_ScalingDownImage* parent, VTLX_ColourConversionModeStruct* mode)
    : DP_Template<VTMatrix, DP_ScalingDownImage>(parent), m_mode(mode)
{
    m_processName = "DP_ColourConvertImage";
}

void DP_ColourConvertImage::CalcEntityData()
{
    ProcessLogScope log("DP_ColourConvertWholeImage_CalcEntityData");
    VTRef<DP_ScalingDownImage> parent = GetParentData();
    VTRef<VTMatrix> colour = parent ? parent->GetEntityData(true) : nullptr;
    const std::string parentHash = parent ? parent->GetOutputHashId() : std::string();
    if (!colour || parentHash.empty() || !m_mode)
        return;
    // Worked out before the conversion, so no time goes into an image that could not be
    // identified.
    const std::string hash = UpdateImageHashByColourConversionMode(parentHash, *m_mode, m_channels);
    if (hash.empty())
        return;
    VTRef<VTMatrix> gray;
    if (!VT_ImageProcess::ConversionToGrayImageByMode(m_mode, colour, gray) || !gray)
        return;
    // Set only after both steps succeeded; picture and hash appear together.
    m_entity = gray;
    m_outputHashId = hash;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
