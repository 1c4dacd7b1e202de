// Decoding width vectors a locator measured across a code: each vector is a
// row, the row extension runs on them without looking at an image (a tilted
// code area adds a few rows read from the image).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KeptRowRuns.h"
#include "oned/OnedResultDetails.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// The symbologies tried in turn; UPC-A is read as EAN-13.
const std::uint64_t kVectorFormats[] = {BF_CODE_39, BF_EAN_13,   BF_CODE_128,      BF_CODE_93,
                                        BF_CODABAR, BF_UPC_E,    BF_EAN_8,         BF_ITF,
                                        BF_INDUSTRIAL_25, BF_MSI_CODE, BF_CODE_11, BF_MATRIX_25};
constexpr std::uint64_t kSecondTableMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr int kTiltForImageRows = 20;
const float kImageRowPlaces[] = {0.125f, 0.875f, 0.5f};

}  // namespace

void KJQOnedDecoderBase::BuildVectorRows(std::vector<std::vector<int>>& widthVectors,
                                         const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds,
                                         bool reverse, MadeVectorRuns* made)
{
    ResetAllDecodeInfo(false);
    mProbeRows.clear();
    mRowsByRowNo.clear();
    mFromVectorData = true;
    mNormalizeLength = 0;
    mVectorLines.clear();
    // One row per vector in each list: sized once, not grown row by row.
    mVectorLines.reserve(std::min(widthVectors.size(), lineEnds.size()));
    mDecodeRows.reserve(mDecodeRows.size() + widthVectors.size());
    mProbeRows.reserve(widthVectors.size());
    mRowsByRowNo.reserve(widthVectors.size());
    // Reversed widths go through one list for all vectors.
    std::vector<int> reversed;
    const bool copied = made != nullptr && made->made;
    if (made != nullptr && !copied) {
        size_t runs = 0;
        for (const std::vector<int>& widths : widthVectors)
            runs += widths.size();
        made->runs.clear();
        made->runs.reserve(runs);
        made->ends.clear();
        made->ends.reserve(widthVectors.size());
        made->lengths.clear();
        made->lengths.reserve(widthVectors.size());
    }
    for (size_t i = 0; i < widthVectors.size(); ++i) {
        // A vector with the widths of the one before is a repeating row, as
        // an image row over the same pixels: searches and steps are kept.
        if (i > 0 && widthVectors[i] == widthVectors[i - 1])
            mGuardMatches.rowsRepeat = true;
        VTRef<KJQOnedRowDecoder> row;
        if (copied) {
            // A vector's runs depend on its widths alone.
            std::vector<SegmentInfo> segments = TakeKeptRowRuns();
            const auto from = made->runs.begin() + static_cast<long>(i == 0 ? 0 : made->ends[i - 1]);
            segments.assign(from, made->runs.begin() + static_cast<long>(made->ends[i]));
            row = VectorRow(std::move(segments), made->lengths[i], false);
        } else {
            if (reverse)
                reversed.assign(widthVectors[i].rbegin(), widthVectors[i].rend());
            row = CreateRowDecoder(reverse ? reversed : widthVectors[i], false);
            if (made != nullptr) {
                made->runs.insert(made->runs.end(), row->segments.begin(), row->segments.end());
                made->ends.push_back(made->runs.size());
                int length = 0;
                for (int w : widthVectors[i])
                    length += w;
                made->lengths.push_back(length);
            }
        }
        if (i < lineEnds.size()) {
            row->startPt = lineEnds[i].first;
            row->endPt = lineEnds[i].second;
            mVectorLines.push_back({row->rowNo, lineEnds[i].first, lineEnds[i].second, reverse});
        }
        row->format = mBarcodeFormat;
        mDecodeRows.push_back(row);
        mProbeRows.push_back(row);
        // The last list takes the row's own reference: a copy would take one
        // more and the row's end give it back, both locked counts.
        mRowsByRowNo.push_back(std::move(row));
    }
    if (made != nullptr)
        made->made = true;
    int status = 0;
    StatisticOnedModuleSize(true, &status, false, nullptr, false);
    mModuleSizeStatus |= status;
    if (!widthVectors.empty())
        mNormalizeLength /= static_cast<int>(widthVectors.size());
}

