// Rescoring of deblurred reads by the spacing of their segments' centre
// lines, group by group (start, characters, stop).
#include "decode/OnedDeblurScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// Two data characters and the two check characters.
constexpr int kShortCode93Characters = 4;
// Centre-line score below which a character's spacing is doubtful.
constexpr int kDoubtfulCharacter = 50;
// A spacing off its expected value by more than this many tenths of a
// module, and the share of its score a digit so strained keeps.
constexpr double kStrainUnits = 4.0;
constexpr double kStrainedDigitShare = 0.8;

struct Group {
    std::vector<int> measured;
    std::vector<int> expected;
};

int Score(const Group& g, int scale)
{
    if (g.measured.empty())
        return 0;
    std::vector<int> measured = g.measured;
    return KJQIFragmentDecoder::CalculateMatchScore(scale, measured.data(), static_cast<int>(measured.size()),
                                                    g.expected.data(), static_cast<int>(measured.size()));
}

Group Slice(const std::vector<int>& measured, const std::vector<int>& expected, int from, int to)
{
    Group g;
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(measured.size()) - 1);
    for (int j = from; j <= to; ++j) {
        g.measured.push_back(measured[static_cast<size_t>(j)]);
        g.expected.push_back(expected[static_cast<size_t>(j)]);
    }
    return g;
}

bool Is(const Group& g, int a, int b, int c)
{
    return g.expected.size() >= 3 && g.expected[0] == a && g.expected[1] == b && g.expected[2] == c;
}

// Digits of the spacings 10 20 25, 15 20 20 and 15 25 20 (1132; 1222 and
// 2131; 1231) are where a fit bends the widths of a symbol most readily: a
// gap after the digit wider than its pattern allows, or a second spacing
// short of its own, shows the fit strained there.
bool FitLooksStrained(const Group& g, const std::vector<int>& measured, const std::vector<int>& expected,
                           int second, int following, int scale)
{
    if (!Is(g, 10, 20, 25) && !Is(g, 15, 20, 20) && !Is(g, 15, 25, 20))
        return false;
    auto over = [&](int j) {
        return static_cast<double>(measured[static_cast<size_t>(j)]) / scale - expected[static_cast<size_t>(j)];
    };
    const bool wideAfter = following < static_cast<int>(measured.size()) && over(following) > kStrainUnits;
    const bool shortSecond = second < static_cast<int>(measured.size()) && -over(second) > kStrainUnits;
    return wideAfter || shortSecond;
}

// True when an element of the read's pattern in [begin, end] is neither
// count the deblurring gave its segment: the row decoder put a digit of
// its own there.
bool ReadInPlaceOfCounts(const std::vector<Bar>& segments, const zxing::Result& read,
                         const std::vector<int>& pattern, int begin, int end)
{
    const int real = static_cast<int>(segments.size()) - 1;
    for (int j = begin; j <= end; ++j) {
        const int k = DeblurReadSegment(segments, read, j);
        if (k < 0 || k >= real)
            return false;
        const Bar& b = segments[static_cast<size_t>(k)];
        const int count = pattern[static_cast<size_t>(j)];
        if (count != b.barSize && count != b.altBarSize)
            return true;
    }
    return false;
}

// Formats each of whose characters spans the same modules, so a
// character's width tells nothing of which one it is and may be taken as
// its own scale: a code bent round a curve or seen at a slant keeps the
// fit of its far characters. Codabar's characters take two widths, and
// ITF's groups here mix the elements of two digits, so they keep the
// symbol's one scale and its check of each character's width.
bool CharactersOfOneWidth(std::uint64_t format)
{
    switch (format) {
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
    case BF_CODE_32:
    case BF_CODE_93:
    case BF_INDUSTRIAL_25:
    case BF_MSI_CODE:
        return true;
    default:
        return false;
    }
}

// Measured units per expected unit, at least one; `otherwise` where
// nothing is expected.
int ScaleOf(const std::vector<int>& measured, const std::vector<int>& expected, int otherwise)
{
    const long long m = std::accumulate(measured.begin(), measured.end(), 0LL);
    const long long e = std::accumulate(expected.begin(), expected.end(), 0LL);
    return e > 0 ? std::max(1, static_cast<int>(m / e)) : otherwise;
}

}  // namespace

