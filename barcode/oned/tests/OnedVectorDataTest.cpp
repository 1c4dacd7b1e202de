// Width vectors as a locator measures them: zint's module runs scaled to
// pixels with a seeded one-pixel jitter per element, several lines a code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/LinearResultFixtures.h"
#include "ostrune/MathUtils.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

using LineEnds = std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>;

struct VectorCase {
    int type;
    std::uint64_t format;
    const char* data;
    const char* text;
    const char* options;
    int minScale;  // pixels a module from which the jitter leaves the code readable
};

const VectorCase kCodes[] = {
    {8, BF_CODE_39, "CODE39", "CODE39", "", 3},
    {20, BF_CODE_128, "Scan 128", "Scan 128", "", 3},
    {25, BF_CODE_93, "CODE93", "CODE93", "", 3},
    {18, BF_CODABAR, "A12345B", "12345", "", 3},
    {13, BF_EAN_13, "590123412345", "5901234123457", "", 3},
    {37, BF_UPC_E, "0123456", "01234565", "", 3},
    {13, BF_EAN_8, "9638507", "96385074", "", 3},
    {3, BF_ITF, "12345678", "12345678", "", 3},
    {7, BF_INDUSTRIAL_25, "0123456789", "0123456789", "", 3},
    {47, BF_MSI_CODE, "80523", "805234", "--vers=1", 3},
    {1, BF_CODE_11, "123-45", "123-4552", "", 4},
    {2, BF_MATRIX_25, "907", "907", "", 3},
};

// count vectors of the runs at scale pixels a module, each element moved by
// -1, 0 or +1 pixel from a seeded sequence.
std::vector<std::vector<int>> JitteredVectors(const std::vector<int>& runs, int scale, int count, unsigned seed)
{
    unsigned state = seed * 2654435761u + 977u;
    std::vector<std::vector<int>> vectors;
    for (int v = 0; v < count; ++v) {
        std::vector<int> widths;
        for (int r : runs) {
            state = state * 1103515245u + 12345u;
            const int jitter = static_cast<int>((state >> 16) % 3u) - 1;
            widths.push_back(std::max(1, r * scale + jitter));
        }
        vectors.push_back(widths);
    }
    return vectors;
}

LineEnds EndsOf(const std::vector<std::vector<int>>& vectors)
{
    LineEnds ends;
    for (size_t i = 0; i < vectors.size(); ++i) {
        int length = 0;
        for (int w : vectors[i])
            length += w;
        const int y = static_cast<int>(i) * 4;
        ends.emplace_back(VTPoint_<int>(0, y), VTPoint_<int>(length - 1, y));
    }
    return ends;
}

TEST(OnedVectorData, JitteredVectorsGiveZintsInput)
{
    for (const VectorCase& c : kCodes) {
        const std::vector<int> runs = ZintModuleRuns(c.type, c.data, c.options);
        for (int scale = c.minScale; scale <= 4; ++scale)
            for (int count : {16}) {
                const std::string where = std::string(c.data) + " scale " + std::to_string(scale) + " vectors " +
                                          std::to_string(count);
                std::vector<std::vector<int>> vectors = JitteredVectors(runs, scale, count, 11u * scale + count);
                KJQOnedDecoder decoder(nullptr, nullptr);
                const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, EndsOf(vectors), c.format, ~0ULL);
                // MSI's one check digit settles one doubtful digit only; the
                // jitter leaves more, and then no text is the right answer.
                if (c.format != BF_MSI_CODE) {
                    EXPECT_TRUE(result) << where;
                }
                if (!result)
                    continue;
                EXPECT_EQ(result->getText(), c.text) << where;
                EXPECT_EQ(result->getBarcodeFormat(), c.format) << where;
                // Without a code area there are no corners.
                EXPECT_TRUE(result->getResultPoints().empty()) << where;
            }
    }
}

