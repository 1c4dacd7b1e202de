// The router reading a template's directory source: it loads this library by
// module name and captures every page of every file it lists.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "marshan/IntermediateResultManager.h"
#include "marshan/LumivexRouter.h"
#include "ostrune/CapturedResult.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/OriginalImageResultItem.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::basic_structures;

// One delivered page, copied out of its item so the tests can compare it after the capture has let
// go of the image. The receiver fills it by position, so a changed field order would swap the int
// fields without a compile error.
struct Page {
    int id;
    std::string path;
    int page;
    int total;
    int width;
    int height;
};

// Same pixels, from the same page.
bool SameImage(const CImageData& a, const CImageData& b)
{
    const CImageTag* tagA = a.GetImageTag();
    const CImageTag* tagB = b.GetImageTag();
    // The lengths are compared before the bytes, so std::equal cannot read past the end of b. An
    // image without a tag equals nothing, not even itself.
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetBytesLength() == b.GetBytesLength() &&
           std::equal(a.GetBytes(), a.GetBytes() + a.GetBytesLength(), b.GetBytes()) && tagA && tagB &&
           tagA->GetImageId() == tagB->GetImageId();
}

// Collects the original image of every captured result with its file tag.
class PageReceiver : public CCapturedResultReceiver {
public:
    explicit PageReceiver(intermediate_results::CIntermediateResultManager* manager) : m_manager(manager) {}
    // The manager is asked inside the callback because it gives the image up once the capture
    // ends. If the manager or the result has no image, that counts as a miss, just as differing
    // images do.
    void OnCapturedResultReceived(CCapturedResult* result) override
    {
        const CImageData* cached = m_manager->GetOriginalImage(result->GetOriginalImageHashId());
        const CImageData* original = nullptr;
        for (int i = 0; i < result->GetItemsCount(); ++i) {
            if (result->GetItem(i)->GetType() == CRIT_ORIGINAL_IMAGE_RESULT)
                original = static_cast<const COriginalImageResultItem*>(result->GetItem(i))->GetImageData();
        }
        // Guards the lists shared by both callbacks, should results arrive on more than one
        // thread.
        std::lock_guard<std::mutex> hold(m_lock);
        codes.push_back(result->GetErrorCode());
        hashIds.emplace_back(result->GetOriginalImageHashId());
        if (!cached || !original || !SameImage(*cached, *original))
            ++cacheMisses;
    }
    void OnOriginalImageResultReceived(COriginalImageResultItem* item) override
    {
        const CImageData* image = item->GetImageData();
        // A missing image, a missing tag and a tag of another class all end as null here, so the
        // one check below covers them and also proves image non-null.
        const auto* tag = dynamic_cast<const CFileImageTag*>(image ? image->GetImageTag() : nullptr);
        std::lock_guard<std::mutex> hold(m_lock);
        if (!tag) {
            ++untagged;
            return;
        }
        pages.push_back({tag->GetImageId(), tag->GetFilePath(), tag->GetPageNumber(), tag->GetTotalPages(),
                         image->GetWidth(), image->GetHeight()});
    }
    // Results may arrive out of order with parallel tasks; sorting by image id restores the order
    // in which the source delivered the pages.
    std::vector<Page> ById()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Page> sorted = pages;
        std::sort(sorted.begin(), sorted.end(), [](const Page& a, const Page& b) { return a.id < b.id; });
        return sorted;
    }

    // The tests read these lists without the lock, after the capture has ended.
    std::vector<int> codes;
    std::vector<std::string> hashIds;
    std::vector<Page> pages;
    int untagged = 0;
    // Results whose image the intermediate-result manager did not give back.
    int cacheMisses = 0;

private:
    intermediate_results::CIntermediateResultManager* m_manager;
    std::mutex m_lock;
};

// Both templates read the same source and differ only in MaxParallelTasks. The directory goes into
// the JSON unescaped, so it must hold no quote or backslash.
std::string Templates(const std::string& directory)
{
    return R"({
        "LumivexTemplates": [
            {"Name": "inline", "MaxParallelTasks": 0, "OutputOriginalImage": 1, "ImageSource": "files"},
            {"Name": "pooled", "MaxParallelTasks": 4, "OutputOriginalImage": 1, "ImageSource": "files"}],
        "ImageSourceOptions": [{"Name": "files", "Type": "IST_DIRECTORY_FETCHER", "DirectoryPath": ")" +
           directory + R"(", "FileFilter": "*.png;*.tif;*.pdf", "Recursive": 1}]
    })";
}

