/*
 * Checks how a VT_QVLParameter document turns JSON template text into named objects, and which
 * code and message it reports when the text is refused. Parse reads a text into a fresh document
 * and hands back document, code and message together, so many tests are tables of text, code and
 * message. A document can be filled in two ways: InitParameterFromString replaces what was read
 * before, while AppendParameterContent merges into the raw root, and a later
 * InitParameterFromString with a null text builds the objects from that root. Barcode and label
 * task settings exist only after a successful read has been followed by the matching testdoubles
 * CreateParameters call, so tests that look them up run both steps in that order.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "TemplateTestDoubles.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/PathHelper.h"

using namespace veltrosan;

namespace {

// Result of one read. The reference in doc keeps the document alive for as long as the test
// inspects objects it got from it.
struct Parsed {
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    int code = 0;
    std::string text;
};

// Starts from a new document each time, so no case sees what an earlier one left. The code is
// returned and not asserted, because many callers expect a failure; a caller that goes on to use
// the objects has to check it first.
Parsed Parse(const std::string& json)
{
    Parsed p;
    p.code = p.doc->InitParameterFromString(json.c_str(), p.text);
    return p;
}

// Nothing is read here: the built-in template, region definition, image parameter and global
// parameter already exist after construction, and GetImageDimension starts at 0.
TEST(TemplateDocument, ConstructionGivesTheBuiltInDefaults)
{
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    EXPECT_EQ("Default", doc->GetFirstQVLName());
    ASSERT_TRUE(doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_TRUE(doc->GetParameter<VT_LumivexSetting>("Default")->IsDefault());
    ASSERT_TRUE(doc->GetParameter<VT_TargetROIDef>("roi_default"));
    EXPECT_TRUE(doc->GetParameter<VT_TargetROIDef>("roi_default")->IsDefault());
    EXPECT_TRUE(doc->GetParameter<VT_ImageParameter>("ip_default"));
    ASSERT_TRUE(doc->GetGlobalParameter());
    EXPECT_EQ(0, doc->GetGlobalParameter()->GetImageDimension());
}

TEST(TemplateDocument, NullTextWithoutRootFails)
{
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    // A failed parse drops the root; a null text then has nothing to read.
    std::string text;
    ASSERT_EQ(-10030, doc->InitParameterFromString("{", text));
    EXPECT_EQ(-10030, doc->InitParameterFromString(nullptr, text));
    // The bare prefix is the whole message here, since no reader ran that could add a reason. The
    // built-in objects checked below are present even after two failures in a row.
    EXPECT_EQ("Json parse failed.:", text);
    EXPECT_TRUE(doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_TRUE(doc->GetParameter<VT_TargetROIDef>("roi_default"));
    EXPECT_TRUE(doc->GetParameter<VT_ImageParameter>("ip_default"));
}

TEST(TemplateDocument, TopLevelShapes)
{
    // An array is well-formed JSON, so it is refused for its kind with -10033 and not as a parse
    // error with -10030.
    Parsed array = Parse("[]");
    EXPECT_EQ(-10033, array.code);
    EXPECT_EQ("content is not a object", array.text);

    Parsed broken = Parse("{\"LumivexTemplates\": [");
    EXPECT_EQ(-10030, broken.code);
    // The prefix must stand at position 0 and something must follow it. The reader's own wording
    // is left open, so a different JsonCpp message does not break the test.
    EXPECT_EQ(0u, broken.text.find("Json parse failed.:"));
    EXPECT_GT(broken.text.size(), std::string("Json parse failed.:").size());

    Parsed empty = Parse("{}");
    EXPECT_EQ(0, empty.code);
    EXPECT_EQ("Successful.", empty.text);
    EXPECT_TRUE(empty.doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_TRUE(empty.doc->GetParameter<VT_TargetROIDef>("roi_default"));

    // Comments are accepted both ahead of the object and inside it, and an object holding nothing
    // but a comment reads like {}.
    Parsed comments = Parse("// a template\n{ /* nothing */ }");
    EXPECT_EQ(0, comments.code);
}

// Nested deeper than the JSON reader's limit, which makes the reader throw.
std::string DeeplyNested()
{
    // The brackets balance, 5000 opening and 5000 closing, so the depth is the one thing wrong
    // with this text.
    return "{\"LumivexTemplates\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
}

TEST(TemplateDocument, UnreadableTextsFailAsParseErrors)
{
    const std::string deep = DeeplyNested();
    // Several of these begin with a complete object and go wrong afterwards: a second object, a
    // stray word, an extra brace, a trailing comma. They fail only if the reader looks at the
    // whole text and does not stop at the end of the first value. The others close with the wrong
    // bracket or leave an object open.
    for (const std::string& json : {deep, std::string(R"({}{"LumivexTemplates": 3})"), std::string("{} x"),
                                     std::string("{}}"), std::string("{ ]"), std::string(" {\n}\n,"),
                                     std::string("{{}")}) {
        Parsed p = Parse(json);
        // The nested text is over 10000 characters long, so the failure output is cut to its first
        // 40.
        EXPECT_EQ(-10030, p.code) << json.substr(0, 40);
        EXPECT_EQ(0u, p.text.find("Json parse failed.:")) << p.text;
        EXPECT_GT(p.text.size(), std::string("Json parse failed.:").size()) << "the reader says why";
        // The document is still usable.
        EXPECT_TRUE(p.doc->GetParameter<VT_LumivexSetting>("Default"));
        // Reading a good text into the same document must succeed, which shows that the failure
        // left nothing behind to disturb the next read. A comment after the closing brace is not
        // counted as trailing content.
        std::string text;
        EXPECT_EQ(0, p.doc->InitParameterFromString("{} // a comment may follow", text)) << text;

        VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
        // A copy and not a reference: with a reference the comparison below would set the root
        // against itself and could not fail.
        const Json::Value before = doc->GetRoot();
        EXPECT_EQ(-10030, doc->AppendParameterContent(json.c_str()));
        EXPECT_EQ(before, doc->GetRoot());
    }
}

