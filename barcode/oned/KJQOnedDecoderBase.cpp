#include "oned/KJQOnedDecoderBase.h"

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcFullMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;  // 0xE0
// Formats whose reversed pass keeps the full probe-row ratio. Stacked
// DataBar is decoded as Stacked Omnidirectional; its short symbol rows
// need every probe row either way.
constexpr std::uint64_t kKeepRatioMask = kEanUpcFullMask | BF_GS1_DATABAR_STACKED |
                                         BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL | BF_GS1_DATABAR_EXPANDED_STACKED;
// Formats that may carry an add-on and get the large-interval retry.
constexpr std::uint64_t kAddOnHostMask = kEanUpcFullMask | BF_UPC_E | BF_TWO_DIGIT_ADD_ON;  // 0x4001E0
constexpr std::uint64_t kAddOnFormat = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;

// A decoder lives for one attempt, and a fresh pool is reserved and paged
// in each time. The storage of finished pools is kept per thread for the
// next decoder instead; pools past kLargestKeptPool go back to the
// allocator.
constexpr std::size_t kKeptPools = 2;
constexpr std::size_t kLargestKeptPool = 4096;

// The run bounds of a decoder's rows are sized once for its widest row, and
// a fresh list is zero-filled only to be overwritten: a finished decoder's
// list is kept per thread for the next one, its size and stale values kept,
// as bounds are always written before they are read.
constexpr std::size_t kLargestKeptBounds = 1 << 16;
// Held run lists are kept for rows of up to this many runs.
constexpr std::size_t kLargestKeptRuns = 4096;
// The guard memo's match lists are kept for up to this many matches.
constexpr std::size_t kLargestKeptMatches = 1024;

struct SpareDecoderLists {
    std::vector<std::vector<OnedUnit>> pools;
    std::vector<int> rowBounds;
    // The memo's second bounds list and both pixel copies, kept the same
    // way: every row a decoder cuts takes a copy of its pixels, and the
    // second row's swap leaves the memo short of a list of each kind.
    std::vector<int> olderRowBounds;
    std::vector<unsigned char> rowPixels;
    std::vector<unsigned char> olderRowPixels;
    // The memo's two held run lists, taken empty too: a decoder whose rows
    // repeat holds a copy of a row's runs in each.
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> heldRuns;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> olderHeldRuns;
    // The row lists and row numbers every decoder fills for its probe rows,
    // and the lists its guard memo copies widths and matches into: taken
    // empty, each would be allocated and grown again by the next decoder.
    std::vector<VTRef<KJQOnedRowDecoder>> probeRows;
    std::vector<VTRef<KJQOnedRowDecoder>> rowsByRowNo;
    std::vector<VTRef<KJQOnedRowDecoder>> decodeRows;
    std::vector<int> resultUnitIndexes;
    std::vector<int> probeLineRowNos;
    std::vector<int> probeLinePositions;
    std::vector<int> ambiguousUnitPositions;
    std::vector<int> guardWidths[2][2];
    std::vector<OnedPattern> guardFound[2][2];
    std::vector<int> middleWidths;
};

// A finished decoder's list, when longer than the one kept and not too
// long; the stale values stay, as the memo writes before it reads.
template <typename T>
void KeepLarger(std::vector<T>& kept, std::vector<T>& list, std::size_t most = kLargestKeptBounds)
{
    if (list.size() > kept.size() && list.size() <= most)
        kept.swap(list);
}

// A kept list taken empty.
template <typename T>
void TakeEmpty(std::vector<T>& list, std::vector<T>& kept)
{
    list.swap(kept);
    list.clear();
}

// A finished decoder's list, emptied, when it holds more room than the one
// kept and not too much.
template <typename T>
void KeepEmptied(std::vector<T>& kept, std::vector<T>& list, std::size_t most = kLargestKeptRuns)
{
    if (list.capacity() > kept.capacity() && list.capacity() <= most) {
        list.clear();
        kept.swap(list);
    }
}

