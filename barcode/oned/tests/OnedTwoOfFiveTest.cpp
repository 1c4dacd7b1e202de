#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQItfIndustrialFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/OnedTestDecoder.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

struct RowCase {
    int zintType;
    const char* data;
    const char* text;  // zint's data with its padding and check digit
};

const RowCase kRows[] = {
    {3, "1234567890", "1234567890"},
    {3, "12345", "012345"},  // an odd count gets a leading zero
    {89, "1234567890123", "12345678901231"},
    {7, "0123456789", "0123456789"},
    {7, "42", "42"},
    {2, "0123456789", "0123456789"},
    {2, "907", "907"},
};

std::uint64_t FormatFor(int zintType)
{
    return zintType == 7 ? BF_INDUSTRIAL_25 : zintType == 2 ? BF_MATRIX_25 : BF_ITF;
}

PatternFormatInfo FormatInfoFor(const Segments& segments, const std::vector<int>& modules)
{
    PatternFormatInfo f;
    NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
    CompensateInkSpread(segments, modules, 1, f);
    return f;
}

RowOutcome DecodeZintRow(KJQOnedDecoder& decoder, const RowCase& c, const std::vector<int>& modules, double ppm,
                         double spread, unsigned seed, OnedSegmentUnit unit, Segments& segments)
{
    segments = SegmentsOf(PixelRow(modules, ppm, spread, seed), unit);
    decoder.mBarcodeFormat = FormatFor(c.zintType);
    PatternFormatInfo f = FormatInfoFor(segments, modules);
    return DecodeRow(*ItfIndustrialFragmentDecoder, decoder, segments, f);
}

TEST(OnedTwoOfFiveRows, ZintRowsReadTheirTextInBothUnits)
{
    for (const RowCase& c : kRows) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
        ASSERT_GT(modules.size(), 20u) << c.data;
        for (double ppm : {2.0, 3.0, 4.0})
            for (double spread : {-0.1, 0.0, 0.1})
                for (unsigned seed : {1u, 2u})
                    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                        KJQOnedDecoder decoder(nullptr, nullptr);
                        Segments segments;
                        const RowOutcome out = DecodeZintRow(decoder, c, modules, ppm, spread, seed, unit, segments);
                        const std::string where = std::string(c.data) + " type " + std::to_string(c.zintType) +
                                                  " ppm " + std::to_string(ppm) + " spread " +
                                                  std::to_string(spread) + " seed " + std::to_string(seed);
                        ASSERT_GE(out.startUnit, 0) << where;
                        ASSERT_GE(out.stopUnit, 0) << where;
                        const OnedUnit& start = decoder.mUnitPool[static_cast<size_t>(out.startUnit)];
                        const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(out.stopUnit)];
                        EXPECT_EQ(start.startIdx, 1) << where;
                        EXPECT_EQ(stop.endIdx, static_cast<int>(segments.size()) - 2) << where;
                        EXPECT_TRUE(out.assembled && out.complete) << where;
                        EXPECT_EQ(out.text, c.text) << where;
                        EXPECT_GT(out.confidence, 14) << where;
                    }
    }
}

TEST(OnedTwoOfFiveRows, ItfWidthsFollowTheDumpAndOddDigitCountsAreRefused)
{
    const RowCase c = kRows[0];
    const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
    KJQOnedDecoder decoder(nullptr, nullptr);
    Segments segments;
    const RowOutcome out =
        DecodeZintRow(decoder, c, modules, 3.0, 0.0, 3, OnedSegmentUnit::PixelTenths, segments);
    ASSERT_TRUE(out.assembled);
    EXPECT_EQ(out.widths, modules);
    ASSERT_EQ(out.characters.size(), 10u);
    EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(out.characters[0])].status, OUS_ITF_BAR_DIGIT);
    EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(out.characters[1])].status, OUS_ITF_SPACE_DIGIT);

    // Nine digits between start and stop: no ITF result.
    decoder.mDecodeResultUnitIndexes.erase(decoder.mDecodeResultUnitIndexes.end() - 2);
    std::string text, raw;
    std::vector<int> widths;
    bool flag = false;
    int confidence = 0, average = 0;
    EXPECT_FALSE(ItfIndustrialFragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag,
                                                                    confidence, average));
    EXPECT_TRUE(widths.empty());
}