TEST(TemplateDocument, SectionOfTheWrongTypeNamesItsKey)
{
    // GlobalParameter has to be an object and the other listed sections have to be arrays, so each
    // key is given the opposite container. For example {"GlobalParameter": []} and
    // {"LumivexTemplates": {}} both give -10031, with the bare key as the whole message.
    for (const char* key : {"GlobalParameter", "ImageParameterOptions", "LumivexTemplates", "TargetROIDefOptions",
                            "SemanticProcessingOptions", "ImageSourceOptions", "CodeParserTaskSettingOptions",
                            "BarcodeReaderTaskSettingOptions", "LabelRecognizerTaskSettingOptions"}) {
        const std::string wrong = std::string(key) == "GlobalParameter" ? "[]" : "{}";
        Parsed p = Parse(std::string("{\"") + key + "\": " + wrong + "}");
        EXPECT_EQ(-10031, p.code) << key;
        EXPECT_EQ(key, p.text);
    }
}

TEST(TemplateDocument, OwnTemplatesDropTheBuiltInDefaults)
{
    // Template A names region R and the text defines it, so nothing refers to roi_default any more
    // and both built-in objects go.
    Parsed p = Parse(R"({"LumivexTemplates": [{"Name": "A", "ImageROIProcessingNameArray": ["R"]}],
                         "TargetROIDefOptions": [{"Name": "R"}]})");
    ASSERT_EQ(0, p.code) << p.text;
    EXPECT_FALSE(p.doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_FALSE(p.doc->GetParameter<VT_TargetROIDef>("roi_default"));
    EXPECT_EQ("A", p.doc->GetFirstQVLName());
    // An empty name stands for the first template, which is A here.
    EXPECT_EQ("A", p.doc->GetParameter<VT_LumivexSetting>("")->GetName());

    // A template that still names the built-in definition keeps it.
    Parsed named = Parse(R"({"LumivexTemplates": [{"Name": "A"}]})");
    ASSERT_EQ(0, named.code) << named.text;
    EXPECT_FALSE(named.doc->GetParameter<VT_LumivexSetting>("Default"));
    // Template A gives no ImageROIProcessingNameArray at all, and that is enough to count as
    // naming roi_default.
    EXPECT_TRUE(named.doc->GetParameter<VT_TargetROIDef>("roi_default"));

    // One named "Default" replaces the built-in one and stays.
    Parsed own = Parse(R"({"LumivexTemplates": [{"Name": "Default", "Timeout": 5}]})");
    ASSERT_EQ(0, own.code) << own.text;
    VTRef<VT_LumivexSetting> setting = own.doc->GetParameter<VT_LumivexSetting>("Default");
    ASSERT_TRUE(setting);
    // The name alone cannot tell the two apart, so IsDefault and the timeout of 5 show that this
    // is the object from the text.
    EXPECT_FALSE(setting->IsDefault());
    EXPECT_EQ(5, setting->GetTimeout());

    // Reading again starts from the built-in state.
    std::string text;
    ASSERT_EQ(0, p.doc->InitParameterFromString("{}", text));
    EXPECT_TRUE(p.doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_EQ("Default", p.doc->GetFirstQVLName());
}

// B and R2 are listed ahead of their bases A and R1, so a base has to be found wherever it stands
// in its section. C is based on an object that is built in and not in the text.
TEST(TemplateDocument, InheritingSections)
{
    Parsed p = Parse(R"({
        "ImageParameterOptions": [
            {"Name": "B", "BaseImageParameterName": "A", "IfEraseTextZone": 1},
            {"Name": "A", "ScaleDownThreshold": 4000},
            {"Name": "C", "BaseImageParameterName": "ip_default"}],
        "TargetROIDefOptions": [
            {"Name": "R2", "BaseTargetROIDefName": "R1"},
            {"Name": "R1", "PauseFlag": 1, "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["roi_default"]}}}]})");
    ASSERT_EQ(0, p.code) << p.text;
    VTRef<VT_ImageParameter> b = p.doc->GetParameter<VT_ImageParameter>("B");
    ASSERT_TRUE(b);
    // B sets nothing but IfEraseTextZone, so 4000 can only come from A. The name is not inherited:
    // B keeps its own and remembers A as its base.
    EXPECT_EQ(4000, b->GetScaleDownThreshold());
    EXPECT_TRUE(b->GetIfEraseTextZone());
    EXPECT_EQ("A", b->GetBaseName());
    EXPECT_EQ("B", b->GetName());
    // C sets no value of its own, so 2300 is what it takes over from ip_default.
    EXPECT_EQ(2300, p.doc->GetParameter<VT_ImageParameter>("C")->GetScaleDownThreshold());

    VTRef<VT_TargetROIDef> r1 = p.doc->GetParameter<VT_TargetROIDef>("R1");
    VTRef<VT_TargetROIDef> r2 = p.doc->GetParameter<VT_TargetROIDef>("R2");
    ASSERT_TRUE(r2);
    EXPECT_EQ(1, r2->GetPauseFlag());
    ASSERT_TRUE(r2->GetLocation().GetReferenceObjectFilter());
    // The pointers are compared, not the contents. R2 inherits the location of R1 but must hold a
    // filter object of its own, or a change made through one definition would show up in the
    // other.
    EXPECT_NE(r1->GetLocation().GetReferenceObjectFilter().get(), r2->GetLocation().GetReferenceObjectFilter().get());
    // Referenced through a location filter, the built-in definition stays.
    EXPECT_TRUE(p.doc->GetParameter<VT_TargetROIDef>("roi_default"));
}

// The first three texts never reach an entry without a base: A on itself, A and B on each other,
// and A leading into the ring of B and C without being part of it. These give -10038 and name the
// section. A base that does not exist gives -10033, and one that is not a string gives -10031 with
// the path to the member.
TEST(TemplateDocument, BaseNameFailures)
{
    const struct {
        const char* json;
        int code;
        const char* text;
    } cases[] = {
        {R"({"ImageParameterOptions": [{"Name": "A", "BaseImageParameterName": "A"}]})", -10038,
         "ImageParameterOptions: invalid baseName"},
        {R"({"ImageParameterOptions": [{"Name": "A", "BaseImageParameterName": "B"},
                                       {"Name": "B", "BaseImageParameterName": "A"}]})",
         -10038, "ImageParameterOptions: invalid baseName"},
        {R"({"TargetROIDefOptions": [{"Name": "A", "BaseTargetROIDefName": "B"},
                                     {"Name": "B", "BaseTargetROIDefName": "C"},
                                     {"Name": "C", "BaseTargetROIDefName": "B"}]})",
         -10038, "TargetROIDefOptions: invalid baseName"},
        {R"({"ImageParameterOptions": [{"Name": "A", "BaseImageParameterName": "nowhere"}]})", -10033,
         "nowhere:Json value invalid or value out of range."},
        {R"({"ImageParameterOptions": [{"Name": "A", "BaseImageParameterName": 3}]})", -10031,
         "ImageParameterOptions[A].BaseImageParameterName:Json type invalid."},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.json);
        EXPECT_EQ(c.code, p.code) << c.json;
        EXPECT_EQ(c.text, p.text) << c.json;
    }
}

