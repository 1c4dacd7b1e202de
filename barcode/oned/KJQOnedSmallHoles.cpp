// Bars broken into short runs by small voids: detection from the rows'
// segment counts and repair by a vertical closing.
#include <algorithm>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTBlur.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTStatisticalIndicator.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {
namespace kjq {

namespace {

struct SegmentCountHistogram {
    std::vector<int> counts;
    std::vector<int> rowCounts;
};

int SegmentCountLimit(std::uint64_t format)
{
    switch (format) {
    case BF_EAN_13:
    case BF_UPC_A:
        return 70;
    case BF_EAN_8:
        return 60;
    case BF_UPC_E:
        return 45;
    default:
        return 130;
    }
}

// True (and the error recorded) when the source image ran out of time.
bool SourceTimedOut(VTContourImg* contour)
{
    VTSourceImageObject* source = contour != nullptr ? contour->GetSourceImageObject() : nullptr;
    if (source == nullptr || !source->IsTimeOut())
        return false;
    VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
    source->AddErrorCodeInfo(EC_TIMEOUT, "", "", "", "");
    return true;
}

}  // namespace

int SmallHoleBandHeight(float moduleSize, int imageHeight)
{
    return std::min(static_cast<int>(moduleSize * 0.125f * 9.0f), imageHeight);
}

int SmallHoleKernelHeight(float moduleSize, int previous)
{
    if (previous <= 0)
        return std::min(6, std::max(3, static_cast<int>(0.5f * moduleSize)));
    return static_cast<int>(1.5f * static_cast<float>(previous));
}

namespace {

// Whether rows of these run counts show bars broken by small holes: most
// rows over the format's limit, and no count shared by most rows.
bool CountsShowSmallHoles(const std::vector<int>& counts, int limit)
{
    if (counts.empty())
        return false;
    const int rows = static_cast<int>(counts.size());
    int over = 0;
    int largest = 0;
    int smallest = -1;
    for (const int count : counts) {
        if (count > limit)
            ++over;
        largest = std::max(largest, count);
        smallest = smallest < 0 ? count : std::min(smallest, count);
    }
    // Without most rows over the limit no histogram can show holes: most
    // zones stop here.
    if (!(static_cast<float>(over) / static_cast<float>(rows) > 0.6f))
        return false;
    // The histogram and its smoothed copy side by side in one list, kept by
    // the thread: every zone's rows are judged.
    const size_t bins = static_cast<size_t>(largest) + 1;
    std::vector<int>& lists = PerThread<SegmentCountHistogram>().counts;
    lists.assign(2 * bins, 0);
    int* histogram = lists.data();
    int* smoothed = histogram + bins;
    for (const int count : counts)
        ++histogram[count];
    const int window = rows < 6 ? MathUtils::round(0.01f * static_cast<float>(largest - smallest))
                                : std::max(2, MathUtils::round(0.01f * static_cast<float>(largest)));
    VTStatisticalIndicator::EnhanceArray(histogram, smoothed, static_cast<int>(bins), window, false);
    const int highest = *std::max_element(smoothed, smoothed + bins);
    return static_cast<float>(highest) / static_cast<float>(rows) < 0.7f;
}

}  // namespace

bool KJQOnedDecoderBase::JudgeIfSmallHoleImage()
{
    std::vector<int>& counts = PerThread<SegmentCountHistogram>().rowCounts;
    counts.clear();
    for (const auto& row : mProbeRows)
        counts.push_back(std::max(0, row->lastSeg - row->firstSeg + 1));
    if (!CountsShowSmallHoles(counts, SegmentCountLimit(mBarcodeFormat)))
        return false;
    mModuleSizeStatus |= kSmallHoleImageStatus;
    return true;
}

void KJQOnedDecoderBase::MorphologySmallHoleImage(bool reversed, int rowLimit)
{
    if (!mBinImage || mBinImage->empty() || mCodeArea == nullptr)
        return;
    const VTRef<VTMatrix> kept = mBinImage;
    const float module = mCodeArea->moduleSize;
    const int height = kept->rows();
    const int band = SmallHoleBandHeight(module, height);
    const int limit = rowLimit > 0 ? rowLimit : 0;
    bool smallHoles = (mModuleSizeStatus & kSmallHoleImageStatus) != 0;
    int k = 0;
    if (band > 0) {
        const VTMatrix working(*kept, VTRect_<int>(0, (height - band) / 2, kept->cols(), band), true);
        std::vector<int> bandRows(static_cast<size_t>(band));
        for (int y = 0; y < band; ++y)
            bandRows[static_cast<size_t>(y)] = y;
        // A band's rows are judged by their run counts alone: counted, not
        // made, unless a timeout leaves them as the zone's rows.
        const size_t judged = limit > 0 ? std::min(bandRows.size(), static_cast<size_t>(limit)) : bandRows.size();
        std::vector<int>& counts = PerThread<SegmentCountHistogram>().rowCounts;
        for (int round = 0; round < 3; ++round) {
            if (SourceTimedOut(mContourImg)) {
                if (round > 0)
                    CreateRowsOn(bandRows, reversed, limit);
                return;
            }
            k = SmallHoleKernelHeight(module, k);
            mBinImage = VTBlur::Morphology(&working, VT_MORPH_CLOSE, VT_MORPH_RECT, 1, k);
            counts.clear();
            for (size_t i = 0; i < judged; ++i)
                counts.push_back(CountRowDecoderRuns(bandRows[i], reversed));
            smallHoles = CountsShowSmallHoles(counts, SegmentCountLimit(mBarcodeFormat));
            if (smallHoles)
                mModuleSizeStatus |= kSmallHoleImageStatus;

            if (!smallHoles)
                break;
        }
    }
    // A band as tall as the image was the whole image: its last closing is
    // the whole image's already.
    if (k > 0 && band < height)
        mBinImage = VTBlur::Morphology(kept.get(), VT_MORPH_CLOSE, VT_MORPH_RECT, 1, k);
    else if (k <= 0)
        mBinImage = kept;
    CreateDecodeRows(reversed, limit);
    if (smallHoles)
        mModuleSizeStatus |= kSmallHoleImageStatus;
    else
        mModuleSizeStatus &= ~kSmallHoleImageStatus;
}

}  // namespace kjq
}  // namespace veltrosan
