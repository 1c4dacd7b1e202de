#pragma once

// A contour image over a drawn binary fixture (255 dark) with its contour
// lines extracted, or over hand-placed lines, and ways to find its lines.

#include <cstdlib>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "ostrune/VTRef.h"

namespace linescene {

using namespace veltrosan;

struct LineScene {
    VTRef<VTContourImg> image;

    explicit LineScene(const cv::Mat& binary) : image(new VTContourImg(MakeRef<VTMatrix>(binary)))
    {
        image->ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);
    }

    // Lines placed by hand, without contours behind them.
    LineScene(int width, int height, const std::vector<VT_ContourLine>& lines)
        : image(new VTContourImg(MakeRef<VTMatrix>(cv::Mat(height, width, CV_8UC1, cv::Scalar(0)))))
    {
        image->GetSpatialIndexOfLines(SIBS_16);
        image->GetLineSet()->values() = lines;
        image->GetImgLineSet()->SetExtracted(true);
        image->GetSpatialIndexOfLines(SIBS_16)->InsertLinesToSpatialIndex(image->GetLineSet()->values(), true);
    }

    std::vector<VT_ContourLine>& lines() { return image->GetLineSet()->values(); }
    VTContourImg* get() { return image.get(); }

    // The line whose two ends lie within tolerance of a and b, in either order; -1 for none.
    int Find(VTPoint_<int> a, VTPoint_<int> b, int tolerance = 2)
    {
        auto near = [tolerance](const VTPoint_<int>& p, const VTPoint_<int>& q) {
            return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
        };
        const std::vector<VT_ContourLine>& all = lines();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const VT_ContourLine& l = all[i];
            if ((near(l.startPoint, a) && near(l.endPoint, b)) || (near(l.startPoint, b) && near(l.endPoint, a)))
                return static_cast<int>(i);
        }
        return -1;
    }
};

inline VT_ContourLine Hand(int x0, int y0, int x1, int y1)
{
    return VT_ContourLine(VTPoint_<int>(x0, y0), VTPoint_<int>(x1, y1), -1, -1, 0);
}

}  // namespace linescene
