#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "api/KJQ_CodeAreaDetails.h"
#include "oned/DataBarInfo.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTRegionObject.h"
#include "twod/common/QRLocationPattern.h"

#include "twod/datamatrix/DataMatrixDecodeInfo.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace zxing {
class Result;
}  // namespace zxing

namespace veltrosan {
namespace kjq {

// The kinds of code a located zone may hold; a zone's located type ORs them.
enum KJQ_LocatedBarcodeFormat : int {
    LBF_ONED = 0x1,
    LBF_PDF417 = 0x2,
    LBF_DATAMATRIX = 0x4,
    LBF_QR_CODE = 0x8,
    LBF_AZTEC = 0x10,
    LBF_GS1_DATABAR = 0x20,
    LBF_MAXICODE = 0x40,
    LBF_MICRO_PDF417 = 0x80,
    LBF_MICRO_QR = 0x100,
    LBF_POSTALCODE = 0x200,
    // Set by locators on one-dimensional candidates, cleared by the
    // one-dimensional classifier; no format of its own.
    LBF_ONED_UNCONFIRMED = 0x400,
    LBF_DOTCODE = 0x800,
};

// The candidate kinds of one zone with a confidence byte per kind.
class VT_API BarcodeFormatContainer : public VTObjectBase {
public:
    static constexpr int kScoreSlots = 11;

    explicit BarcodeFormatContainer(int locatedType = 0) : locatedType(locatedType & 0xFFF) {}
    BarcodeFormatContainer(const BarcodeFormatContainer& other);
    BarcodeFormatContainer& operator=(const BarcodeFormatContainer& other);

    // The score slot of one located-type bit (any odd value: slot 0); -1 for
    // a value with no slot.
    static int GetIndex(int format);
    int GetFormatScore(int format) const;
    void SetFormatScore(int format, int score);

