/*
 * Tests the QR and Micro QR readers, along with the score functions their results depend on. Grids
 * made by the qrencode command line tool are wrapped in GridSpec candidates with a chosen module
 * size, confidence and origin, and the reader decodes them for real. The sampler log shows how
 * many candidates were tried and where a read stopped. ReadQR covers the common case of one QR
 * reader on scripted grids; the Micro QR tests build their readers themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderDoubles.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/readers/MicroQRCodeReader.h"
#include "decode/readers/QRCodeReader.h"
#include "decode/readers/ReaderResults.h"
#include "testsupport/ScratchDirTest.h"

namespace readertest {
namespace {

// The log is returned with the result because the samplers that own it end with ReadQR.
struct Read {
    VTRef<zxing::Result> result;
    std::vector<std::string> log;
};

// Candidates are tried in the order of the list. Settings and area may be null, which leaves the
// reader with its defaults.
Read ReadQR(const std::vector<GridSpec>& grids, const DecodeUnitSettings* settings = nullptr,
            const KJQ_CodeArea* area = nullptr)
{
    DoubleSamplers samplers;
    samplers.qr = grids;
    QRCodeReader reader(nullptr, settings, area, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    Read read;
    read.result = reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
    read.log = samplers.log;
    return read;
}

// The limits themselves still give the full base: L keeps 70 at 2500 and Q keeps 90 at 3500.
// Beyond them the score falls, to 58 for L at 3000 and from 100 to 50 for H at 7002. An unknown
// level scores 0.
TEST(ReaderScoresTest, BaseScoreTables)
{
    // QR: long symbols lose base score past 2500 (L, M) or 3500 (Q, H) codewords.
    EXPECT_EQ(QRBaseScore("L", 3000), 58);
    EXPECT_EQ(QRBaseScore("L", 2500), 70);
    EXPECT_EQ(QRBaseScore("M", 2501), 80);
    EXPECT_EQ(QRBaseScore("Q", 3500), 90);
    EXPECT_EQ(QRBaseScore("H", 7002), 50);
    EXPECT_EQ(QRBaseScore("", 26), 0);
    EXPECT_EQ(MicroQRBaseScore("L"), 80);
    EXPECT_EQ(MicroQRBaseScore("Q"), 100);
    EXPECT_EQ(MicroQRBaseScore("H"), 70);
    // Small symbols score higher than large ones here: 99 at 12 by 12 against 70 at 144 by 144.
    EXPECT_EQ(DataMatrixBaseScore(12, 12), 99);
    EXPECT_EQ(DataMatrixBaseScore(144, 144), 70);
    EXPECT_EQ(DataMatrixEcc000BaseScore(0, 9, 9), 19);
    EXPECT_EQ(DataMatrixEcc000BaseScore(3, 49, 49), 71);
    EXPECT_EQ(DataMatrixEcc000BaseScore(4, 7, 7), 100);
    // The level values of the details record are not the format bits.
    EXPECT_EQ(QRLevelValue("L"), 1);
    EXPECT_EQ(QRLevelValue("M"), 2);
    EXPECT_EQ(QRLevelValue("Q"), 3);
    EXPECT_EQ(QRLevelValue("H"), 0);
}

TEST(ReaderScoresTest, SamplerSideWithoutCodewordsKeepsTheConfidence)
{
    // No codeword count has been set yet, so there is no share of corrected codewords to take off
    // and 77 stays.
    zxing::DecoderResult decoded(zxing::textBytes("A"), "A");
    EXPECT_EQ(CorrectedSamplerScore(77, decoded), 77);
    decoded.setCodewordsNum(26);
    decoded.setErrorsCorrected(13);
    // Half of the 26 codewords were corrected, so half of the confidence is left: 77 * 13 / 26 =
    // 38.5, truncated to 38.
    EXPECT_EQ(CorrectedSamplerScore(77, decoded), 38);
}

TEST(QRCodeReaderTest, QrencodeGridsOfEveryLevelDecodeWithDetailsAndScores)
{
    // Expected base score and confidence at sampler confidence 90.
    struct Expect {
        int base;
        int conf;
    };
    const char kLevels[] = {'L', 'M', 'Q', 'H'};
    const int kLevelValues[] = {1, 2, 3, 0};
    // Listed in the order L, M, Q, H, like the two arrays above. The confidence mixes the base
    // with the sampler's 90, so it lies between the two: base 70 gives 78 and base 100 gives 99.
    const Expect kShort[] = {{70, 78}, {80, 83}, {90, 90}, {100, 99}};
    // 3706 codewords exceed both limits, 2500 and 3500, so every level loses base score: L drops
    // from 70 to 47 and H from 100 to 94.
    const Expect kVersion40[] = {{47, 64}, {53, 68}, {85, 86}, {94, 93}};  // 3706 codewords
    for (int version : {1, 2, 7, 10, 25, 40}) {
        for (int l = 0; l < 4; ++l) {
            const std::string text = "READER V" + std::to_string(version) + kLevels[l];
            const std::string where = text;
            GridSpec grid;
            grid.bits = QrencodeGrid(text, "-v " + std::to_string(version) + " -l " + kLevels[l]);
            ASSERT_TRUE(grid.bits) << where;
            // Side of a QR symbol in modules: 21 for version 1, 177 for version 40.
            const int d = 17 + 4 * version;
            ASSERT_EQ(static_cast<int>(grid.bits->getWidth()), d) << where;
            grid.moduleSize = 3.6f;
            grid.conf = 90;
            KJQ_CodeArea area(1000, 1000);
            // The candidate's corners are upright, so the 15 degrees found in the result can only
            // come from the area.
            area.angle = 15;
            Read read = ReadQR({grid}, nullptr, &area);
            ASSERT_TRUE(read.result) << where;
            const zxing::Result& r = *read.result;
            EXPECT_EQ(r.getText(), text) << where;
            ASSERT_EQ(r.getRawBytes().size(), static_cast<int>(text.size())) << where;
            EXPECT_EQ(std::string(r.getRawBytes()->begin(), r.getRawBytes()->end()), text) << where;
            EXPECT_EQ(r.getBarcodeFormat(), BF_QR_CODE) << where;
            // The result rounds the module size of 3.6 to 4, but the width is worked out from the
            // unrounded value: 3.6 * 21 = 75.6 for version 1, truncated to 75.
            EXPECT_EQ(r.getModuleSize(), 4) << where;
            EXPECT_EQ(r.getWidth(), static_cast<int>(3.6f * static_cast<float>(d))) << where;
            EXPECT_EQ(r.getAngle(), 15) << where;
            const CQRCodeDetails& details = r.getQRCodeDetails();
            EXPECT_EQ(details.rows, d) << where;
            EXPECT_EQ(details.columns, d) << where;
            EXPECT_EQ(details.version, version) << where;
            EXPECT_EQ(details.model, 2) << where;
            EXPECT_EQ(details.errorCorrectionLevel, kLevelValues[l]) << where;
            // A symbol outside a structured append series has page and total of -1 and parity 0.
            EXPECT_EQ(details.page, -1) << where;
            EXPECT_EQ(details.totalPage, -1) << where;
            EXPECT_EQ(details.parityData, 0) << where;
            const Expect& e = version == 40 ? kVersion40[l] : kShort[l];
            EXPECT_EQ(r.getConfScore(), e.conf) << where << " base " << e.base;
            ASSERT_TRUE(r.getSamplingResult()) << where;
            EXPECT_EQ(static_cast<int>(r.getSamplingResult()->getWidth()), d) << where;
            EXPECT_FALSE(r.getIsMirrored()) << where;
            ASSERT_EQ(r.getResultPoints().size(), 4u) << where;
            // The grid starts at 20 by default, so the opposite corner lies at 20 + 3.6 * 21 =
            // 95.6 for version 1.
            EXPECT_FLOAT_EQ(r.getResultPoints()[2]->getX(), 20.0f + 3.6f * static_cast<float>(d)) << where;
        }
    }
}

// The fixture supplies the scratch directory m_dir, which the files written by qrencode need.
class QRStructuredAppendTest : public symboltools::ScratchDirTest {};

TEST_F(QRStructuredAppendTest, EverySymbolOfASeriesReportsItsPage)
{
    const std::string data = "STRUCTURED APPEND ACROSS SEVERAL VERSION ONE SYMBOLS";
    bool ok = false;
    // With -S, qrencode splits the text over several version 1 symbols and writes one numbered
    // file for each, sa-01.txt, sa-02.txt and so on.
    symboltools::run("qrencode -S -v 1 -l M -t ASCII -m 0 -o " + symboltools::shellQuote(m_dir + "/sa.txt") + " " +
                         symboltools::shellQuote(data),
                     &ok);
    ASSERT_TRUE(ok);
    std::vector<VTRef<zxing::BitMatrix>> symbols;
    // File numbers start at 1 and the number of symbols is not known beforehand, so reading goes
    // on until a file yields no text.
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/sa-%02d.txt", i);
        const std::string text = symboltools::runChecked("cat " + symboltools::shellQuote(m_dir + name));
        if (text.empty())
            break;
        symbols.push_back(symboltools::toBitMatrix(symboltools::parseQrencodeAscii(text)));
    }
    // At least two symbols are needed for a series. With one, the page and parity checks would
    // prove little.
    ASSERT_GE(symbols.size(), 2u);
    const int total = static_cast<int>(symbols.size());
    std::string joined;
    // -1 marks that no parity was seen yet. The first symbol sets it and the others must agree.
    int parity = -1;
    for (int i = 0; i < total; ++i) {
        Read read = ReadQR({GridSpec{symbols[static_cast<std::size_t>(i)]}});
        ASSERT_TRUE(read.result) << i;
        const CQRCodeDetails& details = read.result->getQRCodeDetails();
        EXPECT_EQ(details.mode, 3) << i;
        // Pages count from 0, although the files count from 1.
        EXPECT_EQ(details.page, i) << i;
        EXPECT_EQ(details.totalPage, total) << i;
        if (parity < 0)
            parity = details.parityData;
        EXPECT_EQ(details.parityData, parity) << "one series, one parity";
        joined += read.result->getText();
    }
    EXPECT_EQ(joined, data);
    // The parity of a series is the exclusive or of all bytes of the whole text, not of the part
    // in a single symbol.
    int expectedParity = 0;
    for (char c : data)
        expectedParity ^= static_cast<unsigned char>(c);
    EXPECT_EQ(parity, expectedParity);
}

TEST(QRCodeReaderTest, FirstCandidateFailsSecondDecodes)
{
    // Module size, confidence and origin all differ from the blank candidate's, so a value taken
    // from the wrong candidate shows up below.
    GridSpec good{QrencodeGrid("SECOND", "-v 2 -l Q"), 5.0f, 60, 100.0f, 50.0f};
    // A grid that samples but decodes to nothing: every module light.
    GridSpec blank{MakeRef<zxing::BitMatrix>(25), 4.0f, 99, 0.0f, 0.0f};
    Read read = ReadQR({blank, good});
    ASSERT_TRUE(read.result);
    EXPECT_EQ(read.result->getText(), "SECOND");
    EXPECT_FLOAT_EQ(read.result->getResultPoints()[0]->getX(), 100.0f);
    EXPECT_EQ(read.result->getModuleSize(), 5);
    // Q: base 90, sampler side 60 -> int(0.771 * 90 + 0.5) + int(0.229 * 60 + 0.5)
    EXPECT_EQ(read.result->getConfScore(), 83);
    // Locating happens once and yields both candidates. A failed decode moves on to the next one
    // without locating again.
    EXPECT_EQ(read.log, (std::vector<std::string>{"qr sampler", "locate 3", "sample 0", "sample 1"}));

    // A candidate that yields no grid is skipped.
    Read skipped = ReadQR({GridSpec{}, good});
    ASSERT_TRUE(skipped.result);
    EXPECT_EQ(skipped.result->getText(), "SECOND");
}

TEST(QRCodeReaderTest, StopRequestEndsAfterTheFirstSampling)
{
    DecodeUnitSettings settings;
    // Set before the read begins, yet the first candidate is still sampled: the request takes
    // effect after that and before a result is returned, although the grid would decode.
    settings.needToStop = true;
    GridSpec good{QrencodeGrid("STOPPED", "-v 1 -l L")};
    Read read = ReadQR({good, good}, &settings);
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.log, (std::vector<std::string>{"qr sampler", "locate 3", "sample 0"}));
}

// Null is checked before a sampler is created, so the shared log stays empty for both readers and
// the output image remains unset.
TEST(QRCodeReaderTest, NullBinaryImageReadsNothingAndBuildsNoSampler)
{
    DoubleSamplers samplers;
    samplers.qr = {GridSpec{QrencodeGrid("X", "-v 1")}};
    QRCodeReader qr(nullptr, nullptr, nullptr, nullptr, samplers);
    MicroQRCodeReader micro(nullptr, nullptr, nullptr, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    EXPECT_FALSE(qr.decodeVTMatrix(VTRef<VTMatrix>(), AnyImage(), sampling));
    EXPECT_FALSE(micro.decodeVTMatrix(VTRef<VTMatrix>(), AnyImage(), sampling));
    EXPECT_TRUE(samplers.log.empty());
    EXPECT_FALSE(sampling);
}

TEST(QRCodeReaderTest, MirroredGridNeedsAMirrorMode)
{
    VTRef<zxing::BitMatrix> grid = QrencodeGrid("MIRRORED PRINT", "-v 3 -l M");
    // Swapping rows and columns mirrors the symbol along its diagonal, which is how a mirrored
    // print looks once it is sampled.
    GridSpec mirrored{Transposed(*grid)};
    KJQ_BarcodeFormatSpecification specification;
    DecodeUnitSettings settings;
    // The settings point to the specification, so changing its mode affects the next ReadQR, which
    // builds a new reader.
    settings.formatSpecification = &specification;
    for (MirrorMode mode : {MM_NORMAL, MM_MIRROR, MM_BOTH}) {
        specification.SetMirrorMode(mode);
        Read read = ReadQR({mirrored}, &settings);
        if (mode == MM_NORMAL) {
            EXPECT_FALSE(read.result);
            continue;
        }
        ASSERT_TRUE(read.result) << mode;
        EXPECT_EQ(read.result->getText(), "MIRRORED PRINT");
        EXPECT_TRUE(read.result->getIsMirrored());
    }
    // MM_MIRROR accepts mirrored symbols alone. Reading both kinds takes MM_BOTH.
    specification.SetMirrorMode(MM_MIRROR);
    EXPECT_FALSE(ReadQR({GridSpec{grid}}, &settings).result) << "an upright grid under MM_MIRROR";
}

TEST(QRCodeReaderTest, ModesComeFromTheSpecification)
{
    DoubleSamplers samplers;
    QRCodeReader plain(nullptr, nullptr, nullptr, nullptr, samplers);
    EXPECT_EQ(plain.getMirrorMode(), MM_BOTH);
    EXPECT_EQ(plain.getPartitionModes(), 3);

    KJQ_BarcodeFormatSpecification specification;
    specification.SetMirrorMode(MM_MIRROR);
    // The modes become a bit mask: the alignment partition alone gives 2, the whole barcode alone
    // gives 1, and an empty list falls back to both, 3.
    specification.SetPartitionModes({PM_ALIGNMENT_PARTITION});
    DecodeUnitSettings settings;
    settings.formatSpecification = &specification;
    QRCodeReader specified(nullptr, &settings, nullptr, nullptr, samplers);
    EXPECT_EQ(specified.getMirrorMode(), MM_MIRROR);
    EXPECT_EQ(specified.getPartitionModes(), 2);
    specification.SetPartitionModes({});
    EXPECT_EQ(QRCodeReader(nullptr, &settings, nullptr, nullptr, samplers).getPartitionModes(), 3);

    // The sampler is asked with the reader's partition modes.
    specification.SetPartitionModes({PM_WHOLE_BARCODE});
    // The grid list is empty, so nothing can be read. What counts is the mask that reaches the
    // locate call.
    Read read = ReadQR({}, &settings);
    EXPECT_EQ(read.log, (std::vector<std::string>{"qr sampler", "locate 1"}));
}

TEST(MicroQRCodeReaderTest, QrencodeMicroGridsDecodeWithTheirScores)
{
    struct Case {
        int version;
        char level;  // 0: M1's error detection only
        int conf;    // at sampler confidence 90
    };
    // The confidences match the QR table at the same 90: 83 for a base of 80, 90 for 90 and 99 for
    // 100. M1, which has no level, gets 78, as a base of 70 does.
    const Case kCases[] = {{1, 0, 78}, {2, 'L', 83}, {2, 'M', 90}, {3, 'L', 83},
                           {3, 'M', 90}, {4, 'L', 83}, {4, 'M', 90}, {4, 'Q', 99}};
    for (const Case& c : kCases) {
        // M1 can hold digits only, so it gets a numeric text.
        const std::string text = c.version == 1 ? "123" : "M" + std::to_string(c.version);
        std::string options = "-M -v " + std::to_string(c.version);
        // M1 has no level to choose, so the option is left out for it.
        if (c.level)
            options += std::string(" -l ") + c.level;
        GridSpec grid{QrencodeGrid(text, options), 4.4f, 90, 30.0f, 30.0f};
        const std::string where = options;
        ASSERT_TRUE(grid.bits) << where;
        // Side of a Micro QR symbol: 11 modules for M1, up to 17 for M4.
        ASSERT_EQ(static_cast<int>(grid.bits->getWidth()), 9 + 2 * c.version) << where;
        DoubleSamplers samplers;
        // A blank grid of the same size goes first, so each case also shows that a failed
        // candidate does not end the read.
        samplers.micro = {GridSpec{MakeRef<zxing::BitMatrix>(grid.bits->getWidth())}, grid};
        MicroQRCodeReader reader(nullptr, nullptr, nullptr, nullptr, samplers);
        VTRef<VTMatrix> sampling;
        VTRef<zxing::Result> r = reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling);
        ASSERT_TRUE(r) << where;
        EXPECT_EQ(r->getText(), text) << where;
        EXPECT_EQ(r->getBarcodeFormat(), BF_MICRO_QR) << where;
        EXPECT_EQ(r->getConfScore(), c.conf) << where;
        EXPECT_EQ(r->getModuleSize(), 4) << where;
        EXPECT_EQ(r->getEcLevel(), -1) << "no level on Micro QR results";
        EXPECT_EQ(r->getQRCodeDetails().version, -1) << "no details on Micro QR results";
        EXPECT_TRUE(r->getSamplingResult()) << where;
        // One sampling call delivers all candidates, and then each is decoded in turn. The QR
        // reader instead samples them one by one.
        EXPECT_EQ(samplers.log, (std::vector<std::string>{"micro sampling", "micro decode", "micro decode"}));
    }
}

TEST(MicroQRCodeReaderTest, StopRequestAndEmptyListReadNothing)
{
    DoubleSamplers samplers;
    samplers.micro = {GridSpec{QrencodeGrid("9", "-M -v 2 -l L")}};
    DecodeUnitSettings settings;
    settings.needToStop = true;
    VTRef<VTMatrix> sampling;
    EXPECT_FALSE(MicroQRCodeReader(nullptr, &settings, nullptr, nullptr, samplers)
                     .decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    EXPECT_EQ(samplers.log, (std::vector<std::string>{"micro sampling"})) << "no decoding after the stop request";

    // An empty candidate list, without any stop request, also gives no result.
    DoubleSamplers none;
    EXPECT_FALSE(
        MicroQRCodeReader(nullptr, nullptr, nullptr, nullptr, none).decodeVTMatrix(AnyImage(), AnyImage(), sampling));
}

}  // namespace
}  // namespace readertest
