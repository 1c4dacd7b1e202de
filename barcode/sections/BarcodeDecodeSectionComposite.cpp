/*
 * Starts from one decoded result and its zone, works out where the other half should lie in the
 * zone's binary image, decodes that area and merges both halves into one element. A linear result
 * is searched from outward of its edge 0, a lone MicroPDF417 component past its edge 2. Corners
 * are mapped to the binary image for the search, but to the source image for the final quad. An
 * empty reference means that no composite was made, and the first result is left as it was.
 */
#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "classification/BarcodeFormatClassifier.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/MathUtils.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "sections/BarcodeDecodeSectionProcesser.h"

// A GS1 composite code: the linear part decodes first; its two-dimensional
// component is looked for beside it, decoded through the same chain and
// joined to it.
namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kDataBarOrCode128 = BF_GS1_DATABAR | BF_CODE_128;
constexpr std::uint64_t kEanUpc = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// Linear parts whose component is four data columns wide (CC-A and CC-B).
// A DataBar Omnidirectional drawn shorter than 33 modules reads as
// Truncated; both carry the same component. The stacked DataBars fall to
// two columns.
constexpr std::uint64_t kFourColumnLinear = BF_CODE_128 | BF_EAN_13 | BF_UPC_A | BF_GS1_DATABAR_OMNIDIRECTIONAL |
                                            BF_GS1_DATABAR_TRUNCATED | BF_GS1_DATABAR_EXPANDED |
                                            BF_GS1_DATABAR_EXPANDED_STACKED;
constexpr std::uint64_t kThreeColumnLinear = BF_EAN_8 | BF_GS1_DATABAR_LIMITED;
// Below this likeness the moved side has left the bars.
constexpr int kSameBarsScore = 74;
// The tallest DataBar linear part with its separator, in modules.
constexpr int kLinearPartModules = 36;
constexpr int kLinearOverhangModules = 8;
// Modules of a lone component's last rows kept in the areas where its
// linear part is sought.
constexpr int kComponentRowsKeptFirst = 2;
constexpr int kComponentRowsKeptThen = 16;

// Chains two mappings: the result's own transform to the source image, then the zone's transform
// from there to its binary image. The result's transform is cloned because the second mapping is
// added into t; without the clone the decoded result would lose its way back to source
// coordinates. A missing or non-3x3 transform counts as identity.
VTRef<VTMatrix> linearToLocal(const KJQDecodeResultAndTransformMat& best, const LocalizedBarcodeObject& zone)
{
    VTRef<VTMatrix> t = VTTransform::GetIdentityMatrix();
    if (best.transform && best.transform->rows() == 3 && best.transform->cols() == 3)
        t = best.transform->CloneRef();
    VTRef<VTMatrix> toLocal = zone.GetTransMatFromSrcImage();
    if (toLocal)
        VTTransform::AddPrespectiveMatToOperateMat(t.get(), toLocal.get());
    return t;
}

// out must have room for four points. A null or empty transform leaves the corners as the element
// gives them.
void mappedVertices(const DecodeBarcodeObject& element, const VTMatrix* transform, VTPoint_<int>* out)
{
    VTPoint_<int> in[4];
    for (int k = 0; k < 4; ++k)
        in[k] = element.GetVertex(k);
    if (transform && !transform->empty())
        VTTransform::CalOperatePts(in, out, 4, transform);
    else
        std::copy(in, in + 4, out);
}

// Testing the two end points is enough: an image is a convex rectangle, so the points between them
// lie inside as well.
bool insideImage(const VT_LineSegmentEnhanced& line, const VTMatrix& image)
{
    return image.isValidPoint(line.startPoint.x, line.startPoint.y) &&
           image.isValidPoint(line.endPoint.x, line.endPoint.y);
}

constexpr int kComponentQuietModules = 3;
// Below this share of ink a line lies between bars and component.
constexpr float kQuietLineInk = 0.1f;

bool quietLine(const VTMatrix* binary, const VT_LineSegmentEnhanced& line)
{
    return CodeAreaBoundDetector::CalcLineBlackWhiteRatio(binary, line, 255, false, 1, nullptr) < kQuietLineInk;
}

// The runs along a side, normalised as the one-dimensional classifier does.
struct SideRuns {
    // The runs are normalised once, on construction, so that two sides can be compared by
    // SimilarityTo without either being prepared again.
    SideRuns(const VTMatrix* binary, const VT_LineSegmentEnhanced& side)
        : line(VT_BinaryImageProbeLine::ParameterObject(binary, side), 0)
    {
        line.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    }
    int SimilarityTo(const SideRuns& other) const
    {
        return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(line.GetSegmentInfoVector(),
                                                                    other.line.GetSegmentInfoVector(),
                                                                    line.GetSortedSegmentInfoVector(), 0.25f, 0.2f, 2,
                                                                    false);
    }
    VT_BinaryImageProbeLine line;
};

