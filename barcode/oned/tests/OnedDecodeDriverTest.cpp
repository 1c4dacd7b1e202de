/*
 * Exercises the pass logic of KJQOnedDecoder and the state it works on. In the driver tests a
 * Fixture wires settings, a fragment decoder double and a RecordingDecoder together; Decode then
 * runs for real, while the overridden inner steps log their calls and return canned answers, so
 * the log shows the order, direction and row ratio of the passes. The state tests call the
 * constructors, ResetAllDecodeInfo and IsDecodeComplete directly. The last test turns this round:
 * DecodeInner is the real one, and the extension and result steps beneath it are replaced.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/OnedFragmentDecoderDouble.h"
#include "ostrune/VTLog.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using TableOnlyFragmentDecoder = onedtest::FragmentDecoderDouble;

// What the decoder looked like when DecodeInner was entered. The flag and the ratio are decoder
// members that change between the calls of one Decode, so they must be copied at each call;
// afterwards just their last values could be read.
struct InnerCall {
    bool reverse;
    bool ignoreStartStop;
    float ratio;
};

// Records every inner decode; succeeds on the call numbered succeedAt.
class RecordingDecoder : public KJQOnedDecoder {
public:
    // Built without a code area, so the result list starts empty. A count of one at the first
    // inner decode must therefore come from a reset.
    RecordingDecoder() : KJQOnedDecoder(nullptr, nullptr) {}

    VTRef<zxing::Result> DecodeInner(bool reverse, bool) override
    {
        // The call is logged before the comparison below, so succeedAt counts from 1 and its
        // default of -1 matches no call.
        calls.push_back({reverse, mIgnoreStartStop, mProbeRowRatio});
        resultCountAtCall.push_back(static_cast<int>(mDecodeResultUnitIndexes.size()));
        if (static_cast<int>(calls.size()) == succeedAt)
            return VTRef<zxing::Result>(new zxing::Result("x", {}, {}, {}, ALGBarcodeFormat(0), 1));
        return {};
    }
    bool UpdateGroupRowsInfo(bool reverse) override
    {
        // Returning false does not hold back the inner decode: PassTable expects as many calls as
        // updates for the DataBar formats.
        groupUpdates.push_back(reverse);
        return false;
    }
    bool JudgeLargeIntervalInBarRegion(VTArrayRef<int>&, bool& reverseOut, bool) override
    {
        // Reports the reversed direction whatever came in, so the direction of a retry can be
        // traced to this answer.
        ++intervalJudgements;
        reverseOut = true;
        return hasInterval;
    }
    VTRef<zxing::Result> DecodeEanUpcAddOnCode(VTRef<zxing::Result>& result, bool) override
    {
        // Hands back what it was given, even an empty result; the tests look at the count.
        ++addOnDecodes;
        return result;
    }

    std::vector<InnerCall> calls;
    std::vector<int> resultCountAtCall;
    std::vector<bool> groupUpdates;
    int succeedAt = -1;
    int intervalJudgements = 0;
    int addOnDecodes = 0;
    bool hasInterval = false;
};

struct Fixture {
    explicit Fixture(std::uint64_t format, bool ignoreStartStop = false)
    {
        settings.formats = format;
        decoder = VTRef<RecordingDecoder>(new RecordingDecoder);
        decoder->mDecodeUnitSettings = &settings;
        decoder->mBarcodeFormat = format;
        // The pixels don't matter, as the inner decode is replaced, but the image has to exist:
        // without one Decode returns before its first pass.
        decoder->mBinImage = MakeRef<VTMatrix>(10, 40, CV_8UC1, 0, true);
        decoder->mIgnoreStartStop = ignoreStartStop;
        decoder->mFragmentDecoder = &fragments;
    }
    // The decoder holds the addresses of settings and fragments and is declared after them.
    // Members are destroyed in reverse order, so it lets go before they do.
    DecodeUnitSettings settings;
    TableOnlyFragmentDecoder fragments;
    VTRef<RecordingDecoder> decoder;
};

TEST(OnedDecodeDriver, PassTable)
{
    // Mode 0 decodes forward, 1 reversed, and 2 skips the entry. The expected list holds the inner
    // decodes in the order they must happen.
    struct Case {
        int modes[2];
        bool ignoreStartStop;
        std::uint64_t format;
        std::vector<InnerCall> expected;
    };
    // The halving belongs to the second position, not to the second call: {2, 1} makes a single
    // call and still runs it at 0.5, and {1, 0} puts the halved ratio on the forward direction.
    const std::vector<Case> cases = {
        {{0, 1}, false, BF_CODE_128, {{false, false, 1.0f}, {true, false, 0.5f}}},
        {{1, 0}, false, BF_CODE_128, {{true, false, 1.0f}, {false, false, 0.5f}}},
        {{0, 2}, false, BF_CODE_128, {{false, false, 1.0f}}},
        {{2, 1}, false, BF_CODE_128, {{true, false, 0.5f}}},
        {{2, 2}, false, BF_CODE_128, {}},
        // Without start and stop: a second pass, the second entry halved only in it.
        {{0, 1}, true, BF_CODE_128, {{false, false, 1.0f}, {true, false, 1.0f}, {false, true, 1.0f}, {true, true, 0.5f}}},
        {{2, 1}, true, BF_CODE_39, {{true, false, 1.0f}, {true, true, 0.5f}}},
        // Stacked DataBar keeps its ratio on the reversed entry.
        {{0, 1}, false, BF_GS1_DATABAR_STACKED, {{false, false, 1.0f}, {true, false, 1.0f}}},
        {{0, 1}, false, BF_GS1_DATABAR_EXPANDED_STACKED, {{false, false, 1.0f}, {true, false, 1.0f}}},
        {{0, 1}, false, BF_GS1_DATABAR_EXPANDED, {{false, false, 1.0f}, {true, false, 0.5f}}},
    };
    for (const Case& c : cases) {
        Fixture f(c.format, c.ignoreStartStop);
        int modes[2] = {c.modes[0], c.modes[1]};
        EXPECT_FALSE(f.decoder->Decode(nullptr, modes, 1.0f));
        // Has to abort the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(f.decoder->calls.size(), c.expected.size()) << c.modes[0] << c.modes[1] << c.ignoreStartStop;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(f.decoder->calls[i].reverse, c.expected[i].reverse) << i;
            EXPECT_EQ(f.decoder->calls[i].ignoreStartStop, c.expected[i].ignoreStartStop) << i;
            EXPECT_FLOAT_EQ(f.decoder->calls[i].ratio, c.expected[i].ratio) << i;
            // Every inner decode starts from the reset state.
            EXPECT_EQ(f.decoder->resultCountAtCall[i], 1);
        }
        // Tested as a mask, so the stacked and expanded forms are meant to count as DataBar too.
        // These update the group rows once per inner decode; the other cases expect no update.
        const bool dataBar = (c.format & BF_GS1_DATABAR) != 0;
        EXPECT_EQ(f.decoder->groupUpdates.size(), dataBar ? c.expected.size() : 0u);
    }
}

TEST(OnedDecodeDriver, HalvingAccumulatesOverThePasses)
{
    Fixture f(BF_CODE_93, true);
    int modes[2] = {1, 1};
    f.decoder->Decode(nullptr, modes, 0.5f);
    // Two modes over two passes. The last call is the second entry of the second pass and reads
    // half of the 0.5 handed in.
    ASSERT_EQ(f.decoder->calls.size(), 4u);
    EXPECT_FLOAT_EQ(f.decoder->calls[3].ratio, 0.25f);
}

TEST(OnedDecodeDriver, FirstResultEndsThePasses)
{
    Fixture f(BF_CODE_128, true);
    // Success comes at the second entry of the first pass. The same modes without a result make
    // four calls, as PassTable shows, so a count of two means the second pass was never started.
    f.decoder->succeedAt = 2;
    int modes[2] = {0, 1};
    VTRef<zxing::Result> result = f.decoder->Decode(nullptr, modes, 1.0f);
    ASSERT_TRUE(result);
    EXPECT_EQ(f.decoder->calls.size(), 2u);
    EXPECT_EQ(f.decoder->intervalJudgements, 0);
}

TEST(OnedDecodeDriver, MissingImageOrFragmentDecoderReturnsUntouched)
{
    for (int missing = 0; missing < 2; ++missing) {
        Fixture f(BF_CODE_39_EXTENDED);
        if (missing == 0)
            f.decoder->mBinImage.reset();
        else
            f.decoder->mFragmentDecoder = nullptr;
        // The planted row, and a ratio of 0.5 against the member's 1.0, make an early change
        // visible. The checks pin the order inside Decode: the image and the fragment decoder are
        // tested before the ratio is stored, the format is mapped or a pattern table is fetched.
        VTRef<KJQOnedRowDecoder> row = f.decoder->CreateRowDecoder(std::vector<int>{1, 2, 1}, false);
        f.decoder->mProbeRows.push_back(row);
        int modes[2] = {0, 1};
        EXPECT_FALSE(f.decoder->Decode(nullptr, modes, 0.5f));
        EXPECT_TRUE(f.decoder->calls.empty());
        EXPECT_EQ(f.decoder->mProbeRows.size(), 1u);
        EXPECT_FLOAT_EQ(f.decoder->mProbeRowRatio, 1.0f);
        EXPECT_EQ(f.decoder->mBarcodeFormat, BF_CODE_39_EXTENDED);
        EXPECT_FALSE(f.decoder->mIsCode39Extended);
        EXPECT_EQ(f.fragments.firstCalls, 0);
    }
}

TEST(OnedDecodeDriver, Code39ExtendedAndCode32DecodeAsCode39)
{
    Fixture extended(BF_CODE_39_EXTENDED);
    int modes[2] = {0, 2};
    extended.decoder->Decode(nullptr, modes, 1.0f);
    // The format alone no longer tells extended from plain Code 39 after the mapping, so the flag
    // has to carry it. Code 32 is mapped the same way but leaves the flag unset.
    EXPECT_EQ(extended.decoder->mBarcodeFormat, BF_CODE_39);
    EXPECT_TRUE(extended.decoder->mIsCode39Extended);
    EXPECT_EQ(extended.decoder->mPatternTable.patternCount, 20);
    EXPECT_EQ(extended.fragments.secondCalls, 0);

    Fixture code32(BF_CODE_32);
    code32.decoder->Decode(nullptr, modes, 1.0f);
    EXPECT_EQ(code32.decoder->mBarcodeFormat, BF_CODE_39);
    EXPECT_FALSE(code32.decoder->mIsCode39Extended);
}

TEST(OnedDecodeDriver, EanUpcGetsTheSecondTableAndOneRetryOverALargeInterval)
{
    for (bool interval : {false, true}) {
        Fixture f(BF_EAN_13);
        f.decoder->hasInterval = interval;
        int modes[2] = {0, 1};
        f.decoder->Decode(nullptr, modes, 1.0f);
        EXPECT_EQ(f.fragments.secondCalls, 1);
        EXPECT_EQ(f.decoder->mSecondPatternTable.patternCount, 10);
        // Neither pass found anything, so the interval is judged once in both rounds. A positive
        // answer adds one more inner decode, three calls in place of two.
        EXPECT_EQ(f.decoder->intervalJudgements, 1);
        ASSERT_EQ(f.decoder->calls.size(), interval ? 3u : 2u);
        EXPECT_FLOAT_EQ(f.decoder->calls[1].ratio, 1.0f);  // 0xE0 keeps the ratio
        if (interval) {
            EXPECT_TRUE(f.decoder->calls[2].reverse);  // the judgement's direction
            // The add-on step runs although the retry came back empty too, because the recorder
            // never succeeds in this loop.
            EXPECT_EQ(f.decoder->addOnDecodes, 1);
        }
    }
    // A first-pass result looks for an add-on only when add-ons are read,
    // and then beside a large interval.
    for (bool addOns : {false, true}) {
        SCOPED_TRACE(addOns);
        Json::Value json;
        json["Name"] = "upce";
        json["BarcodeFormatIds"].append("BF_UPC_E");
        json["EnableAddOnCode"] = addOns ? 1 : 0;
        KJQ_BarcodeFormatSpecification spec;
        std::string error;
        ASSERT_EQ(spec.ReadJson(json, error), 0) << error;
        Fixture hit(BF_UPC_E);
        // The add-on switch is read through this single specification, whereas the minimum quiet
        // zone further down comes from the formatSpecifications list.
        hit.settings.formatSpecification = &spec;
        hit.decoder->succeedAt = 1;
        hit.decoder->hasInterval = true;
        int modes[2] = {0, 1};
        EXPECT_TRUE(hit.decoder->Decode(nullptr, modes, 1.0f));
        // With a result already in hand, the interval decides just about the add-on step and
        // causes no retry, hence one inner decode in both rounds.
        EXPECT_EQ(hit.decoder->intervalJudgements, addOns ? 1 : 0);
        EXPECT_EQ(hit.decoder->addOnDecodes, addOns ? 1 : 0);
        EXPECT_EQ(hit.decoder->calls.size(), 1u);
    }
}

TEST(OnedDecodeDriver, StopRequestEndsThePasses)
{
    // Ignored start and stop would allow a second pass and the large interval a retry. The flag is
    // set before the call and must keep all of them from starting.
    Fixture f(BF_EAN_8, true);
    f.settings.exitFlag = true;
    f.decoder->hasInterval = true;
    int modes[2] = {0, 1};
    EXPECT_FALSE(f.decoder->Decode(nullptr, modes, 1.0f));
    EXPECT_TRUE(f.decoder->calls.empty());
    EXPECT_EQ(f.decoder->addOnDecodes, 0);
}

TEST(OnedDecodeDriver, SettingsFormatUnlessNonStandardAndQuietZone)
{
    KJQ_BarcodeFormatSpecification spec;
    spec.SetBarcodeFormatIds(BF_CODE_93);
    spec.SetMinQuietZoneWidth(7);
    std::vector<KJQ_BarcodeFormatSpecification*> specs = {&spec};
    Fixture f(BF_CODE_93);
    f.settings.formatSpecifications = &specs;
    // Both entries are skipped, so what the checks see is the preparation that Decode does ahead
    // of its passes.
    int modes[2] = {2, 2};
    f.decoder->mBarcodeFormat = BF_CODE_128;
    f.decoder->Decode(nullptr, modes, 1.0f);
    EXPECT_EQ(f.decoder->mBarcodeFormat, BF_CODE_93);
    EXPECT_EQ(f.decoder->mMinQuietZoneWidth, 7);
    // A non-standard request keeps the format the caller mapped it to.
    f.settings.formats = BF_NONSTANDARD_BARCODE;
    f.decoder->mBarcodeFormat = BF_CODE_128;
    f.decoder->Decode(nullptr, modes, 1.0f);
    EXPECT_EQ(f.decoder->mBarcodeFormat, BF_CODE_128);
    // The 7 of the previous call does not linger: the list holds a specification for Code 93
    // alone, so Code 128 gets 0.
    EXPECT_EQ(f.decoder->mMinQuietZoneWidth, 0);
}

class OnedDecodeDriverLog : public symboltools::ScratchDirTest {};

TEST_F(OnedDecodeDriverLog, BothModesSkippedLogsNoInnerDecode)
{
    VTLog::m_instance.InitLogFromSetting(kLogModeText, 9, m_dir.c_str());
    Fixture f(BF_CODE_128);
    // A 3 skips its entry just as a 2 does.
    int modes[2] = {2, 3};
    EXPECT_FALSE(f.decoder->Decode(nullptr, modes, 1.0f));
    // The log instance is static and outlives this test, so the level is not left at 9 for tests
    // that run later in the same process.
    VTLog::m_instance.SetLevel(0);
    std::ifstream file(m_dir + "/Strigon.log");
    std::stringstream text;
    text << file.rdbuf();
    // The format appears in the log as its number, so this text depends on the value of
    // BF_CODE_128.
    EXPECT_NE(text.str().find("KJQOnedDecoderBase::Decode DecodeInnerCount 0, mBarcodeFormat 2"), std::string::npos)
        << text.str();
}

TEST(OnedDecoderState, ConstructionWithAndWithoutCodeArea)
{
    KJQ_CodeArea area(100, 50);
    KJQOnedDecoder withArea(nullptr, &area, nullptr);
    // A code area gives the decoder one unit to start from: a gap over the whole code, undecoded
    // and ending at 10000.
    ASSERT_EQ(withArea.mDecodeResultUnitIndexes, std::vector<int>{0});
    EXPECT_EQ(withArea.mUnitPool[0].status, OUS_UNDECODED);
    EXPECT_EQ(withArea.mUnitPool[0].endIdx, 10000);
    EXPECT_FALSE(withArea.IsDecodeComplete());
    // The default set when no settings are given. The bits 0xC00000, which the completeness test
    // uses as its add-on format, are off in it.
    EXPECT_EQ(withArea.mBarcodeFormat, 0xFE3BFFFFULL);
    EXPECT_EQ(withArea.mSeekPts.size(), 4u);
    EXPECT_EQ(withArea.mSeekPts[3].number, 3);
    EXPECT_EQ(withArea.mSeekPts[3].frontierUnit, -1);
    EXPECT_FLOAT_EQ(withArea.mQuarterModuleSizes[3][5], -1.0f);
    // Still -1 because Decode has not run; Decode replaces it with the specification's width or 0.
    EXPECT_EQ(withArea.mMinQuietZoneWidth, -1);
    EXPECT_EQ(withArea.mEndPatternBound, 10000);
    EXPECT_GE(withArea.mUnitPool.capacity(), 96u);

    // Without a code area there is no gap unit at all, and the list stays empty until a reset or a
    // decoding step fills it.
    KJQOnedDecoder without(nullptr, nullptr);
    EXPECT_TRUE(without.mDecodeResultUnitIndexes.empty());
    EXPECT_TRUE(without.mUnitPool.empty());
    EXPECT_EQ(without.mCodeArea, nullptr);

    // Settings name the format when parameters come with them.
    DecodeUnitSettings settings;
    settings.formats = BF_ITF;
    int notParameters = 0;
    KJQOnedDecoderBase base(nullptr, reinterpret_cast<const CImageParameters*>(&notParameters), &settings);
    EXPECT_EQ(base.mBarcodeFormat, BF_ITF);
}

TEST(OnedDecoderState, ResetReturnsToTheStartState)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    // The fields are dirtied afresh in each round, so the second round cannot pass on what the
    // first one cleaned. The argument spares the module size statistics (quarter module sizes,
    // their status, the bar and space correction); everything else checked here is reset either
    // way.
    for (int keep = 0; keep < 2; ++keep) {
        decoder.mQuarterModuleSizes[1][1] = 4.0f;
        decoder.mModuleSizeStatus = 3;
        decoder.mBarSpaceAmend[1] = -2.0f;
        decoder.mMidUnitIndex = 5;
        decoder.mFewWideElements = true;
        decoder.mHalfCharCounts[1] = 6;
        decoder.mSeekPtCriticalUnit[2] = 4;
        decoder.mOutsideExtendUnits[0] = 3;
        decoder.mSeekPtAlignedPts[1].push_back({1, 2});
        decoder.mSeekPts[2].frontierUnit = 9;
        decoder.mDecodeRows.push_back(decoder.CreateRowDecoder(std::vector<int>{1, 1, 1}, false));
        decoder.ResetAllDecodeInfo(keep == 1);
        EXPECT_FLOAT_EQ(decoder.mQuarterModuleSizes[1][1], keep ? 4.0f : -1.0f);
        EXPECT_EQ(decoder.mModuleSizeStatus, keep ? 3 : 0);
        EXPECT_FLOAT_EQ(decoder.mBarSpaceAmend[1], keep ? -2.0f : 0.0f);
        EXPECT_EQ(decoder.mMidUnitIndex, -1);
        EXPECT_FALSE(decoder.mFewWideElements);
        EXPECT_EQ(decoder.mHalfCharCounts[1], 0);
        EXPECT_EQ(decoder.mSeekPtCriticalUnit[2], -1);
        EXPECT_EQ(decoder.mOutsideExtendUnits[0], -1);
        EXPECT_TRUE(decoder.mSeekPtAlignedPts[1].empty());
        EXPECT_EQ(decoder.mSeekPts[2].frontierUnit, -1);
        // The number is the seek point's own position in the list, so it survives a reset that
        // clears the frontier.
        EXPECT_EQ(decoder.mSeekPts[2].number, 2);
        EXPECT_TRUE(decoder.mDecodeRows.empty());
        // One used unit and the list {0} are the state a decoder with a code area starts in. The
        // reset builds it here too, although this decoder began with an empty list.
        EXPECT_EQ(decoder.mUsedUnitCount, 1);
        EXPECT_EQ(decoder.mDecodeResultUnitIndexes, std::vector<int>{0});
    }
}

TEST(OnedDecoderState, Completeness)
{
    struct Case {
        std::uint64_t format;
        std::vector<std::pair<int, int>> units;  // status, end
        bool complete;
        size_t sizeAfter;
    };
    // A list that stops at 5000 is incomplete, and so is one that reaches 10000 with an undecoded
    // unit (status 0) in between. For the add-on format the end is looser: once the tail is
    // dropped, a last unit ending at 6500 is enough and one ending at 5900 is not. Five units keep
    // their undecoded tail and fail.
    const std::vector<Case> cases = {
        {BF_CODE_128, {{2, 100}, {1, 5000}}, false, 2},
        {BF_CODE_128, {{2, 100}, {1, 5000}, {4, 10000}}, true, 3},
        {BF_CODE_128, {{2, 100}, {0, 5000}, {4, 10000}}, false, 3},
        // Add-on: an undecoded tail of a 4- or 7-unit list is dropped first.
        {0xC00000, {{2, 100}, {1, 3000}, {1, 6500}, {0, 10000}}, true, 3},
        {0xC00000, {{2, 100}, {1, 3000}, {1, 5900}, {0, 10000}}, false, 3},
        {0xC00000, {{2, 100}, {1, 3000}, {1, 5000}, {1, 7000}, {0, 10000}}, false, 5},
    };
    for (const Case& c : cases) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = c.format;
        for (auto [status, end] : c.units) {
            int index = -1;
            // The index is what goes into the result list; the pointer serves just to fill the
            // unit before the next one is requested.
            OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
            unit->status = status;
            unit->endIdx = end;
            decoder.mDecodeResultUnitIndexes.push_back(index);
        }
        // This question can shorten the list it looks at, so the size is compared after the call.
        EXPECT_EQ(decoder.IsDecodeComplete(), c.complete) << c.units.size();
        EXPECT_EQ(decoder.mDecodeResultUnitIndexes.size(), c.sizeAfter);
    }
}

// Runs the inner decode with extension steps that leave a decoded middle.
class ExtendingDecoder : public KJQOnedDecoder {
public:
    ExtendingDecoder() : KJQOnedDecoder(nullptr, nullptr) {}

    std::vector<bool> resultsLists;
    bool extends = true;

protected:
    bool ExtendAndDecode(bool) override
    {
        mDecodeResultUnitIndexes.clear();  // the whole-code gap goes
        for (int i = 0; i < 3; ++i) {
            int index = -1;
            GetFirstFreeOnedUnit(index)->status = OUS_CHARACTER;
            mDecodeResultUnitIndexes.push_back(index);
        }
        // The three units are in place even when this returns false, so a failing run differs from
        // a good one in the return value alone.
        return extends;
    }
    VTRef<zxing::Result> GetResult(bool) override
    {
        return VTRef<zxing::Result>(new zxing::Result("ok", {}, {}, {}, ALGBarcodeFormat(0), 1));
    }
};

TEST(OnedDecodeInner, VirtualStartAndStopFrameAResultReadWithoutThem)
{
    KJQ_BarcodeFormatSpecification spec;
    spec.SetBarcodeFormatIds(BF_CODE_128);
    std::string error;
    Json::Value json;
    json["Name"] = "c128";
    json["BarcodeFormatIds"] = Json::Value(Json::arrayValue);
    json["BarcodeFormatIds"].append("BF_CODE_128");
    std::vector<KJQ_BarcodeFormatSpecification*> specs = {&spec};

    // startCharacter is the expected charIdx of the added start unit. A -2 means that nothing is
    // added and the three units stay as they are; it is not read where no result is expected.
    struct Case {
        std::uint64_t format;
        bool ignore;
        const char* subset;  // null: no specification
        bool result;
        int startCharacter;
    };
    // Code 93 gets its frame only when start and stop are ignored, and Code 39 gets none even
    // then. Code 128 needs the subset to choose its start character, so without a specification it
    // yields no result. Subset B gives 4, the row that holds Start B in START_PATTERNS.
    const std::vector<Case> cases = {
        {BF_CODE_93, false, nullptr, true, -2}, {BF_CODE_93, true, nullptr, true, -1},
        {BF_CODE_39, true, nullptr, true, -2},  {BF_CODE_128, true, nullptr, false, 0},
        {BF_CODE_128, true, "A", true, 3},      {BF_CODE_128, true, "B", true, 4},
        {BF_CODE_128, true, "C", true, 5},
    };
    for (const Case& c : cases) {
        ExtendingDecoder decoder;
        decoder.mBarcodeFormat = c.format;
        decoder.mIgnoreStartStop = c.ignore;
        if (c.subset != nullptr) {
            // One specification object is read again for each subset. specs holds its address, so
            // the new subset must be loaded before DecodeInner runs.
            json["Code128Subset"] = c.subset;
            ASSERT_EQ(spec.ReadJson(json, error), 0) << error;
            decoder.mFormatSpecifications = &specs;
        }
        VTRef<zxing::Result> result = decoder.DecodeInner(false, false);
        EXPECT_EQ(static_cast<bool>(result), c.result) << c.format << c.ignore;
        if (!c.result)
            continue;
        const auto& units = decoder.mDecodeResultUnitIndexes;
        if (c.startCharacter == -2) {
            EXPECT_EQ(units.size(), 3u);
            continue;
        }
        // The three characters plus a start in front and a stop behind.
        ASSERT_EQ(units.size(), 5u);
        const OnedUnit& start = decoder.mUnitPool[static_cast<size_t>(units.front())];
        const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(units.back())];
        EXPECT_EQ(start.status, OUS_START);
        EXPECT_EQ(stop.status, OUS_STOP);
        EXPECT_EQ(start.candidates[0].score, 100);
        EXPECT_EQ(stop.candidates[0].score, 100);
        EXPECT_EQ(start.candidates[0].charIdx, c.startCharacter);
    }
    ExtendingDecoder failing;
    // GetResult would still deliver a result, so an empty return shows that a failed extension is
    // enough to end the decode.
    failing.extends = false;
    EXPECT_FALSE(failing.DecodeInner(false, false));
}

}  // namespace
