/*
 * Checks the router's settings operations against the real image-processing library, with stub
 * product libraries that count calls and can refuse a template. Most tests load kTemplates through
 * the fixture's Init, call one operation and then look at three things: the code and message, the
 * settings as Output shows them, and whether cached options survived. Captures are imitated by
 * MarkCaptureStarted and NotifyCaptureEnded, and callbacks by holding the API lock. Two lifetime
 * tests at the end destroy a router while a thread or a worker is still using its engine. The
 * library loaders are shared by the whole process, so load failures and call counts carry over
 * between tests.
 */
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "binding/QVL_ProductModuleManager.h"
#include "binding/tests/stubs/StubAccess.h"
#include "falvex/ProductParaFuncLoader.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "ostrune/ErrorCode.h"
#include "settings/LumivexInner.h"
#include "testsupport/TaskFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;

// This program binds no barcode module, and test stubs for text lines and
// documents; Falvex's simplified tasks come from its own test modules.
const bool kModulesChosen = [] {
    // Runs during static initialisation, before a test can trigger a load. The chain stops at the
    // first name that is not accepted, and SetUp then fails each fixture test.
    QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
    ProductParaFuncLoader* simplified = ProductParaFuncLoader::GetInstance();
    return modules.GetBarcodeLoader().SetSearchedModuleName("KitTestRouterNoBarcode") &&
           modules.GetTextLineLoader().SetSearchedModuleName("KitTestRouterTextLine") &&
           modules.GetDocumentLoader().SetSearchedModuleName("KitTestRouterDocument") &&
           simplified->SetModuleName(TT_BARCODE, "KitTestBarcodeProduct") &&
           simplified->SetModuleName(TT_TEXT, "KitTestLabelProduct") &&
           simplified->SetModuleName(TT_TABLE, "KitTestDocumentProduct");
}();

// Each template leads through a region to one task, and the option array holding the task decides
// the product: "lines" goes to region "text", task "lt", and so to the label recognizer.
// "FailProductLines" has the same content, but the text-line stub refuses it. The template
// "read-barcodes" takes a preset's short name and reads text, to show that the settings win over
// the short name.
const char kTemplates[] = R"({
    "LumivexTemplates": [
        {"Name": "Default", "ImageROIProcessingNameArray": ["bars"]},
        {"Name": "barcodes", "ImageROIProcessingNameArray": ["bars"]},
        {"Name": "lines", "ImageROIProcessingNameArray": ["text"]},
        {"Name": "FailProductLines", "ImageROIProcessingNameArray": ["text"]},
        {"Name": "pages", "ImageROIProcessingNameArray": ["page"]},
        {"Name": "read-barcodes", "ImageROIProcessingNameArray": ["text"]}],
    "TargetROIDefOptions": [
        {"Name": "bars", "TaskSettingNameArray": ["bt"]},
        {"Name": "text", "TaskSettingNameArray": ["lt"]},
        {"Name": "page", "TaskSettingNameArray": ["dt"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
    "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
    "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}]
})";

// The message of EC_CALL_REJECTED_WHEN_CAPTURING, expected from the operations that take a buffer.
const char kBusy[] = "Failed to call the function while capturing in progress.";

class LumivexInnerTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so no test runs against libraries it did not
    // choose.
    void SetUp() override { ASSERT_TRUE(kModulesChosen); }

    int Init(const char* json)
    {
        // Emptied first, so a message seen afterwards belongs to this call.
        m_message[0] = '\0';
        return m_inner.InitSettingsFromString(json, m_message, sizeof(m_message));
    }
    // Folds text and code into one string: the settings on success, otherwise for example "error
    // -10000".
    std::string Output(const char* name)
    {
        // Starts as a non-zero value, so an operation that forgot to set the code would show up as
        // "error 1".
        int code = 1;
        char* text = m_inner.OutputSettings(name, &code);
        std::string out = text ? text : "";
        delete[] text;
        return code == 0 ? out : "error " + std::to_string(code);
    }
    // Hands back its own reference, so a test can compare identity and count what the router still
    // holds.
    VTRef<LumivexOptions> CacheOptions(const std::string& name)
    {
        VTRef<LumivexOptions> options(new LumivexOptions());
        m_inner.CacheOptions(name, options);
        return options;
    }

    // Made anew for each test, starting with the preset templates.
    LumivexInner m_inner;
    char m_message[256] = "";
};

