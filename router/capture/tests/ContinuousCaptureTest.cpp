/*
 * Runs continuous captures from start to stop against scripted sources and checks what receivers,
 * filters and state listeners are told, in which order and on which thread. A source feeds images
 * to the router, a state listener ends the capture once the source is exhausted, and recorders
 * keep the outcome for the assertions. Tests that need a capture held in mid-flight close the
 * barcode stub's gate, wait for tasks to arrive there, act, and then open it. The gate belongs to
 * the module and not to a router, so a test has to leave it closed for the next one.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CaptureTemplates.h"
#include "binding/tests/stubs/StubAccess.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "settings/LumivexInner.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace routertest;

// Runs before main, so the module names are in place before a router is built; a failure shows up
// in SetUp, where gtest can report it.
const bool kModulesChosen = capturetest::ChooseModules();
const char kBusy[] = "Failed to call the function while capturing in progress.";

// Gives each test a router with the templates loaded, a closed gate and one registered receiver.
// Tests that add a receiver of their own therefore have two listening, and m_receiver counts
// across all captures of the test.
class ContinuousCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kModulesChosen);
        char message[256] = "";
        ASSERT_EQ(0, m_router.InitSettings(capturetest::kTemplates, message, sizeof(message))) << message;
        // A gate left open would let "gated" tasks run through before a test could act on them.
        routerstub::SetGate(capturetest::kBarcodeModule, false);
        ASSERT_EQ(0, m_router.AddResultReceiver(&m_receiver));
    }
    void TearDown() override { routerstub::SetGate(capturetest::kBarcodeModule, false); }

    // Captures the whole source with the template, waiting for the end.
    int CaptureAll(ScriptedSource& source, const char* name)
    {
        // A waiting start returns when the capture is stopped, and this listener does the stopping
        // when the source runs out. Without it the start below would have nothing to end it.
        FinishingStateListener finisher(m_router);
        EXPECT_EQ(0, m_router.AddImageSourceStateListener(&finisher));
        EXPECT_EQ(0, m_router.SetInput(&source));
        // Cleared so that a message from an earlier capture cannot pass for this one's.
        m_message[0] = '\0';
        const int code = m_router.StartCapturing(name, true, m_message, sizeof(m_message));
        // The listener is a local, so it has to leave the registry before this function returns.
        EXPECT_EQ(0, m_router.RemoveImageSourceStateListener(&finisher));
        return code;
    }

    CLumivexRouter m_router;
    RecordingReceiver m_receiver;
    char m_message[256] = "";
};

TEST_F(ContinuousCaptureTest, EveryImageGivesOneResultInlineAndOnWorkers)
{
    for (const char* name : {"inline", "pooled"}) {
        // A fresh receiver per template keeps the counts apart, while m_receiver would add the two
        // captures together.
        RecordingReceiver receiver;
        ASSERT_EQ(0, m_router.AddResultReceiver(&receiver));
        ScriptedSource source(5);
        ASSERT_EQ(0, CaptureAll(source, name)) << name << ": " << m_message;
        EXPECT_STREQ("Successful.", m_message);
        const std::vector<RecordingReceiver::Record> records = receiver.Records();
        ASSERT_EQ(5u, records.size()) << name;
        for (const RecordingReceiver::Record& record : records) {
            EXPECT_EQ(0, record.errorCode) << name;
            EXPECT_EQ(1, record.barcodes) << name;
        }
        // The "inline" template sets OutputOriginalImage and "pooled" does not, so five images
        // give 5 originals in the first case and 0 in the second.
        EXPECT_EQ(std::string(name) == "inline" ? 5 : 0, receiver.originals.Get()) << name;
        EXPECT_EQ(0, m_router.RemoveResultReceiver(&receiver));
        EXPECT_EQ(nullptr, m_router.GetInput());  // let go at the end
    }
}

TEST_F(ContinuousCaptureTest, RestartingATemplateReusesItsTaskEntities)
{
    const int before = routerstub::CallCount(capturetest::kBarcodeModule, "CreateTaskAlgEntity");
    for (int round = 0; round < 2; ++round) {
        ScriptedSource source(1);
        ASSERT_EQ(0, CaptureAll(source, "pooled")) << m_message;
        // The expected count is before + 1 in both rounds: round 0 creates the entity and round 1
        // has to find it again.
        EXPECT_EQ(before + 1, routerstub::CallCount(capturetest::kBarcodeModule, "CreateTaskAlgEntity")) << round;
    }
    EXPECT_EQ(2, m_receiver.results.Get());
}

TEST_F(ContinuousCaptureTest, TheApplicationsSourceGoesBeforeTheTemplatesOwn)
{
    // -1 until the module is loaded.
    const int made = std::max(0, routerstub::CallCount(capturetest::kDirectoryModule, "CreateDirectoryFetcher"));
    FinishingStateListener finisher(m_router);
    ASSERT_EQ(0, m_router.AddImageSourceStateListener(&finisher));
    ScriptedSource source(1);
    ASSERT_EQ(0, m_router.SetInput(&source));
    ASSERT_EQ(0, m_router.StartCapturing("directory", true));
    EXPECT_EQ(1, m_receiver.results.Get());
    // The template's fetcher is created by this start even though the application's source
    // supplies the image. The second start must not raise the count again.
    EXPECT_EQ(made + 1, routerstub::CallCount(capturetest::kDirectoryModule, "CreateDirectoryFetcher"));
    EXPECT_EQ((std::vector<int>{ISS_EXHAUSTED}), finisher.TakeStates());

    // Without it the template's (empty) directory source is read.
    ASSERT_EQ(0, m_router.SetInput(nullptr));
    ASSERT_EQ(0, m_router.StartCapturing("directory", true));
    // Still 1 from the first capture, as the directory source delivers no image.
    EXPECT_EQ(1, m_receiver.results.Get());
    // Holds only if the first TakeStates emptied the list; otherwise two exhausted states would be
    // seen here.
    EXPECT_EQ((std::vector<int>{ISS_EXHAUSTED}), finisher.TakeStates());
    EXPECT_EQ(made + 1, routerstub::CallCount(capturetest::kDirectoryModule, "CreateDirectoryFetcher"));  // kept
    ASSERT_EQ(0, m_router.RemoveImageSourceStateListener(&finisher));
}

TEST_F(ContinuousCaptureTest, ImagesRunningPastTheirTimeoutCarryTheTimeoutError)
{
    // A second router alive must not age the images twice as fast.
    CLumivexRouter second;
    ScriptedSource source(3);
    ASSERT_EQ(0, CaptureAll(source, "slow")) << m_message;
    std::vector<RecordingReceiver::Record> records = m_receiver.Records();
    ASSERT_EQ(3u, records.size());
    // A timed-out image is still delivered: three images give three results, each carrying the
    // error instead of being dropped.
    for (const RecordingReceiver::Record& record : records) {
        EXPECT_EQ(EC_TIMEOUT, record.errorCode);
        EXPECT_EQ("Operation timeout.", record.errorString);
    }

    // 200 ms of work within 350 ms: twice the ticks would pass the limit.
    RecordingReceiver within;
    // Added after the first capture, so it holds the one result of "slowEnough" and none of the
    // three timeouts.
    ASSERT_EQ(0, m_router.AddResultReceiver(&within));
    ScriptedSource one(1);
    ASSERT_EQ(0, CaptureAll(one, "slowEnough")) << m_message;
    records = within.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0, records[0].errorCode);
}

TEST_F(ContinuousCaptureTest, SourceStatesArriveOnceEachInOrderInBackToBackCaptures)
{
    for (int round = 0; round < 2; ++round) {
        ScriptedSource source(1, true);
        // Empty buffer: the source is told to stop; exhausted: the capture
        // ends, by a stop that may not wait from the listener's thread.
        FinishingStateListener listener(m_router, &source, round == 1);
        ASSERT_EQ(0, m_router.AddImageSourceStateListener(&listener));
        ASSERT_EQ(0, m_router.SetInput(&source));
        ASSERT_EQ(0, m_router.StartCapturing("pooled", true));
        EXPECT_EQ((std::vector<int>{ISS_BUFFER_EMPTY, ISS_EXHAUSTED}), listener.TakeStates()) << round;
        ASSERT_EQ(0, m_router.RemoveImageSourceStateListener(&listener));
    }
    EXPECT_EQ(2, m_receiver.results.Get());
}

TEST_F(ContinuousCaptureTest, MinimumIntervalSpacesTheImages)
{
    ScriptedSource source(3);
    ASSERT_EQ(0, CaptureAll(source, "spaced")) << m_message;
    const auto times = source.TakenTimes();
    ASSERT_EQ(3u, times.size());
    EXPECT_EQ(3, m_receiver.originals.Get());
    // Three images leave two gaps to compare. The check is a lower bound alone, since a busy
    // machine may stretch a gap but must not shorten it.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(50)) << i;
}

TEST_F(ContinuousCaptureTest, FinishingStopDeliversTheImagesInFlightDiscardingStopNone)
{
    // Both kinds of stop meet the same situation, three images held inside their tasks, so the
    // flag alone explains 3 results against 0.
    for (bool finish : {true, false}) {
        RecordingReceiver receiver;
        ASSERT_EQ(0, m_router.AddResultReceiver(&receiver));
        CaptureStateRecorder states;
        ASSERT_EQ(0, m_router.AddCaptureStateListener(&states));
        ScriptedSource source(3, true);
        ASSERT_EQ(0, m_router.SetInput(&source));
        ASSERT_EQ(0, m_router.StartCapturing("gated", false));
        // Three images fit the template's four workers, so all of them can be at the gate
        // together. With fewer workers than images this wait would not end.
        routerstub::WaitAtGate(capturetest::kBarcodeModule, 3);
        // The stop has to be asked for while the gate is shut; opened first, images could finish
        // and be delivered before a discarding stop took hold. It must not wait yet, because the
        // held tasks cannot end.
        m_router.StopCapturing(finish, false);
        routerstub::SetGate(capturetest::kBarcodeModule, true);
        // With the gate open the tasks can finish, so this second call may wait for the end of the
        // capture.
        m_router.StopCapturing(finish, true);
        states.stopped.WaitFor(1);  // told after the capturing flag is down
        EXPECT_EQ(finish ? 3u : 0u, receiver.Records().size()) << finish;
        // Shut again for the next round, whose images would otherwise run past before the stop.
        routerstub::SetGate(capturetest::kBarcodeModule, false);
        ASSERT_EQ(0, m_router.RemoveResultReceiver(&receiver));
        ASSERT_EQ(0, m_router.RemoveCaptureStateListener(&states));
    }
}

TEST_F(ContinuousCaptureTest, OperationsThatNeedAnIdleRouterAreRefusedWhileCapturing)
{
    ScriptedSource source(1, true);
    ASSERT_EQ(0, m_router.SetInput(&source));
    ASSERT_EQ(0, m_router.StartCapturing("gated", false));
    // Once a task stands at the gate the capture is certain to be in progress, so the refusals
    // below do not depend on timing.
    routerstub::WaitAtGate(capturetest::kBarcodeModule, 1);

    char message[128] = "";
    EXPECT_EQ(EC_CALL_REJECTED_WHEN_CAPTURING, m_router.StartCapturing("inline", false, message, sizeof(message)));
    EXPECT_STREQ(kBusy, message);
    ScriptedSource other(1);
    EXPECT_EQ(EC_CALL_REJECTED_WHEN_CAPTURING, m_router.SetInput(&other));
    EXPECT_EQ(&source, m_router.GetInput());  // the running capture keeps its source
    CCapturedResult* refused = m_router.Capture("/nonexistent.png", "inline");
    EXPECT_EQ(EC_CALL_REJECTED_WHEN_CAPTURING, refused->GetErrorCode());
    EXPECT_STREQ("ZKR is already StartCapturing", refused->GetErrorString());
    // A refused capture still hands back a result that the caller owns. The public type is cast to
    // the counted base to give it up.
    dynamic_cast<VTObjectBase*>(refused)->release();

    routerstub::SetGate(capturetest::kBarcodeModule, true);
    m_router.StopCapturing(true, true);
    // One image, one result: the refused calls neither added a result nor disturbed the running
    // capture.
    EXPECT_EQ(1u, m_receiver.Records().size());
}

// The template model reads -1 as "not given" (the default worker count), so
// the negative count is put into the template's options directly.
TEST(CaptureThreads, NegativeParallelTasksRunTheCaptureOnTheCallersThread)
{
    ASSERT_TRUE(kModulesChosen);
    LumivexInner inner;
    ASSERT_EQ(0, inner.InitSettingsFromString(capturetest::kTemplates, nullptr, 0));
    std::string errorText;
    VTRef<LumivexOptions> options;
    ASSERT_EQ(0, inner.GetLumivexOption(errorText, "inline", options)) << errorText;
    // Written through the reference to the options, this has to come before StartLumivex, which is
    // to pick the value up.
    options->maxParallelTasks = -1;

    RecordingReceiver receiver;
    CaptureStateRecorder states;
    ScriptedSource source(2);
    // Ends the capture from within a listener call, so it asks not to wait: the stop would
    // otherwise be waiting for the capture that is calling it.
    struct Finisher : CImageSourceStateListener {
        explicit Finisher(LumivexInner& inner) : inner(inner) {}
        void OnImageSourceStateReceived(ImageSourceState state) override
        {
            if (state == ISS_EXHAUSTED)
                inner.StopLumivex(true, false);
        }
        LumivexInner& inner;
    } finisher(inner);
    ASSERT_EQ(0, inner.AddResultReceiver(&receiver));
    ASSERT_EQ(0, inner.AddZKRStateListener(&states));
    ASSERT_EQ(0, inner.AddISAStateListener(&finisher));
    ASSERT_EQ(0, inner.SetImageSourceAdapter(&source));
    // The wait flag is false, yet the call has to run the whole capture. The assertions below
    // therefore read the records without waiting for another thread.
    ASSERT_EQ(0, inner.StartLumivex("inline", false, nullptr, 0));  // returns at the end all the same
    const std::thread::id self = std::this_thread::get_id();
    const auto records = receiver.Records();
    ASSERT_EQ(2u, records.size());
    for (const auto& record : records)
        EXPECT_EQ(self, record.thread);
    // Two state calls are expected, both made on the calling thread just like the results.
    EXPECT_EQ((std::vector<std::thread::id>{self, self}), states.Threads());
}

TEST_F(ContinuousCaptureTest, TemplateFailuresAreReportedWithTheirMessages)
{
    // The failures differ in their texts: an unknown name is quoted in the message, while a null
    // name, having nothing to quote, gets a fixed sentence.
    const struct {
        const char* name;
        int code;
        const char* message;
    } cases[] = {
        {"parsing", EC_MODULE_NOT_FOUND, "Vornex Module was not found."},
        {"absent", EC_TEMPLATE_NAME_INVALID, "EC_TEMPLATE_NAME_INVALID, name: absent"},
        {nullptr, EC_TEMPLATE_NAME_INVALID, "The template name invalid."},
    };
    for (const auto& c : cases) {
        char message[128] = "";
        EXPECT_EQ(c.code, m_router.StartCapturing(c.name, true, message, sizeof(message)));
        EXPECT_STREQ(c.message, message);
    }
}

// Changes its own registry from inside its callback.
class SelfRemovingReceiver : public CCapturedResultReceiver {
public:
    explicit SelfRemovingReceiver(CLumivexRouter& router) : m_router(router) {}
    void OnCapturedResultReceived(CCapturedResult*) override
    {
        // Both calls are made while the registry is being walked for the current result, so they
        // must neither block nor break that walk. The codes are kept and checked after the
        // capture, outside the callback.
        codes.push_back(m_router.AddResultReceiver(&added));
        codes.push_back(m_router.RemoveResultReceiver(this));
    }
    RecordingReceiver added;
    std::vector<int> codes;

private:
    CLumivexRouter& m_router;
};

TEST_F(ContinuousCaptureTest, AReceiverMayChangeItsOwnRegistryFromItsCallback)
{
    SelfRemovingReceiver receiver(m_router);
    ASSERT_EQ(0, m_router.AddResultReceiver(&receiver));
    ScriptedSource source(3);
    ASSERT_EQ(0, CaptureAll(source, "inline")) << m_message;
    EXPECT_EQ((std::vector<int>{0, 0}), receiver.codes);  // called once, then gone
    // Of three images the first goes to the self-removing receiver, which leaves 2 for the one it
    // added; m_receiver, registered throughout, sees all 3.
    EXPECT_EQ(2, receiver.added.results.Get());          // from the next image on
    EXPECT_EQ(3, m_receiver.results.Get());
    m_router.RemoveResultReceiver(&receiver.added);
}

// Writes what it is given into a log shared with a receiver.
class EventLog {
public:
    void Add(const std::string& event)
    {
        // The log may be written from whichever thread delivers a callback, so each entry is added
        // under the lock.
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Returns a copy made under the lock, so the caller compares a snapshot that later events
        // cannot change.
        return m_events;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// Logs original images and the closing clear, so the log shows the filter's place relative to the
// receiver with no product results in between.
class LoggingFilter : public CCapturedResultFilter {
public:
    explicit LoggingFilter(EventLog& log) : m_log(log) {}
    void OnOriginalImageResultReceived(COriginalImageResultItem*) override { m_log.Add("filter image"); }
    void ClearStatus() override { m_log.Add("filter cleared"); }

private:
    EventLog& m_log;
};

class LoggingReceiver : public CCapturedResultReceiver {
public:
    explicit LoggingReceiver(EventLog& log) : m_log(log) {}
    void OnOriginalImageResultReceived(COriginalImageResultItem*) override { m_log.Add("receiver image"); }
    void OnCapturedResultReceived(CCapturedResult*) override { m_log.Add("receiver result"); }

private:
    EventLog& m_log;
};

TEST_F(ContinuousCaptureTest, OriginalImagesReachFiltersBeforeReceiversAndFiltersAreClearedAtTheEnd)
{
    EventLog log;
    LoggingFilter filter(log);
    LoggingReceiver receiver(log);
    ASSERT_EQ(0, m_router.AddResultFilter(&filter));
    ASSERT_EQ(0, m_router.AddResultFilter(&filter));  // kept once
    ASSERT_EQ(0, m_router.AddResultReceiver(&receiver));
    EXPECT_EQ(EC_NULL_POINTER, m_router.AddResultFilter(nullptr));
    ScriptedSource source(2);
    ASSERT_EQ(0, CaptureAll(source, "inline")) << m_message;
    // Two images give two groups of three, then one clear for the whole capture. A filter kept
    // twice would log "filter image" twice per image.
    const std::vector<std::string> expected = {"filter image", "receiver image", "receiver result",
                                               "filter image", "receiver image", "receiver result",
                                               "filter cleared"};
    EXPECT_EQ(expected, log.Events());
    ASSERT_EQ(0, m_router.RemoveResultFilter(&filter));
    ASSERT_EQ(0, m_router.RemoveResultReceiver(&receiver));
}

// Stops the capture from a worker, asking to wait for its end.
class StoppingIntermediateReceiver : public intermediate_results::CIntermediateResultReceiver {
public:
    explicit StoppingIntermediateReceiver(CLumivexRouter& router) : m_router(router) {}
    void OnTaskResultsReceived(intermediate_results::CIntermediateResult*,
                               const intermediate_results::IntermediateResultExtraInfo*) override
    {
        // Asks for a wait that cannot be honoured here: the worker making the call is part of the
        // capture it would wait for.
        m_router.StopCapturing(false, true);
        // Counted after the stop call has come back, so a count of 1 proves that the worker was
        // not left hanging in it.
        returned.Add();
    }
    Counter returned;

private:
    CLumivexRouter& m_router;
};

TEST_F(ContinuousCaptureTest, AStopFromAWorkerDoesNotWaitForTheCaptureItServes)
{
    StoppingIntermediateReceiver stopper(m_router);
    // Intermediate results have a registry of their own, apart from the router's result receivers,
    // so this one is added and removed through the manager.
    ASSERT_EQ(0, m_router.GetIntermediateResultManager()->AddResultReceiver(&stopper));
    ScriptedSource source(1, true);  // never ends by itself
    ASSERT_EQ(0, m_router.SetInput(&source));
    ASSERT_EQ(0, m_router.StartCapturing("publishPooled", true));  // returns once stopped
    EXPECT_EQ(1, stopper.returned.Get());
    EXPECT_EQ(0, m_receiver.results.Get());  // the discarding stop delivers nothing
    ASSERT_EQ(0, m_router.GetIntermediateResultManager()->RemoveResultReceiver(&stopper));
}

// Threads of this process, from the kernel's own list, once it holds still:
// a joined thread may stay listed for a moment after the join returns.
int ProcessThreads()
{
    // On Linux this directory holds one entry per thread of the process, so counting the entries
    // counts the threads.
    auto count = [] {
        int threads = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++threads;
        }
        return threads;
    };
    int last = count();
    // Needs three readings in a row equal to the one before. Readings of 7, 6, 6, 6, 6 restart the
    // run at the first 6 and return 6. The limit of 200 tries of 5 ms ends the wait after about a
    // second, with the latest count.
    for (int same = 0, tries = 0; same < 3 && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = count();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// A router that has not captured yet keeps no thread of its own: its tick
// thread starts with the first capture.
TEST(CaptureThreads, AnIdleRouterKeepsNoThread)
{
    ASSERT_TRUE(kModulesChosen);
    // A runtime that keeps a helper thread of its own starts it with the
    // first thread (the thread sanitizer does): started and joined here, it
    // is running before the count.
    std::thread([] {}).join();
    const int before = ProcessThreads();
    {
        CLumivexRouter router;
        ASSERT_EQ(0, router.InitSettings(capturetest::kTemplates));
        // Loading settings must not start a thread either, so the count is taken after it.
        EXPECT_EQ(before, ProcessThreads());
        ScriptedSource source(1);
        FinishingStateListener finisher(router);
        ASSERT_EQ(0, router.AddImageSourceStateListener(&finisher));
        ASSERT_EQ(0, router.SetInput(&source));
        ASSERT_EQ(0, router.StartCapturing("pooled", true));
        EXPECT_LT(before, ProcessThreads());  // workers and ticker stay for the next capture
        ASSERT_EQ(0, router.RemoveImageSourceStateListener(&finisher));
    }
    // The block has ended and destroyed the router, so its workers and ticker must be gone and the
    // count back where it began.
    EXPECT_EQ(before, ProcessThreads());
}

TEST(CaptureLifetime, DestroyingTheRouterStopsItsCapture)
{
    ASSERT_TRUE(kModulesChosen);
    routerstub::SetGate(capturetest::kBarcodeModule, false);
    // The recorder and the source stand outside the block below because the capture uses them
    // until the router is gone.
    CaptureStateRecorder states;
    ScriptedSource source(1, true);  // never ends by itself
    {
        auto router = std::make_unique<CLumivexRouter>();
        ASSERT_EQ(0, router->InitSettings(capturetest::kTemplates));
        ASSERT_EQ(0, router->AddCaptureStateListener(&states));
        ASSERT_EQ(0, router->SetInput(&source));
        ASSERT_EQ(0, router->StartCapturing("gated", false));
        routerstub::WaitAtGate(capturetest::kBarcodeModule, 1);
        // Opened just before the router is destroyed: a task still held at the gate could not
        // finish, and the destructor has a running capture to stop.
        routerstub::SetGate(capturetest::kBarcodeModule, true);
    }
    // The destructor has to report the end of the capture, and to do so once.
    EXPECT_EQ(1, states.stopped.Get());
    routerstub::SetGate(capturetest::kBarcodeModule, false);
}

}  // namespace
