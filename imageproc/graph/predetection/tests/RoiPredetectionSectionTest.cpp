/*
 * Checks region predetection from the parameter tree through the section processor to what
 * receivers and the next section see. The fixture builds one source image with a data cache entry
 * and a section graph, then runs the section on a region of that image. Load has to come before
 * Run, because Run uses the tree and graph that Load makes. Found regions end either in the task
 * output or in a recording next section, while a recording receiver copies the published units.
 * Gray pages stand in for images without symbols, so their expected corners can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <thread>

#include "PredetectionPage.h"
#include "falvex/PN_PredetectedRegions.h"
#include "falvex/PredetectRegionSectionTree.h"
#include "falvex/RoiPredetectionSectionProcessor.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/TargetRoiObject.h"
#include "ostrune/VTDataManagerPool.h"

namespace predetect_test {
namespace {

using namespace veltrosan::intermediate_results;

VTLX_RegionPredetectionModeStruct Mode(RegionPredetectionMode m)
{
    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = m;
    return mode;
}

VT_ImageParameter Parameter(std::vector<VTLX_RegionPredetectionModeStruct> modes,
                            std::vector<GrayscaleTransformationMode> transformations = {GTM_ORIGINAL})
{
    VT_ImageParameter parameter;
    parameter.GetColourConversionModes() = {VTLX_ColourConversionModeStruct()};
    // Cleared first, so the list holds just the transformations passed in, whatever the structure
    // starts with.
    parameter.GetGrayscaleTransformationModes().clear();
    for (GrayscaleTransformationMode t : transformations)
        parameter.GetGrayscaleTransformationModes().emplace_back(t);
    parameter.GetRegionPredetectionModes() = std::move(modes);
    return parameter;
}

// What a receiver saw of the section's unit, copied while it was alive.
struct SeenUnit {
    // Tells the section's final unit from the units its stages publish, one per predetection mode.
    bool sectionLevel;
    int count;
    std::vector<basic_structures::CQuadrilateral> locations;
};

class Receiver : public CIntermediateResultReceiver {
public:
    // Copies the count and corners during the callback, so the tests can compare them later
    // without holding on to the unit.
    void OnPredetectedRegionsReceived(CPredetectedRegionsUnit* unit, const IntermediateResultExtraInfo* info) override
    {
        SeenUnit seen{info->isSectionLevelResult, unit->GetCount(), {}};
        for (int i = 0; i < unit->GetCount(); ++i)
            seen.locations.push_back(unit->GetPredetectedRegion(i)->GetLocation());
        // Valid indices run from 0 to the count less one; the neighbours on both sides must give
        // null rather than fail.
        EXPECT_EQ(unit->GetPredetectedRegion(-1), nullptr);
        EXPECT_EQ(unit->GetPredetectedRegion(unit->GetCount()), nullptr);
        units.push_back(seen);
    }
    std::vector<SeenUnit> units;
};

// The next section: records the regions it is handed and how many regions
// predetection had produced by then.
class NextSection : public VTSectionProcessorBase {
public:
    explicit NextSection(VTParameterTree* tree) : VTSectionProcessorBase(nullptr, tree, nullptr, nullptr) {}
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>&, SectionOutputStruct* output,
                       bool) override
    {
        regions.push_back(region);
        // Read at the moment of the hand-over, so the numbers show whether regions arrive one by
        // one or after the whole search.
        producedSoFar.push_back(output->sectionRegions[ST_REGION_PREDETECTION].size());
        return 0;
    }
    std::vector<VTRef<VTRegionObject>> regions;
    std::vector<size_t> producedSoFar;
};

// Asks for a stop at every call, so a run that uses it ends at the first point where the section
// consults the callback.
bool StopAtOnce(SectionOutputStruct*, VT_TaskSettingBase*)
{
    return true;
}

// One source image in the data cache with its section graph, as a capture
// has it while a task runs on it.
class PredetectionSection : public testing::Test {
protected:
    // Builds everything a run needs in dependency order: the trees, the source image, its
    // whole-image region, the graph holding both trees and last the cache entry. The tick limit
    // defaults to a large value, so that only the test passing 0 runs into the timeout.
    void Load(const cv::Mat& picture, std::vector<VTLX_RegionPredetectionModeStruct> modes, int timeoutTicks = 100000)
    {
        VT_ImageParameter parameter = Parameter(std::move(modes));
        // With this threshold an 800 x 600 page is searched at 400 x 300, so the tests also cover
        // the mapping back to source pixels.
        parameter.SetScaleDownThreshold(512);
        tree = InitPredetectRegionSectionTree(&parameter, 1, "roi", "task", ST_REGION_PREDETECTION);
        ASSERT_TRUE(tree);
        // The tree gets the address of a list that is filled on the next line. The list is
        // declared before the tree in the fixture and is therefore destroyed after it.
        tree->SetIntermediateResultReceivers(&receivers);
        receivers.receivers = {&receiver};
        nextTree = VTRef<VTParameterTree>(new VTParameterTree("roi", "task", ST_BARCODE_LOCALIZATION));
        VTRef<VTMatrix> image(new VTMatrix(picture));
        // The number 7 is also the key of the cache entry added below; the two must agree for a
        // run to find this image's graph.
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 7, 0, timeoutTicks));
        whole = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        graph = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        graph->addVertex(VTRef<SectionNode>(new SectionNode(tree->GetTreeName(), tree)));
        graph->addVertex(VTRef<SectionNode>(new SectionNode(nextTree->GetTreeName(), nextTree)));
        graph->FinishSharedDataNodes();
        cache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(source));
        cache->SetSectionGraph(graph);
        // The fixture's own address is the owner key, and TearDown clears the entries by the same
        // key, so none is left for the next test.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 7, cache.get());
    }
    void TearDown() override { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }

    // Runs the section once on the region. Output and state are made anew, so result counts start
    // at zero each time, while the semaphore, the receiver's units and the graph carry over
    // between runs. Without a next section the regions go to the task output.
    int Run(VTRef<VTRegionObject> region, VTSectionProcessorBase* next = nullptr,
            VTSectionProcessorBase::StopCallback stop = nullptr)
    {
        output = std::make_unique<VTTaskOutput>(VTRef<VTRegionObject>(), region);
        // Made after the output, because it takes a pointer to it.
        state = std::make_unique<SectionOutputStruct>("roi", output.get(), &semaphore);
        RoiPredetectionSectionProcessor processor(nullptr, tree.get(), next, stop);
        // The graph has to know the region under this tree's name before the section asks for its
        // data.
        graph->AddProcessingRegion(tree->GetTreeName(), region);
        return processor.ExecuteSection(region, result, state.get(), false);
    }
    // Null when the section set no unit or one of another type, so tests check it before use.
    RoiPredetectionResultUnit* Result() { return dynamic_cast<RoiPredetectionResultUnit*>(result.get()); }

    Receiver receiver;
    IntermediateResultReceiverVector receivers;
    VTRef<VTParameterTree> tree;
    VTRef<VTParameterTree> nextTree;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> whole;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
    VTSemaphore semaphore;
    std::unique_ptr<VTTaskOutput> output;
    std::unique_ptr<SectionOutputStruct> state;
    VTRef<SectionResultUnitBase> result;
};

TEST(PredetectionTree, OneNodePerModeBelowEachTransformation)
{
    // Four modes go in and two remain per transformation: the skip mode has no node and the second
    // RPM_GENERAL is a repeat. Two transformations with two nodes each give the 4 expected below.
    VT_ImageParameter parameter =
        Parameter({Mode(RPM_GENERAL), Mode(RPM_SKIP), Mode(RPM_GENERAL_GRAY_CONTRAST), Mode(RPM_GENERAL)}, {GTM_AUTO});
    VTRef<VTParameterTree> tree = InitPredetectRegionSectionTree(&parameter, 4, "roi", "task", ST_REGION_PREDETECTION);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetTreeName(), "[roi][task][REGION_PREDETECTION]");
    // GTM_AUTO stands for the original and the inverted image.
    ASSERT_EQ(tree->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE).size(), 2u);
    // Per transformation: the skip mode is left out, the repeated mode refused.
    ASSERT_EQ(tree->GetNodesFromMap(IRUT_PREDETECTED_REGIONS).size(), 4u);
    for (ParameterNodeBase* transformed : tree->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE)) {
        ASSERT_EQ(transformed->GetChildren().size(), 2u);
        // The children keep the order of the modes in the parameter, which later decides whose
        // region is found first.
        auto* first = dynamic_cast<PN_PredetectedRegions*>(transformed->GetChildren()[0]);
        auto* second = dynamic_cast<PN_PredetectedRegions*>(transformed->GetChildren()[1]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetRegionPredetectionMode().mode, RPM_GENERAL);
        EXPECT_EQ(second->GetRegionPredetectionMode().mode, RPM_GENERAL_GRAY_CONTRAST);
    }
    // Maximum threads never enter the ids.
    VTRef<VTParameterTree> other = InitPredetectRegionSectionTree(&parameter, 1, "roi", "task", ST_REGION_PREDETECTION);
    EXPECT_EQ(other->GetNodesFromMap(IRUT_PREDETECTED_REGIONS)[0]->GetSectionUUID(),
              tree->GetNodesFromMap(IRUT_PREDETECTED_REGIONS)[0]->GetSectionUUID());

    // A missing parameter gives no tree at all, whereas a skipped transformation below still gives
    // a tree, only without predetection nodes.
    EXPECT_FALSE(InitPredetectRegionSectionTree(nullptr, 1, "roi", "task", ST_REGION_PREDETECTION));
    EXPECT_FALSE(BuildPredetectRegionSectionTree(nullptr, "roi", "task"));
    VT_ImageParameter skipped = Parameter({Mode(RPM_GENERAL)}, {GTM_SKIP});
    VTRef<VTParameterTree> bare = InitPredetectRegionSectionTree(&skipped, 1, "roi", "task", ST_REGION_PREDETECTION);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->GetNodesFromMap(IRUT_PREDETECTED_REGIONS).empty());
}

// Both modes yield the full page, one by definition and one through its default corners. The two
// finds must merge into a single region.
TEST_F(PredetectionSection, WholeImageFoundTwiceIsHandedOnOnce)
{
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(200, 200, 200));
    VTLX_RegionPredetectionModeStruct manual = Mode(RPM_MANUAL_SPECIFICATION);  // the whole image by default
    Load(page, {Mode(RPM_GENERAL), manual});
    ASSERT_EQ(Run(whole), 0);
    ASSERT_NE(Result(), nullptr);
    ASSERT_EQ(Result()->GetCount(), 1);
    // Last section: the task output gets it, the engine is told once.
    ASSERT_EQ(output->GetResultCount(), 1);
    VTRef<VTRegionObject> passed = output->GetTaskResult(0)->GetRegion();
    EXPECT_TRUE(passed->RegionIsWholeImage());
    // The region keeps the id of the one it was found in, since it covers the same area.
    EXPECT_EQ(passed->GetRegionHashId(), whole->GetRegionHashId());
    EXPECT_EQ(passed->GetTargetROIDefName(), "roi");
    EXPECT_EQ(passed->GetSourceImageObject().get(), source.get());
    EXPECT_EQ(semaphore.GetValue(), 1);
    // The find of the first mode in the list is the one that stays.
    EXPECT_STREQ(Result()->GetPredetectedRegion(0)->GetModeName(), "RPM_GENERAL");
    // The unit's id depends on the tree and the region alone, so the same section on the same
    // region gets the same id.
    EXPECT_EQ(Result()->GetHashId(), std::string(GenerateHashId(tree->GetTreeName() + whole->GetRegionHashId())));

    // Two stage units (one per mode) and then the section's unit, last.
    ASSERT_EQ(receiver.units.size(), 3u);
    EXPECT_FALSE(receiver.units[0].sectionLevel);
    EXPECT_TRUE(receiver.units[2].sectionLevel);
    EXPECT_EQ(receiver.units[2].count, 1);
    // The full page reports its true last pixel. Doubling the last pixel of the scaled image,
    // (399, 299), would give only (798, 598).
    EXPECT_EQ(receiver.units[2].locations[0].points[2].x, 799);
    EXPECT_EQ(receiver.units[2].locations[0].points[2].y, 599);
}

// Regions found in a scaled-down crop must come back in source pixels. In the first case the crop
// is 700 wide and 350 after halving; its last column 349 doubles to 698, and the crop's left edge
// of 300 makes it 998. In the second, the clipped height of 550 becomes 275, and its last row 274
// gives 548.
TEST_F(PredetectionSection, TargetRegionsMapBackOntoTheSourceImage)
{
    cv::Mat page(900, 1200, CV_8UC3, cv::Scalar(200, 200, 200));
    struct Case {
        VT_Quad target;
        std::vector<VTPoint_<int>> expected;
        const char* name;
    } cases[] = {
        // 700 x 600 crop, halved to 350 x 300; its corners are twice the scaled ones.
        {VT_Quad(std::vector<VTPoint_<int>>{{300, 100}, {999, 100}, {999, 699}, {300, 699}}.data()),
         {{300, 100}, {998, 100}, {998, 698}, {300, 698}}, "inside"},
        // Clipped to (0, 0)-(699, 549), not taken as the whole page.
        {VT_Quad(std::vector<VTPoint_<int>>{{-100, -50}, {699, -50}, {699, 549}, {-100, 549}}.data()),
         {{0, 0}, {698, 0}, {698, 548}, {0, 548}}, "starting left of and above the page"},
    };
    Load(page, {Mode(RPM_GENERAL)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new target on the same loaded page; the fresh output of Run keeps their
        // results apart.
        VTRef<VTRegionObject> target(new TargetRoiObject(source, c.target));
        ASSERT_EQ(Run(target), 0);
        ASSERT_EQ(output->GetResultCount(), 1);
        VTRef<VTRegionObject> passed = output->GetTaskResult(0)->GetRegion();
        const VTPoint_<int>* v = passed->GetRegionQuad().GetVertices();
        for (int i = 0; i < 4; ++i) {
            // Two pixels of play cover the rounding of one halving and the way back.
            EXPECT_NEAR(v[i].x, c.expected[i].x, 2) << i;
            EXPECT_NEAR(v[i].y, c.expected[i].y, 2) << i;
        }
        // It fills its target, yet it must not pass for the whole page, and its id must differ
        // from the target's.
        EXPECT_FALSE(passed->RegionIsWholeImage());
        EXPECT_NE(passed->GetRegionHashId(), target->GetRegionHashId());
    }
}

// Uses a page with a QR code and a linear code, and checks both the order of the hand-over and an
// early stop.
TEST_F(PredetectionSection, SymbolsGoDepthFirstToTheNextSection)
{
    const BarcodePage page = MakeBarcodePage();
    // The page is drawn by external tools; where they fail the test is skipped, not failed.
    if (page.image.empty())
        GTEST_SKIP() << "qrencode, zint or convert failed";
    Load(page.image, {Mode(RPM_GENERAL_GRAY_CONTRAST)});
    NextSection next(nextTree.get());
    ASSERT_EQ(Run(whole, &next), 0);
    ASSERT_GE(next.regions.size(), 2u);
    EXPECT_EQ(output->GetResultCount(), 0);  // the next section owns them now
    // Gathered over all regions, because the test does not fix which symbol comes first or how
    // many extra regions turn up.
    bool qr = false, linear = false;
    for (size_t i = 0; i < next.regions.size(); ++i) {
        // The first region must see 1 produced, the second 2. Had the section collected them all
        // before handing them on, the first would already see the full count.
        EXPECT_EQ(next.producedSoFar[i], i + 1);  // handed on before the next one is looked at
        const VTPoint_<int>* v = next.regions[i]->GetRegionQuad().GetVertices();
        qr = qr || Covers(v, page.qr, 16);
        linear = linear || Covers(v, page.linear, 16);
        EXPECT_EQ(next.regions[i]->GetSourceImageObject().get(), source.get());
    }
    EXPECT_TRUE(qr);
    EXPECT_TRUE(linear);
    EXPECT_EQ(Result()->GetCount(), static_cast<int>(next.regions.size()));

    // A stop request ends the section after the first region; the unit is still published.
    receiver.units.clear();
    NextSection stopped(nextTree.get());
    ASSERT_EQ(Run(whole, &stopped, StopAtOnce), 0);
    EXPECT_EQ(stopped.regions.size(), 1u);
    ASSERT_FALSE(receiver.units.empty());
    EXPECT_TRUE(receiver.units.back().sectionLevel);
    EXPECT_EQ(receiver.units.back().count, 1);
}

// Works on the tree's nodes directly, without the section processor. Passing true as the last
// argument of GetData computes what is missing; passing false only returns what already exists.
TEST_F(PredetectionSection, StageUnitsComputeOnceAndOnlyWhatTheModeNeeds)
{
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(200, 200, 200));
    Load(page, {Mode(RPM_GENERAL), Mode(RPM_GENERAL_GRAY_CONTRAST)});
    auto* transformed =
        static_cast<PN_TransformedGrayscaleImage*>(tree->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE)[0]);
    // Index 0 and 1 follow the order of the modes given to Load.
    auto* general = static_cast<PN_PredetectedRegions*>(tree->GetNodesFromMap(IRUT_PREDETECTED_REGIONS)[0]);
    auto* gray = static_cast<PN_PredetectedRegions*>(tree->GetNodesFromMap(IRUT_PREDETECTED_REGIONS)[1]);
    // Run does this otherwise; here the nodes are asked directly, so the region is registered by
    // hand.
    graph->AddProcessingRegion(tree->GetTreeName(), whole);

    // Each thread writes a slot of its own, and the slots are read only after both joins, so the
    // test needs no lock.
    VTRef<DW_PredetectedRegions> units[2];
    std::thread first([&] { units[0] = general->GetData(whole.get(), nullptr, true); });
    std::thread second([&] { units[1] = general->GetData(whole.get(), nullptr, true); });
    first.join();
    second.join();
    ASSERT_TRUE(units[0]);
    // Both threads must get the very same unit, which shows that the second one did not compute
    // its own.
    EXPECT_EQ(units[0].get(), units[1].get());
    ASSERT_NE(units[0]->GetData(false), nullptr);
    EXPECT_EQ(units[0]->GetCount(), 1);
    VTRef<VTMatrix> scaled = units[0]->GetScaledDownImage();
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->cols(), 400);  // 800 x 600 halved once: 600 > 512
    // A clone shares the computed regions.
    VTRef<DW_PredetectedRegions> clone(dynamic_cast<DW_PredetectedRegions*>(units[0]->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_STREQ(clone->GetHashId(), units[0]->GetHashId());
    // The same pointer, not just equal values: the clone refers to the region already computed.
    EXPECT_EQ(clone->GetPredetectedRegion(0), units[0]->GetPredetectedRegion(0));
    EXPECT_EQ(clone->GetPredetectedRegion(1), nullptr);
    // The general mode never asked for the grayscale image.
    EXPECT_FALSE(transformed->GetData(whole.get(), nullptr, false));

    VTRef<DW_PredetectedRegions> grayUnit = gray->GetData(whole.get(), nullptr, true);
    ASSERT_TRUE(grayUnit);
    EXPECT_TRUE(transformed->GetData(whole.get(), nullptr, false));
    // Stage units are published once, where they were made.
    EXPECT_EQ(receiver.units.size(), 2u);
}

// Each failure must return its own code without publishing a unit. The order matters: the tick
// that uses up the limit of 0 is added only for the last case.
TEST_F(PredetectionSection, Failures)
{
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(200, 200, 200));
    Load(page, {Mode(RPM_GENERAL)}, 0);

    RoiPredetectionSectionProcessor treeless(nullptr, nullptr, nullptr, nullptr);
    SectionOutputStruct state("roi", nullptr, nullptr);
    VTRef<SectionResultUnitBase> untouched;
    // Without a tree the section returns before it sets a result, so the reference passed in stays
    // empty.
    EXPECT_EQ(treeless.ExecuteSection(whole, untouched, &state, false), EC_PARAMETER_VALUE_INVALID);
    EXPECT_FALSE(untouched);

    // An image the data cache does not hold.
    VTRef<VTMatrix> stray(new VTMatrix(page));
    // Number 8 was never added to the cache map, so no graph can be found for it. Its limit of 100
    // ticks keeps the timeout out of this case.
    VTRef<VTSourceImageObject> straySource(new VTSourceImageObject(stray.get(), 8, 0, 100));
    VTRef<VTRegionObject> strayRegion(new VTRegionObject(straySource, ROET_SOURCE_IMAGE));
    EXPECT_EQ(Run(strayRegion), EC_UNKNOWN);

    source->AddElapsedTick();  // past its limit of 0 ticks
    EXPECT_EQ(Run(whole), EC_TIMEOUT);
    EXPECT_EQ(output->GetResultCount(), 0);
    EXPECT_TRUE(receiver.units.empty());
    // The timeout is also recorded on the source image, where code that did not see the return
    // value can read it.
    EXPECT_EQ(source->GetErrorCode(), EC_TIMEOUT);
}

}  // namespace
}  // namespace predetect_test
