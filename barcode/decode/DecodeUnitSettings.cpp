/*
 * Copying is written out by hand because the atomic stop flag cannot be copied and the formats and
 * exitFlag members are references. A copy starts from the source's flag but has its own from then
 * on, so raising one does not stop the other. A new field has to be added to both the copy
 * constructor and the assignment.
 */
#include "decode/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

DecodeUnitSettings::DecodeUnitSettings() = default;

// formats and exitFlag take their default initialisers, which bind them to this object's fields,
// not to those of other.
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

const VTLX_ScaleUpModeStruct& DecodeUnitSettings::scaleUp() const
{
    // One shared record with static lifetime, so the returned reference stays valid after the
    // call.
    static const VTLX_ScaleUpModeStruct none = [] {
        VTLX_ScaleUpModeStruct mode;
        mode.mode = SUM_SKIP;
        return mode;
    }();
    return scaleUpMode ? *scaleUpMode : none;
}

}  // namespace kjq
}  // namespace veltrosan
