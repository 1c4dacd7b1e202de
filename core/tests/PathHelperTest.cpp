/*
 * Checks path classification, PDF detection, name extraction, directory lookup and directory
 * listing, mostly against real files. The fixture gives each of its tests a fresh temporary
 * directory and removes it afterwards; its helpers create entries below that directory and return
 * full paths to compare with. Tests that need no files of their own run without the fixture.
 * Directory entries come in no fixed order, so listings with several results are sorted before
 * they are compared.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PathHelperEntryKind.h"
#include "ostrune/PathHelper.h"

using namespace veltrosan;

namespace {

class PathHelperFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "paths-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real name once it returns.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // The parent of a nested path must exist, so call Dir for it first: opening a stream creates
    // no directories.
    std::string File(const std::string& relative, const std::string& content = "data")
    {
        std::string path = m_dir + "/" + relative;
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Dir(const std::string& relative)
    {
        std::string path = m_dir + "/" + relative;
        mkdir(path.c_str(), 0700);
        return path;
    }

    std::string m_dir;
};

std::vector<std::string> Sorted(std::vector<std::string> files)
{
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(PathHelperFiles, JudgePathType)
{
    std::string file = File("a.txt");
    std::string fifo = m_dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The results are 0 for a regular file, 1 for a directory and 3 for a missing path. The rest
    // give 2: a fifo, a null pointer, and a lookup that fails for a reason other than absence.
    EXPECT_EQ(PathHelper::JudgePathType(file.c_str()), 0);
    EXPECT_EQ(PathHelper::JudgePathType(m_dir.c_str()), 1);
    EXPECT_EQ(PathHelper::JudgePathType(fifo.c_str()), 2);
    EXPECT_EQ(PathHelper::JudgePathType(nullptr), 2);
    EXPECT_EQ(PathHelper::JudgePathType((m_dir + "/missing").c_str()), 3);
    // A path through a regular file fails with "not a directory", not "missing".
    EXPECT_EQ(PathHelper::JudgePathType((file + "/below").c_str()), 2);
}

TEST_F(PathHelperFiles, IsPdfFileChecksTheMagic)
{
    EXPECT_TRUE(PathHelper::IsPDFFile(File("doc.pdf", "%PDF-1.7\n").c_str()));
    // Three bytes are one short of the four-byte magic, so a file name ending in .pdf does not
    // help. The in-memory form below draws the same line between lengths 4 and 3.
    EXPECT_FALSE(PathHelper::IsPDFFile(File("short.pdf", "%PD").c_str()));
    EXPECT_FALSE(PathHelper::IsPDFFile(File("png.pdf", "\x89PNG").c_str()));
    EXPECT_FALSE(PathHelper::IsPDFFile((m_dir + "/missing.pdf").c_str()));

    const unsigned char pdf[] = {'%', 'P', 'D', 'F'};
    EXPECT_TRUE(PathHelper::IsPDFFile(pdf, 4));
    EXPECT_FALSE(PathHelper::IsPDFFile(pdf, 3));
    EXPECT_FALSE(PathHelper::IsPDFFile(nullptr, 4));
}

TEST(PathHelper, FileNameFromFilePath)
{
    // A name starts after the last slash or backslash and ends before its last dot. In
    // "dir.d/noext" the dot belongs to the directory and cuts nothing; in ".hidden" the last dot
    // is the first character, so nothing is left.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\img\\a.b.jpg", "a.b"},
        {"dir/sub/image.v1.png", "image.v1"},
        {"README", "README"},
        {"dir.d/noext", "noext"},
        {"dir/", ""},
        {".hidden", ""},
    };
    for (const auto& c : cases) {
        std::string path = c.first;
        EXPECT_EQ(PathHelper::GetFileNameFromFilePath(path), c.second) << c.first;
        EXPECT_EQ(path, c.first);
    }
}

TEST(PathHelper, DirectoriesOfCoreAndProgram)
{
    // Preset with text that does not start with a slash, so the checks below fail if the call
    // returns true without replacing it.
    std::string core = "unchanged";
    ASSERT_TRUE(PathHelper::GetDLLDirectory("Ostrune", core));
    ASSERT_FALSE(core.empty());
    EXPECT_EQ(core.front(), '/');
    EXPECT_EQ(core.back(), '/');
    // The directory ends in a slash, so a file name can be appended to it directly.
    EXPECT_EQ(access((core + "libOstrune.so").c_str(), F_OK), 0) << core;

    std::string viaBarcodeName;
    ASSERT_TRUE(PathHelper::GetKJQDLLDirectory(viaBarcodeName));
    EXPECT_EQ(viaBarcodeName, core);

    std::string exe;
    ASSERT_TRUE(PathHelper::GetEXEDirectory(exe));
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    EXPECT_EQ(access((exe + "OstruneTests").c_str(), X_OK), 0) << exe;

    std::string ini;
    EXPECT_TRUE(PathHelper::GetINIPath("VeltrosanLogConfig.ini", core, ini));
    // The directory passed in does not appear in the result, which lies under /etc.
    EXPECT_EQ(ini, "/etc/VeltrosanLogConfig.ini");
}

TEST_F(PathHelperFiles, GetAllFilesListsFilesWithExtensions)
{
    std::string png = File("a.PNG");
    File("README");
    Dir("sub");
    std::string jpg = File("sub/b.jpg");
    File("sub/NOTES");
    // The link has an image extension and points to a listed file, yet neither listing contains
    // it.
    ASSERT_EQ(symlink(png.c_str(), (m_dir + "/link.png").c_str()), 0);

    std::vector<std::string> flat;
    PathHelper::GetAllFiles(m_dir, flat, false, nullptr);
    EXPECT_EQ(flat, std::vector<std::string>{png});

    // Starts with an entry to show that results are appended and the caller's list is not cleared.
    std::vector<std::string> deep{"kept"};
    PathHelper::GetAllFiles(m_dir, deep, true, nullptr);
    EXPECT_EQ(Sorted(deep), Sorted({"kept", png, jpg}));
}

// Some file systems list every entry as DT_UNKNOWN; the kind then comes from
// lstat instead of the entry being skipped.
TEST_F(PathHelperFiles, UnknownEntryKindsFallBackToLstat)
{
    std::string file = File("a.png");
    std::string dir = Dir("sub");
    std::string link = m_dir + "/link.png";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(pathhelper::EntryKind(DT_UNKNOWN, file), DT_REG);
    EXPECT_EQ(pathhelper::EntryKind(DT_UNKNOWN, dir), DT_DIR);
    // lstat reports the link itself; stat would follow it and answer DT_REG.
    EXPECT_EQ(pathhelper::EntryKind(DT_UNKNOWN, link), DT_LNK);
    // When lstat fails as well, the kind stays unknown.
    EXPECT_EQ(pathhelper::EntryKind(DT_UNKNOWN, m_dir + "/gone"), DT_UNKNOWN);
    EXPECT_EQ(pathhelper::EntryKind(DT_DIR, file), DT_DIR);  // a reported kind is trusted
}

TEST_F(PathHelperFiles, GetAllFilesFilterAdmitsMatchingPathsWithoutExtension)
{
    std::string png = File("a.png");
    std::string readme = File("README");
    File("LICENSE");
    std::vector<std::string> files;
    // The filter widens the listing: a.png is listed though it does not match, README gets in by
    // matching, and LICENSE has neither an extension nor a match.
    PathHelper::GetAllFiles(m_dir, files, false, "READ");
    EXPECT_EQ(Sorted(files), Sorted({png, readme}));
}

TEST_F(PathHelperFiles, GetAllFilesOnMissingDirectoryAddsNothing)
{
    std::vector<std::string> files;
    // Capturing has to start before the call, since the error message on stderr is the one sign of
    // failure checked here.
    testing::internal::CaptureStderr();
    PathHelper::GetAllFiles(m_dir + "/missing", files, true, nullptr);
    std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(files.empty());
    EXPECT_NE(error.find("opendir"), std::string::npos);
}

}  // namespace
