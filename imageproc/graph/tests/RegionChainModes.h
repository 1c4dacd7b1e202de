#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/ModeHashValue.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// A whole-image region of a picture and the hashed default modes a chain of
// image stages over it reads.
struct RegionChainModes {
    // binary: the picture comes as a one-bit image does, marked binary.
    explicit RegionChainModes(const cv::Mat& picture, bool binary = false)
    {
        VTRef<VTMatrix> image(new VTMatrix(picture));
        image->SetBinaryImage(binary);
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100000));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        CalcHashValueOfMode(conversion);
        CalcHashValueOfMode(transformation);
        CalcHashValueOfMode(enhancement);
        CalcHashValueOfMode(binarization);
    }

    VTLX_ColourConversionModeStruct conversion;
    VTLX_GrayscaleTransformationModeStruct transformation{GTM_ORIGINAL};
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    VTLX_BinarizationModeStruct binarization;
    std::vector<VTLX_TextureDetectionModeStruct> textureModes{VTLX_TextureDetectionModeStruct()};
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
};

}  // namespace veltrosan
