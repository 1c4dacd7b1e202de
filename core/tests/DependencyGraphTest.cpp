#include <gtest/gtest.h>

#include <vector>

#include "ostrune/SemanticProcessor.h"
#include "ostrune/VTDependencyGraph.h"

#include "CacheTestDoubles.h"

using namespace veltrosan;

namespace {

using cachetest::Entry;
using cachetest::PixelImage;

// Forwards events to its listeners the way the concrete node does.
class Node : public VTTargetROIDef {
public:
    explicit Node(const std::string& name) { m_setting.name = name; }
    void CheckFinishStatus(SourceImageCacheBase*) override {}
    void RemoveTaskOutput(SourceImageCacheBase*, VTTaskOutput*) override {}
    void NotifyListeners(TargetROIDefEvent* event) override
    {
        for (TargetROIDefEventListener* listener : m_listeners) {
            if (event->type == TRDE_SINGLE_REGION_COMPLETE)
                listener->HandleSingleRegionCompeleteEvent(event);
            else if (event->type == TRDE_TASK_UNIT_OUTPUT_COMPLETE)
                listener->HandleTaskUnitOutputCompeleteEvent(event);
        }
    }
    void AddTask(const std::string& name, TaskType type, bool activated = false)
    {
        VTRef<VTTargetTaskSetting> task(new VTTargetTaskSetting(name, type));
        if (activated)
            task->ActivateTask();
        m_setting.taskSettings[name] = task;
    }
};

class Graph : public VTDependencyGraph {
public:
    Graph(unsigned int step, int counter)
    {
        m_priorityStep = step;
        m_priorityCounter = counter;
    }
    VTTargetROIDef* GetTargetROIDefNode(const std::string& name) override
    {
        auto it = m_targetDefNodes.find(name);
        return it == m_targetDefNodes.end() ? nullptr : it->second.get();
    }
    bool LoadSourceImageToQueue(VTImageData*, VTRef<VTTaskOutput>&, int) override { return false; }
    std::vector<VTTargetROIDef*>& GetOutputDefNodes() override { return m_outputs; }
    std::set<CapturedResultItemType>& GetOutputResultTypes() override { return m_types; }
    void SetOutputResultTypes() override {}

private:
    std::vector<VTTargetROIDef*> m_outputs;
    std::set<CapturedResultItemType> m_types;
};

struct CountingListener : TargetROIDefEventListener {
    void HandleSingleRegionCompeleteEvent(TargetROIDefEvent* event) override { regions.push_back(event); }
    void HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* event) override { outputs.push_back(event); }
    std::vector<TargetROIDefEvent*> regions;
    std::vector<TargetROIDefEvent*> outputs;
};

TEST(DependencyGraph, LinksAreRecordedOnBothNodes)
{
    VTRef<Node> parent(new Node("p"));
    VTRef<Node> child(new Node("c"));
    child->AddParentDefNode(parent.get());
    EXPECT_EQ(child->GetParentDefNodes(), std::vector<VTTargetROIDef*>{parent.get()});
    EXPECT_EQ(parent->GetChildDefNodes(), std::vector<VTTargetROIDef*>{child.get()});
    child->AddParentDefNode(parent.get());  // repeated links are kept
    EXPECT_EQ(child->GetParentDefNodes().size(), 2u);
    EXPECT_EQ(parent->GetChildDefNodes().size(), 2u);

    VTRef<Node> grandChild(new Node("g"));
    child->AddChildDefNode(grandChild.get());
    EXPECT_EQ(child->GetChildDefNodes(), std::vector<VTTargetROIDef*>{grandChild.get()});
    EXPECT_EQ(grandChild->GetParentDefNodes(), std::vector<VTTargetROIDef*>{child.get()});
    EXPECT_EQ(grandChild->GetTargetDefName(), "g");
    EXPECT_EQ(grandChild->GetTargetDefSetting()->name, "g");
}

TEST(DependencyGraph, EventsReachEachListenerOnce)
{
    VTRef<Node> node(new Node("n"));
    VTRef<Node> child(new Node("c"));
    CountingListener listener;
    node->RegisterListener(&listener);
    node->RegisterListener(&listener);
    node->RegisterListener(child.get());  // a child's handlers are empty in the base
    EXPECT_EQ(node->GetListeners().size(), 2u);

    EventOutputStruct sink;
    VTRef<VTTaskOutput> output;
    VTRef<TargetROIDefEvent> region(new TargetROIDefEvent(TRDE_SINGLE_REGION_COMPLETE, node.get(), nullptr, &sink));
    VTRef<TargetROIDefEvent> done(new TargetROIDefEvent(TRDE_TASK_UNIT_OUTPUT_COMPLETE, node.get(), &output, &sink));
    EXPECT_EQ(done->def, node.get());
    EXPECT_EQ(done->data, &output);
    EXPECT_EQ(done->output, &sink);
    node->NotifyListeners(region.get());
    node->NotifyListeners(done.get());
    EXPECT_EQ(listener.regions, std::vector<TargetROIDefEvent*>{region.get()});
    EXPECT_EQ(listener.outputs, std::vector<TargetROIDefEvent*>{done.get()});
}