// With few vectors a complete left half hands its seek point over to the
// middle guard, and that seek point has to read on through the right half.
TEST(OnedVectorData, FewEanVectorsReadOnFromTheMiddleGuard)
{
    for (const VectorCase& c : kCodes) {
        if (c.format != BF_EAN_13 && c.format != BF_EAN_8)
            continue;
        const std::vector<int> runs = ZintModuleRuns(c.type, c.data, c.options);
        for (int scale : {3, 4}) {
            std::vector<std::vector<int>> vectors = JitteredVectors(runs, scale, 8, 11u * scale + 8);
            KJQOnedDecoder decoder(nullptr, nullptr);
            const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, EndsOf(vectors), c.format, ~0ULL);
            ASSERT_TRUE(result) << c.data << " scale " << scale;
            EXPECT_EQ(result->getText(), c.text) << c.data << " scale " << scale;
        }
    }
}

TEST(OnedVectorData, ReversedVectorsReadBackwards)
{
    std::vector<int> runs = ZintModuleRuns(20, "Scan 128");
    std::reverse(runs.begin(), runs.end());
    std::vector<std::vector<int>> vectors = JitteredVectors(runs, 3, 8, 5);
    KJQOnedDecoder decoder(nullptr, nullptr);
    const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, EndsOf(vectors), BF_CODE_128, ~0ULL);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "Scan 128");
    EXPECT_TRUE(result->getOndDReverse());
}

TEST(OnedVectorData, FormatsAskedForChooseTheReading)
{
    const struct {
        int type;
        const char* data;
        std::uint64_t asked;
        std::uint64_t filter;
        bool reads;
        std::uint64_t reported;
        const char* text;  // null: not compared
    } cases[] = {
        // UPC-A is the EAN-13 reading with its leading zero dropped.
        {34, "03600029145", BF_UPC_A, ~0ULL, true, BF_UPC_A, "036000291452"},
        {34, "03600029145", BF_EAN_13, ~0ULL, true, BF_EAN_13, "0036000291452"},
        {13, "590123412345", BF_UPC_A, ~0ULL, true, BF_EAN_13, "5901234123457"},
        // Code 32 and Code 39 Extended are read by the Code 39 entry.
        {129, "12345670", BF_CODE_32, ~0ULL, true, BF_CODE_39, nullptr},
        {9, "Code39+x", BF_CODE_39_EXTENDED, ~0ULL, true, BF_CODE_39_EXTENDED, nullptr},
        {8, "CODE39", BF_CODE_39, BF_CODE_39_EXTENDED, true, BF_CODE_39, "CODE39"},
        // The filter leaves the asked format out.
        {8, "CODE39", BF_CODE_39, BF_CODE_128, false, 0, nullptr},
        {20, "Scan 128", BF_CODE_39, ~0ULL, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.data) + " asked " + std::to_string(c.asked);
        std::vector<std::vector<int>> vectors = JitteredVectors(ZintModuleRuns(c.type, c.data), 4, 16, 3);
        KJQOnedDecoder decoder(nullptr, nullptr);
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, EndsOf(vectors), c.asked, c.filter);
        ASSERT_EQ(static_cast<bool>(result), c.reads) << where;
        if (!result)
            continue;
        EXPECT_EQ(result->getBarcodeFormat(), c.reported) << where;
        if (c.text != nullptr) {
            EXPECT_EQ(result->getText(), c.text) << where;
            const auto& bytes = result->getRawBytes();
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.text) << where;
        }
    }
}