// Names of the entries of a long chain, in the order of their numbers.
std::string ChainName(int i)
{
    // Padding to six digits makes name order equal number order for 0 to 999999: r000009 sorts
    // before r000010, while r9 would sort after r10. The tests below rely on this. Any int fits
    // into the 16 characters.
    char text[16];
    std::snprintf(text, sizeof(text), "r%06d", i);
    return text;
}

TEST(TemplateDocument, LongBaseChainsAreReadInLinearTime)
{
    // Each entry is based on the next; listed last first, so that creation
    // in name order starts at the far end of the chain.
    const int length = 100000;
    std::string json = "{\"TargetROIDefOptions\": [";
    for (int i = length - 1; i >= 0; --i) {
        json += "{\"Name\": \"" + ChainName(i) + "\"";
        // Only r099999 has no base, and it alone sets PauseFlag; each other entry names the one
        // after it. The value read at r000000 has therefore passed through 99999 steps of
        // inheritance, a depth at which one nested call per base could exhaust the stack.
        if (i + 1 < length)
            json += ", \"BaseTargetROIDefName\": \"" + ChainName(i + 1) + "\"";
        else
            json += ", \"PauseFlag\": 1";
        // The loop counts down, so i is 0 for the entry written last, and that one takes no comma.
        json += i ? "}," : "}";
    }
    json += "]}";
    Parsed p = Parse(json);
    ASSERT_EQ(0, p.code) << p.text;
    VTRef<VT_TargetROIDef> first = p.doc->GetParameter<VT_TargetROIDef>(ChainName(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(1, first->GetPauseFlag()) << "inherited down the whole chain";
    EXPECT_EQ(ChainName(1), first->GetBaseName());
    EXPECT_EQ(static_cast<std::size_t>(length) + 1, p.doc->GetTargetROIDefs().size()) << "with roi_default";

    // The same chain closed into a ring is refused.
    const std::string last = "\"PauseFlag\": 1";
    // The searched text occurs once, in r099999. Replacing it makes r000000 the base of that
    // entry, so following the bases from any entry leads back to it and none is left to start
    // from.
    json.replace(json.find(last), last.size(), "\"BaseTargetROIDefName\": \"" + ChainName(0) + "\"");
    Parsed ring = Parse(json);
    EXPECT_EQ(-10038, ring.code);
    EXPECT_EQ("TargetROIDefOptions: invalid baseName", ring.text);
}

TEST(TemplateDocument, LongReferenceChainsAreCheckedInLinearTime)
{
    // Each definition takes its regions from the one before; the template
    // names the last one.
    const int length = 100000;
    // The template names r099999, whose filter names r099998, and so on down to r000000, which has
    // no filter. Checking the names and collecting the tasks both have to follow all 100000
    // definitions without visiting any of them again and again.
    std::string json = "{\"LumivexTemplates\": [{\"Name\": \"T\", \"ImageROIProcessingNameArray\": [\"" +
                       ChainName(length - 1) + "\"]}], \"BarcodeReaderTaskSettingOptions\": [{\"Name\": \"bt\"}], " +
                       "\"TargetROIDefOptions\": [";
    for (int i = 0; i < length; ++i) {
        json += "{\"Name\": \"" + ChainName(i) + "\", \"TaskSettingNameArray\": [\"bt\"]";
        if (i > 0)
            json += ", \"Location\": {\"ReferenceObjectFilter\": {\"ReferenceTargetROIDefNameArray\": [\"" +
                    ChainName(i - 1) + "\"]}}";
        // The loop counts up here, so the entry without a comma is the one where i + 1 equals
        // length.
        json += i + 1 < length ? "}," : "}";
    }
    json += "]}";
    Parsed p = Parse(json);
    ASSERT_EQ(0, p.code) << p.text;
    // Zeroed, so that it prints as an empty string if the call fails without writing a message.
    char message[256] = {0};
    ASSERT_EQ(0, testdoubles::KJQ_CreateParameters(p.doc.get(), nullptr, message, sizeof message)) << message;
    // The section holds a single setting, bt, but the list has one item per definition reached:
    // 100000 definitions that each name bt give 100000 items.
    EXPECT_EQ(static_cast<std::size_t>(length), p.doc->GetTaskSettings("T", TT_BARCODE).size()) << "one per region";
}

// An entry whose name is missing, empty, of the wrong type or repeated cannot be told by its name,
// so the message gives its index, counted from 0. In the case with two entries called a, the
// second is the one refused, hence [1]. Once the name is good, a bad value is reported by the
// member, as with ScaleDownThreshold.
TEST(TemplateDocument, EntryNamesOfInheritingSections)
{
    const struct {
        const char* entries;
        int code;
        const char* text;
    } cases[] = {
        {R"([{"ScaleDownThreshold": 600}])", -10034, "ImageParameterOptions[0] Name:"},
        {R"([{"Name": ""}])", -10033, "ImageParameterOptions[0] Name:Json value invalid or value out of range."},
        {R"([{"Name": 1}])", -10031, "ImageParameterOptions[0] Name:Json type invalid."},
        {R"([{"Name": "a"}, 7])", -10031, "ImageParameterOptions[1] :Json type invalid."},
        {R"([{"Name": "a"}, {"Name": "a"}])", -10035, "ImageParameterOptions[1] Name:"},
        {R"([{"Name": "a", "ScaleDownThreshold": 5}])", -10033, "ImageParameter:ScaleDownThreshold invalid"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(std::string(R"({"ImageParameterOptions": )") + c.entries + "}");
        EXPECT_EQ(c.code, p.code) << c.entries;
        // The texts of -10034 and -10035 are the message table's; only
        // their subject is checked here.
        EXPECT_EQ(0u, p.text.find(c.text)) << p.text;
    }
}

// The same code covers different sections, but each has its own wording. Task settings share one
// set of names across their sections: t in the barcode section followed by t in the label section
// is refused, and the message names the later section.
TEST(TemplateDocument, DuplicateNamesAreRefused)
{
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"({"LumivexTemplates": [{"Name": "a"}, {"Name": "a"}]})", "Lumivex has duplicated name"},
        {R"({"SemanticProcessingOptions": [{"Name": "s", "TaskSettingNameArray": ["x"]}, {"Name": "s"}]})",
         "SemanticSettings has duplicated name"},
        {R"({"ImageSourceOptions": [{"Name": "f", "Type": "IST_DIRECTORY_FETCHER"}, {"Name": "f"}]})",
         "ImageSourceOption has duplicated name"},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t"}], "LabelRecognizerTaskSettingOptions": [{"Name": "t"}]})",
         "LabelRecognizerTaskSettingOptions:t"},
        {R"({"DocumentNormalizerTaskSettingOptions": [{"Name": "t"}, {"Name": "t"}]})",
         "DocumentNormalizerTaskSettingOptions:t"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.json);
        EXPECT_EQ(-10035, p.code) << c.json;
        EXPECT_EQ(c.text, p.text);
    }
}

