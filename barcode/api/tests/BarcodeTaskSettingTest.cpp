/*
 * Checks how a barcode reader task setting starts out, how it reads JSON and how it settles on
 * format specifications. Read fills a setting from JSON text and returns a code, plus a message on
 * request; the getters then show what was kept. In the last test the names read from JSON are
 * looked up in a bound parameter document, and default specifications are appended where the named
 * ones leave formats uncovered. Nothing is resolved until a document is bound.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VT_QVLParameter.h"

namespace {

using namespace veltrosan;

TEST(BarcodeTaskSetting, Defaults)
{
    KJQ_BarcodeReaderTaskSetting setting;
    EXPECT_EQ("kjq_task_default", setting.GetName());
    EXPECT_EQ(BF_DEFAULT, setting.GetBarcodeFormatIds());
    std::vector<int> localization;
    for (const LocalizationModeStruct& mode : setting.GetLocalizationModes())
        localization.push_back(mode.GetMode());
    EXPECT_EQ((std::vector<int>{LM_CONNECTED_BLOCKS, LM_SCAN_DIRECTLY, LM_STATISTICS, LM_LINES}), localization);
    ASSERT_EQ(1u, setting.GetDeformationResistingModes().size());
    EXPECT_EQ(DRM_SKIP, setting.GetDeformationResistingModes()[0].mode);
    EXPECT_EQ(5, setting.GetDeformationResistingModes()[0].level);
    EXPECT_EQ(BCM_SKIP, setting.GetBarcodeComplementModes()[0].mode);
    EXPECT_EQ(DPMCRM_SKIP, setting.GetDpmCodeReadingModes()[0].mode);
    EXPECT_EQ(3u, setting.GetTextResultOrderModes().size());
    EXPECT_EQ((std::vector<SectionType>{ST_REGION_PREDETECTION, ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}),
              setting.getAllSectionTypes());

    // The value is const, so indexing a missing key yields null instead of inserting it. isNull
    // therefore passes for an absent key as well as for one written as null; the isMember check
    // below is the stricter one.
    const Json::Value json = setting.GenerateJson();
    EXPECT_TRUE(json["DeblurModes"].isNull());
    EXPECT_TRUE(json["BarcodeColourModes"].isNull());
    EXPECT_EQ(4u, json["LocalizationModes"].size());
    EXPECT_FALSE(json.isMember("BarcodeFormatSpecificationNameArray"));
}

TEST(BarcodeTaskSetting, KeyReadingCodesAndMessages)
{
    // A null message means the text is not compared for that row. The rows separate three
    // failures: -10031 for an element of the wrong type, such as a number in a list of objects,
    // -10032 for an unknown key, and -10033 for a value that is refused. An unknown key inside a
    // mode object is reported under the name of the list, so "Level" yields a message about
    // DeblurModes.
    struct Case {
        const char* json;
        int code;
        const char* message;
    } const cases[] = {
        {R"({"LocalizationModes": []})", -10033, "BarcodeReaderTaskSetting:LocalizationModes invalid"},
        {R"({"LocalizationModes": null})", -10033, "BarcodeReaderTaskSetting:LocalizationModes invalid"},
        {R"({"DeblurModes": []})", 0, nullptr},
        {R"({"ExpectedBarcodesCount": -5})", -10033, nullptr},
        {R"({"ExpectedBarcodesCount": -1})", 0, nullptr},
        {R"({"ExpectedBarcodesCount": 2147483647})", 0, nullptr},
        {R"({"ReturnBarcodeZoneClarity": 2})", -10033, nullptr},
        {R"({"BarcodeFormatSpecificationNameArray": []})", -10033, nullptr},
        {R"({"BarcodeFormatSpecificationNameArray": [3]})", -10031, nullptr},
        {R"({"DeblurModes": [{"Mode": "DM_SMOOTHING", "Level": 1}]})", -10032,
         "BarcodeReaderTaskSetting:DeblurModes invalid"},
        {R"({"DeblurModes": [5]})", -10031, nullptr},
        {R"({"Speed": 1})", -10032, "BarcodeReaderTaskSetting:Speed invalid"},
        {R"({"BarcodeFormatIds": ["BF_QR"]})", -10033, "BarcodeFormat:BarcodeFormatIds invalid"},
        {R"({"MaxThreadsInOneTask": 300})", -10033, nullptr},
    };
    // A fresh setting for each row keeps values stored by one case from hiding a failure in the
    // next.
    for (const Case& c : cases) {
        KJQ_BarcodeReaderTaskSetting setting;
        std::string text;
        EXPECT_EQ(c.code, Read(setting, c.json, &text)) << c.json;
        if (c.message) {
            EXPECT_EQ(c.message, text) << c.json;
        }
    }

    KJQ_BarcodeReaderTaskSetting setting;
    // An empty format list is accepted and gives mask 0, not the default mask. A null list element
    // keeps its place and becomes DM_SKIP, so two elements in the JSON still give two modes.
    ASSERT_EQ(0, Read(setting, R"({"BarcodeFormatIds": [], "DeblurModes": [{"Mode": "DM_SMOOTHING"}, null],
                                   "ExpectedBarcodesCount": -1})"));
    EXPECT_EQ(0u, setting.GetBarcodeFormatIds());
    ASSERT_EQ(2u, setting.GetDeblurModes().size());
    EXPECT_EQ(DM_SKIP, setting.GetDeblurModes()[1].GetMode());
    EXPECT_EQ(-1, setting.GetExpectedBarcodesCount());
    ASSERT_EQ(0, Read(setting, R"({"BarcodeFormatIds": ["BF_QR_CODE", "BF_ONED"]})"));
    // The names are combined by OR: 0x4000000 | 0x3007FF = 0x43007FF.
    EXPECT_EQ(0x4000000u | 0x3007FFu, setting.GetBarcodeFormatIds());
    // A failing list leaves the old one.
    EXPECT_EQ(-10033, Read(setting, R"({"LocalizationModes": [{"Mode": "LM_LINES"}, {"Mode": "LM_X"}]})"));
    // LM_LINES is valid and comes first, yet it is not kept. The four modes are still the
    // defaults, because no earlier read into this setting named LocalizationModes.
    EXPECT_EQ(4u, setting.GetLocalizationModes().size());
}

TEST(BarcodeTaskSetting, ResolvesSpecificationsByNameAndCoverage)
{
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    KJQ_BarcodeFormatSpecification mirrored;
    mirrored.SetName("bfs1_default");
    mirrored.SetBarcodeFormatIds(KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormatUnion());
    KJQ_BarcodeFormatSpecification everything;
    everything.SetName("bfs2_default");

    VTRef<KJQ_BarcodeFormatSpecification> a = MakeRef<KJQ_BarcodeFormatSpecification>();
    a->SetName("A");
    a->SetBarcodeFormatIds(BF_ALL);
    // The map gets a second reference to the same object, so the later mask changes made through a
    // are seen by settings that look "A" up in the document.
    document->GetBarcodeFormatSpecificationMap()["A"] = VTRef<VT_ParameterFieldBase>(a.get());

    // An unbound setting resolves nothing; after binding it fills once.
    KJQ_BarcodeReaderTaskSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"BarcodeFormatSpecificationNameArray": ["A"]})"));
    // Defaults may be added before binding, and a null one is ignored. They take effect at
    // SetQVLParameter, where "A" already covers BF_ALL and so neither default is appended.
    setting.AddDefaultFormatSpecification(&mirrored);
    setting.AddDefaultFormatSpecification(&everything);
    setting.AddDefaultFormatSpecification(nullptr);
    EXPECT_TRUE(setting.GetBarcodeFormatSpecificationArray().empty());
    setting.SetQVLParameter(document.get());
    EXPECT_EQ((std::vector<std::string>{"A"}), setting.GetSpecificationNameArray());
    ASSERT_EQ(1u, setting.GetBarcodeFormatSpecificationArray().size());
    EXPECT_EQ(a.get(), setting.GetBarcodeFormatSpecification(BF_QR_CODE));

    // A mask missing a bit of the first default brings that default in.
    a->SetBarcodeFormatIds(BF_ALL & ~BF_DOTCODE);
    // A new setting is needed because the first one has already been filled and would not show the
    // changed mask.
    KJQ_BarcodeReaderTaskSetting partial(document.get());
    ASSERT_EQ(0, Read(partial, R"({"BarcodeFormatSpecificationNameArray": ["A"]})"));
    partial.AddDefaultFormatSpecification(&mirrored);
    partial.AddDefaultFormatSpecification(&everything);
    EXPECT_EQ((std::vector<std::string>{"A", "bfs1_default"}), partial.GetSpecificationNameArray());
    // With A reduced to QR codes both defaults are appended, in the order they were added. The
    // DataMatrix lookup then passes over A and returns mirrored.
    a->SetBarcodeFormatIds(BF_QR_CODE);
    KJQ_BarcodeReaderTaskSetting narrow(document.get());
    ASSERT_EQ(0, Read(narrow, R"({"BarcodeFormatSpecificationNameArray": ["A"]})"));
    narrow.AddDefaultFormatSpecification(&mirrored);
    narrow.AddDefaultFormatSpecification(&everything);
    ASSERT_EQ(3u, narrow.GetBarcodeFormatSpecificationArray().size());
    EXPECT_EQ(&mirrored, narrow.GetBarcodeFormatSpecification(BF_DATAMATRIX));
    // Nothing covers PatchCode; the last one comes back.
    EXPECT_EQ(&everything, narrow.GetBarcodeFormatSpecification(BF_PATCHCODE));

    // Falling back to the last entry needs a list with entries; with none the lookup returns null,
    // which callers have to handle.
    KJQ_BarcodeReaderTaskSetting bare(document.get());
    EXPECT_EQ(nullptr, bare.GetBarcodeFormatSpecification(BF_QR_CODE));
}

}  // namespace
