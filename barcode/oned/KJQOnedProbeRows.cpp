// Probe rows of a linear zone: their order, preparation and start and stop
// points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KeptRunsAnchoring.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

const std::vector<DeblurResultBar> kNoDeblurBars;

// A probe row's start and stop search, kept for the rows after it made of
// the same runs. Before the loop's first changes to a row, the search reads
// the runs, their ends along the line, the row's one gap and statistics the
// loop leaves as they are; it writes only the records it takes from the
// pool, the gap's range and the row's unit set and guard indexes. So where
// it took only new records and tested no point of the row (they lie on the
// row's own line) against the zone, it takes the same course on such a row:
// its records are copied to the next ones of the pool, and what the row
// holds of them moved along.
class KeptRowSeek {
public:
    // Back to the state of a new one, the unit list's storage kept.
    void Restart()
    {
        std::vector<int> units;
        units.swap(unitSet_);
        *this = KeptRowSeek();
        unitSet_.swap(units);
        unitSet_.clear();
    }

    // Whether the search may be kept for the row, about to be searched.
    void Begin(const KJQOnedDecoderBase& decoder, const KJQOnedRowDecoder& row)
    {
        valid_ = Searchable(decoder, row);
        if (!valid_)
            return;
        first_ = decoder.mUsedUnitCount;
        gap_ = row.unitSet.front();
        gapBefore_ = GapOf(decoder.mUnitPool[static_cast<size_t>(gap_)]);
        startX_ = row.startPt.x;
        endX_ = row.endPt.x;
        runs_ = row.segments.size();
        zoneTests_ = row.zoneTests;
    }

    // Keeps what the row's search left, if it may be kept.
    void End(const KJQOnedDecoderBase& decoder, const KJQOnedRowDecoder& row)
    {
        if (!valid_)
            return;
        end_ = decoder.mUsedUnitCount;
        valid_ = row.zoneTests == zoneTests_ && static_cast<int>(decoder.mUnitPool.size()) == end_;
        gapAfter_ = GapOf(decoder.mUnitPool[static_cast<size_t>(gap_)]);
        unitSet_ = row.unitSet;
        held_[0] = row.startUnitIdx;
        held_[1] = row.endUnitIdx;
        held_[2] = row.triedMarkers[0];
        held_[3] = row.triedMarkers[3];
        for (int index : unitSet_)
            valid_ = valid_ && Moves(index);
        for (int index : held_)
            valid_ = valid_ && (index < 0 || Moves(index));
    }

    // Gives the row the kept search's outcome, where the row's runs are
    // those of the row it was kept from.
    bool Replay(KJQOnedDecoderBase& decoder, KJQOnedRowDecoder& row) const
    {
        if (!valid_ || !Searchable(decoder, row) || row.startPt.x != startX_ || row.endPt.x != endX_ ||
            row.segments.size() != runs_)
            return false;
        const int gap = row.unitSet.front();
        if (!(GapOf(decoder.mUnitPool[static_cast<size_t>(gap)]) == gapBefore_))
            return false;
        const int shift = decoder.mUsedUnitCount - first_;
        decoder.AddOnedUnits(first_, end_);
        gapAfter_.WriteTo(decoder.mUnitPool[static_cast<size_t>(gap)]);
        const auto moved = [&](int index) { return index == gap_ ? gap : index < 0 ? index : index + shift; };
        row.unitSet.clear();
        for (int index : unitSet_)
            row.unitSet.push_back(moved(index));
        row.startUnitIdx = moved(held_[0]);
        row.endUnitIdx = moved(held_[1]);
        row.triedMarkers[0] = moved(held_[2]);
        row.triedMarkers[3] = moved(held_[3]);
        return true;
    }

private:
    // What the search reads and writes of the row's gap.
    struct Gap {
        int startIdx, endIdx, status, score;
        bool operator==(const Gap& o) const
        {
            return startIdx == o.startIdx && endIdx == o.endIdx && status == o.status && score == o.score;
        }
        void WriteTo(OnedUnit& unit) const
        {
            unit.startIdx = startIdx;
            unit.endIdx = endIdx;
            unit.status = status;
            unit.score = score;
        }
    };
    static Gap GapOf(const OnedUnit& unit) { return {unit.startIdx, unit.endIdx, unit.status, unit.score}; }

