// Width-variance scores of the fragment decoders. Widths come in whatever
// unit the row carries; every score divides deviations by an expected width
// or module of the same unit, so only ratios matter.
#include <algorithm>
#include <cstdlib>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/EdgeScoreTerms.h"
#include "oned/GuardDistanceScore.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/OwnModuleScore.h"
#include "oned/PatternFormatInfo.h"
#include "oned/SharedGuardRows.h"
#include "oned/TwoWidthLimits.h"

namespace veltrosan {
namespace kjq {

namespace {

struct ElementTally {
    int sum = 0;
    int minimum = 100;
    int deviationSum = 0;

    void Add(int score)
    {
        if (score > 0) {
            sum += score;
            minimum = std::min(minimum, score);
        }
    }
};

// What element i of a reference in tenths of a module adds to a tally, and
// the coefficient the next element starts from.
struct TenthsElement {
    int deviation;
    int score;
    int coefficient;
};

// Scores element i of a reference in tenths of a module (deviation d from
// expected e); it may be paired with a neighbour. Handed back, not added to
// the caller's tally: a tally whose address left its scoring would stay in
// memory for every element scored there.
TenthsElement ScoreTenthsElement(int module, const int* widths, int n, const int* reference, int i, int e, int d,
                                 int coefficient)
{
    if (i > 1 && reference[i - 1] == 10 && widths[i - 1] < 10 * module && reference[i] == 10)
        d = static_cast<int>(d / 1.5);
    if (reference[i] == 10 && widths[i] < 10 * module)
        return {d + 1, 100, coefficient};
    int score = KJQCalculatorCommon::CalcuOneSegmentScore(e, std::min(d, e), coefficient);
    if (n > 1 && static_cast<float>(widths[i]) / static_cast<float>(module) > 22.0f) {
        const bool last = i + 1 >= n;
        const int j = last ? i - 1 : i + 1;
        coefficient += last ? 6 : 1;
        const int pairExpected = (reference[i] + reference[j]) * module;
        const int pairDeviation = std::abs(widths[i] + widths[j] - pairExpected);
        const int pair = KJQCalculatorCommon::CalcuOneSegmentScore(pairExpected, std::min(pairDeviation, pairExpected),
                                                                   coefficient);
        score = std::min(score, pair);
    }
    return {d + 1, score, coefficient};
}

// Scores element i (deviation d from expected e) into tally; references of
// 10 and more are tenths of a module. The module-wide case stays inline: it
// is nearly every element scored.
inline void ScoreElement(int module, const int* widths, int n, const int* reference, int i, int e, int d,
                         int& coefficient, ElementTally& tally)
{
    if (reference[i] < 10) {
        tally.deviationSum += d + 1;
        tally.Add(KJQCalculatorCommon::CalcuOneSegmentScore(e, d, coefficient));
        return;
    }
    const TenthsElement tenths = ScoreTenthsElement(module, widths, n, reference, i, e, d, coefficient);
    tally.deviationSum += tenths.deviation;
    tally.Add(tenths.score);
    coefficient = tenths.coefficient;
}

int DeviationScale(const int* reference, int n)
{
    if (reference[0] < 10)
        return 10;
    return n < 6 ? 50 : 80;
}

// Weight of the minimum against the mean for small modules of the code area.
float AreaWeight(const DecodeFragmentInfo& info)
{
    if (info.decoder == nullptr || info.decoder->mCodeArea == nullptr)
        return -1.0f;
    const float ms = info.decoder->mCodeArea->moduleSize;
    if (ms > 0.0f && ms < 4.0f)
        return 0.5f - (4.0f - ms) / 10.0f;
    return -1.0f;
}

int SumOf(const int* values, int n)
{
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += values[i];
    return s;
}

// The sums of a reference row and of the widths matched to it, in one pass.
void SumsOf(const int* reference, const int* widths, int n, int& referenceSum, int& widthSum)
{
    int r = 0;
    int w = 0;
    for (int i = 0; i < n; ++i) {
        r += reference[i];
        w += widths[i];
    }
    referenceSum = r;
    widthSum = w;
}

// The module an edge score measures against: the deblurred bars', the
// widths' own (0 when far from the format's) or the format's.
float EdgeModule(const PatternFormatInfo& f, const int* widths, int count, const int* reference)
{
    if (f.deblurred || !f.estimateModule)
        return EdgeModuleOfSums(f, 0, 0);
    int refSum = 0;
    int widthSum = 0;
    SumsOf(reference, widths, count, refSum, widthSum);
    return EdgeModuleOfSums(f, widthSum, refSum);
}

constexpr int kMaxPairs = 2 * OnedPattern::kMaxElements;  // no pattern comes near

constexpr int kMaxScoredElements = 2 * OnedPattern::kMaxElements;

// The scoring of ScoreAtModule, its elements judged: each deviation is
// measured again, as keeping them costs more than the few operations. A
// Count known when compiled (the three elements of the EAN/UPC guards, the
// four of their digits) unrolls the elements; runtimeCount serves otherwise.
template <int Count = 0>
int ScoreDeviations(const DecodeFragmentInfo& info, const int* widths, int runtimeCount, const int* reference, int m)
{
    const int count = Count > 0 ? Count : runtimeCount;
    const PatternFormatInfo* f = info.formatInfo;
    ElementTally tally;
    int coefficient = 8;
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i) {
        if (f->estimateModule) {
            int unused = 0;
            KJQCalculatorCommon::CalcOneSegmentVarCoefficient(reference[i], m, unused, coefficient);
        } else {
            coefficient = 8;
        }
        const int e = reference[i] * m;
        ScoreElement(m, widths, count, reference, i, e, std::abs(widths[i] - e), coefficient, tally);
    }
    const int result =
        CacUnitMatchScore(tally.sum / count, tally.minimum, AreaWeight(info),
                          static_cast<float>(tally.deviationSum) / static_cast<float>(m * DeviationScale(reference, count)));
    return result > 0 ? result : 0;
}

// patternMatchVariance at a known module m in the common case: format info
// given, no exact pass, the widths left as they are. checkSum: a reference
// summing to 0 or less scores 0 (summed after the judging most calls end in).
// Inline in its callers: a call costs more than the judging most calls end in.
// A Count known when compiled (the four elements of a digit) unrolls the
// judging as well as the scoring.
template <int Count = 0>
[[gnu::always_inline]] inline int ScoreAtModule(const DecodeFragmentInfo& info, const int* widths, int runtimeCount,
                                                const int* reference, int m, bool checkSum)
{
    const int count = Count > 0 ? Count : runtimeCount;
    const PatternFormatInfo* f = info.formatInfo;
    // Every element is judged before any is scored: most calls reject.
    if (!WithinTolerancesAtModule(widths, count, reference, m, f->allowOneOutlier ? OnePixel(f) : -1))
        return 0;
    if (checkSum && SumOf(reference, count) <= 0)
        return 0;
    return count == 4 ? ScoreDeviations<4>(info, widths, count, reference, m)
                      : ScoreDeviations(info, widths, count, reference, m);
}

// ScoreFittingTwoWidths, inline where patternMatchVariance scores a digit or
// a guard of a two-width format: the call cost a tenth of the scoring.
[[gnu::always_inline]] inline int TwoWidthScore(const DecodeFragmentInfo& info, const TwoWidthLimits& limits,
                                                const int* widths, int count, const int* reference)
{
    const int coefficient = info.formatInfo->estimateModule ? 6 : 8;
    ElementTally tally;
    for (int i = 0; i < count; ++i) {
        int target = 0, d = 0;
        const bool perfect = limits.Judge(widths[i], reference[i], target, d);
        tally.deviationSum += d + 1;
        tally.Add(perfect ? 100 : KJQCalculatorCommon::CalcuOneSegmentScore(target, d, coefficient));
    }
    return CacUnitMatchScore(tally.sum / count, tally.minimum, AreaWeight(info),
                             static_cast<float>(tally.deviationSum) / static_cast<float>(limits.gap * 10));
}

}  // namespace

int KJQIFragmentDecoder::ScoreFittingWidths(const DecodeFragmentInfo& info, const int* widths, int count,
                                            const int* reference, int m)
{
    if (info.formatInfo == nullptr || count <= 0 || count > kMaxScoredElements || m <= 0)
        return 0;
    return count == 3 ? ScoreDeviations<3>(info, widths, count, reference, m)
                      : ScoreDeviations(info, widths, count, reference, m);
}

int CalcPatternVarScore(unsigned v)
{
    return 100 - static_cast<int>(v);
}

int CacUnitMatchScore(int average, int minimum, float weight, float deviation)
{
    const float f = weight <= 0.0f ? static_cast<float>((average >> 1) + (minimum >> 1))
                                   : static_cast<float>(static_cast<int>(minimum * (1.0f - weight) + average * weight));
    return static_cast<int>(f - std::min(f * deviation * 0.5f, 0.5f * f));
}

GuardDistanceScore::GuardDistanceScore(DecodeFragmentInfo& info, int range) : range_(range)
{
    const bool sharp = (info.formatInfo != nullptr && info.formatInfo->deblurred) ||
                       (info.decoder != nullptr && info.decoder->mFromVectorData);
    nearWeight_ = sharp ? 0.9f : 0.6f;
    scoreWeight_ = 1.0f - nearWeight_;
    if (info.decoder != nullptr && info.decoder->mBarcodeFormat == BF_UPC_E)
        upcEScoreFactor_ = &info.decoder->mScoreFactor;
}

int CalcStartEndPatternMatchScore(DecodeFragmentInfo& info, int score, int distance, int range)
{
    return GuardDistanceScore(info, range)(score, distance);
}

int KJQIFragmentDecoder::CalculateMatchScore(int module, int* widths, int count, const int* reference,
                                             int maxOutliers)
{
    if (module <= 0 || count <= 0 || widths == nullptr || reference == nullptr)
        return 0;
    ElementTally tally;
    int coefficient = 8;
    int outliers = 0;
    for (int i = 0; i < count; ++i) {
        const int e = module * reference[i];
        const int d = std::abs(widths[i] - e);
        int tolerance = 0;
        KJQCalculatorCommon::CalcOneSegmentVarCoefficient(reference[i], module, tolerance, coefficient);
        if (d > tolerance && ++outliers > maxOutliers)
            return 0;
        ScoreElement(module, widths, count, reference, i, e, d, coefficient, tally);
    }
    const float deviation =
        static_cast<float>(tally.deviationSum) / static_cast<float>(module * DeviationScale(reference, count));
    return CacUnitMatchScore(tally.sum / count, tally.minimum, -1.0f, deviation);
}

int KJQIFragmentDecoder::patternMatchVariance(DecodeFragmentInfo& info, int* widths, int count, const int* reference)
{
    if (count <= 0 || widths == nullptr || reference == nullptr)
        return 0;
    PatternFormatInfo* f = info.formatInfo;

    if (f != nullptr && f->fixedWidthMode == 1) {
        const TwoWidthLimits limits(*f);
        if (!limits.Valid())
            return 0;
        // Most slid positions fail on some element: find out before scoring any.
        for (int i = 0; i < count; ++i)
            if (!limits.Fits(widths[i], reference[i]))
                return 0;
        return TwoWidthScore(info, limits, widths, count, reference);
    }

    // A given module needs no width sum: the reference sum alone decides,
    // checked where the scoring needs it (most calls reject before).
    const bool given = f != nullptr && !f->estimateModule && !f->deblurred;
    int refSum = 0;
    int widthSum = 0;
    if (!given) {
        SumsOf(reference, widths, count, refSum, widthSum);
        if (refSum <= 0)
            return 0;
    }
    int m = 0;
    if (f == nullptr || f->estimateModule) {
        m = widthSum / refSum;
        if (f != nullptr && f->moduleSize > 0 && (m > 2.5f * f->moduleSize || m < 0.3f * f->moduleSize))
            return 0;
    } else {
        m = f->moduleSize;
    }
    if (f != nullptr && f->deblurred)
        m = f->exactOnce ? widthSum / refSum : kDeblurredModule;
    if (m <= 0)
        return 0;

    const bool exact = f != nullptr && f->exactOnce;
    const bool clamped = f != nullptr && f->deblurred && f->format == BF_MSI_CODE;
    // The common case judges every element before scoring any; the others
    // (the deblurred MSI widths clamped as they are scored) score as they go.
    if (f != nullptr && !exact && !clamped && count <= kMaxScoredElements)
        return count == 4 ? ScoreAtModule<4>(info, widths, count, reference, m, given)
                          : ScoreAtModule(info, widths, count, reference, m, given);
    if (given && SumOf(reference, count) <= 0)
        return 0;
    // Only the cases scored as they go tally here: the common one returned above.
    ElementTally tally;
    int coefficient = 8;
    bool outlierUsed = false;
    for (int i = 0; i < count; ++i) {
        if (f != nullptr && f->deblurred && f->format == BF_MSI_CODE && widths[i] > 2 * m)
            widths[i] = 2 * m;
        const int e = reference[i] * m;
        int d = std::abs(widths[i] - e);
        int tolerance = e;
        if (exact) {
            coefficient = 8;
        } else {
            KJQCalculatorCommon::CalcOneSegmentVarCoefficient(reference[i], m, tolerance, coefficient);
            if (f == nullptr || !f->estimateModule)
                coefficient = 8;
        }
        if (d > tolerance) {
            if (f == nullptr)
                return 0;
            if (exact) {
                d = e;
            } else if (f->allowOneOutlier && !outlierUsed && d <= OnePixel(f)) {
                outlierUsed = true;
            } else {
                return 0;
            }
        }
        ScoreElement(m, widths, count, reference, i, e, d, coefficient, tally);
    }
    const int result =
        CacUnitMatchScore(tally.sum / count, tally.minimum, AreaWeight(info),
                          static_cast<float>(tally.deviationSum) / static_cast<float>(m * DeviationScale(reference, count)));
    if (result <= 0)
        return 0;
    if (f != nullptr)
        f->exactOnce = false;
    return result;
}

int KJQIFragmentDecoder::SharedModule(const PatternFormatInfo* f, const int* widths, int count, int refSum)
{
    // The cases patternMatchVariance hands to ScoreAtModule.
    if (f == nullptr || f->fixedWidthMode == 1 || f->deblurred || f->exactOnce || count <= 0 ||
        count > kMaxScoredElements || widths == nullptr || refSum <= 0)
        return 0;
    const int m = f->estimateModule ? SumOf(widths, count) / refSum : f->moduleSize;
    return m > 0 ? m : 0;
}

int KJQIFragmentDecoder::ScoreFittingTwoWidths(const DecodeFragmentInfo& info, const TwoWidthLimits& limits,
                                               const int* widths, int count, const int* reference)
{
    return TwoWidthScore(info, limits, widths, count, reference);
}

int KJQIFragmentDecoder::ScoreAtOwnModule(const DecodeFragmentInfo& info, const int* widths, int count,
                                          const int* reference, int refSum)
{
    const bool measured = info.formatInfo->estimateModule;
    return ScoreAtOwnModuleOfSum(info, widths, count, reference, refSum, measured ? SumOf(widths, count) : 0);
}

int KJQIFragmentDecoder::ScoreAtOwnModuleOfSum(const DecodeFragmentInfo& info, const int* widths, int count,
                                               const int* reference, int refSum, int widthSum)
{
    return OwnModuleScore(info, reference, count, refSum).OfSum(widths, widthSum);
}

void KJQIFragmentDecoder::JudgeElements(const PatternFormatInfo& f, const int* widths, int count, int modules, int m,
                                        unsigned& rejects, unsigned& outliers)
{
    int tolerance = 0;
    int unused = 0;
    KJQCalculatorCommon::CalcOneSegmentVarCoefficient(modules, m, tolerance, unused);
    const int expected = modules * m;
    const int pixel = f.allowOneOutlier ? OnePixel(&f) : -1;
    rejects = outliers = 0;
    for (int i = 0; i < count && i < 32; ++i) {
        const int d = std::abs(widths[i] - expected);
        if (d <= tolerance)
            continue;
        (d <= pixel ? outliers : rejects) |= 1u << i;
    }
}

int KJQIFragmentDecoder::patternMatchVarianceByEdges(DecodeFragmentInfo& info, int* widths, int count,
                                                     const int* reference)
{
    const PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || count < 3 || widths == nullptr || reference == nullptr)
        return 0;
    const float a = EdgeModule(*f, widths, count, reference);
    if (a <= 0.0f)
        return 0;
    return EdgeScoreAtModule(*f, a, widths, count, reference);
}

