/*
 * Drives a FileFetcher through files, memory buffers and a ready-made image, and checks the
 * images, tags and errors that come out. The usual path is SetFile, then GetImage for as long as
 * HasNextImageToFetch says so; a null image stands for a page that was dropped or could not be
 * decoded. The inputs are generated once for the whole suite by command-line tools such as
 * convert, tiffcp, zint and tiff2pdf, so these must be installed. The tests share that directory,
 * so a test that damages or adds a file uses a name of its own.
 */
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/FileFetcher.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageNode.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileImageTag.h"

using namespace veltrosan;
using namespace veltrosan::basic_structures;

namespace {

using iotest::Errors;

// Owns one fetched image. The two accessors lend pointers into it, which are valid no longer than
// this object lives.
struct Fetched {
    std::unique_ptr<CImageData> image;
    // Null both when nothing was fetched and when the image is not a VTMatrix, since dynamic_cast
    // passes a null pointer through.
    const VTMatrix* matrix() const { return dynamic_cast<const VTMatrix*>(image.get()); }
    // The image is tested first because GetImageTag is called on it; a tag of another type gives
    // null as well.
    const CFileImageTag* tag() const { return dynamic_cast<const CFileImageTag*>(image ? image->GetImageTag() : nullptr); }
};

// GetImage returns a raw pointer that the caller must delete, so it is wrapped at once and a
// discarded result is freed at the end of the statement.
Fetched Next(FileFetcher& f) { return Fetched{std::unique_ptr<CImageData>(f.GetImage())}; }

// Pages count from 0, so the last page of a three-page file has page 2 and total 3. Input from
// memory is expected to carry an empty path. A failed ASSERT here leaves just this helper and the
// calling test runs on, which is why callers check matrix() themselves before using it.
void ExpectTag(const Fetched& got, const std::string& path, int page, int total)
{
    ASSERT_TRUE(got.image);
    ASSERT_NE(got.tag(), nullptr);
    EXPECT_EQ(std::string(got.tag()->GetFilePath()), path);
    EXPECT_EQ(got.tag()->GetPageNumber(), page);
    EXPECT_EQ(got.tag()->GetTotalPages(), total);
}

class Fetcher : public testing::Test {
protected:
    // Runs once before the first test of the suite. A fatal failure ends the set-up at that step,
    // so later files may not exist.
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        const std::string src = dir + "source.png";
        ASSERT_TRUE(iotest::MakeSource(src));
        // The three TIFFs differ in both colour layout and compression, so the joined file makes
        // the fetcher change decoder settings from page to page.
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -depth 8 -compress lzw '" + dir + "a.tif'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -colorspace gray -depth 8 '" + dir + "b.tif'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -monochrome -compress fax '" + dir + "c.tif'"));
        // The order of the arguments sets the page order: colour first, then gray, then black and
        // white. The channel check in WalksTiffPagesWithTags relies on it.
        ASSERT_TRUE(iotest::Run("tiffcp '" + dir + "a.tif' '" + dir + "b.tif' '" + dir + "c.tif' '" + dir + "three.tif'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' '" + dir + "one.jpg'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' '" + dir + "one.png'"));
        // A real symbol too, so the fetcher is seen to hand over barcode images intact.
        ASSERT_TRUE(iotest::Run("zint -b 20 -d 'FETCH-1234' --scale=2 -o '" + dir + "code.png'"));
        iotest::WriteBytes(dir + "five.pdf", iotest::MakePdf(5));
        // At 72 pixels per inch one pixel covers one PDF point, so the 37 x 23 picture becomes a
        // page of 37 x 23 points. ExtractedImagesOfPdfPages expects exactly that size.
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -depth 8 -density 72 -units PixelsPerInch '" + dir +
                                "picture.tif' && tiff2pdf -o '" + dir + "picture.pdf' '" + dir + "picture.tif'"));
    }
    // Destroying the TempDir removes the directory with its files, so this must wait until the
    // last test has run.
    static void TearDownTestSuite() { temp.reset(); }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
    // Left at its defaults. Unlike the static members it is created afresh for each test.
    CPDFReadingParameter raster;
};
std::unique_ptr<iotest::TempDir> Fetcher::temp;
std::string Fetcher::dir;

}  // namespace

