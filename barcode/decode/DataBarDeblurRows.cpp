// Stacked DataBar symbols from the deblurred module counts of their rows:
// each row's alternatives are tried until the DataBar decoder accepts the
// row, the rows are chained as their finders require, and the decoder
// builds the text of the whole symbol.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include "decode/DataBarDeblurRows.h"

#include <algorithm>
#include <string>

#include "decode/OnedRowSegments.h"
#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTDataPriorIterater.h"
#include "oned/DataBarFragmentDecoders.h"
#include "oned/KJQDataBarStackedDecoder.h"
#include "oned/OneDIntermediateResultInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// Bounds the number of full row decodes per call, since combinations multiply: seven units with
// two alternatives each already make 128, and an eighth would double that.
constexpr int kMaxCombinations = 128;

// The outcome is read from the decoder's unit list, not from what DecodeSingleLine returns, so an
// empty list is the one sign of a refused row. widths is taken by value because a reversed read
// turns it around in place.
std::vector<int> DecodeWidths(KJQOnedDecoderBase& decoder, std::vector<int> widths, bool reversed,
                              const std::vector<DeblurResultBar>& bars)
{
    if (reversed)
        std::reverse(widths.begin(), widths.end());
    std::vector<SegmentInfo> segments;
    int total = 0;
    RowToSegments1(widths, segments, total);
    oneDIntermediateResultInfo info;
    // A refused row leaves the list of the last accepted one behind.
    decoder.mDecodeResultUnitIndexes.clear();
    decoder.DecodeSingleLine(segments, bars, false, total, decoder.mBarcodeFormat, info, true, 10);
    return decoder.mDecodeResultUnitIndexes;
}

// The symbol's text from the chained units; null when it does not build.
VTRef<zxing::Result> FinalResult(KJQOnedDecoderBase& decoder, const std::vector<int>& units, std::uint64_t format)
{
    // GetFinalResult is not handed the chained units, so they replace the decoder's own list
    // first. The decoder must be the one that read the rows, because the indexes come from it.
    decoder.mDecodeResultUnitIndexes = units;
    std::string text;
    std::string secondText;
    std::vector<int> none;
    int score = 100;
    bool flag = false;
    if (!decoder.GetFinalResult(text, secondText, none, {}, false, score, flag, false, nullptr))
        return {};
    zxing::Result::Bytes rawBytes;
    KJQOnedDecoderBase::GetRawBytes(text, rawBytes);
    VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), zxing::Result::Points(),
                                                  static_cast<ALGBarcodeFormat>(format), 1, 0, 0, 0));
    result->setConfScore(100);
    return result;
}

// The index is not checked here; callers must have compared it with the size of mUnitPool first.
int FinderValue(const KJQOnedDecoderBase& decoder, int unit)
{
    return decoder.mUnitPool[static_cast<size_t>(unit)].candidates[0].value;
}

// Reads all rows in one direction, forward first and then reversed, and stops at the first
// direction whose units build a text. Rows are never mixed between directions, unlike in
// DecodeExpandedStacked.
void DecodeStackedOmni(VTRef<zxing::Result>& result, std::vector<int>& widths, VTContourImg* image,
                       const CImageParameters* params, std::vector<std::vector<DeblurResultUnit>>& rows,
                       std::vector<std::vector<DeblurResultCandidateUnit>>& candidates)
{
    VTRef<KJQDataBarStackedDecoder> decoder(new KJQDataBarStackedDecoder(image, params));
    decoder->SetBarcodeFormat(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL);
    // Rows are read with the fragment decoder of the unstacked format; only the decoder's own
    // format and the result carry the stacked one.
    decoder->mFragmentDecoder = DataBarFragmentDecoderOf(BF_GS1_DATABAR_OMNIDIRECTIONAL);
    for (bool reversed : {false, true}) {
        widths.clear();
        // One decoder serves both passes, so the row decoders left by the forward pass are dropped
        // before the reversed one.
        decoder->mProbeRows.clear();
        // Without rows this starts false, so both passes are skipped and result stays null.
        bool complete = !rows.empty();
        for (size_t r = 0; r < rows.size() && complete; ++r) {
            const std::vector<int> units =
                DecodeDatabarOneRow(rows, candidates, {}, decoder, static_cast<int>(r), reversed);
            // One unread row ends the pass; the units gathered so far stay in widths until the
            // next pass clears it.
            complete = !units.empty();
            widths.insert(widths.end(), units.begin(), units.end());
        }
        if (!complete)
            continue;
        result = FinalResult(*decoder, widths, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL);
        if (result)
            return;
    }
}

