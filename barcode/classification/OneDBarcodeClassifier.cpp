/*
 * Decides whether a zone holds parallel bars by comparing probe lines drawn across it. Classify
 * picks the direction and builds a scanner, whose rough scan must come first because it draws the
 * lines that the double check compares. The double check sets the bar verdict from the similarity
 * of the lines, and a texture test may then withdraw it. ExportResult reads the last scanner only
 * and turns its verdict into format flags, bar axis and angle on the zone.
 */
#include "classification/OneDBarcodeClassifier.h"

#include <algorithm>
#include <cmath>

#include "classification/ConnectedComponentThin.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

using Scanner = OneDBarcodeClassifier::OneDBarcodeScanner;

namespace {

constexpr float kMinWhiteRatio = 0.1304f;
constexpr float kMaxWhiteRatio = 0.9091f;
// If the format mask holds either of these bits, the texture test can skip its first stage for
// strictly confirmed bars with few runs.
constexpr unsigned long long kPharmacodeOneTrack = 0x400000000ULL;
constexpr unsigned long long kMatrix25 = 0x1000000000ULL;

// A line that is almost all bar or almost all space cannot be crossing a code.
bool HasValidWhiteRatio(const VT_BinaryImageProbeLine& line)
{
    const float r = line.CalcWhitePixelRatio();
    return r >= kMinWhiteRatio && r <= kMaxWhiteRatio;
}

VT_BinaryImageProbeLine ProbeAcross(const VTMatrix* image, const VTPoint_<int>& start, const VTPoint_<int>& end,
                                    unsigned mode, int maxRuns, int option)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, start, end);
    parameters.probeMode = mode;
    parameters.maxRuns = maxRuns;
    return VT_BinaryImageProbeLine(parameters, option);
}

int CountWhiteRuns(const VT_BinaryImageProbeLine& line)
{
    const auto& runs = line.GetSegmentInfoVector();
    return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const auto& r) { return r.color == 255; }));
}

int RunCount(const VT_BinaryImageProbeLine& line)
{
    return static_cast<int>(line.GetSegmentInfoVector().size());
}

}  // namespace

// A null sideBoundSettled means that no side is settled.
Scanner::OneDBarcodeScanner(const VTMatrix* image, VT_Quad quad, unsigned long long formats, bool locatedAsOneD,
                            const bool* sideBoundSettled)
    : image(image), quad(quad), locatedAsOneD(locatedAsOneD), formats(formats)
{
    for (int k = 0; k < 4; ++k)
        this->sideBoundSettled[k] = sideBoundSettled ? sideBoundSettled[k] : false;
}

// Draws the five lines afresh and counts those that cannot cross bars. Classify uses the count to
// choose the direction and to decide whether the double check is worth running.
void Scanner::RoughScan()
{
    probeLines.clear();
    probeLines.reserve(5);
    for (int i = 0; i < 5; ++i) {
        // The lines lie at 0.1, 0.3, 0.5, 0.7 and 0.9 of the height, clear of the zone's edges.
        const float v = (static_cast<float>(i) + 0.5f) / 5.0f;
        VTPoint_<int> start, end;
        quad.CalcPointFromRelativeCoord(0.0f, v, start);
        quad.CalcPointFromRelativeCoord(1.0f, v, end);
        // The middle line gets a probe mode of its own; the double check later reads its noise
        // pixels.
        probeLines.push_back(ProbeAcross(image, start, end, i == 2 ? 2 : 1, 200, 0));
    }
    const int sum = static_cast<int>(quad.GetEdge(0).GetRealLength()) + static_cast<int>(quad.GetEdge(2).GetRealLength());
    // Mean length of the two edges, which stands for the length of a line: at 1000, the first
    // three runs may take up to 400 pixels.
    const int half = sum / 2;
    rejectedLines = 0;
    for (const auto& line : probeLines) {
        bool rejected = !HasValidWhiteRatio(line);
        const auto& runs = line.GetSegmentInfoVector();
        // On long lines a leading run stretch of 40 % means no bars start there.
        if (!rejected && sum > 1999 && runs.size() > 2 &&
            static_cast<float>(runs[0].length + runs[1].length + runs[2].length) > 0.4f * static_cast<float>(half))
            rejected = true;
        if (rejected)
            ++rejectedLines;
    }
}

