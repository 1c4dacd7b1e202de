#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTMatrixDIB.h"
#include "imaging/io/VTPdfOutput.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

struct Reader {
    explicit Reader(KJQImgIOModuleLoader& l) : loader(l), handle(l.InitPdfReader()) {}
    ~Reader() { loader.DestroyPdfReader(handle); }
    KJQImgIOModuleLoader& loader;
    void* handle;
};

// Renders one page and returns it as a gray matrix.
VTMatrix RenderPage(Reader& r, int page, int dpi)
{
    PdfPageData data;
    EXPECT_EQ(r.loader.PdfReaderReadPdfPageToImage(r.handle, page, dpi, 1, &data, PdfPageReadFunc, nullptr, nullptr), 0);
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(data.bytes, static_cast<int>(data.length), error, VTCM_GRAY, &m);
    EXPECT_EQ(error, 0);
    delete[] data.bytes;
    return m;
}

int PageCountOf(KJQImgIOModuleLoader& loader, const std::string& pdf)
{
    int count = -1;
    EXPECT_EQ(loader.GetPdfPageCount(reinterpret_cast<const unsigned char*>(pdf.data()),
                                     static_cast<unsigned>(pdf.size()), nullptr, count),
              0);
    return count;
}

KJQImgIOModuleLoader& Kit() { return KJQImgIOModuleLoader::m_Instance; }

}  // namespace

TEST(PdfReader, RendersPagesAtTheRequestedResolution)
{
    const std::string dir = iotest::MakeTempDir();
    const std::string path = dir + "five.pdf";
    iotest::WriteBytes(path, iotest::MakePdf(5));
    ASSERT_TRUE(Kit().HasPdfReader());
    Reader r(Kit());
    ASSERT_NE(r.handle, nullptr);
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(r.handle, reinterpret_cast<const unsigned char*>(path.c_str()), 0, nullptr), 0);
    int count = 0;
    ASSERT_EQ(Kit().PdfReaderGetPageCount(r.handle, count), 0);
    EXPECT_EQ(count, 5);
    for (int page = 0; page < 5; ++page) {
        VTMatrix m = RenderPage(r, page, 72);
        ASSERT_EQ(m.cols(), 144);
        ASSERT_EQ(m.rows(), 72);
        EXPECT_NEAR(m.GetMat().at<uchar>(36, 20), page * 40, 1) << page;
        EXPECT_EQ(m.GetMat().at<uchar>(36, 120), 255) << page;
    }
    VTMatrix fine = RenderPage(r, 1, 144);
    EXPECT_EQ(fine.cols(), 288);
    EXPECT_EQ(fine.rows(), 144);
    PdfPageData none;
    EXPECT_NE(Kit().PdfReaderReadPdfPageToImage(r.handle, 5, 72, 1, &none, PdfPageReadFunc, nullptr, nullptr), 0);
    EXPECT_EQ(none.bytes, nullptr);
    EXPECT_EQ(PdfPageReadFunc(0, &none, reinterpret_cast<const unsigned char*>("x"), 0, 0, 0), -1);

    // Without an instance.
    const std::string bytes = iotest::MakePdf(5);
    EXPECT_EQ(PageCountOf(Kit(), bytes), 5);
    unsigned char* dib = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(Kit().GetConvertPageToImgData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), 4, 36.0f, 1, nullptr, &dib, &length),
              0);
    VTMatrix small;
    int error = -1;
    GetMatrixByDIB(dib, static_cast<int>(length), error, VTCM_GRAY, &small);
    Kit().PdfFreeImageData(dib);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(small.cols(), 72);
    EXPECT_NEAR(small.GetMat().at<uchar>(18, 10), 160, 1);
    // The reader's failure is passed on, not reported as success.
    EXPECT_NE(Kit().GetConvertPageToImgData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), 9, 72.0f, 1, nullptr, &dib, &length),
              0);
}

