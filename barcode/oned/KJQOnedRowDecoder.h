#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQOnedDecoderRecords.h"
#include "oned/OnedPattern.h"
#include "oned/OnedUnit.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

class KJQOnedDecoderBase;
class KJQ_CodeArea;
class KJQIFragmentDecoder;
struct DeblurResultBar;
struct OneDTextInfo;
struct PatternFormatInfo;
struct UnitMatchFormat;
struct UnitMatchWidths;
struct PatternTable;
struct KeptRunsAnchoring;

// One scan row of a one-dimensional zone: its bar and space runs and the
// units (pool indexes of its decoder) that partition them. The normalised
// lengths and starts of a row's segments are 1/10000 of the row's span
// (OnedSegmentUnit::SpanTenThousandths).
// True when two units cover the same segments.
bool IsPosSame(const OnedUnit& a, const OnedUnit& b);

// Blocks are kept per thread: a zone makes and drops rows by the hundred.
// A row stays with the decoder that made it, and so with the thread that
// decodes the zone: its count is a plain one, where the lists holding the
// rows took and dropped each reference with a locked write.
class KJQOnedRowDecoder : public VTSingleThreadObjectBase, public ThreadKeptAllocation<KJQOnedRowDecoder, 64> {
public:
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;
    static constexpr OnedSegmentUnit kSegmentUnit = OnedSegmentUnit::SpanTenThousandths;

    // Over ready, already normalised segments; pts holds the two end points.
    KJQOnedRowDecoder(KJQOnedDecoderBase* decoder, const VTPoint_<int>* pts, std::vector<SegmentInfo> segs);
    // Probes the decoder's code-area image from pts[0] to pts[1] (back when reversed).
    KJQOnedRowDecoder(KJQOnedDecoderBase* decoder, const VTPoint_<int>* pts, bool reversed);
    // Probes image across the zone at t (0..1) between its two long edges.
    KJQOnedRowDecoder(KJQOnedDecoderBase* decoder, const VTMatrix* image, const KJQ_CodeArea* area, bool reversed,
                      float t);
    // Hands its run and unit-set lists to the thread's next rows.
    ~KJQOnedRowDecoder() override;

    int GetRowNo() const { return rowNo; }
    void SetRowNo(int no) { rowNo = no; }

    // Re-anchors the row on new end points spanning normFrom..normTo of the
    // scale. kept, where given, is the last row re-anchored through it: the
    // caller clears its row unless this row's runs are that row's, both as
    // made; this row then becomes the kept one.
    void ResetSegment(const VTPoint_<int>* pts, int normFrom, int normTo, bool keepUnits, bool reversed,
                      KeptRunsAnchoring* kept = nullptr);
    // Re-normalises count segments between the reference units of mode.
    void ReCalculateSegments(int count, int mode);
    // Merges too-short runs away; returns the number of merges. knownClean:
    // the runs, numbered in order as cut, equal those of a row whose screen
    // against the same limits found none too short: they are left as they are.
    int FilterSegmentNoise(int minSpace, int minBar, bool knownClean = false);
    // Expected element widths: kind 0 spaces, 1 bars, 2 both; slot -1 all quarters.
    float GetWideBarLength(int kind, int slot, bool normalise) const;
    float GetNarrowBarLength(int kind, int slot, bool normalise) const;

    // Unit set: placements keep unitSet an ordered, gap-free partition of
    // firstSeg..lastSeg; a refused placement leaves it as it was.
    bool InsertOnedUnitToCurDecodeUnitSet(KJQOnedDecoderBase* owner, int unitIdx, int)
    {
        return PlaceInSetFrom(owner, unitIdx, 0) >= 0;
    }
    // The placement, seeking the unit's entry from entry from on: the entry
    // found, or -1 where the unit is refused. A placement changes the
    // set only from that entry on, and no entry before it held the unit's
    // range: a next unit over the same range (the other digit of an
    // Interleaved 2 of 5 pair) may be sought from there, unless the unit was
    // a start or stop, which moves the set's ends.
    int PlaceInSetFrom(KJQOnedDecoderBase* owner, int unitIdx, int from);
    // Also serve the decoder's result list (positions instead of segments).
    static bool InsertOnedUnitToDecodeResultUnitSet(KJQOnedDecoderBase* owner, std::vector<int>& set, int pos,
                                                    int unitIdx);
    static int GetConflitUnitBeginEndIdx(KJQOnedDecoderBase* owner, int pos, bool backward, std::vector<int>& set,
                                         const OnedUnit& unit, int tolerance);
    // Characters decoded from the seek point's unit (work1: normalised stop
    // position, work2: characters decoded before the unit; negative ignores).
    int SeekContinousUnits(SeekUnitStartPt& pt, bool insert);
    bool FindEqualIntervalOneDUnit(int from, int to, int setPos, bool rightHalf);
    // 1 start, 2 stop, 3 middle guard, 4 one character in every gap. A start
    // or stop is sought while unknown and untried, a middle guard while
    // unknown: tested here, as most asks find it known or tried.
    void SeekCriticalPt(int what)
    {
        if ((what == 1 && (startUnitIdx >= 0 || triedMarkers[0] != -2)) ||
            (what == 2 && (endUnitIdx >= 0 || triedMarkers[3] != -2)) || (what == 3 && middleGuardUnitIdx >= 0))
            return;
        SeekOpenCriticalPt(what);
    }
    // The search of SeekCriticalPt once it is to be made.
    void SeekOpenCriticalPt(int what);