// Moves the short sides (edges 1 and 3) of area out to the linear part's
// corners p that lie beyond them: bounds found again over a component as
// long as its linear part may end short of both.
void KeepLinearEnds(VT_Quad& area, const VTPoint_<int>* p)
{
    // The centre is fixed before any side moves. Its sign against a side tells which half-plane is
    // the inner one, so the test below works for both ends and for either winding of the corners.
    area.CalcCentralPoint();
    const VTPoint_<int> centre = area.GetCentralPoint();
    for (VT_Quad_Edge_Index end : {VQEI_EDGE_1, VQEI_EDGE_3}) {
        const VT_LineSegmentEnhanced side = area.GetEdge(end);
        // Cross product of the side and the vector to q: its sign names the half-plane and zero
        // means on the line. For a side from (10,0) to (10,20), the point (4,5) gives 120 and
        // (15,5) gives -100. The 64-bit products keep large coordinates from overflowing an int.
        const auto across = [&side](const VTPoint_<int>& q) {
            return static_cast<long long>(side.endPoint.x - side.startPoint.x) * (q.y - side.startPoint.y) -
                   static_cast<long long>(side.endPoint.y - side.startPoint.y) * (q.x - side.startPoint.x);
        };
        const bool inside = across(centre) > 0;
        float beyond = 0.0f;
        for (int k = 0; k < 4; ++k)
            if ((across(p[k]) > 0) != inside && across(p[k]) != 0)
                beyond = std::max(beyond, std::fabs(side.CalcDistanceToPoint(p[k])));
        // Overshoots of less than a pixel are ignored. Others are rounded up, so that the
        // whole-pixel move takes in the corner: 2.3 moves the side by 3.
        if (beyond >= 1.0f) {
            area.TranslateEdge(end, VQETD_OUTWARD, static_cast<int>(std::ceil(beyond)));
            area.InitQuad();
        }
    }
}

}  // namespace

// Without a barcode reader setting, a null one included, all bits are set, so that no format test
// in this code turns a result away.
std::uint64_t BarcodeDecodeSectionProcesser::taskFormats() const
{
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(m_setting);
    return setting ? setting->GetBarcodeFormatIds() : ~0ULL;
}

// Gatekeeper for both searches: it needs a decoded result, a zone not found by the fast scan and
// the composite format among the task's formats. The helpers below rely on these checks and use
// best and zone without testing them again.
VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadCompositeBarcode(
    VTRef<KJQDecodeResultAndTransformMat>& best, LocalizedBarcodeObject* zone)
{
    if (!best || !best->result || !zone || (taskFormats() & BF_GS1_COMPOSITE) == 0 ||
        zone->locationMode == LM_ONED_FAST_SCAN)
        return VTRef<DecodeBarcodeObject>();
    const std::uint64_t format = best->result->GetFormat();
    if (format & kDataBarOrCode128)
        return ReadDatabarOrCode128CompositeBarcode(best, zone);
    // MicroPDF417 is also a code in its own right, so it is followed up only when its result is
    // marked as part of a composite.
    if ((format & kEanUpc) || (format == BF_MICRO_PDF417 && best->result->IsCompositeCode()))
        return ReadUPCEANCompositeBarcode(best, zone);
    return VTRef<DecodeBarcodeObject>();
}

VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadDatabarOrCode128CompositeBarcode(
    VTRef<KJQDecodeResultAndTransformMat>& best, LocalizedBarcodeObject* zone)
{
    return ReadCompositeBarcodeByPartOnedCode(best, zone);
}

// Sorts by which half was read first. Anything that is not EAN or UPC can only be the lone
// component here, since the caller lets no other format through.
VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadUPCEANCompositeBarcode(
    VTRef<KJQDecodeResultAndTransformMat>& best, LocalizedBarcodeObject* zone)
{
    const std::uint64_t format = best->result->GetFormat();
    if (format == BF_EAN_13 || format == BF_EAN_8 || format == BF_UPC_A || format == BF_UPC_E)
        return ReadCompositeBarcodeByPartOnedCode(best, zone);
    return ReadLinearPartBesideComponent(best, zone);
}

