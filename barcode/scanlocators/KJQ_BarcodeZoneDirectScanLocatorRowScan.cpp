#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr unsigned char kInk = 255;

inline int At(const int* runs, int i) { return runs[i & 7]; }

// The first dark pixel of pixels[from..to], or to + 1 when there is none;
// blank rows between text lines are long.
int FirstDark(const unsigned char* pixels, int from, int to)
{
    if (from > to)
        return std::max(from, to + 1);
    const void* found = std::memchr(pixels + from, kInk, static_cast<size_t>(to - from + 1));
    return found ? static_cast<int>(static_cast<const unsigned char*>(found) - pixels) : to + 1;
}

// Widest of the places of a ring window; a later place wins ties. The
// results may lie beside the ring: they are written once, at the end.
void Widest(const int* runs, int first, int count, int& widest, int& index)
{
    int most = -1, at = first & 7;
    for (int k = 0; k < count; ++k)
        if (At(runs, first + k) >= most) {
            most = At(runs, first + k);
            at = (first + k) & 7;
        }
    widest = most;
    index = at;
}

// How far a run may be off a widest run of w >= 0 and still count as
// equal: 0 for w = 1, 2 up to 5, then a quarter of w and at least 3. Every
// light window asks: below 16 the answer is looked up, not worked out.
inline int EqualRunTolerance(int w)
{
    static constexpr int kSmall[16] = {2, 0, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    return static_cast<unsigned>(w) < 16u ? kSmall[w] : w >> 2;
}

// Mean closeness of runs first, first + 2, first + 4, first + 6 to a
// quarter of total.
float CalcEqualBlackSegmentCloseRatio(const int* runs, int total, int first)
{
    const float u = static_cast<float>(total) / 4.0f;
    alignas(16) float closeness[4];
#if defined(__SSE2__)
    const __m128i widths =
        _mm_set_epi32(At(runs, first + 6), At(runs, first + 4), At(runs, first + 2), At(runs, first));
    _mm_store_ps(closeness, directscan::Closeness4(_mm_cvtepi32_ps(widths), _mm_set1_ps(u)));
#else
    for (int k = 0; k < 4; ++k)
        closeness[k] = KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(At(runs, first + 2 * k)), u);
#endif
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
        sum += closeness[k];
    return sum / 4.0f;
}

// Whether the closeness to 1:1:7:1:1 (fiveRuns) or 1:1:1:5:1:1:1 in
// elevenths of total is at least 0.8. In single precision a mean of five is
// at least 0.8 exactly when the sum is at least 4, a mean of seven when it
// is at least 5.6f (every float was tried): the test waits on no division.
bool IsAztecOuterRatioClose(const int* runs, int total, int first, bool fiveRuns)
{
    // The modules of the runs, padded to eight places.
    alignas(16) static constexpr float kFive[8] = {1, 1, 7, 1, 1, 1, 1, 1};
    alignas(16) static constexpr float kSeven[8] = {1, 1, 1, 5, 1, 1, 1, 1};
    const float* expected = fiveRuns ? kFive : kSeven;
    const int n = fiveRuns ? 5 : 7;
    const float unit = static_cast<float>(total) / 11.0f;
    alignas(16) float closeness[8];
#if defined(__SSE2__)
    const __m128 units = _mm_set1_ps(unit);
    for (int half = 0; half < n; half += 4)
        _mm_store_ps(closeness + half, directscan::Closeness4(directscan::RingWidths4(runs, first + half),
                                                              _mm_mul_ps(units, _mm_load_ps(expected + half))));
#else
    for (int k = 0; k < n; ++k)
        closeness[k] =
            KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(At(runs, first + k)), unit * expected[k]);
#endif
    float sum = 0.0f;
    for (int k = 0; k < n; ++k)
        sum += closeness[k];
    return sum >= (fiveRuns ? 4.0f : 5.6f);
}

