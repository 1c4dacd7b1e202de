#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// Border following of an 8-bit, one-channel image as cv::findContours does
// it with RETR_TREE and CHAIN_APPROX_NONE: non-zero is ink, every outer and
// hole border is traced on a copy bordered by one pixel of background, each
// border's parent is found through the border that marked the pixel last
// met on its row, and the borders are listed depth first through the tree
// with the same hierarchy. The same contours, point for point, for every
// image: what differs is the cost, as the scan looks for where borders start
// sixteen pixels at a time and the points go into one list of the tracer's
// own, kept from one image to the next while they are not too large.
class ContourTracer {
public:
    using Contours = std::vector<std::vector<VTPoint_<int>>>;

    // Leaves image as it is.
    void Trace(const cv::Mat& image, Contours& contours, std::vector<cv::Vec4i>& hierarchy);

private:
    struct Border {
        std::size_t begin;  // its points in points_
        std::size_t end;
        int parent;  // -1: the frame
        bool hole;
    };

    void Copy(const cv::Mat& image);
    void Scan();
    int ParentOf(std::size_t met, bool hole) const;
    void Follow(std::ptrdiff_t start, int x, int y, bool hole, unsigned char mark);
    void Grow();
    void List(Contours& contours, std::vector<cv::Vec4i>& hierarchy) const;

    int width_ = 0;  // of the bordered copy
    int height_ = 0;
    // The bordered copy, as 0 and 1, then marked by the borders traced: a
    // border's mark where it passes, with the high bit where it passes a
    // pixel whose right neighbour it found to be background. Copy writes
    // every byte, so a list grown for a larger image is left unset.
    struct Pixel {
        Pixel() {}
        unsigned char value;
    };
    static_assert(sizeof(Pixel) == 1, "the copy is read as bytes");
    std::vector<Pixel> pixels_;
    unsigned char* Pixels() { return reinterpret_cast<unsigned char*>(pixels_.data()); }
    // The border that marked each pixel last: read only where one did, so
    // left unset.
    struct MarkedBy {
        MarkedBy() {}
        int border;
    };
    std::vector<MarkedBy> markedBy_;
    // The borders' points, one after the other: the first used_ of them,
    // laid out as the kit's point. Each is written before it is read, so
    // the list grows without setting the new ones.
    struct Point {
        Point() {}
        Point(int px, int py) : x(px), y(py) {}
        int x;
        int y;
    };
    std::vector<Point> points_;
    std::size_t used_ = 0;
    std::vector<Border> borders_;
};

}  // namespace veltrosan