// The reverse search: the component is known and the linear part is sought. Only DataBar linear
// parts are tried, so a task without those formats ends at once.
VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadLinearPartBesideComponent(
    VTRef<KJQDecodeResultAndTransformMat>& best, LocalizedBarcodeObject* zone)
{
    VTRef<VTMatrix> binary = zone->GetLocalBinImage();
    if (!binary || binary->empty() || (taskFormats() & BF_GS1_DATABAR) == 0)
        return VTRef<DecodeBarcodeObject>();
    const DecodeBarcodeObject& component = *best->result;
    const VTRef<VTMatrix> toLocal = linearToLocal(*best, *zone);
    // Kept at 1 or more because row counts are divided by it further down.
    const int module = std::max(1, MathUtils::round(static_cast<float>(component.GetModuleSize()) *
                                                    GetScaleLevelFromTransformMat(toLocal.get())));
    VTPoint_<int> bounds[4];
    mappedVertices(component, toLocal.get(), bounds);
    const VT_Quad own(bounds);
    const int height =
        static_cast<int>(std::fabs(own.GetEdge(0).CalcDistanceToPoint(own.GetEdge(2).CalcMiddlePointCoord())));
    VTRef<VTSourceImageObject> source = zone->GetSourceImageObject();
    // Its rows run along edge 0 and the linear part follows the last of
    // them; the component's bounds may end there or take in the linear
    // rows they touch, so the area beyond it is tried first, then that area
    // with the component's last rows.
    for (int kept : {kComponentRowsKeptFirst, kComponentRowsKeptThen}) {
        VT_Quad area(bounds);
        if (height > kept * module) {
            // Edge 0 is pulled in until only the kept rows remain, then edge 2 is pushed out over
            // the linear part. With a module of 3 and a height of 60, the first round keeps 6
            // pixels (54 inward) and the second 48 (12 inward); both reach 108 pixels beyond edge
            // 2 and 24 past each end.
            area.TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, height - kept * module);
            area.InitQuad();
        }
        area.TranslateEdge(VQEI_EDGE_2, VQETD_OUTWARD, kLinearPartModules * module);
        area.InitQuad();
        // A linear part may run a few modules past the component's ends.
        for (VT_Quad_Edge_Index end : {VQEI_EDGE_1, VQEI_EDGE_3}) {
            area.TranslateEdge(end, VQETD_OUTWARD, kLinearOverhangModules * module);
            area.InitQuad();
        }
        VTPoint_<int> v[4];
        area.GetVertices(v, 4);
        for (VTPoint_<int>& corner : v) {
            // The moves above may carry corners off the image; each coordinate is brought back to
            // the nearest valid one, so -5 becomes 0.
            corner.x = std::min(std::max(corner.x, 0), binary->cols() - 1);
            corner.y = std::min(std::max(corner.y, 0), binary->rows() - 1);
        }
        // The linear part's reported ends are those of its area: the area
        // ends a quiet margin beyond the ink of its rows.
        const int rows =
            static_cast<int>(std::fabs(area.GetEdge(0).CalcDistanceToPoint(area.GetEdge(2).CalcMiddlePointCoord())));
        // About one scan line per module of height, so an area 114 pixels high with a module of 3
        // gets 38. Many lines are needed because this area also spans separators and component
        // rows, and the widest inked span decides the ends.
        TrimPartPdf417AreaToInk(v, module, binary.get(), std::max(1, rows / module));
        KJQ_CodeArea linear(binary->cols(), binary->rows());
        linear.SetVertices(v);
        linear.formatContainer.locatedType = LBF_GS1_DATABAR;
        linear.locationMode = LM_CONNECTED_BLOCKS;
        linear.status = 1;
        linear.moduleSize = static_cast<float>(module);
        linear.angle =
            VT_LineSegmentEnhanced(linear.GetEdge(3).CalcMiddlePointCoord(), linear.GetEdge(1).CalcMiddlePointCoord())
                .CalcAngle();
        // Classification works on linear itself and so has to come before the zone object is built
        // from it.
        BarcodeFormatClassifier classifier(binary.get(), &linear, taskFormats(), m_setting);
        classifier.Classify(BarcodeFormatContainer(LBF_GS1_DATABAR));
        VTRef<LocalizedBarcodeObject> attempt = MakeRef<LocalizedBarcodeObject>(
            source, &linear, binary, zone->GetTransMatFromSrcImage(), zone->GetGrayImageBeforeScale(),
            zone->GetGrayImgBeforeScaleTransMat());
        VTRef<KJQDecodeResultAndTransformMat> found;
        // found is new in each round, so a code rejected in the narrow area cannot pass for the
        // result of the wider one.
        DecodeCodeArea(attempt, found, true);
        // Only a linear part whose own linkage flag calls for a component
        // is joined: any other code there is a neighbour.
        if (!found || !found->result || (found->result->GetFormat() & BF_GS1_DATABAR) == 0 ||
            !found->result->IsCompositeCode())
            continue;
        // A linear part already reported on its own is not reported again.
        VTPoint_<int> linearCorners[4];
        mappedVertices(*found->result, found->transform.get(), linearCorners);
        VT_Quad where(linearCorners);
        // The check is made in source coordinates, hence the mapping by found's own transform
        // alone. A position that fails it ends the search instead of trying the wider area, which
        // would only meet the same code again.
        if (!IsCodeAreaPostionValidAccordingToSucessDecodeResult(SourceImagePhaseCache::GetFromCachePool(source.get()),
                                                                 &where))
            return VTRef<DecodeBarcodeObject>();
        // The linear part goes first whichever half was read first, since the text order and the
        // corners of the joined result depend on it.
        return GetCompositeResult(*found, *best, zone);
    }
    return VTRef<DecodeBarcodeObject>();
}

