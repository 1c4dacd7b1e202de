// Result selection of the legacy road: each batch's results adjusted and
// gathered in the current decode unit, the zone's results pruned and
// ranked, and result points mapped back from the attempt images.
#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/core.hpp>

#include "api/CImageParameters.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedFormatFunctions.h"
#include "decode/ResultZonePoints.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTransform.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "sections/ZoneFormatChecks.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

namespace {

using Points = zxing::Result::Points;

// AdjustResult gives a result in this mask a pack index and an entry in resultInfos. Each bit here
// is also set in kDeepOnedFormats, so a format taken out of that mask may still be tracked here.
constexpr std::uint64_t kOnedResultFormats = 0x3007ffULL;
constexpr std::uint64_t kDeepOnedFormats = 0x33ffffULL;
// Votes count only for results at least this confident.
constexpr int kVoteConfidence = 30;
// A single-line result must beat the others by more than this.
constexpr int kSingleLineMargin = 9;

// Gives the direction from point 0 to point 1 in whole degrees, 0 to 359, clockwise on screen
// because y runs down. Adding 360 before the cast keeps the number positive, so truncation goes
// the same way for every angle: (0,0) to (0,10) gives 450 and then 90. Both points must exist and
// be non-null.
int angleOf(const Points& points)
{
    const zxing::ResultPoint& a = *points[0];
    const zxing::ResultPoint& b = *points[1];
    const double radians = std::atan2(b.getY() - a.getY(), b.getX() - a.getX());
    const int degrees = static_cast<int>(radians / 3.141592653 * 180 + 360);
    return degrees % 360;
}

// Signed area of the turn o, a, b, positive when it goes clockwise with y down: (0,0), (10,0),
// (10,10) gives 100. Rounding to a whole number turns nearly collinear points into 0, which
// callers treat as no turn.
long long cross(const VTPoint_<float>& o, const VTPoint_<float>& a, const VTPoint_<float>& b)
{
    return static_cast<long long>(std::lround((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x)));
}

VTPoint_<float> at(const Points& points, std::size_t k)
{
    return VTPoint_<float>(points[k]->getX(), points[k]->getY());
}

// Whether the four points turn clockwise (y down) at every corner.
bool convexClockwise(const VTPoint_<float> q[4])
{
    for (int k = 0; k < 4; ++k) {
        // A zero counts as failure too, so a flat or repeated corner rejects the shape, and a
        // self-crossing one fails because its turns differ in sign.
        if (cross(q[k], q[(k + 1) % 4], q[(k + 2) % 4]) <= 0)
            return false;
    }
    return true;
}

// The 0, 1, 2, 3 order, or 0, 2, 1, 3 when the first corner turns the
// other way.
Points orderedFour(const VTPoint_<float> q[4])
{
    // Just the middle two corners change places. The crossed sequence (0,0), (10,10), (10,0),
    // (0,10) has a first turn of -100, so it becomes (0,0), (10,0), (10,10), (0,10). A turn of 0
    // keeps the given order.
    const int order[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};
    Points out;
    for (int k : order[cross(q[0], q[1], q[2]) < 0 ? 1 : 0])
        out.push_back(MakeRef<zxing::ResultPoint>(q[k], true));
    return out;
}

VTRef<VTMatrix> inverted(const VTMatrix* m)
{
    // A missing, non-3x3 or singular matrix gives a null reference, which mapPoints takes as
    // nothing to undo. cv::invert reports a singular input by returning 0.
    if (!m || m->rows() != 3 || m->cols() != 3)
        return VTRef<VTMatrix>();
    cv::Mat inv;
    if (cv::invert(m->GetMat(), inv, cv::DECOMP_LU) == 0)
        return VTRef<VTMatrix>();
    return MakeRef<VTMatrix>(inv);
}

void mapPoints(Points& points, const VTMatrix* m, int scale)
{
    // Without a matrix the points stay exactly as they are: scale is not applied either, so it
    // takes effect only together with a mapping.
    if (!m)
        return;
    for (VTRef<zxing::ResultPoint>& p : points) {
        VTPoint_<float> q(p->getX(), p->getY());
        // The mapped coordinate is scaled first and cut to a whole number afterwards: 10.6 at
        // scale 2 gives 21, whereas cutting first would give 20. The point objects are changed in
        // place, so other holders of the same references see the move.
        VTTransform::CalOperatePt(q, q, m);
        *p = VTPoint_<float>(static_cast<float>(static_cast<int>(q.x * scale)),
                             static_cast<float>(static_cast<int>(q.y * scale)));
    }
}

// Moves the points into a frame whose origin is (dx, dy): with an origin of (100,50), the point
// (130,80) becomes (30,30).
void shiftPoints(Points& points, int dx, int dy)
{
    for (VTRef<zxing::ResultPoint>& p : points)
        *p = VTPoint_<float>(p->getX() - static_cast<float>(dx), p->getY() - static_cast<float>(dy));
}

bool singleLine(const zxing::Result& r)
{
    // A lastBarIndex of 0 or more marks a reading taken from one line. The cast is there to call
    // the accessor on a const result; nothing is modified.
    return const_cast<zxing::Result&>(r).getOneDDetails().lastBarIndex >= 0;
}

// Removes, front to back, the results drop picks, never the last one.
template <typename Drop>
void pruneKeepingOne(std::vector<VTRef<zxing::Result>>& list, Drop drop)
{
    // The size is tested again before each removal, so if drop picks every entry, the one at the
    // back survives. List order therefore decides which result is kept.
    for (auto it = list.begin(); it != list.end() && list.size() > 1;) {
        if (drop(**it))
            it = list.erase(it);
        else
            ++it;
    }
}

}  // namespace