// The count is kept after the first call, so the lines must have been drawn before it.
int Scanner::CountSparseLines()
{
    if (sparseLines == INT_MIN)
        sparseLines = static_cast<int>(
            std::count_if(probeLines.begin(), probeLines.end(), [](const auto& l) { return RunCount(l) <= 4; }));
    return sparseLines;
}

int Scanner::GetSimilarityScore(const VT_BinaryImageProbeLine& a, const VT_BinaryImageProbeLine& b, float w1,
                                float w2, bool s1, bool s2) const
{
    return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a.GetSegmentInfoVector(), b.GetSegmentInfoVector(),
                                                                 a.GetSortedSegmentInfoVector(), w1, w2, s1 ? 1 : 0,
                                                                 s2);
}

// Judges four neighbour scores; confirmation 0 is the strict grade and 1 the weaker one. When no
// rule applies, both outputs keep the caller's values.
bool Scanner::JudgeByScoreTotal(const int* scores, bool locatedAsOneD, bool& isOned, int& confirmation)
{
    int total = 0, high = 0;
    for (int i = 0; i < 4; ++i) {
        total += scores[i];
        if (scores[i] > 79)
            ++high;
    }
    // Either an average of 80 or three single scores of 80 will do, so 80, 80, 80, 0 passes
    // although its total is only 240.
    if (total > 319 || high > 2) {
        isOned = true;
        confirmation = locatedAsOneD ? 1 : 0;
        return true;
    }
    // A middling total such as 70 + 60 + 50 + 40 = 220 is accepted, but only with the weaker
    // grade.
    if (total > 209) {
        isOned = true;
        confirmation = 1;
        return true;
    }
    return false;
}

