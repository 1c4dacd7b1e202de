// The direct-scan mode of DP_CandidateBarcodeZones: rows of the binary image,
// then of its quarter turn, read by the direct-scan locator.

#include <algorithm>
#include <climits>

#include "api/KJQModuleLoader.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTRect.h"
#include "scanlocators/AreaBoundsInfo.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"
#include "sections/CalcLineBlackRatio.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/DirectScanRowPlan.h"
#include "sections/MapQuadVertices.h"
// Last: it declares a VTContourImg of its own namespace, which must not
// capture the scan locators' use of the name.
#include "localization/KJQBoundDetectorBase.h"

namespace veltrosan {
namespace kjq {

namespace {

using Rect = std::vector<int>;  // {yMin, yMax, xMin, xMax}
using Rects = entry::IntRuns;

// Shorter gaps between blocked columns cannot hold a code worth a scan.
constexpr int kMinInterval = 19;
// Rows blocked above and below an area as well: a code on rows 100 to 140 closes rows 96 to 144.
constexpr int kRowMargin = 4;
// Upper limit on the moves of each edge in LengthenAlongBars, so growth ends even over a long
// stretch of bars.
constexpr int kMaxLengthenMoves = 65;

Rect RectOf(const VTPoint_<int>* v)
{
    // Only the rows get the margin. The columns stay as they are, since the row loop itself steps
    // one column past each side.
    const VTRect_<int> box(v, 4);
    return {box.y - kRowMargin, box.GetBRPoint().y + kRowMargin, box.x, box.GetBRPoint().x};
}

VTPoint_<int> Mapped(const VTPoint_<int>& p, const VTMatrix* m)
{
    VTPoint_<int> out;
    VTTransform::CalOperatePts(&p, &out, 1, m);
    return out;
}

// A rectangle carried with the image through m: two opposite corners.
Rect RotatedRect(const Rect& r, const VTMatrix* m)
{
    // Two corners are enough because a quarter turn keeps the sides parallel to the axes. It does
    // swap which corner is the smaller one, hence the min and max below. The row margin becomes a
    // column margin on the way.
    const VTPoint_<int> a = Mapped(VTPoint_<int>(r[2], r[0]), m);
    const VTPoint_<int> b = Mapped(VTPoint_<int>(r[3], r[1]), m);
    return {std::min(a.y, b.y), std::max(a.y, b.y), std::min(a.x, b.x), std::max(a.x, b.x)};
}

int TurnedBack(int angle)
{
    // This one value passes through unchanged, as adding 90 would make it an ordinary number.
    // Other angles wrap: 300 becomes 390 and then 30.
    if (angle == static_cast<int>(0x80000000))
        return angle;
    angle += 90;
    return angle >= 360 ? angle - 360 : angle;
}

// A zone of the turned image back into the upright one, with the points
// the decoders of its format read.
void RotateZoneBack(KJQ_CodeArea& zone, const VTMatrix* inverse, std::vector<int>* dataMatrixDirections)
{
    // The vertices and the angle are turned for all formats; what follows depends on the type
    // bits, so a zone with several bits gets several of the steps.
    MapQuadVertices(zone, inverse);
    zone.angle = TurnedBack(zone.angle);
    const int type = zone.formatContainer.locatedType;
    if (type & LBF_AZTEC) {
        for (VTPoint_<int>& p : zone.aztecCorners)
            p = Mapped(p, inverse);
        // Goes through a float point so that the centre keeps its fraction.
        VTPoint_<float> centre(zone.aztecCentre[0], zone.aztecCentre[1]);
        VTTransform::CalOperatePt(centre, centre, inverse);
        zone.aztecCentre[0] = centre.x;
        zone.aztecCentre[1] = centre.y;
    }
    if (type & LBF_MAXICODE)
        zone.maxiCodeInfo.point1 = Mapped(zone.maxiCodeInfo.point1, inverse);
    if (type & (LBF_QR_CODE | LBF_MICRO_QR)) {
        for (QRTimingPatternInfo& probe : zone.qrTimingPatterns) {
            // Entries with negative x at both ends are left alone, since mapping them could turn
            // the negative values into coordinates that look real. The negative finder scores
            // below are skipped for the same reason.
            if (probe.startPoint.x < 0 && probe.endPoint.x < 0)
                continue;
            probe.startPoint = Mapped(probe.startPoint, inverse);
            probe.endPoint = Mapped(probe.endPoint, inverse);
        }
        for (QRLocationPattern& finder : zone.qrFinderPatterns) {
            if (finder.score < 0)
                continue;
            for (VTPoint_<int>& p : finder.vertices)
                p = Mapped(p, inverse);
            VTPoint_<float> centre(finder.centerX, finder.centerY);
            VTTransform::CalOperatePt(centre, centre, inverse);
            finder.centerX = centre.x;
            finder.centerY = centre.y;
        }
    }
    // Edge i of the turned zone lies where edge i + 1 searched upright.
    if ((type & LBF_DATAMATRIX) && dataMatrixDirections && dataMatrixDirections->size() == 4)
        std::rotate(dataMatrixDirections->begin(), dataMatrixDirections->begin() + 1, dataMatrixDirections->end());
}

bool InImage(const VT_LineSegmentEnhanced& line, int width, int height)
{
    // Checking the two ends is enough: a segment with both ends inside a rectangle lies wholly
    // inside it.
    for (const VTPoint_<int>& p : {line.GetStartPoint(), line.GetEndPoint()})
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            return false;
    return true;
}

// The vertices of a linear zone moved out along its bars while the moved
// top and bottom edges still cross bars.
void LengthenAlongBars(const VTMatrix* binary, const KJQ_CodeArea& zone, VTPoint_<int>* v)
{
    // Only v is moved; the zone keeps its outline. The longer shape serves the blocked area, so
    // that rows crossing the rest of the bars do not find the same code again.
    zone.GetVertices(v, 4);
    const VT_LineSegmentEnhanced centre(zone.GetEdge(0).CalcMiddlePointCoord(), zone.GetEdge(2).CalcMiddlePointCoord());
    const int angle = centre.CalcAngle();
    const int sides = zone.GetEdge(1).GetPixelLength() + zone.GetEdge(3).GetPixelLength();
    // The step grows with the two side edges together: 160 pixels give a step of 5, while 95 or
    // fewer give 2.
    const int step = sides > 95 ? sides / 32 : 2;
    auto grow = [&](int a, int b, int direction) {
        auto moved = [&](int distance, VT_LineSegmentEnhanced& line) {
            line = VT_LineSegmentEnhanced(v[a], v[b]);
            line.TranslateBasedOnAngle(direction, distance);
            const float ratio = CalcLineBlackRatio(binary, line);
            // A line across bars alternates between dark and light, so a share near 0 (paper) or
            // near 1 (solid black) means the bars have ended.
            return ratio > 0.25f && ratio < 0.75f && InImage(line, binary->cols(), binary->rows());
        };
        for (int k = 0; k < kMaxLengthenMoves; ++k) {
            VT_LineSegmentEnhanced line;
            // Both tries start from the last accepted edge. With a step of 5, a line that fails at
            // 5 but passes at 10 moves the edge by 10, so one bad line does not end the growth.
            if (!moved(step, line) && !moved(2 * step, line))
                break;
            v[a] = line.GetStartPoint();
            v[b] = line.GetEndPoint();
        }
    };
    // The centre line runs from edge 0 to edge 2, so edge 0 moves against its angle and edge 2
    // along it.
    grow(0, 1, (angle + 180) % 360);
    grow(2, 3, angle);
}

int FirstConfidence(const VTRef<SectionResultUnitBase>& result, std::uint64_t& format, std::string& hashId)
{
    // The element list must not be empty, which callers check with HasElements first. The id is
    // set for any region, while format and confidence stay 0 when the element is not a decode
    // result.
    const VTRef<VTRegionObject>& first = result->GetElementsVec().front();
    hashId = first ? first->GetRegionHashId() : std::string();
    const auto* decoded = dynamic_cast<const DecodeBarcodeObject*>(first.get());
    format = decoded ? static_cast<std::uint64_t>(decoded->GetFormat()) : 0;
    return decoded ? decoded->GetConfidence() : 0;
}

bool HasElements(const VTRef<SectionResultUnitBase>& result)
{
    return result && !result->GetElementsVec().empty();
}

}  // namespace

// What one pass of the direct scan shares with the zones it processes.
struct DirectScanState {
    // Both outlive the locator, which reads them.
    VTRef<::veltrosan::VTContourImg> working;
    // Areas closed to the row scan as a whole, in the coordinates of the scanned image; they are
    // turned with it when pass 1 starts.
    Rects general;
    // Declared after the two members it reads: members are destroyed in reverse order, so this
    // reference is dropped before they are.
    entry::ObjectRef locator;
    int pass = 0;
    VTRef<VTMatrix> upright;
    VTRef<VTMatrix> uprightGray;  // what upright was thresholded from, or null
    VTRef<VTMatrix> scanned;    // upright, or its quarter turn in pass 1
    VTRef<VTMatrix> scannedGray;  // uprightGray as scanned; turned when first asked for
    VTRef<VTMatrix> transform;  // source image to scanned
    VTRef<VTMatrix> rotation;   // upright to scanned (pass 1)
    // Scanned back to upright. Set in pass 1 only, so its users check the pass first.
    VTRef<VTMatrix> inverse;
    Rects* oneDList = nullptr;  // the linear verifier's own, with PDF417 wanted
    const KJQPDF417DirectScanLocator* pdf417 = nullptr;  // with PDF417 wanted
    std::vector<int>* dataMatrixDirections = nullptr;
    VTRef<SourceImagePhaseCache> cache;
};

namespace {

// A PDF417 grown from one end pattern whose far side ran on across a narrow
// gap into a neighbour's texture ends at its own opposite pattern, so that
// neither covers the neighbour nor reads with its columns.
void EndAtOppositePattern(const DirectScanState& state, KJQ_CodeArea& zone, CodeCharactersEnum kind)
{
    // Relies on the PDF417 pattern codes standing next to each other in the enumeration; any other
    // code leaves the zone as it is.
    if (kind < CC_PDF417StartPattern || kind > CC_PDF417ReversedStopPattern)
        return;
    // The zone is already back in the upright image here, but the locator still works on the
    // scanned one. The vertices therefore go forward through rotation, and the ends found come
    // back through inverse. Vertex order is kept, so farEdge means the same edge in both.
    const bool turned = state.pass == 1;
    VTPoint_<int> v[4];
    zone.GetVertices(v, 4);
    if (turned)
        for (VTPoint_<int>& p : v)
            p = Mapped(p, state.rotation.get());
    int farEdge = -1;
    std::vector<VTPoint_<int>> ends = state.pdf417->FindOppositePatternEnds(v, kind, zone.moduleSize, farEdge);
    if (turned)
        for (VTPoint_<int>& p : ends)
            p = Mapped(p, state.inverse.get());
    KJQPDF417DirectScanLocator::TrimToOppositePatternEnds(zone, farEdge, ends);
}

}  // namespace

// Runs up to two passes over planned rows. For each row the locator is asked for a code character
// on the stretches that are still free, and a hit goes to processDirectScanZone, which stores the
// zone, tries to decode it and closes its area. Later rows read those closed areas, so the order
// of rows affects what is found.
void DP_CandidateBarcodeZones::LocateBarcodesByDirectScan()
{
    VTRef<DP_DetectTextZone> textZone;
    {
        // The lock covers only the copy of the reference; the extraction below works on the local
        // one.
        std::lock_guard<std::mutex> guard(m_preDataLock);
        textZone = m_textZone;
    }
    VTRef<VTTextZoneExtractor> extractor = textZone ? textZone->GetEntityData(true) : nullptr;
    VTRef<::veltrosan::VTContourImg> zoneContours = extractor ? extractor->ContourImage() : nullptr;
    DirectScanState state;
    state.upright = workBinary(zoneContours.get(), false);
    if (!state.upright || state.upright->empty())
        return;
    inheritTransforms(textZone.get());
    std::vector<VTRef<KJQ_CodeArea>>& entity = m_entity->values();
    // Zones already present keep their state: finish touches only those from this index on.
    const std::size_t before = entity.size();
    state.cache = SourceImagePhaseCache::GetFromCachePool(m_decoder ? m_decoder->sourceImage.get() : nullptr);
    if (!state.cache)
        return;

    const int direction = m_mode->scanDirection;
    KJQModuleLoader& loader = KJQModuleLoader::m_Instance;
    state.working = MakeRef<::veltrosan::VTContourImg>(state.upright);
    ::veltrosan::VTContourImg& working = *state.working;
    // The linear verifier measures its rows' edges on the grey image.
    VTRef<VTMatrix>& uprightGray = state.uprightGray;
    uprightGray = grayOf(state.upright.get());
    if (uprightGray)
        working.SetGrayImgAfterPrePro(uprightGray);
    working.SetOptionBarcodeFormat(formats);
    const VTRef<KJQ_BarcodeZoneDirectScanLocator> scanner =
        MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&working, formats, m_mode->isOneDStacked != 0);
    state.locator = entry::ObjectRef(scanner.get());
    state.oneDList = loader.KJQ_GetOneDRestrictedArea(state.locator);
    state.pdf417 = scanner->pdf417Locator.get();
    state.dataMatrixDirections = loader.KJQ_GetDMBoundarySearchDirections(state.locator);
    // Codes decoded earlier are closed to the scan before the first row is read.
    for (const VT_Quad& quad : decodedQuadsInEnhancedImage(state.upright->cols(), state.upright->rows()))
        state.general.push_back(RectOf(quad.GetVertices()));
    // The QR verifier keeps a view of the list, which grows as zones are found.
    loader.KJQ_SetRestrictedArea(state.locator, state.general);

