/*
 * Checks how a located barcode zone is made ready for decoding: cropped or deskewed upright,
 * scaled, and judged by its binary images. The static functions of CodeAreaDecodeUnit take an
 * image, a zone and an operate matrix and change the zone and matrix in place, so the recurring
 * rule is that all three still describe the same pixels after a step, whether or not it made an
 * image. The smaller tests use box zones on noise with hand-computed numbers. The PreparedZones
 * fixture instead renders real symbols, runs crop or deskew and then scale-up, and gives the saved
 * image to external readers. It binds a rectifier through SetQRStandardizer first, because a QR
 * zone that needs the deskew fails without one.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ZoneFixtures.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/QRStandardizerHook.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "testsupport/DriverModeRun.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The infinity norm is the largest absolute difference of the elements, so zero means exact
// equality with no rounding allowed. cv::norm needs both matrices to have the same size and type,
// hence a 3 x 3 matrix of doubles.
bool isIdentity(const VTMatrix& m)
{
    return cv::norm(m.GetMat(), cv::Mat::eye(3, 3, CV_64F), cv::NORM_INF) == 0;
}

TEST(CodeAreaScaleUp, RatioDoublesTowardsTheTarget)
{
    // The module is doubled until it reaches the target: 1.5 -> 3 -> 6 -> 12 passes 10 after three
    // doublings, so the ratio is 8. A module already at the target gives 1, a negative one gives
    // 2, and 0.001 against 1000 shows the ratio stopping at 32 long before the target is met.
    struct Case {
        int target;
        float module;
        int ratio;
    } const cases[] = {{10, 1.5f, 8}, {10, 20, 1}, {10, -1, 2}, {1000, 0.001f, 32}, {10, 10, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.ratio, CalcScaleUpRatio2(c.target, c.module)) << c.target << " " << c.module;
}

TEST(CodeAreaScaleUp, AutoModeRatioByTypeAndModule)
{
    // The rows sit on both sides of each type's limits. A QR module of 2 is doubled, 5 is left
    // alone and 13 is reduced to 6; thin PDF417 and linear modules of 1.5 are brought to 4. With
    // DM_BASED_ON_LOC_BIN the small QR module is no longer enlarged, while the large one is still
    // reduced.
    struct Case {
        int type;
        float module;
        DeblurMode deblur;
        double ratio;  // -1: left as it was
    } const cases[] = {
        {LBF_QR_CODE, 2, DM_DIRECT_BINARIZATION, 2},
        {LBF_QR_CODE, 13, DM_DIRECT_BINARIZATION, 6.0 / 13},
        {LBF_QR_CODE, 5, DM_DIRECT_BINARIZATION, -1},
        {LBF_PDF417, 1.98f, DM_DIRECT_BINARIZATION, -1},
        {LBF_PDF417, 1.5f, DM_DIRECT_BINARIZATION, 4 / 1.5},
        {LBF_MAXICODE, 1, DM_DIRECT_BINARIZATION, -1},
        {LBF_ONED, 1.5f, DM_DIRECT_BINARIZATION, 4 / 1.5},
        {LBF_ONED, 3, DM_DIRECT_BINARIZATION, -1},
        {LBF_ONED, 2, DM_GRAY_EQUALIZATION, 3},  // 100 px wide: 50 modules
        {LBF_QR_CODE, 2, DM_BASED_ON_LOC_BIN, -1},
        {LBF_QR_CODE, 13, DM_BASED_ON_LOC_BIN, 6.0 / 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " module " + std::to_string(c.module));
        // Zone, matrix and ratio are built anew for each case because ScaleUpImage rewrites them,
        // and a leftover scale would carry into the next row.
        VTRef<KJQ_CodeArea> zone = BoxZone(c.type, 40, 40, 100, 100);
        zone->moduleSize = c.module;
        VTRef<VTMatrix> src = NoiseImage(200, 200);
        VTRef<VTMatrix> dst;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        float ratio = 1;
        VTLX_ScaleUpModeStruct mode;
        CodeAreaDecodeUnit::ScaleUpImage(mode, src, dst, m, c.deblur, zone, ratio);
        // When no scaling is due, the destination stays null and ratio, matrix and vertices keep
        // their values. Callers can therefore take a null image to mean that the source is still
        // the right one.
        if (c.ratio < 0) {
            EXPECT_FALSE(dst);
            EXPECT_EQ(1, ratio);
            EXPECT_TRUE(isIdentity(*m));
            EXPECT_EQ(40, zone->GetVertex(0).x);
            continue;
        }
        ASSERT_TRUE(dst);
        EXPECT_NEAR(c.ratio, ratio, 1e-5);
        // The image size is a whole number of pixels, so one pixel of rounding is allowed: 200 * 6
        // / 13 is about 92.3. The matrix is held to the exact ratio instead.
        EXPECT_NEAR(200 * c.ratio, dst->cols(), 1);
        EXPECT_NEAR(c.ratio, m->GetMat().at<double>(0, 0), 1e-9);
        // Vertices are multiplied in float and then truncated, not rounded. The far corner at 140
        // scaled by 6 / 13 gives 64.6 and must come out as 64, so the expectation repeats the same
        // float arithmetic.
        EXPECT_EQ(static_cast<int>(140 * static_cast<float>(c.ratio)), zone->GetVertex(2).x);
        EXPECT_NEAR(c.module * c.ratio, zone->moduleSize, 1e-4);
    }
}

TEST(CodeAreaScaleUp, ExplicitModeUsesTheTargetModuleSize)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 10, 10, 60, 60);
    zone->moduleSize = 3;
    zone->angle = 5;
    // The 8 is the target module size: with a target of 4 a module of 3 would stop after one
    // doubling, at 6. The automatic mode would have chosen a ratio from the zone's type instead.
    VTLX_ScaleUpModeStruct mode(SUM_NEAREST_NEIGHBOUR_INTERPOLATION, -1, 4, 8, 0);
    VTRef<VTMatrix> src = NoiseImage(80, 80), dst;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    float ratio = 1;
    CodeAreaDecodeUnit::ScaleUpImage(mode, src, dst, m, DM_DIRECT_BINARIZATION, zone, ratio);
    ASSERT_TRUE(dst);
    EXPECT_EQ(4, ratio);  // 3 -> 6 -> 12
    // Nearest neighbour: every source pixel becomes a 4 x 4 block.
    EXPECT_EQ(src->GetMat().at<unsigned char>(5, 7), dst->GetMat().at<unsigned char>(23, 31));
}

// A mode naming a missing extension library makes no image: the geometry
// must stay with the unscaled source.
TEST(CodeAreaScaleUp, MissingLibraryLeavesImageAndPointsConsistent)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 20, 30, 100, 100);
    zone->moduleSize = 2;
    // The mode is otherwise the automatic one, under which a QR module of 2 is doubled. The
    // unknown library name is thus the only reason for no image being made here.
    VTLX_ScaleUpModeStruct mode;
    mode.GetLibFileName() = "NoSuchScaleUpLibrary";
    VTRef<VTMatrix> src = NoiseImage(200, 200), dst;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    float ratio = 1;
    CodeAreaDecodeUnit::ScaleUpImage(mode, src, dst, m, DM_DIRECT_BINARIZATION, zone, ratio);
    // Both a null and an empty destination count as no image, so code using the result has to test
    // for both.
    EXPECT_FALSE(dst && !dst->empty());
    // If the ratio, matrix or zone had been updated before the image was known to exist, the
    // vertices would point at twice their place in an image that is still 200 pixels wide.
    EXPECT_EQ(1, ratio);
    EXPECT_TRUE(isIdentity(*m));
    EXPECT_EQ(20, zone->GetVertex(0).x);
    EXPECT_EQ(2, zone->moduleSize);
}

TEST(CodeAreaGeometry, ScaleUpMovesEveryRecordOfTheZone)
{
    // Each point is moved as (point - origin) * ratio, with origin (10, 20) and ratio 1.5. The far
    // corner (40, 50) becomes (30 * 1.5, 30 * 1.5) = (45, 45), while sizes such as the module are
    // only multiplied: 2 becomes 3.
    VTRef<KJQ_CodeArea> qr = BoxZone(LBF_QR_CODE, 10, 20, 30, 30);
    qr->moduleSize = 2;
    qr->qrFinderPatterns[0].moduleSize = 2;
    qr->qrFinderPatterns[0].centerX = 15;
    qr->qrFinderPatterns[0].centerY = 25;
    qr->qrFinderPatterns[0].vertices[2] = VTPoint_<int>(21, 31);
    qr->qrFinderPatterns[1].moduleSize = -1;  // absent: stays
    // If the absent pattern were moved as well, its centre would become (7 - 10) * 1.5 = -4.5, so
    // the unchanged 7 tells the two outcomes apart.
    qr->qrFinderPatterns[1].centerX = 7;
    qr->qrTimingPatterns[0].score = 3;
    qr->qrTimingPatterns[0].endPoint = VTPoint_<int>(40, 22);
    CodeAreaDecodeUnit::DealCodeAreaScaleUp(*qr, 1.5f, VTPoint_<int>(10, 20));
    EXPECT_EQ(VTPoint_<int>(0, 0), qr->GetVertex(0));
    EXPECT_EQ(VTPoint_<int>(45, 45), qr->GetVertex(2));
    EXPECT_EQ(3, qr->moduleSize);
    EXPECT_EQ(3, qr->qrFinderPatterns[0].moduleSize);
    EXPECT_EQ(7, qr->qrFinderPatterns[0].centerX);  // 7.5 truncated
    // (21 - 10) * 1.5 and (31 - 20) * 1.5 are both 16.5, and both are truncated to 16.
    EXPECT_EQ(VTPoint_<int>(16, 16), qr->qrFinderPatterns[0].vertices[2]);
    EXPECT_EQ(7, qr->qrFinderPatterns[1].centerX);
    EXPECT_EQ(VTPoint_<int>(45, 3), qr->qrTimingPatterns[0].endPoint);

    // PDF417 zones keep their own records, which must follow too. With the origin at zero only the
    // scaling shows: the codeword width goes from 4 to 8 and the stop line's point (50, 20) to
    // (100, 40).
    VTRef<KJQ_CodeArea> pdf = BoxZone(LBF_PDF417, 0, 0, 50, 20);
    pdf->pdf417Info.minCodewordWidth = 4;
    pdf->pdf417Info.stopLine[1] = VTPoint_<int>(50, 20);
    CodeAreaDecodeUnit::DealCodeAreaScaleUp(*pdf, 2, VTPoint_<int>(0, 0));
    EXPECT_EQ(8, pdf->pdf417Info.minCodewordWidth);
    EXPECT_EQ(VTPoint_<int>(100, 40), pdf->pdf417Info.stopLine[1]);
}

TEST(CodeAreaGeometry, SwapTestFollowsTheOperateMatrix)
{
    // Both arrays hold the same rectangle; only the starting vertex differs. The second begins at
    // the bottom right, as a symbol lying upside down does.
    const VTPoint_<int> upright[4] = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};
    const VTPoint_<int> turned[4] = {{100, 20}, {0, 20}, {0, 0}, {100, 0}};
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    EXPECT_FALSE(JudgeIsNeedSwapPoints(upright, identity.get()));
    EXPECT_TRUE(JudgeIsNeedSwapPoints(turned, identity.get()));
    // A half turn about (50, 10) brings the turned zone upright.
    VTRef<VTMatrix> half = VTTransform::GetIdentityMatrix();
    // GetMat gives a reference, so these writes change the operate matrix itself. It then maps x
    // to 100 - x and y to 20 - y.
    cv::Mat& h = half->GetMat();
    h.at<double>(0, 0) = -1;
    h.at<double>(1, 1) = -1;
    h.at<double>(0, 2) = 100;
    h.at<double>(1, 2) = 20;
    // The vertices are judged after passing through the matrix, not as they stand: (100, 20) lands
    // on (0, 0), so the turned zone needs no swap, whereas the upright one now starts at the
    // bottom right.
    EXPECT_FALSE(JudgeIsNeedSwapPoints(turned, half.get()));
    EXPECT_TRUE(JudgeIsNeedSwapPoints(upright, half.get()));
}

TEST(CodeAreaPreProImgInfo, CopyKeepsGeometryWithoutPixels)
{
    CodeAreaPreProImgInfo info;
    EXPECT_TRUE(info.OperateIsUnitMat());
    info.image = NoiseImage(10, 10);
    info.codeArea = BoxZone(LBF_QR_CODE, 1, 2, 3, 4);
    // A shift is enough to make the matrix differ from the unit one, and it gives the copy a value
    // to carry over: -5 in the x translation.
    VTTransform::AddShiftToOperateMat(info.operateMatrix.get(), -5, -6);
    EXPECT_FALSE(info.OperateIsUnitMat());
    CodeAreaPreProImgInfo copy;
    info.CopyTo(copy);
    EXPECT_FALSE(copy.image);
    ASSERT_TRUE(copy.codeArea);
    // Different pointers with equal values show a deep copy. A shared zone or matrix would let
    // later preparation steps on one record alter the other.
    EXPECT_NE(info.codeArea.get(), copy.codeArea.get());
    EXPECT_EQ(info.codeArea->GetVertex(2), copy.codeArea->GetVertex(2));
    EXPECT_NE(info.operateMatrix.get(), copy.operateMatrix.get());
    EXPECT_EQ(info.operateMatrix->GetMat().at<double>(0, 2), copy.operateMatrix->GetMat().at<double>(0, 2));
    // Resetting the copy's matrix must not reach the source, whose shift is still there
    // afterwards.
    copy.InitOperateMatirx();
    EXPECT_TRUE(copy.OperateIsUnitMat());
    EXPECT_NE(0, info.operateMatrix->GetMat().at<double>(0, 2));
}

// Stands in for the zone rectifier: undoes the vertex order the deskew hands
// it and rectifies the quadrilateral as it stands.
int g_rectifierCalls = 0;
// Has the signature the hook expects. The vertices arrive reordered according to the zone's type,
// and the corners must be returned in that same handed order, or the deskew would attach them to
// the wrong vertices.
bool rectifierDouble(VTMatrix* src, KJQ_CodeArea& area, int, VTMatrix* result, VTPoint_<float>* corners,
                     VTMatrix* perspective)
{
    ++g_rectifierCalls;
    const VTPoint_<int>* r = area.GetVertices();
    const bool dataMatrix = area.formatContainer.locatedType == LBF_DATAMATRIX;
    // Position of each own vertex in the handed order.
    const int at[2][4] = {{1, 0, 3, 2}, {1, 2, 3, 0}};
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = r[at[dataMatrix ? 1 : 0][k]];
    // The target is a square whose side is the longer of the two edges meeting at own vertex 0, so
    // no edge at that vertex is shrunk. This suits only symbols that are square.
    const double side = std::max(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y),
                                 std::hypot(v[3].x - v[0].x, v[3].y - v[0].y));
    VTPoint_<int> t[4];
    VT_ImageProcess::BarcodeImgNormalized(src, v, result, static_cast<int>(side), static_cast<int>(side),
                                          perspective, t, -1, -1);
    // The way back needs the inverse order. Swapping 0 with 1 and 2 with 3 is its own inverse, so
    // the same table serves again; the DataMatrix order is a rotation, so handed vertex 0 is own
    // vertex 3 and handed vertex 1 is own vertex 0.
    for (int k = 0; k < 4; ++k) {
        // The handed vertex k is own vertex (k + 3) % 4 for DataMatrix.
        const VTPoint_<int>& p = t[dataMatrix ? (k + 3) % 4 : at[0][k]];
        corners[k] = VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return !result->empty();
}

// Fixture for tests that prepare rendered symbols. It owns the hook's binding and the call counter
// for the length of one test, and inherits the scratch directory m_dir into which the prepared
// images are written.
class PreparedZones : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        SetQRStandardizer(&rectifierDouble);
        // The counter is a global that outlives a test, so it is cleared here to let each test
        // expect an exact number of calls.
        g_rectifierCalls = 0;
    }
    void TearDown() override
    {
        // Unbinding keeps the double from remaining in force for tests outside this fixture.
        SetQRStandardizer(nullptr);
        ScratchDirTest::TearDown();
    }

    // A symbol on a 1600 x 1200 page, turned by 12 degrees about its centre
    // and each corner then moved by 8 % of the side.
    static symboltools::SymbolPage warpedPage(const std::string& tool, const std::string& data,
                                              const std::string& options, int module)
    {
        symboltools::SymbolPageRequest request;
        request.tool = tool;
        request.data = data;
        request.options = options;
        request.moduleSize = module;
        request.pageWidth = 1600;
        request.pageHeight = 1200;
        request.left = 700;
        request.top = 500;
        // A first, undistorted rendering is made only to learn the ink's size, on which the target
        // corners depend. If it fails, its empty page is returned and the caller's assertion
        // reports it.
        const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
        if (probe.page.empty())
            return probe;
        const float w = static_cast<float>(probe.inkSize.width), h = static_cast<float>(probe.inkSize.height);
        const cv::Point2f centre(700 + w / 2, 500 + h / 2);
        const cv::Point2f box[4] = {{700, 500}, {700 + w, 500}, {700 + w, 500 + h}, {700, 500 + h}};
        // The shares of width and height are unequal, so opposite edges stop being parallel and a
        // plain rotation can't undo the warp. For a side of 100 the first corner moves by (8, 8),
        // the second stays and the third moves by (-8, 0).
        const cv::Point2f nudge[4] = {{0.08f, 0.08f}, {0, 0}, {-0.08f, 0}, {0.08f, -0.08f}};
        const double a = 12 * CV_PI / 180;
        for (int k = 0; k < 4; ++k) {
            // The nudge is added in the upright frame and relative to the centre, before the turn,
            // so it is turned together with the corner.
            const cv::Point2f p = box[k] + cv::Point2f(nudge[k].x * w, nudge[k].y * h) - centre;
            request.targets[k] = centre + cv::Point2f(static_cast<float>(p.x * std::cos(a) - p.y * std::sin(a)),
                                                      static_cast<float>(p.x * std::sin(a) + p.y * std::cos(a)));
        }
        request.distort = true;
        return symboltools::makeSymbolPage(request);
    }

    // A zint symbol of 2-pixel modules on a page, its ink box at (at, at).
    static symboltools::SymbolPageRequest zintRequest(const char* data, const char* options, cv::Size page, int at)
    {
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.data = data;
        request.options = options;
        request.moduleSize = 2;
        request.pageWidth = page.width;
        request.pageHeight = page.height;
        request.left = request.top = at;
        return request;
    }

    static VTRef<KJQ_CodeArea> zoneOn(const symboltools::SymbolPage& page, int type)
    {
        VTPoint_<int> v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x)),
                                 static_cast<int>(std::lround(page.corners[k].y)));
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(page.page.cols, page.page.rows);
        zone->SetVertices(v);
        zone->formatContainer.locatedType = type;
        zone->moduleSize = page.moduleSize;
        // Must come after SetVertices, because the angle is taken from the zone's first edge.
        zone->angle = zone->GetEdge(0).CalcAngle();
        zone->sideValues[0] = zone->sideValues[1] = 0;
        zone->sideValues[2] = zone->sideValues[3] = 1;
        return zone;
    }

    // Crop or deskew, then scale-up; the prepared image is saved for the
    // readers, and the zone's vertices must sit on the symbol's corners
    // both in it and, mapped back, on the page.
    std::string prepare(const symboltools::SymbolPage& page, VTRef<KJQ_CodeArea>& zone, float minModule)
    {
        VTRef<VTMatrix> src = MakeRef<VTMatrix>(page.page);
        VTRef<VTMatrix> std, scaled;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        // Read before ReCropStdImg, which may replace the zone's module size. A module going from
        // 1.5 to 4 gives a slack of about 2.7 pixels below.
        const float moduleBefore = zone->moduleSize;
        // gtest's fatal assertions need a function returning void, so a missing image is handled
        // by hand: the check is recorded and an empty path tells the caller to stop.
        EXPECT_TRUE(CodeAreaDecodeUnit::ReCropStdImg(zone, src, std, m));
        if (!std)
            return std::string();
        // A zone deskewed at an enlarged size carries the rounding of its
        // page vertices enlarged.
        const double slack = std::max(1.0, static_cast<double>(zone->moduleSize / moduleBefore));
        float ratio = 1;
        VTLX_ScaleUpModeStruct mode;
        CodeAreaDecodeUnit::ScaleUpImage(mode, std, scaled, m, DM_DIRECT_BINARIZATION, zone, ratio);
        // The scale-up leaves its destination null when the module size already suits, in which
        // case the cropped image is the prepared one.
        VTRef<VTMatrix> prepared = scaled ? scaled : std;
        EXPECT_GE(zone->moduleSize, minModule);
        // Invert works in place, and the forward matrix is still needed in the loop, hence the
        // clone. The forward matrix holds crop or deskew and scale-up together, leading from the
        // page straight to the prepared image.
        VTRef<VTMatrix> back = MakeRef<VTMatrix>(m->Clone());
        back->Invert();
        for (int k = 0; k < 4; ++k) {
            VTPoint_<float> there, home;
            VTTransform::CalOperatePt(VTPoint_<float>(page.corners[k].x, page.corners[k].y), there, m.get());
            EXPECT_NEAR(zone->GetVertex(k).x, there.x, slack) << k;
            EXPECT_NEAR(zone->GetVertex(k).y, there.y, slack) << k;
            VTTransform::CalOperatePt(VTPoint_<float>(static_cast<float>(zone->GetVertex(k).x),
                                                      static_cast<float>(zone->GetVertex(k).y)),
                                      home, back.get());
            EXPECT_NEAR(page.corners[k].x, home.x, 1.0 * ratio) << k;
            EXPECT_NEAR(page.corners[k].y, home.y, 1.0 * ratio) << k;
        }
        // Upright: the zone's first edge runs along the image rows.
        EXPECT_NEAR(zone->GetVertex(0).y, zone->GetVertex(1).y, 2);
        EXPECT_LT(zone->GetVertex(0).x, zone->GetVertex(1).x);
        EXPECT_LT(zone->GetVertex(0).y, zone->GetVertex(3).y);
        const std::string path = m_dir + "/prepared.png";
        cv::Mat padded;
        // Twenty white pixels are added on each side so that the readers find a light margin
        // around the symbol even if the crop is tight.
        cv::copyMakeBorder(prepared->GetMat(), padded, 20, 20, 20, 20, cv::BORDER_CONSTANT, 255);
        cv::imwrite(path, padded);
        return path;
    }
};

TEST_F(PreparedZones, WarpedSymbolsAreDeskewedUprightAndRead)
{
    struct Case {
        const char* tool;
        const char* data;
        const char* options;
        int module;
        int type;
        const char* reader;
    } const cases[] = {{"qrencode", "UNIT58 QR", "-v 4 -l M", 3, LBF_QR_CODE, "ZXingReader -ispure "},
                       {"dmtxwrite", "UNIT58 DM", "", 4, LBF_DATAMATRIX, "dmtxread "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // SetUp runs once for the whole test, not once per case, so the count has to start again
        // here.
        g_rectifierCalls = 0;
        const symboltools::SymbolPage page = warpedPage(c.tool, c.data, c.options, c.module);
        ASSERT_FALSE(page.page.empty());
        VTRef<KJQ_CodeArea> zone = zoneOn(page, c.type);
        const std::string path = prepare(page, zone, 3.5f);
        // One call shows that the zone took the deskew and not the plain crop, and that the
        // rectifier wasn't run a second time.
        EXPECT_EQ(1, g_rectifierCalls);
        ASSERT_FALSE(path.empty());
        EXPECT_NE(std::string::npos, symboltools::runChecked(c.reader + path).find(c.data));
    }
}

// A Micro QR zone as the connected blocks and the direct scan hand it, its
// finder record on the page: the deskew carries the record along, so that in
// the straightened image it still lies on the finder pattern, 3.5 modules in
// from the first corner.
TEST_F(PreparedZones, MicroQRFinderRecordFollowsTheDeskew)
{
    const int module = 4;
    const symboltools::SymbolPage page = warpedPage("zint", "UNIT58", "-b 97 --vers=4", module);
    ASSERT_FALSE(page.page.empty());
    const float w = static_cast<float>(page.inkSize.width), h = static_cast<float>(page.inkSize.height);
    // The ink box is taken half a pixel inside its outer edges, giving four source points to pair
    // with the page's corners in the same order.
    const cv::Point2f ink[4] = {{0.5f, 0.5f}, {w - 0.5f, 0.5f}, {w - 0.5f, h - 0.5f}, {0.5f, h - 0.5f}};
    const cv::Mat toPage = cv::getPerspectiveTransform(ink, page.corners);
    const float f = 7.0f * module;
    // The centre comes first and the four corners follow, which is why the vertices below are read
    // from onPage[k + 1]. With modules of 4 the finder spans 28 pixels and its centre lies at (14,
    // 14).
    std::vector<cv::Point2f> finder = {{f / 2, f / 2}, {0, 0}, {f, 0}, {f, f}, {0, f}}, onPage;
    cv::perspectiveTransform(finder, onPage, toPage);

    VTRef<KJQ_CodeArea> zone = zoneOn(page, LBF_MICRO_QR);
    QRLocationPattern& record = zone->qrFinderPatterns[0];
    record.centerX = onPage[0].x;
    record.centerY = onPage[0].y;
    record.moduleSize = static_cast<float>(module);
    record.score = 80;
    for (int k = 0; k < 4; ++k)
        record.vertices[k] = VTPoint_<int>(static_cast<int>(onPage[k + 1].x), static_cast<int>(onPage[k + 1].y));
    ASSERT_FALSE(zone->dataBarInfo.isClassified);

    VTRef<VTMatrix> src = MakeRef<VTMatrix>(page.page);
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    VTRef<VTMatrix> dst = CodeAreaDecodeUnit::CalPerspectiveDeskewedImg(zone, src, m);
    ASSERT_TRUE(dst);
    const VTPoint_<int>& v0 = zone->GetVertex(0);
    // The symbol is 17 modules wide, so the finder's centre lies at 3.5 / 17, about 0.21, of each
    // edge leaving the first vertex. Adding the two edge shares is valid because the deskewed
    // symbol no longer has any perspective.
    const float share = 3.5f / 17;
    const float x = v0.x + share * (zone->GetVertex(1).x - v0.x) + share * (zone->GetVertex(3).x - v0.x);
    const float y = v0.y + share * (zone->GetVertex(1).y - v0.y) + share * (zone->GetVertex(3).y - v0.y);
    const float deskewedModule = zone->GetEdge(0).GetRealLength() / 17;
    EXPECT_NEAR(x, zone->qrFinderPatterns[0].centerX, deskewedModule);
    EXPECT_NEAR(y, zone->qrFinderPatterns[0].centerY, deskewedModule);
    const int cx = static_cast<int>(zone->qrFinderPatterns[0].centerX);
    const int cy = static_cast<int>(zone->qrFinderPatterns[0].centerY);
    // OpenCV's at() does no range check in release builds, so the centre must be known to lie in
    // the image before the pixel is read.
    ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < dst->cols() && cy < dst->rows());
    EXPECT_LT(dst->GetMat().at<unsigned char>(cy, cx), 128);  // the finder's dark centre
}

// A UPC-A of 1.5-pixel modules, its bars leaning: thinner than the decoder
// reads, so it is deskewed straight to the enlarged size, its vertices and
// transform agreeing with the page, and the driver reads it.
TEST_F(PreparedZones, ThinLinearSymbolIsDeskewedAtTheEnlargedSize)
{
    symboltools::SymbolPageRequest request = zintRequest("05100000067", "-b 34 --notext --height=40", {400, 240}, 60);
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(probe.page.empty());
    // Three quarters of the size, the bars leaning by 17 degrees.
    const float w = 0.75f * static_cast<float>(probe.inkSize.width);
    const float h = 0.75f * static_cast<float>(probe.inkSize.height);
    // The top edge is pushed right by 0.3 of the height, and atan(0.3) is about 17 degrees. Top
    // and bottom stay level and equally long, so the shape is a parallelogram.
    request.targets[0] = {60 + 0.3f * h, 60};
    request.targets[1] = {60 + 0.3f * h + w, 60};
    request.targets[2] = {60 + w, 60 + h};
    request.targets[3] = {60, 60 + h};
    request.distort = true;
    request.blurSigma = 0.5;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty());
    VTRef<KJQ_CodeArea> zone = zoneOn(page, LBF_ONED);
    // The symbol was drawn with modules of 2 and shrunk to three quarters, which makes 1.5.
    zone->moduleSize = 1.5f;
    ASSERT_TRUE(zone->NeedToDoPersPective());
    // ReCropStdImg rewrites the zone it is given. The original in page coordinates is still needed
    // for the driver's read and for prepare, so the first deskew works on a clone.
    VTRef<KJQ_CodeArea> deskewed = zone->Clone();
    VTRef<VTMatrix> src = MakeRef<VTMatrix>(page.page), std;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    ASSERT_TRUE(CodeAreaDecodeUnit::ReCropStdImg(deskewed, src, std, m));
    EXPECT_NEAR(deskewed->moduleSize, 4.0f, 0.01f);
    // Going from 1.5 to 4 enlarges by about 2.67, so a width above 2.5 times the original proves
    // that the deskew itself made the larger image, before any scale-up.
    EXPECT_GT(std->cols(), 2.5 * w);
    const VTRef<zxing::Result> read = drivertest::ReadZone(src, *zone, BF_ALL).result;
    ASSERT_TRUE(read);
    // The eleven digits given gain the check digit 5, and the UPC-A is reported as a 13-digit EAN
    // with a leading zero.
    EXPECT_EQ(read->getText(), "0051000000675");
    EXPECT_FALSE(prepare(page, zone, 3.5f).empty());
}

// A leaning EAN-13 located as linear, or as linear and DataBar at once, is
// deskewed upright and the upright image reads.
TEST_F(PreparedZones, LeaningLinearZonesOfEitherKindAreDeskewed)
{
    symboltools::SymbolPageRequest request = zintRequest("501234567890", "-b 13 --notext --height=40", {500, 300}, 60);
    request.moduleSize = 3;
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(probe.page.empty());
    const float w = static_cast<float>(probe.inkSize.width);
    const float h = static_cast<float>(probe.inkSize.height);
    request.targets[0] = {60 + 0.3f * h, 60};
    request.targets[1] = {60 + 0.3f * h + w, 60};
    request.targets[2] = {60 + w, 60 + h};
    request.targets[3] = {60, 60 + h};
    request.distort = true;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty());
    const int kTypes[] = {LBF_ONED, LBF_ONED | LBF_GS1_DATABAR};
    for (int type : kTypes) {
        SCOPED_TRACE(type);
        // prepare changes the zone's vertices and module size, so each type starts from a fresh
        // zone on the same page.
        VTRef<KJQ_CodeArea> zone = zoneOn(page, type);
        ASSERT_TRUE(zone->NeedToDoPersPective());
        const std::string path = prepare(page, zone, 2.5f);
        ASSERT_FALSE(path.empty());
        EXPECT_NE(std::string::npos, symboltools::run("zbarimg --raw -q " + path).find("5012345678900"));
    }
}

// Opposite edges four times apart: cropped upright, never deskewed.
TEST_F(PreparedZones, ElongatedDataMatrixIsCroppedNotDeskewed)
{
    VTRef<VTMatrix> src = NoiseImage(400, 300);
    // The long edges measure about 250 and 260 pixels and the short ones about 40, far from the
    // square that a DataMatrix deskew aims at.
    VTRef<KJQ_CodeArea> zone =
        Zone(LBF_DATAMATRIX, {{50, 50}, {300, 60}, {300, 100}, {40, 90}});
    zone->moduleSize = 4;
    zone->angle = 2;
    zone->sideValues[0] = zone->sideValues[1] = 0;
    zone->sideValues[2] = zone->sideValues[3] = 1;
    VTRef<VTMatrix> dst;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    EXPECT_TRUE(CodeAreaDecodeUnit::ReCropStdImg(zone, src, dst, m));
    // The fixture has a rectifier bound, so a count of zero means that it was passed over by
    // choice.
    EXPECT_EQ(0, g_rectifierCalls);
    ASSERT_TRUE(dst);
    // The size bounds confirm the crop's shape: still long and low, where the rectifier's result
    // would have been square.
    EXPECT_GT(dst->cols(), 250);
    EXPECT_LT(dst->rows(), 120);
}

// Without a bound rectifier a zone that needs the deskew reports failure
// instead of an empty image.
TEST_F(PreparedZones, DeskewWithoutRectifierFails)
{
    // Undoes the binding made in SetUp for this test alone.
    SetQRStandardizer(nullptr);
    VTRef<VTMatrix> src = NoiseImage(400, 300);
    VTRef<KJQ_CodeArea> zone = Zone(LBF_QR_CODE, {{50, 50}, {200, 70}, {190, 220}, {40, 200}});
    zone->moduleSize = 4;
    VTRef<VTMatrix> dst;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    // A failed call must leave no trace: no image, an identity matrix and the first vertex still
    // at (50, 50). A half-updated zone would no longer fit the page it came from.
    EXPECT_FALSE(CodeAreaDecodeUnit::ReCropStdImg(zone, src, dst, m));
    EXPECT_FALSE(dst);
    EXPECT_TRUE(isIdentity(*m));
    EXPECT_EQ(VTPoint_<int>(50, 50), zone->GetVertex(0));
}

// A Code 128 turned by half a turn, its first vertex at the bottom right:
// the crop keeps it readable, and the deskew turns the vertices by half a
// turn so that the first lies top-left in the normalized image.
TEST_F(PreparedZones, TurnedCode128IsCroppedAndDeskewedUpright)
{
    symboltools::SymbolPageRequest request = zintRequest("UNIT58-128", "-b 20 --notext --height=30", {800, 600}, 300);
    request.top = 250;
    request.turns = 2;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty());
    VTRef<VTMatrix> src = MakeRef<VTMatrix>(page.page);
    for (bool deskew : {false, true}) {
        SCOPED_TRACE(deskew ? "deskew" : "crop");
        VTRef<KJQ_CodeArea> zone = zoneOn(page, LBF_ONED);
        zone->angle = 180;
        // Confirms the starting position, the first vertex to the right of the third. Without it
        // the later check for a top-left vertex could pass on a symbol that was never turned.
        EXPECT_GT(zone->GetVertex(0).x, zone->GetVertex(2).x);
        VTRef<VTMatrix> dst;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        if (deskew)
            dst = CodeAreaDecodeUnit::CalPerspectiveDeskewedImg(zone, src, m);
        else
            EXPECT_TRUE(CodeAreaDecodeUnit::ReCropStdImg(zone, src, dst, m));
        ASSERT_TRUE(dst);
        const std::string path = m_dir + "/code128.png";
        // Unlike in prepare, no margin is added, so the image has to be readable exactly as the
        // crop or deskew returned it.
        cv::imwrite(path, dst->GetMat());
        EXPECT_NE(std::string::npos, symboltools::runChecked("zbarimg -q " + path).find("UNIT58-128"));
        // The crop is held only to being readable; the order of the vertices is checked for the
        // deskew alone.
        if (deskew) {
            EXPECT_LT(zone->GetVertex(0).x, dst->cols() / 2);
            EXPECT_LT(zone->GetVertex(0).y, dst->rows() / 2);
            EXPECT_GT(zone->GetVertex(2).x, dst->cols() / 2);
        }
    }
}

}  // namespace

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The count is taken before lengths is moved from, since its size can't be relied on afterwards.
// Both vectors should have one entry per row, as the count comes from the first only.
oneDAllDecodeRowInfo rowsOf(std::vector<int> lengths, std::vector<int> elements)
{
    oneDAllDecodeRowInfo info;
    info.count = static_cast<int>(lengths.size());
    info.rows = std::move(lengths);
    info.decodeRows = std::move(elements);
    return info;
}

TEST(DecodeRowSimilarity, SharesOfMatchingRows)
{
    // Ten equal rows make each differing row worth a tenth. The limits are strict: a linear zone
    // needs more than 7 of 10 rows to match and a postal zone more than 9, so a single differing
    // row already fails the postal one.
    const oneDAllDecodeRowInfo base = rowsOf({100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
                                             {30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
    // How many of the ten rows differ (in element count).
    auto differing = [&](int n) {
        // Works on a copy, so base keeps its ten equal rows for the comparisons that follow.
        oneDAllDecodeRowInfo other = base;
        for (int i = 0; i < n; ++i)
            other.decodeRows[i] = 31;
        return other;
    };
    VTRef<KJQ_CodeArea> oned = BoxZone(LBF_ONED, 0, 0, 100, 40);
    oned->moduleSize = 2;
    VTRef<KJQ_CodeArea> postal = BoxZone(LBF_POSTALCODE, 0, 0, 100, 40);
    postal->moduleSize = 2;
    EXPECT_TRUE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, differing(2), oned));   // 8 > 7
    EXPECT_FALSE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, differing(3), oned));  // 7 = 7
    EXPECT_TRUE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, differing(0), postal));
    EXPECT_FALSE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, differing(1), postal));  // 9 = 9
    // Foreground lengths within two modules (4 px) agree; 4 px does not.
    oneDAllDecodeRowInfo shifted = base;
    for (int i = 0; i < 3; ++i)
        shifted.rows[i] = 103;
    // Three rows are 3 pixels longer, still under the limit of 4, so all ten count as matching. At
    // 104 the same three rows drop out, and 7 of 10 isn't enough.
    EXPECT_TRUE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, shifted, oned));
    for (int i = 0; i < 3; ++i)
        shifted.rows[i] = 104;
    EXPECT_FALSE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, shifted, oned));
    // Information without rows is never similar, whichever side it is on, so an empty probe can't
    // pass as a match.
    EXPECT_FALSE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(base, oneDAllDecodeRowInfo(), oned));
    EXPECT_FALSE(CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(oneDAllDecodeRowInfo(), base, oned));
}

TEST(BinaryZoneCheck, AnyGreyPixelInTheZoneMakesItGrey)
{
    // Only 0 and 255 are present at first, and a zone holding both values still counts as binary.
    cv::Mat m = cv::Mat::zeros(100, 100, CV_8UC1);
    m(cv::Rect(20, 20, 30, 30)).setTo(255);
    VTMatrix image(m);
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 10, 10, 60, 60);
    EXPECT_TRUE(CodeAreaDecodeUnit::IsOriginalCodeAreaBinImg(&image, zone.get()));
    image.GetMat().at<unsigned char>(10, 40) = 128;  // on the first sampled row
    EXPECT_FALSE(CodeAreaDecodeUnit::IsOriginalCodeAreaBinImg(&image, zone.get()));
    // This zone begins at row 50, so the grey pixel in row 10 lies outside it. The verdict depends
    // on the zone's own pixels, not on the whole image.
    VTRef<KJQ_CodeArea> elsewhere = BoxZone(LBF_QR_CODE, 50, 50, 40, 40);
    EXPECT_TRUE(CodeAreaDecodeUnit::IsOriginalCodeAreaBinImg(&image, elsewhere.get()));
}

}  // namespace