// Covers entries that are not objects and members with bad values in sections without base names.
// A source entry without a Type gives -10031, while a Type that is a string but not accepted gives
// -10033 and repeats the string, whether it looks like a known kind (IST_CAMERA) or not (usb).
TEST(TemplateDocument, PlainSectionEntryErrors)
{
    const struct {
        const char* json;
        int code;
        const char* text;
    } cases[] = {
        {R"({"LumivexTemplates": [3]})", -10031, "Lumivex[0]:Successful."},
        {R"({"LumivexTemplates": [{"Name": 3}]})", -10031, "Lumivex[0]:Name inValid"},
        {R"({"SemanticProcessingOptions": [3]})", -10031, "SemanticProcessing[0]:Successful."},
        {R"({"ImageSourceOptions": [3]})", -10031, "ImageSourceOption[0]:Successful."},
        {R"({"ImageSourceOptions": [{"Name": "c"}]})", -10031, "ImageSourceOption Type:Successful."},
        {R"({"ImageSourceOptions": [{"Name": "c", "Type": "IST_CAMERA"}]})", -10033,
         "IST_CAMERA: ImageSoure type is not support yet"},
        {R"({"ImageSourceOptions": [{"Name": "c", "Type": "IST_SCANNER"}]})", -10033,
         "IST_SCANNER: ImageSoure type is not support yet"},
        {R"({"ImageSourceOptions": [{"Name": "c", "Type": "usb"}]})", -10033, "usb: ImageSoure type is not support yet"},
        {R"({"ImageSourceOptions": [{"Name": "c", "Type": "IST_DIRECTORY_FETCHER", "Recursive": 2}]})", -10033,
         "DirectoryFetcher:Recursive invalid"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.json);
        EXPECT_EQ(c.code, p.code) << c.json;
        EXPECT_EQ(c.text, p.text) << c.json;
    }
}