namespace {

// EdgeScoreFailsOnLeadingPairs at module a, for a module measured from the
// widths.
bool LeadingPairsFailAtModule(const PatternFormatInfo& f, float a, const int* widths, int count,
                              const int* reference, int leadingPairs)
{
    if (a <= 0.0f || count - 2 > kMaxPairs)
        return true;
    for (int i = 0; i < leadingPairs && i < count - 2; ++i) {
        int m = 0;
        int d = 0;
        if (!PairWithinLimit(f, a, widths[i] + widths[i + 1], reference[i] + reference[i + 1], m, d) || m < 1)
            return true;
    }
    return false;
}

// EdgeScoreAtModule of a count known when compiled when Count > 0 (the six
// elements of a Code 128 character, the seven of its stop), which unrolls
// its loops; of runtimeCount otherwise.
template <int Count>
int EdgeScoreOf(const PatternFormatInfo& f, float a, const int* widths, int runtimeCount, const int* reference)
{
    const int count = Count > 0 ? Count : runtimeCount;
    if (!f.estimateModule && !f.deblurred) {
        int misfits = 0;
        for (int i = 0; i < count; ++i) {
            misfits += EdgeElementMisfits(a, widths[i], reference[i]) ? 1 : 0;
            if (misfits >= 2)
                return 0;
        }
    }

    // Every pair is checked before any is scored: most slid positions fail.
    const int pairs = count - 2;
    if (pairs > kMaxPairs)
        return 0;
    int expected[kMaxPairs];
    int deviation[kMaxPairs];
    bool outlierUsed = false;
    for (int i = 0; i < pairs; ++i) {
        const int measured = f.deblurred ? widths[i] : widths[i] + widths[i + 1];
        int m = 0;
        int d = 0;
        if (!PairWithinLimit(f, a, measured, reference[i] + reference[i + 1], m, d)) {
            if (EdgePairMayBeOutlier(f, a, d, outlierUsed))
                outlierUsed = true;
            else
                return 0;
        }
        if (m < 1)
            return 0;
        expected[i] = m;
        deviation[i] = d;
    }
    int sum = 0;
    int minimum = 100;
    // The deviations are whole and far below 2^24: summed as integers they
    // give the float sum exactly.
    int total = 0;
    for (int i = 0; i < pairs; ++i) {
        const int m = expected[i];
        const int d = deviation[i];
        const int kept = m - std::min(d, m);
        // 32-bit arithmetic while m * m * 100 fits.
        const int v = m < 4600 ? kept * kept * 100 / (m * m)
                               : static_cast<int>(static_cast<long long>(kept) * kept * 100 /
                                                  (static_cast<long long>(m) * m));
        sum += v;
        minimum = std::min(minimum, v);
        total += d;
    }
    const float k = f.estimateModule ? 0.5f : 0.8f;
    const int s = static_cast<int>(static_cast<float>(sum / pairs) * (1.0f - k) + minimum * k);
    const float p = static_cast<float>(static_cast<int>(1.5f * static_cast<float>(total))) / (10.0f * a) * s * 0.5f;
    return static_cast<int>(s - std::min(p, 0.5f * s));
}

}  // namespace

