#include "decode/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

DecodeUnitSettings::DecodeUnitSettings()
{
    // An attempt records the scale-up it was made under; none until told.
    scaleUpMode.mode = SUM_SKIP;
}

DecodeUnitSettings::DecodeUnitSettings(const DecodeUnitSettings& other)
    : barcodeFormat(other.barcodeFormat),
      needToStop(other.shouldStop()),
      isDeformationResisted(other.isDeformationResisted),
      scaleUpMode(other.scaleUpMode),
      scaleRatio(other.scaleRatio),
      formatSpecification(other.formatSpecification),
      formatSpecifications(other.formatSpecifications),
      contourImg(other.contourImg),
      grayImage(other.grayImage),
      grayTransform(other.grayTransform),
      rowsOnGray(other.rowsOnGray)
{
}

DecodeUnitSettings& DecodeUnitSettings::operator=(const DecodeUnitSettings& other)
{
    if (this == &other)
        return *this;
    barcodeFormat = other.barcodeFormat;
    needToStop.store(other.shouldStop(), std::memory_order_relaxed);
    isDeformationResisted = other.isDeformationResisted;
    scaleUpMode = other.scaleUpMode;
    scaleRatio = other.scaleRatio;
    formatSpecification = other.formatSpecification;
    formatSpecifications = other.formatSpecifications;
    contourImg = other.contourImg;
    grayImage = other.grayImage;
    grayTransform = other.grayTransform;
    rowsOnGray = other.rowsOnGray;
    return *this;
}

DecodeUnitSettings::~DecodeUnitSettings() = default;

}  // namespace kjq
}  // namespace veltrosan
