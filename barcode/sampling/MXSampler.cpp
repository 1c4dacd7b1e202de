/*
 * Turns the image of a hexagon-grid symbol into a bit matrix of 33 rows by 30 columns. The located
 * clusters drive a chain of warps, turns and crops, each of which moves the pixels, the points and
 * operateMatrix together, so that corners found in the working image can be carried back to the
 * zone. Row and column segmentation is tried on the straightened image first; failing that,
 * modules are read at computed positions, from the image's dark box or from one cluster. The
 * straightened image, points and pitches stay in the object, and a later resample call depends on
 * them.
 */
#include "sampling/MXSampler.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/MathUtils.h"
#include "sampling/MXWarpMemo.h"
#include "sampling/MaxiCodeReferencePoints.h"
#include "twod/detector/WhiteRectangleDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

// Odd rows sit half a pitch to the right of even ones, which is why the samplers below add half a
// column wherever i & 1 is set.
const int kRows = 33;
const int kCols = 30;

// Both coordinates must be negative: (-1, -1) marks a point that was not found, while (-1, 5) is
// an ordinary point just outside the image.
bool missing(const VTPoint_<int>& p) { return p.x < 0 && p.y < 0; }

// Boundaries of a real grid lie about a pitch apart; a list with a gap
// under half or over one and a half pitches did not find the grid.
bool regular(const std::vector<int>& list, float pitch)
{
    // An empty or one-entry list passes, so the caller checks the sizes first. At pitch 10, gaps
    // of 5 to 15 pass, and a repeated boundary, with its gap of 0, fails the list.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const float gap = static_cast<float>(list[i] - list[i - 1]);
        if (gap < 0.5f * pitch || gap > 1.5f * pitch)
            return false;
    }
    return true;
}

// Boundaries in the list, one closer than half a pitch to the one before
// counted with it: a boundary found twice is still one.
int distinctCount(const std::vector<int>& list, float pitch)
{
    int n = list.empty() ? 0 : 1;
    // Each entry is compared with its direct neighbour: at pitch 10 the list 0, 10, 12, 20 has
    // gaps 10, 2 and 8 and counts as 3.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (static_cast<float>(list[i] - list[i - 1]) >= 0.5f * pitch)
            ++n;
    return n;
}

// The 2x3 affine map of a point, truncated toward zero.
VTPoint_<int> operator*(const VTPoint_<int>& p, const VTMatrix& m)
{
    const cv::Mat& r = m.GetMat();
    return VTPoint_<int>(static_cast<int>(r.at<double>(0, 0) * p.x + r.at<double>(0, 1) * p.y + r.at<double>(0, 2)),
                         static_cast<int>(r.at<double>(1, 0) * p.x + r.at<double>(1, 1) * p.y + r.at<double>(1, 2)));
}

int interpolationFor(const VTMatrix& image, bool binary) { return binary || image.IsBinaryImage() ? 0 : 1; }

// Light border: 0 in binary images, white in grey ones.
int borderFor(bool binary) { return binary ? 0 : 255; }

// Dark when at least 5 of the 3x3 pixels around (x, y) are 255; rows and
// columns outside the image repeat the centre.
bool darkBlock(const cv::Mat& m, int x, int y)
{
    int dark = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        // The centre stands in for what is missing, so (x, y) itself must lie inside the image. At
        // corner (0, 0) the centre pixel is counted four times, and one more dark count makes the
        // block dark.
        const int yy = y + dy >= 0 && y + dy < m.rows ? y + dy : y;
        const unsigned char* row = m.ptr<unsigned char>(yy);
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx >= 0 && x + dx < m.cols ? x + dx : x;
            dark += row[xx] == 255 ? 1 : 0;
        }
    }
    return dark >= 5;
}

// The part of the image inside rect, sharing its pixels: every step after a
// crop reads its images and writes only new ones.
VTRef<VTMatrix> cropView(const VTRef<VTMatrix>& image, const VTRect_<int>& rect)
{
    return MakeRef<VTMatrix>(*image, rect, false);
}

}  // namespace

