/*
 * Runs the image stages directly, without parameter trees or a cache, and checks the images and
 * ids they hand on. StageChain wires nine stages over one region; asking a stage with
 * GetEntityData(true) computes what it needs from those above, and false only returns what exists.
 * The stages read their modes through pointers, so a test can change a mode after building the
 * chain, but must do so before the first request. A stage that changes nothing passes on both the
 * image and the id of its input.
 */
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "RegionChainModes.h"
#include "falvex/DP_BinarizeTextureImage.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/ModeHashValue.h"

using namespace veltrosan;

namespace {

// A whole-image region of a picture and every stage of one chain over it.
struct StageChain : RegionChainModes {
    // The base class supplies the region and the modes, and each stage is given the one before it
    // as input. The modes are passed by address, so a StageChain has to stay where it was built.
    explicit StageChain(const cv::Mat& picture, int threshold = 0, bool binaryPicture = false)
        : RegionChainModes(picture, binaryPicture)
    {
        colour = MakeRef<DP_ColourImage>(region.get());
        scaled = MakeRef<DP_ScalingDownImage>(colour.get(), threshold);
        gray = MakeRef<DP_ColourConvertImage>(scaled.get(), &conversion);
        transformed = MakeRef<DP_GrayTransformImage>(gray.get(), &transformation);
        enhanced = MakeRef<DP_EnhanceImage>(transformed.get(), &enhancement);
        binary = MakeRef<DP_BinarizeImage>(enhanced.get(), &binarization);
        texture = MakeRef<DP_TextureDetectImage>(binary.get(), &textureModes);
        enhancedTexture = MakeRef<DP_EnhanceTextureImage>(texture.get(), &enhancement);
        // The texture stages need more than their direct input. Without stripes this stage hands
        // on the enhanced image, and with stripes its result starts from the transformed one, so
        // both are set before anything is computed.
        enhancedTexture->SetEnhanceImageData(enhanced.get());
        enhancedTexture->SetGrayTransformImageData(transformed.get());
        binaryTexture = MakeRef<DP_BinarizeTextureImage>(enhancedTexture.get(), &binarization);
        binaryTexture->SetTextureDetectImageData(texture.get());
        binaryTexture->SetBinarizeImageData(binary.get());
    }

    VTRef<DP_ColourImage> colour;
    VTRef<DP_ScalingDownImage> scaled;
    VTRef<DP_ColourConvertImage> gray;
    VTRef<DP_GrayTransformImage> transformed;
    VTRef<DP_EnhanceImage> enhanced;
    VTRef<DP_BinarizeImage> binary;
    VTRef<DP_TextureDetectImage> texture;
    VTRef<DP_EnhanceTextureImage> enhancedTexture;
    VTRef<DP_BinarizeTextureImage> binaryTexture;
};

cv::Mat Picture()
{
    cv::Mat picture(240, 320, CV_8UC3, cv::Scalar(230, 230, 230));
    // Covers x 40 to 159 and y 40 to 119, so the pixel at row 60, column 60 used by the inversion
    // test is dark.
    cv::rectangle(picture, cv::Rect(40, 40, 120, 80), cv::Scalar(20, 20, 20), cv::FILLED);
    cv::putText(picture, "Falvex", cv::Point(60, 200), cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 0, 0), 3);
    return picture;
}