// Pixel widths of a row whose module narrows evenly from `near` pixels at
// its start to `far` at its end (a symbol seen at a slant), quiet zones of
// ten modules included.
std::vector<int> NarrowingRow(const std::vector<int>& moduleRuns, double near, double far)
{
    std::vector<int> runs = {10};
    runs.insert(runs.end(), moduleRuns.begin(), moduleRuns.end());
    runs.push_back(10);
    double total = 0;
    for (int r : runs)
        total += r;
    // The pixel position of module u: the integral of a module size that
    // changes linearly with u.
    const auto at = [&](double u) { return near * u + (far - near) * u * u / (2 * total); };
    std::vector<int> widths;
    double u = 0;
    long previous = 0;
    for (int r : runs) {
        u += r;
        const long edge = std::lround(at(u));
        widths.push_back(static_cast<int>(std::max(1L, edge - previous)));
        previous = edge;
    }
    return widths;
}

TEST(OnedTwoOfFiveRows, RowsWhoseModuleNarrowsFindTheirStopAndRead)
{
    // The far end's module is a third of the near end's or less: the row's
    // narrow and wide widths (its means) miss the stop and the last digits.
    struct Case {
        const char* data;
        double near;
        double far;
    };
    const Case cases[] = {
        {"30712345000010", 6.0, 2.0},
        {"1234567890", 6.0, 2.0},
        {"98765432109876", 6.0, 2.0},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.data) + " " + std::to_string(c.near) + " to " + std::to_string(c.far);
        const std::vector<int> modules = ZintModuleRuns(3, c.data);
        ASSERT_GT(modules.size(), 20u) << where;
        Segments segments = SegmentsOf(NarrowingRow(modules, c.near, c.far), OnedSegmentUnit::PixelTenths);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_ITF;
        PatternFormatInfo f = FormatInfoFor(segments, modules);
        const RowOutcome out = DecodeRow(*ItfIndustrialFragmentDecoder, decoder, segments, f);
        ASSERT_GE(out.stopUnit, 0) << where;
        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(out.stopUnit)].endIdx, static_cast<int>(segments.size()) - 2)
            << where;
        EXPECT_TRUE(out.assembled && out.complete) << where;
        EXPECT_EQ(out.text, c.data) << where;
        // The row's own widths are kept for what comes after.
        PatternFormatInfo again = FormatInfoFor(segments, modules);
        EXPECT_EQ(f.narrowWidth, again.narrowWidth) << where;
        EXPECT_EQ(f.wideWidth, again.wideWidth) << where;
    }
}

