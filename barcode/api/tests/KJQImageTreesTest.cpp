/*
 * Checks the shape of the parameter trees that KJQImage builds from a task setting, one for
 * localization and one for decoding. Each test parses a JSON template into a document, creates the
 * format specifications and task settings from it, may edit the image parameters, and then builds
 * a tree. Nodes are picked out by their class and counted, since the number of nodes shows which
 * modes were added, kept or skipped. Edits to a setting must come before the tree is built.
 */
#include <string>

#include <gtest/gtest.h>

#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/PN_BinaryImage.h"
#include "falvex/PN_GrayscaleImage.h"
#include "sections/PN_CandidateBarcodeZones.h"
#include "sections/PN_TypedBarcodeZones.h"
#include "sections/PN_DeblurModes.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Collects the nodes of one class through dynamic_cast, so nodes of derived classes count too. The
// pointers own nothing and are valid only while the tree lives.
template <typename Node>
std::vector<Node*> nodesOf(const VTParameterTree& tree)
{
    std::vector<Node*> nodes;
    for (const auto& entry : tree.GetNodeMap()) {
        if (auto* node = dynamic_cast<Node*>(entry.second.get()))
            nodes.push_back(node);
    }
    return nodes;
}

// A barcode task setting read from a template.
struct TaskTemplate {
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;

    // Wraps one task object in the options array and loads it. The task must be named "t", the
    // name looked up here. Problems are reported with EXPECT because ASSERT returns from the
    // function, which a constructor does not allow.
    explicit TaskTemplate(const std::string& task)
    {
        std::string text;
        const std::string json = R"({"BarcodeReaderTaskSettingOptions": [)" + task + "]}";
        EXPECT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        EXPECT_TRUE(setting);
    }

    // The KJQImage ends with this call, and the returned reference keeps the tree alive after it.
    VTRef<VTParameterTree> localizationTree()
    {
        KJQImage entity;
        return entity.CreateLocalizedBarcodeSectionTree(setting.get(), "roi", "t");
    }
};

// Counts the candidate nodes whose own localization mode is the given one, over all branches of
// the tree.
int candidatesOfMode(const VTParameterTree& tree, LocalizationMode mode)
{
    int count = 0;
    for (PN_CandidateBarcodeZones* node : nodesOf<PN_CandidateBarcodeZones>(tree))
        count += node->GetLocalizationMode().GetMode() == mode ? 1 : 0;
    return count;
}

TEST(KJQImageTrees, LocalizationTreeAddsTheModesDirectPartMarksAndFormatsNeed)
{
    struct Case {
        const char* name;
        const char* task;
        int statisticsMarks;  // candidate nodes per binarization branch
        int patchCode;
    };
    // Listing the statistics marks explicitly must not double them, so the count stays 1. Patch
    // code gets its extra node with the default modes or with connected blocks listed, but none
    // when fast scan is the only mode.
    const Case cases[] = {
        {"plain", R"({"Name": "t"})", 0, 0},
        {"DotCode wanted", R"({"Name": "t", "BarcodeFormatIds": ["BF_DOTCODE"]})", 1, 0},
        {"statistics marks listed", R"({"Name": "t", "BarcodeFormatIds": ["BF_DOTCODE"],
            "LocalizationModes": [{"Mode": "LM_STATISTICS_MARKS"}]})", 1, 0},
        {"patch code", R"({"Name": "t", "BarcodeFormatIds": ["BF_PATCHCODE"]})", 0, 1},
        {"patch code, fast scan only", R"({"Name": "t", "BarcodeFormatIds": ["BF_PATCHCODE"],
            "LocalizationModes": [{"Mode": "LM_ONED_FAST_SCAN"}]})", 0, 0},
        {"patch code, fast scan and blocks", R"({"Name": "t", "BarcodeFormatIds": ["BF_PATCHCODE"],
            "LocalizationModes": [{"Mode": "LM_ONED_FAST_SCAN"}, {"Mode": "LM_CONNECTED_BLOCKS"}]})", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskTemplate task(c.task);
        VTRef<VTParameterTree> tree = task.localizationTree();
        ASSERT_TRUE(tree);
        const int branches = static_cast<int>(nodesOf<PN_BinaryImage>(*tree).size());
        // With no branches, both products below would be 0 and prove nothing.
        ASSERT_GT(branches, 0);
        // The expected figure is per branch: with three binary images, a case that lists 1 must
        // show three such nodes.
        EXPECT_EQ(c.statisticsMarks * branches, candidatesOfMode(*tree, LM_STATISTICS_MARKS));
        EXPECT_EQ(c.patchCode * branches, candidatesOfMode(*tree, LM_PATCH_CODE));
        // One colour mode: one typed-zone node per candidate node.
        EXPECT_EQ(nodesOf<PN_CandidateBarcodeZones>(*tree).size(), nodesOf<PN_TypedBarcodeZones>(*tree).size());
    }
}

