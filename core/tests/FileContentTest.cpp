#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ostrune/FileContent.h"

using namespace veltrosan;

namespace {

TEST(FileContent, ReadsEveryByteAndFailsCleanlyOnWhatIsNoFile)
{
    const std::string path = testing::TempDir() + "file-content-" + std::to_string(getpid());
    // Larger than one read, with a zero byte inside.
    std::string written(70000, 'x');
    written[3] = '\0';
    std::ofstream(path, std::ios::binary) << written;
    std::string content = "old";
    EXPECT_TRUE(ReadFileContent(path.c_str(), content));
    EXPECT_EQ(written, content);
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    EXPECT_TRUE(ReadFileContent(path.c_str(), content));
    EXPECT_EQ("", content);
    std::remove(path.c_str());

    // A directory opens but cannot be read; it must not throw.
    const std::string unreadable[] = {testing::TempDir(), path, ""};
    for (const std::string& other : unreadable) {
        content = "old";
        EXPECT_FALSE(ReadFileContent(other.c_str(), content)) << other;
        EXPECT_EQ("", content) << other;
    }
    EXPECT_FALSE(ReadFileContent(nullptr, content));
}

}  // namespace
