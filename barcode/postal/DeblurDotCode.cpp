/*
 * Gathers the inputs of one read in the constructor and starts the read there, so a caller only
 * has to look at `result` afterwards. Control goes to the runner held in g_runner if there is one,
 * otherwise to Deblur. That pointer is shared by all objects and atomic, so it may be set while
 * other threads construct.
 */
#include "postal/DeblurDotCode.h"

#include <algorithm>
#include <atomic>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "decode/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<DeblurDotCode::Runner> g_runner{nullptr};

}  // namespace

// corners must hold four points, while grey and unitSettings may be null. Corners (10,5), (50,7),
// (48,30), (12,28) give areaWidth 50 - 10 = 40 and areaHeight 30 - 5 = 25.
DeblurDotCode::DeblurDotCode(const VTMatrix* grey, const VTPoint_<int>* corners, float moduleSize,
                             const CImageParameters* parameters, const DecodeUnitSettings* unitSettings,
                             VTContourImg* contours)
    : moduleSizeX(moduleSize),
      moduleSizeY(moduleSize),
      mirrorMode(unitSettings && unitSettings->formatSpecification ? unitSettings->formatSpecification->GetMirrorMode()
                                                                   : MM_BOTH),
      image(grey),
      callerCorners{corners[0], corners[1], corners[2], corners[3]},
      imageParameters(parameters),
      settings(unitSettings),
      contourImage(contours),
      imageWidth(grey ? grey->cols() : 0),
      imageHeight(grey ? grey->rows() : 0),
      areaWidth(std::max(corners[1].x, corners[2].x) - std::min(corners[0].x, corners[3].x)),
      areaHeight(std::max(corners[2].y, corners[3].y) - std::min(corners[0].y, corners[1].y))
{
    // The pointer is loaded once, so a concurrent SetRunner(nullptr) cannot clear it between the
    // test and the call.
    if (const Runner runner = g_runner.load())
        runner(*this);
    else
        Deblur();
}

void DeblurDotCode::SetRunner(Runner runner)
{
    g_runner.store(runner);
}

bool DeblurDotCode::Deblur()
{
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
