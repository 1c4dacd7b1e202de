/*
 * Checks the conversion of many pixel layouts to packed BGR or 8-bit gray, with OpenCV as the
 * second opinion. The fixture makes two photographic frames once and shares them as static
 * matrices; its tests bring them into a source layout, usually with padded rows, convert them and
 * look at the largest difference of any sample. Tests outside the fixture use small buffers for
 * exact values, refused input, palettes, entry points and ownership. Converters return raw
 * pointers, which the tests put into unique_ptr. A null result can mean failure or that nothing
 * needed converting; the error code tells which.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ostrune/ErrorCode.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/PixelConversion.h"
#include "ostrune/TransformMatrix.h"

using namespace veltrosan;
using veltrosan::basic_structures::CFileImageTag;
using veltrosan::basic_structures::CImageData;

namespace {

// Reads a binary PPM (8- or 16-bit samples) into an RGB matrix.
cv::Mat ReadPPM(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Takes the single whitespace character after the maximum. The samples start at the very next
    // byte, so skipping whitespace in general could swallow pixels.
    in.get();
    // A failed header read leaves the magic empty or a size at 0, so it ends here too, and callers
    // test the result with empty().
    if (magic != "P6" || width <= 0 || height <= 0)
        return cv::Mat();
    if (maxValue < 256) {
        cv::Mat rgb(height, width, CV_8UC3);
        in.read(reinterpret_cast<char*>(rgb.data), static_cast<std::streamsize>(rgb.total() * 3));
        // A read that comes up short puts the stream into a failed state, so a truncated file
        // yields an empty matrix and not a half-filled one.
        return in ? rgb : cv::Mat();
    }
    cv::Mat rgb(height, width, CV_16UC3);
    std::vector<unsigned char> raw(rgb.total() * 6);
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    if (!in)
        return cv::Mat();
    // A newly allocated matrix has no gaps between rows, so one pointer can run through all its
    // samples. The bytes 0x12, 0x34 become the sample 0x1234.
    uint16_t* samples = rgb.ptr<uint16_t>();
    for (size_t i = 0; i < rgb.total() * 3; ++i)
        samples[i] = static_cast<uint16_t>(raw[2 * i] << 8 | raw[2 * i + 1]);  // PPM is big-endian
    return rgb;
}

// A buffer laid out as a CImageData expects: rows of stride bytes.
struct Frame {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Copies a matrix's rows into a buffer whose rows are padded with junk.
Frame Padded(const cv::Mat& m, int padding)
{
    Frame f;
    f.width = m.cols;
    f.height = m.rows;
    // elemSize covers all channels of a pixel: 70 BGR pixels make 210 bytes, and a padding of 5
    // gives a stride of 215.
    const int rowBytes = static_cast<int>(m.cols * m.elemSize());
    f.stride = rowBytes + padding;
    // The junk goes in first and the rows are copied over it, so it survives in the padding alone.
    // A converter that ignored the stride would carry it into the output.
    f.bytes.assign(static_cast<size_t>(f.stride) * m.rows, 0xA5);
    for (int r = 0; r < m.rows; ++r)
        std::memcpy(f.bytes.data() + static_cast<size_t>(r) * f.stride, m.ptr(r), static_cast<size_t>(rowBytes));
    return f;
}

std::unique_ptr<CImageData> MakeImage(const Frame& f, ImagePixelFormat format, int lengthOverride = -1)
{
    const int length = lengthOverride >= 0 ? lengthOverride : static_cast<int>(f.bytes.size());
    return std::make_unique<CImageData>(length, f.bytes.data(), f.width, f.height, f.stride, format);
}

cv::Mat AsMat(const VTImageDataInner& image, int type)
{
    // Wraps the image's memory without copying, so the image must outlive the matrix. OpenCV takes
    // a mutable pointer, hence the cast; callers just read through it.
    return cv::Mat(image.GetHeight(), image.GetWidth(), type, const_cast<unsigned char*>(image.GetBytes()),
                   static_cast<size_t>(image.GetStride()));
}

int MaxDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double maxValue = 0;
    // minMaxLoc looks for the maximum in one channel, so the channels are laid side by side first.
    // Taking the maximum, not a mean, lets a single wrong sample fail a test.
    cv::minMaxLoc(diff.reshape(1), nullptr, &maxValue);
    return static_cast<int>(maxValue);
}

std::unique_ptr<VTImageDataInner> Convert(const CImageData& image, ColourChannelUsageType usage, int* code = nullptr)
{
    // Takes ownership of the result. An empty pointer alone does not say that the conversion
    // failed, so callers who care pass code.
    return std::unique_ptr<VTImageDataInner>(VT_ConvertImageDataWithErrorCode(&image, usage, code));
}

std::unique_ptr<VTImageDataInner> ToGray(const Frame& f, ImagePixelFormat format,
                                         ColourChannelUsageType usage = CCUT_FULL_CHANNEL)
{
    // Goes straight to the low-level converter with hand-filled data and no CImageData, so the two
    // routes are tested separately. The converter reads the frame's bytes through a plain pointer.
    ConvertData data;
    data.bytes = f.bytes.data();
    data.width = f.width;
    data.height = f.height;
    data.stride = f.stride;
    data.channelUsage = usage;
    data.bytesLength = static_cast<long long>(f.bytes.size());
    data.UpdateByFormat(format);
    return std::unique_ptr<VTImageDataInner>(VT_ConvertToGrayscale(&data));
}

// Real photographic frames made by ImageMagick, in 8 and 16 bits a sample.
class PixelConversionTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = testing::TempDir() + "pixels-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_dir = pattern;
        const std::string rose8 = s_dir + "/rose8.ppm";
        const std::string rose16 = s_dir + "/rose16.ppm";
        // "rose:" is an image built into ImageMagick, so no input file is needed, but the convert
        // program must be on the path or the suite fails here.
        ASSERT_EQ(std::system(("convert rose: -depth 8 '" + rose8 + "'").c_str()), 0);
        // The blur matters. Without it each 16-bit sample would be the 8-bit value times 257, with
        // equal high and low bytes, and Wide could not show which of the two a converter took.
        ASSERT_EQ(std::system(("convert rose: -depth 16 -blur 0x1 '" + rose16 + "'").c_str()), 0);
        cv::Mat rgb = ReadPPM(rose8);
        ASSERT_FALSE(rgb.empty());
        // PPM stores red first, while OpenCV's usual order and the converters' colour output put
        // blue first.
        cv::cvtColor(rgb, s_bgr, cv::COLOR_RGB2BGR);
        cv::Mat rgb16 = ReadPPM(rose16);
        ASSERT_FALSE(rgb16.empty());
        cv::cvtColor(rgb16, s_bgr16, cv::COLOR_RGB2BGR);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + s_dir + "'").c_str()); }

    // 16-bit channels whose high bytes are the 8-bit frame and whose low bytes
    // come from the 16-bit frame, so only the high bytes may reach the output.
    static cv::Mat Wide(const cv::Mat& bgr8)
    {
        cv::Mat wide(bgr8.size(), CV_MAKETYPE(CV_16U, bgr8.channels()));
        // This shares the pixels of s_bgr16. With four channels the type differs, so cvtColor
        // below allocates a new matrix and does not write into the shared one.
        cv::Mat low16 = s_bgr16;
        if (bgr8.channels() == 4)
            cv::cvtColor(s_bgr16, low16, cv::COLOR_BGR2BGRA);
        // Runs over samples, not pixels. A high byte of 0x12 with a low byte of 0xFF gives 0x12FF,
        // which must come out as 0x12; a converter that rounded would give 0x13 and fail.
        for (int r = 0; r < bgr8.rows; ++r)
            for (int c = 0; c < bgr8.cols * bgr8.channels(); ++c)
                wide.ptr<uint16_t>(r)[c] =
                    static_cast<uint16_t>(bgr8.ptr<uint8_t>(r)[c] << 8 | (low16.ptr<uint16_t>(r)[c] & 0xFF));
        return wide;
    }

    static std::string s_dir;
    static cv::Mat s_bgr;
    static cv::Mat s_bgr16;
};

std::string PixelConversionTest::s_dir;
cv::Mat PixelConversionTest::s_bgr;
cv::Mat PixelConversionTest::s_bgr16;

TEST_F(PixelConversionTest, ColourFormatsBecomeBgrAndGray)
{
    struct Case {
        ImagePixelFormat format;
        int toSource;   // OpenCV code from BGR to the format's layout
        int maxColourError;
    };
    // A negative code means the frame already has the layout. OpenCV's BGR565 and BGR555 hold red
    // in the upper bits and blue in the lowest five, so they go with the formats named RGB565 and
    // RGB555.
    const Case cases[] = {
        {IPF_BGR24, -1, 0},
        {IPF_RGB24, cv::COLOR_BGR2RGB, 0},
        {IPF_BGRA32, cv::COLOR_BGR2BGRA, 0},
        {IPF_RGBA32, cv::COLOR_BGR2RGBA, 0},
        {IPF_RGB565, cv::COLOR_BGR2BGR565, 0},
        {IPF_RGB555, cv::COLOR_BGR2BGR555, 0},
    };
    for (const Case& c : cases) {
        // Adds the format to each failure message, which would otherwise not say which pass of the
        // loop failed.
        SCOPED_TRACE(c.format);
        cv::Mat source = s_bgr;
        if (c.toSource >= 0) {
            // Lets go of the shared pixels so that cvtColor allocates its own. An RGB matrix has
            // the same size and type as s_bgr, and the conversion would otherwise write over it.
            source = cv::Mat();
            cv::cvtColor(s_bgr, source, c.toSource);
        }
        // The odd padding makes the stride of 16-bit formats odd too, 2 * width + 5, so every
        // second row starts at an odd offset.
        const Frame frame = Padded(source, 5);
        auto image = MakeImage(frame, c.format);

        // The colour form an independent decoder gives for the same layout.
        cv::Mat expectedBgr = s_bgr;
        if (c.format == IPF_RGB565)
            cv::cvtColor(source, expectedBgr, cv::COLOR_BGR5652BGR);
        if (c.format == IPF_RGB555)
            cv::cvtColor(source, expectedBgr, cv::COLOR_BGR5552BGR);

        int code = 1;
        auto colour = Convert(*image, CCUT_FULL_CHANNEL, &code);
        ASSERT_TRUE(colour) << code;
        EXPECT_EQ(code, EC_OK);
        EXPECT_EQ(colour->GetImagePixelFormat(), IPF_BGR24);
        // The output rows are packed: the padding of the source is gone.
        EXPECT_EQ(colour->GetStride(), 3 * frame.width);
        EXPECT_LE(MaxDifference(AsMat(*colour, CV_8UC3), expectedBgr), c.maxColourError);

        cv::Mat expectedGray;
        cv::cvtColor(expectedBgr, expectedGray, cv::COLOR_BGR2GRAY);
        auto gray = ToGray(frame, c.format);
        ASSERT_TRUE(gray);
        EXPECT_EQ(gray->GetImagePixelFormat(), IPF_GRAYSCALE);
        // OpenCV rounds its weighted sum, the kit truncates a slightly lighter one.
        EXPECT_LE(MaxDifference(AsMat(*gray, CV_8UC1), expectedGray), 2);

        // One channel only: the channel itself (16-bit formats keep their top bits).
        std::vector<cv::Mat> planes;
        cv::split(expectedBgr, planes);
        // split returns the planes in the order blue, green, red, so red is plane 2 and blue is
        // plane 0.
        const struct {
            ColourChannelUsageType usage;
            int plane;
        } channels[] = {{CCUT_R_CHANNEL_ONLY, 2}, {CCUT_G_CHANNEL_ONLY, 1}, {CCUT_B_CHANNEL_ONLY, 0}};
        for (const auto& ch : channels) {
            auto one = Convert(*image, ch.usage);
            ASSERT_TRUE(one);
            EXPECT_EQ(one->GetImagePixelFormat(), IPF_GRAYSCALE);
            EXPECT_EQ(MaxDifference(AsMat(*one, CV_8UC1), planes[static_cast<size_t>(ch.plane)]), 0) << ch.usage;
        }
    }
}

TEST_F(PixelConversionTest, SixteenBitChannelFormatsKeepTheirHighBytes)
{
    cv::Mat rgba;
    cv::cvtColor(s_bgr, rgba, cv::COLOR_BGR2RGBA);
    cv::Mat bgra;
    cv::cvtColor(s_bgr, bgra, cv::COLOR_BGR2BGRA);
    const struct {
        ImagePixelFormat format;
        cv::Mat eightBit;
    } cases[] = {{IPF_BGR48, s_bgr}, {IPF_RGBA64, rgba}, {IPF_BGRA64, bgra}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The padding is counted in bytes, so 2 is the width of one 16-bit sample.
        const Frame frame = Padded(Wide(c.eightBit), 2);
        auto image = MakeImage(frame, c.format);
        auto colour = Convert(*image, CCUT_FULL_CHANNEL);
        ASSERT_TRUE(colour);
        // No tolerance is needed: keeping the high byte is exact, and alpha must be dropped and
        // the channels put in blue, green, red order.
        EXPECT_EQ(MaxDifference(AsMat(*colour, CV_8UC3), s_bgr), 0);

        // No gray form exists: refused, not passed on as if converted.
        int code = 0;
        EXPECT_FALSE(Convert(*image, CCUT_R_CHANNEL_ONLY, &code));
        EXPECT_EQ(code, EC_BPP_NOT_SUPPORTED);
        // The low-level converter has no error code to set, so its null result is the whole
        // answer.
        EXPECT_FALSE(ToGray(frame, c.format));
    }
}

// I420 from OpenCV rearranged into the two semi-planar layouts.
Frame SemiPlanar(const cv::Mat& bgr, bool vFirst, int padding)
{
    // I420 holds the full-size Y plane, then U, then V, each with half the width and half the
    // height. Width and height must therefore be even.
    cv::Mat i420;
    cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
    const int w = bgr.cols, h = bgr.rows;
    Frame f;
    f.width = w;
    f.height = h;
    f.stride = w + padding;
    // There are h rows of Y and h / 2 rows of chroma, all with the same stride. For 70 by 46
    // pixels and a padding of 6 that is 76 * 69 = 5244 bytes.
    f.bytes.assign(static_cast<size_t>(f.stride) * h * 3 / 2, 0);
    const unsigned char* y = i420.data;
    const unsigned char* u = y + w * h;
    const unsigned char* v = u + (w / 2) * (h / 2);
    for (int r = 0; r < h; ++r)
        std::memcpy(&f.bytes[static_cast<size_t>(r) * f.stride], y + r * w, static_cast<size_t>(w));
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            // Chroma row r follows the h luma rows, and each pair takes two bytes, so the pair for
            // column c starts at byte 2 * c. One pair serves a block of 2 by 2 pixels.
            unsigned char* pair = &f.bytes[static_cast<size_t>(h + r) * f.stride + 2 * c];
            pair[0] = vFirst ? v[r * (w / 2) + c] : u[r * (w / 2) + c];
            pair[1] = vFirst ? u[r * (w / 2) + c] : v[r * (w / 2) + c];
        }
    return f;
}

TEST_F(PixelConversionTest, YuvFormatsMatchAnIndependentDecoder)
{
    const struct {
        ImagePixelFormat format;
        bool vFirst;
        int openCvDecode;
    } cases[] = {{IPF_NV21, true, cv::COLOR_YUV2BGR_NV21}, {IPF_NV12, false, cv::COLOR_YUV2BGR_NV12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const Frame padded = SemiPlanar(s_bgr, c.vFirst, 6);
        // The same picture without padding goes to OpenCV, so the converter's handling of the
        // stride is checked against data that has none.
        const Frame packed = SemiPlanar(s_bgr, c.vFirst, 0);
        cv::Mat expected;
        // OpenCV expects both planes as a single one-channel matrix, half as high again as the
        // picture: 46 rows of pixels become 69.
        cv::cvtColor(cv::Mat(packed.height * 3 / 2, packed.width, CV_8UC1, const_cast<unsigned char*>(packed.bytes.data())),
                     expected, c.openCvDecode);

        auto colour = Convert(*MakeImage(padded, c.format), CCUT_FULL_CHANNEL);
        ASSERT_TRUE(colour);
        // Both use the BT.601 integer tables; they differ only in rounding.
        EXPECT_LE(MaxDifference(AsMat(*colour, CV_8UC3), expected), 3);

        // Asking for Y copies the luma plane with no colour arithmetic, so the result must match
        // it exactly.
        auto gray = Convert(*MakeImage(padded, c.format), CCUT_Y_CHANNEL_ONLY);
        ASSERT_TRUE(gray);
        EXPECT_EQ(gray->GetImagePixelFormat(), IPF_GRAYSCALE);
        cv::Mat yPlane(packed.height, packed.width, CV_8UC1, const_cast<unsigned char*>(packed.bytes.data()));
        EXPECT_EQ(MaxDifference(AsMat(*gray, CV_8UC1), yPlane), 0);
    }
}

TEST_F(PixelConversionTest, BinaryAndGrayFormats)
{
    cv::Mat gray;
    cv::cvtColor(s_bgr, gray, cv::COLOR_BGR2GRAY);
    // An odd width leaves unused bits in the last byte of each row.
    cv::Mat cropped = gray(cv::Rect(0, 0, 69, gray.rows)).clone();
    cv::Mat binary;
    // Otsu's method picks the threshold from the picture, and the 0 passed as threshold is
    // ignored. The result holds just the values 0 and 255.
    cv::threshold(cropped, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

    Frame packedBits;
    packedBits.width = binary.cols;
    packedBits.height = binary.rows;
    // Rounds the row up to a multiple of 4 bytes. For 69 pixels, (69 + 31) / 32 * 4 = 12, though 9
    // bytes would hold the bits.
    packedBits.stride = (binary.cols + 31) / 32 * 4;
    packedBits.bytes.assign(static_cast<size_t>(packedBits.stride) * binary.rows, 0);
    // The leftmost pixel is the highest bit, and white is a set bit. Column 10 lands in byte 1
    // with the mask 0x80 >> 2 = 0x20.
    for (int r = 0; r < binary.rows; ++r)
        for (int c = 0; c < binary.cols; ++c)
            if (binary.at<uint8_t>(r, c))
                packedBits.bytes[static_cast<size_t>(r) * packedBits.stride + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    // Bits past the width are junk the conversion must not read as pixels.
    for (int r = 0; r < binary.rows; ++r)
        packedBits.bytes[static_cast<size_t>(r) * packedBits.stride + packedBits.stride - 1] |= 0x3F;

    // The same bits are read under both formats; the inverted one must give 0 where the other
    // gives 255.
    cv::Mat inverted = 255 - binary;
    cv::Mat binaryBgr, invertedBgr;
    cv::cvtColor(binary, binaryBgr, cv::COLOR_GRAY2BGR);
    cv::cvtColor(inverted, invertedBgr, cv::COLOR_GRAY2BGR);
    const struct {
        ImagePixelFormat format;
        const cv::Mat& gray;
        const cv::Mat& bgr;
    } bitCases[] = {{IPF_BINARY, binary, binaryBgr}, {IPF_BINARY_INVERTED, inverted, invertedBgr}};
    for (const auto& c : bitCases) {
        SCOPED_TRACE(c.format);
        auto image = MakeImage(packedBits, c.format);
        // Two-level images always go to gray for the algorithms.
        auto asGray = Convert(*image, CCUT_FULL_CHANNEL);
        ASSERT_TRUE(asGray);
        // The result is marked as two-level bytes, not as general gray, so later steps can still
        // tell the difference.
        EXPECT_EQ(asGray->GetImagePixelFormat(), IPF_BINARY8);
        EXPECT_EQ(MaxDifference(AsMat(*asGray, CV_8UC1), c.gray), 0);
        ConvertData data;
        data.bytes = packedBits.bytes.data();
        data.width = packedBits.width;
        data.height = packedBits.height;
        data.stride = packedBits.stride;
        data.bytesLength = static_cast<long long>(packedBits.bytes.size());
        data.UpdateByFormat(c.format);
        std::unique_ptr<VTImageDataInner> asColour(VT_ConvertToRGB(&data));
        ASSERT_TRUE(asColour);
        EXPECT_EQ(MaxDifference(AsMat(*asColour, CV_8UC3), c.bgr), 0);
    }

    const struct {
        ImagePixelFormat format;
        const cv::Mat& pixels;
        ImagePixelFormat grayFormat;
    } byteCases[] = {{IPF_GRAYSCALE, cropped, IPF_GRAYSCALE}, {IPF_BINARY8, binary, IPF_GRAYSCALE}};
    for (const auto& c : byteCases) {
        SCOPED_TRACE(c.format);
        cv::Mat pixelsBgr;
        cv::cvtColor(c.pixels, pixelsBgr, cv::COLOR_GRAY2BGR);
        // The padding forces a conversion here. Without it these formats come back as null with
        // EC_OK, as ImagesInTheAlgorithmsFormAreNotConverted shows.
        const Frame padded = Padded(c.pixels, 2);
        auto image = MakeImage(padded, c.format);
        int code = 1;
        auto repacked = Convert(*image, CCUT_FULL_CHANNEL, &code);
        ASSERT_TRUE(repacked);
        EXPECT_EQ(repacked->GetStride(), c.pixels.cols);
        // Repacked IPF_BINARY8 is labelled IPF_GRAYSCALE, unlike the unpacked bits above, which
        // become IPF_BINARY8.
        EXPECT_EQ(repacked->GetImagePixelFormat(), c.grayFormat);
        EXPECT_EQ(MaxDifference(AsMat(*repacked, CV_8UC1), c.pixels), 0);
        auto viaGray = ToGray(padded, c.format);
        ASSERT_TRUE(viaGray);
        EXPECT_EQ(MaxDifference(AsMat(*viaGray, CV_8UC1), c.pixels), 0);

        ConvertData data;
        data.bytes = padded.bytes.data();
        data.width = padded.width;
        data.height = padded.height;
        data.stride = padded.stride;
        // bytesLength keeps its default here, and the converter has to accept that as no length
        // being given.
        data.UpdateByFormat(c.format);
        std::unique_ptr<VTImageDataInner> bgr(VT_ConvertToRGB(&data));
        ASSERT_TRUE(bgr);
        EXPECT_EQ(MaxDifference(AsMat(*bgr, CV_8UC3), pixelsBgr), 0);
    }
}

TEST(PixelConversion, ImagesInTheAlgorithmsFormAreNotConverted)
{
    std::vector<unsigned char> bytes(4 * 3 * 4, 7);
    int code = -1;
    CImageData gray(16, bytes.data(), 4, 4, 4, IPF_GRAYSCALE);
    // Null together with EC_OK means the image can be used as it stands. A caller must go on with
    // its own image and not take the null for an error.
    EXPECT_EQ(VT_ConvertImageDataWithErrorCode(&gray, CCUT_FULL_CHANNEL, &code), nullptr);
    EXPECT_EQ(code, EC_OK);
    CImageData binary(16, bytes.data(), 4, 4, 4, IPF_BINARY8);
    // Set again before each call, so that the code left by the previous call cannot pass for this
    // one's.
    code = -1;
    EXPECT_EQ(VT_ConvertImageDataWithErrorCode(&binary, CCUT_R_CHANNEL_ONLY, &code), nullptr);
    EXPECT_EQ(code, EC_OK);
    CImageData bgr(48, bytes.data(), 4, 4, 12, IPF_BGR24);
    code = -1;
    EXPECT_EQ(VT_ConvertImageDataWithErrorCode(&bgr, CCUT_FULL_CHANNEL, &code), nullptr);
    EXPECT_EQ(code, EC_OK);
    code = -1;
    // An unset channel choice is accepted and treats packed BGR as the full-channel request does.
    EXPECT_EQ(VT_ConvertImageDataWithErrorCode(&bgr, CCUT_UNSET, &code), nullptr);
    EXPECT_EQ(code, EC_OK);
}

TEST(PixelConversion, InvalidBuffersAreRefused)
{
    std::vector<unsigned char> bytes(100 * 3, 1);
    struct Case {
        const char* what;
        int length;
        const unsigned char* data;
        int width, height, stride;
        ImagePixelFormat format;
        int code;
    };
    // Each row breaks a single rule. Ten gray rows of 10 need 100 bytes, not 90; NV21 at that size
    // needs 150; a single NV12 pixel needs a chroma pair besides its one luma byte; a row of 10
    // BGR pixels takes 30 bytes, so a stride of 20 is too small.
    const Case cases[] = {
        {"short buffer", 10 * 9, bytes.data(), 10, 10, 10, IPF_GRAYSCALE, EC_IMAGE_DATA_INVALID},
        {"short colour buffer", 100, bytes.data(), 10, 10, 30, IPF_RGB24, EC_IMAGE_DATA_INVALID},
        {"no chroma plane", 100, bytes.data(), 10, 10, 10, IPF_NV21, EC_IMAGE_DATA_INVALID},
        {"one pixel without its chroma pair", 1, bytes.data(), 1, 1, 1, IPF_NV12, EC_IMAGE_DATA_INVALID},
        {"stride below a row", 300, bytes.data(), 10, 10, 20, IPF_BGR24, EC_IMAGE_DATA_INVALID},
        {"negative stride", 300, bytes.data(), 10, 10, -30, IPF_BGR24, EC_IMAGE_DATA_INVALID},
        {"null bytes", 0, nullptr, 10, 10, 10, IPF_GRAYSCALE, EC_IMAGE_DATA_INVALID},
        {"zero width", 300, bytes.data(), 0, 10, 30, IPF_BGR24, EC_IMAGE_DATA_INVALID},
        {"zero height", 300, bytes.data(), 10, 0, 30, IPF_BGR24, EC_IMAGE_DATA_INVALID},
        {"unknown format", 300, bytes.data(), 10, 10, 30, static_cast<ImagePixelFormat>(42), EC_IMAGE_DATA_INVALID},
    };
    for (const Case& c : cases) {
        CImageData image(c.length, c.data, c.width, c.height, c.stride, c.format);
        int code = 0;
        EXPECT_EQ(VT_ConvertImageDataWithErrorCode(&image, CCUT_FULL_CHANNEL, &code), nullptr) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_STREQ(OQ_GetErrorString(code), "The input ImageData object contains invalid parameter(s).");
    }
    int code = 0;
    EXPECT_EQ(VT_ConvertImageDataWithErrorCode(nullptr, CCUT_FULL_CHANNEL, &code), nullptr);
    // A missing image has its own code, apart from the one for an image with bad contents.
    EXPECT_EQ(code, EC_NULL_POINTER);

    // The low-level converters check the rows they are told about too.
    ConvertData data;
    data.bytes = bytes.data();
    data.width = 10;
    data.height = 10;
    data.stride = 10;
    // Ten rows of 10 bytes need 100, so this is short by one byte.
    data.bytesLength = 99;
    data.UpdateByFormat(IPF_GRAYSCALE);
    EXPECT_EQ(VT_ConvertToRGB(&data), nullptr);
    // The length is made right again, so the refusal that follows can come from the stride of 9
    // alone.
    data.bytesLength = 100;
    data.stride = 9;
    EXPECT_EQ(VT_ConvertToGrayscale(&data), nullptr);
}

TEST(PixelConversion, KnownPixelValues)
{
    // In blue, green, red order these pixels are red, white, green and blue.
    const unsigned char bgr[] = {0, 0, 255, 255, 255, 255, 0, 255, 0, 255, 0, 0};
    ConvertData data;
    data.bytes = bgr;
    data.width = 4;
    data.height = 1;
    data.stride = 12;
    data.UpdateByFormat(IPF_BGR24);
    std::unique_ptr<VTImageDataInner> gray(VT_ConvertToGrayscale(&data));
    ASSERT_TRUE(gray);
    const unsigned char* g = gray->GetBytes();
    EXPECT_EQ(g[0], 76);   // pure red
    EXPECT_EQ(g[1], 255);  // the weights sum to 65536
    // The exact value is just under 150, so this also shows that the sum is truncated; rounding
    // would give 150.
    EXPECT_EQ(g[2], 149);  // pure green: 38550 * 255 >> 16
    EXPECT_EQ(g[3], 28);   // pure blue: 7424 * 255 >> 16

    // Y, U, V of one 2x2 block each: black, near white, saturated red.
    const struct {
        unsigned char y, u, v;
        unsigned char b, g, r;
    } yuv[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 254, 254, 254}, {81, 90, 240, 0, 0, 253}};
    // For 81, 90, 240 the BT.601 formula puts blue at about 1.164 * 65 - 2.018 * 38 = -1, so the
    // expected 0 also shows that results are clamped and do not wrap round to 255.
    for (const auto& c : yuv) {
        // Two luma rows of 2 bytes, then one chroma pair with V first, as NV21 has it: 6 bytes for
        // 4 pixels.
        const unsigned char frame[] = {c.y, c.y, c.y, c.y, c.v, c.u};
        CImageData image(6, frame, 2, 2, 2, IPF_NV21);
        std::unique_ptr<VTImageDataInner> colour(VT_ConvertImageData(&image, CCUT_FULL_CHANNEL));
        ASSERT_TRUE(colour);
        // All four pixels share the one chroma pair and have equal luma, so they must come out the
        // same.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(colour->GetBytes()[3 * i], c.b);
            EXPECT_EQ(colour->GetBytes()[3 * i + 1], c.g);
            EXPECT_EQ(colour->GetBytes()[3 * i + 2], c.r);
        }
    }
}

// Two rows stored bottom row first, through a palette.
ConvertData BottomUpRows(const unsigned char* bytes, int width, int stride, int bitsPerPixel,
                         std::vector<unsigned char> palette)
{
    ConvertData data;
    data.bytes = bytes;
    data.width = width;
    data.height = 2;
    data.stride = stride;
    // These fields are set directly, without UpdateByFormat, since a pixel format alone does not
    // describe a palette or the row order.
    data.bitsPerPixel = bitsPerPixel;
    data.bottomUp = true;
    data.palette = std::move(palette);
    return data;
}

TEST(PixelConversion, BottomUpRowsAndPalettes)
{
    // 4 bits through a short palette.
    const unsigned char rows[] = {0x01, 0x23, 0x45, 0x67};
    ConvertData data = BottomUpRows(rows, 4, 2, 4, {10, 20, 30, 40, 50, 60});
    std::unique_ptr<VTImageDataInner> gray(VT_ConvertToGrayscale(&data));
    ASSERT_TRUE(gray);
    // The second stored row is the top of the picture. Its nibbles 4, 5, 6, 7, high one first,
    // give 50, 60 and then 0 twice, since the palette ends at index 5. The first stored row gives
    // 10, 20, 30, 40 below it.
    const std::vector<unsigned char> expected = {50, 60, 0, 0, 10, 20, 30, 40};
    EXPECT_EQ(std::vector<unsigned char>(gray->GetBytes(), gray->GetBytes() + 8), expected);

    std::unique_ptr<VTImageDataInner> colour(VT_ConvertToRGB(&data));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetBytes()[0], 4 * 15);  // nibbles scale to 0..225, no palette
    // Pixel 7 is the last one of the bottom row, where the nibble is 3.
    EXPECT_EQ(colour->GetBytes()[3 * 7], 3 * 15);

    // 8 bits, padded rows: the identity palette copies, one entry
    // off the identity maps, and indexes past a short palette read 0.
    const unsigned char bytes[] = {0, 1, 200, 9, 255, 7, 128, 9};
    std::vector<unsigned char> identity(256), inverted(256);
    for (int i = 0; i < 256; ++i) {
        identity[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
        inverted[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - i);
    }
    std::vector<unsigned char> almost = identity;
    // A single changed entry must be noticed: the 7 in the top row becomes 70, so the table cannot
    // be taken for the identity after a partial look.
    almost[7] = 70;
    // The stored top row is 255, 7, 128. Inverted, it reads 0, 248, 127; through the palette of
    // eight entries it reads 0, 12, 0, since just index 7 lies inside it. The 9 closing each
    // stored row is padding and must not appear.
    const struct {
        std::vector<unsigned char> palette;
        std::vector<unsigned char> expected;
    } cases[] = {{identity, {255, 7, 128, 0, 1, 200}},
                 {almost, {255, 70, 128, 0, 1, 200}},
                 {inverted, {0, 248, 127, 255, 254, 55}},
                 {{5, 6, 7, 8, 9, 10, 11, 12}, {0, 12, 0, 5, 6, 0}}};
    for (const auto& c : cases) {
        ConvertData eight = BottomUpRows(bytes, 3, 4, 8, c.palette);
        std::unique_ptr<VTImageDataInner> out(VT_ConvertToGrayscale(&eight));
        ASSERT_TRUE(out);
        EXPECT_EQ(std::vector<unsigned char>(out->GetBytes(), out->GetBytes() + 6), c.expected) << c.palette.size();
    }
}

// Two-level rows at widths around whole bytes, through palettes of two, one
// and no entries (a missing level reads 0); bits past the width are set and
// must not show.
TEST(PixelConversion, TwoLevelRowsAtEveryByteBoundary)
{
    // Each row has a stride of 4 bytes, of which even the widest case, 16 pixels, uses two. The
    // 0xFF bytes are padding.
    const unsigned char rows[] = {0xA5, 0x3C, 0xFF, 0xFF, 0x96, 0x0F, 0xFF, 0xFF};
    const std::vector<unsigned char> palettes[] = {{30, 220}, {250, 5}, {200}, {}};
    for (const std::vector<unsigned char>& palette : palettes) {
        // These widths end just before, on and just after a byte boundary; a width of 9 uses a
        // single bit of the second byte.
        for (int width : {1, 7, 8, 9, 15, 16}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", palette of " << palette.size());
            ConvertData data = BottomUpRows(rows, width, 4, 1, palette);
            std::unique_ptr<VTImageDataInner> gray(VT_ConvertToGrayscale(&data));
            ASSERT_TRUE(gray);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < width; ++c) {
                    // 1 - r turns the stored order round. For the top row at column 8 the byte is
                    // rows[5] = 0x0F, whose highest bit is 0, so the pixel gets palette entry 0.
                    const unsigned bit = (rows[(1 - r) * 4 + c / 8] >> (7 - c % 8)) & 1u;
                    const unsigned char level = bit < palette.size() ? palette[bit] : 0;
                    EXPECT_EQ(gray->GetBytes()[r * width + c], level) << "row " << r << ", column " << c;
                }
        }
    }
}

// The plain-C form a caller built against the two-argument declaration uses.
using PlainConvert = VTImageDataInner* (*)(const CImageData*, ColourChannelUsageType);
using ConvertWithCode = VTImageDataInner* (*)(const CImageData*, ColourChannelUsageType, int*);
// An extra parameter, even one with a default, would change this type. A plain-C symbol name does
// not include the parameters, so the linker would not notice the mismatch with callers already
// built.
static_assert(std::is_same_v<decltype(&VT_ConvertImageData), PlainConvert>,
              "VT_ConvertImageData keeps its two-argument plain-C signature");

TEST(PixelConversion, PlainCEntryPointsByUnmangledName)
{
    // Looks the function up by its plain name among the libraries loaded in the process. The
    // result is null if the name is mangled or not exported.
    const auto plain = reinterpret_cast<PlainConvert>(dlsym(RTLD_DEFAULT, "VT_ConvertImageData"));
    const auto withCode = reinterpret_cast<ConvertWithCode>(dlsym(RTLD_DEFAULT, "VT_ConvertImageDataWithErrorCode"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withCode, nullptr);
    std::vector<unsigned char> bytes(4 * 2 * 3);
    // The largest value is 23 * 11 = 253, so nothing wraps and all bytes differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 11);
    CImageData image(24, bytes.data(), 4, 2, 12, IPF_RGB24);
    std::unique_ptr<VTImageDataInner> first(plain(&image, CCUT_FULL_CHANNEL));
    int code = -1;
    std::unique_ptr<VTImageDataInner> second(withCode(&image, CCUT_FULL_CHANNEL, &code));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(code, EC_OK);
    EXPECT_EQ(std::vector<unsigned char>(first->GetBytes(), first->GetBytes() + first->GetBytesLength()),
              std::vector<unsigned char>(second->GetBytes(), second->GetBytes() + second->GetBytesLength()));
    EXPECT_EQ(plain(nullptr, CCUT_FULL_CHANNEL), nullptr);
    // A null code pointer must be tolerated even on the failure path, where there is an error to
    // report.
    EXPECT_EQ(withCode(nullptr, CCUT_FULL_CHANNEL, nullptr), nullptr);
}

TEST(PixelConversion, ResultKeepsTagAndOrientation)
{
    std::vector<unsigned char> bytes(6 * 4, 9);
    CFileImageTag tag("/data/page.tif", 2, 5);
    tag.SetImageId(17);
    CImageData image(24, bytes.data(), 4, 2, 12, IPF_RGB24, 90, &tag);
    std::unique_ptr<VTImageDataInner> colour(VT_ConvertImageData(&image, CCUT_FULL_CHANNEL));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetOrientation(), 90);
    ASSERT_NE(colour->GetImageTag(), nullptr);
    // The result carries its own tag object, not the pointer held by the source image.
    EXPECT_NE(colour->GetImageTag(), image.GetImageTag());
    EXPECT_EQ(colour->GetImageTag()->GetImageId(), 17);
    // The file path is part of the derived tag class, so the copy must have kept the real type;
    // the static_cast relies on that.
    EXPECT_STREQ(static_cast<const CFileImageTag*>(colour->GetImageTag())->GetFilePath(), "/data/page.tif");
}

TEST(ImageDataInner, OwnsOrBorrowsItsPixels)
{
    VTImageDataInner owned(3, 2, 4, IPF_GRAYSCALE);
    // The length is stride times height, 4 * 2, so it includes one padding byte in each row of 3
    // pixels.
    EXPECT_EQ(owned.GetBytesLength(), 8);
    EXPECT_FALSE(owned.BorrowsBytes());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(owned.GetBytes()[i], 0);

    std::vector<unsigned char> caller(8, 3);
    {
        VTImageDataInner borrowed(caller.data(), 3, 2, 4, IPF_GRAYSCALE);
        EXPECT_TRUE(borrowed.BorrowsBytes());
        // Equal pointers show that nothing was copied, so the caller's buffer has to outlive the
        // image.
        EXPECT_EQ(borrowed.GetBytes(), caller.data());
    }
    // The caller's buffer survives the image (AddressSanitizer would report a bad free).
    EXPECT_EQ(caller[7], 3);
}

TEST(TransformMatrix, IdentityAndInverse)
{
    double identity[9];
    InitTransformMatrix(identity);
    // Starting from zeros, an inversion that wrote nothing would fail on the diagonal.
    double inverse[9] = {};
    InvertMatrix3_3(identity, inverse);
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(inverse[i], identity[i]);

    // Scales by 2 and 4 and shifts by 5 and -3, stored row by row. The inverse has the rows 0.5,
    // 0, -2.5 and 0, 0.25, 0.75 and 0, 0, 1.
    const double m[9] = {2, 0, 5, 0, 4, -3, 0, 0, 1};
    InvertMatrix3_3(m, inverse);
    cv::Mat product = cv::Mat(3, 3, CV_64F, const_cast<double*>(m)) * cv::Mat(3, 3, CV_64F, inverse);
    EXPECT_LT(cv::norm(product - cv::Mat::eye(3, 3, CV_64F)), 1e-12);

    // The zero row makes the determinant 0, so no inverse exists.
    const double singular[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    // Filled with a recognisable value, because a singular matrix must leave the output as it was.
    // A caller who needs to notice this case can preset the output in the same way.
    double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    InvertMatrix3_3(singular, untouched);
    for (double v : untouched)
        EXPECT_EQ(v, 7);
}

}  // namespace