// Each section here is well formed by itself; what fails is a name that leads nowhere. In the
// second case cp does have a code parser entry and is still reported as undefined. In the text
// that passes further down, region definition r lists cp as well. An unknown image source has a
// code of its own, -10063.
TEST(TemplateDocument, ReferencesAreChecked)
{
    const struct {
        const char* json;
        int code;
        const char* text;
    } cases[] = {
        {R"({"TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["t"]}]})", -10037,
         "Task name : t referenced in TargetROIDef : r is undefined"},
        {R"({"SemanticProcessingOptions": [{"Name": "s", "TaskSettingNameArray": ["cp"]}],
             "CodeParserTaskSettingOptions": [{"Name": "cp"}]})",
         -10037, "Task name : cp referenced in Semantic Setting : s is undefined"},
        {R"({"LumivexTemplates": [{"Name": "a", "ImageSource": "nowhere"}]})", -10063,
         "nowhere is an invalid ImageSource name"},
        {R"({"LumivexTemplates": [{"Name": "a", "ImageROIProcessingNameArray": ["x"]}]})", -10037,
         "x is an invalid TargetROIDef name."},
        {R"({"TargetROIDefOptions": [{"Name": "r", "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["y"]}}}]})",
         -10037, "y is an invalid TargetROIDef name."},
        {R"({"LumivexTemplates": [{"Name": "a", "SemanticProcessingNameArray": ["s"]}]})", -10037,
         "s is an invalid SemanticSetting name."},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.json);
        EXPECT_EQ(c.code, p.code) << c.json;
        EXPECT_EQ(c.text, p.text) << c.json;
    }

    // Template b gives an empty ImageSource, which counts as having none and is not looked up. The
    // sections also come in an order where names are used ahead of their definitions, so
    // references are resolved after reading.
    Parsed ok = Parse(R"({"LumivexTemplates": [{"Name": "a", "ImageSource": "f", "SemanticProcessingNameArray": ["s"]},
                                               {"Name": "b", "ImageSource": ""}],
        "ImageSourceOptions": [{"Name": "f", "Type": "IST_DIRECTORY_FETCHER", "DirectoryPath": "/in"}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["bt", "cp"]}],
        "SemanticProcessingOptions": [{"Name": "s", "TaskSettingNameArray": ["cp"]}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
        "CodeParserTaskSettingOptions": [{"Name": "cp"}]})");
    ASSERT_EQ(0, ok.code) << ok.text;
    VTRef<VT_ImageSourceSetting> source = ok.doc->GetParameter<VT_ImageSourceSetting>("f");
    ASSERT_TRUE(source);
    // The lookup goes by the general setting type, and the Type string decided which class was
    // created. The cast proves that class; source still holds the reference, so the raw pointer
    // stays valid.
    auto* fetcher = dynamic_cast<VT_DirectoryFetcherSetting*>(source.get());
    ASSERT_NE(nullptr, fetcher);
    EXPECT_EQ("/in", fetcher->GetDirectory());
    VTRef<VT_TargetROIDef> r = ok.doc->GetParameter<VT_TargetROIDef>("r");
    EXPECT_EQ(TT_BARCODE, r->GetTaskType("bt"));
    EXPECT_EQ(TT_CODEPARSER, r->GetTaskType("cp"));
    // This name is neither listed in r nor defined in the text, and it still gives TT_TEXT.
    EXPECT_EQ(TT_TEXT, r->GetTaskType("lvz_task_default"));
    // The code parser section is handed on as JSON text including its key. Both sides are parsed,
    // so spacing and line breaks do not matter.
    EXPECT_EQ(ParseJson(R"({"CodeParserTaskSettingOptions": [{"Name": "cp"}]})"),
              ParseJson(ok.doc->GetCodeParserSetting()));
}

// An empty object is allowed and leaves the dimension at 0. A Name is refused with -10032, unlike
// in the array sections. A dimension of -1 is accepted but reads back as 0, the same as when it is
// not given.
TEST(TemplateDocument, GlobalParameter)
{
    Parsed empty = Parse(R"({"GlobalParameter": {}})");
    ASSERT_EQ(0, empty.code);
    EXPECT_EQ(0, empty.doc->GetGlobalParameter()->GetImageDimension());
    Parsed set = Parse(R"({"GlobalParameter": {"MaxTotalImageDimension": 4000000}})");
    ASSERT_EQ(0, set.code);
    EXPECT_EQ(4000000, set.doc->GetGlobalParameter()->GetImageDimension());
    Parsed named = Parse(R"({"GlobalParameter": {"Name": "g"}})");
    EXPECT_EQ(-10032, named.code);
    EXPECT_EQ("GlobalParameter:Name invalid", named.text);
    Parsed unset = Parse(R"({"GlobalParameter": {"MaxTotalImageDimension": -1}})");
    ASSERT_EQ(0, unset.code);
    EXPECT_EQ(0, unset.doc->GetGlobalParameter()->GetImageDimension());
}