TEST_F(Fetcher, WalksTiffPagesWithTags)
{
    FileFetcher f(raster);
    const std::string path = dir + "three.tif";
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    EXPECT_EQ(f.GetMaxPageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(f.HasNextImageToFetch());
        Fetched got = Next(f);
        ExpectTag(got, path, page, 3);
        ASSERT_NE(got.matrix(), nullptr);
        EXPECT_EQ(got.matrix()->cols(), 37);
        // Page 0 is the colour page; the gray and the fax page both come out with one channel.
        EXPECT_EQ(got.matrix()->channels(), page == 0 ? 3 : 1);
    }
    // With the pages used up, a further fetch gives null instead of starting over.
    EXPECT_FALSE(f.HasNextImageToFetch());
    EXPECT_FALSE(Next(f).image);

    // Only page 2: the first two fetches drop their pages.
    const int pages[] = {2};
    // Setting the same path again restarts the walk at page 0.
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    // A page left out by the list still takes up a fetch: with {2}, fetches one and two give null
    // and the third gives page 2. An empty result therefore does not mean the end of the input.
    ASSERT_EQ(f.SetPages(pages, 1), 0);
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(Next(f).image);
    ExpectTag(Next(f), path, 2, 3);

    // A negative page is refused and the list stays {2}.
    const int bad[] = {0, -1};
    EXPECT_EQ(f.SetPages(bad, 2), EC_PAGE_NUMBER_INVALID);
    // The list outlives SetFile, so the new walk is filtered by {2} without another call to
    // SetPages.
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    EXPECT_FALSE(Next(f).image);
    EXPECT_FALSE(Next(f).image);
    ExpectTag(Next(f), path, 2, 3);

    // The list does not apply to single-page files.
    const int three[] = {3};
    // Page 3 does not exist in a one-page file, so applying the list would drop page 0 and leave
    // nothing to fetch.
    ASSERT_EQ(f.SetPages(three, 1), 0);
    ASSERT_EQ(f.SetFile((dir + "one.jpg").c_str()), 0);
    ExpectTag(Next(f), dir + "one.jpg", 0, 1);
}

TEST_F(Fetcher, InputErrorsAndMemoryInputs)
{
    FileFetcher f(raster);
    // The prefix names the directory itself, which is reported as an unsupported type and not as a
    // missing file.
    EXPECT_EQ(f.SetFile(dir.c_str()), EC_FILE_TYPE_NOT_SUPPORTED);
    EXPECT_EQ(f.SetFile((dir + "missing.png").c_str()), EC_FILE_NOT_FOUND);
    EXPECT_EQ(f.SetFile(static_cast<const char*>(nullptr)), EC_FILE_TYPE_NOT_SUPPORTED);
    // Starts with the two letters of a BMP but is too short to be accepted as one.
    const unsigned char seven[7] = {'B', 'M', 1, 2, 3, 4, 5};
    EXPECT_EQ(f.SetFile(seven, 7, false), EC_FILE_TYPE_NOT_SUPPORTED);
    // A null buffer has its own error, while the null path above counts as an unsupported type.
    EXPECT_EQ(f.SetFile(static_cast<const unsigned char*>(nullptr), 10, false), EC_NULL_POINTER);
    // None of the refused inputs may leave anything behind to fetch.
    EXPECT_FALSE(f.HasNextImageToFetch());
    // Files shorter than any kind's first bytes, a PDF's among them.
    for (const char* head : {"", "%P", "%PD", "\x89PNG"}) {
        SCOPED_TRACE(head);
        iotest::WriteBytes(dir + "short.bin", head);
        EXPECT_EQ(f.SetFile((dir + "short.bin").c_str()), EC_FILE_TYPE_NOT_SUPPORTED);
        EXPECT_FALSE(f.HasNextImageToFetch());
    }

    // A PNG in memory, not copied: decoded from the caller's buffer.
    const std::vector<unsigned char> png = iotest::ReadBytes(dir + "code.png");
    // With false the fetcher reads from this vector, so png has to stay alive and unchanged until
    // the image has been fetched.
    ASSERT_EQ(f.SetFile(png.data(), static_cast<int>(png.size()), false), 0);
    Fetched got = Next(f);
    ExpectTag(got, "", 0, 1);
    int error = -1;
    std::unique_ptr<VTMatrix> direct(ReadVTMatrixFromFile((dir + "code.png").c_str(), error, 2));
    ASSERT_EQ(error, 0);
    // The infinity norm is the largest difference in any channel, so 0 means that the pixels are
    // identical.
    EXPECT_EQ(cv::norm(got.matrix()->GetMat(), direct->GetMat(), cv::NORM_INF), 0);
    EXPECT_FALSE(f.HasNextImageToFetch());

    // An image input comes out once.
    CImageData image(direct->GetBytesLength(), direct->GetBytes(), direct->GetWidth(), direct->GetHeight(),
                     direct->GetStride(), direct->GetImagePixelFormat());
    // Here the input is a finished image and not encoded bytes; its pixels come from the matrix
    // decoded above.
    ASSERT_EQ(f.SetFile(&image, true), 0);
    EXPECT_TRUE(f.HasNextImageToFetch());
    Fetched once = Next(f);
    ASSERT_TRUE(once.image);
    EXPECT_EQ(once.image->GetWidth(), direct->GetWidth());
    EXPECT_FALSE(f.HasNextImageToFetch());
    EXPECT_FALSE(Next(f).image);
}