// The state of one row scan: a window of eight runs with the running sums
// and widest runs of its first five and of all eight.
class DirectScanRow {
public:
    DirectScanRow(KJQ_BarcodeZoneDirectScanLocator& d, int row, int x0, int x1, bool rotated)
        : d(d), row(row), x0(x0), x1(x1), rotated(rotated), extraRuns(d.extraRunsRoom)
    {
        pixels = d.contourImg->GetBinImg()->GetMat().ptr<unsigned char>(row);
        qr = d.hasQR;
        pdf = d.hasPDF417;
        oneD = d.hasOneD;
        equal = d.hasDM || d.hasOneD;
        aztec = d.hasAztec;
        maxi = d.hasMaxicode;
        postal = d.hasPostCode;
        periodMask = d.hasOneD && d.oneDLocator->isOneDStacked ? 7 : 15;
    }

    CodeCharactersEnum Run(int firstDark)
    {
        Window w;
        w.pos = firstDark;
        for (;;) {
            if (!Fill(w))
                return CC_None;
            // A window's first run is dark and light by turns: each half of
            // the loop knows its colour and skips the tests of the other.
            // Until the range's last run has come in, every window takes a
            // new run and none of the range end's cases applies.
            CodeCharactersEnum found = CC_None;
            const Outcome outcome = AllOn() ? Windows<true>(found, w) : Windows<false>(found, w);
            if (outcome != Outcome::kRestart)
                return found;
        }
    }

private:
    enum class Outcome { kOn, kFound, kRestart, kDone };

    // Where the window stands, which nearly every step of the loop reads:
    // the loop keeps it in a local, which the compiler holds in registers
    // as long as its address goes to no call. The calls out of the loop
    // take a copy.
    struct Window {
        int s = 0;     // ring place of the window's first run
        int pos = 0;   // the next run's start
        int past = 0;  // windows since the range's last run came in
        int counter = 0;
    };

    // A scan for every format, the usual one, starts with every test on and
    // every sum tracked: its windows before the range's end test no flag.
    bool AllOn() const { return qr && pdf && oneD && equal && aztec && maxi && postal && trackEight && trackFive; }

    // The windows until one ends the scan; All: AllOn held as they began.
    // The flags change only once the range's last run has come in, and the
    // windows past it read them.
    template <bool All>
    Outcome Windows(CodeCharactersEnum& found, Window& at)
    {
        Window w = at;
        Outcome outcome = Outcome::kOn;
        for (;;) {
            outcome = w.past == 0 ? Once<true, false, All>(found, w) : Once<true, true, false>(found, w);
            if (outcome != Outcome::kOn)
                break;
            outcome = w.past == 0 ? Once<false, false, All>(found, w) : Once<false, true, false>(found, w);
            if (outcome != Outcome::kOn)
                break;
        }
        at = w;
        return outcome;
    }

    // One window: its tests, then the move to the next run. Past is 0 and
    // pos within the range unless Tail.
    template <bool Dark, bool Tail, bool All>
    Outcome Once(CodeCharactersEnum& found, Window& w)
    {
        const bool haveNew = !Tail || (w.past == 0 && w.pos <= x1);
        const int incoming = haveNew ? NextRun(w) : 0;
        // A restart's first dark pixel, never negative.
        int restartAt = -1;
        if (Tests<Dark, Tail, All>(found, w, restartAt))
            return Outcome::kFound;
        if (restartAt >= 0) {
            w.pos = restartAt;
            return Outcome::kRestart;
        }
        if (Tail && w.past > 3)
            return Outcome::kDone;
        Step<Tail, All>(w, incoming);
        if (w.pos > x1) {
            ++w.past;
            if (w.past == 1)
                postal = pdf = equal = aztec = false;
            else if (w.past == 2)
                oneD = pdf = false;
            Track(w.past);
        }
        return Outcome::kOn;
    }

    // Which running sums the enabled tests still read.
    void Track(int past)
    {
        trackEight = past == 0 && (pdf || oneD || postal || maxi);
        trackFive = qr || aztec || equal || maxi;
    }

    int NextRun(Window& w) const
    {
        const int start = w.pos;
        w.pos = RowRunEnd(pixels, w.pos, x1);
        return w.pos - start;
    }