// Works in two steps. Every row is first read forward to learn the finder values at its two ends;
// then the rows are chained from row 0, once read forward and once reversed, each later row taking
// the direction whose leading finder connects to the row before it.
void DecodeExpandedStacked(VTRef<zxing::Result>& result, std::vector<int>& widths, VTContourImg* image,
                           const CImageParameters* params, std::vector<std::vector<DeblurResultUnit>>& rows,
                           std::vector<std::vector<DeblurResultCandidateUnit>>& candidates)
{
    VTRef<KJQDataBarExpandedStackedDecoder> decoder(new KJQDataBarExpandedStackedDecoder(image, params));
    decoder->SetBarcodeFormat(BF_GS1_DATABAR_EXPANDED_STACKED);
    decoder->mFragmentDecoder = DataBarFragmentDecoderOf(BF_GS1_DATABAR_EXPANDED);
    const size_t count = rows.size();
    if (count == 0)
        return;
    std::vector<std::vector<int>> forward(count);
    // Filled only when a chain needs a row reversed, as each read can cost up to kMaxCombinations
    // decodes.
    std::vector<std::vector<int>> backward(count);
    std::vector<std::pair<int, int>> finders(count);
    for (size_t r = 0; r < count; ++r) {
        // Cleared for each row so that back() below cannot be a row decoder left by an earlier
        // row.
        decoder->mProbeRows.clear();
        forward[r] = DecodeDatabarOneRow(rows, candidates, {}, decoder, static_cast<int>(r), false);
        if (decoder->mProbeRows.empty())
            return;
        // Every refused combination leaves a row decoder too; the accepted
        // one is the last.
        const KJQOnedRowDecoder& row = *decoder->mProbeRows.back();
        const int pool = static_cast<int>(decoder->mUnitPool.size());
        // Guards the unchecked lookups in FinderValue; an end without a valid unit gives up the
        // whole symbol, not just this row.
        if (row.startUnitIdx < 0 || row.endUnitIdx < 0 || row.startUnitIdx >= pool || row.endUnitIdx >= pool)
            return;
        // Stored in forward order, start then end; a reversed row therefore leads with second and
        // trails with first.
        finders[r] = {FinderValue(*decoder, row.startUnitIdx), FinderValue(*decoder, row.endUnitIdx)};
    }
    for (bool reversed : {false, true}) {
        widths.clear();
        if (!reversed) {
            widths = forward[0];
        } else {
            backward[0] = DecodeDatabarOneRow(rows, candidates, {}, decoder, 0, true);
            // Leaves a result found by the forward pass in place.
            if (backward[0].empty())
                return;
            widths = backward[0];
        }
        // A single row has nothing to chain: it is read as it is.
        bool chained = !widths.empty();
        bool previousReversed = reversed;
        for (size_t r = 1; r < count && chained; ++r) {
            // The finder at the trailing end of the previous row. With finders {3, 7}, a row read
            // forward ends on 7 and a reversed one on 3.
            const int v = previousReversed ? finders[r - 1].first : finders[r - 1].second;
            // The forward direction is tested first, so it wins when both ends of the row would
            // connect.
            if (decoder->IsConnected(v, finders[r].first)) {
                widths.insert(widths.end(), forward[r].begin(), forward[r].end());
                previousReversed = false;
            } else if (decoder->IsConnected(v, finders[r].second)) {
                // A reversed read that succeeded is kept for the second pass; an empty one is
                // tried again.
                if (backward[r].empty())
                    backward[r] = DecodeDatabarOneRow(rows, candidates, {}, decoder, static_cast<int>(r), true);
                chained = !backward[r].empty();
                widths.insert(widths.end(), backward[r].begin(), backward[r].end());
                previousReversed = true;
            } else {
                chained = false;
            }
        }
        if (!chained)
            continue;
        VTRef<zxing::Result> read = FinalResult(*decoder, widths, BF_GS1_DATABAR_EXPANDED_STACKED);
        // Both passes run to the end, so a reversed chain that builds replaces the forward result,
        // while one that fails leaves it alone.
        if (read)
            result = read;
    }
}

}  // namespace

