// The one-dimensional fast-scan mode of DP_CandidateBarcodeZones: candidates
// of the fast-scan locator go to decoding with their scan lines as they come;
// nothing joins the zone list.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "oned/RowsAcrossBarsCorners.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTRect.h"
#include "scanlocators/FastScanLocator.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/MapQuadVertices.h"

namespace veltrosan {
namespace kjq {

namespace {

using CodeInf = FastScanLocator::CodeInf;

// The decoder leaves this one-dimensional status on zones whose scan lines
// disagree: no wider zone will read them either.
constexpr int kLinesDisagree = 2;
constexpr int kLineLength = 200;

// The remainder of a negative int is negative in C++: -90 % 360 stays -90 and becomes 270 here.
// Results lie in 0 to 359, which the angle comparisons below count on.
int Mod360(int a)
{
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// Edges 1 and 3 run opposite ways within 4 degrees.
bool SidesOpposite(const KJQ_CodeArea& zone)
{
    // Adding 180 turns exact opposition into 0, and the second wrap puts small deviations at both
    // ends of the circle. Angles 10 and 190 give 0; 10 and 192 give -2, wrapped to 358, which
    // still passes.
    int d = Mod360(zone.GetEdge(1).CalcAngle()) - Mod360(zone.GetEdge(3).CalcAngle()) + 180;
    d = Mod360(d);
    return d <= 4 || d >= 356;
}

// The direction across the bars as the zone's top and bottom edges give it.
int AcrossBars(const KJQ_CodeArea& zone)
{
    // The line joins the middles of the top and bottom edges and so follows the bars; a quarter
    // turn gives the direction across them. A line at 300 degrees gives 390 % 360 = 30.
    const VT_LineSegmentEnhanced along(zone.GetEdge(0).CalcMiddlePointCoord(), zone.GetEdge(2).CalcMiddlePointCoord());
    return (Mod360(along.CalcAngle()) + 90) % 360;
}

// The upper bound handles angles on either side of 0: 2 and 358 have a gap of 356 and count as
// equal. 90 and 94 are equal too, while 90 and 95 differ.
bool Differs(int d, int a)
{
    const int gap = std::abs(d - a);
    return gap > 4 && gap <= 355;
}

// A tilted candidate's top and bottom edges turned square to its bars.
void SquareToBars(KJQ_CodeArea& zone, float tilt)
{
    // A shift of 0.2 pixels per row is a lean of about 11 degrees; anything smaller leaves the
    // zone as it is.
    if (std::fabs(tilt) < 0.2f)
        return;
    const int a = zone.GetOrientationAngle();
    const int d = AcrossBars(zone);
    if (!Differs(d, a) || !SidesOpposite(zone))
        return;
    VTPoint_<int> mean(0, 0);
    for (int k = 0; k < 4; ++k) {
        mean.x += zone.GetVertex(k).x;
        mean.y += zone.GetVertex(k).y;
    }
    mean.x /= 4;
    mean.y /= 4;
    // Both edges turn by the same angle about the same centre, so their relation to each other is
    // kept. Edges 1 and 3 stay, and the corners have to be recomputed from the crossings, or they
    // would still describe the old edges.
    VT_LineSegmentEnhanced* edges = zone.GetEdges();
    edges[0].Rotate(mean, d - a);
    edges[2].Rotate(mean, d - a);
    zone.CalcIntersectionsOfEdges();
}

// The corners are written from the top left clockwise, so edge 0 is again the top and edge 2 the
// bottom, whatever the slant of the zone before.
void BoundingBox(KJQ_CodeArea& zone)
{
    const VTRect_<int> box(zone.GetVertices(), 4);
    const VTPoint_<int> tl = box.GetTLPoint();
    const VTPoint_<int> br = box.GetBRPoint();
    const VTPoint_<int> corners[4] = {tl, {br.x, tl.y}, br, {tl.x, br.y}};
    zone.SetVertices(corners);
}

// The zone of a second chance: lines along the tilt through the corners,
// crossed, clamped into the image and ordered clockwise.
void FitToTilt(KJQ_CodeArea& zone, float tilt, int width, int height)
{
    // The lean in whole degrees, fraction cut off: a tilt of 0.5 is 26.57 degrees and gives 26.
    // The sign is dropped here and chooses the branch below; a tilt of 0 takes the second.
    const int t = static_cast<int>(std::atan(std::fabs(tilt)) * 180.0 / 3.141592653);
    const VTPoint_<int>* v = zone.GetVertices();
    VT_LineSegmentEnhanced lines[4];
    if (tilt > 0) {
        lines[0] = VT_LineSegmentEnhanced(v[0], t + 270, kLineLength);
        lines[1] = VT_LineSegmentEnhanced(v[2], t + 90, kLineLength);
        lines[2] = VT_LineSegmentEnhanced(v[1], t + 180, kLineLength);
        lines[3] = VT_LineSegmentEnhanced(v[3], t, kLineLength);
    } else {
        lines[0] = VT_LineSegmentEnhanced(v[3], 90 - t, kLineLength);
        lines[1] = VT_LineSegmentEnhanced(v[1], 270 - t, kLineLength);
        lines[2] = VT_LineSegmentEnhanced(v[0], 360 - t, kLineLength);
        lines[3] = VT_LineSegmentEnhanced(v[2], 180 - t, kLineLength);
    }
    VTPoint_<int> corners[4];
    const int pairs[4][2] = {{0, 2}, {0, 3}, {1, 3}, {1, 2}};
    for (int k = 0; k < 4; ++k) {
        VTPoint_<int> p = v[k];
        const VT_LS_Intersection_Status status =
            lines[pairs[k][0]].CalcIntersectionOfTwoLinesEnhanced(lines[pairs[k][1]], p);
        // The corners are gathered in a local array and stored after the loop, so this return
        // leaves the zone as it came in, not half changed.
        if (status == LSIS_PARALLEL || status == LSIS_SAME_LINE)
            return;
        corners[k] = VTPoint_<int>(std::clamp(p.x, 0, width - 1), std::clamp(p.y, 0, height - 1));
    }
    VT_Quad::SetVerticesToClockWise(corners, -1);
    zone.SetVertices(corners);
}

// Keeps in the zone's row ends two rows beside its centre square to the bars
// (tilt: the bars' shift in x per row), each from the zone's left side to
// its right; the reads' corners grow from them.
void KeepRowsAcrossBars(KJQ_CodeArea& zone, float tilt)
{
    const VTPoint_<int>* v = zone.GetVertices();
    VTPoint_<int> centre(0, 0);
    for (int k = 0; k < 4; ++k) {
        centre.x += v[k].x;
        centre.y += v[k].y;
    }
    centre.x /= 4;
    centre.y /= 4;
    // Across the bars: (1, tilt) turned from the bars' direction (-tilt, 1).
    const float norm = std::sqrt(tilt * tilt + 1.0f);
    // A unit vector, so that a shift of 1 below means one pixel. A tilt of 0.75 has norm 1.25 and
    // gives (0.8, 0.6).
    const VTPoint_<float> across(1.0f / norm, tilt / norm);
    const VT_LineSegmentEnhanced left(v[3], v[0]);
    const VT_LineSegmentEnhanced right(v[1], v[2]);
    std::pair<VTPoint_<int>, VTPoint_<int>> rows[2];
    for (int k = 0; k < 2; ++k) {
        // One pixel above and below the centre, along the bars.
        const float shift = k == 0 ? -1.0f : 1.0f;
        // For upright bars across is (1, 0), and the rows pass one pixel above and one below the
        // centre. The upper row comes first, an order that tells which side of the zone a row
        // belongs to.
        const VTPoint_<int> through(static_cast<int>(std::lround(centre.x - shift * across.y)),
                                    static_cast<int>(std::lround(centre.y + shift * across.x)));
        // The second point lies 100 pixels away because both points are rounded to whole pixels:
        // half a pixel over that distance turns the row by about 0.3 degrees, where a near point
        // would turn it far more.
        const VT_LineSegmentEnhanced row(
            through, VTPoint_<int>(static_cast<int>(std::lround(through.x + 100.0f * across.x)),
                                   static_cast<int>(std::lround(through.y + 100.0f * across.y))));
        VTPoint_<int> a, b;
        // Both rows are needed, so when one of them misses a side nothing is stored and the zone
        // keeps the pointPairs it had.
        if (!row.CalcIntersectionOfTwoLines(left, a, -1, -1, 0.0f) ||
            !row.CalcIntersectionOfTwoLines(right, b, -1, -1, 0.0f))
            return;
        rows[k] = {a, b};
    }
    zone.oneDInfo.pointPairs = {rows[0], rows[1]};
}

// A read of a second-chance zone, which is no more than the scanned strip
// turned to the tilt, gives the strip's corners: they grow along the bars
// over the grey image (in source coordinates through toImage), binarised
// around the read. Stacked symbols keep theirs.
void GrowToTheBars(DecodeBarcodeObject& barcode, const VTMatrix& gray, const VTMatrix* toImage)
{
    constexpr std::uint64_t kStacked = 0x16000ULL;  // DataBar stacked, stacked omnidirectional, expanded stacked
    const std::uint64_t format = barcode.GetFormat();
    // The stacked formats are excluded by their own bits, even where a DataBar bit lets them past
    // the first test.
    if (!(format & (BF_ONED | BF_GS1_DATABAR)) || (format & kStacked))
        return;
    // This is a copy: the mapping below may change it freely, and the barcode keeps its corners on
    // each early return.
    VT_Quad quad = barcode.GetRegionQuad();
    VTRef<VTMatrix> back;
    if (toImage && !toImage->empty()) {
        cv::Mat inverse;
        // A 2x3 affine matrix is not square and needs its own inversion, while cv::invert returns
        // 0 for a singular 3x3 one. Without an inverse the grown corners could not be brought
        // back, so the method gives up. With no matrix at all, back stays null and the coordinates
        // are used as they are.
        if (toImage->rows() == 2 && toImage->cols() == 3)
            cv::invertAffineTransform(toImage->GetMat(), inverse);
        else if (toImage->rows() != 3 || toImage->cols() != 3 || cv::invert(toImage->GetMat(), inverse) == 0.0)
            return;
        back = MakeRef<VTMatrix>(inverse);
        MapQuadVertices(quad, toImage);
    }
    VTPoint_<int> v[4];
    quad.GetVertices(v, 4);
    // The row through the middle of the short sides, one pixel either side.
    const VTPoint_<float> left((v[0].x + v[3].x) / 2.0f, (v[0].y + v[3].y) / 2.0f);
    const VTPoint_<float> right((v[1].x + v[2].x) / 2.0f, (v[1].y + v[2].y) / 2.0f);
    const float width = std::hypot(right.x - left.x, right.y - left.y);
    // Besides refusing very short rows, this keeps the division by width below away from 0.
    if (width < 8.0f)
        return;
    // The unit normal of the row, so it points along the bars towards edge 0. From (10, 50) to
    // (110, 50) it is (0, -1): a shift of 1 lands on y = 49, above the row.
    const VTPoint_<float> across((right.y - left.y) / width, -(right.x - left.x) / width);
    // The bars may reach the strip's width above and below it.
    const VTRect_<int> box(v, 4);
    const int reach = static_cast<int>(width);
    // The crop extends the box by the row's length on each side, and the 1 counts the last pixel
    // in. Intersecting with the image rectangle cuts off what lies outside and may leave nothing,
    // which has to be caught before the crop is taken.
    const cv::Rect around = cv::Rect(box.GetTLPoint().x - reach, box.GetTLPoint().y - reach,
                                     box.GetBRPoint().x - box.GetTLPoint().x + 2 * reach + 1,
                                     box.GetBRPoint().y - box.GetTLPoint().y + 2 * reach + 1) &
                            cv::Rect(0, 0, gray.cols(), gray.rows());
    if (around.width <= 0 || around.height <= 0)
        return;
    cv::Mat binary;
    // Otsu's method picks the threshold from the crop's own histogram and ignores the 0 passed in,
    // so brightness elsewhere in the image has no influence.
    cv::threshold(gray.GetMat()(around), binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const auto inCrop = [&](const VTPoint_<float>& p, float shift) {
        return VTPoint_<int>(static_cast<int>(std::lround(p.x + shift * across.x)) - around.x,
                             static_cast<int>(std::lround(p.y + shift * across.y)) - around.y);
    };
    const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> rows = {{inCrop(left, 1.0f), inCrop(right, 1.0f)},
                                                                       {inCrop(left, -1.0f), inCrop(right, -1.0f)}};
    // Three modules, but at least 2 pixels: a module size of 2 gives 6, one of 0.5 gives 2.
    const int margin = std::max(2, MathUtils::round(3.0f * static_cast<float>(barcode.GetModuleSize())));
    VTPoint_<int> grown[4];
    if (!RowsAcrossBarsCorners(VTMatrix(binary), rows, margin, grown))
        return;
    // The corners were found in the crop; its offset has to be added before they can be compared
    // with quad or mapped back.
    for (VTPoint_<int>& p : grown)
        p = VTPoint_<int>(p.x + around.x, p.y + around.y);
    // Corners stay in the order the read gave them: the first row is on the
    // side of edge 0.
    VT_Quad larger(grown);
    // Both quads are in grey-image coordinates at this point, so their areas compare directly.
    // Growth that gains no area is discarded.
    if (larger.GetArea() <= quad.GetArea())
        return;
    if (back)
        MapQuadVertices(larger, back.get());
    VTPoint_<int> corners[4];
    larger.GetVertices(corners, 4);
    barcode.GetRegionQuad().SetVertices(corners);
}

// The row ends are stored apart from the corners, so a zone whose corners are mapped back from the
// turned image needs this call with the same matrix. An empty list is left empty.
void MapRowEnds(KJQ_CodeArea& zone, const VTMatrix* m)
{
    for (auto& ends : zone.oneDInfo.pointPairs) {
        const VTPoint_<int> from[2] = {ends.first, ends.second};
        VTPoint_<int> to[2];
        VTTransform::CalOperatePts(from, to, 2, m);
        ends = {to[0], to[1]};
    }
}

}  // namespace

// Up to two passes run, the first over the upright image and the second over the turned one.
// Within a pass, candidates are decoded as the locator yields them; those that failed with a good
// enough score then get one more try with a zone refitted to their tilt. A pass ends the whole
// method early on an exit request or once enough barcodes are read.
void DP_CandidateBarcodeZones::LocatedBarcodesByFastScan()
{
    VTRef<DP_EnhanceImage> enhanced;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        enhanced = m_enhancedGray;
    }
    VTRef<VTMatrix> gray = enhanced ? enhanced->GetEntityData(true) : nullptr;
    if (!gray || gray->empty() || !m_mode)
        return;
    const int width = gray->cols();
    const int height = gray->rows();
    const VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    const VTLX_BinarizationModeStruct binarization =
        m_binarizationMode ? *m_binarizationMode : VTLX_BinarizationModeStruct();
    const int direction = m_mode->scanDirection;
    const std::vector<VT_Quad> decodedQuads = decodedQuadsInEnhancedImage(width, height);
    const VTRef<VTMatrix> toImage = enhanced->GetTransformMatFromSourceImage();
    // x' = y, y' = width - 1 - x, and back.
    VTRef<VTMatrix> turn;
    VTRef<VTMatrix> back;
    // Declared outside the loop so that a window learned in the upright pass also serves the
    // turned one.
    int narrowWindow = 0;

    for (int pass = 0; pass < 2; ++pass) {
        // Direction 1 leaves out the upright pass and 2 the turned one; other values run both.
        if ((pass == 0 && direction == 1) || (pass == 1 && direction == 2))
            continue;
        const bool turned = pass == 1;
        VTRef<VTMatrix> scan = gray;
        if (turned) {
            // With a width of 100, pixel (99, 10) goes to (10, 0) and (0, 10) goes to (10, 99).
            // The turned image therefore has width rows and height columns.
            turn = MakeRef<VTMatrix>(2, 3, CV_64FC1, 0, true);
            cv::Mat& t = turn->GetMat();
            t.at<double>(0, 1) = 1.0;
            t.at<double>(1, 0) = -1.0;
            t.at<double>(1, 2) = width - 1;
            back = VTTransform::GetRotateInvertedMatrix(turn.get());
            scan = MakeRef<VTMatrix>(width, height, CV_8UC1, 0, true);
        }
        FastScanLocator locator(nullptr, binarization, m_mode->scanStride, gray, turned);
        if (narrowWindow > 0)
            locator.SetNarrowWindow(narrowWindow);
        // Each pass has a locator of its own, so the barcodes already decoded must be masked
        // again, in the coordinates of the image that pass scans.
        for (const VT_Quad& quad : decodedQuads) {
            VTPoint_<int> corners[4];
            quad.GetVertices(corners, 4);
            if (turned) {
                const VTPoint_<int> upright[4] = {corners[0], corners[1], corners[2], corners[3]};
                VTTransform::CalOperatePts(upright, corners, 4, turn.get());
            }
            locator.InitialMask(corners);
        }

        std::vector<FastScanLocator::StartPlace> places;
        std::vector<FastScanLocator::Segments> lines;
        std::vector<CodeInf> found;
        int placeIndex = 0;
        int counter = 0;
        for (bool more = true; more;) {
            CodeInf candidate;
            const bool got = locator.GetSuspectedCodeArea(scan, places, found, candidate, placeIndex, lines, more);
            if (IsNeedExiting())
                return;
            // Set once, when three candidates have been collected: a module size of 4 gives 2 * 4
            // + 1 = 9, and sizes up to 3 give 7. The value is then nonzero, which keeps this
            // branch from running again.
            if (narrowWindow == 0 && found.size() > 2) {
                narrowWindow = candidate.moduleSize > 3.0f ? static_cast<int>(2 * candidate.moduleSize + 1) : 7;
                locator.SetNarrowWindow(narrowWindow);
            }
            if (!got || !candidate.area)
                continue;
            // The area is held by reference, so the angle and level written to zone are also seen
            // through the copy of the candidate that goes into found.
            KJQ_CodeArea& zone = *candidate.area;
            zone.oneDInfo.level = 0;
            const int a = zone.GetOrientationAngle();
            const int d = AcrossBars(zone);
            // The measured direction is taken only when the sides are reliable, the tilt is clear
            // and the modules exceed 2 pixels. With a = 90 and d = 105 the angle becomes 105; if
            // one condition fails it stays 90.
            zone.angle = SidesOpposite(zone) && std::fabs(candidate.tilt) >= 0.2f && zone.moduleSize > 2 &&
                                 Differs(d, a)
                             ? d
                             : a;

            std::vector<std::vector<int>> widths;
            std::vector<int> totals;
            FastScanLocator::Get3Lines(candidate, widths, totals);
            // The changes below go to a clone, because the second phase starts again from the
            // candidate's own corners.
            VTRef<KJQ_CodeArea> clone = zone.Clone();
            clone->locationMode = LM_ONED_FAST_SCAN;
            clone->oneDInfo.decodedRows = widths;
            clone->oneDInfo.values = totals;
            // This has to come before the next two calls: the row ends are found on the slanted
            // sides, which SquareToBars may move and BoundingBox replaces.
            KeepRowsAcrossBars(*clone, candidate.tilt);
            SquareToBars(*clone, candidate.tilt);
            BoundingBox(*clone);
            clone->formatContainer.locatedType = LBF_ONED;
            if (turned) {
                MapQuadVertices(*clone, back.get());
                MapRowEnds(*clone, back.get());
                clone->angle = 90;
            }
            // Zones are upright whatever the pass: they go with the upright image.
            VTRef<SectionResultUnitBase> result;
            VTRef<LocalizedBarcodeObject> object =
                decodeZone(clone.get(), gray, identity, false, std::string(), result);
            if (object) {
                object->oneDInfo.decodedRows.clear();
                object->oneDInfo.pointPairs.clear();
                // The status arrives on the decoded object, not on the candidate's zone, and must
                // be carried over for the second phase to skip this candidate.
                if (object->oneDInfo.level == kLinesDisagree)
                    zone.oneDInfo.level = kLinesDisagree;
            }
            if (result && !result->GetElementsVec().empty())
                candidate.decoded = true;
            // Each candidate is masked and then appended, decoded or not. The two belong together,
            // since the second phase compares mask labels with positions in found.
            locator.FillMask(scan, candidate, counter, false, false);
            if (CheckSuccessCodeSuitableBarocdeMatch())
                return;
            found.push_back(candidate);
        }

        // Taken before the loop, because successful retries append to found. The loop does reach
        // those copies, but they are marked decoded and are passed over.
        const std::size_t firstPhase = found.size();
        const float threshold = static_cast<float>(m_mode->confidenceThreshold);
        const VTMatrix* mask = locator.LabelMask();
        for (std::size_t i = 0; i < found.size(); ++i) {
            const CodeInf& c = found[i];
            // The score must exceed the threshold: with 30, a score of 30 is skipped.
            if (c.decoded || !(c.score > threshold) || !c.area || c.area->oneDInfo.level == kLinesDisagree)
                continue;
            bool ownsItsArea = false;
            if (mask && !c.centreSegments.empty()) {
                const VTPoint_<int> p = c.centreSegments[c.centreSegments.size() / 2].startPixel;
                // The range test has to come first, as the matrix access does not promise one. A
                // label equal to i means that the pixel in the middle of this candidate is still
                // its own, and the repeat check is then not needed.
                ownsItsArea = p.x >= 0 && p.y >= 0 && p.x < mask->cols() && p.y < mask->rows() &&
                              mask->GetMat().at<unsigned short>(p.y, p.x) == static_cast<int>(i);
            }
            if (!ownsItsArea &&
                locator.CheckRepeat5(mask, found, c, c.moduleSize, static_cast<int>(firstPhase)))
                continue;
            VTRef<KJQ_CodeArea> clone = c.area->Clone();
            SquareToBars(*clone, c.tilt);
            // The limits are those of the scanned image, so in the turned pass columns and rows
            // have changed places. The mapping back to the upright image must follow this step.
            FitToTilt(*clone, c.tilt, scan->cols(), scan->rows());
            // The first phase asked for one-dimensional formats alone; the retry also allows
            // DataBar.
            clone->formatContainer.locatedType = LBF_ONED | LBF_GS1_DATABAR;
            clone->locationMode = LM_ONED_FAST_SCAN;
            if (turned) {
                MapQuadVertices(*clone, back.get());
                const int alpha = clone->angle;
                // Angles within 5 degrees of level become exactly 90 and the others gain a quarter
                // turn: 3 gives 90, 30 gives 120, and 300 gives 30.
                clone->angle = (alpha >= 0 && alpha <= 5) || (alpha >= 355 && alpha <= 360) ? 90 : (alpha + 90) % 360;
            }
            VTRef<SectionResultUnitBase> result;
            decodeZone(clone.get(), gray, identity, false, std::string(), result);
            if (result)
                for (VTRef<VTRegionObject>& element : result->GetElementsVec())
                    if (auto* barcode = dynamic_cast<DecodeBarcodeObject*>(element.get()))
                        GrowToTheBars(*barcode, *gray, toImage.get());
            if (result && !result->GetElementsVec().empty()) {
                found[i].decoded = true;
                locator.FillMask(scan, found[i], counter, true, false);
                // The append may move the storage of found, which makes c invalid; nothing after
                // this point in the round may use it.
                const CodeInf again = found[i];
                found.push_back(again);
            }
            if (IsNeedExiting() || CheckSuccessCodeSuitableBarocdeMatch())
                return;
        }

        // An expected count of 0 asks for at least one barcode.
        const int expected = m_decoder && m_decoder->setting ? m_decoder->setting->GetExpectedBarcodesCount() : 0;
        // With an expected count of 3 and 2 decoded, the turned pass still runs; with 0 expected,
        // one barcode is enough to leave it out. A negative count disables this stop.
        if (expected >= 0 && decodedCount() >= std::max(expected, 1))
            return;
    }
}

}  // namespace kjq
}  // namespace veltrosan
