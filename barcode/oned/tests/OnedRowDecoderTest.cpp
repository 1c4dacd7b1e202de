#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/ScaledLengths.h"
#include "oned/WideRunsCut.h"
#include "oned/tests/OnedTestDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using onedtest::DecoderOver;

namespace {

std::vector<int> Scaled(const std::vector<int>& modules, int factor)
{
    std::vector<int> r;
    for (int m : modules)
        r.push_back(m * factor);
    return r;
}

// Every field of two run lists agrees.
void ExpectSameRuns(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                    const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& expected, const std::string& where)
{
    ASSERT_EQ(runs.size(), expected.size()) << where;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto &a = runs[i], &b = expected[i];
        EXPECT_EQ(a.index, b.index) << where << " run " << i;
        EXPECT_EQ(a.length, b.length) << where << " run " << i;
        EXPECT_EQ(a.startPosition, b.startPosition) << where << " run " << i;
        EXPECT_EQ(a.endPosition, b.endPosition) << where << " run " << i;
        EXPECT_EQ(a.startPixel, b.startPixel) << where << " run " << i;
        EXPECT_EQ(a.endPixel, b.endPixel) << where << " run " << i;
        EXPECT_EQ(a.color, b.color) << where << " run " << i;
        EXPECT_EQ(a.normalizedLength, b.normalizedLength) << where << " run " << i;
        EXPECT_EQ(a.normalizedStart, b.normalizedStart) << where << " run " << i;
    }
}

TEST(OnedRowFromWidths, SegmentsCarryPixelAndNormalisedPositions)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>{2, 1, 3}, false);
    ASSERT_EQ(row->segments.size(), 3u);
    const int starts[] = {0, 2, 3}, ends[] = {1, 2, 5}, colours[] = {255, 0, 255}, norms[] = {3333, 1667, 5000};
    for (int i = 0; i < 3; ++i) {
        const auto& s = row->segments[static_cast<size_t>(i)];
        EXPECT_EQ(s.startPosition, starts[i]) << i;
        EXPECT_EQ(s.endPosition, ends[i]) << i;
        EXPECT_EQ(s.color, colours[i]) << i;
        EXPECT_EQ(s.normalizedLength, norms[i]) << i;
        EXPECT_EQ(s.startPixel.x, starts[i]) << i;
    }
    EXPECT_EQ(row->startPt.x, 0);
    EXPECT_EQ(row->endPt.x, 5);
    EXPECT_EQ(row->startPt.y, 0);
    EXPECT_EQ(row->endPt.y, 0);
    EXPECT_EQ(decoder.mNormalizeLength, 6);
    // One gap unit over the whole row, rows numbered in creation order.
    ASSERT_EQ(row->unitSet.size(), 1u);
    const OnedUnit& gap = decoder.mUnitPool[static_cast<size_t>(row->unitSet[0])];
    EXPECT_EQ(gap.status, OUS_UNDECODED);
    EXPECT_EQ(gap.startIdx, 0);
    EXPECT_EQ(gap.endIdx, 2);
    EXPECT_EQ(row->rowNo, 0);
    EXPECT_EQ(decoder.CreateRowDecoder(std::vector<int>{1, 1, 1}, true)->rowNo, 1);
    VTRef<KJQOnedRowDecoder> reversed = decoder.CreateRowDecoder(std::vector<int>{2, 1, 3}, true);
    EXPECT_EQ(reversed->startPt.x, 5);
    EXPECT_EQ(reversed->endPt.x, 0);
}

#if defined(__SSE2__)
void NormaliseFour(RunNormaliser& normalise, const int* lengths, int* normalised, int* starts)
{
    __m128i n, s;
    normalise.Four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths)), n, s);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(normalised), n);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(starts), s);
}

#if KIT_AVX2_TARGET
__attribute__((target("avx2"))) void NormaliseEight(RunNormaliser& normalise, const int* lengths, int* normalised,
                                                    int* starts)
{
    __m256i n, s;
    normalise.Eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lengths)), n, s);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(normalised), n);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(starts), s);
}
#endif

// Four or eight runs normalised at once take the lengths and starts the
// runs get one by one: at exact halves (spans of 20000), widths past the
// kept ones (64 on), empty and negative widths, and spans that divide
// unevenly.
TEST(OnedRunNormaliser, SeveralAtOnceAsOneByOne)
{
    const int widths[] = {1, 3, 5, 2, 63, 64, 65, 1000, 0, -3, -1, 7, 4, 9999, 1, 2};
    const size_t count = sizeof(widths) / sizeof(widths[0]);
    std::vector<int> lanes = {4};
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        lanes.push_back(8);
#endif
    for (int lane : lanes) {
        for (int span : {1, 3, 7, 997, 10000, 20000, 40000}) {
            for (int first : {0, 13}) {
                RunNormaliser single(span, first), several(span, first);
                for (size_t k = 0; k < count; k += static_cast<size_t>(lane)) {
                    int normalised[8] = {}, starts[8] = {};
                    if (lane == 4)
                        NormaliseFour(several, widths + k, normalised, starts);
#if KIT_AVX2_TARGET
                    else
                        NormaliseEight(several, widths + k, normalised, starts);
#endif
                    for (int j = 0; j < lane; ++j) {
                        VT_BinaryImageProbeLine::SegmentInfo run;
                        run.length = widths[k + static_cast<size_t>(j)];
                        single(run);
                        const std::string where = std::to_string(lane) + " lanes, span " + std::to_string(span) +
                                                  ", run " + std::to_string(k + static_cast<size_t>(j));
                        EXPECT_EQ(normalised[j], run.normalizedLength) << where;
                        EXPECT_EQ(starts[j], run.normalizedStart) << where;
                    }
                }
            }
        }
    }
}

