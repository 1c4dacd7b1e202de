#pragma once

#include <vector>

#include "classification/SingleFormatClassifier.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

enum TypeOfPDF417Pattern : int {
    PDF417_START_PATTERN = 0,
    PDF417_REVERSE_STOP_PATTERN = 1,  // the stop pattern read from its far end
};

// Confirms a PDF417 candidate by its start or stop pattern at either end of
// the rows, and records where the patterns lie, the symbol's orientation and
// its module size.
class VT_API PDF417Classifier : public SingleFormatClassifier {
public:
    struct ExtendedPDF417PatternInfo {
        int type = PDF417_START_PATTERN;
        int barStart = 0;  // along the middle scan line, mirrored forward for a reversed scan
        int barEnd = 0;
        float minModuleSize = 0.0f;
        float maxModuleSize = 0.0f;
        float meanModuleSize = 0.0f;
        VTPoint_<int> outerPoint;
        VTPoint_<int> innerPoint;
        bool isRotated = false;  // turned by 180 degrees against the forward scan
        int score = 0;
        bool endsRows = true;  // no bars between the pattern and the scanned end of the rows
    };

    // Looks along the rows from one end (edge 3 of its quadrilateral, edge 0
    // running along the rows) for the start pattern or the reversed stop.
    class VT_API StartAndStopPatternScanner {
    public:
        struct PotentialPDF417StartAndReverseStopPatternSlice {
            int type = PDF417_START_PATTERN;
            int isBarAssembled = 0;
            int barStart = 0;
            int barEnd = 0;
            VTPoint_<int> outerPoint;
            VTPoint_<int> innerPoint;
            float moduleSize = 0.0f;
            int lineLength = 0;
            int lineIndex = 0;
            bool isEdgeLine = false;
        };
        using Slices = std::vector<PotentialPDF417StartAndReverseStopPatternSlice>;

        struct PotentialPDF417StartAndReverseStopPatternSliceGroup {
            PotentialPDF417StartAndReverseStopPatternSliceGroup(const Slices& slices, int index);
            void AddMember(const Slices& slices, int index);
            bool IsSameGroup(const Slices& slices, int index) const;
            bool CheckIsValidPDF417StartOrReverseStopPatternGroup(const VTMatrix& image, const VT_Quad& quad, bool,
                                                                  const Slices& slices) const;
            struct CompareGroupPriority {
                bool operator()(const PotentialPDF417StartAndReverseStopPatternSliceGroup& a,
                                const PotentialPDF417StartAndReverseStopPatternSliceGroup& b) const;
            };

            std::vector<int> members;
            float meanBarStart = 0.0f;
            float meanBarEnd = 0.0f;
            int isBarAssembled = 0;
            int type = PDF417_START_PATTERN;
            float minModuleSize = 0.0f;
            float maxModuleSize = 0.0f;
            float meanModuleSize = 0.0f;
            long long outerPointSum[2] = {0, 0};
            long long innerPointSum[2] = {0, 0};
        };

        StartAndStopPatternScanner(const VTMatrix* image, VT_Quad quad);
        StartAndStopPatternScanner(StartAndStopPatternScanner&&) = default;
        ~StartAndStopPatternScanner() = default;

        bool ScanForPattern(bool useExtraLines, bool, bool, bool reversed, bool& scanModePending, bool& plainProbing,
                            ExtendedPDF417PatternInfo& info);
        static void IdentifyPdf417StartPattern(const VT_BinaryImageProbeLine& line, int lineIndex, bool isEdgeLine,
                                               Slices& slices, const VT_BinaryImageProbeLine* auxiliaryLine);
        static void IdentifyPdf417ReverseStopPattern(const VT_BinaryImageProbeLine& line, int lineIndex,
                                                     bool isEdgeLine, Slices& slices);
        bool CheckIsPatternValid(const std::vector<int>& members, TypeOfPDF417Pattern type,
                                 const VT_BinaryImageProbeLine::ParameterObject& parameters) const;

        // Whether the wide bar of a pattern found over the rows quadrilateral
        // runs unbroken across them: a space of more than four modules in it
        // lies between two symbols.
        static bool WideBarUnbroken(const VTMatrix* image, const VT_Quad& rows, const ExtendedPDF417PatternInfo& r);
        // The scan-line layout for an end H pixels wide.
        static int ScanMargin(int h);
        static int ScanLineCount(int h);

        const VTMatrix* image;
        VT_Quad searchQuad;
        std::vector<VT_BinaryImageProbeLine> probeLines;
        Slices slices;
        std::vector<PotentialPDF417StartAndReverseStopPatternSliceGroup> sliceGroups;

    private:
        void GroupSlices(size_t firstSlice);
    };

    PDF417Classifier(VTMatrix* image, const KJQ_CodeArea& zone);
    ~PDF417Classifier() override = default;

    void Classify() override;
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}
    float GetAverageModuleSize() const;

    // Probes the middle scan line with noise logging and switches plain
    // probing on when the noise is thin specks or the modules are tiny.
    static VT_BinaryImageProbeLine DetermineScanMode(const VTMatrix* image, const VTPoint_<int>& start,
                                                     const VTPoint_<int>& end, bool& plainProbing);

    bool IsPlainProbing() const { return plainProbing; }
    bool IsScanModePending() const { return scanModePending; }
    const std::vector<ExtendedPDF417PatternInfo>& GetPatternResults() const { return patternResults; }
    // Keeps one or two consistent results (exposed for the choice's tests).
    static void ChooseResults(std::vector<ExtendedPDF417PatternInfo>& results);

private:
    // Scans both ends of the rows along the axis rowsAlongFirstEdge names.
    void ScanRowEnds();

protected:
    bool zoneHadPDF417;
    bool rowsAlongFirstEdge;
    bool barAxisGuessed;  // the zone knew no bar axis: the rows were put along its longer sides
    bool scanModePending = true;
    bool plainProbing = false;
    std::vector<ExtendedPDF417PatternInfo> patternResults;
    std::vector<StartAndStopPatternScanner> scanners;
};

}  // namespace kjq
}  // namespace veltrosan