// The forward search: the linear corners are brought to the binary image and fitted to the bars,
// the band beside edge 0 is cut out, classified and checked for height, then decoded as a
// component. EAN/UPC finds its band by scanning for ink; the other formats cut it from the zone.
VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadCompositeBarcodeByPartOnedCode(
    VTRef<KJQDecodeResultAndTransformMat>& best, LocalizedBarcodeObject* zone)
{
    VTRef<VTMatrix> binary = zone->GetLocalBinImage();
    // The zone is asked for its area only when there is a binary image, so the single test below
    // covers both.
    VTRef<KJQ_CodeArea> area = binary && !binary->empty() ? zone->GetLocalCodeArea() : VTRef<KJQ_CodeArea>();
    if (!area)
        return VTRef<DecodeBarcodeObject>();
    const DecodeBarcodeObject& linear = *best->result;
    const std::uint64_t format = linear.GetFormat();
    const VTRef<VTMatrix> toLocal = linearToLocal(*best, *zone);
    // The module size of the decode image, brought to the binary image.
    const int module = MathUtils::round(static_cast<float>(linear.GetModuleSize()) *
                                        GetScaleLevelFromTransformMat(toLocal.get()));
    VTPoint_<int> p[4];
    mappedVertices(linear, toLocal.get(), p);
    // A stacked linear part gives its corners the other way round; the
    // component side stays p0-p1.
    if (!VT_Quad(p).IsClockwise()) {
        // The scans below step to the left of p0-p1 and p2-p3, which leads away from the bars only
        // with this winding. Swapping within each pair turns the winding round and keeps each long
        // side where it was.
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
    // The rows of a stacked linear part lie inside its zone.
    AdjustPartOneDLongSideToAccuratePos(p, module, *area, binary.get(),
                                        (format & BF_GS1_DATABAR_EXPANDED_STACKED) != 0);

    const bool upc = (format & kEanUpc) != 0;
    // Both lengths are measured across the rows. For a zone of 100, a linear part of 92 leaves 8
    // and is roomless (100 > 80), while one of 85 leaves 15 and is not (100 < 150). A linear part
    // longer than its zone is roomless too.
    const float zoneSide = area->GetEdge(3).GetRealLength();
    const float linearSide = VT_LineSegmentEnhanced(p[0], p[3]).GetRealLength();
    // The zone is less than a tenth longer than the linear part: no room
    // for a component.
    const bool roomless = zoneSide > 10.0f * (zoneSide - linearSide);
    VTPoint_<int> v[4];
    if (upc) {
        VT_Quad band;
        // The band found is only a first estimate, with edge 0 on its far side. The bound detector
        // refines it as a MicroPDF417 area, and if either step fails there is no composite.
        if (!GetPartPDF417VerticesOfUPCEANCompositeCode(VT_Quad(p), band, true, module, binary.get()))
            return VTRef<DecodeBarcodeObject>();
        KJQ_CodeArea located(binary->cols(), binary->rows());
        located.formatContainer.locatedType = LBF_MICRO_PDF417;
        located.SetVertices(band.GetVertices());
        located.locationMode = LM_CONNECTED_BLOCKS;
        located.status = 1;
        AreaBoundsInfo bounds(&located);
        VTRef<CodeAreaBoundDetector> detector =
            CodeAreaBoundDetector::Create(&bounds, binary.get(), nullptr, nullptr, BF_MICRO_PDF417, m_setting);
        BoundStatus status;
        if (!detector || !detector->DetectBound(status))
            return VTRef<DecodeBarcodeObject>();
        located.GetVertices(v, 4);
    } else {
        // A linear part that does not itself call for a component is still followed up, but only
        // where its zone leaves room for one.
        if (!linear.IsCompositeCode() && roomless)
            return VTRef<DecodeBarcodeObject>();
        // Even a flagged linear part needs a zone that can be relied on: both long sides found,
        // and space beyond the bars. Otherwise the cut made further down would yield an empty or
        // arbitrary band.
        if (linear.IsCompositeCode() && (!area->sideBoundFound[0] || !area->sideBoundFound[2] || roomless)) {
            // The zone ends at the linear part: its bounds are found again
            // from the linear part moved outward.
            KJQ_CodeArea refreshed(binary->cols(), binary->rows());
            refreshed.SetVertices(p);
            refreshed.formatContainer.locatedType = LBF_GS1_DATABAR;
            refreshed.status = 1;
            // A module size that rounds to 0 would leave the side where it is, so a tenth of the
            // zone's side is used instead: 8 pixels for 80.
            const int outward = module >= 1 ? 2 * module : static_cast<int>(0.1f * zoneSide);
            refreshed.TranslateEdge(VQEI_EDGE_0, VQETD_OUTWARD, outward);
            refreshed.InitQuad();
            AreaBoundsInfo bounds(&refreshed);
            BoundStatus status;
            if (VTRef<CodeAreaBoundDetector> detector = CodeAreaBoundDetector::Create(
                    &bounds, binary.get(), nullptr, nullptr, taskFormats(), m_setting))
                detector->DetectBound(status);
            // The detector's outcome is not tested in this branch, so the ends are secured here,
            // before the corners and angle pass to area, from which the component is cut.
            KeepLinearEnds(refreshed, p);
            area->SetVertices(refreshed.GetVertices());
            area->angle = refreshed.angle;
        }
        if (!GetPartPdf417Vertices(*area, p, v))
            return VTRef<DecodeBarcodeObject>();
        // Widening must come before trimming. The first takes in columns that stick out beyond the
        // linear part, the second draws the ends back to the ink; the other way round, the added
        // blank strips would stay.
        ExtendPartPdf417Area(v, binary->cols(), binary->rows());
        TrimPartPdf417AreaToInk(v, module, binary.get());
    }

    KJQ_CodeArea component(binary->cols(), binary->rows());
    component.isCompositeComponent = true;
    component.SetVertices(v);
    // Only a Code 128 linear part can carry the PDF417 kind of component (CC-C), so only then are
    // both classes left open.
    component.formatContainer.locatedType =
        (format & (BF_GS1_DATABAR | kEanUpc)) ? LBF_MICRO_PDF417 : (LBF_MICRO_PDF417 | LBF_PDF417);
    // The component starts with the score of the linear zone's class, or 0 when that class has no
    // slot. Both kinds get the same value, so neither is favoured beforehand.
    const int slot = BarcodeFormatContainer::GetIndex(area->formatContainer.locatedType);
    const int score = slot < 0 ? 0 : area->formatContainer.formatScores[slot];
    component.formatContainer.SetFormatScore(LBF_PDF417, score);
    component.formatContainer.SetFormatScore(LBF_MICRO_PDF417, score);
    component.angle = area->angle;
    component.moduleSize = area->moduleSize;
    // EAN-13 gives 4 and EAN-8 gives 3; UPC-E is in neither mask and gives 2.
    component.compositeColumnCount = (format & kFourColumnLinear) ? 4 : (format & kThreeColumnLinear) ? 3 : 2;

    BarcodeFormatClassifier classifier(binary.get(), &component, taskFormats(), m_setting);
    classifier.Classify(BarcodeFormatContainer(LBF_MICRO_PDF417 | LBF_PDF417));

    const VTPoint_<int> farMiddle = component.GetEdge(2).CalcMiddlePointCoord();
    const int height = static_cast<int>(std::fabs(component.GetEdge(0).CalcDistanceToPoint(farMiddle)));
    // A band lower than about three modules cannot hold a component and is not worth a decode. At
    // a module of 2 the limit is 7.5, so 7 pixels are refused and 8 pass.
    if (height < 3.0f * (static_cast<float>(module) + 0.5f))
        return VTRef<DecodeBarcodeObject>();
    VTRef<KJQDecodeResultAndTransformMat> part2 = decodeComponent(component, zone);
    return part2 ? GetCompositeResult(*best, *part2, zone) : VTRef<DecodeBarcodeObject>();
}

// Tries each kind left open as a zone of its own, MicroPDF417 first, and returns the first that
// decodes. The classes are saved before the loop because component.formatContainer.locatedType is
// overwritten in each round; afterwards it holds the last kind tried.
VTRef<KJQDecodeResultAndTransformMat> BarcodeDecodeSectionProcesser::decodeComponent(KJQ_CodeArea& component,
                                                                                     LocalizedBarcodeObject* zone)
{
    const int classes = component.formatContainer.locatedType;
    VTRef<VTSourceImageObject> source = zone->GetSourceImageObject();
    VTRef<KJQDecodeResultAndTransformMat> found;
    for (int kind : {LBF_MICRO_PDF417, LBF_PDF417}) {
        if ((classes & kind) == 0)
            continue;
        component.formatContainer.locatedType = kind;
        VTRef<LocalizedBarcodeObject> attempt = MakeRef<LocalizedBarcodeObject>(
            source, &component, zone->GetLocalBinImage(), zone->GetTransMatFromSrcImage(),
            zone->GetGrayImageBeforeScale(), zone->GetGrayImgBeforeScaleTransMat());
        DecodeCodeArea(attempt, found, true);
        if (found && found->result)
            return found;
    }
    return VTRef<KJQDecodeResultAndTransformMat>();
}

// Pushes the two long sides outward until the runs beneath them no longer look like the bars, so
// that the component band starts at the true end of the linear part. p is changed in place and
// stays as it was when false is returned.
bool BarcodeDecodeSectionProcesser::AdjustPartOneDLongSideToAccuratePos(VTPoint_<int>* p, int moduleSize,
                                                                        KJQ_CodeArea& area, const VTMatrix* binary,
                                                                        bool insideZone)
{
    if (!p || !binary || binary->empty())
        return false;
    const VT_LineSegmentEnhanced near0(p[0], p[1]);
    const VT_LineSegmentEnhanced near2(p[2], p[3]);
    const float reach = 4.0f * static_cast<float>(moduleSize);
    // Fitting is done when either long side lies within four modules of the matching zone side,
    // which is 12 pixels for a module of 3. Stacked expanded codes are fitted regardless.
    const bool refine = std::fabs(near0.CalcDistanceToPoint(area.GetEdge(0).CalcMiddlePointCoord())) < reach ||
                        std::fabs(near2.CalcDistanceToPoint(area.GetEdge(2).CalcMiddlePointCoord())) < reach;
    if ((!refine && !insideZone) || 2 * moduleSize <= 1)
        return false;
    // A side over blank paper or beyond the image may keep scoring: the
    // walk also ends at the image border and after one image's length.
    const int maxMoves = std::max(binary->cols(), binary->rows()) / (2 * moduleSize);
    bool moved = false;
    for (int first : {0, 2}) {
        VT_LineSegmentEnhanced side(p[first], p[first + 1]);
        // Taken before the side moves. Each later position is compared with this first one and not
        // with its predecessor, so small changes cannot add up unnoticed.
        const SideRuns reference(binary, side);
        // Steps are halved after each overshoot. For a module of 4 they are 8, 4 and 2, and the
        // walk ends when the step reaches 1, leaving the side within 2 pixels of the place where
        // the bars stop matching.
        int step = 2 * moduleSize;
        for (int moves = 0; step > 1 && moves < maxMoves; ++moves) {
            side.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, step);
            if (!insideImage(side, *binary)) {
                side.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, step);
                break;
            }
            // A quiet line is the gap before a component, however its few
            // runs score: EAN/UPC guard lines cross it.
            if (quietLine(binary, side) || SideRuns(binary, side).SimilarityTo(reference) <= kSameBarsScore) {
                side.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, step);
                step /= 2;
            }
        }
        p[first] = side.startPoint;
        p[first + 1] = side.endPoint;
        // Means that the sides were examined, even if both ended where they began.
        moved = true;
    }
    return moved;
}

