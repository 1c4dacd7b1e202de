/*
 * Tests guesses about where the finder L lies against the four sides of a zone and writes the
 * verdict into that zone. Classify runs one pass with a fixed guess and, for most location modes,
 * a second with guesses ranked by what the first left in the scanners. Each guess goes through a
 * coarse scan, a fine rescan, a thin-border check and, if deformation is allowed, a segment walk,
 * before JudgeFormatResult decides. The stages communicate through the scanners' status fields and
 * through found, the depth at which each side was decided, so their order matters. Probe caches
 * outlive a guess, which keeps repeated scans cheap.
 */
#include "classification/DataMatrixClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr float kProbeFractions[DataMatrixClassifier::kProbeCount] = {0.0f,   0.025f, 0.075f, 0.125f,
                                                                        0.175f, 0.25f,  0.5f};

// An empty list, or one holding nothing but DRM_SKIP, counts as no deformation.
bool HasDeformationMode(const std::vector<DeformationResistingModeStruct>& modes)
{
    for (const auto& mode : modes)
        if (mode.mode != DRM_SKIP)
            return true;
    return false;
}

// Signed distance of p from the line through the segment.
float SignedDistance(const VT_LineSegmentEnhanced& line, const VTPoint_<int>& p)
{
    // Cross product over length: the sign tells on which side of the line p lies, and a segment
    // without length gives 0 instead of a division by zero.
    const float dx = static_cast<float>(line.endPoint.x - line.startPoint.x);
    const float dy = static_cast<float>(line.endPoint.y - line.startPoint.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return 0.0f;
    return (dx * static_cast<float>(p.y - line.startPoint.y) - dy * static_cast<float>(p.x - line.startPoint.x)) /
           length;
}

// The L is the symbol's outermost row and column, and the bound search has
// put the sides on its edge: a solid line found deeper in than two timing
// modules lies inside some symbol, such as a ring of an Aztec eye.
bool SolidSidesOnEdge(const std::vector<int>& solid, const int* found, float timingModule)
{
    // With a timing module of 5, a side found at depth 10 still passes and one found at 11 does
    // not.
    for (int s : solid)
        if (static_cast<float>(found[s]) > 2.0f * timingModule)
            return false;
    return true;
}

}  // namespace

DataMatrixClassifier::DataMatrixClassifier(VTMatrix* image, KJQ_CodeArea& zone, VT_TaskSettingBase* setting)
    : SingleFormatClassifier(image, zone),
      codeArea(zone),
      taskSetting(dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(setting))
{
    // Distances scale with the zone's module size, or with 40 if it has none: 40 gives 0, 1, 3, 5,
    // 7, 10 and 20. The lower bound of one more than the previous distance keeps them strictly
    // increasing for small modules, so a size of 4 gives 0 to 6 rather than repeated depths.
    const int s = zone.moduleSize > 0.0f ? MathUtils::round(zone.moduleSize) : 40;
    probeDistances[0] = std::max(MathUtils::round(static_cast<float>(s) * kProbeFractions[0]), 0);
    for (int k = 1; k < kProbeCount; ++k)
        probeDistances[k] =
            std::max(MathUtils::round(static_cast<float>(s) * kProbeFractions[k]), probeDistances[k - 1] + 1);
    borderScanners.reserve(4);
    for (int side = 0; side < 4; ++side)
        borderScanners.emplace_back(m_image, m_zone, side);
}

bool DataMatrixClassifier::ExportResult(KJQ_CodeArea& zone) { return zone.formatContainer.locatedType != 0; }

int DataMatrixClassifier::GetSolidBorderNumber() const
{
    int n = 0;
    for (const auto& scanner : borderScanners)
        n += scanner.status == BORDER_SOLID ? 1 : 0;
    return n;
}

int DataMatrixClassifier::GetDashedBorderNumber() const
{
    int n = 0;
    for (const auto& scanner : borderScanners)
        n += scanner.status == BORDER_DASHED ? 1 : 0;
    return n;
}

float DataMatrixClassifier::DashedModuleSizeSum() const
{
    float sum = 0.0f;
    for (const auto& scanner : borderScanners)
        if (scanner.status == BORDER_DASHED)
            sum += scanner.moduleSize;
    return sum;
}

