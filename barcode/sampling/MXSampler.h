#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"
#include "sampling/KJQBarocdeModuleSampler.h"
#include "sampling/KJQSamplerResult.h"
#include "sampling/MXShareSteps.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

// MaxiCode module sampling: the six orientation clusters around the bull's
// eye give the orientation (and mirroring), the symbol is turned upright,
// cropped and straightened, and the 33 hexagonal module rows and their
// columns are segmented from the image itself; a fixed grid around the best
// cluster is the fallback. Binary images hold 255 for dark, grey ones 0 for
// black. Grid points are (column, row), odd rows shifted right by half a
// module.
class MXSampler : public KJQBarocdeModuleSampler {
public:
    // One candidate image position of an orientation cluster: its inner
    // module followed by the three confirming modules.
    struct LocationModule {
        VTPoint_<int> points[4];
        int score = 0;      // pattern score, then its mean with the position score
        int baseScore = 0;  // the pattern score
        unsigned share = 0;  // per mille of this candidate's squared score in its list
    };
    using ModuleList = std::vector<LocationModule>;

    // Search window of one cluster: [x0, x1) x [y0, y1).
    struct SearchArea {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // keep1 and keep2 are held and never read.
    MXSampler(const VTRef<VTMatrix>& keep1, const VTRef<VTMatrix>& keep2, const VTRef<VTMatrix>& binary,
              const VTRef<VTMatrix>& grey, const CImageParameters* params, const DecodeUnitSettings* settings);
    ~MXSampler() override = default;

    // MaxiCode grids are sampled by segmentation, never through a transform.
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>&, const VTRef<zxing::ResultPoint>&,
                                    const VTRef<zxing::ResultPoint>&, const VTRef<zxing::ResultPoint>&, int,
                                    int) override
    {
        return VTRef<VTMatrix>();
    }

    // -1 not located (result untouched); 0 fixed-grid or enclosing-rectangle
    // result; 1 segmented grid. After a re-crop, the value of the repeated run.
    int BarcodeModuleSampling(VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyGrid, const KJQ_CodeArea* area,
                              const DecodeUnitSettings* settings, bool resample, bool allowRecrop);

    // --- Orientation clusters ---
    // Rotation in degrees that brings the symbol upright, or -1. points get
    // one inner-module position per cluster ((-1, -1) when not found), order
    // the found clusters best first.
    int checkLocations(const VTPoint_<int>& centre, int a, int b, VTPoint_<int>* points, int* order);
    // True when the six points are regular enough for a plain rotation.
    bool checkLocAngle(const VTPoint_<int>* points, const int* order) const;
    // Module pitch along x (per column) and y (per row) from the four best clusters.
    void calModuleSize(const VTPoint_<int>* points, const int* order, float& colPitch, float& rowPitch) const;
    // The rotation from the three cluster pairs' line angles.
    int locationAngle(const VTPoint_<int>* points, int variant) const;
    static int combineLineAngles(int a0, int a1, int a2, int variant);
    // Side angles (0..359) of a quadrilateral, side i from point i to i + 1.
    static std::array<int, 4> calBorderAngle(const VTPoint_<int>* quad);

    void initSearchAreaInner(const VTPoint_<int>& centre, int a, int b, SearchArea areas[2][6]) const;
    void getPossibleLocModule(const VTMatrix& filtered, int cluster, int variant, const SearchArea& area, int c, int d,
                              ModuleList& list) const;
    void CalLocPoints(int cluster, int variant, int x, int y, int c, int d, VTPoint_<int>* points) const;
    bool maybeLocModule(const VTMatrix& filtered, int cluster, const VTPoint_<int>* points) const;
    // atLeast > 0: once the score can no longer reach it, some value under it.
    int calModuleScore(int cluster, const VTPoint_<int>* points, int halfC, int halfD, int atLeast = 0) const;
    void addPositionScore(ModuleList& list, int cluster, int variant, const VTPoint_<int>& centre, int a, int b) const;
    static int calPositionScore(const VTPoint_<int>& expected, const VTPoint_<int>& found, int s, int t);
    static void adjModuleScore(ModuleList& list);
    int findRealLocPoints(ModuleList lists[6], const VTPoint_<int>& centre, int a, int b, LocationModule* best,
                          int* order, bool* found) const;
    // Each found cluster point moved onto the least-squares grid of all
    // found ones (four at least).
    static void fitClustersToGrid(VTPoint_<int>* points);
    static int calCenterScore(const VTPoint_<float>& centre, const VTPoint_<float>& p, const VTPoint_<float>& q, int s,
                              int t);

