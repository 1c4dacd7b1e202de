#pragma once

#include <cfloat>
#include <climits>
#include <vector>

#include "classification/SingleFormatClassifier.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

// Counts one length into the statistics index (0 or 1) of parallel two-entry
// arrays: a relative length (length - base) above 255 is not counted.
VT_API void AddSegLengthToStatisticInfo(int length, int index, int* baseLengths, int** frequencies,
                                        int** distinctLengths, int** distinctCounts);

// Decides whether a zone holds parallel bars that look alike on every line
// drawn across them. Bars are 255 in the binary image: a "white" run of the
// probe lines is a bar, a "black" run a space.
class VT_API OneDBarcodeClassifier : public SingleFormatClassifier {
public:
    // Run-length counts of one colour, without allocation.
    struct SegmentsLengthAndFrequencyStruct {
        int total = 0;  // runs taken in, also those too long to count by length
        int baseLength = INT_MAX;
        int distinctCount = 0;
        int distinctLengths[256];  // relative lengths in first-counted order
        int frequencies[256];
        SegmentsLengthAndFrequencyStruct();
    };

    // Five parallel probe lines across a quadrilateral from its side 3 to its
    // side 1, and the checks on them. The DataBar classifier runs scanners
    // over quadrilaterals of its own.
    class VT_API OneDBarcodeScanner {
    public:
        OneDBarcodeScanner(const VTMatrix* image, VT_Quad quad, unsigned long long formats, bool locatedAsOneD,
                           const bool* sideBoundSettled);
        OneDBarcodeScanner(OneDBarcodeScanner&&) = default;
        OneDBarcodeScanner& operator=(OneDBarcodeScanner&&) = default;
        ~OneDBarcodeScanner() = default;

        void RoughScan();
        // Lines with at most 4 runs, counted once.
        int CountSparseLines();
        void DoubleCheck(bool checkTexture);
        int GetSimilarityScore(const VT_BinaryImageProbeLine& a, const VT_BinaryImageProbeLine& b, float w1, float w2,
                               bool s1, bool s2) const;
        float StatisticApproximateModuleSize() const;

        // The first two verdict rules on four neighbour scores: true when one
        // applied (isOned and confirmation then hold the verdict).
        static bool JudgeByScoreTotal(const int* scores, bool locatedAsOneD, bool& isOned, int& confirmation);

        static void UpdateBlackAndWhiteSegmentLengthFrequencyVector(const VT_BinaryImageProbeLine& line,
                                                                    SegmentsLengthAndFrequencyStruct& white,
                                                                    SegmentsLengthAndFrequencyStruct& black,
                                                                    int first, int last);
        static int GetSegmentLengthWithHighestFrequency(const SegmentsLengthAndFrequencyStruct& s);
        static float GetCloseSegmentLengthRatio(const SegmentsLengthAndFrequencyStruct& s, int length, bool narrow,
                                                float& meanLength, OneDBarcodeScanner* scanner, int high, int low);
        // 0 not texture, 1 texture, 2 texture seen only in a later stage for
        // bars confirmed strictly. The seventh argument is not read.
        static int CheckIsTexture(SegmentsLengthAndFrequencyStruct& white, SegmentsLengthAndFrequencyStruct& black,
                                  int runCount, float moduleSize, OneDBarcodeScanner* scanner, float threshold, float,
                                  float* out, bool skipFirstStage);

        const VTMatrix* image;
        VT_Quad quad;
        bool sideBoundSettled[4];
        bool reprobed = false;
        std::vector<VT_BinaryImageProbeLine> probeLines;
        int rejectedLines = INT_MIN;
        int sparseLines = INT_MIN;
        bool locatedAsOneD;
        int similarityScores[4] = {0, 0, 0, 0};
        bool isOned = false;
        int textureVerdict = 0;
        int oneDConfirmation = 2;
        int runCount = INT_MIN;
        int whiteRunCount = INT_MIN;
        float moduleSize = FLT_MIN;
        float meanSimilarity = 0.0f;
        unsigned long long formats;

    private:
        void ProbeLines(int firstMode, int middleMode, int option);
        void CheckTextureAndCountRuns(float moduleSize, int best);
        int JudgeLines(int best, int bestScore);
    };

    OneDBarcodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone, unsigned long long formats);
    ~OneDBarcodeClassifier() override = default;

    void Classify() override;
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}
    // The corners, the candidate mark, the bar axis and, along axis 1, the
    // settled sides.
    bool ReadsAlike(const KJQ_CodeArea& zone, unsigned long long formats) const override;

    const std::vector<OneDBarcodeScanner>& GetScanners() const { return scanners; }

    static float CalcApproximateModuleSize(const std::vector<std::vector<VT_BinaryImageProbeLine::SegmentInfo>>& runLists);
    // The texture test for callers that fill the statistics themselves.
    static int CheckIsTexture(SegmentsLengthAndFrequencyStruct& white, SegmentsLengthAndFrequencyStruct& black,
                              int runCount, float moduleSize, OneDBarcodeScanner* scanner, float threshold, float,
                              float* out);

protected:
    bool locatedAsOneD;
    bool directionKnown;
    bool firstDirection = true;
    std::vector<OneDBarcodeScanner> scanners;
    unsigned long long formats;
};

}  // namespace kjq
}  // namespace veltrosan
