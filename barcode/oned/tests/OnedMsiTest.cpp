/*
 * Checks the reading of MSI from zint's modules to text. Module runs are turned into pixel rows
 * with a chosen module size, ink spread and seed, DecodeMsiRow makes segments of them and runs
 * MSICodeFragmentDecoder, and the outcome is compared with the digits taken straight from the
 * modules. The check mode reaches the decoder through mFormatSpecifications, which points into an
 * MsiSettings, so that object has to outlive the reading. Other tests call single parts directly:
 * the check digit sums, the choice of candidates, the screening of digits, the confidence of a
 * result and the pattern table.
 */
#include <gtest/gtest.h>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "json/json.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQMSICodeFragmentDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// The digits of an MSI module row (start 110, a digit's bits 100 for 0 and
// 110 for 1, stop 1001), read straight from zint's modules.
std::string MsiDigitsOfModules(const std::vector<int>& runs)
{
    std::string bits;
    for (size_t i = 0; i < runs.size(); ++i)
        bits.append(static_cast<size_t>(runs[i]), i % 2 == 0 ? '1' : '0');
    std::string digits;
    // Skips the three start modules and stops short of the four stop modules; a digit takes 4 x 3
    // = 12. A row of one digit has 3 + 12 + 4 = 19 modules, so the loop runs at 3, where 15 <= 15,
    // and ends at 15.
    for (size_t at = 3; at + 12 <= bits.size() - 4; at += 12) {
        // Bits come most significant first: 100 110 110 100 builds up 0, 1, 3 and then 6. A group
        // other than 110 counts as a 0 bit.
        int value = 0;
        for (size_t b = 0; b < 4; ++b)
            value = 2 * value + (bits.compare(at + 3 * b, 3, "110") == 0 ? 1 : 0);
        digits.push_back(static_cast<char>('0' + value));
    }
    return digits;
}

// A format specification for MSI with the check mode named.
struct MsiSettings {
    explicit MsiSettings(const char* mode)
    {
        Json::Value json;
        json["Name"] = "msi";
        json["BarcodeFormatIds"].append("BF_MSI_CODE");
        json["MSICodeCheckDigitCalculation"] = mode;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns from the function it stands in and can't
        // be used in a constructor.
        EXPECT_EQ(spec.ReadJson(json, error), 0) << error;
        list.push_back(&spec);
    }
    // list points at the spec in the same object. A copy of MsiSettings would still point at the
    // spec of the one it was copied from, so it has to be used where it was built.
    KJQ_BarcodeFormatSpecification spec;
    std::vector<KJQ_BarcodeFormatSpecification*> list;
};

// Reads one row of modules at ppm pixels a module. The segments belong to the caller, so they are
// still there when a test goes on working with the decoder after the row is read.
RowOutcome DecodeMsiRow(KJQOnedDecoder& decoder, const std::vector<int>& modules, double ppm, double spread,
                        unsigned seed, OnedSegmentUnit unit, Segments& segments)
{
    segments = SegmentsOf(PixelRow(modules, ppm, spread, seed), unit);
    decoder.mBarcodeFormat = BF_MSI_CODE;
    PatternFormatInfo f;
    CompensateInkSpread(segments, modules, 1, f);
    return DecodeRow(*MSICodeFragmentDecoder, decoder, segments, f);
}

// kModes, kModeValues and zint's version numbers share one index, so an entry added or moved in
// one array has to be added or moved in the other.
const char* const kModes[] = {"MSICCDC_NO_CHECK_DIGIT", "MSICCDC_MOD_10", "MSICCDC_MOD_1010", "MSICCDC_MOD_11",
                              "MSICCDC_MOD_1110"};
const int kModeValues[] = {MSICCDC_NO_CHECK_DIGIT, MSICCDC_MOD_10, MSICCDC_MOD_1010, MSICCDC_MOD_11,
                           MSICCDC_MOD_1110};

