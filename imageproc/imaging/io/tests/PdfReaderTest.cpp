#include <memory>
#include <string>
#include <vector>
#include <opencv2/core.hpp>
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

// Reads one page in a reader mode (1 rendered, 2 placed images) as a matrix.
VTMatrix ReadPage(Reader& r, int page, int dpi, int mode, int colourMode)
{
    PdfPageData data;
    EXPECT_EQ(r.loader.PdfReaderReadPdfPageToImage(r.handle, page, dpi, mode, &data, PdfPageReadFunc, nullptr, nullptr),
              0);
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(data.bytes, static_cast<int>(data.length), error, colourMode, &m);
    EXPECT_EQ(error, 0);
    delete[] data.bytes;
    return m;
}

// Renders one page and returns it as a gray matrix.
VTMatrix RenderPage(Reader& r, int page, int dpi) { return ReadPage(r, page, dpi, 1, VTCM_GRAY); }

int MaxDiff(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || a.size() != b.size() || a.type() != b.type())
        return 1000;
    return static_cast<int>(cv::norm(a, b, cv::NORM_INF));
}

cv::Mat ColourOf(const std::string& path)
{
    int error = -1;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, VTCM_COLOUR));
    return error == 0 ? m->GetMat().clone() : cv::Mat();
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
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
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
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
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
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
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

// Reads a page at four times 72 dpi, where the renderer repeats image
// pixels without smoothing them, and takes the middle pixel of every 4 x 4
// block, away from the edges a renderer may round either way.
cv::Mat PlacedImagesAt72(Reader& r, int page)
{
    const cv::Mat fine = ReadPage(r, page, 288, 2, VTCM_COLOUR).GetMat().clone();
    cv::Mat out(fine.rows / 4, fine.cols / 4, CV_8UC3);
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            out.at<cv::Vec3b>(y, x) = fine.at<cv::Vec3b>(4 * y + 2, 4 * x + 2);
    return out;
}

// Mode 2 paints only the images a page places, each where the page puts it:
// a PDF made from a PNG gives its picture back, and a page qpdf assembled
// from a vector page with one image under and one over it gives the two
// pictures without the vector content. The pictures are compared with what
// poppler's own image extractor takes out of the files.
TEST(PdfReader, PlacedImagesModeKeepsTheImagesWhereThePagePutsThem)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
    ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' -resize 36x72! '" + dir + "a.png'"));
    ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' -flop -resize 144x36! '" + dir + "b.png'"));
    // ImageMagick may not write PDF here (its security policy), so its
    // picture goes through TIFF and libtiff's converter; 72 dpi keeps one
    // pixel per point.
    for (const std::string name : {"a", "b"})
        ASSERT_TRUE(iotest::Run("convert '" + dir + name + ".png' -depth 8 -density 72 -units PixelsPerInch '" + dir +
                                name + ".tif' && tiff2pdf -o '" + dir + name + ".pdf' '" + dir + name + ".tif' && " +
                                "pdfimages -png '" + dir + name + ".pdf' '" + dir + name + "-image'"));
    iotest::WriteBytes(dir + "vector.pdf", iotest::MakePdf(1));  // a black square over the left half
    const std::string two = dir + "two.pdf";
    ASSERT_TRUE(iotest::Run("qpdf '" + dir + "vector.pdf' --underlay '" + dir + "b.pdf' -- --overlay '" + dir +
                            "a.pdf' -- '" + two + "'"));
    const cv::Mat a = ColourOf(dir + "a-image-000.png"), b = ColourOf(dir + "b-image-000.png");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());

    Reader r(Kit());
    ASSERT_NE(r.handle, nullptr);
    const std::string one = dir + "a.pdf";
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(r.handle, reinterpret_cast<const unsigned char*>(one.c_str()), 0, nullptr),
              0);
    EXPECT_LE(MaxDiff(PlacedImagesAt72(r, 0), a), 1);

    // qpdf centres both pages on the 144 x 72 page: b across the middle band, a in the middle column.
    cv::Mat expected(72, 144, CV_8UC3, cv::Scalar(255, 255, 255));
    b.copyTo(expected(cv::Rect(0, 18, 144, 36)));
    a.copyTo(expected(cv::Rect(54, 0, 36, 72)));
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(r.handle, reinterpret_cast<const unsigned char*>(two.c_str()), 0, nullptr),
              0);
    EXPECT_LE(MaxDiff(PlacedImagesAt72(r, 0), expected), 1);
    const cv::Mat rendered = ReadPage(r, 0, 72, 1, VTCM_COLOUR).GetMat().clone();
    ASSERT_EQ(rendered.size(), expected.size());
    EXPECT_EQ(rendered.at<cv::Vec3b>(5, 10), cv::Vec3b(0, 0, 0));  // the vector square is only in mode 1

    // Without an instance.
    const std::vector<unsigned char> bytes = iotest::ReadBytes(two);
    unsigned char* dib = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(Kit().GetConvertPageToImgData(bytes.data(), static_cast<unsigned>(bytes.size()), 0, 144.0f, 2, nullptr,
                                            &dib, &length),
              0);
    VTMatrix fine;
    int error = -1;
    GetMatrixByDIB(dib, static_cast<int>(length), error, VTCM_COLOUR, &fine);
    Kit().PdfFreeImageData(dib);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(fine.cols(), 288);
    EXPECT_EQ(fine.GetMat().at<cv::Vec3b>(10, 20), cv::Vec3b(255, 255, 255));

    // A page that places no image has nothing to deliver.
    const std::string vector = dir + "vector.pdf";
    ASSERT_EQ(Kit().PdfReaderLoadPdfDocument(r.handle, reinterpret_cast<const unsigned char*>(vector.c_str()), 0,
                                             nullptr),
              0);
    PdfPageData none;
    EXPECT_NE(Kit().PdfReaderReadPdfPageToImage(r.handle, 0, 72, 2, &none, PdfPageReadFunc, nullptr, nullptr), 0);
    EXPECT_EQ(none.bytes, nullptr);
}