// What the fetcher handed over before PNGs and BMPs were decoded into the
// matrix: the picture, its DIB, and the matrix made from that.
std::unique_ptr<VTMatrix> ThroughPicture(const std::string& path)
{
    VTRef<VTImageNode> node;
    if (VTImage_GetImgNode(path.c_str(), node) != 0 || !node)
        return nullptr;
    // The page is released by VTImage_Free and not by delete; unique_ptr skips the call when there
    // was no page.
    const std::unique_ptr<VTImage, void (*)(VTImage*)> picture(node->GetNextPage(), VTImage_Free);
    int size = 0;
    const std::unique_ptr<unsigned char[]> dib(picture ? VTImage_GetDIB(picture.get(), &size) : nullptr);
    if (!dib)
        return nullptr;
    std::unique_ptr<VTMatrix> matrix(new VTMatrix());
    // Starts at a failure value, so a conversion that leaves it untouched is not taken for a
    // success.
    int error = -1;
    GetMatrixByDIB(dib.get(), size, error, VTCM_AUTO, matrix.get());
    if (error != 0)
        return nullptr;
    // A DIB has no field for orientation, so it has to be carried over from the picture
    // separately.
    matrix->SetOrientation(VTImage_GetOrientation(picture.get()));
    return matrix;
}

// Compares the pixels and also the description of the buffer, since two matrices can hold equal
// pixels with a different stride or format.
void ExpectSameImage(const VTMatrix& got, const VTMatrix& expected)
{
    // Type and size must match before the norm is taken, because cv::norm raises an error for
    // matrices of different shape.
    ASSERT_EQ(got.GetMat().type(), expected.GetMat().type());
    ASSERT_EQ(got.GetMat().size(), expected.GetMat().size());
    EXPECT_EQ(cv::norm(got.GetMat(), expected.GetMat(), cv::NORM_INF), 0);
    EXPECT_EQ(got.GetImagePixelFormat(), expected.GetImagePixelFormat());
    EXPECT_EQ(got.GetStride(), expected.GetStride());
    EXPECT_EQ(got.GetBytesLength(), expected.GetBytesLength());
    EXPECT_EQ(got.GetOrientation(), expected.GetOrientation());
}