#if KIT_AVX2_TARGET
// Runs renormalised eight at a time, the rest one by one, are the records
// of runs renormalised one by one: over factors and spans that divide
// unevenly or at exact halves, from runs at any offset, up to ends that
// leave every count of runs for the scalar rest. The other fields of the
// records stay.
TEST(OnedRunNormaliser, RenormalisedEightAtATimeAsOneByOne)
{
    if (!Avx2Usable())
        GTEST_SKIP() << "no AVX2";
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;
    std::vector<SegmentInfo> runs(41);
    unsigned seed = 12345u;
    for (size_t i = 0; i < runs.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        SegmentInfo& run = runs[i];
        run.index = static_cast<int>(i);
        // Mostly narrow widths, with wide, empty and negative ones among them.
        run.length = i % 13 == 5 ? 1000 + static_cast<int>(seed >> 20) : i % 17 == 3 ? -2 : i % 11 == 7 ? 0
                                                                                    : static_cast<int>(seed >> 26);
        run.normalizedLength = run.startPosition = run.normalizedStart = -7;
        run.startPixel = VTPoint_<int>(static_cast<int>(i) * 3, 5);
        run.color = i % 2 == 0 ? 255 : 0;
        run.endPosition = static_cast<int>(i) + 100;
        run.endPixel = VTPoint_<int>(static_cast<int>(i) * 3 + 2, 5);
    }
    const auto sameRecord = [](const SegmentInfo& a, const SegmentInfo& b) {
        return a.index == b.index && a.length == b.length && a.normalizedLength == b.normalizedLength &&
               a.startPosition == b.startPosition && a.normalizedStart == b.normalizedStart &&
               a.startPixel.x == b.startPixel.x && a.startPixel.y == b.startPixel.y && a.color == b.color &&
               a.endPosition == b.endPosition && a.endPixel.x == b.endPixel.x && a.endPixel.y == b.endPixel.y;
    };
    for (int factor : {10000, 6000, 3333}) {
        for (int span : {1, 7, 110, 997, 2 * factor}) {
            for (int from : {0, 1, 5}) {
                for (int last = from; last < static_cast<int>(runs.size()); last += 3) {
                    std::vector<SegmentInfo> single = runs, several = runs;
                    RunNormaliser one(factor, span, 17), eight(factor, span, 17);
                    int position = 4;
                    for (int i = from; i <= last; ++i) {
                        single[static_cast<size_t>(i)].startPosition = position;
                        one(single[static_cast<size_t>(i)]);
                        position += single[static_cast<size_t>(i)].length;
                    }
                    int moved = 4;
                    int i = RenormaliseEightRuns(several.data(), from, last, moved, eight);
                    const std::string where = "factor " + std::to_string(factor) + ", span " + std::to_string(span) +
                                              ", runs " + std::to_string(from) + ".." + std::to_string(last);
                    EXPECT_EQ((i - from) % 8, 0) << where;
                    EXPECT_LE(last + 1 - i, 7) << where;
                    for (; i <= last; ++i) {
                        several[static_cast<size_t>(i)].startPosition = moved;
                        eight(several[static_cast<size_t>(i)]);
                        moved += several[static_cast<size_t>(i)].length;
                    }
                    EXPECT_EQ(moved, position) << where;
                    for (size_t k = 0; k < runs.size(); ++k)
                        EXPECT_TRUE(sameRecord(several[k], single[k])) << where << ", run " << k;
                }
            }
        }
    }
}
#endif
#endif

TEST(OnedRowLookup, FirstRowWithTheNumberWins)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    for (int no : {4, 7, 4}) {
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>{1, 1, 1}, false);
        row->SetRowNo(no);
        decoder.mDecodeRows.push_back(row);
    }
    EXPECT_EQ(decoder.GetRowByRowNo(4), 0);
    EXPECT_EQ(decoder.GetRowByRowNo(7), 1);
    EXPECT_EQ(decoder.GetRowByRowNo(5), -1);
}

class OnedZintRows : public symboltools::ScratchDirTest {};

