// Plain PNG image data decodes without libpng to the rows libpng gives, and
// whatever is not plain is left to libpng, so that the whole read of any
// file matches the read through the decoded picture.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <zlib.h>
#include "IoTestSupport.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageIO.h"
#include "falvex/VTMatrixDIB.h"
#include "imaging/io/Adler32.h"
#include "imaging/io/PngImageData.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using Bytes = std::vector<unsigned char>;

namespace {

struct Chunk {
    std::string type;
    Bytes body;
};

uint32_t BigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Bytes Write(const std::vector<Chunk>& chunks)
{
    Bytes out = kSignature;
    for (const Chunk& c : chunks) {
        PutBigEndian(out, static_cast<uint32_t>(c.body.size()));
        const size_t typeAt = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.body.begin(), c.body.end());
        PutBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(c.body.size() + 4))));
    }
    return out;
}

std::vector<Chunk> Read(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian(&file[at]);
        // A cut file's last chunk keeps what is left of it.
        const size_t end = std::min(file.size(), at + 8 + length);
        chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                          Bytes(file.begin() + at + 8, file.begin() + end)});
        at += 12 + length;
    }
    return chunks;
}

Bytes Deflate(const Bytes& raw, int windowBits = 15)
{
    z_stream z{};
    EXPECT_EQ(Z_OK, deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY));
    Bytes out(deflateBound(&z, raw.size()));
    z.next_in = const_cast<unsigned char*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes Inflate(const Bytes& compressed)
{
    z_stream z{};
    EXPECT_EQ(Z_OK, inflateInit(&z));
    Bytes out, piece(1 << 16);
    z.next_in = const_cast<unsigned char*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), piece.data(), z.next_out);
    }
    EXPECT_EQ(Z_STREAM_END, status);
    inflateEnd(&z);
    return out;
}

// A PNG's parts: the chunks before its image data, the filtered rows, the
// chunks after.
struct Png {
    std::vector<Chunk> before;
    Bytes filtered;
    std::vector<Chunk> after = {{"IEND", {}}};

    // The file with the rows deflated into chunks of `piece` bytes.
    Bytes File(size_t piece = 8192, const Bytes& stream = {}) const
    {
        const Bytes data = stream.empty() ? Deflate(filtered) : stream;
        std::vector<Chunk> chunks = before;
        for (size_t at = 0; at < data.size(); at += piece)
            chunks.push_back({"IDAT", Bytes(data.begin() + at, data.begin() + std::min(data.size(), at + piece))});
        chunks.insert(chunks.end(), after.begin(), after.end());
        return Write(chunks);
    }
};

Chunk Header(uint32_t width, uint32_t height, int colourType, int depth = 8)
{
    Chunk c{"IHDR", {}};
    PutBigEndian(c.body, width);
    PutBigEndian(c.body, height);
    c.body.insert(c.body.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0, 0});
    return c;
}

int Channels(int colourType) { return colourType == 0 ? 1 : colourType == 2 ? 3 : 4; }