TEST_F(LumivexInnerTest, ShortNamesStandForPresetsUnlessTheSettingsDefineThem)
{
    const struct {
        const char* given;
        const char* used;
    } presets[] = {
        {"default", "Default"},
        {"read-barcodes", "ReadBarcodes_Default"},
        {"recognize-textlines", "RecognizeTextLines_Default"},
        {"detect-document-boundaries", "DetectDocumentBoundaries_Default"},
        {"detect-and-normalize-document", "DetectAndNormalizeDocument_Default"},
        {"normalize-document", "NormalizeDocument_Default"},
        {"Read-Barcodes", "Read-Barcodes"},  // exact, case-sensitive
        {"custom", "custom"},
    };
    // Still on the presets alone, where none of the short names is a template of its own.
    for (const auto& c : presets)
        EXPECT_EQ(c.used, m_inner.TransformTemplateName(c.given)) << c.given;

    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    // The same short name now stays as it is because kTemplates defines it, while
    // "recognize-textlines", which it lacks, still goes to its preset.
    EXPECT_EQ("read-barcodes", m_inner.TransformTemplateName("read-barcodes"));
    EXPECT_EQ("RecognizeTextLines_Default", m_inner.TransformTemplateName("recognize-textlines"));
}

TEST_F(LumivexInnerTest, FailedSettingsTextKeepsThePreviousSettingsAndOptions)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    EXPECT_STREQ("Successful.", m_message);
    VTRef<LumivexOptions> options = CacheOptions("lines");
    // The one object now sits in both places the router keeps options, so both can be checked.
    m_inner.SetCurrentOptions(options);

    // Broken syntax and, below, valid JSON that is not an object fail at different stages; neither
    // may disturb the settings.
    EXPECT_EQ(EC_JSON_PARSE_FAILED, Init("{ not json"));
    EXPECT_NE(std::string::npos, std::string(m_message).find("Json parse failed.")) << m_message;
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Init("[1, 2]"));
    EXPECT_NE(std::string::npos, Output("lines").find("\"lines\""));
    // Compares references, so an equal but newly made options object would not pass.
    EXPECT_EQ(options, m_inner.GetCachedOptions("lines"));
    EXPECT_EQ(options, m_inner.GetCurrentOptions());

    // A text that is taken replaces the settings and forgets the options.
    ASSERT_EQ(0, Init(R"({"LumivexTemplates": [{"Name": "other"}]})")) << m_message;
    EXPECT_FALSE(m_inner.GetCachedOptions("lines"));
    EXPECT_FALSE(m_inner.GetCurrentOptions());
    // The count falls from three to one: the cache and the current slot have let go, and the
    // test's own reference is left.
    EXPECT_EQ(1, options->GetReferenceCount());
    // "lines" went with the old settings, which shows that a new text replaces them rather than
    // adding to them.
    EXPECT_EQ("error -10000", Output("lines"));
}

TEST_F(LumivexInnerTest, SettingsFromAFile)
{
    char message[128] = "";
    EXPECT_EQ(EC_FILE_NOT_FOUND, m_inner.InitSettingsFromFile("/nonexistent/settings.json", message, sizeof(message)));
    EXPECT_STREQ("The file is not found.", message);
    // A null path is reported like a missing file.
    EXPECT_EQ(EC_FILE_NOT_FOUND, m_inner.InitSettingsFromFile(nullptr, message, sizeof(message)));
    // A directory opens, then fails on its first read.
    EXPECT_EQ(EC_FILE_NOT_FOUND, m_inner.InitSettingsFromFile(testing::TempDir().c_str(), message, sizeof(message)));
    EXPECT_STREQ("The file is not found.", message);

    // The process id keeps test programs running side by side from sharing the file.
    const std::string path = testing::TempDir() + "router-settings-" + std::to_string(getpid()) + ".json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the router reads it.
    std::ofstream(path) << kTemplates;
    EXPECT_EQ(0, m_inner.InitSettingsFromFile(path.c_str(), message, sizeof(message))) << message;
    std::remove(path.c_str());
    EXPECT_NE(std::string::npos, Output("pages").find("\"page\""));
}

