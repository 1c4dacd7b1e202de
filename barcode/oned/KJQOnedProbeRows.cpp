// Probe rows of a linear zone: their order, preparation, start and stop
// points, and the renormalisation of a row onto an aligned unit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KeptRunsAnchoring.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSteps.h"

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

namespace {

// The first of the rows with the row number, or the rows' count.
int RowIndexOf(const std::vector<VTRef<KJQOnedRowDecoder>>& rows, int rowNo)
{
    // Four rows a step, the end of the list tested once for them: asked
    // for every row the alignment adjusts, the walk was mostly its tests.
    const int n = static_cast<int>(rows.size());
    const VTRef<KJQOnedRowDecoder>* const r = rows.data();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if (r[i]->rowNo == rowNo)
            return i;
        if (r[i + 1]->rowNo == rowNo)
            return i + 1;
        if (r[i + 2]->rowNo == rowNo)
            return i + 2;
        if (r[i + 3]->rowNo == rowNo)
            return i + 3;
    }
    while (i < n && r[i]->rowNo != rowNo)
        ++i;
    return i;
}

// The nearest row past row i, upwards or downwards, with the side known.
KJQOnedRowDecoder* KnownNeighbour(const std::vector<VTRef<KJQOnedRowDecoder>>& rows, int i, bool upward, int side)
{
    const int n = static_cast<int>(rows.size());
    if (i == n)
        return nullptr;
    for (int j = upward ? i - 1 : i + 1; j >= 0 && j < n; j += upward ? -1 : 1)
        if (rows[static_cast<size_t>(j)]->SideKnown(side))
            return rows[static_cast<size_t>(j)].get();
    return nullptr;
}

}  // namespace

KJQOnedRowDecoder* KJQOnedDecoderBase::SeekNeighbourNormalizedRefRow(int rowNo, bool upward, int side)
{
    return KnownNeighbour(mRowsByRowNo, RowIndexOf(mRowsByRowNo, rowNo), upward, side);
}

std::pair<KJQOnedRowDecoder*, KJQOnedRowDecoder*> KJQOnedDecoderBase::SeekNeighbourNormalizedRefRows(int rowNo,
                                                                                                   int side)
{
    // The search changes nothing: one look for the row serves both ways.
    const int i = RowIndexOf(mRowsByRowNo, rowNo);
    return {KnownNeighbour(mRowsByRowNo, i, true, side), KnownNeighbour(mRowsByRowNo, i, false, side)};
}

int AjustNormalizedPosByNeighbourRows(const KJQOnedRowDecoder& first, const KJQOnedRowDecoder& second, int side,
                                      int rowNo)
{
    const VTPoint_<int>& a = first.SidePoint(side);
    const VTPoint_<int>& b = second.SidePoint(side);
    if (a.y == b.y)
        return a.x;
    return static_cast<int>(static_cast<float>(b.x - a.x) / static_cast<float>(b.y - a.y) *
                                static_cast<float>(rowNo - a.y) +
                            static_cast<float>(a.x));
}

void KJQOnedDecoderBase::SupplementRowStartEndPatternByNeighbourRow(bool reversed)
{
    for (auto& row : mProbeRows) {
        if (row->startUnitIdx >= 0)
            row->startKnown = true;
        if (row->endUnitIdx >= 0)
            row->endKnown = true;
    }
    for (auto& row : mProbeRows) {
        bool supplemented[2] = {false, false};
        VTPoint_<int> pts[2] = {row->startPt, row->endPt};
        for (int side = 0; side < 2; ++side) {
            if (row->SideUnit(side) >= 0)
                continue;
            const auto [above, below] = SeekNeighbourNormalizedRefRows(row->rowNo, side);
            if (!above || !below)
                continue;
            pts[side].x = AjustNormalizedPosByNeighbourRows(*above, *below, side, row->rowNo);
            supplemented[side] = true;
        }
        if (!supplemented[0] && !supplemented[1])
            continue;
        if (reversed)
            std::swap(pts[0], pts[1]);
        if (pts[0].x >= pts[1].x)
            continue;
        row->ResetSegment(pts, mStartPatternBound, mEndPatternBound, true, reversed);
        for (int side = 0; side < 2; ++side)
            if (supplemented[side])
                row->SideKnown(side) = true;
    }
}

