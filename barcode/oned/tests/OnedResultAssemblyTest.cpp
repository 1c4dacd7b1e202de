// Result assembly on hand-made result lists: unit-size plausibility, the
// ambiguous-unit search, module rows and angles.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDataBarBound.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/OnedFragmentDecoderDouble.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A result list of units with the given normalised lengths and statuses.
void SetUnits(KJQOnedDecoder& decoder, const std::vector<std::pair<int, int>>& lengthsAndStatuses)
{
    decoder.mUnitPool.clear();
    decoder.mUsedUnitCount = 0;
    decoder.mDecodeResultUnitIndexes.clear();
    int at = 0;
    for (const auto& [length, status] : lengthsAndStatuses) {
        int index = -1;
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
        unit->startIdx = at;
        unit->endIdx = at + length;
        unit->status = status;
        unit->candidates[0].score = 90;
        at += length;
        decoder.mDecodeResultUnitIndexes.push_back(index);
    }
}

// Texts are built from the chosen candidate of every unit; it fails until
// the wanted choice comes up, and counts its calls.
class ChoosingDecoder : public onedtest::FragmentDecoderDouble {
public:
    bool TryGetDecodeResultStr(void*, std::string& text, std::string& raw, std::vector<int>* choices,
                               std::vector<int>& widths, bool&, int& confidence, int& deblur) override
    {
        ++calls;
        seen.push_back(choices != nullptr ? *choices : std::vector<int>());
        if (choices == nullptr || *choices != wanted)
            return false;
        text = raw = "ok";
        widths.assign(3, 1);
        confidence = 80;
        deblur = 40;
        return true;
    }
    std::vector<int> wanted{-1};
    int calls = 0;
    std::vector<std::vector<int>> seen;
};

// Start, n characters with candidates of the given scores, stop.
void SetAmbiguousUnits(KJQOnedDecoder& decoder, int n, std::vector<int> scores)
{
    std::vector<std::pair<int, int>> units(1, {300, OUS_START});
    for (int k = 0; k < n; ++k)
        units.push_back({700, OUS_CHARACTER});
    units.push_back({300, OUS_STOP});
    SetUnits(decoder, units);
    for (int k = 1; k <= n; ++k) {
        OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[static_cast<size_t>(k)])];
        for (size_t c = 0; c < scores.size(); ++c) {
            unit.candidates[c].score = scores[c];
            unit.candidates[c].ch = static_cast<char>('a' + c);
        }
    }
}

}  // namespace

TEST(OnedResultPlausibility, Code128StartAgainstStop)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    decoder.mNormalizeLength = 1000;
    const struct {
        int start;
        bool valid;
    } cases[] = {{1400, false}, {1390, true}, {1000, true}, {2000, false}};
    for (const auto& c : cases) {
        // The character is as long as the start: both are 11 modules.
        SetUnits(decoder, {{c.start, OUS_START}, {c.start, OUS_CHARACTER}, {1000, OUS_STOP}});
        EXPECT_EQ(decoder.IsValidDecodeResult(), c.valid) << c.start;
    }
}

TEST(OnedResultPlausibility, Code128NeighbourCharactersOfOneLength)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    decoder.mNormalizeLength = 100;  // a pixel is 100
    const struct {
        std::vector<int> lengths;  // start, characters, check; the stop is 1300
        bool valid;
    } cases[] = {
        {{1100, 1100, 1100, 1100}, true},
        {{1000, 1100, 1250, 1400}, true},  // perspective: a gradual change
        {{1100, 1100, 1575, 1100}, true},  // a quarter and two pixels
        {{1100, 1100, 1600, 1100}, false},
        {{1350, 1390, 1665, 1055, 1610, 1510}, false},  // an EAN-8 cut into 11-module characters
        {{0, 1100, 1600, 1100}, false},
        {{0, 1100, 1100, 1100}, true},  // a start taken as given has no length
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> units;
        for (size_t k = 0; k < c.lengths.size(); ++k)
            units.push_back({c.lengths[k], k == 0 ? OUS_START : OUS_CHARACTER});
        units.push_back({1300, OUS_STOP});
        SetUnits(decoder, units);
        EXPECT_EQ(decoder.IsValidDecodeResult(), c.valid) << ::testing::PrintToString(c.lengths);
    }
}

