// Rows probed across zint symbols: start and stop on the dump's run
// boundaries, the sweep from the start, the quiet zone and anchored ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <opencv2/imgcodecs.hpp>

#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/tests/ScanZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

class OnedScanRows : public symboltools::ScratchDirTest {};

const std::vector<DeblurResultBar> kNoBars;

// The text the fragment decoder assembles from a row's unit set.
std::string RowText(KJQOnedDecoder& decoder, KJQOnedRowDecoder& row)
{
    decoder.mDecodeResultUnitIndexes = row.unitSet;
    return onedtest::UnitListText(decoder);
}

TEST_F(OnedScanRows, StartAndStopSitOnTheDumpsRunsAndTheSweepReadsTheData)
{
    struct Case {
        int type;
        std::uint64_t format;
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {8, BF_CODE_39, "CODE39", "CODE39"},
        {20, BF_CODE_128, "Scan 128", "Scan 128"},
        {25, BF_CODE_93, "CODE93", "CODE93"},
        {18, BF_CODABAR, "A12345B", "12345"},
        {1, BF_CODE_11, "123-45", "123-4552"},  // with its C and K check digits
        {13, BF_EAN_13, "590123412345", "5901234123457"},
        {13, BF_EAN_8, "9638507", "96385074"},
        {34, BF_UPC_A, "01234567890", "012345678905"},
        {37, BF_UPC_E, "0123456", "01234565"},
    };
    for (const Case& c : cases)
        for (int ppm = 2; ppm <= 4; ++ppm) {
            SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(ppm));
            onedtest::ScanZone zone = onedtest::RenderZone(m_dir, c.type, c.data, c.format, ppm);
            ASSERT_TRUE(zone.symbol.binary);
            KJQOnedDecoder& decoder = *zone.decoder;
            decoder.CalcAllProbeLineRowNo();
            decoder.StatisticProbeLineStartEndPattern(false, false);
            ASSERT_FALSE(decoder.mProbeRows.empty());
            KJQOnedRowDecoder& row = *decoder.mProbeRows.front();
            const int first = onedtest::FirstBar(row);
            ASSERT_GE(row.startUnitIdx, 0);
            ASSERT_GE(row.endUnitIdx, 0);
            EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(row.startUnitIdx)].startIdx, first);
            EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(row.endUnitIdx)].endIdx,
                      first + static_cast<int>(zone.symbol.moduleRuns.size()) - 1);

            SeekUnitStartPt pt;
            pt.frontierUnit = row.startUnitIdx;
            pt.direction = 1;
            EXPECT_GT(row.SeekContinousUnits(pt, true), 0);
            EXPECT_EQ(RowText(decoder, row), c.text);
        }
}


// The middle probe row of a symbol at 3 pixels a module behind a 10-module
// margin, with its module sizes measured; the zone on the given corners
// (the whole image when null).
struct ProbedRow {
    onedtest::ScanZone zone;
    VTRef<KJQOnedRowDecoder> row;
    int firstBar = -1;
};

ProbedRow PrepareRow(const std::string& dir, int zintType, const char* data, std::uint64_t format,
                      const std::string& pastedBars, const VTPoint_<int>* corners = nullptr)
{
    ProbedRow r;
    r.zone = onedtest::ZoneOver(onedtest::RenderLinear(dir, zintType, data, 3, pastedBars, 30), format, 3.0f, corners);
    if (!r.zone.decoder)
        return r;
    KJQOnedDecoder& decoder = *r.zone.decoder;
    r.row = decoder.CreateRowDecoder(r.zone.symbol.binary->rows() / 2, false);
    decoder.mProbeRows.push_back(r.row);
    decoder.StatisticOnedModuleSize(true, nullptr, false, nullptr, false);
    r.firstBar = onedtest::FirstBar(*r.row);
    return r;
}

ProbedRow PrepareCode128(const std::string& dir, const std::string& pastedBars)
{
    return PrepareRow(dir, 20, "Quiet 42", BF_CODE_128, pastedBars);
}

// Two bars of 2 modules, the nearer ending 2 modules before the symbol that
// starts at pixel x0.
std::string BarsBefore(int x0)
{
    return "-fill black -draw \"rectangle " + std::to_string(x0 - 12) + ",0 " + std::to_string(x0 - 7) +
           ",400\" -draw \"rectangle " + std::to_string(x0 - 21) + ",0 " + std::to_string(x0 - 16) + ",400\"";
}

