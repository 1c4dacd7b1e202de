/*
 * Checks file logging end to end: a test writes a small configuration file, hands its path to a
 * log object, makes log calls and reads back the files that appear. The LogDir fixture gives each
 * test its own temporary directory and builds configurations in it. SaveMarker takes the place of
 * an image encoder, so image files can be compared as text. In the mode number, bit 2 turns on
 * text lines and bit 1 turns on images; a message passes when its level is not above the
 * configured one. The process-wide functions are reached through an override of the configuration
 * path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "VTLogConfig.h"
#include "ostrune/PlatformShims.h"
#include "ostrune/VTLog.h"

using namespace veltrosan;

namespace {

class LogDir : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = testing::TempDir() + "log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The trailing slash matters because the log joins its path and file names as plain text:
        // without it the log file would land beside this directory and TearDown would not remove
        // it.
        m_dir = pattern + "/";
    }
    void TearDown() override
    {
        // The override belongs to the process, not to a log object, so it is reset before the
        // directory it may point into disappears.
        logconfig::SetConfigPathOverride("");
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    // Writes one INI section and returns the file's path. The temporary stream closes at the end
    // of its statement, so the text is on disk before a log reads it. Reusing a name overwrites
    // the earlier file, which is why some tests pass a second name.
    std::string Config(const std::string& body, const std::string& name = "VeltrosanLogConfig.ini")
    {
        std::string path = m_dir + name;
        std::ofstream(path) << "[BARCODECONFIG]\n" << body;
        return path;
    }
    // A text log in m_dir at the given level and mode.
    std::string TextConfig(int level, int mode, int outputMode = 0)
    {
        std::ostringstream body;
        body << "Path=" << m_dir << "\nLevel=" << level << "\nMode=" << mode << "\nOutputMode=" << outputMode
             << "\n";
        return Config(body.str());
    }

    static std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    // Strips the prefix: in "[TID:   123][2024/01/31 09:05:07]hello" the search starts just after
    // "][" and stops at the bracket closing the time, leaving "hello". Later brackets in the
    // message are kept. If "][" is absent, npos + 2 wraps to 1, so the search still starts at a
    // defined position.
    static std::string Message(const std::string& line)
    {
        size_t end = line.find(']', line.find("][") + 2);
        return end == std::string::npos ? line : line.substr(end + 1);
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    // Keeps the permission bits and drops the file type. A missing file gives 0, which cannot pass
    // for an expected 0600 or 0700.
    static unsigned Permissions(const std::string& path)
    {
        struct stat status;
        return stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0u;
    }

    std::string TextLog() const { return m_dir + "Strigon.log"; }

    std::string m_dir;
};

// Writes the "image" as a C string, so callers must pass nul-terminated text. The stream asks for
// default permissions; anything stricter on the saved file has to come from the log.
bool SaveMarker(const void* image, const char* path)
{
    std::ofstream(path) << static_cast<const char*>(image);
    return true;
}

TEST_F(LogDir, OffWithoutConfiguration)
{
    VTLog log;
    log.InitLog((m_dir + "absent.ini").c_str());
    EXPECT_FALSE(log.IsInitialised());
    // Level 0 is the least detailed level used here, so this refusal comes from the log being off
    // and not from the level limit.
    EXPECT_FALSE(log.AllowLogging(0, 2));
    log.WriteTextLog(0, "nothing");
    EXPECT_FALSE(Exists(TextLog()));

}

TEST_F(LogDir, LevelAndModeFilterLines)
{
    VTLog log;
    log.InitLog(TextConfig(5, 2).c_str());
    ASSERT_TRUE(log.IsInitialised());
    EXPECT_TRUE(log.AllowLogging(5, 2));
    EXPECT_FALSE(log.AllowLogging(6, 2));
    EXPECT_FALSE(log.AllowLogging(0, 1));  // image logging stays off
    log.WriteTextLog(5, "level %d", 5);
    log.WriteTextLog(6, "level %d", 6);
    log.WriteTextLog(1, "level %d", 1);
    log.WriteFuncStartLog(3, "Decode");
    // Only the third argument reaches the line, as the duration 12; the 99 does not appear in the
    // expected text.
    log.WriteFuncEndLog(3, "Decode", 12, 99);
    log.WriteFuncStartLog(6, "Hidden");
    EXPECT_EQ(log.WriteImgLog(&SaveMarker, const_cast<char*>("x"), "img.png", 0), "");

    std::vector<std::string> messages;
    for (const std::string& line : Lines(TextLog()))
        messages.push_back(Message(line));
    // Six text calls leave four lines, in call order: the two at level 6 exceed the configured 5.
    EXPECT_EQ(messages, (std::vector<std::string>{"level 5", "level 1", "FuncStart Decode", "FuncEnd Decode, duration 12"}));
}

TEST_F(LogDir, LinePrefixHasThreadIdAndLocalTime)
{
    VTLog log;
    log.InitLog(TextConfig(1, 2).c_str());
    log.WriteTextLog(1, "hello");
    std::vector<std::string> lines = Lines(TextLog());
    ASSERT_EQ(lines.size(), 1u);
    char tid[32];
    // The id is padded to six columns. The expected prefix can be built here because the line was
    // written by this same thread.
    std::snprintf(tid, sizeof tid, "[TID:%6d][", GetCurrentThreadId());
    EXPECT_EQ(lines[0].rfind(tid, 0), 0u) << lines[0];
    // "[TID:%6d][YYYY/MM/DD hh:mm:ss]hello"
    const std::string time = lines[0].substr(std::strlen(tid));
    // Equal length is asserted first, so the loop below cannot index past the end of the text. In
    // the shape, a 'd' stands for any digit and other characters must match exactly.
    ASSERT_EQ(time.size(), std::strlen("2024/01/31 09:05:07]hello")) << lines[0];
    const std::string shape = "dddd/dd/dd dd:dd:dd]hello";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[i]))) << lines[0];
        else
            EXPECT_EQ(time[i], shape[i]) << lines[0];
    }
}

TEST_F(LogDir, TemplateTextIsNeverAFormat)
{
    VTLog log;
    log.InitLog(TextConfig(9, 3).c_str());
    // Used as a format, this text would read arguments that were never passed, and %n would even
    // write through one. It must come out unchanged.
    const char* hostile = "%s%n%x %d";
    log.WriteFuncStartLog(1, hostile);
    log.AddDirLayer("100%");
    log.PopDirLayer();
    std::vector<std::string> lines = Lines(TextLog());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Message(lines[0]), "FuncStart %s%n%x %d");
    EXPECT_EQ(Message(lines[1]), "enter logDir 100%");
    EXPECT_EQ(Message(lines[2]), "exist logDir 100%");
}

TEST_F(LogDir, PathIsAPrefixNotADirectory)
{
    {
        VTLog log;
        log.InitLog(Config("Path=" + m_dir + "x/\nLevel=1\nMode=2\n").c_str());
        // The directory is made between InitLog and the first write, so the log must not depend on
        // it existing when it is configured.
        mkdir((m_dir + "x").c_str(), 0700);
        log.WriteTextLog(1, "in x");
    }
    {
        VTLog log;
        // Without the slash, the last part of the path becomes the start of the file name: "x" and
        // "Strigon.log" give "xStrigon.log".
        log.InitLog(Config("Path=" + m_dir + "x\nLevel=1\nMode=2\n", "other.ini").c_str());
        log.WriteTextLog(1, "beside x");
    }
    EXPECT_EQ(Lines(m_dir + "x/Strigon.log").size(), 1u);
    EXPECT_EQ(Lines(m_dir + "xStrigon.log").size(), 1u);
}

TEST_F(LogDir, FilesAndDirectoriesArePrivate)
{
    // With this mask, default creation would give 0644 files and 0755 directories, so the 0600 and
    // 0700 expected below cannot come from the umask.
    umask(022);
    VTLog log;
    log.InitLog(TextConfig(9, 3).c_str());
    log.WriteTextLog(1, "secret");
    Json::Value entry;
    entry["text"] = "decoded";
    log.WriteJsonLog(1, entry);
    log.OutputJsonLog();
    log.AddDirLayer("layer");
    std::string saved = log.WriteImgLog(&SaveMarker, const_cast<char*>("pixels"), "img.png", 1);

    EXPECT_EQ(Permissions(TextLog()), 0600u);
    EXPECT_EQ(Permissions(m_dir + "VeltrosanZKR.log"), 0600u);
    EXPECT_EQ(Permissions(m_dir + "layer"), 0700u);
    EXPECT_EQ(saved, m_dir + "layer/img.png");
    EXPECT_EQ(Permissions(saved), 0600u);
}

TEST_F(LogDir, CachedLinesWaitForOutputOrEnd)
{
    {
        VTLog log;
        // Output mode 1 holds lines in memory until OutputCacheLog or the end of the log object.
        log.InitLog(TextConfig(1, 2, 1).c_str());
        for (int i = 0; i < 600; ++i)  // beyond the first reservation
            log.WriteTextLog(1, "cached %d", i);
        EXPECT_FALSE(Exists(TextLog()));
        log.OutputCacheLog();
        ASSERT_EQ(Lines(TextLog()).size(), 600u);
        // Written after the flush, this line stays in memory until the log is destroyed at the
        // closing brace, which brings the file from 600 to 601 lines.
        log.WriteTextLog(1, "at the end");
        EXPECT_EQ(Lines(TextLog()).size(), 600u);
    }
    std::vector<std::string> lines = Lines(TextLog());
    ASSERT_EQ(lines.size(), 601u);
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(Message(lines[i]), "cached " + std::to_string(i));
    EXPECT_EQ(Message(lines[600]), "at the end");
}

TEST_F(LogDir, ImageLogFollowsDirectoryLayers)
{
    VTLog log;
    log.InitLog(TextConfig(9, 1).c_str());
    log.PopDirLayer();  // no layers: nothing happens
    log.AddDirLayer("a");
    log.AddDirLayer("b");
    // Layers join in the order they were added, and the call returns the path it saved to. After
    // one pop the same file name lands in "a/", so the two images do not collide.
    EXPECT_EQ(log.WriteImgLog(&SaveMarker, const_cast<char*>("first"), "img.png", 9), m_dir + "a/b/img.png");
    log.PopDirLayer();
    EXPECT_EQ(log.WriteImgLog(&SaveMarker, const_cast<char*>("second"), "img.png", 9), m_dir + "a/img.png");
    // Level 10 is above the configured 9, so the empty result means nothing was saved.
    EXPECT_EQ(log.WriteImgLog(&SaveMarker, const_cast<char*>("x"), "deep.png", 10), "");

    EXPECT_EQ(Lines(m_dir + "a/b/img.png"), std::vector<std::string>{"first"});
    EXPECT_EQ(Lines(m_dir + "a/img.png"), std::vector<std::string>{"second"});
    EXPECT_FALSE(Exists(m_dir + "deep.png"));
    EXPECT_FALSE(Exists(TextLog()));  // text bit off: layer messages are not written
}

// The process-wide log configures once, so this is its only test.
TEST_F(LogDir, ProcessLogStartsFromItsConfigurationFile)
{
    // It reads "/etc/" unless pointed elsewhere; a missing file leaves it off
    // and a later call may retry.
    logconfig::SetConfigPathOverride(m_dir + "absent.ini");
    InitLogFromDLL("");
    EXPECT_FALSE(AllowLogging(0, 2));
    EXPECT_FALSE(VTLog::m_instance.IsInitialised());

    logconfig::SetConfigPathOverride(TextConfig(9, 1));
    // The argument has no effect on the result: the save path checked below comes from the
    // configuration file.
    InitLogFromDLL("/ignored/");
    ASSERT_TRUE(AllowLogging(9, 1));
    EXPECT_EQ(GetSavePath(), m_dir);
    // The id is an argument, not the format, so its own "%s" must survive into the file name.
    std::string id = "BKDR_123%s";
    EXPECT_EQ(WriteImgLog(&SaveMarker, const_cast<char*>("bin"), 9, "[BinImg]%s.png", id.c_str()),
              m_dir + "[BinImg]BKDR_123%s.png");
    std::string longName(400, 'n');
    std::string saved = WriteImgLog(&SaveMarker, const_cast<char*>("long"), 9, "%s", longName.c_str());
    // The formatted name is cut from 400 to 255 characters, which is also the usual limit for one
    // file name on Linux.
    EXPECT_EQ(saved, m_dir + std::string(255, 'n'));
    EXPECT_EQ(WriteImgLog(&SaveMarker, const_cast<char*>("x"), 10, "%s", "no.png"), "");
}

TEST_F(LogDir, SecondInitLogChangesNothing)
{
    VTLog log;
    log.InitLog(TextConfig(3, 2).c_str());
    // Path, level and mode all differ from the first configuration, so a value taken over from
    // this one would show below.
    log.InitLog(Config("Path=/elsewhere/\nLevel=9\nMode=3\n", "second.ini").c_str());
    EXPECT_EQ(log.GetLevel(), 3);
    EXPECT_EQ(log.GetMode(), 2);
    EXPECT_EQ(log.GetSavePath(), m_dir);
}

TEST_F(LogDir, InitLogFromSettingAddsTheSeparator)
{
    VTLog log;
    std::string dir = m_dir.substr(0, m_dir.size() - 1);
    // The mode comes before the level here, the reverse of TextConfig: mode 2, level 4.
    log.InitLogFromSetting(2, 4, dir.c_str());
    EXPECT_EQ(log.GetSavePath(), m_dir);
    EXPECT_TRUE(log.AllowLogging(4, 2));
    log.WriteTextLog(4, "set");
    EXPECT_EQ(Lines(TextLog()).size(), 1u);

    VTLog plain;
    plain.InitLogFromSetting(2, 1, "");
    EXPECT_EQ(plain.GetSavePath(), "");
    // InitLog after a setting is ignored.
    plain.InitLog(TextConfig(9, 3).c_str());
    EXPECT_EQ(plain.GetLevel(), 1);
}

TEST_F(LogDir, JsonEntriesAreWrittenAsOneDocumentPerOutput)
{
    VTLog log;
    log.InitLog(TextConfig(2, 0).c_str());  // JSON ignores the mode bits
    log.OutputJsonLog();
    EXPECT_FALSE(Exists(m_dir + "VeltrosanZKR.log"));

    Json::Value first;
    first["Stage"] = "gray";
    Json::Value null;
    Json::Value tooDetailed;
    tooDetailed["Stage"] = "binary";
    // Of these three entries only the first is kept: the second is a null value and the third, at
    // level 3, exceeds the configured 2.
    log.WriteJsonLog(2, first);
    log.WriteJsonLog(2, null);
    log.WriteJsonLog(3, tooDetailed);
    log.OutputJsonLog();
    log.OutputJsonLog();

    std::ifstream file(m_dir + "VeltrosanZKR.log");
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, file, &document, &errors)) << errors;
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.size(), 1u);
    EXPECT_EQ(document[0]["Stage"].asString(), "gray");
}

TEST_F(LogDir, OverlongLinesAreCut)
{
    VTLog log;
    log.InitLog(TextConfig(1, 2).c_str());
    std::string big(10000, 'm');
    log.WriteTextLog(1, "%s", big.c_str());
    std::vector<std::string> lines = Lines(TextLog());
    ASSERT_EQ(lines.size(), 1u);
    // The limit covers the whole line, prefix included. With a thread id of up to six digits the
    // prefix takes 33 characters, leaving 4062 of the 10000.
    EXPECT_EQ(lines[0].size(), 4095u);
}

}  // namespace