// Symbols, a two-page TIFF and a two-page PDF, one of them a folder down;
// the pages of each file differ in size so a page cannot pass for another.
class RouterDirectorySource : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the directory object outlives this function and serves the tests of both
        // parameters.
        static const iotest::TempDir temp;
        const std::string made = temp.Prefix();
        ASSERT_FALSE(made.empty());
        ASSERT_TRUE(iotest::Run("mkdir '" + made + "sub'"));
        ASSERT_TRUE(iotest::Run("zint -b 20 -d 'GRELLOW-1' --scale=2 -o '" + made + "code128.png'"));
        ASSERT_TRUE(iotest::Run("qrencode -s 4 -o '" + made + "sub/qr.png' 'GRELLOW-2'"));
        ASSERT_TRUE(iotest::Run("convert -size 40x30 xc:red -size 60x20 xc:blue '" + made + "two.tif'"));
        // The intermediate TIFF is removed because it matches "*.tif" and would add two unexpected
        // pages.
        ASSERT_TRUE(iotest::Run("convert -size 48x32 xc:green -size 32x48 xc:gray -depth 8 -density 72 "
                                "-units PixelsPerInch '" + made + "pdf.tif' && tiff2pdf -o '" + made +
                                "sub/two.pdf' '" + made + "pdf.tif' && rm '" + made + "pdf.tif'"));
        // Matches none of the three patterns, so it must yield no page and no error code.
        iotest::WriteBytes(made + "notes.txt", "not an image");
        // Set last: if a step above fails, dir() stays empty and CaptureAll stops at its first
        // assertion.
        dir() = made;
    }
    static std::string& dir()
    {
        static std::string made;
        return made;
    }

    // Captures the template's whole source, waiting for the end.
    void CaptureAll()
    {
        ASSERT_FALSE(dir().empty());
        char message[256] = "";
        // Drops the prefix's trailing separator; the expected paths still contain it, so the
        // fetcher has to put it back between directory and name.
        const std::string templates = Templates(dir().substr(0, dir().size() - 1));
        ASSERT_EQ(0, m_router.InitSettings(templates.c_str(), message, sizeof(message))) << message;
        ASSERT_EQ(0, m_router.AddResultReceiver(&m_receiver));
        routertest::FinishingStateListener finisher(m_router);
        ASSERT_EQ(0, m_router.AddImageSourceStateListener(&finisher));
        ASSERT_EQ(0, m_router.StartCapturing(GetParam(), true, message, sizeof(message))) << message;
        // The finisher is a local, so it is taken off the router before it goes out of scope.
        ASSERT_EQ(0, m_router.RemoveImageSourceStateListener(&finisher));
        ASSERT_EQ(0, m_router.RemoveResultReceiver(&m_receiver));
    }

    // Built for each test after the suite's setup has filled dir(). The entries must stay in
    // sorted order, because they are compared with a sorted list.
    const std::vector<std::string> m_expected = {
        dir() + "code128.png#0/1", dir() + "sub/qr.png#0/1", dir() + "sub/two.pdf#0/2",
        dir() + "sub/two.pdf#1/2", dir() + "two.tif#0/2",    dir() + "two.tif#1/2"};
    // Declared before the receiver, whose initialiser asks this router for its manager.
    zkr::CLumivexRouter m_router;
    PageReceiver m_receiver{m_router.GetIntermediateResultManager()};
};

TEST_P(RouterDirectorySource, CapturesEveryPageWithItsFileTagAndIdsInOrder)
{
    // A failed ASSERT inside CaptureAll only leaves that function; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(CaptureAll());
    // One zero per expected page, so a missing or extra result fails here as well as an error
    // code.
    EXPECT_EQ(std::vector<int>(m_expected.size(), 0), m_receiver.codes);
    EXPECT_EQ(0, m_receiver.untagged);
    const std::vector<Page> pages = m_receiver.ById();
    ASSERT_EQ(m_expected.size(), pages.size());
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i), pages[i].id);
        seen.push_back(pages[i].path + "#" + std::to_string(pages[i].page) + "/" + std::to_string(pages[i].total));
        // A file's pages come one after another, in order.
        const bool samePath = i > 0 && pages[i].path == pages[i - 1].path;
        // For two.tif this expects page 0, then 1; the first page of the next file starts at 0
        // again.
        EXPECT_EQ(samePath ? pages[i - 1].page + 1 : 0, pages[i].page) << pages[i].path;
        if (pages[i].path == dir() + "two.tif") {
            EXPECT_EQ(pages[i].page == 0 ? 40 : 60, pages[i].width);
            EXPECT_EQ(pages[i].page == 0 ? 30 : 20, pages[i].height);
        }
        if (pages[i].path == dir() + "sub/two.pdf") {
            // Only the orientation is checked, not the pixel size: page 0 was made 48x32 (wide),
            // page 1 32x48 (tall).
            EXPECT_EQ(pages[i].page == 0, pages[i].width > pages[i].height);
        }
    }
    // The order in which files are listed is not part of the test, so the pages are sorted before
    // comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(m_expected, seen);
}

// The intermediate-result manager finds a result's image by its hash id
// while the result is delivered, and lets it go with the capture.
TEST_P(RouterDirectorySource, OriginalImageIsFoundByHashIdWhileItsResultIsDelivered)
{
    ASSERT_NO_FATAL_FAILURE(CaptureAll());
    // Without this, zero misses could also mean that no result came.
    EXPECT_EQ(m_expected.size(), m_receiver.hashIds.size());
    EXPECT_EQ(0, m_receiver.cacheMisses);
    intermediate_results::CIntermediateResultManager* manager = m_router.GetIntermediateResultManager();
    for (const std::string& hashId : m_receiver.hashIds)
        EXPECT_EQ(nullptr, manager->GetOriginalImage(hashId.c_str())) << "kept after the capture";
    EXPECT_EQ(nullptr, manager->GetOriginalImage(nullptr));
    EXPECT_EQ(nullptr, manager->GetOriginalImage("no such image"));
}

// The generator names the cases after their template, so a failure shows "inline" or "pooled"
// instead of an index.
INSTANTIATE_TEST_SUITE_P(InlineAndPooled, RouterDirectorySource, ::testing::Values("inline", "pooled"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