MXSampler::MXSampler(const VTRef<VTMatrix>& keep1, const VTRef<VTMatrix>& keep2, const VTRef<VTMatrix>& binary,
                     const VTRef<VTMatrix>& grey, const CImageParameters* params, const DecodeUnitSettings* settings)
    : KJQBarocdeModuleSampler(binary, grey, settings),
      imageParameters(params),
      keptImage1(keep1),
      keptImage2(keep2),
      operateMatrix(VTTransform::GetIdentityMatrix()),
      mirrorMode(settings && settings->formatSpecification ? settings->formatSpecification->GetMirrorMode()
                                                           : MM_NORMAL)
{
    // The points start out as missing, and checkDistance rejects them until a sampling has stored
    // real ones.
    for (auto& p : locPoints)
        p = VTPoint_<int>(-1, -1);
}

// Carries four points from the working image back to zone coordinates through the inverse of
// operateMatrix. The matrix is cloned before it is inverted, as later steps still add to it. in
// and out may be the same array, since each point is read in full before its slot is written.
void MXSampler::toZone(const VTPoint_<int>* in, VTPoint_<int>* out) const
{
    if (!operateMatrix || operateMatrix->empty()) {
        if (out != in)
            std::copy(in, in + 4, out);
        return;
    }
    VTMatrix inverse = operateMatrix->Clone();
    inverse.Invert();
    for (int k = 0; k < 4; ++k) {
        VTPoint_<float> q(static_cast<float>(in[k].x), static_cast<float>(in[k].y));
        VTTransform::CalOperatePt(q, q, &inverse);
        out[k] = VTPoint_<int>(MathUtils::round(q.x), MathUtils::round(q.y));
    }
}

ResultPointList MXSampler::zonePoints(const VTPoint_<int>* points) const
{
    ResultPointList list;
    for (int k = 0; k < 4; ++k)
        list.push_back(MakeRef<zxing::ResultPoint>(points[k].x, points[k].y));
    return list;
}

VTRef<KJQSamplerResult> MXSampler::makeResult(VTRef<zxing::BitMatrix> bits, const ResultPointList& points)
{
    VTArrayRef<VTRef<zxing::ResultPoint>> array(static_cast<int>(points.size()));
    for (int k = 0; k < array.size(); ++k)
        array[k] = points[static_cast<std::size_t>(k)];
    return MakeRef<KJQSamplerResult>(bits, array);
}

// Tells whether the image edges are the symbol's edges. Each of the four clusters gives a pitch
// from its distance to either side, and these must agree with each other and with cp and rp within
// 8.5 percent. At width 300 and cp 10, column 11 found at x 115 gives 115 / 11.5 = 10 and 185 /
// 18.5 = 10 and fits; found at x 125 it gives 10.87 and 9.46 and fails.
bool MXSampler::checkDistance(int width, int height, const VTPoint_<int>* points, const int* order, float cp,
                              float rp) const
{
    if (cp <= 0.0f || rp <= 0.0f)
        return false;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& g = InnerLocPts[order[k]];
        const VTPoint_<int>& p = points[order[k]];
        if (missing(p))
            return false;
        float left = static_cast<float>(p.x);
        float right = static_cast<float>(width - p.x);
        // In a mirrored symbol column 0 lies at the right, so the distance to it is measured from
        // that side.
        if (mirrored)
            std::swap(left, right);
        const float m = left / (g.x + 0.5f);
        const float r = p.y / (g.y + 0.5f);
        if (m <= 0.0f || r <= 0.0f)
            return false;
        const bool fits = std::fabs(m - right / (29.5f - g.x)) / m < 0.085f &&
                          std::fabs(r - (height - p.y) / (32.5f - g.y)) / r < 0.085f &&
                          std::fabs(r - rp) / rp < 0.085f && std::fabs(m - cp) / cp < 0.085f;
        if (!fits)
            return false;
    }
    return true;
}

