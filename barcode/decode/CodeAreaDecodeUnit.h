#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/OnedDivideLines.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "deformation/GridPointPositionInfo.h"
#include "oned/DataBarInfo.h"
#include "sections/MultiThreadUnit.h"
#include "twod/common/Result.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTQuad.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

// One pre-processing result: the image, the operate matrix mapping zone
// coordinates into it, the zone in its coordinates and the rotation mask.
struct VT_API CodeAreaPreProImgInfo {
    CodeAreaPreProImgInfo();

    void InitOperateMatirx();
    bool OperateIsUnitMat() const;
    // Geometry only: the matrix, a clone of the zone and the mask; no pixels.
    void CopyTo(CodeAreaPreProImgInfo& other) const;

    VTRef<VTMatrix> image;
    VTRef<VTMatrix> operateMatrix;
    VTRef<KJQ_CodeArea> codeArea;
    VTRef<VTMatrix> rotateMask;
};

// 1, 2, 4, ... 32: doubles moduleSize until it reaches targetModuleSize (at
// most five times); 2 for a negative module size.
VT_API int CalcScaleUpRatio2(int targetModuleSize, float moduleSize);
// Whether the first vertex, mapped through operateMatrix, lies right of and
// below the mapped centre: the code was turned upside down.
VT_API bool JudgeIsNeedSwapPoints(const VTPoint_<int>* vertices, const VTMatrix* operateMatrix);

// The attempt's view of one zone: its derived images, a working copy of the
// zone whose geometry follows them and the operate matrix mapping zone
// coordinates into them. Most steps exist as a static form over the
// caller's images (the decode sections) and a member form over the unit's
// fields (the legacy driver); both share one body. Operate matrices are 3x3
// doubles, each step multiplied on the left.
class VT_API CodeAreaDecodeUnit : public VTObjectBase {
public:
    // The unit keeps its own clone of area whenever geometry changes; the
    // caller's zone is never written. scale: zone to region-image pixels.
    CodeAreaDecodeUnit(VTContourImg* contourImg, CImageParameters* params, VTRef<KJQ_CodeArea> area, int scale,
                       int stopConfidence, std::uint64_t& formats, std::string nameTag);
    ~CodeAreaDecodeUnit() override = default;

    // Moves codeArea and grayImage onto the whole source image; scale 1.
    void ResetOriginLocationInfoToFullImage();