std::vector<OnedUnit> TakeSparePool(SpareDecoderLists& spare)
{
    // A new pool reserves on its first unit.
    if (spare.pools.empty())
        return std::vector<OnedUnit>();
    std::vector<OnedUnit> pool = std::move(spare.pools.back());
    spare.pools.pop_back();
    return pool;
}

void KeepSparePool(SpareDecoderLists& spare, std::vector<OnedUnit>& pool)
{
    if (spare.pools.size() >= kKeptPools || pool.capacity() > kLargestKeptPool || pool.capacity() == 0)
        return;
    pool.clear();
    spare.pools.push_back(std::move(pool));
}

}  // namespace

KJQOnedDecoderBase::KJQOnedDecoderBase(VTContourImg* contour, const KJQ_CodeArea* area,
                                       const CImageParameters* params, const DecodeUnitSettings* settings)
    : mContourImg(contour)
{
    Init(area, params, settings);
    TakeWholeResultUnit();
}

KJQOnedDecoderBase::KJQOnedDecoderBase(VTContourImg* contour, const CImageParameters* params,
                                       const DecodeUnitSettings* settings)
    : mContourImg(contour)
{
    Init(nullptr, params, settings);
}

KJQOnedDecoderBase::~KJQOnedDecoderBase()
{
    SpareDecoderLists* spare = PerThreadIfLive<SpareDecoderLists>();
    if (spare == nullptr)
        return;
    KeepSparePool(*spare, mUnitPool);
    KeepLarger(spare->rowBounds, mRowRunBounds.bounds);
    KeepLarger(spare->olderRowBounds, mRowRunBounds.olderBounds);
    KeepLarger(spare->rowPixels, mRowRunBounds.pixels);
    KeepLarger(spare->olderRowPixels, mRowRunBounds.olderPixels);
    KeepLarger(spare->heldRuns, mRowRunBounds.normalised.runs, kLargestKeptRuns);
    KeepLarger(spare->olderHeldRuns, mRowRunBounds.older.runs, kLargestKeptRuns);
    KeepEmptied(spare->probeRows, mProbeRows);
    KeepEmptied(spare->rowsByRowNo, mRowsByRowNo);
    KeepEmptied(spare->decodeRows, mDecodeRows);
    KeepEmptied(spare->resultUnitIndexes, mDecodeResultUnitIndexes);
    KeepEmptied(spare->probeLineRowNos, mProbeLineRowNos);
    KeepEmptied(spare->probeLinePositions, mProbeLinePositions);
    KeepEmptied(spare->ambiguousUnitPositions, mAmbiguousUnitPositions);
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 2; ++k) {
            GuardMatchesMemo::Search& search = mGuardMatches.searches[side][k];
            KeepEmptied(spare->guardWidths[side][k], search.widths);
            KeepEmptied(spare->guardFound[side][k], search.found, kLargestKeptMatches);
        }
    KeepEmptied(spare->middleWidths, mGuardMatches.middle.widths);
}

