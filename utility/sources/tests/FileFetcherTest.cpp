#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SourceTestSupport.h"
#include "grellow/FileFetcher.h"
#include "ostrune/ErrorCode.h"

using namespace sourcetest;
using veltrosan::basic_structures::CPDFReadingParameter;
using veltrosan::utility::CFileFetcher;

namespace {

std::vector<int> PagesOf(CFileFetcher& f)
{
    std::vector<int> pages;
    while (f.HasNextImageToFetch()) {
        Fetched got{std::unique_ptr<CImageData>(f.GetImage())};
        if (got.image)
            pages.push_back(got.tag() ? got.tag()->GetPageNumber() : -1);
    }
    return pages;
}

TEST(UtilityFileFetcher, ForwardsToTheFileFetcher)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(MakeImage(dir + "p0.png", "red", "5x3"));
    ASSERT_TRUE(MakeImage(dir + "p1.png", "blue", "6x4"));
    ASSERT_TRUE(iotest::Run("convert '" + dir + "p0.png' '" + dir + "p1.png' '" + dir + "two.tif'"));

    CFileFetcher f{CPDFReadingParameter{}};
    EXPECT_EQ(f.SetFile((dir + "missing.png").c_str()), EC_FILE_NOT_FOUND);
    ASSERT_EQ(f.SetFile((dir + "two.tif").c_str()), 0);
    const int second[] = {1};
    ASSERT_EQ(f.SetPages(second, 1), 0);
    EXPECT_EQ(PagesOf(f), std::vector<int>{1});

    // The bytes are copied: the caller's buffer may go at once.
    {
        std::vector<unsigned char> bytes = iotest::ReadBytes(dir + "p1.png");
        ASSERT_EQ(f.SetFile(bytes.data(), static_cast<int>(bytes.size())), 0);
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    Fetched got{std::unique_ptr<CImageData>(f.GetImage())};
    ASSERT_TRUE(got.image);
    EXPECT_EQ(got.image->GetWidth(), 6);
    EXPECT_EQ(f.SetFile(static_cast<const unsigned char*>(nullptr), 4), EC_NULL_POINTER);

    // So is an image.
    {
        std::vector<unsigned char> pixels(4 * 2, 77);
        CImageData image(static_cast<int>(pixels.size()), pixels.data(), 4, 2, 4, IPF_GRAYSCALE, 0, nullptr);
        ASSERT_EQ(f.SetFile(&image), 0);
    }
    Fetched copy{std::unique_ptr<CImageData>(f.GetImage())};
    ASSERT_TRUE(copy.image);
    EXPECT_EQ(copy.image->GetBytes()[0], 77);
    EXPECT_EQ(f.SetFile(static_cast<const CImageData*>(nullptr)), EC_NULL_POINTER);

    CPDFReadingParameter vector;
    vector.mode = veltrosan::basic_structures::PDFRM_VECTOR;
    EXPECT_EQ(f.SetPDFReadingParameter(vector), EC_PARAMETER_VALUE_INVALID);
}

}  // namespace
