#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ZoneFixtures.h"
#include "api/CImageParameters.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTransform.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A contour image whose region is the page cut at origin, reduced by
// nothing: the unit reads the region image and, after a reset, the page.
VTRef<VTContourImg> contourOn(const cv::Mat& page, VTRect_<int> region)
{
    VTRef<VTContourImg> contour = MakeRef<VTContourImg>(0);
    contour->SetOriginalGrayImgBeforeROI(MakeRef<VTMatrix>(page));
    contour->SetGrayImgAfterPrePro(MakeRef<VTMatrix>(page(cv::Rect(region.x, region.y, region.width, region.height)).clone()));
    contour->GetROIRect() = region;
    return contour;
}

// The whole-image reset happens only for a region away from the origin,
// and then only when a vertex comes within four modules of its border.
TEST(CodeAreaDecodeUnitConstruction, ResetToTheWholeImageNearTheRegionBorder)
{
    const cv::Mat page(1200, 1600, CV_8UC1, cv::Scalar(255));
    struct Case {
        VTRect_<int> region;
        int x;  // zone's left, region coordinates over scale 2
        bool reset;
    } const cases[] = {{{0, 0, 800, 600}, 2, false},
                       {{300, 200, 800, 600}, 100, false},
                       {{300, 200, 800, 600}, 7, true}};  // 14 px from the left, modules 4: 16
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        VTRef<VTContourImg> contour = contourOn(page, c.region);
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, c.x, 50, 40, 40);
        zone->moduleSize = 4;
        zone->qrFinderPatterns[0].moduleSize = 4;
        zone->qrFinderPatterns[0].centerX = c.x + 7.0f;
        zone->qrFinderPatterns[0].vertices[2] = VTPoint_<int>(c.x + 14, 64);
        zone->qrTimingPatterns[0].moduleSize = 4;
        zone->qrTimingPatterns[0].startPoint = VTPoint_<int>(c.x + 14, 56);
        zone->qrTimingPatterns[0].endPoint = VTPoint_<int>(c.x + 30, 56);
        std::uint64_t formats = BF_QR_CODE;
        CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 2, 30, formats, "t");
        EXPECT_EQ(c.reset, unit.resetToFullImage);
        EXPECT_EQ(c.reset ? 1 : 2, unit.scale);
        EXPECT_EQ(c.reset ? page.cols : c.region.width, unit.grayImage->cols());
        EXPECT_EQ(VTPoint_<int>(c.x, 50), zone->GetVertex(0));  // the caller's zone stays
        const KJQ_CodeArea& moved = *unit.codeArea;
        const int ox = c.reset ? 300 : 0, oy = c.reset ? 200 : 0, s = c.reset ? 2 : 1;
        EXPECT_EQ(VTPoint_<int>(c.x * s + ox, 50 * s + oy), moved.GetVertex(0));
        EXPECT_EQ(VTPoint_<int>(c.x * s + ox, 50 * s + oy), unit.workArea.GetVertex(0));
        EXPECT_FLOAT_EQ(4, moved.moduleSize);
        EXPECT_FLOAT_EQ((c.x + 7.0f) * s + ox, moved.qrFinderPatterns[0].centerX);
        EXPECT_EQ(VTPoint_<int>((c.x + 14) * s + ox, 64 * s + oy), moved.qrFinderPatterns[0].vertices[2]);
        EXPECT_EQ(VTPoint_<int>((c.x + 14) * s + ox, 56 * s + oy), moved.qrTimingPatterns[0].startPoint);
        EXPECT_EQ(VTPoint_<int>((c.x + 30) * s + ox, 56 * s + oy), moved.qrTimingPatterns[0].endPoint);
        EXPECT_EQ(unit.codeArea.get(), unit.initialCodeArea.get());
    }
}