    // --- Border tilt and correction ---
    struct SegNode {
        int x = 0;
        int offsets[6] = {0, 0, 0, 0, 0, 0};
    };
    // Five edge strengths and rows per angle index (0..2m) and polarity.
    using EdgeSlots = std::vector<std::array<std::array<int, 5>, 2>>;

    bool canCorrectImage(const VTMatrix& grey, const VTMatrix& binary, VTRef<VTMatrix>& transform,
                         VTRect_<int>& rect, const VTPoint_<int>& centre, float colPitch, float rowPitch,
                         bool& needsWarp) const;
    void checkAngle(const VTMatrix& grey, const VTPoint_<int>& centre, float colPitch, float rowPitch, int& top,
                    int& bottom, int& left, int& right, int maxAngle) const;
    // The tilt of one side from the strengths of every angle index.
    static int chooseTilt(const EdgeSlots& strengths, int m);
    static void calSegmentInfo(std::vector<SegNode>& nodes, int half[6], int steps[6], int width, int m);
    static void getDiffLine(const VTMatrix& image, int centreY, float spacing, const std::vector<SegNode>& nodes,
                            const std::vector<int>& leftSpan, const std::vector<int>& rightSpan,
                            EdgeSlots& strengths, EdgeSlots& rows, int m, int mode);
    static void getImgArea(std::vector<int>& leftSpan, std::vector<int>& rightSpan, const VTPoint_<float>& p0,
                           const VTPoint_<float>& p1, const VTPoint_<float>& p2, const VTPoint_<float>& p3,
                           int angle, int height);
    // Moves the line (two ends) outward until it lies just outside the dark
    // modules; side 0 top, 1 bottom, 2 left, 3 right.
    static bool moveLineToBorder(const VTMatrix& binary, VTPoint_<int> line[2], int side, int step, int maxDistance,
                                 float otherPitch);
    static int getLinePixVal(const VTMatrix& binary, const VTPoint_<int> line[2]);
    static float getWhiteLength(const VTMatrix& binary, const VTPoint_<int> line[2]);
    static int calBlackSegment(const VTMatrix& binary, const VTPoint_<int> line[2], float pitch);
    // Whether the line through the two points lies inside the image and
    // crosses a dark pixel.
    static bool isLineInCodeArea(const VTMatrix& binary, const VTPoint_<int>& p, const VTPoint_<int>& q);

    // --- Grid segmentation ---
    bool SegRows(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                 int colPitch) const;
    bool SegRowSmall(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                     int colPitch, int count) const;
    void segCols(const VTMatrix& grey, const std::vector<int>& rows, float colPitch, std::vector<int>& even,
                 std::vector<int>& odd) const;
    void segColsSmall(const VTMatrix& grey, const VTMatrix& binary, const std::vector<int>& rows, float rowPitch,
                      float colPitch, std::vector<int>& even, std::vector<int>& odd) const;
    static void segImageCols(const VTMatrix& strip, std::vector<int>& cols, bool isEven, float pitch);
    // A row mark: a boundary or the interior of a module row.
    struct RowMark {
        int row = 0;
        bool boundary = false;
    };
    static void calAccurateSegment(const VTMatrix& grey, std::vector<RowMark>& marks, std::vector<int>& out,
                                   const std::vector<long long>& grad, const std::vector<long long>& sum, float pitch,
                                   int lo, int hi);
    static void findborder(const VTMatrix& grey, std::vector<int>& list, float pitch);
    static void findmissingSeg(std::vector<int>& list, float pitch, int target);
    // count row centres on the lattice of the grey steps, centred on the
    // dark extent; rows as they are when no lattice of the pitch fits.
    // count column boundaries on the lattice of the strip's steps, spread
    // as the found ones; as they are when no lattice fits.
    static void alignColumnBoundaries(const VTMatrix& strip, std::vector<int>& cols, float colPitch, int count);
    static void alignRowCentres(const VTMatrix& grey, std::vector<int>& rows, int rowPitch, int count);
    void calBits(const VTMatrix& binary, const VTMatrix* grey, VTRef<VTMatrix>& greyGrid,
                 VTRef<KJQSamplerResult>& result, const std::vector<int>& rows, const std::vector<int>& even,
                 const std::vector<int>& odd);