// Builds the map that puts the four clusters at their upright places in a square of the given
// size, with column pitch size / 35 and row pitch size / 38. Three pitches are left before the
// centres of column 0 and row 0. For size 1330, module (11, 10) lands at x = 14 * 38 = 532 and y =
// 13 * 35 = 455.
VTRef<VTMatrix> MXSampler::TransMatByLocModule(int size, const VTPoint_<int>* points, const int* order) const
{
    std::vector<VTPoint_<float>> from;
    std::vector<VTPoint_<float>> to;
    const float s = static_cast<float>(size);
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& g = InnerLocPts[order[k]];
        float x = g.x * s / 35.0f + 3.0f * s / 35.0f;
        const float y = g.y * s / 38.0f + 3.0f * s / 38.0f;
        if (mirrored)
            x = s - x;
        from.emplace_back(static_cast<float>(points[order[k]].x), static_cast<float>(points[order[k]].y));
        to.emplace_back(x, y);
    }
    return VTTransform::GetPerspectiveTransform(from, to);
}

// Reads the grid outward from one cluster's module, without using the image edges. Returns true
// when part of the grid fell outside the image; those modules stay light and a result is made all
// the same, so the caller can choose between keeping it and cropping anew.
bool MXSampler::SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result, const VTPoint_<int>* points,
                             const int* order, float cp, float rp) const
{
    const VTPoint_<int>& g = InnerLocPts[order[0]];
    const VTPoint_<int>& p = points[order[0]];
    const cv::Mat& m = binary.GetMat();
    const int w = m.cols;
    const int h = m.rows;
    const float s = mirrored ? -1.0f : 1.0f;
    // The outer edges of the grid, half a pitch beyond the outer module centres. For column 11 at
    // x 115 with cp 10, xL is -110 - 5 + 115 = 0 and xR is 190 - 5 + 115 = 300.
    const int xL = static_cast<int>((MathUtils::round(-g.x * cp) - cp / 2.0f) * s + static_cast<float>(p.x));
    const int xR = static_cast<int>((MathUtils::round((30 - g.x) * cp) - cp / 2.0f) * s + static_cast<float>(p.x));
    const int yT = static_cast<int>(static_cast<float>(MathUtils::round(-g.y * rp) + p.y) - rp / 2.0f);
    const int yB = static_cast<int>(static_cast<float>(p.y + MathUtils::round((33 - g.y) * rp)) - rp / 2.0f);
    VTPoint_<int> c[4];
    // When mirrored, xL is the right-hand edge, so the two are exchanged; the corners then run
    // from the image's top left, by top right and bottom right, to bottom left in either case.
    if (!mirrored) {
        c[0] = {xL, yT}, c[1] = {xR, yT}, c[2] = {xR, yB}, c[3] = {xL, yB};
    } else {
        c[0] = {xR, yT}, c[1] = {xL, yT}, c[2] = {xL, yB}, c[3] = {xR, yB};
    }
    toZone(c, c);

    auto bits = MakeRef<zxing::BitMatrix>(kCols, kRows);
    bool exceeded = false;
    for (int i = 0; i < kRows; ++i) {
        const int y = p.y + MathUtils::round((i - g.y) * rp);
        // Rows go downward, so past the lower edge none can follow, while above the upper edge
        // later rows may still enter the image. The column loop makes the same distinction, with
        // the sides exchanged when mirrored because its columns run leftward.
        if (y >= h) {
            exceeded = true;
            break;
        }
        if (y < 0) {
            exceeded = true;
            continue;
        }
        for (int j = 0; j < kCols; ++j) {
            // From anchor (11, 10) with cp 10, module (12, 11) is one column plus the half shift
            // of its odd row away: 10 + 5 = 15 pixels.
            const int offset = MathUtils::round((j - g.x) * cp + static_cast<float>(i & 1) * cp / 2.0f);
            const int x = mirrored ? p.x - offset : p.x + offset;
            if (mirrored ? x < 0 : x >= w) {
                exceeded = true;
                break;
            }
            if (mirrored ? x >= w : x < 0) {
                exceeded = true;
                continue;
            }
            if (darkBlock(m, x, y))
                bits->set(j, i);
        }
    }
    result = makeResult(bits, zonePoints(c));
    result->moduleSize = rp;
    result->setConfScore(100);
    return exceeded;
}

