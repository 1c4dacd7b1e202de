/*
 * Runs task units by hand and checks what they leave in the output, the semaphore and the error
 * list of the source image. A unit takes its task from a setting: Process runs the task, and
 * FinishTask then appends an end marker and signals it, so a consumer can wait once per entry.
 * While a task runs, its unit is registered with a shared manager, which adds ticks to the images
 * of one owner at a time. That manager, the cache and the log are shared by the whole process, so
 * tests that change them put them back. The semaphore has tests of its own at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTHashAlgorithm.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskUnit.h"

#include "CacheTestDoubles.h"

using namespace veltrosan;
using Clock = std::chrono::steady_clock;

namespace {

// A fixed 2 x 2 image of four bytes; its id is computed on the first request and then kept.
class PixelImage : public VTImageData {
public:
    PixelImage() : VTImageData(4, std::vector<unsigned char>{1, 2, 3, 4}.data(), 2, 2, 2, IPF_GRAYSCALE) {}
    void CalcHashID() override
    {
        if (!HasHashId())
            SetHashIdText(VTHashAlgorithm::Generate_BKDRHash(GetBytes(), 4));
    }
};

// Finds a fixed number of regions; records what it saw while running.
class FindingTask : public VT_TaskObjectBase {
public:
    FindingTask(int regions, int result) : m_regions(regions), m_result(result) {}
    int InitTaskSetting(void*, const std::string& targetROIDefName, const std::string& taskName) override
    {
        m_targetROIDefName = targetROIDefName;
        m_taskName = taskName;
        return 0;
    }
    // Adds each result before signalling it, so a consumer woken by the semaphore finds the entry
    // already there. The returned code reaches the source image as an error when it is not zero.
    int ExecuteTask(VTTaskOutput* output, VTSemaphore* semaphore) override
    {
        ++runs;
        // Running units age their image.
        VTSourceImageObject* source = output->GetTargetRegion()->GetSourceImageObject().get();
        // Takes the difference, since the image may have aged before the task started. The null
        // owner fits here because the fixture never enters its image in the cache for a capture.
        const int before = source->GetElapsedTicks();
        VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->AddTimeCheckCountForActiveTaskUnit(nullptr);
        ticksWhileRunning = source->GetElapsedTicks() - before;
        for (int i = 0; i < m_regions; ++i) {
            VTRef<VTRegionObject> region(new VTRegionObject(ROET_LOCALIZED_BARCODE, output->GetTargetRegion()->GetImage().get()));
            output->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(region)));
            semaphore->Produce();
        }
        return m_result;
    }
    std::atomic<int> runs{0};
    int ticksWhileRunning = 0;

private:
    int m_regions;
    int m_result;
};

// Builds the chain from image to source, region and output, with a task and its setting beside it.
// Members are initialised in the order of their declaration, and each initialiser uses only
// members declared above it, so that order must be kept.
struct Fixture {
    explicit Fixture(int timeoutTicks, int regions = 0, int result = 0)
        : image(new PixelImage()),
          source(new VTSourceImageObject(image.get(), 3, 7, timeoutTicks)),
          region(new VTRegionObject(source, ROET_SOURCE_IMAGE)),
          output(new VTTaskOutput(nullptr, region)),
          task(new FindingTask(regions, result)),
          setting(new VTTargetTaskSetting("task1", TT_BARCODE))
    {
        task->InitTaskSetting(nullptr, "roi1", "task1");
        // The reference count lives in the object, so a second reference made from the raw pointer
        // shares the count with the first.
        setting->SetTaskObject(VTRef<VT_TaskObjectBase>(task.get()));
    }
    VTRef<PixelImage> image;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<VTTaskOutput> output;
    VTRef<FindingTask> task;
    VTRef<VTTargetTaskSetting> setting;
    VTSemaphore semaphore{0};
    // Units are given the addresses of this field and of the semaphore and read them later, so the
    // fixture must outlive its units. The tests declare the unit after the fixture, which destroys
    // it first.
    unsigned int priority = 7;
};

TEST(TaskUnit, TimedOutImageGetsOnlyTheEndMarker)
{
    Fixture f(10, 2);
    // One tick more than the limit of 10, since reaching the limit alone is not a time-out.
    for (int i = 0; i < 11; ++i)
        f.source->AddElapsedTick();
    VTRef<VTTargetTaskUnit> unit(new VTTargetTaskUnit(f.output.get(), f.setting.get(), &f.semaphore, &f.priority));
    unit->Process();
    EXPECT_EQ(f.task->runs.load(), 0);
    // Process skips the task but does not end the output; only FinishTask changes the state.
    EXPECT_EQ(f.output->GetState(), VTTaskOutput::kRunning);
    unit->FinishTask();
    ASSERT_EQ(f.output->GetResultCount(), 1);
    EXPECT_TRUE(f.output->GetTaskResult(0)->IsEndMarker());
    EXPECT_EQ(f.output->GetState(), VTTaskOutput::kFinished);
    // The end marker is signalled too, so a consumer wakes up even when the task never ran.
    EXPECT_EQ(f.semaphore.GetValue(), 1);
}

TEST(TaskUnit, ResultsEachSignalAndErrorsAreRecorded)
{
    Fixture f(10, 2, EC_TIMEOUT);
    VTRef<VTTargetTaskUnit> unit(new VTTargetTaskUnit(f.output.get(), f.setting.get(), &f.semaphore, &f.priority));
    unit->Process();
    unit->FinishTask();
    EXPECT_EQ(f.task->runs.load(), 1);
    // Two regions and the end marker make three entries, matched by three signals. The error code
    // returned by the task does not discard what it found before.
    ASSERT_EQ(f.output->GetResultCount(), 3);
    EXPECT_FALSE(f.output->GetTaskResult(0)->IsEndMarker());
    EXPECT_FALSE(f.output->GetTaskResult(1)->IsEndMarker());
    EXPECT_TRUE(f.output->GetTaskResult(2)->IsEndMarker());
    // An index past the last entry gives an empty reference.
    EXPECT_FALSE(f.output->GetTaskResult(3));
    EXPECT_EQ(f.semaphore.GetValue(), 3);
    EXPECT_EQ(f.source->GetErrorCode(), EC_TIMEOUT);
    const auto errors = f.source->GetErrorCodeInfos();
    ASSERT_EQ(errors.size(), 1u);
    // This name was handed to the task through InitTaskSetting when the fixture was built.
    EXPECT_EQ(errors[0].targetROIDefName, "roi1");
    EXPECT_EQ(errors[0].taskName, "task1");

    // The unit was registered only while its task ran.
    EXPECT_EQ(f.task->ticksWhileRunning, 1);
    // The task has ended, so a further tick for the same owner must no longer reach this image.
    const int after = f.source->GetElapsedTicks();
    VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->AddTimeCheckCountForActiveTaskUnit(nullptr);
    EXPECT_EQ(f.source->GetElapsedTicks(), after);
}

// A product's task that fails by throwing.
template <typename Exception>
class ThrowingTask : public VT_TaskObjectBase {
public:
    int InitTaskSetting(void*, const std::string&, const std::string&) override { return 0; }
    // Throws a default-made value of the given type, which also allows types that are no exception
    // classes, such as int.
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { throw Exception(); }
};

// Derives from std::exception but not from std::bad_alloc, so it must not be reported as lack of
// memory.
struct BadTask : std::exception {};

TEST(TaskUnit, ExceptionsFromTheTaskFailItWithACode)
{
    const auto run = [](VT_TaskObjectBase* thrower) {
        Fixture f(10);
        // Replaces the fixture's own task; from here on the references own the thrower and delete
        // it.
        f.setting->SetTaskObject(VTRef<VT_TaskObjectBase>(thrower));
        VTRef<VTTargetTaskUnit> unit(new VTTargetTaskUnit(f.output.get(), f.setting.get(), &f.semaphore, &f.priority));
        EXPECT_NO_THROW(unit->Process());
        unit->FinishTask();
        EXPECT_EQ(f.output->GetState(), VTTaskOutput::kFinished);
        // No longer registered as running once the task has failed.
        const int ticks = f.source->GetElapsedTicks();
        VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->AddTimeCheckCountForActiveTaskUnit(nullptr);
        EXPECT_EQ(f.source->GetElapsedTicks(), ticks);
        const auto errors = f.source->GetErrorCodeInfos();
        // The ASSERT macros return without a value and cannot be used in a lambda that returns the
        // error code, hence EXPECT.
        EXPECT_EQ(errors.size(), 1u);
        return f.source->GetErrorCode();
    };
    EXPECT_EQ(run(new ThrowingTask<std::bad_alloc>()), EC_NO_MEMORY);
    EXPECT_EQ(run(new ThrowingTask<BadTask>()), EC_UNKNOWN);
    // A thrown value outside the std::exception family must be caught as well and gets the general
    // code.
    EXPECT_EQ(run(new ThrowingTask<int>()), EC_UNKNOWN);
}

// Holds its task open until released, so units of two captures run at once;
// records which capture the task's thread was running for.
class HeldTask : public VT_TaskObjectBase {
public:
    int InitTaskSetting(void*, const std::string&, const std::string&) override { return 0; }
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override
    {
        // Read on the thread that runs the task and stored before the started flag, so whoever
        // sees the flag set can rely on the owner.
        owner = DataCacheManager::GetCurrentOwner();
        started = true;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    std::atomic<const void*> owner{nullptr};
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
};

TEST(TaskUnit, EachCapturesTimeCheckerAgesOnlyItsOwnImages)
{
    DataCacheManager* cache = VTDataManagerPool::GetInstance()->GetCacheManager();
    ActiveTaskUnitManager* active = VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager();
    // Only the addresses matter; the zeros are never read. Two elements of one array are certain
    // to have different addresses.
    const int captures[2] = {0, 0};  // their addresses are the two owners
    struct Capture {
        // With a limit of 1000, the few ticks of this test cannot time out the images.
        Fixture f{1000};
        VTRef<HeldTask> task{new HeldTask()};
        VTRef<VTTargetTaskUnit> unit;
    } running[2];
    for (int i = 0; i < 2; ++i) {
        Capture& c = running[i];
        VTRef<cachetest::Entry> entry(new cachetest::Entry(c.f.source));
        // This is where an owner is tied to the source, so it comes before the unit is built and
        // run. As both entries use index 3, only the owner can tell them apart.
        cache->AddToCacheMap(&captures[i], 3, entry.get());  // both captures' first image has index 3
        c.f.setting->SetTaskObject(VTRef<VT_TaskObjectBase>(c.task.get()));
        c.unit = VTRef<VTTargetTaskUnit>(
            new VTTargetTaskUnit(c.f.output.get(), c.f.setting.get(), &c.f.semaphore, &c.f.priority));
    }
    std::vector<std::thread> workers;
    for (Capture& c : running)
        workers.emplace_back([&c] { c.unit->Process(); });
    // Waits until both tasks are inside ExecuteTask, because ticks reach only units whose task is
    // running; one sent earlier could be missed.
    for (Capture& c : running)
        while (!c.task->started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Three ticks go to the first owner, one to the second and one to none, so the images must
    // show 3 and 1.
    for (int tick = 0; tick < 3; ++tick)
        active->AddTimeCheckCountForActiveTaskUnit(&captures[0]);
    active->AddTimeCheckCountForActiveTaskUnit(&captures[1]);
    active->AddTimeCheckCountForActiveTaskUnit(nullptr);  // no capture of that name runs
    EXPECT_EQ(running[0].f.source->GetElapsedTicks(), 3);
    EXPECT_EQ(running[1].f.source->GetElapsedTicks(), 1);

    // Both tasks must be released before the joins below, which would otherwise wait forever.
    for (Capture& c : running)
        c.task->released = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(running[0].task->owner.load(), &captures[0]);
    EXPECT_EQ(running[1].task->owner.load(), &captures[1]);
    EXPECT_EQ(DataCacheManager::GetCurrentOwner(), nullptr);
    // The loop variable must be a reference: its address is the owner under which the entry was
    // cached, and a copy would have another address.
    for (const int& capture : captures)
        cache->CleanAllCacheMap(&capture);
}

TEST(TaskUnit, LogTagIsFixedAtConstruction)
{
    Fixture f(10);
    // The log is one object for the whole process, so level and mode are saved here and restored
    // below.
    VTLog& log = VTLog::m_instance;
    const int level = log.GetLevel();
    const LogMode mode = log.GetMode();
    VTRef<VTTargetTaskUnit> quiet(new VTTargetTaskUnit(f.output.get(), f.setting.get(), &f.semaphore, &f.priority));
    log.SetLevel(9);
    log.SetMode(kLogModeText);
    VTRef<VTTargetTaskUnit> tagged(new VTTargetTaskUnit(f.output.get(), f.setting.get(), &f.semaphore, &f.priority));
    // Restored before the checks, so they also show that a tag, once built, stays when the
    // settings change again.
    log.SetLevel(level);
    log.SetMode(mode);
    EXPECT_EQ(tagged->GetLogTag(), "[SourceIndex:3][TargetROI:roi1][Task:task1][Priority:7]");
    EXPECT_EQ(quiet->GetLogTag(), "");
    EXPECT_EQ(tagged->GetPriority(), 7u);
    // GetPriority follows the fixture's field from 7 to 2, while the tag is text made at
    // construction.
    f.priority = 2;  // read through the pointer
    EXPECT_EQ(tagged->GetPriority(), 2u);
}

TEST(TaskSetting, NullTaskObjectKeepsThePrevious)
{
    VTRef<VTTargetTaskSetting> setting(new VTTargetTaskSetting("t", TT_TEXT));
    EXPECT_FALSE(setting->AlreadySetTaskObject());
    EXPECT_FALSE(setting->IsActivatedTask());
    VTRef<FindingTask> task(new FindingTask(0, 0));
    setting->SetTaskObject(VTRef<VT_TaskObjectBase>(task.get()));
    // A null task is ignored rather than clearing the setting, so the first task stays in place.
    setting->SetTaskObject(VTRef<VT_TaskObjectBase>());
    EXPECT_EQ(setting->GetTaskObject(), task.get());
    setting->ActivateTask();
    EXPECT_TRUE(setting->IsActivatedTask());
    EXPECT_EQ(setting->GetTaskType(), TT_TEXT);
}

TEST(Semaphore, SleepIfEmptyWaitsAtMostItsTime)
{
    VTSemaphore semaphore(2);
    auto start = Clock::now();
    // The value is 2, so the call returns at once instead of waiting 5000 ms, and it takes no
    // signal away.
    semaphore.SleepIfEmpty(5000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(semaphore.GetValue(), 2);

    semaphore.Reset(0);
    EXPECT_TRUE(semaphore.IsEmpty());
    start = Clock::now();
    semaphore.SleepIfEmpty(50);
    const auto waited = Clock::now() - start;
    // The lower bound is 5 ms below the requested wait and so tolerates one that ends slightly
    // early.
    EXPECT_GE(waited, std::chrono::milliseconds(45));
    EXPECT_LT(waited, std::chrono::seconds(2));

    // A signal ends the wait early and stays to be consumed.
    std::thread producer([&semaphore] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        semaphore.Produce();
    });
    // The producer is already running, so its signal may even come before the wait begins; the
    // value is 1 at the end in both cases.
    start = Clock::now();
    semaphore.SleepIfEmpty(10000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    producer.join();
    EXPECT_EQ(semaphore.GetValue(), 1);
}

TEST(Semaphore, ConsumeWaitsForEachSignal)
{
    VTSemaphore semaphore(0);
    constexpr int kSignals = 200;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&semaphore] {
            for (int i = 0; i < kSignals / 4; ++i)
                semaphore.Produce();
        });
    // Four producers send 50 signals each. Consume blocks while there are none, so these 200 calls
    // return only if no signal is lost, and the value of 0 afterwards shows that none was counted
    // twice.
    for (int i = 0; i < kSignals; ++i)
        semaphore.Consume();
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(semaphore.IsEmpty());
    EXPECT_EQ(semaphore.GetValue(), 0);
}

}  // namespace