TEST(OnedMsiRows, ZintCheckVersionsReadUnderTheirModeOnly)
{
    // zint's --vers 0..4: none, 10, 10 10, 11, 11 10 (the mode order of kModes).
    const char* const data[] = {"1234567", "80523", "314159"};
    for (const char* d : data)
        for (int vers = 0; vers <= 4; ++vers) {
            // Version 0 has no check digit and is what zint draws without the option, so none is
            // passed.
            const std::vector<int> modules = ZintModuleRuns(47, d, vers == 0 ? "" : "--vers=" + std::to_string(vers));
            // The expected text includes the check digits zint added, since the decoder returns
            // them as part of the text.
            const std::string expected = MsiDigitsOfModules(modules);
            ASSERT_EQ(expected.compare(0, std::string(d).size(), d), 0) << d << " " << vers;
            for (int mode = 0; mode <= 4; ++mode) {
                MsiSettings settings(kModes[mode]);
                for (double ppm : {2.0, 3.0, 4.0})
                    for (double spread : {-0.1, 0.0, 0.1})
                        for (OnedSegmentUnit unit :
                             {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                            // A new decoder for each reading keeps units and the score factor of
                            // one row out of the next.
                            KJQOnedDecoder decoder(nullptr, nullptr);
                            decoder.mFormatSpecifications = &settings.list;
                            Segments segments;
                            const RowOutcome out = DecodeMsiRow(decoder, modules, ppm, spread, 3, unit, segments);
                            const std::string where = std::string(d) + " vers " + std::to_string(vers) + " mode " +
                                                      kModes[mode] + " ppm " + std::to_string(ppm) + " spread " +
                                                      std::to_string(spread);
                            ASSERT_GE(out.startUnit, 0) << where;
                            ASSERT_GE(out.stopUnit, 0) << where;
                            EXPECT_TRUE(out.complete) << where;
                            // Mode 0 checks nothing, so it reads the symbols of all five versions.
                            // Other pairs can agree by chance: for 1234567 both the 10 and the 11
                            // check digit are 4, so version 1 also reads under the 11 mode.
                            if (mode == vers || mode == 0) {
                                EXPECT_TRUE(out.assembled) << where;
                                EXPECT_EQ(out.text, expected) << where;
                                EXPECT_GT(out.confidence, 14) << where;
                                EXPECT_GT(decoder.mScoreFactor, 1.0f) << where;
                            } else {
                                // Another mode reads only where zint's digits happen to pass it.
                                EXPECT_EQ(out.assembled,
                                          KJQMSICodeFragmentDecoder::CheckDigitsHold(expected, kModeValues[mode]))
                                    << where;
                                EXPECT_EQ(out.widths.empty(), !out.assembled) << where;
                            }
                        }
            }
        }
}

TEST(OnedMsiRows, WidthsFollowTheModules)
{
    const std::vector<int> modules = ZintModuleRuns(47, "2468", "--vers=1");
    KJQOnedDecoder decoder(nullptr, nullptr);
    Segments segments;
    const RowOutcome out = DecodeMsiRow(decoder, modules, 3.0, 0.0, 5, OnedSegmentUnit::PixelTenths, segments);
    ASSERT_TRUE(out.assembled);
    EXPECT_EQ(out.text, MsiDigitsOfModules(modules));
    // The widths are those of the whole row, start and stop included, since they have to equal
    // zint's runs one for one.
    EXPECT_EQ(out.widths, modules);
}

TEST(OnedMsiChecks, CheckDigitsByMode)
{
    struct Case {
        const char* text;
        int mode;
        bool holds;
    };
    // A text holds when sum plus check digit is a multiple of 10 or 11: with a 5, 26 + 5 = 31 and
    // 106 + 5 = 111 both fail. A two-digit mode tests the last digit over the text that includes
    // the first check digit, so 123456742 fails with 39 + 2 = 41. A lone digit fails a check, as
    // nothing is left for it to cover.
    const Case cases[] = {
        {"12345674", MSICCDC_MOD_10, true},  // 26 + 4 = 30
        {"12345674", MSICCDC_MOD_11, true},  // 106 + 4 = 110
        {"12345675", MSICCDC_MOD_10, false},
        {"12345675", MSICCDC_MOD_11, false},
        {"7", MSICCDC_NO_CHECK_DIGIT, true},
        {"", MSICCDC_NO_CHECK_DIGIT, true},
        {"0", MSICCDC_MOD_10, false},
        {"7", MSICCDC_MOD_11, false},
        {"00", MSICCDC_MOD_10, true},
        {"00", MSICCDC_MOD_1010, false},  // two characters: refused before any sum
        {"00", MSICCDC_MOD_1110, false},
        {"123456741", MSICCDC_MOD_1010, true},  // then 39 + 1 = 40
        {"123456741", MSICCDC_MOD_1110, true},
        {"123456742", MSICCDC_MOD_1010, false},
        {"123456731", MSICCDC_MOD_1110, false},
        {"1234567", MSICCDC_MOD_1010, false},
        {"12345674", 32, false},  // a mode outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(KJQMSICodeFragmentDecoder::CheckDigitsHold(c.text, c.mode), c.holds) << c.text << " " << c.mode;
}

TEST(OnedMsiChecks, ElevenCheckNeedsAOneDigitRemainder)
{
    // 6 x 2 = 12 needs 10: zint writes "10", which a one-digit check never takes.
    const std::string text = MsiDigitsOfModules(ZintModuleRuns(47, "6", "--vers=3"));
    ASSERT_EQ(text, "610");
    EXPECT_FALSE(KJQMSICodeFragmentDecoder::CheckDigitsHold(text, MSICCDC_MOD_11));
    // The sums 12 + 0 to 12 + 9 end at 21 and the next multiple of 11 is 22, so no single digit
    // can hold.
    for (int d = 0; d <= 9; ++d)
        EXPECT_FALSE(KJQMSICodeFragmentDecoder::ElevenCheck("6", d)) << d;
}

TEST(OnedMsiCharacters, CandidatesAboveHalfTheBestAreKept)
{
    OnedPattern sorted[4];
    // The best score is 80, so a candidate has to be above 40: both 41s stay and 30 goes, which
    // leaves its slot at score 0.
    const int scores[4] = {80, 41, 41, 30};
    for (int k = 0; k < 4; ++k) {
        sorted[k].score = scores[k];
        sorted[k].charIdx = k;
    }
    OnedUnit unit;
    KJQIFragmentDecoder::KeepCandidatesAboveHalf(sorted, 4, unit);
    EXPECT_EQ(unit.score, 80);
    EXPECT_EQ(unit.status, OUS_CHARACTER);
    EXPECT_EQ(unit.candidates[1].charIdx, 1);
    EXPECT_EQ(unit.candidates[2].charIdx, 2);
    EXPECT_EQ(unit.candidates[3].score, 0);
    // Exactly half isn't enough: 40 against 80 is dropped.
    sorted[1].score = sorted[2].score = 40;
    OnedUnit other;
    KJQIFragmentDecoder::KeepCandidatesAboveHalf(sorted, 4, other);
    EXPECT_EQ(other.candidates[0].charIdx, 0);
    EXPECT_EQ(other.candidates[1].score, 0);
}

// The character decode scores only the digits whose elements all pass at
// the module every digit measures them at: its candidates must be those of
// scoring all ten digits, on zint's characters at several sizes and with
// one element moved by about a module's tolerance either way.
TEST(OnedMsiCharacters, ScreenedDigitsKeepTheCandidatesOfScoringEveryDigit)
{
    const std::vector<int> modules = ZintModuleRuns(47, "0123456789", "--vers=1");
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_MSI_CODE;
    struct Setting {
        bool estimate;
        bool outlier;
        int pixelScale;
    };
    // Runs the decode with and without module estimate and allowed outlier, and with other pixel
    // scales, 0 among them, because the screen has to agree with full scoring under each
    // combination listed.
    const Setting settings[] = {{false, false, 10}, {true, false, 10}, {false, true, 10}, {true, true, 25},
                                {false, true, 0}};
    for (double ppm : {2.0, 2.6, 3.0, 4.0})
        for (unsigned seed : {1u, 7u}) {
            const Segments segments = SegmentsOf(PixelRow(modules, ppm, 0.1, seed), OnedSegmentUnit::PixelTenths);
            // Steps through the row one digit of kMsiElements runs at a time. The stop 1001 is
            // three runs, so a window is taken just where three more follow it.
            for (size_t at = 3; at + kMsiElements + 3 <= segments.size(); at += kMsiElements)
                for (int moved = -1; moved < kMsiElements; ++moved)
                    for (int delta : {-22, -12, 9, 17, 30})
                        for (const Setting& setting : settings) {
                            int widths[kMsiElements];
                            for (int e = 0; e < kMsiElements; ++e)
                                widths[e] = segments[at + static_cast<size_t>(e)].normalizedLength +
                                            (e == moved ? delta : 0);
                            PatternFormatInfo f;
                            f.format = BF_MSI_CODE;
                            f.estimateModule = setting.estimate;
                            f.allowOneOutlier = setting.outlier;
                            f.pixelScale = setting.pixelScale;
                            DecodeFragmentInfo info;
                            info.decoder = &decoder;
                            info.formatInfo = &f;
                            OnedUnit unit, second;
                            bool parity = false, estimated = false;
                            int characters = 0;
                            // Has to come before the scoring loop: both use the same info and f,
                            // and the digits are to be scored at the module this call leaves
                            // there.
                            const bool read = MSICodeFragmentDecoder->DecodeFragmentInner(
                                info, nullptr, widths, parity, estimated, characters, unit, second);

                            // Every digit scored at the module the decode set.
                            std::vector<OnedPattern> all;
                            for (int digit = 0; digit < kMsiRows; ++digit) {
                                const int s = MSICodeFragmentDecoder->patternMatchVariance(
                                    info, widths, kMsiElements, MSI_PATTERNS + digit * kMsiElements);
                                if (s <= 0)
                                    continue;
                                all.emplace_back();
                                all.back().score = s;
                                all.back().charIdx = digit;
                            }
                            KJQIFragmentDecoder::SortPatternsByScore(all);
                            const std::string where = "ppm " + std::to_string(ppm) + " run " + std::to_string(at) +
                                                      " moved " + std::to_string(moved) + " by " +
                                                      std::to_string(delta) + " estimate " +
                                                      std::to_string(setting.estimate) + " outlier " +
                                                      std::to_string(setting.outlier);
                            // A read must succeed exactly when at least one digit scores above 0.
                            // The screen may neither lose the last match nor accept a character
                            // that no digit fits.
                            ASSERT_EQ(read, !all.empty()) << where;
                            if (!read)
                                continue;
                            OnedUnit expected;
                            // At most the three best digits go in, so further matches are left out
                            // even when they score above half the best.
                            KJQIFragmentDecoder::KeepCandidatesAboveHalf(all.data(), std::min<size_t>(all.size(), 3),
                                                                         expected);
                            EXPECT_EQ(unit.score, expected.score) << where;
                            for (int k = 0; k < OnedUnit::kCandidateSlots; ++k) {
                                EXPECT_EQ(unit.candidates[k].score, expected.candidates[k].score) << where << " " << k;
                                // An empty slot has no digit worth comparing, so the index is
                                // checked for filled ones alone. Digits with equal scores
                                // therefore have to come out in the same order on both sides.
                                if (expected.candidates[k].score > 0) {
                                    EXPECT_EQ(unit.candidates[k].charIdx, expected.candidates[k].charIdx)
                                        << where << " " << k;
                                }
                            }
                        }
        }
}

TEST(OnedMsiResults, AllZeroTextsNeedMoreThan34AndAreHalved)
{
    // No check digit is asked for, so acceptance rests on the scores and on whether the text is
    // all zeros.
    MsiSettings none("MSICCDC_NO_CHECK_DIGIT");
    for (const char* data : {"000", "313"}) {
        const bool zeros = data[0] == '0';
        const std::vector<int> modules = ZintModuleRuns(47, data);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mFormatSpecifications = &none.list;
        Segments segments;
        RowOutcome out = DecodeMsiRow(decoder, modules, 3.0, 0.0, 2, OnedSegmentUnit::PixelTenths, segments);
        ASSERT_TRUE(out.assembled) << data;
        ASSERT_EQ(out.text, data);
        // Every unit at 60, then the weakest character at the thresholds.
        for (int index : decoder.mDecodeResultUnitIndexes) {
            // With start, stop and the outer characters fixed at 60 and the rival candidates
            // cleared, the middle character alone decides the outcome.
            OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(index)];
            u.score = 60;
            u.candidates[0].score = 60;
            for (int s = 1; s < 3; ++s)
                u.candidates[s] = OnedPattern();
        }
        OnedUnit& middle = decoder.mUnitPool[static_cast<size_t>(out.characters[1])];
        // The scores lie on both sides of the two limits: 35 passes and 34 fails for 000, 15
        // passes and 14 fails for 313.
        for (int score : {60, 35, 34, 15, 14}) {
            middle.candidates[0].score = score;
            std::string text, raw;
            std::vector<int> widths;
            bool flag = false;
            int confidence = 0, average = 0;
            const bool ok = MSICodeFragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag,
                                                                         confidence, average);
            EXPECT_EQ(ok, score > (zeros ? 34 : 14)) << data << " " << score;
            // With all units at 60 there is nothing to deduct: 313 keeps 60, and 000 gets half of
            // it, 30.
            if (ok && score == 60) {
                EXPECT_EQ(confidence, zeros ? 30 : 60) << data;
            }
            if (ok && score == 35) {  // one weak character of five units: 35 - 35 / 4 * 0.5
                EXPECT_EQ(confidence, zeros ? 15 : 30) << data;
            }
        }
    }
}

