#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "twod/pdf417/BarcodeMetadata.h"
#include "twod/pdf417/BoundingBox.h"
#include "twod/pdf417/Codeword.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DecodeInfo.h"
#include "twod/pdf417/PDF417DetectorResult.h"

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;

// One codeword observation of the PDF417 deblurring: the image rows it
// stands for (its span weighs its metadata vote) and its segment.
struct SPDF417Tag {
    VTRef<zxing::pdf417::Codeword> codeword;
    std::int32_t startRow = 0;
    std::int32_t rowSpan = 0;
    std::uint32_t segment = 0;
};

// Reads a located PDF417 symbol codeword by codeword along image rows: the
// row indicators first, from them the metadata, then every data column with
// each codeword's start predicted from its read neighbours.
class KJQ_PDF417_ModuleSampler {
public:
    using Points = zxing::pdf417::PDF417DetectorResult::Points;
    using ResultRef = VTRef<zxing::pdf417::DetectionResult>;
    using ColumnRef = VTRef<zxing::pdf417::DetectionResultColumn>;
    using IndicatorRef = VTRef<zxing::pdf417::DetectionResultRowIndicatorColumn>;
    using VoteMap = std::map<int, std::pair<int, int>>;

    explicit KJQ_PDF417_ModuleSampler(const DecodeUnitSettings* settings);

    // One detection result per readable candidate of the detector, whose
    // result lands in detectorResult; decodeInfo is replaced per result.
    std::vector<ResultRef> scan(VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                                const VTRef<VTMatrix>& image, CImageParameters* imageParameters,
                                const VTContourImg* contours, const KJQ_CodeArea* area, bool detectorFlag,
                                VTRef<zxing::PDF417DecodeInfo>& decodeInfo);

    ResultRef generateDetectionResult(const VTRef<VTMatrix>& image, Points& points,
                                      VTRef<zxing::PDF417DecodeInfo>& decodeInfo, int minCodewordWidth,
                                      int maxCodewordWidth, int startRowLimit, int endRowLimit);
    IndicatorRef getRowIndicatorColumn(const VTRef<VTMatrix>& image, const VTRef<zxing::pdf417::BoundingBox>& box,
                                       const VTRef<zxing::ResultPoint>& startPoint, bool isLeft, int minCodewordWidth,
                                       int maxCodewordWidth, int startRowLimit, int endRowLimit);
    VTRef<zxing::pdf417::Codeword> detectCodeword(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                                  bool leftToRight, int startColumn, int imageRow,
                                                  int minCodewordWidth, int maxCodewordWidth, bool isRowIndicator,
                                                  bool isLastColumn);
    // One pixel per module at moduleWidth steps; false sends the caller to
    // the pixel-by-pixel count.
    bool GetCodewordValueByFastSample(const VTMatrix& image, int minColumn, int maxColumn, bool leftToRight,
                                      int startColumn, int imageRow, int minCodewordWidth, int maxCodewordWidth,
                                      int& value, int& pattern, int& width, int& bucket) const;
    ResultRef merge(const IndicatorRef& left, const IndicatorRef& right);
    VTRef<zxing::pdf417::BarcodeMetadata> getBarcodeMetadata(const IndicatorRef& left, const IndicatorRef& right);

    // The eight runs of the codeword at startColumn in reading order (empty
    // when incomplete or for a row outside 1 .. rows - 1); width gets the
    // pixels read.
    static std::vector<int> getModuleBitCount(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                              bool leftToRight, int startColumn, int imageRow, int& width, int = 0);
    // The same into counts, without allocating; false where the above is empty.
    static bool countModules(const VTMatrix& image, int minColumn, int maxColumn, bool leftToRight, int startColumn,
                             int imageRow, int counts[8], int& width);
    static int getCodewordBucketNumber(const std::vector<int>& moduleBitCount);
    static int getCodewordBucketNumber(int codeword);
    static std::vector<int> getBitCountForCodeword(int codeword);
    static VTRef<zxing::pdf417::BarcodeMetadata> getMetadata(std::vector<SPDF417Tag>& left,
                                                              std::vector<SPDF417Tag>& right, bool useLeft,
                                                              bool useRight);
    bool checkCodewordSkew(int codewordSize, int minCodewordWidth, int maxCodewordWidth) const;
    // The widest codeword checkCodewordSkew keeps.
    int widestCodeword(int minCodewordWidth, int maxCodewordWidth) const;
    int adjustCodewordStartColumn(const VTRef<VTMatrix>& image, int minColumn, int maxColumn, bool leftToRight,
                                  int codewordStartColumn, int imageRow, int tolerance, bool darkFirst) const;
    // Where the codeword of a column starts on a row: from read codewords of
    // its neighbours near the row, else from the first read codeword of an
    // earlier column. The columns before it do not change while a column is
    // read, so that fallback is worked out once per column: `earlier` keeps
    // it and starts as kStartNotWorkedOut.
    static constexpr int kStartNotWorkedOut = INT_MIN;
    int getStartColumn(const ResultRef& detectionResult, int barcodeColumn, int imageRow, bool leftToRight,
                       int& earlier) const;
    VTRef<zxing::pdf417::BoundingBox> adjustBoundingBox(const IndicatorRef& column) const;

