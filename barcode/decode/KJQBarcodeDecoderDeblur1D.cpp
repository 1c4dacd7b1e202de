// The driver's deblur decode of one upright linear band: the deblurring
// runs a fixed schedule of segmentations and attempt kinds, every set of
// module counts is read as a row, and the reads are rescored by the centre
// lines of the segments they came from.
#include "oned/KJQOnedDecoder.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "api/KJQ_CodeArea.h"
#include "decode/FruitlessDeblurRows.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurBarWidthCheck.h"
#include "decode/OnedDeblurGroundCheck.h"
#include "decode/OnedDeblurRows.h"
#include "decode/OnedDeblurScore.h"
#include "oned/OneD_Debluring.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kDropAtOrBelow = 34;
constexpr int kFinalAbove = 70;
constexpr int kBonusAbove = 80;
constexpr double kShortSpan = 0.6;
constexpr int kTwinDoubt = 15;
constexpr std::size_t kDoubtedPair = 2;
constexpr int kDetailLogLevel = 3;

struct SplitStep {
    int splitType;
    bool resetOnly;
    std::vector<int> kinds;
};

const SplitStep kSchedule[] = {
    {0, false, {0, 3}},
    {1, true, {1, 4, 3}},
    {2, true, {6, 4, 3}},
    {3, false, {3, 4}},
};

struct KeptRead {
    VTRef<zxing::Result> result;
    std::vector<Bar> segments;
    std::uint32_t twinDigits = 0;  // digits the widths doubt
    std::uint32_t guessed = 0;     // digits the row decoder put in place of the counts
};

// A guessed digit has only the check digit for its witness, and the check
// digit passes a wrong pair one time in ten: another standing read of the
// band with a different text, every digit of it taken from the counts,
// leaves the guessing read no reading.
bool GuessGainsaidByCounts(const std::vector<KeptRead>& kept, const zxing::Result& read, std::uint32_t guessed)
{
    if (guessed == 0)
        return false;
    return std::any_of(kept.begin(), kept.end(), [&](const KeptRead& k) {
        return k.guessed == 0 && k.result->getConfScore() > 0 &&
               k.result->getBarcodeFormat() == read.getBarcodeFormat() && k.result->getText() != read.getText();
    });
}

void LogCounts(int kind, const std::vector<DeblurResultBar>& bars)
{
    VTLog& log = VTLog::m_instance;
    if (log.GetLevel() < kDetailLogLevel)
        return;
    std::string counts;
    std::string second;
    for (const DeblurResultBar& b : bars) {
        counts += std::to_string(b.barSize) + ", ";
        second += std::to_string(b.altBarSize) + ", ";
    }
    log.WriteTextLog(kDetailLogLevel, "deblur try idx %d, result : %s", kind, counts.c_str());
    log.WriteTextLog(kDetailLogLevel, "deblur try idx %d, result : %s", kind, second.c_str());
}

// The read's corners in the band from the decoded span of segments; a
// reversed read starts at the bottom right.
void SetReadCorners(zxing::Result& result, const OneD_Debluring& d, const OnedFormatInfo& span, int height)
{
    const int real = static_cast<int>(d.segments.size()) - 1;
    const int s = static_cast<int>(span.startElement);
    const int e = static_cast<int>(span.endElement);
    if (real <= 0 || s < 0 || e < 0 || s >= real || e >= real)
        return;
    const float scale = d.imageScale > 0.0f ? d.imageScale : 1.0f;
    auto at = [&](int i) -> const Bar& { return d.segments[static_cast<size_t>(i)]; };
    VTPoint_<int> corners[4];
    if (!result.getOndDReverse()) {
        const int x0 = static_cast<int>(static_cast<float>(at(s).startPos) / scale);
        const int x1 = static_cast<int>(static_cast<float>(at(e).endPos) / scale);
        corners[0] = {x0, 0};
        corners[1] = {x1, 0};
        corners[2] = {x1, height};
        corners[3] = {x0, height};
    } else {
        const int n = real - 1;
        const int x0 = static_cast<int>(static_cast<float>(at(n - s).endPos) / scale);
        const int x1 = static_cast<int>(static_cast<float>(at(n - e).startPos) / scale);
        corners[0] = {x0, height};
        corners[1] = {x1, height};
        corners[2] = {x1, 0};
        corners[3] = {x0, 0};
    }
    result.setResultPoints(corners);
}

// Distance between the centre lines of the read's first and last segment.
double DecodedSpan(const std::vector<Bar>& segments, const zxing::Result& result)
{
    const int real = static_cast<int>(segments.size()) - 1;
    const zxing::OneDResultDetails& details = const_cast<zxing::Result&>(result).getOneDDetails();
    int first = details.firstBarIndex;
    int last = details.lastBarIndex;
    if (first < 0 || last < first || last >= real)
        return 0.0;
    if (result.getOndDReverse()) {
        first = real - 1 - first;
        last = real - 1 - last;
    }
    return std::fabs(segments[static_cast<size_t>(last)].centerPos - segments[static_cast<size_t>(first)].centerPos);
}

}  // namespace