TEST_F(LumivexInnerTest, ChangingOperationsAreRefusedWhileCapturing)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    // Taken before the capture begins, to compare with the output after the refused calls.
    const std::string before = Output("lines");
    tagSimplifiedLumivexSettings simplified{};
    // Sets the flags without starting a thread, so the refusals depend on the flag alone.
    m_inner.MarkCaptureStarted();

    const std::string path = testing::TempDir() + "router-busy-" + std::to_string(getpid()) + ".json";
    // A valid settings file, so that a refusal can't be mistaken for a read or parse error, and a
    // text taken by mistake would remove "lines".
    std::ofstream(path) << R"({"LumivexTemplates": [{"Name": "x"}]})";
    // The operations that change settings; copiesMessage marks those that have a buffer to fill.
    const struct {
        const char* operation;
        std::function<int(char*, int)> call;
        bool copiesMessage;
    } refused[] = {
        {"InitSettings", [&](char* b, int n) { return m_inner.InitSettingsFromString("{}", b, n); }, true},
        {"InitSettingsFromFile", [&](char* b, int n) { return m_inner.InitSettingsFromFile(path.c_str(), b, n); }, true},
        {"UpdateSettings", [&](char* b, int n) { return m_inner.UpdateSettings("lines", &simplified, b, n); }, true},
        {"ResetSettings", [&](char*, int) { return m_inner.ResetSettings(); }, false},
        {"AppendParameterContent",
         [&](char*, int) { return m_inner.AppendParameterContent(R"({"LumivexTemplates": [{"Name": "y"}]})"); },
         false},
        {"InitParameter", [&](char*, int) { return m_inner.InitParameter(); }, false},
    };
    for (const auto& c : refused) {
        char buffer[128] = "untouched";
        EXPECT_EQ(EC_CALL_REJECTED_WHEN_CAPTURING, c.call(buffer, sizeof(buffer))) << c.operation;
        // The starting text must survive in the rows whose operation has no buffer.
        EXPECT_STREQ(c.copiesMessage ? kBusy : "untouched", buffer) << c.operation;
    }
    std::remove(path.c_str());
    // Reading goes on; nothing changed.
    EXPECT_EQ(before, Output("lines"));
    bool barcode = false, textLine = false, document = false, codeParser = false;
    // Reading operations look at re-entry and not at the capture flag, so they work here.
    EXPECT_EQ(0, m_inner.ContainsTask("lines", barcode, textLine, document, codeParser));
    EXPECT_TRUE(textLine);

    // Needed before the fixture goes: the router's destructor would otherwise stop and wait for a
    // capture that no thread will end.
    m_inner.NotifyCaptureEnded();
    EXPECT_FALSE(m_inner.IsCapturing());
    EXPECT_EQ(0, m_inner.ResetSettings());
}

