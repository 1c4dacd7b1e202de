/*
 * Runs the localization section on hand-made branches and checks which zones it decodes, publishes
 * or turns into task results. Fake nodes, bound in place of the library's own, hand over prepared
 * zones, and a fake decoder records each zone that reaches it and answers with a read of chosen
 * confidence. The fixture's Load builds the image, tree, graph and cache, Branch then hangs zones
 * under the tree, and Run executes the section and keeps its output. Load has to come before
 * Branch, because it replaces the tree and the relation that branches are attached to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/PredetectRegionSectionTree.h"
#include "falvex/VT_ImageParameter.h"
#include "falvex/VT_QVLParameter.h"
#include "falvex/SectionNode.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTTransform.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "sections/BarcodeLocalizationResultUnit.h"
#include "sections/BarcodeLocalizationSectionProcesser.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/KJQ_CodeAreaDecoder.h"
#include "sections/LocalizationBranchNodes.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using veltrosan::intermediate_results::IntermediateResultExtraInfo;
using ZoneList = VTVector<VTRef<LocalizedBarcodeObject>>;

// The typed-zone process: its zones and its transform from the source image.
class FakeTypedProcess : public VTObjectBase {
public:
    // The flag is ignored: the zones are ready from the start, so a test can alter them through
    // the unit at any time before Run.
    VTRef<ZoneList> GetEntityData(bool) { return zones; }
    VTRef<VTMatrix>& GetTransformMatFromSourceImage() { return transform; }
    VTRef<ZoneList> zones{new ZoneList()};
    VTRef<VTMatrix> transform;
};

// One template serves both stages; Type is what tells a candidate unit from a typed-zone unit. The
// data getter returns the prepared process without producing anything, while calls to
// GenerateDataIfEmpty are counted so that a test can see who asked for generation.
template <IntermediateResultUnitType Type>
class FakeUnit : public DW_Base {
public:
    IntermediateResultUnitType GetType() const override { return Type; }
    void GenerateDataIfEmpty() override { ++generated; }
    void DeletePreData() override {}
    void StageReceiverCallback(CIntermediateResultReceiver*, const IntermediateResultExtraInfo*) override {}
    FakeTypedProcess* GetData(bool) { return process.get(); }
    VTRef<FakeTypedProcess> process{new FakeTypedProcess()};
    int generated = 0;
};
using FakeCandidateUnit = FakeUnit<IRUT_CANDIDATE_BARCODE_ZONES>;
using FakeTypedUnit = FakeUnit<IRUT_LOCALIZED_BARCODES>;

// What a fetch of a fake node does.
enum class Fetch { Data, Empty, TimeOut };

// The candidate-zone node of one localization mode, and the typed-zone node
// below it; both count their fetches and keep the user data they were given.
template <typename Unit>
class FakeNode : public ParameterNodeBase {
public:
    FakeNode(IntermediateResultUnitType stage, VTParameterTree* tree, ParameterNodeBase* parent, int mode)
        : ParameterNodeBase(stage, tree, parent), mode(mode)
    {
    }
    // The fetch is counted and the hook runs before the outcome is chosen, so a fetch that yields
    // nothing is still visible to the test. The user data is passed to the hook while the section
    // is still at work, when the state behind it can be inspected.
    VTRef<Unit> GetData(VTRegionObject* region, void* userData, bool)
    {
        ++fetches;
        this->userData = userData;
        if (onFetch)
            onFetch(userData);
        // A time-out is brought about by adding elapsed ticks until the source image itself
        // reports one, without real waiting. The fetch then returns an empty reference just as
        // Empty does; the section can tell the two apart only by asking the source image.
        if (fetch == Fetch::TimeOut) {
            VTSourceImageObject* source = region->GetSourceImageObject().get();
            while (!source->IsTimeOut())
                source->AddElapsedTick();
        }
        return fetch == Fetch::Data ? unit : VTRef<Unit>();
    }
    // Only the candidate node's mode is read, through ModeOf; Branch gives typed nodes 0.
    int mode;
    Fetch fetch = Fetch::Data;
    VTRef<Unit> unit{new Unit()};
    std::function<void(void*)> onFetch;
    int fetches = 0;
    void* userData = nullptr;
};
using FakeCandidateNode = FakeNode<FakeCandidateUnit>;
using FakeTypedNode = FakeNode<FakeTypedUnit>;

// The mode accessor is a template argument of the binding, so it has to be a function with a fixed
// address and signature.
int ModeOf(const FakeCandidateNode& node)
{
    return node.mode;
}

using Binding = LocalizationBranchNodeBinding<FakeTypedNode, FakeTypedUnit, FakeCandidateNode, FakeCandidateUnit,
                                              &ModeOf>;

// Records what reaches decoding and lists a decoded barcode for every zone,
// of the n-th entry of confidences for the n-th zone (the last one after).
class FakeDecodeSection : public BarcodeDecodeSectionProcesser {
public:
    FakeDecodeSection() : BarcodeDecodeSectionProcesser(nullptr, nullptr, nullptr, nullptr) {}
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>&, SectionOutputStruct* output,
                       bool) override
    {
        // Recorded first, because the index into confidences below is taken from the size of this
        // list, including the current zone.
        decoded.push_back(region);
        const VTPoint_<int>* v = region->GetVertices();
        zxing::Result::Points points;
        for (int k = 0; k < 4; ++k)
            points.push_back(MakeRef<zxing::ResultPoint>(static_cast<float>(v[k].x), static_cast<float>(v[k].y)));
        VTArrayRef<std::uint8_t> bytes(1);
        VTRef<DecodeBarcodeObject> barcode = DecodeBarcodeObject::Create(
            VTRef<VTMatrix>(), MakeRef<zxing::Result>("A", bytes, bytes, points, BF_QR_CODE, 4), 0);
        // With confidences {20, 60} the first zone gets index min(1, 2) - 1 = 0, the second 1, and
        // the third min(3, 2) - 1 = 1 again, so the last entry repeats. confidences must not be
        // empty, or the unsigned subtraction wraps round.
        const std::size_t n = std::min(decoded.size(), confidences.size()) - 1;
        barcode->SetConfidence(confidences[n]);
        output->sectionRegions[ST_BARCODE_DECODING].push_back(VTRef<VTRegionObject>(barcode.get()));
        return 0;
    }
    void CleanExeCacheData(VTRef<VTRegionObject>, std::vector<VTRef<VTRegionObject>>&) override {}
    // Answering false keeps the decoder from ever reporting that the wanted codes were found, so
    // tests that set an expected count can walk through all their branches.
    bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct*) override { return false; }
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache>, VT_Quad*) override
    {
        return true;
    }
    std::vector<VTRef<VTRegionObject>> decoded;
    std::vector<int> confidences{80};
};

// What one published unit contained, copied out during the callback so that the tests need not
// hold on to the unit itself.
struct SeenUnit {
    bool sectionLevel;
    int count;
    std::vector<basic_structures::CQuadrilateral> locations;
};

class Receiver : public CIntermediateResultReceiver {
public:
    void OnLocalizedBarcodesReceived(kjq::intermediate_results::CLocalizedBarcodesUnit* unit,
                                     const IntermediateResultExtraInfo* info) override
    {
        SeenUnit seen{info->isSectionLevelResult, unit->GetCount(), {}};
        for (int i = 0; i < unit->GetCount(); ++i)
            seen.locations.push_back(unit->GetLocalizedBarcode(i)->GetLocation());
        // Indexes just outside the range, -1 and the count itself, must give null. This is checked
        // for every published unit, also for an empty one, where index 0 is already past the end.
        EXPECT_EQ(unit->GetLocalizedBarcode(-1), nullptr);
        EXPECT_EQ(unit->GetLocalizedBarcode(unit->GetCount()), nullptr);
        EXPECT_EQ(unit->GetType(), IRUT_LOCALIZED_BARCODES);
        units.push_back(seen);
    }
    std::vector<SeenUnit> units;
};

// Corners run clockwise on the image from the top left, with the far edges at x + width and y +
// height. The scaled-image test lists its expected corners in the same order.
VT_Quad Box(int x, int y, int width, int height)
{
    const VTPoint_<int> v[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    return VT_Quad(v);
}

// One source image in the data cache with its section graph, a localization
// tree of fake branches and the task's output.
class LocalizationSection : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // The installed nodes are saved before the fake binding replaces them; the other way
        // round, TearDown would put the fakes back.
        m_installedNodes = GetLocalizationBranchNodes();
        SetLocalizationBranchNodes(Binding::Make());
        Load(cv::Mat(480, 640, CV_8UC1, cv::Scalar(255)));
    }
    void TearDown() override
    {
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        // The library's own nodes serve the tests that run after these.
        SetLocalizationBranchNodes(m_installedNodes);
        VTLog::m_instance.SetLevel(0);
        VTLog::m_instance.SetMode(0);
        ScratchDirTest::TearDown();
    }

    // scaleDownThreshold > 0: the tree's common part (colour image, its
    // scaled-down copy, grey and transformed grey images) comes first.
    void Load(const cv::Mat& picture, bool withCache = true, int scaleDownThreshold = 0)
    {
        // Drops this fixture's earlier cache entry, so a test may call Load again to start over
        // with another picture.
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        if (scaleDownThreshold > 0) {
            VT_ImageParameter parameter;
            parameter.GetColourConversionModes() = {VTLX_ColourConversionModeStruct()};
            parameter.GetGrayscaleTransformationModes().clear();
            parameter.GetGrayscaleTransformationModes().emplace_back(GTM_ORIGINAL);
            parameter.SetScaleDownThreshold(scaleDownThreshold);
            tree = InitPredetectRegionSectionTree(&parameter, 1, "roi", "task", ST_BARCODE_LOCALIZATION);
        } else {
            // This bare tree has no grey image nodes, so Branch finds no parent for its candidate
            // nodes and passes null.
            tree = MakeRef<VTParameterTree>("roi", "task", ST_BARCODE_LOCALIZATION);
        }
        tree->SetIntermediateResultReceivers(&receivers);
        receivers.receivers = {&receiver};
        image = MakeRef<VTMatrix>(picture);
        source = MakeRef<VTSourceImageObject>(image.get(), 7, 0, 1000);
        whole = MakeRef<VTRegionObject>(source, ROET_SOURCE_IMAGE);
        graph = MakeRef<SectionDependencyGraph>();
        graph->addVertex(MakeRef<SectionNode>(tree->GetTreeName(), tree));
        graph->FinishSharedDataNodes();
        cache = MakeRef<SourceImagePhaseCache>(source);
        cache->SetSectionGraph(graph);
        // Without this entry the section cannot find the phase cache of the source image and ends
        // with EC_UNKNOWN.
        if (withCache)
            VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 7, cache.get());
        // Whatever groups the tree was built with are replaced by a single one holding the new
        // relation. Branches of an earlier Load hang under the old relation and are not part of
        // the new walk, though candidates and typed still hold them until a test clears those
        // lists.
        tree->GetBinNodeGroups().clear();
        tree->GetBinNodeGroups().emplace_back();
        relation = MakeRef<ParamNodeRelation>(nullptr);
        tree->GetBinNodeGroups()[0].GetGroupNodes().push_back(relation);
    }

    // A branch of mode with zones given in the typed zones' image, which is
    // the source image scaled by scale.
    FakeTypedNode* Branch(int mode, std::vector<VT_Quad> quads, float scale = 1.0f, int locatedType = LBF_QR_CODE)
    {
        // A tree with the common part offers its transformed grey node as the parent, which is how
        // the branch's grey image becomes reachable from the candidate node.
        const auto& grays = tree->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE);
        ParameterNodeBase* gray = grays.empty() ? nullptr : grays.front();
        candidates.push_back(std::make_unique<FakeCandidateNode>(IRUT_CANDIDATE_BARCODE_ZONES, tree.get(), gray, mode));
        typed.push_back(
            std::make_unique<FakeTypedNode>(IRUT_LOCALIZED_BARCODES, tree.get(), candidates.back().get(), 0));
        FakeTypedNode* node = typed.back().get();
        // The relation receives a plain pointer; typed owns the node. Branches are walked in the
        // order in which they were added here, and the tests on stopping and time-outs rely on
        // that.
        relation->GetChildNodes(static_cast<int>(IRUT_LOCALIZED_BARCODES)).push_back(node);
        // The transform leads from the source image to the typed zones' image. With scale 0.5 a
        // source x of 60 becomes 30, and the section has to apply the inverse to bring zones back.
        VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(transform.get(), scale, scale);
        node->unit->process->transform = transform;
        const int width = static_cast<int>(image->cols() * scale);
        const int height = static_cast<int>(image->rows() * scale);
        VTRef<VTMatrix> located = MakeRef<VTMatrix>(height, width, CV_8UC1, 255, true);
        for (const VT_Quad& quad : quads) {
            // The zone is sized to the scaled image, 320x240 for the default page at 0.5, since
            // quads are given in that image's coordinates.
            KJQ_CodeArea zone(width, height);
            zone.SetVertices(quad.GetVertices());
            zone.formatContainer.locatedType = locatedType;
            zone.locationMode = mode;
            zone.locatedImage = located;
            node->unit->process->zones->values().push_back(MakeRef<LocalizedBarcodeObject>(&zone, located.get()));
        }
        return node;
    }

    int Run(VTSectionProcessorBase* next = nullptr, VTSectionProcessorBase::StopCallback stop = nullptr,
            const char* settingJson = "{}")
    {
        // Output and state are new for each run, but result is carried over from the one before. A
        // test that wants to see a unit being created has to clear result first.
        reference = MakeRef<VTRegionObject>(source, ROET_SOURCE_IMAGE);
        output = std::make_unique<VTTaskOutput>(reference, whole);
        state = std::make_unique<SectionOutputStruct>("roi", output.get(), &semaphore);
        std::string error;
        Json::Value json;
        std::istringstream(settingJson) >> json;
        setting.ReadJson(json, error);
        BarcodeLocalizationSectionProcesser processor(&setting, tree.get(), next, stop);
        graph->AddProcessingRegion(tree->GetTreeName(), whole);
        return processor.ExecuteSection(whole, result, state.get(), false);
    }
    // Null both when no unit was made and when it is of another type.
    BarcodeLocalizationResultUnit* Result() { return dynamic_cast<BarcodeLocalizationResultUnit*>(result.get()); }
    // A log file that was never written gives an empty string, so a search in it fails and does
    // not throw.
    std::string TextLog() const
    {
        std::ifstream in(m_dir + "/Strigon.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    LocalizationBranchNodes m_installedNodes;
    Receiver receiver;
    IntermediateResultReceiverVector receivers;
    VTRef<VTParameterTree> tree;
    VTRef<ParamNodeRelation> relation;
    // Nodes are constructed with a plain pointer to the tree, and typed nodes with one to their
    // candidate node. Members are destroyed in reverse order, so typed goes first, then
    // candidates, then the tree.
    std::vector<std::unique_ptr<FakeCandidateNode>> candidates;
    std::vector<std::unique_ptr<FakeTypedNode>> typed;
    VTRef<VTMatrix> image;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> whole;
    VTRef<VTRegionObject> reference;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
    KJQ_BarcodeReaderTaskSetting setting;
    VTSemaphore semaphore;
    std::unique_ptr<VTTaskOutput> output;
    // Constructed with plain pointers to output and semaphore, hence declared after both and
    // destroyed before them.
    std::unique_ptr<SectionOutputStruct> state;
    VTRef<SectionResultUnitBase> result;
};

TEST(LocationModeName, NamedModesAndTheRest)
{
    EXPECT_EQ(GetLocationModeName(LM_CONNECTED_BLOCKS), "LM_CONNECTED_BLOCKS");
    EXPECT_EQ(GetLocationModeName(LM_STATISTICS), "LM_STATISTICS");
    EXPECT_EQ(GetLocationModeName(LM_LINES), "LM_LINES");
    EXPECT_EQ(GetLocationModeName(LM_SCAN_DIRECTLY), "LM_SCAN_DIRECTLY");
    // The spelling is what the function returns and has to match exactly; the log test further
    // down searches for the same word.
    for (int mode : {0, 32, 64, 128, 256, 0x40000000})
        EXPECT_EQ(GetLocationModeName(mode), "unkown") << mode;
}

TEST_F(LocalizationSection, WithoutBranchesAnEmptyUnitIsPublished)
{
    ASSERT_EQ(Run(), 0);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->GetCount(), 0);
    // The unit's id is derived from the tree name and the region's hash id, so it can be computed
    // here independently of the run.
    EXPECT_EQ(Result()->GetHashId(), std::string(GenerateHashId(tree->GetTreeName() + whole->GetRegionHashId())));
    ASSERT_EQ(receiver.units.size(), 1u);
    EXPECT_TRUE(receiver.units[0].sectionLevel);
    EXPECT_EQ(receiver.units[0].count, 0);
    EXPECT_EQ(output->GetResultCount(), 0);
}

TEST_F(LocalizationSection, MissingTreeOrPhaseCacheFailsWithTheUnitHeld)
{
    BarcodeLocalizationSectionProcesser noTree(&setting, nullptr, nullptr, nullptr);
    // No task output is needed, as the missing tree ends the section before any result is made.
    SectionOutputStruct out("roi", nullptr, &semaphore);
    EXPECT_EQ(noTree.ExecuteSection(whole, result, &out, false), EC_PARAMETER_VALUE_INVALID);
    EXPECT_NE(Result(), nullptr);

    Load(cv::Mat(100, 100, CV_8UC1, cv::Scalar(255)), false);
    Branch(LM_LINES, {Box(10, 10, 40, 40)});
    // Cleared so that the unit found after the next run must come from that run, which shows that
    // the unit is created before the cache is looked up.
    result = VTRef<SectionResultUnitBase>();
    EXPECT_EQ(Run(), EC_UNKNOWN);
    EXPECT_NE(Result(), nullptr);
    EXPECT_EQ(typed[0]->fetches, 0);
    EXPECT_TRUE(receiver.units.empty());
}

TEST_F(LocalizationSection, LocalizationOnlyZonesBecomeTaskResults)
{
    Branch(LM_CONNECTED_BLOCKS, {Box(10, 10, 60, 60), Box(200, 10, 60, 60), Box(400, 10, 60, 60)});
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(output->GetResultCount(), 3);
    // The semaphore has gone up once for each result, so a waiting consumer can take exactly
    // three.
    EXPECT_EQ(semaphore.GetValue(), 3);
    ASSERT_EQ(state->sectionRegions[ST_BARCODE_LOCALIZATION].size(), 3u);
    ASSERT_EQ(Result()->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        VTRef<VTRegionObject> zone = output->GetTaskResult(i)->GetRegion();
        // The task results and the section's own list share the same objects in the same order;
        // they are not copies.
        EXPECT_EQ(zone.get(), state->sectionRegions[ST_BARCODE_LOCALIZATION][static_cast<size_t>(i)].get());
        EXPECT_EQ(zone->GetReferenceRegion().get(), reference.get());
        EXPECT_EQ(zone->GetTargetROIDefName(), "roi");
    }
    EXPECT_EQ(cache->GetRegionManager().GetCertainTypeRegions(ROET_LOCALIZED_BARCODE).size(), 3u);
    // No decoding: the candidate zones are not fetched on their own.
    EXPECT_EQ(candidates[0]->fetches, 0);
    ASSERT_EQ(receiver.units.size(), 1u);
    EXPECT_EQ(receiver.units[0].count, 3);
}

TEST_F(LocalizationSection, SkippedZonesAreNotDecodedButCountedInTheLog)
{
    VTLog::m_instance.InitLogFromSetting(kLogModeText, 9, m_dir.c_str());
    FakeTypedNode* lines = Branch(LM_LINES, {Box(10, 10, 60, 60), Box(200, 10, 60, 60)});
    // A zone already marked this way is passed over by the walk: three zones are set up, two reach
    // the decoder, and only those two are entered in the region manager.
    lines->unit->process->zones->values()[1]->isBoundFound = true;
    Branch(LM_STATISTICS_MARKS, {Box(400, 200, 60, 60)});
    FakeDecodeSection decode;
    // The expected count keeps the first good read from ending the walk, so the second branch is
    // run and logged too.
    ASSERT_EQ(Run(&decode, nullptr, R"({"ExpectedBarcodesCount": 1})"), 0);
    ASSERT_EQ(decode.decoded.size(), 2u);
    // The decoder was handed down to the nodes as user data.
    EXPECT_NE(lines->userData, nullptr);
    EXPECT_EQ(candidates[0]->userData, lines->userData);
    EXPECT_EQ(cache->GetRegionManager().GetCertainTypeRegions(ROET_LOCALIZED_BARCODE).size(), 2u);
    const std::string log = TextLog();
    EXPECT_NE(log.find("Location mode LM_LINES, located cost "), std::string::npos) << log;
    // The count includes the skipped zone: this branch located two areas but decoded one.
    EXPECT_NE(log.find("area count 2"), std::string::npos) << log;
    // LM_STATISTICS_MARKS has no name of its own in GetLocationModeName, so its line carries the
    // fallback.
    EXPECT_NE(log.find("Location mode unkown, located cost "), std::string::npos) << log;
    EXPECT_NE(log.find("[D330]Connblock_LocatedAreas.png"), std::string::npos) << log;
}

TEST_F(LocalizationSection, WithoutAnExpectedCountTheWalkStopsOnAReportableRead)
{
    // The task reports a read from its format's floor on; one under it is
    // dropped, so the walk goes on for a later mode to read the symbol.
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    // One specification covering all formats is registered as "S"; each case names it in its JSON,
    // which ties its confidence floor to the fake decoder's QR reads.
    VTRef<KJQ_BarcodeFormatSpecification> floor = MakeRef<KJQ_BarcodeFormatSpecification>();
    floor->SetName("S");
    floor->SetBarcodeFormatIds(BF_ALL);
    document->GetBarcodeFormatSpecificationMap()["S"] = VTRef<VT_ParameterFieldBase>(floor.get());
    setting.SetQVLParameter(document.get());
    // In the third case the floor is 30 and the reads are 20 and 60: the first branch falls short,
    // the second ends the walk, so two of three branches run and the flag is set. With {29} the
    // last entry repeats, every read falls short and all three run.
    struct Case {
        const char* setting;
        int floor;
        std::vector<int> confidences;  // of the reads of branch 1, 2, 3
        size_t branchesRun;
        bool enough;
    } cases[] = {
        {"{}", 30, {30}, 1, true},
        {"{}", 30, {29}, 3, false},
        {"{}", 30, {20, 60}, 2, true},
        {"{}", 50, {49, 50}, 2, true},
        // However low the floor, a read under 15 never ends the walk.
        {"{}", 0, {15}, 1, true},
        {"{}", 0, {14}, 3, false},
        {R"({"ExpectedBarcodesCount": 1})", 30, {80}, 3, false},
    };
    for (const Case& c : cases) {
        Load(cv::Mat(480, 640, CV_8UC1, cv::Scalar(255)));
        // Load has set up a new relation, and the earlier nodes are dropped here so that the fetch
        // count below covers this case's three branches only.
        typed.clear();
        candidates.clear();
        receiver.units.clear();
        for (int b = 0; b < 3; ++b)
            Branch(LM_CONNECTED_BLOCKS, {Box(20 + 200 * b, 20, 60, 60)});
        // The document refers to this same object, so changing the floor in place is enough.
        floor->SetMinResultConfidence(c.floor);
        FakeDecodeSection decode;
        decode.confidences = c.confidences;
        std::string json = c.setting;
        // Inserted right behind the opening brace. For "{}", of size 2, no comma may follow; for
        // the longer setting one is needed before its own key.
        json.insert(1, std::string(R"("BarcodeFormatSpecificationNameArray": ["S"])") + (json.size() > 2 ? ", " : ""));
        ASSERT_EQ(Run(&decode, nullptr, json.c_str()), 0);
        size_t run = 0;
        // Counts branches that were fetched at least once, not the number of fetches.
        for (auto& node : typed)
            run += node->fetches ? 1 : 0;
        const std::string name = json + " floor " + std::to_string(c.floor) + " first read " +
                                 std::to_string(c.confidences.front());
        EXPECT_EQ(run, c.branchesRun) << name;
        EXPECT_EQ(state->flag, c.enough) << name;
        EXPECT_EQ(receiver.units.size(), 1u);
    }
}

bool StopAtOnce(SectionOutputStruct*, VT_TaskSettingBase*)
{
    return true;
}

TEST_F(LocalizationSection, TheCallbackEndsTheZonesAndTheWalk)
{
    Branch(LM_CONNECTED_BLOCKS, {Box(10, 10, 60, 60), Box(200, 10, 60, 60)});
    Branch(LM_LINES, {Box(400, 10, 60, 60)});
    FakeDecodeSection decode;
    ASSERT_EQ(Run(&decode, &StopAtOnce), 0);
    // The callback is asked after a zone has been decoded, so the first of the two gets through
    // and the second does not. The next branch is not fetched, yet the unit is still published: a
    // stop is a normal end, unlike a time-out.
    EXPECT_EQ(decode.decoded.size(), 1u);
    EXPECT_EQ(typed[1]->fetches, 0);
    EXPECT_EQ(receiver.units.size(), 1u);
}

TEST_F(LocalizationSection, ATimeOutInALaterBranchPublishesNothing)
{
    Branch(LM_CONNECTED_BLOCKS, {Box(10, 10, 60, 60)});
    Branch(LM_LINES, {Box(200, 10, 60, 60)})->fetch = Fetch::TimeOut;
    Branch(LM_STATISTICS, {Box(400, 10, 60, 60)});
    FakeDecodeSection decode;
    // The expected count matters here: without it the first branch's read of confidence 80 could
    // end the walk before the branch that times out.
    ASSERT_EQ(Run(&decode, nullptr, R"({"ExpectedBarcodesCount": 1})"), EC_TIMEOUT);
    EXPECT_TRUE(receiver.units.empty());
    EXPECT_EQ(typed[2]->fetches, 0);
    // The unit keeps what the first branch added.
    ASSERT_NE(Result(), nullptr);
    EXPECT_GE(Result()->GetCount(), 1);
}

TEST_F(LocalizationSection, AnEmptyFetchWithoutTimeOutSkipsOnlyThatBranch)
{
    Branch(LM_SCAN_DIRECTLY, {Box(10, 10, 60, 60)});
    // The two branches fail at different stages: the direct scan has no candidates, so its typed
    // zones are not even asked for, while the second has candidates but no typed zones.
    candidates[0]->fetch = Fetch::Empty;
    Branch(LM_LINES, {Box(200, 10, 60, 60)})->fetch = Fetch::Empty;
    Branch(LM_STATISTICS, {Box(400, 10, 60, 60)});
    FakeDecodeSection decode;
    ASSERT_EQ(Run(&decode, nullptr, R"({"ExpectedBarcodesCount": 1})"), 0);
    EXPECT_EQ(typed[0]->fetches, 0);  // a direct scan without its candidates
    ASSERT_EQ(decode.decoded.size(), 1u);
    // Only the third branch has its box at x = 400, so this identifies the surviving zone.
    EXPECT_EQ(decode.decoded[0]->GetVertex(0).x, 400);
    ASSERT_EQ(receiver.units.size(), 1u);
}

TEST_F(LocalizationSection, DirectScanCandidatesAreMadeReadyBeforeTheTypedZones)
{
    Branch(LM_SCAN_DIRECTLY, {Box(10, 10, 60, 60)});
    Branch(LM_LINES, {Box(200, 10, 60, 60)});
    FakeDecodeSection decode;
    ASSERT_EQ(Run(&decode, nullptr, R"({"ExpectedBarcodesCount": 1})"), 0);
    EXPECT_EQ(candidates[0]->fetches, 1);
    // The candidates of both branches are fetched, but only those of the direct scan are asked to
    // generate their data.
    EXPECT_EQ(candidates[0]->unit->generated, 1);
    EXPECT_EQ(candidates[1]->fetches, 1);
    EXPECT_EQ(candidates[1]->unit->generated, 0);
    EXPECT_EQ(decode.decoded.size(), 2u);
}

// The branch's transformed grey image reaches the decoder; it is the image
// before scale-down only when the tree did not scale the region down.
TEST_F(LocalizationSection, TheBranchGreyImageReachesTheDecoder)
{
    // The shorter side halves while above the threshold: 1200 -> 300 under 512.
    for (int threshold : {2048, 512}) {
        cv::Mat page(1200, 1600, CV_8UC3, cv::Scalar(255, 255, 255));
        Load(page, true, threshold);
        typed.clear();
        candidates.clear();
        FakeTypedNode* node = Branch(LM_LINES, {Box(10, 10, 60, 60)});
        VTRef<VTMatrix> transformed;
        VTRef<VTMatrix> beforeScale;
        // The user data is the decoder in use during the walk. Its images are taken as references
        // inside the hook, because the fields may no longer be reachable once Run has returned.
        candidates[0]->onFetch = [&](void* userData) {
            auto* decoder = static_cast<KJQ_CodeAreaDecoder*>(userData);
            transformed = decoder->transformedGrayImage;
            beforeScale = decoder->grayImageBeforeScale;
        };
        FakeDecodeSection decode;
        ASSERT_EQ(Run(&decode, nullptr, R"({"ExpectedBarcodesCount": 1})"), 0) << threshold;
        EXPECT_EQ(node->fetches, 1);
        ASSERT_TRUE(transformed) << threshold;
        // At 512 the height goes 1200, 600, 300, and the width follows from 1600 to 400; at 2048
        // nothing is scaled.
        EXPECT_EQ(transformed->cols(), threshold == 2048 ? 1600 : 400);
        EXPECT_EQ(static_cast<bool>(beforeScale), threshold == 2048);
        ASSERT_EQ(decode.decoded.size(), 1u);
        auto* localized = dynamic_cast<LocalizedBarcodeObject*>(decode.decoded[0].get());
        ASSERT_NE(localized, nullptr);
        // The localized zone passed on to decoding must agree with what the decoder held: it
        // carries the image before scale-down only in the unscaled case.
        EXPECT_EQ(static_cast<bool>(localized->GetGrayImageBeforeScale()), threshold == 2048);
    }
}

// Zones found on a half-size image come back on the source image.
TEST_F(LocalizationSection, ZonesOfAScaledImageComeBackInSourceCoordinates)
{
    cv::Mat page(600, 800, CV_8UC1, cv::Scalar(255));
    struct Placed {
        const char* options;
        cv::Point at;
    } placed[] = {{"-b 58 -d HELLO", {60, 80}}, {"-b 71 -d 12345678", {420, 300}}};
    std::vector<cv::Rect> symbols;
    for (const Placed& p : placed) {
        const std::string file = m_dir + "/symbol.png";
        symboltools::runChecked(std::string("zint ") + p.options + " --scale=3 -o " + symboltools::shellQuote(file));
        cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(symbol.empty());
        symbol.copyTo(page(cv::Rect(p.at, symbol.size())));
        symbols.emplace_back(p.at, symbol.size());
    }
    Load(page);
    // The halving is integer division. A symbol 63 wide at x = 60 gives 30 and 31, so its right
    // edge comes back as 2 * 61 = 122, not 123; the tolerance of 1 below allows for that.
    std::vector<VT_Quad> halfZones;
    for (const cv::Rect& r : symbols)
        halfZones.push_back(Box(r.x / 2, r.y / 2, r.width / 2, r.height / 2));
    Branch(LM_CONNECTED_BLOCKS, halfZones, 0.5f);
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(receiver.units.size(), 1u);
    ASSERT_EQ(receiver.units[0].count, 2);
    // Compares by index, which relies on the published zones keeping the order in which the branch
    // listed them.
    for (size_t i = 0; i < symbols.size(); ++i) {
        const cv::Rect& r = symbols[i];
        const int x[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
        const int y[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(receiver.units[0].locations[i].points[k].x, x[k], 1) << i << " " << k;
            EXPECT_NEAR(receiver.units[0].locations[i].points[k].y, y[k], 1) << i << " " << k;
        }
    }
}

}  // namespace