// Replaces the result's own points by the zone's four corners times scale, so the positions the
// reader reported are lost. The angle and module size are set for three matrix formats, compared
// by equality, so a format value with several bits set does not match.
void PlaceResultOnZone(zxing::Result& result, const KJQ_CodeArea& zone, int scale, float moduleSize)
{
    VTPoint_<float> q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = VTPoint_<float>(static_cast<float>(zone.GetVertex(k).x * scale),
                               static_cast<float>(zone.GetVertex(k).y * scale));
    result.getResultPoints() = orderedFour(q);
    const std::uint64_t format = result.getBarcodeFormat();
    if (format == BF_QR_CODE || format == BF_MICRO_QR || format == BF_DATAMATRIX) {
        result.setAngle(angleOf(result.getResultPoints()));
        result.setModuleSize(MathUtils::round(moduleSize));
    }
}

// Ranks by confidence plus duplicate count, highest first: 60 with 3 duplicates beats 62 with
// none. The strict comparison makes equal sums equivalent, as the standard sort requires. Neither
// reference may be null.
bool DecodeResultConfCompare(VTRef<zxing::Result> a, VTRef<zxing::Result> b)
{
    return a->getConfScore() + a->getDuplicateCount() > b->getConfScore() + b->getDuplicateCount();
}

// Brings each decoded attempt of a batch into the zone's terms and appends it to the current
// unit's results, from which ChooseBestResult and SetResult later pick. The result objects are
// shared with the attempts and edited in place, so a second call on the same batch would map and
// append them again.
void KJQBarcodeDecoder::AdjustResult(DeblurMode mode, std::vector<MultiThreadUnit>& batch, VTRef<KJQCodeAreaUnit>&)
{
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (!unit)
        return;
    const bool upcA = IsOptionExistUPCA(m_imageParameters);
    for (MultiThreadUnit& attempt : batch) {
        if (!attempt.isDecoded || !attempt.result)
            continue;
        VTRef<zxing::Result> result = attempt.result;
        const std::string text = result->getText();
        // A UPC-A code reads as an EAN-13 with a leading zero: "0123456789012" becomes
        // "123456789012". Text, raw bytes and format change together so that they keep agreeing,
        // and this comes before the format tests further down.
        if (upcA && result->getBarcodeFormat() == BF_EAN_13 && !text.empty() && text[0] == '0') {
            result->setText(text.substr(1));
            result->setRawBytes(zxing::textBytes(text.substr(1)));
            result->setBarcodeFormat(BF_UPC_A);
        }
        const KJQ_CodeArea& zone = unit->codeArea ? *unit->codeArea : unit->workArea;
        const int located = zone.formatContainer.locatedType;
        // In deep analysis a real reading of a zone that is neither linear, DataBar nor Aztec
        // takes its corners from the zone. Other real readings have their own points mapped back
        // by ProcessResultPoints, and a result holding just decode information keeps its points
        // unchanged.
        const bool onZone = mode == DM_DEEP_ANALYSIS && !result->GetIsOnlyDecodeInfo() &&
                            !(located & (LBF_ONED | LBF_GS1_DATABAR)) && located != LBF_AZTEC;
        if (onZone) {
            PlaceResultOnZone(*result, zone, unit->scale, unit->workArea.moduleSize);
            if (unit->pointsRelativeToRoi && m_contourImg)
                shiftPoints(result->getResultPoints(), m_contourImg->GetROIRect().x, m_contourImg->GetROIRect().y);
        } else if (!result->GetIsOnlyDecodeInfo()) {
            ProcessResultPoints(result, unit->workArea, unit->scale, mode);
        }
        result->setResultPriority(attempt.binIndex);
        // Results with nothing but decode information are appended as well; ChooseBestResult
        // removes them before it compares anything.
        unit->results.push_back(result);
        if (result->getBarcodeFormat() & kOnedResultFormats) {
            // This is the position at the time of adding. ChooseBestResult later erases from and
            // sorts the same list, so the index does not follow the result to a new place.
            const int index = static_cast<int>(unit->results.size()) - 1;
            result->setPackIndex(index);
            unit->resultInfos.push_back({index, attempt.binParam, mode, 0});
        }
        float moduleSize = static_cast<float>(result->getModuleSize());
        // Deep analysis keeps the module size as it is. Other modes undo the enlargement, and the
        // located binary image also applies the unit's scale: size 6 with ratio 2 gives 3, then 12
        // at scale 4. Rounding waits until the end so that fractions survive both steps.
        if (mode != DM_DEEP_ANALYSIS) {
            if (unit->scaleUpRatio > 0)
                moduleSize /= unit->scaleUpRatio;
            if (mode == DM_BASED_ON_LOC_BIN)
                moduleSize *= static_cast<float>(unit->scale);
        }
        result->setModuleSize(MathUtils::round(moduleSize));
    }
}