TEST_F(OnedScanRows, AStartInsideTheZoneWithBarsCloseBeforeItIsNoEndOfTheCode)
{
    const ProbedRow clean = PrepareCode128(m_dir, "");
    ASSERT_TRUE(clean.row);
    const int x0 = clean.row->segments[static_cast<size_t>(clean.firstBar)].startPixel.x;
    const std::string paste = BarsBefore(x0);
    for (const std::string& magick : {std::string(), paste}) {
        SCOPED_TRACE(magick.empty() ? "clean margin" : "pasted bars");
        ProbedRow r = PrepareCode128(m_dir, magick);
        ASSERT_TRUE(r.row);
        KJQOnedRowDecoder& row = *r.row;
        KJQOnedDecoder& decoder = *r.zone.decoder;
        const int symbolStart = magick.empty() ? r.firstBar : r.firstBar + 4;
        ASSERT_EQ(row.segments[static_cast<size_t>(symbolStart)].startPixel.x, x0);
        int out[2] = {-2, -2};
        row.SeekBarcodeStartEndPattern(true, false, out, decoder.mFragmentDecoder, BF_CODE_128, false, false, kNoBars,
                                       false, 10);
        const bool keptOnSymbol =
            out[0] >= 0 && decoder.mUnitPool[static_cast<size_t>(out[0])].startIdx == symbolStart;
        EXPECT_EQ(keptOnSymbol, magick.empty());
        EXPECT_EQ(row.triedMarkers[0], out[0]);
    }
}

// Two bars of 2 modules, the nearer starting 2 modules after the symbol
// whose last pixel is x1.
std::string BarsAfter(int x1)
{
    return "-fill black -draw \"rectangle " + std::to_string(x1 + 7) + ",0 " + std::to_string(x1 + 12) +
           ",400\" -draw \"rectangle " + std::to_string(x1 + 16) + ",0 " + std::to_string(x1 + 21) + ",400\"";
}

TEST_F(OnedScanRows, AStopWithBarsCloseAfterItIsNoEndOfTheCode)
{
    const ProbedRow clean = PrepareCode128(m_dir, "");
    ASSERT_TRUE(clean.row);
    const int symbolEnd = clean.firstBar + static_cast<int>(clean.zone.symbol.moduleRuns.size()) - 1;
    const int x1 = clean.row->segments[static_cast<size_t>(symbolEnd)].endPixel.x;
    for (const std::string& magick : {std::string(), BarsAfter(x1)}) {
        SCOPED_TRACE(magick.empty() ? "clean margin" : "pasted bars");
        ProbedRow r = PrepareCode128(m_dir, magick);
        ASSERT_TRUE(r.row);
        KJQOnedRowDecoder& row = *r.row;
        KJQOnedDecoder& decoder = *r.zone.decoder;
        ASSERT_EQ(row.segments[static_cast<size_t>(symbolEnd)].endPixel.x, x1);
        ASSERT_EQ(row.segments.size(), static_cast<size_t>(symbolEnd) + (magick.empty() ? 2u : 6u));
        int out[2] = {-2, -2};
        row.SeekBarcodeStartEndPattern(false, true, out, decoder.mFragmentDecoder, BF_CODE_128, false, false, kNoBars,
                                       false, 10);
        const bool keptOnSymbol = out[1] >= 0 && decoder.mUnitPool[static_cast<size_t>(out[1])].endIdx == symbolEnd;
        EXPECT_EQ(keptOnSymbol, magick.empty());
        EXPECT_EQ(row.triedMarkers[3], out[1]);
    }
}

