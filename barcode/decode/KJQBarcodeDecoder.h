#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/CRunTimeParameter.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "sections/MultiThreadUnit.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace zxing {
struct FlatBlocks;
}

namespace veltrosan {
class VTContourImg;
class VT_LineSegmentEnhanced;
class VT_ContourLine;
namespace kjq {

class CodeAreaDecodeUnit;
class KJQCodeAreaUnit;
struct ThresholdBinarizationInfo;
struct DeblurResultUnit;
struct DeblurResultCandidateUnit;

// The decode driver: chooses the decode attempts of a zone, runs them in
// batches with early stops and hands each to the reader of its format; also
// the images each deblur mode binarizes and the driver's small image
// helpers. Binary images hold 255 for dark. The attempt operations are
// static and work on the attempt records alone.
class VT_API KJQBarcodeDecoder {
public:
    // A zone is finished once a result's confidence exceeds this.
    static constexpr int kStopConfidence = 30;
    // A result above this stops the other attempts of its batch.
    static constexpr int kStopOthersConfidence = 40;
    // A result above this fixes the zone's format for later attempts.
    static constexpr int kRecordFormatConfidence = 15;
    // A 1D result spanning less than this share of the zone's first edge
    // is demoted to kDemotedConfidence.
    static constexpr double kOnedSpanFactor = 0.6;
    static constexpr int kDemotedConfidence = 10;
    // 1D results in this window ask the next attempt of their format to
    // run even after the zone is decoded.
    static constexpr int kRetryLow = 31;
    static constexpr int kRetryHigh = 44;
    // Deep analysis is not tried on larger images (pixels per side).
    static constexpr int kDeepAnalysisMaxSide = 5000;
    // SetBinairizeImg binarizes only while the zone's best is below this.
    static constexpr int kBinarizeBelowConfidence = 30;

    KJQBarcodeDecoder(VTContourImg* contourImg, bool flag, CImageParameters* imageParameters, std::string tag,
                      std::string resultTag);
    ~KJQBarcodeDecoder();
    KJQBarcodeDecoder(const KJQBarcodeDecoder&) = delete;
    KJQBarcodeDecoder& operator=(const KJQBarcodeDecoder&) = delete;

    void SetTag(const std::string& tag) { m_tag = tag; }
    const std::string& GetTag() const { return m_tag; }
    void SetLineSet(std::vector<VT_LineSegmentEnhanced>* lines) { m_lineSet = lines; }
    std::vector<VT_LineSegmentEnhanced>* GetLineSet() const { return m_lineSet; }
    VTRef<CodeAreaDecodeUnit>* GetCodeAreaDecodeUnit() { return &m_currentUnit; }