TEST(OnedFragmentSingletons, MsiRegisteredAtLoadWithItsTable)
{
    // The lookup by family has to return the very object the global pointer names, not an equal
    // one.
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Msi), MSICodeFragmentDecoder);
    PatternTable t;
    MSICodeFragmentDecoder->GetPatternTab(t, true, true);
    EXPECT_EQ(t.patterns, MSI_PATTERNS);
    EXPECT_EQ(t.patternCount, 10);
    EXPECT_EQ(t.elementCount, 8);
    EXPECT_EQ(t.tableFormat, 4);
    EXPECT_EQ(t.hash, nullptr);
    // Each row is its digit's four bits, most significant first.
    for (int d = 0; d < kMsiRows; ++d)
        for (int b = 0; b < 4; ++b) {
            // A 1 is a double bar and a single space, a 0 the reverse. Digit 6 is 0110, so its row
            // reads 1 2 2 1 2 1 1 2.
            const bool one = ((d >> (3 - b)) & 1) != 0;
            EXPECT_EQ(MSI_PATTERNS[d * kMsiElements + 2 * b], one ? 2 : 1) << d;
            EXPECT_EQ(MSI_PATTERNS[d * kMsiElements + 2 * b + 1], one ? 1 : 2) << d;
        }
}

}  // namespace
