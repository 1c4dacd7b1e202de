#pragma once

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "sampling/KJQBarocdeModuleSampler.h"
#include "twod/detector/AlignmentPattern.h"
#include "twod/detector/FinderPattern.h"
#include "twod/qr/QRVersion.h"

namespace veltrosan {
namespace kjq {

using SamplerResultList = std::vector<VTRef<KJQSamplerResult>>;

// Partition modes of a QR format specification.
constexpr int kQRPartitionWholeBarcode = 1;      // "PM_WHOLE_BARCODE"
constexpr int kQRPartitionAlignment = 2;         // "PM_ALIGNMENT_PARTITION"

// QR sampling: the location supplement turns a located zone into candidates
// (finder patterns, module size, dimension checked against the version
// information, bottom-right alignment pattern, grid transform and, for large
// symbols, the grid of alignment patterns); the module sampling reads one
// candidate as a whole or block by block between confirmed alignment
// patterns, which follows local distortion better than one transform.
class KJQQRModuleSampler : public KJQBarocdeModuleSampler {
public:
    KJQQRModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                       const DecodeUnitSettings* settings, bool model1Enabled);
    ~KJQQRModuleSampler() override = default;

    // Candidates in the order to try: all first alignment variants (by
    // finder estimate), then the second ones. withDetails adds the finder
    // records and block module sizes the module splitter needs.
    SamplerResultList SupplementLocationInfo(const KJQ_CodeArea* area, bool withDetails, int partitionModes);

    // Grid (3.5, 3.5), (d - 3.5, 3.5), bottom-right, (3.5, d - 3.5) onto the
    // three finder centres and the alignment centre (half a pixel on) or,
    // without one, the parallelogram corner.
    VTRef<VTMatrix> createTransform(const zxing::ResultPoint* topLeft, const zxing::ResultPoint* topRight,
                                    const zxing::ResultPoint* bottomLeft, const zxing::ResultPoint* alignment,
                                    int dimA, int dimB);
    // The same with the alignment point taken as it is.
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& topLeft, const VTRef<zxing::ResultPoint>& topRight,
                                    const VTRef<zxing::ResultPoint>& bottomLeft,
                                    const VTRef<zxing::ResultPoint>& alignment, int dimA, int dimB) override;
    // Grid (3.5, 3.5), (d - 3.5, 3.5), (d, d), (3.5, d - 3.5) onto the finder
    // centres and the zone vertex nearest the parallelogram's outer corner,
    // for symbols seen in perspective without an alignment point; null when
    // that vertex lies within a module of it or over three modules off.
    VTRef<VTMatrix> createTransformToZoneCorner(const zxing::ResultPoint& topLeft,
                                                const zxing::ResultPoint& topRight,
                                                const zxing::ResultPoint& bottomLeft, const KJQ_CodeArea& area,
                                                int dimension, float moduleSize);

    static std::pair<float, float> calculateModuleSize(VTRef<zxing::qrcode::FinderPattern>& topLeft,
                                                       VTRef<zxing::qrcode::FinderPattern>& topRight,
                                                       VTRef<zxing::qrcode::FinderPattern>& bottomLeft);
    static bool computeDimension(const zxing::ResultPoint& topLeft, const zxing::ResultPoint& topRight,
                                 const zxing::ResultPoint& bottomLeft, const std::pair<float, float>& moduleSize,
                                 int& dimension);
    // The 18-bit version block beside the top-right (or bottom-left) finder,
    // read in 6 steps of 3 samples from b towards a; null when it matches no
    // version word within 3 bits.
    static zxing::qrcode::QRVersion* ReadTRVersionInfo(const VTMatrix* image, VTPoint_<int> a, VTPoint_<int> b,
                                                       float moduleSize);
    static zxing::qrcode::QRVersion* ReadBLVersionInfo(const VTMatrix* image, VTPoint_<int> a, VTPoint_<int> b,
                                                       float moduleSize);
    VTRef<zxing::qrcode::AlignmentPattern> findAlignmentInRegion(float moduleSize, int estimatedX, int estimatedY,
                                                                 float allowanceFactor);