    // Appends the attempts of binarization paramIndex of one deblur mode:
    // one per format of requestedFormats that fits the zone (one deep
    // analysis attempt for all of them in DM_DEEP_ANALYSIS).
    // allowedFormats: the formats still open for the zone.
    static void CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int paramIndex,
                                 const VTRef<VTMatrix>& image, KJQ_CodeArea* zone, const std::vector<int>& blockSizes,
                                 const std::vector<int>& thresholds, const std::vector<char>& morphFlags,
                                 bool useThresholds, std::uint64_t& allowedFormats, std::uint64_t requestedFormats,
                                 const std::vector<KJQ_BarcodeFormatSpecification*>* specifications);
    // The same for the legacy road, from the unit's zone copy, image of the
    // mode, binarization lists and open formats.
    void CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int index, CodeAreaDecodeUnit* unit);
    // Gives an attempt its binary image (the localization binary image
    // itself for DM_BASED_ON_LOC_BIN), cached per parameter. A single
    // two-dimensional zone's image is left to MakeDeferredBinImage when the
    // attempt runs, so the attempts a batch skips after an early result
    // cost nothing.
    static void SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit, ThresholdBinarizationInfo& thresholdInfo,
                                std::map<int, VTRef<VTMatrix>>& binImages,
                                std::map<int, oneDAllDecodeRowInfo>& rowInfos);
    // The legacy road's form, from the unit's own caches and threshold
    // record.
    void SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit);
    // Makes the binary image SetBinairizeImg left to the attempt's run.
    // Writes the attempt alone, so attempts may run in parallel.
    static void MakeDeferredBinImage(MultiThreadUnit& unit);
    // Runs the attempts of batch in order. zoneDecoded is set by a result
    // above kRecordFormatConfidence unless keepGoing > 0; nextIndex: where
    // in allUnits the attempts after the batch start. A spent time budget
    // of the attempts' contour image ends the batch.
    static void TryDecode(std::vector<MultiThreadUnit>& batch, int threads, bool& zoneDecoded, int keepGoing,
                          int nextIndex, std::vector<MultiThreadUnit>& allUnits, VTRef<VTMatrix>* outImage);
    // Runs one attempt; a result sets isDecoded and result.
    static void HandleDecodeUnit(MultiThreadUnit& unit, VTRef<VTMatrix>& outImage, bool flag);
    // The readers of the settings' formats on a binarized zone image; null
    // without a binary image.
    static VTRef<zxing::Result> DirectDecodeBinImg(VTRef<VTMatrix> binImage, VTRef<VTMatrix> grayImage,
                                                   VTRef<VTMatrix>& outImage, CImageParameters* imageParameters,
                                                   KJQ_CodeArea* zone, DecodeUnitSettings& settings);
    // Linear and DataBar rows of the attempt's binary image.
    static VTRef<zxing::Result> DecodeOnedOrDatabar(MultiThreadUnit& unit, bool flag);
    // The legacy road's form, with the driver's contour image; a DataBar
    // miss keeps its row state in the current unit when it got further.
    VTRef<zxing::Result> DecodeOnedOrDatabar(MultiThreadUnit& unit);

    // The legacy road: one zone through the gates, then every deformation,
    // complement, scale-up and deblur mode of the parameters until a result
    // exceeds the stop confidence. The chosen result goes to results and
    // the zone unit; a zone with none gives one unrecognized result.
    // deblurModes: explicit modes, kept where the parameters allow them.
    void TryDecodeLocations(std::vector<VTRef<zxing::Result>>& results,
                            std::vector<VTRef<zxing::Result>>& unrecognized, VTRef<KJQCodeAreaUnit> zoneUnit,
                            int keepGoing, int, VTRef<CRunTimeParameter> runTimeParameter,
                            const std::vector<DeblurMode>* deblurModes = nullptr);
    void TryDecodeLocation(std::vector<VTRef<zxing::Result>>& results,
                           std::vector<VTRef<zxing::Result>>& unrecognized, VTRef<KJQCodeAreaUnit>& zoneUnit,
                           int keepGoing, const std::vector<DeblurMode>* deblurModes = nullptr);
    // The deblur modes of the legacy loop for the current unit's zone.
    void InitDecodePrecess(std::vector<DeblurMode>& modes, const std::vector<DeblurMode>* explicitModes = nullptr);
    // The attempts of one deblur mode on the unit.
    void InitBinParam(DeblurMode mode, std::vector<MultiThreadUnit>& units, CodeAreaDecodeUnit* unit);
    void SetDeblurLevel(int level) { m_deblurLevel = level; }
    // Units of decodeUnits holding a result above the stop confidence.
    int GetCurrentDecodedResultCount() const;
    // 1 when the current unit holds such a result, else 0.
    int GetCurrentDecodedResultCountnew() const;

    // Result selection of the legacy road on the current unit: each
    // decoded attempt's result adjusted, its points mapped back and kept.
    void AdjustResult(DeblurMode mode, std::vector<MultiThreadUnit>& batch, VTRef<KJQCodeAreaUnit>& zoneUnit);
    // Prunes and ranks the unit's results; the first goes to out.
    void ChooseBestResult(std::vector<VTRef<zxing::Result>>& out);
    // Stores the best result on the zone unit, or appends an unrecognized
    // result for a zone without one.
    void SetResult(VTRef<KJQCodeAreaUnit>& zoneUnit, std::vector<VTRef<zxing::Result>>& unrecognized);
    // Maps the points of a result read in the image of mode back into the
    // unit's grey image.
    void ProcessResultPoints(VTRef<zxing::Result>& result, const KJQ_CodeArea& zone, int scale, DeblurMode mode);
    // Drops null points, orders up to four clockwise, completes a
    // three-point QR and starts a PDF417 at its top-left.
    static void processBoundsPoints(VTRef<zxing::Result>& result);
    // Points of a straightened code back into the image it came from.
    void CalcResultPointsAfterDeform(VTRef<zxing::Result>& result, int scale);
    // Direct part marks: the mark-matrix bound detector over the two images
    // and the direct-part-mark decoder; result stays null on failure.
    static void TryDecodeDPM(VTRef<VTMatrix> grayImage, VTRef<VTMatrix> binImage, VTContourImg* contourImg,
                             KJQ_CodeArea* zone, VTRef<zxing::Result>& result);

    // PDF417 recovery from the information-only results of a zone's
    // attempts. Voting: rowPtrs and cells become a rows x columns table
    // summing the candidate counts of every info of that size (its data
    // columns plus one or both indicators). The infos are left as they
    // are, so voting again over them gives the same table.
    static void CalcCombineCodeWordsMatrix(VTArrayRef<zxing::pdf417::BarcodeValue*>& rowPtrs,
                                           VTArrayRef<zxing::pdf417::BarcodeValue>& cells,
                                           std::vector<VTRef<zxing::PDF417DecodeInfo>>& infos, int rows, int columns,
                                           int);
    // The same over the current unit's infos.
    void CalcCombineCodeWordsMatrix(VTArrayRef<zxing::pdf417::BarcodeValue*>& rowPtrs,
                                    VTArrayRef<zxing::pdf417::BarcodeValue>& cells, int rows, int columns, int);
    // Deep analysis of a PDF417 or MicroPDF417 zone: the infos voted and
    // decoded, else handed to the deblurring stage. binaryImage is scaled
    // by the settings' ratio before the combined decode. Null on failure
    // and for other zones.
    static VTRef<zxing::Result> deblurPdf417(const VTMatrix* grayImage, VTRef<VTMatrix> binaryImage,
                                             const CImageParameters* imageParameters,
                                             const DecodeUnitSettings* settings, KJQ_CodeArea& zone, int scale,
                                             bool locatedByLines, int,
                                             std::vector<VTRef<zxing::PDF417DecodeInfo>>& infos);
    // The same over the current unit: its infos and its locBinImage.
    VTRef<zxing::Result> deblurPdf417(const VTMatrix* grayImage, const CImageParameters* imageParameters,
                                      const DecodeUnitSettings* settings, KJQ_CodeArea& zone, int scale,
                                      bool locatedByLines, int);
    // Whether a unit's results disagree enough to re-run it under deep
    // analysis: the first text that repeats does not make up half of them.
    static bool NeedsLowEcLevelReRun(const std::vector<VTRef<zxing::Result>>& results);
    // Re-runs a PDF417 unit whose results disagree with the deep-analysis
    // attempts, when the parameters allow that mode.
    void DeblurForLowECLevelPDF417(VTRef<KJQCodeAreaUnit>& zoneUnit, int threadCount, bool zoneDecoded,
                                   int keepGoing);
    // Whether a zone located as MicroPDF417 holds a PDF417-like block on its
    // re-judge crop; true when no crop can be made.
    bool ReJudgeMicroPdf417Area(VTRef<KJQCodeAreaUnit>& unit) const;
    // The deep-analysis attempt: the deblurring decoder of the zone's
    // located type on the attempt's grey image; null when none reads it.
    static VTRef<zxing::Result> DeblurAttemptDecode(MultiThreadUnit& unit, VTRef<VTMatrix>& outImage);
    // A linear zone of the attempt's grey image cut upright (module brought
    // to 2-8 px) and bands of it deblur-decoded; the read's corners lie on
    // the zone's short edges. Null when nothing reads, when the image is the
    // zone's binary one or the zone leaves it.
    static VTRef<zxing::Result> DeblurDecode(MultiThreadUnit& unit, const CImageParameters* params, bool equalize,
                                             DecodeUnitSettings& settings);
    // The deep-analysis attempt of a linear or DataBar zone: DataBar
    // deblurring and the upright-band deblur decode in the zone's order.
    static VTRef<zxing::Result> DeblurLinearZone(MultiThreadUnit& unit);

    // The linear format of a width list (bar first) read in either
    // direction, -1 when none passes.
    int JudgeOneDFormatByVecData(const std::vector<int>& widths) const;
    // A width list (bar first, any unit) read in either direction; only
    // DataBar Omnidirectional and Expanded rows read at that scale.
    VTRef<zxing::Result> Decode1DByVecData(const std::vector<int>& widths) const;
    // A row of widths measured between consecutive contour lines (picked
    // through lineIndices); widths of 0 or less are dropped first. The
    // corners come from the lines around the start and end patterns, default
    // points when the lists hold no such lines.
    static VTRef<zxing::Result> DecodeOneRow(const CImageParameters* params, std::vector<int>& widths,
                                             std::vector<VT_ContourLine>& lines, std::vector<int>& lineIndices);
    // The row along the axis from the first line's middle to the last's,
    // its widths cut by the inner lines, read in either direction.
    VTRef<zxing::Result> Decode1DByExtractedLines(const std::vector<VT_ContourLine>& lines) const;
    // Up to three candidate formats per direction (forward, reversed) of
    // scan rows given as width lists.
    static void JudgeOnedBarcodeFormatByVecData(const std::vector<std::vector<int>>& rows,
                                                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                                std::uint64_t formatGroup, std::vector<std::uint64_t> lists[2]);

    // The scan rows a fast locator recorded on area, read as width vectors
    // of formats over binImage (the area's corners become the code's);
    // gray, when given, is what binImage was thresholded from.
    static VTRef<zxing::Result> DecodeOneDForFastLocation(VTMatrix* binImage, KJQ_CodeArea* area,
                                                          std::uint64_t formats,
                                                          const std::vector<KJQ_BarcodeFormatSpecification*>* specs,
                                                          const VTMatrix* gray = nullptr);
    // Rows the caller is sure of, each format of formats in turn in one
    // direction; best: see KJQOnedDecoderBase::DecodeVectorDataByFormat.
    static VTRef<zxing::Result> Decode1DByVecDataForSure(std::vector<std::vector<int>>& rows,
                                                         const std::vector<int>& rowLengths,
                                                         const std::vector<std::uint64_t>& formats, bool reversed,
                                                         const std::vector<KJQ_BarcodeFormatSpecification*>* specs,
                                                         int* best);

    // A blurred linear band (bars vertical) read from its deblurred module
    // counts over a fixed schedule of segmentations and attempt kinds;
    // moduleSize receives the last attempt's module size. Null when nothing
    // reads.
    static VTRef<zxing::Result> DeblurDecode1DBarcode(VTRef<VTMatrix> image, KJQ_CodeArea& area,
                                                      const CImageParameters* params, int& moduleSize,
                                                      DecodeUnitSettings& settings, bool equalized);

    // A DataBar zone of image (vertices times scale) read from deblurred
    // widths: a single-row symbol from the middle of its band, a stacked
    // one row by row. Null when nothing reads or the zone leaves the image.
    static VTRef<zxing::Result> DeblurDataBar(VTMatrix* image, const CImageParameters* params, KJQ_CodeArea& area,
                                              int scale, DecodeUnitSettings& settings);
    // Deblurs one row band of a stacked DataBar zone through the entry
    // table and appends its units; false when the row yields none.
    static bool DeblurDataBarOneGroup(VTRef<VTMatrix> rowImage, KJQ_CodeArea& area, const CImageParameters* params,
                                      int row, std::vector<std::vector<DeblurResultUnit>>& unitGroups,
                                      std::vector<std::vector<DeblurResultCandidateUnit>>& candidateGroups,
                                      int& moduleSize);
    // The rows' units decoded as the zone's stacked DataBar format.
    static VTRef<zxing::Result> DecodeDatabarDeblurResult(
        std::vector<std::vector<DeblurResultUnit>>& unitGroups,
        std::vector<std::vector<DeblurResultCandidateUnit>>& candidateGroups, KJQ_CodeArea& area,
        const CImageParameters* params);

    // Numbers the driver's debug images; pool workers bump it concurrently.
    static std::atomic<int> imageIndex;

    // dst := histogram-equalized src. A linear zone not yet rescaled
    // (ratio near 1) with modules below 5 px is first enlarged to 6 px
    // modules; area, operateMatrix and ratio then follow the enlargement.
    static void CalEqualizedGrayImg(KJQ_CodeArea* area, VTRef<KJQ_CodeArea> locatedArea, VTRef<VTMatrix>& src,
                                    VTRef<VTMatrix>& dst, float& ratio, VTRef<VTMatrix>& operateMatrix);
    // dst := 3x3 Gaussian of src; empty when the zone has 200 modules or more
    // along its longest border (linear zones and force skip that gate).
    static void CalSmoothedImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst, bool force);
    // dst := binary src dilated (dark grows) by a square of half the module
    // size, at least 3; empty for a grey or missing source.
    static void CalMorphImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    static void CalSharppenGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // Sharpened, then smoothed; only CalEnhanceImg logs its image.
    static void CalSharppenSmoothGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // The unit's sharpenedSmoothedImage from its preProInfo.image.
    static void CalSharppenSmoothGrayImg(CodeAreaDecodeUnit* unit);
    static void CalEnhanceImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // dst := the zone rectified upright (square for QR, Micro QR, Aztec and a
    // near-square DataMatrix); the vertices become its corners and the
    // perspective joins operateMatrix. Other types: dst := src.
    static void PrepareDeblurGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst,
                                     VTRef<VTMatrix>& operateMatrix);
    // The same for the unit: deblurGrayImage and its own perspective in
    // deblurOperateMatrix; workArea takes the corners. Nothing once module
    // splitting gave a confident result.
    static void PrepareDeblurGrayImg(CodeAreaDecodeUnit* unit);
    // The unit's locBinImage: its zone cut out of the contour image's
    // binary image, reduced when mode asks.
    static void CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& mode, CodeAreaDecodeUnit* unit);

    // A copy of a one-channel image with the block means' excess over the
    // global mean removed; empty for any other image.
    static VTRef<VTMatrix> UnEvenLightCompensate(VTMatrix* image, int blockSize);
    // dst := src binarized by local blocks of about blockSize (a binary
    // source passes through); flat says how blocks of nearly one grey are
    // read, the binarizer's own rule without it.
    static void GenerateLocalBlockBinaryImage(const VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst, int blockSize);
    static void GenerateLocalBlockBinaryImage(const VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst, int blockSize,
                                              const zxing::FlatBlocks& flat);
    // Mean of the inclusive rectangle; negative bounds mean the image's own.
    static float CalcGrayImgMean(VTMatrix* image, int x0, int x1, int y0, int y1);
    // Dominant direction (0 to 179) of the segments between the points
    // (x == -1: ignored), -1 when there is none. prune marks points whose
    // segments mostly disagree as ignored.
    static int CalcAngleByPoints(VTPoint_<int>* points, int count, bool& reliable, bool prune);

