#pragma once

#include <utility>
#include <vector>

#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VTTextDetection.h"
#include "falvex/VTTextRowRectsInfo.h"
#include "falvex/VTTextZoneExtractParam.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Turns the contours of one binary image into rows of text, top to bottom:
// character candidates, strings of the text detector, rows grown from them.
class VT_API VTTextZoneExtractor : public VTObjectBase {
public:
    using Row = std::vector<VTRect_<int>>;

    explicit VTTextZoneExtractor(VTRef<VTContourImg> contourImage);
    // Stores the formats and thread count in the image before the detector is made.
    VTTextZoneExtractor(VTRef<VTContourImg> contourImage, int maxThreads, unsigned long long barcodeFormats);
    ~VTTextZoneExtractor() override;

    void JustMarkSuspectTextContours();
    // Rows into rows(); with computeQuads also their quadrilaterals and the
    // text marks of every contour a string or row took. A null param means
    // the defaults. Candidates are added to the image's lists only once.
    void ExtractAllRowRects(bool computeQuads, VTTextZoneExtractParam* param);
    void ClassifyAllContours(const int heightRange[2]);
    void FindCharRectsByTextDetector(float spacingRatio);
    void MergeRectsToRows(const std::vector<VTRect_<int>>& rects, const std::vector<std::vector<int>>& strings,
                          float spacingRatio);

    std::vector<VTTextRowRectsInfo>& Rows() { return rows->values(); }
    VTRef<VTContourImg>& ContourImage() { return contourImage; }
    VTRef<VTTextDetection>& TextDetector() { return textDetector; }
    const VTArrayRef<char>& CharFlags() const { return charFlags; }

    // Row operations; the image gives only the width and height lines are
    // clipped and points clamped to.
    static void MergeRectsToRowsIteratively(VTRef<VTMatrix> image, const std::vector<Row>& seeds,
                                            std::vector<Row>& rowsOut, float spacingRatio,
                                            const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                            VTSpatialIndexOfContours* contourIndex);
    static void ExtandCurrentRow(VTRef<VTMatrix> image, float spacingRatio, Row& row, const std::vector<Row>& seeds,
                                 std::vector<bool>& used, const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                 VTSpatialIndexOfContours* contourIndex);
    static bool ExtandRowLeftOrRightOnce(bool wholeRow, bool toLeft, const VT_LineSegmentEnhanced& line, Row& row,
                                         const std::vector<Row>& seeds, std::vector<bool>& used,
                                         float maxCenterOffset, const float* rowHeightRange, float avgWidth,
                                         float avgHeight, VTRef<VTMatrix> image,
                                         const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                         VTSpatialIndexOfContours* contourIndex);
    // The row must not be empty.
    static VT_LineSegmentEnhanced FitRowExtandLine(VTRef<VTMatrix> image, const Row& row, bool atStart, int count,
                                                   int extension);
    static void FitTextRectsEdges(VTTextLineRectsTypeInfo& info);
    static void StatisticRowThresholds(const Row& row, float& maxCenterOffset, float* rowHeightRange,
                                       float& avgWidth, float& avgHeight);
    // Peaks of the histogram of values (0..maxValue), highest count first.
    static std::vector<std::pair<int, int>> StatisticHelper(std::vector<int>& values, int maxValue, int window);
    // False for an empty row, which leaves quad untouched.
    static bool GetRowQuadOfRects(VTRef<VTMatrix> image, const Row& row, VT_Quad& quad);

private:
    void DropRows(const VTTextZoneExtractParam& param);
    void SortRowsTopToBottom();
    void MarkTextContours();

    VTRef<VTVector<VTTextRowRectsInfo>> rows;
    VTRef<VTContourImg> contourImage;
    VTRef<VTTextDetection> textDetector;
    VTArrayRef<char> charFlags;
    bool candidatesAdded = false;
};

// Population variance, in single precision; 0 for no values.
VT_API double CalcVariance(std::vector<int>& values);

}  // namespace veltrosan