TEST_F(LumivexInnerTest, OperationsCalledWhileThisThreadHoldsTheApiLockAreRefused)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    tagSimplifiedLumivexSettings simplified{};
    bool barcode = false, textLine = false, document = false, codeParser = false;
    // As an application callback would, inside an operation that holds the lock.
    ApiLock::Scope outer(m_inner.GetApiLock());
    // Were the outer scope refused, it would hold nothing and the calls below would succeed.
    ASSERT_FALSE(outer.Refused());
    // Both reading and changing operations belong here, unlike under a capture. None runs now, so
    // the code can come from re-entry alone.
    const struct {
        const char* operation;
        std::function<int()> call;
    } operations[] = {
        {"InitSettings", [&] { return m_inner.InitSettingsFromString("{}", nullptr, 0); }},
        {"InitSettingsFromFile", [&] { return m_inner.InitSettingsFromFile("/nonexistent", nullptr, 0); }},
        {"ResetSettings", [&] { return m_inner.ResetSettings(); }},
        {"OutputSettingsToFile", [&] { return m_inner.OutputSettingsToFile("lines", "/nonexistent/x.json"); }},
        {"GetSimplifiedSettings", [&] { return m_inner.GetSimplifiedSettings("lines", &simplified); }},
        {"UpdateSettings", [&] { return m_inner.UpdateSettings("lines", &simplified, nullptr, 0); }},
        {"ContainsTask", [&] { return m_inner.ContainsTask("lines", barcode, textLine, document, codeParser); }},
        {"AppendParameterContent", [&] { return m_inner.AppendParameterContent("{}"); }},
        {"InitParameter", [&] { return m_inner.InitParameter(); }},
        {"OutputSettings",
         [&] {
             // OutputSettings reports through a pointer, so this row turns it into a returned code
             // like the others.
             int code = 0;
             EXPECT_EQ(nullptr, m_inner.OutputSettings("lines", &code));
             return code;
         }},
    };
    for (const auto& c : operations)
        EXPECT_EQ(EC_CALL_REJECTED_WHEN_CAPTURING, c.call()) << c.operation;
    // Other threads wait for the lock instead.
    EXPECT_TRUE(m_inner.GetApiLock().HeldByThisThread());
    // The thread asks who holds the lock without trying to take it, so joining it while the outer
    // scope is open doesn't block.
    std::thread other([&] { EXPECT_FALSE(m_inner.GetApiLock().HeldByThisThread()); });
    other.join();
}

TEST_F(LumivexInnerTest, AppendingAndRebuildingForgetTheCachedOptions)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    VTRef<LumivexOptions> options = CacheOptions("lines");
    m_inner.SetCurrentOptions(options);
    // The new template uses region "page", which kTemplates already defines.
    EXPECT_EQ(0, m_inner.AppendParameterContent(R"({"LumivexTemplates": [{"Name": "added",
        "ImageROIProcessingNameArray": ["page"]}]})"));
    EXPECT_FALSE(m_inner.GetCachedOptions("lines"));
    EXPECT_FALSE(m_inner.GetCurrentOptions());
    // Appending drops the options at once, although the new template can't be used until the
    // rebuild below.
    EXPECT_EQ(1, options->GetReferenceCount());
    EXPECT_EQ("error -10000", Output("added"));  // held as text, not yet in the model

    // A fresh entry, because the append has already emptied the cache and the rebuild must be seen
    // to empty it too.
    CacheOptions("pages");
    EXPECT_EQ(0, m_inner.InitParameter());
    EXPECT_FALSE(m_inner.GetCachedOptions("pages"));
    // The rebuild took in the text that was held since the append.
    EXPECT_NE(std::string::npos, Output("added").find("\"added\""));
    // Template names must be unique over all the text held, and "lines" is there from kTemplates.
    EXPECT_EQ(EC_JSON_NAME_VALUE_DUPLICATED, m_inner.AppendParameterContent(R"({"LumivexTemplates": [{"Name": "lines"}]})"));
}

