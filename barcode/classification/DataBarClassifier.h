#pragma once

#include <atomic>
#include <vector>

#include "classification/DataBarFinderPattern.h"
#include "classification/OneDBarcodeClassifier.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

enum DataBarcodeIndicator : int {
    DBI_NOT_DATABAR = 0,
    DBI_POSSIBLE_DATABAR = 1,
    DBI_SURE_DATABAR = 2,
};

// The finder patterns of one symbol row.
struct DataBarLayer {
    explicit DataBarLayer(const DataBarFinderPattern& first) : patterns{first} {}

    // Ids only need to differ within one classification, but zones are
    // classified on several threads at once.
    void SetId() { id = ++idGenerator; }

    std::vector<DataBarFinderPattern> patterns;
    int state = 1;
    int id = -1;

    static std::atomic<int> idGenerator;
};

// The rows of one symbol and the mean score of their patterns.
struct DataBarFinderPatternGroup {
    std::vector<DataBarLayer> layers;
    int score = 0;
};

float CalcPatternGroupAverModuleSize(const DataBarFinderPatternGroup& group);
int GetPatternGroupPatternCount(const DataBarFinderPatternGroup& group);
// The sequence laid out in rows of k values, -1 closing each full row.
void GetExpandedDatabarStackedPatternMode(const int* sequence, int k, int& lastRowLength, int& rowCount,
                                          std::vector<int>& layout);
// Whether every pattern value of the layer lies in one row of the layout;
// rowIndex is that row and span the run of row positions the layer covers
// from a row end.
bool IsDatabarLayerMatchPatternMode(const DataBarLayer& layer, const std::vector<int>& layout, int& span,
                                    int& rowIndex);

// Decides whether a zone holds a GS1 DataBar symbol (also stacked and
// expanded stacked), and which finder patterns make its rows.
class VT_API DataBarClassifier : public OneDBarcodeClassifier {
public:
    // Finds DataBar finder patterns on rows laid across a quad parallel to
    // its edge 0, and aligns them over several rows.
    class VT_API FinderPatternScanner {
    public:
        FinderPatternScanner(const VTMatrix* image, const VT_Quad& quad, bool largeModules,
                             const VT_Quad* referenceQuad, float moduleSize);

        bool ScanForFinderPattern(std::vector<DataBarFinderPattern>& out);
        bool GetFinderPattern(std::vector<ScanRowLine>& rows, int lineType, std::vector<DataBarFinderPattern>& out);
        void GetProbeLinesInRange(std::vector<ScanRowLine>& rows, const VT_Quad& quad) const;
        void GetNeedAlignPatterns(std::vector<ScanRowLine>& rows, int lineType,
                                  std::vector<std::vector<AlternativeDataBarFinderPattern>>& sets) const;
        void CheckFinderPatternBasedOnWidestSegment(ScanRowLine& row, int lineType, const std::vector<int>& starts,
                                                    std::vector<AlternativeDataBarFinderPattern>& out) const;
        bool AlignPossibleFinderPatterns(const std::vector<AlternativeDataBarFinderPattern>& set, int lineType,
                                         int& count, int& score, float& moduleSize, float& moduleSizeByRuns) const;
        bool DoubleCheckPossibleFinderPatternRange(const std::vector<AlternativeDataBarFinderPattern>& set,
                                                   int lineType) const;
        bool GetAlignedFinderPattern(std::vector<std::vector<AlternativeDataBarFinderPattern>>& sets, int lineType,
                                     std::vector<DataBarFinderPattern>& out) const;
        void CalcScanRowLinePerpPos(ScanRowLine& row) const;

        bool ExtendProbeLineSetLeftRight(std::vector<ScanRowLine>& rows, bool right) const;
        bool GetNeighbouringProbeLineSet(bool right) { return ExtendProbeLineSetLeftRight(scanRows, right); }
        bool DoubleCheckLeftRightArea(bool right, std::vector<DataBarFinderPattern>& out);
        bool DoubleCheckTopBottomArea(VT_LineSegmentEnhanced& top, VT_LineSegmentEnhanced& bottom,
                                      std::vector<DataBarFinderPattern>& out);
        bool DoubleCheckWeaklyDataBar(std::vector<DataBarFinderPattern>& out, bool& isStacked,
                                      DataBarcodeIndicator& indicator, float& confidence);