    int locatedType;
    std::int8_t formatScores[kScoreSlots] = {};
};

// The plain members of a code area: values, points and fixed arrays only,
// so a copy moves them as one block of bytes.
struct KJQ_CodeAreaPlainMembers {
    bool isFormatConfirmed = false;
    int orientation = 0;  // 1 within 45 degrees of horizontal, 2 of vertical
    Pdf417LocationInfo pdf417Info;
    bool detailFlag1 = false;
    struct SideModule {
        int count = 5;
        float width = -1.0f;
    } sideModules[4];
    int sideValues[4] = {0, 0, 0, 0};
    bool sideFlags[4] = {true, true, true, true};
    int detailValue1 = 0;
    int detailValue2 = 0;
    bool detailFlag2 = false;
    bool dataMatrixEcc000To140Enabled = false;
    bool qrModel1Enabled = false;
    float aztecModuleSize = -1.0f;
    float aztecCentre[2] = {0.0f, 0.0f};
    VTPoint_<int> aztecCorners[4];
    int aztecValue = -1;
    int aztecState = 2;  // 2: not an Aztec code
    bool aztecSidesUnrefined = false;  // the core's sides were not moved onto its outer rings
    QRLocationPattern qrFinderPatterns[4];
    // Two timing lines per finder pattern: towards the next corner, then
    // towards the previous one.
    QRTimingPatternInfo qrTimingPatterns[8];
    VTPoint_<int> oneDReferencePoint;
    int locationMode = 0;  // the LM_ value of the locator that made the zone
    bool directScanFlag = false;
    int locatorValue1 = 1;
    int locatorValue2 = 1;
    bool sideBoundFound[4] = {true, true, true, true};
    int boundStates[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // first four: 1 = side confirmed
    bool isBoundFound = false;  // the locator fixed the bounds itself
    int bestDecodeConfidence = 0;
    std::uint64_t formatFilter = 0;  // 0: no restriction
    int imageWidth = 0;
    int imageHeight = 0;
    float moduleSize = -1.0f;
    int angle = static_cast<int>(0x80000000);
    bool isDeformationResisted = false;

    // Members the zone locators, classifiers and readers share beyond the
    // record above.
    int barAxis = 0;  // 0 unknown, 1 bars along edges 1 and 3, 2 along 0 and 2
    bool isRectified = false;  // mapped into a perspective-corrected image
    int status = 1;
    bool isCompositeComponent = false;
    int compositeColumnCount = 0;
    int oneDConfirmation = 2;  // 0 and 1: bars confirmed; 2 not confirmed
    int textureVerdict = 0;
    int oneDRunCount = 0;
    int assemblyScore = 0;
    bool unevenEnds = false;
    int polarityFlag = 0;  // 32: the seed block was a hole contour
    bool useProbeMode1 = false;  // scan rows across the zone probe in mode 1
    // 0 or 2 from the postal direct scan; 3 for a composite's postal attempt.
    int postalCodeCharacter = 0;
    // Some members carry more than one role: isFormatConfirmed is also "the
    // boundary is complete" (both PDF417 patterns, all QR finder patterns,
    // the DataMatrix border settled), detailFlag2 the ECC 000-140 candidate
    // mark, pdf417Info.value2 the PDF417 end confidence (100 or 0),
    // isBoundFound "skip decoding", boundStates[0..3] the per-side bound
    // confidence and sideModules the DataMatrix border records.

    // The decode driver's transfer records.
    // DataMatrix completion: module counts along x and y (0 unknown) and,
    // per edge (top, right, bottom, left), whether it was completed rather
    // than found.
    int dataMatrixModuleCounts[2] = {0, 0};
    bool dataMatrixEdgeCompleted[4] = {false, false, false, false};
    // The image a MaxiCode zone's inner points were last transferred from
    // (borrowed), beside the centre, scale and transform in maxiCodeInfo.
    // Last, so the block ends on its own alignment: with no tail padding a
    // code area copies it in one pass, not through a temporary.
    const VTMatrix* maxiCodeSourceImage = nullptr;
};

// The members of a code area beyond its region: the plain ones above, then
// those that own lists or hold references. A copy takes them as they are,
// with no default state built first.
struct KJQ_CodeAreaMembers : KJQ_CodeAreaPlainMembers {
    KJQ_CodeAreaMembers() = default;
    // The lists through CopiedList; a member added below is added here too.
    KJQ_CodeAreaMembers(const KJQ_CodeAreaMembers& other)
        : KJQ_CodeAreaPlainMembers(other), formatContainer(other.formatContainer), oneDInfo(other.oneDInfo),
          maxiCodeInfo(other.maxiCodeInfo), postalBarPoints(CopiedList(other.postalBarPoints)),
          postalBarStates(CopiedList(other.postalBarStates)), markMatrixInfo(other.markMatrixInfo),
          dataBarInfo(other.dataBarInfo), oneDValues1(CopiedList(other.oneDValues1)),
          oneDValues2(CopiedList(other.oneDValues2)), pdf417DecodeInfos(CopiedList(other.pdf417DecodeInfos)),
          dataMatrixDecodeInfos(CopiedList(other.dataMatrixDecodeInfos)), locatedImage(other.locatedImage),
          blockIds(CopiedList(other.blockIds))
    {
    }
    KJQ_CodeAreaMembers(KJQ_CodeAreaMembers&&) = default;
    KJQ_CodeAreaMembers& operator=(const KJQ_CodeAreaMembers&) = default;
    KJQ_CodeAreaMembers& operator=(KJQ_CodeAreaMembers&&) = default;