TEST_F(LumivexInnerTest, AbsentBarcodeModuleIsReportedOnceAndThenDropsFromTheDefaultTemplate)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    bool barcode = false, textLine = false, document = false, codeParser = false;
    // Before any attempt to load it, the default template still has its barcode
    // task (the process-wide loader has tried already when the test is repeated).
    QVL_ProductModuleLoader& loader = QVL_ProductModuleManager::m_Instance.GetBarcodeLoader();
    // The short name becomes "Default", the one name for which CheckTaskType takes failed
    // libraries into account.
    EXPECT_EQ(0, m_inner.ContainsTask("default", barcode, textLine, document, codeParser));
    // On a first run no load was tried, so the flag is true; on a repeated run the loader has
    // already failed and the flag is false.
    EXPECT_EQ(!loader.isLoadFailed(), barcode);

    // Reading the barcode parts of a template with a missing module is no error.
    EXPECT_EQ(0, m_inner.CreateParameters("barcodes", nullptr, 0));
    EXPECT_TRUE(loader.isLoadFailed());
    // Kept to show that the later requests are answered from the remembered failure.
    const int lookups = loader.GetLookupCount();

    VTTargetTaskSetting task("bt", TT_BARCODE);
    int errorCode = 0;
    void* setting = nullptr;
    // Reading a task setting does report the missing library, both in the returned code and
    // through errorCode.
    EXPECT_EQ(EC_MODULE_NOT_FOUND,
              loader.ReadTaskSetting("KJQ_ReadTaskSetting", m_inner.GetSettings(), &task, errorCode, &setting));
    EXPECT_EQ(EC_MODULE_NOT_FOUND, errorCode);
    EXPECT_EQ("Strigon Module was not found.", loader.GetNotFoundMessage());
    EXPECT_EQ(EC_MODULE_NOT_FOUND,
              loader.ReadTaskSetting("KJQ_ReadTaskSetting", m_inner.GetSettings(), &task, errorCode, &setting));
    EXPECT_EQ(lookups, loader.GetLookupCount());  // not searched again

    // The same question as at the start of the test, now answered without the barcode task because
    // the load has been tried and failed.
    EXPECT_EQ(0, m_inner.ContainsTask("Default", barcode, textLine, document, codeParser));
    EXPECT_FALSE(barcode);
    EXPECT_EQ(0, m_inner.ContainsTask("barcodes", barcode, textLine, document, codeParser));
    EXPECT_TRUE(barcode);  // other templates keep it; their start reports the module
}

TEST_F(LumivexInnerTest, EachProductModuleReadsItsPartsOfTheTemplate)
{
    ASSERT_EQ(0, Init(kTemplates)) << m_message;
    // CallCount gives -1 for a library that is not loaded, as the last check of this test shows.
    // Raising that to 0 makes the first run expect 0 + 1 = 1 call; with three earlier calls it
    // expects four.
    const int lineReads = std::max(0, routerstub::CallCount("KitTestRouterTextLine", "CreateParameters"));
    const int pageReads = std::max(0, routerstub::CallCount("KitTestRouterDocument", "CreateParameters"));
    char buffer[64] = "untouched";
    EXPECT_EQ(0, m_inner.CreateParameters("lines", buffer, sizeof(buffer)));
    // A successful read leaves the caller's buffer alone.
    EXPECT_STREQ("untouched", buffer);
    EXPECT_EQ(lineReads + 1, routerstub::CallCount("KitTestRouterTextLine", "CreateParameters"));
    // "lines" has no document task, so CreateParameters has told the engine so.
    EXPECT_FALSE(m_inner.GetEngine().HasDocumentTask());

    // The stub's code and text reach the caller as they are.
    EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, m_inner.CreateParameters("FailProductLines", buffer, sizeof(buffer)));
    EXPECT_STREQ("LVZ refused the template", buffer);
    // Output runs the same product check first, so a refused template yields the code and no text.
    EXPECT_EQ("error -10038", Output("FailProductLines"));

    EXPECT_EQ(0, m_inner.CreateParameters("pages", buffer, sizeof(buffer)));
    // The flag follows the template read last, so it changes from false to true here.
    EXPECT_TRUE(m_inner.GetEngine().HasDocumentTask());
    EXPECT_EQ(pageReads + 1, routerstub::CallCount("KitTestRouterDocument", "CreateParameters"));
    // The barcode library was not needed by these templates, and its name can't be loaded anyway.
    EXPECT_EQ(-1, routerstub::CallCount("KitTestRouterNoBarcode", "CreateParameters"));
}