TEST(ImageStages, PlainChainWithoutStripes)
{
    StageChain chain(Picture());
    // Set after the chain is built but before the first request, which is when the detection stage
    // reads it.
    chain.textureModes[0].mode = TDM_SKIP;  // nothing looks for stripes
    VTRef<VTMatrix> result = chain.binaryTexture->GetEntityData(true);
    ASSERT_TRUE(result);
    ASSERT_TRUE(chain.enhancedTexture->GetEntityData(true));  // not needed by the binary stage without stripes

    const std::string regionId = chain.region->GetRegionHashId();
    EXPECT_EQ(chain.scaled->OutputImageData(), chain.colour->OutputImageData());  // threshold 0: unchanged
    EXPECT_EQ(chain.scaled->GetOutputHashId(), regionId);
    ASSERT_TRUE(chain.gray->OutputImageData());
    EXPECT_EQ(chain.gray->OutputImageData()->channels(), 1);
    EXPECT_EQ(chain.gray->GetOutputHashId(), UpdateImageHashByColourConversionMode(regionId, chain.conversion, 3));
    EXPECT_EQ(chain.transformed->GetOutputHashId(), chain.gray->GetOutputHashId());  // GTM_ORIGINAL keeps the id
    EXPECT_EQ(chain.transformed->OutputImageData(), chain.gray->OutputImageData());
    ASSERT_TRUE(chain.binary->OutputImageData());
    EXPECT_TRUE(chain.binary->OutputImageData()->IsBinaryImage());

    VTRef<DPTextureDetectResult> stripes = chain.texture->GetEntityData(false);
    // A result object exists even when detection is skipped, so null would mean not computed.
    // Whether stripes were found is told only by the flag.
    ASSERT_TRUE(stripes);
    EXPECT_FALSE(stripes->stripesFound);
    // Without stripes the texture stages hand on the plain images and ids.
    EXPECT_EQ(chain.enhancedTexture->OutputImageData(), chain.enhanced->OutputImageData());
    EXPECT_EQ(chain.enhancedTexture->GetOutputHashId(), chain.enhanced->GetOutputHashId());
    EXPECT_EQ(result.get(), chain.binary->OutputImageData());
    EXPECT_EQ(chain.binaryTexture->GetOutputHashId(), chain.binary->GetOutputHashId());
    EXPECT_EQ(chain.binaryTexture->GetBinBlockSize(), chain.binary->GetBinBlockSize());
    // The setters have to be called before the first request, and their data cannot be read back
    // from the stage afterwards.
    EXPECT_FALSE(chain.binaryTexture->GetTextureDetectImageData());  // siblings dropped after computing
    EXPECT_FALSE(chain.enhancedTexture->GetEnhanceImageData());
}

TEST(ImageStages, BinaryPicturesKeepLonePixelsUnlessScaledDown)
{
    // A patch of one-pixel modules, each dark one alone among light ones as
    // in a symbol printed at one pixel per module, and a lone speckle.
    cv::Mat picture(256, 256, CV_8UC1, cv::Scalar(255));
    for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 80; ++x)
            if ((x + y) % 2 == 0)
                picture.at<unsigned char>(y, x) = 0;
    // Row 201, column 201 falls into the block of rows and columns 200 to 201, which becomes pixel
    // (100, 100) in the halved image.
    picture.at<unsigned char>(201, 201) = 0;

    struct Case {
        int threshold;
        bool keepsPixels;
    };
    // Threshold 0 leaves the image alone, so every lone pixel must survive. With 200 the 256 pixel
    // sides are halved once to 128, and only then are lone pixels filtered out.
    for (const Case& c : {Case{0, true}, Case{200, false}}) {
        SCOPED_TRACE(c.threshold);
        StageChain chain(picture, c.threshold, true);
        VTRef<VTMatrix> scaled = chain.scaled->GetEntityData(true);
        ASSERT_TRUE(scaled);
        if (c.keepsPixels) {
            // The comparison gives a mask that is non-zero where pixels differ, so a count of 0
            // means the images are identical.
            EXPECT_EQ(cv::countNonZero(scaled->GetMat() != picture), 0);
        } else {
            // Halved from the filtered pixels: the speckle's block is light.
            ASSERT_EQ(scaled->rows(), picture.rows / 2);
            EXPECT_EQ(scaled->GetMat().at<unsigned char>(100, 100), 255);
        }
    }
}

TEST(ImageStages, ModesThatProduceNothing)
{
    {
        StageChain chain(Picture());
        // A three-channel picture cannot go on without conversion, so the grayscale stage yields
        // nothing and the stages below it yield null as well. An empty id marks the failure.
        chain.conversion.mode = CICM_SKIP;
        EXPECT_FALSE(chain.binary->GetEntityData(true));
        EXPECT_TRUE(chain.gray->GetOutputHashId().empty());
        EXPECT_FALSE(chain.gray->GetEntityData(true));  // not retried
    }
    {
        StageChain chain(Picture());
        chain.binarization.mode = BM_SKIP;
        EXPECT_FALSE(chain.binary->GetEntityData(true));
        // Only the last step failed. The enhanced image was computed on the way, so it can be
        // fetched without a new computation.
        EXPECT_TRUE(chain.enhanced->GetEntityData(false));
    }
    {
        // With one channel there is nothing to convert, so the same skip mode succeeds here and
        // the region's id is kept.
        cv::Mat gray(120, 160, CV_8UC1, cv::Scalar(100));
        StageChain chain(gray);
        chain.conversion.mode = CICM_SKIP;  // one channel: the conversion changes nothing
        ASSERT_TRUE(chain.gray->GetEntityData(true));
        EXPECT_EQ(chain.gray->GetOutputHashId(), chain.region->GetRegionHashId());
    }
}