// A format tried after another reads the runs the first one made: asked
// after Code 39 (tried first, which reads none of them), each reads its
// vectors, either way round, as it reads them asked alone.
TEST(OnedVectorData, AFormatTriedSecondReadsAsAskedAlone)
{
    for (const VectorCase& c : kCodes) {
        if (c.format == BF_CODE_39)
            continue;
        std::vector<int> runs = ZintModuleRuns(c.type, c.data, c.options);
        for (bool reversed : {false, true}) {
            if (reversed)
                std::reverse(runs.begin(), runs.end());
            const std::string where = std::string(c.data) + (reversed ? " reversed" : "");
            std::vector<std::vector<int>> vectors = JitteredVectors(runs, 4, 16, 7);
            KJQOnedDecoder alone(nullptr, nullptr);
            const VTRef<zxing::Result> own = alone.DecodeVectorData(vectors, EndsOf(vectors), c.format, ~0ULL);
            KJQOnedDecoder second(nullptr, nullptr);
            const VTRef<zxing::Result> after =
                second.DecodeVectorData(vectors, EndsOf(vectors), BF_CODE_39 | c.format, ~0ULL);
            ASSERT_EQ(static_cast<bool>(after), static_cast<bool>(own)) << where;
            if (!own)
                continue;
            EXPECT_EQ(after->getText(), own->getText()) << where;
            EXPECT_EQ(after->getBarcodeFormat(), own->getBarcodeFormat()) << where;
            EXPECT_EQ(after->getConfScore(), own->getConfScore()) << where;
            EXPECT_EQ(after->getOneDElementWidths(), own->getOneDElementWidths()) << where;
            EXPECT_EQ(after->getOndDReverse(), reversed) << where;
        }
    }
}

// Vectors that repeat the one before turn on the searches and steps kept
// for repeating rows. Those keep what they read, so on any vectors, either
// way round, a decoder whose rows repeat reads as one whose rows do not.
TEST(OnedVectorData, RowsMarkedRepeatingReadAsOthers)
{
    for (const VectorCase& c : kCodes) {
        std::vector<int> runs = ZintModuleRuns(c.type, c.data, c.options);
        for (bool reversed : {false, true}) {
            if (reversed)
                std::reverse(runs.begin(), runs.end());
            const std::string where = std::string(c.data) + (reversed ? " reversed" : "");
            std::vector<std::vector<int>> vectors = JitteredVectors(runs, c.minScale, 16, 3);
            for (size_t i = 1; i < vectors.size(); ++i)
                ASSERT_NE(vectors[i], vectors[i - 1]) << where;
            KJQOnedDecoder plain(nullptr, nullptr);
            const VTRef<zxing::Result> own = plain.DecodeVectorData(vectors, EndsOf(vectors), c.format, ~0ULL);
            ASSERT_FALSE(plain.mGuardMatches.rowsRepeat) << where;
            KJQOnedDecoder repeating(nullptr, nullptr);
            repeating.mGuardMatches.rowsRepeat = true;
            const VTRef<zxing::Result> kept = repeating.DecodeVectorData(vectors, EndsOf(vectors), c.format, ~0ULL);
            ASSERT_EQ(static_cast<bool>(kept), static_cast<bool>(own)) << where;
            if (!own)
                continue;
            EXPECT_EQ(kept->getText(), own->getText()) << where;
            EXPECT_EQ(kept->getConfScore(), own->getConfScore()) << where;
            EXPECT_EQ(kept->getModuleSize(), own->getModuleSize()) << where;
            EXPECT_EQ(kept->getWidth(), own->getWidth()) << where;
            EXPECT_EQ(kept->getOneDElementWidths(), own->getOneDElementWidths()) << where;
            EXPECT_EQ(kept->getOndDReverse(), own->getOndDReverse()) << where;
        }
    }
    // Sixteen copies of one clean vector: every row after the first repeats.
    std::vector<int> clean;
    for (int r : ZintModuleRuns(13, "590123412345"))
        clean.push_back(3 * r);
    std::vector<std::vector<int>> copies(16, clean);
    KJQOnedDecoder decoder(nullptr, nullptr);
    const VTRef<zxing::Result> result = decoder.DecodeVectorData(copies, EndsOf(copies), BF_EAN_13, ~0ULL);
    EXPECT_TRUE(decoder.mGuardMatches.rowsRepeat);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "5901234123457");
}

VTRef<zxing::Result> ReadByFormat(std::vector<std::vector<int>>& vectors, std::uint64_t format, int* best)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = format;
    decoder.mFragmentDecoder = decoder.GetFragmentDecoder(1);
    return decoder.DecodeVectorDataByFormat(vectors, EndsOf(vectors), format, false, best);
}