TEST_F(OnedZintRows, ProbeRowRunsAreModuleMultiples)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ABC123", 3);
    ASSERT_TRUE(symbol.binary);
    ASSERT_GT(symbol.moduleRuns.size(), 30u);
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_CODE_128);
    const int middle = symbol.binary->rows() / 2;
    decoder->mProbeLineRowNos = {middle, middle - 10, middle + 10};
    decoder->CreateDecodeRows(false, 0);
    ASSERT_EQ(decoder->mProbeRows.size(), 3u);
    for (const auto& row : decoder->mProbeRows) {
        // Quiet zone, the symbol's runs, quiet zone.
        ASSERT_EQ(row->segments.size(), symbol.moduleRuns.size() + 2);
        EXPECT_EQ(row->segments.front().color, 0);
        EXPECT_EQ(onedtest::Lengths(*row, 1, static_cast<int>(symbol.moduleRuns.size())),
                  Scaled(symbol.moduleRuns, 3));
        EXPECT_EQ(row->segmentCount, static_cast<int>(row->segments.size()));
        int bars = 0;
        for (size_t i = 0; i < symbol.moduleRuns.size(); i += 2)
            bars += 3 * symbol.moduleRuns[i];
        EXPECT_EQ(row->BarLengthSum(), bars);
        // The whole image width is the span.
        int sum = 0;
        for (const auto& s : row->segments)
            sum += s.normalizedLength;
        EXPECT_NEAR(sum, 10000, static_cast<int>(row->segments.size()));
    }
    // Rows sorted by number; at most maxRows.
    EXPECT_EQ(decoder->mRowsByRowNo.front()->rowNo, middle - 10);
    EXPECT_EQ(decoder->mRowsByRowNo.back()->rowNo, middle + 10);
    decoder->CreateDecodeRows(false, 2);
    EXPECT_EQ(decoder->mProbeRows.size(), 2u);
}

// Rows of a turned, noisy ITF symbol, cut straight from the image, give the
// runs the probe line gives over the same line: forwards and backwards, over
// the whole width and over odd spans, and for lines the probe line must cut
// itself (a slanted line, one leaving the image). Asked to normalise, a row
// cut straight takes the normalised fields the row decoder gives the probe
// line's runs, over the line's span or any other.
TEST_F(OnedZintRows, RowRunsEqualTheProbeLines)
{
    const onedtest::LinearSymbol symbol =
        onedtest::RenderLinear(m_dir, 3, "12345678901234", 3, "-rotate 5 -seed 7 -attenuate 0.6 +noise Gaussian");
    ASSERT_TRUE(symbol.binary);
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_ITF);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    struct Line {
        VTPoint_<int> from, to;
    };
    std::vector<Line> lines;
    for (int y : {0, h / 3, h / 2, h - 1}) {
        lines.push_back({{0, y}, {w - 1, y}});
        lines.push_back({{w - 1, y}, {0, y}});
        lines.push_back({{3, y}, {w - 6, y}});
        lines.push_back({{w - 10, y}, {7, y}});
    }
    lines.push_back({{0, 1}, {w - 1, h - 2}});
    lines.push_back({{-5, h / 2}, {w + 4, h / 2}});
    // Also cut into one list that still holds the runs of the line before
    // (and, at first, records of nonsense): nothing of them may show through.
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> reused(static_cast<size_t>(w));
    for (auto& run : reused)
        run.index = run.length = run.normalizedLength = run.normalizedStart = run.color = 7;
    for (const Line& line : lines) {
        const bool straight = line.from.y == line.to.y && line.from.x >= 0 && line.to.x < w;
        const int lineSpan = std::abs(line.to.x - line.from.x) + 1;
        for (int span : {0, lineSpan, 997}) {
            for (bool intoReused : {false, true}) {
                const VT_BinaryImageProbeLine::ParameterObject params(symbol.binary.get(), line.from, line.to);
                std::vector<VT_BinaryImageProbeLine::SegmentInfo> own;
                std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs = intoReused ? reused : own;
                const bool normalised = decoder->ProbeRowRuns(params, runs, span);
                const VT_BinaryImageProbeLine probe(params, 0);
                std::vector<VT_BinaryImageProbeLine::SegmentInfo> expected = probe.GetSegmentInfoVector();
                const std::string where = "line " + std::to_string(line.from.x) + "," +
                                          std::to_string(line.from.y) + " to " + std::to_string(line.to.x) + "," +
                                          std::to_string(line.to.y) + " span " + std::to_string(span) +
                                          (intoReused ? " (reused list)" : "");
                ASSERT_GT(expected.size(), 2u) << where;
                EXPECT_EQ(normalised, straight && span != 0) << where;
                if (normalised) {
                    RunNormaliser normalise(span, expected.front().startPosition);
                    for (auto& run : expected)
                        normalise(run);
                }
                ExpectSameRuns(runs, expected, where);
            }
        }
    }
}

