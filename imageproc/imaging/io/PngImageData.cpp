#include "imaging/io/PngImageData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include <emmintrin.h>
#include <opencv2/core/utility.hpp>
#include <png.h>
#include <zlib.h>
#include "ostrune/Avx2Target.h"
#include "imaging/io/Adler32.h"
#include "imaging/io/PngGreyRows.h"
#include "imaging/io/PngRowFilter.h"

namespace veltrosan {

namespace {

constexpr uInt kReadBytes = 1u << 18;       // compressed bytes read at a time
constexpr size_t kBatchBytes = 1u << 18;    // filtered rows inflated at a time
constexpr uint32_t kEndChecksum = 0xAE426082;  // of the empty end chunk
// libpng takes data chunks up to its chunk limit at least; longer ones are
// left to it.
constexpr uint32_t kChunkLimit = PNG_USER_CHUNK_MALLOC_MAX > 0 ? PNG_USER_CHUNK_MALLOC_MAX : 0x7FFFFFFF;
const unsigned char kData[4] = {'I', 'D', 'A', 'T'};
const unsigned char kEnd[4] = {'I', 'E', 'N', 'D'};

uint32_t BigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A chunk type of four letters, the first in lower case.
bool IsAncillary(const unsigned char* type)
{
    return IsLetter(type[0]) && IsLetter(type[1]) && IsLetter(type[2]) && IsLetter(type[3]) && type[0] >= 'a';
}

// The data chunks as one run of compressed bytes, each chunk's checksum
// checked before the next chunk is begun.
class DataChunks {
public:
    DataChunks(VTImageIO& s, uint32_t length)
        : m_s(s), m_left(length), m_checksum(crc32(0, kData, 4)), m_bytes(std::min(length, kReadBytes))
    {
    }

    // More compressed bytes for z; false when the data chunks end or one is
    // not plain.
    bool Refill(z_stream& z)
    {
        while (m_left == 0) {
            unsigned char b[12];
            if (!Read(b, 12) || BigEndian(b) != m_checksum || std::memcmp(b + 8, kData, 4) != 0)
                return false;
            m_left = BigEndian(b + 4);
            if (m_left > kChunkLimit)
                return false;
            m_checksum = crc32(0, kData, 4);
        }
        const uInt n = std::min(m_left, kReadBytes);
        // Writers keep their data chunks far shorter than a read; the buffer
        // grows only for a chunk longer than those before it.
        if (n > m_bytes.size())
            m_bytes.allocate(n);
        if (!Read(m_bytes.data(), n))
            return false;
        m_checksum = crc32(m_checksum, m_bytes.data(), n);
        m_left -= n;
        z.next_in = m_bytes.data();
        z.avail_in = n;
        return true;
    }

    // The next n compressed bytes, refilling z as needed.
    bool Take(z_stream& z, unsigned char* out, size_t n)
    {
        for (; n > 0; --n, ++out) {
            if (z.avail_in == 0 && !Refill(z))
                return false;
            *out = *z.next_in++;
            --z.avail_in;
        }
        return true;
    }

    // Whether the data read so far ends its chunk and the end chunk follows,
    // after none but whole ancillary chunks with their checksums, which
    // libpng reads past without touching the rows.
    bool EndFollows()
    {
        unsigned char b[12];
        if (m_left != 0 || !Read(b, 4) || BigEndian(b) != m_checksum)
            return false;
        for (;;) {
            if (!Read(b, 8))
                return false;
            const uint32_t length = BigEndian(b);
            if (std::memcmp(b + 4, kEnd, 4) == 0)
                return length == 0 && Read(b, 4) && BigEndian(b) == kEndChecksum;
            if (!IsAncillary(b + 4) || length > kReadBytes)
                return false;
            if (length > m_bytes.size())
                m_bytes.allocate(length);
            if ((length > 0 && !Read(m_bytes.data(), length)) || !Read(b + 8, 4) ||
                BigEndian(b + 8) != crc32(crc32(0, b + 4, 4), m_bytes.data(), length))
                return false;
        }
    }

private:
    bool Read(unsigned char* p, size_t n) { return m_s.ReadStream(p, n, 1) == 1; }

    VTImageIO& m_s;
    uint32_t m_left;  // bytes of the current chunk not read yet
    uLong m_checksum;
    cv::AutoBuffer<unsigned char, 1> m_bytes;  // left unset: only bytes read are used
};

// Deflate without zlib's header and checksum, which are checked apart.
struct Inflater {
    z_stream z{};
    const bool open = inflateInit2(&z, -15) == Z_OK;
    ~Inflater()
    {
        if (open)
            inflateEnd(&z);
    }
};

#if KIT_AVX2_TARGET
// From pixel x, blue-green-red of 5 pixels of 3 bytes or 4 of 4 bytes at a
// time, each store spilling a few bytes that a later one writes again;
// where a store would pass the row's end.
__attribute__((target("avx2"))) uint32_t SwapWide(const unsigned char* raw, int channels, uint32_t width,
                                                  unsigned char* out)
{
    uint32_t x = 0;
    if (channels == 3) {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        for (; x + 6 <= width; x += 5)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                             _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + 3 * x)), order));
    } else {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
        for (; x + 6 <= width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                             _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + 4 * x)), order));
    }
    return x;
}
#endif

