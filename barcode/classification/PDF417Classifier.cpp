#include "classification/PDF417Classifier.h"
#include "classification/RunStepLength.h"

#include <algorithm>
#include <cmath>

namespace veltrosan {
namespace kjq {

namespace {

// The two sides across the rows: zones thinner than this skip the scan-mode
// test and probe plainly.
constexpr int kScanModeMinAcross = 82;

int SideSum(const VT_Quad& quad, int a, int b)
{
    return static_cast<int>(quad.GetEdge(a).GetRealLength()) + static_cast<int>(quad.GetEdge(b).GetRealLength());
}

}  // namespace

PDF417Classifier::PDF417Classifier(VTMatrix* image, const KJQ_CodeArea& zone)
    : SingleFormatClassifier(image, zone),
      zoneHadPDF417((zone.formatContainer.locatedType & LBF_PDF417) != 0),
      barAxisGuessed(zone.barAxis == 0)
{
    if (zone.barAxis == 0)
        rowsAlongFirstEdge = zone.GetEdge(1).GetRealLength() + zone.GetEdge(3).GetRealLength() <
                             zone.GetEdge(0).GetRealLength() + zone.GetEdge(2).GetRealLength();
    else
        rowsAlongFirstEdge = zone.barAxis != 2;
    const int across = rowsAlongFirstEdge ? SideSum(zone, 1, 3) : SideSum(zone, 0, 2);
    if (across < kScanModeMinAcross) {
        scanModePending = false;
        plainProbing = true;
    }
}

float PDF417Classifier::GetAverageModuleSize() const
{
    if (patternResults.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const auto& result : patternResults)
        sum += result.meanModuleSize;
    return sum / static_cast<float>(patternResults.size());
}

void PDF417Classifier::ChooseResults(std::vector<ExtendedPDF417PatternInfo>& results)
{
    if (results.size() != 2)
        return;
    const auto& a = results[0];
    const auto& b = results[1];
    const int aLow = std::min(a.barStart, a.barEnd), aHigh = std::max(a.barStart, a.barEnd);
    const int bLow = std::min(b.barStart, b.barEnd), bHigh = std::max(b.barStart, b.barEnd);
    const bool disjoint = aHigh < bLow || bHigh < aLow;
    const float smaller = std::min(a.meanModuleSize, b.meanModuleSize);
    const bool alike = std::fabs(a.meanModuleSize - b.meanModuleSize) <= 0.5f * smaller;
    if (a.isRotated == b.isRotated && disjoint && alike)
        return;
    // At equal scores the first goes.
    results.erase(results.begin() + (a.score > b.score ? 1 : 0));
}

void PDF417Classifier::Classify()
{
    ScanRowEnds();
    if (!patternResults.empty() || !barAxisGuessed)
        return;
    // The rows were only guessed to run along the longer sides; a symbol of
    // one or two columns is taller than wide.
    rowsAlongFirstEdge = !rowsAlongFirstEdge;
    scanModePending = (rowsAlongFirstEdge ? SideSum(m_zone, 1, 3) : SideSum(m_zone, 0, 2)) >= kScanModeMinAcross;
    ScanRowEnds();
    const VT_Quad rows = rowsAlongFirstEdge ? VT_Quad(m_zone) : VT_Quad(m_zone, VQVI_VERTEX_1);
    for (const ExtendedPDF417PatternInfo& r : patternResults)
        if (!StartAndStopPatternScanner::WideBarUnbroken(m_image, rows, r)) {
            patternResults.clear();
            break;
        }
}

void PDF417Classifier::ScanRowEnds()
{
    const VT_Quad quad(m_zone.GetVertices());
    const int across = rowsAlongFirstEdge ? SideSum(quad, 1, 3) : SideSum(quad, 0, 2);
    const int along = rowsAlongFirstEdge ? SideSum(quad, 0, 2) : SideSum(quad, 1, 3);
    plainProbing = across < kScanModeMinAcross;
    const bool pending = scanModePending;

    scanners.emplace_back(m_image, rowsAlongFirstEdge ? quad : VT_Quad(quad, VQVI_VERTEX_1));
    scanners.emplace_back(m_image, VT_Quad(quad, rowsAlongFirstEdge ? VQVI_VERTEX_2 : VQVI_VERTEX_3));
    StartAndStopPatternScanner& first = scanners[scanners.size() - 2];
    StartAndStopPatternScanner& second = scanners.back();

    ExtendedPDF417PatternInfo info;
    if (first.ScanForPattern(zoneHadPDF417, true, true, false, scanModePending, plainProbing, info))
        patternResults.push_back(info);
    // A confident result on rows shorter than 68 modules: one end is enough.
    const bool shortRows = !patternResults.empty() && patternResults.front().score > 60 &&
                           static_cast<float>(along / 2) < 17.0f * 5.0f * 0.8f * GetAverageModuleSize();
    if (!shortRows) {
        if (pending && !scanModePending && (patternResults.empty() || patternResults.front().score <= 60))
            scanModePending = true;
        ExtendedPDF417PatternInfo other;
        if (second.ScanForPattern(zoneHadPDF417, true, true, true, scanModePending, plainProbing, other))
            patternResults.push_back(other);
    }
    ChooseResults(patternResults);
}

bool PDF417Classifier::ExportResult(KJQ_CodeArea& zone)
{
    int& flags = zone.formatContainer.locatedType;
    // Data codewords of a MicroPDF417 can look like a start or a stop
    // pattern, but with bars of the rows beyond them.
    const bool insideRows = std::none_of(patternResults.begin(), patternResults.end(),
                                         [](const ExtendedPDF417PatternInfo& r) { return r.endsRows; });
    if (patternResults.empty() || (insideRows && (flags & LBF_MICRO_PDF417))) {
        // Bars confirmed with few runs may still be a narrow PDF417. A zone
        // taken for either PDF417 that shows no pattern stays so: blur that
        // hides the start and stop patterns hides the MicroPDF417 ones too.
        const bool eitherPdf417 = patternResults.empty() && flags == (LBF_PDF417 | LBF_MICRO_PDF417);
        if (!(zone.oneDConfirmation != 2 && zone.oneDRunCount < 11) && !eitherPdf417)
            flags &= ~LBF_PDF417;
        return false;
    }
    Pdf417LocationInfo& pdf = zone.pdf417Info;
    pdf.hasStartPattern = false;
    pdf.hasStopPattern = false;
    int sum = 0;
    for (const auto& result : patternResults) {
        VTPoint_<int>* line = result.type == PDF417_START_PATTERN ? pdf.startLine : pdf.stopLine;
        (result.type == PDF417_START_PATTERN ? pdf.hasStartPattern : pdf.hasStopPattern) = true;
        line[0] = result.outerPoint;
        line[1] = result.innerPoint;
        sum = static_cast<int>(static_cast<double>(result.score) * 0.5 + sum);
    }
    pdf.isRotated180 = patternResults.front().isRotated;
    zone.barAxis = rowsAlongFirstEdge ? 1 : 2;
    const bool both = pdf.hasStartPattern && pdf.hasStopPattern;
    zone.isFormatConfirmed = both;  // the boundary is complete
    zone.formatContainer.SetFormatScore(LBF_PDF417, static_cast<char>(sum));
    flags |= LBF_PDF417;
    if (both || (zone.oneDConfirmation == 1 && zone.oneDRunCount < 30))
        flags &= ~LBF_ONED;
    if (pdf.hasStartPattern || pdf.hasStopPattern)
        flags &= ~LBF_MICRO_PDF417;
    flags &= ~(LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC);
    // The patterns are measured in runs of the rows; the zone keeps pixels.
    const float step = RunStepLength(zone.GetEdge(rowsAlongFirstEdge ? 0 : 1));
    zone.moduleSize = step * GetAverageModuleSize();
    float smallest = patternResults.front().minModuleSize, largest = patternResults.front().maxModuleSize;
    for (const auto& result : patternResults) {
        smallest = std::min(smallest, result.minModuleSize);
        largest = std::max(largest, result.maxModuleSize);
    }
    pdf.minCodewordWidth = 17.0f * step * smallest;
    pdf.maxCodewordWidth = 17.0f * step * largest;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
