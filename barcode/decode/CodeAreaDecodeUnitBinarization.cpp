/*
 * Turns the grey images of a barcode zone into black-and-white ones for decoding, one per
 * binarization parameter, which is either the exponent of a local block size or a grey threshold.
 * The Calc methods derive the parameters from image size, module size and the zone's grey
 * histogram, and store the critical greys and zone rows in a ThresholdBinarizationInfo.
 * GetBinVTMatrix then builds the image for a parameter and caches it under that number.
 * CalcBinBlockSizeInfo(mode) empties the unit's caches, so it has to run before images of a new
 * mode are requested.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDivideLines.h"
#include "falvex/VTBlur.h"
#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "twod/common/HybridBinarizer.h"

namespace veltrosan {
namespace kjq {

namespace {

// Flat blocks of a faint linear zone span at least this many grey levels:
// photo noise alone spans about as much.
constexpr int kLeastFlatRange = 8;

// The types are bit masks, so one matching bit is enough. For these types GetBinVTMatrix also
// collects row information from each image it builds.
bool isLinearOrPostal(int type)
{
    return (type & LBF_ONED) || (type & LBF_POSTALCODE);
}

bool hasLevel(const std::vector<int>& levels, int level)
{
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

// Levels from the image's shorter side, then from the module size d.
void blockLevels(int rows, int cols, std::vector<int>& levels, const KJQ_CodeArea* zone, int d)
{
    // Levels are exponents: localBlock uses blocks of 1 << level pixels. Values are appended here
    // and partly rewritten further down, so both CalcBinBlockSizeInfo overloads clear the list
    // first.
    if (rows < 3 || cols < 3)
        return;
    const int s = std::min(rows, cols);
    int n = 1;
    // n goes up by one as the shorter side reaches 5, 10, 20, 40 and so on. A side of 100 passes
    // 5, 10, 20, 40 and 80, so n is 6.
    for (long long side = 5; s >= side; side *= 2)
        ++n;
    const int c = n - 1;
    // From a side of 20 on, smaller levels go ahead of n. For side 100, c is 5 and first is 2; two
    // further levels counted up from 2, skipping first, give 2, 3, 4 and then 6. Side 40 leaves
    // room for one further level: 2, 3, 5.
    if (c >= 3) {
        const int first = static_cast<int>(std::floor((c - 1) * 0.5 + 0.5));
        levels.push_back(first);
        int further = std::min(2, n - 4);
        for (int level = 2; further > 0; ++level) {
            if (level == first)
                continue;
            levels.push_back(level);
            --further;
        }
    }
    levels.push_back(n);
    // Without a zone or a module of at least one pixel, the levels from the image size stand. Past
    // this point d can be a divisor.
    if (d < 1 || !zone)
        return;
    const int type = zone->formatContainer.locatedType;
    if (type & LBF_ONED) {
        // Linear codes keep the levels so far and are filled up to four. With d = 3, g is 12 and
        // gives level 1 + 3 = 4, then 18 gives 5. A level already listed moves up to the next free
        // one, so each pass adds a new value and the loop ends.
        for (long long g = 4LL * d; levels.size() < 4; g += 2LL * d) {
            int level = 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(g))));
            while (hasLevel(levels, level))
                ++level;
            levels.push_back(level);
        }
        return;
    }
    const VTPoint_<int>& v0 = zone->GetVertex(0);
    const VTPoint_<int>& v2 = zone->GetVertex(2);
    // The smaller side of the box spanned by two opposite corners, divided by the module size,
    // estimates the modules across the zone.
    const double extent = std::min(std::abs(v2.x - v0.x), std::abs(v2.y - v0.y));
    const double m = extent / d;
    const bool qr = type == LBF_QR_CODE;
    const double t = qr ? 12 : 8, u = qr ? 165 : 136;
    // e is the wanted block side in modules. A QR zone of 45 modules gives max(11.25, 14) * 33 /
    // 165 = 2.8; with d = 4 that makes o = 11 pixels. Fewer modules than t give a negative e,
    // which ends at the smallest top level, 2.
    const double e = std::max(0.25 * m, 14.0) * (m - t) / u;
    if (e > 99999)
        return;
    const long long o = std::llround(e * d);
    int i = 2;
    // Finds the power of two nearest to o, a tie going to the larger. For o = 11 the loop stops at
    // 16 (i = 4); 11 is 3 away from 8 and 5 away from 16, so i falls back to 3.
    while ((1LL << i) <= o)
        ++i;
    if (o - (1LL << (i - 1)) < (1LL << i) - o)
        --i;
    const int top = std::max(i, 2);
    bool descending = true;
    int next = top + 1;
    // Keeps the number of levels but replaces their values: top first, then downwards while blocks
    // stay larger than half a module, then upwards from top + 1. With top = 3, d = 4 and four
    // entries the result is 3, 2, 4, 5, since level 1 would mean blocks of 2 pixels, exactly half
    // a module.
    for (size_t j = 0; j < levels.size(); ++j) {
        if (j == 0) {
            levels[j] = top;
            continue;
        }
        const int candidate = top - static_cast<int>(j);
        // The candidate > 0 test must precede the shift, whose count could otherwise turn
        // negative. Once descending is false it stays false, so next hands out distinct levels
        // above top.
        descending = descending && candidate > 0 && (1LL << (top - static_cast<int>(j) + 1)) > d;
        levels[j] = descending ? candidate : next++;
    }
}

// The rows and columns of the zone's corners, clipped to the image.
void thresholdBox(const KJQ_CodeArea& zone, int width, int height, ThresholdBinarizationInfo& info)
{
    // The corner order may be flipped or mirrored, so the upper and left edges are picked by
    // comparing coordinates. Vertices 0-1 and 2-3 form the two horizontal edges, 0-3 and 1-2 the
    // two sides.
    const VTPoint_<int>* v = zone.GetVertices();
    const bool firstAbove = v[0].y < v[3].y;
    const VTPoint_<int>& u0 = firstAbove ? v[0] : v[2];
    const VTPoint_<int>& u1 = firstAbove ? v[1] : v[3];
    const VTPoint_<int>& l0 = firstAbove ? v[2] : v[0];
    const VTPoint_<int>& l1 = firstAbove ? v[3] : v[1];
    const bool firstLeft = v[0].x < v[1].x;
    const VTPoint_<int>& a0 = firstLeft ? v[0] : v[1];
    const VTPoint_<int>& a1 = firstLeft ? v[3] : v[2];
    const VTPoint_<int>& b0 = firstLeft ? v[1] : v[0];
    const VTPoint_<int>& b1 = firstLeft ? v[2] : v[3];
    const auto rowIn = [&](int y) { return std::min(std::max(y, 0), height - 1); };
    const auto colIn = [&](int x) { return std::min(std::max(x, 0), width - 1); };
    // Inner rows lie between the lower of the top corners and the higher of the bottom ones; the
    // outer box encloses all four. Corners (10,20), (110,30), (110,80), (10,70) give inner rows 30
    // to 70, outer rows 20 to 80 and a rowStep of 40 / 16 = 2.
    info.innerTop = rowIn(std::max(u0.y, u1.y));
    info.innerBottom = rowIn(std::min(l0.y, l1.y));
    info.outerTop = rowIn(std::min(u0.y, u1.y));
    info.outerBottom = rowIn(std::max(l0.y, l1.y));
    info.outerLeft = colIn(std::min(a0.x, a1.x));
    info.outerRight = colIn(std::max(b0.x, b1.x));
    info.rowStep = std::max(1, (info.innerBottom - info.innerTop) / 16);
}

// A threshold below the darkest sampled grey or at the lightest leaves every
// pixel of the zone on one side, and the formats judged on that blank image
// end the zone's decoding. The critical-grey search gives such levels when a
// low-contrast code's greys form a single peak: those candidates split the
// sampled range in the middle instead.
void keepInsideSampledGreys(const int (&histogram)[256], std::vector<int>& candidates)
{
    int darkest = 0, lightest = 255;
    while (darkest < 255 && histogram[darkest] == 0)
        ++darkest;
    while (lightest > 0 && histogram[lightest] == 0)
        --lightest;
    // True for an empty histogram, where the scans end at 255 and 0, and for a single grey.
    // Neither has a range to split, so the candidates stay as they are.
    if (darkest >= lightest)
        return;
    std::vector<int> kept;
    for (int level : candidates) {
        // The midpoint rounds down and so stays below lightest. With greys 90 to 120, candidates
        // 80, 100, 130 become 105, 100, 105, and the repeat is dropped, leaving 105, 100.
        if (level < darkest || level >= lightest)
            level = (darkest + lightest) / 2;
        if (!hasLevel(kept, level))
            kept.push_back(level);
    }
    candidates.swap(kept);
}

VTRef<VTMatrix> thresholded(const VTMatrix* gray, int level)
{
    // Clamp before the cast: a level of 260 would otherwise wrap round to 4.
    VTRef<VTMatrix> out =
        VT_ImageProcess::BinarizeImageByThresholdValue(gray, static_cast<unsigned char>(std::min(std::max(level, 0), 255)), -1);
    // localBlock checks this mark to decide whether an image still has greys to measure.
    if (out)
        out->SetBinaryImage(true);
    return out;
}

// linearFlatBlocks as read from every rowStep-th row of m.
zxing::FlatBlocks readFlatBlocks(const cv::Mat& m, int rowStep)
{
    zxing::FlatBlocks flat;
    // Neighbouring pixels of a zone mostly share a grey: four histograms
    // taken in turn keep their counts from waiting on one another.
    int lanes[4][256] = {};
    int total = 0;
    for (int y = 0; y < m.rows; y += rowStep) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        int x = 0;
        for (; x + 4 <= m.cols; x += 4) {
            ++lanes[0][row[x]];
            ++lanes[1][row[x + 1]];
            ++lanes[2][row[x + 2]];
            ++lanes[3][row[x + 3]];
        }
        for (; x < m.cols; ++x)
            ++lanes[0][row[x]];
        total += m.cols;
    }
    int histogram[256];
    for (int g = 0; g < 256; ++g)
        histogram[g] = lanes[0][g] + lanes[1][g] + lanes[2][g] + lanes[3][g];
    // Two percent of the sampled pixels may be cut off at each end, so a few specks do not stretch
    // the spread. Below 50 pixels tail is 0 and only empty grey levels are skipped.
    const int tail = total / 50;
    int low = 0, below = histogram[0];
    while (low < 255 && below <= tail)
        below += histogram[++low];
    int high = 255, above = histogram[255];
    while (high > low && above <= tail)
        above += histogram[--high];
    const int spread = high - low;
    // When a third of the spread reaches the range FlatBlocks starts with, contrast is ordinary
    // and the default rule is returned untouched.
    if (spread / 3 >= flat.range)
        return flat;
    // A spread of 30 gives range 10 and drop 15. A spread of 18 would give 6, which
    // kLeastFlatRange raises to 8, while drop is 9.
    flat.range = std::max(kLeastFlatRange, spread / 3);
    flat.drop = spread / 2;
    return flat;
}

// The flat blocks a thread read last, with the rows they were read from: a
// mode binarizes its image at several block sizes, and the same rows give
// the same blocks.
struct LastFlatBlocks {
    int rows = 0;
    int cols = 0;
    std::vector<unsigned char> sampled;  // the rows read, one after another
    zxing::FlatBlocks flat;

    // Compares the sampled rows byte by byte, so a changed pixel in a row that is not sampled goes
    // unnoticed, as it cannot alter the blocks either. rowStep must match the one given to keep;
    // linearFlatBlocks derives it from the row count, which is compared first.
    bool readFrom(const cv::Mat& m, int rowStep) const
    {
        if (m.rows != rows || m.cols != cols)
            return false;
        const std::size_t width = static_cast<std::size_t>(m.cols);
        const unsigned char* kept = sampled.data();
        for (int y = 0; y < m.rows; y += rowStep, kept += width) {
            if (std::memcmp(m.ptr<unsigned char>(y), kept, width) != 0)
                return false;
        }
        return true;
    }

    void keep(const cv::Mat& m, int rowStep, const zxing::FlatBlocks& blocks)
    {
        const std::size_t width = static_cast<std::size_t>(m.cols);
        // The row count is rounded up because row 0 is included: 131 rows at step 2 are rows 0 to
        // 130, which makes 66.
        sampled.resize(static_cast<std::size_t>((m.rows + rowStep - 1) / rowStep) * width);
        unsigned char* out = sampled.data();
        for (int y = 0; y < m.rows; y += rowStep, out += width)
            std::memcpy(out, m.ptr<unsigned char>(y), width);
        rows = m.rows;
        cols = m.cols;
        flat = blocks;
    }
};

// How the local blocks of a linear zone's image read blocks of nearly one
// grey. The binarizer's own rule suits codes of ordinary contrast: a block
// spanning up to 24 levels is flat, background, with its black point at half
// its grey. In a faint code (bars some 30 levels below a grey page, or washed
// out by glare) nearly every block is that flat, and half a page grey lies
// far below the bars: the window thresholds drop under them and the zone
// comes out blank. There a block is flat below a third of the image's own
// grey spread (2nd to 98th percentile), and its black point lies half that
// spread below it, which is where half its grey lies on a black-on-white page.
zxing::FlatBlocks linearFlatBlocks(const VTMatrix& gray)
{
    const cv::Mat& m = gray.GetMat();
    // The sampling reads one byte per pixel, so other image types get the default blocks.
    if (m.empty() || m.type() != CV_8UC1)
        return zxing::FlatBlocks();
    // Limits the sampling to a bounded number of rows: 480 rows give step 7 and 69 rows read,
    // while images under 128 rows are read in full.
    const int rowStep = std::max(1, m.rows / 64);
    LastFlatBlocks& last = PerThread<LastFlatBlocks>();
    if (!last.readFrom(m, rowStep))
        last.keep(m, rowStep, readFlatBlocks(m, rowStep));
    return last.flat;
}

VTRef<VTMatrix> localBlock(const VTRef<VTMatrix>& src, int level, const KJQ_CodeArea& zone)
{
    VTRef<VTMatrix> out;
    // The clamp keeps the shift defined for odd parameters; level 3 means blocks of 8 pixels.
    const int blockSize = 1 << std::min(std::max(level, 0), 20);
    const bool linear = (zone.formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR)) != 0;
    // The grey spread says nothing about an image that is already black and white, so such images
    // take the plain call, as do zones that are not linear.
    if (linear && src && !src->IsBinaryImage())
        KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(src, out, blockSize, linearFlatBlocks(*src));
    else
        KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(src, out, blockSize);
    return out;
}

}  // namespace

void CodeAreaDecodeUnit::CalDecodeBinBlockSize(int rows, int cols, std::vector<int>& levels, KJQ_CodeArea* zone,
                                               float scaleFactor)
{
    // A missing zone yields d = 0, which makes blockLevels stop after the levels from the image
    // size.
    const int d = zone ? MathUtils::round(scaleFactor * zone->moduleSize) : 0;
    blockLevels(rows, cols, levels, zone, d);
}

void CodeAreaDecodeUnit::CalDecodeBinBlockSize(int rows, int cols, std::vector<int>& levels)
{
    // The module size comes from codeArea, brought to scale, when there is one, and from workArea
    // otherwise. scaleUpRatio is applied to both.
    const float moduleSize = codeArea ? codeArea->moduleSize * static_cast<float>(scale) : workArea.moduleSize;
    blockLevels(rows, cols, levels, &workArea, MathUtils::round(scaleUpRatio * moduleSize));
}

int CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DeblurMode, VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                             std::vector<int>& levels, float scaleFactor)
{
    levels.clear();
    if (image && !image->empty())
        CalDecodeBinBlockSize(image->rows(), image->cols(), levels, zone, scaleFactor);
    // The count is at least 1 even when levels is empty, so a caller cannot take every index below
    // it as valid in levels.
    return std::max(1, static_cast<int>(levels.size()));
}

// Picks the grey image a mode works on, null for modes without one, which MakeBinImage passes on
// as a null result. The modes listed here must match those in BinarizesModeImage.
VTRef<VTMatrix> CodeAreaDecodeUnit::ModeImage(DeblurMode mode) const
{
    switch (mode) {
    case DM_DIRECT_BINARIZATION:
    case DM_THRESHOLD_BINARIZATION:
        return preProInfo.image;
    case DM_GRAY_EQUALIZATION:
        return equalizedImage;
    case DM_SMOOTHING:
        return smoothedImage;
    case DM_MORPHING:
        return morphedImage;
    case DM_SHARPENING:
        return sharpenedImage;
    case DM_SHARPENING_SMOOTHING:
        return sharpenedSmoothedImage;
    default:
        return VTRef<VTMatrix>();
    }
}

int CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DeblurMode mode)
{
    // A new deblur mode binarizes a new image: nothing cached holds.
    binImages.clear();
    // These are keyed by the same parameter as binImages, so they have to be dropped together with
    // it.
    rowInfos.clear();
    blockSizes.clear();
    if (mode == DM_DEEP_ANALYSIS)
        return 1;
    const VTRef<VTMatrix> image = ModeImage(mode);
    if (image && !image->empty())
        CalDecodeBinBlockSize(image->rows(), image->cols(), blockSizes);
    return std::max(1, static_cast<int>(blockSizes.size()));
}

int CodeAreaDecodeUnit::CalcThresholdValueInfo(VTRef<VTMatrix>& gray, KJQ_CodeArea* zone, std::vector<int>&,
                                               std::vector<int>& candidates, std::vector<char>& morphFlags,
                                               ThresholdBinarizationInfo& info)
{
    // morphFlags runs parallel to candidates, entry 0 belonging to the first candidate, which
    // needs no correction. On unusable input the result is 0 with no candidates.
    morphFlags.assign(1, 0);
    candidates.clear();
    if (!gray || gray->empty() || gray->type() != CV_8UC1 || !zone)
        return 0;
    thresholdBox(*zone, gray->cols(), gray->rows(), info);
    int histogram[256] = {};
    const cv::Mat& m = gray->GetMat();
    // Samples full rows between the outer columns, staying one step inside the inner rows to keep
    // clear of the slanted ends. Inner rows 30 to 70 at step 2 are read from 32 to 68. A zone too
    // low for this leaves the histogram empty.
    for (int y = info.innerTop + info.rowStep; y <= info.innerBottom - info.rowStep; y += info.rowStep) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = info.outerLeft; x <= info.outerRight; ++x)
            ++histogram[row[x]];
    }
    VTStatisticalIndicator indicator(histogram, 256, 5, false, false);
    bool dark = false;
    indicator.identifyCriticalGreyScale(info.firstCriticalGrey, info.secondCriticalGrey, true, true, &info.statA,
                                        &info.statB, &dark, &candidates);
    info.statFlag = dark ? 1 : 0;
    // At least one threshold is needed, so the middle of the two critical greys stands in when the
    // search offers none.
    if (candidates.empty())
        candidates.push_back((info.firstCriticalGrey + info.secondCriticalGrey) / 2);
    keepInsideSampledGreys(histogram, candidates);
    // Runs after keepInsideSampledGreys, which can change both values and count. Candidates 105,
    // 100, 110 get flags 0, 2, 1: flag 1 lies above the first candidate, 2 does not.
    for (size_t k = 1; k < candidates.size(); ++k)
        morphFlags.push_back(candidates[0] < candidates[k] ? 1 : 2);
    return static_cast<int>(candidates.size());
}

// Fills thresholds, morphFlags and thresholdInfo for the work area. MakeBinImage later reads the
// critical greys and rows from thresholdInfo, so this has to run before threshold images are made.
int CodeAreaDecodeUnit::CalcThresholdValueInfo()
{
    std::vector<int> unused;
    const int count = CalcThresholdValueInfo(preProInfo.image, &workArea, unused, thresholds, morphFlags, thresholdInfo);
    parameterCount = static_cast<unsigned>(count);
    return count;
}

// The meaning of binParam depends on the path: a grey level in threshold mode with thresholdFlag
// set, a block size exponent otherwise.
VTRef<VTMatrix> CodeAreaDecodeUnit::MakeBinImage(int binParam, DeblurMode mode, const VTRef<VTMatrix>& src,
                                                 KJQ_CodeArea& zone, ThresholdBinarizationInfo& info,
                                                 bool thresholdFlag, int morphFlag)
{
    if (!src || src->empty())
        return VTRef<VTMatrix>();
    if (mode != DM_THRESHOLD_BINARIZATION)
        return localBlock(src, binParam, zone);
    if (thresholdFlag) {
        VTRef<VTMatrix> out = thresholded(src.get(), binParam);
        if (!out || (morphFlag != 1 && morphFlag != 2))
            return out;
        // Above the first candidate bars grow: erode them back; at or
        // below it they thin: dilate.
        const int k = std::max(1, static_cast<int>(0.5f * zone.moduleSize + 0.5f));
        // k is half a module, rounded and at least 1: a module of 5 pixels gives 3. If the
        // morphology yields no image, the plain threshold image is used.
        VTRef<VTMatrix> morphed =
            VTBlur::Morphology(out.get(), morphFlag == 1 ? VT_MORPH_ERODE : VT_MORPH_DILATE, VT_MORPH_RECT, k, k);
        return morphed ? morphed : out;
    }
    // Without thresholdFlag, the local block image is the base and the two critical-grey images
    // serve to correct it in place. If one of the three is missing, local is returned uncorrected.
    VTRef<VTMatrix> low = thresholded(src.get(), info.firstCriticalGrey);
    VTRef<VTMatrix> high = thresholded(src.get(), info.secondCriticalGrey);
    VTRef<VTMatrix> local = localBlock(src, binParam, zone);
    VTRef<VTMatrix> gray = src;
    if (low && high && local)
        DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(gray, local, low, high, &zone, info);
    return local;
}

// Has to name the same modes as ModeImage; the overload taking a grey image from its caller uses
// this to refuse other modes.
bool CodeAreaDecodeUnit::BinarizesModeImage(DeblurMode mode)
{
    return mode == DM_DIRECT_BINARIZATION || mode == DM_THRESHOLD_BINARIZATION || mode == DM_GRAY_EQUALIZATION ||
           mode == DM_SMOOTHING || mode == DM_MORPHING || mode == DM_SHARPENING || mode == DM_SHARPENING_SMOOTHING;
}

VTRef<VTMatrix> CodeAreaDecodeUnit::GetBinVTMatrix(int binParam, DeblurMode mode, DecodeUnitSettings& settings,
                                                   VTRef<VTMatrix>& gray, std::map<int, VTRef<VTMatrix>>& images,
                                                   std::map<int, oneDAllDecodeRowInfo>& infos,
                                                   VTRef<KJQ_CodeArea> zone, ThresholdBinarizationInfo& info,
                                                   bool thresholdFlag, int morphFlag)
{
    if (mode == DM_DEEP_ANALYSIS || !zone)
        return VTRef<VTMatrix>();
    // binParam alone is the key, so one map must serve a single mode, zone and source image. A
    // null result is cached too and is not computed again.
    const auto cached = images.find(binParam);
    if (cached != images.end())
        return cached->second;
    VTRef<VTMatrix> result = MakeBinImage(binParam, mode, BinarizesModeImage(mode) ? gray : VTRef<VTMatrix>(), *zone,
                                          info, thresholdFlag, morphFlag);
    if (isLinearOrPostal(zone->formatContainer.locatedType))
        GetDecodeRowsInfo(result, zone, zone->formatContainer, binParam, settings, infos);
    images[binParam] = result;
    return result;
}

VTRef<VTMatrix> CodeAreaDecodeUnit::GetBinVTMatrix(int binParam, DeblurMode mode, DecodeUnitSettings& settings,
                                                   int morphFlag)
{
    if (mode == DM_DEEP_ANALYSIS)
        return VTRef<VTMatrix>();
    const auto cached = binImages.find(binParam);
    if (cached != binImages.end())
        return cached->second;
    VTRef<VTMatrix> result =
        MakeBinImage(binParam, mode, ModeImage(mode), workArea, thresholdInfo, useThresholdValues, morphFlag);
    const VTRef<VTMatrix>& mask = preProInfo.rotateMask;
    // Comparing against the mask needs equal size and type, so a mask that does not fit is
    // skipped.
    if (result && mask && (mode == DM_DIRECT_BINARIZATION || mode == DM_THRESHOLD_BINARIZATION) &&
        mask->rows() == result->rows() && mask->cols() == result->cols() && mask->type() == result->type()) {
        // Pixels the rotation brought in from outside the image are dark.
        cv::Mat& out = result->GetMat();
        out.setTo(255, mask->GetMat() == 255);
    }
    // Comes after the mask step, so the row information is taken from the image with its
    // rotated-in areas already set to 255.
    if (isLinearOrPostal(workArea.formatContainer.locatedType))
        GetDecodeRowsInfo(result, workArea.formatContainer, binParam, settings);
    binImages[binParam] = result;
    return result;
}

// Walks the middle row of the high-threshold image, picks black runs as wide as a narrow or wide
// bar, and uses the dividing lines found around each upright one to correct local.
void CodeAreaDecodeUnit::DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(VTRef<VTMatrix>& gray,
                                                                                 VTRef<VTMatrix>& local,
                                                                                 VTRef<VTMatrix>& low,
                                                                                 VTRef<VTMatrix>& high,
                                                                                 KJQ_CodeArea* zone,
                                                                                 ThresholdBinarizationInfo& info)
{
    if (!zone || !gray || !local || !low || !high || info.innerBottom - info.innerTop <= 10)
        return;
    const cv::Mat& h = high->GetMat();
    if (h.size() != local->GetMat().size() || h.size() != low->GetMat().size() || h.rows < 3)
        return;
    const float m = zone->moduleSize;
    const int mi = static_cast<int>(m + 0.5f);
    // The clamp to 1 and rows - 2 keeps the rows above and below inside the image.
    const int row = std::min(std::max((info.innerTop + info.innerBottom) / 2, 1), h.rows - 2);
    const int g = info.statFlag ? static_cast<int>(m + 0.5f) : static_cast<int>(m + 0.3f);
    const int wide = static_cast<int>(2.4f * m + 0.5f);
    const float narrowLow = std::max(2.0f, 0.6f * m);
    // With m = 3 and statFlag unset, g is 3 and wide is 7: runs of 2 to 5 pixels count as narrow
    // bars, 7 or more as wide ones, and 6 fits neither and is skipped.
    const int narrowHigh = std::min(wide, g + 2);
    const unsigned char* up = h.ptr<unsigned char>(row - 1);
    const unsigned char* mid = h.ptr<unsigned char>(row);
    const unsigned char* down = h.ptr<unsigned char>(row + 1);
    const int width = std::min(gray->cols(), h.cols);
    // A colour change is real when the pixels above and below agree with
    // it; a single agreeing neighbour asks the next pixel.
    const auto realChange = [&](int x) {
        const int sure = IsBlackWhiteDividedPoint(mid[x], up[x], down[x]);
        if (sure == 2)
            return true;
        if (sure == 1 && x + 1 < width)
            return mid[x + 1] == mid[x] && IsBlackWhiteDividedPoint(mid[x + 1], up[x + 1], down[x + 1]) == 2;
        return false;
    };
    int colour = mid[0];
    int start = 0;
    for (int i = 1; i < width; ++i) {
        // A change its neighbours do not confirm is ignored, so a speck becomes part of the
        // surrounding run instead of splitting it.
        if (mid[i] == colour || !realChange(i))
            continue;
        const int r = i - start;
        // The run spans start to i - 1. It must begin at least g pixels from the left edge. A run
        // is judged when a real change closes it, so one touching the right edge is not examined.
        if (colour == kDivideBlack && start >= g && (r >= wide || (r >= narrowLow && r <= narrowHigh))) {
            const int angle = CalcBarAngleByOneDBar(*high, info, row, i - 1, mi, true, kDivideBlack);
            // Accepts bars leaning at most 19 degrees from upright.
            if (angle >= 71 && angle <= 109) {
                std::vector<VT_LineSegmentEnhanced> lines;
                int single = 0, thin = 0;
                CalcDivideLinesVecThroughThresholdImg(*gray, *low, *high, *local, info, start, i, row, mi, angle, lines,
                                                      r >= wide, single, thin);
                // The lines are used in pairs, so an odd number is discarded.
                if (!lines.empty() && lines.size() % 2 == 0)
                    DealWithLocalBlockBinImgByDivideLines(*local, lines, info, row, mi, single, thin);
            }
        }
        colour = mid[i];
        start = i;
    }
    // For modules under 4 pixels with statFlag set, a second pass draws bars from the low
    // threshold. It comes last so that the corrections above do not overwrite it.
    if (info.statFlag && m < 4)
        DealWithSmallModuleSizeAndBackgoundTooBlur(local, zone, low, info);
}

void CodeAreaDecodeUnit::DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(VTRef<VTMatrix>& gray,
                                                                                 VTRef<VTMatrix>& local,
                                                                                 VTRef<VTMatrix>& low,
                                                                                 VTRef<VTMatrix>& high)
{
    DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(gray, local, low, high, &workArea, thresholdInfo);
}

// Takes each black run on the middle row of threshold as a bar and paints it into bin along its
// slant. Both images must have the same size, since positions found in one are drawn in the other.
void CodeAreaDecodeUnit::DealWithSmallModuleSizeAndBackgoundTooBlur(VTRef<VTMatrix>& bin, KJQ_CodeArea* zone,
                                                                    VTRef<VTMatrix>& threshold,
                                                                    ThresholdBinarizationInfo& info)
{
    if (!zone || !bin || !threshold || bin->GetMat().size() != threshold->GetMat().size())
        return;
    const cv::Mat& t = threshold->GetMat();
    const int k = static_cast<int>(zone->moduleSize + 0.5f);
    const int row = (info.innerTop + info.innerBottom) / 2;
    if (k < 1 || row < 0 || row >= t.rows)
        return;
    const unsigned char* mid = t.ptr<unsigned char>(row);
    int x = 0;
    while (x < t.cols) {
        if (mid[x] != kDivideBlack) {
            ++x;
            continue;
        }
        const int start = x;
        // x ends one past the run, so x - 1 is its last black pixel and the next search continues
        // from x.
        while (x < t.cols && mid[x] == kDivideBlack)
            ++x;
        const int angle = CalcBarAngleByOneDBar(*threshold, info, row, x - 1, k, true, kDivideBlack);
        if (angle < 71 || angle > 109)
            continue;
        std::vector<VT_LineSegmentEnhanced> lines;
        CalcStartDividLineInSpecify(*threshold, info, start, x, row, k, angle, lines);
        // Each bar is painted from two lines; any other count leaves it untouched.
        if (lines.size() != 2)
            continue;
        // The first line is painted k wide, the second k / 2 + 1. For k = 3 both shift by -1 and
        // the widths are 3 and 2; for k = 4 the shifts are -2 and -1 and the widths 4 and 3.
        const int shifts[2] = {k / 2, 1};
        const int widths[2] = {k, k / 2 + 1};
        for (int j = 0; j < 2; ++j) {
            VT_LineSegmentEnhanced line = lines[j];
            CalcHorizontalShiftLine(line, -shifts[j]);
            // Evaluating the line at the outer rows extends the stroke over the zone's full
            // height, although the bar was found on one row.
            const VTPoint_<int> p0(static_cast<int>(line.CalcX(info.outerTop) + 0.5f), info.outerTop);
            const VTPoint_<int> p1(static_cast<int>(line.CalcX(info.outerBottom) + 0.5f), info.outerBottom);
            FillPixelsInBinImgAngle(*bin, p0, p1, widths[j], kDivideBlack);
        }
    }
}

void CodeAreaDecodeUnit::DealWithSmallModuleSizeAndBackgoundTooBlur(VTRef<VTMatrix>& bin, VTRef<VTMatrix>& threshold)
{
    DealWithSmallModuleSizeAndBackgoundTooBlur(bin, &workArea, threshold, thresholdInfo);
}

}  // namespace kjq
}  // namespace veltrosan
