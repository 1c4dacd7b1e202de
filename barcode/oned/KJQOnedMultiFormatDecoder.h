#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "api/KJQ_CodeAreaDetails.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

// Decides which linear formats are worth decoding on a zone, and in which
// scan direction, by scoring each candidate's start and stop patterns over a
// few probe rows. It never decodes a symbol.
class KJQOnedMultiFormatDecoder : public KJQOnedDecoderBase {
public:
    KJQOnedMultiFormatDecoder(VTContourImg* contour, const CImageParameters* params, int rowLimit);
    KJQOnedMultiFormatDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params,
                              int rowLimit);
    ~KJQOnedMultiFormatDecoder() override = default;

    // Refills candidates with one scored entry per format of formatGroup's
    // table (a pharmacode entry when the rows look like one).
    void JudgeOnedBarcodeFormat(std::vector<OnedFormatInfo>& candidates, std::uint64_t enabledFormats,
                                std::uint64_t formatGroup);
    // The same on width lists: up to three formats per direction (forward,
    // reversed), best first.
    std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> JudgeOnedBarcodeFormatByVecData(
        const std::vector<std::vector<int>>& rows, std::uint64_t formatGroup);

    // Scores candidate for one direction with the current fragment decoder.
    int CalFormatScore(bool withoutStartStop, OnedFormatInfo& candidate, std::uint64_t format, float factor,
                       bool reversed);
    void CheckPossibleFormat(std::vector<OnedFormatInfo>& candidates);
    // Whether the zone's probe lines look like a pharmacode, and the share
    // of lines that do.
    std::pair<bool, float> CheckIfHavePharmacodeFeature() const;
    bool FindDatabarExpandedStart(const std::vector<int>& startUnits) const;
    // Whether one of the units is DataBar Expanded's first finder.
    bool HasExpandedFirstFinder(const std::vector<int>& units) const;
    KJQIFragmentDecoder* SetFragmentDecoder(std::uint64_t format);

    // The DataBar Expanded Stacked score in direction d follows the Expanded
    // entry's: what Expanded leaves to 100 plus its start bonus, which
    // Expanded gains too; nothing without a start finder.
    static void ScoreExpandedStacked(OnedFormatInfo& stacked, OnedFormatInfo& expanded, int d);

    static bool compareScore0(const OnedFormatInfo& a, const OnedFormatInfo& b);
    static bool compareScore1(const OnedFormatInfo& a, const OnedFormatInfo& b);

    // Set when the module sizes could not be measured; judging then stops
    // with the initial scores.
    bool statisticsUnusable = false;

private:
    bool TimedOut() const;
    bool MeasureModules(int& twoWidthFlag);
    // Entries whose scores follow without a start and stop search; true
    // when entry k is done.
    bool SettledWithoutScoring(std::vector<OnedFormatInfo>& candidates, int k, std::uint64_t format, int p,
                               int twoWidthFlag);
    void ScoreNonStandard(std::vector<OnedFormatInfo>& candidates, const std::uint64_t* formats,
                          const float* factors, int count, int p);
    int MsiDataScore(KJQOnedRowDecoder& row, int startUnit, int endUnit, bool reversed);

    int mRowLimit;
};

// One format's pharmacode test of a probe line's segments.
bool PharmacodeLineShowsFeature(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, bool& counted);

}  // namespace kjq
}  // namespace veltrosan
