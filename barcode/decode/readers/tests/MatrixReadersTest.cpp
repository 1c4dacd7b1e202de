/*
 * Drives the Aztec, MaxiCode and DotCode readers with scripted candidates and checks both the
 * result and the order of the sampler calls. The helpers build a reader on a MatrixSamplers object
 * and run one read on an arbitrary image, since the scripts and not the pixels decide what is
 * found. Each case uses its own MatrixSamplers, because logs and images pile up in it. MaxiCode
 * grids are generated by the zint command line tool, which must be installed. DotCode growth and
 * the extraction of pure MaxiCode bits are checked on drawn images.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "MatrixReaderDoubles.h"
#include "api/KJQ_CodeArea.h"
#include "decode/readers/AztecReader.h"
#include "decode/readers/DotCodeReader.h"
#include "decode/readers/MaxiCodeReader.h"

namespace readertest {
namespace {

using Log = std::vector<std::string>;

// Gives a null reference when the dump holds no grid. The row length of 30 modules is passed to
// the parser, matching the 30 by 33 grid the tests expect.
VTRef<zxing::BitMatrix> ZintMaxiCode(const std::string& text, int mode)
{
    const std::string dump = symboltools::runChecked("zint -b 57 --mode=" + std::to_string(mode) + " --dump -d " +
                                                     symboltools::shellQuote(text));
    const symboltools::Grid grid = symboltools::parseZintDump(dump, 30);
    return grid.empty() ? VTRef<zxing::BitMatrix>() : symboltools::toBitMatrix(grid);
}

// The samplers object is passed in by the caller so that its log can still be read after the
// reader is gone.
VTRef<zxing::Result> ReadAztec(MatrixSamplers& samplers)
{
    AztecReader reader(nullptr, nullptr, nullptr, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    return reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
}

TEST(AztecReaderTest, RunesReadTheirModeMessage)
{
    // A rune has 0 layers and carries its value where other symbols have the number of data
    // blocks. The cases are both ends of the one-byte range and the smallest value above zero.
    for (int value : {0, 1, 255}) {
        SCOPED_TRACE(value);
        MatrixSamplers samplers;
        samplers.aztec.first = AztecCandidate(true, value, 0, 5.6f);
        VTRef<zxing::Result> r = ReadAztec(samplers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getText(), std::to_string(value));
        ASSERT_EQ(r->getRawBytes()->size(), 1);
        EXPECT_EQ(r->getRawBytes()[0], value);
        ASSERT_EQ(r->getFullBytes()->size(), 1);
        EXPECT_EQ(r->getAztecDetails().layerNumber, 0);
        EXPECT_EQ(r->getConfScore(), 100);
        // The scripted 5.6 is rounded to 6.
        EXPECT_EQ(r->getModuleSize(), 6);
        EXPECT_EQ(r->getBarcodeFormat(), BF_AZTEC);
        EXPECT_EQ(samplers.aztec.log, Log{"locate"}) << "a rune is not sampled";
    }
    // 256 no longer fits the single byte of a rune, so nothing is read. A null first candidate, as
    // in the case after it, also reads nothing.
    MatrixSamplers beyond;
    beyond.aztec.first = AztecCandidate(true, 256, 0);
    EXPECT_FALSE(ReadAztec(beyond));
    MatrixSamplers none;
    EXPECT_FALSE(ReadAztec(none));
}

TEST(AztecReaderTest, ASymbolThatDoesNotDecodeGetsTheSecondLocation)
{
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        MatrixSamplers samplers;
        // No first decoding is scripted, so the first candidate is sampled but fails, and the
        // reader asks for the extended location.
        samplers.aztec.first = AztecCandidate(compact, 10, 3);
        samplers.aztec.second = AztecCandidate(compact, 10, 3, 4.0f, 90);
        samplers.aztec.secondDecoding = Decoding("SECOND", 40, 4);
        samplers.aztec.ecScore = 80;
        VTRef<zxing::Result> r = ReadAztec(samplers);
        ASSERT_TRUE(r);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(samplers.aztec.log, (Log{"locate", "sample first", "locate ex", "sample second"}));
        EXPECT_EQ(r->getText(), "SECOND");
        // Compact symbols are told from full ones by the sign of the layer number, as both can
        // have 3 layers.
        EXPECT_EQ(r->getAztecDetails().layerNumber, compact ? -3 : 3);
        // The rows come from the second candidate: 23 when compact, 27 when full.
        EXPECT_EQ(r->getAztecDetails().rows, samplers.aztec.second->getDimension());
        // GetFinalScore(80, 90 * 36 / 40 = 81, 0.6): int(48 + 0.5) + int(32.4 + 0.5).
        EXPECT_EQ(r->getConfScore(), 80);
        EXPECT_EQ(r->getSamplingResult(), samplers.aztec.second->getBits());
    }

    // An extended candidate that decodes to no text reads nothing.
    MatrixSamplers empty;
    empty.aztec.first = AztecCandidate(false, 10, 3);
    empty.aztec.second = AztecCandidate(false, 10, 3);
    empty.aztec.secondDecoding = Decoding("", 40, 0);
    EXPECT_FALSE(ReadAztec(empty));

    // A compact symbol that decodes reports its layers negative.
    MatrixSamplers first;
    first.aztec.first = AztecCandidate(true, 10, 2);
    // The flag is set on the candidate, and the result has to carry it over.
    first.aztec.first->mirrored = true;
    first.aztec.firstDecoding = Decoding("FIRST", 20, 0);
    VTRef<zxing::Result> r = ReadAztec(first);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getAztecDetails().layerNumber, -2);
    EXPECT_TRUE(r->getIsMirrored());
}

VTRef<zxing::Result> ReadMaxi(MatrixSamplers& samplers)
{
    MaxiCodeReader reader(nullptr, nullptr, nullptr, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    return reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
}

TEST(MaxiCodeReaderTest, EnhancedCorrectionScoresHigher)
{
    struct Case {
        int mode;
        int expected;  // GetFinalScore(base, 90, 0.6)
    };
    // Mode 5 is the one with enhanced error correction. Both cases use sampler confidence 90, so
    // the gap between 99 and 83 comes from the base score alone.
    for (const Case& c : {Case{5, 99}, Case{4, 83}}) {
        SCOPED_TRACE(c.mode);
        MatrixSamplers samplers;
        const std::string text = "MAXI MODE " + std::to_string(c.mode);
        // The answer 1 would permit a retry, but this grid decodes at once, so the log below holds
        // a single sampling.
        samplers.maxi.samplings = {MaxiSampling{GridSpec{ZintMaxiCode(text, c.mode), 6.4f, 90}, 1}};
        samplers.maxi.mirrored = true;
        VTRef<zxing::Result> r = ReadMaxi(samplers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getText(), text);
        EXPECT_EQ(r->getBarcodeFormat(), BF_MAXICODE);
        EXPECT_EQ(r->getConfScore(), c.expected);
        EXPECT_EQ(r->getModuleSize(), 6);
        EXPECT_EQ(r->getRawBytes()->size(), static_cast<int>(text.size()));
        EXPECT_TRUE(r->getIsMirrored()) << "taken from the sampler";
        EXPECT_EQ(samplers.maxi.log, Log{"sample"});
    }
}

TEST(MaxiCodeReaderTest, RetriesOnlyWhenTheSamplerAsks)
{
    VTRef<zxing::BitMatrix> good = ZintMaxiCode("RETRY", 4);
    // Noise with the size of a real symbol: every third module is set and each row is shifted by
    // one, so row 0 starts at 0, row 1 at 1 and row 2 at 2. It samples like a symbol but does not
    // decode.
    auto noise = MakeRef<zxing::BitMatrix>(30, 33);
    for (int y = 0; y < 33; ++y)
        for (int x = y % 3; x < 30; x += 3)
            noise->set(x, y);

    // 5.8 shows the truncation, since rounding would give 6 where 5 is expected. 6.4 gives 6
    // either way and shows that the size comes from the second candidate, not from the noise at
    // 5.0.
    for (float moduleSize : {5.8f, 6.4f}) {
        SCOPED_TRACE(moduleSize);
        MatrixSamplers samplers;
        samplers.maxi.samplings = {MaxiSampling{GridSpec{noise, 5.0f}, 1}, MaxiSampling{GridSpec{good, moduleSize}, 0}};
        VTRef<zxing::Result> r = ReadMaxi(samplers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getText(), "RETRY");
        EXPECT_EQ(r->getModuleSize(), 5 + (moduleSize > 6.0f ? 1 : 0)) << "truncated on the retry";
        EXPECT_EQ(samplers.maxi.log, (Log{"sample", "sample retry"}));
    }
    MatrixSamplers firstTry;
    firstTry.maxi.samplings = {MaxiSampling{GridSpec{good, 5.8f}, 1}};
    VTRef<zxing::Result> r = ReadMaxi(firstTry);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getModuleSize(), 6) << "rounded on the first try";

    MatrixSamplers notAsked;
    // The second sampling would decode, but the answer 0 to the first one ends the read before it
    // is reached.
    notAsked.maxi.samplings = {MaxiSampling{GridSpec{noise}, 0}, MaxiSampling{GridSpec{good}, 1}};
    EXPECT_FALSE(ReadMaxi(notAsked));
    EXPECT_EQ(notAsked.maxi.log, Log{"sample"});

    // With no samplings scripted, the sampler answers -1 and hands out no candidate.
    MatrixSamplers nothing;  // the sampler's table entry unbound
    EXPECT_FALSE(ReadMaxi(nothing));
}

TEST(MaxiCodeReaderTest, PureBitsOfAnUprightSymbol)
{
    const VTRef<zxing::BitMatrix> grid = ZintMaxiCode("PURE BITS", 4);
    // A missing grid has to stop the test here, because the loops below read its modules.
    ASSERT_TRUE(grid);
    // Hexagons drawn 10 px wide and 9 px high, odd rows shifted half a module.
    const int w = 10;
    const int h = 9;
    // The half module added to the width makes room for the shifted rows: 305 by 297 px in all.
    // Module (2, 1), for instance, covers x 25 to 34 and y 9 to 17.
    auto image = MakeRef<zxing::BitMatrix>(30 * w + w / 2, 33 * h);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 30; ++x)
            if (grid->get(x, y))
                for (int dy = 0; dy < h; ++dy)
                    for (int dx = 0; dx < w; ++dx)
                        image->set(x * w + (y & 1 ? w / 2 : 0) + dx, y * h + dy);
    VTRef<zxing::BitMatrix> bits = MaxiCodeReader::extractPureBits(image);
    ASSERT_TRUE(bits);
    ASSERT_EQ(bits->getWidth(), 30u);
    ASSERT_EQ(bits->getHeight(), 33u);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 30; ++x) {
            // The last module of a shifted row is read one pitch out, past
            // the image: it reads light rather than beyond the bits.
            const bool expected = (y & 1) && x == 29 ? false : grid->get(x, y);
            EXPECT_EQ(bits->get(x, y), expected) << x << "," << y;
        }
    // An image without a dark pixel has no symbol to measure, so a null reference comes back.
    auto blank = MakeRef<zxing::BitMatrix>(40, 40);
    EXPECT_FALSE(MaxiCodeReader::extractPureBits(blank));
}

// The defaults describe a sampler that samples well, has no alternative grid and measured no dot
// size, so a test names just what differs.
DotSampler Dot(const GridSpec& grid, bool samples = true, VTRef<zxing::BitMatrix> alternative = nullptr,
               int dotSize = 0)
{
    DotSampler d;
    d.grid = grid;
    d.samples = samples;
    d.alternative = alternative;
    d.dotSize = dotSize;
    return d;
}

VTRef<zxing::Result> ReadDot(MatrixSamplers& samplers, float moduleSize = 6.2f)
{
    // The area carries the module size that measured dots are compared with. The reader gets its
    // address, so it is declared before the reader.
    KJQ_CodeArea area(0, 0);
    area.moduleSize = moduleSize;
    DotCodeReader reader(nullptr, nullptr, &area, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    return reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
}

// A binarized page of small dots 3 px across every 6 px.
VTRef<VTMatrix> Dots()
{
    // Ten dots in each direction start at 2, 8 and so on up to 56, which makes 100 dots of 9 px.
    // Each call draws a new page, so a fresh one can serve as the unchanged original.
    auto image = MakeRef<VTMatrix>(60, 60, CV_8UC1, 0, true);
    for (int y = 2; y < 58; y += 6)
        for (int x = 2; x < 58; x += 6)
            cv::rectangle(image->GetMat(), cv::Rect(x, y, 3, 3), cv::Scalar(255), cv::FILLED);
    return image;
}

TEST(DotCodeReaderTest, DotsGrowOnlyWhenSmallerThanTheModule)
{
    // A dot of 3 px is below the module of 6.2 and grows. One of 7 px already exceeds it, and 0
    // means that nothing was measured, so neither of them grows.
    EXPECT_EQ(DotCodeReader::DilationSize(6.2f, 3), 3);
    EXPECT_EQ(DotCodeReader::DilationSize(6.2f, 7), 0);
    EXPECT_EQ(DotCodeReader::DilationSize(6.2f, 0), 0);

    const VTRef<zxing::BitMatrix> readable = MakeRef<zxing::BitMatrix>(20, 14);
    for (int dot : {3, 7}) {
        SCOPED_TRACE(dot);
        MatrixSamplers samplers;
        // The first grid is as blank as the readable one but is another object, so the scripted
        // decoder refuses it. The second sampler holds the readable grid and comes into play once
        // the dots are grown.
        samplers.dot.samplers = {Dot(GridSpec{MakeRef<zxing::BitMatrix>(20, 14)}, true, nullptr, dot),
                                 Dot(GridSpec{readable, 6.2f, 90}, true, nullptr, 3)};
        samplers.dot.readable = readable;
        samplers.dot.decoding = Decoding("GROWN", 10, 0);
        KJQ_CodeArea area(0, 0);
        area.moduleSize = 6.2f;
        DotCodeReader reader(nullptr, nullptr, &area, nullptr, samplers);
        VTRef<VTMatrix> sampling;
        // The page is kept here rather than made inside ReadDot, because the checks below compare
        // it with the images given to the samplers.
        const VTRef<VTMatrix> page = Dots();
        VTRef<zxing::Result> r = reader.decodeVTMatrix(page, AnyImage(), sampling);
        if (dot == 7) {
            EXPECT_FALSE(r);
            EXPECT_EQ(samplers.dot.images.size(), 1u) << "no second sampler";
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getText(), "GROWN");
        ASSERT_EQ(samplers.dot.images.size(), 2u);
        EXPECT_EQ(samplers.dot.images[0], page);
        // The second sampler reads the page with its dots grown by 3 px.
        EXPECT_GT(cv::countNonZero(samplers.dot.images[1]->GetMat()), cv::countNonZero(page->GetMat()));
        EXPECT_EQ(cv::countNonZero(Dots()->GetMat()), cv::countNonZero(page->GetMat())) << "page untouched";
        EXPECT_EQ(r->getSamplingResult(), readable);
    }
}

TEST(DotCodeReaderTest, RotationStateChoosesTheFirstCorner)
{
    const VTRef<zxing::BitMatrix> readable = MakeRef<zxing::BitMatrix>(20, 14);
    // Corners of the candidate: (20,20), (100,20), (100,76), (20,76).
    struct Case {
        int state;
        int first;  // candidate corner listed first
        int angle;  // of the side from point 3 to point 2
    };
    // Corners keep their cyclic order, so the first one fixes the rest. State 2 lists corners 3,
    // 0, 1, 2: point 3 is then (100,76) and point 2 is (100,20), a side pointing up the image,
    // which is 270 degrees with y growing downwards.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 2, 180}, Case{2, 3, 270}, Case{3, 1, 90}}) {
        SCOPED_TRACE(c.state);
        MatrixSamplers samplers;
        samplers.dot.samplers = {Dot(GridSpec{readable, 4.0f, 100})};
        samplers.dot.readable = readable;
        samplers.dot.decoding = Decoding("TURN", 10, 0);
        samplers.dot.rotationState = c.state;
        VTRef<zxing::Result> r = ReadDot(samplers);
        ASSERT_TRUE(r);
        // Builds the candidate again from the same grid and module size to get the corners before
        // the reader reordered them.
        const ResultPointList corners = Candidate(GridSpec{readable, 4.0f})->getPoints();
        ASSERT_EQ(r->getResultPoints().size(), 4u);
        EXPECT_EQ(r->getResultPoints()[0]->getX(), corners[static_cast<std::size_t>(c.first)]->getX());
        EXPECT_EQ(r->getResultPoints()[0]->getY(), corners[static_cast<std::size_t>(c.first)]->getY());
        EXPECT_EQ(r->getAngle(), c.angle);
        EXPECT_EQ(r->getBarcodeFormat(), BF_DOTCODE);
    }
}

TEST(DotCodeReaderTest, AlternativeGridReadsAtConfidenceEighty)
{
    const VTRef<zxing::BitMatrix> alternative = MakeRef<zxing::BitMatrix>(20, 14);
    // With a candidate, its blank grid samples but is not the readable one, so the decoder refuses
    // it and the alternative is tried. Without one, the alternative is the only grid left. The dot
    // size stays 0, so growing the dots plays no part.
    auto read = [&](bool withCandidate, int conf) {
        MatrixSamplers samplers;
        DotSampler s;
        if (withCandidate)
            s.grid = GridSpec{MakeRef<zxing::BitMatrix>(20, 14), 4.0f, conf};
        s.samples = withCandidate;
        s.alternative = alternative;
        samplers.dot.samplers = {s};
        samplers.dot.readable = alternative;
        samplers.dot.decoding = Decoding("ALT", 20, 5);
        VTRef<zxing::Result> r = ReadDot(samplers);
        EXPECT_TRUE(r);
        // The lambda returns a value, so the fatal ASSERT macros cannot be used in it. The null
        // case is handled by hand instead.
        return r ? r->getConfScore() : -1;
    };
    // The candidate's own confidence gives way to 80, as with no candidate.
    EXPECT_EQ(read(true, 100), read(false, 0));
    EXPECT_EQ(read(true, 40), read(false, 0));

    MatrixSamplers failing;  // sampling fails and there is no alternative
    failing.dot.samplers = {Dot(GridSpec{alternative}, false)};
    failing.dot.readable = alternative;
    failing.dot.decoding = Decoding("NO", 10, 0);
    EXPECT_FALSE(ReadDot(failing));
    // The decoder is not asked at all, although the candidate's grid is the one it would read.
    EXPECT_EQ(failing.dot.log, (Log{"locate", "sample"}));
}

}  // namespace
}  // namespace readertest