// Layouts decoded straight into the matrix and layouts that keep the
// picture path: from a file and from memory, each gives the image the
// picture path gives, with its tag.
TEST_F(Fetcher, SinglePageFilesMatchTheirPictures)
{
    const std::string src = "'" + dir + "source.png' ";
    // The coder prefix fixes the stored layout, which convert would otherwise choose from the
    // picture's content. The widths are not multiples of four: 37 RGB pixels take 111 bytes while
    // a DIB row takes 112, and 1001 gray pixels take 1001 against 1004, so a slip in row padding
    // shows up as shifted pixels.
    const struct {
        const char* name;
        std::string input;  // the convert arguments before the output file
        const char* type;   // the output's coder
    } cases[] = {
        {"rgb.png", src + "-type TrueColor -depth 8", "PNG24:"},
        {"grey.png", src + "-colorspace gray -depth 8 -define png:color-type=0", "PNG:"},
        {"grey-wide.png", "-size 1001x3 gradient:black-white -colorspace gray -depth 8 -define png:color-type=0", "PNG:"},
        {"rgba.png", src + "-alpha set -channel A -evaluate set 60% +channel", "PNG32:"},
        {"palette.png", src + "-colors 5", "PNG8:"},
        {"mono.png", src + "-monochrome", "PNG:"},
        {"deep.png", src + "-depth 16", "PNG48:"},
        {"grey-deep.png", src + "-colorspace gray -depth 16 -define png:color-type=0", "PNG:"},
        {"grey4.png", src + "-colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4", "PNG:"},
        {"grey-alpha.png", src + "-colorspace gray -depth 8 -alpha set -channel A -evaluate set 60% +channel "
                           "-define png:color-type=4", "PNG:"},
        {"rgb.bmp", src + "-type TrueColor", "BMP3:"},
        {"palette.bmp", src + "-colors 7 -type Palette", "BMP3:"},
        {"plain.jpg", src + "-quality 90", "JPG:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        // The prefix belongs inside the quotes, directly before the path, as in
        // 'PNG24:/dir/rgb.png'.
        ASSERT_TRUE(iotest::Run("convert " + c.input + " '" + c.type + path + "'"));
        const std::unique_ptr<VTMatrix> expected = ThroughPicture(path);
        ASSERT_TRUE(expected);

        FileFetcher f(raster);
        ASSERT_EQ(f.SetFile(path.c_str()), 0);
        Fetched got = Next(f);
        ExpectTag(got, path, 0, 1);
        ASSERT_NE(got.matrix(), nullptr);
        ExpectSameImage(*got.matrix(), *expected);
        EXPECT_FALSE(f.HasNextImageToFetch());

        // Declared outside the fetch because the buffer is not copied. The same fetcher is used
        // again, so the tag must also lose the path of the file before it.
        const std::vector<unsigned char> bytes = iotest::ReadBytes(path);
        ASSERT_EQ(f.SetFile(bytes.data(), static_cast<int>(bytes.size()), false), 0);
        Fetched fromMemory = Next(f);
        ExpectTag(fromMemory, "", 0, 1);
        ASSERT_NE(fromMemory.matrix(), nullptr);
        ExpectSameImage(*fromMemory.matrix(), *expected);
    }
}

TEST_F(Fetcher, ReportsDecodeErrorsToTheListenerSlot)
{
    Errors errors;
    // The fetcher gets the address of this pointer and not the listener, so changing the pointer
    // later changes where reports go.
    CImageSourceErrorListener* slot = &errors;
    FileFetcher f(&slot, raster);
    const std::string path = dir + "soon-broken.png";
    // Random noise hardly compresses, which keeps the file large enough for its middle to lie
    // beyond the part already read. The seed makes the noise the same on each run.
    ASSERT_TRUE(iotest::Run("convert -size 300x300 xc:gray -seed 23 +noise Random '" + path + "'"));
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    // The file is damaged after it was opened, well past what stdio buffered.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    // Half-way in, the header stays intact and the damage falls into the compressed pixel data.
    std::fseek(file, std::ftell(file) / 2, SEEK_SET);
    const std::string garbage(4096, '\x5A');
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);
    EXPECT_FALSE(Next(f).image);
    // One failed page must give one report, not one for each layer that notices the failure.
    ASSERT_EQ(errors.received.size(), 1u);
    EXPECT_EQ(errors.received[0].first, EC_IMAGE_READ_FAILED);
    EXPECT_EQ(errors.received[0].second, "(File: " + path + ", Page: 0)");

    // A parameter refused by the setter is refused again, with nothing changed.
    CPDFReadingParameter vector;
    vector.mode = PDFRM_VECTOR;
    EXPECT_EQ(f.SetPDFReadingParameter(vector), EC_PARAMETER_VALUE_INVALID);
    slot = nullptr;  // reports are dropped now
    // Opening still succeeds because the start of the file is whole; the damage shows when the
    // page is decoded.
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    EXPECT_FALSE(Next(f).image);
    // Still the single report from before: clearing the slot was enough, without a call to the
    // fetcher.
    EXPECT_EQ(errors.received.size(), 1u);
}

