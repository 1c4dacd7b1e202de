/*
 * Checks how CodeAreaDecodeUnit turns a grey zone into the binary images that decode attempts work
 * on: block-size levels, thresholds, threshold and local-block images, and the repair of merged
 * bars. The first tests use small synthetic matrices with results counted by hand. The others draw
 * linear symbols with zint, degrade them with ImageMagick and judge the images by zint's module
 * runs or by what zbarimg reads. Levels or thresholds are calculated first, then GetBinVTMatrix
 * makes the image and keeps it in a map that the caller owns. Dark pixels are 255 in the binary
 * images.
 */
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ZoneFixtures.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(BinarizationLevels, ImageAndModuleRules)
{
    struct Case {
        int rows, cols, type;
        float module;
        // Exponents of two, not pixels: level 3 stands for blocks of 8 pixels. The comparison
        // includes their order.
        std::vector<int> levels;
    } const cases[] = {
        {40, 300, LBF_DATAMATRIX, 0.2f, {2, 3, 5}},  // module below one pixel: image levels only
        {40, 300, LBF_ONED, 2, {2, 3, 5, 4}},        // 4d = 8 -> 4
        {8, 8, LBF_ONED, 2, {2, 4, 5, 6}},           // 8 -> 4, 12 -> 4 taken -> 5, 16 -> 5 taken -> 6
        {1, 300, LBF_ONED, 2, {}},                   // too small for any
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << " m " << c.module);
        VTRef<KJQ_CodeArea> zone = BoxZone(c.type, 0, 0, c.cols, c.rows);
        zone->moduleSize = c.module;
        // The stale 99 must be gone afterwards, also in the case that yields no level: the call
        // replaces the list instead of adding to it.
        std::vector<int> levels = {99};
        VTRef<VTMatrix> image = NoiseImage(c.cols, c.rows);
        const int n = CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION, image, zone.get(), levels, 1);
        EXPECT_EQ(c.levels, levels);
        // The returned count is at least 1 even when the list is empty, so the count must not be
        // used to index the levels.
        EXPECT_EQ(std::max<size_t>(1, c.levels.size()), static_cast<size_t>(n));
    }
    // A QR zone with diagonal extents 100 and 120, module 4: the first
    // level is 2 (o = 4 is nearer 4 than 8).
    VTRef<KJQ_CodeArea> qr = Zone(LBF_QR_CODE, {{0, 0}, {100, 0}, {100, 120}, {0, 120}});
    qr->moduleSize = 4;
    std::vector<int> levels;
    CodeAreaDecodeUnit::CalDecodeBinBlockSize(40, 300, levels, qr.get(), 1);
    ASSERT_EQ(3u, levels.size());
    EXPECT_EQ(2, levels[0]);
    // The scale factor counts into the module size: module 1 at factor 2
    // is module 2.
    VTRef<KJQ_CodeArea> oned = BoxZone(LBF_ONED, 0, 0, 300, 40);
    oned->moduleSize = 1;
    // The list still holds the three QR levels, so it is emptied before the next call fills it.
    levels.clear();
    CodeAreaDecodeUnit::CalDecodeBinBlockSize(40, 300, levels, oned.get(), 2);
    EXPECT_EQ((std::vector<int>{2, 3, 5, 4}), levels);
}