int EdgeScoreAtModule(const PatternFormatInfo& f, float a, const int* widths, int count, const int* reference)
{
    switch (count) {
    case 6:
        return EdgeScoreOf<6>(f, a, widths, count, reference);
    case 7:
        return EdgeScoreOf<7>(f, a, widths, count, reference);
    default:
        return EdgeScoreOf<0>(f, a, widths, count, reference);
    }
}

bool EdgeScoreFailsOnLeadingPairs(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                                  int leadingPairs)
{
    // Only a module measured from the widths, with no outlier let through,
    // gives every row of the same width sum the same verdict.
    const PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || !f->estimateModule || f->deblurred || count < 3 || widths == nullptr || reference == nullptr)
        return false;
    return LeadingPairsFailAtModule(*f, EdgeModule(*f, widths, count, reference), widths, count, reference,
                                    leadingPairs);
}

int SlideEdgeModules(const PatternFormatInfo& f, const int* widths, int count, int start, int step, int k,
                     const int* reference, int leadingPairs, float* modules, signed char* fails, int slots)
{
    const int referenceSum = SumOf(reference, k);
    const bool decisive = f.estimateModule && !f.deblurred;
    // Two elements on, the width sum slides: the pair entering is added and
    // the pair leaving taken off.
    const bool slides = (step == 2 || step == -2) && k >= 2;
    int widthSum = 0;
    int slot = 0;
    for (int p = start; p >= 0 && p <= count - k && slot < slots; p += step, ++slot) {
        if (slot == 0 || !slides)
            widthSum = SumOf(widths + p, k);
        else if (step > 0)
            widthSum += widths[p + k - 2] + widths[p + k - 1] - widths[p - 2] - widths[p - 1];
        else
            widthSum += widths[p] + widths[p + 1] - widths[p + k] - widths[p + k + 1];
        const float a = EdgeModuleOfSums(f, widthSum, referenceSum);
        modules[slot] = a;
        fails[slot] = decisive && LeadingPairsFailAtModule(f, a, widths + p, k, reference, leadingPairs) ? 1 : 0;
    }
    return slot;
}

int KJQIFragmentDecoder::GetPatternMatchScore(DecodeFragmentInfo& info, int* widths, int patternIndex)
{
    const PatternTable* table = info.table;
    if (table == nullptr || table->patterns == nullptr || patternIndex < 0 || patternIndex >= table->patternCount)
        return 0;
    const int n = table->elementCount;
    const int* reference = table->patterns + patternIndex * n;
    const std::uint64_t format = info.formatInfo != nullptr ? info.formatInfo->format : 0;
    int modules = 0;
    if (format == BF_CODE_128)
        modules = 11;
    else if (format == BF_CODE_93)
        modules = 9;
    else if (format != 0 && (format & ~0x1E0ULL) == 0)
        modules = 7;
    else if (format == BF_MSI_CODE)
        modules = 12;
    if (modules > 0 && info.formatInfo != nullptr)
        info.formatInfo->moduleSize = SumOf(widths, n) / modules;
    if (format == BF_CODE_128)
        return patternMatchVarianceByEdges(info, widths, n, reference);
    return patternMatchVariance(info, widths, n, reference);
}

}  // namespace kjq
}  // namespace veltrosan