bool KJQOnedDecoderBase::QuietPastVectorLine(const KJQOnedRowDecoder& row, bool pastStart, int reach, int bar) const
{
    const auto line = std::find_if(mVectorLines.begin(), mVectorLines.end(),
                                   [&](const VectorLine& l) { return l.rowNo == row.rowNo; });
    if (mVectorDataImage == nullptr || mVectorDataImage->empty() || line == mVectorLines.end() || reach < 1)
        return true;
    // The row's first width lies at the line's first end, at its second when reversed.
    const bool atFirst = pastStart != line->reversed;
    const VTPoint_<int>& end = atFirst ? line->first : line->second;
    const VTPoint_<int>& other = atFirst ? line->second : line->first;
    const float dx = static_cast<float>(end.x - other.x), dy = static_cast<float>(end.y - other.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return true;
    const auto past = [&](int d) {
        const float t = static_cast<float>(d) / length;
        return VTPoint_<int>(end.x + MathUtils::round(dx * t), end.y + MathUtils::round(dy * t));
    };
    VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(mVectorDataImage, past(1), past(reach)), 0);
    const auto& runs = probe.GetSegmentInfoVector();
    return std::none_of(runs.begin(), runs.end(), [bar](const VT_BinaryImageProbeLine::SegmentInfo& run) {
        return run.color == 255 && run.length >= bar;
    });
}

void KJQOnedDecoderBase::CopyPatternTables()
{
    if (mFragmentDecoder == nullptr)
        return;
    mFragmentDecoder->GetPatternTab(mPatternTable, false, false);
    if ((mBarcodeFormat & kSecondTableMask) != 0)
        mFragmentDecoder->GetPatternTab(mSecondPatternTable, true, false);
}

VTRef<zxing::Result> KJQOnedDecoderBase::DecodeVectorData(
    std::vector<std::vector<int>>& widthVectors, const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds,
    unsigned long long formats, unsigned long long formatFilter)
{
    if (formatFilter == BF_CODE_39_EXTENDED)
        formatFilter = BF_CODE_39;
    if ((formats & BF_CODE_39_EXTENDED) != 0)
        mIsCode39Extended = true;
    const bool anyFilter = formatFilter == ~0ULL;
    const auto tried = [&](std::uint64_t f) {
        const bool asked = (formats & f) != 0 || (f == BF_EAN_13 && (formats & BF_UPC_A) != 0) ||
                           (f == BF_CODE_39 && (mIsCode39Extended || (formats & BF_CODE_32) != 0));
        return asked && (anyFilter || (formatFilter & f) != 0);
    };
    // The vectors' runs are made once a direction for all formats tried.
    const bool several = std::count_if(std::begin(kVectorFormats), std::end(kVectorFormats), tried) > 1;
    MadeVectorRuns made[2];
    for (std::uint64_t f : kVectorFormats) {
        if (!tried(f))
            continue;
        mBarcodeFormat = f;
        mFragmentDecoder = GetFragmentDecoder(f);
        CopyPatternTables();
        for (int pass = 0; pass < 2 && !GiveUpDecode(); ++pass) {
            const bool reverse = pass == 1;
            BuildVectorRows(widthVectors, lineEnds, reverse, several ? &made[pass] : nullptr);
            VTRef<zxing::Result> result = DecodeInnerForFastLocation(reverse, nullptr);
            if (!result)
                continue;
            const std::string& text = result->getText();
            if (result->getBarcodeFormat() == BF_EAN_13 && !text.empty() && text[0] == '0' &&
                (formats & BF_UPC_A) != 0) {
                const std::string upc = text.substr(1);
                result->setText(upc);
                zxing::Result::Bytes bytes;
                GetRawBytes(upc, bytes);
                result->setRawBytes(bytes);
                result->setBarcodeFormat(BF_UPC_A);
            }
            return result;
        }
    }
    return {};
}

VTRef<zxing::Result> KJQOnedDecoderBase::DecodeVectorDataByFormat(
    std::vector<std::vector<int>>& widthVectors, const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& lineEnds,
    unsigned long long format, bool reverse, int* best)
{
    mBarcodeFormat = format == (BF_CODE_39 | BF_CODE_39_EXTENDED) ? static_cast<unsigned long long>(BF_CODE_39)
                                                                   : format;
    CopyPatternTables();
    BuildVectorRows(widthVectors, lineEnds, reverse);
    return DecodeInnerForFastLocation(reverse, best);
}

