/*
 * Builds nine image units over one region, gives each the one before it as parent, and checks that
 * asking a late unit for data makes the earlier ones on demand. The units receive addresses of
 * mode settings held by the fixture, so a test can change a mode after construction, as long as it
 * does so before the first GetData(true). Where texture removal matters, the tests compare image
 * pointers, which tells a newly made image from one that is passed along.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "RegionChainModes.h"
#include "falvex/DW_TextureRemovedBinaryImage.h"
#include "falvex/ModeHashValue.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

// Every image unit of one region, linked as the stage nodes link them.
struct UnitChain : RegionChainModes {
    explicit UnitChain(const cv::Mat& picture) : RegionChainModes(picture)
    {
        VTImageData* src = source->GetImage();
        colour = MakeRef<DW_ColourImage>("c", region);
        scaled = MakeRef<DW_ColourImageAfterScalingDown>("s", src, 0);
        gray = MakeRef<DW_GrayscaleImage>("g", src, &conversion);
        transformed = MakeRef<DW_TransformedGrayscaleImage>("t", src, &transformation);
        enhanced = MakeRef<DW_EnhancedGrayscaleImage>("e", src, &enhancement);
        binary = MakeRef<DW_BinaryImage>("b", src, &binarization, 2);
        texture = MakeRef<DW_TextureDetectionResult>("x", src, &textureModes);
        textureGray = MakeRef<DW_TextureRemovedGrayscaleImage>("tg", src, &enhancement);
        textureBinary = MakeRef<DW_TextureRemovedBinaryImage>("tb", src, &binarization, 2);
        // Position decides parentage: each unit's parent is the entry before it, so moving an
        // entry relinks the chain. The loop bound below has to match the number of entries.
        DW_Base* chain[] = {colour.get(), scaled.get(), gray.get(), transformed.get(), enhanced.get(), binary.get(),
                            texture.get(), textureGray.get(), textureBinary.get()};
        for (size_t i = 0; i < 9; ++i) {
            if (i > 0)
                chain[i]->SetParentData(chain[i - 1]);
            // For units requested through a parameter node, SetRequiredData raises this flag. The
            // fixture uses no node, so it raises the flag by hand.
            chain[i]->SetRequiredDataAvailableFlag(true);
            chain[i]->TransToCIntermediateResultUnitPtr();
        }
        // The parent link reaches one unit back, but the texture units need older results too.
        // textureGray has texture as its parent and still needs enhanced and transformed;
        // textureBinary has textureGray and needs texture and binary.
        textureGray->SetEnhancedGrayscaleImage(enhanced.get());
        textureGray->SetTransformedGrayscaleImage(transformed.get());
        textureBinary->SetTextureDetectionResult(texture.get());
        textureBinary->SetBinaryImage(binary.get());
    }

    VTRef<DW_ColourImage> colour;
    VTRef<DW_ColourImageAfterScalingDown> scaled;
    VTRef<DW_GrayscaleImage> gray;
    VTRef<DW_TransformedGrayscaleImage> transformed;
    VTRef<DW_EnhancedGrayscaleImage> enhanced;
    VTRef<DW_BinaryImage> binary;
    VTRef<DW_TextureDetectionResult> texture;
    VTRef<DW_TextureRemovedGrayscaleImage> textureGray;
    VTRef<DW_TextureRemovedBinaryImage> textureBinary;
};

TEST(WrapperChain, BinaryImageGeneratesItsWholeChain)
{
    cv::Mat picture(200, 300, CV_8UC3, cv::Scalar(220, 220, 220));
    cv::circle(picture, cv::Point(150, 100), 50, cv::Scalar(10, 10, 10), cv::FILLED);
    UnitChain chain(picture);
    // GetData(false) only looks, so it must come before the GetData(true) below to find nothing
    // made yet.
    EXPECT_EQ(chain.gray->GetData(false), nullptr);
    ASSERT_NE(chain.binary->GetData(true), nullptr);
    for (DW_Base* unit : std::initializer_list<DW_Base*>{chain.colour.get(), chain.scaled.get(), chain.gray.get(),
                                                         chain.transformed.get(), chain.enhanced.get()}) {
        EXPECT_NE(unit->GetUnitView(), nullptr);
    }
    ASSERT_NE(chain.gray->GetImageData(), nullptr);
    // cv::Mat takes rows first: 200 by 300 is an image 300 wide.
    EXPECT_EQ(chain.gray->GetImageData()->GetWidth(), 300);
    ASSERT_NE(chain.binary->GetImageData(), nullptr);
    // The 2 is the last constructor argument the fixture gave this unit.
    EXPECT_EQ(chain.binary->GetData(false)->GetMaxThreads(), 2);
    EXPECT_EQ(chain.texture->GetData(false), nullptr);  // later stages stay ungenerated

    Json::Value record;
    chain.binary->OutputLogInfoToJSON(record);
    EXPECT_EQ(record["Stage"].asString(), "IRUT_BINARY_IMAGE");
    EXPECT_EQ(record["HashId"].asString(), "b");
    EXPECT_TRUE(record.isMember("path"));
    EXPECT_TRUE(record["mode"].isObject());
}

TEST(WrapperChain, TextureRemovedUnitsOnStripes)
{
    cv::Mat bars(1000, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
    // Bars 3 wide start every 6 pixels, so dark and light are equally wide and the pattern repeats
    // every 6, the spacing expected below.
    for (int x = 0; x < bars.cols; x += 6)
        cv::rectangle(bars, cv::Rect(x, 0, 3, bars.rows), cv::Scalar(0, 0, 0), cv::FILLED);
    UnitChain chain(bars);
    ASSERT_NE(chain.textureBinary->GetData(true), nullptr);
    EXPECT_EQ(chain.texture->GetXSpacing(), 6);
    EXPECT_EQ(chain.texture->GetYSpacing(), 6);
    ASSERT_NE(chain.textureGray->GetImageData(), nullptr);
    EXPECT_NE(chain.textureGray->GetImageData(), chain.enhanced->GetImageData());
    ASSERT_NE(chain.textureBinary->GetImageData(), nullptr);
    EXPECT_NE(chain.textureBinary->GetImageData(), chain.binary->GetImageData());
}

TEST(WrapperChain, TextureRemovedUnitsWithoutStripesShareThePlainImages)
{
    cv::Mat picture(200, 300, CV_8UC3, cv::Scalar(200, 200, 200));
    UnitChain chain(picture);
    // The texture unit was given the address of textureModes, and nothing has been generated yet,
    // so this late change still counts.
    chain.textureModes[0].mode = TDM_SKIP;
    ASSERT_NE(chain.textureBinary->GetData(true), nullptr);
    // With detection skipped the spacing stays 0, and the texture-removed units then share the
    // very image objects of the plain units.
    EXPECT_EQ(chain.texture->GetXSpacing(), 0);
    EXPECT_EQ(chain.textureGray->GetImageData(), chain.enhanced->GetImageData());
    EXPECT_EQ(chain.textureBinary->GetImageData(), chain.binary->GetImageData());
}

}  // namespace
