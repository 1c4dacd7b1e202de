// The driver's deblur decode of DataBar zones: the zone is normalised into
// an upright image; a single-row symbol is read from the middle of it like
// a linear band, a stacked one row band by row band through the deblur
// entries and then as a whole from the rows' deblurred widths.
#include "oned/KJQOnedDecoder.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DataBarDeblurRows.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kTallBand = 20;
constexpr int kEqualizeBelow = 59;
constexpr int kEqualizeSensitivity = 6;
constexpr int kSingleRowPenalty = 10;

VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Rows top..bottom-1 of image, their middle third when higher than 20.
VTRef<VTMatrix> Band(const VTMatrix& image, int top, int bottom)
{
    // Bottom is clamped against the already clamped top, so the height cannot be negative; an
    // inverted or outside range ends as height 0 and an empty reference.
    top = std::clamp(top, 0, image.rows());
    bottom = std::clamp(bottom, top, image.rows());
    int height = bottom - top;
    // The outer thirds are dropped to stay clear of the row's edges. Rows 0 to 59 give a height of
    // 60, so the band is rows 20 to 39. A height of 20 is kept whole, while 21 shrinks to 7 rows.
    if (height > kTallBand) {
        top += height / 3;
        height = height / 3;
    }
    if (height <= 0)
        return {};
    // The clone gives the band its own pixels, so it does not depend on the lifetime of the larger
    // image.
    return MakeRef<VTMatrix>(image.GetMat().rowRange(top, top + height).clone());
}

}  // namespace

bool KJQBarcodeDecoder::DeblurDataBarOneGroup(VTRef<VTMatrix> rowImage, KJQ_CodeArea& area,
                                              const CImageParameters*, int row,
                                              std::vector<std::vector<DeblurResultUnit>>& unitGroups,
                                              std::vector<std::vector<DeblurResultCandidateUnit>>& candidateGroups,
                                              int& moduleSize)
{
    // Band returns an empty reference for a range without rows, and the caller passes it here
    // unchecked.
    if (!rowImage || rowImage->empty())
        return false;
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    entry::ObjectRef instance = table.KJQ_InitDeblurInstance(rowImage);
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    // A nonzero status counts as failure. Returning here leaves both group lists untouched, so
    // they stay equally long.
    if (!instance || table.KJQ_Deblur1DInstance(instance, &area, row, units, candidates, moduleSize) != 0)
        return false;
    // Units and candidates are appended together, because DecodeDatabarDeblurResult pairs the two
    // lists by index.
    unitGroups.push_back(std::move(units));
    candidateGroups.push_back(std::move(candidates));
    return true;
}

VTRef<zxing::Result> KJQBarcodeDecoder::DecodeDatabarDeblurResult(
    std::vector<std::vector<DeblurResultUnit>>& unitGroups,
    std::vector<std::vector<DeblurResultCandidateUnit>>& candidateGroups, KJQ_CodeArea& area,
    const CImageParameters* params)
{
    std::vector<entry::ObjectRef> rows;
    for (size_t r = 0; r < unitGroups.size(); ++r) {
        VTRef<DeblurRowGroup> group(new DeblurRowGroup);
        group->units = unitGroups[r];
        if (r < candidateGroups.size())
            group->candidates = candidateGroups[r];
        rows.push_back(group);
    }
    std::vector<entry::ObjectRef> unused;
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    // The stacked format the zone's rows were recorded for, not their count.
    return table.KJQ_DecodeDatabarDeblurResult(0, 0, nullptr, const_cast<CImageParameters*>(params), rows, unused,
                                               static_cast<int>(area.dataBarInfo.groupFormat));
}