    // The first eight runs from w.pos, a dark one first.
    bool Fill(Window& w)
    {
        std::fill(runs, runs + 8, 0);
        w.s = 0;
        J = w.pos - x0;
        w.counter = 0;
        w.past = 0;
        fiveSum = fiveWidest = eightSum = eightWidest = 0;
        fiveIndex = eightIndex = 0;
        int count = 0;
        while (count < 8 && w.pos <= x1) {
            const int r = NextRun(w);
            runs[count] = r;
            if (count < 5) {
                fiveSum += r;
                if (r >= fiveWidest) {
                    fiveWidest = r;
                    fiveIndex = count;
                }
                eightSum = fiveSum;
                eightWidest = fiveWidest;
                eightIndex = fiveIndex;
            } else {
                eightSum += r;
                if (r >= eightWidest) {
                    eightWidest = r;
                    eightIndex = count;
                }
            }
            ++count;
        }
        if (count < 5)
            return false;
        if (w.pos > x1) {
            w.past = 9 - count;
            pdf = pdf && count == 8;
            oneD = oneD && count >= 6;
            postal = equal = aztec = false;
        }
        Track(w.past);
        return true;
    }

    int Start() const { return x0 + J; }

    // A test's flag, true by All.
    template <bool All>
    static bool On(bool flag)
    {
        return All || flag;
    }

    template <bool Dark, bool Tail, bool All>
    bool Tests(CodeCharactersEnum& found, Window& w, int& restartAt)
    {
        if (Dark)
            return QROrMaxiCode<All>(found, w) || PDF417<All>(found, w) || Postal<All>(found, w) ||
                   OneD<true, Tail, All>(found, w);
        return PDF417<All>(found, w) || OneD<false, Tail, All>(found, w) || EqualRuns<All>(found, w, restartAt);
    }

    template <bool All>
    bool QROrMaxiCode(CodeCharactersEnum& found, const Window& w)
    {
        if (!On<All>(qr || maxi) || fiveIndex != ((w.s + 2) & 7) || fiveSum <= 0)
            return false;
        const float ratio = static_cast<float>(fiveWidest) / static_cast<float>(fiveSum);
        if (!(ratio > 0.32857144f && ratio < 0.5285714f) ||
            KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(runs, fiveSum, w.s) < 0.8f)
            return false;
        if (On<All>(qr) &&
            d.qrLocator->StrengthenVerificationOfCodeCharacterOfQRCode(row, Start(), Start() + fiveSum - 1)) {
            found = CC_QRFinderPattern;
            return true;
        }
        return Found(found, UnequalMaxiCode(w.s));
    }

    // Code stands for a pattern seen, unless CC_None.
    static bool Found(CodeCharactersEnum& found, CodeCharactersEnum code)
    {
        if (code == CC_None)
            return false;
        found = code;
        return true;
    }

    // The tests out of the loop take the window's place, not the window:
    // its address would keep it in memory.
    CodeCharactersEnum UnequalMaxiCode(int s)
    {
        if (!maxi)
            return CC_None;
        const int centre = Start() + At(runs, s) + At(runs, s + 1) + fiveWidest / 2;
        return d.maxicodeLocator->StrengthenVerificationOfCodeCharacterOfMaxicodeByNonEqualRatio(centre, row, fiveSum)
                   ? CC_MaxiCodeFinderPattern
                   : CC_None;
    }

    template <bool All>
    bool PDF417(CodeCharactersEnum& found, const Window& w)
    {
        // The widest run is the window's last (place s - 1) or its first.
        if (!On<All>(pdf) || static_cast<unsigned>((eightIndex - w.s + 1) & 7) > 1u || eightSum <= 0)
            return false;
        const bool last = eightIndex != w.s;
        const float share = static_cast<float>(eightWidest) / static_cast<float>(eightSum);
        if (!(share > 0.3567647f && share < 0.5255882f))
            return false;
        CodeCharactersEnum code = CC_None;
        KJQPDF417DirectScanLocator::GetSegmentsPDF417Character(code, runs, share, w.s, eightSum, last);
        if (code == CC_None)
            return false;
        int from = Start(), to = Start() + eightSum - 1;
        if (code == CC_PDF417StartPattern || code == CC_PDF417StopPattern)
            from += eightWidest;
        else
            to -= eightWidest;
        if (!d.pdf417Locator->StrengthenVerificationOfCodeCharacterOfPDF417(code, row, from, to, eightWidest))
            return false;
        found = code;
        return true;
    }

