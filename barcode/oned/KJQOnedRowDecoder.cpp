#include "oned/KJQOnedRowDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptRowRuns.h"
#include "oned/ScaledLengths.h"
#include "ostrune/KeptLists.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

// The run and unit-set lists of a thread's rows gone, storage for the rows
// made after them: a decode probes a score of rows, and each would allocate
// both lists otherwise. Bounded, so that a burst of rows keeps no more than
// a decode's worth.
struct KeptRowLists {
    static constexpr size_t kMaxKept = 64;
    // Lists looked through for one long enough, from the last given back.
    static constexpr size_t kLooked = 8;
    KeptListSlots<SegmentInfo, kMaxKept> runs;
    KeptListSlots<int, kMaxKept> unitSets;
};

// Both lists of a row about to probe its runs, from one look for the
// thread's kept lists.
void TakeKeptRowLists(std::vector<SegmentInfo>& runs, std::vector<int>& unitSet)
{
    KeptRowLists& kept = PerThread<KeptRowLists>();
    kept.runs.TakeInto(runs);
    kept.unitSets.TakeInto(unitSet);
}

}  // namespace

std::vector<SegmentInfo> TakeKeptRowRuns()
{
    std::vector<SegmentInfo> runs;
    PerThread<KeptRowLists>().runs.TakeInto(runs);
    return runs;
}

void SizeRowRunsToWrite(std::vector<SegmentInfo>& runs, size_t n)
{
    if (runs.size() < n) {
        KeptListSlots<SegmentInfo, KeptRowLists::kMaxKept>& kept = PerThread<KeptRowLists>().runs;
        const size_t looked = std::min(kept.size(), KeptRowLists::kLooked);
        for (size_t i = 1; i <= looked; ++i) {
            std::vector<SegmentInfo>& other = kept.FromLast(i);
            if (other.size() >= n) {
                runs.swap(other);
                break;
            }
        }
    }
    runs.resize(n);
}

KJQOnedRowDecoder::~KJQOnedRowDecoder()
{
    KeptRowLists* kept = PerThreadIfLive<KeptRowLists>();
    if (kept == nullptr)
        return;
    kept->runs.Keep(segments);
    kept->unitSets.Keep(unitSet);
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTPoint_<int>* pts,
                                     std::vector<SegmentInfo> segs)
    : decoder(owner), segments(std::move(segs))
{
    InitCommon();
    rowNo = 0;
    startPt = pts[0];
    endPt = pts[1];
    InitUnits();
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTPoint_<int>* pts, bool reversed)
    : decoder(owner)
{
    InitCommon();
    const VTPoint_<int> from = reversed ? pts[1] : pts[0];
    const VTPoint_<int> to = reversed ? pts[0] : pts[1];
    const VTMatrix* image = decoder->GetCodeAreaBinImage();
    TakeKeptRowLists(segments, unitSet);
    const int lineSpan = std::abs(pts[0].x - pts[1].x) + 1;
    startPt = from;
    endPt = to;
    if (image == nullptr || image->empty()) {
        segments.clear();
        InitUnits();
        return;
    }
    VT_BinaryImageProbeLine::ParameterObject params(image, from, to);
    params.expectedRuns = ExpectedRuns();
    // A row crossing the same pixels as the last one gets the same runs,
    // normalised the same way: only its own row is written into them. Rows
    // measured on the grey image differ where the binary ones do not.
    const bool onGrey = decoder->MeasuresRowsOnGrey();
    // Looked at once, for the repeat and the cut.
    const KJQOnedDecoderBase::PlainRow plain = KJQOnedDecoderBase::PlainRowOf(params);
    if (const RowRunBoundsMemo::NormalisedRuns* repeated =
            onGrey ? nullptr : decoder->RepeatedImageRow(params, plain)) {
        if (repeated->HasRuns()) {
            if (NormalisingSpan(lineSpan, repeated->Held()) == repeated->span) {
                decoder->mGuardMatches.rowsRepeat = true;
                keptRunsSerial = repeated->serial;
                KJQOnedDecoderBase::CopyHeldRuns(*repeated, params.start.y, segments);
                if (!repeated->held)
                    decoder->HoldRepeatedRuns(*repeated);
                InitUnits();
                return;
            }
        } else {
            // Cut again from the same pixels, they are the kept row's runs
            // but for the row they lie on.
            decoder->CutRepeatedImageRow(params, plain, *repeated, segments);
            const int span = NormalisingSpan(lineSpan, segments);
            if (span == repeated->span) {
                decoder->mGuardMatches.rowsRepeat = true;
                keptRunsSerial = repeated->serial;
                Normalise(span);
                // A keeping that repeats once tends to repeat again: later
                // rows copy its runs.
                decoder->HoldRepeatedRuns(*repeated, segments);
                InitUnits();
                return;
            }
        }
    }
    // Runs cut straight from an image row cover the line and come
    // normalised over it; those measured on grey move first.
    const bool normalised = decoder->ProbeRowRuns(params, plain, segments, onGrey ? 0 : lineSpan);
    if (onGrey)
        decoder->MeasureRowRunsOnGrey(segments);
    const int span = NormalisingSpan(lineSpan, segments);
    if (!normalised || span != lineSpan)
        Normalise(span);
    InitUnits();
    // Kept once the row is made: grey runs may be left with it.
    keptRunsSerial = decoder->KeepNormalisedRowRuns(params, span, segments, onGrey);
}