namespace {

// The pixels off the bar a line of this many pixels may have: a tenth of
// them. The count off the bar is whole, and past a tenth exactly when past
// the tenth's whole part.
int OffBarAllowance(int pixels)
{
    return static_cast<int>(0.1f * static_cast<float>(pixels));
}

// LineStaysOnBar's walk for a slanted line with both ends inside the image:
// VTLineSteps' steps taken on a pointer to the pixel, its x kept beside it
// for the looks beside the pixels off the bar, which only a Lenient walk
// takes.
template <bool Lenient>
bool InsideLineStaysOnBar(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const ptrdiff_t stride = static_cast<ptrdiff_t>(mat.step[0]);
    const int cols = mat.cols;
    const int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    const bool majorIsX = adx >= ady;
    const int major = majorIsX ? adx : ady, minor = majorIsX ? ady : adx;
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const ptrdiff_t along = majorIsX ? sx : sy * stride, across = majorIsX ? sy * stride : sx;
    const int xAlong = majorIsX ? sx : 0, xAcross = majorIsX ? 0 : sx;
    const unsigned char* pixel = mat.ptr<unsigned char>(a.y) + a.x;
    const int allowed = OffBarAllowance(major + 1);
    int x = a.x;
    int previousX = a.x;
    int error = 2 * minor - major;
    int off = 0;
    for (int i = 0;; ++i) {
        if (*pixel != 255) {
            bool forgiven = false;
            if constexpr (Lenient)
                forgiven = i > 0 && ((x > 0 && pixel[-1] == 255 && std::abs(x - 1 - previousX) <= 1) ||
                                     (x + 1 < cols && pixel[1] == 255 && std::abs(x + 1 - previousX) <= 1));
            if (!forgiven && ++off > allowed)
                return false;
        }
        if (i == major)
            return true;
        if constexpr (Lenient)
            previousX = x;
        if (error > 0) {
            pixel += across;
            if constexpr (Lenient)
                x += xAcross;
            error -= 2 * major;
        }
        pixel += along;
        if constexpr (Lenient)
            x += xAlong;
        error += 2 * minor;
    }
}

// IsSameBar's walk over an image of bars (255). The line's pixels all lie
// within the box of its ends, so where both ends lie inside the image
// (Inside) they are read without bounds tests; a forgiving look beside a
// pixel still tests its own.
template <bool Inside>
bool LineStaysOnBar(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient)
{
    const unsigned char* data = mat.data;
    const size_t stride = mat.step[0];
    const int cols = mat.cols, rows = mat.rows;
    auto isBar = [=](int x, int y) {
        return x >= 0 && x < cols && y >= 0 && y < rows && data[static_cast<size_t>(y) * stride + x] == 255;
    };
    // Asked for every unit pair the alignment compares, mostly of rows far
    // apart: the line's pixels (one a step along its longer axis, Bresenham,
    // ending on b) are walked as they are checked, and the count of pixels
    // off the bar, which only grows, decides once past its tolerance.
    // A line down one column, as between the rows of an upright symbol,
    // steps its y alone: each pixel beside it lies one off the one before.
    if (a.x == b.x) {
        const int x = a.x;
        const int steps = std::abs(b.y - a.y);
        const int sy = a.y < b.y ? 1 : -1;
        const int allowed = OffBarAllowance(steps + 1);
        int off = 0;
        for (int i = 0, y = a.y; i <= steps; ++i, y += sy) {
            const bool bar = Inside ? data[static_cast<size_t>(y) * stride + x] == 255 : isBar(x, y);
            if (!bar) {
                const bool forgiven = lenient && i > 0 && (isBar(x - 1, y) || isBar(x + 1, y));
                if (!forgiven && ++off > allowed)
                    return false;
            }
        }
        return true;
    }
    if (Inside)
        return lenient ? InsideLineStaysOnBar<true>(mat, a, b) : InsideLineStaysOnBar<false>(mat, a, b);
    VTLineSteps line(a, b);
    const int allowed = OffBarAllowance(line.Steps() + 1);
    int previousX = a.x;
    int off = 0;
    for (int i = 0; i <= line.Steps(); ++i, line.Advance()) {
        const int x = line.Point().x, y = line.Point().y;
        const bool bar = Inside ? data[static_cast<size_t>(y) * stride + x] == 255 : isBar(x, y);
        if (!bar) {
            const bool forgiven = lenient && i > 0 &&
                                  ((isBar(x - 1, y) && std::abs(x - 1 - previousX) <= 1) ||
                                   (isBar(x + 1, y) && std::abs(x + 1 - previousX) <= 1));
            if (!forgiven && ++off > allowed)
                return false;
        }
        previousX = x;
    }
    return true;
}

}  // namespace