// Compares neighbouring lines, after probing them again where the first probing may have lost
// detail, and settles isOned and its confirmation. With fewer than five lines nothing is judged
// and the defaults stay.
void Scanner::DoubleCheck(bool checkTexture)
{
    if (probeLines.size() < 5)
        return;

    const int across = static_cast<int>(quad.GetEdge(3).GetRealLength()) + static_cast<int>(quad.GetEdge(1).GetRealLength());
    // Narrow zones are probed again whatever their module size, which is
    // then taken on the new lines: measure it here only for the others.
    float ms = 0.0f;
    if (across <= 81)
        reprobed = true;
    if (!reprobed) {
        ms = StatisticApproximateModuleSize();
        // A module size of 0 is no measurement and does not trigger new probing.
        if (ms > 0.0f && ms < 2.5f)
            reprobed = true;
    }
    if (!reprobed && image) {
        // Many thin noise specks on the middle line: the anti-noise probing
        // bridged real pixels, so probe plainly.
        const auto& middle = probeLines[2];
        const int n = RunCount(middle);
        const auto& noise = middle.GetNoisePixelInfoVector();
        const int v = static_cast<int>(noise.size());
        // With 30 runs and 5 noise pixels all three conditions hold, and then at least 4 of the 5
        // (3.5 rounded up) must be thin.
        if (n + v > 20 && static_cast<float>(v) > 0.05f * static_cast<float>(n) && v > 2) {
            int thin = 0;
            for (const auto& pixel : noise)
                if (IsConnectedComponentFromPointThin(*image, pixel.pixel))
                    ++thin;
            if (thin >= static_cast<int>(std::ceil(0.7f * static_cast<float>(v))))
                reprobed = true;
        }
    }
    if (reprobed) {
        for (auto& line : probeLines) {
            const VTPoint_<int> start = line.startPoint, end = line.endPoint;
            // Lines are replaced in place, so their number and order hold for the comparisons by
            // index below.
            line = ProbeAcross(image, start, end, 0, 200, 1);
        }
        ms = StatisticApproximateModuleSize();
    }
    // Must follow the new probing, which replaces the line objects; the texture windows also read
    // these normalized positions.
    for (auto& line : probeLines)
        line.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);

    bool s1 = sideBoundSettled[1], s2 = sideBoundSettled[3];
    // Settled sides count only when exactly one of the two is settled.
    if (s1 && s2)
        s1 = s2 = false;
    int total = 0, best = 0, bestScore = INT_MIN;
    for (int i = 0; i < 4; ++i) {
        similarityScores[i] = GetSimilarityScore(probeLines[i], probeLines[i + 1], 0.25f, 0.2f, s1, s2);
        total += similarityScores[i];
        // best is the first line of the most similar pair, so it is at most 3 and best + 1 is a
        // valid line. On a tie the earlier pair stays.
        if (similarityScores[i] > bestScore) {
            bestScore = similarityScores[i];
            best = i;
        }
    }
    meanSimilarity = static_cast<float>(total) * 0.25f;
    // A located candidate with weak scores gets a second try with another weight. bestScore
    // carries over, so best moves only on a real gain, and meanSimilarity keeps the value of the
    // first pass.
    if (locatedAsOneD && meanSimilarity <= 45.0f) {
        for (int i = 0; i < 4; ++i) {
            similarityScores[i] = GetSimilarityScore(probeLines[i], probeLines[i + 1], 1.0f, 0.2f, false, false);
            if (similarityScores[i] > bestScore) {
                bestScore = similarityScores[i];
                best = i;
            }
        }
    } else {
        // Clearing the mark lets a high total earn confirmation 0 below; only candidates that
        // needed the second try are held to 1.
        locatedAsOneD = false;
    }

    if (!JudgeByScoreTotal(similarityScores, locatedAsOneD, isOned, oneDConfirmation)) {
        const float w = locatedAsOneD ? 1.0f : 0.25f;
        if (bestScore > 59) {
            // Midway between the two best lines: best = 1 means lines at 0.3 and 0.5, and the
            // extra line runs at 0.4.
            const float v = static_cast<float>(best + 1) / 5.0f;
            VTPoint_<int> start, end;
            quad.CalcPointFromRelativeCoord(0.0f, v, start);
            quad.CalcPointFromRelativeCoord(1.0f, v, end);
            VT_BinaryImageProbeLine extra = ProbeAcross(image, start, end, 0, INT_MAX, 0);
            extra.CalcNormalizedValueInSegmentInfoForOneDClassifier(true);
            if (GetSimilarityScore(probeLines[best], extra, w, 0.2f, false, false) > 59) {
                isOned = true;
                oneDConfirmation = 1;
            }
        } else {
            // No pair is similar enough, so the two lines with the most runs are compared instead,
            // neighbours or not. Counts 20, 35, 30 give top = 1 and second = 2.
            int top = -1, second = -1, topCount = 0, secondCount = 0;
            for (int i = 0; i < 5; ++i) {
                const int c = RunCount(probeLines[i]);
                if (c <= secondCount)
                    continue;
                if (c > topCount) {
                    second = top;
                    secondCount = topCount;
                    top = i;
                    topCount = c;
                } else {
                    second = i;
                    secondCount = c;
                }
            }
            // This last resort asks for 70 or more, where the extra line above needs only 60.
            if (top >= 0 && second >= 0 &&
                GetSimilarityScore(probeLines[top], probeLines[second], w, 0.2f, false, false) > 69) {
                isOned = true;
                oneDConfirmation = 1;
            }
        }
    }
    // Comes after the verdict because it may withdraw it. Without it the run counts stay at
    // INT_MIN.
    if (checkTexture)
        CheckTextureAndCountRuns(ms, best);
}