    // (v - offset) * factor on every coordinate of the zone, truncated; the
    // module and record sizes times factor.
    static void DealCodeAreaScaleUp(KJQ_CodeArea& area, float factor, VTPoint_<int> offset);
    // dst := src rescaled by the scale-up rules of mode for the zone; area,
    // operateMatrix and ratio follow only when dst holds an image.
    static void ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                             VTRef<VTMatrix>& operateMatrix, DeblurMode deblurMode, VTRef<KJQ_CodeArea> area,
                             float& ratio);
    // The same on stdImage (locBinImage for DM_BASED_ON_LOC_BIN), scaling
    // workArea; scaleUpRatio gets the ratio applied. False when no image
    // was made.
    bool ScaleUpStdImgInfo(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& dst, VTRef<VTMatrix>& operateMatrix,
                           DeblurMode deblurMode);
    // Fills preProInfo.image once per scale-up mode (again for equalization).
    void GetScaleUpImage(DeblurMode deblurMode);
    // The ratio ScaleUpImage would apply, -1 for none.
    static double CalcScaleUpImageRatio(const VTLX_ScaleUpModeStruct& mode, const KJQ_CodeArea& area, float moduleSize,
                                        DeblurMode deblurMode, int* interpolation);
    // The zone's perspective-deskewed image; empty for types without one.
    static VTRef<VTMatrix> CalPerspectiveDeskewedImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src,
                                                     VTRef<VTMatrix>& operateMatrix);
    // The same from grayImage into workArea; outMatrix gets the perspective
    // from zone coordinates.
    VTRef<VTMatrix> CalPerspectiveDeskewedImg(VTRef<VTMatrix>& outMatrix);
    // dst := the zone deskewed when its shape needs it, else cropped upright.
    static bool ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                             VTRef<VTMatrix>& operateMatrix);
    // The same into stdImage and preProInfo.
    bool ReCropStdImg();
    bool CalcCropImgInfo();
    // Crops once per unit and keeps the cropped geometry in croppedInfo.
    void GetCroppedImage();
    // dst := the straightened image of a deformed DataMatrix or QR zone (or
    // a module-split result); area and operateMatrix follow on success.
    static void CalcResistDeformImgInfo(VTRef<VTMatrix> src, VTRef<VTMatrix>& dst, VTRef<KJQ_CodeArea>& area,
                                        VTMatrix* operateMatrix, KJQ_BarcodeReaderTaskSetting* settings,
                                        const DeformationResistingModeStruct& mode, VTRef<zxing::Result>& result,
                                        VTContourImg* contourImg);
    void CalcResistDeformImgInfo(const DeformationResistingModeStruct& mode);
    // Rows over which the bars of an upright linear code keep the middle
    // row's pattern.
    VT_Quad AdjustOnedCodeArea(VTRef<VTMatrix> stdImage);
    // Whether the zone's pixels are all 0 or 255 (about 16 rows sampled).
    static bool IsOriginalCodeAreaBinImg(VTMatrix* image, KJQ_CodeArea* area);
    // Records the decode rows of binImage under key; empties binImage when
    // an earlier image probes alike.
    static void GetDecodeRowsInfo(VTRef<VTMatrix>& binImage, VTRef<KJQ_CodeArea> area, BarcodeFormatContainer formats,
                                  int key, DecodeUnitSettings& settings, std::map<int, oneDAllDecodeRowInfo>& rowInfos);
    void GetDecodeRowsInfo(VTRef<VTMatrix>& binImage, BarcodeFormatContainer formats, int key,
                           DecodeUnitSettings& settings);
    // Whether two binary images probe alike: more than 70 % of the rows
    // (90 % for postal zones) agree in foreground length (within two
    // modules) and element count. rows: foreground lengths, decodeRows:
    // element counts. An empty record matches nothing.
    static bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                               VTRef<KJQ_CodeArea> area);
    bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                        BarcodeFormatContainer formats) const;

    // Binarization of an attempt. Levels are block-size exponents of the
    // local-block binarization (blocks of 2^level pixels); threshold
    // candidates are grey levels. The unit forms read the unit's images,
    // zone copy, threshold record and caches.
    static int CalcBinBlockSizeInfo(DeblurMode mode, VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                    std::vector<int>& levels, float scaleFactor);
    int CalcBinBlockSizeInfo(DeblurMode mode);
    static void CalDecodeBinBlockSize(int rows, int cols, std::vector<int>& levels, KJQ_CodeArea* zone,
                                      float scaleFactor);
    void CalDecodeBinBlockSize(int rows, int cols, std::vector<int>& levels);
    // Fills info, the candidates and one morph flag per candidate (0 for
    // the first, 1 erode above it, 2 dilate at or below); their number.
    static int CalcThresholdValueInfo(VTRef<VTMatrix>& gray, KJQ_CodeArea* zone, std::vector<int>& unused,
                                      std::vector<int>& thresholds, std::vector<char>& morphFlags,
                                      ThresholdBinarizationInfo& info);
    int CalcThresholdValueInfo();
    // The binary image of one parameter, cached per parameter; null for
    // deep analysis, a mode without image or an image that repeats one.
    static VTRef<VTMatrix> GetBinVTMatrix(int binParam, DeblurMode mode, DecodeUnitSettings& settings,
                                          VTRef<VTMatrix>& gray, std::map<int, VTRef<VTMatrix>>& binImages,
                                          std::map<int, oneDAllDecodeRowInfo>& rowInfos, VTRef<KJQ_CodeArea> zone,
                                          ThresholdBinarizationInfo& info, bool thresholdFlag, int morphFlag);
    VTRef<VTMatrix> GetBinVTMatrix(int binParam, DeblurMode mode, DecodeUnitSettings& settings, int morphFlag);
    // Splits bars the local-block image merged, along the divide lines the
    // two threshold images give.
    static void DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(VTRef<VTMatrix>& gray,
                                                                        VTRef<VTMatrix>& localBlock,
                                                                        VTRef<VTMatrix>& low, VTRef<VTMatrix>& high,
                                                                        KJQ_CodeArea* zone,
                                                                        ThresholdBinarizationInfo& info);
    void DealWithBinDMMatrixByThresholdAndLocalBlockBinarization(VTRef<VTMatrix>& gray, VTRef<VTMatrix>& localBlock,
                                                                 VTRef<VTMatrix>& low, VTRef<VTMatrix>& high);
    // Paints back thin bars a small-module code lost.
    static void DealWithSmallModuleSizeAndBackgoundTooBlur(VTRef<VTMatrix>& bin, KJQ_CodeArea* zone,
                                                           VTRef<VTMatrix>& threshold,
                                                           ThresholdBinarizationInfo& info);
    void DealWithSmallModuleSizeAndBackgoundTooBlur(VTRef<VTMatrix>& bin, VTRef<VTMatrix>& threshold);

    // Divide lines of linear codes; each unit form reads thresholdInfo.
    // Bar angle (0 to 179, 90 upright, -1 none) of the bar whose last pixel
    // in row is column.
    static int CalcBarAngleByOneDBar(const VTMatrix& bin, const ThresholdBinarizationInfo& info, int row, int column,
                                     int width, bool forward, int colour);
    int CalcBarAngleByOneDBar(const VTMatrix& bin, int row, int column, int width, bool forward, int colour) const;
    // The divide lines of the black run [runStart, runEnd) of the middle
    // row rm of the light-level image; sets the single- and thin-bar widths
    // when it decides on them.
    static void CalcDivideLinesVecThroughThresholdImg(const VTMatrix& gray, const VTMatrix& dark, const VTMatrix& light,
                                                      const VTMatrix& localBlock,
                                                      const ThresholdBinarizationInfo& info, int runStart, int runEnd,
                                                      int rm, int m, int angle,
                                                      std::vector<VT_LineSegmentEnhanced>& lines, bool thick,
                                                      int& singleWidth, int& thinWidth);
    void CalcDivideLinesVecThroughThresholdImg(const VTMatrix& gray, const VTMatrix& dark, const VTMatrix& light,
                                               const VTMatrix& localBlock, int runStart, int runEnd, int rm, int m,
                                               int angle, std::vector<VT_LineSegmentEnhanced>& lines, bool thick,
                                               int& singleWidth, int& thinWidth) const;
    static void GenerateDividiLinesByPts(const VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                         std::vector<DivideRowRecord>& records, const ThresholdBinarizationInfo& info,
                                         int count, int angle, int rm, bool thick, int m, int runStart, int runEnd,
                                         bool startLine);
    void GenerateDividiLinesByPts(const VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                  std::vector<DivideRowRecord>& records, int count, int angle, int rm, bool thick,
                                  int m, int runStart, int runEnd, bool startLine) const;
    // The two edge lines of one bar, or nothing.
    static void CalcStartDividLineInSpecify(const VTMatrix& bin, const ThresholdBinarizationInfo& info, int runStart,
                                            int runEnd, int rm, int m, int angle,
                                            std::vector<VT_LineSegmentEnhanced>& lines);
    void CalcStartDividLineInSpecify(const VTMatrix& bin, int runStart, int runEnd, int rm, int m, int angle,
                                     std::vector<VT_LineSegmentEnhanced>& lines) const;
    // Whether the grey strip between the lines is one featureless middle
    // grey (bars to paint back).
    static bool JudgeIsNeedComplementBarsBetweenDivideLine(const VTMatrix& gray, const VT_LineSegmentEnhanced& left,
                                                           const VT_LineSegmentEnhanced& right,
                                                           const ThresholdBinarizationInfo& info, int m);
    bool JudgeIsNeedComplementBarsBetweenDivideLine(const VTMatrix& gray, const VT_LineSegmentEnhanced& left,
                                                    const VT_LineSegmentEnhanced& right, int m) const;
    // Repaints the strip of each line pair as bars of module width.
    static void DealWithLocalBlockBinImgByDivideLines(VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                                      const ThresholdBinarizationInfo& info, int rm, int m,
                                                      int singleWidth, int thinWidth);
    void DealWithLocalBlockBinImgByDivideLines(VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines, int rm,
                                               int m, int singleWidth, int thinWidth) const;
    static bool JudgeIsFirstOrLastBar(const VTMatrix& bin, const ThresholdBinarizationInfo& info, int column,
                                      bool first);
    bool JudgeIsFirstOrLastBar(const VTMatrix& bin, int column, bool first) const;

    VTLX_ScaleUpModeStruct scaleUpMode;
    bool scaleUpDone = false;
    bool scaledImageMade = false;
    bool croppedInfoReady = false;
    CodeAreaPreProImgInfo preProInfo;
    CodeAreaPreProImgInfo croppedInfo;
    VTRef<KJQ_CodeArea> codeArea;
    VTRef<KJQ_CodeArea> initialCodeArea;
    VTRef<VTMatrix> initialImage;
    KJQ_CodeArea workArea;
    int scale = 1;
    int initialScale = 1;
    VTRef<VTMatrix> grayImage;
    VTRef<VTMatrix> stdImage;
    VTRef<VTMatrix> operateMatrix;
    VTRef<VTMatrix> equalizedImage;
    VTRef<VTMatrix> sharpenedImage;
    VTRef<VTMatrix> smoothedImage;
    VTRef<VTMatrix> deblurGrayImage;
    VTRef<VTMatrix> deblurOperateMatrix;
    VTRef<VTMatrix> morphedImage;
    VTRef<VTMatrix> sharpenedSmoothedImage;
    VTRef<VTMatrix> locBinImage;
    VTRef<VTMatrix> locBinOperateMatrix;
    float scaleUpRatio = 1.0f;
    int splitConfidence = 0;
    // Binarization parameters of the current deblur mode.
    std::vector<int> blockSizes;
    std::vector<int> thresholds;
    std::vector<char> morphFlags;
    unsigned parameterCount = 0;
    std::vector<VTRef<zxing::Result>> preparedResults;
    bool preparationFailed = false;
    std::vector<VTRef<zxing::PDF417DecodeInfo>> pdf417DecodeInfos;
    bool isPdf417Area = false;
    bool judgeOnedFormatsPending = false;
    std::string perspectiveImageTag;
    bool resetToFullImage = false;
    bool deformationResisted = false;
    VTRef<GridPointPositionInfo> gridPositionInfo;
    int resistScale = 1;
    float resistModuleSize = -1.0f;
    int deformationMode = DRM_SKIP;
    // Threshold statistics of the zone in stdImage; thresholds above are
    // used as global levels while useThresholdValues holds.
    ThresholdBinarizationInfo thresholdInfo;
    bool useThresholdValues = true;
    VTContourImg* contourImage = nullptr;
    CImageParameters* imageParameters = nullptr;
    int stopConfidence = 30;
    std::uint64_t formats = 0;
    std::string nameTag;
    std::map<int, VTRef<VTMatrix>> binImages;
    std::map<int, oneDAllDecodeRowInfo> rowInfos;
    oneDAllDecodeRowInfo rowInfo;

    // The image the deblur mode binarizes; empty for modes without one.
    VTRef<VTMatrix> ModeImage(DeblurMode mode) const;

    // What the legacy loop of the driver gathers for result selection.
    struct ResultInfo {
        int resultIndex = -1;
        int binParam = 0;
        DeblurMode deblurMode = DM_SKIP;
        int unused = 0;
    };
    std::vector<VTRef<zxing::Result>> results;
    std::vector<ResultInfo> resultInfos;
    int bestConfidence = 0;
    std::uint64_t recordedFormat = 0;
    std::vector<VTRef<zxing::DataMatrixDecodeInfo>> dataMatrixDecodeInfos;
    // One-dimensional format judging found nothing worth decoding.
    bool notDecodable = false;
    bool pointsRelativeToRoi = false;
    DataBarInfo dataBarInfo;

    // Whether a mode's binary images come from its grey image (the others
    // have none to binarize).
    static bool BinarizesModeImage(DeblurMode mode);
    // The binary image of one parameter, uncached: the work GetBinVTMatrix
    // does on a cache miss, before its linear row records.
    static VTRef<VTMatrix> MakeBinImage(int binParam, DeblurMode mode, const VTRef<VTMatrix>& src,
                                        KJQ_CodeArea& zone, ThresholdBinarizationInfo& info, bool thresholdFlag,
                                        int morphFlag);