VTRef<zxing::Result> KJQBarcodeDecoder::DeblurDecode1DBarcode(VTRef<VTMatrix> image, KJQ_CodeArea& area,
                                                              const CImageParameters* params, int& moduleSize,
                                                              DecodeUnitSettings& settings, bool equalized)
{
    if (!image || image->rows() <= 0 || image->cols() <= 0)
        return {};
    const int height = image->rows();
    const int width = image->cols();
    OneD_Debluring d(image);
    d.equalizedInput = equalized;
    std::vector<OnedFormatInfo> formats(2);
    formats[0].format = BF_CODE_128;
    formats[1].format = BF_CODE_93;

    std::vector<KeptRead> kept;
    VTRef<zxing::Result> held;
    int heldConfidence = 0;
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    std::vector<DeblurResultBar> bars;
    FruitlessDeblurRows fruitless;
    size_t afterFirstSplit = 0;
    size_t afterKind1 = 0;
    size_t afterKind6 = 0;

    for (const SplitStep& step : kSchedule) {
        if (held || settings.shouldStop())
            break;
        d.splitType = step.splitType;
        d.SplitBarSegments(step.resetOnly);
        const size_t count = d.segments.size();
        if (step.splitType == 0)
            afterFirstSplit = count;
        // A re-segmentation that repeats a tried count has nothing new.
        if (step.splitType == 3 && (count == afterFirstSplit || count == afterKind1 || count == afterKind6))
            continue;
        for (int kind : step.kinds) {
            if (held || settings.shouldStop())
                break;
            d.formatInfos = &formats;
            d.deblurType = kind;
            d.targetFormat = 0;
            if (kind == 3 && (step.splitType == 1 || step.splitType == 2) && d.formatTypeApplied)
                continue;
            std::vector<int> targets;
            if (kind == 0 || kind == 3 || kind == 4 || kind == 5)
                GetPossibleFormatBySegmentCount(targets, static_cast<int>(d.segments.size()) - 1);
            if (targets.empty()) {
                if (kind == 3 || kind == 5)
                    continue;
                targets.push_back(0);
            }
            for (int target : targets) {
                if (held || settings.shouldStop())
                    break;
                d.direction = 0;
                d.targetFormat = static_cast<std::uint64_t>(target);
                // Also after a fresh cut: the reset form gives the border
                // column to one segment only, the cut shares it.
                d.SplitBarSegments(true);
                int wideNarrow = 0;
                const int status =
                    d.DeBlurOneD(&area, wideNarrow, units, candidates, bars, moduleSize, &settings, 0);
                if (kind == 6) {
                    if (d.segments.size() == afterKind1)
                        break;
                    afterKind6 = d.segments.size();
                }
                LogCounts(kind, bars);
                if (status != 0)
                    continue;
                const int direction = target != 0 ? d.direction : 0;
                DeblurRowInput input{units, candidates, bars, wideNarrow, direction,
                                     static_cast<std::uint64_t>(target), formats.size()};
                if (fruitless.Holds(input))
                    continue;
                VTRef<zxing::Result> read =
                    DecodeOnedDeblurResult(units, candidates, bars, wideNarrow, params, nullptr, formats, direction,
                                           static_cast<std::uint64_t>(target), settings);
                if (!read) {
                    fruitless.Add(std::move(input));
                    continue;
                }
                const double* profile = d.profile ? d.profile->data() : nullptr;
                if (DeblurReadOnDarkGround(profile, d.profileLength, d.segments, *read))
                    continue;
                SetReadCorners(*read, d, formats.back(), height);
                const int confidence = read->getConfScore();
                if (confidence <= kDropAtOrBelow)
                    continue;
                kept.push_back({read, d.segments, DeblurReadTwinDigits(profile, d.profileLength, d.segments, *read)});
                if (confidence > kFinalAbove) {
                    held = read;
                    heldConfidence = confidence;
                }
            }
            if (kind == 1)
                afterKind1 = d.segments.size();
        }
    }

    if (held) {
        std::uint32_t guessed = 0;
        int c = CalDeblurResultScoreByCenterLines(kept.back().segments, held, &guessed);
        held->getOneDDetails().guessedDigits = guessed;
        if (heldConfidence > kBonusAbove)
            c += 10;
        held->setConfScore(c);
        return held;
    }
    VTRef<zxing::Result> best;
    const double shortSpan = kShortSpan * width * static_cast<double>(d.imageScale);
    for (KeptRead& k : kept) {
        std::uint32_t guessed = 0;
        int c = CalDeblurResultScoreByCenterLines(k.segments, k.result, &guessed);
        if (DecodedSpan(k.segments, *k.result) < shortSpan)
            c = std::max(c, 15) - 15;
        // The centre lines cannot tell a digit from its edge twin.
        if (k.twinDigits != 0)
            c = std::max(c, kTwinDoubt) - kTwinDoubt;
        // The check digit catches one wrong digit but passes a wrong pair
        // one time in ten: a guessed digit beside another guessed or
        // doubted one is no reading.
        if (guessed != 0 && std::bitset<32>(guessed | k.twinDigits).count() >= kDoubtedPair)
            c = 0;
        k.result->getOneDDetails().guessedDigits = guessed;
        k.guessed = guessed;
        k.result->setConfScore(c);
        if (c > 0 && (!best || c > best->getConfScore()))
            best = k.result;
    }
    if (best && GuessGainsaidByCounts(kept, *best, best->getOneDDetails().guessedDigits))
        return {};
    return best;
}

}  // namespace kjq
}  // namespace veltrosan
