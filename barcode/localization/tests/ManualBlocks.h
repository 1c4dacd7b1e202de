#pragma once

// Bar blocks placed by hand on an empty contour image, with the polygon
// index and used flags the connected-block mode gives the zone locators.

#include <cmath>
#include <vector>

#include "falvex/VTContourImg.h"
#include "localization/KJQBarcodeZoneContourLocator.h"

namespace locator_test {

using namespace veltrosan;
using namespace veltrosan::kjq;

inline VTPoint_<int> Offset(VTPoint_<float> p, double angle, double distance)
{
    const double a = angle * M_PI / 180.0;
    return VTPoint_<int>(static_cast<int>(std::lround(p.x + distance * std::cos(a))),
                         static_cast<int>(std::lround(p.y + distance * std::sin(a))));
}

// A bar centred at (cx, cy) running along barAngle degrees; its long sides
// are c1-c2 and c3-c0 and its short side c0-c1 points along barAngle + 90.
inline CodeConnBlock MakeBar(float cx, float cy, int length, int width, double barAngle)
{
    CodeConnBlock block;
    const VTPoint_<float> centre(cx, cy);
    const double across = barAngle + 90;
    auto corner = [&](double along, double side) {
        const double a = barAngle * M_PI / 180.0, b = across * M_PI / 180.0;
        return VTPoint_<int>(static_cast<int>(std::lround(cx + along * std::cos(a) + side * std::cos(b))),
                             static_cast<int>(std::lround(cy + along * std::sin(a) + side * std::sin(b))));
    };
    const double l = length / 2.0, w = width / 2.0;
    block.vertices[0] = corner(-l, -w);
    block.vertices[1] = corner(-l, w);
    block.vertices[2] = corner(l, w);
    block.vertices[3] = corner(l, -w);
    block.center = Offset(centre, 0, 0);
    block.length = length;
    block.width = width;
    const int bar = static_cast<int>(std::lround(barAngle)) % 180;
    block.angle = ((bar < 0 ? bar + 180 : bar) + 90) % 180;
    block.longSides13 = true;
    return block;
}

// A PDF417 end block: a bar whose side boundarySide is the code's boundary.
inline CodeConnBlock MakeEndBlock(float cx, float cy, int length, int width, double barAngle, int boundarySide)
{
    CodeConnBlock block = MakeBar(cx, cy, length, width, barAngle);
    block.extraInfo = boundarySide;
    const int bar = static_cast<int>(std::lround(barAngle)) % 180;
    block.angle = bar < 0 ? bar + 180 : bar;
    return block;
}

struct ManualBlocks {
    explicit ManualBlocks(int width = 400, int height = 300, std::uint64_t formats = ~0ULL)
        : contours(MakeRef<VTMatrix>(height, width, CV_8UC1, 0, true))
    {
        contours.SetOptionBarcodeFormat(formats);
    }

    int Add(const CodeConnBlock& block)
    {
        contours.GetOnedPdf417ConnBlockSet().push_back(block);
        return static_cast<int>(contours.GetOnedPdf417ConnBlockSet().size()) - 1;
    }

    // Indexes the blocks by their centres and clears the used flags.
    void Index()
    {
        VTRef<VTSpatialIndexOfPolygons>& index = contours.GetSpatialIndexOfPolygons();
        index->ClearSpatialIndex();
        index->InsertBlocksToSpatialIndex(contours.GetOnedPdf417ConnBlockSet(), contours.GetContourInfoSet(),
                                          RPT_CENTRE_POINT, &contours.GetPostalCodeShortestBlockSet());
        used.assign(contours.GetOnedPdf417ConnBlockSet().size() + contours.GetPostalCodeShortestBlockSet().size(), 0);
        indexes = {AlignedPositionSpatialIndexInfo{AlignedPositionSpatialIndexInfo::kMiddle, index}};
    }

    AssembledContourGroupInfo Grow(int seed, int presetAngle = -1)
    {
        AssembledContourGroupInfo group;
        group.presetAngle = presetAngle;
        KJQBarcodeZoneContourLocator::IteratedAssemble1DOrPostalCodeContour(&contours, seed, group, indexes, false,
                                                                            used);
        return group;
    }

    VTContourImg contours;
    std::vector<unsigned char> used;
    std::vector<AlignedPositionSpatialIndexInfo> indexes;
};

}  // namespace locator_test
