/*
 * Pins down the value types that decoders hand back and the reader interface that produces them.
 * Points clamp or keep negative coordinates, scores are weighted and capped, a DecoderResult
 * builds its bytes from text plus PDF417 segment data, and a Result picks its detail record by
 * barcode format. The last test holds a small reader of its own through a Reader reference and
 * checks the result, the output argument and the moment of destruction. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "twod/common/DecoderResult.h"
#include "twod/common/GetFinalScore.h"
#include "twod/common/Reader.h"
#include "twod/common/Result.h"
#include "twod/common/ResultPoint.h"

namespace {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using namespace veltrosan::kjq;
using veltrosan::BF_AZTEC;
using veltrosan::BF_QR_CODE;
using zxing::DecoderResult;
using zxing::Result;
using zxing::ResultPoint;

TEST(ResultPointTest, ClampingDistancesAndOrdering)
{
    ResultPoint clamped(-3.0f, 5.0f);
    EXPECT_EQ(clamped.getX(), 0.0f);
    EXPECT_EQ(clamped.getY(), 5.0f);
    ResultPoint kept(-3, 5, true);
    EXPECT_EQ(kept.getX(), -3.0f);
    ResultPoint fromPoint(veltrosan::VTPoint_<float>(-1.5f, 2.5f));
    EXPECT_EQ(fromPoint.getX(), 0.0f);
    // Assignment from a plain point has to bypass the clamping constructor tested above; if the
    // point were first converted to a ResultPoint, x would read 0 here instead of -1.5.
    fromPoint = veltrosan::VTPoint_<float>(-1.5f, 2.5f);
    EXPECT_EQ(fromPoint.getX(), -1.5f) << "assignment does not clamp";
    EXPECT_TRUE(ResultPoint(1.0f, 2.0f).equals(ResultPoint(1, 2)));
    EXPECT_FLOAT_EQ(ResultPoint::distance(ResultPoint(0, 0), ResultPoint(3, 4)), 5.0f);

    std::vector<VTRef<ResultPoint>> points = {MakeRef<ResultPoint>(0, 0), MakeRef<ResultPoint>(10, 0),
                                              MakeRef<ResultPoint>(0, 10)};
    // The point opposite the longest side goes in the middle. The sides are 10, 10 and about 14.1,
    // the longest joining (10, 0) and (0, 10), so (0, 0) lands at index 1.
    ResultPoint::orderBestPatterns(points);
    EXPECT_TRUE(points[0]->equals(ResultPoint(0, 10)));
    EXPECT_TRUE(points[1]->equals(ResultPoint(0, 0)));
    EXPECT_TRUE(points[2]->equals(ResultPoint(10, 0)));

    // Any input order of the same three points gives the same order.
    std::vector<VTRef<ResultPoint>> shuffled = {MakeRef<ResultPoint>(10, 0), MakeRef<ResultPoint>(0, 10),
                                                MakeRef<ResultPoint>(0, 0)};
    ResultPoint::orderBestPatterns(shuffled);
    EXPECT_TRUE(shuffled[0]->equals(ResultPoint(0, 10)));
    EXPECT_TRUE(shuffled[1]->equals(ResultPoint(0, 0)));

    // The int is shifted as an unsigned 32-bit value, so zeros come in at the top. The distance
    // counts modulo 32: 33 acts as 1, turning 0xFFFFFFF0 into 0x7FFFFFF8.
    EXPECT_EQ(zxing::URShift(-1, 28), 0xF);
    EXPECT_EQ(zxing::URShift(-16, 33), 0x7FFFFFF8);
}

TEST(GetFinalScoreTest, WeightsAndCap)
{
    // The score is a weighted sum: 70 * 0.6 + 90 * 0.4 = 42 + 36 = 78.
    EXPECT_EQ(zxing::GetFinalScore(70, 90, 0.6f, 0.4f, 70, 0), 78);
    EXPECT_EQ(zxing::GetFinalScore(100, 100, 0.6f, 0.4f, 70, 0), 100);
    EXPECT_EQ(zxing::GetFinalScore(50, 0, 0.6f, 0.4f, 70, 0), 30);
    // The weights need not add up to 1; here the sum would be 150 + 40 = 190, which is cut to 100.
    EXPECT_EQ(zxing::GetFinalScore(100, 100, 1.5f, 0.4f, 70, 0), 100) << "capped";
}

TEST(DecoderResultTest, FullBytesCarryTheSegmentCount)
{
    VTArrayRef<std::uint8_t> raw(2);
    DecoderResult result(raw, "AB");
    // The raw bytes are not written by the test, so "AB" can come only from the text argument.
    VTArrayRef<std::uint8_t> plain = result.getFullBytes();
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "AB");

    VTRef<zxing::pdf417::PDF417ResultMetadata> metadata = MakeRef<zxing::pdf417::PDF417ResultMetadata>();
    metadata->setFileId("17");
    metadata->setSegmentIndex(2);
    metadata->setSegmentCount(5);
    result.setPDF417ResultMetadata(metadata);
    VTArrayRef<std::uint8_t> full = result.getFullBytes();
    EXPECT_EQ(std::string(full->begin(), full->end()), "{17_2_5}AB");

    // The result shares the metadata object, so a change made after the setter shows in the next
    // getFullBytes call. An empty file id drops the whole prefix, although index 2 and count 5 are
    // still set.
    metadata->setFileId("");
    VTArrayRef<std::uint8_t> noId = result.getFullBytes();
    EXPECT_EQ(std::string(noId->begin(), noId->end()), "AB");

    // The checksum keeps the low 32 bits, so the leading 0x12 is lost.
    metadata->setChecksum(0x1234567890LL);
    EXPECT_EQ(metadata->getChecksum(), 0x34567890);
    // The file size was not set here and reads as 2^32 - 1, which is -1 seen as an unsigned 32-bit
    // number.
    EXPECT_EQ(metadata->getFileSize(), 4294967295LL);
}

TEST(DecoderResultTest, StructuredAppendNeedsBothValues)
{
    VTArrayRef<std::uint8_t> raw(1);
    // A single -1 among the two trailing values is enough to report no structured append.
    DecoderResult partial(raw, "A", zxing::ByteSegments(), "M", 5, -1);
    EXPECT_FALSE(partial.getStructuredAppend());
    DecoderResult both(raw, "A", zxing::ByteSegments(), "M", 5, 0x312);
    EXPECT_TRUE(both.getStructuredAppend());
    EXPECT_EQ(both.getECLevel(), "M");
    DecoderResult none(raw, "A");
    EXPECT_EQ(none.getStructuredAppendParity(), -1);
    EXPECT_EQ(none.getECLevel(), "");
    EXPECT_FALSE(none.getIsMirrored());
}

TEST(ResultTest, DefaultsAndDetailsByFormat)
{
    Result result("TEXT", VTArrayRef<std::uint8_t>(4), VTArrayRef<std::uint8_t>(4), {}, BF_QR_CODE, 3);
    EXPECT_EQ(result.getConfScore(), 100);
    EXPECT_EQ(result.getEcLevel(), -1);
    EXPECT_EQ(result.getOneDRowNum(), -1);
    EXPECT_TRUE(result.getExistQuitZone());
    EXPECT_EQ(result.getDuplicateCount(), 1);
    EXPECT_EQ(result.getQRCodeDetails().rows, -1);
    EXPECT_EQ(result.getQRCodeDetails().errorCorrectionLevel, 0);
    EXPECT_EQ(result.getOneDDetails().startCharacter, 10);

    result.setResultDetails(BF_QR_CODE, CQRCodeDetails(21, 21, 2, 1, 2, 4, 1, 3, 7));
    EXPECT_EQ(result.getQRCodeDetails().version, 1);
    EXPECT_EQ(result.getQRCodeDetails().parityData, 7);
    // The details come back as an untyped pointer, so the caller must cast to the record type that
    // matches the result's format.
    EXPECT_EQ(static_cast<CQRCodeDetails*>(result.getResultDetails())->rows, 21);

    // Details of another format leave the records as they were.
    result.setResultDetails(0x1ull, CQRCodeDetails(1, 1));
    EXPECT_EQ(result.getQRCodeDetails().rows, 21);
    // The setter goes by the format passed to it, not by the result's own: this result is a QR
    // code, yet its Aztec record is filled.
    result.setResultDetails(BF_AZTEC, CAztecDetails(15, 15, -1));
    EXPECT_EQ(result.getAztecDetails().rows, 15);

    Result linear("1", VTArrayRef<std::uint8_t>(1), VTArrayRef<std::uint8_t>(1), {}, 0x1ull, 1);
    // For a linear format the pointer leads to the record inside the result itself, so it must not
    // outlive that result.
    EXPECT_EQ(linear.getResultDetails(), &linear.getOneDDetails());
    Result other("1", VTArrayRef<std::uint8_t>(1), VTArrayRef<std::uint8_t>(1), {}, 1ull << 40, 1);
    EXPECT_EQ(other.getResultDetails(), nullptr);
    // The linear group takes the DataBar family in and leaves MicroPDF417 out.
    const std::pair<unsigned long long, bool> linearGroup[] = {
        {veltrosan::BF_GS1_DATABAR_LIMITED, true}, {veltrosan::BF_MSI_CODE, true}, {veltrosan::BF_PATCHCODE, false},
        {veltrosan::BF_MICRO_PDF417, false}};
    for (const auto& [format, linearDetails] : linearGroup) {
        Result r("1", VTArrayRef<std::uint8_t>(1), VTArrayRef<std::uint8_t>(1), {}, format, 1);
        EXPECT_EQ(r.getResultDetails() != nullptr, linearDetails) << std::hex << format;
    }

    // This constructor carries decode information without text. Unlike the one used above it
    // starts as unrecognized with a confidence of 0, and its second argument becomes the error
    // correction level.
    Result infoOnly(VTRef<veltrosan::VTObjectBase>(MakeRef<zxing::BitMatrix>(1)), 3);
    EXPECT_TRUE(infoOnly.GetIsOnlyDecodeInfo());
    EXPECT_TRUE(infoOnly.getIsUnrecognized());
    EXPECT_EQ(infoOnly.getConfScore(), 0);
    EXPECT_EQ(infoOnly.getEcLevel(), 3);
    EXPECT_TRUE(infoOnly.GetPDF417DecodeInfo<veltrosan::VTObjectBase>());
    EXPECT_FALSE(infoOnly.GetDataMatrixInfo<veltrosan::VTObjectBase>());
}

// A format reader in the shape the decode driver holds them: it keeps the
// second image as its sampling and reads a result only from a dark one.
class DarkImageReader : public Reader {
public:
    // The counter is borrowed, so it must outlive the reader; the test declares it outside the
    // block that holds the reference.
    explicit DarkImageReader(int* destroyed) : m_destroyed(destroyed) {}
    ~DarkImageReader() override { ++*m_destroyed; }

    VTRef<Result> decodeVTMatrix(const VTRef<veltrosan::VTMatrix>& image,
                                 const VTRef<veltrosan::VTMatrix>& binaryImage,
                                 VTRef<veltrosan::VTMatrix>& sampled) override
    {
        // With an image missing, the method returns before touching the output argument.
        if (!image || !binaryImage)
            return VTRef<Result>();
        // Set before the pixel test, so the caller gets the sampling even when no result follows.
        sampled = binaryImage;
        // A nonzero first pixel counts as dark in this reader, so the matrix filled with 255 is
        // read and the one filled with 0 is not.
        if (image->GetMat().at<unsigned char>(0, 0) == 0)
            return VTRef<Result>();
        return MakeRef<Result>("DARK", VTArrayRef<std::uint8_t>(0), VTArrayRef<std::uint8_t>(0), Result::Points(),
                               BF_QR_CODE, 1);
    }

private:
    int* m_destroyed;
};

TEST(ReaderTest, FormatReadersAreUsedThroughTheBase)
{
    int destroyed = 0;
    {
        // The temporary derived reference ends with this statement, leaving the base reference as
        // the sole owner until the block closes.
        VTRef<Reader> reader(MakeRef<DarkImageReader>(&destroyed));
        auto dark = MakeRef<veltrosan::VTMatrix>(4, 4, 0, 255, true);
        auto light = MakeRef<veltrosan::VTMatrix>(4, 4, 0, 0, true);
        VTRef<veltrosan::VTMatrix> sampled;
        VTRef<Result> result = reader->decodeVTMatrix(dark, light, sampled);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), "DARK");
        EXPECT_EQ(sampled.get(), light.get());

        VTRef<veltrosan::VTMatrix> none;
        // Swapping the images makes the read fail, yet the second image must still arrive in the
        // output argument.
        EXPECT_FALSE(reader->decodeVTMatrix(light, dark, none));
        EXPECT_EQ(none.get(), dark.get());
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "the last reference deletes the reader through the base";
}

}  // namespace