TEST(OnedTwoOfFiveRows, NarrowingRowsKeepTheirFarEndThroughTheNoiseFilter)
{
    // The row's noise width comes from its mean module, over the far end's
    // narrow runs; a speck of one pixel in a wide bar at either end is noise.
    const std::vector<int> modules = ZintModuleRuns(3, "30712345000010");
    ASSERT_GT(modules.size(), 20u);
    struct Case {
        double near;
        double far;
        int limit;  // the row's noise width for both colours
    };
    const Case cases[] = {{15.0, 4.0, 6}, {12.0, 3.5, 5}, {18.0, 5.0, 7}};
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.near) + " to " + std::to_string(c.far);
        const std::vector<int> clean = NarrowingRow(modules, c.near, c.far);
        // A speck cut into the first and the last wide bar (runs alternate
        // from the quiet zone, so bars sit at odd places).
        std::vector<int> widths;
        int specks = 0;
        const auto firstWide = [&](int from, int step) {
            for (int k = from; k > 0 && k < static_cast<int>(clean.size()) - 1; k += step)
                if (k % 2 == 1 && clean[static_cast<size_t>(k)] >= 2 * c.limit + 1)
                    return k;
            return -1;
        };
        const int nearBar = firstWide(1, 1);
        const int farBar = firstWide(static_cast<int>(clean.size()) - 2, -1);
        ASSERT_GT(nearBar, 0) << where;
        ASSERT_GT(farBar, nearBar) << where;
        for (int k = 0; k < static_cast<int>(clean.size()); ++k) {
            const int w = clean[static_cast<size_t>(k)];
            if (k == nearBar || k == farBar) {
                widths.insert(widths.end(), {w / 2, 1, w - w / 2 - 1});
                ++specks;
            } else {
                widths.push_back(w);
            }
        }
        const int narrowest = *std::min_element(clean.begin(), clean.end());
        ASSERT_LT(narrowest, c.limit) << where;  // the fault's condition: the far end under the row's width

        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        EXPECT_EQ(row->FilterSegmentNoise(c.limit, c.limit), specks) << where;

        EXPECT_EQ(onedtest::Lengths(*row, 0, static_cast<int>(row->segments.size()) - 1), clean) << where;
    }
}

// One decoding step of the two-of-five decoder; ITF reads its pair table.
StepFixture TwoOfFiveStep(std::uint64_t format)
{
    return StepFixture(*ItfIndustrialFragmentDecoder, format, 90, format == BF_ITF);
}

TEST(OnedTwoOfFiveCharacters, StepsKeepOrRefuseTheirDigits)
{
    struct Case {
        std::uint64_t format;
        std::vector<int> elements;
        bool decodes;
        int first;  // digit of the unit, -1 when none is kept
        int second;
    };
    const Case cases[] = {
        // ITF: bars 3 (W W N N N), spaces 8 (W N N W N).
        {BF_ITF, {90, 90, 90, 30, 30, 30, 30, 90, 30, 30}, true, 3, 8},
        // The spaces have three wide elements: the pair fails and keeps no digit.
        {BF_ITF, {90, 90, 90, 90, 30, 30, 30, 90, 30, 30}, false, -1, -1},
        // Industrial '5' (W N W N N) with narrow spaces, then one space over 2.5 narrow.
        {BF_INDUSTRIAL_25, {90, 30, 30, 30, 90, 30, 30, 30, 30, 30}, true, 5, -1},
        {BF_INDUSTRIAL_25, {90, 30, 30, 30, 90, 76, 30, 30, 30, 30}, false, -1, -1},
        {BF_INDUSTRIAL_25, {90, 30, 30, 30, 90, 75, 30, 30, 30, 30}, true, 5, -1},
        // Matrix '7' (N N N W W).
        {BF_MATRIX_25, {30, 30, 30, 90, 90}, true, 7, -1},
    };
    for (const Case& c : cases) {
        StepFixture step = TwoOfFiveStep(c.format);
        const bool ok = step.Decode(c.elements);
        EXPECT_EQ(ok, c.decodes) << c.format << " " << c.elements[5];
        if (c.first >= 0) {
            EXPECT_EQ(step.unit.candidates[0].charIdx, c.first);
            EXPECT_GT(step.unit.candidates[0].score, 0);
        }
        if (c.second >= 0)
            EXPECT_EQ(step.second.candidates[0].charIdx, c.second);
        else
            EXPECT_EQ(step.second.candidates[0].score, 0);
    }
}

