/*
 * Builds parameter trees from JSON image parameters and checks the image chain they describe: its
 * sizes and ids, which units reach which receivers, and the parent and child links between nodes.
 * ImageParameterChains makes one tree per section, joins the sections in a graph and registers a
 * cache for the loaded picture. A test then asks a node for its data, which computes the stages
 * above it and notifies the receivers. The receivers are shared by all trees, while computed units
 * are shared between sections through the cache.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/DataProcessHashIds.h"
#include "falvex/PN_TextureRemovedBinaryImage.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VT_CommonTaskObject.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/VTDataManagerPool.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

// The section trees of one task built from an image parameter, over the
// section graph of one loaded picture.
class ImageParameterChains {
public:
    // Links the sections in the order given, so each one follows the one before it in the same
    // task. The order of the list is therefore also the order in which a test should run the
    // trees.
    ImageParameterChains(VT_ImageParameter& parameter, const std::vector<SectionType>& sections, const cv::Mat& picture)
    {
        VTRef<VTMatrix> image(new VTMatrix(picture));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100000));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        graph = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        VTRef<SectionNode> previous;
        for (SectionType section : sections) {
            VTRef<VTParameterTree> tree = BuildPart2TreeBeforeBinNodes(parameter, "roi", "task", section);
            EXPECT_TRUE(tree);
            // A constructor cannot use the fatal ASSERT macros, so a failed tree is reported and
            // skipped. The trees can then be fewer than the sections, which is why tests check
            // trees.size() before they index.
            if (!tree)
                continue;
            AddBinNodesFromImageParameter(parameter, tree.get(), parameter.GetBinarizationModes(), 1);
            // The trees get the address of the member, not a copy of the list, so receivers added
            // after construction are still notified.
            tree->SetIntermediateResultReceivers(&receivers);
            VTRef<SectionNode> node(new SectionNode(tree->GetTreeName(), tree));
            graph->addVertex(node);
            if (previous) {
                // The successor is recorded twice, on the node itself and as a graph edge, and the
                // two must agree.
                previous->SetNextNodeInSameTask(node);
                graph->addEdge(previous, node);
            }
            previous = node;
            trees.push_back(tree);
        }
        // Runs once all sections and edges are in the graph, because sharing between sections can
        // only be settled when all of them are known.
        graph->FinishSharedDataNodes();
        cache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(source));
        cache->SetSectionGraph(graph);
        // The manager outlives this object, so the entry is filed under this address and the
        // destructor clears it with the same key. Otherwise an entry would stay behind for a later
        // test.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
    }
    ~ImageParameterChains() { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }
    // A copy would have trees that point at the first object's receivers, and its destructor would
    // clean under a key that was never registered.
    ImageParameterChains(const ImageParameterChains&) = delete;
    ImageParameterChains& operator=(const ImageParameterChains&) = delete;

    // Returns null when the tree has no node for the stage. The cast is unchecked, so Node must be
    // the class that belongs to that stage; a bad tree index throws from at().
    template <typename Node>
    Node* First(std::size_t tree, IntermediateResultUnitType stage)
    {
        const auto& nodes = trees.at(tree)->GetNodesFromMap(stage);
        return nodes.empty() ? nullptr : static_cast<Node*>(nodes.front());
    }

    // Declared first and so destroyed last, which keeps the list valid for as long as the trees
    // that point at it.
    IntermediateResultReceiverVector receivers;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    std::vector<VTRef<VTParameterTree>> trees;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
};

// The parameter is looked up by the name "ip", so each template has to use that name. A parse
// error is only recorded here and the function goes on, so callers must check the returned
// reference.
VTRef<VT_ImageParameter> ReadImageParameter(VT_QVLParameter& document, const char* json)
{
    std::string error;
    EXPECT_EQ(0, document.InitParameterFromString(json, error)) << error;
    return document.GetParameter<VT_ImageParameter>("ip");
}

TEST(ImageParameterChain, ScaleDownThresholdFromTheTemplate)
{
    VT_QVLParameter document;
    VTRef<VT_ImageParameter> parameter =
        ReadImageParameter(document, R"({"ImageParameterOptions": [{"Name": "ip", "ScaleDownThreshold": 512}]})");
    ASSERT_TRUE(parameter);
    // This is 3000 rows by 2000 columns. With threshold 512 the shorter side goes 2000, 1000, 500,
    // which gives level 4 and an image 500 wide and 750 high.
    cv::Mat picture(3000, 2000, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::rectangle(picture, cv::Rect(400, 600, 800, 1200), cv::Scalar(20, 20, 20), cv::FILLED);
    ImageParameterChains chains(*parameter, {ST_BARCODE_LOCALIZATION}, picture);
    ASSERT_EQ(1u, chains.trees.size());

    auto* gray = chains.First<PN_GrayscaleImage>(0, IRUT_GRAYSCALE_IMAGE);
    ASSERT_NE(nullptr, gray);
    // Asking the grayscale node to compute also runs the scaling node above it. That is why the
    // scaled unit can be fetched below with false, which only returns what is already there.
    VTRef<DW_GrayscaleImage> grayUnit = gray->GetData(chains.region.get(), nullptr, true);
    ASSERT_TRUE(grayUnit);
    ASSERT_NE(nullptr, grayUnit->GetImageData());
    EXPECT_EQ(500, grayUnit->GetImageData()->GetWidth());
    EXPECT_EQ(750, grayUnit->GetImageData()->GetHeight());

    auto* scaled = chains.First<PN_ColourImageAfterScalingDown>(0, IRUT_SCALED_DOWN_COLOUR_IMAGE);
    VTRef<DW_ColourImageAfterScalingDown> scaledUnit = scaled->GetData(chains.region.get(), nullptr, false);
    ASSERT_TRUE(scaledUnit);
    EXPECT_EQ(4, scaledUnit->GetScaleLv());
    ASSERT_NE(nullptr, scaledUnit->GetImageData());
    EXPECT_EQ(500, scaledUnit->GetImageData()->GetWidth());
    EXPECT_EQ(750, scaledUnit->GetImageData()->GetHeight());
    ASSERT_NE(nullptr, scaledUnit->GetData(false));
    // The id is spelled out instead of calling the helper, so a change to the text that goes into
    // the hash is noticed here.
    EXPECT_EQ(GenerateHashId(chains.region->GetRegionHashId() + "ScaleLevel:4"),
              scaledUnit->GetData(false)->GetOutputHashId());
    // The dark block keeps its place at a quarter of the size.
    const auto* pixels = dynamic_cast<const VTMatrix*>(grayUnit->GetImageData());
    ASSERT_NE(nullptr, pixels);
    // The block covers x 400 to 1199 and y 600 to 1799, or x 100 to 299 and y 150 to 449 after
    // scaling. Row 300, column 200 lies inside it, while row 100, column 50 lies outside on the
    // light ground.
    EXPECT_LT(pixels->GetMat().at<unsigned char>(300, 200), 50);
    EXPECT_GT(pixels->GetMat().at<unsigned char>(100, 50), 150);
}

// Records every image-stage unit it is handed, with the section it came from.
class RecordingReceiver : public CIntermediateResultReceiver {
public:
    struct Delivery {
        // Copied as a string, so the record stays readable whatever happens to the unit after the
        // callback.
        std::string hashId;
        int sectionType;
    };

    void OnColourImageUnitReceived(CColourImageUnit* u, const IntermediateResultExtraInfo* i) override { Add(u, i); }
    void OnScaledDownColourImageUnitReceived(CScaledDownColourImageUnit* u, const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }
    void OnGrayscaleImageUnitReceived(CGrayscaleImageUnit* u, const IntermediateResultExtraInfo* i) override { Add(u, i); }
    void OnTransformedGrayscaleImageUnitReceived(CTransformedGrayscaleImageUnit* u,
                                                 const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }
    void OnEnhancedGrayscaleImageUnitReceived(CEnhancedGrayscaleImageUnit* u, const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }
    void OnBinaryImageUnitReceived(CBinaryImageUnit* u, const IntermediateResultExtraInfo* i) override { Add(u, i); }
    void OnTextureDetectionResultUnitReceived(CTextureDetectionResultUnit* u, const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }
    void OnTextureRemovedGrayscaleImageUnitReceived(CTextureRemovedGrayscaleImageUnit* u,
                                                    const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }
    void OnTextureRemovedBinaryImageUnitReceived(CTextureRemovedBinaryImageUnit* u,
                                                 const IntermediateResultExtraInfo* i) override
    {
        Add(u, i);
    }

    // Filed under the type the unit itself reports, in order of arrival. A stage that was never
    // delivered has no entry at all, so the keys are exactly the stages seen.
    std::map<IntermediateResultUnitType, std::vector<Delivery>> got;

private:
    void Add(CIntermediateResultUnit* unit, const IntermediateResultExtraInfo* info)
    {
        const int section = info->sectionType;  // packed record: copy out first
        got[unit->GetType()].push_back({unit->GetHashId(), section});
    }
};

// One entry for each callback that RecordingReceiver overrides. A stage added to one has to be
// added to the other, or the default case below no longer matches.
const IntermediateResultUnitType kImageStages[] = {IRUT_COLOUR_IMAGE,
                                                   IRUT_SCALED_DOWN_COLOUR_IMAGE,
                                                   IRUT_GRAYSCALE_IMAGE,
                                                   IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
                                                   IRUT_ENHANCED_GRAYSCALE_IMAGE,
                                                   IRUT_BINARY_IMAGE,
                                                   IRUT_TEXTURE_DETECTION_RESULT,
                                                   IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE,
                                                   IRUT_TEXTURE_REMOVED_BINARY_IMAGE};

TEST(ImageParameterChain, ReceiversGetTheUnitsTheyObserveAndNoOthers)
{
    VT_QVLParameter document;
    VTRef<VT_ImageParameter> parameter =
        ReadImageParameter(document, R"({"ImageParameterOptions": [{"Name": "ip", "ScaleDownThreshold": 512}]})");
    ASSERT_TRUE(parameter);
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(230, 230, 230));
    cv::rectangle(picture, cv::Rect(100, 80, 150, 120), cv::Scalar(15, 15, 15), cv::FILLED);

    // The type values are bit flags and can be combined. The contour case names stages this chain
    // does not have, and the last case names a task that no section runs; both must end with
    // nothing delivered.
    const struct {
        unsigned long long types;  // 0: leave the default
        const char* task;          // observed task, or null for every task
        std::set<IntermediateResultUnitType> expected;
    } cases[] = {
        {0, nullptr, std::set<IntermediateResultUnitType>(std::begin(kImageStages), std::end(kImageStages))},
        {IRUT_GRAYSCALE_IMAGE | IRUT_BINARY_IMAGE, nullptr, {IRUT_GRAYSCALE_IMAGE, IRUT_BINARY_IMAGE}},
        {IRUT_TEXTURE_DETECTION_RESULT, "task", {IRUT_TEXTURE_DETECTION_RESULT}},
        {IRUT_CONTOURS | IRUT_PREDETECTED_REGIONS, nullptr, {}},
        {0, "other", {}},
    };
    // Sized once and never grown, because the chains keep pointers to the elements. It is also
    // declared before chains, so the receivers outlive the trees that call them.
    std::vector<RecordingReceiver> receivers(std::size(cases));
    ImageParameterChains chains(*parameter, {ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}, picture);
    ASSERT_EQ(2u, chains.trees.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].types != 0)
            receivers[i].GetObservationParameters()->SetObservedResultUnitTypes(cases[i].types);
        if (cases[i].task)
            receivers[i].GetObservationParameters()->AddObservedTask(cases[i].task);
        chains.receivers.receivers.push_back(&receivers[i]);
    }

    // The last stage of each section computes the chain above it; the second
    // section finds every unit in the section cache and hands it on once more.
    for (std::size_t t = 0; t < 2; ++t) {
        auto* last = chains.First<PN_TextureRemovedBinaryImage>(t, IRUT_TEXTURE_REMOVED_BINARY_IMAGE);
        ASSERT_NE(nullptr, last);
        // Asking for the last stage is enough, since it pulls in the stages above it, including
        // texture detection, and each of them notifies its receivers.
        ASSERT_TRUE(last->GetData(chains.region.get(), nullptr, true));
        ASSERT_TRUE(last->GetData(chains.region.get(), nullptr, true));  // held already: not again
    }

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::set<IntermediateResultUnitType> seen;
        for (const auto& entry : receivers[i].got) {
            seen.insert(entry.first);
            // Two deliveries mean one for each section: the repeated request in the loop above
            // must add none. The check is fatal because the lines below read entries 0 and 1.
            ASSERT_EQ(2u, entry.second.size()) << "case " << i << " stage " << entry.first;
            EXPECT_EQ(ST_BARCODE_LOCALIZATION, entry.second[0].sectionType);
            EXPECT_EQ(ST_BARCODE_DECODING, entry.second[1].sectionType);
            // Equal ids show that the second section was given the unit of the first and did not
            // make a different one.
            EXPECT_EQ(entry.second[0].hashId, entry.second[1].hashId) << "one datum, shared";
        }
        // Comparing whole sets catches a stage that is missing as well as one that was delivered
        // without being observed.
        EXPECT_EQ(cases[i].expected, seen) << "case " << i;
    }
}

// A node the tree refuses is released with its builder's reference; no parent
// may keep pointing at it.
TEST(ImageParameterChain, RefusedNodesNeverBecomeChildren)
{
    // The repeated modes are the point of this template. If they were kept, there would be 2
    // grayscale, 4 transformed, 8 enhanced and 16 binary nodes instead of 1, 2, 2 and 2.
    VT_QVLParameter document;
    VTRef<VT_ImageParameter> parameter = ReadImageParameter(document, R"({"ImageParameterOptions": [{
        "Name": "ip",
        "ColourConversionModes": [{"Mode": "CICM_GENERAL"}, {"Mode": "CICM_GENERAL"}],
        "GrayscaleTransformationModes": [{"Mode": "GTM_ORIGINAL"}, {"Mode": "GTM_INVERTED"}],
        "GrayscaleEnhancementModes": [{"Mode": "GEM_GENERAL"}, {"Mode": "GEM_GENERAL"}],
        "BinarizationModes": [{"Mode": "BM_LOCAL_BLOCK"}, {"Mode": "BM_LOCAL_BLOCK"}]}]})");
    ASSERT_TRUE(parameter);
    VTRef<VTParameterTree> tree = BuildPart2TreeBeforeBinNodes(*parameter, "roi", "task", ST_BARCODE_LOCALIZATION);
    ASSERT_TRUE(tree);
    AddBinNodesFromImageParameter(*parameter, tree.get(), parameter->GetBinarizationModes(), 1);

    // Gathers the nodes of all stages into one set, so that a child can be looked up by its
    // pointer alone.
    std::set<ParameterNodeBase*> held;
    for (const auto& entry : tree->GetNodesMap())
        held.insert(entry.second.begin(), entry.second.end());
    // One branch per distinct mode: the grayscale node under the scaled one,
    // two transformations, one enhancement and one binarisation under each.
    EXPECT_EQ(1u, tree->GetNodesFromMap(IRUT_GRAYSCALE_IMAGE).size());
    EXPECT_EQ(2u, tree->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE).size());
    EXPECT_EQ(2u, tree->GetNodesFromMap(IRUT_ENHANCED_GRAYSCALE_IMAGE).size());
    EXPECT_EQ(2u, tree->GetNodesFromMap(IRUT_BINARY_IMAGE).size());
    std::size_t links = 0;
    for (ParameterNodeBase* node : held) {
        for (ParameterNodeBase* child : node->GetChildren()) {
            ++links;
            // Must stay fatal and ahead of the next line: a child outside the set may already be
            // freed, and GetParentNode would then read dead memory.
            ASSERT_EQ(1u, held.count(child)) << "a child the tree does not hold under " << node->GetStageName();
            // Each child names one parent, so this also rules out a node that hangs under two
            // different ones.
            EXPECT_EQ(node, child->GetParentNode());
        }
    }
    EXPECT_EQ(held.size() - 1, links);  // every node but the root is exactly one child
}

}  // namespace