// Units with a negative candidateIndex have a fixed width, barSize; the others stand for a whole
// group of widths chosen from their candidate. Each combination is flattened into one width list
// and offered to the decoder, whose unit pool and row decoders callers read afterwards.
std::vector<int> DecodeDatabarOneRow(std::vector<std::vector<DeblurResultUnit>>& rows,
                                     std::vector<std::vector<DeblurResultCandidateUnit>>& candidates,
                                     const std::vector<DeblurResultBar>& bars, VTRef<KJQOnedDecoderBase> decoder,
                                     int row, bool reversed)
{
    if (!decoder || row < 0 || static_cast<size_t>(row) >= rows.size())
        return {};
    const std::vector<DeblurResultUnit>& units = rows[static_cast<size_t>(row)];
    // Gives the reference below something lasting to bind to when candidates has fewer entries
    // than rows.
    static const std::vector<DeblurResultCandidateUnit> kNone;
    const std::vector<DeblurResultCandidateUnit>& alternatives =
        static_cast<size_t>(row) < candidates.size() ? candidates[static_cast<size_t>(row)] : kNone;
    auto candidateOf = [&](const DeblurResultUnit& u) -> const DeblurResultCandidateUnit* {
        if (u.candidateIndex < 0 || static_cast<size_t>(u.candidateIndex) >= alternatives.size())
            return nullptr;
        return &alternatives[static_cast<size_t>(u.candidateIndex)];
    };

    // Holds one entry per unit that has alternatives, in unit order. The decoding loop must skip
    // the same units, or its choices would land on the wrong ones.
    std::vector<AmbiguousIndexValuesInfo> infos;
    int levels = 0;
    for (const DeblurResultUnit& u : units) {
        const DeblurResultCandidateUnit* c = candidateOf(u);
        if (c == nullptr || c->groupCount <= 0)
            continue;
        std::vector<int> values(static_cast<size_t>(c->groupCount));
        int priority = 0;
        for (int g = 0; g < c->groupCount; ++g) {
            // The values to choose from are indexes into c->groups, and the unit's priority is the
            // best score among those groups.
            values[static_cast<size_t>(g)] = g;
            priority = std::max(priority, c->groups[g].score);
        }
        // The largest number of groups of any unit: units with 2, 4 and 3 groups give 4.
        levels = std::max(levels, c->groupCount);
        infos.emplace_back(std::move(values), priority, static_cast<int>(infos.size()));
    }
    // With nothing to choose, a single decode of the plain bar sizes settles the row.
    if (infos.empty() || levels == 0) {
        std::vector<int> widths;
        for (const DeblurResultUnit& u : units)
            widths.push_back(u.barSize);
        return DecodeWidths(*decoder, widths, reversed, bars);
    }
    VTDataPriorIterater iterator(levels, &infos);
    for (int attempt = 0; attempt < kMaxCombinations; ++attempt) {
        std::vector<int> widths;
        // Counts only the units with alternatives. For fixed, ambiguous, fixed, ambiguous, the
        // second unit takes curWords[0] and the fourth curWords[1].
        size_t k = 0;
        for (const DeblurResultUnit& u : units) {
            const DeblurResultCandidateUnit* c = candidateOf(u);
            if (u.candidateIndex < 0) {
                widths.push_back(u.barSize);
                continue;
            }
            if (c == nullptr || c->groupCount <= 0)
                continue;
            const int chosen = k < iterator.curWords.size() ? iterator.curWords[k] : 0;
            ++k;
            // The clamp keeps a choice inside a unit with fewer groups than levels: choice 3 on a
            // unit with 2 groups uses group 1.
            const std::vector<int>& counts = c->groups[std::clamp(chosen, 0, c->groupCount - 1)].barSizes;
            widths.insert(widths.end(), counts.begin(), counts.end());
        }
        std::vector<int> read = DecodeWidths(*decoder, widths, reversed, bars);
        // The first accepted combination ends the search, so the iterator's order decides between
        // several that would read.
        if (!read.empty())
            return read;
        if (!iterator.UpdateCurAmbiguousWordsArray())
            return {};
    }
    return {};
}

void DecodeDatabarDeblurResult(VTRef<zxing::Result>& result, std::vector<int>& widths, VTContourImg* image,
                               const CImageParameters* params, std::vector<std::vector<DeblurResultUnit>>& rows,
                               std::vector<std::vector<DeblurResultCandidateUnit>>& candidates, int format)
{
    // Drops whatever the caller passed in, because the readers below can return without assigning
    // result.
    result = VTRef<zxing::Result>();
    if (format == static_cast<int>(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL))
        DecodeStackedOmni(result, widths, image, params, rows, candidates);
    else if (format == static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED))
        DecodeExpandedStacked(result, widths, image, params, rows, candidates);
}

// The two integers and the second object list are ignored; the alternatives come from the row
// objects themselves. Units and candidates are copied, so the objects stay unchanged.
void DecodeDatabarDeblurResultEntry(entry::ResultRef& result, int, int, VTContourImg* image,
                                    CImageParameters* params, std::vector<entry::ObjectRef>& rows,
                                    std::vector<entry::ObjectRef>&, int format)
{
    std::vector<std::vector<DeblurResultUnit>> units;
    std::vector<std::vector<DeblurResultCandidateUnit>> alternatives;
    for (const entry::ObjectRef& object : rows) {
        const auto* group = dynamic_cast<const DeblurRowGroup*>(object.get());
        // An object of another type becomes an empty row instead of being skipped, which keeps row
        // numbers and both lists aligned.
        units.push_back(group != nullptr ? group->units : std::vector<DeblurResultUnit>());
        alternatives.push_back(group != nullptr ? group->candidates : std::vector<DeblurResultCandidateUnit>());
    }
    // Needed for the call only; the entry form does not hand the decoded units back.
    std::vector<int> widths;
    DecodeDatabarDeblurResult(result, widths, image, params, units, alternatives, format);
}

}  // namespace kjq
}  // namespace veltrosan