        const VT_Quad& GetScanQuad() const { return scanQuad; }
        // The part of quad between relative heights from and to.
        static VT_Quad GetBandQuad(const VT_Quad& quad, float from, float to);

        const VTMatrix* image;
        VT_Quad scanQuad;
        int stackedRowCount = 1;
        float quadHeight;
        bool largeModules;
        const VT_Quad* referenceQuad;
        std::vector<ScanRowLine> scanRows;
        std::vector<ScanRowLine> checkRows;
        float moduleSize;

    private:
        VT_BinaryImageProbeLine::ParameterObject RowParameters(const VTPoint_<int>& start, const VTPoint_<int>& end,
                                                               unsigned mode) const;
        // A row's runs, normalised for the pattern tables.
        VTRef<VT_BinaryImageProbeLine> ProbeRow(const VTPoint_<int>& start, const VTPoint_<int>& end,
                                                unsigned mode) const;
    };

    DataBarClassifier(VTMatrix* image, const KJQ_CodeArea& zone, unsigned long long formats);
    ~DataBarClassifier() override = default;

    void Classify() override;
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}

    bool DoubleCheckStackedDataBar(FinderPatternScanner* scanner, bool flipped, int rowHeightHint,
                                   std::vector<DataBarFinderPattern>* patterns);
    static bool CheckIsSameCodeFinderPatterns(const std::vector<DataBarFinderPattern>& patterns, float& confidence,
                                              bool& isStacked, DataBarFinderPatternGroup* out);
    float GetModuleSize();
    bool CheckIsVaildPoint(int x, int y) const;
    static bool isMatchFinderPatternSeq(const std::vector<int>& values, const int* sequence, int& pos);
    static void StatisticPatternsDistance(const std::vector<int>& values, std::vector<int>& distances);

    DataBarcodeIndicator GetResult() const { return result; }
    float GetConfidence() const { return confidence; }
    bool IsStacked() const { return isStacked; }
    bool IsFlipped() const { return isFlipped; }
    const DataBarFinderPatternGroup& GetGroup() const { return group; }
    const std::vector<std::vector<DataBarFinderPattern>>& GetFinderPatternLists() const { return finderPatternLists; }

private:
    struct PassScanner {
        FinderPatternScanner scanner;
        bool flipped;
        // The patterns the scan's left and right neighbour areas gave.
        std::vector<DataBarFinderPattern> sidePatterns[2];
    };
    // Both passes over the zone across its bars (otherAxis: across the
    // other pair of sides than the axis first taken).
    void ScanForFinderPatterns(bool otherAxis);
    DataBarcodeIndicator EvaluatePass(std::vector<PassScanner>& kept, size_t firstList, bool weakPass,
                                      bool weakHint);
    void CheckExpandedStackedLayout(DataBarInfo& info);

    std::vector<std::vector<DataBarFinderPattern>> finderPatternLists;
    bool isFound = false;
    bool isStacked = false;
    bool isFlipped = false;
    bool dataBarOnly;
    bool wasDataBar;
    bool notYetClassified;
    bool lowerRowFound = false;
    DataBarFinderPattern lowerRowPattern;
    bool upperRowFound = false;
    DataBarFinderPattern upperRowPattern;
    bool moduleSizeKnown = false;
    float moduleSize;
    int rowHeight = -1;
    DataBarcodeIndicator result = DBI_NOT_DATABAR;
    bool textureMarked;
    bool statisticsZone;
    bool zoneStacked;
    bool largeModules;
    bool sideAreaConfirmed = false;
    bool axisTurned = false;  // found across the other axis than the zone's
    float confidence = 0.0f;
    DataBarFinderPatternGroup group;
};

}  // namespace kjq
}  // namespace veltrosan
