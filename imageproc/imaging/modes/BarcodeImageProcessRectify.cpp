/*
 * Warps a quadrilateral of an image onto an upright rectangle, and overwrites polygon areas in
 * place. ClearPolygonRange turns four corners into outline pixels and hands them to
 * ClearContourRange, which fills or copies each row from its leftmost to its rightmost outline
 * pixel. The rows written there then decide which spatial index blocks are reported to the caller.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <vector>

#include "falvex/VTTransform.h"

namespace veltrosan {

namespace {

// Half the room, capped at 10, so two margins never take more than a non-negative room: 22 gives
// 10, 15 gives 7. Negative room gives 0.
int AutomaticMargin(int room)
{
    const int margin = room >= 22 ? 10 : room / 2;
    return std::max(margin, 0);
}

struct RowSpan {
    int y;
    int left;
    int right;
};

}  // namespace

// Corners pair with the target by position: top left, top right, bottom right, bottom left. Each
// of the three outputs may be null, and none is written when no transform is found.
void VT_ImageProcess::BarcodeImgNormalized(VTMatrix* image, const VTPoint_<int>* corners, VTMatrix* rectified,
                                           int width, int height, VTMatrix* transform, VTPoint_<int>* targetCorners,
                                           int marginX, int marginY)
{
    if (!image || !corners || image->empty())
        return;
    std::vector<VTPoint_<float>> from;
    from.reserve(4);
    for (int i = 0; i < 4; ++i)
        from.emplace_back(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    int mx = marginX;
    int my = marginY;
    if (marginX < 0 && marginY < 0) {
        mx = AutomaticMargin(image->cols() - width - 1);
        my = AutomaticMargin(image->rows() - height - 1);
    }
    const float left = static_cast<float>(mx);
    const float top = static_cast<float>(my);
    // The far edges are inclusive pixels: width 100 with margin 10 spans 10 to 109 in an output
    // 120 wide, which leaves 10 columns on the right as well.
    const float right = static_cast<float>(mx + width - 1);
    const float bottom = static_cast<float>(my + height - 1);
    const std::vector<VTPoint_<float>> to = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    VTRef<VTMatrix> m = VTTransform::GetPerspectiveTransform(from, to);
    if (!m)
        return;
    if (rectified)
        VTTransform::VTWarpPerspective(image, rectified, m.get(), width + 2 * mx, height + 2 * my,
                                       image->IsBinaryImage() ? 0 : 1, 0);
    if (transform)
        m->CopyTo(transform);
    if (targetCorners)
        for (int i = 0; i < 4; ++i)
            targetCorners[i] = VTPoint_<int>(to[i]);
}

void VT_ImageProcess::ClearPolygonRange(VTMatrix* image, const VTPoint_<int>* corners, VTSpatialIndex* index,
                                        std::vector<VTPoint_<int>>* blocks, int value)
{
    if (!image || !corners)
        return;
    std::vector<VTPoint_<int>> outline;
    for (int i = 0; i < 4; ++i) {
        VTPoint_<int> start = corners[i];
        VTPoint_<int> end = corners[(i + 1) % 4];
        if (end.y < start.y)
            std::swap(start, end);
        VT_LineSegmentEnhanced(start, end).Pixelate(outline, VPM_SAMPLED_LINE, 1, -1);
    }
    ClearContourRange(image, outline, value, nullptr, 0, index, blocks);
}

// Mode 0 fills with value, mode 1 copies the same pixels from source, and other modes write
// nothing. A concave outline is covered across its gaps, since a row has just one span.
void VT_ImageProcess::ClearContourRange(VTMatrix* image, std::vector<VTPoint_<int>>& outline, int value,
                                        VTMatrix* source, int mode, VTSpatialIndex* index,
                                        std::vector<VTPoint_<int>>* blocks)
{
    if (!image || outline.empty() || (mode == 1 && !source))
        return;
    // The bounds test below looks at image alone, so source must match it for the same ranges to
    // exist there.
    if (mode == 1 && (source->rows() != image->rows() || source->cols() != image->cols() ||
                      source->type() != image->type()))
        return;
    // Brings the points of a row together for the grouping below; the caller's vector stays
    // reordered.
    std::sort(outline.begin(), outline.end(),
              [](const VTPoint_<int>& a, const VTPoint_<int>& b) { return a.y < b.y; });
    cv::Mat& m = image->GetMat();
    std::vector<RowSpan> written;
    size_t i = 0;
    while (i < outline.size()) {
        const int y = outline[i].y;
        int left = std::min(outline[i].x, 99999);
        int right = std::max(outline[i].x, 0);
        for (; i < outline.size() && outline[i].y == y; ++i) {
            left = std::min(left, outline[i].x);
            right = std::max(right, outline[i].x);
        }
        // A row whose span leaves the image is skipped whole, not clipped, and marks no blocks.
        if (y < 0 || y >= m.rows || left >= m.cols || right >= m.cols || left < 0 || left > right)
            continue;
        if (mode == 0)
            m.row(y).colRange(left, right + 1).setTo(cv::Scalar::all(value));
        else if (mode == 1)
            source->GetMat().row(y).colRange(left, right + 1).copyTo(m.row(y).colRange(left, right + 1));
        else
            continue;
        written.push_back({y, left, right});
    }
    if (!blocks || !index || index->blockExp < 0 || index->blockExp > 30)
        return;
    const int blockExponent = index->blockExp;
    size_t k = 0;
    // The spans are in row order, so a block row is one run of them and each block is added once
    // per call. With exponent 4, row 35 and columns 20 to 50 give blocks 1 to 3 of block row 2.
    while (k < written.size()) {
        const int blockRow = written[k].y >> blockExponent;
        int first = written[k].left >> blockExponent;
        int last = written[k].right >> blockExponent;
        for (; k < written.size() && (written[k].y >> blockExponent) == blockRow; ++k) {
            first = std::min(first, written[k].left >> blockExponent);
            last = std::max(last, written[k].right >> blockExponent);
        }
        for (int x = first; x <= last; ++x)
            blocks->emplace_back(x, blockRow);
    }
}

}  // namespace veltrosan
