/*
 * Tidies a list of decoded results in place, in two passes. The first compares linear results in
 * pairs and folds two readings of one symbol together, judging by format, angle, text and position
 * and, over a wider gap, by what the images show between them. The second appends the text of a
 * short add-on symbol to the host beside it, widens the host and drops the add-on. Merging has to
 * come first, because joining changes the format and text that merging compares. Both passes erase
 * from the vector they walk, so indices are stepped back after an erase.
 */
#include "sections/LocalizationResultPostProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "localization/PixBoundDetector.h"
#include "ostrune/VTQuad.h"
#include "sections/BarcodeLocalizationSectionProcesser.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/PaperGapCheck.h"

namespace veltrosan {
namespace kjq {

namespace {

// Neither add-on bit is in this mask, so repeated add-on readings are not merged and reach the
// joining pass one by one.
constexpr std::uint64_t kMergeableFormats = 0x40033ffffULL;
constexpr std::uint64_t kAddOnFormats = 0xC00000ULL;
// Shares the bit 0x400000 with kTwoDigitAddOn, so a host that has taken a two-digit add-on still
// counts as a host, while one that has taken a five-digit add-on does not.
constexpr std::uint64_t kAddOnHosts = 0x4001E0ULL;
constexpr std::uint64_t kTwoDigitAddOn = 0x400000ULL;
constexpr std::uint64_t kFiveDigitAddOn = 0x800000ULL;
// Linear formats whose length no check character proves: a row that leaves
// the bars through their ends reads a run of the code's characters alone.
constexpr std::uint64_t kUncheckedLengthFormats = BF_ITF | BF_INDUSTRIAL_25 | BF_CODABAR | BF_CODE_39 |
                                                  BF_CODE_39_EXTENDED | BF_CODE_11 | BF_MSI_CODE;
// The extended-result type of the parts of a result joined from two symbols.
constexpr auto kJoinedPart = static_cast<ExtendedBarcodeResultType>(2);

DecodeBarcodeObject* decodedAt(std::vector<VTRef<VTRegionObject>>& list, size_t i)
{
    return dynamic_cast<DecodeBarcodeObject*>(list[i].get());
}

VTPoint_<int> middleOf(const VT_LineSegmentEnhanced& edge)
{
    return edge.CalcMiddlePointCoord();
}

bool outside(const VT_Quad& quad, const VTPoint_<int>& p)
{
    return quad.CalcPointPositionRelation(p, 1) == VT_Quad::kPositionOutside;
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, which gives 20. The inputs
// must lie within one turn of each other.
int angleApart(int a, int b)
{
    int d = std::abs(a - b);
    return d > 180 ? 360 - d : d;
}

// Whether axis, carried on as a line, runs through quad from its edge 0 to
// its edge 2: the ends of each of those edges lie on either side of it.
bool runsThrough(const VT_LineSegmentEnhanced& axis, const VT_Quad& quad)
{
    const auto crosses = [&](int from, int to) {
        return axis.CalcPointStatusOnLineEquation(quad.GetVertex(from)) *
                   axis.CalcPointStatusOnLineEquation(quad.GetVertex(to)) <
               0;
    };
    return crosses(0, 1) && crosses(3, 2);
}

// Whether the gap between two pieces, A's edge 2 facing B's edge 0, holds
// bars: the grey image (through paper, when given) shows the first piece's
// bars running through it, or at most one sample line across it is a single
// colour unless paper sees a band over the code rather than paper there.
bool barsCrossGap(const VTPoint_<int>* a, const VTPoint_<int>* b, float gapLength, float moduleSize,
                  const VTMatrix* binaryImage, const PaperGapCheck* paper)
{
    // The grey image can only settle the matter in favour of bars here; otherwise the sample lines
    // below decide.
    if (paper && paper->BarsRunThrough())
        return true;
    // Going from A's edge 2 on to B's edge 0 keeps the four corners in ring order, so relative y
    // runs from A (0) to B (1) and each sample line runs from side to side across the bars.
    const VTPoint_<int> corners[4] = {a[2], a[3], b[0], b[1]};
    const VT_Quad gap(corners);
    // One line per two modules of gap, held between 3 and 30: a gap of 40 with modules of 2 gives
    // 10 lines. An unknown module size takes the full 30 rather than dividing by zero.
    const float lines = moduleSize > 0.0f ? gapLength / (2.0f * moduleSize) : 30.0f;
    const int n = lines < 3.0f ? 3 : (lines >= 30.0f ? 30 : static_cast<int>(lines));
    int empty = 0;
    for (int k = 0; k < n; ++k) {
        // The half step keeps the samples off the pieces' own edges: 10 lines lie at 0.05, 0.15
        // and so on up to 0.95.
        const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        VTPoint_<int> from;
        VTPoint_<int> to;
        gap.CalcPointFromRelativeCoord(0.0f, t, from);
        gap.CalcPointFromRelativeCoord(1.0f, t, to);
        const float ratio =
            PixBoundDetector::CalcLineBlackWhiteRatio(binaryImage, VT_LineSegmentEnhanced(from, to), 255, false, 1);
        // A line over bars mixes both colours, so a ratio under 0.2 or over 0.9 means nearly one
        // colour. The paper check is asked at the same t, so both images are judged at the same
        // depth of the gap.
        if ((ratio < 0.2f || ratio > 0.9f) && (!paper || paper->LineIsPaper(t)))
            ++empty;
    }
    return empty <= 1;
}

struct TaggedPoint {
    VTPoint_<int> point;
    int tag;
};

// Orders points along a slanted side by x + y. On a side where that sum is constant x decides, and
// y and the tag make the order total, so equal points sort the same way each time.
bool tagOrder(const TaggedPoint& a, const TaggedPoint& b)
{
    const int sa = a.point.x + a.point.y;
    const int sb = b.point.x + b.point.y;
    if (sa != sb)
        return sa < sb;
    if (a.point.x != b.point.x)
        return a.point.x < b.point.x;
    if (a.point.y != b.point.y)
        return a.point.y < b.point.y;
    return a.tag < b.tag;
}

// Whether one of the two texts is a shorter run of the other's characters.
bool partOfOther(const std::string& a, const std::string& b)
{
    // Equal lengths are left to the caller's plain comparison, and an empty text is refused
    // because find would report it inside any string. "123" is part of "41235".
    if (a.size() == b.size() || a.empty() || b.empty())
        return false;
    return a.size() < b.size() ? b.find(a) != std::string::npos : a.find(b) != std::string::npos;
}

VTPoint_<int> crossing(const VT_LineSegmentEnhanced& first, const VT_LineSegmentEnhanced& second)
{
    VTPoint_<int> p;
    first.CalcIntersectionOfTwoLinesEnhanced<int>(second, p);
    return p;
}

}  // namespace

// Stretches keep's quad, given as a, along its own two sides until it also covers b. The sides
// keep their direction, and b only contributes the points where its edges 0 and 2 cut them.
void combianSameResultArea(DecodeBarcodeObject* keep, DecodeBarcodeObject*, const VTPoint_<int>* a,
                           const VTPoint_<int>* b)
{
    if (!keep || !a || !b)
        return;
    const VT_Quad qa(a);
    const VT_Quad qb(b);
    const VTPoint_<int> x[4] = {crossing(qb.GetEdge(0), qa.GetEdge(3)), crossing(qb.GetEdge(0), qa.GetEdge(1)),
                                crossing(qb.GetEdge(2), qa.GetEdge(1)), crossing(qb.GetEdge(2), qa.GetEdge(3))};
    // The units digit of a tag is the vertex index and the tens digit the source: 1 for a's own
    // corner, 2 for a crossing with b.
    TaggedPoint left[4] = {{a[0], 10}, {a[3], 13}, {x[0], 20}, {x[3], 23}};
    TaggedPoint right[4] = {{a[1], 11}, {a[2], 12}, {x[1], 21}, {x[2], 22}};
    std::sort(std::begin(left), std::end(left), tagOrder);
    std::sort(std::begin(right), std::end(right), tagOrder);
    const auto vertexOf = [&](int tag, int k) { return tag < 20 ? a[k] : x[k]; };

    VTPoint_<int> joined[4];
    const int lf = left[0].tag;
    const int ll = left[3].tag;
    // The outermost two points of a side become its corners, and the units digit tells which end
    // is vertex 0. With a side running from 0 to 40 and crossings at 60 and 100, the first tag is
    // 10 and the last 23, so vertex 0 comes from a and vertex 3 from the crossing.
    joined[0] = vertexOf(lf % 10 == 0 ? lf : ll, 0);
    joined[3] = vertexOf(lf % 10 == 0 ? ll : lf, 3);
    const int rf = right[0].tag;
    const int rl = right[3].tag;
    joined[1] = vertexOf(rf % 10 == 1 ? rf : rl, 1);
    joined[2] = vertexOf(rf % 10 == 1 ? rl : rf, 2);
    keep->SetVertices(joined);
}

// Merges pairs until none is left to compare. The vertices are in source coordinates: binaryImage
// is read through transform, while the paper check gets the untransformed corners with
// greyTransform. Without binaryImage a pair that needs its gap examined stays separate.
void MergeSameLinearResults(std::vector<VTRef<VTRegionObject>>& decoded, const VTMatrix* binaryImage,
                            const VTMatrix* transform, const VTMatrix* greyImage, const VTMatrix* greyTransform)
{
    for (size_t i = 0; i < decoded.size(); ++i) {
        for (size_t j = i + 1; j < decoded.size(); ++j) {
            DecodeBarcodeObject* q = decodedAt(decoded, i);
            DecodeBarcodeObject* r = decodedAt(decoded, j);
            // No partner can help an unsuitable q, so the whole row ends; an unsuitable r below
            // only skips the pair.
            if (!q || !(static_cast<std::uint64_t>(q->GetFormat()) & kMergeableFormats))
                break;
            if (!r || r->GetFormat() != q->GetFormat() || angleApart(q->GetAngle(), r->GetAngle()) >= 30)
                continue;
            // A piece of the same code that read only some of its characters
            // gives way to the whole reading; it adds nothing to it.
            const bool part = (static_cast<std::uint64_t>(q->GetFormat()) & kUncheckedLengthFormats) != 0 &&
                              partOfOther(q->GetTextStr(), r->GetTextStr());
            if (!part && r->GetTextStr() != q->GetTextStr())
                continue;
            const bool qShorter = part && q->GetTextStr().size() < r->GetTextStr().size();

            VTPoint_<int> qSource[4];
            VTPoint_<int> rSource[4];
            q->GetVertices(qSource, 4);
            r->GetVertices(rSource, 4);
            VTPoint_<int> qPoints[4];
            VTPoint_<int> rPoints[4];
            VTTransform::CalOperatePts(qSource, qPoints, 4, transform);
            VTTransform::CalOperatePts(rSource, rPoints, 4, transform);
            const VT_Quad qQuad(qPoints);
            const VT_Quad rQuad(rPoints);
            const float moduleSize = (q->GetModuleSize() + r->GetModuleSize()) * 0.5f;

            // The middles of edges 0 and 2 are the ends of a piece's axis, which runs along the
            // bars; two pieces of one symbol lie one behind the other on it.
            const VTPoint_<int> qa = middleOf(qQuad.GetEdge(0));
            const VTPoint_<int> qb = middleOf(qQuad.GetEdge(2));
            const VTPoint_<int> ra = middleOf(rQuad.GetEdge(0));
            const VTPoint_<int> rb = middleOf(rQuad.GetEdge(2));
            const VT_LineSegmentEnhanced qAxis(qa, qb);
            const VT_LineSegmentEnhanced rAxis(ra, rb);
            const float apart = std::min(std::fabs(qAxis.CalcDistanceToPoint(rQuad.GetCentralPoint())),
                                         std::fabs(rAxis.CalcDistanceToPoint(qQuad.GetCentralPoint())));
            // A piece read in a zone wider than its code has its centre off
            // the code's axis; pieces whose axes each run through the other
            // still lie on one line of bars.
            if (apart > 12.0f * moduleSize && !(runsThrough(qAxis, rQuad) && runsThrough(rAxis, qQuad)))
                continue;

            // A piece with both axis ends inside the other adds no area, so it is dropped and the
            // survivor keeps its corners. Partial readings skip this, since there the longer text
            // must win whichever zone is larger.
            const bool rInQ = !outside(qQuad, ra) && !outside(qQuad, rb);
            const bool qInR = !outside(rQuad, qa) && !outside(rQuad, qb);
            if (rInQ && !part) {
                decoded.erase(decoded.begin() + static_cast<long>(j));
                --j;
                continue;
            }
            if (qInR && !part) {
                decoded.erase(decoded.begin() + static_cast<long>(i));
                // At index 0 this wraps round, and the outer loop's increment brings it back to 0,
                // so the element that moved into the slot is examined next.
                --i;
                break;
            }

            // The facing ends are the closer pair. If q spans 0 to 100 and r 110 to 200 on one
            // axis, d02 is 200 and d20 is 10, so q comes first and the gap is 10.
            const double d02 = qa.DistanceTo(rb);
            const double d20 = ra.DistanceTo(qb);
            const bool qFirst = d02 > d20;  // q's edge 2 faces r
            const double nearest = std::min(d02, d20);
            bool same = true;
            // Gaps under four modules are taken as one symbol without looking at the images: a gap
            // of 10 passes with modules of 3 but is examined with modules of 2. Near ends that
            // reach into the other quad also pass.
            if (nearest >= 4.0 * moduleSize && !rInQ && !qInR) {
                const VTPoint_<int>& rNear = qFirst ? ra : rb;
                const VTPoint_<int>& qNear = qFirst ? qb : qa;
                if (outside(qQuad, rNear) && outside(rQuad, qNear))
                    same = false;
            }
            if (!same && binaryImage) {
                const VTPoint_<int>* first = qFirst ? qSource : rSource;
                const VTPoint_<int>* second = qFirst ? rSource : qSource;
                const VTPoint_<int> gapCorners[4] = {first[2], first[3], second[0], second[1]};
                std::unique_ptr<PaperGapCheck> paper;
                if (greyImage && greyTransform)
                    paper = std::make_unique<PaperGapCheck>(gapCorners, moduleSize, *greyImage, *greyTransform);
                same = qFirst ? barsCrossGap(qPoints, rPoints, static_cast<float>(nearest), moduleSize, binaryImage,
                                             paper.get())
                              : barsCrossGap(rPoints, qPoints, static_cast<float>(nearest), moduleSize, binaryImage,
                                             paper.get());
            }
            if (!same)
                continue;

            // A partial reading loses to the longer text and leaves the winner's area, count and
            // confidence alone. Equal readings keep the first piece, which takes over the joined
            // area and the higher confidence.
            const bool keepQ = part ? !qShorter : qFirst;
            if (!part) {
                DecodeBarcodeObject* keep = qFirst ? q : r;
                DecodeBarcodeObject* other = qFirst ? r : q;
                keep->AddDupliCount();
                combianSameResultArea(keep, other, qFirst ? qSource : rSource, qFirst ? rSource : qSource);
                keep->SetConfidence(std::max(q->GetConfidence(), r->GetConfidence()));
            }
            if (keepQ) {
                decoded.erase(decoded.begin() + static_cast<long>(j));
                --j;
                continue;
            }
            decoded.erase(decoded.begin() + static_cast<long>(i));
            --i;
            break;
        }
    }
}

// Joins each add-on to the first suitable host. The host is changed in place, and the add-on is
// erased only after the search, so neither the running loop nor the addOn pointer is invalidated.
void AttachAddOnResults(std::vector<VTRef<VTRegionObject>>& decoded)
{
    for (size_t k = 0; k < decoded.size(); ++k) {
        DecodeBarcodeObject* addOn = decodedAt(decoded, k);
        // A joined host carries an add-on format itself. Its longer text, such as 13 digits, a
        // dash and 2 digits, keeps it from being taken for an add-on when k reaches it.
        if (!addOn || !(static_cast<std::uint64_t>(addOn->GetFormat()) & kAddOnFormats) ||
            addOn->GetTextStr().size() > 5)
            continue;
        const std::string addOnText = addOn->GetTextStr();
        VTPoint_<int> a[4];
        addOn->GetVertices(a, 4);
        VT_LineSegmentEnhanced left(a[3], a[0]);
        const VT_LineSegmentEnhanced right(a[1], a[2]);
        // The host is looked for at a distance scaled to the add-on: one width from its left side,
        // or two for the narrower two-digit symbol. A two-digit add-on 60 wide puts the probe 120
        // away.
        double width = middleOf(right).DistanceTo(middleOf(left));
        if (addOnText.size() == 2)
            width *= 2.0;
        left.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, static_cast<int>(std::fabs(width)));
        const VTPoint_<int> probe = middleOf(left);

        for (VTRef<VTRegionObject>& element : decoded) {
            auto* host = dynamic_cast<DecodeBarcodeObject*>(element.get());
            if (!host || host == addOn || !(static_cast<std::uint64_t>(host->GetFormat()) & kAddOnHosts) ||
                host->CalcPointPositionRelation(probe, 1) != VT_Quad::kPositionInside)
                continue;
            std::string text = host->GetTextStr();
            const size_t dash = text.find('-');
            if (!text.empty() && dash != std::string::npos) {
                const std::string bare = text.substr(0, dash);
                // A host that already ends in this add-on is passed over, so a repeated reading is
                // not appended twice. A different ending is cut at the first dash and replaced.
                if (bare + "-" + addOnText == text)
                    continue;
                text = bare;
            }
            VTRef<VTSourceImageObject> source = host->GetSourceImageObject();
            VTRef<ExtendedDecodeBarcodeObject> addOnPart;
            VTRef<ExtendedDecodeBarcodeObject> hostPart;
            if (!addOn->GetExtendedResults().empty() && addOn->GetExtendedResults()[0])
                addOnPart = VTRef<ExtendedDecodeBarcodeObject>(
                    new ExtendedDecodeBarcodeObject(source, addOn->GetExtendedResults()[0].get(), kJoinedPart));
            if (!host->GetExtendedResults().empty() && host->GetExtendedResults()[0])
                hostPart = VTRef<ExtendedDecodeBarcodeObject>(
                    new ExtendedDecodeBarcodeObject(source, host->GetExtendedResults()[0].get(), kJoinedPart));
            text += "-" + addOnText;
            host->SetTextStr(text);
            // The dash belongs to the text only: 13 digits plus 2 make 16 characters but 15 bytes.
            // Bytes left over by further dashes are zeroed.
            VTArrayRef<unsigned char> bytes(static_cast<int>(text.size()) - 1);
            int n = 0;
            for (char c : text) {
                if (c != '-')
                    bytes[n++] = static_cast<unsigned char>(c);
            }
            while (n < bytes.size())
                bytes[n++] = 0;
            host->SetRawBytes(bytes);
            host->SetFormat(static_cast<ALGBarcodeFormat>(addOnText.size() == 2 ? kTwoDigitAddOn : kFiveDigitAddOn));
            // The parts are added in reading order, host before add-on; a symbol without a first
            // extended result contributes none.
            if (hostPart)
                host->AddExtendedResult(hostPart);
            if (addOnPart)
                host->AddExtendedResult(addOnPart);

            VTPoint_<int> h[4];
            host->GetVertices(h, 4);
            // This side runs from vertex 1 to 2, opposite to the add-on's left side from 3 to 0,
            // so the same normal now points towards the add-on. Moving it by the distance to the
            // add-on's far side makes the host cover both symbols.
            VT_LineSegmentEnhanced side(h[1], h[2]);
            const int reach = static_cast<int>(std::fabs(side.CalcDistanceToPoint(middleOf(right))));
            side.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, reach);
            const VTPoint_<int> widened[4] = {h[0], side.startPoint, side.endPoint, h[3]};
            host->SetVertices(widened);
            break;
        }
        // Reached with or without a host, so an add-on that found none leaves the list too.
        decoded.erase(decoded.begin() + static_cast<long>(k));
        --k;
    }
}

// Works directly on the stored list of decoded regions. With fewer than two entries nothing can be
// merged or joined, so a lone add-on stays as it is.
void BarcodeLocalizationSectionProcesser::DealResult(VTRef<VTMatrix> binaryImage, VTRef<VTMatrix> transform,
                                                     SectionOutputStruct* output, VTRef<VTMatrix> greyImage,
                                                     VTRef<VTMatrix> greyTransform)
{
    if (!output)
        return;
    auto found = output->sectionRegions.find(ST_BARCODE_DECODING);
    if (found == output->sectionRegions.end() || found->second.size() < 2)
        return;
    // Only the merging looks at the images; add-ons join their hosts without them.
    if (binaryImage && transform)
        MergeSameLinearResults(found->second, binaryImage.get(), transform.get(), greyImage.get(),
                               greyTransform.get());
    AttachAddOnResults(found->second);
}

}  // namespace kjq
}  // namespace veltrosan