// Random rows of each filter in turn, their bytes from a few values so the
// Paeth predictor meets its ties and the sums wrap.
Png Noise(uint32_t width, uint32_t height, int colourType, uint32_t seed, int depth = 8)
{
    static const unsigned char values[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
    uint32_t state = seed;
    auto next = [&state]() { return (state = state * 1664525u + 1013904223u) >> 16; };
    Png png;
    png.before = {Header(width, height, colourType, depth)};
    const size_t rowBytes = static_cast<size_t>(width) * Channels(colourType) * depth / 8;
    for (uint32_t y = 0; y < height; ++y) {
        png.filtered.push_back(static_cast<unsigned char>((y + seed) % 5));
        for (size_t i = 0; i < rowBytes; ++i)
            png.filtered.push_back(next() % 3 ? values[next() % 9] : static_cast<unsigned char>(next()));
    }
    return png;
}

// Takes a file's parts apart again.
Png Parts(const Bytes& file)
{
    Png png;
    png.after.clear();
    Bytes data;
    for (const Chunk& c : Read(file)) {
        if (c.type == "IDAT")
            data.insert(data.end(), c.body.begin(), c.body.end());
        else
            (data.empty() ? png.before : png.after).push_back(c);
    }
    png.filtered = Inflate(data);
    return png;
}

// The file's rows as the matrix keeps them, through ReadPngImageData from
// just past the first data chunk's header; empty when it declines the data.
cv::Mat Plain(const Bytes& file)
{
    const std::vector<Chunk> chunks = Read(file);
    size_t at = 8;
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT")
            break;
        at += 12 + c.body.size();
    }
    const Bytes& ihdr = chunks.front().body;
    const uint32_t width = BigEndian(&ihdr[0]), height = BigEndian(&ihdr[4]);
    const int channels = Channels(ihdr[9]), sampleBytes = ihdr[8] / 8;
    VTImage_MemIO io(file.data(), static_cast<unsigned>(file.size()));
    io.SeekStream(static_cast<long>(at + 8), SEEK_SET);
    cv::Mat rows(static_cast<int>(height), static_cast<int>(width), channels == 1 ? CV_8UC1 : CV_8UC3);
    const bool done = ReadPngImageData(io, BigEndian(&file[at]), width, height, channels, sampleBytes, rows.data,
                                       static_cast<long>(rows.step[0]));
    return done ? rows : cv::Mat();
}

struct Outcome {
    int error = 0;
    cv::Mat rows;
};

// The whole read through the decoded picture, as libpng decodes it.
Outcome ThroughPicture(const std::string& path, int mode)
{
    Outcome o;
    int size = 0;
    VTMatrix m;
    unsigned char* dib = DIBReadFromFile(path.c_str(), size, o.error);
    if (o.error == 0 && dib)
        GetMatrixByDIB(dib, size, o.error, mode, &m);
    else if (o.error == 0)
        o.error = EC_IMAGE_READ_FAILED;
    DeleteDIB(dib);
    o.rows = m.GetMat().clone();
    return o;
}

// The whole read straight into the matrix, through ReadPngImageData when
// the data is plain.
Outcome Direct(const std::string& path, int mode)
{
    Outcome o;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), o.error, mode));
    if (m)
        o.rows = m->GetMat().clone();
    return o;
}

bool SameRows(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

// The whole read of the file the same both ways in every mode.
void ExpectReadAsLibpng(const Bytes& file, const std::string& dir)
{
    const std::string path = dir + "file.png";
    iotest::WriteBytes(path, std::string(file.begin(), file.end()));
    for (int mode : {int{VTCM_GRAY}, int{VTCM_COLOUR}, int{VTCM_AUTO}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const Outcome want = ThroughPicture(path, mode), got = Direct(path, mode);
        EXPECT_EQ(want.error, got.error);
        EXPECT_TRUE(SameRows(want.rows, got.rows)) << "rows differ";
    }
}

// ReadPngImageData gives libpng's rows for plain data and declines the rest;
// the whole read is libpng's either way.
void ExpectAsLibpng(const Bytes& file, bool plain, const std::string& dir)
{
    const cv::Mat rows = Plain(file);
    EXPECT_EQ(plain, !rows.empty());
    ExpectReadAsLibpng(file, dir);
    if (plain) {
        const int mode = Read(file).front().body[9] == 0 ? VTCM_GRAY : VTCM_COLOUR;
        EXPECT_TRUE(SameRows(ThroughPicture(dir + "file.png", mode).rows, rows)) << "rows differ from libpng's";
    }
}

}  // namespace

// Every filter on grey, colour and colour with alpha, and on 16-bit grey,
// at widths around the 4-byte pixel loads, the 5- and 4-pixel stores and
// the 16 or 32 high bytes stored at once, in data chunks from one byte long
// (header and checksum split across chunks) to one chunk.
TEST(PngImageData, EveryFilterAndLayoutDecodesAsLibpng)
{
    const iotest::TempDir temp;
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {1, 6},  {2, 5},  {3, 5},   {5, 4},  {6, 7}, {7, 5},
                 {11, 3}, {16, 4}, {17, 3}, {32, 3}, {37, 23}, {64, 2}, {301, 9}};
    // Without OpenCV's optimisations the byte-by-byte paths serve.
    for (bool wide : {true, false}) {
        cv::setUseOptimized(wide);
        uint32_t seed = 1;
        for (int layout : {0, 2, 6, 16})
            for (const auto& s : sizes)
                for (size_t piece : {size_t(1), size_t(7), size_t(1) << 20}) {
                    const int colourType = layout % 16, depth = layout == 16 ? 16 : 8;
                    SCOPED_TRACE("type " + std::to_string(colourType) + " depth " + std::to_string(depth) + " " +
                                 std::to_string(s.width) + " x " + std::to_string(s.height) + " in pieces of " +
                                 std::to_string(piece) + (wide ? "" : " byte by byte"));
                    ExpectAsLibpng(Noise(s.width, s.height, colourType, seed++, depth).File(piece), true,
                                   temp.Prefix());
                }
    }
    cv::setUseOptimized(true);
}