TEST(TemplateDocument, AppendParameterContentChecksBeforeMerging)
{
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    ASSERT_EQ(0, doc->AppendParameterContent(R"({"ImageParameterOptions": [{"Name": "p1"}],
                                                 "GlobalParameter": {"MaxTotalImageDimension": 7}})"));
    // Taken by value, so it stays as it is whatever the calls below do to the root.
    const Json::Value before = doc->GetRoot();
    // The new name p2 stands ahead of the duplicate p1. If entries were merged while being
    // checked, p2 would already be in the root when the error turns up, and the comparison below
    // would fail. The next call tries the same with p3 ahead of an entry that is not an object.
    EXPECT_EQ(-10035, doc->AppendParameterContent(R"({"ImageParameterOptions": [{"Name": "p2"}, {"Name": "p1"}]})"));
    EXPECT_EQ(-10031, doc->AppendParameterContent(R"({"ImageParameterOptions": [{"Name": "p3"}, 4]})"));
    EXPECT_EQ(-10030, doc->AppendParameterContent("{"));
    EXPECT_EQ(-10033, doc->AppendParameterContent("[1]"));
    // A null text has its own code here. It does not mean building from the root, as it does for
    // InitParameterFromString.
    EXPECT_EQ(-10002, doc->AppendParameterContent(nullptr));
    EXPECT_EQ(before, doc->GetRoot());

    ASSERT_EQ(0, doc->AppendParameterContent(R"({"GlobalParameter": {"MaxTotalImageDimension": 9}})"));
    // A value already in the root wins: the call succeeds, but 7 stays and 9 is dropped.
    EXPECT_EQ(7, doc->GetRoot()["GlobalParameter"]["MaxTotalImageDimension"].asInt());
}

TEST(TemplateDocument, AppendedEmptyTextOnlyMakesTheRootAnObject)
{
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    std::string text;
    // The failed read is there on purpose, to leave a null root. The append then has to turn null
    // into an empty object even though it brings no members.
    ASSERT_EQ(-10030, doc->InitParameterFromString("{", text));
    ASSERT_TRUE(doc->GetRoot().isNull());
    ASSERT_EQ(0, doc->AppendParameterContent(" {} "));
    EXPECT_EQ(Json::Value(Json::objectValue), doc->GetRoot());
    for (const char* blank : {"{}", "\t{\r\n}\n", "{ /* none */ }", "{} // none"}) {
        VTRef<VT_QVLParameter> other = MakeRef<VT_QVLParameter>();
        ASSERT_EQ(-10030, other->InitParameterFromString("{", text));
        ASSERT_EQ(0, other->AppendParameterContent(blank)) << blank;
        EXPECT_EQ(Json::Value(Json::objectValue), other->GetRoot()) << blank;
        ASSERT_EQ(0, other->InitParameterFromString(blank, text)) << blank;
        // The root mirrors the text that was read and stays empty, although the document does hold
        // the built-in objects.
        EXPECT_EQ(Json::Value(Json::objectValue), other->GetRoot()) << blank;
        EXPECT_EQ(OQ_GetErrorString(0), text) << blank;
    }
    // With the root an object again, a null text works, where it failed with -10030 after a failed
    // read alone.
    ASSERT_EQ(0, doc->InitParameterFromString(nullptr, text)) << text;
    EXPECT_TRUE(doc->GetParameter<VT_LumivexSetting>("Default"));

    ASSERT_EQ(0, doc->AppendParameterContent(R"({"ImageParameterOptions": [{"Name": "p1"}]})"));
    const Json::Value before = doc->GetRoot();
    // The other side of the same rule: with members already in the root, an empty object changes
    // nothing.
    EXPECT_EQ(0, doc->AppendParameterContent("{}"));
    EXPECT_EQ(before, doc->GetRoot());
}