// ITF's start (four narrow elements) recurs inside its data, and the code
// has no fixed length: a start taken inside the symbol reads as a shorter
// code. A probe row may run past the zone's top or bottom edge; bars beside
// a start there, between the zone's ends, still make it no end of the code.
TEST_F(OnedScanRows, AnItfStartWithBarsCloseBeforeItIsNoEndOfTheCodeInRowsBeyondTheZone)
{
    const char* const data = "3312345678";  // "33" ends in four narrow elements
    const ProbedRow clean = PrepareRow(m_dir, 3, data, BF_ITF, "");
    ASSERT_TRUE(clean.row);
    const int x0 = clean.row->segments[static_cast<size_t>(clean.firstBar)].startPixel.x;
    const int w = clean.zone.symbol.binary->cols(), h = clean.zone.symbol.binary->rows();
    const VTPoint_<int> whole[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    const VTPoint_<int> above[4] = {{0, 0}, {w - 1, 0}, {w - 1, h / 3}, {0, h / 3}};
    const VTPoint_<int> below[4] = {{0, 2 * h / 3}, {w - 1, 2 * h / 3}, {w - 1, h - 1}, {0, h - 1}};
    // Above the row too, its left end between the pasted bars and the
    // symbol: bars beyond the zone's end are outside the code.
    const VTPoint_<int> besideBars[4] = {{x0 - 3, 0}, {w - 1, 0}, {w - 1, h / 3}, {x0 - 3, h / 3}};
    for (const VTPoint_<int>* corners : {whole, above, below, besideBars})
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(pasted ? "pasted bars" : "clean margin") + ", zone " +
                         (corners == whole   ? "around the row"
                          : corners == above ? "above it"
                          : corners == below ? "below it"
                                             : "above it, ending before the symbol"));
            ProbedRow r = PrepareRow(m_dir, 3, data, BF_ITF, pasted ? BarsBefore(x0) : "", corners);
            ASSERT_TRUE(r.row);
            KJQOnedRowDecoder& row = *r.row;
            KJQOnedDecoder& decoder = *r.zone.decoder;
            const int symbolStart = pasted ? r.firstBar + 4 : r.firstBar;
            ASSERT_EQ(row.segments[static_cast<size_t>(symbolStart)].startPixel.x, x0);
            int out[2] = {-2, -2};
            row.SeekBarcodeStartEndPattern(true, false, out, decoder.mFragmentDecoder, BF_ITF, false, false, kNoBars,
                                           false, 10);
            const int found = out[0] >= 0 ? decoder.mUnitPool[static_cast<size_t>(out[0])].startIdx : -1;
            EXPECT_EQ(found == symbolStart, !pasted || corners == besideBars);
            // Nor the start that "33" ends in, behind the whole pair.
            EXPECT_NE(found, symbolStart + 10);
        }
}

// White from pixel x on: over a symbol's last modules and its quiet zone.
std::string WhiteFrom(int x)
{
    return "-fill white -draw \"rectangle " + std::to_string(x) + ",0 " + std::to_string(x + 400) + ",400\"";
}

// A guard record's place and match, as the row's decoding reads it.
std::vector<int> GuardRecord(const KJQOnedDecoder& decoder, int index)
{
    if (index < 0)
        return {};
    const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(index)];
    return {u.startIdx, u.endIdx, u.status, u.score, u.candidates[0].score, u.candidates[0].charIdx};
}

TEST_F(OnedScanRows, TheStartTakenWithTheStopIsTheOneFoundAloneAndAnErasedStopIsNotTakenFromTheStarts)
{
    struct Case {
        int type;
        std::uint64_t format;
        const char* data;
        int stopModules;  // the stop's width, erased with the quiet zone after it
    };
    const Case cases[] = {
        {8, BF_CODE_39, "AB12", 13},
        {20, BF_CODE_128, "Quiet 42", 13},
        {3, BF_ITF, "3312345678", 5},
        {25, BF_CODE_93, "CODE93", 10},
    };
    for (const Case& c : cases) {
        const ProbedRow clean = PrepareRow(m_dir, c.type, c.data, c.format, "");
        ASSERT_TRUE(clean.row);
        const int symbolEnd = clean.firstBar + static_cast<int>(clean.zone.symbol.moduleRuns.size()) - 1;
        const int x1 = clean.row->segments[static_cast<size_t>(symbolEnd)].endPixel.x;
        for (const bool erased : {false, true}) {
            SCOPED_TRACE(std::string(c.data) + (erased ? ", stop erased" : ""));
            const std::string magick = erased ? WhiteFrom(x1 - 3 * c.stopModules + 1) : "";
            ProbedRow alone = PrepareRow(m_dir, c.type, c.data, c.format, magick);
            ProbedRow both = PrepareRow(m_dir, c.type, c.data, c.format, magick);
            ASSERT_TRUE(alone.row && both.row);
            int startOnly[2] = {-2, -2};
            alone.row->SeekBarcodeStartEndPattern(true, false, startOnly, alone.zone.decoder->mFragmentDecoder,
                                                  c.format, false, false, kNoBars, false, 10);
            int out[2] = {-2, -2};
            both.row->SeekBarcodeStartEndPattern(true, true, out, both.zone.decoder->mFragmentDecoder, c.format,
                                                 false, false, kNoBars, false, 10);
            const std::vector<int> start = GuardRecord(*both.zone.decoder, out[0]);
            ASSERT_FALSE(start.empty());
            EXPECT_EQ(start[0], both.firstBar);
            EXPECT_EQ(start[2], OUS_START);
            EXPECT_EQ(start, GuardRecord(*alone.zone.decoder, startOnly[0]));
            EXPECT_EQ(both.row->startUnitIdx, out[0]);
            // Whole, the stop ends the symbol; erased, no start match stands
            // in for it: each lies amid the symbol's bars.
            const std::vector<int> stop = GuardRecord(*both.zone.decoder, out[1]);
            if (erased) {
                EXPECT_TRUE(stop.empty());
            } else {
                ASSERT_FALSE(stop.empty());
                EXPECT_EQ(stop[1], symbolEnd);
                EXPECT_EQ(stop[2], OUS_STOP);
            }
        }
    }
}

