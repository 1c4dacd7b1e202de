#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/DecodeUnitSettings.h"
#include "falvex/Avx2Usable.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowRunBounds.h"
#include "oned/KeptRowRuns.h"
#include "oned/OnedGreyRowRuns.h"
#include "oned/ScaledLengths.h"
#include "oned/WideRunsCut.h"

namespace veltrosan {
namespace kjq {

namespace {

// The pixels of a plain probe line (no neighbours looked at, every run
// kept) along one image row that lies inside the image: its leftmost pixel
// and its length; null for any other line.
const unsigned char* PlainImageRow(const VT_BinaryImageProbeLine::ParameterObject& params, int& n)
{
    if (params.image == nullptr || params.image->empty() || params.probeMode != 0 || !params.probeNow ||
        params.maxRuns != INT_MAX || params.firstSegmentColor != VBC_ANY || params.skipLastRun ||
        params.relativeStart != 0 || params.relativeEnd != 10000 || params.completeFirstSegment)
        return nullptr;
    const cv::Mat& mat = params.image->GetMat();
    const int y = params.start.y, x0 = params.start.x, x1 = params.end.x;
    if (params.end.y != y || x0 == x1 || y < 0 || y >= mat.rows || std::min(x0, x1) < 0 ||
        std::max(x0, x1) >= mat.cols || mat.elemSize() != 1)
        return nullptr;
    n = std::abs(x1 - x0) + 1;
    return mat.ptr<unsigned char>(y) + std::min(x0, x1);
}

// Leaves the normalised fields of cut runs unset, as the probe line does.
struct Unnormalised {
    void operator()(VT_BinaryImageProbeLine::SegmentInfo& run) const
    {
        run.normalizedLength = -1;
        run.normalizedStart = -1;
    }
#if defined(__SSE2__)
    void Four(__m128i, __m128i& normalisedLengths, __m128i& starts) const
    {
        normalisedLengths = starts = _mm_set1_epi32(-1);
    }
#endif
#if KIT_AVX2_TARGET
    __attribute__((target("avx2"))) void Eight(const __m256i&, __m256i& normalisedLengths, __m256i& starts) const
    {
        normalisedLengths = starts = _mm256_set1_epi32(-1);
    }
#endif
};

// The runs of the plain image row of params, its n pixels from left on
// bounded by the count bounds at, cut as the probe line cuts them
// (positions from the line's start, pixels walked from start to end),
// written straight into runs; normalise writes the normalised fields of
// each run in turn. twoValued: every pixel is 0 or 255.
template <typename Normalise>
void CutRowRunsAt(const VT_BinaryImageProbeLine::ParameterObject& params, const unsigned char* left, int n,
                  const int* at, int count, bool twoValued, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                  Normalise&& normalise)
{
    const int y = params.start.y, x0 = params.start.x, x1 = params.end.x;
    const int leftX = std::min(x0, x1);
    const int m = count - 2;
    // Runs of a row of two values alternate from the line's first, so that
    // the wide steps need not read a pixel of each.
    const int firstColour = !twoValued ? -1 : left[x1 > x0 ? at[0] : at[m]];
    // Sized at once and filled in place: a record built apart, or each one
    // appended blank, goes through a slow block move or fill. Every field is
    // written below, so records runs held before are overwritten rather than
    // cleared and filled with defaults first.
    SizeRowRunsToWrite(runs, static_cast<size_t>(m) + 1);
    VT_BinaryImageProbeLine::SegmentInfo* out = runs.data();
    // The direction a type, so that each has a loop of its own.
    const auto cut = [&](auto rightwards) {
        int k = 0;
#if KIT_AVX2_TARGET
        if (Avx2Usable())
            k = CutEightRunsAt<decltype(rightwards)::value>(at, m, n, leftX, y, left, firstColour, out,
                                                            normalise);
#endif
#if defined(__SSE2__)
        k = CutFourRunsAt<decltype(rightwards)::value>(k, at, m, n, leftX, y, left, firstColour, out, normalise);
#endif
        for (; k <= m; ++k) {
            // The line's k-th run is the image's k-th from the left, or from the right when it runs leftwards.
            const int i = rightwards ? k : m - k;
            const int from = at[i], to = at[i + 1] - 1;
            VT_BinaryImageProbeLine::SegmentInfo& run = out[k];
            run.index = k;
            run.length = to - from + 1;
            run.startPosition = rightwards ? from : n - 1 - to;
            run.endPosition = run.startPosition + run.length - 1;
            run.startPixel = VTPoint_<int>(leftX + (rightwards ? from : to), y);
            run.endPixel = VTPoint_<int>(leftX + (rightwards ? to : from), y);
            run.color = left[from];
            normalise(run);
        }
    };
    if (x1 > x0)
        cut(std::true_type());
    else
        cut(std::false_type());
}

// The runs of a plain image row of n pixels from left on (CutRowRunsAt),
// memo holding the bounds, normalised over span unless it is 0. False for
// any other line (left null), which the probe line cuts.
bool CutImageRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, const unsigned char* left, int n,
                     std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, RowRunBoundsMemo& memo, int span)
{
    if (left == nullptr)
        return false;
    const int count = MemoRowRunBounds(left, n, memo);
    // The row's first run starts the line.
    if (span != 0)
        CutRowRunsAt(params, left, n, memo.bounds.data(), count, memo.twoValued, runs, RunNormaliser(span, 0));
    else
        CutRowRunsAt(params, left, n, memo.bounds.data(), count, memo.twoValued, runs, Unnormalised());
    return true;
}

}  // namespace

KJQOnedDecoderBase::PlainRow KJQOnedDecoderBase::PlainRowOf(const VT_BinaryImageProbeLine::ParameterObject& params)
{
    PlainRow plain;
    plain.left = PlainImageRow(params, plain.n);
    return plain;
}

bool KJQOnedDecoderBase::ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params,
                                      std::vector<SegmentInfo>& runs, int span)
{
    return ProbeRowRuns(params, PlainRowOf(params), runs, span);
}

