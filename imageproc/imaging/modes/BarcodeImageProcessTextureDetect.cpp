/*
 * Decides whether an image held as a DIB shows a background texture. ExsitTexture brings it to
 * binary form and first counts colour runs along probe rows, which settles busy images early.
 * Otherwise it erases elongated contours, opens what is left and examines each compact blob of
 * suitable height. Elongated blobs are judged by probe lines across them, the others by where they
 * lie in the image, and the first blob that qualifies ends the search.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTBlur.h"
#include "falvex/VTColor.h"
#include "falvex/VTContour.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTRotatedRect.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

namespace {

// Runs of a plain probe line (step 1, whole line, any first colour) from
// start to end over a binary image: all of them, and those of colour 255.
struct ProbeRunCounts {
    int runs = 0;
    int whiteRuns = 0;
};

ProbeRunCounts CountProbeRuns(const VTMatrix* binary, const VTPoint_<int>& start, const VTPoint_<int>& end)
{
    ProbeRunCounts counts;
    if (!binary)
        return counts;
    VT_BinaryImageProbeLine::ParameterObject parameters(binary, start, end);
    VT_BinaryImageProbeLine line(parameters, 0);
    for (const VT_BinaryImageProbeLine::SegmentInfo& run : line.GetSegmentInfoVector()) {
        ++counts.runs;
        if (run.color == VBC_WHITE)
            ++counts.whiteRuns;
    }
    return counts;
}

// Ratios of exactly 4 and 0.25 count as elongated here and as not compact in IsCompactRect, so no
// shape is both: 40 by 10 is elongated, 39 by 10 compact. A height of 0 also falls on the
// elongated side.
bool IsElongated(float width, float height)
{
    if (height <= 0.0f)
        return true;
    const float r = width / height;
    return r >= 4.0f || r <= 0.25f;
}

bool IsCompactRect(const VTRect_<int>& r)
{
    if (r.height <= 0)
        return false;
    const float ratio = static_cast<float>(r.width) / static_cast<float>(r.height);
    return ratio > 0.25f && ratio < 4.0f;
}

// Fifteen probe rows: many runs on many rows mean a busy texture.
bool HasManyRuns(const VTMatrix& image)
{
    int total = 0;
    int busy = 0;
    for (int k = 0; k < 15; ++k) {
        // Rows lie at 1/16 to 15/16 of the height, clear of the top and bottom edges: 10, 20 and
        // so on to 150 for 160 rows.
        const int row = static_cast<int>((k * 0.0625 + 0.0625) * image.rows());
        const int n = CountProbeRuns(&image, VTPoint_<int>(0, row), VTPoint_<int>(image.cols() - 1, row)).runs;
        if (n > 60)
            ++busy;
        total += n;
    }
    // Both limits must be passed: five rows of 61 runs are busy enough but total only 305, while
    // five of 81 reach 405.
    return total > 400 && busy > 4;
}

// Probes across an elongated blob at 20, 40, 60 and 80 % of its length.
bool ElongatedBlobShowsTexture(const VTMatrix& image, const VTRotatedRect& t)
{
    const double radians = t.angle * MathUtils::kPi / 180.0;
    const double s = std::sin(radians);
    const double k = std::cos(radians);
    const float cx = t.centerX;
    const float cy = t.centerY;
    const float w = t.width;
    const float h = t.height;
    VTPoint_<int> p[4];
    // Two corners come from the centre, angle and size, the other two by reflection through the
    // centre. At angle 0, centre (50, 50), width 40 and height 10 they are (30, 55), (30, 45),
    // (70, 45) and (70, 55).
    p[0] = VTPoint_<int>(static_cast<int>(cx - s * h / 2 - k * w / 2), static_cast<int>(cy + k * h / 2 - s * w / 2));
    p[1] = VTPoint_<int>(static_cast<int>(cx + s * h / 2 - k * w / 2), static_cast<int>(cy - k * h / 2 - s * w / 2));
    p[2] = VTPoint_<int>(static_cast<int>(2 * cx - p[0].x), static_cast<int>(2 * cy - p[0].y));
    p[3] = VTPoint_<int>(static_cast<int>(2 * cx - p[1].x), static_cast<int>(2 * cy - p[1].y));
    VT_Quad quad(p);
    const float across = quad.GetEdge(3).GetRealLength() + quad.GetEdge(1).GetRealLength();
    const float along = quad.GetEdge(0).GetRealLength() + quad.GetEdge(2).GetRealLength();
    // Edges 1 and 3 have the length of the width, 0 and 2 that of the height. The vertices are
    // turned when the height is longer, so that v below runs along the blob and the probes cross
    // it.
    if (across < along)
        quad.ReorderVertices(VQVI_VERTEX_3);
    for (int i = 0; i < 4; ++i) {
        const float v = 0.2f * i + 0.2f;
        VTPoint_<int> a;
        VTPoint_<int> b;
        quad.CalcPointFromRelativeCoord(0.0f, v, a);
        quad.CalcPointFromRelativeCoord(1.0f, v, b);
        // One white run is a solid crossing; a second means the blob is split there.
        if (CountProbeRuns(&image, a, b).whiteRuns > 1)
            return true;
    }
    return false;
}

// A compact blob; one in an image corner only counts when a diagonal cut
// leaves a compact piece.
bool CompactBlobShowsTexture(const VTMatrix& image, const VTRect_<int>& r)
{
    const double mr = image.rows() * 0.015;
    const double mc = image.cols() * 0.015;
    const bool nearTop = r.y < mr;
    const bool nearBottom = image.rows() - r.y - r.height < mr;
    const bool nearLeft = r.x < mc;
    const bool nearRight = image.cols() - r.x - r.width < mc;
    // Only a blob within 1.5 % of both a horizontal and a vertical border goes on to the diagonal
    // cut; the rest count at once.
    if (!nearTop && !nearBottom)
        return true;
    if (!nearLeft && !nearRight)
        return true;
    if (r.width > image.cols() * 0.5 || r.height > image.rows())
        return false;
    VTMatrix piece(image, r, true);
    if (piece.empty())
        return false;
    // The cut starts or ends at the image corner the blob lies in: top left and bottom right take
    // the main diagonal, the other two the opposite one.
    const bool mainDiagonal = nearLeft == nearTop;
    const VTPoint_<int> from = mainDiagonal ? VTPoint_<int>(0, 0) : VTPoint_<int>(piece.cols() - 1, 0);
    const VTPoint_<int> to =
        mainDiagonal ? VTPoint_<int>(piece.cols() - 1, piece.rows() - 1) : VTPoint_<int>(0, piece.rows() - 1);
    std::vector<VTPoint_<int>> cut;
    VT_LineSegmentEnhanced(from, to).Pixelate(cut, VPM_SAMPLED_LINE, 1, -1);
    cv::Mat& m = piece.GetMat();
    for (const VTPoint_<int>& p : cut) {
        if (!piece.isValidPoint(p.x, p.y))
            continue;
        m.at<unsigned char>(p.y, p.x) = 0;
        // The cut is two pixels wide, since halves that touch diagonally across a single-pixel
        // line would still be joined under 8-connectivity.
        if (p.x + 1 < m.cols)
            m.at<unsigned char>(p.y, p.x + 1) = 0;
    }
    std::vector<std::vector<VTPoint_<int>>> contours;
    std::vector<cv::Vec4i> hierarchy;
    if (!VTContour::FindContours(&piece, 3, 1, contours, hierarchy))
        return false;
    for (const std::vector<VTPoint_<int>>& c : contours)
        if (IsCompactRect(VTRect_<int>(c)))
            return true;
    return false;
}

}  // namespace

bool VT_ImageProcess::ExsitTexture(unsigned char* dib, int dibSize, int largeSize, int smallSize)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>();
    int error = 0;
    GetMatrixByDIB(dib, dibSize, error, 2, image.get());
    if (image->empty())
        return false;
    if (image->channels() == 3) {
        VTRef<VTMatrix> gray = MakeRef<VTMatrix>();
        VTColor::Gray(image.get(), gray.get(), -1, -1, -1);
        image = gray;
    }
    if (image->channels() != 1 || image->GetMat().depth() != CV_8U)
        return false;
    if (!image->IsBinaryImage()) {
        cv::Mat& m = image->GetMat();
        // Bright pixels are levelled to 255 first, so that faint variation in light ground does
        // not reach the binarization.
        m.setTo(255, m > 200);
        const int w = 2 * (largeSize + smallSize);
        VTRef<VTMatrix> binary = MakeRef<VTMatrix>();
        BinarizeImage(image.get(), binary.get(), w, w, 10, -1, -1, -1, nullptr, nullptr);
        image = binary;
    }
    if (image->empty())
        return false;
    if (HasManyRuns(*image))
        return true;

    {
        // Erases the whole bounding box of each elongated contour, along with anything else inside
        // it, so that lines do not reach the blob search.
        VTRef<ContourptsAndHierarchySet> lines = MakeRef<ContourptsAndHierarchySet>(image.get());
        for (const std::vector<VTPoint_<int>>& c : lines->GetContourSet(true)) {
            const VTRect_<int> r(c);
            if (!IsElongated(static_cast<float>(r.width), static_cast<float>(r.height)))
                continue;
            // Limited to the image, as taking a region that reaches outside a cv::Mat fails.
            const cv::Rect box = cv::Rect(r.x, r.y, r.width, r.height) & cv::Rect(0, 0, image->cols(), image->rows());
            image->GetMat()(box).setTo(0);
        }
    }
    // Opening with a 3 by 3 square removes white detail thinner than 3 pixels, leaving solid
    // blobs.
    VTRef<VTMatrix> opened = VTBlur::Morphology(image.get(), VT_MORPH_OPEN, VT_MORPH_RECT, 3, 3);
    if (!opened)
        return false;

    VTRef<ContourptsAndHierarchySet> blobs = MakeRef<ContourptsAndHierarchySet>(opened.get());
    const std::vector<std::vector<VTPoint_<int>>>& contours = blobs->GetContourSet(true);
    std::vector<ContourInfo>& infos = blobs->GetContourInfoSet();
    for (size_t i = 0; i < contours.size() && i < infos.size(); ++i) {
        const VTRect_<int> r(contours[i]);
        if (r.height < smallSize / 2 || r.height > 4 * largeSize || !IsCompactRect(r))
            continue;
        // Called for the vertices it leaves in infos[i], so it must come before they are read
        // below.
        blobs->GetContourQuadVertices(static_cast<int>(i));
        VTPoint_<int> q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = VTPoint_<int>(infos[i].quadVertices[k].x, infos[i].quadVertices[k].y);
        // The axis joins the middles of two opposite sides, and its angle gives the rotated
        // rectangle its direction.
        const VT_LineSegmentEnhanced axis(VT_LineSegmentEnhanced(q[0], q[1]).CalcMiddlePointCoord(),
                                          VT_LineSegmentEnhanced(q[2], q[3]).CalcMiddlePointCoord());
        const VTRotatedRect t(q, axis.CalcAngle() % 360);
        // The upright box passed the compact test, but a slanted bar can still be elongated: 100
        // by 10 at 45 degrees has a box of about 78 by 78. Hence the second test on the rotated
        // size.
        const bool texture = IsElongated(t.width, t.height) ? ElongatedBlobShowsTexture(*opened, t)
                                                             : CompactBlobShowsTexture(*opened, r);
        if (texture)
            return true;
    }
    return false;
}

}  // namespace veltrosan