TEST(TemplateDocument, PresetsMergeAndBuildFromTheRoot)
{
    // The three appended texts each bring a LumivexTemplates array with one entry. Their entries
    // are joined in one array of 3, in the order of the calls, and no objects are built until the
    // null text below asks for it.
    VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
    ASSERT_EQ(0, doc->AppendParameterContent(R"({"LumivexTemplates": [{"Name": "ReadBarcodes_Default",
                                                                        "ImageROIProcessingNameArray": ["roi_read"]}],
                                                 "TargetROIDefOptions": [{"Name": "roi_read"}]})"));
    ASSERT_EQ(0, doc->AppendParameterContent(R"({"LumivexTemplates": [{"Name": "RecognizeTextLines_Default"}],
                                                 "ImageParameterOptions": [{"Name": "ip_text", "ScaleDownThreshold": 900}]})"));
    ASSERT_EQ(0, doc->AppendParameterContent(R"({"LumivexTemplates": [{"Name": "NormalizeDocument_Default"}]})"));
    ASSERT_EQ(3u, doc->GetRoot()["LumivexTemplates"].size());

    std::string text;
    ASSERT_EQ(0, doc->InitParameterFromString(nullptr, text)) << text;
    for (const char* name : {"ReadBarcodes_Default", "RecognizeTextLines_Default", "NormalizeDocument_Default"})
        EXPECT_TRUE(doc->GetParameter<VT_LumivexSetting>(name)) << name;
    // Presets are read without dropping the built-in template.
    EXPECT_TRUE(doc->GetParameter<VT_LumivexSetting>("Default"));
    EXPECT_TRUE(doc->GetParameter<VT_TargetROIDef>("roi_read"));
    EXPECT_EQ(900, doc->GetParameter<VT_ImageParameter>("ip_text")->GetScaleDownThreshold());
    // The first template is the first one appended. It is not the built-in Default, nor
    // NormalizeDocument_Default, which would come first by name.
    EXPECT_EQ("ReadBarcodes_Default", doc->GetFirstQVLName());

    // A template text replaces the presets.
    ASSERT_EQ(0, doc->InitParameterFromString("{}", text));
    EXPECT_FALSE(doc->GetParameter<VT_LumivexSetting>("ReadBarcodes_Default"));
}

TEST(TemplateDocument, ShippedPresetFilesLieBesideTheCoreLibrary)
{
    std::string directory;
    // The file names are joined on directly below, so the directory has to end with a separator.
    ASSERT_TRUE(PathHelper::GetDLLDirectory("Ostrune", directory));
    for (const char* file : {"KJQ-PresetTemplates.json", "LVZ-PresetTemplates.json", "PGZ-PresetTemplates.json"}) {
        std::ifstream in(directory + file);
        ASSERT_TRUE(in) << directory + file;
        std::ostringstream content;
        content << in.rdbuf();
        // A new document per file, so a name used in two of the files cannot clash. Each text is
        // both merged and read as a template of its own, because the two ways check it
        // differently.
        VTRef<VT_QVLParameter> doc = MakeRef<VT_QVLParameter>();
        EXPECT_EQ(0, doc->AppendParameterContent(content.str().c_str())) << file;
        std::string text;
        EXPECT_EQ(0, doc->InitParameterFromString(content.str().c_str(), text)) << file << ": " << text;
    }
}

TEST(TemplateDocument, TaskSettingsOfATemplate)
{
    // T lists b and a; b leads on to c through its filter, and nothing leads to unused. Both b and
    // a name bt, which is how the same setting comes to be listed twice.
    Parsed p = Parse(R"({
        "LumivexTemplates": [{"Name": "T", "ImageROIProcessingNameArray": ["b", "a"]}],
        "TargetROIDefOptions": [
            {"Name": "a", "TaskSettingNameArray": ["bt"]},
            {"Name": "b", "TaskSettingNameArray": ["bt", "lt"],
             "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["c"]}}},
            {"Name": "c", "TaskSettingNameArray": ["bt2"]},
            {"Name": "unused", "TaskSettingNameArray": ["bt2"]}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}, {"Name": "bt2"}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}]})");
    ASSERT_EQ(0, p.code) << p.text;
    char message[256] = {0};
    ASSERT_EQ(0, testdoubles::KJQ_CreateParameters(p.doc.get(), nullptr, message, sizeof message)) << message;
    ASSERT_EQ(0, testdoubles::LVZ_CreateParameters(p.doc.get(), "T", message, sizeof message)) << message;

    // Traced: b gives bt, a gives bt, then c, reached through the filter of b, gives bt2. Without
    // unused being left out there would be a second bt2.
    std::vector<std::string> barcode;
    for (const VTRef<VT_ParameterFieldBase>& task : p.doc->GetTaskSettings("T", TT_BARCODE))
        barcode.push_back(task->GetName());
    // Definitions in the template's order, then those their filters name;
    // a setting used twice is listed twice.
    EXPECT_EQ((std::vector<std::string>{"bt", "bt", "bt2"}), barcode);
    ASSERT_EQ(1u, p.doc->GetTaskSettings("T", TT_TEXT).size());
    EXPECT_TRUE(p.doc->GetTaskSettings("T", TT_TABLE).empty());
    // An unknown template gives an empty list, just like a task type the template does not use, so
    // a caller cannot tell the two apart from the result.
    EXPECT_TRUE(p.doc->GetTaskSettings("nothing", TT_BARCODE).empty());

    std::vector<std::string> defs;
    for (const VTRef<VT_TargetROIDef>& def : p.doc->GetTargetROIDefArray("T"))
        defs.push_back(def->GetName());
    // This list differs from the task list above in two ways: it does not follow the template's
    // order, which is b then a, and it leaves out c, which is named only by a filter. Called
    // without a name it holds all four definitions.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), defs);
    EXPECT_EQ(4u, p.doc->GetTargetROIDefArray().size());
    EXPECT_TRUE(p.doc->GetTargetROIDefArray("nothing").empty());
    EXPECT_TRUE(p.doc->GetTaskSetting(TT_BARCODE, "bt2"));
    // A setting is found by type and name together: bt2 is a barcode setting, so asking for it
    // under another type finds nothing.
    EXPECT_FALSE(p.doc->GetTaskSetting(TT_TEXT, "bt2"));
    EXPECT_FALSE(p.doc->GetTaskSetting(TT_CODEPARSER, "bt2"));
}

