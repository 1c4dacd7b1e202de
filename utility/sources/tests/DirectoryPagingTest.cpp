#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SourceTestSupport.h"
#include "falvex/FileFetcher.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "grellow/DirectoryFetcher.h"
#include "ostrune/ErrorCode.h"

using namespace sourcetest;
using veltrosan::KJQImgIOModuleLoader;
using veltrosan::basic_structures::CPDFReadingParameter;
using veltrosan::basic_structures::PDFRM_RASTER;
using veltrosan::basic_structures::PDFRM_VECTOR;
using veltrosan::utility::CDirectoryFetcher;

namespace {

class Paging : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        const std::string& d = dir;
        // Pages told apart by their widths 5, 6 and 7.
        ASSERT_TRUE(MakeImage(d + "p0.png", "red", "5x3"));
        ASSERT_TRUE(MakeImage(d + "p1.png", "lime", "6x4"));
        ASSERT_TRUE(MakeImage(d + "p2.png", "blue", "7x5"));
        ASSERT_TRUE(iotest::Run("convert '" + d + "p0.png' '" + d + "p1.png' '" + d + "p2.png' '" + d + "x.tif'"));
        iotest::WriteBytes(d + "three.pdf", iotest::MakePdf(3));
        iotest::WriteBytes(d + "five.pdf", iotest::MakePdf(5));
        iotest::WriteBytes(d + "six.pdf", iotest::MakePdf(6));
        ASSERT_TRUE(iotest::Run("mkdir -p '" + d + "bad'"));
        iotest::WriteBytes(d + "bad/broken.pdf", "%PDF-1.4 nothing that parses");
        ASSERT_TRUE(MakeImage(d + "bad/good.png"));
    }
    static void TearDownTestSuite() { temp.reset(); }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;

    Fetched Next(CDirectoryFetcher& f) { return Fetched{std::unique_ptr<CImageData>(f.FetchImage())}; }
};
std::unique_ptr<iotest::TempDir> Paging::temp;
std::string Paging::dir;

TEST_F(Paging, TiffPageListDropsOtherPages)
{
    CDirectoryFetcher f;
    const std::string path = dir + "x.tif";
    ASSERT_EQ(f.SetDirectory(path.c_str(), nullptr, false), 0);
    const int pages[] = {1};
    ASSERT_EQ(f.SetPages(pages, 1), 0);
    EXPECT_FALSE(Next(f).image);
    Fetched page = Next(f);
    ASSERT_TRUE(page.image);
    EXPECT_EQ(page.path(), path);
    EXPECT_EQ(page.tag()->GetPageNumber(), 1);
    EXPECT_EQ(page.tag()->GetTotalPages(), 3);
    EXPECT_EQ(page.tag()->GetImageId(), 0);
    EXPECT_EQ(page.image->GetWidth(), 6);
    EXPECT_TRUE(f.HasNextImageToFetch());
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(f.HasNextImageToFetch());
}

TEST_F(Paging, PdfPageListReadsOnlyListedPages)
{
    CDirectoryFetcher f;
    ASSERT_EQ(f.SetDirectory((dir + "three.pdf").c_str(), "", false), 0);
    const int pages[] = {0, 2};
    ASSERT_EQ(f.SetPages(pages, 2), 0);
    Fetched first = Next(f);
    Fetched second = Next(f);
    Fetched third = Next(f);
    ASSERT_TRUE(first.image);
    EXPECT_FALSE(second.image);
    ASSERT_TRUE(third.image);
    EXPECT_EQ(first.tag()->GetPageNumber(), 0);
    EXPECT_EQ(third.tag()->GetPageNumber(), 2);
    EXPECT_EQ(third.tag()->GetTotalPages(), 3);
    EXPECT_EQ(third.tag()->GetImageId(), 1);
    EXPECT_FALSE(f.HasNextImageToFetch());
}

// Each source reads on its own reader handle: half-read documents of some
// sources hold up neither the others nor a file fetcher.
TEST_F(Paging, HalfReadPdfsHoldUpNoOtherReader)
{
    CDirectoryFetcher a;
    CDirectoryFetcher b;
    ASSERT_EQ(a.SetDirectory((dir + "five.pdf").c_str(), "", false), 0);
    ASSERT_EQ(b.SetDirectory((dir + "six.pdf").c_str(), "", false), 0);
    ASSERT_TRUE(Next(a).image);
    ASSERT_TRUE(Next(b).image);
    {
        veltrosan::basic_structures::FileFetcher file(CPDFReadingParameter{});
        ASSERT_EQ(file.SetFile((dir + "three.pdf").c_str()), 0);
        int read = 0;
        while (file.HasNextImageToFetch())
            if (std::unique_ptr<CImageData>(file.GetImage()))
                ++read;
        EXPECT_EQ(read, 3);
    }
    {
        // Destroyed and re-listed half-way: their documents are closed.
        CDirectoryFetcher c;
        ASSERT_EQ(c.SetDirectory((dir + "three.pdf").c_str(), "", false), 0);
        ASSERT_TRUE(Next(c).image);
        ASSERT_EQ(c.SetDirectory((dir + "three.pdf").c_str(), "", false), 0);
        ASSERT_TRUE(Next(c).image);
    }
    int restA = 0;
    int restB = 0;
    while (a.HasNextImageToFetch())
        restA += Next(a).image ? 1 : 0;
    while (b.HasNextImageToFetch())
        restB += Next(b).image ? 1 : 0;
    EXPECT_EQ(restA, 4);
    EXPECT_EQ(restB, 5);
}