TEST_F(Fetcher, WalksPdfPagesWithTagsAndResolution)
{
    Errors errors;
    FileFetcher f(raster);
    f.SetErrorListener(&errors);
    const std::string path = dir + "five.pdf";
    ASSERT_EQ(f.SetFile(path.c_str()), 0);
    EXPECT_EQ(f.GetMaxPageCount(), 5);
    for (int page = 0; page < 5; ++page) {
        Fetched got = Next(f);
        ExpectTag(got, path, page, 5);
        ASSERT_NE(got.matrix(), nullptr);
        EXPECT_EQ(got.matrix()->cols(), 144);  // 72 dpi by default
        // Row 36, column 20 lies inside the grey rectangle, which covers columns 0 to 71. Page 3
        // is written as 120 / 255 = 0.471, which gives back 120.1, hence the tolerance of 1.
        const cv::Vec3b px = got.matrix()->GetMat().at<cv::Vec3b>(36, 20);
        EXPECT_NEAR(px[1], page * 40, 1);
    }
    EXPECT_FALSE(f.HasNextImageToFetch());
    EXPECT_TRUE(errors.received.empty());

    // Chosen pages, a finer resolution, and the same document from memory.
    CPDFReadingParameter fine;
    // The page is 144 points wide, or 2 inches, so 144 dpi gives 288 columns.
    fine.dpi = 144;
    ASSERT_EQ(f.SetPDFReadingParameter(fine), 0);
    const std::string bytes = iotest::MakePdf(5);
    ASSERT_EQ(f.SetFile(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), true), 0);
    // Listed backwards on purpose: the list selects pages but does not order them, so they arrive
    // as 1, 3.
    const int pages[] = {3, 1};
    ASSERT_EQ(f.SetPages(pages, 2), 0);
    std::vector<int> seen;
    // HasNextImageToFetch stays true across the dropped pages, so the loop has to skip null images
    // itself.
    while (f.HasNextImageToFetch()) {
        Fetched got = Next(f);
        if (got.image) {
            EXPECT_EQ(got.matrix()->cols(), 288);
            seen.push_back(got.tag()->GetPageNumber());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

// Both fetchers run on one thread, so if one kept others out between its fetches, the test would
// hang at the second fetcher instead of failing an expectation.
TEST_F(Fetcher, PdfFetchersDoNotWaitForEachOther)
{
    const std::string path = dir + "five.pdf";
    FileFetcher first(raster), second(raster);
    ASSERT_EQ(first.SetFile(path.c_str()), 0);
    ASSERT_EQ(second.SetFile(path.c_str()), 0);
    ExpectTag(Next(first), path, 0, 5);
    ExpectTag(Next(second), path, 0, 5);  // first still holds its reader
    ExpectTag(Next(first), path, 1, 5);
    // A new input for the first fetcher mid-document.
    ASSERT_EQ(first.SetFile((dir + "one.png").c_str()), 0);
    ExpectTag(Next(first), dir + "one.png", 0, 1);
    ExpectTag(Next(second), path, 1, 5);
}

TEST_F(Fetcher, PdfFetchersOnSeveralThreadsAllFinish)
{
    const std::string path = dir + "five.pdf";
    // Sized before the threads start, and each thread writes just its own element, so the counts
    // need no lock. A thread whose SetFile fails leaves its 0 behind.
    std::vector<int> fetched(4, 0);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while earlier threads are already
    // running.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t]() {
            CPDFReadingParameter p;
            FileFetcher f(p);
            if (f.SetFile(path.c_str()) != 0)
                return;
            while (f.HasNextImageToFetch())
                if (Next(f).image)
                    ++fetched[t];
        });
    // The threads use path and fetched by reference, so they must be joined before the counts are
    // read and before these go out of scope.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(fetched, (std::vector<int>{5, 5, 5, 5}));
}

TEST_F(Fetcher, MissingPdfReaderGivesItsOwnError)
{
    // Declared before the fetcher that is given it, so it is destroyed after it.
    KJQImgIOModuleLoader missing("SolvaneNotInstalled", "SolvaneCoreNotInstalled");
    FileFetcher f(raster, missing);
    // The missing reader is reported as soon as the input is set, for a path and for bytes alike,
    // and not at the first fetch.
    EXPECT_EQ(f.SetFile((dir + "five.pdf").c_str()), EC_PDF_DLL_MISSING);
    const std::string bytes = iotest::MakePdf(2);
    EXPECT_EQ(f.SetFile(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), false),
              EC_PDF_DLL_MISSING);
    EXPECT_FALSE(f.HasNextImageToFetch());
    // A damaged PDF with the reader present is a read failure.
    FileFetcher g(raster);
    // The first bytes are enough for it to be taken as a PDF, so the failure comes from reading
    // the document and not from the type check.
    const std::string fake = "%PDF-1.4 nothing else";
    EXPECT_EQ(g.SetFile(reinterpret_cast<const unsigned char*>(fake.data()), static_cast<int>(fake.size()), false),
              EC_PDF_READ_FAILED);
}