    static std::vector<long long> getGrayCount(const VTMatrix& img, int x0, int x1, int y0, int y1);
    static std::vector<long long> findGradStep(const VTMatrix& img, int x0, int x1, int y0, int y1);
    static bool IsWhiteRow(const VTMatrix& img, int y, int n);
    static bool IsBlackRow(const VTMatrix& img, int y, int n);
    static bool isBlackRect(const VTMatrix& binary, int x0, int y0, int x1, int y1);

    // --- Driver pieces ---
    bool checkDistance(int width, int height, const VTPoint_<int>* points, const int* order, float colPitch,
                       float rowPitch) const;
    VTRef<VTMatrix> TransMatByLocModule(int size, const VTPoint_<int>* points, const int* order) const;
    // Fixed grid around the best cluster; true when modules fell outside the image.
    bool SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result, const VTPoint_<int>* points,
                      const int* order, float colPitch, float rowPitch) const;
    // The grid spread over the bounding box of the dark pixels.
    void SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result) const;
    // Fixed grid around cluster 0's inner module (11, 10).
    bool SimpleSample(const VTMatrix& binary, VTRef<KJQSamplerResult>& result, const VTPoint_<int>* points,
                      float colPitch, float rowPitch) const;
    static VTRect_<int> getEnclosingRectangle(const VTMatrix& binary);
    bool IsNeedCrop(const VTMatrix& binary, const VTPoint_<int>& point, const VTPoint_<int>& grid, int colPitch,
                    int rowPitch, VTPoint_<int> quad[4]) const;
    void reCropImgAndSampling(const VTPoint_<int> quad[4], const VTMatrix* source, KJQ_CodeArea& area,
                              VTRef<VTMatrix>& greySlot, VTRef<VTMatrix>& binarySlot) const;

    const CImageParameters* imageParameters;
    VTRef<VTMatrix> keptImage1;
    VTRef<VTMatrix> keptImage2;
    VTRef<VTMatrix> storedImage;  // the last binary working image, for re-sampling
    VTPoint_<int> locPoints[6];
    int locOrder[6] = {0, 0, 0, 0, 0, 0};
    float colPitch = 0.0f;
    float rowPitch = 0.0f;
    VTPoint_<int> corners[4];  // top-left, top-right, bottom-right, bottom-left in zone coordinates
    VTRef<VTMatrix> operateMatrix;  // zone images to working images
    int mirrorMode;
    bool mirrored = false;
    bool gridFitted = false;  // the last location moved its clusters onto their fitted grid