void DataMatrixClassifier::DecideDeformationResisting()
{
    if (!taskSetting)
        return;
    // One DataMatrix specification with a usable mode is enough; the task's own modes decide only
    // when none has one.
    for (const KJQ_BarcodeFormatSpecification* spec : taskSetting->GetBarcodeFormatSpecificationArray())
        if (spec && (spec->GetBarcodeFormatIds() & BF_DATAMATRIX) && HasDeformationMode(spec->GetDeformationResistingModes())) {
            deformationResisting = true;
            return;
        }
    deformationResisting = HasDeformationMode(taskSetting->GetDeformationResistingModes());
}

// Only the scanner's status is overruled. The cached outcome keeps what was really seen, so a
// later guess with another expectation can still accept the same line.
StatusOfDataMatrixBorderProbeLine DataMatrixClassifier::Scan(int side, int shift, int mode,
                                                             StatusOfDataMatrixBorderProbeLine expected)
{
    DataMatrixBorderScanner& scanner = borderScanners[static_cast<std::size_t>(side)];
    scanner.ScanAndUpdate(shift, mode, expected);
    if (expected != BORDER_UNDETERMINED && scanner.status != expected)
        scanner.status = BORDER_UNDETERMINED;
    return scanner.status;
}

void DataMatrixClassifier::Classify()
{
    DecideDeformationResisting();
    dashedFindings = GetDashedBorderNumber();
    std::fill(found, found + 4, 0);
    linesZone = m_zone.locationMode == 2 || m_zone.locationMode == 8;
    coarseMode = linesZone ? 3 : 1;
    saveRange = linesZone ? 2 : 4;
    rescanStart = linesZone ? 2 : 0;

    // Guesses with 0 votes are skipped by RunPass, so this pass tests the first entry alone: no
    // expectation at all or, for a lines zone, sides 3 and 2 solid.
    LPostion hypotheses[5] = {{linesZone ? 3 : 4, 100}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    RunPass(hypotheses, 5);
    if (linesZone)
        return;
    // A second pass ordered by how well each L fits what the first saw; it
    // runs even after a success and its verdict is the one that stands.
    for (int i = 0; i < 4; ++i) {
        auto is = [this](int side, StatusOfDataMatrixBorderProbeLine s) {
            return borderScanners[static_cast<std::size_t>(side % 4)].status == s ? 1 : 0;
        };
        // Votes must be read before RunPass, which resets the statuses. With sides 0 and 3 solid
        // and 1 and 2 dashed, side 0 gets 4 votes, sides 1 and 3 get 2 each and side 2 gets none,
        // so it is not tested.
        hypotheses[i].side = i;
        hypotheses[i].votes = is(i, BORDER_SOLID) + is(i + 3, BORDER_SOLID) + is(i + 1, BORDER_DASHED) +
                              is(i + 2, BORDER_DASHED);
    }
    hypotheses[4] = {4, 0};
    // Stable, so equal votes keep the order of the sides; the fifth entry has no votes and stays
    // out of the sort.
    std::stable_sort(hypotheses, hypotheses + 4, CompareLPosition);
    RunPass(hypotheses, 5);
}

bool DataMatrixClassifier::RunPass(const LPostion* hypotheses, int count)
{
    for (int i = 0; i < count; ++i)
        if (hypotheses[i].votes != 0 && TestHypothesis(hypotheses[i].side))
            return true;
    return false;
}

bool DataMatrixClassifier::TestHypothesis(int d)
{
    StatusOfDataMatrixBorderProbeLine expected[4];
    for (int s = 0; s < 4; ++s) {
        if (d >= 4)
            expected[s] = BORDER_UNDETERMINED;
        else
            expected[s] = (s == d || s == (d + 3) % 4) ? BORDER_SOLID : BORDER_DASHED;
        // Only the status starts afresh; whiteCoverage, found and the caches carry over from the
        // previous guess.
        borderScanners[static_cast<std::size_t>(s)].status = BORDER_UNDETERMINED;
    }

    // Coarse scan from the side inwards.
    for (int k = 0; k < kProbeCount; ++k)
        for (int s = 0; s < 4; ++s) {
            // All sides are tried at one depth before any goes deeper, and a decided side is left
            // alone, so found gets the shallowest depth that decided it in this scan.
            if (!IsOpen(borderScanners[static_cast<std::size_t>(s)].status))
                continue;
            const auto r = Scan(s, probeDistances[k], coarseMode, expected[s]);
            if (r == BORDER_SOLID || r == BORDER_DASHED)
                found[s] = probeDistances[k];
            if (r == BORDER_DASHED)
                ++dashedFindings;
        }

    bool fineRescan = true;
    if (GetDashedBorderNumber() >= 2 && GetSolidBorderNumber() == 1) {
        // Three dashed-looking sides and one solid: the most covered of the
        // others is likely the second leg of the L.
        int best = -1;
        for (int s = 0; s < 4; ++s) {
            const auto& scanner = borderScanners[static_cast<std::size_t>(s)];
            if (scanner.status != BORDER_SOLID &&
                (best < 0 || scanner.whiteCoverage > borderScanners[static_cast<std::size_t>(best)].whiteCoverage))
                best = s;
        }
        if (best >= 0 && borderScanners[static_cast<std::size_t>(best)].whiteCoverage > 80)
            borderScanners[static_cast<std::size_t>(best)].status = BORDER_SOLID;
        // Promoting one of exactly two dashed sides leaves one, and the fine rescan runs. With two
        // still dashed the timing pattern counts as found and the rescan is skipped.
        fineRescan = GetDashedBorderNumber() < 2;
    } else if (GetDashedBorderNumber() >= 2) {
        fineRescan = false;
    }

    if (fineRescan) {
        StatusOfDataMatrixBorderProbeLine before[4];
        for (int s = 0; s < 4; ++s) {
            auto& scanner = borderScanners[static_cast<std::size_t>(s)];
            before[s] = scanner.status;
            // Dashed sides are kept and the others reopened, with their coarse status saved in
            // case the plain lines show nothing. For a lines zone this covers sides 0 and 1 only;
            // sides 2 and 3 keep their coarse result.
            if (s < saveRange) {
                scanner.savedStatus = scanner.status;
                if (scanner.status != BORDER_DASHED)
                    scanner.status = BORDER_UNDETERMINED;
            }
        }
        int fine[4] = {0, 0, 0, 0};
        for (int k = 0; k < 2; ++k)
            for (int s = 0; s < 4; ++s) {
                if (!IsOpen(borderScanners[static_cast<std::size_t>(s)].status))
                    continue;
                auto r = Scan(s, probeDistances[k], 0, expected[s]);
                // Once a dashed and a solid side are known, an undecided side gets one more try a
                // pixel deeper.
                if (k == 1 && r == BORDER_UNDETERMINED && GetDashedBorderNumber() >= 1 && GetSolidBorderNumber() >= 1)
                    r = Scan(s, probeDistances[1] + 1, 0, expected[s]);
                if (r == BORDER_SOLID || r == BORDER_DASHED)
                    fine[s] = probeDistances[k];
            }
        for (int s = 0; s < saveRange; ++s) {
            auto& scanner = borderScanners[static_cast<std::size_t>(s)];
            if (scanner.status == BORDER_UNDETERMINED && scanner.savedStatus != BORDER_UNDETERMINED)
                scanner.status = scanner.savedStatus;
        }
        if (GetDashedBorderNumber() > 2) {
            // Too many dashed sides: the fine lines broke solid ones.
            for (int s = 0; s < 4; ++s) {
                auto& scanner = borderScanners[static_cast<std::size_t>(s)];
                // A side that was solid in the coarse scan gets that status back, together with
                // the depth where it was found.
                if (scanner.status == BORDER_DASHED && before[s] == BORDER_SOLID) {
                    scanner.status = BORDER_SOLID;
                    fine[s] = found[s];
                }
            }
            std::copy(fine, fine + 4, found);
        }
    }

    // Has to come before the verdict, since it can both add solid sides and withdraw decided ones.
    CheckThinBorders(expected);

    if (deformationResisting)
        for (int s = 0; s < 4 && dashedFindings <= 1; ++s) {
            if (!IsOpen(borderScanners[static_cast<std::size_t>(s)].status))
                continue;
            IdentifyBorderBySegments(s);
            if (borderScanners[static_cast<std::size_t>(s)].status == BORDER_DASHED)
                ++dashedFindings;
        }

    return JudgeFormatResult(codeArea);
}

void DataMatrixClassifier::CheckThinBorders(const StatusOfDataMatrixBorderProbeLine* expected)
{
    const int solid = GetSolidBorderNumber();
    const int dashed = GetDashedBorderNumber();
    if (solid <= 1) {
        int extra = BORDER_UNDETERMINED;
        if (dashed <= 2) {
            // Dashed modules of 4 pixels or more on average are not fine, so no rescan is needed:
            // modules of 2 and 3 average 2.5 and go on, 4 and 5 return here. Testing for zero
            // first guards the division.
            if (dashed == 0 || DashedModuleSizeSum() / static_cast<float>(dashed) >= 4.0f)
                return;
        } else {
            // With three or more dashed sides at least one leg of the L must be among them, so
            // dashed sides are rescanned too.
            extra = BORDER_DASHED;
        }
        // Fine modules: rescan in plain mode until two sides show solid.
        int solidResults = 0;
        for (int k = 0; k < kProbeCount && solidResults < 2; ++k)
            for (int s = rescanStart; s < 4 && solidResults < 2; ++s) {
                const auto status = borderScanners[static_cast<std::size_t>(s)].status;
                if (!IsOpen(status) && status != extra)
                    continue;
                if (Scan(s, probeDistances[k], 0, expected[s]) == BORDER_SOLID)
                    ++solidResults;
            }
    } else if (solid == 2 && m_zone.GetArea() > 10000) {
        // Two solid sides of a large zone: a symbol has modules inside them.
        int offset = 10;
        if (dashedFindings > 0) {
            // A dashed sum of 36 over 2 findings gives an offset of 18; results up to 10 leave the
            // default.
            const int perFinding = static_cast<int>(DashedModuleSizeSum() / static_cast<float>(dashedFindings));
            if (perFinding > 10)
                offset = perFinding;
        }
        for (int s = 0; s < 4; ++s) {
            auto& scanner = borderScanners[static_cast<std::size_t>(s)];
            if (scanner.status == BORDER_UNDETERMINED)
                continue;
            bool valid = false;
            // Less than 5% dark this far inside the border means no modules there, so the side
            // loses its status, whether solid or dashed.
            if (scanner.GetWhitePixelRatio(found[s] + offset, 1, valid) < 0.05f)
                scanner.status = BORDER_UNDETERMINED;
        }
    }
}

// Old-style symbols (ECC 000 to 140) are squares with an odd number of modules, while ECC 200
// sizes are even. Sides 95 pixels apart with a module of 5 give 19, which is odd and passes if the
// other direction also gives 19; 100 pixels give 20 and fail at once.
bool DataMatrixClassifier::IsOddSquare(float moduleSize) const
{
    if (moduleSize <= 0.0f)
        return false;
    auto modulesAcross = [this, moduleSize](int from, int to) {
        const VT_LineSegmentEnhanced& edge = m_zone.GetEdge(to);
        const float a = SignedDistance(m_zone.GetEdge(from), edge.startPoint);
        const float b = SignedDistance(m_zone.GetEdge(from), edge.endPoint);
        // Both ends of the far edge lie on the same side of the near one, so their distances share
        // a sign and half the sum is the mean distance.
        return MathUtils::round(static_cast<float>(static_cast<int>(std::fabs(a + b) * 0.5f)) / moduleSize);
    };
    const int vertical = modulesAcross(0, 2);
    if (vertical % 2 == 0)
        return false;
    return modulesAcross(1, 3) == vertical;
}

bool DataMatrixClassifier::JudgeFormatResult(KJQ_CodeArea& zone)
{
    std::vector<int> solid, dashed;
    for (int s = 0; s < 4; ++s) {
        const auto& scanner = borderScanners[static_cast<std::size_t>(s)];
        if (scanner.status == BORDER_SOLID)
            solid.push_back(s);
        else if (scanner.status == BORDER_DASHED)
            dashed.push_back(s);
        // Holds the status value, not a number of modules, and is written even when the verdict
        // fails.
        zone.sideModules[s].count = scanner.status;
        zone.sideModules[s].width = scanner.moduleSize;
    }
    if (!dashed.empty()) {
        float smallest = borderScanners[static_cast<std::size_t>(dashed.front())].moduleSize;
        for (int s : dashed)
            smallest = std::min(smallest, borderScanners[static_cast<std::size_t>(s)].moduleSize);
        // Timing modules are the only source for the size; without a dashed side the zone keeps
        // the one it had.
        zone.moduleSize = smallest;
    }

    bool ecc000_140 = false;
    if (taskSetting)
        for (const KJQ_BarcodeFormatSpecification* spec : taskSetting->GetBarcodeFormatSpecificationArray())
            if (spec && spec->GetEnableDataMatrixECC000_140()) {
                zone.dataMatrixEcc000To140Enabled = true;
                ecc000_140 = true;
                break;
            }
    const bool oddSquare = ecc000_140 && !dashed.empty() && IsOddSquare(zone.moduleSize);

    int& flags = zone.formatContainer.locatedType;
    // The indices ascend, so a difference of 1 means neighbours and 3 means sides 0 and 3, which
    // meet at vertex 0; 2 means opposite sides, which cannot form an L. The depth test needs the
    // timing module and is made only when both timing sides were found.
    const bool adjacentL = solid.size() == 2 && (solid[1] - solid[0] == 1 || solid[1] - solid[0] == 3) &&
                           (dashed.size() != 2 || SolidSidesOnEdge(solid, found, zone.moduleSize));
    if (adjacentL) {
        if (borderScanners[static_cast<std::size_t>(solid[0])].borderScore > 90 &&
            borderScanners[static_cast<std::size_t>(solid[1])].borderScore > 90)
            flags &= ~(LBF_QR_CODE | LBF_AZTEC | LBF_MICRO_QR);
        flags |= LBF_DATAMATRIX;
        if (dashed.empty() && zone.locationMode == 4)
            for (int s : solid)
                if (!borderScanners[static_cast<std::size_t>(s)].CheckOutsideSpace()) {
                    // Takes back the flag set just above: without timing sides, a solid side with
                    // something beside it is no proof of a border.
                    flags &= ~LBF_DATAMATRIX;
                    zone.isFormatConfirmed = false;
                    return false;
                }
        // Each side adds a quarter of its score, rounded down: four sides at 100 give 100, two
        // solid sides at 95 give 46.
        int score = 0;
        for (int s : solid)
            score += borderScanners[static_cast<std::size_t>(s)].borderScore / 4;
        for (int s : dashed)
            score += borderScanners[static_cast<std::size_t>(s)].borderScore / 4;
        zone.formatContainer.SetFormatScore(LBF_DATAMATRIX, static_cast<std::int8_t>(score));
        if (dashed.size() == 2) {
            zone.isFormatConfirmed = true;
            int t1 = dashed[0], t2 = dashed[1];
            // After the swap t1 is the finer side. Modules of 4 and 8 pass the test below, as 8
            // exceeds 7.2, and the coarser side's line with the largest shift is examined.
            if (borderScanners[static_cast<std::size_t>(t2)].moduleSize <
                borderScanners[static_cast<std::size_t>(t1)].moduleSize)
                std::swap(t1, t2);
            const auto& first = borderScanners[static_cast<std::size_t>(t1)];
            const auto& second = borderScanners[static_cast<std::size_t>(t2)];
            const auto& lines = second.probeLineCaches[2];
            if (first.moduleSize > 3.0f && second.moduleSize > 1.8f * first.moduleSize && !lines.empty()) {
                // One timing side measuring far coarser modules: check how
                // uneven its deepest line is.
                const auto& runs = lines.rbegin()->second.GetSegmentInfoVector();
                if (!runs.empty()) {
                    int longest = runs.front().length, shortest = runs.front().length;
                    for (const auto& run : runs) {
                        longest = std::max(longest, run.length);
                        shortest = std::min(shortest, run.length);
                    }
                    // Limit of 2.5 to 1 in whole numbers: runs of 13 and 5 are irregular, 12 and 5
                    // are not. The format stays a candidate but loses its confirmation.
                    if (2 * longest > 5 * shortest) {
                        zone.sideModules[t2].count = BORDER_DASHED_IRREGULAR;
                        zone.isFormatConfirmed = false;
                    }
                }
            }
        } else {
            zone.isFormatConfirmed = false;
        }
    } else if (deformationResisting && !dashed.empty()) {
        // Under deformation a single dashed side is enough to keep the format as a candidate, with
        // a fixed score and no confirmation.
        zone.isFormatConfirmed = false;
        flags &= ~(LBF_AZTEC | LBF_MICRO_QR);
        flags |= LBF_DATAMATRIX;
        zone.formatContainer.SetFormatScore(LBF_DATAMATRIX, 75);
    } else {
        // Returning false lets RunPass go on to the next guess, which may set the flag again.
        flags &= ~LBF_DATAMATRIX;
        zone.isFormatConfirmed = false;
        return false;
    }
    if (oddSquare)
        zone.detailFlag2 = true;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
