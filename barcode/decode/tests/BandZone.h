#pragma once

// The ordinary attempts of the decode driver on an upright grey band: the
// linear zone from the band's known bar columns, read by every mode but the
// deblurring one, as the driver schedules them.
#include <cmath>
#include <cstdint>

#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "testsupport/DriverModeRun.h"

namespace decodetest {

// The band's linear zone: the bars' columns over its full height.
inline veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> BandZone(const cv::Mat& band, double firstBar, double lastBar,
                                                               double pixelsPerModule)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    const int left = static_cast<int>(std::lround(firstBar));
    const int right = static_cast<int>(std::lround(lastBar));
    VTPoint_<int> v[4] = {{left, 0}, {right, 0}, {right, band.rows}, {left, band.rows}};
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(band.cols, band.rows);
    zone->SetVertices(v);
    zone->moduleSize = static_cast<float>(pixelsPerModule);
    zone->angle = zone->GetOrientationAngle();
    zone->formatContainer.locatedType = LBF_ONED;
    return zone;
}

// The driver's ordinary read of the zone on the band, or null.
inline veltrosan::VTRef<zxing::Result> OrdinaryAttempts(const veltrosan::VTRef<veltrosan::VTMatrix>& band,
                                                        const veltrosan::kjq::KJQ_CodeArea& zone,
                                                        std::uint64_t formats)
{
    return drivertest::ReadZone(band, zone, formats).result;
}

}  // namespace decodetest