TEST(TemplateDocument, AddTaskSetting)
{
    Parsed p = Parse("{}");
    ASSERT_EQ(0, p.code);
    VTRef<VT_ParameterFieldBase> setting = MakeRef<testdoubles::BarcodeTaskSetting>(p.doc.get());
    EXPECT_FALSE(p.doc->AddTaskSetting("nothing", "x", TT_BARCODE, setting));
    // A code parser task is recorded by name and type only and must come without a setting object.
    // The two checks that follow show that the refused call registered neither the type nor the
    // name; the same call with an empty reference is accepted.
    EXPECT_FALSE(p.doc->AddTaskSetting("roi_default", "cp", TT_CODEPARSER, setting));
    EXPECT_EQ(0u, p.doc->GetTaskTypes().count("cp"));
    EXPECT_TRUE(p.doc->GetParameter<VT_TargetROIDef>("roi_default")->GetTaskSettingNameArray().empty());

    EXPECT_TRUE(p.doc->AddTaskSetting("roi_default", "cp", TT_CODEPARSER, VTRef<VT_ParameterFieldBase>()));
    EXPECT_EQ(TT_CODEPARSER, p.doc->GetTaskTypes().at("cp"));
    VTRef<VT_TargetROIDef> roi = p.doc->GetParameter<VT_TargetROIDef>("roi_default");
    EXPECT_EQ(TT_CODEPARSER, roi->GetTaskType("cp"));

    // The form without a region name adds to the built-in roi_default. The reference roi was
    // fetched before this call and still shows the new name, so the document hands out its own
    // object and not a copy. Names stand in the order they were added.
    p.doc->AddTaskSetting("kjq_task_default", TT_BARCODE, setting);
    EXPECT_EQ(setting, p.doc->GetTaskSetting(TT_BARCODE, "kjq_task_default"));
    EXPECT_EQ((std::vector<std::string>{"cp", "kjq_task_default"}), roi->GetTaskSettingNameArray());

    // Only the built-in definition takes default task settings.
    Parsed own = Parse(R"({"TargetROIDefOptions": [{"Name": "roi_default"}]})");
    ASSERT_EQ(0, own.code) << own.text;
    own.doc->AddTaskSetting("kjq_task_default", TT_BARCODE, setting);
    // Having the right name is not enough: this roi_default came from the text, so IsDefault would
    // not hold, and the call leaves the document without the setting.
    EXPECT_FALSE(own.doc->GetTaskSetting(TT_BARCODE, "kjq_task_default"));
}

// Reading the text leaves the product sections unresolved; the CreateParameters call builds the
// settings, follows their base names and checks what they refer to. So bt gets its 2 threads from
// base, which is listed after it.
TEST(TemplateDocument, ProductSectionsThroughTheContract)
{
    Parsed p = Parse(R"({
        "TargetROIDefOptions": [{"Name": "roi_default", "TaskSettingNameArray": ["bt"]}],
        "BarcodeReaderTaskSettingOptions": [
            {"Name": "bt", "BaseTaskSettingName": "base", "SpecificationNameArray": ["f1"]},
            {"Name": "base", "MaxThreadsInOneTask": 2}],
        "BarcodeFormatSpecificationOptions": [{"Name": "f1"}]})");
    ASSERT_EQ(0, p.code) << p.text;
    char message[256] = {0};
    ASSERT_EQ(0, testdoubles::KJQ_CreateParameters(p.doc.get(), nullptr, message, sizeof message)) << message;
    auto* bt = dynamic_cast<VT_TaskSettingBase*>(p.doc->GetTaskSetting(TT_BARCODE, "bt").get());
    ASSERT_NE(nullptr, bt);
    EXPECT_EQ(2, bt->GetMaxThreadsInOneTask());
    EXPECT_EQ(p.doc.get(), bt->GetQVLParameter());
    // bt names no image parameter for any section, so it falls back to ip_default. The references
    // are compared, which means it must be the document's own object and not an equal one.
    EXPECT_EQ(p.doc->GetParameter<VT_ImageParameter>("ip_default"), bt->GetImageParameter(ST_BARCODE_DECODING));
    EXPECT_EQ(p.doc->GetParameter<VT_ImageParameter>("ip_default"), bt->getImageParaForSimplifiedSetting());

    Parsed badImage = Parse(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "bt", "SectionImageParameterArray": [
        {"Section": "ST_BARCODE_DECODING", "ImageParameterName": "ip_missing"}]}]})");
    // The read succeeds although ip_missing does not exist. The name is looked up by the product
    // step, which reports it through its return code and the message buffer.
    ASSERT_EQ(0, badImage.code);
    EXPECT_EQ(-10037, testdoubles::KJQ_CreateParameters(badImage.doc.get(), nullptr, message, sizeof message));
    EXPECT_STREQ("ip_missing is an invalid ImageParameter name.", message);

    Parsed badSpec = Parse(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "bt", "SpecificationNameArray": ["fx"]}]})");
    ASSERT_EQ(0, badSpec.code);
    EXPECT_EQ(-10037, testdoubles::KJQ_CreateParameters(badSpec.doc.get(), nullptr, message, sizeof message));
    EXPECT_STREQ("fx is a invalid BarcodeFormatSpecification name.", message);
}

}  // namespace