// Gathers run-length statistics of the usable lines and asks whether they look like texture rather
// than code, then stores the run counts that ExportResult relies on. If no line is usable,
// longestCount stays -1 and the windowed branch is never entered.
void Scanner::CheckTextureAndCountRuns(float ms, int best)
{
    std::vector<int> valid;
    int totalRuns = 0, longest = -1, longestCount = -1;
    for (int i = 0; i < static_cast<int>(probeLines.size()); ++i) {
        if (!HasValidWhiteRatio(probeLines[i]))
            continue;
        valid.push_back(i);
        const int c = RunCount(probeLines[i]);
        totalRuns += c;
        if (c > longestCount) {
            longestCount = c;
            longest = i;
        }
    }

    if (longestCount > 150 && totalRuns > 500) {
        // Long lines: judge windows of about 100 runs of the busiest line,
        // with the runs of the other lines that fall inside each window.
        const auto& lRuns = probeLines[longest].GetSegmentInfoVector();
        // A busiest line of 260 runs gives round(2.6) = 3 windows.
        const int windows = MathUtils::round(static_cast<float>(longestCount) / 100.0f);
        // Windows start on a bar, so a leading space is skipped.
        const int s = lRuns.front().color == 0 ? 1 : 0;
        for (int j = 0; j < windows; ++j) {
            int first = s + 100 * j, last = first + 99;
            // The last window is counted back from the end to stay full size. With 260 runs ending
            // in a bar it covers 159 to 258 + 1 and overlaps the one before.
            if (j == windows - 1) {
                last = longestCount - 1;
                if (lRuns[last].color == 0)
                    --last;
                first = std::max(0, last - 99);
            }
            last = std::min(last, longestCount - 1);
            // Normalized positions let the same window be found on lines whose run indices differ.
            const int windowStart = lRuns[first].normalizedStart;
            const int windowEnd = lRuns[last].normalizedStart + lRuns[last].normalizedLength;
            OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct white, black;
            int c = 0;
            for (int index : valid) {
                const auto& line = probeLines[index];
                int from = first, to = last;
                if (index != longest) {
                    const auto& runs = line.GetSegmentInfoVector();
                    const int n = static_cast<int>(runs.size());
                    from = n - 1;
                    for (int r = 0; r < n; ++r)
                        if (runs[r].normalizedStart >= windowStart) {
                            from = r;
                            break;
                        }
                    to = 0;
                    for (int r = n - 1; r >= 0; --r)
                        if (runs[r].normalizedStart + runs[r].normalizedLength <= windowEnd) {
                            to = r;
                            break;
                        }
                }
                c += to - from + 1;
                UpdateBlackAndWhiteSegmentLengthFrequencyVector(line, white, black, from, to);
            }
            textureVerdict = CheckIsTexture(white, black, c, ms, this, 0.0f, 0.0f, nullptr, false);
            // One textured window is enough to withdraw the verdict. Verdict 2 leaves isOned
            // alone, and a later window may overwrite it.
            if (textureVerdict == 1) {
                isOned = false;
                break;
            }
        }
    } else {
        OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct white, black;
        for (int index : valid) {
            const auto& line = probeLines[index];
            UpdateBlackAndWhiteSegmentLengthFrequencyVector(line, white, black, 0, 0);
            // Spaces at the ends of a line are quiet zone, not code.
            const auto& runs = line.GetSegmentInfoVector();
            for (const auto* run : {&runs.front(), &runs.back()}) {
                if (run->color != 0)
                    continue;
                --totalRuns;
                if (run->length <= 255 && black.frequencies[run->length] > 0 && --black.frequencies[run->length] == 0)
                    --black.total;
            }
        }
        // Skipping the first stage needs all three: a fitting format, strict confirmation and
        // fewer than 200 runs.
        const bool sparseCodes = (formats & (kPharmacodeOneTrack | kMatrix25)) != 0 && oneDConfirmation == 0 &&
                                 totalRuns <= 199;
        textureVerdict = CheckIsTexture(white, black, totalRuns, ms, this, 0.0f, 0.0f, nullptr, sparseCodes);
        if (textureVerdict == 1)
            isOned = false;
    }

    const auto& a = probeLines[best];
    const auto& b = probeLines[best + 1];
    // Averages over the best pair, rounded down: 31 and 34 runs give 32.
    runCount = (RunCount(a) + RunCount(b)) / 2;
    whiteRunCount = (CountWhiteRuns(a) + CountWhiteRuns(b)) / 2;
}

// A bar axis other than 1 or 2 means the direction is unknown; firstDirection then starts as true,
// the direction Classify tries first.
OneDBarcodeClassifier::OneDBarcodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone, unsigned long long formats)
    : SingleFormatClassifier(image, zone),
      locatedAsOneD((zone.formatContainer.locatedType & LBF_ONED) != 0 && zone.locationMode != 4),
      directionKnown(zone.barAxis == 1 || zone.barAxis == 2),
      firstDirection(zone.barAxis != 2),
      formats(formats)
{
}