TEST(OnedResultPlausibility, EanUpcNeighboursAndMsiStart)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_EAN_13;
    decoder.mNormalizeLength = 1000;
    // A module of 2 pixels: 20 normalised units.
    for (auto& quarter : decoder.mQuarterModuleSizes)
        quarter[0] = quarter[1] = 2.0f;
    // Two characters differ by at most a quarter of the shorter (plus one)
    // and two pixels, and never by more than half of it. Over 1000 pixels a
    // pixel is 10 normalised units; over 50, 200.
    const struct {
        int length;
        int first, second;
        bool valid;
    } pairs[] = {{1000, 600, 770, true}, {1000, 600, 771, false}, {1000, 771, 600, false}, {1000, 700, 700, true},
                 {50, 600, 900, true},   {50, 600, 902, false},   {50, 902, 600, false}};
    for (const auto& p : pairs) {
        decoder.mNormalizeLength = p.length;
        SetUnits(decoder, {{p.first, OUS_CHARACTER}, {p.second, OUS_CHARACTER}});
        EXPECT_EQ(decoder.IsValidDecodeResult(), p.valid) << p.length << ": " << p.first << " " << p.second;
    }
    decoder.mNormalizeLength = 1000;
    // Guards are not compared with their neighbours; a middle guard longer
    // than eight modules needs a measured guard module that allows it.
    SetUnits(decoder, {{100, OUS_MIDDLE}, {700, OUS_CHARACTER}});
    EXPECT_TRUE(decoder.IsValidDecodeResult());
    SetUnits(decoder, {{170, OUS_MIDDLE}, {700, OUS_CHARACTER}});
    EXPECT_FALSE(decoder.IsValidDecodeResult());
    // UPC-E's stop guard may span nine modules, EAN-8's five.
    decoder.mBarcodeFormat = BF_UPC_E;
    SetUnits(decoder, {{700, OUS_CHARACTER}, {180, OUS_STOP}});
    EXPECT_TRUE(decoder.IsValidDecodeResult());
    decoder.mBarcodeFormat = BF_EAN_8;
    EXPECT_FALSE(decoder.IsValidDecodeResult());

    decoder.mBarcodeFormat = BF_MSI_CODE;
    SetUnits(decoder, {{400, OUS_START}, {1000, OUS_CHARACTER}});
    EXPECT_TRUE(decoder.IsValidDecodeResult());
    SetUnits(decoder, {{401, OUS_START}, {1000, OUS_CHARACTER}});
    EXPECT_FALSE(decoder.IsValidDecodeResult());
}

TEST(OnedResultPlausibility, Code39AndCodabarCharactersOfOneLength)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mNormalizeLength = 1000;
    // Character lengths of decoded lists: rows of two scales joined (a
    // stretch read twice or a character repeated), a code in perspective,
    // jittered boundaries between characters of one row, and Codabar's
    // characters of two and of three wide elements side by side.
    const struct {
        std::uint64_t format;
        const char* what;
        std::vector<int> characters;
        bool valid;
    } cases[] = {
        {BF_CODE_39, "two scales", {301, 302, 302, 302, 303, 303, 303, 303, 477, 503, 503, 503, 503}, false},
        {BF_CODE_39, "perspective", {1510, 1411, 1295, 1178, 1106, 991}, true},
        {BF_CODE_39, "jitter", {603, 653, 605, 695, 595, 642, 608, 643, 608, 729, 503, 651, 606, 655}, true},
        {BF_CODABAR, "two scales", {1288, 1246, 2109, 1923}, false},
        {BF_CODABAR, "one row", {1940, 1915, 1913}, true},
        {BF_CODABAR, "two and three wide", {600, 700, 600, 700, 600, 700}, true},
    };
    for (const auto& c : cases) {
        decoder.mBarcodeFormat = c.format;
        std::vector<std::pair<int, int>> units{{300, OUS_START}};
        for (int length : c.characters)
            units.push_back({length, OUS_CHARACTER});
        units.push_back({300, OUS_STOP});
        SetUnits(decoder, units);
        EXPECT_EQ(decoder.IsValidDecodeResult(), c.valid) << c.format << " " << c.what;
    }
}