// A vector row takes the runs a row gone left to its thread and writes
// over them: longer and shorter ones alike leave nothing of theirs behind.
TEST(OnedVectorData, AVectorRowsRunsAreThoseOfItsWidthsAlone)
{
    const std::vector<int> widths = {3, 1, 4, 1, 5, 9, 2, 6, 5};
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> own;
    int length = 0;
    KJQOnedDecoderBase::RowToSegments(widths, own, length);
    for (const size_t left : {20u, 3u}) {
        VT_BinaryImageProbeLine::SegmentInfo junk;
        junk.index = junk.length = junk.normalizedLength = junk.startPosition = junk.normalizedStart = 77;
        junk.color = junk.endPosition = 77;
        junk.startPixel = junk.endPixel = VTPoint_<int>(77, 77);
        std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs(left, junk);
        KJQOnedDecoder decoder(nullptr, nullptr);
        // Gone at once: its runs are kept for the next row.
        decoder.CreateRowDecoderForDeblur(100, runs);
        const VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        ASSERT_EQ(row->segments.size(), own.size()) << left;
        EXPECT_EQ(row->endPt.x, length - 1) << left;
        for (size_t i = 0; i < own.size(); ++i) {
            const auto& a = row->segments[i];
            const auto& b = own[i];
            EXPECT_TRUE(a.index == b.index && a.length == b.length && a.normalizedLength == b.normalizedLength &&
                        a.startPosition == b.startPosition && a.normalizedStart == b.normalizedStart &&
                        a.startPixel == b.startPixel && a.color == b.color && a.endPosition == b.endPosition &&
                        a.endPixel == b.endPixel)
                << "over " << left << " runs, run " << i;
        }
    }
}

// Runs are written several at a time: every field of every run, whatever
// the count left over, and placed after runs a list holds already.
TEST(OnedVectorData, RunsOfWidthsOfAnyCountHoldEveryField)
{
    unsigned state = 7u;
    for (int count = 1; count <= 13; ++count) {
        std::vector<int> widths;
        long long total = 0;
        for (int i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            widths.push_back(1 + static_cast<int>((state >> 16) % 60u));
            total += widths.back();
        }
        std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs(2);
        int position = 17;
        KJQOnedDecoderBase::RowToSegments(widths, runs, position);
        ASSERT_EQ(runs.size(), widths.size() + 2) << count;
        const float scale = 10000.0f / static_cast<float>(total);
        int at = 17;
        for (int i = 0; i < count; ++i) {
            const auto& r = runs[static_cast<size_t>(i) + 2];
            const int w = widths[static_cast<size_t>(i)];
            EXPECT_TRUE(r.index == i + 2 && r.length == w && r.startPosition == at && r.endPosition == at + w - 1 &&
                        r.startPixel == VTPoint_<int>(at, 1) && r.endPixel == VTPoint_<int>(at + w - 1, 1) &&
                        r.color == (i % 2 == 0 ? 255 : 0) &&
                        r.normalizedLength == MathUtils::round(static_cast<float>(w) * scale) &&
                        r.normalizedStart == MathUtils::round(static_cast<float>(at) * scale))
                << "of " << count << " runs, run " << i;
            at += w;
        }
        EXPECT_EQ(position, at) << count;
    }
}

TEST(OnedVectorData, AVectorWithoutPatternsEndsTheCallAtOnce)
{
    // Even widths: no start or stop pattern of any symbology.
    std::vector<std::vector<int>> vectors = {std::vector<int>(41, 3)};
    for (std::uint64_t f : {BF_CODE_39, BF_CODE_128, BF_EAN_13, BF_ITF}) {
        int best[2] = {0, 0};
        EXPECT_FALSE(ReadByFormat(vectors, f, best)) << f;
        EXPECT_EQ(best[0], 0) << f;
        KJQOnedDecoder decoder(nullptr, nullptr);
        EXPECT_FALSE(decoder.DecodeVectorData(vectors, EndsOf(vectors), f, ~0ULL)) << f;
    }
}