    template <bool All>
    bool Postal(CodeCharactersEnum& found, const Window& w)
    {
        if (!On<All>(postal))
            return false;
        // Four runs whose widest is a times their mean fall short of
        // closeness 1 by (a * a - 1) / a at least, all four together: past
        // a = 1.36 their mean closeness stays below 0.844, and the spaces'
        // closeness need not be worked out. The whole-number look at the
        // spaces refuses more windows of text than the one at the bars. The
        // runs of one colour hold the ring's places of one parity: a dark
        // window starts at an even place (the fill puts a dark run at place 0
        // and each window moves one place on), its bars hold the even places
        // and its spaces the odd ones.
        const int* const spaceAt = runs + 1;
        const int spaces = spaceAt[0] + spaceAt[2] + spaceAt[4] + spaceAt[6];
        if (50 * std::max(std::max(spaceAt[0], spaceAt[2]), std::max(spaceAt[4], spaceAt[6])) > 17 * spaces)
            return false;
        const int* const barAt = runs;
        const int bars = barAt[0] + barAt[2] + barAt[4] + barAt[6];
        const int widestBar = std::max(std::max(barAt[0], barAt[2]), std::max(barAt[4], barAt[6]));
        if (static_cast<float>(widestBar) > 0.3f * static_cast<float>(bars))
            return false;
        // The spaces between text strokes differ more than the strokes: they
        // are judged first.
        if (CalcEqualBlackSegmentCloseRatio(runs, spaces, w.s + 1) < 0.85f ||
            CalcEqualBlackSegmentCloseRatio(runs, bars, w.s) < 0.85f)
            return false;
        // The verifier's first probe cuts the window's first seven runs.
        const int sixRuns = eightSum - At(runs, w.s + 6) - At(runs, w.s + 7);
        if (!d.postCodeLocator->StrengthenVerificationOfCodeCharacterOfPostalCode(row, Start(), Start() + eightSum - 1,
                                                                                  sixRuns))
            return false;
        found = CC_PostalCode;
        return true;
    }

    template <bool Dark, bool Tail, bool All>
    bool OneD(CodeCharactersEnum& found, Window& w)
    {
        if (!On<All>(oneD))
            return false;
        const bool quiet = (Tail && w.past >= 1) || (eightWidest > 9 && static_cast<float>(eightWidest) >=
                                                                                0.35f * static_cast<float>(eightSum));
        if (quiet) {
            if (w.counter >= 10 && w.counter <= 310) {
                const CodeCharactersEnum r = d.CheckIsOneDCode(runs, row, x0, J, eightSum, w.s, Dark, rotated);
                if (r != CC_None) {
                    found = r;
                    return true;
                }
            }
            w.counter = 0;
            return false;
        }
        ++w.counter;
        // The period is a power of two, 8 or 16, and the counter never negative.
        if ((w.counter & periodMask) == 0 &&
            d.CheckIsOneDCode(runs, row, x0, J, eightSum, w.s, Dark, rotated) == CC_OneDCode) {
            found = CC_OneDCode;
            return true;
        }
        return false;
    }

    template <bool All>
    bool EqualRuns(CodeCharactersEnum& found, const Window& w, int& restartAt)
    {
        // One-pixel runs are noise to every pattern but a bull's eye drawn one
        // pixel a module.
        if (!On<All>(aztec || equal || maxi) || (fiveWidest == 1 && !On<All>(aztec)))
            return false;
        const int wide = fiveWidest;
        // Runs of one pixel allow no slack: a tolerance of 2 would take a
        // three-module run for one and spoil the module estimate.
        const int t = EqualRunTolerance(wide);
        if (std::abs(At(runs, w.s + 5) - wide) <= t && std::abs(At(runs, w.s + 6) - wide) <= t &&
            std::abs(wide - static_cast<int>(static_cast<float>(fiveSum) * 0.2f + 0.5f)) <= t &&
            EqualFiveCloseness(w) >= 0.85f)
            return EqualSequence(found, restartAt, w, wide, t);
        // Rings need the widest run in the middle of five (place s + 2) or,
        // for a bull's eye, of seven (s + 3).
        const unsigned middle = static_cast<unsigned>(fiveIndex - w.s - 2) & 7u;
        if (!On<All>(aztec || maxi) || middle > (On<All>(aztec) ? 1u : 0u))
            return false;
        return Found(found, Rings(w.s));
    }