TEST(OnedAmbiguousUnits, AtMostSixteenCombinationsInPriorityOrder)
{
    ChoosingDecoder fragment;
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    decoder.mFragmentDecoder = &fragment;

    // Six unsure units of three candidates: far more than 16 combinations.
    SetAmbiguousUnits(decoder, 6, {50, 45, 40});
    std::string text, second;
    std::vector<int> widths;
    int score = 100;
    bool composite = false;
    EXPECT_FALSE(decoder.GetFinalResult(text, second, widths, {}, false, score, composite, false, nullptr));
    EXPECT_EQ(fragment.calls, 16);
    // The first try takes every unit's best candidate.
    ASSERT_FALSE(fragment.seen.empty());
    EXPECT_EQ(fragment.seen.front(), std::vector<int>(6, 0));

    // A combination that comes up within the limit is taken.
    fragment.calls = 0;
    fragment.seen.clear();
    fragment.wanted = {0, 1, 0, 0, 0, 0};
    SetAmbiguousUnits(decoder, 6, {50, 45, 40});
    score = 100;
    EXPECT_TRUE(decoder.GetFinalResult(text, second, widths, {}, false, score, composite, false, nullptr));
    EXPECT_EQ(text, "ok");
    EXPECT_EQ(score, 80);
    EXPECT_EQ(fragment.seen.back(), fragment.wanted);
    EXPECT_LE(fragment.calls, 16);
}

TEST(OnedAmbiguousUnits, PoorCode93RowsTakeOneNextCandidate)
{
    // Above three doubtful characters a reading takes a next candidate for
    // one of them only; up to three, for any of them.
    const struct {
        int units;
        std::vector<int> wanted;
        bool read;
    } cases[] = {{4, {0, 0, 1, 0}, true},  {4, {1, 0, 1, 1}, false}, {4, {0, 1, 1, 0}, false},
                 {6, {0, 0, 0, 0, 0, 1}, true}, {6, {1, 0, 0, 0, 1, 0}, false}, {3, {1, 1, 0}, true},
                 {3, {1, 1, 1}, true}};
    for (const auto& c : cases) {
        ChoosingDecoder fragment;
        fragment.wanted = c.wanted;
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_CODE_93;
        decoder.mFragmentDecoder = &fragment;
        SetAmbiguousUnits(decoder, c.units, {50, 45});
        std::string text, second;
        std::vector<int> widths;
        int score = 100;
        bool composite = false;
        EXPECT_EQ(decoder.GetFinalResult(text, second, widths, {}, false, score, composite, false, nullptr), c.read)
            << ::testing::PrintToString(c.wanted);
    }
}

TEST(OnedAmbiguousUnits, SureUnitsKeepTheirBestCandidateOnly)
{
    ChoosingDecoder fragment;
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    decoder.mFragmentDecoder = &fragment;
    SetAmbiguousUnits(decoder, 3, {90, 80, 70});
    int maxCandidates = 0;
    std::vector<AmbiguousIndexValuesInfo> infos;
    decoder.GetAmbiguousIndexValuesInfo(maxCandidates, infos);
    EXPECT_TRUE(infos.empty());
    EXPECT_EQ(maxCandidates, 3);
    for (size_t k = 1; k <= 3; ++k) {
        const OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[k])];
        EXPECT_EQ(unit.candidates[0].score, 90);
        EXPECT_EQ(unit.candidates[1].score, 0);
        EXPECT_EQ(unit.candidates[1].ch, '\n');
        EXPECT_EQ(unit.candidates[2].charIdx, -1);
    }

    // EAN/UPC: a 1 that might be a 7 is unsure however well it scored, and first in line.
    decoder.mBarcodeFormat = BF_EAN_13;
    SetAmbiguousUnits(decoder, 2, {95, 50});
    OnedUnit& raised = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[2])];
    raised.candidates[0].ch = '1';
    raised.candidates[1].ch = '7';
    decoder.GetAmbiguousIndexValuesInfo(maxCandidates, infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].confidence, 105);
    EXPECT_EQ(infos[0].values, (std::vector<int>{0, 1}));
}