// Appends at most one result to out, after filtering, pruning, voting and ranking. It works
// directly on the unit's list, so erased entries, halved confidences and added duplicate counts
// remain there for later readers such as SetResult.
void KJQBarcodeDecoder::ChooseBestResult(std::vector<VTRef<zxing::Result>>& out)
{
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (!unit)
        return;
    std::vector<VTRef<zxing::Result>>& list = unit->results;
    // Nulls go first because every later step dereferences the entries unchecked. If nothing is
    // left, out stays untouched.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const VTRef<zxing::Result>& r) { return !r || r->GetIsOnlyDecodeInfo(); }),
               list.end());
    if (list.empty())
        return;
    const auto handOut = [&](const VTRef<zxing::Result>& chosen) {
        chosen->setLocalizationMethod(m_resultTag);
        out.push_back(chosen);
    };
    if (unit->bestConfidence > 0) {
        // Industrial 2 of 5 misreads Code 39 bars: it loses half beside them.
        const auto has = [&list](std::uint64_t mask) {
            return std::any_of(list.begin(), list.end(),
                               [mask](const VTRef<zxing::Result>& r) { return (r->getBarcodeFormat() & mask) != 0; });
        };
        if (has(BF_INDUSTRIAL_25) && has(BF_CODE_39 | BF_CODE_39_EXTENDED)) {
            for (VTRef<zxing::Result>& r : list) {
                // The halving is in whole numbers and happens before the votes: 59 becomes 29,
                // which is below kVoteConfidence, so that result also gets nothing for matching
                // texts.
                if (r->getBarcodeFormat() == BF_INDUSTRIAL_25)
                    r->setConfScore(r->getConfScore() / 2);
            }
        }
        // An Industrial 2 of 5 text of three characters or fewer is dropped while another result
        // remains.
        pruneKeepingOne(list, [](const zxing::Result& r) {
            return r.getBarcodeFormat() == BF_INDUSTRIAL_25 && r.getText().size() <= 3;
        });
    }
    if (list.size() > 1) {
        // Each result's votes are the number of others with the same text, whatever their format:
        // texts A, B, A give 1, 0, 1.
        std::vector<int> votes(list.size(), 0);
        std::size_t certain = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A PDF417 reading at full confidence ends the counting, since a PDF417 zone hands it
            // out at once. The value list.size() in certain means none was found.
            if (list[i]->getConfScore() == 100 && list[i]->getBarcodeFormat() == BF_PDF417) {
                certain = i;
                break;
            }
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (j != i && list[j]->getText() == list[i]->getText())
                    ++votes[i];
            }
        }
        if (unit->workArea.formatContainer.locatedType == LBF_PDF417) {
            if (certain < list.size()) {
                handOut(list[certain]);
                return;
            }
            // If no two texts agree, votes cannot help, so confidence alone decides and the
            // earliest of equals wins. With any agreement the zone goes on to the common ranking
            // below.
            if (std::all_of(votes.begin(), votes.end(), [](int v) { return v == 0; })) {
                handOut(*std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
                    return a->getConfScore() < b->getConfScore();
                }));
                return;
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Votes are added to the count already stored: at confidence 30 two matching texts add
            // 2, at 29 they add nothing.
            if (list[i]->getConfScore() >= kVoteConfidence)
                list[i]->setDuplicateCount(list[i]->getDuplicateCount() + votes[i]);
        }
        // Best confidence among results that are not single-line, or 0 if there are none. With m
        // at 60 a single-line result of 69 is dropped and one of 70 stays; duplicate counts play
        // no part here.
        int m = 0;
        for (const VTRef<zxing::Result>& r : list) {
            if (!singleLine(*r))
                m = std::max(m, r->getConfScore());
        }
        pruneKeepingOne(list, [m](const zxing::Result& r) {
            return singleLine(r) && r.getConfScore() <= m + kSingleLineMargin;
        });
    }
    // The stable sort keeps list order between equal sums, so the earlier attempt wins a tie.
    if (list.size() > 1)
        std::stable_sort(list.begin(), list.end(), DecodeResultConfCompare);
    handOut(list.front());
}