const cv::Mat* KJQOnedDecoderBase::BarImage() const
{
    const VTMatrix* image = GetCodeAreaBinImage();
    return image == nullptr || image->empty() ? nullptr : &image->GetMat();
}

bool KJQOnedDecoderBase::IsSameBar(const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient) const
{
    const cv::Mat* mat = BarImage();
    return mat != nullptr && IsSameBarOn(*mat, a, b, lenient);
}

bool KJQOnedDecoderBase::IsSameBarOn(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient)
{
    const auto inside = [&mat](const VTPoint_<int>& p) {
        return p.x >= 0 && p.x < mat.cols && p.y >= 0 && p.y < mat.rows;
    };
    return inside(a) && inside(b) ? LineStaysOnBar<true>(mat, a, b, lenient)
                                  : LineStaysOnBar<false>(mat, a, b, lenient);
}

void KJQOnedDecoderBase::ChangeAlignedRowInfo(int refUnitIdx, const OnedAlignedPtInfo& aligned, int mode)
{
    ChangeAlignedRowsInfo(refUnitIdx, &aligned, 1, mode);
}

void KJQOnedDecoderBase::ChangeAlignedRowsInfo(int refUnitIdx, const OnedAlignedPtInfo* points, std::size_t count,
                                               int mode)
{
    const int poolSize = static_cast<int>(mUnitPool.size());
    if (refUnitIdx < 0 || refUnitIdx >= poolSize)
        return;
    const int rowCount = static_cast<int>(mDecodeRows.size());
    // Only the rows' flags and normalised runs are written: the reference
    // is read once for all the points.
    const OnedUnit& ref = mUnitPool[static_cast<size_t>(refUnitIdx)];
    const bool isStart = ref.status == OUS_START;
    const bool isStop = ref.status == OUS_STOP;
    const float target = static_cast<float>(ref.endIdx - ref.startIdx);
    for (std::size_t k = 0; k < count; ++k) {
        const OnedAlignedPtInfo& aligned = points[k];
        if (aligned.rowIndex < 0 || aligned.rowIndex >= rowCount || aligned.value < 0 || aligned.value >= poolSize)
            continue;
        KJQOnedRowDecoder& row = *mDecodeRows[static_cast<size_t>(aligned.rowIndex)];
        const OnedUnit& unit = mUnitPool[static_cast<size_t>(aligned.value)];
        if (isStart)
            row.hasStart = true;
        if (isStop)
            row.hasStop = true;
        row.aligned = true;
        if (unit.startIdx < 0 || unit.endIdx >= static_cast<int>(row.segments.size()) || unit.startIdx > unit.endIdx)
            continue;
        auto& first = row.segments[static_cast<size_t>(unit.startIdx)];
        auto& last = row.segments[static_cast<size_t>(unit.endIdx)];
        const int firstStart = first.startPosition;
        if (mode == -1) {
            const int span = last.startPosition + last.length - 1 - firstStart;
            if (span <= 0)
                continue;
            const float scale = target / static_cast<float>(span);
            for (int i = unit.startIdx; i <= unit.endIdx; ++i) {
                auto& s = row.segments[static_cast<size_t>(i)];
                s.normalizedStart =
                    ref.startIdx + MathUtils::round(static_cast<float>(s.startPosition - firstStart) * scale);
                s.normalizedLength = MathUtils::round(static_cast<float>(s.length) * scale);
            }
            continue;
        }
        const int span = last.startPosition + last.length - firstStart;
        if ((mode != 0 && mode != 1) || span <= 0)
            continue;
        const float scale = target / static_cast<float>(span);
        if (mode == 0) {
            first.normalizedStart = ref.endIdx - MathUtils::round(static_cast<float>(span) * scale);
            first.normalizedLength = MathUtils::round(static_cast<float>(last.length) * scale);
        } else {
            last.normalizedStart =
                ref.startIdx + MathUtils::round(static_cast<float>(last.startPosition - firstStart) * scale);
            last.normalizedLength = MathUtils::round(static_cast<float>(last.length) * scale);
        }
    }
}

void KJQOnedDecoderBase::AdjustAllDecodeRowsOrder()
{
    std::stable_partition(mProbeRows.begin(), mProbeRows.end(),
                          [](const VTRef<KJQOnedRowDecoder>& row) { return row->startKnown && row->endKnown; });
}

}  // namespace kjq
}  // namespace veltrosan