TEST(PdfReader, InstancesBelongToTheirUsers)
{
    const std::string dir = iotest::MakeTempDir();
    const std::string a = iotest::MakePdf(2), b = iotest::MakePdf(4);
    Reader first(Kit()), second(Kit());
    ASSERT_TRUE(first.handle && second.handle);
    EXPECT_NE(first.handle, second.handle);
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(first.handle, reinterpret_cast<const unsigned char*>(a.data()),
                                             static_cast<unsigned>(a.size()), nullptr),
              0);
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(second.handle, reinterpret_cast<const unsigned char*>(b.data()),
                                             static_cast<unsigned>(b.size()), nullptr),
              0);
    // A PDF write elsewhere in the process leaves both instances alone.
    EXPECT_EQ(CVMatWriteToFile(cv::Mat(4, 4, CV_8UC1, cv::Scalar(7)), 2, (dir + "w.pdf").c_str()), EC_PDF_DLL_MISSING);
    int ca = 0, cb = 0;
    EXPECT_EQ(Kit().PdfReaderGetPageCount(first.handle, ca), 0);
    EXPECT_EQ(Kit().PdfReaderGetPageCount(second.handle, cb), 0);
    EXPECT_EQ(ca, 2);
    EXPECT_EQ(cb, 4);
    EXPECT_NEAR(RenderPage(second, 3, 72).GetMat().at<uchar>(10, 10), 120, 1);
    EXPECT_NEAR(RenderPage(first, 1, 72).GetMat().at<uchar>(10, 10), 40, 1);
}

TEST(PdfReader, MissingLibraryIsReportedAsMissing)
{
    KJQImgIOModuleLoader missing("SolvaneNotInstalled", "SolvaneCoreNotInstalled");
    EXPECT_FALSE(missing.HasPdfReader());
    EXPECT_EQ(missing.InitPdfReader(), nullptr);
    EXPECT_EQ(missing.PdfReaderLoadPdfDocument(nullptr, reinterpret_cast<const unsigned char*>("x"), 1, nullptr),
              EC_MODULE_NOT_FOUND);
    int count = 3;
    EXPECT_EQ(missing.PdfReaderGetPageCount(nullptr, count), EC_PDF_DLL_MISSING);
    unsigned char* bytes = nullptr;
    unsigned int length = 0;
    EXPECT_EQ(missing.GetConvertPageToImgData(reinterpret_cast<const unsigned char*>("%PDF"), 4, 0, 72.0f, 1, nullptr,
                                              &bytes, &length),
              EC_PDF_DLL_MISSING);
    std::string pdf = iotest::MakePdf(1);
    const std::string before = pdf;
    EXPECT_EQ(mergePDF("/nonexistent.pdf", pdf, missing), EC_PDF_DLL_MISSING);
    EXPECT_EQ(pdf, before);
}

TEST(PdfOutput, MergeAppendsOrLeavesEverythingAlone)
{
    const std::string dir = iotest::MakeTempDir();
    const std::string existing = dir + "old.pdf";
    iotest::WriteBytes(existing, iotest::MakePdf(3));
    std::string added = iotest::MakePdf(2);
    ASSERT_EQ(mergePDF(existing.c_str(), added, Kit()), 0);
    EXPECT_EQ(PageCountOf(Kit(), added), 5);
    // Page order: the existing pages first, then the new ones.
    Reader r(Kit());
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(r.handle, reinterpret_cast<const unsigned char*>(added.data()),
                                             static_cast<unsigned>(added.size()), nullptr),
              0);
    EXPECT_NEAR(RenderPage(r, 2, 72).GetMat().at<uchar>(10, 10), 80, 1);
    EXPECT_NEAR(RenderPage(r, 4, 72).GetMat().at<uchar>(10, 10), 40, 1);

    // A damaged existing file: the merge fails and the caller's bytes stay.
    const std::string damaged = dir + "damaged.pdf";
    iotest::WriteBytes(damaged, "%PDF-1.4\nthis is not really a pdf\n");
    std::string fresh = iotest::MakePdf(1);
    const std::string freshBefore = fresh;
    EXPECT_EQ(mergePDF(damaged.c_str(), fresh, Kit()), EC_PDF_READ_FAILED);
    EXPECT_EQ(fresh, freshBefore);

    // Without the writer library nothing is written, old files stay intact.
    const std::vector<unsigned char> oldBytes = iotest::ReadBytes(existing);
    EXPECT_EQ(CVMatWriteToFile(cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3)), 6, existing.c_str()), EC_PDF_DLL_MISSING);
    EXPECT_EQ(iotest::ReadBytes(existing), oldBytes);
    EXPECT_EQ(CVMatWriteToFile(cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3)), 6, (dir + "new.PDF").c_str()),
              EC_PDF_DLL_MISSING);
    EXPECT_TRUE(iotest::ReadBytes(dir + "new.PDF").empty());
}
