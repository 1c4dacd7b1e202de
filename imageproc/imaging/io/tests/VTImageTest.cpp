#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include "falvex/VTImage.h"
#include "falvex/VTImageIO.h"
#include "falvex/VTImageNode.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {
// Lets unique_ptr release images through VTImage_Free, also when a failed ASSERT leaves the test
// early.
struct ImageDeleter {
    void operator()(VTImage* p) const { VTImage_Free(p); }
};
using ImagePtr = std::unique_ptr<VTImage, ImageDeleter>;
}  // namespace

TEST(VTImage, CreationNormalisesSizeDepthAndAlignment)
{
    // A negative width is stored as its magnitude, while a zero width or type 13 yields null
    // instead of an image.
    ImagePtr a(VTImage_CreateImage(-5, 3, 24, 1, 0, 0, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(VTImage_GetWidth(a.get()), 5);
    EXPECT_EQ(VTImage_GetHeight(a.get()), 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(VTImage_GetBits(a.get())) % 16, 0u);
    EXPECT_EQ(VTImage_CreateImage(0, 3, 24, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(VTImage_CreateImage(3, 3, 24, 13, 0, 0, 0), nullptr);

    // Depth 12 becomes 8 and gets a grey ramp as palette, so entry 200 has green 200. Type 9 fixes
    // the depth at 48 whatever depth is passed.
    ImagePtr odd(VTImage_CreateImage(4, 4, 12, 1, 0, 0, 0));
    EXPECT_EQ(VTImage_GetBpp(odd.get()), 8);
    EXPECT_EQ(VTImage_GetPalette(odd.get())[200].green, 200);
    ImagePtr rgb48(VTImage_CreateImage(4, 4, 8, 9, 0, 0, 0));
    EXPECT_EQ(VTImage_GetBpp(rgb48.get()), 48);

    // Rows are padded to 4 bytes: one 1-bit pixel takes 4, and three 24-bit pixels need 9 and take
    // 12.
    ImagePtr one(VTImage_CreateImage(1, 1, 1, 1, 0, 0, 0));
    EXPECT_EQ(VTImage_GetPitch(one.get()), 4);
    ImagePtr three(VTImage_CreateImage(3, 1, 24, 1, 0, 0, 0));
    EXPECT_EQ(VTImage_GetPitch(three.get()), 12);
    // Sizes beyond what a DIB can describe are refused, not wrapped.
    EXPECT_EQ(VTImage_CreateImage(100000, 100000, 32, 1, 0, 0, 0), nullptr);
}

TEST(VTImage, ColourTypesFollowPaletteAndAlpha)
{
    // The type is worked out from the palette's present contents: the rising ramp reads as
    // min-is-black, the falling one as min-is-white, and a single entry off the ramp makes it a
    // palette image.
    ImagePtr grey(VTImage_CreateImage(2, 2, 8, 1, 0, 0, 0));
    EXPECT_EQ(VTImage_GetColorType(grey.get()), VTCT_MINISBLACK);
    for (int i = 0; i < 256; ++i)
        VTImage_GetPalette(grey.get())[i] = VTRGBQuad{uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i), 0};
    EXPECT_EQ(VTImage_GetColorType(grey.get()), VTCT_MINISWHITE);
    VTImage_GetPalette(grey.get())[7].red = 1;
    EXPECT_EQ(VTImage_GetColorType(grey.get()), VTCT_PALETTE);

    ImagePtr rgba(VTImage_CreateImage(2, 2, 32, 1, 0, 0, 0));
    // With every alpha byte at 255 the 32-bit image counts as plain RGB. Byte 7 of a line is the
    // alpha of its second pixel (4 + 3), and one value of 254 there is enough to change the type.
    std::memset(VTImage_GetBits(rgba.get()), 255, VTImage_GetPitch(rgba.get()) * 2);
    EXPECT_EQ(VTImage_GetColorType(rgba.get()), VTCT_RGB);
    VTImage_GetLineBits(rgba.get(), 1)[7] = 254;
    EXPECT_EQ(VTImage_GetColorType(rgba.get()), VTCT_RGBALPHA);
}

TEST(VTImage, PackedDibCarriesMasksPaletteAndConvertedDepths)
{
    ImagePtr p16(VTImage_CreateImage(3, 2, 16, 1, 0xF800, 0x07E0, 0x001F));
    int size = 0;
    unsigned char* dib = VTImage_GetDIB(p16.get(), &size);
    ASSERT_NE(dib, nullptr);
    // 52 is the 40-byte header plus three 4-byte masks. Three 16-bit pixels are 6 bytes, padded to
    // 8, for two rows.
    EXPECT_EQ(size, 52 + 8 * 2);
    uint32_t compression, green;
    // Offset 16 is the header's compression field, where 3 means bit fields. The masks start at 40
    // in the order red, green, blue, so green is at 44.
    std::memcpy(&compression, dib + 16, 4);
    std::memcpy(&green, dib + 44, 4);
    EXPECT_EQ(compression, 3u);
    EXPECT_EQ(green, 0x07E0u);
    DeleteDIB(dib);

    // 16-bit RGB samples export as 32-bit pixels holding the high bytes.
    ImagePtr rgb48(VTImage_CreateImage(1, 1, 48, 9, 0, 0, 0));
    const uint16_t samples[3] = {0x1234, 0x5678, 0x9ABC};
    std::memcpy(VTImage_GetBits(rgb48.get()), samples, 6);
    dib = VTImage_GetDIB(rgb48.get(), &size);
    ASSERT_NE(dib, nullptr);
    // Offset 14 is the header's bit count. There is no palette or mask at 32 bits, so the pixel
    // starts at 40, stored blue first with alpha filled in as 255.
    EXPECT_EQ(dib[14], 32);
    EXPECT_EQ(dib[40], 0x9A);  // blue
    EXPECT_EQ(dib[41], 0x56);
    EXPECT_EQ(dib[42], 0x12);
    EXPECT_EQ(dib[43], 255);
    DeleteDIB(dib);

    // Type 4 has no DIB form here, so the export returns null.
    ImagePtr other(VTImage_CreateImage(1, 1, 0, 4, 0, 0, 0));
    EXPECT_EQ(VTImage_GetDIB(other.get(), &size), nullptr);
}

TEST(VTImage, DibInPlaceEqualsTheCopy)
{
    // Every depth a DIB holds as it is, on widths that leave row padding.
    const struct {
        int bpp;
        uint32_t masks[3];
    } depths[] = {{1, {}}, {4, {}}, {8, {}}, {16, {0xF800, 0x07E0, 0x001F}}, {24, {}}, {32, {}}};
    for (const auto& d : depths) {
        ImagePtr image(VTImage_CreateImage(13, 5, d.bpp, 1, d.masks[0], d.masks[1], d.masks[2]));
        ASSERT_TRUE(image) << d.bpp;
        unsigned char* bits = VTImage_GetBits(image.get());
        const int bytes = VTImage_GetPitch(image.get()) * 5;
        // 37 is odd, so the byte pattern repeats only after 256 bytes and a shifted or swapped row
        // would show up in the comparison.
        for (int i = 0; i < bytes; ++i)
            bits[i] = static_cast<unsigned char>(i * 37 + d.bpp);
        int copySize = 0;
        int packedSize = 0;
        unsigned char* copy = VTImage_GetDIB(image.get(), &copySize);
        const unsigned char* packed = VTImage_GetPackedDIB(image.get(), &packedSize);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packedSize, copySize) << d.bpp;
        // The smaller size bounds the comparison, because the size check above does not stop the
        // test when it fails.
        EXPECT_EQ(std::memcmp(packed, copy, static_cast<size_t>(std::min(packedSize, copySize))), 0) << d.bpp;
        // The packed DIB must end exactly where the image's own pixels end, which shows that it
        // lies in the image's storage. Hence only the copy goes to DeleteDIB.
        EXPECT_EQ(packed + packedSize, bits + bytes) << d.bpp;
        DeleteDIB(copy);
    }
    // A depth that needs converting has no DIB in place.
    ImagePtr rgb48(VTImage_CreateImage(1, 1, 48, 9, 0, 0, 0));
    int size = 0;
    EXPECT_EQ(VTImage_GetPackedDIB(rgb48.get(), &size), nullptr);
    EXPECT_EQ(VTImage_GetPackedDIB(nullptr, &size), nullptr);
}

TEST(VTImage, MirroringAndMatrixConversion)
{
    // Two 4-bit pixels share a byte, high nibble first, so pixels 1 2 3 4 must become 4 3 2 1.
    // Source and destination are the same image, so this also covers flipping in place.
    ImagePtr p4(VTImage_CreateImage(4, 1, 4, 1, 0, 0, 0));
    unsigned char* row = VTImage_GetBits(p4.get());
    row[0] = 0x12;
    row[1] = 0x34;
    VTImage_FlipLR(p4.get(), p4.get());
    EXPECT_EQ(row[0], 0x43);
    EXPECT_EQ(row[1], 0x21);
    // An odd width keeps its padding nibble at the end.
    ImagePtr p3(VTImage_CreateImage(3, 1, 4, 1, 0, 0, 0));
    row = VTImage_GetBits(p3.get());
    row[0] = 0x12;
    row[1] = 0x30;
    VTImage_FlipLR(p3.get(), p3.get());
    EXPECT_EQ(row[0], 0x32);
    EXPECT_EQ(row[1], 0x10);

    ImagePtr p8(VTImage_CreateImage(1, 3, 8, 1, 0, 0, 0));
    for (int y = 0; y < 3; ++y)
        VTImage_GetLineBits(p8.get(), y)[0] = static_cast<unsigned char>(y + 1);
    VTImage_FlipTB(p8.get(), p8.get());
    EXPECT_EQ(VTImage_GetLineBits(p8.get(), 0)[0], 3);
    EXPECT_EQ(VTImage_GetLineBits(p8.get(), 2)[0], 1);

    // Two-channel and 16-bit matrices are refused with null.
    EXPECT_EQ(CVMatConvertToVTImage(cv::Mat(2, 2, CV_8UC2), 6), nullptr);
    EXPECT_EQ(CVMatConvertToVTImage(cv::Mat(2, 2, CV_16UC1), 6), nullptr);
    // Mode 0 packs to one bit per pixel, leftmost pixel in the highest bit. Column 0 gives 0x80 in
    // byte 0 and column 9 gives 0x40 in byte 1.
    cv::Mat bin(2, 10, CV_8UC1, cv::Scalar(0));
    bin.at<unsigned char>(0, 0) = 255;
    bin.at<unsigned char>(0, 9) = 255;
    bin.at<unsigned char>(1, 1) = 128;  // only 255 counts as set
    ImagePtr packed(CVMatConvertToVTImage(bin, 0));
    ASSERT_TRUE(packed);
    EXPECT_EQ(VTImage_GetBpp(packed.get()), 1);
    EXPECT_EQ(VTImage_GetLineBits(packed.get(), 1)[0], 0x80);  // matrix row 0 is the top row
    EXPECT_EQ(VTImage_GetLineBits(packed.get(), 1)[1], 0x40);
    EXPECT_EQ(VTImage_GetLineBits(packed.get(), 0)[0], 0x00);
}

TEST(VTImageIO, MemoryStreamReadsSeeksAndSkips)
{
    unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VTImage_MemIO s(data, sizeof(data));
    EXPECT_EQ(s.SeekStream(8, SEEK_SET), 8);
    unsigned char out[8] = {};
    // Two bytes remain, fewer than one 4-byte item, so the count returned is 0, yet both bytes are
    // copied and the position moves to 10.
    EXPECT_EQ(s.ReadStream(out, 4, 2), 0);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(s.ftellStream(), 10);
    EXPECT_EQ(s.ReadStream(out, 1, 1), 0);
    // Seeking before the start returns -1 and leaves the position alone.
    EXPECT_EQ(s.SeekStream(-11, SEEK_END), -1);
    EXPECT_EQ(s.ftellStream(), 10);
    // Positions past the end are allowed: 14 + 26 gives 40 in a 10-byte stream.
    s.SeekStream(14, SEEK_SET);
    s.Skip(26);
    EXPECT_EQ(s.ftellStream(), 40);
    EXPECT_EQ(s.WriteStream(out, 1, 3), 3);  // read-only: nothing written
    EXPECT_EQ(data[0], 0);
}

TEST(VTImageFormat, RecognitionFromBytesHandleAndName)
{
    // Two letters suffice for TIFF's MM and for BMP, while GIF needs its version to be 87a or 89a.
    struct Case {
        const char* head;
        int format;
    } cases[] = {{"II*\0abcd", VTIF_TIFF}, {"MMxxxxxx", VTIF_TIFF}, {"BMxxxxxx", VTIF_BMP},
                 {"\xFF\xD8xxxxxx", VTIF_JPEG}, {"\x89PNG\r\n\x1A\n", VTIF_PNG}, {"GIF87axx", VTIF_GIF},
                 {"GIF89axx", VTIF_GIF}, {"GIF88axx", VTIF_UNKNOWN}, {"%PDF-1.4", VTIF_UNKNOWN}};
    for (const Case& c : cases)
        EXPECT_EQ(VTImage_GetFormatFromStream(reinterpret_cast<const unsigned char*>(c.head), 8), c.format) << c.head;
    // Fewer than 8 bytes are never read.
    EXPECT_EQ(VTImage_GetFormatFromStream(reinterpret_cast<const unsigned char*>("BMxxxxx"), 7), VTIF_UNKNOWN);
    EXPECT_EQ(VTImage_GetFormatFromStream(nullptr, 8), VTIF_UNKNOWN);

    // A file of 11 bytes is too short to be recognised and 12 are enough. The bytes are taken from
    // the start of the file wherever the position stands, and the position, here 5, is put back.
    FILE* f = std::tmpfile();
    std::fwrite("BMxxxxxxxxx", 1, 11, f);
    EXPECT_EQ(VTImage_GetFormatFromHandle(f), VTIF_UNKNOWN);
    std::fwrite("x", 1, 1, f);
    std::fseek(f, 5, SEEK_SET);
    EXPECT_EQ(VTImage_GetFormatFromHandle(f), VTIF_BMP);
    EXPECT_EQ(std::ftell(f), 5);
    std::fclose(f);

    // Case is ignored, the text after the last dot decides, and a name without a dot is itself
    // taken as the extension. Parts of an extension such as "p" or "if" do not match.
    struct Name {
        const char* name;
        int format;
    } names[] = {{"scan.JPE", VTIF_JPEG}, {"photo.tiff", VTIF_TIFF}, {"a.tif", VTIF_TIFF}, {"x.jpeg", VTIF_JPEG},
                 {"archive.tar.gz", VTIF_UNKNOWN}, {"png", VTIF_PNG}, {"name.", VTIF_UNKNOWN},
                 {"a.p", VTIF_UNKNOWN}, {"a.if", VTIF_UNKNOWN}, {"a.gif", VTIF_GIF}, {"a.Bmp", VTIF_BMP}};
    for (const Name& n : names)
        EXPECT_EQ(VTImage_GetFormatFromFilename(n.name), n.format) << n.name;

    // A missing file is reported by its error code, and an unsupported format id gives an empty
    // reference.
    VTRef<VTImageNode> node;
    EXPECT_EQ(VTImage_GetImgNode("/nonexistent/file.png", node), EC_FILE_NOT_FOUND);
    EXPECT_FALSE(VT_GetNodeFromFormatID(5));
}

#include "imaging/io/de_Bmp.h"
#include "imaging/io/de_Gif.h"

TEST(GifNode, InterlacedRowsGoToTheirPasses)
{
    // Rows of source in pass order for 10 rows: 0 8 | 4 | 2 6 | 1 3 5 7 9.
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    // Each source byte holds the row it belongs to, so after sorting out the passes row r must
    // hold r. For example source[1] is 8 and must land in row 8.
    unsigned char source[10], destination[10] = {};
    for (int i = 0; i < 10; ++i)
        source[i] = static_cast<unsigned char>(order[i]);
    VT_GIFNode::InterlaceData(destination, source, 1, 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(destination[row], row);
    VT_GIFNode::InterlaceData(nullptr, source, 1, 10);  // ignored
}

TEST(BmpNode, SixteenBitSaveWritesMasksAndMemoryStreamsRefuse)
{
    ImagePtr p16(VTImage_CreateImage(3, 2, 16, 1, 0xF800, 0x07E0, 0x001F));
    VTImage_GetBits(p16.get())[0] = 0x1F;
    FILE* f = std::tmpfile();
    VTRef<VTImageNode> node = VT_GetNodeFromFormatID(VTIF_BMP);
    ASSERT_EQ(node->SetHandle(f, 0), 1);
    EXPECT_EQ(node->Save(p16.get()), 1);
    // The stream was written last, so it must be flushed and repositioned before it may be read.
    std::fflush(f);
    std::rewind(f);
    unsigned char head[66];
    ASSERT_EQ(std::fread(head, 1, sizeof(head), f), sizeof(head));
    uint32_t offBits, compression, red;
    std::memcpy(&offBits, head + 10, 4);
    std::memcpy(&compression, head + 30, 4);
    std::memcpy(&red, head + 54, 4);
    // 66 is the 14-byte file header, the 40-byte info header and 12 bytes of masks. Compression is
    // thus at 14 + 16 = 30 and the red mask at 14 + 40 = 54.
    EXPECT_EQ(offBits, 66u);
    EXPECT_EQ(compression, 3u);
    EXPECT_EQ(red, 0xF800u);
    // Reading it back keeps the masks and the pixels.
    std::rewind(f);
    std::unique_ptr<VTImage> back(node->Load());
    ASSERT_TRUE(back);
    EXPECT_EQ(VTImage_GetRedMask(back.get()), 0xF800u);
    EXPECT_EQ(VTImage_GetBits(back.get())[0], 0x1F);
    EXPECT_EQ(node->GetPageCount(true), 1);
    // The pointer starts as null, so finding it null afterwards shows that no DIB was handed out
    // for page 1.
    unsigned char* dib = nullptr;
    int size = 0;
    node->GetPageDIB(1, dib, size);
    EXPECT_EQ(dib, nullptr);

    unsigned char memory[64] = {};
    VTRef<VTImageNode> memNode = VT_GetNodeFromFormatID(VTIF_BMP);
    ASSERT_EQ(memNode->SetHandle(memory, sizeof(memory)), 1);
    // A node on a memory block can be given an image to save but reports 0, and a second SetHandle
    // is refused.
    EXPECT_EQ(memNode->Save(p16.get()), 0);
    EXPECT_EQ(memNode->SetHandle(memory, sizeof(memory)), 0);  // one handle per node
}