void KJQOnedRowDecoder::Normalise(int span)
{
    if (segments.empty())
        return;
    RunNormaliser normalise(span, segments.front().startPosition);
    for (SegmentInfo& run : segments)
        normalise(run);
}

int KJQOnedRowDecoder::NormalisingSpan(int lineSpan, const std::vector<SegmentInfo>& runs) const
{
    const KJQ_CodeArea* area = decoder->mCodeArea;
    if (area != nullptr && !runs.empty()) {
        const int covered = runs.back().startPosition + runs.back().length;
        if (std::fabs(static_cast<float>(lineSpan - covered)) < 2.0f * area->moduleSize || lineSpan < covered)
            return covered;
    }
    return lineSpan;
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTMatrix* image, const KJQ_CodeArea* area,
                                     bool reversed, float t)
    : decoder(owner)
{
    InitCommon();
    TakeKeptRowLists(segments, unitSet);
    if (area != nullptr && image != nullptr && !image->empty()) {
        const VTPoint_<int>* v = area->GetVertices();
        const VTPoint_<int> a = v[0], b = v[1], c = v[2], d = v[3];
        const VTPoint_<int> start(MathUtils::round(static_cast<float>(a.x + (d.x - a.x) * t)),
                                  MathUtils::round(static_cast<float>(a.y + (d.y - a.y) * t)));
        const VTPoint_<int> end(MathUtils::round(static_cast<float>(b.x + (c.x - b.x) * t)),
                                MathUtils::round(static_cast<float>(b.y + (c.y - b.y) * t)));
        VT_LineSegmentEnhanced line(start, end);
        if (area->angle != INT_MIN) {
            const int own = ((line.CalcAngle() % 360) + 360) % 360;
            const int zone = ((area->angle % 360) + 360) % 360;
            if (own != zone)
                line.Rotate(LSPA_START_POINT, zone - own);
        }
        line.StretchLength(LSPA_MIDDLE_POINT, 0.05f, LSLTM_RATIO);
        VTPoint_<int> ends[2];
        line.GetVertices(ends);
        VT_BinaryImageProbeLine::ParameterObject params(image, reversed ? ends[1] : ends[0],
                                                        reversed ? ends[0] : ends[1]);
        params.expectedRuns = ExpectedRuns();
        params.probeMode = area->useProbeMode1 ? 1 : 0;
        decoder->ProbeRowRuns(params, segments);
        startPt = params.start;
        endPt = params.end;
    } else {
        segments.clear();
    }
    // The code runs from its first bar to its last.
    if (segments.size() >= 2 && segments.front().color != 255)
        segments.erase(segments.begin());
    if (segments.size() >= 2 && segments.back().color != 255)
        segments.pop_back();
    if (!segments.empty()) {
        startPt = segments.front().startPixel;
        endPt = segments.back().endPixel;
        long long sum = 0;
        for (const auto& s : segments)
            sum += s.length;
        const int base = segments.front().startPosition;
        for (size_t i = 0; i < segments.size(); ++i) {
            SegmentInfo& s = segments[i];
            s.index = static_cast<int>(i);
            s.startPosition -= base;
            s.normalizedLength = RoundDiv(static_cast<long long>(s.length) * 10000, static_cast<double>(sum));
            s.normalizedStart = RoundDiv(static_cast<long long>(s.startPosition) * 10000, static_cast<double>(sum));
        }
    }
    InitUnits();
}