class CodeAreaDecodeUnitPrepared : public symboltools::ScratchDirTest {
protected:
    // A zint Code 128 on a 1600 x 1200 page; the region starts at (300, 200)
    // and the zone is located at half the region's resolution.
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.data = "UNIT58-MEMBER";
        request.options = "-b 20 --notext --height=30";
        request.moduleSize = 4;
        request.pageWidth = 1600;
        request.pageHeight = 1200;
        request.left = 600;
        request.top = 500;
        page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty());
        contour = contourOn(page.page, VTRect_<int>(300, 200, 1200, 900));
        zone = MakeRef<KJQ_CodeArea>(500, 400);
        // The locator's zone reaches two modules beyond the ink on each end.
        const float reach[4] = {-8, 8, 8, -8};
        VTPoint_<int> v[4];
        for (int k = 0; k < 4; ++k) {
            page.corners[k].x += reach[k];
            v[k] = VTPoint_<int>(static_cast<int>(std::lround((page.corners[k].x - 300) / 2)),
                                 static_cast<int>(std::lround((page.corners[k].y - 200) / 2)));
        }
        zone->SetVertices(v);
        zone->formatContainer.locatedType = LBF_ONED;
        zone->moduleSize = page.moduleSize / 2;
        zone->angle = 0;
    }

    // The zone's corners on the page, through the unit's operate matrix.
    void expectOnCorners(CodeAreaDecodeUnit& unit, double tolerance)
    {
        const VTMatrix* m = unit.preProInfo.operateMatrix.get();
        for (int k = 0; k < 4; ++k) {
            VTPoint_<float> there;
            VTTransform::CalOperatePt(VTPoint_<float>((page.corners[k].x - 300) / 2, (page.corners[k].y - 200) / 2),
                                      there, m);
            EXPECT_NEAR(unit.workArea.GetVertex(k).x, there.x, tolerance) << k;
            EXPECT_NEAR(unit.workArea.GetVertex(k).y, there.y, tolerance) << k;
        }
    }

    symboltools::SymbolPage page;
    VTRef<VTContourImg> contour;
    VTRef<KJQ_CodeArea> zone;
};

TEST_F(CodeAreaDecodeUnitPrepared, CropAndScaleUpKeepZoneAndImageTogether)
{
    std::uint64_t formats = BF_CODE_128;
    CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 2, 30, formats, "t");
    ASSERT_FALSE(unit.resetToFullImage);
    unit.GetCroppedImage();
    ASSERT_FALSE(unit.preparationFailed);
    ASSERT_TRUE(unit.stdImage);
    EXPECT_TRUE(unit.croppedInfoReady);
    EXPECT_FLOAT_EQ(page.moduleSize, unit.workArea.moduleSize);
    expectOnCorners(unit, 2.5);
    // The snapshot holds the geometry without pixels.
    EXPECT_FALSE(unit.croppedInfo.image);
    ASSERT_TRUE(unit.croppedInfo.codeArea);
    EXPECT_EQ(unit.workArea.GetVertex(2), unit.croppedInfo.codeArea->GetVertex(2));

    // Modules of 4 px need no scale-up: the prepared image is a copy.
    unit.GetScaleUpImage(DM_DIRECT_BINARIZATION);
    EXPECT_TRUE(unit.scaleUpDone);
    EXPECT_FALSE(unit.scaledImageMade);
    ASSERT_TRUE(unit.preProInfo.image);
    EXPECT_NE(unit.stdImage.get(), unit.preProInfo.image.get());
    const std::string path = m_dir + "/member.png";
    cv::Mat padded;
    cv::copyMakeBorder(unit.preProInfo.image->GetMat(), padded, 20, 20, 20, 20, cv::BORDER_CONSTANT, 255);
    cv::imwrite(path, padded);
    EXPECT_NE(std::string::npos, symboltools::runChecked("zbarimg -q " + path).find("UNIT58-MEMBER"));

    // An explicit mode enlarges by 4 towards 16 px modules; the zone, the
    // matrix and the ratio follow.
    unit.preProInfo = CodeAreaPreProImgInfo();
    unit.croppedInfo.CopyTo(unit.preProInfo);
    unit.preProInfo.codeArea->CopyTo(&unit.workArea);
    unit.scaleUpMode.mode = SUM_LINEAR_INTERPOLATION;
    unit.scaleUpMode.moduleSizeThreshold = 10;
    unit.scaleUpMode.targetModuleSize = 16;
    unit.scaleUpDone = unit.scaledImageMade = false;
    unit.GetScaleUpImage(DM_DIRECT_BINARIZATION);
    EXPECT_TRUE(unit.scaledImageMade);
    EXPECT_FLOAT_EQ(4, unit.scaleUpRatio);
    EXPECT_EQ(unit.stdImage->cols() * 4, unit.preProInfo.image->cols());
    EXPECT_FLOAT_EQ(page.moduleSize * 4, unit.workArea.moduleSize);
    expectOnCorners(unit, 10);
}

