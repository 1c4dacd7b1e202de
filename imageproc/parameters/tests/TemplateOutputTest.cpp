/*
 * Checks the text that GetTemplate writes: for one template, the objects it uses directly or
 * through bases and filters, and for "*", the whole document. Build reads a text and runs the
 * three product steps on it, so that the output includes task settings. The tests then parse the
 * output and compare the names in each section, or scan the raw text where the order of the keys
 * matters. Most of them share kRichTemplate, whose entries are laid out so that some are reached
 * by template T, some by U and some by neither.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "TemplateTestDoubles.h"
#include "falvex/VT_QVLParameter.h"

using namespace veltrosan;

namespace {

// A document read from the text and completed by the product stand-ins,
// as the router builds it.
VTRef<VT_QVLParameter> Build(const std::string& json,
                             const std::function<void(VT_QVLParameter&)>& beforeProducts = nullptr)
{
    // The checks in here are EXPECT and not ASSERT, because an ASSERT returns without a value and
    // so cannot be used in a function that returns one. After a failure the document is still
    // returned, and the calling test goes on with it.
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    std::string text;
    int code = doc->InitParameterFromString(json.c_str(), text);
    EXPECT_EQ(0, code) << text;
    // The hook runs after the read, which would otherwise reset the document, and ahead of the
    // product steps, so that they can resolve names the hook adds.
    if (beforeProducts)
        beforeProducts(*doc);
    char message[256] = {0};
    EXPECT_EQ(0, testdoubles::KJQ_CreateParameters(doc.get(), nullptr, message, sizeof message)) << message;
    EXPECT_EQ(0, testdoubles::LVZ_CreateParameters(doc.get(), "", message, sizeof message)) << message;
    EXPECT_EQ(0, testdoubles::PGZ_CreateParameters(doc.get(), nullptr, message, sizeof message)) << message;
    return doc;
}

std::vector<std::string> Names(const Json::Value& section)
{
    // A section that is missing reads as a null value, and looping over null gives no entries. The
    // result is then an empty list and not an error.
    std::vector<std::string> out;
    for (const Json::Value& entry : section)
        out.push_back(entry["Name"].asString());
    return out;
}

// Scans the text, because a parsed Json::Value keeps its members sorted by key and could not show
// the order in which they were written.
std::vector<std::string> TopLevelKeysInTextOrder(const std::string& text)
{
    std::vector<std::string> keys;
    std::size_t pos = 0;
    // Top-level members are the lines indented by one tab.
    while ((pos = text.find("\n\t\"", pos)) != std::string::npos) {
        // Skips the line break, the tab and the opening quote. Members further down are indented
        // by at least two tabs, so their quote does not directly follow the first tab and they do
        // not match.
        const std::size_t begin = pos + 3;
        const std::size_t end = text.find('"', begin);
        keys.push_back(text.substr(begin, end - begin));
        pos = end;
    }
    return keys;
}

// T reaches E through the filter of s, B directly, A as the base of B and C through the filter of
// B. U reaches D alone. The entries unused, ipUnused, fx and m2 are used by neither, so they must
// show up for "*" and nowhere else. Some entries stand ahead of their bases, such as bt before
// bbase and ipB before ipA.
const char* const kRichTemplate = R"({
    "LumivexTemplates": [
        {"Name": "T", "ImageSource": "dir", "ImageROIProcessingNameArray": ["B"], "SemanticProcessingNameArray": ["s"],
         "Timeout": -1, "MaxParallelTasks": 0, "OutputOriginalImage": 1},
        {"Name": "U", "ImageROIProcessingNameArray": ["D"]}],
    "ImageSourceOptions": [{"Name": "dir", "Type": "IST_DIRECTORY_FETCHER", "DirectoryPath": "/in", "Pages": [1, 2],
                            "PDFReadingMode": {"DPI": 200}}],
    "SemanticProcessingOptions": [{"Name": "s", "TaskSettingNameArray": ["cp"],
                                   "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["E"]}}],
    "TargetROIDefOptions": [
        {"Name": "A", "TaskSettingNameArray": ["lt"], "PauseFlag": 1},
        {"Name": "B", "BaseTargetROIDefName": "A", "TaskSettingNameArray": ["bt"],
         "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["C"]},
                      "Offset": {"FirstPoint": [0, 0], "SecondPoint": [50, 0], "ThirdPoint": [50, 50],
                                 "FourthPoint": [0, 50], "ReferenceObjectSizeType": "wholeimage"}}},
        {"Name": "C", "TaskSettingNameArray": ["bt"]},
        {"Name": "D", "TaskSettingNameArray": ["dt"]},
        {"Name": "E", "TaskSettingNameArray": ["bt"]},
        {"Name": "unused", "TaskSettingNameArray": ["bt"]}],
    "BarcodeReaderTaskSettingOptions": [
        {"Name": "bt", "BaseTaskSettingName": "bbase", "SpecificationNameArray": ["f1"],
         "SectionImageParameterArray": [{"Section": "ST_BARCODE_DECODING", "ImageParameterName": "ipB"}],
         "TerminateSetting": {"Section": "ST_BARCODE_DECODING", "Stage": "IRUT_DECODED_BARCODES"}},
        {"Name": "bbase", "MaxThreadsInOneTask": 2}],
    "LabelRecognizerTaskSettingOptions": [{"Name": "lt", "SpecificationNameArray": ["tl1"], "StartSection": "TEXT_LINE_LOCALIZATION"}],
    "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}],
    "CodeParserTaskSettingOptions": [{"Name": "cp", "CodeSpecifications": ["MRTD"]}],
    "ImageParameterOptions": [
        {"Name": "ipB", "BaseImageParameterName": "ipA", "IfEraseTextZone": 0},
        {"Name": "ipA", "ScaleDownThreshold": 1000,
         "BinarizationModes": [{"Mode": "BM_LOCAL_BLOCK", "BlockSizeX": 5}]},
        {"Name": "ipUnused"}],
    "BarcodeFormatSpecificationOptions": [{"Name": "f1", "BaseSpecificationName": "f0"}, {"Name": "f0"}, {"Name": "fx"}],
    "TextLineSpecificationOptions": [{"Name": "tl1", "CharacterModelName": "m1"}],
    "CharacterModelOptions": [{"Name": "m1"}, {"Name": "m2"}],
    "GlobalParameter": {"MaxTotalImageDimension": 100}
})";

TEST(TemplateOutput, EmptyDocumentWritesTheBuiltInObjects)
{
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    std::string text;
    ASSERT_EQ(0, doc->InitParameterFromString("{}", text));
    // The product steps have not run, so the document holds its built-in objects and nothing else.
    // Sections without entries are left out of the text, which leaves these four keys.
    const std::string out = doc->GetTemplate("*");
    EXPECT_EQ((std::vector<std::string>{"GlobalParameter", "ImageParameterOptions", "LumivexTemplates",
                                        "TargetROIDefOptions"}),
              TopLevelKeysInTextOrder(out));
    const Json::Value json = ParseJson(out);
    EXPECT_EQ((std::vector<std::string>{"Default"}), Names(json["LumivexTemplates"]));
    EXPECT_EQ((std::vector<std::string>{"roi_default"}), Names(json["TargetROIDefOptions"]));
    EXPECT_EQ((std::vector<std::string>{"ip_default"}), Names(json["ImageParameterOptions"]));
    EXPECT_EQ(0, json["GlobalParameter"]["MaxTotalImageDimension"].asInt());
    // Styled text: tab indentation, " : " between key and value, final line break.
    EXPECT_EQ('\n', out.back());
    EXPECT_NE(std::string::npos, out.find("\n\t\"GlobalParameter\" : \n\t{"));
}

TEST(TemplateOutput, UnknownAndEmptyNames)
{
    VTRef<VT_QVLParameter> doc = Build(kRichTemplate);
    EXPECT_EQ("", doc->GetTemplate("nothing"));
    // The empty name again means the first template, which is T. An unknown name gives an empty
    // text, not the text of some other template.
    EXPECT_EQ(doc->GetTemplate("T"), doc->GetTemplate(""));
}

TEST(TemplateOutput, OneTemplateWithEverythingItUses)
{
    // "fdef" is one of the barcode library's built-in specifications.
    std::string json = kRichTemplate;
    const std::string base = R"({"Name": "bbase", "MaxThreadsInOneTask": 2})";
    // The searched piece must match kRichTemplate character for character: if it is not found,
    // replace gets a position past the end and throws.
    json.replace(json.find(base), base.size(),
                 R"({"Name": "bbase", "MaxThreadsInOneTask": 2, "SpecificationNameArray": ["fdef"]})");
    // The text names fdef without defining it. It therefore has to be in the document's default
    // list before the barcode step runs, or that step would refuse the name.
    VTRef<VT_QVLParameter> doc = Build(json, [](VT_QVLParameter& set) {
        VTRef<testdoubles::Specification> fallback = MakeRef<testdoubles::Specification>();
        fallback->SetName("fdef");
        set.GetDefaultBarcodeFormatSpecifications().push_back(fallback);
    });

    const Json::Value out = ParseJson(doc->GetTemplate("T"));
    EXPECT_EQ((std::vector<std::string>{"T"}), Names(out["LumivexTemplates"]));
    EXPECT_EQ((std::vector<std::string>{"dir"}), Names(out["ImageSourceOptions"]));
    EXPECT_EQ((std::vector<std::string>{"s"}), Names(out["SemanticProcessingOptions"]));
    // The semantic filter's definitions, the template's, then bases and
    // filter references as they are found.
    EXPECT_EQ((std::vector<std::string>{"E", "B", "A", "C"}), Names(out["TargetROIDefOptions"]));
    EXPECT_EQ((std::vector<std::string>{"bt", "bbase"}), Names(out["BarcodeReaderTaskSettingOptions"]));
    EXPECT_EQ((std::vector<std::string>{"lt"}), Names(out["LabelRecognizerTaskSettingOptions"]));
    EXPECT_FALSE(out.isMember("DocumentNormalizerTaskSettingOptions"));
    // Entries used directly come first and bases after them: ipB is named by bt, and ipA is the
    // base of ipB. Specifications go the same way: f1 from bt, fdef from bbase, then f0 as the
    // base of f1.
    EXPECT_EQ((std::vector<std::string>{"ipB", "ip_default", "ipA"}), Names(out["ImageParameterOptions"]));
    EXPECT_EQ((std::vector<std::string>{"f1", "fdef", "f0"}), Names(out["BarcodeFormatSpecificationOptions"]));
    // For "*" the entries from the text come in name order, f0, f1, fx, whether used or not, and
    // the built-in fdef follows them.
    EXPECT_EQ((std::vector<std::string>{"f0", "f1", "fx", "fdef"}),
              Names(ParseJson(doc->GetTemplate("*"))["BarcodeFormatSpecificationOptions"]));
    EXPECT_EQ((std::vector<std::string>{"tl1"}), Names(out["TextLineSpecificationOptions"]));
    EXPECT_EQ((std::vector<std::string>{"m1"}), Names(out["CharacterModelOptions"]));
    EXPECT_EQ(100, out["GlobalParameter"]["MaxTotalImageDimension"].asInt());
    EXPECT_EQ("MRTD", out["CodeParserTaskSettingOptions"][0]["CodeSpecifications"][0].asString());
}

TEST(TemplateOutput, UnusedSectionsAreLeftOutButTheCodeParserStays)
{
    VTRef<VT_QVLParameter> doc = Build(kRichTemplate);
    const Json::Value out = ParseJson(doc->GetTemplate("U"));
    EXPECT_EQ((std::vector<std::string>{"D"}), Names(out["TargetROIDefOptions"]));
    EXPECT_EQ((std::vector<std::string>{"dt"}), Names(out["DocumentNormalizerTaskSettingOptions"]));
    // The written setting names ip_pgzDefault, yet the list below expects no ImageParameterOptions
    // section at all. The name alone is written, without an entry to go with it.
    EXPECT_EQ((std::vector<std::string>{"ip_pgzDefault"}),
              std::vector<std::string>{out["DocumentNormalizerTaskSettingOptions"][0]["SectionImageParameterArray"][1]
                                           ["ImageParameterName"].asString()});
    for (const char* absent : {"ImageSourceOptions", "SemanticProcessingOptions", "BarcodeReaderTaskSettingOptions",
                               "LabelRecognizerTaskSettingOptions", "BarcodeFormatSpecificationOptions",
                               "TextLineSpecificationOptions", "CharacterModelOptions", "ImageParameterOptions"})
        EXPECT_FALSE(out.isMember(absent)) << absent;
    // U has no semantic processing and so no use for cp, but the code parser section is written
    // all the same.
    EXPECT_TRUE(out.isMember("CodeParserTaskSettingOptions"));
}

TEST(TemplateOutput, WholeDocumentParsesBackToAnEqualDocument)
{
    for (const char* source : {kRichTemplate, "{}"}) {
        VTRef<VT_QVLParameter> first = Build(source);
        // The first output is compared with the second and not with the source, since writing adds
        // defaults and reorders entries. Reading it back also proves that the output passes the
        // document's own checks.
        const std::string out1 = first->GetTemplate("*");
        VTRef<VT_QVLParameter> second = Build(out1);
        const std::string out2 = second->GetTemplate("*");
        EXPECT_EQ(out1, out2);
        EXPECT_EQ(ParseJson(out1), ParseJson(out2));
        // And the objects behind the text agree.
        ASSERT_EQ(first->GetTargetROIDefs().size(), second->GetTargetROIDefs().size());
        // The sizes are compared first, and an ASSERT stops the test there. Each definition is
        // then looked up by name in the second document, so the order of the two maps does not
        // matter.
        for (const auto& named : first->GetTargetROIDefs())
            EXPECT_EQ(named.second->GenerateJson(), second->GetParameter<VT_TargetROIDef>(named.first)->GenerateJson());
        EXPECT_EQ(first->GetTemplate(first->GetFirstQVLName()), second->GetTemplate(second->GetFirstQVLName()));
    }
}

TEST(TemplateOutput, WholeDocumentHoldsEverySectionInByteOrder)
{
    VTRef<VT_QVLParameter> doc = Build(kRichTemplate);
    const std::string out = doc->GetTemplate("*");
    std::vector<std::string> keys = TopLevelKeysInTextOrder(out);
    std::vector<std::string> sorted = keys;
    // Strings compare byte by byte, so capital letters sort ahead of small ones. The same order
    // puts E before unused in the section checked below.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, keys);
    // kRichTemplate has 13 top-level keys, and each of them must come back.
    EXPECT_EQ(13u, keys.size());
    const Json::Value json = ParseJson(out);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D", "E", "unused"}), Names(json["TargetROIDefOptions"]));
    // Without the built-in definition there is nothing to attach the
    // barcode library's default task setting to.
    EXPECT_EQ((std::vector<std::string>{"bbase", "bt"}), Names(json["BarcodeReaderTaskSettingOptions"]));
    // The template's own -1 is written back as given.
    EXPECT_EQ(-1, json["LumivexTemplates"][0]["Timeout"].asInt());
}

}  // namespace
