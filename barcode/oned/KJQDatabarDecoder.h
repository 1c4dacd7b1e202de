#pragma once

#include <functional>

#include "oned/KJQOnedDecoder.h"

namespace veltrosan {
namespace kjq {

// The multi-row decoder of GS1 DataBar Omnidirectional, Truncated and
// Limited: the result grows from the two finder patterns one character at a
// time, inward first, then outward; the measured height tells Truncated
// from Omnidirectional.
class KJQDatabarDecoder : public KJQOnedDecoder {
public:
    KJQDatabarDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    KJQDatabarDecoder(VTContourImg* contour, const CImageParameters* params);
    ~KJQDatabarDecoder() override = default;

    // One deblurred or probed line: both finders and the characters beside
    // them; only Omnidirectional lines give a result (no corners).
    VTRef<zxing::Result> DecodeSingleLine(std::vector<SegmentInfo>& segments, const std::vector<DeblurResultBar>& bars,
                                          bool reversed, int rowNo, std::uint64_t format,
                                          oneDIntermediateResultInfo& info, bool deblurMatching,
                                          int lengthScale) override;
    VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag) override;
    bool FindBarcodeBound(VTPoint_<int>* corners, int minSegments, bool reversed, bool composite) override;
    int GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row) override;
    bool GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode) override;
    bool GetUnitByLessRows() override;
    bool IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position, int& reached,
                          int count) override;
    bool ExtendTwoSeekPt(SeekUnitStartPt& first, SeekUnitStartPt& second) override;

    // One character step from the frontiers of a and b over every decode
    // row; voted units fill the slots of mOutsideExtendUnits.
    bool ExtendDatabarUnit(SeekUnitStartPt& a, SeekUnitStartPt& b);
    // One row's next character beyond a's and b's frontiers (-1 for none).
    bool ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b, int* outA,
                         int* outB);

protected:
    // Probe rows, their finders and alignment, and the first three decode rows.
    void PrepareDecodeRows(bool reverse, bool secondFlag, bool addRows);
    // Takes the first three aligned rows and places the finders of which
    // (-1 both, 1 left, 2 right).
    void StartDecodeRows(int which);
    // Adds rows until the result is complete; extend runs after every
    // aligned row. False when the attempt was given up.
    bool AddRowsUntilComplete(const std::function<void()>& extend);
    // mNormalizeLength from the rows that hold both finders.
    void AverageNormalizeLength();
    // The finished result with the format chosen by height: below
    // minModules modules high, reportFormat replaces the decoded one.
    VTRef<zxing::Result> FinishResult(bool reverse, int minModules, std::uint64_t reportFormat);
    // A row with a single finder may hold it twice, found by both searches:
    // one unit (keep, when it is one of them) stays.
    void DropTwinFinder(KJQOnedRowDecoder& row, int keep);
    // Gives the row's unit set an undecoded unit over the segments beyond
    // its last (or before its first) unit, where an outside character (on a
    // stacked row also an inside one) lies.
    void OpenRowEnd(KJQOnedRowDecoder& row, bool back);
    // Drops an undecoded unit at the front (or back) of the result list.
    void DropUndecodedEnd(bool front);
    // True when the rows' ends show dark ground around the symbol more often
    // than light: the rows were read with bars and spaces exchanged. Only
    // ends holding the result's outer (on a stacked row also inner)
    // characters count.
    bool LiesOnDarkGround() const;
    // True when more of the rows' finders fit DataBar Expanded's finder
    // patterns than the Omnidirectional ones: an Expanded symbol was read.
    bool ShowsExpandedFinders() const;
    // True when more Limited rows lack a guard's 1X element next to the first
    // (or the last) character than show it, the characters sought one or two
    // elements off, or show the guards in mirrored order: either reading took
    // a guard element for a character's.
    bool LacksLimitedGuards() const;
};

void CreateKJQDatabarDecoder(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour, const KJQ_CodeArea* area,
                             const CImageParameters* params);
void CreateKJQDatabarDecoder2(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour,
                              const CImageParameters* params);

}  // namespace kjq
}  // namespace veltrosan