// A row's runs are cut where its pixels change and take the value of their
// pixels as colour, whether the row holds only 0 and 255, whose colours the
// cut takes to alternate, or other values too, even a single pixel of one at
// either end or anywhere between; over rows of every length about the
// widths the pixels are compared in, read either way.
TEST(OnedRowCut, RunColoursAreTheirPixels)
{
    struct Case {
        const char* name;
        int oddAt;  // a pixel of 128 here, -1 for none, -2 for the last
        bool greyRuns;  // every third run of 128
    };
    const Case cases[] = {{"two values", -1, false},
                          {"grey runs", -1, true},
                          {"grey first pixel", 0, false},
                          {"grey last pixel", -2, false},
                          {"grey pixel inside", 37, false}};
    const int widths[] = {1, 2, 3, 1, 5, 1, 1, 4, 2, 7, 1, 3};
    for (const Case& c : cases) {
        for (const int n : {9, 31, 32, 33, 63, 64, 65, 97, 200, 333}) {
            cv::Mat pixels(3, n, CV_8UC1, cv::Scalar(0));
            for (int x = 0, run = 0; x < n; ++run) {
                const int w = widths[run % 12];
                const unsigned char v = c.greyRuns && run % 3 == 2 ? 128 : run % 2 == 0 ? 255 : 0;
                for (int i = 0; i < w && x < n; ++i, ++x)
                    pixels.at<unsigned char>(1, x) = v;
            }
            if (c.oddAt != -1 && (c.oddAt == -2 || c.oddAt < n))
                pixels.at<unsigned char>(1, c.oddAt == -2 ? n - 1 : c.oddAt) = 128;
            VTRef<VTMatrix> image = MakeRef<VTMatrix>(pixels);
            VTRef<KJQOnedDecoder> decoder = DecoderOver(image, BF_ITF);
            for (const bool rightwards : {true, false}) {
                const VTPoint_<int> from(rightwards ? 0 : n - 1, 1), to(rightwards ? n - 1 : 0, 1);
                const VT_BinaryImageProbeLine::ParameterObject params(image.get(), from, to);
                std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs;
                decoder->ProbeRowRuns(params, runs, 0);
                const std::string where = std::string(c.name) + " n " + std::to_string(n) +
                                          (rightwards ? " rightwards" : " leftwards");
                // The runs as the pixels give them, walked from the line's start.
                std::vector<int> lengths, colours;
                for (int k = 0; k < n; ++k) {
                    const int x = rightwards ? k : n - 1 - k;
                    const int v = pixels.at<unsigned char>(1, x);
                    if (k == 0 || v != colours.back()) {
                        lengths.push_back(0);
                        colours.push_back(v);
                    }
                    ++lengths.back();
                }
                ASSERT_EQ(runs.size(), lengths.size()) << where;
                for (size_t k = 0; k < runs.size(); ++k) {
                    EXPECT_EQ(runs[k].length, lengths[k]) << where << " run " << k;
                    EXPECT_EQ(runs[k].color, colours[k]) << where << " run " << k;
                }
            }
        }
    }
}

// Rows take the run lists of the rows their thread dropped. A row made after
// longer and shorter ones were dropped must equal the row a new thread, with
// no list kept, makes over the same line.
TEST_F(OnedZintRows, RowsOverDroppedRowsListsEqualFreshRows)
{
    const onedtest::LinearSymbol symbol =
        onedtest::RenderLinear(m_dir, 3, "12345678901234", 3, "-rotate 4 -seed 7 -attenuate 0.5 +noise Gaussian");
    ASSERT_TRUE(symbol.binary);
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_ITF);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    struct Line {
        VTPoint_<int> from, to;
        bool reversed;
    };
    const Line lines[] = {{{0, h / 2}, {w - 1, h / 2}, false},
                          {{w / 3, h / 3}, {w - 1, h / 3}, false},
                          {{0, h / 4}, {w / 2, h / 4}, true},
                          {{0, h - 1}, {w - 1, h - 1}, true},
                          {{w / 3, h / 2 + 1}, {w / 3 + 40, h / 2 + 1}, false},
                          {{0, 2 * h / 3}, {w - 1, 2 * h / 3}, false}};
    const size_t n = sizeof(lines) / sizeof(lines[0]);
    using Rows = std::vector<VTRef<KJQOnedRowDecoder>>;
    const auto makeRow = [&](const Line& line) {
        const VTPoint_<int> pts[2] = {line.from, line.to};
        return VTRef<KJQOnedRowDecoder>(new KJQOnedRowDecoder(decoder.get(), pts, line.reversed));
    };
    // All alive at once on a new thread: none took a kept list.
    Rows fresh;
    std::thread([&] {
        for (const Line& line : lines)
            fresh.push_back(makeRow(line));
    }).join();
    // Here rows are made and dropped first, so that every row below takes a
    // list another line filled.
    for (int round = 0; round < 2; ++round) {
        Rows dropped;
        for (const Line& line : lines)
            dropped.push_back(makeRow(line));
    }
    Rows reused(n);
    for (size_t k = n; k-- > 0;)
        reused[k] = makeRow(lines[k]);
    for (size_t k = 0; k < n; ++k) {
        const KJQOnedRowDecoder &a = *reused[k], &b = *fresh[k];
        ASSERT_GT(b.segments.size(), 2u) << "line " << k;
        ExpectSameRuns(a.segments, b.segments, "line " + std::to_string(k));
        EXPECT_EQ(a.unitSet.size(), 1u) << "line " << k;
        EXPECT_EQ(a.lastSeg, b.lastSeg) << "line " << k;
    }
}

