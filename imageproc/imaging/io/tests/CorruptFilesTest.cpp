#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/FileFetcher.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using Bytes = std::vector<unsigned char>;

namespace {

// Damaged copies of one file: cut at a spread of lengths, and with single
// bits flipped, half of them inside the first 64 bytes where the headers are.
std::vector<Bytes> DamagedCopies(const Bytes& original, uint32_t seed)
{
    std::vector<Bytes> copies;
    for (size_t cut : {size_t(1), size_t(7), size_t(8), size_t(12), size_t(20), size_t(40), size_t(80)})
        if (cut < original.size())
            copies.emplace_back(original.begin(), original.begin() + cut);
    for (int tenth = 1; tenth < 10; ++tenth)
        copies.emplace_back(original.begin(), original.begin() + original.size() * tenth / 10);
    uint32_t state = seed;
    auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 48; ++i) {
        Bytes flipped = original;
        const size_t span = i % 2 ? flipped.size() : std::min<size_t>(64, flipped.size());
        const size_t at = next() % span;
        flipped[at] ^= static_cast<unsigned char>(1u << (next() % 8));
        copies.push_back(std::move(flipped));
    }
    return copies;
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Pages {
    int delivered = 0;
    int valid = 0;
};

int OnPage(void* context, const unsigned char* dib, unsigned size, unsigned, int*, int, int)
{
    auto* pages = static_cast<Pages*>(context);
    ++pages->delivered;
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(dib, static_cast<int>(size), error, VTCM_AUTO, &m);
    pages->valid += error == 0 && !m.empty();
    return 0;
}

// The address sanitizer keeps freed blocks in quarantine, so its peak runs higher.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakGrowthKilobytes = 512 * 1024;
#else
constexpr long kPeakGrowthKilobytes = 64 * 1024;
#endif

bool IsKnownFailure(int code) { return code <= EC_UNKNOWN && code > EC_UNKNOWN - 100; }

}  // namespace

// Truncated and bit-flipped copies of real BMP, PNG, JPEG, GIF, TIFF and
// PDF files either decode or fail with an error code: no crash, no escaping
// exception, no failure reported as success, and a peak memory that stays
// bounded by the pixel limit rather than by what a damaged header claims.
TEST(CorruptFiles, DecodeOrFailCleanlyWithBoundedMemory)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
    const std::vector<std::string> names = {"a.bmp", "a.png", "a.jpg", "a.gif", "a.tif", "p.tif", "a.pdf"};
    ASSERT_TRUE(iotest::Run("cd '" + dir + "' && convert source.png a.bmp && convert source.png a.png && "
                            "convert source.png a.jpg && convert source.png a.gif && "
                            "convert source.png -depth 8 -compress lzw a.tif && "
                            "convert source.png -colorspace gray -depth 8 -compress zip a2.tif && "
                            "tiffcp a.tif a2.tif p.tif && "
                            "convert source.png -depth 8 -density 72 -units PixelsPerInch -compress zip pdf.tif && "
                            "tiff2pdf -o a.pdf pdf.tif"));
    VTImage_SetMaxPixelCount(1 << 20);
    const long before = PeakResidentKilobytes();
    int decoded = 0, failed = 0;
    uint32_t seed = 1;
    for (const std::string& name : names) {
        const Bytes original = iotest::ReadBytes(dir + name);
        ASSERT_FALSE(original.empty()) << name;
        for (const Bytes& copy : DamagedCopies(original, seed++)) {
            SCOPED_TRACE(name + " damaged copy of " + std::to_string(copy.size()) + " bytes");
            if (name == "a.pdf") {
                // Rendered pages and extracted images alike.
                for (const auto source : {basic_structures::RDS_RASTERIZED_PAGES, basic_structures::RDS_EXTRACTED_IMAGES}) {
                    basic_structures::CPDFReadingParameter parameter;
                    parameter.rasterDataSource = source;
                    basic_structures::FileFetcher fetcher{parameter};
                    iotest::Errors errors;
                    fetcher.SetErrorListener(&errors);
                    const int set = fetcher.SetFile(copy.data(), static_cast<int>(copy.size()), false);
                    int images = 0;
                    while (set == 0 && fetcher.HasNextImageToFetch())
                        images += std::unique_ptr<basic_structures::CImageData>(fetcher.GetImage()) != nullptr;
                    (set == 0 && images > 0 ? decoded : failed)++;
                    EXPECT_TRUE(set == 0 || IsKnownFailure(set)) << set;
                    for (const auto& e : errors.received)
                        EXPECT_TRUE(IsKnownFailure(e.first)) << e.first;
                }
                continue;
            }
            Pages pages;
            int count = 0;
            const int result = VTImage_DecodeFuncStream(copy.data(), static_cast<unsigned>(copy.size()), &pages, nullptr,
                                                        OnPage, nullptr, &count, nullptr, 0);
            EXPECT_EQ(pages.valid, pages.delivered);
            EXPECT_TRUE(result == 0 || IsKnownFailure(result)) << result;
            if (result == 0 && count == 1) {
                EXPECT_EQ(pages.delivered, 1);
            }
            // The same bytes as a file, through the matrix reader.
            const std::string path = dir + "damaged-" + name;
            iotest::WriteBytes(path, std::string(copy.begin(), copy.end()));
            int error = 0;
            std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, VTCM_AUTO));
            ASSERT_TRUE(m);
            EXPECT_EQ(error == 0, !m->empty()) << error;
            EXPECT_TRUE(error == 0 || IsKnownFailure(error)) << error;
            (error == 0 ? decoded : failed)++;
        }
    }
    VTImage_SetMaxPixelCount(0);
    // Some copies still decode (damage past the pixels, flips in pixel
    // data) and many fail; neither kind may cost more than a few pictures
    // of the limit's size.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(failed, 0);
    EXPECT_LT(PeakResidentKilobytes() - before, kPeakGrowthKilobytes);
}
