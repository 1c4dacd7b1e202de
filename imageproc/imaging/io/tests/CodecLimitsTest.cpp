/*
 * Checks that decoders refuse pictures over the pixel limit and that running out of memory is
 * reported as an error. Small files are patched, or built by HugeTiff, so that their headers
 * declare far more pixels than their data holds, and are then read through the matrix, DIB and
 * fetcher functions. The pixel limit is process-wide state, which the fixture resets after each
 * test. The allocation test also caps the address space, which is why it runs in a child process.
 */
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/FKW_Functions.h"
#include "falvex/FileFetcher.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using Bytes = std::vector<unsigned char>;

namespace {

// The Put helpers overwrite bytes in place without growing the buffer, so it must already reach
// past the field. The LE versions copy the value as it lies in memory and thus rely on a
// little-endian host.
void PutBE16(Bytes& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}
void PutBE32(Bytes& b, size_t at, uint32_t v)
{
    PutBE16(b, at, v >> 16);
    PutBE16(b, at + 2, v & 0xFFFF);
}
void PutLE32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutLE16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// The CRC that PNG chunks carry, computed bit by bit: it starts with all bits set and returns the
// complement. The term 0u - (c & 1) is a mask of all ones or zero, so the polynomial is applied
// just when the lowest bit is set.
uint32_t Crc32(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void Save(const std::string& path, const Bytes& b) { iotest::WriteBytes(path, std::string(b.begin(), b.end())); }

// A grey deflate TIFF of a few bytes that declares width x height pixels.
Bytes HugeTiff(uint32_t width, uint32_t height)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Entries are in ascending tag order, as TIFF requires. Rows per strip (278) equals the
    // height, so a single strip of 8 bytes stands for the whole picture. The strip offset (273) is
    // 0 here and filled in below.
    const Entry entries[] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},   {259, 3, 1, 8},
                             {262, 3, 1, 1},     {273, 4, 1, 0},      {277, 3, 1, 1},   {278, 4, 1, height},
                             {279, 4, 1, 8}};
    const size_t n = sizeof(entries) / sizeof(entries[0]);
    Bytes b(8 + 2 + 12 * n + 4, 0);
    b[0] = b[1] = 'I';
    PutLE16(b, 2, 42);
    PutLE32(b, 4, 8);
    PutLE16(b, 8, static_cast<uint16_t>(n));
    // Taken before the strip is appended, so it is the offset where the strip will start: 8 + 2 +
    // 12 * 9 + 4 = 122.
    const uint32_t data = static_cast<uint32_t>(b.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t at = 10 + 12 * i;
        PutLE16(b, at, entries[i].tag);
        PutLE16(b, at + 2, entries[i].type);
        PutLE32(b, at + 4, entries[i].count);
        if (entries[i].type == 3)
            PutLE16(b, at + 8, static_cast<uint16_t>(entries[i].value));
        else
            PutLE32(b, at + 8, entries[i].tag == 273 ? data : entries[i].value);
    }
    const unsigned char zlib[8] = {0x78, 0x9C, 0x63, 0x60, 0x18, 0x05, 0x00, 0x00};
    b.insert(b.end(), zlib, zlib + 8);
    return b;
}

class CodecLimits : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
        for (const char* ext : {"bmp", "png", "jpg", "gif", "tif"})
            ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' '" + dir + "small." + ext + "'"));
    }
    static void TearDownTestSuite() { temp.reset(); }
    // A limit of 0 restores the default. Without this, a limit set by one test would carry over
    // into the next, and the test of the default value depends on the order of tests.
    void TearDown() override { VTImage_SetMaxPixelCount(0); }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
};
std::unique_ptr<iotest::TempDir> CodecLimits::temp;
std::string CodecLimits::dir;

int ReadError(const std::string& path)
{
    int error = 0;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, VTCM_AUTO));
    return error;
}

#if !defined(__SANITIZE_ADDRESS__)
// Reads a file with the process's address space limited to 600 MB above
// what it uses now; returns the number of read paths that did not report
// the failure as an error.
int FailuresUnderAddressLimit(const std::string& path)
{
    // Lifts the pixel limit out of the way; otherwise the 400,000,000 pixels would be refused by
    // size and no allocation would be tried. One 8-bit copy of that picture fits into the
    // 629,145,600 bytes of room, a second one does not.
    VTImage_SetMaxPixelCount(1ll << 40);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (600u << 20);
    const rlimit limit{room, room};
    // The hard limit is lowered too, so an ordinary process cannot raise it again. Call this only
    // in a process that is about to end.
    setrlimit(RLIMIT_AS, &limit);
    int failures = 0;
    int size = 0, error = 0;
    unsigned char* dib = FKW_DIBReadFromFile(path.c_str(), &size, &error);
    failures += dib != nullptr || error == 0;
    DeleteDIB(dib);
    error = 0;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, VTCM_AUTO));
    failures += error == 0;
    // Declared before the fetcher so that it is destroyed after it, as the fetcher is given its
    // address.
    iotest::Errors errors;
    basic_structures::FileFetcher fetcher{basic_structures::CPDFReadingParameter()};
    fetcher.SetErrorListener(&errors);
    // Setting the file has to succeed; the failure is expected from GetImage, as no image plus a
    // first reported error with a nonzero code.
    failures += fetcher.SetFile(path.c_str()) != 0;
    std::unique_ptr<basic_structures::CImageData> image(fetcher.GetImage());
    failures += image != nullptr || errors.received.empty() || errors.received[0].first == 0;
    return failures;
}
#endif

}  // namespace