TEST(OnedAmbiguousUnits, BarCheckedSearchStopsAtAGoodValue)
{
    ChoosingDecoder fragment;
    fragment.wanted = {0, 0};
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    decoder.mFragmentDecoder = &fragment;
    SetAmbiguousUnits(decoder, 2, {50, 40});
    // Three deblurred bars match the double's three widths.
    const std::vector<DeblurResultBar> bars(3);
    std::string text, second;
    std::vector<int> widths;
    int score = 100;
    bool composite = false;
    ASSERT_TRUE(decoder.GetFinalResult(text, second, widths, bars, false, score, composite, true, nullptr));
    // (deblur 40 + score 80) / 2 = 60 is not above 60, so the search went on.
    EXPECT_EQ(score, 60);
    EXPECT_GT(fragment.calls, 1);
}

// Texts given for some choices; the others fail the check.
class PassingDecoder : public onedtest::FragmentDecoderDouble {
public:
    bool TryGetDecodeResultStr(void*, std::string& text, std::string& raw, std::vector<int>* choices,
                               std::vector<int>& widths, bool&, int& confidence, int& deblur) override
    {
        const auto found = choices != nullptr ? texts.find(*choices) : texts.end();
        if (found == texts.end())
            return false;
        text = raw = found->second;
        widths.assign(3, 1);
        confidence = 80;
        deblur = deblurScore;
        return true;
    }
    std::map<std::vector<int>, std::string> texts;
    int deblurScore = 40;
};