bool MXSampler::SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result, const VTPoint_<int>* points,
                             float cp, float rp) const
{
    // Cluster 0 alone: its inner module (11, 10) anchors the grid.
    const int order[6] = {0, 1, 2, 3, 4, 5};
    return SimpleSample(binary, result, points, order, cp, rp);
}

VTRect_<int> MXSampler::getEnclosingRectangle(const VTMatrix& binary)
{
    cv::Mat dark = binary.GetMat() > 235;
    const cv::Rect box = cv::boundingRect(dark);
    // An image without a pixel over 235 gives its whole area, so the sampling that divides this
    // box never gets an empty one from a non-empty image.
    if (box.width <= 0 || box.height <= 0)
        return VTRect_<int>(0, 0, binary.cols(), binary.rows());
    return VTRect_<int>(box.x, box.y, box.width, box.height);
}

// Divides the box of dark pixels evenly into rows and columns, which is right only when the box is
// the symbol's full extent; BarcodeModuleSampling checks this with checkDistance before it comes
// here.
void MXSampler::SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result) const
{
    const VTRect_<int> box = getEnclosingRectangle(binary);
    const int left = box.x, top = box.y, w = box.width, h = box.height;
    VTPoint_<int> c[4] = {{left, top}, {left + w - 1, top}, {left + w - 1, top + h - 1}, {left, top + h - 1}};
    toZone(c, c);
    const cv::Mat& m = binary.GetMat();
    auto bits = MakeRef<zxing::BitMatrix>(kCols, kRows);
    for (int i = 0; i < kRows; ++i) {
        const int y = top + (h / 2 + h * i) / kRows;
        for (int j = 0; j < kCols; ++j) {
            // The module centre in thirtieths of a pixel, kept whole until the division. For w
            // 300, row 1 and column 2 it is 150 + 600 + 150 = 900, so x is 30 from the box's edge.
            // Column 29 of an odd row gives 9000 / 30 = 300, just past the box, and is left light.
            const int o = ((i & 1) * w) / 2 + w * j + w / 2;
            if (o / kCols >= w)
                break;
            const int x = mirrored ? left + w - 1 - o / kCols : left + o / kCols;
            if (x < 0)
                break;
            if (darkBlock(m, x, y))
                bits->set(j, i);
        }
    }
    result = makeResult(bits, zonePoints(c));
    result->moduleSize = static_cast<float>(h) / kRows;
    result->setConfScore(100);
}

// Works out where the outermost module centres of the grid fall, from one cluster point. When they
// are all inside the image it returns false and leaves quad unset; otherwise quad receives, in
// zone coordinates, an area covering both the present image and the grid.
bool MXSampler::IsNeedCrop(const VTMatrix& binary, const VTPoint_<int>& p, const VTPoint_<int>& g, int cp, int rp,
                           VTPoint_<int> quad[4]) const
{
    const int w = binary.cols();
    const int h = binary.rows();
    const float fc = static_cast<float>(cp);
    const float fr = static_cast<float>(rp);
    const int top = p.y + MathUtils::round(-g.y * fr);
    const int bottom = p.y + MathUtils::round((32 - g.y) * fr);
    int left = 0;
    int right = 0;
    if (!mirrored) {
        left = p.x + MathUtils::round(-g.x * fc + fc / 2.0f);
        right = p.x + MathUtils::round((29 - g.x) * fc + fc / 2.0f);
    } else {
        left = p.x - MathUtils::round((29 - g.x) * fc + fc / 2.0f);
        right = p.x - MathUtils::round(-g.x * fc + fc / 2.0f);
    }
    if (top >= 1 && left >= 1 && bottom < h && right < w)
        return false;
    // The area can only grow. At width 300, column 11 at x 125 and cp 10 put the last centre at
    // 125 + 185 = 310, so R becomes 315, while the left side, at 20, leaves L at 0.
    const int L = std::min(0, left - cp / 2);
    const int T = std::min(0, top - rp / 2);
    const int R = std::max(w - 1, right + cp / 2);
    const int B = std::max(h - 1, bottom + rp / 2);
    const VTPoint_<int> q[4] = {{L, T}, {R, T}, {R, B}, {L, B}};
    toZone(q, quad);
    return true;
}