TEST_F(Fetcher, PlainEntryPoints)
{
    // A null parameter is accepted and still gives a working fetcher.
    CImageSourceAdapter* adapter = FKW_CreateFileFetcher(nullptr);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(FKW_FileFetcherSetPath(adapter, (dir + "three.tif").c_str()), 0);
    EXPECT_EQ(FKW_FileFetcherGetMaxPageCount(adapter), 3);
    const std::vector<unsigned char> png = iotest::ReadBytes(dir + "one.png");
    // A second input replaces the first: the page count drops from 3 to 1.
    EXPECT_EQ(FKW_FileFetcherSetFileBytes(adapter, png.data(), static_cast<int>(png.size())), 0);
    EXPECT_EQ(FKW_FileFetcherGetMaxPageCount(adapter), 1);
    std::unique_ptr<CImageData> image(adapter->GetImage());
    ASSERT_TRUE(image);
    EXPECT_EQ(FKW_FileFetcherSetBufferBytes(adapter, nullptr), EC_NULL_POINTER);
    FKW_DeleteFileFetcher(adapter);

    // A null adapter is tolerated by these calls: the count is 0, setting a path returns 0 as
    // well, and deleting does nothing.
    EXPECT_EQ(FKW_FileFetcherGetMaxPageCount(nullptr), 0);
    EXPECT_EQ(FKW_FileFetcherSetPath(nullptr, "x"), 0);
    FKW_DeleteFileFetcher(nullptr);
}

// A vector-mode parameter given at creation is kept by the class and by the
// plain entry point alike; each PDF page then reports the mode as invalid.
TEST_F(Fetcher, VectorModeFromCreationIsReportedForEveryPdfPage)
{
    CPDFReadingParameter vector;
    // SetPDFReadingParameter refuses this mode, whereas creation keeps it and leaves the report to
    // the fetch.
    vector.mode = PDFRM_VECTOR;
    const std::string path = dir + "five.pdf";
    const std::string expected = std::string("CPDFReadingParameter:Mode:") + OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID);
    FileFetcher direct(vector);
    std::unique_ptr<CImageSourceAdapter> plain(FKW_CreateFileFetcher(&vector));
    ASSERT_TRUE(plain);
    // The cast gives both entries the same type, which the braced list needs.
    for (CImageSourceAdapter* f : {static_cast<CImageSourceAdapter*>(&direct), plain.get()}) {
        Errors errors;
        f->SetErrorListener(&errors);
        ASSERT_EQ(FKW_FileFetcherSetPath(f, path.c_str()), 0);
        // Each image is freed within its own statement; the comparison adds 1 for an image and 0
        // for null.
        int images = 0;
        while (f->HasNextImageToFetch())
            images += std::unique_ptr<CImageData>(f->GetImage()) != nullptr;
        EXPECT_EQ(images, 0);
        ASSERT_EQ(errors.received.size(), 5u);
        for (const auto& e : errors.received) {
            EXPECT_EQ(e.first, EC_PARAMETER_VALUE_INVALID);
            EXPECT_EQ(e.second, expected);
        }
        // Images still come through: the mode only concerns PDF input.
        ASSERT_EQ(FKW_FileFetcherSetPath(f, (dir + "one.png").c_str()), 0);
        EXPECT_TRUE(std::unique_ptr<CImageData>(f->GetImage()));
        // The fetchers outlive this round's errors object, so the listener is detached before that
        // object is destroyed.
        f->SetErrorListener(nullptr);
    }
}

// Extracted images: a page that places a picture gives it at the page's
// size; a page of vector content alone has no image to give.
TEST_F(Fetcher, ExtractedImagesOfPdfPages)
{
    CPDFReadingParameter extracted;
    extracted.rasterDataSource = RDS_EXTRACTED_IMAGES;
    Errors errors;
    FileFetcher f(extracted);
    f.SetErrorListener(&errors);
    const std::string picture = dir + "picture.pdf";
    ASSERT_EQ(f.SetFile(picture.c_str()), 0);
    Fetched got = Next(f);
    ExpectTag(got, picture, 0, 1);
    ASSERT_NE(got.matrix(), nullptr);
    EXPECT_EQ(got.matrix()->cols(), 37);
    EXPECT_EQ(got.matrix()->rows(), 23);
    EXPECT_TRUE(errors.received.empty());
    ASSERT_EQ(f.SetFile((dir + "five.pdf").c_str()), 0);
    // A failed page must still count as fetched, or this loop would not end. Each of the five
    // pages adds one error.
    while (f.HasNextImageToFetch())
        EXPECT_FALSE(Next(f).image);
    ASSERT_EQ(errors.received.size(), 5u);
    EXPECT_EQ(errors.received[0].first, EC_PDF_READ_FAILED);
}