OnedElementLayout OnedElementLayoutOf(std::uint64_t format)
{
    switch (format) {
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
    case BF_CODE_32:  // a Code 39 symbol
        return {9, 10, 9};
    case BF_CODE_128:
    case BF_CODE_93:
        return {6, 6, 7};
    case BF_CODABAR:
        return {8, 7, 8};
    case BF_ITF:
        return {4, 5, 3};
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_A:
        return {3, 4, 3};
    case BF_UPC_E:
        return {3, 4, 6};
    case BF_INDUSTRIAL_25:
        return {3, 10, 3};
    case BF_MSI_CODE:
        return {2, 8, 3};
    default:
        return {};
    }
}

int CalDeblurResultScoreByCenterLines(const std::vector<Bar>& segments, VTRef<zxing::Result>& result,
                                      std::uint32_t* guessed)
{
    if (guessed)
        *guessed = 0;
    if (!result)
        return 0;
    const std::uint64_t format = static_cast<std::uint64_t>(result->getBarcodeFormat());
    const OnedElementLayout layout = OnedElementLayoutOf(format);
    const std::vector<int>& pattern = result->getOneDElementWidths();
    const zxing::OneDResultDetails& details = result->getOneDDetails();
    const int real = static_cast<int>(segments.size()) - 1;
    const int first = details.firstBarIndex;
    const int last = std::min(details.lastBarIndex, real - 1);
    const int elements = static_cast<int>(pattern.size());
    if (layout.perCharacter == 0 || first < 0 || last <= first || elements < layout.start + layout.stop)
        return result->getConfScore();
    // EAN-13, UPC-A and EAN-8 carry a five-element middle guard between
    // their halves: the right half's characters begin after it, not four
    // elements on from the last left one.
    const bool middleGuard = (format == BF_EAN_13 || format == BF_UPC_A || format == BF_EAN_8) &&
                             (elements - layout.start - layout.stop - kEanUpcMiddleGuardElements) % (2 * layout.perCharacter) == 0;
    const int characterElements = elements - layout.start - layout.stop - (middleGuard ? kEanUpcMiddleGuardElements : 0);
    const int characters = characterElements / layout.perCharacter;
    const bool reversed = result->getOndDReverse();
    auto centre = [&](int k) {
        return segments[static_cast<size_t>(reversed ? real - 1 - k : k)].centerPos;
    };
    auto peak = [&](int k) { return segments[static_cast<size_t>(reversed ? real - 1 - k : k)].peakLevel; };

    // Gap j lies between element j and j + 1 of the pattern.
    const int gaps = std::min(last - first, elements - 1);
    std::vector<int> measured;
    std::vector<int> expected;
    for (int j = 0; j < gaps; ++j) {
        measured.push_back(static_cast<int>(std::fabs(centre(first + j + 1) - centre(first + j)) * 1000.0));
        expected.push_back((pattern[static_cast<size_t>(j)] + pattern[static_cast<size_t>(j + 1)]) * 5);
    }
    const int scale = ScaleOf(measured, expected, 0);
    if (scale == 0)
        return result->getConfScore();
    const bool ean = (format & kDeblurEanUpcFormats) != 0;
    const bool code128 = format == BF_CODE_128;
    const bool oneWidth = CharactersOfOneWidth(format);

    std::vector<int> scores;
    std::uint32_t guesses = 0;
    const std::string& text = result->getText();
    const bool eitherSet = format == BF_EAN_13 && !text.empty() && text[0] != '0';
    scores.push_back(Score(Slice(measured, expected, 0, layout.start - 2), scale));
    for (int c = 0; c < characters; ++c) {
        const int begin = layout.start + c * layout.perCharacter +
                          (middleGuard && 2 * c >= characters ? kEanUpcMiddleGuardElements : 0);
        const int end = begin + layout.perCharacter - 1;  // last element of the character
        Group g = Slice(measured, expected, ean ? begin : begin - 1, end - 1);
        if (g.measured.empty())
            break;
        int score = 0;
        if (!ean) {
            const int module = scale * 10;
            if (g.measured.size() >= 2 && g.measured[0] < module)
                g.measured[1] = std::max(0, g.measured[1] - (module - g.measured[0]));
            score = Score(g, oneWidth ? ScaleOf(g.measured, g.expected, scale) : scale);
            // The darkest bar should be the widest one.
            int darkest = -1;
            int widest = -1;
            for (int e = begin; e <= end && e < elements; ++e) {
                if ((e % 2) != 0 || first + e > last)
                    continue;
                if (darkest < 0 || peak(first + e) > peak(first + darkest))
                    darkest = e;
                if (widest < 0 || pattern[static_cast<size_t>(e)] > pattern[static_cast<size_t>(widest)])
                    widest = e;
            }
            if (score < 50 && darkest >= 0 && pattern[static_cast<size_t>(darkest)] != pattern[static_cast<size_t>(widest)])
                score /= 2;
        } else if (Is(g, 15, 15, 20) || Is(g, 20, 20, 15)) {
            Group firstTwo = Slice(measured, expected, begin, begin + 1);
            const int following = end;
            if (following < static_cast<int>(measured.size())) {
                g.measured.push_back(measured[static_cast<size_t>(following)]);
                g.expected.push_back(expected[static_cast<size_t>(following)]);
            }
            score = Score(g, scale);
            if (Score(firstTwo, scale) <= 44)
                score -= 5;
        } else {
            const bool strained = ean && FitLooksStrained(g, measured, expected, begin + 1, end, scale);
            if (g.measured.size() >= 3) {
                g.measured.push_back(g.measured[0] + g.measured[1]);
                g.expected.push_back(g.expected[0] + g.expected[1]);
                g.measured.push_back(g.measured[1] + g.measured[2]);
                g.expected.push_back(g.expected[1] + g.expected[2]);
            }
            score = Score(g, scale);
            if (strained)
                score = static_cast<int>(score * kStrainedDigitShare);
        }
        // A digit the row decoder guessed and the centre lines do not bear
        // out has the check digit as its only witness.
        if (ean && score < kDoubtfulCharacter && ReadInPlaceOfCounts(segments, *result, pattern, begin, end))
            guesses |= 1u << c;
        scores.push_back(std::max(score, 0));
    }
    if (guessed)
        *guessed = guesses;
    // The check digit passes a wrong pair one time in ten, and where the
    // left digits may take either code set a wrong digit comes paired with
    // the first digit its set implies: no reading.
    if (eitherSet && guesses != 0)
        return 0;
    scores.push_back(Score(Slice(measured, expected, gaps - (layout.stop - 1), gaps - 1), scale));
    // Code 93's start and stop are nine-module characters as Code 128's are.
    // With no more than two data characters the check characters vouch for
    // little, and bars of another symbology read as such a short symbol
    // show in the guards: then they are scored too.
    const bool shortCode93 = format == BF_CODE_93 && characters <= kShortCode93Characters;
    if (!code128 && !shortCode93) {
        scores.erase(scores.begin());
        scores.pop_back();
    }
    if (scores.empty())
        return result->getConfScore();
    for (int& s : scores)
        if (s == 0)
            s = 5;

    std::vector<int> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] < scores[b]; });
    const int mIndex = order[0];
    const int sIndex = order.size() > 1 ? order[1] : order[0];
    const int m = scores[static_cast<size_t>(mIndex)];
    const int s = scores[static_cast<size_t>(sIndex)];
    const int lastIndex = static_cast<int>(scores.size()) - 1;
    const int limit = code128 ? 40 : 60;
    const double low = static_cast<double>(std::count_if(scores.begin(), scores.end(), [&](int v) { return v < limit; })) /
                       static_cast<double>(scores.size());
    const bool modular = code128 || format == BF_CODE_93 || ean;
    double value = 0.0;
    if (modular) {
        value = s - (m <= 5 ? 20 : m <= 15 ? 15 : m <= 29 ? 13 : 10);
        if (format == BF_UPC_E)
            value -= low * value * 0.4;
        if (m <= 14 && mIndex == lastIndex)
            value -= 15;
    } else {
        value = m - low * m * 0.4;
    }
    if (!reversed && (format == BF_EAN_13 || format == BF_UPC_A) && gaps >= 2) {
        if (measured[0] > 1.5 * measured[static_cast<size_t>(gaps - 1)])
            value -= 10;
        if (sIndex == lastIndex)
            value -= 10;
    }
    if (sIndex > 0 && sIndex < lastIndex && scores[static_cast<size_t>(sIndex - 1)] <= 50 &&
        scores[static_cast<size_t>(sIndex + 1)] <= 50 && s <= 50)
        value -= 10;
    return static_cast<int>(value);
}

}  // namespace kjq
}  // namespace veltrosan