// The unit's deskew reads the region image at the unit's scale; the
// perspective it returns maps zone coordinates onto the deskewed image.
TEST_F(CodeAreaDecodeUnitPrepared, MemberDeskewMapsZoneCoordinates)
{
    std::uint64_t formats = BF_CODE_128;
    VTRef<CImageParameters> params = MakeRef<CImageParameters>();
    params->setBarcodeFormat(static_cast<int>(BF_DATAMATRIX));
    CodeAreaDecodeUnit refused(contour.get(), params.get(), zone, 2, 30, formats, "t");
    VTRef<VTMatrix> p;
    EXPECT_FALSE(refused.CalPerspectiveDeskewedImg(p));  // the read asks for no linear format
    params->setBarcodeFormat(static_cast<int>(BF_CODE_128));
    CodeAreaDecodeUnit unit(contour.get(), params.get(), zone, 2, 30, formats, "t");
    VTRef<VTMatrix> deskewed = unit.CalPerspectiveDeskewedImg(p);
    ASSERT_TRUE(deskewed);
    ASSERT_TRUE(p);
    for (int k = 0; k < 4; ++k) {
        VTPoint_<float> there;
        VTTransform::CalOperatePt(VTPoint_<float>(static_cast<float>(zone->GetVertex(k).x),
                                                  static_cast<float>(zone->GetVertex(k).y)),
                                  there, p.get());
        EXPECT_NEAR(unit.workArea.GetVertex(k).x, there.x, 1.0) << k;
        EXPECT_NEAR(unit.workArea.GetVertex(k).y, there.y, 1.0) << k;
    }
    EXPECT_FLOAT_EQ(zone->moduleSize, unit.workArea.moduleSize);
    const std::string path = m_dir + "/deskewed.png";
    cv::Mat padded;
    cv::copyMakeBorder(deskewed->GetMat(), padded, 20, 20, 20, 20, cv::BORDER_CONSTANT, 255);
    cv::imwrite(path, padded);
    EXPECT_NE(std::string::npos, symboltools::runChecked("zbarimg -q " + path).find("UNIT58-MEMBER"));
}

// An explicit mode naming a library that is not there makes no image: the
// prepared image is the unscaled one and the geometry stays unscaled.
TEST_F(CodeAreaDecodeUnitPrepared, MissingScaleUpLibraryKeepsTheUnscaledGeometry)
{
    std::uint64_t formats = BF_CODE_128;
    CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 2, 30, formats, "t");
    unit.GetCroppedImage();
    unit.scaleUpMode.mode = SUM_LINEAR_INTERPOLATION;
    unit.scaleUpMode.moduleSizeThreshold = 10;
    unit.scaleUpMode.targetModuleSize = 16;
    unit.scaleUpMode.GetLibFileName() = "NoSuchScaleUpLibrary";
    const VTPoint_<int> before = unit.workArea.GetVertex(2);
    unit.GetScaleUpImage(DM_DIRECT_BINARIZATION);
    EXPECT_FALSE(unit.preparationFailed);
    EXPECT_FALSE(unit.scaledImageMade);
    EXPECT_TRUE(unit.scaleUpDone);
    EXPECT_EQ(unit.stdImage->cols(), unit.preProInfo.image->cols());
    EXPECT_EQ(before, unit.workArea.GetVertex(2));
    expectOnCorners(unit, 2.5);
}

TEST_F(CodeAreaDecodeUnitPrepared, DeformationModesLeaveLinearZonesAlone)
{
    std::uint64_t formats = BF_CODE_128;
    CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 2, 30, formats, "t");
    for (DeformationResistingMode mode : {DRM_SKIP, DRM_AUTO, DRM_GENERAL, DRM_LOCAL_REFERENCE}) {
        unit.CalcResistDeformImgInfo(DeformationResistingModeStruct(mode, 5));
        EXPECT_FALSE(unit.deformationResisted);
        EXPECT_FALSE(unit.preparationFailed);
        EXPECT_EQ(2, unit.scale);
    }
}