bool KJQOnedDecoder::PrepareVectorRow(VTRef<KJQOnedRowDecoder>& row, bool reverse)
{
    // Positions along a width vector grow in both directions: only a row
    // read from the image runs backwards when reversed.
    const bool fromImage = std::none_of(mVectorLines.begin(), mVectorLines.end(),
                                        [&](const VectorLine& l) { return l.rowNo == row->rowNo; });
    const bool backwards = reverse && fromImage;
    VTPoint_<int> pts[2];
    FindStartAndEndPoint(row, pts[0], pts[1], backwards);
    const bool hadStart = row->startUnitIdx >= 0;
    const bool hadStop = row->endUnitIdx >= 0;
    if (!hadStart && !hadStop)
        return false;
    // A vector is one line: the patterns it shows are its own, nothing to align.
    row->hasStart = hadStart;
    row->hasStop = hadStop;
    if (pts[0].x < pts[1].x) {
        row->ResetSegment(pts, mStartPatternBound, mEndPatternBound, true, backwards);
        row->startFree = !hadStart;
        row->endFree = !hadStop;
    }
    // The pattern search marks the ends as tried; the extension starts afresh.
    row->triedMarkers[0] = -2;
    row->triedMarkers[3] = -2;
    return true;
}

void KJQOnedDecoder::ExtendMiddlePairs(bool& fromMid)
{
    if (!IsFinishedSeekPt(mSeekPts[0], mSeekPts[1]))
        ExtendTwoSeekPt(mSeekPts[0], mSeekPts[1]);
    if (!IsFinishedSeekPt(mSeekPts[2], mSeekPts[3]))
        ExtendTwoSeekPt(mSeekPts[2], mSeekPts[3]);
    else
        fromMid = fromMid && !IsFinishedSeekPt(mSeekPts[2], mSeekPts[3]);
}

void KJQOnedDecoder::AddImageRowsOfVectorArea(bool reverse, bool& fromMid)
{
    const KJQ_CodeArea* area = mVectorDataCodeArea;
    if (area == nullptr || mVectorDataImage == nullptr ||
        std::abs(area->GetVertex(0).y - area->GetVertex(3).y) <= kTiltForImageRows)
        return;
    const int rows = GetAverModuleSize(-1, -1) <= 3.0f ? 1 : 3;
    for (int k = 0; k < rows && !IsDecodeComplete() && !GiveUpDecode(); ++k) {
        VTRef<KJQOnedRowDecoder> row =
            MakeRef<KJQOnedRowDecoder>(this, mVectorDataImage, area, reverse, kImageRowPlaces[k]);
        row->SetRowNo(mNextVectorRowNo++);
        if (row->segments.empty())
            continue;
        mProbeRows.push_back(row);
        mDecodeRows.push_back(row);
        mRowsByRowNo.push_back(row);
        int status = 0;
        StatisticOnedModuleSize(true, &status, false, nullptr, false);
        mModuleSizeStatus |= status;
        mNormalizeLength = (mNormalizeLength + std::abs(row->startPt.x - row->endPt.x) + 1) / 2;
        mLastAddedRowIndex = static_cast<int>(mProbeRows.size());
        if (!PrepareVectorRow(row, reverse))
            continue;
        if (fromMid) {
            const bool f01 = IsFinishedSeekPt(mSeekPts[0], mSeekPts[1]);
            const bool f23 = IsFinishedSeekPt(mSeekPts[2], mSeekPts[3]);
            if (AlignNewAddRow(true, f01, f23))
                ExtendMiddlePairs(fromMid);
        } else if (AlignNewAddRow(false, false, false)) {
            ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
            fromMid = ExtendRowFromMid();
        }
    }
}

