#pragma once

// Binary images and zones for the bound judgement tests.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "scanlocators/bounds/BdAdjusterBase.h"

namespace boundtest {

using veltrosan::VTMatrix;
using veltrosan::VTPoint_;

// A w x h binary image (content 255) with the filled rectangle [x0, x1] x [y0, y1].
inline VTMatrix squareImage(int w, int h, int x0, int y0, int x1, int y1)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Point(x0, y0), cv::Point(x1, y1), cv::Scalar(255), cv::FILLED);
    return VTMatrix(m);
}

// A zone on the four clockwise vertices.
inline veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zoneOn(int w, int h, const VTPoint_<int>* four)
{
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone(new veltrosan::kjq::KJQ_CodeArea(w, h));
    zone->SetVertices(four);
    return zone;
}

// A zone of one located format on a binary image, with its bound record and
// an adjuster over both.
struct JudgedZone {
    JudgedZone(const VTMatrix& binary, const VTPoint_<int>* four, int format, float moduleSize) : image(binary)
    {
        zone = zoneOn(image.cols(), image.rows(), four);
        zone->formatContainer.locatedType = format;
        zone->moduleSize = moduleSize;
        bounds.reset(new veltrosan::kjq::AreaBoundsInfo(zone.get()));
        adjuster = new veltrosan::kjq::BdAdjusterBase(bounds.get(), &image);
    }

    // Another image under the same zone.
    void SetImage(const VTMatrix& binary)
    {
        image = binary;
        adjuster = new veltrosan::kjq::BdAdjusterBase(bounds.get(), &image);
    }

    // Side k's edge with the bound detector's neighbour offset.
    veltrosan::kjq::BdProbeLineWithNeighbour SideLine(int k) const
    {
        return veltrosan::kjq::BdProbeLineWithNeighbour(zone->GetEdge(k), bounds->searchDirs[k], 2, &image, 1);
    }

    VTMatrix image;
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone;
    std::unique_ptr<veltrosan::kjq::AreaBoundsInfo> bounds;
    veltrosan::VTRef<veltrosan::kjq::BdAdjusterBase> adjuster;
};

}  // namespace boundtest