// The straightening is not built: a QR zone stays as it was and the crop
// goes on without it.
TEST(CodeAreaDecodeUnitDeformation, FailedStraighteningLeavesTheZone)
{
    const cv::Mat page(600, 800, CV_8UC1, cv::Scalar(255));
    VTRef<VTContourImg> contour = contourOn(page, VTRect_<int>(0, 0, 800, 600));
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 100, 100, 80, 80);
    zone->moduleSize = 4;
    std::uint64_t formats = BF_QR_CODE;
    CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 1, 30, formats, "t");
    unit.CalcResistDeformImgInfo(DeformationResistingModeStruct(DRM_AUTO, 5));
    EXPECT_FALSE(unit.deformationResisted);
    EXPECT_FALSE(unit.preparationFailed);
    EXPECT_TRUE(unit.preparedResults.empty());
    VTRef<VTMatrix> dst;
    VTRef<KJQ_CodeArea> area = zone;
    VTRef<zxing::Result> result;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    CodeAreaDecodeUnit::CalcResistDeformImgInfo(MakeRef<VTMatrix>(page), dst, area, m.get(), nullptr,
                                                DeformationResistingModeStruct(DRM_LOCAL_REFERENCE, 5), result,
                                                contour.get());
    EXPECT_FALSE(dst);
    EXPECT_EQ(zone.get(), area.get());
    EXPECT_FALSE(result);
}

// An EAN-13 in the middle third of a strip twice the bars' height: the
// extent found covers the bars' rows.
TEST_F(CodeAreaDecodeUnitPrepared, OnedExtentFollowsTheBars)
{
    const std::string png = m_dir + "/ean.png";
    symboltools::runChecked("zint -b 13 --notext --height=40 --scale=1 -o " + png + " -d 590123412345");
    const cv::Mat symbol = cv::imread(png, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(symbol.empty());
    cv::Mat bars;
    cv::threshold(symbol, bars, 127, 255, cv::THRESH_BINARY);
    const int h = bars.rows;
    cv::Mat strip;
    cv::copyMakeBorder(bars, strip, h / 2, h - h / 2, 0, 0, cv::BORDER_CONSTANT, 255);
    std::uint64_t formats = BF_EAN_13;
    CodeAreaDecodeUnit unit(nullptr, nullptr, BoxZone(LBF_ONED, 0, 0, strip.cols, strip.rows), 1, 30, formats, "t");
    const VT_Quad extent = unit.AdjustOnedCodeArea(MakeRef<VTMatrix>(strip));
    const int lo = std::min(extent.GetVertex(0).y, extent.GetVertex(3).y);
    const int hi = std::max(extent.GetVertex(0).y, extent.GetVertex(3).y);
    const double tolerance = 0.05 * strip.rows;
    EXPECT_NEAR(h / 2, lo, tolerance);
    EXPECT_NEAR(h / 2 + h - 1, hi, tolerance);
    EXPECT_EQ(0, extent.GetVertex(0).x);
    EXPECT_EQ(strip.cols - 1, extent.GetVertex(1).x);
}

// The unit's deblur image: a DataMatrix zone of 100 x 104 pixels (at the
// unit's scale 2) is rectified to a square of 104; nothing for formats the read
// does not ask for, or once splitting gave a confident result.
TEST(CodeAreaDecodeUnitImages, DeblurImageOfTheUnit)
{
    const cv::Mat page(600, 800, CV_8UC1, cv::Scalar(200));
    VTRef<VTContourImg> contour = contourOn(page, VTRect_<int>(0, 0, 800, 600));
    VTRef<CImageParameters> params = MakeRef<CImageParameters>();
    params->setBarcodeFormat(static_cast<int>(BF_DATAMATRIX));
    struct Case {
        bool askFormat;
        int splitConfidence;
        bool made;
    } const cases[] = {{true, 0, true}, {false, 0, false}, {true, 31, false}};
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 50, 50, 50, 52);
        zone->SetVertices(std::vector<VTPoint_<int>>{{50, 50}, {100, 50}, {100, 102}, {50, 102}}.data());
        zone->moduleSize = 3;
        std::uint64_t formats = BF_DATAMATRIX;
        CodeAreaDecodeUnit unit(contour.get(), c.askFormat ? params.get() : nullptr, zone, 2, 30, formats, "t");
        unit.splitConfidence = c.splitConfidence;
        KJQBarcodeDecoder::PrepareDeblurGrayImg(&unit);
        ASSERT_EQ(c.made, static_cast<bool>(unit.deblurGrayImage)) << c.askFormat << " " << c.splitConfidence;
        if (!c.made)
            continue;
        // Square: 104 x 104 inside the normalization's margin.
        const VTPoint_<int> v0 = unit.workArea.GetVertex(0), v2 = unit.workArea.GetVertex(2);
        EXPECT_EQ(unit.deblurGrayImage->cols(), unit.deblurGrayImage->rows());
        EXPECT_EQ(104, unit.deblurGrayImage->cols() - 2 * v0.x);
        EXPECT_NEAR(104, v2.x - v0.x, 1);
        EXPECT_NEAR(104, v2.y - v0.y, 1);
        EXPECT_FLOAT_EQ(3, unit.workArea.moduleSize);
        ASSERT_TRUE(unit.deblurOperateMatrix);
        VTPoint_<float> corner;
        VTTransform::CalOperatePt(VTPoint_<float>(200, 204), corner, unit.deblurOperateMatrix.get());
        EXPECT_NEAR(v2.x, corner.x, 1.5);
        EXPECT_NEAR(v2.y, corner.y, 1.5);
    }
}

