#include <string>

#include <gtest/gtest.h>

#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/PN_GrayscaleImage.h"
#include "sections/PN_DeblurModes.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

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
    image->GetColourConversionModes() = {VTLX_ColourConversionModeStruct(CICM_SKIP, 0, 0, 0),
                                         VTLX_ColourConversionModeStruct(CICM_GENERAL, 0, 0, 0)};

    KJQImage entity;
    VTRef<VTParameterTree> tree = entity.CreateDecodeBarcodeSectionTree(setting.get(), "roi", "t");
    ASSERT_TRUE(tree);
    EXPECT_EQ(ST_BARCODE_DECODING, tree->GetSectionType());
    EXPECT_EQ(1u, nodesOf<PN_GrayscaleImage>(*tree).size());
    const std::vector<PN_DeblurModes*> deblur = nodesOf<PN_DeblurModes>(*tree);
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
    EXPECT_EQ(-10038, entity.InitTaskSetting(nullptr, "roi", "t"));
}

}  // namespace
