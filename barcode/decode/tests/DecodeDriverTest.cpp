/*
 * Checks how the driver turns a located zone into decode attempts, and how it runs a batch of them
 * and shares what they find. The creation tests go through Attempts, which fills in fixed
 * parameter lists, and inspect the returned units. The batch tests replace the decoder hook, run
 * TryDecode on hand-made units and compare the log of decoder calls with the confidence, format
 * and flags left behind. Hooks and the g_ pointers they work through are shared by the whole
 * process, so they must be set before a run and two such tests cannot overlap.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZoneFixtures.h"
#include "decode/DecodeDriverHooks.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "decode/ZoneDecodeChainDriver.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {
namespace {

// Swaps in canned decoders for one test and restores the previous set.
class HookScope {
public:
    // The whole hook set is copied, so the destructor puts every hook back whichever of them the
    // test replaced, also when an ASSERT leaves the test early.
    HookScope() : m_saved(GetDecodeDriverHooks()) {}
    ~HookScope() { GetDecodeDriverHooks() = m_saved; }

private:
    DecodeDriverHooks m_saved;
};

// Index 0 holds the forward score and index 1 the reversed one; the row sets expected of the
// attempts use the same numbering.
OnedFormatInfo Evidence(std::uint64_t format, int forward, int reversed)
{
    OnedFormatInfo info;
    info.format = format;
    info.directionScore[0] = forward;
    info.directionScore[1] = reversed;
    return info;
}

// paramIndex picks from the fixed lists below, so index 1 gives binParam 4. With the default for
// allowed, every bit is set and no format is held back. The zone is passed as a bare pointer, so
// the caller's reference has to outlive the units.
std::vector<MultiThreadUnit> Attempts(KJQ_CodeArea* zone, DeblurMode mode, int paramIndex, std::uint64_t requested,
                                      VTRef<VTMatrix> image = VTRef<VTMatrix>(),
                                      std::uint64_t allowed = ~0ULL)
{
    std::vector<MultiThreadUnit> units;
    // The allowed mask goes before the requested one here, the reverse of this helper's own order.
    // Both are 64-bit masks, so the compiler would accept them swapped.
    KJQBarcodeDecoder::CreateDecodeUnit(units, mode, paramIndex, image, zone, {3, 4, 5}, {90, 120}, {0, 1}, false,
                                        allowed, requested, nullptr);
    return units;
}

// All formats are requested, yet the zone's single evidence entry yields a single attempt, for
// Code 128.
TEST(DecodeDriverAttempts, LinearZoneGetsOneAttemptPerParameterForItsEvidence)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 100, 100, 300, 80);
    zone->oneDInfo.formats = {Evidence(BF_CODE_128, 20, 60)};
    for (int index = 0; index < 3; ++index) {
        std::vector<MultiThreadUnit> units = Attempts(zone.get(), DM_DIRECT_BINARIZATION, index, BF_ALL);
        // Fatal on purpose of the next lines: they index units[0], which does not exist in an
        // empty list.
        ASSERT_EQ(units.size(), 1u) << "parameter " << index;
        EXPECT_EQ(units[0].barcodeFormat, BF_CODE_128);
        EXPECT_EQ(units[0].settings.barcodeFormat, BF_CODE_128);
        EXPECT_EQ(units[0].binParam, 3 + index);
        EXPECT_EQ(units[0].binIndex, index);
        EXPECT_EQ(units[0].onedFormatInfoIndex, 0);
        EXPECT_EQ(units[0].onedMaxRowScore, 60);
        // The reversed direction scored higher; the forward one falls
        // below half of the best.
        EXPECT_EQ(units[0].onedPrimaryRowSet, 1);
        // The forward score 20 is under 30, half of the best score 60, so the second row set is 2,
        // which is neither direction's index.
        EXPECT_EQ(units[0].onedSecondaryRowSet, 2);
    }
}

// The evidence names only Code 39, but its extended form and Code 32 are read by the same attempt.
// The settings carry every requested member of the family, while barcodeFormat names one: the
// extended form if requested, otherwise Code 39. A request for Code 39 and Code 32 thus gives Code
// 39 with both bits in the settings.
TEST(DecodeDriverAttempts, Code39AndItsExtendedFormShareOneAttempt)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 100, 100, 300, 80);
    zone->oneDInfo.formats = {Evidence(BF_CODE_39, 50, 10)};
    struct Case {
        std::uint64_t requested;
        std::uint64_t format;
        std::uint64_t settings;
    } cases[] = {
        {BF_CODE_39 | BF_CODE_39_EXTENDED, BF_CODE_39_EXTENDED, BF_CODE_39 | BF_CODE_39_EXTENDED},
        {BF_CODE_39, BF_CODE_39, BF_CODE_39},
        {BF_CODE_39_EXTENDED, BF_CODE_39_EXTENDED, BF_CODE_39_EXTENDED},
        {BF_CODE_39 | BF_CODE_32, BF_CODE_39, BF_CODE_39 | BF_CODE_32},
    };
    for (const Case& c : cases) {
        std::vector<MultiThreadUnit> units = Attempts(zone.get(), DM_THRESHOLD_BINARIZATION, 0, c.requested);
        ASSERT_EQ(units.size(), 1u) << std::hex << c.requested;
        EXPECT_EQ(units[0].barcodeFormat, c.format) << std::hex << c.requested;
        EXPECT_EQ(units[0].settings.barcodeFormat, c.settings) << std::hex << c.requested;
    }
}

// The same score of 21 is dropped beside a 77 for Code 128, but kept beside a 77 for the add-ons
// or when it is the only evidence. The 0xE0 entry is what yields the EAN-13 attempt, since the
// last case has nothing else.
TEST(DecodeDriverAttempts, WeakEvidenceIsDroppedBesideStrongButNotBesideTheAddOnScore)
{
    // The add-on entry scores the short add-on pattern, which the rows of
    // a small EAN/UPC symbol hold too: it must not keep the symbol out.
    struct Case {
        const char* name;
        std::vector<OnedFormatInfo> evidence;
        bool eanTried;
    } cases[] = {
        {"beside a strong Code 128", {Evidence(BF_CODE_128, 77, 61), Evidence(0xE0, 21, 21)}, false},
        {"beside the add-on", {Evidence(BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON, 77, 61), Evidence(0xE0, 21, 21)},
         true},
        {"alone", {Evidence(0xE0, 21, 21)}, true},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 100, 100, 300, 80);
        zone->oneDInfo.formats = c.evidence;
        bool eanTried = false;
        // Other units may be present, so the loop looks for an EAN-13 attempt anywhere in the list
        // instead of checking its size.
        for (const MultiThreadUnit& unit : Attempts(zone.get(), DM_DIRECT_BINARIZATION, 0, BF_ALL))
            eanTried = eanTried || unit.barcodeFormat == BF_EAN_13;
        EXPECT_EQ(eanTried, c.eanTried) << c.name;
    }
}

TEST(DecodeDriverAttempts, DataBarAttemptsReadTheirRowsBetterDirectionFirstAndKeepBoth)
{
    // The decoder reads a record's second direction with half the rows; an
    // upside-down symbol reads only reversed. Expanded scores saturate on
    // long symbols: then the end its first finder began a row at decides,
    // except in a stacked zone.
    const auto expanded = [](bool forwardStart, bool reversedStart) {
        // Equal scores cannot rank the directions, which leaves the choice to the two finder flags
        // set below.
        OnedFormatInfo info = Evidence(BF_GS1_DATABAR_EXPANDED, 100, 100);
        info.expandedFirstFinderAtStart[0] = forwardStart;
        info.expandedFirstFinderAtStart[1] = reversedStart;
        return info;
    };
    struct Case {
        const char* name;
        OnedFormatInfo evidence;
        bool stacked;
        int first;
        int second;
    } cases[] = {
        {"reversed scored higher", Evidence(BF_GS1_DATABAR_OMNIDIRECTIONAL, 7, 52), false, 1, 0},
        {"forward scored higher", Evidence(BF_GS1_DATABAR_OMNIDIRECTIONAL, 52, 7), false, 0, 1},
        {"tie, first finder read reversed", expanded(false, true), false, 1, 0},
        {"tie, first finder read forward", expanded(true, false), false, 0, 1},
        {"tie, first finder read reversed in a stacked zone", expanded(false, true), true, 0, 1},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_GS1_DATABAR, 100, 100, 300, 80);
        zone->dataBarInfo.isStacked = c.stacked;
        zone->oneDInfo.formats = {c.evidence};
        const std::vector<MultiThreadUnit> units = Attempts(zone.get(), DM_DIRECT_BINARIZATION, 0, BF_ALL);
        ASSERT_EQ(units.size(), 1u) << c.name;
        EXPECT_EQ(units[0].barcodeFormat, c.evidence.format) << c.name;
        EXPECT_EQ(units[0].onedPrimaryRowSet, c.first) << c.name;
        // The weaker direction stays as the second one even at 7 against 52, where a Code 128 zone
        // with 20 against 60 gives it up.
        EXPECT_EQ(units[0].onedSecondaryRowSet, c.second) << c.name;
    }
}

// The located type decides the format although everything is requested. Two separate masks can
// then empty the list: the allowed one given to the call and the zone's own formatFilter. The
// filter is set last because it stays on the zone and would affect the earlier checks.
TEST(DecodeDriverAttempts, TwoDimensionalZonesAreTriedAsTheirTypeOnly)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 100, 100, 200, 200);
    std::vector<MultiThreadUnit> units = Attempts(zone.get(), DM_DIRECT_BINARIZATION, 1, BF_ALL);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].barcodeFormat, BF_QR_CODE);
    EXPECT_EQ(units[0].binParam, 4);
    // Formats still open for the zone limit the attempt.
    EXPECT_TRUE(Attempts(zone.get(), DM_DIRECT_BINARIZATION, 1, BF_ALL, VTRef<VTMatrix>(), BF_DATAMATRIX).empty());
    // A recorded format restriction does too.
    zone->formatFilter = BF_DATAMATRIX;
    EXPECT_TRUE(Attempts(zone.get(), DM_DIRECT_BINARIZATION, 1, BF_ALL).empty());
}

// Unlike linear evidence, the postal formats are not split up: one attempt carries all four bits.
// QR Code and Code 128 are requested too, but must not reach the settings of a postal zone.
TEST(DecodeDriverAttempts, PostalZoneGetsOneAttemptForEveryPostalFormat)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_POSTALCODE, 100, 100, 400, 40);
    const std::uint64_t postal = BF_USPSINTELLIGENTMAIL | BF_POSTNET | BF_RM4SCC | BF_KIX;
    std::vector<MultiThreadUnit> units =
        Attempts(zone.get(), DM_DIRECT_BINARIZATION, 0, postal | BF_QR_CODE | BF_CODE_128);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].settings.barcodeFormat, postal);
}

// The mask follows from the zone type, and a mask of 0 means that no attempt is made. The narrow
// stacked mask applies only when the zone is DataBar alone: with the linear type added, a stacked
// zone gets the same mask as an unstacked DataBar one. A QR Code zone joined with DotCode gets
// nothing, while the next test shows that QR Code alone does get an attempt.
TEST(DecodeDriverAttempts, DeepAnalysisIsOneAttemptWithTheZoneTypesMask)
{
    const std::uint64_t requested = BF_ALL;
    struct Case {
        int located;
        bool stacked;
        std::uint64_t mask;
    } cases[] = {
        {LBF_ONED, false, 0x14813207ffULL},
        {LBF_GS1_DATABAR, true, 0x8003f800ULL},
        {LBF_GS1_DATABAR, false, 0x108133ffffULL},
        {LBF_ONED | LBF_GS1_DATABAR, true, 0x108133ffffULL},
        {LBF_PDF417, false, 0x82000000ULL},
        {LBF_DATAMATRIX, false, BF_DATAMATRIX},
        {LBF_MICRO_PDF417, false, 0x80080000ULL},
        {LBF_QR_CODE | LBF_DOTCODE, false, 0},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = BoxZone(c.located, 10, 10, 100, 100);
        zone->dataBarInfo.isStacked = c.stacked;
        std::vector<MultiThreadUnit> units =
            Attempts(zone.get(), DM_DEEP_ANALYSIS, 0, requested, MakeRef<VTMatrix>(200, 100, CV_8UC1, 0, true));
        ASSERT_EQ(units.size(), c.mask ? 1u : 0u) << "type " << c.located;
        if (c.mask) {
            EXPECT_TRUE(units[0].tryDeblurDecode);
            EXPECT_EQ(units[0].settings.barcodeFormat, c.mask) << "type " << c.located;
            // The mask goes into the settings only; the unit's own format keeps its default.
            EXPECT_EQ(units[0].barcodeFormat, MultiThreadUnit::kDefaultFormat);
        }
    }
}

// The limit is inclusive: a length of 5000 still gets its attempt and 5001 gets none, however
// short the other side is.
TEST(DecodeDriverAttempts, DeepAnalysisSkipsImagesLongerThan5000Pixels)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 10, 10, 100, 100);
    EXPECT_EQ(Attempts(zone.get(), DM_DEEP_ANALYSIS, 0, BF_ALL, MakeRef<VTMatrix>(8, 5000, CV_8UC1, 0, true)).size(),
              1u);
    EXPECT_TRUE(Attempts(zone.get(), DM_DEEP_ANALYSIS, 0, BF_ALL, MakeRef<VTMatrix>(8, 5001, CV_8UC1, 0, true)).empty());
}

// A batch of linear attempts whose decoder answers from a table: format
// of the attempt -> (result format, confidence, span of its first two
// points).
struct Canned {
    // Format the reading reports, which may differ from the attempt's, as when a Code 128 attempt
    // returns Industrial 25.
    std::uint64_t format;
    int confidence;
    // In pixels, to be weighed against the zone's 300 px first edge.
    int span;
    std::uint64_t host = 0;  // set: the result joins a reading of this format with its add-on
};
// The decoder hook is a bare function pointer and cannot carry data of its own, so the fixture
// lends it these two for the length of a test.
std::map<std::uint64_t, Canned>* g_canned = nullptr;
std::vector<std::uint64_t>* g_ran = nullptr;

// Logs the call before looking up an answer, so the log also shows attempts that read nothing. The
// lookup needs the exact mask: an entry for Code 39 does not answer an attempt for Code 39 and
// Code 32. A missing entry gives a null result, meaning nothing was read.
VTRef<zxing::Result> CannedDecode(VTContourImg*, CImageParameters*, const std::vector<KJQ_BarcodeFormatSpecification*>*,
                                  KJQ_CodeArea*, VTMatrix*, int, DataBarInfo&, int, int, int, int*,
                                  DecodeUnitSettings& settings)
{
    g_ran->push_back(settings.barcodeFormat);
    const auto found = g_canned->find(settings.barcodeFormat);
    if (found == g_canned->end())
        return VTRef<zxing::Result>();
    // Both points have the same y, so the distance between them is exactly the span.
    zxing::Result::Points points{MakeRef<zxing::ResultPoint>(100, 140), MakeRef<zxing::ResultPoint>(100 + found->second.span, 140)};
    const auto made = [&points](const char* text, std::uint64_t format) {
        return MakeRef<zxing::Result>(text, zxing::Result::Bytes(), zxing::Result::Bytes(), points, format, 2);
    };
    const bool joined = found->second.host != 0;
    auto result = made(joined ? "5901234123457-12" : "TEXT", found->second.format);
    result->setConfScore(found->second.confidence);
    // The joined result itself reports the add-on's format; the host's format appears only in the
    // first candidate.
    if (joined)
        result->setCandidateResults({made("5901234123457", found->second.host), made("12", found->second.format)});
    return result;
}

// Each test gets a fresh fixture object, so table, log and shared values start empty. The hooks
// member saves the set before SetUp replaces the decoder and restores it after TearDown.
class DecodeDriverBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_canned = &canned;
        g_ran = &ran;
        GetDecodeDriverHooks().decodeOnedAndDatabar = &CannedDecode;
        zone = BoxZone(LBF_ONED, 100, 100, 300, 80);
    }
    void TearDown() override
    {
        g_canned = nullptr;
        g_ran = nullptr;
    }

    // Builds one unit per format mask, in order. All units point at the same best and recorded, so
    // what one attempt finds is seen by the others, and by copies of the batch as well.
    std::vector<MultiThreadUnit> Batch(std::initializer_list<std::uint64_t> formats)
    {
        std::vector<MultiThreadUnit> units;
        for (std::uint64_t f : formats) {
            MultiThreadUnit unit(zone.get(), false, 0, false, DM_DIRECT_BINARIZATION);
            unit.barcodeFormat = f;
            unit.settings.barcodeFormat = f;
            unit.bestConfidence = &best;
            unit.recordedFormat = &recorded;
            units.push_back(unit);
        }
        return units;
    }
    // The batch is what runs; all is the full list of attempts, and next is the index in it from
    // which a later attempt to retry is sought.
    void Run(std::vector<MultiThreadUnit>& batch, std::vector<MultiThreadUnit>& all, int next = 0)
    {
        VTRef<VTMatrix> slot;
        KJQBarcodeDecoder::TryDecode(batch, 1, decoded, 0, next, all, &slot);
    }

    HookScope hooks;
    std::map<std::uint64_t, Canned> canned;
    std::vector<std::uint64_t> ran;
    VTRef<KJQ_CodeArea> zone;
    // This and the next two values carry over from one Run to the next, so a test that runs twice
    // resets whatever the second run must not see.
    int best = 0;
    // Bits of the formats read so far. Zero restricts nothing; otherwise an attempt needs at least
    // one bit in common to run.
    std::uint64_t recorded = 0;
    bool decoded = false;
};

// A confidence of 41 is enough to stop the other attempts, where 35 in the retry test is not.
// After an Industrial 25 reading the Code 39 attempt is left without a stop flag, but it still
// does not run, because the zone counts as decoded.
TEST_F(DecodeDriverBatch, ConfidentResultStopsTheOthersButCode39AfterIndustrial25)
{
    struct Case {
        std::uint64_t resultFormat;
        bool code39Stopped;
    } cases[] = {{BF_INDUSTRIAL_25, false}, {BF_CODE_128, true}};
    for (const Case& c : cases) {
        canned = {{BF_CODE_128, {c.resultFormat, 41, 300}}};
        ran.clear();
        best = 0;
        recorded = 0;
        decoded = false;
        std::vector<MultiThreadUnit> batch = Batch({BF_CODE_128, BF_CODE_39 | BF_CODE_32, BF_ITF});
        std::vector<MultiThreadUnit> all = batch;
        Run(batch, all);
        EXPECT_TRUE(batch[0].isDecoded);
        EXPECT_EQ(batch[1].settings.shouldStop(), c.code39Stopped) << std::hex << c.resultFormat;
        EXPECT_TRUE(batch[2].settings.shouldStop());
        EXPECT_EQ(best, 41);
        EXPECT_EQ(recorded, c.resultFormat);
        EXPECT_TRUE(decoded);
        // The zone is decoded: nothing after the first attempt runs.
        EXPECT_EQ(ran, (std::vector<std::uint64_t>{BF_CODE_128}));
    }
}

// A span of 179 falls just short of 180 and 181 just passes. The short reading marks its own unit
// as decoded, but leaves the zone undecoded and no format recorded, so the Code 39 attempt still
// gets its turn.
TEST_F(DecodeDriverBatch, ShortLinearResultIsDemoted)
{
    // 0.6 of the 300 px first edge is 180.
    canned = {{BF_CODE_128, {BF_CODE_128, 90, 179}}};
    std::vector<MultiThreadUnit> batch = Batch({BF_CODE_128, BF_CODE_39});
    std::vector<MultiThreadUnit> all = batch;
    Run(batch, all);
    EXPECT_TRUE(batch[0].isDecoded);
    EXPECT_EQ(best, KJQBarcodeDecoder::kDemotedConfidence);
    EXPECT_EQ(recorded, 0u);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(batch[1].settings.shouldStop());
    EXPECT_EQ(ran.size(), 2u);

    canned = {{BF_CODE_128, {BF_CODE_128, 90, 181}}};
    // The demoted confidence is cleared; the format and the decoded flag were left untouched by
    // the first run.
    best = 0;
    batch = Batch({BF_CODE_128, BF_CODE_39});
    Run(batch, all);
    EXPECT_EQ(best, 90);
    EXPECT_EQ(recorded, BF_CODE_128);
}

// A confidence of 35 marks the zone as decoded yet asks one more attempt of the same format to
// run. Here that is index 2, past the Code 39 attempt. Its reading of 35 is no better than the
// best so far, and index 3 is not asked.
TEST_F(DecodeDriverBatch, UncertainLinearResultAsksTheNextAttemptOfItsFormatToRetry)
{
    canned = {{BF_CODE_128, {BF_CODE_128, 35, 300}}};
    std::vector<MultiThreadUnit> batch = Batch({BF_CODE_128, BF_CODE_39, BF_CODE_128, BF_CODE_128});
    std::vector<MultiThreadUnit> all = batch;
    Run(batch, all);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(batch[1].needRetry, 0);
    EXPECT_EQ(batch[2].needRetry, 1);
    EXPECT_EQ(batch[3].needRetry, 0);
    // The retried attempt ran although the zone was decoded; the others
    // after it did not.
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{BF_CODE_128, BF_CODE_128}));

    // None left in the batch: the first later one of the whole list.
    best = 0;
    // With the zone already decoded, the attempt below runs only because needRetry is set on it.
    decoded = true;
    ran.clear();
    std::vector<MultiThreadUnit> single = Batch({BF_CODE_128});
    single[0].needRetry = 1;
    // The search starts at index 1, so the Code 128 attempt at index 0 is passed over, Code 39
    // does not match, and index 2 is asked.
    all = Batch({BF_CODE_128, BF_CODE_39, BF_CODE_128});
    Run(single, all, 1);
    EXPECT_EQ(all[0].needRetry, 0);
    EXPECT_EQ(all[1].needRetry, 0);
    EXPECT_EQ(all[2].needRetry, 1);
}

// The zone is not decoded yet, so the recorded format alone causes the skip. One common bit is
// enough: the attempt for Code 39 and Code 32 runs, while Code 128 has none.
TEST_F(DecodeDriverBatch, RecordedFormatSkipsAttemptsOfOtherFormats)
{
    recorded = BF_CODE_39;
    std::vector<MultiThreadUnit> batch = Batch({BF_CODE_128, BF_CODE_39 | BF_CODE_32});
    std::vector<MultiThreadUnit> all = batch;
    Run(batch, all);
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{BF_CODE_39 | BF_CODE_32}));
}

TEST_F(DecodeDriverBatch, ReadingJoinedWithItsAddOnKeepsTheHostsAttemptsOpen)
{
    // Recorded as the add-on alone, the zone's later EAN-13 attempts were
    // skipped, and a weak joined reading stood for the zone.
    canned = {{BF_EAN_13, {BF_TWO_DIGIT_ADD_ON, 25, 300, BF_EAN_13}}};
    std::vector<MultiThreadUnit> batch = Batch({BF_EAN_13});
    std::vector<MultiThreadUnit> all = batch;
    Run(batch, all);
    EXPECT_EQ(recorded & (BF_TWO_DIGIT_ADD_ON | BF_EAN_13), BF_TWO_DIGIT_ADD_ON | BF_EAN_13);

    // The recorded formats are kept for the second run, which relies on them: EAN-13 is still
    // tried and Code 128 is skipped.
    canned.clear();
    ran.clear();
    decoded = false;
    batch = Batch({BF_EAN_13, BF_CODE_128});
    all = batch;
    Run(batch, all);
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{BF_EAN_13}));
}

// Borrowed from the running test, which keeps the reference and clears this pointer afterwards.
VTContourImg* g_budgetContour = nullptr;

VTRef<zxing::Result> SpendBudget(VTContourImg*, CImageParameters*, const std::vector<KJQ_BarcodeFormatSpecification*>*,
                                 KJQ_CodeArea*, VTMatrix*, int, DataBarInfo&, int, int, int, int*,
                                 DecodeUnitSettings& settings)
{
    g_ran->push_back(settings.barcodeFormat);
    // Dropping the limit to zero during the first decode makes the budget run out between two
    // attempts, without any waiting.
    g_budgetContour->SetTimeOutVal(0);
    return VTRef<zxing::Result>();
}

// The first attempt reads nothing, so no result could end the batch; only the spent budget keeps
// the other two from running. The end is reported as an error code on the contour image, which
// each unit has to carry in its settings.
TEST_F(DecodeDriverBatch, SpentTimeBudgetEndsTheBatch)
{
    auto contour = MakeRef<VTContourImg>(0);
    g_budgetContour = contour.get();
    GetDecodeDriverHooks().decodeOnedAndDatabar = &SpendBudget;
    std::vector<MultiThreadUnit> batch = Batch({BF_CODE_128, BF_CODE_39, BF_ITF});
    for (MultiThreadUnit& unit : batch)
        unit.settings.contourImg = VTRef<VTObjectBase>(contour.get());
    std::vector<MultiThreadUnit> all = batch;
    Run(batch, all);
    g_budgetContour = nullptr;
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{BF_CODE_128}));
    EXPECT_EQ(contour->GetErrorCode(), -10026);
}

// Direct part marks: what the bound detector is built from.
VTMatrix* g_detectorBinary = nullptr;
VTMatrix* g_detectorGray = nullptr;

// Keeps bare addresses, which are only compared later. The null detector it returns leaves the
// decode without a result.
VTRef<VTObjectBase> RecordDetector(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray, VTContourImg*, KJQ_CodeArea*)
{
    g_detectorBinary = binary.get();
    g_detectorGray = gray.get();
    return VTRef<VTObjectBase>();
}

// Both images have the same pointer type, so a swapped pair would compile; comparing addresses is
// what reveals it.
TEST(DecodeDriverDPM, BoundDetectorGetsTheBinaryThenTheGreyImage)
{
    HookScope hooks;
    GetDecodeDriverHooks().makeMarkMatrixBoundDetector = &RecordDetector;
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(40, 40, CV_8UC1, 255, true);
    VTRef<VTMatrix> gray = NoiseImage(40, 40);
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 0, 0, 40, 40);
    // The chain hands (binary, grey); the driver takes (grey, binary).
    VTRef<zxing::Result> result = ZoneDecodeChainDriver::Instance().TryDecodeDPM(binary, gray, nullptr, *zone);
    EXPECT_FALSE(result);
    EXPECT_EQ(g_detectorBinary, binary.get());
    EXPECT_EQ(g_detectorGray, gray.get());
}

// A null hook is a valid state: the call returns and leaves the result reference null.
TEST(DecodeDriverDPM, NothingWithoutABoundDetector)
{
    HookScope hooks;
    GetDecodeDriverHooks().makeMarkMatrixBoundDetector = nullptr;
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 0, 0, 40, 40);
    VTRef<zxing::Result> result;
    KJQBarcodeDecoder::TryDecodeDPM(NoiseImage(40, 40), MakeRef<VTMatrix>(40, 40, CV_8UC1, 0, true), nullptr,
                                    zone.get(), result);
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