TEST(BinarizationImages, ThresholdMorphologyAndCache)
{
    // One single dark pixel and one 3 x 3 square on a light ground: growing and shrinking change
    // them by different, countable amounts.
    cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(200));
    grey(cv::Rect(10, 10, 1, 1)).setTo(20);
    grey(cv::Rect(20, 20, 3, 3)).setTo(20);
    VTRef<VTMatrix> src = MakeRef<VTMatrix>(grey);
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 0, 0, 40, 40);
    zone->moduleSize = 3;  // k = int(2.0) = 2
    DecodeUnitSettings settings;
    ThresholdBinarizationInfo info;
    struct Case {
        // 0 leaves the thresholded image as it is, with 1 + 9 dark pixels. 2 grows the dark spots
        // by a 2 x 2 kernel: the pixel becomes 2 x 2 and the square 4 x 4, 4 + 16. 1 shrinks them:
        // the pixel vanishes and the square becomes 2 x 2, 0 + 4.
        int morph;
        int dark;  // dark pixels after the morphology
    } const cases[] = {{0, 1 + 9}, {2, 4 + 16}, {1, 0 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.morph);
        // New maps for each case, since an image left from the case before would be returned in
        // place of one with the new morphology.
        std::map<int, VTRef<VTMatrix>> images;
        std::map<int, oneDAllDecodeRowInfo> rows;
        VTRef<VTMatrix> bin = CodeAreaDecodeUnit::GetBinVTMatrix(128, DM_THRESHOLD_BINARIZATION, settings, src, images,
                                                                 rows, zone, info, true, c.morph);
        ASSERT_TRUE(bin);
        EXPECT_EQ(c.dark, cv::countNonZero(bin->GetMat()));
        // Asking again with morphology 0 gives back the very same object: the cached image is
        // found by its threshold, whatever morphology it was made with.
        EXPECT_EQ(bin.get(), CodeAreaDecodeUnit::GetBinVTMatrix(128, DM_THRESHOLD_BINARIZATION, settings, src, images,
                                                                rows, zone, info, true, 0)
                                 .get());
        EXPECT_TRUE(rows.empty());  // not a linear zone
    }
    std::map<int, VTRef<VTMatrix>> images;
    std::map<int, oneDAllDecodeRowInfo> rows;
    // These two modes give no image, so a caller has to be ready for null.
    EXPECT_FALSE(CodeAreaDecodeUnit::GetBinVTMatrix(3, DM_DEEP_ANALYSIS, settings, src, images, rows, zone, info, true, 0));
    EXPECT_FALSE(CodeAreaDecodeUnit::GetBinVTMatrix(3, DM_BASED_ON_LOC_BIN, settings, src, images, rows, zone, info,
                                                    true, 0));
}

// The local-block image is the hybrid binarizer's, pixel for pixel.
TEST(BinarizationImages, LocalBlockImageIsTheBinarizersBitMatrix)
{
    for (cv::Size size : {cv::Size(400, 300), cv::Size(30, 20)}) {
        VTRef<VTMatrix> src = NoiseImage(size.width, size.height);
        cv::GaussianBlur(src->GetMat(), src->GetMat(), cv::Size(9, 9), 3);
        VTRef<VTMatrix> ours;
        KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(src, ours, 8);
        ASSERT_TRUE(ours);
        // 3 is the exponent of the block size of 8 given above, so both images are made with the
        // same blocks.
        zxing::HybridBinarizer hybrid(src, 3);
        VTRef<VTMatrix> bits = zxing::BitMatrixConvertToVTMatrix(*hybrid.getBlackMatrix());
        // NORM_INF is the largest difference of any pixel, so 0 means that the images are
        // identical.
        EXPECT_EQ(0, cv::norm(ours->GetMat(), bits->GetMat(), cv::NORM_INF)) << size;
        EXPECT_TRUE(ours->IsBinaryImage());
    }
}

// Inner rows spanning 10 rows leave the local-block image alone, however
// merged its bars.
TEST(BinarizationRepair, ShortZonesAreNotRepaired)
{
    cv::Mat bars(40, 200, CV_8UC1, cv::Scalar(0));
    // Both threshold images have a bar 60 columns wide that the local-block image lacks. Dark
    // pixels taken over from them would show in the count at the end.
    bars(cv::Rect(50, 0, 60, 40)).setTo(255);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(cv::Mat(40, 200, CV_8UC1, cv::Scalar(128)));
    VTRef<VTMatrix> local = MakeRef<VTMatrix>(cv::Mat(40, 200, CV_8UC1, cv::Scalar(0)));
    VTRef<VTMatrix> low = MakeRef<VTMatrix>(bars.clone()), high = MakeRef<VTMatrix>(bars.clone());
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 0, 15, 200, 10);
    zone->moduleSize = 4;
    ThresholdBinarizationInfo info;
    // Rows 15 to 25 are the span that counts as too short here, although the image itself is 40
    // rows high.
    info.innerTop = 15;
    info.innerBottom = 25;
    CodeAreaDecodeUnit::DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(gray, local, low, high, zone.get(),
                                                                                 info);
    EXPECT_EQ(0, cv::countNonZero(local->GetMat()));
}

// zint's module runs of a symbol, bar first.
std::vector<int> moduleRuns(const std::string& options, const std::string& data)
{
    // With --dump zint prints the module pattern as text, so the runs are in modules and free of
    // scale and rounding.
    return onedtest::ModuleRunsFromDump(
        symboltools::runChecked("zint " + options + " --notext --dump -d " + symboltools::shellQuote(data)));
}