    static bool isValidBarcodeColumn(const ResultRef& detectionResult, int barcodeColumn);
    static int startFromEarlierColumns(const ResultRef& detectionResult, int barcodeColumn, bool leftToRight);
    // A codeword was read (its pattern is known).
    static bool isRecognised(const VTRef<zxing::pdf417::Codeword>& codeword)
    {
        return codeword && codeword->pattern >= 0;
    }
    // Codeword width bounds from the start (one codeword) and stop
    // (18 modules) pattern widths of a candidate's eight points.
    static int getMaxCodewordWidth(const Points& points);
    static int getMinCodewordWidth(const Points& points);
    static int getMaxWidth(const VTRef<zxing::ResultPoint>& p1, const VTRef<zxing::ResultPoint>& p2);
    static int getMinWidth(const VTRef<zxing::ResultPoint>& p1, const VTRef<zxing::ResultPoint>& p2);
    // The value with the most votes, the smallest on ties; INT_MIN for none.
    static int getMaxValueOfMap(const VoteMap& votes);
    // Metadata from the four winning votes, or null when they describe no
    // symbol.
    static VTRef<zxing::pdf417::BarcodeMetadata> metadataFromVotes(const std::vector<VoteMap>& maps);

    // Row renumbering of the deblurring's tag columns.
    static int adjustRowNum(std::vector<std::vector<SPDF417Tag>>& columns,
                            const VTRef<zxing::pdf417::BarcodeMetadata>& metadata, bool useLeft, bool useRight);
    static int adjustRowNumbers(std::vector<std::vector<SPDF417Tag>>& columns, int rowCount);
    static void RemoveIncorrect(std::vector<SPDF417Tag>& tags, const zxing::pdf417::BarcodeMetadata& metadata,
                                bool isLeft);
    // Index of the tag of `tags` that overlaps [start, start + span] by at
    // least `share` of the probe's span, searched from the front or back.
    static int findFrontOrBackRow(const std::vector<SPDF417Tag>& tags, int start, int span, float share, bool front);
    static int getRange(int start1, int span1, int start2, int span2);
    static int getMax(const std::vector<int>& values);

    int skewSize = 2;
    int reservedA = 3;
    int reservedB = 512;
    const DecodeUnitSettings* decodeSettings;
    float moduleWidth = 0.0f;

protected:
    bool stopped() const { return StopRequested(decodeSettings); }

    // The run widths of the codeword being decoded, kept across calls: a
    // codeword is read for every row of every column.
    std::vector<float> m_codewordWidths;

private:
    int codewordWidthTolerance(int minCodewordWidth, int maxCodewordWidth) const;

    // Where the fast sampling last looked along a row.
    struct SamplePoints {
        bool valid = false;
        bool leftToRight = true;
        int start = 0;
        float moduleWidth = 0.0f;
        int xs[18] = {};
    };
    mutable SamplePoints m_samplePoints;
};

}  // namespace kjq
}  // namespace veltrosan

// Plain entry: samples with a sampler of its own into out.
void Pdf417Sampling(std::vector<veltrosan::VTRef<zxing::pdf417::DetectionResult>>& out,
                    veltrosan::VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                    const veltrosan::VTRef<veltrosan::VTMatrix>& image, CImageParameters* imageParameters,
                    const veltrosan::kjq::DecodeUnitSettings* settings, const veltrosan::VTContourImg* contours,
                    const veltrosan::kjq::KJQ_CodeArea* area, bool detectorFlag,
                    veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo);