TEST(OnedTwoOfFiveCharacters, StepsOfAnotherModuleThanTheRowsReadByTheirOwnWidths)
{
    // The row's narrow is 30 and its wide 90; a slanted row's far end has
    // steps of half that module, its near end of twice it.
    struct Case {
        std::vector<int> elements;
        bool decodes;
        int first;
        int second;
    };
    const Case cases[] = {
        // Bars 3 (W W N N N), spaces 2 (N W N N W) at half the module.
        {{45, 15, 45, 45, 15, 15, 15, 15, 15, 45}, true, 3, 2},
        // Bars 9 (N W N W N), spaces 0 (N N W W N) at twice the module.
        {{60, 60, 180, 60, 60, 180, 180, 180, 60, 60}, true, 9, 0},
        // The bars' two widest hardly stand out of the rest: no digit.
        {{45, 15, 40, 45, 32, 15, 15, 15, 15, 45}, false, -1, -1},
        // Three wide spaces stay refused whatever the module.
        {{45, 15, 45, 45, 15, 45, 15, 15, 15, 45}, false, -1, -1},
    };
    for (const Case& c : cases) {
        StepFixture step = TwoOfFiveStep(BF_ITF);
        EXPECT_EQ(step.Decode(c.elements), c.decodes) << c.elements[0] << " " << c.elements[2];
        if (c.first >= 0) {
            EXPECT_EQ(step.unit.candidates[0].charIdx, c.first);
            EXPECT_EQ(step.second.candidates[0].charIdx, c.second);
        }
        // The row's widths are back for the next step.
        EXPECT_EQ(step.f.narrowWidth, 30);
        EXPECT_EQ(step.f.wideWidth, 90);
    }
}

TEST(OnedTwoOfFiveCharacters, ThreeEqualWidestElementsGiveCandidatesInPairOrder)
{
    // Wide elements at 0, 1 and 4: pairs (0, 1) '3', (0, 4) '1', (1, 4) '2'.
    StepFixture step = TwoOfFiveStep(BF_MATRIX_25);
    step.f.estimateModule = true;
    std::vector<OnedPattern> candidates, scratch;
    OnedPattern pattern;
    int widths[5] = {60, 60, 30, 30, 60};
    int order[5];
    KJQIFragmentDecoder::SortIdx(widths, 5, order);
    bool full = true;
    ASSERT_TRUE(ItfIndustrialFragmentDecoder->TableMatchInner(step.info, candidates, scratch, pattern, widths,
                                                              nullptr, 5, order, 0, &full));
    EXPECT_FALSE(full);
    std::vector<int> digits;
    for (const OnedPattern& p : candidates)
        digits.push_back(p.charIdx);
    EXPECT_EQ(digits, (std::vector<int>{3, 1, 2}));

    // Widest at 2, 3 and 4 when 3 and 4 stand out: only '7'.
    int clear[5] = {30, 30, 40, 90, 90};
    KJQIFragmentDecoder::SortIdx(clear, 5, order);
    candidates.clear();
    ASSERT_TRUE(ItfIndustrialFragmentDecoder->TableMatchInner(step.info, candidates, scratch, pattern, clear, nullptr,
                                                              5, order, 0, &full));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].charIdx, 7);
}

TEST(OnedTwoOfFiveTables, HashNamesEachDigitByItsWidePositions)
{
    int named = 0;
    for (int p = 0; p < 5; ++p)
        for (int q = p + 1; q < 5; ++q) {
            const int digit = KJQItfIndustrialFragmentDecoder::DigitOfWidePair(p, q);
            ASSERT_GE(digit, 0) << p << q;
            const int* row = ITF_INDUSTRY25_MIDDLE_PATTERNS + digit * kTwoOfFiveElements;
            for (int e = 0; e < kTwoOfFiveElements; ++e)
                EXPECT_EQ(row[e], e == p || e == q ? 3 : 1) << digit;
            ++named;
        }
    EXPECT_EQ(named, kTwoOfFiveRows);
    EXPECT_EQ(KJQItfIndustrialFragmentDecoder::DigitOfWidePair(2, 2), -1);
}