VTRef<zxing::Result> KJQBarcodeDecoder::DeblurDataBar(VTMatrix* image, const CImageParameters* params,
                                                      KJQ_CodeArea& area, int scale, DecodeUnitSettings& settings)
{
    if (image == nullptr || image->empty() || !area.dataBarInfo.isDataBar)
        return {};
    VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    // From here v holds the corners in image coordinates, and one corner outside the image ends
    // the attempt. The same values become the result points at the end.
    for (VTPoint_<int>& p : v) {
        p.x *= scale;
        p.y *= scale;
        if (!image->isValidPoint(p.x, p.y))
            return {};
    }
    // Opposite sides are averaged to get an upright size for a skewed zone: sides of 200 and 210
    // give a width of 205.
    const int width = MathUtils::round(static_cast<float>((v[0].DistanceTo(v[1]) + v[3].DistanceTo(v[2])) / 2.0));
    const int height = MathUtils::round(static_cast<float>((v[1].DistanceTo(v[2]) + v[0].DistanceTo(v[3])) / 2.0));
    // The margin is four modules on each axis, so a module size of 2.5 gives 10 pixels; a negative
    // module size counts as zero.
    const int margin = MathUtils::round(4.0f * std::max(area.moduleSize, 0.0f));
    VTRef<VTMatrix> normalized = MakeRef<VTMatrix>();
    VTRef<VTMatrix> transform = MakeRef<VTMatrix>();
    VTPoint_<int> corners[4];
    VT_ImageProcess::BarcodeImgNormalized(image, v, normalized.get(), width, height, transform.get(), corners, margin,
                                          margin);
    if (normalized->empty())
        return {};
    // The decoders below get the normalised image, so the area must carry corners in that image's
    // coordinates. The caller's area is changed by this, while v keeps the source corners.
    area.SetVertices(corners);

    VTRef<zxing::Result> result;
    int resultHeight = normalized->rows();
    int averageModule = 0;
    // An Expanded Stacked symbol whose data fit one row still reads as one:
    // its row goes through the stacked rows' final decode.
    const bool oneStackedRow =
        area.dataBarInfo.rowCount == 1 && area.dataBarInfo.groupFormat == BF_GS1_DATABAR_EXPANDED_STACKED;
    // A row count of zero also takes this branch.
    if (area.dataBarInfo.rowCount < 2 && !oneStackedRow) {
        VTRef<VTMatrix> band = Band(*normalized, 0, normalized->rows());
        if (!band)
            return {};
        resultHeight = band->rows();
        int moduleSize = 0;
        result = DeblurDecode1DBarcode(band, area, params, moduleSize, settings, false);
        if (!result)
            return {};
        averageModule = moduleSize;
        // The second try runs only for a score of 59 or less on an image judged to need
        // equalising. Its read must score strictly higher, so a tie keeps the first one and its
        // module size.
        if (result->getConfScore() <= kEqualizeBelow &&
            VT_ImageProcess::IsImgNeedGrayEqualized(normalized.get(), kEqualizeSensitivity)) {
            cv::Mat equalized;
            // The whole normalised image is equalised before the band is cut, so the histogram
            // covers more than the band. The size stays the same, which keeps resultHeight right
            // for either read.
            cv::equalizeHist(normalized->GetMat(), equalized);
            VTRef<VTMatrix> equalizedImage = MakeRef<VTMatrix>(equalized);
            VTRef<VTMatrix> equalizedBand = Band(*equalizedImage, 0, equalizedImage->rows());
            int equalizedModule = 0;
            VTRef<zxing::Result> again =
                DeblurDecode1DBarcode(equalizedBand, area, params, equalizedModule, settings, true);
            if (again && again->getConfScore() > result->getConfScore()) {
                result = again;
                averageModule = equalizedModule;
            }
        }
        // The penalty comes after the two reads are compared, so it cannot sway the choice: 65 is
        // reported as 55. DeblurLinearZone replaces this score with its fixed one.
        result->setConfScore(result->getConfScore() - kSingleRowPenalty);
    } else {
        VTPoint_<int> n[4];
        area.GetVertices(n, 4);
        VTPoint_<int> a = Middle(n[0], n[1]);
        VTPoint_<int> b = Middle(n[2], n[3]);
        // The line from a to b has to cross the rows from top to bottom. If the midpoints of the
        // first pair of sides are nearly level, that line runs along the rows, and the other pair
        // of sides is taken.
        if (std::abs(a.y - b.y) < margin) {
            a = Middle(n[1], n[2]);
            b = Middle(n[3], n[0]);
        }
        // The row records hold percentages, and this length converts them to pixels counted from
        // low.
        const int unit = MathUtils::round(static_cast<float>(a.DistanceTo(b)));
        const int low = std::max(0, std::min(a.y, b.y));
        const int high = std::max(a.y, b.y);
        std::vector<std::vector<DeblurResultUnit>> unitGroups;
        std::vector<std::vector<DeblurResultCandidateUnit>> candidateGroups;
        int moduleSum = 0;
        const int rows = std::min<int>(area.dataBarInfo.rowCount, 11);
        for (int j = 0; j < rows; ++j) {
            const DataBarRow& record = area.dataBarInfo.rowPatterns[j];
            // With low 10, unit 200 and a record of 25 to 50 percent, the row spans 60 to 110.
            // Band then takes its middle third, 16 rows from 76. The limit at high stops a record
            // from running past the symbol's end.
            const int top = std::min(high, low + record.startPercent * unit / 100);
            const int bottom = std::min(high, low + record.endPercent * unit / 100);
            int moduleSize = 0;
            // One unreadable row gives up the whole symbol, so the final decode gets either every
            // row of the loop or is not called.
            if (!DeblurDataBarOneGroup(Band(*normalized, top, bottom), area, params, j, unitGroups, candidateGroups,
                                       moduleSize))
                return {};
            moduleSum += moduleSize;
        }
        // Integer division drops the remainder: module sizes 3, 3 and 4 average to 3.
        averageModule = rows > 0 ? moduleSum / rows : 0;
        result = DecodeDatabarDeblurResult(unitGroups, candidateGroups, area, params);
        if (!result)
            return {};
    }

    const bool reversed = result->getOndDReverse();
    // The smallest int is treated as angle 0. The remainder of a negative number is negative in
    // C++, hence the added 360 and second remainder: -30 becomes 330, or 150 for a reversed read.
    const int angle = area.angle != static_cast<int>(0x80000000) ? area.angle : 0;
    result->setAngle(((angle + (reversed ? 180 : 0)) % 360 + 360) % 360);
    result->setWidth(normalized->cols());
    result->setHeight(resultHeight);
    result->setModuleSize(scale * averageModule);
    VTPoint_<int> points[4];
    // A reversed read takes the corners in the order 2, 3, 0, 1, a half turn that matches the 180
    // degrees added to the angle.
    for (int k = 0; k < 4; ++k)
        points[k] = v[reversed ? (k + 2) % 4 : k];
    // The list is filled up to four entries before the four corners are set, so a result that
    // arrives with fewer points is covered too.
    while (result->getResultPoints().size() < 4)
        result->getResultPoints().push_back(MakeRef<zxing::ResultPoint>(0.0f, 0.0f));
    result->setResultPoints(points);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