// Scans outward from the linear part in three phases: a quiet gap, the near edge of an inked band,
// then its far edge. Each edge is first met in wide steps and then approached again in single
// modules, which keeps the scan short and the edges exact to a module.
bool BarcodeDecodeSectionProcesser::GetPartPDF417VerticesOfUPCEANCompositeCode(const VT_Quad& linear, VT_Quad& out,
                                                                               bool fromEdge0, int moduleSize,
                                                                               const VTMatrix* binary)
{
    if (!binary || binary->empty() || moduleSize < 1)
        return false;
    const int m = moduleSize;
    VT_LineSegmentEnhanced line(linear.GetEdge(fromEdge0 ? 0 : 2));
    line.StretchLength(LSPA_MIDDLE_POINT, static_cast<float>(2 * m), LSLTM_PIXELS);
    const auto ratio = [binary](const VT_LineSegmentEnhanced& l) {
        return CodeAreaBoundDetector::CalcLineBlackWhiteRatio(binary, l, 255, false, 1, nullptr);
    };
    int step = m;
    bool gap = false, inside = false, nearFound = false, border = false;
    VT_LineSegmentEnhanced previous, nearEdge;
    for (int count = 0;;) {
        previous = line;
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, step);
        ++count;
        if (!insideImage(line, *binary)) {
            if (step <= m)
                return false;
            line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, step - m);
            if (!insideImage(line, *binary))
                return false;
            border = true;
            step = m;
        }
        const float r = ratio(line);
        // An almost blank line, at 0.01 or less, does not count as the gap: the EAN/UPC guard
        // lines crossing the gap leave a little ink there. While the gap lasts the step grows to
        // three modules, so with m = 2 it goes 2, 4, 6 and stays.
        if (r > 0.01f && r < kQuietLineInk) {
            gap = true;
            if (!inside && step < 3 * m && !border)
                step += m;
        } else {
            if (gap && !nearFound && r > 0.35f) {
                if (!inside) {
                    // The band is approached again in single modules.
                    line = previous;
                    inside = true;
                    step = m;
                } else {
                    // Second meeting with the ink, now in single modules, so this line is the near
                    // edge. The count starts again to give the far edge its own allowance of
                    // moves.
                    nearEdge = line;
                    inside = false;
                    nearFound = true;
                    count = 0;
                    if (!border)
                        step = 3 * m;
                }
            }
            if (gap && nearFound && r < 0.15f) {
                if (inside) {
                    // previous is the last line before the ink ran out, so the far side becomes
                    // edge 0 and the near side edge 2, the same corner order that
                    // GetPartPdf417Vertices delivers.
                    const VTPoint_<int> corners[4] = {previous.startPoint, previous.endPoint, nearEdge.endPoint,
                                                      nearEdge.startPoint};
                    out.SetVertices(corners);
                    return true;
                }
                line = previous;
                inside = true;
                step = m;
            }
        }
        // Twenty moves are allowed for reaching the near edge and twenty more for the far one.
        // This also guarantees that the loop ends.
        if (count == 20)
            return false;
    }
}

