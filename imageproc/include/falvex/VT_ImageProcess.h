#pragma once

#include <vector>

#include "falvex/FigureRegionInfo.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndex.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Mode-driven image steps shared by the product libraries and the processing
// graph. Binary images hold 255 where the gray source was dark and 0
// elsewhere. Nothing here keeps state between calls; "mode" arguments point
// to the VTLX_*ModeStruct named at each function.
class VT_API VT_ImageProcess {
public:
    // --- binarisation (mode: VTLX_BinarizationModeStruct) ---
    // False for BM_SKIP, BM_REV, unknown modes, a missing source, or a failing
    // extension library. BM_AUTO resets the caller's mode to automatic values.
    static bool BinarizeImgByMode(void* mode, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& binary, int maxThreads,
                                  int timeBudget, int* blockSizeUsed, VTRef<VTMatrix>* binaryBeforeMorph);
    // Local-block binarisation against the window mean minus compensation.
    // Block sizes <= 0 are chosen from the image area. The two unnamed ints
    // are accepted for callers and not used.
    static void BinarizeImage(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY, int compensation,
                              int timeBudget, int, int, VTMatrix* blockSums, int* usedBlockSizes);
    // upper -1: 255 where gray <= threshold; else where threshold <= gray < upper.
    static VTRef<VTMatrix> BinarizeImageByThresholdValue(const VTMatrix* gray, unsigned char threshold, int upper);
    // Midpoint of the two critical gray levels of a sampled rectangle (-1 per
    // side: default margin); -1 when the histogram has none.
    static int CalcGrayImageBinarizationThresholdVaule(const VTMatrix* gray, int top, int bottom, int left,
                                                       int right);
    static VTRef<VTMatrix> MorphBinImgByMode(void* mode, VTMatrix* binary);
    // Local-block binarisation that then fills the hollow interiors of wide
    // dark strokes. Returns the window width used, 0 for a binary source.
    static int BinImgWithFillInnerSpace(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY,
                                        int compensation, int maxThreads, bool fillSpace, int timeBudget, int, int);

    // --- grayscale preparation and scale-up ---
    // mode: VTLX_ColourConversionModeStruct.
    static bool ConversionToGrayImageByMode(void* mode, VTRef<VTMatrix>& image, VTRef<VTMatrix>& gray);
    // mode: VTLX_GrayscaleTransformationModeStruct.
    static bool GrayscaleTransformedImageByMode(void* mode, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& output);
    // mode: VTLX_GrayscaleEnhancementModeStruct; smoothing modes write the
    // completed kernel sizes back into it.
    static bool PreprocessGrayImgByMode(void* mode, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& enhanced);
    // Reads the rows 0, step, 2 * step... of gray, step GrayEqualizedRowStep(rows).
    static bool IsImgNeedGrayEqualized(VTMatrix* gray, int sensitivity);
    static int GrayEqualizedRowStep(int rows);
    // mode: VTLX_ScaleUpModeStruct; scaled must already hold a matrix.
    static void ScaleUpImg(void* mode, VTRef<VTMatrix>& image, VTRef<VTMatrix>& scaled, double scaleX, double scaleY,
                           int interpolation);

    // --- stripe texture ---
    // Whether a binary image shows regular stripes; stripeWidth receives the
    // mean period (one black plus one white run) or 0.
    static bool isStripePhoto(const VTMatrix* binary, int& stripeWidth, int sensitivity);
    // Peak of a run-length histogram: peakLength = 1 + index of the largest
    // bin (the last on ties), total = sum, concentration = share of the bins
    // within 2 of the peak.
    static void calSignOfDiff(int* histogram, int& peakLength, int& total, float& concentration, int count);

