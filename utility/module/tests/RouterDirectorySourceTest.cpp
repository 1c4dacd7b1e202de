// The router reading a template's directory source: it loads this library by
// module name and captures every page of every file it lists.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "marshan/LumivexRouter.h"
#include "ostrune/CapturedResult.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/OriginalImageResultItem.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::basic_structures;

struct Page {
    int id;
    std::string path;
    int page;
    int total;
    int width;
    int height;
};

// Collects the original image of every captured result with its file tag.
class PageReceiver : public CCapturedResultReceiver {
public:
    void OnCapturedResultReceived(CCapturedResult* result) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        codes.push_back(result->GetErrorCode());
    }
    void OnOriginalImageResultReceived(COriginalImageResultItem* item) override
    {
        const CImageData* image = item->GetImageData();
        const auto* tag = dynamic_cast<const CFileImageTag*>(image ? image->GetImageTag() : nullptr);
        std::lock_guard<std::mutex> hold(m_lock);
        if (!tag) {
            ++untagged;
            return;
        }
        pages.push_back({tag->GetImageId(), tag->GetFilePath(), tag->GetPageNumber(), tag->GetTotalPages(),
                         image->GetWidth(), image->GetHeight()});
    }
    std::vector<Page> ById()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Page> sorted = pages;
        std::sort(sorted.begin(), sorted.end(), [](const Page& a, const Page& b) { return a.id < b.id; });
        return sorted;
    }

    std::vector<int> codes;
    std::vector<Page> pages;
    int untagged = 0;

private:
    std::mutex m_lock;
};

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
TEST(RouterDirectorySource, CapturesEveryPageWithItsFileTagAndIdsInOrder)
{
    const std::string dir = iotest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(iotest::Run("mkdir '" + dir + "sub'"));
    ASSERT_TRUE(iotest::Run("zint -b 20 -d 'GRELLOW-1' --scale=2 -o '" + dir + "code128.png'"));
    ASSERT_TRUE(iotest::Run("qrencode -s 4 -o '" + dir + "sub/qr.png' 'GRELLOW-2'"));
    ASSERT_TRUE(iotest::Run("convert -size 40x30 xc:red -size 60x20 xc:blue '" + dir + "two.tif'"));
    ASSERT_TRUE(iotest::Run("convert -size 48x32 xc:green -size 32x48 xc:gray -depth 8 -density 72 -units PixelsPerInch '" +
                            dir + "pdf.tif' && tiff2pdf -o '" + dir + "sub/two.pdf' '" + dir + "pdf.tif' && rm '" +
                            dir + "pdf.tif'"));
    iotest::WriteBytes(dir + "notes.txt", "not an image");

    const std::vector<std::string> expected = {
        dir + "code128.png#0/1", dir + "sub/qr.png#0/1", dir + "sub/two.pdf#0/2",
        dir + "sub/two.pdf#1/2", dir + "two.tif#0/2",    dir + "two.tif#1/2"};
    for (const char* name : {"inline", "pooled"}) {
        zkr::CLumivexRouter router;
        char message[256] = "";
        ASSERT_EQ(0, router.InitSettings(Templates(dir.substr(0, dir.size() - 1)).c_str(), message, sizeof(message)))
            << message;
        PageReceiver receiver;
        ASSERT_EQ(0, router.AddResultReceiver(&receiver));
        routertest::FinishingStateListener finisher(router);
        ASSERT_EQ(0, router.AddImageSourceStateListener(&finisher));
        ASSERT_EQ(0, router.StartCapturing(name, true, message, sizeof(message))) << name << ": " << message;

        EXPECT_EQ(std::vector<int>(expected.size(), 0), receiver.codes) << name;
        EXPECT_EQ(0, receiver.untagged) << name;
        const std::vector<Page> pages = receiver.ById();
        ASSERT_EQ(expected.size(), pages.size()) << name;
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(static_cast<int>(i), pages[i].id) << name;
            seen.push_back(pages[i].path + "#" + std::to_string(pages[i].page) + "/" + std::to_string(pages[i].total));
            // A file's pages come one after another, in order.
            const bool samePath = i > 0 && pages[i].path == pages[i - 1].path;
            EXPECT_EQ(samePath ? pages[i - 1].page + 1 : 0, pages[i].page) << name << " " << pages[i].path;
            if (pages[i].path == dir + "two.tif") {
                EXPECT_EQ(pages[i].page == 0 ? 40 : 60, pages[i].width) << name;
                EXPECT_EQ(pages[i].page == 0 ? 30 : 20, pages[i].height) << name;
            }
            if (pages[i].path == dir + "sub/two.pdf") {
                EXPECT_EQ(pages[i].page == 0, pages[i].width > pages[i].height) << name;
            }
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(expected, seen) << name;
        ASSERT_EQ(0, router.RemoveImageSourceStateListener(&finisher));
        ASSERT_EQ(0, router.RemoveResultReceiver(&receiver));
    }
}

}  // namespace