    // A row as made, of a format whose search was followed through as above
    // (not UPC-E, whose search raises the decoder's score factor), on
    // statistics complete (their lookups change nothing), every record past
    // the ones handed out new.
    static bool Searchable(const KJQOnedDecoderBase& decoder, const KJQOnedRowDecoder& row)
    {
        const std::uint64_t f = decoder.mBarcodeFormat;
        return (f == BF_ITF || f == BF_MSI_CODE || f == BF_INDUSTRIAL_25 || f == BF_EAN_13 || f == BF_EAN_8 ||
                f == BF_UPC_A) &&
               row.format == f &&
               !decoder.mFromVectorData && !decoder.mIgnoreStartStop && decoder.mNormalizeLength >= 1 &&
               static_cast<int>(decoder.mUnitPool.size()) == decoder.mUsedUnitCount && row.unitSet.size() == 1 &&
               row.unitSet.front() >= 0 && row.unitSet.front() < decoder.mUsedUnitCount && row.startUnitIdx < 0 &&
               row.endUnitIdx < 0 && row.startFree && row.endFree && row.triedMarkers[0] == -2 &&
               row.triedMarkers[3] == -2 && row.firstSeg == 0 &&
               row.lastSeg == static_cast<int>(row.segments.size()) - 1;
    }

    bool Moves(int index) const { return index == gap_ || (index >= first_ && index < end_); }

    bool valid_ = false;
    int first_ = 0, end_ = 0;  // the records the search took
    int gap_ = -1;
    Gap gapBefore_{}, gapAfter_{};
    int startX_ = 0, endX_ = 0;
    size_t runs_ = 0;
    int zoneTests_ = 0;
    std::vector<int> unitSet_;
    int held_[4] = {-1, -1, -1, -1};  // start and stop units, their tried markers
};

// What the probe loop keeps of the last row made of one keeping of runs:
// the row, its start and stop search and its re-anchoring. Neither the noise
// screen of a clean row nor the start and stop search changes a run, and the
// loop changes no row but the one it is at, so a clean row re-anchored after
// the last of its keeping holds the runs that row held when re-anchored.
struct RunsChain {
    const KJQOnedRowDecoder* last = nullptr;
    KeptRowSeek seek;
    KeptRunsAnchoring anchoring;

    void Restart()
    {
        last = nullptr;
        seek.Restart();
        anchoring = KeptRunsAnchoring();
    }
};

// The chains of a probe loop, kept per thread: each chain's kept search
// holds a unit list, made for every zone otherwise.
struct ProbeChains {
    RunsChain chains[2];
    RunsChain unkept;
};

// The probe rows a thread laid out last: they follow from the zone's height
// and the first division alone, and a zone is decoded in turn for several
// formats and both directions.
struct KeptProbeRowNos {
    int height = 0;  // 0: none kept
    int division = 0;
    std::vector<int> rowNos;
    std::vector<int> positions;
};

// The row's start and stop points: its ends, or those of its guards.
void GuardPoints(const KJQOnedDecoderBase& decoder, const KJQOnedRowDecoder& row, VTPoint_<int>& start,
                 VTPoint_<int>& stop, bool reversed)
{
    const int poolSize = static_cast<int>(decoder.mUnitPool.size());
    start = row.startPt;
    stop = row.endPt;
    if (row.startUnitIdx >= 0 && row.startUnitIdx < poolSize)
        start = row.segments[static_cast<size_t>(decoder.mUnitPool[static_cast<size_t>(row.startUnitIdx)].startIdx)]
                    .startPixel;
    if (row.endUnitIdx >= 0 && row.endUnitIdx < poolSize) {
        const auto& s =
            row.segments[static_cast<size_t>(decoder.mUnitPool[static_cast<size_t>(row.endUnitIdx)].endIdx)];
        stop = VTPoint_<int>(CalcSegmentEndPos(s, reversed), s.startPixel.y);
    }
    if (reversed)
        std::swap(start, stop);
}

}  // namespace