// Closes the zone in one of two ways: without a confident reading it reports the zone as
// unrecognized, otherwise it stores the most confident result in zoneUnit.
void KJQBarcodeDecoder::SetResult(VTRef<KJQCodeAreaUnit>& zoneUnit, std::vector<VTRef<zxing::Result>>& unrecognized)
{
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (!unit || !zoneUnit || !zoneUnit->codeArea)
        return;
    const KJQ_CodeArea& zone = *zoneUnit->codeArea;
    if (unit->bestConfidence < 1) {
        // A zone located as a type the caller did not ask for is passed over silently, without an
        // unrecognized entry.
        if (!IsLocationTypeMatchOptionFormat(zone.formatContainer, m_imageParameters))
            return;
        std::uint64_t format = 0;
        GetFormatByLocateType(zone.formatContainer, format);
        Points points;
        for (int k = 0; k < 4; ++k)
            points.push_back(MakeRef<zxing::ResultPoint>(zone.GetVertex(k).x * unit->scale,
                                                         zone.GetVertex(k).y * unit->scale, true));
        VTRef<zxing::Result> none = MakeRef<zxing::Result>(std::string(), zxing::Result::Bytes(),
                                                           zxing::Result::Bytes(), points, format, 0);
        none->setAngle(zone.angle);
        none->setIsUnrecognized(true);
        const int located = zone.formatContainer.locatedType;
        // Finds the lowest set bit of the located type, whose score stands for the zone: 12
        // (binary 1100) stops at 4. A positive value always ends the loop at a set bit; for 0 the
        // loop does not run and bit stays 1.
        int bit = 1;
        while (bit <= located && !(located & bit))
            bit <<= 1;
        none->setConfScore(zone.formatContainer.GetFormatScore(bit));
        unrecognized.push_back(none);
        return;
    }
    VTRef<zxing::Result> best;
    for (const VTRef<zxing::Result>& r : unit->results) {
        // Compares confidence without duplicate counts, so this need not be the result
        // ChooseBestResult ranked first. The earliest of equals is kept.
        if (r && (!best || r->getConfScore() > best->getConfScore()))
            best = r;
    }
    if (!best)
        return;
    best->setConfScore(std::min(best->getConfScore(), 100));
    zoneUnit->decodeResult = best;
    VTLog::m_instance.WriteTextLog(9, "Decode result idx , conf %d", best->getConfScore());
}