// Runs of a binary row between its first and last dark pixel.
std::vector<int> rowRuns(const cv::Mat& bin, int y, int from, int to)
{
    // from and to are inclusive and must lie within the row. If there is no dark pixel, from moves
    // past to, the second loop stops at once and the result is empty.
    while (from <= to && bin.at<unsigned char>(y, from) != 255)
        ++from;
    while (to >= from && bin.at<unsigned char>(y, to) != 255)
        --to;
    std::vector<int> out;
    for (int x = from; x <= to; ++x) {
        // A run opens at the first pixel and at each change of value; testing x == from first
        // keeps the look at x - 1 inside the range. Pixels 255 255 0 255 give 2, 1, 1. As both
        // ends are dark, the number of runs is odd.
        if (x == from || bin.at<unsigned char>(y, x) != bin.at<unsigned char>(y, x - 1))
            out.push_back(0);
        ++out.back();
    }
    return out;
}

// Fixture that renders a symbol, derives its zone and asks zbarimg for a second opinion. Its files
// have fixed names and are overwritten by the next call, so tests must work on the loaded images
// and not go back to the files.
class BinarizationOnSymbols : public symboltools::ScratchDirTest {
protected:
    // The symbol at scale px per module with a quiet zone, processed by
    // ImageMagick's arguments; zone on its ink box.
    cv::Mat render(const std::string& options, const std::string& data, double scale, const std::string& magick,
                   VTRef<KJQ_CodeArea>& zone)
    {
        const std::string png = m_dir + "/sym.png", out = m_dir + "/page.png";
        // The scale is halved because zint draws 2 pixels a module at scale 1.
        symboltools::runChecked("zint " + options + " --notext --height=20 --scale=" + std::to_string(scale / 2) +
                                " -o " + png + " -d " + symboltools::shellQuote(data));
        // The border comes before the caller's arguments, so blur and level changes treat symbol
        // and quiet zone alike.
        symboltools::runChecked("convert " + png + " -colorspace gray -bordercolor white -border 30x20 " + magick +
                                " " + out);
        const cv::Mat page = cv::imread(out, cv::IMREAD_GRAYSCALE);
        const cv::Mat ink = cv::imread(png, cv::IMREAD_GRAYSCALE);
        // On failure zone and ink_ are left untouched, so callers must check the returned page
        // before using either.
        if (page.empty() || ink.empty())
            return cv::Mat();
        ink_ = ink;
        // The offset is the border just added, and the - 1 puts the far sides on the last ink
        // pixel: a symbol 100 rows high spans rows 20 to 119. This holds as long as the caller's
        // arguments keep the page's size.
        zone = BoxZone(LBF_ONED, 30, 20, ink.cols - 1, ink.rows - 1);
        zone->moduleSize = static_cast<float>(scale);
        return page;
    }
    // Whether zbarimg reads data from a binary image (255 dark).
    bool reads(const cv::Mat& bin, const std::string& data)
    {
        const std::string path = m_dir + "/bin.png";
        cv::Mat printed;
        // zbarimg looks for dark bars on a light ground, while dark is 255 here.
        cv::bitwise_not(bin, printed);
        cv::imwrite(path, printed);
        // zbarimg prints the type before the data, hence the search. Just the first 11 characters
        // are looked for, which leaves out the check digit that zbarimg adds to a 12-digit EAN-13.
        return symboltools::run("zbarimg -q " + path).find(data.substr(0, 11)) != std::string::npos;
    }
    // The zone's threshold candidates on a page, with what the attempts need.
    struct Candidates {
        VTRef<VTMatrix> gray;
        std::vector<int> thresholds;
        // One per threshold: the morphology that GetBinVTMatrix is to apply after thresholding at
        // it.
        std::vector<char> flags;
        ThresholdBinarizationInfo info;
        int count = 0;
    };
    static Candidates thresholdCandidates(const cv::Mat& page, const VTRef<KJQ_CodeArea>& zone)
    {
        Candidates c;
        c.gray = MakeRef<VTMatrix>(page);
        std::vector<int> unused;
        c.count = CodeAreaDecodeUnit::CalcThresholdValueInfo(c.gray, zone.get(), unused, c.thresholds, c.flags, c.info);
        return c;
    }
    // The symbol as zint drew it, without border or degradation. Its size locates the symbol on
    // the page, and its pixels tell bars from spaces there.
    cv::Mat ink_;
};