// Cuts the zone along the line p0-p1 and keeps the part beyond it. out[0] and out[1] are the
// zone's far corners, while out[2] and out[3] are where its short sides cross that line. False
// means that a crossing does not exist, and out is then not usable.
bool BarcodeDecodeSectionProcesser::GetPartPdf417Vertices(const KJQ_CodeArea& area, const VTPoint_<int>* p,
                                                         VTPoint_<int>* out)
{
    // The zone may number its corners from another start than p. Finding the one nearest p3 aligns
    // the two: if it is corner 3, the far corners are 0 and 1 and the short sides are edges 1 and
    // 3.
    int nearest = 0;
    int shortest = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = static_cast<int>(VT_LineSegmentEnhanced(area.GetVertex(k), p[3]).GetRealLength());
        if (k == 0 || d < shortest) {
            shortest = d;
            nearest = k;
        }
    }
    out[0] = area.GetVertex((nearest + 1) % 4);
    out[1] = area.GetVertex((nearest + 2) % 4);
    const VT_LineSegmentEnhanced top(p[0], p[1]);
    const VT_LS_Intersection_Status far =
        top.CalcIntersectionOfTwoLinesEnhanced(area.GetEdge((nearest + 2) % 4), out[2]);
    const VT_LS_Intersection_Status near = top.CalcIntersectionOfTwoLinesEnhanced(area.GetEdge(nearest), out[3]);
    const auto usable = [](VT_LS_Intersection_Status s) { return s != LSIS_PARALLEL && s != LSIS_SAME_LINE; };
    return usable(far) && usable(near);
}

