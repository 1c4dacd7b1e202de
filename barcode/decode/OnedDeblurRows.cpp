// Row decodes of deblurred module counts: the two-direction decode every
// width-list entry shares, and the walk over the ambiguous runs of one
// deblurred row.
#include "decode/OnedDeblurRows.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "api/CImageParameters.h"
#include "decode/OnedFormatFunctions.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTDataPriorIterater.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// This bounds the decodes spent on one row: three runs with three alternatives each would already
// give 27 rows.
constexpr int kMaxCombinations = 10;
// A read must score above this to end the walk, so one at exactly 60 lets it go on. Ending the
// walk does not make that read the winner: the vote still runs over everything collected so far.
constexpr int kFinalConfidence = 60;
constexpr int kDetailLogLevel = 3;

// The decoder formats a deblur target id stands for.
std::uint64_t TargetMask(std::uint64_t target)
{
    // Code 32 is read through Code 39.
    if (target == 1)
        return BF_CODE_39 | BF_CODE_39_EXTENDED | BF_CODE_32;
    if (target == 2)
        return BF_CODE_128 | BF_CODE_93;
    // Any id other than 1 and 2 is used as a format mask as it stands. Zero never gets here, since
    // the caller takes it as no narrowing.
    return target;
}

std::string Joined(const std::vector<int>& values)
{
    std::string s;
    for (int v : values)
        s += std::to_string(v) + ", ";
    return s;
}

void LogResult(const zxing::Result& result, const std::vector<int>& row)
{
    VTLog& log = VTLog::m_instance;
    // Leaves before any string is built, so the joins below cost nothing at lower log levels.
    if (log.GetLevel() < kDetailLogLevel)
        return;
    std::vector<int> own = const_cast<zxing::Result&>(result).getOneDElementWidths();
    // A read made from the reversed row holds its widths in that order. They are turned back so
    // that element i stands against element i of the row, which is kept in forward order.
    if (result.getOndDReverse())
        std::reverse(own.begin(), own.end());
    int differing = 0;
    // Only the common length is compared; elements that one side has beyond the other are not
    // counted.
    for (size_t i = 0; i < std::min(own.size(), row.size()); ++i)
        differing += own[i] != row[i] ? 1 : 0;
    log.WriteTextLog(kDetailLogLevel, "oned deblur result, score:\t%2d \ttext:\t%s", result.getConfScore(),
                     result.getText().c_str());
    log.WriteTextLog(kDetailLogLevel, "row text: %s", Joined(row).c_str());
    log.WriteTextLog(kDetailLogLevel, "std text: %s", Joined(own).c_str());
    log.WriteTextLog(kDetailLogLevel, "diff seg count %d", differing);
}

// The alternatives of one row are guesses at the same bars: when they read
// different texts, the text most of them give wins and confidence settles
// ties only. Otherwise one wrong guess whose error a second doubtful digit
// happens to balance in the check digit outranks the agreeing reads.
VTRef<zxing::Result> MostAgreedRead(const std::vector<VTRef<zxing::Result>>& reads)
{
    VTRef<zxing::Result> best;
    long bestVotes = 0;
    for (const VTRef<zxing::Result>& r : reads) {
        // Each read also counts itself, so a lone text has one vote. With reads A 40, A 45 and B
        // 58, A has two votes against one and the A scored 45 is returned.
        const long votes = std::count_if(reads.begin(), reads.end(), [&r](const VTRef<zxing::Result>& o) {
            return o->getBarcodeFormat() == r->getBarcodeFormat() && o->getText() == r->getText();
        });
        // On equal votes and equal confidence the earlier read stays, which is the one from the
        // combination tried first. An empty list gives a null result.
        if (!best || votes > bestVotes || (votes == bestVotes && r->getConfScore() > best->getConfScore())) {
            best = r;
            bestVotes = votes;
        }
    }
    return best;
}

}  // namespace

VTRef<zxing::Result> DecodeDeblurOnedRow(const CImageParameters* params, std::vector<SegmentInfo>& segments,
                                         int rowLength, bool deblurred, VTContourImg* image,
                                         const std::vector<DeblurResultBar>& bars,
                                         std::vector<OnedFormatInfo>& formats, int direction,
                                         DecodeUnitSettings& settings, int lengthScale)
{
    VTRef<zxing::Result> result;
    // Direction 0 tries both ways, a positive one only forward and a negative one only reversed. A
    // forward read returns before the segments are touched.
    if (direction >= 0) {
        result = decodeOneD(segments, rowLength, params, deblurred, image, bars, false, formats, settings,
                            lengthScale);
        if (result) {
            result->setOneDReverse(false);
            return result;
        }
    }
    if (direction <= 0) {
        // The reversal is not undone, whether or not the decode succeeds, so a caller that wants
        // the forward order again has to rebuild the segments.
        std::reverse(segments.begin(), segments.end());
        result = decodeOneD(segments, rowLength, params, deblurred, image, bars, true, formats, settings,
                            lengthScale);
        if (result)
            result->setOneDReverse(true);
    }
    return result;
}