// Prepares the raw points for mapping: nulls out, the first four put in turning order around their
// centre, extras cut off. A QR code with three points then gets its fourth, and a PDF417 gets a
// fixed starting corner.
void KJQBarcodeDecoder::processBoundsPoints(VTRef<zxing::Result>& result)
{
    if (!result)
        return;
    Points& points = result->getResultPoints();
    points.erase(std::remove_if(points.begin(), points.end(), [](const VTRef<zxing::ResultPoint>& p) { return !p; }),
                 points.end());
    const std::size_t n = std::min<std::size_t>(points.size(), 4);
    // The test also avoids dividing by zero for a result without points.
    if (n > 0) {
        VTPoint_<float> c(0, 0);
        for (std::size_t k = 0; k < n; ++k)
            c = VTPoint_<float>(c.x + points[k]->getX() / n, c.y + points[k]->getY() / n);
        for (std::size_t pass = 0; pass + 1 < n; ++pass)
            for (std::size_t k = 0; k + 1 < n - pass; ++k)
                if (cross(c, at(points, k), at(points, k + 1)) < 0)
                    std::swap(points[k], points[k + 1]);
    }
    if (points.size() > 4)
        points.resize(4);
    const std::uint64_t format = result->getBarcodeFormat();
    if (format == BF_QR_CODE && points.size() == 3) {
        const VTPoint_<float> p0 = at(points, 0), p1 = at(points, 1), p2 = at(points, 2);
        const auto d = [](const VTPoint_<float>& a, const VTPoint_<float>& b) {
            return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        };
        // Squared distances are enough to find the longest side, which lies opposite the corner
        // point. The missing corner mirrors that point across the side and is inserted between its
        // ends: (0,0), (10,0), (10,10) gives 100, 100, 200 and adds (0,10). If two sides tie for
        // longest, three points remain.
        const float d01 = d(p0, p1), d12 = d(p1, p2), d20 = d(p2, p0);
        const auto point = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y, true); };
        if (d20 > d01 && d20 > d12)
            points.push_back(point(p0.x + p2.x - p1.x, p0.y + p2.y - p1.y));
        else if (d01 > d12 && d01 > d20)
            points.insert(points.begin() + 1, point(p0.x + p1.x - p2.x, p0.y + p1.y - p2.y));
        else if (d12 > d01 && d12 > d20)
            points.insert(points.begin() + 2, point(p1.x + p2.x - p0.x, p1.y + p2.y - p0.y));
    }
    if (format == BF_PDF417 && points.size() == 4) {
        // Starts at the corner with the smallest x + y and keeps the cyclic order: sums 30, 10,
        // 50, 60 become 10, 50, 60, 30.
        std::size_t first = 0;
        for (std::size_t k = 1; k < 4; ++k)
            if (points[k]->getX() + points[k]->getY() < points[first]->getX() + points[first]->getY())
                first = k;
        std::rotate(points.begin(), points.begin() + static_cast<long>(first), points.end());
    }
}

// Takes corners found in the straightened image back through the grid of sampled positions. It
// needs four points already in turning order, because neighbours are found by index, and it leaves
// the result untouched if the grid is missing or too small.
void KJQBarcodeDecoder::CalcResultPointsAfterDeform(VTRef<zxing::Result>& result, int)
{
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (!result || !unit || !unit->gridPositionInfo)
        return;
    Points& points = result->getResultPoints();
    if (points.size() < 4)
        return;
    std::array<VTPoint_<float>, 4> q;
    for (std::size_t k = 0; k < 4; ++k)
        q[k] = at(points, k);
    // The corner third in the x + y order is the least sure one after
    // straightening: complete the parallelogram from its two neighbours and
    // the corner opposite, and keep it only while the corners stay a
    // clockwise convex quadrilateral.
    std::array<std::size_t, 4> byRank = {0, 1, 2, 3};
    std::stable_sort(byRank.begin(), byRank.end(), [&q](std::size_t a, std::size_t b) {
        return static_cast<int>(q[a].x + q[a].y) < static_cast<int>(q[b].x + q[b].y);
    });
    const std::size_t t = byRank[2];
    const VTPoint_<float>& before = q[(t + 3) % 4];
    const VTPoint_<float>& after = q[(t + 1) % 4];
    const VTPoint_<float>& opposite = q[(t + 2) % 4];
    std::array<VTPoint_<float>, 4> completed = q;
    // For (0,0), (100,0), (90,95), (0,100) the sums are 0, 100, 185, 100, so index 3 is third. It
    // is rebuilt from (90,95), (0,0) and the opposite (100,0) as (-10,95).
    completed[t] = VTPoint_<float>(before.x + after.x - opposite.x, before.y + after.y - opposite.y);
    if (convexClockwise(completed.data()))
        q = completed;

    const GridPointPositionInfo& grid = *unit->gridPositionInfo;
    const int rows = grid.rows, cols = grid.columns;
    // Nothing has been written to the result yet, so returning here also discards the completed
    // corner.
    if (rows <= 0 || cols <= 0 || grid.points.size() < static_cast<std::size_t>(rows) * cols)
        return;
    const float step = static_cast<float>(std::max(grid.step, 1));
    const float divisor = static_cast<float>(std::max(grid.divisor, 1));
    for (VTPoint_<float>& p : q) {
        // Picks the nearest grid node, row by row: with step 10 and 20 columns, (37,12) gives row
        // 1, column 4 and entry 24. Clamping sends corners outside the grid to its border nodes,
        // so the index stays in range.
        const int r = std::clamp(static_cast<int>(p.y / step + 0.5f), 0, rows - 1);
        const int c = std::clamp(static_cast<int>(p.x / step + 0.5f), 0, cols - 1);
        const VTPoint_<float>& g = grid.points[static_cast<std::size_t>(r) * cols + c];
        p = VTPoint_<float>(g.x / divisor, g.y / divisor);
    }
    points = orderedFour(q.data());
}

