// The mark-matrix locator's rounds: the morphology loop over the plain and
// the processed image, and the entry that runs it and filters the zones.
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VTBlur.h"
#include "falvex/VT_ImageProcess.h"
#include "scanlocators/MarkMatrixLocatorRules.h"

namespace veltrosan {
namespace kjq {

// Searches a binary image for mark lattices in rounds, then cleans up the zones found. A round
// blanks the zones already accepted, localizes on the current work image, and turns the result
// into accepted zones or into (score, operation, side) candidates that set the morphology of later
// rounds. The rounds share the work image and the spatial index, so both are renewed before
// localization runs again. The entry at the end makes a plain pass and, if that is not good
// enough, a second pass on an image with some contours cleared. It then filters the zones, refits
// their corners and, for DotCode, judges the four edges.
bool operationComp(const std::vector<int>& a, const std::vector<int>& b) { return a[0] > b[0]; }

KJQStatisticLocatorBasedOnMarkMatrix::KJQStatisticLocatorBasedOnMarkMatrix(const VTMatrix* image,
                                                                           VTContourImg* contourImg,
                                                                           TargetCodeType type,
                                                                           KJQ_BarcodeReaderTaskSetting* settings)
    : inputImage(image), callerContourImg(contourImg), targetType(type), taskSetting(settings)
{
    // An empty image leaves the index null, and CalcPossibleCodeArea then returns no zones.
    if (image && image->rows() > 0 && image->cols() > 0)
        spatialIndex = MakeRef<VTSpatialIndexOfMarkMatrix>(image->rows(), image->cols(),
                                                           static_cast<Spatial_Index_BlockSize>(kBlockShift));
}

bool KJQStatisticLocatorBasedOnMarkMatrix::IsNeedExiting() const
{
    return callerContourImg && callerContourImg->IsNeedExiting();
}

int KJQStatisticLocatorBasedOnMarkMatrix::QuietZone() const
{
    if (!taskSetting)
        return 4;
    const std::uint64_t format = targetType == TCT_DOTCODE        ? BF_DOTCODE
                                 : targetType == TCT_HEXAGON_MATRIX ? BF_MAXICODE
                                                                    : BF_DATAMATRIX;
    // Without settings or a specification for the format, the quiet zone falls back to 4 modules.
    const KJQ_BarcodeFormatSpecification* spec = taskSetting->GetBarcodeFormatSpecification(format);
    return spec ? spec->GetMinQuietZoneWidth() : 4;
}

void KJQStatisticLocatorBasedOnMarkMatrix::CalcPossibleCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                bool secondPass)
{
    // Zones from an earlier call are dropped here. On cancellation the list holds whatever had
    // been accepted by then, without the fallback at the end.
    zones.clear();
    if (!inputImage || !spatialIndex)
        return;
    workImage = MakeRef<VTMatrix>(*inputImage);
    morphologyApplied = false;
    // The first hexagonal pass is a single localization: no morphology, and no IsGood test on what
    // it finds.
    if (!secondPass && targetType == TCT_HEXAGON_MATRIX) {
        DoCodeAreaLocalization(zones, false);
        return;
    }
    if (secondPass) {
        preparedImage = MakeRef<VTMatrix>(*workImage);
        contourImage = MakeRef<VTContourImg>(preparedImage);
        std::vector<std::vector<VTPoint_<int>>>& contours = contourImage->GetContourSet(true);
        std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
        for (size_t i = 0; i < contours.size() && i < infos.size(); ++i) {
            contourImage->GetContourLevelIdx(static_cast<int>(i));
            if (infos[i].levelIdx == 1) {
                // The call gets a copy, so the contour set being iterated keeps its points.
                std::vector<VTPoint_<int>> outline = contours[i];
                VT_ImageProcess::ClearContourRange(preparedImage.get(), outline, 0, nullptr, 0, nullptr, nullptr);
            }
        }
        if (IsNeedExiting())
            return;
    }
    VTRef<KJQ_CodeArea> best;
    // Position -1 marks the first round, which runs without morphology. Later rounds use position
    // as the index of the candidate being tried.
    int bestScore = 0, operation = 3, side = 1, previousSide = 1, position = -1, failures = 0;
    std::vector<std::vector<int>> candidates;
    const int width = inputImage->cols(), height = inputImage->rows();
    for (;;) {
        if (!candidates.empty()) {
            if (position >= static_cast<int>(candidates.size()) || failures > 2)
                break;
            // Entries before position have been tried and must stay in place, because the
            // duplicate check below reads them. The untried rest is sorted so that the best score
            // comes next.
            std::sort(candidates.begin() + position, candidates.end(), operationComp);
            operation = candidates[static_cast<size_t>(position)][1];
            side = candidates[static_cast<size_t>(position)][2];
            const VTMatrix* source = secondPass ? preparedImage.get() : inputImage;
            // Morphology starts from the source image each time, so kernel sides do not add up
            // over the rounds.
            workImage = VTBlur::Morphology(source, static_cast<VTEnumMorphOperation>(operation), VT_MORPH_RECT, side,
                                           side);
            morphologyApplied = true;
            if (IsNeedExiting() || !workImage)
                return;
        } else if (failures > 2) {
            break;
        }
        // Accepted zones are blanked so that they are not found again. The whole bounding box is
        // cleared, including marks that lie in the box but outside a tilted zone.
        for (const VTRef<KJQ_CodeArea>& zone : zones) {
            const VTPoint_<int>* v = zone->markMatrixInfo.areaVertices;
            int x0 = width, x1 = -1, y0 = height, y1 = -1;
            for (int k = 0; k < 4; ++k) {
                x0 = std::min(x0, v[k].x);
                x1 = std::max(x1, v[k].x);
                y0 = std::min(y0, v[k].y);
                y1 = std::max(y1, v[k].y);
            }
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
            cv::Mat& m = workImage->GetMat();
            if (x0 <= x1 && y0 <= y1)
                m(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)).setTo(0);
        }
        if (IsNeedExiting())
            return;
        spatialIndex->Clear();
        std::vector<VTRef<KJQ_CodeArea>> found;
        const int markSize = DoCodeAreaLocalization(found, secondPass);
        // Returning here, instead of breaking, skips the fallback to the best rejected zone.
        if (markSize < 0 || IsNeedExiting())
            return;
        if (found.empty()) {
            if (position != -1)
                ++failures;
            // Grows the kernel after an empty round. With side 1 and smallest mark 21 the next
            // side is max(21 >> 2, 1 + 1) = 5. If side 5 also finds nothing and the smallest mark
            // is 17, it is max(21 >> 2, 1 + 5) = 6.
            int next = markSize == INT_MAX ? 2 * side : std::max((side + markSize - 1) >> 2, previousSide + side);
            // Zero-score candidates get strictly growing sides, so no empty round repeats the size
            // of another.
            for (const std::vector<int>& c : candidates)
                if (c[0] == 0)
                    next = std::max(next, c[2] + 1);
            candidates.push_back({0, VT_MORPH_ERODE, next});
            previousSide = side;
            ++position;
            continue;
        }
        bool askContinue = false;
        int roundBest = 0;
        for (VTRef<KJQ_CodeArea>& zone : found) {
            MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
            const int s = info.latticeScore, t = info.sideInMarks, m = std::min(info.markSizeA, info.markSizeB);
            roundBest = std::max(roundBest, s);
            // On equal scores a zone wins with a smaller share outside, or with fewer marks per
            // side if the current best has more than 100.
            const bool becomesBest =
                s > bestScore ||
                (s == bestScore && best &&
                 ((best->markMatrixInfo.sideInMarks > 100 && t < best->markMatrixInfo.sideInMarks) ||
                  info.outsidePercent < best->markMatrixInfo.outsidePercent));
            if (becomesBest) {
                best = zone;
                bestScore = s;
                info.foundWithoutErosion = operation != VT_MORPH_ERODE ? 1 : 0;
                info.morphKernelSize = side;
            }
            if (IsGood(info, 34)) {
                info.sourceImage = MakeRef<VTMatrix>(*inputImage);
                info.foundWithoutErosion = operation != VT_MORPH_ERODE ? 1 : 0;
                info.morphKernelSize = side;
                zones.push_back(zone);
                // An accepted zone no longer sets the bar, so the remaining zones compete from 0
                // again.
                bestScore = 0;
                continue;
            }
            const bool eroding = operation == VT_MORPH_ERODE;
            int next = 0, op = VT_MORPH_ERODE;
            // More than 100 marks per side asks for a kernel near the full mark size. On the
            // unprocessed image m = 6 gives side 6, or 3 when the score reaches 80.
            if (t > 100) {
                next = eroding ? side + m - 1 : m;
                if (s >= 80) {
                    next /= 2;
                    askContinue = true;
                }
            } else if (s >= 80) {
                askContinue = true;
                // A high score after erosion switches to opening. Side 3 with m = 10 gives 12 / 4
                // = 3, which the check below raises to 4.
                if (eroding) {
                    next = (side + m - 1) / 4;
                    op = VT_MORPH_OPEN;
                } else if (operation == VT_MORPH_OPEN) {
                    next = side + 1;
                    op = VT_MORPH_OPEN;
                } else {
                    next = (side + m - 1) / 2;
                }
            } else {
                next = (side + m - 1) / 4;
            }
            if (next <= side)
                next = side + 1;
            // An operation and side already listed is not queued twice. The listed entry keeps its
            // old score, even if the new one is higher.
            const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const std::vector<int>& c) {
                return c[1] == op && c[2] == next;
            });
            if (!known)
                candidates.push_back({s, op, next});
        }
        // A round that stays below the best score counts as a failure. More than two failures end
        // the loop.
        if (bestScore > roundBest)
            ++failures;
        previousSide = side;
        ++position;
        // An accepted zone ends the search unless a rejected zone of this round scored 80 or more.
        if (!zones.empty() && !askContinue)
            break;
    }
    // With nothing accepted, the best rejected zone is still reported if it has at least 15 mark
    // centres.
    if (zones.empty() && best && best->markMatrixInfo.markCentres.size() > 14) {
        best->markMatrixInfo.sourceImage = MakeRef<VTMatrix>(*inputImage);
        zones.push_back(best);
    }
}

}  // namespace kjq
}  // namespace veltrosan

