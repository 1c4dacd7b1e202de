// How the PDF417 sampler reads one codeword along one image row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "ostrune/MathUtils.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/RowRuns.h"

namespace veltrosan {
namespace kjq {

using zxing::pdf417::Codeword;
using zxing::pdf417::PDF417Common;
namespace rowruns = zxing::pdf417::rowruns;

namespace {

// The single-precision 0.06 of the width tolerances, used in double arithmetic.
const double kWidthShare = static_cast<double>(0.06f);

// The low 17 bits in reverse order.
unsigned reversed17(unsigned v)
{
    // Five swap steps reverse the whole 32-bit word. The 17 wanted bits then sit at the top, and
    // the final shift by 15 brings them down and drops whatever stood above bit 16. An input of 1
    // becomes bit 31 and leaves as bit 16.
    v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
    v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
    v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
    v = (v >> 8 & 0x00FF00FFu) | (v & 0x00FF00FFu) << 8;
    v = v >> 16 | v << 16;
    return v >> 15;
}

}  // namespace

VTRef<Codeword> KJQ_PDF417_ModuleSampler::detectCodeword(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                                         bool leftToRight, int startColumn, int imageRow, int a, int b,
                                                         bool isRowIndicator, bool isLastColumn)
{
    if (imageRow < 0 || imageRow >= image->rows())
        return MakeRef<Codeword>();
    // The predicted start is first moved to a nearby colour edge, because both ways of reading
    // below take s as the codeword's first pixel in reading direction.
    const int s =
        adjustCodewordStartColumn(image, minColumn, maxColumn, leftToRight, startColumn, imageRow, 0, false);
    int value = -1;
    int pattern = -1;
    int width = 0;
    int bucket = -1;
    // Sampling comes first and counting runs is the fallback. A rejected sample may already have
    // written width, but countModules sets it again before it is used.
    if (!GetCodewordValueByFastSample(*image, minColumn, maxColumn, leftToRight, s, imageRow, a, b, value, pattern,
                                      width, bucket)) {
        int counts[8];
        if (!countModules(*image, minColumn, maxColumn, leftToRight, s, imageRow, counts, width) || counts[7] == 0)
            return MakeRef<Codeword>();
        // In the last column the eighth run can extend past the codeword, so an overlong total is
        // cut back to the mean expected width at that run's expense. With a = 30, b = 34 and
        // skewSize 2 the tolerance is 2; a width of 45 exceeds b by 11, so counts[7] loses 45 - 32
        // = 13 pixels.
        if (isLastColumn) {
            const int tolerance = std::max(skewSize, static_cast<int>((a + b) * 0.5 * kWidthShare + 0.5));
            if (width - b > tolerance) {
                counts[7] -= width - (a + b) / 2;
                if (counts[7] < 1)
                    return MakeRef<Codeword>();
            }
        }
        // Summed again because the trim above changes counts but not width.
        width = std::accumulate(counts, counts + 8, 0);
        if (!checkCodewordSkew(width, a, b))
            return MakeRef<Codeword>();
        // Against the reading direction the runs were collected from the closing space back to the
        // first bar. Reversing them gives the decoder the same bar-first order in both directions.
        if (!leftToRight)
            std::reverse(counts, counts + 8);
        std::vector<float>& widths = m_codewordWidths;
        widths.assign(counts, counts + 8);
        std::pair<int, int> found =
            zxing::pdf417::PDF417CodewordDecoder::getCodeword(widths, bucket, nullptr, isRowIndicator);
        value = found.first;
        pattern = found.second;
    }
    // s is the first pixel read. With s = 100 and width = 34 the codeword spans 100 to 134
    // rightwards and 66 to 100 leftwards.
    const int startX = leftToRight ? s : s - width;
    const int endX = leftToRight ? s + width : s;
    // Stricter than checkCodewordSkew, whose tolerance is never below skewSize. With a = b = 80
    // and skewSize 2, a width of 84 passes that check (tolerance 5) but is marked as not skewOk.
    const bool skewOk = a - skewSize <= width && width <= b + skewSize;
    return MakeRef<Codeword>(startX, endX, bucket, value, imageRow, -1.0f, skewOk, pattern);
}

bool KJQ_PDF417_ModuleSampler::GetCodewordValueByFastSample(const VTMatrix& image, int minColumn, int maxColumn,
                                                            bool leftToRight, int s, int imageRow, int a, int b,
                                                            int& value, int& pattern, int& width, int& bucket) const
{
    // Until moduleWidth is set above its default of 0, each codeword goes through the run count.
    if (moduleWidth <= 0 || imageRow < 0 || imageRow >= image.rows())
        return false;
    minColumn = std::max(0, minColumn);
    maxColumn = std::min(image.cols(), maxColumn);
    // Rows of one column mostly start at the same pixel: their sample points
    // are worked out once. They only move one way, so the first and the
    // last bound them all, and the pixels are read without a branch each.
    SamplePoints& at = m_samplePoints;
    // The key must hold everything the sample points depend on. This const method writes the
    // cache, so one sampler must not be used by two threads at once.
    if (!at.valid || at.start != s || at.leftToRight != leftToRight || at.moduleWidth != moduleWidth) {
        const float step = leftToRight ? moduleWidth : -moduleWidth;
        // Half a step in puts each sample at a module's centre. For s = 100 and moduleWidth 2 the
        // points are 101, 103 and so on to 133 for the 17th module; the 18th, 135, lies in the
        // neighbour and serves to find the codeword's end.
        float p = static_cast<float>(s) + step * 0.5f;
        for (int m = 0; m < 18; ++m) {
            at.xs[m] = MathUtils::round(p);
            p += step;
        }
        at.start = s;
        at.leftToRight = leftToRight;
        at.moduleWidth = moduleWidth;
        at.valid = true;
    }
    const int* xs = at.xs;
    // Only the 17 module samples are bounded here; the 18th gets its own check before it is read.
    const int lowest = std::min(xs[0], xs[16]);
    const int highest = std::max(xs[0], xs[16]);
    if (lowest < minColumn || highest >= maxColumn)
        return false;
    const std::uint8_t* pixels = image.GetMat().ptr<std::uint8_t>(imageRow);
    unsigned bits = 0;
    for (int m = 0; m < 17; ++m)
        bits = bits << 1 | (pixels[xs[m]] != 0 ? 1u : 0u);
    // Against the reading direction the modules come last first. Only a
    // symbol character goes on (eight elements, the first a bar); its table
    // entry gives its value and cluster.
    const unsigned modules = leftToRight ? bits : reversed17(bits);
    const int index = PDF417Common::findCodewordIndex(static_cast<int>(modules));
    if (index < 0)
        return false;
    // The eighth element's colour is the opposite of the first's.
    const bool lastBar = !leftToRight;
    // The 18th sample has to show the neighbour's colour. If it still has the eighth element's
    // colour, the end cannot be located and the runs are counted instead.
    int x = xs[17];
    if (x < minColumn || x >= maxColumn || (pixels[x] != 0) == lastBar)
        return false;
    const int back = MathUtils::round(moduleWidth);
    const int dir = leftToRight ? -1 : 1;
    bool met = false;
    // Walks back towards the codeword, at most one rounded module, to its last pixel. In the
    // example above it goes from 135 over 134 to 133, so the width is 133 - 100 + 1 = 34.
    for (int i = 0; i < back; ++i) {
        x += dir;
        if (x < minColumn || x >= maxColumn)
            break;
        if ((pixels[x] != 0) == lastBar) {
            met = true;
            break;
        }
    }
    if (!met)
        return false;
    width = static_cast<int>(std::abs(x - s) + 1);
    if (!checkCodewordSkew(width, a, b))
        return false;
    // Table entries count from 1 and run through the clusters one after another. With 929
    // codewords per cluster, an entry of 2000 becomes 1999, which gives bucket 1999 / 929 * 3 = 6
    // and value 141.
    const int entry = PDF417Common::CODEWORD_TABLE[index] - 1;
    bucket = entry / PDF417Common::NUMBER_OF_CODEWORDS * 3;
    value = entry % PDF417Common::NUMBER_OF_CODEWORDS;
    pattern = static_cast<int>(modules);
    return true;
}

std::vector<int> KJQ_PDF417_ModuleSampler::getModuleBitCount(const VTRef<VTMatrix>& image, int minColumn,
                                                             int maxColumn, bool leftToRight, int startColumn,
                                                             int imageRow, int& width, int)
{
    int counts[8];
    // An empty result leaves width as the caller passed it.
    if (!image || !countModules(*image, minColumn, maxColumn, leftToRight, startColumn, imageRow, counts, width))
        return {};
    return std::vector<int>(counts, counts + 8);
}

bool KJQ_PDF417_ModuleSampler::countModules(const VTMatrix& image, int minColumn, int maxColumn, bool leftToRight,
                                            int startColumn, int imageRow, int counts[8], int& width)
{
    // Row 0 is refused here, so detectCodeword can read it only by sampling.
    if (imageRow < 1 || imageRow >= image.rows())
        return false;
    minColumn = std::max(0, minColumn);
    maxColumn = std::min(image.cols(), maxColumn);
    const std::uint8_t* pixels = image.GetMat().ptr<std::uint8_t>(imageRow);
    std::fill(counts, counts + 8, 0);
    int x = startColumn;
    // A run at a time: this is the hot loop of sampling and of scoring.
    int element = 0;
    // A start outside the image reads no pixel, leaves element at 0 and so ends as incomplete.
    if (x >= 0 && x < image.cols()) {
        auto inside = [&](int at) { return leftToRight ? at < maxColumn : at >= minColumn; };
        auto runEnd = [&](int from, auto stop) {
            return leftToRight ? rowruns::forwardEnd(pixels, from, maxColumn, stop)
                               : rowruns::backwardEnd(pixels, from, minColumn, stop);
        };
        // Rightwards a codeword opens with a bar, leftwards with its closing space.
        bool dark = leftToRight;
        while (element < 8) {
            const int from = x;
            x = dark ? runEnd(x, rowruns::StopAtZero()) : runEnd(x, rowruns::StopAtNonZero());
            // Stored before the border test, so a run cut off by the border still has its length
            // in counts.
            counts[element] = leftToRight ? x - from : from - x;
            if (!inside(x))
                break;
            ++element;
            dark = !dark;
        }
    }
    // Rightwards, a closing space that reaches maxColumn counts as complete. Leftwards, the eighth
    // run is the first bar and must end inside the range.
    const bool complete = element == 8 || (leftToRight && element == 7 && x >= maxColumn);
    if (!complete)
        return false;
    width = leftToRight ? x - startColumn : startColumn - x;
    return true;
}

int KJQ_PDF417_ModuleSampler::getCodewordBucketNumber(const std::vector<int>& c)
{
    // Expects at least seven entries, in modules rather than pixels; the even ones are the bars.
    // Widths 5 1 1 1 1 1 2 5 give 5 - 1 + 1 - 2 + 9 = 12, so bucket 3. With 17 modules in eight
    // non-empty elements the difference is at least -9, so adding 9 keeps the remainder from going
    // negative.
    return (c[0] - c[2] + c[4] - c[6] + 9) % 9;
}

int KJQ_PDF417_ModuleSampler::getCodewordBucketNumber(int codeword)
{
    return PDF417Common::getCodewordBucketNumber(codeword);
}

std::vector<int> KJQ_PDF417_ModuleSampler::getBitCountForCodeword(int codeword)
{
    return PDF417Common::getBitCountForCodeword(codeword);
}

int KJQ_PDF417_ModuleSampler::codewordWidthTolerance(int minCodewordWidth, int maxCodewordWidth) const
{
    // Six percent of the mean width, rounded by the added half and the truncation, with skewSize
    // as the floor. Bounds of 30 and 34 give 2.42, so 2.
    const double t = (minCodewordWidth + maxCodewordWidth) * 0.5 * kWidthShare + 0.5;
    return t > skewSize ? static_cast<int>(t) : skewSize;
}

bool KJQ_PDF417_ModuleSampler::checkCodewordSkew(int codewordSize, int minCodewordWidth, int maxCodewordWidth) const
{
    const int tolerance = codewordWidthTolerance(minCodewordWidth, maxCodewordWidth);
    return minCodewordWidth - tolerance <= codewordSize && codewordSize <= maxCodewordWidth + tolerance;
}

int KJQ_PDF417_ModuleSampler::widestCodeword(int minCodewordWidth, int maxCodewordWidth) const
{
    // Has to share its tolerance with checkCodewordSkew, or the two would disagree about the
    // widest codeword.
    return maxCodewordWidth + codewordWidthTolerance(minCodewordWidth, maxCodewordWidth);
}

int KJQ_PDF417_ModuleSampler::adjustCodewordStartColumn(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                                        bool leftToRight, int c0, int imageRow, int,
                                                        bool darkFirst) const
{
    const int w = image->cols();
    if (imageRow < 0 || imageRow >= image->rows())
        return std::max(0, std::min(c0, w));
    const std::uint8_t* pixels = image->GetMat().ptr<std::uint8_t>(imageRow);
    int c = c0;
    // Each walk passes the pixels of one colour, at most skewSize from c0;
    // a longer run leaves the start where it was.
    auto tooFar = [&] { return std::abs(c0 - c) > skewSize; };
    auto down = [&](bool dark) {
        const int low = std::max(minColumn, 0);
        while (c >= low && c < w && (pixels[c] != 0) == dark) {
            if (tooFar())
                return false;
            if (--c < 0) {
                c = 0;
                break;
            }
        }
        return true;
    };
    auto up = [&](bool dark) {
        const int high = std::min(maxColumn, w);
        while (c >= 0 && c < high && (pixels[c] != 0) == dark) {
            if (tooFar())
                return false;
            if (++c >= w) {
                c = maxColumn <= w ? maxColumn - 1 : w;
                break;
            }
        }
        return true;
    };
    // The first walk goes against the reading direction.
    const bool firstDark = leftToRight || darkFirst;
    // Rightwards, c0 = 100 in a bar that begins at 99 goes down to the light pixel 98 and back up
    // to 99, the bar's first pixel. Leftwards the walks mirror this and end on the last light
    // pixel before the next bar, or with darkFirst on the last dark one before a space.
    const bool done = leftToRight ? down(firstDark) && up(!firstDark) : up(firstDark) && down(!firstDark);
    // Returned without clamping, so callers must check the start against the image before reading
    // a pixel there.
    if (!done)
        return c0;
    return std::max(0, std::min(c, w));
}

}  // namespace kjq
}  // namespace veltrosan