// Runs one scanner when the axis is known, otherwise up to two, one for each direction.
void OneDBarcodeClassifier::Classify()
{
    const VT_Quad quad(m_zone.GetVertices());
    const bool noBounds[4] = {false, false, false, false};
    if (directionKnown) {
        if (m_zone.barAxis == 1) {
            // Settled sides are handed on only for axis 1, where the scanner's sides are numbered
            // like the zone's.
            bool settled[4];
            for (int k = 0; k < 4; ++k)
                settled[k] = m_zone.boundStates[k] == 1;
            scanners.emplace_back(m_image, quad, formats, locatedAsOneD, settled);
        } else {
            scanners.emplace_back(m_image, VT_Quad(quad, VQVI_VERTEX_3), formats, locatedAsOneD, noBounds);
        }
        scanners.back().RoughScan();
    } else {
        scanners.emplace_back(m_image, quad, formats, locatedAsOneD, noBounds);
        scanners.back().RoughScan();
        // Four or five rejected lines turn the scan to the other direction. That second scanner is
        // then the one exported, even if it does no better.
        if (scanners.back().rejectedLines > 3) {
            firstDirection = false;
            scanners.emplace_back(m_image, VT_Quad(quad, VQVI_VERTEX_3), formats, locatedAsOneD, noBounds);
            scanners.back().RoughScan();
        }
    }
    // Taken only after the last emplace_back, which may move the elements and leave an earlier
    // reference dangling.
    OneDBarcodeScanner& last = scanners.back();
    // The costly check needs at least two accepted lines and no more than two sparse ones.
    if (last.rejectedLines <= 3 && last.CountSparseLines() <= 2)
        last.DoubleCheck(true);
}

// True when the zone would give the classifier the same inputs. Corners must match exactly and in
// the same order.
bool OneDBarcodeClassifier::ReadsAlike(const KJQ_CodeArea& zone, unsigned long long with) const
{
    // Any axis but 1 and 2 is unknown alike.
    const auto axis = [](int barAxis) { return barAxis == 1 || barAxis == 2 ? barAxis : 0; };
    if (with != formats || axis(zone.barAxis) != axis(m_zone.barAxis))
        return false;
    // The same condition as in the constructor; both must change together, or differing zones
    // would count as alike.
    if (((zone.formatContainer.locatedType & LBF_ONED) != 0 && zone.locationMode != 4) != locatedAsOneD)
        return false;
    for (int k = 0; k < 4; ++k) {
        if (!(zone.GetVertex(k) == m_zone.GetVertex(k)))
            return false;
        if (m_zone.barAxis == 1 && (zone.boundStates[k] == 1) != (m_zone.boundStates[k] == 1))
            return false;
    }
    return true;
}

bool OneDBarcodeClassifier::ExportResult(KJQ_CodeArea& zone)
{
    // Nothing to export before Classify has run; the zone stays as it was.
    if (scanners.empty())
        return false;
    const OneDBarcodeScanner& scanner = scanners.back();
    int& flags = zone.formatContainer.locatedType;
    // Axis, confirmation and run count are written whatever the verdict.
    zone.barAxis = firstDirection ? 1 : 2;
    zone.oneDConfirmation = scanner.oneDConfirmation;
    flags &= ~LBF_ONED_UNCONFIRMED;
    zone.oneDRunCount = scanner.runCount;
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "OneDBarcodeClassifier isOned %d", scanner.isOned ? 1 : 0);

    if (scanner.isOned) {
        flags |= LBF_ONED;
        zone.formatContainer.SetFormatScore(LBF_ONED, static_cast<int>(scanner.meanSimilarity));
        zone.textureVerdict = scanner.textureVerdict;
        // Only strict confirmation rules out the 2D formats. PDF417 also has bar-like rows, so it
        // is dropped only with more than 10 runs and more than 5 bars.
        if (scanner.oneDConfirmation == 0) {
            if (scanner.runCount > 10 && scanner.whiteRunCount > 5)
                flags &= ~LBF_PDF417;
            flags &= ~(LBF_DATAMATRIX | LBF_QR_CODE | LBF_MICRO_PDF417);
        }
        zone.moduleSize = scanner.moduleSize;
        // Across the bars: side 3 to side 1, or side 0 to side 2.
        const VT_LineSegmentEnhanced across(zone.GetEdge(firstDirection ? 3 : 0).CalcMiddlePointCoord(),
                                            zone.GetEdge(firstDirection ? 1 : 2).CalcMiddlePointCoord());
        zone.angle = across.CalcAngle();
    } else if (scanner.textureVerdict == 1) {
        // Texture marks the zone as unconfirmed; with fewer than 10 runs the linear flag is kept
        // beside that mark.
        flags |= LBF_ONED_UNCONFIRMED;
        if (scanner.runCount >= 10)
            flags &= ~LBF_ONED;
    } else {
        flags &= ~LBF_ONED;
        // If the double check never counted runs, runCount is still INT_MIN and the DataBar flag
        // survives.
        if (scanner.runCount >= 10)
            flags &= ~LBF_GS1_DATABAR;
    }
    return scanner.isOned;
}

}  // namespace kjq
}  // namespace veltrosan