TEST_F(OnedZintRows, ProbeAcrossZoneDropsOuterSpaces)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ABC123", 3);
    ASSERT_TRUE(symbol.binary);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    KJQ_CodeArea area(w, h);
    const VTPoint_<int> corners[4] = {{8, 25}, {w - 9, 25}, {w - 9, h - 26}, {8, h - 26}};
    area.SetVertices(corners);
    area.moduleSize = 3.0f;
    area.angle = 0;
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_CODE_128, &area);
    for (bool reversed : {false, true}) {
        for (float t : {0.2f, 0.5f, 0.8f}) {
            KJQOnedRowDecoder row(decoder.get(), symbol.binary.get(), &area, reversed, t);
            ASSERT_EQ(row.segments.size(), symbol.moduleRuns.size()) << t;
            EXPECT_EQ(row.segments.front().color, 255);
            EXPECT_EQ(row.segments.back().color, 255);
            std::vector<int> expected = Scaled(symbol.moduleRuns, 3);
            if (reversed)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(onedtest::Lengths(row, 0, row.lastSeg), expected);
            EXPECT_EQ(row.segments.front().normalizedStart, 0);
            EXPECT_EQ(row.segments.front().startPosition, 0);
            const auto& last = row.segments.back();
            EXPECT_NEAR(last.normalizedStart + last.normalizedLength, 10000, 2);
            for (size_t i = 0; i < row.segments.size(); ++i)
                EXPECT_EQ(row.segments[i].index, static_cast<int>(i));
            EXPECT_EQ(row.rowNo, -1);
            EXPECT_EQ(row.startPt.x, reversed ? w - 1 - symbol.border : symbol.border);
        }
    }
}

TEST_F(OnedZintRows, ProbeBetweenPointsNormalisesByCoveredLength)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ABC123", 3);
    ASSERT_TRUE(symbol.binary);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    KJQ_CodeArea area(w, h);
    area.moduleSize = 3.0f;
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_CODE_128, &area);
    // The probe ends one pixel short of the image: the covered runs reach
    // one pixel further than the span, so they set the scale.
    const VTPoint_<int> pts[2] = {{0, h / 2}, {w - 3, h / 2}};
    KJQOnedRowDecoder row(decoder.get(), pts, false);
    ASSERT_GT(row.segments.size(), 2u);
    const auto& last = row.segments.back();
    const int covered = last.startPosition + last.length;
    EXPECT_EQ(covered, w - 2);
    EXPECT_NEAR(last.normalizedStart + last.normalizedLength, 10000, static_cast<int>(row.segments.size()));
    // Without a code area the pixel span is the scale.
    VTRef<KJQOnedDecoder> plain = DecoderOver(symbol.binary, BF_CODE_128);
    const VTPoint_<int> wide[2] = {{0, h / 2}, {w - 1, h / 2}};
    KJQOnedRowDecoder whole(plain.get(), wide, false);
    EXPECT_EQ(whole.segments.front().normalizedLength,
              MathUtils::round(static_cast<float>(whole.segments.front().length) * 10000.0f / static_cast<float>(w)));
}

TEST_F(OnedZintRows, ResetSegmentKeepsBoundariesAndPicksNearestBar)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ABC123", 3);
    ASSERT_TRUE(symbol.binary);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_CODE_128);
    const VTPoint_<int> pts[2] = {{0, h / 2}, {w - 1, h / 2}};
    const int n = static_cast<int>(symbol.moduleRuns.size());

    struct Case {
        int dxStart, dxEnd;  // offsets into the first and last bar of the symbol
    };
    for (const Case c : {Case{0, 0}, Case{1, -1}, Case{-1, 1}}) {
        KJQOnedRowDecoder row(decoder.get(), pts, false);
        row.startUnitIdx = 5;
        const int firstBarX = row.segments[1].startPixel.x;
        const auto& lastBar = row.segments[static_cast<size_t>(n)];
        const int lastBarX = lastBar.startPixel.x + lastBar.length - 1;
        const VTPoint_<int> anchors[2] = {{lastBarX + c.dxEnd, h / 2}, {firstBarX + c.dxStart, h / 2}};
        row.ResetSegment(anchors, 0, 10000, false, false);
        // Exact boundaries keep their runs; points inside runs (a bar or
        // the quiet zone next to it) pick the symbol's outer bars.
        EXPECT_EQ(row.firstSeg, 1) << c.dxStart;
        EXPECT_EQ(row.lastSeg, n) << c.dxEnd;
        EXPECT_EQ(row.startUnitIdx, -1);
        // Full scale: positions count from the start point over the points' span.
        const int span = (lastBarX + c.dxEnd) - (firstBarX + c.dxStart) + 1;
        const int covered = lastBarX - firstBarX + 1;
        EXPECT_EQ(row.segments[1].startPosition, std::abs(c.dxStart));
        EXPECT_EQ(row.segments[1].normalizedStart, MathUtils::round(std::abs(c.dxStart) * 10000.0f / span));
        EXPECT_EQ(row.startPt.x, firstBarX + c.dxStart);
        EXPECT_EQ(row.endPt.x, lastBarX + c.dxEnd);
        ASSERT_EQ(row.unitSet.size(), 1u);
        const OnedUnit& gap = decoder->mUnitPool[static_cast<size_t>(row.unitSet[0])];
        EXPECT_EQ(gap.startIdx, 1);
        EXPECT_EQ(gap.endIdx, n);
        int sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += row.segments[static_cast<size_t>(i)].normalizedLength;
        EXPECT_NEAR(sum, 10000 * covered / span, n);
    }
}