TEST(OnedVectorData, BestPairKeepsTheFullestFormat)
{
    // EAN-13 vectors cut short: no format completes, EAN-13 reads the most.
    std::vector<int> runs = ZintModuleRuns(13, "590123412345");
    runs.resize(runs.size() - 7);
    std::vector<std::vector<int>> vectors = JitteredVectors(runs, 3, 8, 9);
    int best[2] = {0, 0};
    for (std::uint64_t f : {BF_CODE_128, BF_EAN_13, BF_CODE_39, BF_CODABAR}) {
        EXPECT_FALSE(ReadByFormat(vectors, f, best)) << f;
        if (f == BF_CODE_128) {
            EXPECT_NE(best[1], static_cast<int>(BF_EAN_13));
        }
    }
    EXPECT_GT(best[0], 0);
    EXPECT_EQ(best[1], static_cast<int>(BF_EAN_13));
}

class OnedVectorArea : public symboltools::ScratchDirTest {};

TEST_F(OnedVectorArea, ATallCodeAreaAddsRowsReadFromTheImage)
{
    // The vectors lose one bar in the middle; only the image shows it whole.
    const std::vector<int> runs = ZintModuleRuns(20, "Scan 128");
    std::vector<int> broken = runs;
    broken[runs.size() / 2] += broken[runs.size() / 2 + 1] + broken[runs.size() / 2 + 2];
    broken.erase(broken.begin() + static_cast<long>(runs.size() / 2) + 1,
                 broken.begin() + static_cast<long>(runs.size() / 2) + 3);
    for (int height : {15, 60}) {
        const LinearSymbol symbol = RenderLinear(m_dir, 20, "Scan 128", 4.0, "", 20, height);
        ASSERT_TRUE(symbol.binary);
        const std::vector<VTPoint_<int>> box = BarBox(*symbol.binary);
        std::vector<std::vector<int>> vectors = JitteredVectors(broken, 4, 4, 2);
        // The lines the vectors were measured on cross the bars.
        LineEnds ends;
        for (size_t i = 0; i < vectors.size(); ++i) {
            const int y = box[0].y + (box[3].y - box[0].y) * static_cast<int>(i + 1) / 5;
            ends.emplace_back(VTPoint_<int>(box[0].x, y), VTPoint_<int>(box[1].x, y));
        }
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        KJQ_CodeArea area(w, h);
        area.SetVertices(box.data());
        area.moduleSize = 4.0f;
        area.angle = 0;
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mVectorDataImage = symbol.binary.get();
        decoder.mVectorDataCodeArea = &area;
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, ends, BF_CODE_128, ~0ULL);
        const bool tall = box[3].y - box[0].y > 20;
        ASSERT_EQ(static_cast<bool>(result), tall) << height;
        if (!result)
            continue;
        EXPECT_EQ(result->getText(), "Scan 128");
        EXPECT_GT(decoder.mProbeRows.size(), vectors.size());
        // The corners lie on the code.
        ExpectCornersNear(*result, box, 12.0f);
    }
}

// Width vectors as a locator measures them: the runs along image row y from
// the first bar to the last, with the line's two ends.
void MeasureRow(const VTMatrix& binary, int y, std::vector<std::vector<int>>& vectors, LineEnds& ends)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(&binary, VTPoint_<int>(0, y),
                                                        VTPoint_<int>(binary.cols() - 1, y));
    VT_BinaryImageProbeLine line(parameters, 0);
    const auto& runs = line.GetSegmentInfoVector();
    size_t first = 0, last = runs.size();
    while (first < last && runs[first].color != 255)
        ++first;
    while (last > first && runs[last - 1].color != 255)
        --last;
    if (first == last)
        return;
    std::vector<int> widths;
    for (size_t i = first; i < last; ++i)
        widths.push_back(runs[i].length);
    vectors.push_back(widths);
    ends.emplace_back(runs[first].startPixel, runs[last - 1].endPixel);
}

// Vectors measured on a clean ITF print at module pixels a module, each line
// cut to its runs [front, front + keep) (keep < 0: to the last), with the
// code area over the bars.
struct ItfLines {
    std::vector<std::vector<int>> vectors;
    LineEnds ends;
    KJQ_CodeArea area{0, 0};
};

