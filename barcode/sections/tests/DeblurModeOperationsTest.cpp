/*
 * Tests how decode attempts are planned, ordered and finished: the id of a mode list, the sort and
 * interleaving of attempts, the adjustment of decoded results, the check for a binary zone image
 * and the judgement of possible one-dimensional formats. The ordering tests build bare attempts
 * and look at the resulting sequence. The judgement and binarization tests share one fixture whose
 * zone, parameter lists, caches and probe rows pass from call to call, so a test that makes
 * several calls depends on their order. In those tests a driver double supplies scripted answers
 * and records which binarizations and judgements were requested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "DecodeChainDriverDouble.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/VTTransform.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "sections/DeblurModeOperations.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "twod/common/DecoderResult.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The unit gets no zone, so it suits just the functions that order attempts by their own fields.
// The defaults make two attempts equal in score, parameter and index unless a test sets them
// apart.
MultiThreadUnit attempt(std::uint64_t format, int score = 0, int binParameter = 0, int binIndex = 0)
{
    MultiThreadUnit unit(nullptr, false, 0, false, DM_DIRECT_BINARIZATION);
    unit.barcodeFormat = format;
    unit.onedMaxRowScore = score;
    unit.binParam = binParameter;
    unit.binIndex = binIndex;
    return unit;
}

// Reduces the attempts to their formats in sequence, so that one comparison checks a whole
// ordering and a failure prints both lists.
std::vector<std::uint64_t> formats(const std::vector<MultiThreadUnit>& units)
{
    std::vector<std::uint64_t> out;
    for (const MultiThreadUnit& unit : units)
        out.push_back(unit.barcodeFormat);
    return out;
}

// With an empty mode list the id is the hash of the text "DeblurLevel_" followed by the level.
// Once modes are given the level no longer counts, so levels 9 and 3 give the same id, but the
// order of the modes does.
TEST(DeblurModes, NodeHashIdFromTheModesOrTheLevel)
{
    EXPECT_EQ(GenerateHashId(std::string("DeblurLevel_9")), DeblurModeOperations::DeblurModesHashId(9, {}));
    const std::vector<DeblurModeStruct> modes = {DeblurModeStruct(DM_SMOOTHING), DeblurModeStruct(DM_DEEP_ANALYSIS)};
    const std::vector<DeblurModeStruct> swapped = {modes[1], modes[0]};
    const std::string id = DeblurModeOperations::DeblurModesHashId(9, modes);
    // Searching backwards from position 0 can match at the very start and nowhere else, so a
    // result of 0 means that the id begins with this prefix.
    EXPECT_EQ(0u, id.rfind("DeblurModes_BKDR_", 0));
    EXPECT_NE(id, DeblurModeOperations::DeblurModesHashId(9, swapped));
    EXPECT_EQ(id, DeblurModeOperations::DeblurModesHashId(3, modes));
}

TEST(DeblurModes, AttemptsByScoreThenFormatPriorityOrBinarization)
{
    // Same binarization parameter: score, then format priority.
    EXPECT_TRUE(ThreadUnitCompare(attempt(BF_EAN_13, 5), attempt(BF_CODE_39, 3)));
    // Both attempts score 5, so the format decides and Code 39 goes ahead of EAN-13. The next line
    // swaps the arguments, which shows that the order holds in one direction.
    EXPECT_TRUE(ThreadUnitCompare(attempt(BF_CODE_39, 5), attempt(BF_EAN_13, 5)));
    EXPECT_FALSE(ThreadUnitCompare(attempt(BF_EAN_13, 5), attempt(BF_CODE_39, 5)));
    // Another parameter: the lower binarization index first, whatever the format.
    EXPECT_TRUE(ThreadUnitCompare(attempt(BF_EAN_13, 5, 3, 0), attempt(BF_CODE_39, 5, 4, 1)));
    // The index outweighs the format here: Code 39 wins at equal parameters, but with index 1
    // against 0 it has to wait behind EAN-13.
    EXPECT_FALSE(ThreadUnitCompare(attempt(BF_CODE_39, 5, 4, 1), attempt(BF_EAN_13, 5, 3, 0)));
}

// A leading run of UPC/EAN attempts is spread out by putting one attempt of another kind between
// its members. In the first case UPC-A and Code 39 change places; in the second the three UPC/EAN
// formats end up at positions 0, 2 and 4. One-track pharmacodes move behind everything else, while
// the two-track one stays with the ordinary formats.
TEST(DeblurModes, UpcEanRunsInterleavedAndOneTrackPharmacodesLast)
{
    struct Case {
        std::vector<std::uint64_t> in;
        std::vector<std::uint64_t> out;
    } const cases[] = {
        {{BF_EAN_13, BF_UPC_A, BF_CODE_39, BF_CODE_128}, {BF_EAN_13, BF_CODE_39, BF_UPC_A, BF_CODE_128}},
        {{BF_EAN_13, BF_EAN_8, BF_UPC_A, BF_CODE_39, BF_CODE_128, BF_ITF},
         {BF_EAN_13, BF_CODE_39, BF_EAN_8, BF_CODE_128, BF_UPC_A, BF_ITF}},
        // A single UPC/EAN attempt is no run.
        {{BF_EAN_13, BF_CODE_39, BF_CODE_128}, {BF_EAN_13, BF_CODE_39, BF_CODE_128}},
        {{BF_PHARMACODE_ONE_TRACK, BF_PHARMACODE_ONE_TRACK, BF_CODE_39, BF_PHARMACODE_TWO_TRACK},
         {BF_CODE_39, BF_PHARMACODE_TWO_TRACK, BF_PHARMACODE_ONE_TRACK, BF_PHARMACODE_ONE_TRACK}},
    };
    for (const Case& c : cases) {
        std::vector<MultiThreadUnit> units;
        for (std::size_t i = 0; i < c.in.size(); ++i)
            units.push_back(attempt(c.in[i], 0, 0, static_cast<int>(i)));
        // The last argument is the index of the final attempt, not the count, hence the minus one.
        AjustUPCEANOrder(units, 0, static_cast<int>(units.size()) - 1);
        EXPECT_EQ(c.out, formats(units));
    }
    // The two pharmacodes keep their order.
    std::vector<MultiThreadUnit> units = {attempt(BF_PHARMACODE_ONE_TRACK, 0, 0, 7),
                                          attempt(BF_PHARMACODE_ONE_TRACK, 0, 0, 8), attempt(BF_CODE_39)};
    // Code 39 moves to the front and pushes the pharmacodes to positions 1 and 2. Indexes 7 and 8
    // tell apart two attempts that would otherwise look the same, so a swap between them would
    // show.
    AjustUPCEANOrder(units, 0, 2);
    EXPECT_EQ(7, units[1].binIndex);
    EXPECT_EQ(8, units[2].binIndex);
}

// The corners are a square from 1 to 9, well away from the zone corners at 10 and 50 used below. A
// test can therefore tell from a single coordinate whether a result still has the decoder's
// corners or has taken the zone's.
VTRef<zxing::Result> decodedResult(const std::string& text, std::uint64_t format)
{
    zxing::Result::Points points = {MakeRef<zxing::ResultPoint>(1.0f, 1.0f), MakeRef<zxing::ResultPoint>(9.0f, 1.0f),
                                    MakeRef<zxing::ResultPoint>(9.0f, 9.0f), MakeRef<zxing::ResultPoint>(1.0f, 9.0f)};
    VTArrayRef<std::uint8_t> bytes = zxing::textBytes(text);
    return MakeRef<zxing::Result>(text, bytes, bytes, points, format, 2);
}

TEST(DeblurModes, AdjustedResults)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(200, 200);
    // Counter-clockwise corners: the result takes them as 0, 2, 1, 3.
    const VTPoint_<int> v[4] = {{10, 10}, {10, 50}, {50, 50}, {50, 10}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = LBF_QR_CODE;
    zone->moduleSize = 3.5f;
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(60, 60, CV_8UC1, 0, true);
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();

    std::vector<MultiThreadUnit> units;
    // The indexes assigned in this loop are 4, 5 and 6, counted from the units already stored. The
    // result priorities expected further down, 4 for the first and 5 for the second, are these
    // indexes.
    for (auto [text, format] : {std::pair<const char*, std::uint64_t>{"0012345678905", BF_EAN_13},
                                {"QR", BF_QR_CODE}, {"skipped", BF_CODE_39}}) {
        MultiThreadUnit unit(zone.get(), true, 0, false, DM_DEEP_ANALYSIS);
        unit.result = decodedResult(text, format);
        unit.binIndex = static_cast<int>(units.size()) + 4;
        unit.grayImage = image.get();
        units.push_back(unit);
    }
    // An attempt that did not decode must be passed over even though it carries a result: it adds
    // no pack, and its priority stays 0.
    units[2].isDecoded = false;
    std::vector<ResultPack> packs;
    DeblurModeOperations::AdjustResult(DM_DEEP_ANALYSIS, units, packs, true, transform);

    ASSERT_EQ(2u, packs.size());
    // The adjusted values are read through the attempts, because the adjustment changes the result
    // objects that they hold.
    zxing::Result& upc = *units[0].result;
    EXPECT_EQ(BF_UPC_A, upc.getBarcodeFormat());
    // An EAN-13 with a leading zero is a UPC-A with that zero removed, so 0012345678905 becomes
    // 012345678905. The raw bytes have to shrink along with the text: 13 become 12, and the final
    // digit 5 moves from index 12 to 11.
    EXPECT_EQ("012345678905", upc.getText());
    ASSERT_EQ(12, upc.getRawBytes().size());
    EXPECT_EQ('5', upc.getRawBytes()[11]);
    EXPECT_EQ(4, upc.getResultPriority());
    EXPECT_EQ(0, upc.getPackIndex());
    EXPECT_EQ(transform.get(), packs[0].transformMatrix.get());
    EXPECT_EQ(image.get(), packs[0].image.get());

    zxing::Result& qr = *units[1].result;
    EXPECT_EQ(5, qr.getResultPriority());
    EXPECT_EQ(-1, qr.getPackIndex());
    ASSERT_EQ(4u, qr.getResultPoints().size());
    EXPECT_EQ(50.0f, qr.getResultPoints()[1]->getX());
    EXPECT_EQ(50.0f, qr.getResultPoints()[1]->getY());
    EXPECT_EQ(4, qr.getModuleSize());  // 3.5 rounded half away from zero
    // Taken in the order 0, 2, 1, 3, the first two corners are (10,10) and (50,50), and the line
    // between them runs at 45 degrees.
    EXPECT_EQ(45, qr.getAngle());
    EXPECT_EQ(0, units[2].result->getResultPriority());

    // Without eanToUpcA the EAN-13 stays.
    std::vector<MultiThreadUnit> kept = {MultiThreadUnit(zone.get(), true, 0, false, DM_SMOOTHING)};
    kept[0].result = decodedResult("0012345678905", BF_EAN_13);
    // The packs of the first call are passed in again and not looked at afterwards; this part
    // concerns the result alone. It also runs with a null transform.
    DeblurModeOperations::AdjustResult(DM_SMOOTHING, kept, packs, false, VTRef<VTMatrix>());
    EXPECT_EQ(BF_EAN_13, kept[0].result->getBarcodeFormat());
    EXPECT_EQ(13, kept[0].result->getRawBytes().size());
    // The second corner is still the decoder's (9,1). Had the zone's corners been taken, as for
    // the QR code above, y would be 50.
    EXPECT_EQ(1.0f, kept[0].result->getResultPoints()[1]->getY());
}

// Produces real symbol images with the zint and convert command line tools, working in a scratch
// directory, so both tools have to be installed for its tests.
class BinaryZoneImage : public symboltools::ScratchDirTest {
protected:
    // The options go into the command unquoted, so one string may hold several of them. The file
    // names are fixed and a second call overwrites the first call's files, which does no harm
    // because the earlier image has already been read into memory.
    VTRef<VTMatrix> zintImage(const std::string& convertOptions)
    {
        const std::string png = m_dir + "/code.png";
        const std::string out = m_dir + "/out.png";
        symboltools::runChecked("zint -b 20 --scale=2 -d ABC123 -o " + symboltools::shellQuote(png));
        symboltools::runChecked("convert " + symboltools::shellQuote(png) + " -colorspace Gray " + convertOptions +
                                " " + symboltools::shellQuote(out));
        cv::Mat gray = cv::imread(out, cv::IMREAD_GRAYSCALE);
        // An unreadable file gives an empty matrix, not an exception. It is turned into a null
        // reference, which callers must check before they dereference it.
        return gray.empty() ? VTRef<VTMatrix>() : MakeRef<VTMatrix>(gray);
    }
    // The right and bottom corners lie 5 pixels outside the image, so the binary check also has to
    // cope with a zone that reaches past the pixels.
    static VTRef<KJQ_CodeArea> whole(const VTMatrix& image)
    {
        VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(image.cols(), image.rows());
        const VTPoint_<int> v[4] = {{0, 0}, {image.cols() + 5, 0}, {image.cols() + 5, image.rows() + 5},
                                    {0, image.rows() + 5}};
        area->SetVertices(v);
        return area;
    }
};

// Thresholding leaves two grey levels, whereas a blur of sigma 1 puts intermediate greys along the
// module edges. The symbol is the same both times, so the greys alone decide the answer.
TEST_F(BinaryZoneImage, ThresholdedIsBinaryBlurredIsNot)
{
    VTRef<VTMatrix> sharp = zintImage("-threshold 50%");
    ASSERT_TRUE(sharp);
    EXPECT_TRUE(DeblurModeOperations::IsOriginalCodeAreaBinImg(sharp, whole(*sharp)));
    VTRef<VTMatrix> blurred = zintImage("-blur 0x1");
    ASSERT_TRUE(blurred);
    EXPECT_FALSE(DeblurModeOperations::IsOriginalCodeAreaBinImg(blurred, whole(*blurred)));
}

// A zone 64 rows high is sampled with a step of 64 / 16 = 4 rows. A grey pixel in a row between
// two samples goes unnoticed, which the test fixes as accepted behaviour.
TEST(DeblurModes, BinaryCheckSamplesEverySixteenthOfTheRows)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 255, true);
    VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(100, 100);
    const VTPoint_<int> v[4] = {{0, 0}, {99, 0}, {99, 64}, {0, 64}};
    area->SetVertices(v);
    // Height 64: rows 0, 4, 8, ... are seen.
    image->GetMat().at<unsigned char>(5, 40) = 128;
    EXPECT_TRUE(DeblurModeOperations::IsOriginalCodeAreaBinImg(image, area));
    // Row 8 is two steps of 4 from the top and is therefore visited. The pixel in row 5 stays
    // grey, but it has just been shown not to matter, so the changed answer comes from this pixel.
    image->GetMat().at<unsigned char>(8, 40) = 128;
    EXPECT_FALSE(DeblurModeOperations::IsOriginalCodeAreaBinImg(image, area));
}

// The judgement's inputs for one zone; the driver double plays the zone
// decoder.
class OnedJudgement : public testing::Test {
protected:
    OnedJudgement()
    {
        zone->formatContainer.locatedType = LBF_ONED;
        zone->moduleSize = 5.0f;
    }
    // Passes the fixture's own members, so what one call writes is the next call's input: the list
    // of block sizes may come back shortened, and the probe rows stay in rowInfo. Tests with
    // several calls reset what they need in between.
    bool judge(DeblurMode mode, bool useThresholdValues = false)
    {
        return DeblurModeOperations::JudgeOnedPossibleFormats(nullptr, mode, blockSizes, thresholds, image, zone,
                                                              binImages, rowInfos, rowInfo, *thresholdInfo(),
                                                              BF_ONED, useThresholdValues, nullptr);
    }
    // A function-local static is built once and lives until the program ends, so a reference to it
    // stays valid however long the called code keeps it.
    static ThresholdBinarizationInfo* thresholdInfo()
    {
        // Only passed through to the zone decoder, which the double is.
        static ThresholdBinarizationInfo info;
        return &info;
    }
    // The two scores belong to the two reading directions. The confidence goes into the extra
    // score, which the merge with an earlier list draws on.
    static OnedFormatInfo candidate(std::uint64_t format, int first, int second, int confidence = 0)
    {
        OnedFormatInfo info;
        info.format = format;
        info.directionScore[0] = first;
        info.directionScore[1] = second;
        info.extraScore = confidence;
        return info;
    }
    static std::vector<std::uint64_t> candidateFormats(const KJQ_CodeArea& zone)
    {
        std::vector<std::uint64_t> out;
        for (const OnedFormatInfo& info : zone.oneDInfo.formats)
            out.push_back(info.format);
        return out;
    }

    // Tests set its fields before a call and read its records afterwards. The framework builds a
    // new fixture for each test, so no records carry over from one test to another.
    DriverDouble driver;
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(100, 100);
    std::vector<int> blockSizes = {2, 3, 4};
    std::vector<int> thresholds = {120, 140};
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(10, 10, CV_8UC1, 0, true);
    std::map<int, VTRef<VTMatrix>> binImages;
    std::map<int, oneDAllDecodeRowInfo> rowInfos;
    oneDAllDecodeRowInfo rowInfo;
};

// True means that decoding continues. A zone of another kind, missing block sizes or thresholds, a
// block size of 0 and a failed binarization must not end the work; they just leave the judgement
// out.
TEST_F(OnedJudgement, ExhaustedInputsGoOn)
{
    zone->formatContainer.locatedType = LBF_QR_CODE;
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    zone->formatContainer.locatedType = LBF_ONED;
    blockSizes.clear();
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    thresholds.clear();
    EXPECT_TRUE(judge(DM_THRESHOLD_BINARIZATION, true));
    blockSizes = {0};
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    // None of the calls so far got as far as a binarization, not even the one with block size 0,
    // so that value is rejected before it reaches the driver.
    EXPECT_TRUE(driver.binParameters.empty());
    blockSizes = {3};
    driver.binarize = false;
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    EXPECT_TRUE(driver.judgedTypes.empty());
}

// The localisation's binary image is judged as it is: no block sizes are
// needed, and a zone that only gets this image still gets its candidates.
TEST_F(OnedJudgement, LocalisationImageIsJudgedWithoutBlockSizes)
{
    blockSizes.clear();
    zone->formatContainer.locatedType = LBF_ONED | LBF_GS1_DATABAR;
    driver.judged = {candidate(BF_GS1_DATABAR_OMNIDIRECTIONAL, 60, 20)};
    EXPECT_TRUE(judge(DM_BASED_ON_LOC_BIN));
    EXPECT_EQ(std::vector<int>{LBF_ONED | LBF_GS1_DATABAR}, driver.judgedTypes);
    EXPECT_TRUE(driver.binParameters.empty());
    EXPECT_EQ(std::vector<std::uint64_t>{BF_GS1_DATABAR_OMNIDIRECTIONAL}, candidateFormats(*zone));
}

// With module size 5 the block sizes 2, 3, 4 yield 3, and with module size 40 they yield 2. When
// threshold values are in use, the first of them, 120, is taken instead.
TEST_F(OnedJudgement, ParameterIsTheFirstBlockLargerThanAModuleOrTheFirstThreshold)
{
    driver.similar = true;
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    EXPECT_TRUE(judge(DM_THRESHOLD_BINARIZATION, true));
    zone->moduleSize = 40.0f;
    EXPECT_TRUE(judge(DM_THRESHOLD_BINARIZATION));
    EXPECT_EQ((std::vector<int>{3, 120, 2}), driver.binParameters);
    EXPECT_EQ(BF_ONED, driver.binFormats);
    // Threshold binarization without threshold values keeps only its block size.
    EXPECT_EQ(std::vector<int>{2}, blockSizes);
    // Similar probe rows: the earlier judgement holds.
    EXPECT_TRUE(driver.judgedTypes.empty());
    // The double still reports similar rows, yet smoothing is judged all the same, so the shortcut
    // tested above does not cover this mode.
    EXPECT_TRUE(judge(DM_SMOOTHING));
    EXPECT_EQ(std::vector<int>{LBF_ONED}, driver.judgedTypes);
}

// Follows the scores through the merge. Code 128 reaches 40 + 18 = 58, EAN-13 keeps 50 and passes
// it on to EAN-8 and UPC-A, and Code 39 with 40 in both directions gets 41, which gives the
// expected descending order.
TEST_F(OnedJudgement, CandidatesExpandedMergedAndSorted)
{
    driver.probeRows.count = 3;
    driver.judged = {candidate(BF_CODE_39, 40, 40), candidate(BF_EAN_13, 50, 30), candidate(BF_CODE_128, 50, 30)};
    zone->oneDInfo.value3 = 0;
    zone->oneDInfo.formats = {candidate(BF_CODE_128, 0, 0, 90)};
    EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    // Code 128 matches the earlier read: 50 * 0.8 + 90 * 0.2; the others
    // take their larger score (plus one on a tie); UPC/EAN as all three.
    const std::vector<std::uint64_t> expected = {BF_CODE_128, BF_EAN_13, BF_EAN_8, BF_UPC_A, BF_CODE_39};
    EXPECT_EQ(expected, candidateFormats(*zone));
    ASSERT_EQ(5u, zone->oneDInfo.formats.size());
    EXPECT_EQ(58, zone->oneDInfo.formats[0].directionScore[0]);
    // After the merge the single score sits in the first slot, and -1 marks the second as no
    // longer in use.
    EXPECT_EQ(-1, zone->oneDInfo.formats[0].directionScore[1]);
    EXPECT_EQ(41, zone->oneDInfo.formats[4].directionScore[0]);
    EXPECT_EQ(3, rowInfo.count);

    // Without earlier probe rows the old list is merged (a UPC/EAN match
    // leans on the earlier confidence); with them it is dropped first.
    driver.judged = {candidate(BF_EAN_13, 50, 30)};
    zone->oneDInfo.formats = {candidate(BF_EAN_13, 0, 0, 90)};
    // The call above left 3 probe rows in rowInfo, so the count must be cleared to reach the
    // branch without earlier rows. For a UPC/EAN match the weights are reversed: 50 * 0.2 + 90 *
    // 0.8 = 82.
    rowInfo.count = 0;
    EXPECT_TRUE(judge(DM_SMOOTHING));
    EXPECT_EQ(82, zone->oneDInfo.formats[0].directionScore[0]);
    rowInfo.count = 1;
    EXPECT_TRUE(judge(DM_SMOOTHING));
    // With an earlier probe row the old confidence of 90 is gone before the merge, and what
    // remains is the larger of 50 and 30.
    EXPECT_EQ(50, zone->oneDInfo.formats[0].directionScore[0]);
}

TEST_F(OnedJudgement, JudgedByLocatedTypeAndStopsWhenTheJudgeDoes)
{
    // The casts give the braced list a single element type, since combining two flags with |
    // already yields an int.
    for (int located : {int(LBF_ONED), int(LBF_GS1_DATABAR), LBF_ONED | LBF_GS1_DATABAR, LBF_ONED | LBF_PDF417}) {
        zone->formatContainer.locatedType = located;
        // A leftover candidate is planted before each call. The last call makes no judgement, so
        // the empty list checked below shows that old candidates are removed and not carried on.
        zone->oneDInfo.formats = {candidate(BF_CODE_39, 1, 1)};
        EXPECT_TRUE(judge(DM_DIRECT_BINARIZATION));
    }
    EXPECT_EQ((std::vector<int>{LBF_ONED, LBF_GS1_DATABAR, LBF_ONED | LBF_GS1_DATABAR}), driver.judgedTypes);
    // No judgement for a zone that is also another kind: no candidates.
    EXPECT_TRUE(zone->oneDInfo.formats.empty());
    driver.judgeStops = true;
    zone->formatContainer.locatedType = LBF_ONED;
    EXPECT_FALSE(judge(DM_DIRECT_BINARIZATION));
}

class BinarizationAttempts : public OnedJudgement {
protected:
    // Units, flags and zone formats start afresh on each call, while block sizes, thresholds and
    // caches are those of the fixture. The closing 1.5 is the scale that a test later looks for in
    // the driver's records.
    std::vector<MultiThreadUnit> make(DeblurMode mode, bool useThresholdValues = false, bool judgeFormats = false)
    {
        std::vector<MultiThreadUnit> units;
        std::vector<char> flags;
        std::uint64_t zoneFormats = BF_ONED;
        DeblurModeOperations::InitBinParam(nullptr, mode, units, blockSizes, thresholds, flags, zone.get(), image,
                                           binImages, rowInfos, rowInfo, *thresholdInfo(), zoneFormats, BF_ONED,
                                           nullptr, useThresholdValues, judgeFormats, 1.5f);
        return units;
    }
};

TEST_F(BinarizationAttempts, CountsByModeAndZone)
{
    // One format per binarization makes the number of attempts equal the number of binarizations:
    // 3 for the three block sizes, 2 for the two thresholds.
    driver.attemptFormats = {BF_CODE_39};
    struct Case {
        DeblurMode mode;
        bool thresholdValues;
        int locatedType;
        std::size_t attempts;
    } const cases[] = {
        {DM_DIRECT_BINARIZATION, false, LBF_ONED, 3},   {DM_THRESHOLD_BINARIZATION, true, LBF_ONED, 2},
        {DM_THRESHOLD_BINARIZATION, false, LBF_ONED, 1}, {DM_SMOOTHING, false, LBF_ONED, 2},
        {DM_SMOOTHING, false, LBF_QR_CODE, 3},           {DM_DEEP_ANALYSIS, false, LBF_QR_CODE, 1},
        {DM_BASED_ON_LOC_BIN, false, LBF_ONED, 1},
    };
    for (const Case& c : cases) {
        zone->formatContainer.locatedType = c.locatedType;
        // An entry is put into the cache before each call, so an empty map afterwards proves that
        // the call cleared it.
        binImages[7] = image;
        const std::vector<MultiThreadUnit> units = make(c.mode, c.thresholdValues);
        EXPECT_EQ(c.attempts, units.size()) << c.mode << " " << c.locatedType;
        // Binarizing modes start with empty caches.
        const bool binarizing = c.mode != DM_DEEP_ANALYSIS && c.mode != DM_BASED_ON_LOC_BIN;
        EXPECT_EQ(binarizing, binImages.empty()) << c.mode;
    }
    EXPECT_EQ(1.5f, driver.scales.front());
}

// By score the order is EAN-13 (9), UPC-A (8), then Code 39 and Code 128 with 1 each, Code 39
// first by priority. Interleaving then exchanges UPC-A and Code 39.
TEST_F(BinarizationAttempts, SortedThenInterleavedAndJudgedZonesMarked)
{
    driver.attemptFormats = {BF_CODE_128, BF_UPC_A, BF_CODE_39, BF_EAN_13};
    driver.attemptScores = {1, 8, 1, 9};
    const std::vector<MultiThreadUnit> units = make(DM_DEEP_ANALYSIS);
    EXPECT_EQ((std::vector<std::uint64_t>{BF_EAN_13, BF_CODE_39, BF_UPC_A, BF_CODE_128}), formats(units));

    driver.judgeStops = true;
    EXPECT_FALSE(zone->isBoundFound);
    // The judgement runs here because the last argument is true. When it says stop, the zone is
    // marked instead of an error being returned.
    make(DM_DIRECT_BINARIZATION, false, true);
    EXPECT_TRUE(zone->isBoundFound);
}

TEST_F(BinarizationAttempts, OrderedAsTheAttemptsThemselvesSortAndInterleave)
{
    // Three binarizations of attempts whose parameters mix the order's keys
    // (no strict weak order), with UPC/EAN runs and one-track pharmacodes.
    driver.attemptFormats = {BF_CODE_128, BF_UPC_A, BF_EAN_13, BF_PHARMACODE_ONE_TRACK, BF_CODE_39,
                             BF_EAN_8,    BF_ITF,   BF_UPC_E,  BF_CODE_93,              BF_CODABAR};
    driver.attemptBinParams = {3, 3, 4, 3, 5, 4, 3, 5, 4, 3};
    // All scores equal, groups of equal scores, and strictly falling scores: the first set leaves
    // everything to parameter, index and format, the last mostly to the score.
    const struct {
        std::vector<int> scores;
    } cases[] = {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {{2, 7, 7, 1, 2, 7, 0, 7, 2, 1}}, {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}};
    for (const auto& c : cases) {
        driver.attemptScores = c.scores;
        std::vector<MultiThreadUnit> expected;
        std::uint64_t zoneFormats = BF_ONED;
        // Copies, so that building the reference cannot change the lists that the call to make
        // reads afterwards.
        std::vector<int> sizes = blockSizes, values = thresholds;
        std::vector<char> flags;
        for (int i = 0; i < 3; ++i)
            driver.CreateDecodeUnit(expected, DM_DIRECT_BINARIZATION, i, image, zone.get(), sizes, values, flags,
                                    false, zoneFormats, BF_ONED, nullptr);
        // Without a strict weak order the outcome depends on which pairs the sort compares. The
        // attempts under test must therefore come out as this very algorithm would leave them when
        // it starts from the same creation order.
        std::stable_sort(expected.begin(), expected.end(), ThreadUnitCompare);
        AjustUPCEANOrder(expected, 0, static_cast<int>(expected.size()) - 1);

        const std::vector<MultiThreadUnit> units = make(DM_DIRECT_BINARIZATION);
        ASSERT_EQ(expected.size(), units.size());
        for (std::size_t k = 0; k < units.size(); ++k) {
            EXPECT_EQ(expected[k].barcodeFormat, units[k].barcodeFormat) << k;
            EXPECT_EQ(expected[k].binIndex, units[k].binIndex) << k;
            EXPECT_EQ(expected[k].binParam, units[k].binParam) << k;
            EXPECT_EQ(expected[k].settings.barcodeFormat, units[k].settings.barcodeFormat) << k;
        }
    }
}

// Surplus candidates are not erased but get the score -1, so the list keeps its six entries. With
// ITF in third place entries 0 to 2 survive; with UPC-A there, entries 0 to 4 do.
TEST_F(BinarizationAttempts, FastScanZonesKeepThreeCandidatesOrFiveWithUpcEan)
{
    zone->locationMode = LM_ONED_FAST_SCAN;
    const std::vector<std::uint64_t> plain = {BF_CODE_39, BF_CODE_128, BF_ITF, BF_CODE_93, BF_CODABAR, BF_CODE_11};
    struct Case {
        std::uint64_t third;
        std::size_t kept;
    } const cases[] = {{BF_ITF, 3}, {BF_UPC_A, 5}};
    for (const Case& c : cases) {
        zone->oneDInfo.formats.clear();
        for (std::uint64_t format : plain)
            zone->oneDInfo.formats.push_back(candidate(format, 10, 10));
        zone->oneDInfo.formats[2].format = c.third;
        make(DM_DIRECT_BINARIZATION);
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(i < c.kept ? 10 : -1, zone->oneDInfo.formats[i].directionScore[0]) << i;
    }
}

}  // namespace