// Cuts the zone out of the source image again, larger, and prepares its grey and binary images.
// The slots are written only at the very end: every early return leaves them as they were, and the
// caller takes empty slots as a failed crop.
void MXSampler::reCropImgAndSampling(const VTPoint_<int> quad[4], const VTMatrix* source, KJQ_CodeArea& area,
                                     VTRef<VTMatrix>& greySlot, VTRef<VTMatrix>& binarySlot) const
{
    if (!source || source->empty())
        return;
    MaxiCodeInfo& maxi = area.maxiCodeInfo;
    // The quad lies in zone coordinates; the zone's transform carries source
    // points into them.
    VTPoint_<int> inSource[4];
    VTMatrix back;
    const bool haveTransform = maxi.transform && !maxi.transform->empty();
    if (haveTransform) {
        back = maxi.transform->Clone();
        back.Invert();
    }
    for (int k = 0; k < 4; ++k) {
        inSource[k] = quad[k];
        if (haveTransform)
            VTTransform::CalOperatePt(quad[k], inSource[k], &back);
    }
    const VTRect_<int> box(inSource, 4);
    // The quad may reach beyond the source, so its bounding box is cut to the source's edges; a
    // box that ends up hardly a pixel wide or high is given up.
    const int x0 = std::max(0, box.x);
    const int y0 = std::max(0, box.y);
    const int x1 = std::min(source->cols() - 1, box.x + box.width - 1);
    const int y1 = std::min(source->rows() - 1, box.y + box.height - 1);
    if (x1 - x0 <= 1 || y1 - y0 <= 1)
        return;
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(*source, VTRect_<int>(x0, y0, x1 - x0, y1 - y0), true);
    if (grey->channels() != 1) {
        cv::Mat g;
        cv::cvtColor(grey->GetMat(), g, cv::COLOR_BGR2GRAY);
        grey = MakeRef<VTMatrix>(g);
    }
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>();
    VT_ImageProcess::BinarizeImage(grey.get(), binary.get(), 0, 0, 10, -1, -1, -1, nullptr, nullptr);
    if (binary->empty())
        return;
    // A binary source is copied as it is, light 255; the sampler reads 255
    // as dark.
    if (grey->IsBinaryImage())
        binary->SetMat(binary->GetMat() == 0);
    // m is built in the order the pixels are treated, first the shift and then the turn, so that
    // it carries source points into the new zone.
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    VTTransform::AddShiftToOperateMat(m.get(), x0, y0);
    // A zone that carries a real angle is turned by it; the unset marker
    // (the most negative int) means none.
    const int angle = area.angle;
    // The marker is tested first because its absolute value does not fit an int. Angles within 3
    // degrees of 0, of a half turn or of a full turn are left alone: 90 turns the zone, while 2,
    // -178 and 358 do not.
    const bool turn = angle != INT_MIN && !(std::abs(angle) >= 177 && std::abs(angle) <= 183) &&
                      std::abs(angle) <= 356 && !(angle >= -3 && angle <= 3);
    if (turn) {
        VTMatrix rotation;
        VTMatrix turnedGrey;
        VTMatrix turnedBinary;
        VTTransform::Rotate(grey.get(), &turnedGrey, angle, interpolationFor(*grey, false), &rotation, 0, 255,
                            nullptr);
        VTTransform::Rotate(binary.get(), &turnedBinary, angle, 0, nullptr, 0, 0, nullptr);
        // Images and matrix change together or not at all; adding the rotation without turned
        // pixels would make every mapped point wrong.
        if (!turnedGrey.empty() && !turnedBinary.empty() && !rotation.empty()) {
            grey = MakeRef<VTMatrix>(turnedGrey);
            binary = MakeRef<VTMatrix>(turnedBinary);
            VTTransform::AddRotateMatToOperateMat(m.get(), &rotation);
        }
    }
    // point2 is the centre in source coordinates. Mapping it through the new matrix renews point1,
    // from which BarcodeModuleSampling starts to locate.
    VTTransform::CalOperatePt(maxi.point2, maxi.point1, m.get());
    maxi.transform = m;
    greySlot = grey;
    binarySlot = binary;
}