bool KJQOnedDecoderBase::ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain,
                                      std::vector<SegmentInfo>& runs, int span)
{
    mRowRunBounds.cut = CutImageRowRuns(params, plain.left, plain.n, runs, mRowRunBounds, span);
    if (mRowRunBounds.cut)
        return span != 0;
    if (mRowProbeLine)
        mRowProbeLine->Relay(params);
    else
        mRowProbeLine.emplace(params, 0);
    runs = mRowProbeLine->GetSegmentInfoVector();
    return false;
}

const RowRunBoundsMemo::NormalisedRuns* KJQOnedDecoderBase::RepeatedImageRow(
    const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain) const
{
    const RowRunBoundsMemo& memo = mRowRunBounds;
    const auto cutAlike = [&params](const RowRunBoundsMemo::NormalisedRuns& runs) {
        return runs.valid && runs.fromX == params.start.x && runs.toX == params.end.x;
    };
    const bool last = cutAlike(memo.normalised);
    const bool older = cutAlike(memo.older);
    if (!last && !older)
        return nullptr;
    const unsigned char* left = plain.left;
    const int n = plain.n;
    if (left == nullptr)
        return nullptr;
    if (last && memo.Holds(left, n))
        return &memo.normalised;
    return older && memo.OlderHolds(left, n) ? &memo.older : nullptr;
}

void KJQOnedDecoderBase::CutRepeatedImageRow(const VT_BinaryImageProbeLine::ParameterObject& params,
                                             const PlainRow& plain, const RowRunBoundsMemo::NormalisedRuns& repeated,
                                             std::vector<SegmentInfo>& runs) const
{
    const RowRunBoundsMemo& memo = mRowRunBounds;
    CutRowRunsAt(params, plain.left, plain.n, memo.BoundsOf(repeated), memo.CountOf(repeated),
                 memo.TwoValuedOf(repeated), runs, Unnormalised());
}

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

static_assert(sizeof(SegmentInfo) == 11 * sizeof(int) && offsetof(SegmentInfo, startPixel) == 5 * sizeof(int) &&
                  offsetof(SegmentInfo, endPixel) == 9 * sizeof(int) && sizeof(VTPoint_<int>) == 2 * sizeof(int),
              "run records of eleven ints, the rows of their pixels at the seventh and the eleventh");

#if KIT_AVX2_TARGET
// One block of eight ints copied, y written into the lanes of Lanes.
template <int Lanes>
__attribute__((target("avx2"))) inline void CopyBlockOnto(const int* from, int* to, __m256i ys)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blend_epi32(block, ys, Lanes));
}

