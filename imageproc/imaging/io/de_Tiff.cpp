/*
 * Decodes the pages of a TIFF stream into pictures, calling libtiff through the TiffLibrary
 * function table and reading through callbacks on the node's stream. GetNextPage and GetPageDIB
 * share the open handle and the current page index; they step forward directory by directory, and
 * going back means opening again. VTReadFromTiff decodes whichever directory is current:
 * one-sample pages through raw sample rows, pages with two to four samples through libtiff's RGBA
 * reader. Both paths then share the steps for resolution and orientation.
 */
#include "imaging/io/de_Tiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <tiffio.h>
#include "imaging/io/TiffLibrary.h"
#include "imaging/io/TiffSampleRows.h"

namespace veltrosan {

namespace {

VTImageIO* StreamOf(thandle_t h) { return static_cast<VTImageIO*>(h); }

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    return StreamOf(h)->ReadStream(buffer, 1, static_cast<size_t>(size));
}
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    return StreamOf(h)->WriteStream(buffer, 1, static_cast<size_t>(size));
}
toff_t SeekProc(thandle_t h, toff_t offset, int origin)
{
    // Refused before the cast to long, which could turn this value into -1 where long has 32 bits.
    if (offset == 0xFFFFFFFFu)
        return static_cast<toff_t>(-1);
    if (StreamOf(h)->SeekStream(static_cast<long>(offset), origin) < 0)
        return static_cast<toff_t>(-1);
    // libtiff expects the resulting position from a seek, not a status, so the position is asked
    // for afterwards.
    return static_cast<toff_t>(StreamOf(h)->ftellStream());
}
// The handle only borrows the node's stream. Closing it leaves the stream usable, which
// GetPageCount relies on when it opens and closes a second handle.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<toff_t>(StreamOf(h)->GetSize()); }
// Returning 0 tells libtiff that the file cannot be mapped, so it reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

struct Mirroring {
    bool flipTB;
    bool flipLR;
    int recorded;
};

// Orientations 1 to 4 are undone by mirroring alone and recorded as 1. 5 to 8 also need a quarter
// turn, which is not done here: 5 and 7 are mirrored to become 8 and 6, and the remaining turn is
// only recorded. Other values pass through without mirroring.
Mirroring MirroringFor(int tag)
{
    switch (tag) {
    case 1: return {false, false, 1};
    case 2: return {false, true, 1};
    case 3: return {true, true, 1};
    case 4: return {true, false, 1};
    case 5: return {false, true, 8};
    case 6: return {false, false, 6};
    case 7: return {false, true, 6};
    case 8: return {false, false, 8};
    default: return {false, false, tag};
    }
}

}  // namespace

// The handle is closed in the destructor's body, while the stream it refers to still exists.
VT_TiffNode::~VT_TiffNode() { VTTIFFCleanup(); }