void KJQOnedRowDecoder::InitCommon()
{
    format = decoder->mBarcodeFormat;
}

void KJQOnedRowDecoder::InitUnits()
{
    firstSeg = 0;
    lastSeg = static_cast<int>(segments.size()) - 1;
    int index = -1;
    OnedUnit* unit = decoder->GetFirstFreeOnedUnit(index);
    unit->status = OUS_UNDECODED;
    unit->startIdx = 0;
    unit->endIdx = lastSeg;
    // Room for a unit every two segments: placements insert without growing.
    if (unitSet.capacity() == 0)
        PerThread<KeptRowLists>().unitSets.TakeInto(unitSet);
    unitSet.reserve(segments.size() / 2 + 3);
    unitSet.assign(1, index);
}

int KJQOnedRowDecoder::BarLengthSum() const
{
    // Added as a select, not a branch: a branch on the colour of every run
    // was mispredicted on rows whose noise breaks the alternation.
    int bars = 0;
    for (const auto& s : segments)
        bars += s.color == 255 ? s.length : 0;
    return bars;
}

int KJQOnedRowDecoder::ExpectedRuns() const
{
    const KJQ_CodeArea* area = decoder->mCodeArea;
    const VTMatrix* image = decoder->GetCodeAreaBinImage();
    if (area != nullptr && area->moduleSize > 0.1f && image != nullptr)
        return std::min(512, static_cast<int>(static_cast<float>(image->cols()) / area->moduleSize * 0.5f));
    return 20;
}

float KJQOnedRowDecoder::QuarterWidth(int kind, int slot, int spaceField, int barField, bool normalise,
                                      bool rawBarSlot) const
{
    if (kind < 0 || kind > 2 || slot < -1 || slot > 3)
        return -1.0f;
    if (rawBarSlot && kind == 1 && slot >= 0)
        return decoder->mQuarterModuleSizes[slot][barField];
    float sum = 0.0f;
    int count = 0;
    for (int q = slot < 0 ? 0 : slot; q <= (slot < 0 ? 3 : slot); ++q) {
        const float* values = decoder->mQuarterModuleSizes[q];
        if (kind != 1 && values[spaceField] > 0.0f) {
            sum += values[spaceField];
            ++count;
        }
        if (kind != 0 && values[barField] > 0.0f) {
            sum += values[barField];
            ++count;
        }
    }
    if (count == 0)
        return -1.0f;
    float result = sum / static_cast<float>(count);
    if (normalise)
        result = result / static_cast<float>(std::abs(startPt.x - endPt.x) + 1) * 10000.0f;
    return result;
}

float KJQOnedRowDecoder::GetWideBarLength(int kind, int slot, bool normalise) const
{
    return QuarterWidth(kind, slot, 2, 3, normalise, true);
}

float KJQOnedRowDecoder::GetNarrowBarLength(int kind, int slot, bool normalise) const
{
    return QuarterWidth(kind, slot, 4, 5, normalise, false);
}

}  // namespace kjq
}  // namespace veltrosan