// Returns 1 for bits read through segmented rows and columns, 0 for bits read at computed
// positions, and -1 when there is no usable image or area or the clusters are not located. The
// settings parameter is unnamed and not read; the member is used instead.
int MXSampler::BarcodeModuleSampling(VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyGrid,
                                     const KJQ_CodeArea* area, const DecodeUnitSettings*, bool resample,
                                     bool allowRecrop)
{
    // A resample skips locating and straightening and reads the stored image once more, with the
    // points, order and pitches the last full pass left behind.
    if (resample) {
        if (!storedImage || storedImage->empty())
            return -1;
        if (checkDistance(storedImage->cols(), storedImage->rows(), locPoints, locOrder, colPitch, rowPitch))
            SimpleSample(*storedImage, result);
        else
            SimpleSample(*storedImage, result, locPoints, locOrder, colPitch, rowPitch);
        return 0;
    }
    if (!area || !image || image->empty())
        return -1;
    const MaxiCodeInfo& maxi = area->maxiCodeInfo;
    VTPoint_<int> centre = maxi.point1;
    operateMatrix = VTTransform::GetIdentityMatrix();
    const float radius = maxi.size;
    const int a = maxi.value2 > 0 ? maxi.value2 : static_cast<int>(2.0f * radius);
    const int b = maxi.value1 > 0 ? maxi.value1 : static_cast<int>(2.0f * radius);
    VTRef<VTMatrix> binary = image;
    VTRef<VTMatrix> grey = greyImage && !greyImage->empty() ? greyImage : image;
    // Without a grey image both names refer to one matrix. The steps below keep it so, which saves
    // treating the same pixels twice and lets calBits be told that there is no grey image.
    const bool greyIsBinary = grey.get() == binary.get();
    VTPoint_<int> points[6];
    int order[6] = {0, 0, 0, 0, 0, 0};
    const int angle = locate(*binary, centre, a, b, points, order);
    if (angle < 0)
        return -1;

    // Missing points are skipped, since moving the (-1, -1) marker would turn it into what looks
    // like a found point.
    auto mapPoints = [&](auto map) {
        map(centre);
        for (auto& p : points)
            if (!missing(p))
                map(p);
    };
    auto crop = [&](const VTRect_<int>& rect) {
        binary = cropView(binary, rect);
        grey = greyIsBinary ? binary : cropView(grey, rect);
        mapPoints([&](VTPoint_<int>& p) { p = VTPoint_<int>(p.x - rect.x, p.y - rect.y); });
        VTTransform::AddShiftToOperateMat(operateMatrix.get(), rect.x, rect.y);
    };
    // Both images are warped before either is replaced, so a failure in the second leaves images,
    // points and operateMatrix still matching.
    auto warp = [&](VTRef<VTMatrix> h, int width, int height) {
        // The corrections, and the grey image, repeat over the zone's binary images.
        VTRef<VTMatrix> warpedBinary = MXWarpMemo::Warp(*binary, *h, width, height, 0, 0, false);
        if (!warpedBinary)
            return;
        VTRef<VTMatrix> warpedGrey = warpedBinary;
        if (!greyIsBinary) {
            warpedGrey = MXWarpMemo::Warp(*grey, *h, width, height, interpolationFor(*grey, false), borderFor(false),
                                          true);
            if (!warpedGrey)
                return;
        }
        binary = warpedBinary;
        grey = warpedGrey;
        mapPoints([&](VTPoint_<int>& p) { VTTransform::CalOperatePt(p, p, h.get()); });
        VTTransform::AddPrespectiveMatToOperateMat(operateMatrix.get(), h.get());
    };
    // Crops to the rectangle found around the centre, searching no further than limit or the
    // image's shorter side. When none is found the image stays uncropped and the later steps work
    // on it as it is.
    auto frameCrop = [&](int limit) {
        VTRef<zxing::WhiteRectangleDetector> detector =
            zxing::WhiteRectangleDetector::create(binary, static_cast<int>(6.0f * radius), centre.x, centre.y);
        if (!detector)
            return;
        int left = 0, right = 0, top = 0, bottom = 0;
        const int bound = std::min({binary->cols() - 1, binary->rows() - 1, limit});
        if (detector->detectRectBound(left, right, top, bottom, settings, bound, false) && right > left &&
            bottom > top)
            crop(VTRect_<int>(left, top, right - left, bottom - top));
    };

    // Fitted clusters lie on one grid by construction; their rounding
    // alone can fail the regularity test.
    if (!gridFitted && !checkLocAngle(points, order)) {
        const int s = std::min(binary->cols(), binary->rows());
        VTRef<VTMatrix> h = TransMatByLocModule(s, points, order);
        if (h && !h->empty())
            warp(h, s, s);
    } else if (angle != 0) {
        VTMatrix rotation;
        auto turnedBinary = MakeRef<VTMatrix>();
        VTTransform::Rotate(binary.get(), turnedBinary.get(), angle, 0, &rotation, 0, 0, nullptr);
        VTRef<VTMatrix> turnedGrey = turnedBinary;
        if (!greyIsBinary) {
            turnedGrey = MakeRef<VTMatrix>();
            VTTransform::Rotate(grey.get(), turnedGrey.get(), angle, interpolationFor(*grey, false), nullptr, 0,
                                borderFor(false), nullptr);
        }
        // The points and operateMatrix take the rotation only once both turned images exist, as in
        // warp.
        if (!turnedBinary->empty() && !turnedGrey->empty() && !rotation.empty()) {
            binary = turnedBinary;
            grey = turnedGrey;
            mapPoints([&](VTPoint_<int>& p) { p = p * rotation; });
            VTTransform::AddRotateMatToOperateMat(operateMatrix.get(), &rotation);
        }
    }
    // The pitches are measured in pixels of the present image, so they are taken after the warp or
    // turn and again after the correction below; the second crop's limit, 33 row pitches, relies
    // on the newer value.
    calModuleSize(points, order, colPitch, rowPitch);
    frameCrop(static_cast<int>(33.0f * radius / 5.0f));

    VTRef<VTMatrix> correction;
    VTRect_<int> rect;
    bool needsWarp = false;
    // The correction comes as a matrix or as a plain rectangle, and needsWarp tells which of the
    // two was filled in. The warp keeps the image size.
    if (canCorrectImage(*grey, *binary, correction, rect, centre, colPitch, rowPitch, needsWarp)) {
        if (needsWarp)
            warp(correction, grey->cols(), grey->rows());
        else
            crop(rect);
    }
    calModuleSize(points, order, colPitch, rowPitch);
    frameCrop(static_cast<int>(33.0f * rowPitch));

    // Stored after the last geometric step, so that points and image share coordinates, and before
    // the segmentation, so that a resample is possible whichever way this pass ends.
    storedImage = binary;
    std::copy(points, points + 6, locPoints);
    std::copy(order, order + 6, locOrder);
    const bool tight = checkDistance(binary->cols(), binary->rows(), points, order, colPitch, rowPitch);

    std::vector<int> rows;
    const bool small = rowPitch <= 4.0f;
    const bool rowsFound = small ? SegRowSmall(rows, *grey, *binary, static_cast<int>(rowPitch),
                                               static_cast<int>(colPitch), kRows)
                                 : SegRows(rows, *grey, *binary, static_cast<int>(rowPitch), static_cast<int>(colPitch));
    std::vector<int> even;
    std::vector<int> odd;
    if (rowsFound) {
        if (small)
            segColsSmall(*grey, *binary, rows, rowPitch, colPitch, even, odd);
        else
            segCols(*grey, rows, colPitch, even, odd);
        const bool boundaries = !small;
        // Thirty columns have 31 boundaries, and the 29 whole columns of an odd row have 30. When
        // the lists do not fit, or calBits gives no result, control goes on to the computed grids
        // below.
        if (even.size() == 31 && odd.size() == 30 && regular(even, colPitch) && regular(odd, colPitch) &&
            (!boundaries || regular(rows, rowPitch))) {
            calBits(*binary, greyIsBinary ? nullptr : grey.get(), greyGrid, result, rows, even, odd);
            if (result) {
                result->moduleSize = colPitch;
                return 1;
            }
        }
    }
    // 33 rows of 30 columns: fewer found means the crop ends short of the
    // symbol, however even the clusters' distances to its edges came out,
    // and only the grid from the clusters spans it. Small rows are listed
    // by their centres, larger ones by boundaries.
    const int rowsSeen = small ? static_cast<int>(rows.size()) : distinctCount(rows, rowPitch) - 1;
    // At row pitch 10, 34 boundaries with two of them 3 pixels apart count as 33, thus 32 rows,
    // and the crop is taken as cut short. The column lists are filled only when the rows were
    // found, so they are judged only then.
    const bool cutShort = rowsSeen < kRows || (rowsFound && (distinctCount(even, colPitch) - 1 < kCols ||
                                                             distinctCount(odd, colPitch) < kCols));
    if (tight && !cutShort) {
        SimpleSample(*binary, result);
        return 0;
    }
    const bool exceeded = SimpleSample(*binary, result, points, order, colPitch, rowPitch);
    VTPoint_<int> quad[4];
    // One new crop at most: the nested call passes false for allowRecrop, which ends the
    // recursion.
    if (exceeded && allowRecrop &&
        IsNeedCrop(*binary, points[order[0]], InnerLocPts[order[0]], static_cast<int>(colPitch),
                   static_cast<int>(rowPitch), quad)) {
        KJQ_CodeArea again(binary->cols(), binary->rows());
        // A separate area with its own transform, because the new crop rewrites the centre and the
        // transform and the caller's area must keep its own.
        again.maxiCodeInfo = maxi;
        if (maxi.transform)
            again.maxiCodeInfo.transform = maxi.transform->CloneRef();
        again.maxiCodeSourceImage = area->maxiCodeSourceImage;
        VTRef<VTMatrix> newGrey;
        VTRef<VTMatrix> newBinary;
        reCropImgAndSampling(quad, area->maxiCodeSourceImage, again, newGrey, newBinary);
        // The sampler goes over to the new images for good. If the crop failed, the nested call
        // runs on the old ones. It resets operateMatrix, so the corners it reports belong to
        // whichever zone image it read.
        if (newGrey && newBinary) {
            image = newBinary;
            greyImage = newGrey;
        }
        return BarcodeModuleSampling(result, greyGrid, &again, settings, resample, false);
    }
    return 0;
}

extern "C" {

void InitMxSample(VTRef<VTObjectBase>& sampler, const VTRef<VTMatrix>& keep1, const VTRef<VTMatrix>& keep2,
                  const VTRef<VTMatrix>& binary, const VTRef<VTMatrix>& grey, const CImageParameters* params,
                  const DecodeUnitSettings* settings)
{
    sampler = MakeRef<MXSampler>(keep1, keep2, binary, grey, params, settings);
}

int MaxiCodeSampling(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyGrid,
                     const KJQ_CodeArea* area, const DecodeUnitSettings* settings, bool resample, bool allowRecrop)
{
    // An object of another type gives -1, the same value as a failed sampling, so callers cannot
    // tell the two apart.
    auto* mx = dynamic_cast<MXSampler*>(sampler.get());
    return mx ? mx->BarcodeModuleSampling(result, greyGrid, area, settings, resample, allowRecrop) : -1;
}
}

}  // namespace kjq
}  // namespace veltrosan