void KJQOnedDecoderBase::CreateRowsOn(const std::vector<int>& rowNos, bool reversed, int maxRows)
{
    const std::vector<int> saved = mProbeLineRowNos;
    mProbeLineRowNos = rowNos;
    CreateDecodeRows(reversed, maxRows);
    mProbeLineRowNos = saved;
}

void KJQOnedDecoderBase::CalcAllProbeLineRowNo()
{
    if (mCodeArea != nullptr && !mCodeArea->GetRegionQuad().IsConvex())
        return;
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || image->rows() < 1)
        return;
    const int h = image->rows();
    mProbeLineRowNos.clear();
    mProbeLinePositions.clear();
    if (h == 1) {
        mProbeLineRowNos.push_back(0);
        return;
    }
    const int firstDiv = mBarcodeFormat == BF_GS1_DATABAR_EXPANDED_STACKED ? 32 : 16;
    KeptProbeRowNos& kept = PerThread<KeptProbeRowNos>();
    if (kept.height == h && kept.division == firstDiv) {
        mProbeLineRowNos = kept.rowNos;
        mProbeLinePositions = kept.positions;
        return;
    }
    int div = firstDiv;
    int step = std::max(1, h / div);
    while (step > 20 && div < 64) {
        div *= 2;
        step = std::max(1, h / div);
    }
    const float limit = std::max(2.0f, 1.5f * static_cast<float>(step));
    // A gap wider than the limit is halved, so the rows stay below about
    // twice the height over the limit: reserved once, not grown row by row.
    const size_t rows = static_cast<size_t>(2.0f * static_cast<float>(h) / limit) + 3;
    mProbeLineRowNos.reserve(rows);
    mProbeLinePositions.reserve(rows);
    mProbeLineRowNos = {step, h - step};
    mProbeLinePositions = {std::min(step, h - step), std::max(step, h - step)};
    for (;;) {
        int widest = 0;
        size_t at = 0;
        for (size_t i = 1; i < mProbeLinePositions.size(); ++i) {
            const int gap = mProbeLinePositions[i] - mProbeLinePositions[i - 1];
            if (gap > widest) {
                widest = gap;
                at = i - 1;
            }
        }
        if (widest == 0 || static_cast<float>(widest) <= limit)
            break;
        const int row = widest / 2 + mProbeLinePositions[at];
        mProbeLineRowNos.push_back(row);
        mProbeLinePositions.insert(mProbeLinePositions.begin() + static_cast<long>(at) + 1, row);
    }
    // Middle row first, then bisection by largest gap, the outermost two last.
    std::rotate(mProbeLineRowNos.begin(), mProbeLineRowNos.begin() + 2, mProbeLineRowNos.end());
    kept.rowNos = mProbeLineRowNos;
    kept.positions = mProbeLinePositions;
    kept.height = h;
    kept.division = firstDiv;
}