    // Runs at the normal end and on early success. The returns on an exit request bypass it, so
    // zones found until then stay without these marks.
    auto finish = [&]() {
        for (std::size_t i = before; i < entity.size(); ++i) {
            entity[i]->locatedImage = state.upright;
            entity[i]->isBoundFound = true;
        }
    };

    for (int pass = 0; pass < 2; ++pass) {
        // Direction 1 leaves only the turned pass and direction 2 only the upright one; any other
        // value runs both.
        if ((pass == 0 && direction == 1) || (pass == 1 && direction == 2))
            continue;
        state.pass = pass;
        state.scanned = state.upright;
        state.scannedGray = pass == 0 ? uprightGray : VTRef<VTMatrix>();
        state.transform = m_transform;
        if (pass == 1) {
            VTRef<VTMatrix> rotated = MakeRef<VTMatrix>();
            state.rotation = MakeRef<VTMatrix>();
            VTTransform::Rotate(state.upright.get(), rotated.get(), 90, 0, state.rotation.get(), 0, 0, nullptr);
            // A failed turn ends the loop but not the method, so zones from the upright pass still
            // reach finish.
            if (rotated->empty() || state.rotation->empty())
                break;
            state.inverse = VTTransform::GetRotateInvertedMatrix(state.rotation.get());
            // The locator was built on this working object, so the turned image, its size and the
            // turned areas are put in place before the locator is initialized again and reads a
            // row.
            working.SetBinImg(rotated);
            // Few turned passes verify a linear row: the grey page turns
            // only for one that does.
            if (uprightGray && scanner->oneDLocator) {
                // The upright grey image no longer lies over the turned binary one, so it is taken
                // out and handed to the linear locator to turn on demand.
                working.SetGrayImgAfterPrePro(nullptr);
                scanner->oneDLocator->SetGrayImageToTurn(uprightGray, 90);
            }
            working.SetBinImgWidthHeight(rotated->cols(), rotated->rows());
            for (Rect& r : state.general)
                r = RotatedRect(r, state.rotation.get());
            if (state.oneDList)
                for (Rect& r : *state.oneDList)
                    r = RotatedRect(r, state.rotation.get());
            loader.KJQ_RotatedInitialization(state.locator);
            loader.KJQ_SetRestrictedArea(state.locator, state.general);
            state.scanned = rotated;
            // Cloned because m_transform still has to lead to the upright image, where zones are
            // decoded after their bounds are found. A missing or empty transform becomes the
            // identity, so that the rotation has a matrix to be added to.
            state.transform = m_transform && !m_transform->empty() ? m_transform->CloneRef()
                                                                   : VTTransform::GetIdentityMatrix();
            VTTransform::AddRotateMatToOperateMat(state.transform.get(), state.rotation.get());
        }
        const int width = state.scanned->cols();
        const DirectScanRowPlan plan = PlanDirectScanRows(state.scanned->rows(), m_mode->scanStride, pass == 1);

        for (const int y : plan.rows) {
            // [start, a1, b1, ..., ak, bk]: the row is scanned over
            // [start, a1], [b1, a2], ..., [bk, end].
            std::vector<int> list = {0};
            // On a row 200 wide, an area over columns 50 to 80 gives the list {0, 49, 81}. With
            // the last column added below, the row is scanned over 0 to 49 and 81 to 199.
            for (const Rect& r : state.general)
                if (r[0] <= y && y <= r[1]) {
                    list.push_back(r[2] - 1);
                    list.push_back(r[3] + 1);
                }
            // The start stays in front unsorted: an area beginning at column 0 adds -1, which
            // would otherwise take its place.
            std::sort(list.begin() + 1, list.end());
            const bool blocked = list.size() > 1;
            bool foundOnRow = false;
            for (;;) {
                std::vector<int> ends = list;
                ends.push_back(width - 1);
                // Index of the stretch that gave the code. It stays 0 when the whole row is read
                // at once, so the steps after a hit work the same for both ways.
                std::size_t at = 0;
                int code = CC_None;
                if (!blocked && !foundOnRow) {
                    code = loader.KJQ_CalcScanRowCodeCharacter(state.locator, y, 0, width - 1, pass);
                } else {
                    for (; at + 1 < ends.size(); at += 2) {
                        // A difference of 19 is skipped and one of 20 is scanned. This also drops
                        // a stretch whose start has moved past its end after a hit.
                        if (ends[at + 1] - ends[at] <= kMinInterval)
                            continue;
                        code = loader.KJQ_CalcScanRowCodeCharacter(state.locator, y, ends[at], ends[at + 1], pass);
                        if (code >= CC_OneDCode && code < CC_None)
                            break;
                    }
                }
                if (IsNeedExiting())
                    return;
                // Anything but a verifier's character (an unbound entry too) is nothing.
                if (code < CC_OneDCode || code >= CC_None)
                    break;
                // Moves at least one column on, so a hit that yields no zone cannot keep the loop
                // on the same spot for ever.
                int next = ends[at] + 1;
                if (VTRef<KJQ_CodeArea> zone = loader.KJQ_GetInitCodeAreaByCodeCharacter(state.locator, code)) {
                    bool done = false;
                    next = std::max(next, processDirectScanZone(state, zone, code, done));
                    if (done) {
                        finish();
                        return;
                    }
                    if (IsNeedExiting())
                        return;
                }
                foundOnRow = true;
                // The row goes on behind the hit. From {0, 49, 81, 199} with a hit in the first
                // stretch and next at 30, the list becomes {30, 49, 81}; the last column is
                // dropped since each round adds it again. Areas closed during this row are not in
                // the list until the next row, so next alone keeps the scan off the new zone.
                list.assign(1, next);
                list.insert(list.end(), ends.begin() + static_cast<long>(at) + 1, ends.end() - 1);
            }
        }
    }
    finish();
}

VTRef<VTMatrix> DP_CandidateBarcodeZones::scannedGray(DirectScanState& state)
{
    // Only a zone read from its row widths needs the grey: the turned pass
    // turns it once, for the first such zone.
    if (!state.scannedGray && state.pass == 1 && state.uprightGray) {
        VTRef<VTMatrix> turned = MakeRef<VTMatrix>();
        VTMatrix rotation;
        // The matrix is not kept, because the grey image gets the same quarter turn as the binary
        // one and state.rotation already describes it.
        VTTransform::Rotate(state.uprightGray.get(), turned.get(), 90, 0, &rotation, 0, 0, nullptr);
        state.scannedGray = turned;
    }
    const VTRef<VTMatrix>& gray = state.scannedGray;
    // With another size its pixels would not match those of the binary image, so the caller gets
    // null and decodes without it.
    if (gray && (gray->cols() != state.scanned->cols() || gray->rows() != state.scanned->rows()))
        return VTRef<VTMatrix>();
    return gray;
}

// Postal zones and linear zones with row widths are first decoded as they were scanned. If that is
// accepted, decoded spares the bound search and the second decode. Otherwise the bounds are
// searched in the upright image and the zone is decoded from there. The return value is the column
// where the row may go on, in scanned coordinates.
int DP_CandidateBarcodeZones::processDirectScanZone(DirectScanState& state, VTRef<KJQ_CodeArea> zone, int code,
                                                    bool& done)
{
    KJQModuleLoader& loader = KJQModuleLoader::m_Instance;
    const bool turned = state.pass == 1;
    bool decoded = false;
    if (code == CC_PostalCode) {
        VTRef<SectionResultUnitBase> result;
        decodeZone(zone.get(), state.scanned, state.transform, true, std::string(), result);
        decoded = HasElements(result);
    }
    int next = 0;
    // Taken before the zone is turned back, while its x values are still columns of the scanned
    // row.
    for (int k = 0; k < 4; ++k)
        next = std::max(next, zone->GetVertex(k).x + 1);

    std::string sameRegion;
    if (!zone->oneDInfo.decodedRows.empty()) {
        // Saved because the vertices may differ after the direct decode; a result that is then
        // turned down puts these back before the bounds are searched.
        VTPoint_<int> kept[4];
        zone->GetVertices(kept, 4);
        VTRef<KJQ_CodeArea> judged = zone;
        // The checks below measure against the upright image, while the decode needs the zone as
        // scanned, so a turned zone is judged on a clone.
        if (turned) {
            judged = zone->Clone();
            MapQuadVertices(*judged, state.inverse.get());
            judged->angle = TurnedBack(judged->angle);
        }
        if (entry::PointPairs* rowEnds = loader.KJQ_GetOneDDecodeDirectlyStartAndEndPts(state.locator))
            zone->oneDInfo.pointPairs = *rowEnds;
        VTRef<SectionResultUnitBase> result;
        decodeZone(zone.get(), state.scanned, state.transform, true, std::string(), result, scannedGray(state));
        if (!HasElements(result)) {
            zone->directScanFlag = false;
        } else {
            std::uint64_t format = 0;
            const int confidence = FirstConfidence(result, format, sameRegion);
            // ITF and Industrial 25 need a confidence of at least 55, other formats at least 44: a
            // value of 50 passes for the others but not for these two.
            if (confidence > 54 || (format != BF_ITF && format != BF_INDUSTRIAL_25 && confidence > 43)) {
                zone->formatContainer.locatedType &= ~LBF_GS1_DATABAR;
                // On the turned pass judged is a separate object, so it needs the reduced type as
                // well.
                judged->formatContainer.locatedType = zone->formatContainer.locatedType;
                KJQ_BarcodeReaderTaskSetting* task = m_decoder ? m_decoder->setting : nullptr;
                int barMin = 0;
                int barMax = 0;
                // The row holds the widths of bars and spaces in turn, with a bar at both ends: 59
                // widths make 30 bars.
                const int bars = (static_cast<int>(zone->oneDInfo.decodedRows.front().size()) + 1) / 2;
                decoded = JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(judged, task, state.upright->cols(),
                                                                             state.upright->rows()) &&
                          JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(judged, task, barMin, barMax) &&
                          (barMin < 1 || barMax < 1 || (barMin <= bars && bars <= barMax));
            }
            if (decoded)
                VTLog::m_instance.WriteTextLog(0,
                                               "ScanDirectly decode directly successfully without finding boundary.\n");
            else
                zone->SetVertices(kept);
        }
        // Cleared so that the later decode does not get these row widths again.
        zone->oneDInfo.decodedRows.clear();
    }

    // From here on the zone lives in the upright image, and so do the
    // bounds its vertices are held within.
    if (turned) {
        // Comes after the direct decode, which needed scanned coordinates, and before the bound
        // search, which reads the upright image.
        RotateZoneBack(*zone, state.inverse.get(), state.dataMatrixDirections);
        zone->imageWidth = state.upright->cols();
        zone->imageHeight = state.upright->rows();
    }
    VTMatrix* binary = state.upright.get();
    bool bounds = decoded;
    if (!decoded && zone->formatContainer.locatedType == LBF_DATAMATRIX && state.dataMatrixDirections &&
        state.dataMatrixDirections->size() == 4) {
        KJQBoundDetectorBase detector(binary);
        detector.zone = zone.get();
        // One module rounded to whole pixels and at least 1: 3.4 gives 3, 3.5 gives 4 and 0.2
        // gives 1.
        const int step = std::max(1, static_cast<int>(zone->moduleSize + 0.5f));
        VT_LineSegmentEnhanced* edges = zone->GetEdges();
        for (int k = 0; k < 4; ++k) {
            VT_LineSegmentEnhanced found;
            float score = 0.0f;
            bool good = false;
            detector.SearchForBarcodeBoundLine(edges[k],
                                               static_cast<SearchDirection>((*state.dataMatrixDirections)[k]), false,
                                               step, false, found, score, good, nullptr, false, 3, false, -1, nullptr,
                                               nullptr, false);
            edges[k] = found;
        }
        // Only the edges were replaced, so the corners are computed from them first and the angle
        // is then taken from the new shape.
        zone->CalcIntersectionsOfEdges();
        zone->angle = zone->GetOrientationAngle();
        bounds = true;
    } else if (!decoded) {
        AreaBoundsInfo info(zone.get());
        VTRef<CodeAreaBoundDetector> detector =
            CodeAreaBoundDetector::Create(&info, binary, m_decoder ? m_decoder->boundaryImage.get() : nullptr,
                                          locaterTransform.get(), formats, setting);
        BoundStatus status;
        // No detector for this zone counts as no bounds found.
        bounds = detector && detector->DetectBound(status);
        VTLog::m_instance.WriteTextLog(1, "IsFoundBoundary  %d", bounds ? 1 : 0);
        // The code tells which end pattern the zone grew from, and so which side to look at. This
        // needs bounds that were found.
        if (bounds && state.pdf417 && (zone->formatContainer.locatedType & LBF_PDF417))
            EndAtOppositePattern(state, *zone, static_cast<CodeCharactersEnum>(code));
    }
    zone->locationMode = LM_SCAN_DIRECTLY;
    // Stored even without bounds; the return below then only spares the blocked area and the
    // decode.
    m_entity->values().push_back(zone);

    const int type = zone->formatContainer.locatedType;
    // QR zones go on without bounds, other types do not.
    if (IsNeedExiting() || !(bounds || (type & LBF_QR_CODE)))
        return next;
    const bool stacked = m_mode->isOneDStacked != 0;
    VTPoint_<int> v[4];
    if ((type & LBF_ONED) && !stacked)
        LengthenAlongBars(binary, *zone, v);
    else
        zone->GetVertices(v, 4);
    Rect rect = RectOf(v);
    // The area was measured in the upright image, but the lists and the returned column belong to
    // the scanned one.
    if (turned)
        rect = RotatedRect(rect, state.rotation.get());
    if (!stacked) {
        // A linear zone not yet decoded is closed to the linear verifier only, so other formats
        // can still be found over it. A decoded one is closed to the whole row scan. In stacked
        // mode neither list grows.
        if ((type & LBF_ONED) && !decoded && state.oneDList)
            state.oneDList->push_back(rect);
        else
            state.general.push_back(rect);
    }

    // A linear part of a composite already read is not read again alone.
    bool inComposite = false;
    const std::vector<VTRef<VTRegionObject>> located =
        state.cache->GetRegionManager().GetCertainTypeRegions(ROET_LOCALIZED_BARCODE);
    for (const VTRef<VTRegionObject>& region : located) {
        auto* located = dynamic_cast<LocalizedBarcodeObject*>(region.get());
        VTRef<DecodeBarcodeObject> result = located ? located->GetDecodeResult() : VTRef<DecodeBarcodeObject>();
        if (!result || static_cast<std::uint64_t>(result->GetFormat()) != BF_GS1_COMPOSITE)
            continue;
        // These regions lie in source coordinates, so the outline is mapped into the upright image
        // before the centre of the zone is tested against it.
        VT_Quad quad(*region);
        if (m_transform && !m_transform->empty())
            MapQuadVertices(quad, m_transform.get());
        if (quad.CalcPointPositionRelation(zone->GetCentralPoint(), 1) != VT_Quad::kPositionOutside) {
            inComposite = true;
            break;
        }
    }
    if (!inComposite && !decoded) {
        // Uses the upright images and m_transform on either pass, as the zone has been turned
        // back. sameRegion carries the id of a direct result turned down above, if there was one.
        VTRef<SectionResultUnitBase> result;
        decodeZone(zone.get(), state.upright, m_transform, false, sameRegion, result, state.uprightGray);
    }
    if (IsNeedExiting())
        return next;
    // Asked even when this zone was not decoded here; true makes the caller finish and leave the
    // scan.
    done = CheckSuccessCodeSuitableBarocdeMatch();
    // The blocked area can reach further right than the first outline: with next at 121 and an
    // area ending at column 125, the row goes on at 126.
    return std::max(next, rect[3] + 1);
}

}  // namespace kjq
}  // namespace veltrosan
