/*
 * Applies one grayscale transformation mode to the parent's converted image and stores the output
 * with a hash built from the parent's hash and the mode. An absent mode, image or hash ends the
 * run before any pixel work.
 */
#include "falvex/DP_GrayTransformImage.h"

#include "falvex/DataProcessHashIds.h"
#include "falvex/VT_ImageProcess.h"
#include "falvex/ProcessLogScope.h"

namespace veltrosan {

DP_GrayTransformImage::DP_GrayTransformImage(DP_ColourConvertImage* parent, VTLX_GrayscaleTransformationModeStruct* mode)
    : DP_Template<VTMatrix, DP_ColourConvertImage>(parent), m_mode(mode)
{
    m_processName = "DP_GrayTransformImage";
}

void DP_GrayTransformImage::CalcEntityData()
{
    ProcessLogScope log("DP_GrayTransformWholeImage_CalcEntityData");
    VTRef<DP_ColourConvertImage> parent = GetParentData();
    VTRef<VTMatrix> gray = parent ? parent->GetEntityData(true) : nullptr;
    const std::string parentHash = parent ? parent->GetOutputHashId() : std::string();
    if (!gray || parentHash.empty() || !m_mode)
        return;
    // Modes other than the inverted one return the parent's hash unchanged, so equal hashes here
    // are no error.
    const std::string hash = UpdateImageHashByGrayscaleTransformationMode(parentHash, *m_mode);
    if (hash.empty())
        return;
    VTRef<VTMatrix> output;
    if (!VT_ImageProcess::GrayscaleTransformedImageByMode(m_mode, gray, output) || !output)
        return;
    m_entity = output;
    m_outputHashId = hash;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