#if KIT_AVX2_TARGET
// From sample 0, the high bytes of 32 samples a step; where it stopped.
__attribute__((target("avx2"))) uint32_t StoreHighBytesWide(const unsigned char* raw, uint32_t width,
                                                            unsigned char* out)
{
    uint32_t x = 0;
    const __m256i low = _mm256_set1_epi16(0xFF);
    for (; x + 32 <= width; x += 32) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + 2 * x));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + 2 * x + 32));
        // Packed within halves: the second and third quarters trade places.
        const __m256i packed = _mm256_packus_epi16(_mm256_and_si256(first, low), _mm256_and_si256(second, low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return x;
}
#endif

// The high byte of each big-endian 16-bit sample, sixteen at a time.
void StoreHighBytes(const unsigned char* raw, uint32_t width, unsigned char* out, bool wide)
{
    uint32_t x = 0;
#if KIT_AVX2_TARGET
    if (wide)
        x = StoreHighBytesWide(raw, width, out);
#else
    (void)wide;
#endif
    const __m128i low = _mm_set1_epi16(0xFF);
    for (; x + 16 <= width; x += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + 2 * x));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + 2 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low)));
    }
    for (; x < width; ++x)
        out[x] = raw[2 * x];
}

// An undone row as the matrix keeps it.
void StoreRow(const unsigned char* raw, int channels, int sampleBytes, uint32_t width, unsigned char* out, bool wide)
{
    if (sampleBytes == 2) {
        StoreHighBytes(raw, width, out, wide);
        return;
    }
    if (channels == 1) {
        std::memcpy(out, raw, width);
        return;
    }
    uint32_t x = 0;
#if KIT_AVX2_TARGET
    if (wide)
        x = SwapWide(raw, channels, width, out);
#endif
    for (raw += static_cast<size_t>(x) * channels, out += 3 * static_cast<size_t>(x); x < width;
         ++x, raw += channels, out += 3) {
        out[0] = raw[2];
        out[1] = raw[1];
        out[2] = raw[0];
    }
}

}  // namespace

bool ReadPngImageData(VTImageIO& s, uint32_t length, uint32_t width, uint32_t height, int channels,
                      int sampleBytes, unsigned char* top, std::ptrdiff_t step)
{
    const int pixelBytes = channels * sampleBytes;
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes, stride = rowBytes + 1;
    const size_t batch = std::max<size_t>(1, std::min<size_t>(height, kBatchBytes / stride));
    // Filtered rows as inflated, left unset as inflate fills them, and the
    // row undone last beside the ones undone now, zeros above the first;
    // each with room for the reads and writes past its end.
    cv::AutoBuffer<unsigned char, 1> filteredRows(batch * stride + kGreyRowsRoom);
    std::vector<unsigned char> undone(5 * (rowBytes + 8));
    unsigned char* prior = undone.data();
    unsigned char* rows[4];
    for (size_t r = 0; r < 4; ++r)
        rows[r] = prior + (r + 1) * (rowBytes + 8);
    DataChunks chunks(s, length);
    Inflater inflater;
    z_stream& z = inflater.z;
    // zlib's header as zlib takes it: deflate, no preset dictionary, the
    // check bits. A smaller window than the largest would let libpng refuse
    // distances that one call with the whole output takes.
    unsigned char header[2];
    if (!inflater.open || !chunks.Take(z, header, 2) || header[0] != 0x78 || (header[0] << 8 | header[1]) % 31 != 0 ||
        (header[1] & 0x20) != 0)
        return false;
    uint32_t check = 1;
    int status = Z_OK;
    const bool wide = KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2);
    // Grey rows are undone by blocks straight into the matrix, as kept from
    // the start; the last row of a block kept apart, with room past it.
    const bool grey = channels == 1 && wide;
    std::vector<unsigned char> keptAbove(grey ? width + kGreyRowsRoom : 0);
    for (uint32_t y = 0; y < height;) {
        const size_t n = std::min<size_t>(batch, height - y);
        z.next_out = filteredRows.data();
        z.avail_out = static_cast<uInt>(n * stride);
        while (z.avail_out > 0) {
            if (status == Z_STREAM_END || (z.avail_in == 0 && !chunks.Refill(z)))
                return false;
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                return false;
        }
        check = Adler32(check, filteredRows.data(), n * stride);
        std::memset(filteredRows.data() + n * stride, 0, kGreyRowsRoom);
        if (grey) {
            for (size_t k = 0; k < n;) {
                const int count = static_cast<int>(std::min<size_t>(kGreyBlockRows, n - k));
                unsigned char* out = top + static_cast<std::ptrdiff_t>(y) * step;
                if (!UnfilterGreyRows(sampleBytes, keptAbove.data(), filteredRows.data() + k * stride, width, count,
                                      out, step))
                    return false;
                std::memcpy(keptAbove.data(), out + (count - 1) * step, width);
                k += static_cast<size_t>(count);
                y += static_cast<uint32_t>(count);
            }
            continue;
        }
        // Rows by four or two where they go faster so.
        for (size_t k = 0; k < n;) {
            const int done = UnfilterPngRows(pixelBytes, prior, filteredRows.data() + k * stride, rows,
                                             static_cast<int>(std::min<size_t>(4, n - k)), rowBytes);
            if (done == 0)
                return false;
            for (int r = 0; r < done; ++r)
                StoreRow(rows[r], channels, sampleBytes, width, top + static_cast<std::ptrdiff_t>(y + r) * step, wide);
            std::swap(prior, rows[done - 1]);
            k += static_cast<size_t>(done);
            y += static_cast<uint32_t>(done);
        }
    }
    // The rest of the stream may hold no more bytes.
    while (status != Z_STREAM_END) {
        unsigned char spare;
        z.next_out = &spare;
        z.avail_out = 1;
        if (z.avail_in == 0 && !chunks.Refill(z))
            return false;
        status = inflate(&z, Z_NO_FLUSH);
        if ((status != Z_OK && status != Z_STREAM_END) || z.avail_out == 0)
            return false;
    }
    unsigned char trailer[4];
    return chunks.Take(z, trailer, 4) && BigEndian(trailer) == check && z.avail_in == 0 && chunks.EndFollows();
}

}  // namespace veltrosan
