#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ostrune/INI_IO.h"

using namespace veltrosan;

namespace {

class IniFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    INI_IO Load(const std::string& text)
    {
        INI_IO ini;
        EXPECT_TRUE(ini.setPath(Write("config.ini", text)));
        return ini;
    }

    std::string m_dir;
};

TEST_F(IniFile, SectionHeadersAndKeysAreTrimmed)
{
    INI_IO ini = Load("  [ BARCODECONFIG ]  \nLevel = 5\n   Path=  /tmp/x/  \n");
    EXPECT_EQ(ini.getIntVal("BARCODECONFIG", "Level", 0), 5);
    EXPECT_EQ(ini.getStrVal("BARCODECONFIG", "Path", "none"), "/tmp/x/");
    EXPECT_EQ(ini.getIntVal("barcodeconfig", "Level", -1), -1);  // case-sensitive
}

TEST_F(IniFile, RepeatedKeysAndSectionsMerge)
{
    INI_IO ini = Load("[a]\nk=1\nj=x\n[b]\nk=2\n[a]\nk=3\n");
    EXPECT_EQ(ini.getIntVal("a", "k", 0), 3);
    EXPECT_EQ(ini.getStrVal("a", "j", ""), "x");
    EXPECT_EQ(ini.getIntVal("b", "k", 0), 2);
    auto pairs = ini.listSection("a");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("j"), std::string("x")));
    EXPECT_EQ(pairs[1], std::make_pair(std::string("k"), std::string("3")));
    EXPECT_TRUE(ini.listSection("missing").empty());
}

TEST_F(IniFile, ValueSyntax)
{
    INI_IO ini = Load(
        "top=before any header\n"
        "[s]\n"
        "; a comment line\n"
        "Mode=2 ; text only\n"
        "eq=a=b=c\n"
        "quoted=\"q\"\n"
        "bare\n"
        "  ;indented comment\n"
        "not;comment=1\n"
        "[unclosed\n"
        "k=v\n");
    EXPECT_EQ(ini.getStrVal("", "top", ""), "before any header");
    EXPECT_EQ(ini.getStrVal("s", "Mode", ""), "2 ; text only");
    EXPECT_EQ(ini.getIntVal("s", "Mode", 0), 2);
    EXPECT_EQ(ini.getStrVal("s", "eq", ""), "a=b=c");
    EXPECT_EQ(ini.getStrVal("s", "quoted", ""), "\"q\"");
    ASSERT_NE(ini.getKey("s", "bare"), nullptr);
    EXPECT_EQ(*ini.getKey("s", "bare"), "");
    EXPECT_EQ(ini.getKey("s", ";indented comment"), nullptr);
    EXPECT_EQ(ini.getStrVal("s", "not;comment", ""), "1");
    EXPECT_EQ(ini.getStrVal("unclosed", "k", ""), "v");
}

TEST_F(IniFile, NumbersParseLikeADecimalStream)
{
    struct Case {
        const char* value;
        int asInt;
        bool asBool;
        double asDouble;
    };
    const Case cases[] = {
        {"12abc", 12, true, 12.0},
        {"0x10", 0, false, 0.0},
        {"  -7", -7, true, -7.0},
        {"yes", 0, false, 0.0},
        {"true", 0, true, 0.0},
        {"TRUE", 0, false, 0.0},
        {"1", 1, true, 1.0},
        {"0", 0, false, 0.0},
        {"2.5", 2, true, 2.5},
        {"", 0, false, 0.0},
    };
    for (const Case& c : cases) {
        INI_IO ini = Load(std::string("[n]\nv=") + c.value + "\n");
        EXPECT_EQ(ini.getIntVal("n", "v", 99), c.asInt) << c.value;
        EXPECT_EQ(ini.getBoolVal("n", "v", true), c.asBool) << c.value;
        EXPECT_DOUBLE_EQ(ini.getDoubleVal("n", "v", 99.0), c.asDouble) << c.value;
    }
}

TEST_F(IniFile, AbsentValuesGiveDefaults)
{
    INI_IO ini = Load("[n]\nv=1\n");
    EXPECT_EQ(ini.getIntVal("n", "w", 42), 42);
    EXPECT_TRUE(ini.getBoolVal("n", "w", true));
    EXPECT_FALSE(ini.getBoolVal("m", "v", false));
    EXPECT_DOUBLE_EQ(ini.getDoubleVal("m", "v", 1.5), 1.5);
    EXPECT_EQ(ini.getStrVal("m", "v", "d"), "d");
}

TEST_F(IniFile, MissingFileLeavesEverythingAtDefaults)
{
    INI_IO ini;
    EXPECT_FALSE(ini.setPath(m_dir + "/absent.ini"));
    EXPECT_EQ(ini.getIntVal("BARCODECONFIG", "Level", 7), 7);
    EXPECT_TRUE(ini.listSection("BARCODECONFIG").empty());
}

TEST_F(IniFile, CrlfReadsLikeLf)
{
    INI_IO lf = Load("[s]\nk = v\nn=3\n");
    INI_IO crlf;
    ASSERT_TRUE(crlf.setPath(Write("crlf.ini", "[s]\r\nk = v\r\nn=3\r\n")));
    EXPECT_EQ(crlf.listSection("s"), lf.listSection("s"));
    EXPECT_EQ(crlf.getIntVal("s", "n", 0), 3);
}

TEST_F(IniFile, SecondFileMergesIntoFirst)
{
    INI_IO ini;
    ASSERT_TRUE(ini.setPath(Write("one.ini", "[s]\na=1\nb=1\n")));
    ASSERT_TRUE(ini.setPath(Write("two.ini", "[s]\nb=2\n[t]\nc=3\n")));
    EXPECT_EQ(ini.getIntVal("s", "a", 0), 1);
    EXPECT_EQ(ini.getIntVal("s", "b", 0), 2);
    EXPECT_EQ(ini.getIntVal("t", "c", 0), 3);
}

TEST_F(IniFile, OverlongLineDoesNotSpillIntoNextKey)
{
    std::string longValue(5000, 'x');
    INI_IO ini = Load("[s]\nlong=" + longValue + "=tail\nnext=1\n");
    const std::string* value = ini.getKey("s", "long");
    ASSERT_NE(value, nullptr);
    EXPECT_LT(value->size(), 1024u);
    EXPECT_EQ(value->find("tail"), std::string::npos);
    EXPECT_EQ(ini.getIntVal("s", "next", 0), 1);
    EXPECT_EQ(ini.listSection("s").size(), 2u);
}

}  // namespace