TEST_F(LumivexInnerTest, UpdatingATemplateDropsOnlyItsOptions)
{
    ASSERT_EQ(0, Init(R"({
        "LumivexTemplates": [{"Name": "one", "ImageROIProcessingNameArray": ["r1"], "Timeout": 500},
                             {"Name": "two", "ImageROIProcessingNameArray": ["r2"]}],
        "TargetROIDefOptions": [{"Name": "r1"}, {"Name": "r2"}]})"))
        << m_message;
    // Both templates get options, so that dropping one can be told from clearing the whole cache.
    CacheOptions("one");
    VTRef<LumivexOptions> kept = CacheOptions("two");
    tagSimplifiedLumivexSettings simplified{};
    // The record is filled from the template first, so the update below changes the timeout alone:
    // 500 becomes 900.
    ASSERT_EQ(0, m_inner.GetSimplifiedSettings("one", &simplified));
    EXPECT_EQ(500, simplified.timeout);
    simplified.timeout = 900;
    char buffer[128] = "";
    ASSERT_EQ(0, m_inner.UpdateSettings("one", &simplified, buffer, sizeof(buffer))) << buffer;
    EXPECT_FALSE(m_inner.GetCachedOptions("one"));
    EXPECT_EQ(kept, m_inner.GetCachedOptions("two"));
    // Read into an empty record, so the 900 must come from the settings and not from the one
    // passed in.
    tagSimplifiedLumivexSettings read{};
    ASSERT_EQ(0, m_inner.GetSimplifiedSettings("one", &read));
    EXPECT_EQ(900, read.timeout);

    // A failed update leaves before it touches the cache.
    EXPECT_EQ(EC_TEMPLATE_NAME_INVALID, m_inner.UpdateSettings("absent", &simplified, buffer, sizeof(buffer)));
    EXPECT_EQ(kept, m_inner.GetCachedOptions("two"));
}

TEST(LumivexInnerLifetime, DestroyingStopsARunningCaptureAndWaitsForIt)
{
    // Held by plain pointer so that the test decides when the destructor runs, while another
    // thread is still at work.
    LumivexInner* inner = new LumivexInner();
    inner->MarkCaptureStarted();
    // Taken before the thread starts, so the loop goes on using the engine while the destructor is
    // already running.
    QVLReader& engine = inner->GetEngine();
    std::thread capture([inner, &engine] {
        // A capture loop: one count per pass until asked to stop.
        do
            engine.GetLoopSemaphore().Consume();
        while (engine.IsRunning());
        // The loop's last use of the router. The destructor waits for this call, and the thread
        // touches neither router nor engine after it.
        inner->NotifyCaptureEnded();
    });
    delete inner;  // must not free the engine under the loop
    capture.join();
}

TEST(LumivexInnerLifetime, DestroyingEndsTheWorkersBeforeTheEngineTheySignal)
{
    LumivexInner* inner = new LumivexInner();
    VTThreadPool<VTTargetTaskUnit>& pool = inner->GetWorkerPool();
    // With one worker the second unit has to wait in the queue while the first is held at the
    // gate.
    pool.Init(1);
    VTRef<routertest::GatedTask> task(new routertest::GatedTask());
    routertest::SourceFixture running(task.get());
    routertest::SourceFixture queued(task.get());
    // Both units report to the engine's own semaphore, so a worker outliving the engine would
    // signal freed memory.
    VTRef<VTTargetTaskUnit> first(new VTTargetTaskUnit(running.output.get(), running.setting.get(),
                                                       &inner->GetEngine().GetLoopSemaphore(), &running.priority));
    VTRef<VTTargetTaskUnit> second(new VTTargetTaskUnit(queued.output.get(), queued.setting.get(),
                                                        &inner->GetEngine().GetLoopSemaphore(), &queued.priority));
    pool.Enqueue(first);
    pool.Enqueue(second);
    // With the test's references gone, the pool alone decides how long the units live.
    first.reset();
    second.reset();
    // Makes sure the worker has taken the first unit; otherwise the destructor could clear it from
    // the queue unrun and the count of 1 below would fail.
    task->started.Wait();
    // Opens the gate once the pool is stopping. The destructor clears the queue before it shuts
    // the pool down, so the second unit is gone by the time the worker is free. The pool stays
    // alive while this loop reads it, because the shutdown waits for the worker and the worker for
    // the gate.
    std::thread releaser([&pool, &task] {
        while (!pool.IsStopping())
            std::this_thread::yield();
        task->proceed.Open();
    });
    delete inner;  // the running unit reports to a live semaphore
    releaser.join();
    // The unit that was running completes and delivers its result although the router is being
    // destroyed.
    EXPECT_EQ(1, running.output->GetResultCount());
    EXPECT_EQ(0, queued.output->GetResultCount());  // released without running
}

}  // namespace
