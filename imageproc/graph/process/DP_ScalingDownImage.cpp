/*
 * Halves the colour image until its shorter side no longer exceeds the threshold, and records the
 * factor in the hash and the transform. A binary image that is to be shrunk passes through
 * WhitePointFilter first. With a factor of 1 the entity is the parent's image itself, not a copy.
 */
#include "falvex/DP_ScalingDownImage.h"

#include <algorithm>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTTransform.h"
#include "falvex/ProcessLogScope.h"

namespace veltrosan {

DP_ScalingDownImage::DP_ScalingDownImage(DP_ColourImage* parent, int threshold)
    : DP_Template<VTMatrix, DP_ColourImage>(parent), m_threshold(threshold)
{
    m_processName = "DP_ScalingDownImage";
}

// Turns a 255 pixel with four 0 neighbours to 0, and a 0 pixel with four 255 neighbours (sum 1020)
// to 255. Border pixels lack four neighbours and are left alone; an image that is not 8-bit
// single-channel comes back unfiltered.
VTRef<VTMatrix> DP_ScalingDownImage::WhitePointFilter(const VTRef<VTMatrix>& image)
{
    if (!image || image->empty() || image->type() != CV_8UC1)
        return image;
    VTRef<VTMatrix> filtered = image->CloneRef();
    cv::Mat& m = filtered->GetMat();
    for (int r = 1; r < m.rows - 1; ++r) {
        for (int c = 1; c < m.cols - 1;) {
            unsigned char& p = m.at<unsigned char>(r, c);
            const int neighbours = m.at<unsigned char>(r - 1, c) + m.at<unsigned char>(r + 1, c) +
                                   m.at<unsigned char>(r, c - 1) + m.at<unsigned char>(r, c + 1);
            const bool blackOrWhite = p == 0 || p == 255;
            if (p == 255 && neighbours == 0)
                p = 0;
            else if (p == 0 && neighbours == 1020)
                p = 255;
            c += blackOrWhite ? 2 : 1;
        }
    }
    filtered->SetBinaryImage(true);
    filtered->UpdateMatInfo();
    return filtered;
}

void DP_ScalingDownImage::CalcEntityData()
{
    ProcessLogScope log("DP_ScalingDownImage_CalcEntityData");
    VTRef<DP_ColourImage> parent = GetParentData();
    if (!parent)
        return;
    VTRef<VTMatrix> colour = parent->GetEntityData(true);
    const std::string parentHash = parent->GetOutputHashId();
    if (!colour || parentHash.empty())
        return;
    int n = 0;
    int m = std::min(colour->rows(), colour->cols());
    // A shorter side of 5000 with threshold 2300 goes to 2500, then 1250, so n is 2 and the factor
    // 4. Without the test for a positive threshold, a negative one would never end the loop.
    while (m_threshold > 0 && m_threshold < m) {
        m /= 2;
        ++n;
    }
    m_scaleFactor = 1 << n;
    m_outputHashId = UpdateImageHashByScaleLevel(parentHash, m_scaleFactor);
    // Filtering writes a private copy: the colour image may be the application's.
    // Lone pixels are cleared only where the image is scaled down: at full
    // size they may be the one-pixel modules of a symbol.
    VTRef<VTMatrix> input = colour->IsBinaryImage() && m_scaleFactor >= 2 ? WhitePointFilter(colour) : colour;
    m_entity = ScalingImage(input, m_scaleFactor);
    InheritTransformMatFromSourceImage(parent.get());
    if (m_transform && m_scaleFactor >= 2) {
        VTTransform::AddScaleTimeToOperateMat(m_transform.get(), 1.0 / m_scaleFactor, 1.0 / m_scaleFactor);
        // An inverse made before the scale was added no longer fits the transform.
        m_inverseTransform.reset();
    }
}

}  // namespace veltrosan