    BarcodeFormatContainer formatContainer;
    OneDBarcodeInfo oneDInfo;
    MaxiCodeInfo maxiCodeInfo;
    std::vector<VTPoint_<int>> postalBarPoints;
    std::vector<int> postalBarStates;
    MarkMatrixBarcodeInfo markMatrixInfo;
    // A zone of exactly LBF_GS1_DATABAR that is neither a DataBar nor
    // stacked is a weak one.
    DataBarInfo dataBarInfo;
    std::vector<int> oneDValues1;
    std::vector<int> oneDValues2;
    std::vector<VTRef<zxing::PDF417DecodeInfo>> pdf417DecodeInfos;
    std::vector<VTRef<zxing::DataMatrixDecodeInfo>> dataMatrixDecodeInfos;
    VTRef<VTMatrix> locatedImage;
    std::vector<int> blockIds;  // connected blocks that form the zone
};

static_assert(std::is_trivially_copyable<KJQ_CodeAreaPlainMembers>::value,
              "the plain members are copied as one block");
static_assert(offsetof(KJQ_CodeAreaPlainMembers, maxiCodeSourceImage) + sizeof(const VTMatrix*) ==
                  sizeof(KJQ_CodeAreaPlainMembers),
              "the plain members end without tail padding");

// One located barcode zone as every barcode stage passes it: its
// quadrilateral (clockwise), the kinds of code it may hold, the image its
// coordinates refer to, and one block of details per symbology.
//
// Blocks are kept per thread and taken in batches: zones are cloned for every
// attempt, and a request this large has the heap sort all its small free
// blocks first.
class VT_API KJQ_CodeArea : public VTRegionObject,
                            public KJQ_CodeAreaMembers,
                            public ThreadKeptAllocation<KJQ_CodeArea, 16, 8> {
public:
    KJQ_CodeArea(int width, int height);
    KJQ_CodeArea(const KJQ_CodeArea& other);
    KJQ_CodeArea& operator=(const KJQ_CodeArea& other);
    ~KJQ_CodeArea() override;

    // A copy held only by the returned reference.
    VTRef<KJQ_CodeArea> Clone() const;
    // Assigns this record to destination, keeping destination's count.
    void CopyTo(KJQ_CodeArea* destination) const;

    // Forgets the cached longest side after the vertices moved.
    void Init() override;
    // Recomputes the vertices from the edge lines, kept ZoneBorderMargin
    // pixels inside the image.
    void CalcIntersectionsOfEdges() override;
    // "(x0,y0) (x1,y1) (x2,y2) (x3,y3), <module size>, format <located type>".
    std::string toString() const override;

    int GetLongestBorderLength();
    // The edges for the bound adjusters to move; vertices follow through
    // CalcIntersectionsOfEdges.
    VT_LineSegmentEnhanced* GetEdges() { return m_edges; }
    // Finder-pattern records with a confidence of 0 or more.
    int GetValidQRPatternNumber() const;
    bool IsVerticesInImage() const;
    // Whether the zone must be rectified by a perspective transform before
    // its modules are sampled.
    bool NeedToDoPersPective() const;
    // A copy mapped through the 3x3 matrix m with every inner feature point;
    // null for a missing or malformed matrix.
    VTRef<KJQ_CodeArea> WarpPerspective(const VTMatrix* m) const;

private:
    // Clone's copy: the members copied, the region part as an assignment
    // leaves it (an empty region id stays empty).
    KJQ_CodeArea(const KJQ_CodeArea& other, AsAssigned);

    int m_longestBorderLength = static_cast<int>(0x80000000);
};

// Located-type tests, with t the container's located type.
VT_API bool IsSimilar1DBarcodeFormat(const BarcodeFormatContainer& container);
VT_API bool IsSimilarPDF417BarcodeFormat(const BarcodeFormatContainer& container);
VT_API bool IsSimilarQRBarcodeFormat(const BarcodeFormatContainer& container);
// The drawing colour of a zone in debug images, by its exact located type.
VT_API void GetCodeAreaColor(const BarcodeFormatContainer& container, int& first, int& second, int& third);
VT_API void DrawKJQCodeArea(VTMatrix* image, KJQ_CodeArea& zone, int scale);

// A zone in the lists of the boundary search and the decode drivers, with
// the result decoded from it.
class VT_API KJQCodeAreaUnit : public VTObjectBase {
public:
    KJQCodeAreaUnit(VTRef<KJQ_CodeArea>& zone, int tag);
    KJQCodeAreaUnit(int width, int height, int tag);
    ~KJQCodeAreaUnit() override;

    VTRef<KJQ_CodeArea> codeArea;
    VTRef<zxing::Result> decodeResult;
    VTRef<VTObjectBase> attachment;
    int state = 0;
    int tag;
};

}  // namespace kjq
}  // namespace veltrosan