ItfLines MeasureItf(const LinearSymbol& symbol, int module, int lines, int front = 0, int keep = -1)
{
    ItfLines m;
    const std::vector<VTPoint_<int>> box = BarBox(*symbol.binary);
    for (int k = 0; k < lines; ++k)
        MeasureRow(*symbol.binary, box[0].y + (box[3].y - box[0].y) * (k + 1) / (lines + 1), m.vectors, m.ends);
    for (size_t i = 0; i < m.vectors.size(); ++i) {
        std::vector<int>& widths = m.vectors[i];
        const size_t from = static_cast<size_t>(front);
        const size_t to = keep < 0 ? widths.size() : std::min(widths.size(), from + static_cast<size_t>(keep));
        for (size_t j = 0; j < from; ++j)
            m.ends[i].first.x += widths[j];
        for (size_t j = to; j < widths.size(); ++j)
            m.ends[i].second.x -= widths[j];
        widths = std::vector<int>(widths.begin() + static_cast<long>(from), widths.begin() + static_cast<long>(to));
    }
    m.area = KJQ_CodeArea(symbol.binary->cols(), symbol.binary->rows());
    m.area.SetVertices(box.data());
    m.area.moduleSize = static_cast<float>(module);
    m.area.angle = 0;
    return m;
}

VTRef<zxing::Result> ReadItfLines(const LinearSymbol& symbol, ItfLines& lines)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mVectorDataImage = symbol.binary.get();
    decoder.mVectorDataCodeArea = &lines.area;
    return decoder.DecodeVectorData(lines.vectors, lines.ends, BF_ITF, ~0ULL);
}

// A locator may measure no more than two lines across a small code: the
// start and the stop are one unit a line, and those two lines place them.
TEST_F(OnedVectorArea, TwoLinesAcrossACleanItfRead)
{
    for (const char* data : {"98", "1753", "123456", "37790709085133"})
        for (int module : {2, 4}) {
            const LinearSymbol symbol = RenderLinear(m_dir, 3, data, module, "", 20, 40);
            ASSERT_TRUE(symbol.binary) << data;
            ItfLines lines = MeasureItf(symbol, module, 2);
            ASSERT_EQ(lines.vectors.size(), 2u) << data;
            const VTRef<zxing::Result> result = ReadItfLines(symbol, lines);
            ASSERT_TRUE(result) << data << " at " << module;
            EXPECT_EQ(result->getText(), data) << module;
        }
}

// Lines that stop short of a code's end can end on runs that pass for an
// ITF guard with whole pairs beside it: the last pair's wide bar, narrow
// space and narrow bar look like a stop; the start's last bar and space and
// two narrow runs of the first pair look like a start. Past such a line the
// image goes on with the code's bars, no quiet zone. ITF has no check digit
// to catch the shorter or shifted reading.
TEST_F(OnedVectorArea, ItfLinesEndingInsideTheCodeGiveNoOtherText)
{
    const struct {
        const char* data;
        int front, keep;  // runs of each line kept
    } cases[] = {
        // 1 and 0 interleave to wide bar, narrow space, narrow bar.
        {"123410", 0, 4 + 2 * 10 + 3},
        // 0 and 0, 6 and 2 interleave to narrow bar, narrow space.
        {"00123456", 2, -1},
        {"6292355703755480", 2, -1},
    };
    for (const auto& c : cases)
        for (int lines : {2, 3, 4})
            for (int module : {2, 4}) {
                const LinearSymbol symbol = RenderLinear(m_dir, 3, c.data, module, "", 20, 40);
                ASSERT_TRUE(symbol.binary) << c.data;
                ItfLines cut = MeasureItf(symbol, module, lines, c.front, c.keep);
                const VTRef<zxing::Result> result = ReadItfLines(symbol, cut);
                if (result) {
                    EXPECT_EQ(result->getText(), c.data) << lines << " lines at " << module;
                }
            }
}