TEST(OnedTwoOfFiveStartStop, IndustrialStartAfterAWideSpaceCountsFromTheBarsBehindIt)
{
    // Bars 3 1 with a space of 8 narrow, then the start 3 3 1 and a digit.
    StepFixture step = TwoOfFiveStep(BF_INDUSTRIAL_25);
    const std::vector<int> modules = {1, 1, 3, 8, 3, 1, 3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1};
    std::vector<int> pixels = {40};
    for (int m : modules)
        pixels.push_back(3 * m);
    pixels.push_back(40);
    Segments segments = SegmentsOf(pixels, OnedSegmentUnit::PixelTenths);
    std::vector<int> starts, extra;
    step.info.segments = &segments;
    ASSERT_TRUE(ItfIndustrialFragmentDecoder->FindStartOrEnd(step.info, 1, 20, starts, extra, true, false));
    const OnedUnit& start = step.decoder.mUnitPool[static_cast<size_t>(starts.front())];
    EXPECT_EQ(start.startIdx, 5);  // the bar after the wide space
    EXPECT_EQ(start.endIdx, 10);
}

TEST(OnedFragmentSingletons, TwoOfFiveRegisteredAtLoadWithItsTables)
{
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::ItfIndustrial), ItfIndustrialFragmentDecoder);
    for (bool second : {false, true}) {
        PatternTable t;
        ItfIndustrialFragmentDecoder->GetPatternTab(t, second, false);
        EXPECT_EQ(t.patterns, ITF_INDUSTRY25_MIDDLE_PATTERNS);
        EXPECT_EQ(t.patternCount, 10);
        EXPECT_EQ(t.elementCount, 5);
        EXPECT_EQ(t.hash, ITF_INDUSTRY_HASH);
        EXPECT_EQ(t.tableFormat, second ? 0x10 : 0x200);
    }
}

// ITF-14's bearer box crosses a row as one bar at each end: fold it and the
// quiet zones beside it into one space.
void FoldBearers(Segments& segments)
{
    if (segments.size() < 7)
        return;
    const auto fold = [](VT_BinaryImageProbeLine::SegmentInfo& kept, const VT_BinaryImageProbeLine::SegmentInfo& a,
                         const VT_BinaryImageProbeLine::SegmentInfo& b) {
        kept.length += a.length + b.length;
        kept.normalizedLength += a.normalizedLength + b.normalizedLength;
    };
    const size_t n = segments.size();
    fold(segments[n - 3], segments[n - 2], segments[n - 1]);
    segments.resize(n - 2);
    fold(segments[0], segments[1], segments[2]);
    segments.erase(segments.begin() + 1, segments.begin() + 3);
    segments[0].endPosition = segments[0].startPosition + segments[0].length - 1;
}

class OnedTwoOfFiveImages : public symboltools::ScratchDirTest {};