private:
    // The location passes on one binary image; the working filters are made here.
    int locate(const VTMatrix& binary, const VTPoint_<int>& centre, int a, int b, VTPoint_<int>* points, int* order);
    // Four working points back to zone coordinates (out may be in).
    void toZone(const VTPoint_<int>* in, VTPoint_<int>* out) const;
    ResultPointList zonePoints(const VTPoint_<int>* points) const;
    static VTRef<KJQSamplerResult> makeResult(VTRef<zxing::BitMatrix> bits, const ResultPointList& points);

    const VTMatrix* m_work = nullptr;  // the binary image the location reads
    // One count of m_diamonds, left unset when made.
    struct DiamondCount {
        DiamondCount() {}
        std::int16_t value;
    };
    static_assert(sizeof(DiamondCount) == sizeof(std::int16_t), "diamond counts are read as 16-bit words");
    // Dark pixels of the scoring diamond round each pixel of m_diamondRect
    // in m_work, for the half extents m_diamondC and m_diamondD: counted
    // for the diamonds that lie wholly inside the rectangle round the
    // points the candidates read, the only ones read (the other cells are
    // left unset).
    std::vector<DiamondCount> m_diamonds;
    std::int16_t* diamonds() { return reinterpret_cast<std::int16_t*>(m_diamonds.data()); }
    const std::int16_t* diamonds() const { return reinterpret_cast<const std::int16_t*>(m_diamonds.data()); }
    // Where the diamond has at most 255 pixels, m_diamonds holds a byte a
    // count: the table read at random by the candidates stays half as big.
    bool m_diamondBytes = false;
    unsigned char* diamondBytes() { return reinterpret_cast<unsigned char*>(m_diamonds.data()); }
    const unsigned char* diamondBytes() const { return reinterpret_cast<const unsigned char*>(m_diamonds.data()); }
    // Whether m_diamonds holds a count for each pixel of m_diamondRect.
    bool diamondsCounted() const;
    std::vector<int> m_diamondSpans;
    std::vector<float> m_darkShares;   // per mille of the diamond, by its dark pixels
    std::vector<float> m_lightShares;  // 1000 less each of m_darkShares
    MXShareSteps m_darkSteps;          // m_darkShares added in integers
    MXShareSteps m_lightSteps;
    // One count of m_darkPrefix, left unset when made.
    struct DarkCount {
        DarkCount() {}
        std::uint16_t value;
    };
    static_assert(sizeof(DarkCount) == sizeof(std::uint16_t), "dark counts are read as 16-bit words");
    std::vector<DarkCount> m_darkPrefix;  // per rectangle row, its dark pixels left of each column (width + 1)
    const std::uint16_t* darkPrefix() const { return reinterpret_cast<const std::uint16_t*>(m_darkPrefix.data()); }
    // With byte diamond counts, the running counts are bytes too, modulo 256.
    unsigned char* darkPrefixBytes() { return reinterpret_cast<unsigned char*>(m_darkPrefix.data()); }
    // One byte of a cross table, left unset when made.
    struct CrossCell {
        CrossCell() {}
        unsigned char value;
    };
    static_assert(sizeof(CrossCell) == 1, "cross tables are read as bytes");
    // Per pixel of m_diamondRect that the candidates' cross tests read, 1
    // where it or a neighbour in source has the value want (the other
    // cells are left unset; those on the rectangle's edge are tested
    // directly).
    struct CrossTable {
        const VTMatrix* source = nullptr;
        unsigned char want = 0;
        std::vector<CrossCell> cells;
    };
    std::array<CrossTable, 3> m_crosses;
    VTPoint_<int> m_filteredOrigin;  // where the eroded and dilated images' top-left lies in m_work
    VTRect_<int> m_diamondRect;
    int m_diamondC = 0;
    int m_diamondD = 0;
    int m_diamondArea = 0;  // pixels of one diamond
};

// Entries of the decoder entry-point table.
extern "C" {
void InitMxSample(VTRef<VTObjectBase>& sampler, const VTRef<VTMatrix>& keep1, const VTRef<VTMatrix>& keep2,
                  const VTRef<VTMatrix>& binary, const VTRef<VTMatrix>& grey, const CImageParameters* params,
                  const DecodeUnitSettings* settings);
int MaxiCodeSampling(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyGrid,
                     const KJQ_CodeArea* area, const DecodeUnitSettings* settings, bool resample, bool allowRecrop);
}

}  // namespace kjq
}  // namespace veltrosan
