/*
 * Checks the functions that read template text into a parameter set, write it back as text or to a
 * file, look up templates and image sources, and build the dependency graph of a template's
 * regions. Output variables are often preset to a marker such as 5 or -7, so that a value left
 * alone can be told from one that was written. Ownership differs by function: sets and graphs come
 * back as raw pointers that the tests wrap in a VTRef, text goes back through FKW_FreeBuffer, and
 * settings are only borrowed from the set.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>

#include <vector>

#include <gtest/gtest.h>

#include "ApiTestUtil.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_CommonTaskObject.h"
#include "falvex/VT_ImageSourceSetting.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTTaskOutput.h"
#include "testsupport/TempDir.h"

namespace {

using namespace veltrosan;
using apitest::Parse;

// The first template sets all four values and an image source, and the second leaves them out, so
// the lookups can be tested with and without a source. The order matters, because an empty name
// means the first template.
const char kTemplate[] = R"({
    "LumivexTemplates": [
        {"Name": "first", "ImageROIProcessingNameArray": ["region"], "ImageSource": "files",
         "OutputOriginalImage": 1, "MaxParallelTasks": 3, "Timeout": 700, "MinImageCaptureInterval": 20},
        {"Name": "second", "ImageROIProcessingNameArray": ["region"]}],
    "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["bt"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
    "ImageSourceOptions": [{"Name": "files", "Type": "IST_DIRECTORY_FETCHER"}]
})";

// Returns an empty string when the file cannot be opened, so a missing file shows up as a
// difference from the expected text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CreateQVLParameter, ReportsCodeAndMessageAndAlwaysGivesASet)
{
    apitest::ParsedSet parsed = Parse(kTemplate);
    ASSERT_TRUE(parsed.set);
    EXPECT_EQ(0, parsed.code) << parsed.message;
    EXPECT_EQ("Successful.", parsed.message);
    EXPECT_EQ(1, parsed.set->GetReferenceCount()) << "handed out with no reference of its own";

    // Both outputs start with values that success does not give, so the checks below prove that
    // success is written too.
    int code = 1;
    char message[64] = "untouched";
    // Null text is not an error: it gives a set that holds a template named "Default".
    VTRef<VT_QVLParameter> defaults(FKW_CreateQVLParameter(&code, nullptr, message, sizeof(message)));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(0, code);
    EXPECT_STREQ("Successful.", message);
    EXPECT_TRUE(defaults->GetParameter<VT_LumivexSetting>("Default"));

    // A region naming a task setting that no section defines.
    VTRef<VT_QVLParameter> unknown(FKW_CreateQVLParameter(&code, R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["r"]}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["nowhere"]}]})", message, sizeof(message)));
    // A failed parse still returns a set, so the caller has an object to release whatever the code
    // says.
    ASSERT_TRUE(unknown);
    EXPECT_EQ(-10037, code);
    EXPECT_NE(std::string::npos, std::string(message).find("nowhere")) << message;

    // The size passed is 20 although the array holds 64, so the message must stop at 19 characters
    // plus the terminating zero.
    VTRef<VT_QVLParameter> broken(FKW_CreateQVLParameter(&code, "{\"LumivexTemplates\": [", message, 20));
    ASSERT_TRUE(broken);
    EXPECT_EQ(-10030, code);
    EXPECT_EQ(19u, std::string(message).size()) << "cut to fit and zero-terminated";
}

TEST(OutputQVLSettings, GivesZeroTerminatedTextOrUnknownError)
{
    apitest::ParsedSet parsed = Parse(kTemplate);
    int code = 5;
    char* text = FKW_OutputQVLSettings(parsed.set.get(), "second", &code);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, code) << "success is written too";
    const std::string expected = parsed.set->GetTemplate("second");
    // std::string reads up to the first zero, so equality also shows that the text ends where it
    // should.
    EXPECT_EQ(expected, std::string(text));
    // The function takes the address of the pointer and sets the pointer to null. The second call
    // therefore meets a null buffer, and the third a null address; both must be accepted.
    FKW_FreeBuffer(reinterpret_cast<void**>(&text));
    EXPECT_EQ(nullptr, text);
    FKW_FreeBuffer(reinterpret_cast<void**>(&text));
    FKW_FreeBuffer(nullptr);

    // An unknown name writes -10000 here, whereas the file version below returns -10036 for it.
    // With a null set the code is not written at all and keeps its 5.
    code = 5;
    EXPECT_EQ(nullptr, FKW_OutputQVLSettings(parsed.set.get(), "missing", &code));
    EXPECT_EQ(-10000, code);
    code = 5;
    EXPECT_EQ(nullptr, FKW_OutputQVLSettings(nullptr, "second", &code));
    EXPECT_EQ(5, code);
    EXPECT_EQ(nullptr, FKW_OutputQVLSettings(parsed.set.get(), nullptr, &code));
}

// On Linux, writes to /dev/full fail for lack of space. Buffered output may meet that error only
// when it is flushed or closed, so checking the open alone would report success.
TEST(OutputQVLSettingsToFile, WritesTheTextOrReportsWhyNot)
{
    apitest::ParsedSet parsed = Parse(kTemplate);
    const testsupport::TempDir dir("fkw_api");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.File("out.json");
    ASSERT_EQ(0, FKW_OutputQVLSettingsToFile(parsed.set.get(), "first", path.c_str()));
    EXPECT_EQ(parsed.set->GetTemplate("first"), ReadFile(path));

    // An unknown template does not touch the file.
    EXPECT_EQ(-10036, FKW_OutputQVLSettingsToFile(parsed.set.get(), "missing", path.c_str()));
    // The file still holds the text of the first call, so the failed lookup neither emptied nor
    // replaced it.
    EXPECT_EQ(parsed.set->GetTemplate("first"), ReadFile(path));

    const std::string missingDir = dir.File("no/such/dir/out.json");
    EXPECT_EQ(-10058, FKW_OutputQVLSettingsToFile(parsed.set.get(), "first", missingDir.c_str()));
    // Opening for reading shows that the call did not create the missing directories and the file
    // in them.
    std::FILE* probe = std::fopen(missingDir.c_str(), "r");
    EXPECT_EQ(nullptr, probe);
    if (probe)
        std::fclose(probe);

    // The open succeeds but the data never reaches the device.
    EXPECT_EQ(-10058, FKW_OutputQVLSettingsToFile(parsed.set.get(), "*", "/dev/full"));
    // A null path is reported like a file that cannot be written, while a null set gets the
    // general error code.
    EXPECT_EQ(-10058, FKW_OutputQVLSettingsToFile(parsed.set.get(), "first", nullptr));
    EXPECT_EQ(-10000, FKW_OutputQVLSettingsToFile(nullptr, "first", path.c_str()));
}

TEST(TemplateQueries, LookUpByNameWithEmptyMeaningFirst)
{
    apitest::ParsedSet parsed = Parse(kTemplate);
    QVLParameterBase* set = parsed.set.get();
    EXPECT_STREQ("first", FKW_GetQVLSettingName(set, ""));
    EXPECT_STREQ("second", FKW_GetQVLSettingName(set, "second"));
    EXPECT_EQ(nullptr, FKW_GetQVLSettingName(set, "missing"));
    EXPECT_EQ(nullptr, FKW_GetQVLSettingName(set, nullptr));
    EXPECT_EQ(nullptr, FKW_GetQVLSettingName(nullptr, ""));

    // The marker -7 differs from every value in the template, so an output that was not written is
    // easy to see.
    int raw = -7, parallel = -7, timeout = -7, interval = -7;
    EXPECT_EQ(nullptr, FKW_GetQVLSettingInfos(set, "missing", &raw, &parallel, &timeout, &interval));
    for (int untouched : {raw, parallel, timeout, interval})
        EXPECT_EQ(-7, untouched) << "outputs left as the caller set them";
    VT_LumivexSetting* first = FKW_GetQVLSettingInfos(set, "first", &raw, &parallel, &timeout, &interval);
    ASSERT_NE(nullptr, first);
    // The same address as the set's own setting, so the pointer is borrowed and lasts only as long
    // as the set does.
    EXPECT_EQ(parsed.set->GetParameter<VT_LumivexSetting>("first").get(), first);
    EXPECT_EQ(1, raw);
    EXPECT_EQ(3, parallel);
    EXPECT_EQ(700, timeout);
    EXPECT_EQ(20, interval);

    int type = -7;
    VT_ImageSourceSetting* source = FKW_GetImageSourceSetting(set, first, &type);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ("files", source->GetName());
    EXPECT_EQ(static_cast<int>(source->GetType()), type);
    type = -7;
    // Only the returned setting matters here. It names no image source, so the lookup gives null
    // and leaves type at its marker.
    VT_LumivexSetting* second = FKW_GetQVLSettingInfos(set, "second", &raw, &parallel, &timeout, &interval);
    EXPECT_EQ(nullptr, FKW_GetImageSourceSetting(set, second, &type));
    EXPECT_EQ(-7, type);
}

// The template capture lists only labels, and codes joins the graph through the location filter of
// labels. The regions p and q refer to each other, which parsing accepts: the loop is reported
// only when a graph is built for the template named loop.
const char kGraphTemplate[] = R"({
    "LumivexTemplates": [
        {"Name": "capture", "ImageROIProcessingNameArray": ["labels"]},
        {"Name": "loop", "ImageROIProcessingNameArray": ["p"]}],
    "TargetROIDefOptions": [
        {"Name": "codes", "TaskSettingNameArray": ["bt"]},
        {"Name": "labels", "TaskSettingNameArray": ["bt"],
         "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["codes"]}}},
        {"Name": "p", "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["q"]}}},
        {"Name": "q", "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["p"]}}}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}]
})";

// A task with one empty localisation tree.
class LocalizingTask : public VT_CommonTaskObject {
public:
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    // The type listed here is the one given to the tree below. Together with the region and task
    // names it makes up the section id that the graph test looks for,
    // [labels][bt][BARCODE_LOCALIZATION].
    std::vector<SectionType> GetTaskAllSections() override { return {ST_BARCODE_LOCALIZATION}; }
    VTRef<VTParameterTree> CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase*, const std::string& definition,
                                                             const std::string& task) override
    {
        return VTRef<VTParameterTree>(new VTParameterTree(definition, task, ST_BARCODE_LOCALIZATION));
    }
};

using CreateGraphFunction = VTDependencyGraph* (*)(QVLParameterBase*, const char*, int*);

// The function as the router binds it: by name from the library file.
CreateGraphFunction BindCreateDependencyGraph()
{
    // Finds the file that holds a function already linked in, so that the library can be looked
    // for in the same directory. Unlike most calls here, dladdr returns 0 on failure.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FKW_CreateQVLParameter), &info) == 0)
        return nullptr;
    const std::string linked = info.dli_fname;
    // A path such as /a/b/x gives /a/b/libFalvex.so. Without a slash, rfind gives npos, adding 1
    // wraps it to 0, and the bare file name is left to the loader's search. The handle stays open
    // because the returned function pointer needs the library loaded.
    void* handle = dlopen((linked.substr(0, linked.rfind('/') + 1) + "libFalvex.so").c_str(), RTLD_NOW);
    return handle ? reinterpret_cast<CreateGraphFunction>(dlsym(handle, "FKW_CreateDependencyGraph")) : nullptr;
}

TEST(CreateDependencyGraph, BuildsTheTemplateGraphWithImageSectionGraphs)
{
    CreateGraphFunction create = BindCreateDependencyGraph();
    ASSERT_NE(nullptr, create);
    apitest::ParsedSet parsed = Parse(kGraphTemplate);
    ASSERT_EQ(0, parsed.code) << parsed.message;

    int code = 5;
    VTRef<VTDependencyGraph> graph(create(parsed.set.get(), "capture", &code));
    ASSERT_TRUE(graph);
    EXPECT_EQ(0, code);
    EXPECT_EQ(1, graph->GetReferenceCount()) << "handed out with no reference of its own";
    VTTargetROIDef* labels = graph->GetTargetROIDefNode("labels");
    ASSERT_NE(nullptr, labels);
    // The filter in labels makes codes its parent, and labels, which no other region of this
    // template refers to, is the only output.
    EXPECT_EQ(std::vector<VTTargetROIDef*>{graph->GetTargetROIDefNode("codes")}, labels->GetParentDefNodes());
    EXPECT_EQ(std::vector<VTTargetROIDef*>{labels}, graph->GetOutputDefNodes());
    // Level 3 for the end node agrees with a chain of codes, then labels, then the end.
    EXPECT_EQ(3, graph->GetTargetROIDefNode("TargetROIDef_End_Node")->GetPriorityLevel());
    code = 5;
    VTRef<VTDependencyGraph> firstTemplate(create(parsed.set.get(), "", &code));
    EXPECT_EQ(0, code) << "the empty name is the first template";
    ASSERT_TRUE(firstTemplate);
    EXPECT_NE(nullptr, firstTemplate->GetTargetROIDefNode("labels"));

    // Each loaded image gets its section graph, with the sections of the tasks.
    VTRef<testdoubles::BarcodeTaskSetting> setting = MakeRef<testdoubles::BarcodeTaskSetting>();
    VTRef<LocalizingTask> task(new LocalizingTask);
    ASSERT_EQ(0, task->InitTaskSetting(setting.get(), "labels", "bt"));
    // The task object has to be in place before the image is loaded, because the section graph
    // made for that image takes its sections from the tasks.
    labels->GetTargetDefSetting()->taskSettings.at("bt")->SetTaskObject(VTRef<VT_TaskObjectBase>(task.get()));
    // A single-channel image of 20 rows and 30 columns, every pixel set to 7.
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(20, 30, CV_8UC1, cv::Scalar(7))));
    VTRef<VTTaskOutput> first;
    ASSERT_TRUE(graph->LoadSourceImageToQueue(image.get(), first, 100));
    // The number 1 selects the cache of the only image loaded so far. The pointers read from the
    // cache below are borrowed, so this reference must stay alive while they are used.
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(graph.get(), 1);
    ASSERT_TRUE(cache);
    auto* sections = dynamic_cast<SectionDependencyGraph*>(cache->GetSectionGraph());
    ASSERT_NE(nullptr, sections);
    EXPECT_NE(nullptr, sections->GetSection("[labels][bt][BARCODE_LOCALIZATION]"));
    // Asserted first, since the next check calls a method on the same task phase.
    ASSERT_NE(nullptr, cache->GetDefinitionPhase("labels")->GetTaskPhase("bt"));
    EXPECT_EQ("[labels][bt][BARCODE_LOCALIZATION]",
              cache->GetDefinitionPhase("labels")->GetTaskPhase("bt")->GetFirstSectionId());
}

// Each failure returns null and differs only in its code: -10038 for the loop and -10036 for an
// unknown template. The code is set back to 5 before each case so that a value from the one before
// cannot pass as a new result.
TEST(CreateDependencyGraph, FailuresGiveNoGraphAndTheirCode)
{
    apitest::ParsedSet parsed = Parse(kGraphTemplate);
    ASSERT_EQ(0, parsed.code) << parsed.message;
    int code = 5;
    EXPECT_EQ(nullptr, FKW_CreateDependencyGraph(parsed.set.get(), "loop", &code));
    EXPECT_EQ(-10038, code) << "p and q reference each other";
    code = 5;
    EXPECT_EQ(nullptr, FKW_CreateDependencyGraph(parsed.set.get(), "missing", &code));
    EXPECT_EQ(-10036, code);
    code = 5;
    EXPECT_EQ(nullptr, FKW_CreateDependencyGraph(nullptr, "capture", &code));
    EXPECT_EQ(nullptr, FKW_CreateDependencyGraph(parsed.set.get(), nullptr, &code));
    EXPECT_EQ(5, code) << "not written for null arguments";
}

}  // namespace