private:
    VTContourImg* m_contourImg;  // not owned
    VTRef<VTMatrix> m_srcImage;
    CImageParameters* m_imageParameters;  // not owned
    std::vector<VT_LineSegmentEnhanced>* m_lineSet = nullptr;  // not owned
    std::string m_tag;
    std::string m_resultTag;
    VTRef<CodeAreaDecodeUnit> m_currentUnit;
    int m_deblurLevel = 9;
    std::vector<VTRef<CodeAreaDecodeUnit>> m_decodeUnits;
    int m_stopConfidence = kStopConfidence;
    std::vector<VTRef<VTMatrix>> m_attemptSlots;
    VTRef<CRunTimeParameter> m_runTimeParameter;
    std::uint64_t m_validFormats = 0;

    // Whether a linear zone's crop still looks like bars; a kind that does
    // not is taken off the zone. False ends the zone.
    bool RejudgeOnedZone(KJQ_CodeArea& zone) const;
    // The binary crop a zone's kind is re-judged on (closed when the zone is
    // thin), with window following it and module the zone's module in the
    // crop; null when no crop fits.
    VTRef<VTMatrix> RejudgeCrop(const KJQ_CodeArea& zone, VTRef<KJQ_CodeArea>& window, float& module) const;
    // The zone's scale from zone to region-image pixels.
    int ZoneScale() const;
    // One deblur mode of the legacy loop; true when the zone is finished.
    bool RunDeblurMode(DeblurMode mode, int modeIndex, std::size_t batchSize, int keepGoing,
                       VTRef<KJQCodeAreaUnit>& zoneUnit);
    void PrepareModeImage(DeblurMode mode);

    // Types the deblur image is rectified for.
    static bool IsDeblurNormalizedType(int type);
    // The rectified size of a zone with vertices v.
    static void DeblurImageSize(int type, const VTPoint_<int>* v, int& w, int& h);
};

// Sorting with it puts the largest confidence plus vote score first.
VT_API bool DecodeResultConfCompare(VTRef<zxing::Result> a, VTRef<zxing::Result> b);

}  // namespace kjq
}  // namespace veltrosan