// A row probed right to left starts each run at its right pixel: the
// re-anchoring finds the start bar by that pixel and the stop bar by its
// left end, on exact boundaries and from points inside the bars alike.
TEST_F(OnedZintRows, ReversedRowResetFindsItsOuterBars)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ABC123", 3);
    ASSERT_TRUE(symbol.binary);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, BF_CODE_128);
    const VTPoint_<int> pts[2] = {{0, h / 2}, {w - 1, h / 2}};
    const int n = static_cast<int>(symbol.moduleRuns.size());

    struct Case {
        int dxRight, dxLeft;  // offsets into the rightmost and leftmost bar
    };
    for (const Case c : {Case{0, 0}, Case{-1, 1}, Case{-2, 0}}) {
        KJQOnedRowDecoder row(decoder.get(), pts, true);
        ASSERT_EQ(static_cast<int>(row.segments.size()), n + 2);
        const int rightBarX = row.segments[1].startPixel.x;
        const auto& leftBar = row.segments[static_cast<size_t>(n)];
        const int leftBarX = leftBar.startPixel.x - leftBar.length + 1;
        ASSERT_GT(rightBarX, leftBarX);
        const VTPoint_<int> anchors[2] = {{leftBarX + c.dxLeft, h / 2}, {rightBarX + c.dxRight, h / 2}};
        row.ResetSegment(anchors, 0, 10000, false, true);
        EXPECT_EQ(row.firstSeg, 1) << c.dxRight << " " << c.dxLeft;
        EXPECT_EQ(row.lastSeg, n) << c.dxRight << " " << c.dxLeft;
        EXPECT_EQ(row.startPt.x, rightBarX + c.dxRight);
        EXPECT_EQ(row.endPt.x, leftBarX + c.dxLeft);
        ASSERT_EQ(row.unitSet.size(), 1u);
        const OnedUnit& gap = decoder->mUnitPool[static_cast<size_t>(row.unitSet[0])];
        EXPECT_EQ(gap.startIdx, 1);
        EXPECT_EQ(gap.endIdx, n);
    }
}

// Where two runs end at the same pixel (an empty run follows a bar), the
// first of them is the anchor, in either direction of the row.
TEST(OnedRowReset, FirstOfTwoRunsEndingAtAPointIsTheAnchor)
{
    // Runs 1 and 2 both end at x 5 (run 2 is empty, from x 6).
    const std::vector<int> widths = {4, 2, 0, 3, 5, 2, 4};
    for (const bool reversed : {false, true}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        if (reversed) {
            // The same runs read from the right: each starts at its right pixel.
            for (auto& s : row->segments)
                s.startPixel.x = 19 - s.startPixel.x;
        }
        const VTPoint_<int> pts[2] = {{reversed ? 14 : 0, 0}, {reversed ? 19 : 5, 0}};
        // Run 0 starts at the near point; runs 1 and 2 end at the far one
        // (x 5, or x 14 read from the right).
        row->ResetSegment(pts, 0, 10000, false, reversed);
        EXPECT_EQ(row->firstSeg, 0) << reversed;
        EXPECT_EQ(row->lastSeg, 1) << reversed;
    }
}

TEST(OnedRowNoise, FilterMergesShortRunsAndKeepsTheSingleUnitAtTheEnd)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>{6, 1, 6, 6, 6, 1, 6}, false);
    EXPECT_EQ(row->FilterSegmentNoise(2, 2), 2);
    ASSERT_EQ(row->segments.size(), 3u);
    EXPECT_EQ(onedtest::Lengths(*row, 0, 2), (std::vector<int>{13, 6, 13}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(row->segments[static_cast<size_t>(i)].index, i);
    EXPECT_EQ(row->lastSeg, 2);
    EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(row->unitSet[0])].endIdx, 2);
    EXPECT_EQ(row->FilterSegmentNoise(2, 2), 0);
}

// Runs handed in with numbers of their own (a deblurred row's) leave the
// noise pass numbered by position, whether a speck was merged or none was:
// later searches address runs by that number.
TEST(OnedRowNoise, RunsNumberedByPositionWhetherOrNotAnyIsMerged)
{
    struct Case {
        int limit;
        int merged;
    };
    const std::vector<int> widths = {6, 1, 6, 6, 6, 1, 6};
    for (const Case& c : {Case{2, 2}, Case{1, 0}}) {
        std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs;
        int length = 0;
        KJQOnedDecoderBase::RowToSegments(widths, runs, length);
        for (auto& run : runs)
            run.index = 7;
        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoderForDeblur(length, runs);
        EXPECT_EQ(row->FilterSegmentNoise(c.limit, c.limit), c.merged) << c.limit;
        ASSERT_EQ(row->segments.size(), widths.size() - 2u * static_cast<size_t>(c.merged)) << c.limit;
        for (size_t i = 0; i < row->segments.size(); ++i)
            EXPECT_EQ(row->segments[i].index, static_cast<int>(i)) << "limit " << c.limit << " run " << i;
        EXPECT_EQ(row->lastSeg, static_cast<int>(row->segments.size()) - 1) << c.limit;
    }
}