void KJQOnedDecoderBase::StatisticProbeLineStartEndPattern(bool reversed, bool skipPoints)
{
    const int count = static_cast<int>(mProbeLineRowNos.size());
    int n = static_cast<int>(static_cast<float>(count) * mProbeRowRatio);
    // A short zone has few probe lines: a halved ratio would leave one row,
    // too few to confirm a character, where the same symbol read the other
    // way round gets them all.
    if (n > 0 && n < 2)
        n = std::min(count, 2);
    if (n <= 0) {
        mProbeRows.clear();
        mRowsByRowNo.clear();
        return;
    }
    CreateDecodeRows(reversed, n);
    const bool smallHoles = JudgeIfSmallHoleImage();
    if (smallHoles)
        MorphologySmallHoleImage(reversed, n);

    int status = 0;
    StatisticOnedModuleSize(true, &status, false, nullptr, false, !smallHoles);
    bool asMade = !smallHoles;
    if (mDecodeUnitSettings != nullptr && (mDecodeUnitSettings->formats & BF_NONSTANDARD_BARCODE) != 0 &&
        mModuleDeviation != 0) {
        asMade = false;
        if (SetNonStandardModuleDeviation())
            StatisticOnedModuleSize(true, &status, false, nullptr, false);
    }
    mModuleSizeStatus |= status;

    const float s = GetAverModuleSize(0, -1);
    const float b = GetAverModuleSize(1, -1);
    const int minSpace = MathUtils::round(s / 3.0f + 0.425f);
    const int minBar = MathUtils::round(b / 3.0f + 0.425f);
    // A row is screened before anything of the loop changes its runs, so a
    // row made of the same keeping of runs as one before it screens as the
    // last of those. Rows of two keepings are followed, as the rows across a
    // symbol and those of its quiet border come in turns.
    PerThreadLoan<ProbeChains> loan;
    RunsChain* const chains = loan.value.chains;
    RunsChain& unkept = loan.value.unkept;
    for (RunsChain& c : loan.value.chains)
        c.Restart();
    unkept.Restart();
    size_t recent = 0;
    for (auto& row : mProbeRows) {
        if (GiveUpDecode())
            break;
        const unsigned serial = row->keptRunsSerial;
        RunsChain* chain = &unkept;
        if (serial != 0) {
            // The chain of the row's keeping, else the one followed less recently.
            size_t at = 1 - recent;
            for (size_t c = 0; c < 2; ++c)
                if (chains[c].last != nullptr && chains[c].last->keptRunsSerial == serial)
                    at = c;
            chain = &chains[at];
            recent = at;
        }
        if (serial == 0 || chain->last == nullptr || chain->last->keptRunsSerial != serial) {
            chain->last = nullptr;
            chain->anchoring.row = nullptr;
        }
        const bool clean = asMade && chain->last != nullptr && chain->last->screenedClean;
        if (!clean || chain->anchoring.row != chain->last)
            chain->anchoring.row = nullptr;
        row->FilterSegmentNoise(minSpace, minBar, clean);
        chain->last = row.get();
        if (skipPoints)
            continue;
        // A clean row has the runs of the last of its keeping, as that had
        // them when searched or given the search of one before it.
        if (!clean || !chain->seek.Replay(*this, *row)) {
            chain->seek.Begin(*this, *row);
            SeekRowStartEndPattern(*row);
            chain->seek.End(*this, *row);
        }
        VTPoint_<int> pts[2];
        GuardPoints(*this, *row, pts[0], pts[1], reversed);
        if (pts[0].x >= pts[1].x)
            continue;
        const bool hadStart = row->startUnitIdx >= 0;
        const bool hadStop = row->endUnitIdx >= 0;
        row->ResetSegment(pts, mStartPatternBound, mEndPatternBound, true, reversed, &chain->anchoring);
        if (hadStart)
            row->startFree = false;
        if (hadStop)
            row->endFree = false;
    }
}

bool KJQOnedDecoderBase::FindStartAndEndPoint(VTRef<KJQOnedRowDecoder>& row, VTPoint_<int>& start,
                                              VTPoint_<int>& stop, bool reversed)
{
    SeekRowStartEndPattern(*row);
    GuardPoints(*this, *row, start, stop, reversed);
    return true;
}

void KJQOnedDecoderBase::SeekRowStartEndPattern(KJQOnedRowDecoder& row)
{
    row.SeekBarcodeStartEndPattern(true, true, nullptr, mFragmentDecoder, 0, false, false, kNoDeblurBars, false, 10);
}

void KJQOnedDecoderBase::AdjustAllDecodeRowsOrder()
{
    std::stable_partition(mProbeRows.begin(), mProbeRows.end(),
                          [](const VTRef<KJQOnedRowDecoder>& row) { return row->startKnown && row->endKnown; });
}

}  // namespace kjq
}  // namespace veltrosan
