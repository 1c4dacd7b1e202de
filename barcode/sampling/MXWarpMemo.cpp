#include "sampling/MXWarpMemo.h"

#include <cstring>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// The largest source and output kept, in pixels: a thread keeps at most
// eight bytes for each, four of the map and two of each image, under 3 MB.
// Two images, as a sampler warps its grey zone by two corrections in turn.
constexpr long long kKeptPixels = 5 << 16;

// What a warp's map depends on. Equal bits of the matrix give the warp the
// same sums.
struct MapKey {
    double matrix[9] = {};
    int width = 0;
    int height = 0;
    int interpolation = -1;

    bool operator==(const MapKey& o) const
    {
        return width == o.width && height == o.height && interpolation == o.interpolation &&
               std::memcmp(matrix, o.matrix, sizeof matrix) == 0;
    }
};

struct KeptMap {
    MapKey key;
    cv::Mat xy;
};

struct KeptImage {
    MapKey key;
    cv::Mat source;  // a copy of the source pixels
    bool sourceBinary = false;
    int border = 0;
    VTRef<VTMatrix> warped;
};

struct Kept {
    KeptMap map;
    KeptImage images[2];
    int newest = 0;
};

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    if (a.rows != b.rows || a.cols != b.cols || a.type() != b.type())
        return false;
    const std::size_t n = static_cast<std::size_t>(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), n) != 0)
            return false;
    return true;
}

}  // namespace

VTRef<VTMatrix> MXWarpMemo::Warp(const VTMatrix& src, const VTMatrix& m, int width, int height, int interpolation,
                                 int borderValue, bool keepImage)
{
    const cv::Mat& matrix = m.GetMat();
    const bool keyed = src.type() == CV_8UC1 && !src.empty() && matrix.rows == 3 && matrix.cols == 3 &&
                       matrix.type() == CV_64FC1 && matrix.isContinuous() &&
                       static_cast<long long>(width) * height <= kKeptPixels &&
                       static_cast<long long>(src.cols()) * src.rows() <= kKeptPixels;
    const auto plain = [&] {
        auto warped = MakeRef<VTMatrix>();
        VTTransform::VTWarpPerspective(&src, warped.get(), &m, width, height, interpolation, borderValue);
        return warped->empty() ? VTRef<VTMatrix>() : warped;
    };
    const bool nearest = interpolation == cv::INTER_NEAREST;
    if (!keyed || (!nearest && !keepImage))
        return plain();
    MapKey key;
    std::memcpy(key.matrix, matrix.data, sizeof key.matrix);
    key.width = width;
    key.height = height;
    key.interpolation = interpolation;
    Kept& kept = PerThread<Kept>();
    if (keepImage)
        for (int k = 0; k < 2; ++k) {
            const KeptImage& image = kept.images[k];
            if (image.warped && image.key == key && image.border == borderValue &&
                image.sourceBinary == src.IsBinaryImage() && samePixels(image.source, src.GetMat())) {
                kept.newest = k;
                return image.warped;
            }
        }
    VTRef<VTMatrix> warped;
    if (nearest) {
        KeptMap& map = kept.map;
        if (!(map.key == key)) {
            map.key = MapKey();
            cv::Mat none;
            if (!VTTransform::VTWarpPerspectiveMaps(&m, width, height, true, map.xy, none))
                return plain();
            map.key = key;
        }
        warped = MakeRef<VTMatrix>();
        if (!VTTransform::VTRemapByWarpMaps(&src, warped.get(), map.xy, cv::Mat(), borderValue))
            return plain();
    } else {
        warped = plain();
        if (!warped)
            return warped;
    }
    if (keepImage) {
        // The image used longer ago gives way.
        kept.newest = 1 - kept.newest;
        KeptImage& image = kept.images[kept.newest];
        image.warped.reset();
        src.GetMat().copyTo(image.source);
        image.sourceBinary = src.IsBinaryImage();
        image.key = key;
        image.border = borderValue;
        image.warped = warped;
    }
    return warped;
}

}  // namespace kjq
}  // namespace veltrosan