TEST(OnedAmbiguousUnits, EvenEanUpcReadingsOfTwoTextsGiveNone)
{
    // Two doubtful digits: the first and the check digit of a UPC-A. Taking
    // both second candidates passes the check as well as taking both first.
    const std::map<std::vector<int>, std::string> both = {{{0, 0}, "690189985023"}, {{1, 1}, "890189985027"}};
    const std::map<std::vector<int>, std::string> first = {{{0, 0}, "690189985023"}};
    const std::map<std::vector<int>, std::string> same = {{{0, 0}, "690189985023"}, {{1, 1}, "690189985023"}};
    const struct {
        const char* what;
        std::uint64_t format;
        std::vector<int> scores;
        std::map<std::vector<int>, std::string> texts;
        int deblur;  // 0: no deblurred bars; 40 and 60: the search goes on or stops at its value
        const char* expected;  // nullptr: no reading
    } cases[] = {
        {"even rival", BF_UPC_A, {50, 48}, both, 0, nullptr},
        {"even rival, bars, search goes on", BF_UPC_A, {50, 48}, both, 40, nullptr},
        {"even rival, bars, search stops", BF_UPC_A, {50, 48}, both, 60, nullptr},
        {"EAN-13 even rival", BF_EAN_13, {50, 48}, both, 0, nullptr},
        {"weak rival", BF_UPC_A, {50, 30}, both, 0, "690189985023"},
        {"weak rival, bars", BF_UPC_A, {50, 30}, both, 60, "690189985023"},
        {"no rival", BF_UPC_A, {50, 48}, first, 0, "690189985023"},
        {"no rival, bars", BF_UPC_A, {50, 48}, first, 40, "690189985023"},
        {"rival of the same text", BF_UPC_A, {50, 48}, same, 0, "690189985023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassingDecoder fragment;
        fragment.texts = c.texts;
        fragment.deblurScore = c.deblur;
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = c.format;
        decoder.mFragmentDecoder = &fragment;
        SetAmbiguousUnits(decoder, 2, c.scores);
        const std::vector<DeblurResultBar> bars(c.deblur > 0 ? 3 : 0);
        std::string text, second;
        std::vector<int> widths;
        int score = 100;
        bool composite = false;
        const bool read = decoder.GetFinalResult(text, second, widths, bars, false, score, composite, false, nullptr);
        EXPECT_EQ(read, c.expected != nullptr);
        if (read && c.expected != nullptr) {
            EXPECT_EQ(text, c.expected);
        }
    }
}

// Appends what it reads to the lists it is handed, a width per call and a
// mark for a failed reading: lists not handed over empty show through.
class AppendingDecoder : public onedtest::FragmentDecoderDouble {
public:
    bool TryGetDecodeResultStr(void*, std::string& text, std::string& raw, std::vector<int>* choices,
                               std::vector<int>& widths, bool&, int& confidence, int& deblur) override
    {
        widths.push_back(1);
        const auto found = choices != nullptr ? texts.find(*choices) : texts.end();
        if (found == texts.end()) {
            text += "x";
            raw += "x";
            return false;
        }
        text += found->second;
        raw += found->second;
        confidence = 80;
        deblur = 0;
        return true;
    }
    std::map<std::vector<int>, std::string> texts;
};

TEST(OnedAmbiguousUnits, EachCombinationReadsIntoEmptyLists)
{
    // Failed combinations come before the reading, and for EAN/UPC between
    // it and a rival of the same text: neither leaves text or widths behind.
    const struct {
        const char* what;
        std::uint64_t format;
        std::map<std::vector<int>, std::string> texts;
        const char* expected;
    } cases[] = {
        {"reading after a failed one", BF_CODE_39, {{{0, 1}, "CODE"}}, "CODE"},
        {"rival of the same text after failed ones", BF_EAN_13,
         {{{0, 0}, "5901234123457"}, {{1, 1}, "5901234123457"}}, "5901234123457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppendingDecoder fragment;
        fragment.texts = c.texts;
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = c.format;
        decoder.mFragmentDecoder = &fragment;
        SetAmbiguousUnits(decoder, 2, {50, 48});
        std::string text, second;
        std::vector<int> widths;
        int score = 100;
        bool composite = false;
        ASSERT_TRUE(decoder.GetFinalResult(text, second, widths, {}, false, score, composite, false, nullptr));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(second, c.expected);
        EXPECT_EQ(widths, std::vector<int>(1, 1));
    }
}

TEST(OnedResultRow, ModuleRowsOfEachWidthLayout)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    const auto bits = [](const VTRef<zxing::BitMatrix>& row) {
        std::string s;
        for (int x = 0; row && x < static_cast<int>(row->getWidth()); ++x)
            s.push_back(row->get(x, 0) ? '1' : '0');
        return s;
    };
    decoder.mBarcodeFormat = BF_CODE_128;
    EXPECT_EQ(bits(decoder.GetBitMatrix({2, 1, 1, 3})), "1101000");
    decoder.mBarcodeFormat = BF_GS1_DATABAR_LIMITED;
    EXPECT_EQ(bits(decoder.GetBitMatrix({1, 2, 1})), "0110");
    decoder.mBarcodeFormat = BF_INDUSTRIAL_25;
    EXPECT_EQ(bits(decoder.GetBitMatrix({3, 1, 3})), "111010111");
    // ITF: start, one pair (bars 2 1 1 1 2, spaces 1 2 1 1 1, interleaved), stop.
    decoder.mBarcodeFormat = BF_ITF;
    SetUnits(decoder, {{1, OUS_START}, {1, OUS_ITF_BAR_DIGIT}, {1, OUS_ITF_SPACE_DIGIT}, {1, OUS_STOP}});
    const std::vector<int> itf = {1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 1};
    EXPECT_EQ(bits(decoder.GetBitMatrix(itf)), "1010" "1101001010110" "1101");
    SetUnits(decoder, {{1, OUS_START}, {1, OUS_ITF_BAR_DIGIT}, {1, OUS_STOP}});
    EXPECT_FALSE(decoder.GetBitMatrix(itf));
    EXPECT_FALSE(decoder.GetBitMatrix({}));
}

TEST(OnedResultAngle, ForwardAndReversedReads)
{
    KJQ_CodeArea area(100, 100);
    KJQOnedDecoder decoder(nullptr, &area, nullptr);
    const struct {
        int area, forward, reversed;
    } cases[] = {{-179, 1, -179}, {180, 0, 180}, {177, 357, 177}, {176, 176, 356}, {0, 0, 180}, {-90, -90, 90}};
    for (const auto& c : cases) {
        area.angle = c.area;
        EXPECT_EQ(decoder.GetResultAngle(false), c.forward) << c.area;
        EXPECT_EQ(decoder.GetResultAngle(true), c.reversed) << c.area;
    }
}

TEST(OnedResultBytes, OneBytePerCharacter)
{
    VTArrayRef<unsigned char> bytes;
    KJQOnedDecoderBase::GetRawBytes(std::string("A\x1d" "9", 3), bytes);
    ASSERT_EQ(bytes.size(), 3);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 0x1d);
    EXPECT_EQ(bytes[2], '9');
    KJQOnedDecoderBase::GetRawBytes(std::string(), bytes);
    EXPECT_EQ(bytes.size(), 0);
}