// A 2-wide speck among runs 12 wide (limit 3) stays when the third narrowest
// of its eight nearest runs of its colour is 6 wide (limit 2), and is merged
// when it is 12. Those eight are four a side, taken from the inner side
// where the row ends first.
TEST(OnedRowNoise, SpeckKeptOnlyWhereThreeOfItsNearestRunsAreNarrow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> widths;  // position, width; others 12
        int merged;
    };
    const Case cases[] = {
        {"start, two left and one right", {{0, 6}, {2, 6}, {4, 2}, {6, 6}}, 0},
        {"start, only two near", {{0, 6}, {2, 6}, {4, 2}, {6, 12}}, 1},
        {"start, the sixth right is near", {{0, 6}, {2, 6}, {4, 2}, {16, 6}}, 0},
        {"start, the seventh right is not", {{0, 6}, {2, 6}, {4, 2}, {18, 6}}, 1},
        {"middle, the fourth right is near", {{13, 6}, {15, 2}, {17, 6}, {23, 6}}, 0},
        {"middle, the fifth right is not", {{13, 6}, {15, 2}, {17, 6}, {25, 6}}, 1},
        {"end, the sixth left is near", {{14, 6}, {26, 2}, {28, 6}, {30, 6}}, 0},
        {"end, the seventh left is not", {{12, 6}, {26, 2}, {28, 6}, {30, 6}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> widths(31, 12);
        for (auto [at, width] : c.widths)
            widths[static_cast<size_t>(at)] = width;
        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        EXPECT_EQ(row->FilterSegmentNoise(3, 3), c.merged) << c.name;
        EXPECT_EQ(row->segments.size(), widths.size() - 2u * static_cast<size_t>(c.merged)) << c.name;
    }
}

// A speck is judged by the runs of its own colour alone: among runs 12 wide
// of its colour it is merged (limit 3), beside three 6 wide it stays (limit
// 2), while every run of the other colour is 2 wide under a limit of 1.
// Either colour, the speck far into the row.
TEST(OnedRowNoise, SpeckJudgedByTheRunsOfItsOwnColour)
{
    for (const bool bar : {false, true}) {
        for (const int near : {6, 12}) {
            // Bars at even places.
            const size_t speck = bar ? 16 : 15;
            std::vector<int> widths(31);
            for (size_t i = 0; i < widths.size(); ++i)
                widths[i] = (i % 2 == 0) == bar ? 12 : 2;
            widths[speck] = 2;
            widths[speck - 2] = widths[speck + 2] = widths[speck + 4] = near;
            KJQOnedDecoder decoder(nullptr, nullptr);
            VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
            EXPECT_EQ(row->FilterSegmentNoise(bar ? 1 : 3, bar ? 3 : 1), near == 6 ? 0 : 1)
                << (bar ? "bar" : "space") << " speck, near runs " << near;
        }
    }
}

// The run limits of a noisy row are its own: a row filtered after a longer
// one whose runs got other limits merges the same runs as before it.
TEST(OnedRowNoise, ARowMergesTheSameRunsAfterALongerNoisyOne)
{
    const auto filtered = [](const std::vector<int>& widths, int limit) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        const int merged = row->FilterSegmentNoise(limit, limit);
        std::vector<int> lengths{merged};
        for (const auto& run : row->segments)
            lengths.push_back(run.length);
        return lengths;
    };
    // Specks among narrow runs, which lower their limit, and among wide ones.
    std::vector<int> longRow(61, 6);
    for (size_t at = 3; at < longRow.size(); at += 8)
        longRow[at] = 1;
    std::vector<int> shortRow(21, 12);
    shortRow[4] = 2;
    shortRow[9] = 2;
    shortRow[11] = 6;
    shortRow[13] = 6;
    shortRow[15] = 2;
    for (const int limit : {3, 4}) {
        const std::vector<int> alone = filtered(shortRow, limit);
        ASSERT_GT(alone.front(), 0) << limit;
        filtered(longRow, limit);
        EXPECT_EQ(filtered(shortRow, limit), alone) << limit;
    }
}

TEST(OnedRowWidths, QuarterValuesAveragedAndNormalised)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(10, 10), false);  // span 100
    // space wide, bar wide, space narrow, bar narrow per quarter
    const float values[4][4] = {{30, 32, 10, 12}, {-1, 34, 10, 14}, {30, 36, -1, 16}, {30, 38, 10, -1}};
    for (int q = 0; q < 4; ++q)
        for (int f = 0; f < 4; ++f)
            decoder.mQuarterModuleSizes[q][2 + f] = values[q][f];
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(0, -1, false), 10.0f);
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(1, -1, false), 14.0f);
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(2, -1, false), 12.0f);
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(2, -1, true), 1200.0f);
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(2, 2, false), 16.0f);  // the missing space is skipped
    EXPECT_FLOAT_EQ(row->GetWideBarLength(2, 1, true), 3400.0f);
    // One quarter's bar wide width is handed out as stored.
    EXPECT_FLOAT_EQ(row->GetWideBarLength(1, 3, true), 38.0f);
    EXPECT_FLOAT_EQ(row->GetWideBarLength(0, -1, true), 3000.0f);
    EXPECT_FLOAT_EQ(row->GetWideBarLength(3, -1, false), -1.0f);
    for (int q = 0; q < 4; ++q)
        decoder.mQuarterModuleSizes[q][4] = -1.0f;
    EXPECT_FLOAT_EQ(row->GetNarrowBarLength(0, -1, true), -1.0f);
}

