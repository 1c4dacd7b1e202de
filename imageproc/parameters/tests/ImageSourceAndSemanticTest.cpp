/*
 * Checks the directory fetcher setting and the semantic setting through their JSON. Both are
 * filled by ReadJson, queried through getters and written by GenerateJson, and the tests look
 * closely at the difference between a key that is missing and one that is null. For the fetcher
 * that covers the page list and the nested PDF reading mode with its DPI limits. For the semantic
 * setting it decides whether a reference object filter exists at all.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VT_DirectoryFetcherSetting.h"
#include "falvex/VT_SemanticSetting.h"

using namespace veltrosan;

namespace {

TEST(DirectoryFetcherSetting, Defaults)
{
    VT_DirectoryFetcherSetting fetcher;
    EXPECT_EQ("fetcher_default", fetcher.GetName());
    ASSERT_EQ(0, Read(fetcher, R"({"Name": "f", "Type": "IST_DIRECTORY_FETCHER"})"));
    EXPECT_EQ(IST_DIRECTORY_FETCHER, fetcher.GetType());
    EXPECT_EQ("", fetcher.GetDirectory());
    EXPECT_EQ("", fetcher.GetFilter());
    EXPECT_TRUE(fetcher.GetRecursive());
    EXPECT_EQ(PDFRM_RASTER, fetcher.GetPdfReadMode().mode);
    EXPECT_EQ(300, fetcher.GetPdfReadMode().dpi);
    EXPECT_EQ(RDS_RASTERIZED_PAGES, fetcher.GetPdfReadMode().rasterDataSource);
    EXPECT_TRUE(fetcher.GetPages().empty());

    // The const value matters: looking up a missing key gives null without adding it, so isMember
    // is needed to tell a written null from a key that was left out.
    const Json::Value out = fetcher.GenerateJson();
    EXPECT_TRUE(out.isMember("Pages"));
    EXPECT_TRUE(out["Pages"].isNull());
    EXPECT_EQ("IST_DIRECTORY_FETCHER", out["Type"].asString());
    EXPECT_EQ(ParseJson(R"({"Mode": "PDFRM_RASTER", "RasterDataSource": "RDS_RASTERIZED_PAGES", "DPI": 300})"),
              out["PDFReadingMode"]);
}

TEST(DirectoryFetcherSetting, ReadsAndWritesBack)
{
    // Type and Mode are accepted in lower case. The pages are out of order on purpose, since they
    // must come back as 3, 1, 2 and not sorted.
    const std::string json = R"({"Name": "f", "Type": "ist_directory_fetcher", "DirectoryPath": "/data/in",
        "FileFilter": "*.png", "Recursive": 0, "Pages": [3, 1, 2],
        "PDFReadingMode": {"Mode": "pdfrm_raster", "DPI": 100, "RasterDataSource": "RDS_EXTRACTED_IMAGES"}})";
    VT_DirectoryFetcherSetting fetcher;
    ASSERT_EQ(0, Read(fetcher, json));
    EXPECT_EQ("/data/in", fetcher.GetDirectory());
    EXPECT_EQ("*.png", fetcher.GetFilter());
    EXPECT_FALSE(fetcher.GetRecursive());
    EXPECT_EQ((std::vector<int>{3, 1, 2}), fetcher.GetPages());
    EXPECT_EQ(RDS_EXTRACTED_IMAGES, fetcher.GetPdfReadMode().rasterDataSource);

    VT_DirectoryFetcherSetting again;
    std::string text;
    ASSERT_EQ(0, again.ReadJson(ThroughText(fetcher.GenerateJson()), text)) << text;
    EXPECT_EQ(fetcher.GenerateJson(), again.GenerateJson());
}

TEST(DirectoryFetcherSetting, ReadingErrors)
{
    // DPI is refused just outside 100 to 3000, and -1 is not taken as unset here, unlike for
    // Recursive. PDFRM_VECTOR gives -10038, while the unknown name PDFRM_OTHER gives -10033. A
    // wrong type gives -10031 and an unknown key -10032, inside the nested object too.
    const struct {
        const char* json;
        int code;
    } cases[] = {
        {R"({"PDFReadingMode": {"DPI": 99}})", -10033},
        {R"({"PDFReadingMode": {"DPI": 3001}})", -10033},
        {R"({"PDFReadingMode": {"DPI": -1}})", -10033},
        {R"({"PDFReadingMode": {"DPI": "300"}})", -10031},
        {R"({"PDFReadingMode": {"Mode": "PDFRM_VECTOR"}})", -10038},
        {R"({"PDFReadingMode": {"Mode": "PDFRM_OTHER"}})", -10033},
        {R"({"PDFReadingMode": {"Name": "x"}})", -10032},
        {R"({"Recursive": 2})", -10033},
        {R"({"Pages": [1, "2"]})", -10031},
        {R"({"Type": "IST_NOTHING"})", -10033},
        {R"({"Unknown": 1})", -10032},
    };
    for (const auto& c : cases) {
        VT_DirectoryFetcherSetting fetcher;
        EXPECT_EQ(c.code, Read(fetcher, c.json)) << c.json;
    }
    // 0 is accepted apart from the range 100 to 3000 and is kept as 0, not turned into the default
    // 300.
    for (int dpi : {0, 100, 3000}) {
        VT_DirectoryFetcherSetting fetcher;
        EXPECT_EQ(0, Read(fetcher, R"({"PDFReadingMode": {"DPI": )" + std::to_string(dpi) + "}}"));
        EXPECT_EQ(dpi, fetcher.GetPdfReadMode().dpi);
    }
}

TEST(DirectoryFetcherSetting, RecursiveMinusOneIsTheDefault)
{
    VT_DirectoryFetcherSetting fetcher;
    ASSERT_EQ(0, Read(fetcher, R"({"Recursive": -1})"));
    // -1 resolves to true, the same as when the key is left out.
    EXPECT_TRUE(fetcher.GetRecursive());
}

TEST(DirectoryFetcherSetting, SetType)
{
    VT_DirectoryFetcherSetting fetcher;
    EXPECT_EQ(0, fetcher.SetType("IST_CAMERA"));
    EXPECT_EQ(IST_CAMERA, fetcher.GetType());
    // The setter wants the full name. The short form is refused and the type set before stays.
    EXPECT_EQ(-10038, fetcher.SetType("camera"));
    EXPECT_EQ(IST_CAMERA, fetcher.GetType());
}

TEST(SemanticSetting, NullFilterMakesADefaultFilter)
{
    VT_SemanticSetting setting;
    EXPECT_EQ("semantic_default", setting.GetName());
    EXPECT_FALSE(setting.GetReferenceObjectFilter());
    // An explicit null creates a filter with default contents: no target ROI names and four result
    // types. Without the key the setting keeps an empty reference, so callers must test it before
    // use.
    ASSERT_EQ(0, Read(setting, R"({"Name": "s", "TaskSettingNameArray": ["cp"], "ReferenceObjectFilter": null})"));
    VTRef<VT_ReferenceObjectFilter> filter = setting.GetReferenceObjectFilter();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->GetReferenceTargetROIDefNameArray().empty());
    EXPECT_EQ((std::vector<AtomicResultType>{ART_TEXT_LINE, ART_BARCODE, ART_TABLE_CELL, ART_FRAME}),
              filter->GetAtomicResultTypeArray());
    const Json::Value out = setting.GenerateJson();
    EXPECT_TRUE(out.isMember("ReferenceObjectFilter"));
    EXPECT_EQ("cp", out["TaskSettingNameArray"][0].asString());
}

TEST(SemanticSetting, WithoutFilterWritesNone)
{
    VT_SemanticSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"Name": "s", "TaskSettingNameArray": ["cp"]})"));
    // A filter that was never created is left out when writing. A null in its place would create
    // one on the next read.
    EXPECT_FALSE(setting.GenerateJson().isMember("ReferenceObjectFilter"));
}

TEST(SemanticSetting, EmptyTaskListIsRefused)
{
    VT_SemanticSetting setting;
    std::string text;
    // At least one task name is required. An empty list is a value error, a number inside the list
    // a type error.
    EXPECT_EQ(-10033, Read(setting, R"({"TaskSettingNameArray": []})", &text));
    EXPECT_EQ("SemanticSetting:TaskSettingNameArray invalid", text);
    EXPECT_EQ(-10031, Read(setting, R"({"TaskSettingNameArray": [1]})"));
}

}  // namespace