private:
    static double ScaleUpZone(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                              VTRef<VTMatrix>& operateMatrix, DeblurMode deblurMode, KJQ_CodeArea& area, float moduleSize,
                              float& ratio);
    // The factor a linear zone is warped by when it is deskewed: modules
    // too thin to read are enlarged later anyway (the automatic scale-up
    // rule), and warping them at their own size first blurs the bars twice.
    // 1 when the unit's scale-up mode skips scale-up, for every other zone,
    // and where a side would exceed the limit.
    static constexpr double kMaxLinearDeskewSide = 8000;
    static double LinearDeskewEnlargement(const VTLX_ScaleUpModeStruct* scaleUp, const KJQ_CodeArea& area,
                                          double width, double height);
    static VTRef<VTMatrix> DeskewZone(KJQ_CodeArea& area, VTMatrix* src, const VTMatrix* swapMatrix, bool recomputePdf,
                                      VTRef<VTMatrix>& perspective, const VTLX_ScaleUpModeStruct* scaleUp = nullptr);
    static bool CropUpright(VTMatrix* src, KJQ_CodeArea& area, int factor, VTRef<VTMatrix>& dst,
                            VTRef<VTMatrix>& transform, VTRef<VTMatrix>* mask);
    static bool NeedsDeskew(const KJQ_CodeArea& area, int deformationMode);
    static void CollectDecodeRows(VTRef<VTMatrix>& binImage, int type, float moduleSize, BarcodeFormatContainer formats,
                                  int key, DecodeUnitSettings& settings, std::map<int, oneDAllDecodeRowInfo>& rowInfos,
                                  KJQ_CodeArea* area, VTContourImg* contourImg, CImageParameters* params);
    static bool ProbesAlike(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b, int type,
                            float moduleSize);
};

}  // namespace kjq
}  // namespace veltrosan