// Orders the points, then undoes the image steps of the attempt's mode, last step first. The order
// matters: the deformation step relies on the corner order made by processBoundsPoints, and the
// angle is taken from the mapped points.
void KJQBarcodeDecoder::ProcessResultPoints(VTRef<zxing::Result>& result, const KJQ_CodeArea&, int scale,
                                            DeblurMode mode)
{
    FunctionLogScope log(1, "ProcessResultPoints");
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (!result || !unit)
        return;
    processBoundsPoints(result);
    const std::uint64_t format = result->getBarcodeFormat();
    // MaxiCode points are ordered but neither mapped nor shifted.
    if (format == BF_MAXICODE)
        return;
    Points& points = result->getResultPoints();
    const VTRect_<int> roi = m_contourImg ? m_contourImg->GetROIRect() : VTRect_<int>();
    // Linear formats in deep analysis skip the matrices; at most the region's origin is
    // subtracted.
    if (mode == DM_DEEP_ANALYSIS && (format & kDeepOnedFormats)) {
        if (unit->pointsRelativeToRoi)
            shiftPoints(points, roi.x, roi.y);
        return;
    }
    VTRef<VTMatrix> back;
    int s = scale;
    if (mode == DM_DEEP_ANALYSIS && unit->deblurOperateMatrix) {
        back = inverted(unit->deblurOperateMatrix.get());
        // The inverse of the deblurring matrix is applied without the caller's scale.
        s = 1;
    } else if (mode == DM_BASED_ON_LOC_BIN) {
        back = inverted(unit->locBinOperateMatrix.get());
        // The located binary image may be turned against the zone's image.
        const VTMatrix* unturn = m_contourImg ? m_contourImg->GetBinImgInvertedRotateMatrix() : nullptr;
        // A two-row matrix fills the upper rows of the identity, whose last row makes it a full
        // 3x3. The product then does both steps in one matrix. OpenCV multiplies equal element
        // types only, so the inverse must hold doubles, as full does.
        if (back && unturn && (unturn->rows() == 2 || unturn->rows() == 3) && unturn->cols() == 3) {
            cv::Mat full = cv::Mat::eye(3, 3, CV_64F);
            unturn->GetMat().convertTo(full.rowRange(0, unturn->rows()), CV_64F);
            back = MakeRef<VTMatrix>(cv::Mat(full * back->GetMat()));
        }
        if (unit->deformationResisted)
            s = unit->scale;
    } else {
        back = inverted(unit->preProInfo.operateMatrix.get());
    }
    mapPoints(points, back.get(), s);
    if (mode != DM_BASED_ON_LOC_BIN) {
        // The grid comes before the inverse of operateMatrix, which works on what the grid lookup
        // delivers. The scale was already applied with the first mapping, so this last one uses 1.
        if (unit->deformationResisted && unit->gridPositionInfo)
            CalcResultPointsAfterDeform(result, scale);
        if (unit->deformationResisted)
            mapPoints(result->getResultPoints(), inverted(unit->operateMatrix.get()).get(), 1);
    }
    Points& mapped = result->getResultPoints();
    if ((format == BF_QR_CODE || format == BF_AZTEC || format == BF_DOTCODE) && mapped.size() >= 2)
        result->setAngle(angleOf(mapped));
    // Shifting does not change a direction, so the angle set above stays valid. Points from the
    // located binary image are not shifted.
    if (unit->pointsRelativeToRoi && mode != DM_BASED_ON_LOC_BIN)
        shiftPoints(mapped, roi.x, roi.y);
}

}  // namespace kjq
}  // namespace veltrosan