// Low contrast under a light gradient: the first threshold lies between the
// page's bar and space greys, and thresholding there keeps every element.
TEST_F(BinarizationOnSymbols, ThresholdCandidatesOnALowContrastPage)
{
    VTRef<KJQ_CodeArea> zone;
    // The levels are squeezed into 30 to 80 percent, then multiplied by a gradient from white on
    // the left to gray85 on the right, so the same element is darker towards the right.
    const cv::Mat page =
        render("-b 20", "CU60-THRESH", 3, "+level 30%,80% \\( +clone -sparse-color Barycentric '0,0 white %[fx:w-1],0 gray85' \\) -compose multiply -composite", zone);
    ASSERT_FALSE(page.empty());
    const cv::Mat inkArea = page(cv::Rect(30, 20, ink_.cols, ink_.rows));
    // The undegraded symbol is the mask, so these are the mean greys that bars and spaces really
    // have on the degraded page.
    const double bar = cv::mean(inkArea, ink_ < 128)[0], space = cv::mean(inkArea, ink_ >= 128)[0];
    Candidates c = thresholdCandidates(page, zone);
    ASSERT_GE(c.count, 1);
    ASSERT_EQ(static_cast<size_t>(c.count), c.flags.size());
    EXPECT_EQ(0, c.flags[0]);
    // A threshold above the first one darkens more pixels and thickens the bars, so it comes with
    // 1, which shrinks dark areas. Any other comes with 2, which grows them.
    for (int k = 1; k < c.count; ++k)
        EXPECT_EQ(c.thresholds[0] < c.thresholds[k] ? 1 : 2, c.flags[k]);
    EXPECT_GT(c.thresholds[0], bar);
    EXPECT_LT(c.thresholds[0], space);
    EXPECT_EQ(20, c.info.innerTop);
    EXPECT_EQ(20 + ink_.rows - 1, c.info.innerBottom);

    std::map<int, VTRef<VTMatrix>> images;
    std::map<int, oneDAllDecodeRowInfo> rows;
    DecodeUnitSettings settings;
    VTRef<VTMatrix> bin = CodeAreaDecodeUnit::GetBinVTMatrix(c.thresholds[0], DM_THRESHOLD_BINARIZATION, settings,
                                                             c.gray, images, rows, zone, c.info, true, c.flags[0]);
    ASSERT_TRUE(bin);
    const std::vector<int> expected = moduleRuns("-b 20", "CU60-THRESH");
    // Compares the number of runs and not their widths: no bar or space may vanish or merge with
    // its neighbour.
    EXPECT_EQ(expected.size(), rowRuns(bin->GetMat(), page.rows / 2, 0, page.cols - 1).size());
    EXPECT_EQ(1u, rows.count(c.thresholds[0]));  // a linear zone records its rows
}

// Faint, blurred UPC symbols: their greys form a single peak, for which the
// critical-grey search answers levels outside the zone's range. Every
// candidate must still split the zone's pixels, and thresholding at the
// first keeps a symbol zbarimg reads.
TEST_F(BinarizationOnSymbols, FaintSymbolsOfOneGreyPeakGetThresholdsInsideTheirGreys)
{
    struct Case {
        const char* options;
        // 0496580 is a UPC-E number ending in 0, which expands to 04900000658. The check digit 2
        // and the leading 0 of EAN-13 then give the 0049000006582 that zbarimg prints.
        const char* data;
        const char* magick;
        const char* peerText;  // zbarimg gives both as EAN-13
    } const cases[] = {
        {"-b 37", "0496580", "-blur 0x0.6 +level 56%,68%", "0049000006582"},
        {"-b 37", "0496580", "-blur 0x0.8 +level 58%,68%", "0049000006582"},
        {"-b 34", "85481800011", "-blur 0x0.6 +level 56%,68%", "0854818000116"},
        {"-b 34", "85481800011", "-blur 0x0.8 +level 58%,68%", "0854818000116"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.magick);
        VTRef<KJQ_CodeArea> zone;
        const cv::Mat page = render(c.options, c.data, 2, c.magick, zone);
        ASSERT_FALSE(page.empty());
        Candidates found = thresholdCandidates(page, zone);
        ASSERT_GE(found.count, 1);
        const ThresholdBinarizationInfo& box = found.info;
        double darkest = 0, lightest = 0;
        // The box's right and bottom are inclusive, hence the + 1 in both sizes.
        cv::minMaxLoc(page(cv::Rect(box.outerLeft, box.innerTop, box.outerRight - box.outerLeft + 1,
                                    box.innerBottom - box.innerTop + 1)),
                      &darkest, &lightest);
        for (int level : found.thresholds) {
            // The darkest grey may itself be a threshold but the lightest may not, since at that
            // level no light pixel would be left.
            EXPECT_GE(level, darkest);
            EXPECT_LT(level, lightest);
        }
        std::map<int, VTRef<VTMatrix>> images;
        std::map<int, oneDAllDecodeRowInfo> rows;
        DecodeUnitSettings settings;
        VTRef<VTMatrix> bin = CodeAreaDecodeUnit::GetBinVTMatrix(found.thresholds[0], DM_THRESHOLD_BINARIZATION,
                                                                 settings, found.gray, images, rows, zone, found.info,
                                                                 true, found.flags[0]);
        ASSERT_TRUE(bin);
        EXPECT_TRUE(reads(bin->GetMat(), c.peerText)) << "threshold " << found.thresholds[0];
    }
}