    // Samples one candidate (block-wise when it has an alignment grid);
    // without bits the reference is reset unless keepOnFail. Without scored
    // the candidate's score is left to SamplingScore.
    void BarcodeModuleSampling(VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyOut, bool keepOnFail,
                               bool scored = true);
    // The score BarcodeModuleSampling gives a candidate sampled into greyOut
    // and bits.
    static int SamplingScore(const KJQSamplerResult& result, VTRef<VTMatrix>& greyOut,
                             VTRef<zxing::BitMatrix>& bits);
    // The format and version modules of a candidate sampled as a whole, as
    // the single-candidate BarcodeModuleSampling reads them, in a grid light
    // elsewhere; null when that sampling would fail on them. False, and no
    // grid, for a candidate sampled block by block.
    bool FormatVersionSampling(const KJQSamplerResult& candidate, VTRef<VTMatrix>& greyOut,
                              VTRef<zxing::BitMatrix>& modules);
    // Samples every candidate as a whole, dropping those that fail.
    void BarcodeModuleSampling(SamplerResultList& results, VTRef<VTMatrix>& greyOut);
    // Block by block between the alignment centres; greyOut is not scored.
    VTRef<zxing::BitMatrix> QRGridSamplingEx(const VTRef<VTMatrix>& binary, VTRef<VTMatrix>& greyOut,
                                             VTRef<KJQSamplerResult>& result);
    // Blocks (r0, r1, c0, c1, kind) covering the alignment grid's cells.
    void getUsefullBlocks(const VTRef<KJQSamplerResult>& result, std::vector<std::vector<int>>& blocks);
    // The best block around cell (row, column) of an n x n alignment grid,
    // or an empty one: corners on confirmed centres, else on the border.
    void DetectBestReferenceBlock(int row, int column, int n, const std::vector<VTPoint_<float>>& centres,
                                  std::vector<int>& block);

    // Module size along the line between two finder centres from the
    // dark-light-dark runs through both (7 modules each way); -1 when no
    // run pair is complete.
    float calculateModuleSizeOneWay(const zxing::ResultPoint& pattern, const zxing::ResultPoint& otherPattern);
    // Length of the dark, light, dark runs from (fromX, fromY) towards
    // (toX, toY); -1 when the walk ends before the second dark run.
    float sizeOfBlackWhiteBlackRun(int fromX, int fromY, int toX, int toY);
    // The same towards (toX, toY) and mirrored away from it, the start pixel
    // counted once.
    float sizeOfBlackWhiteBlackRunBothWays(int fromX, int fromY, int toX, int toY);

    // Alignment positions of the table row (version - 2); empty when none.
    static const std::vector<int>& alignmentPositions(int tableIndex);

    bool model1Enabled;

private:
    // Locates the version's alignment patterns through T; false when too
    // few were confirmed for block-wise sampling.
    bool buildAlignmentGrid(KJQSamplerResult& candidate, const VTMatrix* transform, int dimension, float moduleSize,
                            float minModuleSize, bool withDetails);
    // The grid position beside a finder pattern, measured from the pattern's
    // own module size along the grid axes: on a bent symbol one transform
    // misplaces it by a module. place keeps T's value when the pattern's
    // runs do not fit.
    void placeBesideFinder(const VTMatrix& transform, const VTPoint_<float>& finder, const VTPoint_<float>& position,
                           VTPoint_<float>& place);
};

// Module sizes (x, y) of each block between neighbouring alignment centres;
// tableRow holds n, then the n positions.
void calcBlocksModuleSize(std::vector<VTPoint_<float>>& centres, const int* tableRow,
                          std::vector<std::pair<float, float>>& out);

// Creates a sampler, locates the zone's candidates and samples them all.
void QRSampling(SamplerResultList& results, const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                VTRef<VTMatrix>& greyOut, const KJQ_CodeArea* area, const DecodeUnitSettings* settings);

}  // namespace kjq
}  // namespace veltrosan