// Pictures written by ImageMagick's and zint's own encoders, their data
// deflated again with the full window where their encoder narrowed it.
TEST(PngImageData, EncodedPicturesDecodeAsLibpng)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
    ASSERT_TRUE(iotest::Run("cd '" + dir + "' && convert source.png -define png:exclude-chunk=all PNG24:colour.png && "
                            "convert source.png -alpha set -channel A -fx 'u.r' +channel "
                            "-define png:exclude-chunk=all PNG32:alpha.png && "
                            "convert source.png -colorspace gray -define png:exclude-chunk=all "
                            "-define png:color-type=0 -define png:bit-depth=8 grey.png && "
                            "zint -b 58 -d 'PNG data' --scale=3 --fg=203040 -o symbol.png"));
    for (const char* name : {"colour.png", "alpha.png", "grey.png", "symbol.png"}) {
        SCOPED_TRACE(name);
        const Bytes file = iotest::ReadBytes(dir + name);
        ExpectReadAsLibpng(file, dir);
        const Png png = Parts(file);
        const int colourType = png.before.front().body[9];
        if (colourType == 0 || colourType == 2 || colourType == 6)
            ExpectAsLibpng(png.File(), true, dir);
    }
}

// Data that is not plain is declined, and libpng's read of it, whether it
// fails or not, is what the whole read gives.
TEST(PngImageData, DataNotPlainIsLeftToLibpng)
{
    const iotest::TempDir temp;
    const Png png = Noise(37, 23, 2, 5);
    const Bytes stream = Deflate(png.filtered);
    auto withStream = [&png](Bytes s) { return png.File(8192, s); };
    auto flipped = [](Bytes b, size_t at) {
        b[at] ^= 0x10;
        return b;
    };
    Png critical = png;
    critical.after.insert(critical.after.begin(), {"cHRM", {}});
    critical.after.insert(critical.after.begin(), {"QqQq", {1}});
    Png notLetters = png;
    notLetters.after.insert(notLetters.after.begin(), {"t3Xt", {'a', 0, 'b'}});
    Png text = png;
    text.after.insert(text.after.begin(), {"tEXt", {'a', 0, 'b'}});
    const Bytes textFile = text.File();
    Png empty = png;
    empty.after.insert(empty.after.begin(), {"IDAT", {}});
    Png longEnd = png;
    longEnd.after.back().body = {0};
    Png badFilter = png;
    badFilter.filtered[3 * (37 * 3 + 1)] = 5;
    Png oneMore = png;
    oneMore.filtered.push_back(0);
    Png oneLess = png;
    oneLess.filtered.pop_back();
    Bytes dictionary = stream;
    dictionary[1] = 0xBB;  // the preset dictionary flag, with check bits
    Bytes extra = stream;
    extra.insert(extra.end(), {1, 2});
    const Bytes file = png.File();
    const size_t firstData = 8 + 25 + 8;
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"small window", withStream(Deflate(png.filtered, 14))},
        {"critical chunk after the data", critical.File()},
        {"chunk type not of letters after the data", notLetters.File()},
        {"text checksum after the data", flipped(textFile, textFile.size() - 12 - 1)},
        {"text cut short after the data", Bytes(textFile.begin(), textFile.end() - 14)},
        {"empty data chunk after the stream", empty.File()},
        {"end chunk with a body", longEnd.File()},
        {"unknown filter", badFilter.File()},
        {"a byte too many", oneMore.File()},
        {"a byte too few", oneLess.File()},
        {"preset dictionary", withStream(dictionary)},
        {"bytes after the stream", withStream(extra)},
        {"stream cut short", withStream(Bytes(stream.begin(), stream.end() - 5))},
        {"header check bits", withStream(flipped(stream, 1))},
        {"deflate data", withStream(flipped(stream, 40))},
        {"stream checksum", withStream(flipped(stream, stream.size() - 1))},
        {"data chunk checksum", flipped(file, file.size() - 12 - 2)},
        {"end chunk checksum", flipped(file, file.size() - 2)},
        {"end chunk type", flipped(file, file.size() - 7)},
        {"cut inside the data", Bytes(file.begin(), file.begin() + firstData + 50)},
        {"cut before the end chunk", Bytes(file.begin(), file.end() - 12)},
        {"cut inside the end chunk", Bytes(file.begin(), file.end() - 3)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ExpectAsLibpng(f.bytes, false, temp.Prefix());
    }
    // Chunks before the data change nothing, save a gamma that libpng
    // corrects, which the caller leaves to it; the screen's own gamma
    // changes no sample.
    for (int layout : {0, 2, 16}) {
        const int colourType = layout % 16, depth = layout == 16 ? 16 : 8;
        SCOPED_TRACE("type " + std::to_string(colourType) + " depth " + std::to_string(depth));
        if (depth == 8) {
            Png before = Noise(9, 4, colourType, 8);
            before.before.push_back({"tRNS", Bytes(colourType == 0 ? 2 : 6, 0)});
            before.before.push_back({"pHYs", {0, 0, 11, 19, 0, 0, 11, 19, 1}});
            ExpectAsLibpng(before.File(), true, temp.Prefix());
        }
        for (uint32_t gamma : {45455u, 45000u, 43479u, 100000u}) {
            SCOPED_TRACE("gamma " + std::to_string(gamma));
            Png withGamma = Noise(19, 4, colourType, 9, depth);
            withGamma.before.push_back({"gAMA", {}});
            PutBigEndian(withGamma.before.back().body, gamma);
            if (gamma == 45455u)
                ExpectAsLibpng(withGamma.File(), true, temp.Prefix());
            else
                ExpectReadAsLibpng(withGamma.File(), temp.Prefix());
        }
    }
    // Whole ancillary chunks between the data and the end are read past, as
    // libpng reads past them.
    Png texts = png;
    texts.after.insert(texts.after.begin(), {{"tEXt", {'a', 0, 'b'}}, {"tIME", {7, 235, 1, 4, 16, 43, 18}},
                                             {"zzZz", {}}});
    ExpectAsLibpng(texts.File(), true, temp.Prefix());
    // Empty data chunks between others are skipped as libpng skips them.
    Bytes split = Write({png.before.front(), {"IDAT", Bytes(stream.begin(), stream.begin() + 9)}, {"IDAT", {}},
                         {"IDAT", Bytes(stream.begin() + 9, stream.end())}, {"IEND", {}}});
    ExpectAsLibpng(split, true, temp.Prefix());
}

TEST(PngImageData, Adler32AsZlib)
{
    Bytes data(200000);
    uint32_t state = 9;
    for (unsigned char& b : data)
        b = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
    const Bytes full(70003, 255);
    const Bytes* const inputs[] = {&data, &full};
    for (const Bytes* bytes : inputs)
        for (size_t length : {0, 1, 31, 32, 33, 5535, 5536, 5537, 5568, 11072, 65536, 70000})
            for (size_t start : {0, 3}) {
                const uint32_t seed = static_cast<uint32_t>(adler32(1, bytes->data(), static_cast<uInt>(start)));
                EXPECT_EQ(adler32(seed, bytes->data() + start, static_cast<uInt>(length)),
                          Adler32(seed, bytes->data() + start, length))
                    << length << " bytes from " << start;
            }
}