// Faint UPC symbols, evenly grey or washed out by glare towards one side:
// the local-block attempts of the linear zone must keep symbols zbarimg
// reads, where blocks judged flat by the usual grey range leave them blank.
// A symbol of ordinary contrast keeps the binarizer's usual image.
TEST_F(BinarizationOnSymbols, LocalBlockAttemptsOfFaintSymbolsKeepTheirBars)
{
    // Screen compositing lightens the left edge by gray55 and leaves the right edge, where the
    // gradient is black, as it was. Contrast is therefore weakest at the left.
    const std::string glare =
        "\\( +clone -sparse-color Barycentric '0,0 gray55 %[fx:w-1],0 black' \\) -compose screen -composite";
    struct Case {
        const char* options;
        const char* data;
        double scale;
        std::string magick;
        const char* peerText;  // zbarimg gives both as EAN-13
        bool faint;
    } const cases[] = {
        {"-b 37", "0496580", 2, "-blur 0x0.6 +level 56%,68%", "0049000006582", true},
        {"-b 34", "85481800011", 2, "-blur 0x0.6 +level 56%,68%", "0854818000116", true},
        {"-b 37", "0496580", 3, glare + " -blur 0x1 +level 50%,68%", "0049000006582", true},
        {"-b 34", "85481800011", 3, glare + " -blur 0x1 +level 50%,68%", "0854818000116", true},
        {"-b 34", "85481800011", 2, "-blur 0x0.6", "0854818000116", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.magick);
        VTRef<KJQ_CodeArea> zone;
        const cv::Mat page = render(c.options, c.data, c.scale, c.magick, zone);
        ASSERT_FALSE(page.empty());
        VTRef<VTMatrix> gray = MakeRef<VTMatrix>(page);
        std::vector<int> levels;
        CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION, gray, zone.get(), levels, 1);
        ASSERT_FALSE(levels.empty());
        // Stays at its defaults because this mode needs no threshold calculation first, unlike the
        // repair test below.
        ThresholdBinarizationInfo info;
        for (int level : levels) {
            SCOPED_TRACE(level);
            std::map<int, VTRef<VTMatrix>> images;
            std::map<int, oneDAllDecodeRowInfo> rows;
            DecodeUnitSettings settings;
            // With false, the first argument is a block level; the threshold calls above pass true
            // and a grey value there.
            VTRef<VTMatrix> bin = CodeAreaDecodeUnit::GetBinVTMatrix(level, DM_DIRECT_BINARIZATION, settings, gray,
                                                                     images, rows, zone, info, false, 0);
            ASSERT_TRUE(bin);
            if (c.faint) {
                EXPECT_TRUE(reads(bin->GetMat(), c.peerText));
                continue;
            }
            // An ordinary symbol must give exactly what the plain generator makes with blocks of 1
            // << level pixels, so the treatment of faint symbols must not touch it.
            VTRef<VTMatrix> usual;
            KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(gray, usual, 1 << level);
            ASSERT_TRUE(usual);
            EXPECT_TRUE(reads(bin->GetMat(), c.peerText));
            EXPECT_EQ(0, cv::norm(bin->GetMat(), usual->GetMat(), cv::NORM_INF));
        }
    }
}