TEST(KJQImageTrees, DirectPartMarksAddOneBinarizationModeOnce)
{
    TaskTemplate plain(R"({"Name": "t"})");
    TaskTemplate dpm(R"({"Name": "t", "DPMCodeReadingModes": [{"Mode": "DPMCRM_GENERAL"}]})");
    VTRef<VTParameterTree> plainTree = plain.localizationTree();
    VTRef<VTParameterTree> dpmTree = dpm.localizationTree();
    ASSERT_TRUE(plainTree && dpmTree);
    const std::size_t plainBranches = nodesOf<PN_BinaryImage>(*plainTree).size();
    const std::size_t enhanced = plainTree->GetEnhanceNodesRelation().size();
    // The extra mode adds one binary image for each entry in the enhance relation: one plain
    // branch and one entry would give two.
    EXPECT_EQ(plainBranches + enhanced, nodesOf<PN_BinaryImage>(*dpmTree).size());
    // DPM handling also looks for statistics marks.
    EXPECT_GT(candidatesOfMode(*dpmTree, LM_STATISTICS_MARKS), 0);

    // A list that already holds the mode (its first six values) gains none.
    TaskTemplate listed(R"({"Name": "t", "DPMCodeReadingModes": [{"Mode": "DPMCRM_GENERAL"}]})");
    VTRef<VT_ImageParameter> image = listed.setting->GetImageParameter(ST_BARCODE_LOCALIZATION);
    ASSERT_TRUE(image);
    // Replaces the list inside the setting itself, before the tree is built, with the single mode
    // that would otherwise be added.
    image->GetBinarizationModes() = {
        VTLX_BinarizationModeStruct(BM_LOCAL_BLOCK, 0, 0, 0, -1, 15, 128, VTLX_MO_OPEN, VTLX_MS_CROSS, 3, 3)};
    VTRef<VTParameterTree> listedTree = listed.localizationTree();
    ASSERT_TRUE(listedTree);
    // One binary image per enhance entry means that nothing was appended to the list.
    EXPECT_EQ(listedTree->GetEnhanceNodesRelation().size(), nodesOf<PN_BinaryImage>(*listedTree).size());
}

TEST(KJQImageTrees, DecodeTreeGivesTheFirstChainADirectScanDeblurNode)
{
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    std::string text;
    ASSERT_EQ(0, document->InitParameterFromString(
                     R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t",
                         "DeblurModes": [{"Mode": "DM_GRAY_EQUALIZATION"}, {"Mode": "DM_SHARPENING"}]}]})",
                     text))
        << text;
    ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
    ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
    VTRef<KJQ_BarcodeReaderTaskSetting> setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
    ASSERT_TRUE(setting);
    VTRef<VT_ImageParameter> image = setting->GetImageParameter(ST_BARCODE_DECODING);
    ASSERT_TRUE(image);
    // Of the two colour modes only the general one should produce a grayscale image; the skipped
    // one leaves no node, so the count below is 1.
    image->GetColourConversionModes() = {VTLX_ColourConversionModeStruct(CICM_SKIP, 0, 0, 0),
                                         VTLX_ColourConversionModeStruct(CICM_GENERAL, 0, 0, 0)};

    KJQImage entity;
    VTRef<VTParameterTree> tree = entity.CreateDecodeBarcodeSectionTree(setting.get(), "roi", "t");
    ASSERT_TRUE(tree);
    EXPECT_EQ(ST_BARCODE_DECODING, tree->GetSectionType());
    EXPECT_EQ(1u, nodesOf<PN_GrayscaleImage>(*tree).size());
    const std::vector<PN_DeblurModes*> deblur = nodesOf<PN_DeblurModes>(*tree);
    // A single chain holds two deblur nodes: the direct scan node with just its one mode, and an
    // ordinary node with both modes from the template.
    ASSERT_EQ(2u, deblur.size());
    int direct = 0;
    for (PN_DeblurModes* node : deblur) {
        if (node->GetNodeName() == "FOR_DIRECTLY_SCAN") {
            ++direct;
            ASSERT_EQ(1u, node->GetDeblurModes().size());
            EXPECT_EQ(DM_BASED_ON_LOC_BIN, node->GetDeblurModes()[0].GetMode());
        } else {
            EXPECT_EQ(2u, node->GetDeblurModes().size());
        }
    }
    EXPECT_EQ(1, direct);

    // Without a setting (and so an image parameter) there is no tree.
    EXPECT_FALSE(entity.CreateDecodeBarcodeSectionTree(nullptr, "roi", "t"));
    // The null setting is reported as an error code here, whereas the tree call above answers with
    // an empty reference.
    EXPECT_EQ(-10038, entity.InitTaskSetting(nullptr, "roi", "t"));
}

}  // namespace
