/*
 * Reads PNG streams into pictures or straight into a caller's rows, and writes pictures as PNG,
 * with libpng working on the node's stream through callbacks. Both readers check the signature,
 * then ReadHeader asks libpng for transforms and yields an image type that fixes how the pixels
 * are laid out. LoadRows covers fewer layouts and first tries ReadPlainData, which decodes without
 * libpng. Its result 0 hands the file to Load with the stream rewound. A libpng error jumps back
 * to the setjmp of the running method, which destroys the libpng structs there and returns its
 * failure value.
 */
#include "imaging/io/de_Png.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>
#include <png.h>
#include <zlib.h>
#include "imaging/io/PngImageData.h"

namespace veltrosan {

namespace {

// libpng requires that its error handler never returns, so this jumps to the setjmp of the method
// that made the struct. The message is dropped, and callers see only the failure value.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep data, png_size_t length)
{
    // With an element size of 1 the result counts bytes, so a short read shows as a smaller
    // number. libpng has no notion of a partial read, hence any shortfall ends the decode through
    // png_error, which does not return.
    auto* s = static_cast<VTImageIO*>(png_get_io_ptr(png));
    if (s->ReadStream(data, 1, length) != static_cast<long>(length))
        png_error(png, "Read error: invalid or corrupted PNG file");
}

void WriteToStream(png_structp png, png_bytep data, png_size_t length)
{
    auto* s = static_cast<VTImageIO*>(png_get_io_ptr(png));
    if (s->WriteStream(data, 1, length) != static_cast<long>(length))
        png_error(png, "Write error");
}

// Deliberately empty rather than a null pointer: with null, libpng falls back to its own stdio
// flush, which takes the io pointer for a FILE.
void FlushStream(png_structp) {}

// One channel of a masked 16-bit pixel, scaled to 8 bits.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;  // largest value of the channel
    // Finds the lowest set bit as the shift. 0xF800 gives shift 11 and top 31, 0x07E0 gives shift
    // 5 and top 63. A zero mask must return before the loop, which would find no set bit to stop
    // at, and it leaves top at 0.
    explicit MaskChannel(uint32_t m) : mask(m & 0xFFFF)
    {
        if (!mask)
            return;
        while (!(mask >> shift & 1))
            ++shift;
        top = mask >> shift;
    }
    unsigned char Of(uint32_t pixel) const
    {
        // Adding top / 2 rounds to nearest: a 5-bit value of 16 gives (4080 + 15) / 31 = 132. A
        // channel without a mask has top 0 and yields 0 instead of dividing by zero.
        return top ? static_cast<unsigned char>((((pixel & mask) >> shift) * 255 + top / 2) / top) : 0;
    }
};

// Masked 16-bit pixels to blue-green-red bytes.
void ConvertLine16To24(unsigned char* dst, const unsigned char* src, int pixels, const VTImage* image)
{
    const MaskChannel r(VTImage_GetRedMask(image)), g(VTImage_GetGreenMask(image)), b(VTImage_GetBlueMask(image));
    for (int x = 0; x < pixels; ++x) {
        // Built from single bytes, low byte first, so neither alignment nor the host's byte order
        // matters. With 5-6-5 masks the bytes 00 F8 make 0xF800, which is written as 0, 0, 255:
        // pure red.
        const uint32_t v = src[2 * x] | uint32_t(src[2 * x + 1]) << 8;
        dst[3 * x] = b.Of(v);
        dst[3 * x + 1] = g.Of(v);
        dst[3 * x + 2] = r.Of(v);
    }
}

// The file's own layout, as it was before the transforms.
struct FileLayout {
    // Configure fills these before png_read_update_info, because the libpng getters report the
    // transformed layout afterwards.
    int colour = 0;
    int depth = 0;
    bool gamma = false;  // corrected for the screen
    bool gammaNearOne = false;  // a correction libpng leaves undone
};

// libpng skips a gamma correction whose exponent, screen gamma times file
// gamma, lies within 5 % of one; a file within 1 % keeps its samples for sure.
bool GammaNearOne(png_structp png, png_infop info)
{
    png_fixed_point gamma = 0;
    if (!png_get_gAMA_fixed(png, info, &gamma))
        return false;
    // In this scale one is 1000000. A file gamma of 45455 gives 1000010 and counts as near one;
    // the accepted range is 45000 to 45909. The product is 64-bit because 22 times a large
    // fixed-point value would overflow 32 bits.
    const long long exponent = 22LL * gamma;  // screen gamma 2.2, in 100000ths times 10
    return exponent >= 990000 && exponent <= 1010000;
}

// Requests the transforms for the file's layout; 0 refuses the file.
// Without alpha, 8-bit colour comes out as blue-green-red with any alpha
// or transparent colour dropped: the bytes a colour matrix keeps of the
// picture that has them.
int Configure(png_structp png, png_infop info, bool withoutAlpha, FileLayout& file)
{
    // Colour and depth are taken here, while the getters still describe the file itself.
    // PlainChannels later needs these values, not the transformed ones.
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    file.colour = colour;
    file.depth = depth;
    const int pixelDepth = depth * png_get_channels(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    int type = 0;
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
        if (depth <= 8) {
            // 1-bit and 4-bit grey keep their depth unless the file names a transparent grey.
            // 2-bit grey is widened in either case.
            if (pixelDepth == 2 || (pixelDepth < 8 && trns))
                png_set_expand_gray_1_2_4_to_8(png);
            type = 1;
        } else if (depth == 16) {
            // A transparent colour turns 16-bit grey into four 16-bit channels: first grey with
            // alpha, then colour with alpha. Without one it stays a single channel of type 2.
            if (trns) {
                png_set_tRNS_to_alpha(png);
                png_set_gray_to_rgb(png);
                type = 10;
            } else {
                type = 2;
            }
            // PNG stores 16-bit samples high byte first; the swap delivers them low byte first.
            png_set_swap(png);
        }
        break;
    case PNG_COLOR_TYPE_RGB:
        if (depth == 8) {
            // With withoutAlpha set, the transparent colour is simply not turned into alpha, so
            // pixels stay at 24 bits instead of growing to 32.
            if (trns && !withoutAlpha)
                png_set_tRNS_to_alpha(png);
            png_set_bgr(png);
            type = 1;
        } else if (depth == 16) {
            type = 9;
            if (trns) {
                png_set_tRNS_to_alpha(png);
                type = 10;
            }
            png_set_swap(png);
        }
        break;
    case PNG_COLOR_TYPE_PALETTE:
        if (depth <= 8) {
            // Packing spreads the indices to one per byte without scaling them, so index 3 stays 3
            // and still selects the same palette and transparency entry.
            if (pixelDepth == 2 || (pixelDepth < 8 && trns))
                png_set_packing(png);
            type = 1;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Expanded to colour with alpha, then read as such.
        png_set_gray_to_rgb(png);
        [[fallthrough]];
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (depth == 8) {
            png_set_bgr(png);
            // By now grey with alpha has become colour with alpha as well, so stripping leaves
            // three channels for both kinds of file.
            if (withoutAlpha)
                png_set_strip_alpha(png);
            type = 1;
        } else if (depth == 16) {
            png_set_swap(png);
            type = 10;
        }
        break;
    default:
        break;
    }
    // Combinations of colour type and depth that no case accepted still have type 0 and are
    // refused before the info is updated.
    if (type == 0)
        return 0;
    double gamma = 0;
    file.gamma = png_get_gAMA(png, info, &gamma) != 0;
    file.gammaNearOne = file.gamma && GammaNearOne(png, info);
    if (file.gamma)
        png_set_gamma(png, 2.2, gamma);
    // Must come after every transform request and before the callers ask for channels, depth or
    // colour type, since those then size the picture or the rows.
    png_read_update_info(png, info);
    return type;
}

// Signature, header and transforms, shared by both readers; libpng errors
// leave through the caller's jump. The image type, 0 for a refused file.
int ReadHeader(png_structp png, png_infop info, VTImageIO* s, bool withoutAlpha, FileLayout& file)
{
    png_set_read_fn(png, s, ReadFromStream);
    // HasSignature has already consumed these eight bytes; without this call libpng would look for
    // the signature in the header chunk.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    return VTImage_IsSizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info))
               ? Configure(png, info, withoutAlpha, file)
               : 0;
}

// Channels of a file whose image data ReadPngImageData decodes to the rows
// libpng gives for it, else 0: 8-bit grey, colour or colour with alpha, or
// 16-bit grey, not interlaced, with no gamma that changes samples.
int PlainChannels(png_structp png, png_infop info, const FileLayout& file)
{
    // Interlaced files hold their rows in several passes, and a real gamma correction alters
    // samples, so both are left to libpng.
    if ((file.gamma && !file.gammaNearOne) || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return 0;
    if (file.depth == 16)
        return file.colour == PNG_COLOR_TYPE_GRAY ? 1 : 0;
    if (file.depth != 8)
        return 0;
    switch (file.colour) {
    case PNG_COLOR_TYPE_GRAY:
        return 1;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    // The count is the file's own, alpha included, although LoadRows asks its target for three
    // bytes a pixel in this case.
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
}

// libpng stops its header right after the first data chunk's header: that
// chunk's length, with the stream back where it was, or false.
bool FirstDataLength(VTImageIO* s, uint32_t& length)
{
    const long at = s->ftellStream();
    unsigned char b[8];
    // A chunk header is a 4-byte length and a 4-byte type, so it starts 8 bytes back. A position
    // below 16 cannot have both the signature and a chunk header before it.
    if (at < 16 || s->SeekStream(at - 8, SEEK_SET) < 0)
        return false;
    const bool read = s->ReadStream(b, 8, 1) == 1;
    // The seek back comes first in the condition so that the stream is restored even when the read
    // failed; the bytes are compared only after a good read.
    if (s->SeekStream(at, SEEK_SET) < 0 || !read || std::memcmp(b + 4, "IDAT", 4) != 0)
        return false;
    // The length is stored high byte first: 00 00 20 00 means 8192.
    length = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

// 1 when the image data was plain and is decoded without libpng; else 0
// with the stream as libpng left it, for libpng to read, or -1 when it
// cannot be put back.
int ReadPlainData(VTImageIO* s, png_structp png, png_infop info, const FileLayout& file, unsigned char* top,
                   std::ptrdiff_t step)
{
    const int channels = PlainChannels(png, info, file);
    uint32_t length = 0;
    if (!channels || !FirstDataLength(s, length))
        return 0;
    // This is the first byte after the chunk header. libpng has already consumed that header, so
    // it can only take over from exactly this position.
    const long data = s->ftellStream();
    bool done = false;
    try {
        // Running out of memory here counts as not decoded, which leaves libpng to try the same
        // data after the seek below.
        done = ReadPngImageData(*s, length, png_get_image_width(png, info), png_get_image_height(png, info),
                                channels, file.depth / 8, top, step);
    } catch (const std::bad_alloc&) {
    }
    if (done)
        return 1;
    return s->SeekStream(data, SEEK_SET) < 0 ? -1 : 0;
}

bool HasSignature(VTImageIO* s)
{
    // Moves the stream 8 bytes on, also when the signature is wrong.
    unsigned char sig[8];
    return s->ReadStream(sig, 1, 8) == 8 && png_sig_cmp(sig, 0, 8) == 0;
}

}  // namespace

int VT_PNGNode::LoadRows(bool colour, bool grey, VTRowTarget target, void* context)
{
    VTImageIO* s = m_stream.get();
    if (!s || !target)
        return -1;
    // Noted before the signature is read, because Load checks the signature itself and so needs
    // the stream back at this point.
    const long start = s->ftellStream();
    if (!HasSignature(s))
        return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return -1;
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp so that an error jump does not leave the vector's scope, as the jump
    // would run no destructor.
    std::vector<png_bytep> rows;
    // The jump target is armed only if the info struct exists. From here on a libpng error in this
    // method lands in this branch and returns -1.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return -1;
    }
    // Colour rows are wanted without alpha: a matrix keeps none.
    FileLayout file;
    const int type = ReadHeader(png, info, s, colour, file);
    // Held as long long so that 4 * w * h + 4096 below cannot overflow. 23170 pixels square gives
    // 2147399696 and passes; 23171 square gives 2147585060 and takes the picture path.
    const long long w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (type == 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -1;
    }
    // These describe the transformed pixels: an 8-bit colour file with alpha reads as plain RGB
    // with 24 bits here when colour was asked for. A palette file matches neither test below and
    // goes to Load.
    const int layout = png_get_color_type(png, info);
    const int bpp = png_get_channels(png, info) * png_get_bit_depth(png, info);
    const bool asColour = colour && type == 1 && layout == PNG_COLOR_TYPE_RGB && bpp == 24;
    // 16-bit grey becomes its high bytes on the picture path; only plain
    // data is read so here.
    const bool wideGrey = grey && type == 2 && layout == PNG_COLOR_TYPE_GRAY && bpp == 16 &&
                          PlainChannels(png, info, file) == 1;
    const bool asGrey = wideGrey || (grey && type == 1 && layout == PNG_COLOR_TYPE_GRAY && bpp == 8);
    // Sizes near the picture's own limits take the picture path, so both
    // paths refuse exactly the same files.
    if ((!asColour && !asGrey) || 4 * w * h + 4096 > 0x7FFFFFFF) {
        png_destroy_read_struct(&png, &info, nullptr);
        return s->SeekStream(start, SEEK_SET) < 0 ? -1 : 0;
    }
    std::ptrdiff_t step = 0;
    unsigned char* top = target(context, static_cast<int>(w), static_cast<int>(h), asColour ? 3 : 1, &step);
    try {
        if (top)
            rows.resize(static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        // Treated like a target that gave no rows, so the exception does not escape past the
        // libpng structs.
        top = nullptr;
    }
    if (!top) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -1;
    }
    const int plain = ReadPlainData(s, png, info, file, top, step);
    // libpng would deliver two bytes a pixel for 16-bit grey, while the target's rows have one.
    // Such a file therefore never goes on to png_read_image and is left to Load when the plain
    // decode fails.
    if (plain != 0 || wideGrey) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (plain == 0)
            return s->SeekStream(start, SEEK_SET) < 0 ? -1 : 0;
        return plain;
    }
    // The step is signed, so a caller can have its rows stored bottom up: with a step of -300, row
    // 2 starts 600 bytes before top. Rows that a failed plain decode has partly filled are written
    // again here.
    for (long long y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = top + y * step;
    // Makes libpng report recoverable errors as warnings, which OnWarning drops, so slightly
    // damaged files still decode.
    png_set_benign_errors(png, 1);
    // Takes pointers to all rows at once because an interlaced file visits the rows in several
    // passes.
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

VTImage* VT_PNGNode::Load()
{
    VTImageIO* s = m_stream.get();
    if (!s)
        return nullptr;
    if (!HasSignature(s))
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    // Assigned after setjmp and read after a jump; without volatile its value would be
    // indeterminate there, and the error branch might leak the picture or free a wrong pointer.
    VTImage* volatile image = nullptr;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        VTImage_Free(image);
        return nullptr;
    }
    FileLayout file;
    const int type = ReadHeader(png, info, s, false, file);
    if (type == 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    const int colour = png_get_color_type(png, info);
    const int bpp = png_get_channels(png, info) * png_get_bit_depth(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    // Depth and type must be the transformed ones, since libpng writes straight into this
    // picture's lines. 16-bit colour, for example, needs 48 bits a pixel and type 9.
    image = VTImage_CreateImage(w, h, bpp, type, 0xFF0000, 0x00FF00, 0x0000FF);
    if (!image) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    VTImage* pic = image;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &plte, &n)) {
            // The file's palette may be longer than the picture's, so the copy stops at the
            // entries the picture has.
            const int room = static_cast<int>(VTImage_GetInfoHeader(pic)->clrUsed);
            for (int i = 0; i < n && i < room; ++i)
                pic->palette[i] = VTRGBQuad{plte[i].blue, plte[i].green, plte[i].red, 0};
        }
    } else if (colour == PNG_COLOR_TYPE_GRAY && bpp <= 8) {
        const int n = 1 << bpp;
        for (int i = 0; i < n; ++i) {
            // Spreads the levels evenly from 0 to 255: 4 bits give steps of 17, so entry 1 is 17
            // and entry 15 is 255; 1 bit gives 0 and 255.
            const uint8_t g = static_cast<uint8_t>(i * 255 / (n - 1));
            pic->palette[i] = VTRGBQuad{g, g, g, 0};
        }
    } else if (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA &&
               colour != PNG_COLOR_TYPE_GRAY && colour != PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_destroy_read_struct(&png, &info, nullptr);
        VTImage_Free(pic);
        return nullptr;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p grey = nullptr;
        png_get_tRNS(png, info, &alpha, &count, &grey);
        // Grey files name one transparent level, so a full table is built with that entry 0 and
        // the others 255. Palette files bring their own table, which may be shorter than the
        // palette.
        if (colour == PNG_COLOR_TYPE_GRAY && grey && grey->gray < 256 && bpp <= 8) {
            uint8_t table[256];
            std::memset(table, 255, sizeof(table));
            table[grey->gray] = 0;
            VTImage_SetTransparencyTable(pic, table, 256);
        } else if (colour == PNG_COLOR_TYPE_PALETTE && alpha) {
            VTImage_SetTransparencyTable(pic, alpha, count);
        }
    }
    png_color_16p bkgd = nullptr;
    if (type == 1 && png_get_bKGD(png, info, &bkgd) && bkgd) {
        VTRGBQuad c{uint8_t(bkgd->blue), uint8_t(bkgd->green), uint8_t(bkgd->red), 0};
        VTImage_SetBkgColor(pic, &c);
    }
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    // The only other unit PNG knows is "unknown", which gives a pixel aspect ratio rather than a
    // density, so it is ignored.
    if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        VTImage_SetDotsPerMeterX(pic, static_cast<int>(rx));
        VTImage_SetDotsPerMeterY(pic, static_cast<int>(ry));
    }
    png_charp iccName = nullptr;
    int iccCompression = 0;
    png_bytep iccData = nullptr;
    png_uint_32 iccLength = 0;
    if (png_get_iCCP(png, info, &iccName, &iccCompression, &iccData, &iccLength))
        VTImage_CreateICCProfile(pic, iccData, iccLength);
    try {
        rows.resize(h);
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        VTImage_Free(pic);
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        rows[y] = VTImage_GetLineBits(pic, h - 1 - y);
    png_set_benign_errors(png, 1);
    png_read_image(png, rows.data());
    if (bpp == 32 && type == 1 && VTImage_GetColorType(pic) == VTCT_RGBALPHA)
        VTImage_SetTransparent(pic, true);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pic;
}

int VT_PNGNode::Save(const VTImage* image)
{
    VTImageIO* s = m_stream.get();
    if (!image || !s || !s->GetHandle() || !VTImage_GetInfoHeader(image))
        return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    // Both vectors stand before setjmp so that an error jump stays within their scope.
    std::vector<png_color> plte;
    std::vector<unsigned char> line;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return 0;
    }
    png_set_write_fn(png, s, WriteToStream, FlushStream);
    const int w = VTImage_GetWidth(image), h = VTImage_GetHeight(image);
    const int bpp = VTImage_GetBpp(image);
    const int imageType = VTImage_GetImageType(image);
    if (VTImage_GetDotsPerMeterX(image) && VTImage_GetDotsPerMeterY(image))
        png_set_pHYs(png, info, VTImage_GetDotsPerMeterX(image), VTImage_GetDotsPerMeterY(image), PNG_RESOLUTION_METER);
    // Restricts libpng's choice of row filter to these three and tunes zlib for filtered data,
    // whose values are mostly small.
    if (bpp > 16) {
        png_set_compression_strategy(png, Z_FILTERED);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH);
    }
    // Type 1 pictures keep 1, 4 or 8 bits and use 8 bits a sample above that; other types are
    // written with 16.
    const int depth = imageType == 1 ? (bpp < 9 ? bpp : 8) : 16;
    const bool alphaTable = imageType == 1 && VTImage_IsTransparent(image) && VTImage_GetTransparencyCount(image) > 0;
    const int ct = VTImage_GetColorType(image);
    int pngColour;
    // A transparency table forces the palette branch even for grey pictures, because PNG grey can
    // mark only one level transparent while a palette has an alpha for each entry. PNG grey has 0
    // as black, hence the inversion when 0 means white.
    if ((ct == VTCT_MINISWHITE || ct == VTCT_MINISBLACK) && !alphaTable && bpp <= 8) {
        pngColour = PNG_COLOR_TYPE_GRAY;
        if (ct == VTCT_MINISWHITE)
            png_set_invert_mono(png);
    } else if (bpp <= 8) {
        pngColour = PNG_COLOR_TYPE_PALETTE;
        const int n = 1 << depth;
        plte.resize(n);
        const VTRGBQuad* pal = VTImage_GetPalette(image);
        for (int i = 0; i < n; ++i)
            plte[i] = png_color{pal[i].red, pal[i].green, pal[i].blue};
        png_set_PLTE(png, info, plte.data(), n);
    } else if (ct == VTCT_RGBALPHA) {
        pngColour = PNG_COLOR_TYPE_RGB_ALPHA;
    } else {
        pngColour = PNG_COLOR_TYPE_RGB;
    }
    // Overrides the RGB chosen above, where a 16-bit grey picture ends up because its depth
    // exceeds 8.
    if (imageType == 2)
        pngColour = PNG_COLOR_TYPE_GRAY;
    if (imageType == 1 && bpp > 8)
        png_set_bgr(png);
    png_set_IHDR(png, info, w, h, depth, pngColour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const VTICCProfile& icc = image->header.icc;
    if (icc.size > 0 && icc.data)
        png_set_iCCP(png, info, "Embedded Profile", 0, icc.data, icc.size);
    if (alphaTable)
        png_set_tRNS(png, info, image->header.transparencyTable, VTImage_GetTransparencyCount(image), nullptr);
    VTRGBQuad bk;
    if (VTImage_GetBkgColor(image, &bk)) {
        png_color_16 c{};
        c.red = bk.red;
        c.green = bk.green;
        c.blue = bk.blue;
        c.index = bk.reserved;
        png_set_bKGD(png, info, &c);
    }
    png_write_info(png, info);
    // Has to follow png_write_info: libpng ignores the request until writing the header has told
    // it that samples have 16 bits.
    if (depth == 16)
        png_set_swap(png);
    // Rows that are not already 8-bit samples in the file's layout go
    // through a 24-bit line: 32-bit pixels without alpha, masked 16-bit ones.
    const bool drop4th = bpp == 32 && pngColour == PNG_COLOR_TYPE_RGB;
    const bool unmask16 = imageType == 1 && bpp == 16;
    if (drop4th || unmask16)
        line.resize(static_cast<size_t>(w) * 3);
    // Goes from the last line to the first because PNG wants the top row first and the picture's
    // lines count from the bottom.
    for (int y = h - 1; y >= 0; --y) {
        unsigned char* row = VTImage_GetLineBits(image, y);
        if (drop4th) {
            VTImage_ConverLine32To24(line.data(), row, w);
            row = line.data();
        } else if (unmask16) {
            ConvertLine16To24(line.data(), row, w, image);
            row = line.data();
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 1;
}

}  // namespace veltrosan