TEST(OnedDataBarBound, TiltOfTheTopEdge)
{
    const struct {
        int angle, turn;
        bool upsideDown;
    } cases[] = {{185, 5, true}, {355, -5, false}, {180, 0, true}, {3, 3, false}, {175, -5, true},
                 {1, 0, false},  {186, 0, false},  {90, 0, false}, {359, 0, false}};
    for (const auto& c : cases) {
        const DataBarBoundTilt tilt = DataBarBoundTiltOf(c.angle);
        EXPECT_EQ(tilt.turn, c.turn) << c.angle;
        EXPECT_EQ(tilt.upsideDown, c.upsideDown) << c.angle;
    }
}

TEST(OnedDataBarBound, WithoutAMatchingRowTheAreaVerticesStand)
{
    KJQ_CodeArea area(200, 100);
    const VTPoint_<int> corners[4] = {{10, 12}, {190, 8}, {192, 90}, {8, 95}};
    area.SetVertices(corners);
    KJQOnedDecoder decoder(nullptr, &area, nullptr);
    decoder.mBinImage = MakeRef<VTMatrix>(cv::Mat(100, 200, CV_8UC1, cv::Scalar(0)));
    decoder.mBarcodeFormat = BF_GS1_DATABAR_LIMITED;
    SetUnits(decoder, {{300, OUS_START}, {4000, OUS_CHARACTER}, {300, OUS_STOP}});
    for (size_t k = 0; k < 3; ++k)
        decoder.mUnitPool[k].candidates[0].value = static_cast<int>(k) + 1;
    // A row whose guards carry other finder values than the result's.
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(50, false);
    int start = -1, stop = -1;
    decoder.GetFirstFreeOnedUnit(start)->candidates[0].value = 7;
    decoder.GetFirstFreeOnedUnit(stop)->candidates[0].value = 3;
    row->startUnitIdx = start;
    row->endUnitIdx = stop;
    for (bool withRow : {false, true}) {
        decoder.mRowsByRowNo.clear();
        if (withRow)
            decoder.mRowsByRowNo.push_back(row);
        VTPoint_<int> found[4];
        decoder.FindDatabarBound(found, false);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(found[k].x, corners[k].x) << k;
            EXPECT_EQ(found[k].y, corners[k].y) << k;
        }
    }
}

TEST(OnedResultChecks, UnitPointersTextChecksAndFullBytes)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODABAR;
    SetUnits(decoder, {{300, OUS_START}, {700, OUS_CHARACTER}, {300, OUS_STOP}});
    decoder.FillDecodeResultUnits();
    ASSERT_EQ(decoder.mDecodeResultUnits.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(decoder.mDecodeResultUnits[k],
                  &decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[k])]);

    const auto text = [](const VTArrayRef<unsigned char>& bytes) {
        return std::string(bytes->begin(), bytes->end());
    };
    VTArrayRef<unsigned char> bytes;
    decoder.mUnitPool[0].candidates[0].ch = 'A';
    decoder.mUnitPool[2].candidates[0].ch = 'D';
    decoder.GetFullBytes("123", bytes);
    EXPECT_EQ(text(bytes), "A123D");
    decoder.mBarcodeFormat = BF_CODE_39;
    decoder.GetFullBytes("CODE", bytes);
    EXPECT_EQ(text(bytes), "*CODE*");
    decoder.mBarcodeFormat = BF_CODE_128;
    decoder.GetFullBytes("x", bytes);
    EXPECT_EQ(text(bytes), "x");

    const struct {
        std::uint64_t format;
        const char* text;
        bool valid;
    } checks[] = {{BF_EAN_13, "5901234123457", true}, {BF_EAN_13, "5901234123458", false},
                  {BF_EAN_8, "96385074", true},       {BF_UPC_A, "012345678905", true},
                  {BF_UPC_E, "01234565", true},       {BF_UPC_E, "01234566", false},
                  {BF_EAN_13, "59012341234", false},  {BF_EAN_13, "590123412345A", false},
                  {BF_CODE_39, "anything", true}};
    for (const auto& c : checks) {
        decoder.mBarcodeFormat = c.format;
        EXPECT_EQ(decoder.ResultCheckSuccess(c.text), c.valid) << c.text;
    }
}