TEST(DependencyGraph, AddNodeRefusesEmptyAndDuplicateNames)
{
    Graph graph(10, 0);
    VTRef<Node> first(new Node("a"));
    VTRef<Node> second(new Node("a"));
    EXPECT_FALSE(graph.AddTargetROIDefNode("", first.get()));
    EXPECT_TRUE(graph.GetTargetDefNodesMap().empty());
    EXPECT_TRUE(graph.AddTargetROIDefNode("a", first.get()));
    EXPECT_FALSE(graph.AddTargetROIDefNode("a", second.get()));
    ASSERT_EQ(graph.GetTargetDefNodesMap().size(), 1u);
    EXPECT_EQ(graph.GetTargetROIDefNode("a"), first.get());
    EXPECT_EQ(first->GetReferenceCount(), 2);  // the graph holds it
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_EQ(graph.GetBeginNode(), nullptr);
    EXPECT_EQ(graph.GetEndNode(), nullptr);
}

TEST(DependencyGraph, ActivationByAtomicType)
{
    struct Case {
        bool flags[3];
        bool text, barcode, table;
    } cases[] = {
        {{false, true, false}, false, true, false},
        {{true, false, false}, true, false, false},
        {{false, false, true}, false, false, true},
        {{true, true, true}, true, true, true},
        {{false, false, false}, false, false, false},
    };
    for (const Case& c : cases) {
        VTRef<Node> node(new Node("n"));
        node->AddTask("barcode", TT_BARCODE);
        node->AddTask("parse", TT_CODEPARSER);
        node->AddTask("table", TT_TABLE);
        node->AddTask("text", TT_TEXT);
        node->AddTask("unknown", TT_UNKNOWN);
        node->AddTask("preset", TT_TEXT, true);
        node->ActivateTaskByAtomicTypeFlag(c.flags);
        auto& tasks = node->GetTargetDefSetting()->taskSettings;
        EXPECT_EQ(tasks["text"]->IsActivatedTask(), c.text);
        EXPECT_EQ(tasks["barcode"]->IsActivatedTask(), c.barcode);
        EXPECT_EQ(tasks["table"]->IsActivatedTask(), c.table);
        EXPECT_FALSE(tasks["parse"]->IsActivatedTask());
        EXPECT_FALSE(tasks["unknown"]->IsActivatedTask());
        EXPECT_TRUE(tasks["preset"]->IsActivatedTask());

        node->ActivateAllTask();
        for (auto& task : tasks)
            EXPECT_TRUE(task.second->IsActivatedTask()) << task.first;
    }
}

class PriorityOverflow : public testing::Test {
protected:
    void TearDown() override
    {
        cache->CleanAllCacheMap(&graph);
        cache->CleanAllCacheMap(&other);
    }
    VTRef<Entry> Cache(const void* owner, unsigned loadIndex, unsigned priority)
    {
        VTRef<PixelImage> image(new PixelImage(static_cast<unsigned char>(loadIndex)));
        VTRef<Entry> entry(new Entry(VTRef<VTSourceImageObject>(
            new VTSourceImageObject(image.get(), loadIndex, priority, 100))));
        entry->GetSourceImage()->GetDefinitionPriorities()["roi"] = priority + 3;
        cache->AddToCacheMap(owner, loadIndex, entry.get());
        return entry;
    }

    DataCacheManager* cache = VTDataManagerPool::GetInstance()->GetCacheManager();
    Graph graph{10, static_cast<int>(0x80000040u)};
    Graph other{10, 0};
};

TEST_F(PriorityOverflow, NonNegativeCounterChangesNothing)
{
    Graph fresh(10, 0x7ffffff0);
    VTRef<Entry> entry = Cache(&fresh, 1, 0x7fffffe0u);
    fresh.CheckPriorityOverflow();
    EXPECT_EQ(fresh.GetPriorityCounter(), 0x7ffffff0);
    EXPECT_EQ(entry->GetSourceImage()->GetPriority(), 0x7fffffe0u);
    cache->CleanAllCacheMap(&fresh);
}

TEST_F(PriorityOverflow, EmptyCacheRestartsTheCounter)
{
    VTRef<Entry> foreign = Cache(&other, 1, 0x80000000u);  // another capture's image does not count
    graph.CheckPriorityOverflow();
    EXPECT_EQ(graph.GetPriorityCounter(), 0);
    EXPECT_EQ(foreign->GetSourceImage()->GetPriority(), 0x80000000u);
}