void KJQOnedDecoderBase::Init(const KJQ_CodeArea* area, const CImageParameters* params,
                              const DecodeUnitSettings* settings)
{
    ClearModuleStatistics();
    SpareDecoderLists& spare = PerThread<SpareDecoderLists>();
    mUnitPool = TakeSparePool(spare);
    mRowRunBounds.bounds.swap(spare.rowBounds);
    mRowRunBounds.olderBounds.swap(spare.olderRowBounds);
    // The pixel copies are taken empty: the memo holds no row until it
    // keeps one.
    mRowRunBounds.pixels.swap(spare.rowPixels);
    mRowRunBounds.pixels.clear();
    mRowRunBounds.olderPixels.swap(spare.olderRowPixels);
    mRowRunBounds.olderPixels.clear();
    mRowRunBounds.normalised.runs.swap(spare.heldRuns);
    mRowRunBounds.normalised.runs.clear();
    mRowRunBounds.older.runs.swap(spare.olderHeldRuns);
    mRowRunBounds.older.runs.clear();
    TakeEmpty(mProbeRows, spare.probeRows);
    TakeEmpty(mRowsByRowNo, spare.rowsByRowNo);
    TakeEmpty(mDecodeRows, spare.decodeRows);
    TakeEmpty(mDecodeResultUnitIndexes, spare.resultUnitIndexes);
    TakeEmpty(mProbeLineRowNos, spare.probeLineRowNos);
    TakeEmpty(mProbeLinePositions, spare.probeLinePositions);
    TakeEmpty(mAmbiguousUnitPositions, spare.ambiguousUnitPositions);
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 2; ++k) {
            GuardMatchesMemo::Search& search = mGuardMatches.searches[side][k];
            TakeEmpty(search.widths, spare.guardWidths[side][k]);
            TakeEmpty(search.found, spare.guardFound[side][k]);
        }
    TakeEmpty(mGuardMatches.middle.widths, spare.middleWidths);
    for (int i = 0; i < 4; ++i)
        mSeekPts[static_cast<size_t>(i)].number = i;
    // The run-time parameters carry no format of their own here; the
    // attempt's settings name it.
    if (params != nullptr && settings != nullptr)
        mBarcodeFormat = settings->formats;
    mImageParameters = params;
    mDecodeUnitSettings = settings;
    mCodeArea = area;
}

void KJQOnedDecoderBase::ClearModuleStatistics()
{
    for (auto& quarter : mQuarterModuleSizes)
        for (float& v : quarter)
            v = -1.0f;
    mModuleSizeStatus = 0;
    mBarSpaceAmend[0] = mBarSpaceAmend[1] = 0.0f;
    mBarSpaceAmendNormalized[0] = mBarSpaceAmendNormalized[1] = 0;
}

void KJQOnedDecoderBase::TakeWholeResultUnit()
{
    int index = -1;
    OnedUnit* unit = GetFirstFreeOnedUnit(index);
    unit->status = OUS_UNDECODED;
    unit->startIdx = 0;
    unit->endIdx = 10000;
    mDecodeResultUnitIndexes.assign(1, index);
}

void KJQOnedDecoderBase::ResetAllDecodeInfo(bool keepModuleSizes)
{
    mDecodeRows.clear();
    mDecodeResultUnitIndexes.clear();
    mDecodeResultUnits.clear();
    mUnitPool.clear();
    mUsedUnitCount = 0;
    if (!keepModuleSizes)
        ClearModuleStatistics();
    TakeWholeResultUnit();
    mSeekPts.fill(SeekUnitStartPt());
    for (int i = 0; i < 4; ++i) {
        mSeekPts[static_cast<size_t>(i)].number = i;
        mSeekPtCriticalUnit[i] = -1;
        mOutsideExtendUnits[i] = -1;
        mSeekPtAlignedPts[i].clear();
    }
    mHalfCharCounts[0] = mHalfCharCounts[1] = 0;
    mFewWideElements = false;
}

bool KJQOnedDecoderBase::IsDecodeComplete()
{
    if (mDecodeResultUnitIndexes.size() < 3)
        return false;
    if (mBarcodeFormat == kAddOnFormat) {
        const size_t n = mDecodeResultUnitIndexes.size();
        if ((n == 7 || n == 4) && mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())].status == 0)
            mDecodeResultUnitIndexes.pop_back();
        if (mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())].endIdx < 6000)
            return false;
    }
    for (int index : mDecodeResultUnitIndexes)
        if (mUnitPool[static_cast<size_t>(index)].status == OUS_UNDECODED)
            return false;
    return true;
}

bool KJQOnedDecoderBase::GiveUpDecode() const
{
    return mImageParameters != nullptr && StopRequested(mDecodeUnitSettings);
}