TEST(OnedResultChecks, FinalScoreFromTheWeakestUnit)
{
    const struct {
        int units;       // characters between start and stop
        int weakest;     // score of the middle character, the others 90
        float factor;    // 0: chosen by the unit count
        int length;      // normalised code length (0: not measured)
        int imageWidth;  // 0: no image
        int expected;
    } cases[] = {
        // Short codes keep the weakest score as it is.
        {2, 50, 0.0f, 0, 0, 50},
        // 6 units: 1.1; 24 units and more: 2.0, capped at 100.
        {4, 50, 0.0f, 0, 0, 55},
        {30, 40, 0.0f, 0, 0, 80},
        {30, 60, 0.0f, 0, 0, 100},
        // A given factor wins.
        {30, 40, 1.0f, 0, 0, 40},
        {2, 50, 1.5f, 0, 0, 75},
        // The code's share of the image width, at most 1.
        {2, 80, 1.0f, 200, 400, 40},
        {2, 80, 1.0f, 800, 400, 80},
        {2, 80, 1.0f, 0, 400, 80},
    };
    for (const auto& c : cases) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        std::vector<std::pair<int, int>> units = {{500, OUS_START}};
        for (int k = 0; k < c.units; ++k)
            units.push_back({700, OUS_CHARACTER});
        units.push_back({500, OUS_STOP});
        SetUnits(decoder, units);
        decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[1 + c.units / 2])].candidates[0].score =
            c.weakest;
        decoder.mNormalizeLength = c.length;
        if (c.imageWidth > 0)
            decoder.mBinImage = MakeRef<VTMatrix>(cv::Mat(10, c.imageWidth, CV_8UC1, cv::Scalar(0)));
        EXPECT_EQ(decoder.ScoreFinalResult(c.factor), c.expected)
            << c.units << " units, weakest " << c.weakest << ", factor " << c.factor;
    }
    // Nothing decoded, nothing to trust.
    KJQOnedDecoder empty(nullptr, nullptr);
    EXPECT_EQ(empty.ScoreFinalResult(), 0);
}

TEST(OnedDataBarGroups, MirroredGroupRecord)
{
    DataBarGroupInfo group;
    group.count = 2;
    const std::uint8_t positions[3][5] = {{10, 20, 30, 40, 50}, {5, 15, 60, 70, 95}, {1, 2, 3, 4, 5}};
    const std::uint8_t selected[3] = {1, 4, 2};
    for (int p = 0; p < 3; ++p) {
        std::copy(positions[p], positions[p] + 5, group.patterns[p].rowPositions);
        group.patterns[p].selectedRowIndex = selected[p];
    }
    DataBarGroupInfo mirrored = group;
    KJQOnedDecoderBase::ReverseGroupInfo(mirrored);
    for (int p = 0; p < 3; ++p) {
        const bool used = p < group.count;
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(mirrored.patterns[p].rowPositions[j], positions[p][used ? 4 - j : j]) << p << " " << j;
        EXPECT_EQ(mirrored.patterns[p].selectedRowIndex, used ? 4 - selected[p] : selected[p]) << p;
    }
    // Mirroring twice gives the record back.
    KJQOnedDecoderBase::ReverseGroupInfo(mirrored);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(std::equal(positions[p], positions[p] + 5, mirrored.patterns[p].rowPositions)) << p;
        EXPECT_EQ(mirrored.patterns[p].selectedRowIndex, selected[p]) << p;
    }
}