// Runs the passes and the clean-up. Settings of another type become null in the cast, and the
// locator then works with its defaults.
void StatisticCandidateMarkMatrixCodeArea(veltrosan::VTMatrix* binaryImage, veltrosan::VTContourImg* contourImg,
                                          veltrosan::kjq::entry::ZoneList& zones, int targetType,
                                          veltrosan::VT_TaskSettingBase* settings)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    zones.clear();
    if (!binaryImage || binaryImage->rows() <= 0 || binaryImage->cols() <= 0)
        return;
    veltrosan::VTContourImg* caller = contourImg;
    KJQStatisticLocatorBasedOnMarkMatrix locator(binaryImage, caller, static_cast<TargetCodeType>(targetType),
                                                 dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(settings));
    auto exiting = [caller] { return caller && caller->IsNeedExiting(); };
    locator.CalcPossibleCodeArea(zones, false);
    if (exiting())
        return;
    // The second pass clears zones first, so its result replaces that of the first pass.
    if (zones.empty() || !IsGood(zones.front()->markMatrixInfo, 35)) {
        locator.CalcPossibleCodeArea(zones, true);
        if (exiting() || zones.empty())
            return;
    }
    // Halved once, after the passes and before AdjustBoundOfCodeArea, which refits edges with
    // these pitches. Division truncates: 13 becomes 6.
    if (targetType == TCT_DOTCODE)
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            zone->markMatrixInfo.modulePitchA /= 2;
            zone->markMatrixInfo.modulePitchB /= 2;
        }
    locator.CodeAreaListFilter(zones);
    KJQStatisticLocatorBasedOnMarkMatrix::AdjustBoundOfCodeArea(zones, binaryImage->cols(), binaryImage->rows());
    if (exiting() || targetType != TCT_DOTCODE)
        return;
    for (VTRef<KJQ_CodeArea>& zone : zones) {
        MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
        if (info.isDotCodeCandidate)
            continue;
        for (int j = 0; j < 4 && !info.isDotCodeCandidate; ++j) {
            const VT_LineSegmentEnhanced edge(zone->GetVertex(j), zone->GetVertex((j + 1) % 4));
            // Edges 0 and 2 are measured against pitch A, edges 1 and 3 against pitch B.
            const float limit = 0.8f * ((j % 2 == 0) ? info.modulePitchA : info.modulePitchB);
            std::vector<float> near;
            for (const VTPoint_<int>& p : info.markCentres) {
                const float d = std::fabs(edge.CalcDistanceToPoint(p));
                if (d < limit)
                    near.push_back(d);
            }
            // The flag stays false only if all four edges have at least four marks close by, at
            // nearly equal distances.
            if (near.size() <= 3) {
                info.isDotCodeCandidate = true;
                break;
            }
            std::sort(near.begin(), near.end());
            // Distances from 4 to 5 pass, since 4 * 1 is not above 4. Distances from 4 to 6 set
            // the flag, since 4 * 2 is.
            if (4 * (near.back() - near.front()) > near.front())
                info.isDotCodeCandidate = true;
        }
    }
}