TEST_F(PriorityOverflow, CachedImagesShiftDownToTheStep)
{
    // Every cached priority lies above the signed range, as after a wrap.
    VTRef<Entry> older = Cache(&graph, 1, 0x80000020u);
    VTRef<Entry> newer = Cache(&graph, 2, 0x80000040u);
    VTRef<Entry> foreign = Cache(&other, 1, 0x80000000u);
    graph.CheckPriorityOverflow();
    const unsigned d = 0x80000020u - 10u;
    EXPECT_EQ(older->GetSourceImage()->GetPriority(), 10u);
    EXPECT_EQ(newer->GetSourceImage()->GetPriority(), 0x80000040u - d);
    EXPECT_EQ(older->GetSourceImage()->GetDefinitionPriorities()["roi"], 13u);
    EXPECT_EQ(newer->GetSourceImage()->GetDefinitionPriorities()["roi"], 0x80000043u - d);
    EXPECT_EQ(graph.GetPriorityCounter(), static_cast<int>(0x80000040u - d));
    EXPECT_EQ(foreign->GetSourceImage()->GetPriority(), 0x80000000u);

    graph.CheckPriorityOverflow();  // no longer negative: stays put
    EXPECT_EQ(older->GetSourceImage()->GetPriority(), 10u);
    EXPECT_EQ(graph.GetPriorityCounter(), static_cast<int>(0x40u + 10u - 0x20u));
}

TEST_F(PriorityOverflow, AnOldImageAtTheStepDoesNotKeepTheCounterNegative)
{
    // Priorities 5 and 10 are already at or below the step of 10: shifting
    // everything down cannot help, the span up to the newer images must shrink.
    for (unsigned stuck : {5u, 10u}) {
        Graph graph(10, static_cast<int>(0x80000040u));
        VTRef<Entry> old = Cache(&graph, 1, stuck);
        VTRef<Entry> recent = Cache(&graph, 2, 0x80000020u);
        VTRef<Entry> newest = Cache(&graph, 3, 0x80000030u);
        VTRef<Entry> foreign = Cache(&other, 1, 0x80000000u);
        graph.CheckPriorityOverflow();
        EXPECT_GE(graph.GetPriorityCounter(), 0) << stuck;
        EXPECT_EQ(old->GetSourceImage()->GetPriority(), stuck);
        EXPECT_EQ(recent->GetSourceImage()->GetPriority(), stuck + 10u);
        EXPECT_EQ(newest->GetSourceImage()->GetPriority(), stuck + 10u + 0x10u);
        EXPECT_EQ(newest->GetSourceImage()->GetDefinitionPriorities()["roi"], stuck + 10u + 0x13u);
        EXPECT_EQ(old->GetSourceImage()->GetDefinitionPriorities()["roi"], stuck + 3u);
        EXPECT_EQ(static_cast<unsigned>(graph.GetPriorityCounter()), stuck + 10u + 0x20u);
        EXPECT_EQ(foreign->GetSourceImage()->GetPriority(), 0x80000000u);
        cache->CleanAllCacheMap(&graph);
        cache->CleanAllCacheMap(&other);
    }
}

int g_released = 0;
void ReleaseCounted(void* data)
{
    ++g_released;
    EXPECT_EQ(*static_cast<int*>(data), 42);
}

TEST(SemanticProcessing, TaskObjectReleasesItsUserDataOnce)
{
    int handle = 42;
    g_released = 0;
    {
        VTRef<SJKTaskObject> task(new SJKTaskObject("parse", "{\"a\":1}"));
        EXPECT_EQ(task->GetUserData(), nullptr);
        task->SetUserData(&handle, &ReleaseCounted);
        VTRef<SemanticProcessor> processor(new SemanticProcessor("sp", &handle));
        processor->GetTaskObjects().push_back(task);
        EXPECT_EQ(processor->GetSetting(), &handle);
        EXPECT_EQ(processor->GetReferenceFilter(), nullptr);
        EXPECT_EQ(task->GetParserSettings(), "{\"a\":1}");
    }
    EXPECT_EQ(g_released, 1);
    {
        VTRef<SJKTaskObject> task(new SJKTaskObject("parse", ""));
        task->SetUserData(&handle, nullptr);  // nothing to call
    }
    EXPECT_EQ(g_released, 1);
}

TEST(SemanticProcessing, ReplacedUserDataIsReleased)
{
    int first = 42;
    int second = 42;
    g_released = 0;
    {
        VTRef<SJKTaskObject> task(new SJKTaskObject("parse", "{}"));
        task->SetUserData(&first, &ReleaseCounted);
        task->SetUserData(&first, &ReleaseCounted);  // the same handle again: still held
        EXPECT_EQ(g_released, 0);
        task->SetUserData(&second, &ReleaseCounted);
        EXPECT_EQ(g_released, 1);
        EXPECT_EQ(task->GetUserData(), &second);
        task->SetUserData(nullptr, nullptr);
        EXPECT_EQ(g_released, 2);
    }
    EXPECT_EQ(g_released, 2);
}

}  // namespace