VTRef<zxing::Result> DecodeOnedDeblurResult(std::vector<DeblurResultUnit>& units,
                                            std::vector<DeblurResultCandidateUnit>& candidates,
                                            std::vector<DeblurResultBar>& bars, int wideNarrow,
                                            const CImageParameters* params, VTContourImg* image,
                                            std::vector<OnedFormatInfo>& formats, int direction,
                                            std::uint64_t targetFormat, DecodeUnitSettings& settings)
{
    // The loop that fills infos and the one that builds the row must both use this test, or the
    // k-th word would go to the wrong run. A unit whose index is set but has no usable groups adds
    // no elements to the row and takes no word.
    auto ambiguous = [&](const DeblurResultUnit& u) {
        return u.candidateIndex >= 0 && static_cast<size_t>(u.candidateIndex) < candidates.size() &&
               candidates[static_cast<size_t>(u.candidateIndex)].groupCount > 0;
    };
    std::vector<AmbiguousIndexValuesInfo> infos;
    for (const DeblurResultUnit& u : units) {
        if (!ambiguous(u))
            continue;
        const DeblurResultCandidateUnit& c = candidates[static_cast<size_t>(u.candidateIndex)];
        std::vector<int> values(static_cast<size_t>(c.groupCount));
        std::iota(values.begin(), values.end(), 0);
        // A run ranks by its best alternative: group scores 30, 70 and 50 give it priority 70.
        int priority = 0;
        for (int g = 0; g < c.groupCount; ++g)
            priority = std::max(priority, c.groups[g].score);
        infos.emplace_back(std::move(values), priority, static_cast<int>(infos.size()));
    }
    // The largest number of alternatives in any run: runs with two and four groups give 4.
    int levels = 1;
    for (const AmbiguousIndexValuesInfo& info : infos)
        levels = std::max(levels, static_cast<int>(info.values.size()));
    VTDataPriorIterater iterator;
    if (!infos.empty())
        iterator.Init(levels, &infos, true, false);

    // A copy, so that the formats narrowed for this row do not reach the caller's settings.
    DecodeUnitSettings rowSettings(settings);
    std::vector<VTRef<zxing::Result>> collected;
    std::vector<int> row;
    std::vector<SegmentInfo> segments;
    const int tries = infos.empty() ? 1 : kMaxCombinations;
    for (int attempt = 0; attempt < tries; ++attempt) {
        row.clear();
        size_t k = 0;
        for (const DeblurResultUnit& u : units) {
            if (u.candidateIndex < 0) {
                row.push_back(u.barSize);
                continue;
            }
            if (!ambiguous(u))
                continue;
            const DeblurResultCandidateUnit& c = candidates[static_cast<size_t>(u.candidateIndex)];
            // k counts ambiguous runs only, in the order infos was filled. With no word for a run,
            // its first alternative is taken.
            const int chosen = k < iterator.curWords.size() ? iterator.curWords[k] : 0;
            ++k;
            // The level count comes from the longest run, so the clamp keeps a shorter run's index
            // within its own groups.
            const std::vector<int>& counts = c.groups[std::clamp(chosen, 0, c.groupCount - 1)].barSizes;
            row.insert(row.end(), counts.begin(), counts.end());
        }
        // The mask is worked out from the first combination alone and kept for the later ones. If
        // nothing is left of it, the whole walk ends with a null result. For example, target 2
        // reduces Code 39 and Code 128 to Code 128.
        if (attempt == 0) {
            std::uint64_t mask = GetOnedDeblurPossibleFormats(settings.formats, row, wideNarrow);
            if (targetFormat > 0)
                mask &= TargetMask(targetFormat);
            if (mask == 0)
                return {};
            rowSettings.formats = mask;
        }
        int total = 0;
        // Needed on every attempt, because the decode before it may have left the segments
        // reversed.
        RowToSegments(row, segments, total);
        VTRef<zxing::Result> result = DecodeDeblurOnedRow(params, segments, total, false, image, bars, formats,
                                                          direction, rowSettings, 10);
        if (result) {
            LogResult(*result, row);
            collected.push_back(result);
            if (result->getConfScore() > kFinalConfidence)
                break;
        }
        // The iterator advances only after a decode, so the first attempt uses the words Init set
        // up. The walk ends early once it has no further combination.
        if (infos.empty() || !iterator.UpdateCurAmbiguousWordsArray())
            break;
    }
    return MostAgreedRead(collected);
}

}  // namespace kjq
}  // namespace veltrosan
