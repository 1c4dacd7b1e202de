/*
 * Reads and writes JPEG files with the libjpeg functions that JpegLibrary hands out. A libjpeg
 * error does not return: it jumps back to the setjmp of the method that is running, which destroys
 * the codec object and reports failure. LoadRows decodes straight into rows of the caller and
 * answers 0 for files that need Load, which builds a bottom-up picture with orientation and
 * resolution. Both share ReadHeader, which also limits the number of scans. Save goes the other
 * way and sends the compressed bytes to the node's stream through its own destination manager.
 */
#include "imaging/io/de_Jpeg.h"

#include <algorithm>
#include <cstddef>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>
#include <jerror.h>
#include "imaging/io/JpegLibrary.h"

namespace veltrosan {

namespace {

// mgr has to stay the first member: libjpeg keeps a pointer to it, and the error handlers cast
// that pointer back to the whole struct to reach jump.
struct ErrorJump {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this leaves by a jump. The method that called
// setjmp must still be running at that moment.
void ExitOnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

// Lets an unsupported marker pass; abandons compression for any other error.
void ExitUnlessMarker(j_common_ptr info)
{
    if (info->err->msg_code == JERR_UNKNOWN_MARKER)
        return;
    longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

constexpr size_t kOutBuffer = 4096;

// pub comes first so that c->dest can be cast back to this struct. The stream is borrowed from the
// node and is not closed here.
struct StreamDestination {
    jpeg_destination_mgr pub;
    VTImageIO* stream;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr c)
{
    auto* d = reinterpret_cast<StreamDestination*>(c->dest);
    // Memory from the image pool is released by libjpeg when compression finishes or the object is
    // destroyed, so an error jump leaves nothing to free by hand.
    d->buffer = static_cast<JOCTET*>((*c->mem->alloc_small)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE, kOutBuffer));
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kOutBuffer;
}

boolean EmptyOutput(j_compress_ptr c)
{
    auto* d = reinterpret_cast<StreamDestination*>(c->dest);
    // Writes the whole buffer and ignores free_in_buffer: libjpeg calls this when the buffer is
    // full, and the counter need not be up to date then.
    if (d->stream->WriteStream(d->buffer, 1, kOutBuffer) != static_cast<long>(kOutBuffer))
        ERREXIT(c, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kOutBuffer;
    return TRUE;
}

void TermDestination(j_compress_ptr c)
{
    auto* d = reinterpret_cast<StreamDestination*>(c->dest);
    // What is left after the last full buffer: with 1000 bytes still free, 3096 are written.
    const size_t n = kOutBuffer - d->pub.free_in_buffer;
    if (n && d->stream->WriteStream(d->buffer, 1, n) != static_cast<long>(n))
        ERREXIT(c, JERR_FILE_WRITE);
}

// The bytes 01 12 give 0x0112 = 274 when big and 0x1201 = 4609 when not.
unsigned U16(const unsigned char* p, bool big) { return big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]); }
uint32_t U32(const unsigned char* p, bool big)
{
    return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
               : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

int Clamp0(int v) { return v < 0 ? 0 : v; }

}  // namespace

// Takes the contents of an APP1 marker: six bytes of Exif signature, then a TIFF block whose
// offsets count from its own start, t. Returns the orientation value as stored, or -1 when the
// block is not Exif, is cut short or has no such entry. The minimum of 14 bytes covers the
// signature and the 8-byte TIFF header, so the offset at t + 4 can be read.
int VT_JPEGNode::GetOrientationFromApp1(const unsigned char* data, unsigned int length)
{
    if (!data || length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return -1;
    const unsigned char* t = data + 6;
    const unsigned int n = length - 6;
    bool big;
    if (std::memcmp(t, "II*\0", 4) == 0)
        big = false;
    else if (std::memcmp(t, "MM\0*", 4) == 0)
        big = true;
    else
        return -1;
    // Widened: an offset near 2^32 must not wrap past the length check.
    const uint64_t ifd = U32(t + 4, big);
    if (ifd + 2 > n)
        return -1;
    const unsigned count = U16(t + ifd, big);
    for (unsigned i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, they start at 10,
        // 22, 34. The count comes from the file, so the end of an entry is checked against n
        // before it is read.
        const uint64_t at = ifd + 2 + 12ull * i;
        if (at + 12 > n)
            break;
        // 274 is the TIFF orientation tag. Its value lies 8 bytes into the entry, behind the tag,
        // the type and the count.
        if (U16(t + at, big) == 274)
            return static_cast<int>(U16(t + at + 8, big));
    }
    return -1;
}

int VT_JPEGNode::GetOrientation(jpeg_decompress_struct* d)
{
    // The list holds what ReadHeader asked libjpeg to save; without that request it would be
    // empty. A null d counts as having no markers.
    for (jpeg_saved_marker_ptr m = d ? d->marker_list : nullptr; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            return GetOrientationFromApp1(m->data, m->data_length);  // first APP1 only
    return -1;
}

namespace {

// Every scan of a progressive file passes over all blocks of the picture,
// so a small file repeating near-empty scans thousands of times keeps a read
// going for minutes. Encoders write a dozen or so.
constexpr int kMaxScans = 100;

void StopAfterTooManyScans(j_common_ptr info)
{
    // libjpeg calls this again and again while it works. Scan 100 still passes; scan 101 raises an
    // error, which ends in the jump of ExitOnError.
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        (*info->err->error_exit)(info);
}

// Source, markers and header, shared by both readers; libjpeg errors leave
// through the caller's jump, and so does a file of too many scans (watched
// through progress, which lives as long as d). False for a stream kind
// libjpeg cannot read.
bool ReadHeader(const JpegLibrary& f, VTImageIO* s, jpeg_decompress_struct& d, jpeg_progress_mgr& progress)
{
    // Creating the object clears the struct except for the error manager, so err must be set
    // before this call and progress after it.
    f.CreateDecompress(&d, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    progress = jpeg_progress_mgr{};
    progress.progress_monitor = StopAfterTooManyScans;
    d.progress = &progress;
    if (s->GetKind() == VTImageIO::kFile)
        f.StdioSrc(&d, static_cast<FILE*>(s->GetHandle()));
    else if (s->GetKind() == VTImageIO::kMemory)
        f.MemSrc(&d, static_cast<const unsigned char*>(s->GetHandle()), static_cast<unsigned long>(s->GetSize()));
    else
        return false;
    // Must come before the header is read, or the Exif marker would be passed over unsaved. 0xFFFF
    // is large enough for any marker's contents.
    f.SaveMarkers(&d, JPEG_APP0 + 1, 0xFFFF);
    f.ReadHeader(&d, TRUE);
    d.scale_num = 1;
    d.scale_denom = 1;
    // Fills in the output size and component count without starting to decode, so the callers can
    // refuse a file before they allocate anything for it.
    f.CalcOutputDimensions(&d);
    return true;
}

// Reads every scanline into rows from top to bottom; false when libjpeg
// stops delivering.
bool ReadScanlines(const JpegLibrary& f, jpeg_decompress_struct& d, unsigned char* top, std::ptrdiff_t step, int h)
{
    JSAMPROW rows[16];
    for (int i = 0; i < h;) {
        // The last batch may be smaller: 40 rows go as 16, 16 and 8. libjpeg may also deliver
        // fewer than asked, so the loop advances by got and works out the row pointers anew.
        const int want = std::min(16, h - i);
        for (int k = 0; k < want; ++k)
            rows[k] = top + (i + k) * step;
        const int got = static_cast<int>(f.ReadScanlines(&d, rows, static_cast<JDIMENSION>(want)));
        if (got < 1)
            return false;
        i += got;
    }
    return true;
}

}  // namespace

// Returns 1 when the rows are filled, 0 when the file has to go through Load, and -1 on failure.
// With 0 the target has not been asked for anything, and no rewind is needed because Load seeks to
// the start itself. With -1 the caller's rows may be partly written.
int VT_JPEGNode::LoadRows(bool colour, bool grey, VTRowTarget target, void* context)
{
    VTImageIO* s = m_stream.get();
    if (!s || !s->GetHandle() || !target)
        return -1;
    const JpegLibrary* library = JpegLibrary::Get();
    if (!library)
        return -1;
    const JpegLibrary& f = *library;
    s->SeekStream(0, SEEK_SET);
    jpeg_decompress_struct d;
    jpeg_progress_mgr progress;
    ErrorJump err;
    d.err = f.StdError(&err.mgr);
    err.mgr.error_exit = ExitOnError;
    // Any libjpeg error below comes back here with a nonzero value, so this has to be armed before
    // the first call that can fail.
    if (setjmp(err.jump)) {
        f.DestroyDecompress(&d);
        return -1;
    }
    if (!ReadHeader(f, s, d, progress)) {
        f.DestroyDecompress(&d);
        return -1;
    }
#ifdef JCS_EXTENSIONS
    // The direct colour path needs the extra blue-green-red output formats of libjpeg-turbo; built
    // without them, colour files are left to Load.
    const bool asColour = colour && d.output_components == 3 && d.out_color_space == JCS_RGB;
#else
    const bool asColour = false;
#endif
    const bool asGrey = grey && d.output_components == 1;
    const long long w = d.output_width, h = d.output_height;
    // Sizes near the picture's own limits take the picture path, so both
    // paths refuse exactly the same files.
    if ((!asColour && !asGrey) || !VTImage_IsSizeAllowed(w, h) || 4 * w * h + 4096 > 0x7FFFFFFF) {
        f.DestroyDecompress(&d);
        return VTImage_IsSizeAllowed(w, h) ? 0 : -1;
    }
#ifdef JCS_EXTENSIONS
    if (asColour) {
        // Makes libjpeg write blue-green-red itself, so the caller's rows need no swapping. The
        // output dimensions are worked out again because they depend on the colour space.
        d.out_color_space = JCS_EXT_BGR;
        d.quantize_colors = FALSE;
        f.CalcOutputDimensions(&d);
    }
#endif
    std::ptrdiff_t step = 0;
    unsigned char* top = target(context, static_cast<int>(w), static_cast<int>(h), asColour ? 3 : 1, &step);
    if (!top) {
        f.DestroyDecompress(&d);
        return -1;
    }
    f.StartDecompress(&d);
    if (!ReadScanlines(f, d, top, step, static_cast<int>(h))) {
        f.DestroyDecompress(&d);
        return -1;
    }
    f.FinishDecompress(&d);
    f.DestroyDecompress(&d);
    return 1;
}

VTImage* VT_JPEGNode::Load()
{
    VTImageIO* s = m_stream.get();
    if (!s || !s->GetHandle())
        return nullptr;
    const JpegLibrary* library = JpegLibrary::Get();
    if (!library)
        return nullptr;
    const JpegLibrary& f = *library;
    s->SeekStream(0, SEEK_SET);
    jpeg_decompress_struct d;
    jpeg_progress_mgr progress;
    ErrorJump err;
    d.err = f.StdError(&err.mgr);
    err.mgr.error_exit = ExitOnError;
    // volatile because it is set after setjmp and read after a jump back, where an ordinary local
    // could have lost its value.
    VTImage* volatile image = nullptr;
    // Declared before setjmp, so that a jump does not skip its destructor.
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        f.DestroyDecompress(&d);
        VTImage_Free(image);
        return nullptr;
    }
    if (!ReadHeader(f, s, d, progress)) {
        f.DestroyDecompress(&d);
        return nullptr;
    }
    // Taken before the output format changes: with blue-green-red-x output libjpeg counts 4
    // components, while the tests below need the 3 that tell colour from CMYK.
    const int comps = d.output_components;
#ifdef JCS_EXTENSIONS
    // Colour scanlines can come straight out as blue-green-red-x pixels.
    const bool direct = comps == 3 && d.out_color_space == JCS_RGB;
    if (direct) {
        d.out_color_space = JCS_EXT_BGRX;
        f.CalcOutputDimensions(&d);
    }
#else
    const bool direct = false;
#endif
    const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    // Four components are accepted for CMYK and YCCK files alone; libjpeg hands out both as CMYK.
    if (!((comps == 4 && cmyk) || comps == 1 || comps == 3)) {
        f.DestroyDecompress(&d);
        return nullptr;
    }
    if (!VTImage_IsSizeAllowed(d.output_width, d.output_height)) {
        f.DestroyDecompress(&d);
        return nullptr;
    }
    const int w = static_cast<int>(d.output_width), h = static_cast<int>(d.output_height);
    // From here on the picture belongs to this method until it is returned, so the exits below
    // that fail must free it as well as the decoder.
    image = VTImage_CreateImage(w, h, comps == 1 ? 8 : 32, 1, 0xFF0000, 0x00FF00, 0x0000FF);
    if (!image) {
        f.DestroyDecompress(&d);
        return nullptr;
    }
    if (!direct && comps != 1)
        row.resize(static_cast<size_t>(w) * comps);
    if (comps > 1)
        d.quantize_colors = FALSE;
    f.StartDecompress(&d);
    // The saved markers belong to the decoder, so they must be read before it is destroyed.
    VTImage_SetOrientation(image, GetOrientation(&d));
    if (direct || comps == 1) {
        // Scanlines land in the picture's rows; the x byte of colour pixels is cleared after each batch.
        JSAMPROW rows[16];
        for (int i = 0; i < h;) {
            const int want = std::min(16, h - i);
            for (int k = 0; k < want; ++k)
                rows[k] = VTImage_GetLineBits(image, h - 1 - i - k);
            const int got = static_cast<int>(f.ReadScanlines(&d, rows, static_cast<JDIMENSION>(want)));
            if (got < 1) {
                f.DestroyDecompress(&d);
                VTImage_Free(image);
                return nullptr;
            }
            for (int k = 0; direct && k < got; ++k)
                for (int x = 0; x < w; ++x)
                    rows[k][4 * x + 3] = 0;
            i += got;
        }
    }
    // Runs for CMYK files, and for colour ones when libjpeg cannot write the picture's pixel
    // format; each scanline goes through row to be converted.
    for (int i = 0; !direct && comps != 1 && i < h; ++i) {
        JSAMPROW rp = row.data();
        if (f.ReadScanlines(&d, &rp, 1) != 1) {
            f.DestroyDecompress(&d);
            VTImage_Free(image);
            return nullptr;
        }
        unsigned char* out = VTImage_GetLineBits(image, h - 1 - i);
        if (comps == 3) {
            for (int x = 0; x < w; ++x) {
                out[4 * x + 2] = row[3 * x];
                out[4 * x + 1] = row[3 * x + 1];
                out[4 * x + 0] = row[3 * x + 2];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                // The samples are taken as inverted, with 255 for no ink, so each result is about
                // ink * k / 255: c = 100 and k = 200 give 200 - 121 = 79, and c = 255 gives k
                // itself.
                const int c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
                out[4 * x + 2] = static_cast<unsigned char>(Clamp0(k - (255 - c) * k / 255));
                out[4 * x + 1] = static_cast<unsigned char>(Clamp0(k - (255 - m) * k / 255));
                out[4 * x + 0] = static_cast<unsigned char>(Clamp0(k - (255 - y) * k / 255));
            }
        }
    }
    if (d.density_unit == 1) {
        // Dots per inch to dots per metre, rounded: 300 becomes 11811. Unit 2 is dots per
        // centimetre, and with other units the picture's resolution is left alone.
        VTImage_SetDotsPerMeterX(image, static_cast<int>(d.X_density / 0.0254 + 0.5));
        VTImage_SetDotsPerMeterY(image, static_cast<int>(d.Y_density / 0.0254 + 0.5));
    } else if (d.density_unit == 2) {
        VTImage_SetDotsPerMeterX(image, d.X_density * 100);
        VTImage_SetDotsPerMeterY(image, d.Y_density * 100);
    }
    // This can still raise an error, in which case the jump frees the finished picture and null is
    // returned.
    f.FinishDecompress(&d);
    f.DestroyDecompress(&d);
    VTImage* result = image;
    return result;
}

// Takes 24-bit pictures and 8-bit grey or palette ones. Others give 0, among them the 32-bit
// pictures that Load makes of colour files.
int VT_JPEGNode::Save(const VTImage* image)
{
    VTImageIO* s = m_stream.get();
    if (!image || !s || !s->GetHandle())
        return 0;
    const int bpp = VTImage_GetBpp(image);
    const int ct = VTImage_GetColorType(image);
    if (!(bpp == 24 || (bpp == 8 && (ct == VTCT_MINISWHITE || ct == VTCT_MINISBLACK || ct == VTCT_PALETTE))))
        return 0;
    const JpegLibrary* library = JpegLibrary::Get();
    if (!library)
        return 0;
    const JpegLibrary& f = *library;
    jpeg_compress_struct c;
    ErrorJump err;
    c.err = f.StdError(&err.mgr);
    err.mgr.error_exit = ExitUnlessMarker;
    std::vector<unsigned char> line;
    if (setjmp(err.jump)) {
        f.DestroyCompress(&c);
        return 0;
    }
    f.CreateCompress(&c, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    // Allocated from the permanent pool, so it lasts as long as the compressor and goes away with
    // it, after an error too.
    StreamDestination* dest = static_cast<StreamDestination*>(
        (*c.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&c), JPOOL_PERMANENT, sizeof(StreamDestination)));
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutput;
    dest->pub.term_destination = TermDestination;
    dest->stream = s;
    c.dest = &dest->pub;
    const int w = VTImage_GetWidth(image), h = VTImage_GetHeight(image);
    const bool grey = bpp == 8 && (ct == VTCT_MINISWHITE || ct == VTCT_MINISBLACK);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    // Palette pictures count as colour here: their indices are expanded to three bytes a pixel
    // below.
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Picks its defaults from the input colour space, so that must be set first; the settings
    // below must follow, or they would be overwritten.
    f.SetDefaults(&c);
    c.optimize_coding = TRUE;
    c.density_unit = 1;
    // The reverse of the conversion in Load: 11811 * 0.0254 + 0.5 is cut to 300.
    c.X_density = static_cast<UINT16>(VTImage_GetDotsPerMeterX(image) * 0.0254 + 0.5);
    c.Y_density = static_cast<UINT16>(VTImage_GetDotsPerMeterY(image) * 0.0254 + 0.5);
    f.SetQuality(&c, 75, TRUE);
    f.StartCompress(&c, TRUE);
    const VTICCProfile& icc = image->header.icc;
    if (icc.size > 0 && icc.data) {
        // A marker holds at most 65533 bytes, and 14 go to the name with its closing zero, the
        // part number and the part count. A profile of 100000 bytes is split into 65519 and 34481,
        // numbered from 1. These markers must be written after StartCompress and before the first
        // scanline.
        constexpr uint32_t kChunk = 65519;
        const unsigned total = (icc.size + kChunk - 1) / kChunk;
        std::vector<unsigned char> marker;
        for (unsigned i = 0; i < total; ++i) {
            const uint32_t n = std::min(kChunk, icc.size - i * kChunk);
            marker.assign(reinterpret_cast<const unsigned char*>("ICC_PROFILE"), reinterpret_cast<const unsigned char*>("ICC_PROFILE") + 12);
            marker.push_back(static_cast<unsigned char>(i + 1));
            marker.push_back(static_cast<unsigned char>(total));
            marker.insert(marker.end(), icc.data + i * kChunk, icc.data + i * kChunk + n);
            f.WriteMarker(&c, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
        }
    }
    line.resize(static_cast<size_t>(w) * 3);
    for (int i = 0; i < h; ++i) {
        const unsigned char* src = VTImage_GetLineBits(image, h - 1 - i);
        if (bpp == 24 || ct == VTCT_PALETTE) {
            if (bpp == 24)
                std::memcpy(line.data(), src, line.size());
            else
                VTImage_ConvertLine8To24(line.data(), src, w, VTImage_GetPalette(image));
            // The picture stores blue first while the compressor was told to expect red first. The
            // swap is done in line, as the source picture must not change.
            for (int x = 0; x < w; ++x)
                std::swap(line[3 * x], line[3 * x + 2]);
        } else if (ct == VTCT_MINISBLACK) {
            std::memcpy(line.data(), src, w);
        } else {
            // In these pictures 0 is white, while in a grey JPEG 0 is black, so 0 is written as
            // 255.
            for (int x = 0; x < w; ++x)
                line[x] = static_cast<unsigned char>(255 - src[x]);
        }
        JSAMPROW rp = line.data();
        // The row is taken at once, since EmptyOutput either makes room or jumps out, so line can
        // be reused for the next one.
        f.WriteScanlines(&c, &rp, 1);
    }
    // Flushes the last partial buffer through TermDestination; if that write fails, the jump makes
    // Save return 0.
    f.FinishCompress(&c);
    f.DestroyCompress(&c);
    return 1;
}

}  // namespace veltrosan