TEST(ImageStages, InvertedTransformationGetsItsOwnId)
{
    StageChain chain(Picture());
    chain.transformation.mode = GTM_INVERTED;
    // Assigning the mode does not touch the stored hash text, so the text is cleared and worked
    // out again. The expected id below is built from it.
    chain.transformation.SetHashValueText("");
    CalcHashValueOfMode(chain.transformation);
    ASSERT_TRUE(chain.transformed->GetEntityData(true));
    EXPECT_EQ(chain.transformed->GetOutputHashId(),
              GenerateHashId(chain.gray->GetOutputHashId() + chain.transformation.GetHashValueText()));
    // Each value v becomes 255 - v: a dark 20 in the block turns into 235.
    EXPECT_EQ(chain.transformed->OutputImageData()->GetMat().at<unsigned char>(60, 60),
              255 - chain.gray->OutputImageData()->GetMat().at<unsigned char>(60, 60));
}

TEST(ImageStages, StripesAreBlurredAway)
{
    // Regular vertical bars: a striped texture over the whole picture.
    cv::Mat bars(1000, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
    // Bars 3 pixels wide start every 6 pixels, which is the spacing expected below. Threshold 0
    // keeps the picture at full size, so the measured spacing is still in source pixels.
    for (int x = 0; x < bars.cols; x += 6)
        cv::rectangle(bars, cv::Rect(x, 0, 3, bars.rows), cv::Scalar(0, 0, 0), cv::FILLED);
    StageChain chain(bars);
    VTRef<VTMatrix> result = chain.binaryTexture->GetEntityData(true);
    VTRef<DPTextureDetectResult> stripes = chain.texture->GetEntityData(false);
    ASSERT_TRUE(stripes);
    ASSERT_TRUE(stripes->stripesFound);
    EXPECT_EQ(stripes->stripeSpacing, 6);
    ASSERT_TRUE(chain.enhancedTexture->OutputImageData());
    EXPECT_NE(chain.enhancedTexture->OutputImageData(), chain.enhanced->OutputImageData());
    // The id is built from the transformed stage, not the enhanced one, and takes in the stripe
    // result, so a different stripe result can lead to a different id.
    EXPECT_EQ(chain.enhancedTexture->GetOutputHashId(),
              UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(chain.transformed->GetOutputHashId(),
                                                                         *stripes, chain.enhancement));
    ASSERT_TRUE(result);
    EXPECT_NE(result.get(), chain.binary->OutputImageData());
    EXPECT_EQ(chain.binaryTexture->GetOutputHashId(),
              UpdateImageHashByBinarizationMode(chain.enhancedTexture->GetOutputHashId(), chain.binarization));
}

TEST(ImageStages, ScaledImageCarriesItsTransform)
{
    StageChain chain(Picture(), 100);
    ASSERT_TRUE(chain.gray->GetEntityData(true));
    EXPECT_EQ(chain.scaled->GetScaleFactor(), 4);  // 240 -> 120 -> 60
    // The picture is 320 wide, and 320 / 4 = 80.
    EXPECT_EQ(chain.gray->OutputImageData()->cols(), 80);
    VTMatrix* toSource = chain.gray->GetTransformMatToSourceImage();
    ASSERT_NE(toSource, nullptr);
    // The matrix is read from the grayscale stage, not from the one that scaled, so the conversion
    // has to pass the transform on. Without it, positions found in the small image could not be
    // mapped back to the source.
    EXPECT_DOUBLE_EQ(toSource->GetMat().at<double>(0, 0), 4.0);
}

}  // namespace