// A faint and an ordinary page of one symbol, of one size, whose local
// blocks read flat blocks differently. A thread that binarizes one after the
// other, or one image whose pixels change, makes what a fresh thread makes.
TEST_F(BinarizationOnSymbols, LocalBlockImagesFollowThePixelsTheyAreMadeFrom)
{
    VTRef<KJQ_CodeArea> zone;
    const cv::Mat faint = render("-b 37", "0496580", 2, "-blur 0x0.6 +level 56%,68%", zone);
    const cv::Mat plain = render("-b 37", "0496580", 2, "-blur 0x0.6", zone);
    ASSERT_FALSE(faint.empty());
    // Equal sizes let copyTo below write into the existing buffer instead of allocating another
    // one, which is what makes the reuse a real test.
    ASSERT_EQ(faint.size(), plain.size());
    // Uses new maps for each call, so the caller's cache can't supply the image. What could still
    // carry over is state kept per thread or with the image. A missing result becomes an empty
    // Mat, which the assertions below catch for the reference images.
    const auto binarize = [&zone](const VTRef<VTMatrix>& gray, int level) {
        std::map<int, VTRef<VTMatrix>> images;
        std::map<int, oneDAllDecodeRowInfo> rows;
        DecodeUnitSettings settings;
        ThresholdBinarizationInfo info;
        VTRef<VTMatrix> source = gray;
        VTRef<VTMatrix> bin = CodeAreaDecodeUnit::GetBinVTMatrix(level, DM_DIRECT_BINARIZATION, settings, source,
                                                                 images, rows, zone, info, false, 0);
        return bin ? bin->GetMat().clone() : cv::Mat();
    };
    const auto fresh = [&binarize](const cv::Mat& page, int level) {
        cv::Mat out;
        // A new thread starts without any thread-local state from earlier calls. Joining at once
        // makes the capture by reference valid and out ready to return.
        std::thread([&] { out = binarize(MakeRef<VTMatrix>(page.clone()), level); }).join();
        return out;
    };
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        const cv::Mat faintBin = fresh(faint, level), plainBin = fresh(plain, level);
        ASSERT_FALSE(faintBin.empty());
        ASSERT_FALSE(plainBin.empty());
        VTRef<VTMatrix> gray = MakeRef<VTMatrix>(faint.clone());
        EXPECT_EQ(0, cv::norm(binarize(gray, level), faintBin, cv::NORM_INF));
        // The same image and buffer with new pixels.
        plain.copyTo(gray->GetMat());
        EXPECT_EQ(0, cv::norm(binarize(gray, level), plainBin, cv::NORM_INF));
        faint.copyTo(gray->GetMat());
        EXPECT_EQ(0, cv::norm(binarize(gray, level), faintBin, cv::NORM_INF));
        // Last, another image object on the thread that has just binarized the faint one.
        EXPECT_EQ(0, cv::norm(binarize(MakeRef<VTMatrix>(plain.clone()), level), plainBin, cv::NORM_INF));
    }
}

// Elements of got that have the expected width (within one pixel) at the
// same position, counted from the first bar.
int matchingElements(const std::vector<int>& got, const std::vector<int>& modules, int px)
{
    // px is the width of a module in pixels: 2 modules at 2 pixels expect 4 and accept 3 to 5.
    // Elements are paired by index, so one merged bar shifts all that follow and costs far more
    // than a single match. Surplus elements of the longer list are ignored.
    int count = 0;
    for (size_t i = 0; i < std::min(got.size(), modules.size()); ++i)
        if (std::abs(got[i] - modules[i] * px) <= 1)
            ++count;
    return count;
}

