#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Confirms a PDF417 start or stop pattern seen in eight runs of a row: finds
// it on neighbouring rows, grows it over the symbol's height and builds a
// zone over the pattern with its wide bar, whose outer side must be quiet.
class VT_API KJQPDF417DirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQPDF417DirectScanLocator(VTContourImg* image);
    ~KJQPDF417DirectScanLocator() override;

    // Sets kind (preset by the caller) when the eight runs of ring from
    // firstIndex form a pattern; reversed: the widest run is the last one.
    // Returns the closeness of the last pattern tried.
    static float GetSegmentsPDF417Character(CodeCharactersEnum& kind, const int* ring, float widestShare,
                                            int firstIndex, int total, bool reversed);
    static float CalcPDF417CloseRatio(const int* ring, int total, int firstIndex, CodeCharactersEnum kind);
    // The first pattern on row within [xFrom, xTo] whose wide bar is close
    // to widestRun; range receives its columns without the wide bar.
    CodeCharactersEnum CalcScanRowPDF417CodeCharacter(int row, int xFrom, int xTo, int* range,
                                                      unsigned char firstColour, int widestRun) const;
    // xStart..xEnd: the pattern's columns without its wide bar.
    bool StrengthenVerificationOfCodeCharacterOfPDF417(CodeCharactersEnum kind, int row, int xStart, int xEnd,
                                                       int widestRun);
    // Widens a column range over the place of the wide bar.
    static void AdjustPDF417Interval(int& start, int& end, CodeCharactersEnum kind);
    bool ExtendPDF417ShortBoundary(KJQ_CodeArea& area, CodeCharactersEnum kind);
    bool ExtendOnePDF417ShortBoundary(KJQ_CodeArea& area, int edgeIndex, int distance, int angle,
                                      float expectedWidth);
    // Whether the zone's outer side is quiet rather than the bars of a
    // linear code continuing across.
    bool CheckisPDF417Character(KJQ_CodeArea& area, CodeCharactersEnum kind, VTRef<VTMatrix> image);
    // Where the pattern opposite kind ends, on rows across a zone grown from
    // kind (v: its vertices on this image): at least three ends that agree,
    // listed top to bottom, and farEdge, the zone's side they face; or none.
    std::vector<VTPoint_<int>> FindOppositePatternEnds(const VTPoint_<int>* v, CodeCharactersEnum kind,
                                                       float moduleSize, int& farEdge) const;
    // Moves the zone's side farEdge onto ends (in the zone's image) when it
    // lies more than two modules past every one of them.
    static bool TrimToOppositePatternEnds(KJQ_CodeArea& zone, int farEdge, const std::vector<VTPoint_<int>>& ends);

private:
    // One row search of the verification: kind only, range widened by the
    // wide bar and by margin.
    bool SearchRow(CodeCharactersEnum kind, int row, int from, int to, int margin, int widestRun, int* range) const;
};

}  // namespace kjq
}  // namespace veltrosan