// CopyHeldRuns four records at a time from the first with AVX2, while four
// are left: their 44 ints are five blocks of eight and one of four, each
// with the row written over the ints of its lanes that hold one. Returns
// the first record not copied.
__attribute__((target("avx2"))) size_t CopyFourRunsOnto(const SegmentInfo* from, size_t count, int y,
                                                        SegmentInfo* out)
{
    const __m256i ys = _mm256_set1_epi32(y);
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const int* f = reinterpret_cast<const int*>(from + k);
        int* o = reinterpret_cast<int*>(out + k);
        // The rows lie at ints 6, 10, 17, 21, 28, 32, 39 and 43.
        CopyBlockOnto<0x40>(f, o, ys);
        CopyBlockOnto<0x04>(f + 8, o + 8, ys);
        CopyBlockOnto<0x22>(f + 16, o + 16, ys);
        CopyBlockOnto<0x10>(f + 24, o + 24, ys);
        CopyBlockOnto<0x81>(f + 32, o + 32, ys);
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 40));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 40), _mm_blend_epi32(last, _mm256_castsi256_si128(ys), 0x08));
    }
    return k;
}
#endif

}  // namespace

void KJQOnedDecoderBase::CopyHeldRuns(const RowRunBoundsMemo::NormalisedRuns& repeated, int y,
                                      std::vector<SegmentInfo>& runs)
{
    const std::vector<SegmentInfo>& held = repeated.Held();
    SizeRowRunsToWrite(runs, held.size());
    size_t k = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        k = CopyFourRunsOnto(held.data(), held.size(), y, runs.data());
#endif
    for (; k < held.size(); ++k) {
        SegmentInfo& s = runs[k];
        s = held[k];
        s.startPixel.y = s.endPixel.y = y;
    }
}

void KJQOnedDecoderBase::HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated,
                                          const std::vector<SegmentInfo>& runs)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    RowRunBoundsMemo::NormalisedRuns& kept = &repeated == &memo.older ? memo.older : memo.normalised;
    kept.runs = runs;
    kept.made = nullptr;
    kept.held = true;
}

void KJQOnedDecoderBase::HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    (&repeated == &memo.older ? memo.older : memo.normalised).held = true;
}

unsigned KJQOnedDecoderBase::KeepNormalisedRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, int span,
                                                   const std::vector<SegmentInfo>& runs, bool measured)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    // The probe line cut the runs of any row but a plain one.
    if (!memo.cut) {
        memo.normalised.valid = false;
        return 0;
    }
    RowRunBoundsMemo::NormalisedRuns& kept = memo.normalised;
    kept.held = measured;
    // Plain runs stay with their row too: a row that repeats them while the
    // rows are made copies them from there rather than cutting them again.
    kept.made = memo.makingRows ? &runs : nullptr;
    if (kept.held && kept.made == nullptr)
        kept.runs = runs;
    kept.fromX = params.start.x;
    kept.toX = params.end.x;
    kept.span = span;
    kept.valid = true;
    // Never 0, which no keeping has.
    if (++memo.serial == 0)
        ++memo.serial;
    kept.serial = memo.serial;
    return kept.serial;
}

bool KJQOnedDecoderBase::MeasuresRowsOnGrey() const
{
    // The add-on is read from the same rows' image as its EAN/UPC symbol.
    constexpr std::uint64_t kGreyMeasured =
        BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E | BF_ITF | BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
    if (mFromVectorData || mDecodeUnitSettings == nullptr || !mDecodeUnitSettings->rowsOnGray ||
        mDecodeUnitSettings->grayImage == nullptr || (mBarcodeFormat & ~kGreyMeasured) != 0 || mBarcodeFormat == 0)
        return false;
    const VTMatrix* binary = GetCodeAreaBinImage();
    const VTMatrix* gray = mDecodeUnitSettings->grayImage;
    return binary != nullptr && binary != gray &&
           (mDecodeUnitSettings->grayTransform != nullptr ||
            (gray->cols() == binary->cols() && gray->rows() == binary->rows()));
}

void KJQOnedDecoderBase::MeasureRowRunsOnGrey(std::vector<SegmentInfo>& runs)
{
    if (MeasuresRowsOnGrey())
        kjq::MeasureRowRunsOnGrey(*mDecodeUnitSettings->grayImage, mDecodeUnitSettings->grayTransform,
                                  GetCodeAreaBinImage()->cols(), runs, &mGreyRows);
}

int KJQOnedDecoderBase::CountRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params)
{
    int n = 0;
    if (const unsigned char* left = PlainImageRow(params, n)) {
        return MemoRowRunBounds(left, n, mRowRunBounds) - 1;
    }
    return static_cast<int>(VT_BinaryImageProbeLine(params, 0).GetSegmentInfoVector().size());
}

}  // namespace kjq
}  // namespace veltrosan