tiff* VT_TiffNode::OpenOnStream()
{
    VTImageIO* s = m_stream.get();
    if (!s || !s->GetHandle())
        return nullptr;
    const TiffLibrary* lib = TiffLibrary::Get();
    if (!lib)
        return nullptr;
    s->SeekStream(0, SEEK_SET);
    return lib->ClientOpen("TIFFIMAGE", "rb", s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
}

int VT_TiffNode::GetPageCount(bool compute)
{
    // Without compute an unknown count comes back negative, not as 0.
    if (m_pageCount >= 0 || !compute)
        return m_pageCount;
    if (!m_stream || !m_stream->GetHandle())
        return 0;
    // Counting uses a second handle so that m_tiff stays at its current directory. Both share one
    // stream, so its position is put back afterwards.
    const long here = m_stream->ftellStream();
    TIFF* second = OpenOnStream();
    if (!second)
        return 0;
    const TiffLibrary& lib = TiffLibrary::Opened();
    // Opening has already read the first directory, so counting starts at 1: a file with three
    // pages gives two good reads, then a failing one, and the count is 3.
    int count = 1;
    while (lib.ReadDirectory(second))
        ++count;
    lib.Close(second);
    m_stream->SeekStream(here, SEEK_SET);
    m_pageCount = count;
    return count;
}

bool VT_TiffNode::VTOpenTiff()
{
    VTTIFFCleanup();
    m_tiff = OpenOnStream();
    // -1 means that the file is open and no page has been handed out yet.
    m_currentIndex = -1;
    return m_tiff != nullptr;
}

bool VT_TiffNode::VTTIFFReadDirectory() { return m_tiff && TiffLibrary::Opened().ReadDirectory(m_tiff); }

void VT_TiffNode::VTTIFFCleanup()
{
    if (m_tiff)
        TiffLibrary::Opened().Close(m_tiff);
    m_tiff = nullptr;
}

VTImage* VT_TiffNode::GetNextPage()
{
    if (!m_tiff && (m_currentIndex >= 0 || !VTOpenTiff()))
        return nullptr;
    ++m_currentIndex;
    // The first page needs no directory read because opening has loaded it. When reading fails at
    // index n the file has n pages: after pages 0 and 1, index 2 fails and the count becomes 2.
    if (m_currentIndex > 0 && !VTTIFFReadDirectory()) {
        if (m_pageCount < 0)
            m_pageCount = m_currentIndex;
        return nullptr;
    }
    return VTReadFromTiff();
}

int VT_TiffNode::GetPageDIB(int page, unsigned char*& dib, int& size)
{
    dib = nullptr;
    size = 0;
    if (page < 0 || (m_pageCount >= 0 && page >= m_pageCount))
        return 0;
    // Directories are read forward only, so an earlier page starts over from a fresh handle, which
    // stands on page 0.
    if (page < m_currentIndex || !m_tiff) {
        if (!VTOpenTiff())
            return 0;
        m_currentIndex = 0;
    }
    while (m_currentIndex != page) {
        ++m_currentIndex;
        if (!VTTIFFReadDirectory()) {
            m_pageCount = m_currentIndex;
            return 0;
        }
    }
    if (VTImage* picture = VTReadFromTiff()) {
        dib = VTImage_GetDIB(picture, &size);
        VTImage_Free(picture);
    }
    return 0;
}

VTImage* VT_TiffNode::VTReadFromTiff()
{
    TIFF* t = m_tiff;
    if (!t)
        return nullptr;
    const TiffLibrary& lib = TiffLibrary::Opened();
    // These defaults hold when the tags are absent, as GetField then leaves its arguments alone.
    uint16_t bps = 1, spp = 1;
    lib.GetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
    lib.GetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    const bool rgba = spp >= 2 && spp <= 4;  // 16-bit samples too: libtiff scales them
    if (spp == 1 && (bps < 1 || bps > 32))
        return nullptr;
    if (!rgba && spp != 1)
        return nullptr;
    // Depths a picture cannot hold (2, 12 bits ...) are widened to 8 bits.
    const bool widen = !rgba && !IsStoredTiffDepth(bps);
    const int bpp = rgba ? 32 : (widen ? 8 : bps);
    uint32_t w = 0, h = 0;
    lib.GetField(t, TIFFTAG_IMAGEWIDTH, &w);
    lib.GetField(t, TIFFTAG_IMAGELENGTH, &h);
    // The limits of 0x7FFFFFFF keep the conversions of width and height to int below in range.
    if (!VTImage_IsSizeAllowed(w, h) || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return nullptr;
    // Owns the picture so that each early return frees it; only the release at the end passes it
    // to the caller.
    std::unique_ptr<VTImage, void (*)(VTImage*)> made(
        bpp == 16 ? VTImage_CreateImage(w, h, 16, 1, 0xF800, 0x07E0, 0x001F)
                  : VTImage_CreateImage(w, h, bpp, 1, 0xFF0000, 0x00FF00, 0x0000FF),
        VTImage_Free);
    VTImage* image = made.get();
    if (!image)
        return nullptr;
    const int H = static_cast<int>(h), W = static_cast<int>(w);
    uint16_t* colourMap[3] = {nullptr, nullptr, nullptr};
    const bool hasColourMap = lib.GetField(t, TIFFTAG_COLORMAP, &colourMap[0], &colourMap[1], &colourMap[2]) != 0;
    uint16_t photometric = 0, compression = COMPRESSION_NONE;
    lib.GetField(t, TIFFTAG_COMPRESSION, &compression);
    if (!lib.GetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) {
        const bool fax = compression == 2 || compression == 3 || compression == 4 || compression == 32771;
        photometric = fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    }
    // The file's own orientation is asked of libtiff's RGBA reader so that
    // both paths hold the rows in file order and share one mirroring step.
    uint16_t orientation = 0;
    const bool hasOrientation = lib.GetField(t, TIFFTAG_ORIENTATION, &orientation) != 0;
    // Palette indices must keep their value when widened, unlike grey samples, which are spread
    // over 0 to 255. Only depths up to 8 bits qualify, as an index has to fit one byte.
    const bool indices = widen && hasColourMap && bps <= 8;
    if (!rgba) {
        const size_t pitch = static_cast<size_t>(VTImage_GetPitch(image));
        // Bits are rounded up to whole bytes: 5 samples of 2 bits are 10 bits and take 2 bytes.
        // The copy below takes the smaller of this and the pitch, so it stays within both rows.
        const size_t srcRow = (static_cast<size_t>(bps) * w + 7) / 8;
        const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        const bool ok = ReadTiffSampleRows(t, w, h, bps, [&](uint32_t row, const unsigned char* bytes) {
            // File rows run from the top and picture lines from the bottom, so row 0 goes to line
            // H - 1.
            unsigned char* d = VTImage_GetLineBits(image, H - 1 - static_cast<int>(row));
            if (widen)
                ExpandTiffSamples(d, bytes, w, bps, indices, minIsWhite);
            else
                std::memcpy(d, bytes, std::min(pitch, srcRow));
        });
        if (!ok)
            return nullptr;
    } else {
        const int asked = hasOrientation && orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
        // One factor is widened first; the product of two 32-bit values could wrap and make the
        // raster too small.
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // Stopping at the first damaged strip or tile fails the page as the
        // sample path does, instead of passing it with those rows blank.
        if (!lib.ReadRGBAImageOriented(t, w, h, raster.data(), asked, 1))
            return nullptr;
        for (int y = 0; y < H; ++y) {
            unsigned char* d = VTImage_GetLineBits(image, H - 1 - y);
            const uint32_t* s = raster.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < W; ++x) {
                d[4 * x + 0] = static_cast<unsigned char>(TIFFGetB(s[x]));
                d[4 * x + 1] = static_cast<unsigned char>(TIFFGetG(s[x]));
                d[4 * x + 2] = static_cast<unsigned char>(TIFFGetR(s[x]));
                d[4 * x + 3] = static_cast<unsigned char>(TIFFGetA(s[x]));
            }
        }
    }
    uint16_t unit = RESUNIT_INCH;
    float xr = 0, yr = 0;
    lib.GetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasX = lib.GetField(t, TIFFTAG_XRESOLUTION, &xr) != 0;
    const bool hasY = lib.GetField(t, TIFFTAG_YRESOLUTION, &yr) != 0;
    if (hasX || hasY) {
        // A file that gives only one resolution is taken to have square pixels.
        if (!hasX)
            xr = yr;
        if (!hasY)
            yr = xr;
        // Rounds to whole dots per metre: 300 per inch becomes 11811, 118 per centimetre becomes
        // 11800. Units other than centimetre count as inches.
        auto toMetre = [unit](float v) {
            return static_cast<int>(unit == RESUNIT_CENTIMETER ? std::floor(v * 100 + 0.5) : std::floor(v / 0.0254 + 0.5));
        };
        VTImage_SetDotsPerMeterX(image, toMetre(xr));
        VTImage_SetDotsPerMeterY(image, toMetre(yr));
    }
    if (bpp <= 8) {
        VTRGBQuad* pal = VTImage_GetPalette(image);
        // Entries the file describes: a colour map holds 2^bits per sample.
        const int n = 1 << std::min<int>(bpp, bps);
        if (hasColourMap && (!widen || indices)) {
            // Colour map entries have 16 bits and their high byte is kept, so 0xFFFF becomes 255.
            // The three arrays hold red, green and blue, while the palette entry is filled blue
            // first.
            for (int i = 0; i < n; ++i)
                pal[i] = VTRGBQuad{uint8_t(colourMap[2][i] >> 8), uint8_t(colourMap[1][i] >> 8),
                                   uint8_t(colourMap[0][i] >> 8), 0};
        } else if (widen) {
            // Widened samples are grey levels already; the creation palette stays.
        } else if (bpp == 1) {
            const VTRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
            if (photometric == PHOTOMETRIC_MINISWHITE) {
                pal[0] = white;
                pal[1] = black;
            } else if (photometric == PHOTOMETRIC_MINISBLACK) {
                pal[0] = black;
                pal[1] = white;
            } else {
                pal[0] = pal[1] = black;
            }
        } else {
            // Here n is 16 or 256, which divides evenly into steps of 17 or 1. With 4 bits, entry
            // 3 is 51 when low values are dark and 204 otherwise.
            const int step = 255 / (n - 1);
            for (int i = 0; i < n; ++i) {
                const uint8_t v = static_cast<uint8_t>(photometric == PHOTOMETRIC_MINISBLACK ? step * i : 255 - step * i);
                pal[i] = VTRGBQuad{v, v, v, 0};
            }
        }
    }
    // Runs after both decoding paths, since each leaves the rows in file order; a page without the
    // tag is neither mirrored nor given an orientation.
    if (hasOrientation) {
        const Mirroring m = MirroringFor(orientation);
        if (m.flipTB)
            VTImage_FlipTB(image, image);
        if (m.flipLR)
            VTImage_FlipLR(image, image);
        VTImage_SetOrientation(image, m.recorded);
    }
    return made.release();
}

}  // namespace veltrosan