TEST_F(Paging, CorruptPdfIsReportedAndTheNextFileFollows)
{
    Errors errors;
    CDirectoryFetcher f;
    f.SetErrorListener(&errors);
    ASSERT_EQ(f.SetDirectory((dir + "bad").c_str(), "", false), 0);
    std::vector<std::string> delivered;
    std::vector<size_t> errorsAtCall;
    while (f.HasNextImageToFetch()) {
        Fetched got = Next(f);
        if (got.image)
            delivered.push_back(got.path());
        errorsAtCall.push_back(errors.Received().size());
    }
    EXPECT_EQ(delivered, std::vector<std::string>{dir + "bad/good.png"});
    EXPECT_EQ(errorsAtCall.size(), 2u);  // one call per file
    EXPECT_EQ(errors.Received(), (std::vector<std::pair<int, std::string>>{
                                     {EC_PDF_READ_FAILED, FileMessage(dir + "bad/broken.pdf", 0)}}));
}

TEST_F(Paging, MissingReaderHasItsOwnCode)
{
    KJQImgIOModuleLoader missing("SolvaneNotInstalled", "SolvaneCoreNotInstalled");
    Errors errors;
    CDirectoryFetcher f(missing);
    f.SetErrorListener(&errors);
    const std::string path = dir + "three.pdf";
    ASSERT_EQ(f.SetDirectory(path.c_str(), "", false), 0);
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(f.HasNextImageToFetch());
    EXPECT_EQ(errors.Received(),
              (std::vector<std::pair<int, std::string>>{{EC_PDF_DLL_MISSING, FileMessage(path, 0)}}));
    EXPECT_STREQ(OQ_GetErrorString(EC_PDF_DLL_MISSING), "The PDF DLL is missing.");
}

TEST_F(Paging, RefusedPageListsKeepTheOldOne)
{
    CDirectoryFetcher f;
    ASSERT_EQ(f.SetDirectory((dir + "x.tif").c_str(), nullptr, false), 0);
    const int two[] = {2};
    const int negative[] = {-1};
    ASSERT_EQ(f.SetPages(two, 1), 0);
    EXPECT_EQ(f.SetPages(negative, 1), EC_PAGE_NUMBER_INVALID);
    EXPECT_EQ(f.SetPages(nullptr, 3), EC_NULL_POINTER);
    std::vector<int> delivered;
    while (f.HasNextImageToFetch())
        if (Fetched got = Next(f); got.image)
            delivered.push_back(got.tag()->GetPageNumber());
    EXPECT_EQ(delivered, std::vector<int>{2});

    // An empty list (any count of 0 or less) means every page.
    ASSERT_EQ(f.SetDirectory((dir + "x.tif").c_str(), nullptr, false), 0);
    ASSERT_EQ(f.SetPages(nullptr, 0), 0);
    delivered.clear();
    while (f.HasNextImageToFetch())
        if (Fetched got = Next(f); got.image)
            delivered.push_back(got.tag()->GetImageId());
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2}));
}

TEST_F(Paging, ReadingModes)
{
    Errors errors;
    CDirectoryFetcher f;
    f.SetErrorListener(&errors);
    CPDFReadingParameter vector;
    vector.mode = PDFRM_VECTOR;
    EXPECT_EQ(f.SetPDFReadingParameter(vector), EC_PARAMETER_VALUE_INVALID);

    // Mode 1 changed nothing: pages are read.
    ASSERT_EQ(f.SetDirectory((dir + "three.pdf").c_str(), "", false), 0);
    EXPECT_TRUE(Next(f).image);

    // Mode 0 is taken, and then every page is refused.
    CPDFReadingParameter none;
    none.mode = static_cast<veltrosan::PDFReadingMode>(0);
    EXPECT_EQ(f.SetPDFReadingParameter(none), 0);
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(f.HasNextImageToFetch());
    const std::string text = std::string("CPDFReadingParameter:Mode:") + OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID);
    EXPECT_EQ(errors.Received(), (std::vector<std::pair<int, std::string>>{{EC_PARAMETER_VALUE_INVALID, text},
                                                                            {EC_PARAMETER_VALUE_INVALID, text}}));
}

// Settings and queries from the controlling thread while the fetch thread
// reads: no data race (the ThreadSanitizer build runs this too), and the
// query answers without waiting for a page to be rendered.
TEST_F(Paging, SettingsWhileFetching)
{
    CDirectoryFetcher f;
    f.SetMaxImageCount(2);
    ASSERT_EQ(f.SetDirectory(dir.c_str(), "*.pdf;*.tif", false), 0);
    f.StartFetching();
    CPDFReadingParameter fine;
    fine.dpi = 72;
    int images = 0;
    for (int round = 0; f.HasNextImageToFetch(); ++round) {
        fine.dpi = round % 2 ? 72 : 96;
        EXPECT_EQ(f.SetPDFReadingParameter(fine), 0);
        const int all[] = {0, 1, 2, 3, 4, 5};
        EXPECT_EQ(f.SetPages(all, 6), 0);
        if (std::unique_ptr<CImageData>(f.GetImage()))
            ++images;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    f.StopFetching();
    EXPECT_EQ(images, 3 + 3 + 5 + 6);
}

}  // namespace