// Moves both short ends outward by up to 16% of the row length, held back by the distance to the
// image border. c is rewritten in place.
void BarcodeDecodeSectionProcesser::ExtendPartPdf417Area(VTPoint_<int>* c, int width, int height)
{
    const int w = width - 1;
    const int h = height - 1;
    const VTPoint_<int> c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    int d = static_cast<int>(0.16f * VT_LineSegmentEnhanced(c0, c1).GetRealLength());
    int across3 = 0;
    int across1 = 0;
    // The four cases follow the direction of c0-c1, which decides which corners meet which border
    // first. Here the rows run level or upward to the right, so edge 3 heads left and down and
    // edge 1 right and up.
    if (c0.x <= c1.x && c0.y >= c1.y) {
        // d carries over, so a limit met at edge 3 also holds for edge 1. For rows from x = 12 to
        // 117, 16% gives 16, the left border cuts it to 9, and both ends then move by at most 9.
        d = std::min(d, std::min(c0.x, c3.x) - 3);
        across3 = std::min(d, h - c3.y);
        d = std::min(d, w - c2.x);
        across1 = std::min(d, c1.y);
    } else if (c0.x <= c1.x) {
        d = std::min(d, c3.x);
        across3 = std::min(d, c0.y);
        d = std::min(d, w - c1.x);
        across1 = std::min(d, h - c2.y);
    } else if (c0.y <= c1.y) {
        d = std::min(d, w - c0.x);
        across3 = std::min(d, c3.y);
        d = std::min(d, c2.x);
        across1 = std::min(d, h - c1.y);
    } else {
        d = std::min(d, w - c3.x);
        across3 = std::min(d, h - c0.y);
        across1 = std::min(d, std::min(c1.x, c2.y));
    }
    // A quad already at the border is not pulled inward.
    VT_Quad quad(c);
    quad.TranslateEdge(VQEI_EDGE_3, VQETD_OUTWARD, std::max(0, across3));
    quad.InitQuad();
    quad.TranslateEdge(VQEI_EDGE_1, VQETD_OUTWARD, std::max(0, across1));
    quad.InitQuad();
    quad.GetVertices(c, 4);
}