TEST_F(OnedTwoOfFiveImages, RenderedSymbolsReadFromAProbeRow)
{
    struct Image {
        int type;
        const char* data;
        const char* magick;
        double pixelsPerModule;
        const char* text;
        bool reversed;
    };
    const Image images[] = {
        {3, "1234567890", "", 2.0, "1234567890", false},
        {3, "98765", "-rotate 5", 4.0, "098765", false},
        {89, "1234567890123", "-rotate 5", 3.0, "12345678901231", false},
        {3, "24680", "-rotate 180", 3.0, "024680", true},
        {3, "13579", "-blur 0x0.8", 3.0, "013579", false},
        {3, "1122334455", "-seed 11 -attenuate 0.5 +noise Gaussian", 4.0, "1122334455", false},
        {7, "31415", "-blur 0x0.8", 3.0, "31415", false},
        {7, "2718", "-rotate 5", 4.0, "2718", false},
        {2, "16180", "-blur 0x0.8", 3.0, "16180", false},
        {2, "5040", "-rotate 180", 2.0, "5040", true},
    };
    for (const Image& im : images) {
        const std::string where = std::string(im.data) + " " + im.magick;
        const std::string dir = m_dir + "/" + std::to_string(&im - images);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        const LinearSymbol symbol = RenderLinear(dir, im.type, im.data, im.pixelsPerModule, im.magick);
        ASSERT_TRUE(symbol.binary) << where;
        VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, FormatFor(im.type));
        decoder->mProbeLineRowNos = {symbol.binary->rows() / 2};
        decoder->CreateDecodeRows(im.reversed, 0);
        ASSERT_EQ(decoder->mProbeRows.size(), 1u) << where;
        Segments segments = decoder->mProbeRows[0]->segments;
        if (im.type == 89)
            FoldBearers(segments);
        ASSERT_EQ(segments.size(), symbol.moduleRuns.size() + 2) << where;
        PatternFormatInfo f = FormatInfoFor(segments, symbol.moduleRuns);
        const RowOutcome out = DecodeRow(*ItfIndustrialFragmentDecoder, *decoder, segments, f);
        EXPECT_TRUE(out.assembled) << where;
        EXPECT_EQ(out.text, im.text) << where;
        if (im.type == 3) {
            // The peers read the same image alike.
            const std::string image = symboltools::shellQuote(dir + "/symbol.png");
            const std::string zxing = symboltools::run("ZXingReader -format ITF " + image);
            EXPECT_NE(zxing.find("Text:       \"" + out.text + "\""), std::string::npos) << where << zxing;
            // zbar takes noise specks in the quiet zone for further digits.
            if (std::string(im.magick).find("noise") == std::string::npos) {
                const std::string zbar = symboltools::run("zbarimg -q --raw " + image + " 2>/dev/null");
                EXPECT_EQ(zbar.substr(0, zbar.find('\n')), out.text) << where;
            }
        }
    }
}

TEST_F(OnedTwoOfFiveImages, RowsSeenAtASlantReadFromAProbeRow)
{
    // The far side of the symbol shrinks to a fraction of the near side's
    // height: the module narrows along the row by about that ratio.
    struct Image {
        const char* data;
        double pixelsPerModule;
        double farSide;
        bool reversed;
    };
    const Image images[] = {
        {"30712345000010", 3.0, 0.7, false},
        {"30712345000010", 3.0, 0.7, true},
        {"1234567890", 3.0, 0.65, false},
        {"9876543210", 3.0, 0.65, false},
    };
    for (const Image& im : images) {
        const std::string where = std::string(im.data) + " far side " + std::to_string(im.farSide);
        const std::string dir = m_dir + "/" + std::to_string(&im - images);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        char magick[200];
        snprintf(magick, sizeof magick,
                 "-virtual-pixel white -distort Perspective '0,0 0,0 %%w,0 %%w,%%[fx:h*%g] 0,%%h 0,%%h %%w,%%h "
                 "%%w,%%[fx:h*%g]'%s",
                 (1.0 - im.farSide) / 2, (1.0 + im.farSide) / 2, im.reversed ? " -rotate 180" : "");
        const LinearSymbol symbol = RenderLinear(dir, 3, im.data, im.pixelsPerModule, magick);
        ASSERT_TRUE(symbol.binary) << where;
        VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_ITF);
        decoder->mProbeLineRowNos = {symbol.binary->rows() / 2};
        decoder->CreateDecodeRows(im.reversed, 0);
        ASSERT_EQ(decoder->mProbeRows.size(), 1u) << where;
        Segments segments = decoder->mProbeRows[0]->segments;
        ASSERT_EQ(segments.size(), symbol.moduleRuns.size() + 2) << where;
        PatternFormatInfo f = FormatInfoFor(segments, symbol.moduleRuns);
        const RowOutcome out = DecodeRow(*ItfIndustrialFragmentDecoder, *decoder, segments, f);
        EXPECT_TRUE(out.assembled && out.complete) << where;
        EXPECT_EQ(out.text, im.data) << where;
        // The peer reads the same image.
        const std::string zxing =
            symboltools::run("ZXingReader -format ITF " + symboltools::shellQuote(dir + "/symbol.png"));
        EXPECT_NE(zxing.find(std::string("Text:       \"") + im.data + "\""), std::string::npos) << where << zxing;
    }
}

}  // namespace
