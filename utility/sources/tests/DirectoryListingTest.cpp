/*
 * Checks which files a directory source visits for a given path, filter and recursion flag. The
 * suite makes one directory tree that the tests share, and a table pairs SetDirectory arguments
 * with the result and the paths expected. The tests call FetchImage directly instead of starting
 * the fetch thread, so images and errors arrive on the calling thread. Visit joins delivered and
 * reported files, so one that can't be decoded still counts as visited.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SourceTestSupport.h"
#include "grellow/DirectoryFetcher.h"
#include "ostrune/ErrorCode.h"

using namespace sourcetest;
using veltrosan::utility::CDirectoryFetcher;

namespace {

class Listing : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        const std::string& d = dir;
        ASSERT_TRUE(MakeImage(d + "a.jpg"));
        ASSERT_TRUE(iotest::Run("cp '" + d + "a.jpg' '" + d + "b'"));  // no "." in its name: never listed
        iotest::WriteBytes(d + "c.txt", "not an image at all");
        ASSERT_TRUE(MakeImage(d + "x.PNG"));
        ASSERT_TRUE(MakeImage(d + "y.bmp"));
        // This name and the next differ in the character before ".png", a digit or a letter, which
        // the digit class cases tell apart.
        ASSERT_TRUE(MakeImage(d + "img7.png"));
        ASSERT_TRUE(MakeImage(d + "imgA.png"));
        ASSERT_TRUE(iotest::Run("mkdir -p '" + d + "sub/deep' '" + d + "cls'"));
        ASSERT_TRUE(MakeImage(d + "sub/s.png"));
        ASSERT_TRUE(MakeImage(d + "sub/deep/t.jpg"));
        // The class patterns judge the letter before ".x.png": b and e lie within a-f, g doesn't.
        for (const char* name : {"b.x", "e.x", "g.x"})
            ASSERT_TRUE(MakeImage(d + "cls/" + name + ".png"));
    }
    static void TearDownTestSuite() { temp.reset(); }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
};
std::unique_ptr<iotest::TempDir> Listing::temp;
std::string Listing::dir;

// Every path the source visits (delivered or reported), sorted.
std::vector<std::string> Visit(CDirectoryFetcher& fetcher, Errors& errors)
{
    std::vector<std::string> paths;
    // The limit ends the loop if the source keeps announcing images without reaching its end.
    for (int calls = 0; fetcher.HasNextImageToFetch() && calls < 1000; ++calls) {
        Fetched got{std::unique_ptr<CImageData>(fetcher.FetchImage())};
        if (got.image)
            paths.push_back(got.path());
    }
    for (const auto& error : errors.Received()) {
        const std::string& m = error.second;
        // In "(File: /d/c.txt, Page: 0)" the path starts at 7 and end is 15, which gives its 8
        // characters. rfind takes the last ", Page: ", so a path that contains the same text isn't
        // cut short.
        const size_t start = m.find("(File: ");
        const size_t end = m.rfind(", Page: ");
        if (start == 0 && end != std::string::npos)
            paths.push_back(m.substr(7, end - 7));
    }
    return Sorted(paths);
}

struct ListingCase {
    const char* name;
    const char* path;  // below the fixture directory
    const char* filter;
    bool recursive;
    int result;
    std::vector<std::string> visited;  // below the fixture directory
};

TEST_F(Listing, Table)
{
    // Patterns are compared with the full path, so a*.jpg finds nothing. [._] is malformed and []
    // holds no characters; both match no file, yet SetDirectory returns 0. An empty piece between
    // separators is what gives -1.
    const std::vector<ListingCase> cases = {
        {"file with any filter", "c.txt", "*.png", false, 0, {"c.txt"}},
        {"no filter", "", "", false, 0, {"a.jpg", "c.txt", "img7.png", "imgA.png", "x.PNG", "y.bmp"}},
        {"null filter", "", nullptr, false, 0, {"a.jpg", "c.txt", "img7.png", "imgA.png", "x.PNG", "y.bmp"}},
        {"two patterns, any case", "", "*.JPG;*.png", false, 0, {"a.jpg", "img7.png", "imgA.png", "x.PNG"}},
        {"trailing separator", "", "*.jpg;", false, -1, {}},
        {"leading separator", "", ";*.jpg", false, -1, {}},
        {"doubled separator", "", "*.jpg;;*.png", false, -1, {}},
        {"pattern without directory", "", "a*.jpg", false, 0, {}},
        {"digit class", "", "*[0-9].png", false, 0, {"img7.png"}},
        {"inverted digit class", "", "*[!0-9].png", false, 0, {"imgA.png", "x.PNG"}},
        {"punctuation class", "", "*[._].png", false, 0, {}},
        {"class a-f", "cls", "*[a-f].x.png", false, 0, {"cls/b.x.png", "cls/e.x.png"}},
        {"class a-c-f", "cls", "*[a-c-f].x.png", false, 0, {"cls/b.x.png", "cls/e.x.png"}},
        {"class ab", "cls", "*[ab].x.png", false, 0, {"cls/b.x.png"}},
        {"empty class", "cls", "*[].x.png", false, 0, {}},
        {"recursive", "", "*.png;*.jpg", true, 0,
         {"a.jpg", "cls/b.x.png", "cls/e.x.png", "cls/g.x.png", "img7.png", "imgA.png", "sub/deep/t.jpg", "sub/s.png",
          "x.PNG"}},
        {"not recursive", "", "*.png;*.jpg", false, 0, {"a.jpg", "img7.png", "imgA.png", "x.PNG"}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the fetcher and so destroyed after it, which keeps the listener alive
        // for as long as the fetcher can report.
        Errors errors;
        CDirectoryFetcher fetcher;
        fetcher.SetErrorListener(&errors);
        // Drops the trailing separator of dir, so that root, "/" and a name give the same text as
        // the visited paths.
        const std::string root = dir.substr(0, dir.size() - 1);
        const std::string path = *c.path ? root + "/" + c.path : root;
        EXPECT_EQ(fetcher.SetDirectory(path.c_str(), c.filter, c.recursive), c.result);
        std::vector<std::string> expected;
        for (const std::string& v : c.visited)
            expected.push_back(root + "/" + v);
        EXPECT_EQ(Visit(fetcher, errors), Sorted(expected));
    }
}

TEST_F(Listing, UnsupportedFileIsReportedAndSkipped)
{
    Errors errors;
    CDirectoryFetcher fetcher;
    fetcher.SetErrorListener(&errors);
    const std::string root = dir.substr(0, dir.size() - 1);
    ASSERT_EQ(fetcher.SetDirectory(root.c_str(), "*.txt;*.jpg", false), 0);
    int images = 0;
    while (fetcher.HasNextImageToFetch()) {
        Fetched got{std::unique_ptr<CImageData>(fetcher.FetchImage())};
        if (got.image) {
            ++images;
            // Only a decoded image takes an id, so this holds whether c.txt or a.jpg is listed
            // first.
            EXPECT_EQ(got.tag()->GetImageId(), 0);
        }
    }
    EXPECT_EQ(images, 1);
    // The type is refused when the file is opened, before a page is read, hence page 0. The whole
    // list is compared, so a.jpg must cause no report.
    EXPECT_EQ(errors.Received(),
              (std::vector<std::pair<int, std::string>>{{EC_FILE_TYPE_NOT_SUPPORTED, FileMessage(root + "/c.txt", 0)}}));
}

TEST_F(Listing, RefusedPathsAndSettings)
{
    CDirectoryFetcher fetcher;
    EXPECT_EQ(fetcher.SetDirectory((dir + "missing").c_str(), "", false), EC_READ_DIRECTORY_FAILED);
    EXPECT_EQ(fetcher.SetDirectory(nullptr, "", false), EC_READ_DIRECTORY_FAILED);
    EXPECT_EQ(fetcher.SetDirectory("/dev/null", "", false), EC_READ_DIRECTORY_FAILED);  // neither file nor directory
    EXPECT_FALSE(fetcher.HasNextImageToFetch());
    // With an empty list both page counters are 0 and OpenNextFile finds nothing to open, so null
    // comes back.
    EXPECT_EQ(fetcher.FetchImage(), nullptr);

    // A refused directory leaves the earlier list in force.
    ASSERT_EQ(fetcher.SetDirectory((dir + "a.jpg").c_str(), nullptr, false), 0);
    EXPECT_EQ(fetcher.SetDirectory((dir + "missing").c_str(), "", false), EC_READ_DIRECTORY_FAILED);
    // The path is judged before the list is cleared, so a.jpg is still waiting to be fetched.
    EXPECT_TRUE(fetcher.HasNextImageToFetch());
}

}  // namespace