TEST(OnedRowRenormalise, SegmentsBetweenReferenceUnitsFollowTheirScale)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(10, 10), false);
    // Reference units on segments 0..1 and 8..9; the right one starts at 9000
    // although its pixels start at 80 of 100.
    int left = -1, right = -1;
    OnedUnit* l = decoder.GetFirstFreeOnedUnit(left);
    l->startIdx = 0;
    l->endIdx = 1;
    OnedUnit* r = decoder.GetFirstFreeOnedUnit(right);
    r->startIdx = 8;
    r->endIdx = 9;
    row->segments[8].normalizedStart = 9000;
    row->anchorUnits[0] = left;
    row->anchorUnits[3] = right;
    row->ReCalculateSegments(3, 0);
    // ratio (8999 - 2001 + 1) / (79 - 21 + 1): every 10 pixels ~ 1186.3
    const float ratio = 6999.0f / 59.0f;
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(row->segments[static_cast<size_t>(i)].normalizedStart,
                  1000 + MathUtils::round(static_cast<float>(i * 10 - 10) * ratio))
            << i;
        EXPECT_EQ(row->segments[static_cast<size_t>(i)].normalizedLength, MathUtils::round(10 * ratio));
    }
    EXPECT_EQ(row->segments[5].normalizedStart, 5000);  // beyond count
    row->ReCalculateSegments(2, 3);
    EXPECT_EQ(row->segments[7].normalizedStart, 9000 - MathUtils::round(10 * ratio));
    // Once both the start and the stop search ran nothing changes.
    row->triedMarkers[0] = row->triedMarkers[3] = -1;
    row->segments[5].normalizedStart = 1;
    row->ReCalculateSegments(8, 0);
    EXPECT_EQ(row->segments[5].normalizedStart, 1);
}

}  // namespace

namespace {

TEST(OnedRowReset, PartialScaleRenormalisesTheMargins)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(20, 10), false);
    // The new points span segments 4 (a bar from x 40) to 14 (a bar to x 149)
    // and stand for 2000..8000 of the scale.
    const VTPoint_<int> pts[2] = {{149, 0}, {40, 0}};
    row->ResetSegment(pts, 2000, 8000, false, false);
    const auto& s = row->segments;
    EXPECT_EQ(s[4].startPosition, 37);  // 2000 * 110 / 6000
    EXPECT_EQ(s[4].normalizedStart, 2000);
    EXPECT_EQ(s[4].normalizedLength, 545);  // 10 * 6000 / 110
    EXPECT_EQ(s[5].normalizedStart, 2545);
    EXPECT_EQ(s[5].startPosition, 47);
    // Margins of (110 / 0.6 - 110) / 2 = 36 pixels on each side.
    EXPECT_EQ(s[3].normalizedLength, 556);
    EXPECT_EQ(s[3].normalizedStart, 1444);
    EXPECT_EQ(s[3].startPosition, 27);
    EXPECT_EQ(s[0].normalizedStart, 0);
    EXPECT_EQ(s[15].normalizedStart, 8001);
    EXPECT_EQ(s[16].normalizedStart, 8557);
    EXPECT_EQ(row->firstSeg, 0);
    EXPECT_EQ(row->lastSeg, 18);  // never past the last bar
    EXPECT_EQ(row->startPt.x, 40);
    EXPECT_EQ(row->endPt.x, 149);
    ASSERT_EQ(row->unitSet.size(), 1u);
    EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(row->unitSet[0])].endIdx, 18);
}

TEST(OnedRowReset, KeptStartAndStopUnitsFrameTheNewGap)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(20, 10), false);
    int start = -1, stop = -1;
    OnedUnit* s = decoder.GetFirstFreeOnedUnit(start);
    s->status = OUS_START;
    s->startIdx = 2;
    s->endIdx = 4;
    OnedUnit* e = decoder.GetFirstFreeOnedUnit(stop);
    e->status = OUS_STOP;
    e->startIdx = 14;
    e->endIdx = 16;
    row->startUnitIdx = start;
    row->endUnitIdx = stop;
    const VTPoint_<int> pts[2] = {{20, 0}, {169, 0}};
    row->ResetSegment(pts, 0, 10000, true, false);
    EXPECT_EQ(row->firstSeg, 2);
    EXPECT_EQ(row->lastSeg, 16);
    ASSERT_EQ(row->unitSet.size(), 3u);
    EXPECT_EQ(row->unitSet.front(), start);
    EXPECT_EQ(row->unitSet.back(), stop);
    const OnedUnit& gap = decoder.mUnitPool[static_cast<size_t>(row->unitSet[1])];
    EXPECT_EQ(gap.startIdx, 5);
    EXPECT_EQ(gap.endIdx, 13);
    EXPECT_EQ(row->segments[2].normalizedStart, 0);
}

}  // namespace