TEST_F(CodecLimits, TinyFilesDeclaringHugePicturesAreRefusedBeforeAllocating)
{
    Bytes jpg = iotest::ReadBytes(dir + "small.jpg");
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            // Counted from the marker, two marker bytes, two length bytes and one precision byte
            // come before the height, and the width follows it. 23000 * 23000 is 529,000,000
            // pixels, above the default limit, while each side still fits its 16-bit field.
            PutBE16(jpg, i + 5, 23000);
            PutBE16(jpg, i + 7, 23000);
            break;
        }
    Save(dir + "huge.jpg", jpg);

    Bytes png = iotest::ReadBytes(dir + "small.png");
    PutBE32(png, 16, 30000);
    PutBE32(png, 20, 30000);
    // The checksum covers the chunk name and its 13 data bytes. It is renewed so that the file is
    // refused for its size and not for a checksum mismatch. The file is then cut after this chunk,
    // at 8 + 25 = 33 bytes, and closed with an end chunk.
    PutBE32(png, 29, Crc32(png.data() + 12, 17));
    png.resize(33);
    const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    png.insert(png.end(), iend, iend + 12);
    Save(dir + "huge.png", png);

    Bytes bmp = iotest::ReadBytes(dir + "small.bmp");
    PutLE32(bmp, 18, 30000);
    PutLE32(bmp, 22, 30000);
    Save(dir + "huge.bmp", bmp);

    Save(dir + "huge.tif", HugeTiff(30000, 30000));

    for (const char* name : {"huge.jpg", "huge.png", "huge.bmp", "huge.tif"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        EXPECT_EQ(ReadError(path), EC_IMAGE_READ_FAILED);
        int size = -1, error = 0;
        unsigned char* dib = FKW_DIBReadFromFile(path.c_str(), &size, &error);
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(error, EC_IMAGE_READ_FAILED);
        DeleteDIB(dib);
    }
}

TEST_F(CodecLimits, PixelLimitIsASettingEveryDecoderHonours)
{
    EXPECT_EQ(VTImage_GetMaxPixelCount(), kVTImageDefaultMaxPixels);
    // The source picture is 37 x 23 = 851 pixels.
    for (const char* ext : {"bmp", "png", "jpg", "gif", "tif"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir + "small." + ext;
        // The limit is inclusive: 850 refuses the 851 pixels and 851 lets them pass.
        VTImage_SetMaxPixelCount(850);
        EXPECT_EQ(ReadError(path), EC_IMAGE_READ_FAILED);
        VTImage_SetMaxPixelCount(851);
        EXPECT_EQ(ReadError(path), 0);
    }
    VTImage_SetMaxPixelCount(-1);
    EXPECT_EQ(VTImage_GetMaxPixelCount(), kVTImageDefaultMaxPixels);
    // 2^16 * 2^13 is 2^29 pixels and too many, while 2^28 is still allowed, so the default lies in
    // between or at 2^28 itself.
    EXPECT_FALSE(VTImage_IsSizeAllowed(1 << 16, 1 << 13));
    EXPECT_TRUE(VTImage_IsSizeAllowed(1 << 15, 1 << 13));
}

TEST_F(CodecLimits, BmpHeightOfIntMinIsRefused)
{
    Bytes bmp = iotest::ReadBytes(dir + "small.bmp");
    // INT_MIN has no positive counterpart in an int, so a decoder that negates a top-down height
    // cannot get a usable row count from it.
    PutLE32(bmp, 22, static_cast<uint32_t>(INT_MIN));
    Save(dir + "intmin.bmp", bmp);
    EXPECT_EQ(ReadError(dir + "intmin.bmp"), EC_IMAGE_READ_FAILED);
    EXPECT_EQ(VTImage_CreateImage(INT_MIN, 4, 8, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(VTImage_CreateImage(4, INT_MIN, 8, 1, 0, 0, 0), nullptr);
}

// Allocation failures inside a decoder come back as errors from every
// exported read path, never as an escaping exception or as code 0. Run in a
// child whose address space is limited; the sanitizer's allocator cannot
// fail an allocation without ending the process, so that build skips it.
TEST_F(CodecLimits, AllocationFailuresAreReportedAsErrors)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
#else
    const std::string path = dir + "deflate.tif";
    Save(path, HugeTiff(20000, 20000));
    // In this style the child starts the test program anew and runs up to the statement below, so
    // it makes its own directory and its own copy of the TIFF.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The number of failures becomes the child's exit code, so 0 means that the read paths
    // reported the error as expected. An escaping exception would end the child in another way and
    // fail the check too.
    EXPECT_EXIT(
        {
            const int failures = FailuresUnderAddressLimit(path);
            // The child ran the suite set-up for itself and never reaches its
            // tear-down.
            temp.reset();
            std::_Exit(failures);
        },
        testing::ExitedWithCode(0), "");
#endif
}
