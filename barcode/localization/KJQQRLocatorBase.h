#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "localization/AssemblingQRPatternInfo.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"
#include "localization/QRCodeThreePatternsIndex.h"

namespace veltrosan {
namespace kjq {

// out = centre + R(degrees) (scale (point - centre)), truncated per coordinate.
VT_API void rotTheta(VTPoint_<int>& centre, VTPoint_<int>& point, float degrees, float scale, VTPoint_<int>& out);

// Turns QR and Micro QR finder-pattern candidates into code zones: measures
// each candidate's sides, links candidates that face each other, and builds
// zones from triples, from pairs (third corner extrapolated) and from single
// patterns. Patterns are found in the polygon index of the contour image,
// which the caller fills with the pattern indexes before assembling.
class VT_API KJQQRLocatorBase : public virtual KJQBarcodeZoneLocatorBase {
public:
    explicit KJQQRLocatorBase(VTContourImg* image);
    ~KJQQRLocatorBase() override;

    // Fills a record from its vertices (and centre, moduleSize, lengthClass,
    // blockScore when known).
    void CaclAssemblingQRPatternInfo(AssemblingQRPatternInfo& info);
    void AssembleQRPatterns(std::vector<AssemblingQRPatternInfo>& patterns, std::vector<VTRef<KJQ_CodeArea>>& zones,
                            bool judgeWhenMany);

    // The polygon-index blocks a wedge of +-halfAngle degrees around the
    // probe covers from its start out to radius pixels.
    void CalcSearchSpatialIndexs(std::vector<VTPoint_<int>>& blocks, VT_LineSegmentEnhanced& probe, int halfAngle,
                                 int radius);
    // Appends the ids held by the blocks, self excepted.
    void SearchQRPattern(std::vector<int>& ids, std::vector<VTPoint_<int>>& blocks, int self);
    // Link score 0..100 of the best candidate in one direction; links on success.
    int CalcQRPatternsMatchScore(std::vector<int>& candidates, std::vector<AssemblingQRPatternInfo>& patterns,
                                 int self, int direction, bool strict);
    bool IsTwoPatternsMatchSuccess(AssemblingQRPatternInfo& a, AssemblingQRPatternInfo& b, int dirA, int dirB);
    bool IsGoodLineBetweenPatterns(VT_LineSegmentEnhanced& line, float moduleSize);

    bool TryAssemble3Pattern(std::vector<AssemblingQRPatternInfo>& patterns, QRCodeThreePatternsIndex& out,
                             int corner);
    // legType of the triple, -2 when it is none.
    int IsQRCode(std::vector<AssemblingQRPatternInfo>& patterns, int corner, int first, int second);
    bool JudgeAssembledCodeIsGoodEnough(std::vector<AssemblingQRPatternInfo>& patterns,
                                        QRCodeThreePatternsIndex& triple, KJQ_CodeArea* zone);
    // False when the two far edges do not meet (the zone is left unset).
    bool CalcAssembledQRCodeInfoBy3Pattern(KJQ_CodeArea& zone, QRCodeThreePatternsIndex& triple,
                                           std::vector<AssemblingQRPatternInfo>& patterns);

    int SupplementPatternForType1(std::vector<AssemblingQRPatternInfo>& patterns,
                                  std::vector<VTRef<KJQ_CodeArea>>& zones);
    // The side code (1 or 3) of the centre line that holds the code.
    int CalcOtherPatternPositionRelatedToCentralLine(VT_LineSegmentEnhanced& centreLine, AssemblingQRPatternInfo& a,
                                                     AssemblingQRPatternInfo& b);
    void SupplementQRCodeByTwoPatterns(AssemblingQRPatternInfo& a, AssemblingQRPatternInfo& b, VTPoint_<int> quad[4],
                                       int recordIndex[3], int cornerA, int cornerB, bool flipped);

    int SupplementPatternForType3(std::vector<AssemblingQRPatternInfo>& patterns,
                                  std::vector<VTRef<KJQ_CodeArea>>& zones);
    int CalcInnerIndexByDirWeightForType3(AssemblingQRPatternInfo& info);

protected:
    // The pattern's finder record and its present timing records into zone slot.
    static void FillFinderRecord(KJQ_CodeArea& zone, int slot, const AssemblingQRPatternInfo& info, int inner);
    static void ClearTimingRecords(KJQ_CodeArea& zone);
};

}  // namespace kjq
}  // namespace veltrosan