// The located binary image's crop: the zone in the crop's coordinates,
// rescaled only for large modules under the automatic mode.
TEST(CodeAreaDecodeUnitImages, LocatedBinaryCrop)
{
    const cv::Mat page(600, 800, CV_8UC1, cv::Scalar(200));
    VTRef<VTContourImg> contour = contourOn(page, VTRect_<int>(0, 0, 800, 600));
    cv::Mat bin(600, 800, CV_8UC1, cv::Scalar(0));
    bin(cv::Rect(120, 100, 200, 60)).setTo(255);
    contour->SetBinImg(MakeRef<VTMatrix>(bin));
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 120, 100, 200, 60);
    zone->moduleSize = 3;
    zone->angle = 0;
    std::uint64_t formats = BF_CODE_128;
    CodeAreaDecodeUnit unit(contour.get(), nullptr, zone, 1, 30, formats, "t");
    KJQBarcodeDecoder::CalBasedOnLocBinImg(VTLX_ScaleUpModeStruct(), &unit);
    ASSERT_TRUE(unit.locBinImage);
    EXPECT_TRUE(unit.locBinImage->IsBinaryImage());
    const VTPoint_<int> v0 = unit.workArea.GetVertex(0);
    EXPECT_EQ(255, unit.locBinImage->GetMat().at<unsigned char>(v0.y + 1, v0.x + 1));
    EXPECT_EQ(0, unit.locBinImage->GetMat().at<unsigned char>(v0.y - 2, v0.x - 2));
    VTPoint_<float> mapped;
    VTTransform::CalOperatePt(VTPoint_<float>(120, 100), mapped, unit.locBinOperateMatrix.get());
    EXPECT_NEAR(v0.x, mapped.x, 0.5);
    EXPECT_NEAR(v0.y, mapped.y, 0.5);
    EXPECT_FLOAT_EQ(1, unit.scaleUpRatio);
    // The unit's binary image of a direct attempt is the crop's own
    // binarization, cached until the next mode's levels.
    unit.GetCroppedImage();
    unit.GetScaleUpImage(DM_DIRECT_BINARIZATION);
    DecodeUnitSettings settings;
    EXPECT_LE(1, unit.CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION));
    VTRef<VTMatrix> first = unit.GetBinVTMatrix(3, DM_DIRECT_BINARIZATION, settings, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), unit.GetBinVTMatrix(3, DM_DIRECT_BINARIZATION, settings, 0).get());
    EXPECT_EQ(1u, unit.rowInfos.count(3));
    unit.CalcBinBlockSizeInfo(DM_SMOOTHING);
    EXPECT_TRUE(unit.binImages.empty());
    EXPECT_TRUE(unit.rowInfos.empty());
}

}  // namespace