    // --- texture processing ---
    // textureMode: VTLX_TextureDetectionModeStruct, enhancementMode:
    // VTLX_GrayscaleEnhancementModeStruct, binarizationMode:
    // VTLX_BinarizationModeStruct. True when stripes were found and binary
    // holds the suppressed image; false also when a step behind it failed.
    static bool ProcessTextureByMode(void* textureMode, void* enhancementMode, void* binarizationMode,
                                     VTRef<VTMatrix>& gray, VTRef<VTMatrix>& textureBinary, VTRef<VTMatrix>& enhanced,
                                     VTRef<VTMatrix>& binary, int& stripeWidth, int maxThreads, int timeBudget,
                                     int* blockSizeUsed);
    // Whether the picture in a packed DIB holds texture: many runs along
    // fifteen rows, or blobs of the expected size once lines are removed.
    // largeSize and smallSize (pixels) set the window and the blob heights.
    static bool ExsitTexture(unsigned char* dib, int dibSize, int largeSize, int smallSize);

    // --- code-area rectification and region clearing ---
    // corners: top-left, top-right, bottom-right, bottom-left. Negative
    // margins (both) are chosen from the room the image leaves. Without
    // rectified only the transform and the target corners are made.
    static void BarcodeImgNormalized(VTMatrix* image, const VTPoint_<int>* corners, VTMatrix* rectified, int width,
                                     int height, VTMatrix* transform, VTPoint_<int>* targetCorners, int marginX,
                                     int marginY);
    // Fills the quadrilateral with value. With index and blocks given, the
    // level-0 blocks of index touched are appended.
    static void ClearPolygonRange(VTMatrix* image, const VTPoint_<int>* corners, VTSpatialIndex* index,
                                  std::vector<VTPoint_<int>>* blocks, int value);
    // mode 0 fills the rows spanned by the outline with value, mode 1 copies
    // them from source; rows not wholly inside the image are skipped. The
    // outline is sorted by row.
    static void ClearContourRange(VTMatrix* image, std::vector<VTPoint_<int>>& outline, int value, VTMatrix* source,
                                  int mode, VTSpatialIndex* index, std::vector<VTPoint_<int>>* blocks);

    // --- projections and contour measures ---
    // Per column, the mean of 255 - gray over the rows (trimmed: the middle
    // values only). Ranges are inclusive and must lie inside the image.
    static VTArrayRef<double> GetImgGrayProjection(VTMatrix* image, int firstColumn, int lastColumn, int firstRow,
                                                   int lastRow, bool trimmed);
    // A straight boundary inside rect from edge points along sample lines
    // (rows with alongRows, else columns); line is left as it was when no
    // collinear points are found. channel -1: one-channel image, else the
    // channel of a three-channel image to use.
    static void FindBoundaryByProjection(const VTMatrix* image, VTRect_<int> rect, VT_LineSegmentEnhanced& line,
                                         bool alongRows, bool reversed, char channel);
    // Blocks of side 2^blockExponent covered by the sector of +-halfAngle
    // degrees and radius length from the segment's start.
    static void CalcSearchSpatialIndexs(std::vector<VTPoint_<int>>& blocks, const VT_LineSegmentEnhanced& segment,
                                        int halfAngle, int length, int blockExponent, int width, int height);
    // 0 to 100: how round the contour inside box is.
    static int CalcScoreOfContourPtsAssembledCircle(const VTRect_<int>& box, const std::vector<VTPoint_<int>>& contour,
                                                    VTPoint_<int>& centre, float* radius);
    // Appends the outer contours (even nesting levels) of a binary mask.
    static void GetFigureRegionInfoByMaskImg(std::vector<FigureRegionInfo>& regions, VTRef<VTMatrix>& mask);

    // --- clarity, code likelihood and scaling for location ---
    static int CalImgClarity(VTMatrix* image, bool bothDirections);
    static int CalcRegionCouldBeBarcodeScore(const VTMatrix* image, const VTRect_<int>& rect);
    // Halves the image until its shorter side is at most maxShortSide;
    // returns the factor (1, 2, 4, ...), 0 without an image.
    static int ScaleImageForLocation(VTRef<VTMatrix>& image, VTRef<VTMatrix>& scaled, int maxShortSide);
};

// Completes a pair of kernel sizes: one given side is copied to the other;
// neither given: 7, 9, 11 or 13 by the shorter image side.
VT_API void UpdateDefaultSizeXY(int& x, int& y, const VTRef<VTMatrix>& image);

}  // namespace veltrosan