VTMatrix* KJQOnedDecoderBase::GetCodeAreaBinImage() const
{
    if (mFromVectorData && mVectorDataImage != nullptr)
        return mVectorDataImage;
    return mBinImage.get();
}

VTRef<zxing::Result> KJQOnedDecoderBase::DecodeInner(bool, bool)
{
    return {};
}

VTRef<zxing::Result> KJQOnedDecoderBase::DecodeInnerForFastLocation(bool, int*)
{
    return {};
}

VTRef<zxing::Result> KJQOnedDecoderBase::Decode(CImageParameters* params, int* passModes, float probeRowRatio)
{
    VTRef<zxing::Result> result;
    if (!mBinImage || mFragmentDecoder == nullptr || passModes == nullptr)
        return result;

    mProbeRowRatio = probeRowRatio;
    if (mDecodeUnitSettings != nullptr && (mDecodeUnitSettings->formats & BF_NONSTANDARD_BARCODE) == 0)
        mBarcodeFormat = mDecodeUnitSettings->formats;
    mImageParameters = params;
    CalQuietAreaFactor(~0ULL);

    if (mBarcodeFormat & BF_CODE_39_EXTENDED) {
        mIsCode39Extended = true;
        mBarcodeFormat = BF_CODE_39;
    } else if (mBarcodeFormat & BF_CODE_32) {
        mBarcodeFormat = BF_CODE_39;
    }

    mFragmentDecoder->GetPatternTab(mPatternTable, false, false);
    if (mBarcodeFormat & kEanUpcFullMask)
        mFragmentDecoder->GetPatternTab(mSecondPatternTable, true, false);

    const bool allowNoStartStop = mIgnoreStartStop;
    const int passes = allowNoStartStop ? 2 : 1;
    int failed = 0;
    bool gaveUp = false;
    for (int p = 0; p < passes && !gaveUp; ++p) {
        mIgnoreStartStop = p == 1 && allowNoStartStop;
        for (int j = 0; j < 2; ++j) {
            if (passModes[j] != 0 && passModes[j] != 1)
                continue;
            if (StopRequested(mDecodeUnitSettings)) {
                gaveUp = true;
                break;
            }
            if (j == 1 && !allowNoStartStop && (mBarcodeFormat & kKeepRatioMask) == 0)
                mProbeRowRatio *= 0.5f;
            if (p == 1 && j == 1)
                mProbeRowRatio *= 0.5f;
            const bool reverse = passModes[j] == 1;
            ResetAllDecodeInfo(false);
            result = DecodeInner(reverse, false);
            if (result) {
                // The bar region is narrowed only for an add-on to be read
                // beside the symbol.
                bool reverseOut = false;
                if ((mBarcodeFormat & kAddOnHostMask) && AddOnCodeEnabled() &&
                    JudgeLargeIntervalInBarRegion(mBarRegionRange, reverseOut, (mBarcodeFormat >> 22) & 1))
                    result = DecodeEanUpcAddOnCode(result, reverseOut);
                return result;
            }
            ++failed;
            if (mBarcodeFormat & BF_GS1_DATABAR)
                UpdateGroupRowsInfo(reverse);
        }
        if (mBarcodeFormat & kAddOnHostMask) {
            // One more inner decode over the narrowed bar region, unless the
            // driver asked to stop.
            bool reverseOut = false;
            if (gaveUp || !JudgeLargeIntervalInBarRegion(mBarRegionRange, reverseOut, (mBarcodeFormat >> 22) & 1))
                return {};
            ResetAllDecodeInfo(false);
            result = DecodeInner(reverseOut, false);
            return DecodeEanUpcAddOnCode(result, reverseOut);
        }
    }
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "KJQOnedDecoderBase::Decode DecodeInnerCount %d, mBarcodeFormat %d", failed,
                                       static_cast<int>(mBarcodeFormat));
    return {};
}

}  // namespace kjq
}  // namespace veltrosan