// Blur merges bars in the threshold images; the repaired local-block image
// follows zint's modules in more elements than the plain one.
TEST_F(BinarizationOnSymbols, MergedBarsAreSplitAlongDivideLines)
{
    struct Case {
        const char* options;
        const char* data;
    } const cases[] = {{"-b 20", "CU60-BLUR-128"}, {"-b 13", "590123412345"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        VTRef<KJQ_CodeArea> zone;
        const cv::Mat page = render(c.options, c.data, 2, "-blur 0x1.2", zone);
        ASSERT_FALSE(page.empty());
        VTRef<VTMatrix> gray = MakeRef<VTMatrix>(page);
        std::vector<int> unused, thresholds;
        std::vector<char> flags;
        ThresholdBinarizationInfo info;
        // Has to run before the repair: it fills info, whose inner rows also choose the row
        // measured below.
        CodeAreaDecodeUnit::CalcThresholdValueInfo(gray, zone.get(), unused, thresholds, flags, info);
        std::vector<int> levels;
        CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_THRESHOLD_BINARIZATION, gray, zone.get(), levels, 1);
        const std::vector<int> modules = moduleRuns(c.options, c.data);
        const int row = (info.innerTop + info.innerBottom) / 2;
        int beforeTotal = 0, afterTotal = 0;
        bool readOnlyRepaired = false;
        for (int level : levels) {
            VTRef<VTMatrix> plain;
            // The same blocks without repair, as the baseline for this level.
            KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(gray, plain, 1 << level);
            std::map<int, VTRef<VTMatrix>> images;
            std::map<int, oneDAllDecodeRowInfo> rows;
            DecodeUnitSettings settings;
            // Threshold mode with a block level and false asks for the local-block image, repaired
            // with the help of the threshold images.
            VTRef<VTMatrix> repaired = CodeAreaDecodeUnit::GetBinVTMatrix(level, DM_THRESHOLD_BINARIZATION, settings,
                                                                          gray, images, rows, zone, info, false, 0);
            ASSERT_TRUE(repaired);
            const int before = matchingElements(rowRuns(plain->GetMat(), row, 0, page.cols - 1), modules, 2);
            const int after = matchingElements(rowRuns(repaired->GetMat(), row, 0, page.cols - 1), modules, 2);
            const bool plainRead = reads(plain->GetMat(), c.data), repairedRead = reads(repaired->GetMat(), c.data);
            std::printf("%s blocks 2^%d: %d -> %d of %zu elements, zbarimg %d -> %d\n", c.options, level, before,
                        after, modules.size(), plainRead, repairedRead);
            beforeTotal += before;
            afterTotal += after;
            readOnlyRepaired = readOnlyRepaired || (repairedRead && !plainRead);
        }
        // Matches are summed over the levels, so a single level may gain nothing as long as the
        // repair helps overall.
        EXPECT_GT(afterTotal, beforeTotal);
        // For the EAN-13 symbol at least one level must also become readable to zbarimg through
        // the repair alone; the Code 128 one is not held to that.
        if (std::string(c.options) == "-b 13") {
            EXPECT_TRUE(readOnlyRepaired);
        }
    }
}

// The bars of a Code 128 turned by 10 degrees lean by 10 degrees either way.
TEST_F(BinarizationOnSymbols, BarAngleOfATurnedCrop)
{
    for (int turn : {10, -10}) {
        SCOPED_TRACE(turn);
        VTRef<KJQ_CodeArea> zone;
        const cv::Mat page = render("-b 20", "CU60-ANGLE", 3,
                                    "-background white -rotate " + std::to_string(turn) + " -threshold 50%", zone);
        ASSERT_FALSE(page.empty());
        cv::Mat bin;
        cv::threshold(page, bin, 127, 255, cv::THRESH_BINARY_INV);
        ThresholdBinarizationInfo info;
        // Limits the rows in which the bar may be followed to 25 on either side of the middle.
        info.innerTop = bin.rows / 2 - 25;
        info.innerBottom = bin.rows / 2 + 25;
        // The last pixel of the first bar wide enough to follow on the
        // middle row.
        const int row = bin.rows / 2;
        int x = 0;
        while (x < bin.cols && bin.at<unsigned char>(row, x) == 0)
            ++x;
        // Stops on the bar's last dark pixel. In a row without a bar x is already bin.cols, which
        // the assertion below rejects.
        while (x + 1 < bin.cols && bin.at<unsigned char>(row, x + 1) == 255)
            ++x;
        ASSERT_LT(x, bin.cols - 1);
        const int angle = CodeAreaDecodeUnit::CalcBarAngleByOneDBar(VTMatrix(bin), info, row, x, 3, true, 255);
        // Upright bars measure 90 degrees, so a clockwise turn by 10 gives 100 and the opposite
        // turn 80.
        EXPECT_NEAR(turn > 0 ? 100 : 80, angle, 2);
    }
}

}  // namespace