// A row too short to hold a guard is refused before any record is filled;
// the statistics must still be completed as a search that runs completes
// them, or the searches after it read other amendments.
TEST_F(OnedScanRows, ARefusedRowCompletesTheStatisticsAsASearchThatRuns)
{
    struct Case {
        int type;
        std::uint64_t format;
        const char* data;
    };
    const Case cases[] = {
        {20, BF_CODE_128, "Quiet 42"},
        {3, BF_ITF, "3312345678"},
        {13, BF_EAN_13, "590123412345"},
        {8, BF_CODE_39, "AB12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ProbedRow refused = PrepareRow(m_dir, c.type, c.data, c.format, "");
        ProbedRow searched = PrepareRow(m_dir, c.type, c.data, c.format, "");
        ASSERT_TRUE(refused.row && searched.row);
        KJQOnedDecoder& a = *refused.zone.decoder;
        KJQOnedDecoder& b = *searched.zone.decoder;
        // Both start from statistics no lookup has completed yet, spaces a
        // pixel wider than bars (space, bar: module, wide, narrow).
        const float quarter[6] = {4.5f, 3.5f, 13.5f, 10.5f, 4.5f, 3.5f};
        for (KJQOnedDecoder* d : {&a, &b}) {
            for (auto& q : d->mQuarterModuleSizes)
                std::copy(quarter, quarter + 6, q);
            d->mNormalizeLength = 0;
            d->mBarSpaceAmend[0] = d->mBarSpaceAmend[1] = 0.0f;
            d->mBarSpaceAmendNormalized[0] = d->mBarSpaceAmendNormalized[1] = 0;
            d->mFormatWidthsMemo.valid = false;
            d->mModuleSizeStatus = 1;
        }
        refused.row->lastSeg = refused.row->firstSeg + 1;
        int out[2] = {-2, -2};
        refused.row->SeekBarcodeStartEndPattern(true, true, out, a.mFragmentDecoder, c.format, false, false, kNoBars,
                                                false, 10);
        EXPECT_EQ(out[0], -2);
        searched.row->SeekBarcodeStartEndPattern(true, true, nullptr, b.mFragmentDecoder, c.format, false, false,
                                                 kNoBars, false, 10);
        // The search completes something, or the comparison proves nothing.
        EXPECT_GT(b.mNormalizeLength, 0);
        EXPECT_GT(b.mBarSpaceAmendNormalized[0], 0);
        EXPECT_EQ(a.mNormalizeLength, b.mNormalizeLength);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(a.mBarSpaceAmend[k], b.mBarSpaceAmend[k]) << k;
            EXPECT_EQ(a.mBarSpaceAmendNormalized[k], b.mBarSpaceAmendNormalized[k]) << k;
        }
    }
}

TEST_F(OnedScanRows, AnAnchoredStartMustTouchTheRowsStartPoint)
{
    struct Case {
        int shift;  // of the row's start point from the first bar, pixels
        bool kept;
    };
    for (const Case& c : {Case{0, true}, Case{-3, true}, Case{-4, false}, Case{-12, false}}) {
        ProbedRow r = PrepareCode128(m_dir, "");
        ASSERT_TRUE(r.row);
        KJQOnedRowDecoder& row = *r.row;
        row.startFree = false;
        row.startPt.x = row.segments[static_cast<size_t>(r.firstBar)].startPixel.x + c.shift;
        int out[2] = {-2, -2};
        row.SeekBarcodeStartEndPattern(true, false, out, r.zone.decoder->mFragmentDecoder, 0, false, false, kNoBars,
                                       false, 10);
        EXPECT_EQ(out[0] >= 0, c.kept) << c.shift;
        // A free start is found wherever the point lies.
        row.startFree = true;
        row.SeekBarcodeStartEndPattern(true, false, out, r.zone.decoder->mFragmentDecoder, 0, false, false, kNoBars,
                                       false, 10);
        EXPECT_GE(out[0], 0) << c.shift;
    }
}