// Shortens the quad along its rows to the ink found on the scan lines plus a quiet margin. Its
// extent across the rows stays the same, and a band without ink is not changed.
void BarcodeDecodeSectionProcesser::TrimPartPdf417AreaToInk(VTPoint_<int>* c, int moduleSize, const VTMatrix* binary,
                                                           int lines)
{
    if (!c || !binary || binary->empty() || lines < 1)
        return;
    const cv::Mat& bits = binary->GetMat();
    // The quiet zone a stacked code's detector looks for beside its bars.
    const int margin = kComponentQuietModules * std::max(1, moduleSize);
    // Deliberately reversed limits: if no line meets ink, t1 stays below t0 and the corners are
    // left alone.
    float t0 = 1.0f, t1 = 0.0f;
    for (int line = 0; line < lines; ++line) {
        // Lines evenly across the band; a single one runs through its middle.
        const float across = (2.0f * static_cast<float>(line) + 1.0f) / (2.0f * static_cast<float>(lines));
        const VTPoint_<float> from(c[0].x + across * (c[3].x - c[0].x), c[0].y + across * (c[3].y - c[0].y));
        const VTPoint_<float> to(c[1].x + across * (c[2].x - c[1].x), c[1].y + across * (c[2].y - c[1].y));
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        if (length < 1.0f)
            continue;
        const int samples = static_cast<int>(length);
        int first = -1, last = -1;
        for (int k = 0; k <= samples; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(samples);
            const int x = MathUtils::round(from.x + t * (to.x - from.x));
            const int y = MathUtils::round(from.y + t * (to.y - from.y));
            if (binary->isValidPoint(x, y) && bits.at<unsigned char>(y, x) == 255) {
                first = first < 0 ? k : first;
                last = k;
            }
        }
        if (first < 0)
            continue;
        // The margin is held within the line, so the quad never grows. With 200 samples, ink from
        // 30 to 170 and a margin of 6, the shares become 0.12 and 0.88. Over several lines the
        // outermost ends win, so that a short row does not cut off a longer one.
        t0 = std::min(t0, static_cast<float>(std::max(0, first - margin)) / static_cast<float>(samples));
        t1 = std::max(t1, static_cast<float>(std::min(samples, last + margin)) / static_cast<float>(samples));
    }
    if (t1 < t0)
        return;
    const auto along = [](const VTPoint_<int>& a, const VTPoint_<int>& b, float t) {
        return VTPoint_<int>(MathUtils::round(a.x + t * (b.x - a.x)), MathUtils::round(a.y + t * (b.y - a.y)));
    };
    // The corners are copied first because each new one is computed from two old ones, and c[0] is
    // overwritten before c[1] is worked out.
    const VTPoint_<int> c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    c[0] = along(c0, c1, t0);
    c[1] = along(c0, c1, t1);
    c[2] = along(c3, c2, t1);
    c[3] = along(c3, c2, t0);
}

// Joins the halves into one element: best must be the linear part and part2 the component. Both
// are mapped to the source image by their own transforms, as they may come from different decode
// images.
VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::GetCompositeResult(
    const KJQDecodeResultAndTransformMat& best, const KJQDecodeResultAndTransformMat& part2,
    LocalizedBarcodeObject* zone)
{
    VTPoint_<int> a[4], b[4];
    mappedVertices(*best.result, best.transform.get(), a);
    mappedVertices(*part2.result, part2.transform.get(), b);
    VTRef<VTSourceImageObject> source = zone->GetSourceImageObject();
    // The component's element in source coordinates, its extended results
    // with it.
    VTRef<DecodeBarcodeObject> joined =
        MakeRef<DecodeBarcodeObject>(source, part2.result.get(), part2.transform.get());
    const std::string& linearText = best.result->GetTextStr();
    const int componentBytes = part2.result->GetBytesLength();
    // The bytes hold the linear text followed directly by the component's bytes. The bar that
    // separates the halves in the text is not among them, so 16 characters and 20 bytes make 36.
    VTArrayRef<unsigned char> bytes(static_cast<int>(linearText.size()) + componentBytes);
    int n = 0;
    for (char ch : linearText)
        bytes[n++] = static_cast<unsigned char>(ch);
    const unsigned char* raw = part2.result->GetBytes();
    for (int k = 0; raw && k < componentBytes; ++k)
        bytes[n++] = raw[k];
    // The component's side away from the linear part and the linear part's side away from the
    // component, so the quad spans both halves and the gap between them.
    const VTPoint_<int> corners[4] = {b[0], b[1], a[2], a[3]};
    // The linear part's module size, scaled to the source image, stands for the whole code.
    const int moduleSize = MathUtils::round(static_cast<float>(best.result->GetModuleSize()) *
                                            GetScaleLevelFromTransformMat(best.transform.get()));
    joined->UpdateForCompositeResult(source, linearText + "|" + part2.result->GetTextStr(), bytes, VT_Quad(corners),
                                     static_cast<ALGBarcodeFormat>(BF_GS1_COMPOSITE), moduleSize);
    return joined;
}

}  // namespace kjq
}  // namespace veltrosan
