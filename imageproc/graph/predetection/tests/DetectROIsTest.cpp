/*
 * Tests DP_DetectROIs, the stage that turns a scaled-down page into predetected regions, and the
 * PredetectedRegionObject it yields. The fixture shares one generated barcode page, while each
 * check builds its own StageChain and asks the stage for its regions. The cases cover modes that
 * need no search, searches that come back empty, the gray contrast search with its mapping to
 * source coordinates, and relative regions. Two further tests need no page and look at mode names,
 * region ids and copies.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "PredetectionPage.h"
#include "falvex/VTTransform.h"

namespace predetect_test {
namespace {

std::vector<VTPoint_<int>> Vertices(const PredetectedRegionObject& region)
{
    const VTPoint_<int>* v = region.GetRegionQuad().GetVertices();
    return std::vector<VTPoint_<int>>(v, v + 4);
}

std::vector<VTPoint_<int>> Box(int left, int top, int right, int bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A 1200x900 page scaled by 2 to 600x450 (threshold 512).
class DetectROIs : public testing::Test {
protected:
    // The page is made once for the whole suite; the tests only read it, so sharing does not tie
    // them together.
    static void SetUpTestSuite() { page = new BarcodePage(MakeBarcodePage()); }
    static void TearDownTestSuite() { delete page; }
    void SetUp() override
    {
        // Missing external tools make the tests skip instead of fail.
        if (page->image.empty())
            GTEST_SKIP() << "qrencode, zint or convert failed";
    }
    static BarcodePage* page;
};
BarcodePage* DetectROIs::page = nullptr;

TEST_F(DetectROIs, ModesThatNeedNoSearch)
{
    // Percentages refer to the last pixel index, so 100 gives 599 and 449 rather than 600 and 450.
    // Pixel points are given in source coordinates and halved, as 700 becomes 350. The two cases
    // with an empty expected list each have one bad point, x = 1300 on a 1200 pixel wide page or a
    // percentage of -1, and that rejects the whole quad.
    struct Case {
        RegionPredetectionMode mode;
        std::vector<std::vector<int>> points;  // first to fourth
        int percentage;
        std::vector<std::vector<VTPoint_<int>>> expected;
        const char* name;
    } cases[] = {
        {RPM_GENERAL, {}, 1, {Box(0, 0, 599, 449)}, "RPM_GENERAL"},
        {RPM_SKIP, {}, 1, {Box(0, 0, 599, 449)}, "RPM_SKIP"},
        {RPM_MANUAL_SPECIFICATION, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, {Box(0, 0, 599, 449)},
         "RPM_MANUAL_SPECIFICATION"},
        // (25 * 599) / 100 and so on, in integers.
        {RPM_MANUAL_SPECIFICATION, {{25, 25}, {75, 25}, {75, 75}, {25, 75}}, 1, {Box(149, 112, 449, 336)},
         "RPM_MANUAL_SPECIFICATION"},
        // Source-image pixels land in the half-size image.
        {RPM_MANUAL_SPECIFICATION, {{100, 80}, {700, 80}, {700, 500}, {100, 500}}, 0, {Box(50, 40, 350, 250)},
         "RPM_MANUAL_SPECIFICATION"},
        {RPM_MANUAL_SPECIFICATION, {{100, 80}, {1300, 80}, {700, 500}, {100, 500}}, 0, {}, "off the image"},
        {RPM_MANUAL_SPECIFICATION, {{0, 0}, {-1, 0}, {100, 100}, {0, 100}}, 1, {}, "a negative percentage"},
        // Counter-clockwise points are kept as given.
        {RPM_MANUAL_SPECIFICATION, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 1,
         {{{0, 0}, {0, 449}, {599, 449}, {599, 0}}}, "RPM_MANUAL_SPECIFICATION"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageChain chain(page->image, 512);
        VTLX_RegionPredetectionModeStruct mode = Mode(c.mode);
        mode.measuredByPercentage = c.percentage;
        // Cases without points leave the mode's own point values untouched.
        if (!c.points.empty()) {
            mode.firstPoint = c.points[0];
            mode.secondPoint = c.points[1];
            mode.thirdPoint = c.points[2];
            mode.fourthPoint = c.points[3];
        }
        VTRef<DP_DetectROIs> process = chain.Detect(mode);
        VTRef<VTVector<PredetectedRegionObject>> regions = process->GetEntityData(true);
        // Rejected points must still give a list, only an empty one; a null result would stop the
        // test here.
        ASSERT_TRUE(regions);
        ASSERT_EQ(regions->values().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Vertices(regions->values()[i]), c.expected[i]);
            EXPECT_STREQ(regions->values()[i].GetModeName(), c.name);
            EXPECT_EQ(regions->values()[i].GetElementType(), ROET_PREDETECTED_REGION);
        }
        // The scaled image has to be available even though these modes do not search it.
        VTRef<VTMatrix> scaled = process->GetScaledImage();
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->cols(), 600);
        EXPECT_EQ(scaled->rows(), 450);
    }
}

TEST_F(DetectROIs, SearchModesThatFindNothingToSearch)
{
    // 262144 is below the 270000 pixels of the scaled image, so the last two cases get past the
    // size limit and come back empty because of their mode. The first case keeps a mode that can
    // search and fails on size alone.
    struct Case {
        RegionPredetectionMode mode;
        int minImageDimension;
        const char* name;
    } cases[] = {
        {RPM_AUTO, 300000, "scaled image smaller than MinImageDimension"},  // 600 x 450 = 270000
        {RPM_GENERAL_HSV_CONTRAST, 262144, "HSV without colours"},
        {RPM_REV, 262144, "a mode it does not serve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageChain chain(page->image, 512);
        VTLX_RegionPredetectionModeStruct mode = Mode(c.mode);
        mode.minImageDimension = c.minImageDimension;
        VTRef<VTVector<PredetectedRegionObject>> regions = chain.Detect(mode)->GetEntityData(true);
        ASSERT_TRUE(regions);
        EXPECT_TRUE(regions->values().empty());
    }

    // Without its scaled-down image the process has nothing at all.
    VTLX_RegionPredetectionModeStruct general = Mode(RPM_GENERAL);
    VTRef<DP_DetectROIs> orphan(new DP_DetectROIs(nullptr, &general));
    // Null here, in contrast to the empty list the searches above return: callers can tell a stage
    // without input from a search without finds.
    EXPECT_FALSE(orphan->GetEntityData(true));
    // The gray contrast mode searches the grayscale image, which it must be given.
    StageChain chain(page->image, 512);
    VTLX_RegionPredetectionModeStruct gray = Mode(RPM_GENERAL_GRAY_CONTRAST);
    VTRef<DP_DetectROIs> blind(new DP_DetectROIs(nullptr, &gray));
    // Supplies the scaled image but no grayscale one, so the result is a list again, though an
    // empty one.
    blind->SetScalingDownImageData(chain.scaled.get());
    ASSERT_TRUE(blind->GetEntityData(true));
    EXPECT_TRUE(blind->GetEntityData(true)->values().empty());
}

TEST_F(DetectROIs, GrayContrastFindsTheSymbolsAndMapsBackToTheSource)
{
    StageChain chain(page->image, 512);
    VTLX_RegionPredetectionModeStruct mode = Mode(RPM_GENERAL_GRAY_CONTRAST);
    VTRef<DP_DetectROIs> process = chain.Detect(mode);
    VTRef<VTVector<PredetectedRegionObject>> regions = process->GetEntityData(true);
    ASSERT_TRUE(regions);
    ASSERT_FALSE(regions->values().empty());
    // Maps scaled coordinates to source coordinates; the loop uses it both to convert whole
    // regions and to work out the expected vertex.
    const VTMatrix* toSource = process->GetTransformMatToSourceImage();
    ASSERT_NE(toSource, nullptr);
    bool qr = false, linear = false;
    for (const PredetectedRegionObject& found : regions->values()) {
        EXPECT_STREQ(found.GetModeName(), "RPM_GENERAL_GRAY_CONTRAST");
        EXPECT_FALSE(found.RegionIsWholeImage());
        // Rebuilds the region on the source image: the quad goes through the matrix, while the
        // mode is carried over from the found region.
        PredetectedRegionObject onSource(chain.source, &found, toSource);
        EXPECT_EQ(onSource.GetSourceImageObject().get(), chain.source.get());
        EXPECT_EQ(onSource.GetRegionPredetectionMode(), RPM_GENERAL_GRAY_CONTRAST);
        // The symbols' true places are known in source pixels, so coverage is tested on the
        // converted region and not on the found one.
        const bool hasQr = Covers(onSource.GetRegionQuad().GetVertices(), page->qr, 16);
        const bool hasLinear = Covers(onSource.GetRegionQuad().GetVertices(), page->linear, 16);
        EXPECT_FALSE(hasQr && hasLinear);  // each symbol has a region of its own
        // The symbols may turn up in any order and among other regions, so finds are gathered over
        // the loop and checked after it.
        qr = qr || hasQr;
        linear = linear || hasLinear;
        // Coordinates double on the way back.
        VTPoint_<int> expected;
        VTTransform::CalOperatePt(found.GetRegionQuad().GetVertex(2), expected, toSource);
        EXPECT_EQ(onSource.GetRegionQuad().GetVertex(2), expected);
        // Checks the matrix itself, since the comparison before it would also hold for a wrong
        // one; rounding may cost a pixel.
        EXPECT_NEAR(expected.x, found.GetRegionQuad().GetVertex(2).x * 2, 1);
    }
    EXPECT_TRUE(qr);
    EXPECT_TRUE(linear);
}

TEST_F(DetectROIs, RelativeRegionsAreTakenOfEveryFoundRegion)
{
    // Two chains over the same page give the same search result, so the regions with and without
    // relative parts can be compared by index.
    StageChain plainChain(page->image, 512), relativeChain(page->image, 512);
    VTLX_RegionPredetectionModeStruct plain = Mode(RPM_GENERAL_GRAY_CONTRAST);
    VTLX_RegionPredetectionModeStruct relative = plain;
    // The first entry takes the left half of a region at full height, the second the region as a
    // whole.
    relative.relativeRegions = {{0, 0, 50, 100, -1}, {0, 0, 100, 100, -1}};
    VTRef<VTVector<PredetectedRegionObject>> found = plainChain.Detect(plain)->GetEntityData(true);
    VTRef<VTVector<PredetectedRegionObject>> parts = relativeChain.Detect(relative)->GetEntityData(true);
    ASSERT_TRUE(found && parts);
    ASSERT_FALSE(found->values().empty());
    // Parts are grouped by region in the order of the entries: region i yields its half at 2 * i
    // and its full copy at 2 * i + 1.
    ASSERT_EQ(parts->values().size(), 2 * found->values().size());
    for (size_t i = 0; i < found->values().size(); ++i) {
        const VT_Quad& whole = found->values()[i].GetRegionQuad();
        const VT_Quad& half = parts->values()[2 * i].GetRegionQuad();
        const VT_Quad& same = parts->values()[2 * i + 1].GetRegionQuad();
        const int width = whole.GetVertex(1).x - whole.GetVertex(0).x;
        // The margin absorbs rounding: a region 101 wide may give a half of 48 to 52.
        EXPECT_NEAR(half.GetVertex(1).x - half.GetVertex(0).x, width / 2, 2);
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(same.GetVertex(v).x, whole.GetVertex(v).x, 1);
            EXPECT_NEAR(same.GetVertex(v).y, whole.GetVertex(v).y, 1);
        }
    }
}

TEST(PredetectedRegion, ModeNames)
{
    // Values that are no known mode, such as 64 and -3, fall back to RPM_AUTO, whereas 0 has a
    // name of its own.
    const std::pair<int, const char*> names[] = {
        {1, "RPM_AUTO"},  {2, "RPM_GENERAL"}, {4, "RPM_GENERAL_RGB_CONTRAST"}, {8, "RPM_GENERAL_GRAY_CONTRAST"},
        {16, "RPM_GENERAL_HSV_CONTRAST"}, {32, "RPM_MANUAL_SPECIFICATION"}, {RPM_REV, "RPM_REV"}, {0, "RPM_SKIP"},
        {64, "RPM_AUTO"}, {-3, "RPM_AUTO"}};
    for (const auto& n : names)
        EXPECT_EQ(PredetectedRegionObject::GetModeNameOf(n.first), n.second) << n.first;
}

TEST(PredetectedRegion, IdsComeFromTheImagesIds)
{
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(90, 120, CV_8UC3, cv::Scalar(9, 8, 7))));
    image->SetHashIdText("BKDR_77[2]");  // as a loaded image carries it
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 2, 0, 100));
    // Built without a quad, the region covers the whole image and takes over the image's id
    // unchanged.
    PredetectedRegionObject whole(source, RPM_GENERAL);
    EXPECT_TRUE(whole.RegionIsWholeImage());
    EXPECT_EQ(whole.GetRegionHashId(), "BKDR_77[2]");

    const VTPoint_<int> box[4] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    PredetectedRegionObject part(source, VT_Quad(box), RPM_AUTO);
    // A plain region object with the same image, quad and source gives the reference id, so the
    // test does not depend on how the id text is formed.
    VTRegionObject plain(ROET_PREDETECTED_REGION, image.get(), VT_Quad(box));
    plain.SetSourceImageObject(source);
    EXPECT_EQ(part.GetRegionHashId(), plain.GetRegionHashId());
    // Deriving region ids must leave the image's own id as it was.
    EXPECT_EQ(image->GetHashIdText(), "BKDR_77[2]");

    // A region of a working image without an id has none: its pixels are never hashed.
    VTRef<VTMatrix> working(new VTMatrix(cv::Mat(45, 60, CV_8UC3, cv::Scalar(1, 2, 3))));
    PredetectedRegionObject scaled(working, VT_Quad(box), RPM_AUTO);
    EXPECT_EQ(scaled.GetRegionHashId(), "");
    // Asking for the region's id must not give the image one as a side effect.
    EXPECT_FALSE(working->HasHashId());

    // The copy (as a growing vector makes) is its own element.
    PredetectedRegionObject copy(part);
    using intermediate_results::CPredetectedRegionElement;
    using intermediate_results::CRegionObjectElement;
    // The element pointers must lead into the copy; pointers taken over from the original would
    // dangle once a vector moves its elements and destroys the old ones.
    EXPECT_EQ(copy.ConvertToCPredetectedRegionElement(), static_cast<CPredetectedRegionElement*>(&copy));
    // The explicit cast to the base comes before the one to void* because a base subobject may sit
    // at another address than the object itself.
    EXPECT_EQ(copy.GetCRegionObjectElementPtr(), static_cast<void*>(static_cast<CRegionObjectElement*>(&copy)));
    EXPECT_STREQ(copy.GetModeName(), "RPM_AUTO");
    EXPECT_EQ(copy.GetLocation().points[2].x, 50);
    EXPECT_EQ(copy.GetReferencedElement(), nullptr);
}

}  // namespace
}  // namespace predetect_test