TEST_F(OnedVectorArea, CornersReachTheBarsBeyondTheMeasuredBand)
{
    const struct {
        const char* magick;
        bool reversed;  // the code lies upside down: the vectors read it backwards
        int vectors;
    } cases[] = {
        {"", false, 3},
        {"-blur 0x0.8", false, 8},
        {"-rotate 180", true, 3},
        {"-rotate 180 -blur 0x0.8", true, 8},
    };
    constexpr int kModule = 4;
    for (const auto& c : cases) {
        const LinearSymbol symbol = RenderLinear(m_dir, 20, "Scan 128", kModule, c.magick, 20, 30);
        ASSERT_TRUE(symbol.binary) << c.magick;
        const VTMatrix& binary = *symbol.binary;
        const std::vector<VTPoint_<int>> bars = BarBox(binary);
        // The locator's band: a third of the bars' height across the image.
        const int middle = (bars[0].y + bars[3].y) / 2;
        const int half = (bars[3].y - bars[0].y) / 6;
        std::vector<std::vector<int>> vectors;
        LineEnds ends;
        for (int k = 0; k < c.vectors; ++k)
            MeasureRow(binary, middle - half + 2 * half * k / std::max(1, c.vectors - 1), vectors, ends);
        ASSERT_EQ(static_cast<int>(vectors.size()), c.vectors) << c.magick;
        const int w = binary.cols();
        KJQ_CodeArea area(w, binary.rows());
        const VTPoint_<int> band[4] = {{0, middle - half}, {w - 1, middle - half}, {w - 1, middle + half},
                                       {0, middle + half}};
        area.SetVertices(band);
        area.moduleSize = kModule;
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mVectorDataImage = symbol.binary.get();
        decoder.mVectorDataCodeArea = &area;
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, ends, BF_CODE_128, ~0ULL);
        ASSERT_TRUE(result) << c.magick;
        EXPECT_EQ(result->getText(), "Scan 128") << c.magick;
        EXPECT_EQ(result->getOndDReverse(), c.reversed) << c.magick;
        // Within one module of the bars, though the band covered a third of them.
        ExpectCornersNear(*result, bars, kModule);
        EXPECT_NEAR(result->getHeight(), bars[3].y - bars[0].y, kModule) << c.magick;
    }
}

TEST(OnedVectorBound, AFlatAreaGivesItsEdgesCutToTheCode)
{
    // A band too thin to push (a twentieth of it rounds to 0): the corners are
    // the band's ends, moved in by the quiet zones the vectors carry. Read
    // backwards, the vectors are cut to their patterns as well.
    std::vector<int> runs = ZintModuleRuns(20, "Scan 128");
    for (int& r : runs)
        r *= 3;
    std::vector<int> withQuiet = {2};  // a stray bar, then the quiet zone
    withQuiet.push_back(30);
    withQuiet.insert(withQuiet.end(), runs.begin(), runs.end());
    withQuiet.push_back(18);
    withQuiet.push_back(2);
    int length = 0;
    for (int r : withQuiet)
        length += r;
    for (bool reversed : {false, true}) {
        std::vector<int> widths = withQuiet;
        if (reversed)
            std::reverse(widths.begin(), widths.end());
        std::vector<std::vector<int>> vectors(3, widths);
        LineEnds ends(3, {VTPoint_<int>(100, 50), VTPoint_<int>(100 + length - 1, 50)});
        KJQ_CodeArea area(1000, 200);
        const VTPoint_<int> band[4] = {{100, 49}, {100 + length - 1, 49}, {100 + length - 1, 58}, {100, 58}};
        area.SetVertices(band);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mVectorDataCodeArea = &area;
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(vectors, ends, BF_CODE_128, ~0ULL);
        ASSERT_TRUE(result) << reversed;
        EXPECT_EQ(result->getOndDReverse(), reversed);
        // Mean quiet zones: 32 before the start, 20 after the stop.
        const int left = reversed ? 100 + 20 : 100 + 32;
        const int right = reversed ? 100 + length - 1 - 32 : 100 + length - 1 - 20;
        const std::vector<VTPoint_<int>> expected = {{left, 49}, {right, 49}, {right, 58}, {left, 58}};
        ExpectCornersNear(*result, expected, 1.0f);
    }
}

}  // namespace