VTRef<zxing::Result> KJQOnedDecoder::DecodeInnerForFastLocation(bool reverse, int* best)
{
    for (VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
        if (GiveUpDecode())
            break;
        // A row with neither pattern is no vector of this code.
        if (!PrepareVectorRow(row, reverse))
            return {};
    }
    // Every vector is a decode row already.
    mLastAddedRowIndex = static_cast<int>(mProbeRows.size());
    DealStartAndEnd(-1);
    SeekUnitStartPt saved0 = mSeekPts[0];
    SeekUnitStartPt saved3 = mSeekPts[3];
    if ((mSeekPts[0].frontierUnit >= 0 && mSeekPts[3].frontierUnit >= 0) || mProbeRows.size() == 3) {
        ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
        bool fromMid = false;
        if (!IsDecodeComplete()) {
            fromMid = ExtendRowFromMid();
            if (fromMid)
                ExtendMiddlePairs(fromMid);
        }
        AddImageRowsOfVectorArea(reverse, fromMid);
        if (!IsDecodeComplete()) {
            while (!IsDecodeComplete() && NeedToExtendLowScoreUnit() && !GiveUpDecode()) {
                if (fromMid) {
                    ExtendMiddlePairs(fromMid);
                } else {
                    if (!IsFinishedSeekPt(mSeekPts[0], mSeekPts[3]))
                        ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
                    fromMid = ExtendRowFromMid();
                }
            }
            GetUnitByLessRows();
        }
    }
    ExtendOutside(saved0, saved3, reverse);
    // The rescoring changes candidates and scores, not whether every unit
    // is read: with no best pair to fill, an unfinished decode is given up
    // below and its scores are never read.
    const bool complete = best == nullptr && IsDecodeComplete();
    const bool scoresRead = best != nullptr || complete;
    // The rows' mean span, the length the result is checked and made at.
    const auto meanSpan = [this]() {
        if (mDecodeRows.empty())
            return mNormalizeLength;
        long long span = 0;
        for (const VTRef<KJQOnedRowDecoder>& row : mDecodeRows)
            span += std::abs(row->startPt.x - row->endPt.x);
        return static_cast<int>(span / static_cast<long long>(mDecodeRows.size()));
    };
    // Nor does it move a unit or a run, or change the module: a complete
    // reading that fails the check of its places fails it rescored too, and
    // is given up unrescored. The rescoring reads the length as it was, and
    // a decode told to stop keeps it.
    if (complete) {
        const int length = mNormalizeLength;
        mNormalizeLength = meanSpan();
        if (!IsValidDecodeResult()) {
            if (GiveUpDecode())
                mNormalizeLength = length;
            return {};
        }
        mNormalizeLength = length;
    }
    if (scoresRead && mDecodeRows.size() >= 2)
        ReCalculateDecodeResultScore();
    if (GiveUpDecode())
        return {};

    if (best != nullptr) {
        int elements = 0;
        for (int index : mDecodeResultUnitIndexes) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (unit.status != OUS_UNDECODED)
                elements += unit.candidates[0].elementCount;
        }
        if (mBarcodeFormat == BF_UPC_E && mDecodeResultUnitIndexes.size() >= 10)
            elements = 0;
        if (elements > best[0]) {
            best[0] = elements;
            best[1] = static_cast<int>(mBarcodeFormat);
        }
    }
    if (!IsDecodeComplete())
        return {};

    mNormalizeLength = meanSpan();
    if (!complete && !IsValidDecodeResult())
        return {};
    std::string text, secondText;
    std::vector<int> widths;
    int score = 100;
    bool isComposite = false;
    zxing::Result::Bytes rawBytes;
    if (!AssembleResultText(text, secondText, widths, score, isComposite, rawBytes))
        return {};

    std::uint64_t format = mBarcodeFormat;
    if (format == BF_CODE_39 && mIsCode39Extended)
        format = BF_CODE_39_EXTENDED;
    zxing::Result::Points points;
    int moduleSize = 0, width = 0, height = 1, angle = 0;
    if (mVectorDataCodeArea != nullptr) {
        VTPoint_<int> corners[4];
        FindBarcodeBound(corners, static_cast<int>(widths.size()), reverse, isComposite);
        mVectorDataCodeArea->SetVertices(corners);
        CornerSpan(corners, width, height);
        angle = GetResultAngle(reverse);
        moduleSize = MathUtils::round(mBarcodeFormat == BF_GS1_DATABAR_LIMITED ? mVectorDataCodeArea->moduleSize
                                                                               : GetAverModuleSize(-1, -1));
        for (const VTPoint_<int>& c : corners)
            points.push_back(MakeRef<zxing::ResultPoint>(c.x, c.y));
    } else {
        moduleSize = static_cast<int>(GetAverModuleSize(-1, -1));
        width = mNormalizeLength;
    }
    VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), points, format, moduleSize,
                                                  width, height, angle));
    CompleteResult(*result, score, widths, reverse, isComposite, format);
    if (mHasNonStandardInfo)
        result->setBarcodeFormat(BF_NONSTANDARD_BARCODE);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