    // Start, stop and middle-guard search; out receives (start, stop) units.
    void SeekBarcodeStartEndPattern(bool seekStart, bool seekEnd, int* out, KJQIFragmentDecoder* fragment,
                                    unsigned long long format, bool rankByRun, bool tolerateOneElement,
                                    const std::vector<DeblurResultBar>& deblurBars, bool barsReversed,
                                    int fallbackNarrow);
    void SeekEanUpcStartEndPosition(KJQIFragmentDecoder* fragment, std::vector<std::pair<int, int>>& pairs);
    bool FindMiddleGuardPattern(const std::vector<OneDTextInfo>* textInfo, int from, int to);
    void SeekFindPattern(int* pair, PatternFormatInfo& info);

    // Unused by the decoders; kept for tools that inspect a row.
    // Index in unitSet of the first middle guard, -1 when none.
    int GetMiddleGuardUnitIdx() const;
    // Sum of the normalised lengths of a unit's segments.
    int GetOnedUnitNormalizedLen(const OnedUnit& unit) const;
    // The middle-guard search, then one character at the start of every gap.
    void DecodeRow(std::uint64_t format);

    // Decodes up to limit characters of from..to into run with the left or
    // right table (or the given one); false when none was decoded.
    bool DecodeStretch(int from, int to, int direction, int limit, bool rightTable, bool repeat,
                       ContinousOnedUnit& run, PatternTable* table = nullptr);

    // How well the segments of the row's unit match row patternIndex of the
    // left or right table; 0 when they do not.
    // kept, when given, carries the row's widths from one match to the next.
    int MatchUnitAgainstPattern(const OnedUnit& unit, int patternIndex, bool rightTable,
                                UnitMatchFormat* kept = nullptr);
    // The widths MatchUnitAgainstPattern measures of the unit, for matching
    // it against several rows of the table; false where it matches none.
    bool ReadUnitMatchWidths(const OnedUnit& unit, bool rightTable, UnitMatchFormat& kept, UnitMatchWidths& read);
    // MatchUnitAgainstPattern of the unit whose widths are read.
    int MatchReadWidths(const OnedUnit& unit, const UnitMatchWidths& read, int patternIndex,
                        const UnitMatchFormat& kept);

    static bool sortByPatternScore1(const OnedPattern& a, const OnedPattern& b) { return a.score > b.score; }

    // The row's start (side 0) or stop (side 1) point, and whether it is known.
    VTPoint_<int>& SidePoint(int side) { return side == 0 ? startPt : endPt; }
    const VTPoint_<int>& SidePoint(int side) const { return side == 0 ? startPt : endPt; }
    bool& SideKnown(int side) { return side == 0 ? startKnown : endKnown; }
    int SideUnit(int side) const { return side == 0 ? startUnitIdx : endUnitIdx; }

    int rowNo = -1;
    int startUnitIdx = -1;
    int endUnitIdx = -1;
    bool startFree = true;
    bool endFree = true;
    std::vector<int> unitSet;
    bool startKnown = false;
    bool endKnown = false;
    int firstSeg = -1;
    int lastSeg = -1;
    // First segment of the start unit whose runs were last rescaled to begin
    // at 0; -1 before any.
    int rescaledStartSeg = -1;
    VTPoint_<int> startPt;
    VTPoint_<int> endPt;
    std::uint64_t format = 0;
    int anchorUnits[4] = {-1, -1, -1, -1};
    int triedMarkers[4] = {-2, -2, -2, -2};
    bool hasStart = false;
    bool hasStop = false;
    bool aligned = false;
    KJQOnedDecoderBase* decoder;
    std::vector<SegmentInfo> segments;
    int middleGuardUnitIdx = -1;

    // Filled by the decoder when the row becomes a probe row.
    int segmentCount = 0;
    // The decoder's keeping of normalised runs this row's runs were made
    // equal to (its row aside), 0 for none: rows of one serial had the same
    // runs when made.
    unsigned keptRunsSerial = 0;
    // The last noise screen of the row found no run too short.
    bool screenedClean = false;
    // Tests of the row's points against the zone its start and stop searches
    // made: the points lie on the row's own line, unlike its runs.
    int zoneTests = 0;
    // The row's last middle guard search, with what it read.
    GuardMatchesMemo::RowMiddleSearch middleSearch;
    // Pixels of the row's bar runs as they are now; the decode itself never
    // asks, so a probe row does not sum them when made.
    int BarLengthSum() const;

private:
    // The pattern-format record every search of the row starts from, and on
    // request the decoder's average module of spaces and bars.
    void FillPatternFormatInfo(PatternFormatInfo& info, std::uint64_t f, float* averModule = nullptr) const;
    // What filling a record completes in the decoder's statistics, for a
    // search that turns out to need none.
    void CompleteFormatStatistics() const;
    void PlaceAll(const ContinousOnedUnit& run);
    OnedUnit& Unit(int index) const;
    // Replaces every middle guard but the row's own, with its neighbours, by one gap.
    void DropStrayMiddleGuards();
    int UnitPos(int unitIdx) const;
    void InitCommon();
    void InitUnits();
    int ExpectedRuns() const;
    // The span a row's runs are normalised over: the line's, or what the
    // runs cover where that is about as much or more.
    int NormalisingSpan(int lineSpan, const std::vector<SegmentInfo>& runs) const;
    // Writes the runs' normalised lengths and starts over span.
    void Normalise(int span);
    float QuarterWidth(int kind, int slot, int spaceField, int barField, bool normalise, bool rawBarSlot) const;
    int FindAnchorSegment(int x, bool fromEnd, bool reversed) const;
    // Renormalises the runs first..last onto the span fromX..toX; false
    // where they are left as they were.
    bool RenormaliseRuns(int first, int last, int fromX, int toX, int normFrom, int normTo, bool reversed);
};

}  // namespace kjq
}  // namespace veltrosan