// The upright rendering turned by degrees (ImageMagick turns clockwise about
// the centre and grows the canvas) and rectified back onto its own frame at
// the turned corners, as the decode unit straightens a located zone.
onedtest::LinearSymbol TurnedAndRectified(onedtest::LinearSymbol turned, int width, int height, double degrees)
{
    if (!turned.binary || degrees == 0)
        return turned;
    const double a = degrees * CV_PI / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double tx = (turned.binary->cols() - 1) / 2.0, ty = (turned.binary->rows() - 1) / 2.0;
    const VTPoint_<int> frame[4] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
    VTPoint_<int> corners[4];
    for (int k = 0; k < 4; ++k) {
        const double dx = frame[k].x - cx, dy = frame[k].y - cy;
        corners[k] = VTPoint_<int>(static_cast<int>(std::lround(tx + dx * c - dy * s)),
                                   static_cast<int>(std::lround(ty + dx * s + dy * c)));
    }
    auto rectified = MakeRef<VTMatrix>();
    VT_ImageProcess::BarcodeImgNormalized(turned.binary.get(), corners, rectified.get(), width, height, nullptr,
                                          nullptr, 0, 0);
    rectified->SetBinaryImage(true);
    turned.binary = rectified->empty() ? VTRef<VTMatrix>() : rectified;
    return turned;
}

TEST_F(OnedScanRows, RowsThatStartOnAPastedNeighbourAreMovedOntoTheCodesStartLine)
{
    // A Code 128 over the upper part of the EAN-13's wide left margin, 8
    // modules before it.
    const std::string c128 = m_dir + "/neighbour.png";
    ASSERT_TRUE(symboltools::run("zint -b 20 --notext --height=20 --scale=1.5 -o " + symboltools::shellQuote(c128) +
                                 " -d A1")
                    .empty());
    const cv::Mat neighbour = cv::imread(c128, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(neighbour.empty());
    const int border = neighbour.cols + 40;
    onedtest::LinearSymbol plain = onedtest::RenderLinear(m_dir, 13, "590123412345", 3, "", border);
    ASSERT_TRUE(plain.binary);
    const int width = plain.binary->cols(), height = plain.binary->rows();
    onedtest::ScanZone reference = onedtest::ZoneOver(plain, BF_EAN_13, 3.0f);
    KJQOnedRowDecoder middle(reference.decoder.get(), plain.binary.get(), reference.area.get(), false, 0.5f);
    ASSERT_FALSE(middle.segments.empty());
    const int eanStart = middle.startPt.x;
    const int eanLength = middle.endPt.x - middle.startPt.x + 1;

    const std::string paste = symboltools::shellQuote(c128) + " -geometry +" +
                              std::to_string(eanStart - 24 - neighbour.cols) + "+" + std::to_string(border) +
                              " -composite";
    // Upright, and turned 3 degrees then straightened at the known corners:
    // the start line must be found through the resampled edges too.
    for (const double degrees : {0.0, 3.0}) {
        SCOPED_TRACE(degrees);
        const std::string turn = degrees == 0 ? "" : " -background white -rotate " + std::to_string(degrees);
        onedtest::ScanZone zone = onedtest::ZoneOver(
            TurnedAndRectified(onedtest::RenderLinear(m_dir, 13, "590123412345", 3, paste + turn, border), width,
                               height, degrees),
            BF_EAN_13, 3.0f);
        ASSERT_TRUE(zone.decoder);
        KJQOnedDecoder& decoder = *zone.decoder;
        decoder.CalcAllProbeLineRowNo();
        decoder.StatisticProbeLineStartEndPattern(false, false);
        int onNeighbour = 0;
        for (const auto& row : decoder.mProbeRows)
            if (row->startPt.x < eanStart - 12)
                ++onNeighbour;
        EXPECT_GT(onNeighbour, 0) << "no row started on the neighbour";
        decoder.AlignProbeRowsStartEndPatten(false);

        const int top = border, bottom = height - border;
        int crossing = 0;
        for (const auto& row : decoder.mProbeRows) {
            if (row->rowNo <= top + 3 || row->rowNo >= bottom - 3)
                continue;
            ++crossing;
            EXPECT_TRUE(row->startKnown) << row->rowNo;
            EXPECT_LE(std::abs(row->startPt.x - eanStart), 3) << row->rowNo;
        }
        EXPECT_GT(crossing, 5);
        EXPECT_LE(std::abs(decoder.mNormalizeLength - eanLength), 3);
    }
}

}  // namespace