    float EqualFiveCloseness(const Window& w) const
    {
        const float unit = static_cast<float>(fiveSum) / 5.0f;
        alignas(16) float closeness[4];
#if defined(__SSE2__)
        _mm_store_ps(closeness, directscan::Closeness4(directscan::RingWidths4(runs, w.s), _mm_set1_ps(unit)));
#else
        for (int k = 0; k < 4; ++k)
            closeness[k] = KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(At(runs, w.s + k)), unit);
#endif
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += closeness[k];
        sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(At(runs, w.s + 4)), unit);
        return sum / 5.0f;
    }

    // The rare cases after the window's screen are kept out of the loop.
    [[gnu::noinline]] bool EqualSequence(CodeCharactersEnum& found, int& restartAt, const Window w, int wide, int t)
    {
        const int end = Start() + fiveSum + At(runs, w.s + 5) + At(runs, w.s + 6) - 1;
        int extendedEnd = end;
        float deviation = 0.0f;
        const int n = KJQDirectScanLocatorBase::ExtendToFindEqualRatio(d.contourImg->GetBinImg(), extraRuns, row,
                                                                       extendedEnd, wide, t + 1, deviation);
        const float module = static_cast<float>(extendedEnd - Start() + 1) / static_cast<float>(n + 7);
        // One-pixel runs are looked at for a bull's eye only, and the scan
        // then goes on run by run as for any window of them.
        const bool onePixel = wide == 1;
        if (!onePixel && d.hasDM && n >= 3 &&
            d.dmLocator->StrengthenVerificationOfCodeCharacterOfDataMatrix(row, Start(), extendedEnd, n, module)) {
            found = CC_DataMatrixBorder;
            return true;
        }
        if (aztec && n <= 41 &&
            d.aztecLocator->StrengthenVerificationOfCodeCharacterOfAztecByEqualRatio(row, Start(), end, runs, w.s,
                                                                                     extraRuns, n, module)) {
            found = CC_AztecFinderPattern;
            return true;
        }
        if (onePixel)
            return false;
        if (maxi && n >= 2 &&
            d.maxicodeLocator->StrengthenVerificationOfCodeCharacterOfMaxicodeByEqualRatio(row, Start(), end, runs, w.s,
                                                                                           extraRuns, n, module)) {
            found = CC_MaxiCodeFinderPattern;
            return true;
        }
        if (n == 0)
            return false;
        if (oneD && (n < 8 || deviation > 1.0f) && w.counter + n >= 10 && w.counter + n <= 310) {
            const CodeCharactersEnum r = d.oneDLocator->VerifyIsOneD(runs, J, x0, w.s, eightSum, row, false, false);
            if (r != CC_None) {
                found = r;
                return true;
            }
        }
        // Past the equal runs, from the next dark pixel.
        restartAt = FirstDark(pixels, extendedEnd + 1, x1);
        return false;
    }

    [[gnu::noinline]] CodeCharactersEnum Rings(int s)
    {
        int ring = -1;
        int sevenSum = 0;
        if (fiveIndex == ((s + 2) & 7) && fiveSum > 0) {
            const float ratio = static_cast<float>(fiveWidest) / static_cast<float>(fiveSum);
            if (ratio > 0.32857144f && ratio < 0.5285714f) {
                if (KJQDirectScanLocatorBase::IsQROrAztecPatternClose(runs, fiveSum, s))
                    ring = 0;
            } else if (ratio > 0.5363636f && ratio < 0.73636365f) {
                if (IsAztecOuterRatioClose(runs, fiveSum, s, true))
                    ring = 2;
            }
        }
        if (fiveIndex == ((s + 3) & 7) && aztec) {
            sevenSum = fiveSum + At(runs, s + 5) + At(runs, s + 6);
            const float ratio = static_cast<float>(fiveWidest) / static_cast<float>(std::max(1, sevenSum));
            if (ratio > 0.35454547f && ratio < 0.55454546f &&
                IsAztecOuterRatioClose(runs, sevenSum, s, false))
                ring = 1;
        }
        return ring >= 0 ? RingFound(s, ring, sevenSum) : CC_None;
    }

    // A ring's pattern seen: the verifications, apart from the screen that
    // most windows fail, so that the screen needs no saved registers.
    [[gnu::noinline]] CodeCharactersEnum RingFound(int s, int ring, int sevenSum)
    {
        if (aztec) {
            const int wide = ring == 1 ? sevenSum : fiveSum;
            const int from = Start(), to = from + wide - 1;
            const int centre = (from + to) / 2;
            const float module = static_cast<float>(wide) / (ring == 0 ? 7.0f : 11.0f);
            const int h = static_cast<int>(4.0f * module + 0.5f);
            VT_LineSegmentEnhanced line(VTPoint_<int>(centre, row - h), VTPoint_<int>(centre, row + h));
            line.StretchLength(LSPA_MIDDLE_POINT, ring == 2 ? 0.7f : 0.5f, LSLTM_RATIO);
            if (d.aztecLocator->CalcInitCodeAreaByAztecOuterRatio(line, module))
                return CC_AztecFinderPattern;
        }
        return ring == 0 ? UnequalMaxiCode(s) : CC_None;
    }

    // Moves the window by one run; incoming is 0 past the range's end.
    template <bool Tail, bool All>
    void Step(Window& w, int incoming)
    {
        const int s = w.s;
        const int dropped = runs[s];
        if (On<All>(trackEight)) {
            eightSum += incoming - dropped;
            MoveWidest(eightWidest, eightIndex, s, s + 1, 7, incoming, s);
        }
        if (On<All>(trackFive)) {
            // Read once: the sum's store could be taken to change the ring.
            const int entering = At(runs, s + 5);
            fiveSum += entering - dropped;
            MoveWidest(fiveWidest, fiveIndex, s, s + 1, 4, entering, (s + 5) & 7);
        }
        J += dropped;
        if (!Tail || w.past == 0)
            runs[s] = incoming;
        w.s = (s + 1) & 7;
    }

    // After run s left a window whose remaining places are first..first +
    // count - 1 and entering (at place at) joined it. A run entering no
    // narrower than the widest is at least as wide as all that stay,
    // whichever left: the places are looked over only when it is narrower.
    void MoveWidest(int& widest, int& index, int s, int first, int count, int entering, int at) const
    {
        if (entering < widest) {
            if (index != s)
                return;
            Widest(runs, first, count, widest, index);
            if (entering < widest)
                return;
        }
        widest = entering;
        index = at & 7;
    }

    // First, at the object's address: the loop then reaches the runs
    // through the pointer it holds anyway.
    int runs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    KJQ_BarcodeZoneDirectScanLocator& d;
    const int row, x0, x1;
    const bool rotated;
    const unsigned char* pixels = nullptr;
    bool qr, pdf, oneD, equal, aztec, maxi, postal;
    int periodMask = 15;  // the period of the looks between quiet zones, less 1
    bool trackEight = false, trackFive = false;

    int J = 0;
    int fiveSum = 0, fiveWidest = 0, fiveIndex = 0;
    int eightSum = 0, eightWidest = 0, eightIndex = 0;
    std::vector<int>& extraRuns;
};

}  // namespace

CodeCharactersEnum KJQ_BarcodeZoneDirectScanLocator::CalcScanRowCodeCharacter(int row, int x0, int x1,
                                                                              bool isRotatedPass)
{
    const VTMatrix* bin = contourImg ? contourImg->GetBinImg() : nullptr;
    if (!bin || row < 0 || row >= bin->rows())
        return CC_None;
    x0 = std::max(0, x0);
    x1 = std::min(x1, bin->cols() - 1);
    if (x1 < x0)
        return CC_None;
    const int x = FirstDark(bin->GetMat().ptr<unsigned char>(row), x0, x1);
    if (x - x0 >= (x1 - x0) - 15)
        return CC_None;
    const KJQPostCodeDirectScanLocator::RowScan postalScan(postCodeLocator.get());
    DirectScanRow scan(*this, row, x0, x1, isRotatedPass);
    return scan.Run(x);
}

}  // namespace kjq
}  // namespace veltrosan
