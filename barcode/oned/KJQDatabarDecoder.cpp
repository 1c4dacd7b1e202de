// GS1 DataBar Omnidirectional, Truncated and Limited over many rows: the
// finders are voted first, then the characters beside them.
#include "oned/KJQDatabarDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/KJQ_CodeArea.h"
#include "classification/DataBarPatternTables.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

bool HasFrontier(const SeekUnitStartPt& s)
{
    return s.frontierUnit >= 0 && s.number >= 0 && s.number <= 3;
}

// The pixels a unit's elements span.
int UnitSpan(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& unit)
{
    int sum = 0;
    for (int i = unit.startIdx; i <= unit.endIdx; ++i)
        sum += segs[static_cast<size_t>(i)].length;
    return sum;
}

// What a row end shows beyond the symbol's outer guard element: +1 light
// ground, -1 dark ground, 0 nothing to tell.
int GroundAtRowEnd(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& character,
                   bool front)
{
    const int n = static_cast<int>(segs.size());
    // The guard's two elements lie beside the character, its outer one 1X wide.
    const int outer = front ? character.startIdx - 2 : character.endIdx + 2;
    if (outer < 0 || outer >= n || character.startIdx < 0 || character.endIdx >= n)
        return 0;
    const int sum = UnitSpan(segs, character);
    if (sum <= 0)
        return 0;
    // Outside characters are 16 modules wide, inside ones 15.
    const int modules = character.runId == 0 || character.runId == 5 ? 16 : 15;
    const int width = segs[static_cast<size_t>(outer)].length;
    const bool wide = width * modules >= 2 * sum;
    const bool beyond = front ? outer > 0 : outer < n - 1;
    if (segs[static_cast<size_t>(outer)].color == 255)
        // A 1X bar merges with dark ground; on light ground a space follows it.
        return wide ? -1 : beyond ? 1 : 0;
    // A 1X space merges with light ground; dark ground bounds it at once.
    return wide ? 1 : beyond ? -1 : 0;
}

// The grey level at a point of the rows' image (mapped by toGray when
// given), -1 outside the grey image.
int GreyAt(const cv::Mat& gray, const VTMatrix* toGray, float x, float y)
{
    VTPoint_<float> at(x, y);
    if (toGray != nullptr)
        VTTransform::CalOperatePt(at, at, toGray);
    const int col = static_cast<int>(std::lround(at.x));
    const int row = static_cast<int>(std::lround(at.y));
    if (col < 0 || col >= gray.cols || row < 0 || row >= gray.rows)
        return -1;
    return gray.at<unsigned char>(row, col);
}

// True when the grey image shows dark ground beyond a row end's outer
// guard. A quiet zone is as light as the symbol's spaces, so ground nearer
// the character's bar level than its space level is dark, however the
// binary image cut it.
bool GreyShowsDarkGround(const cv::Mat& gray, const VTMatrix* toGray,
                         const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& character,
                         bool front)
{
    const int n = static_cast<int>(segs.size());
    if (character.startIdx < 0 || character.endIdx >= n || character.startIdx >= character.endIdx)
        return false;
    const auto& head = segs[static_cast<size_t>(character.startIdx)];
    const auto& tail = segs[static_cast<size_t>(character.endIdx)];
    const float dx = static_cast<float>(tail.endPixel.x - head.startPixel.x);
    const float dy = static_cast<float>(tail.endPixel.y - head.startPixel.y);
    const float span = std::hypot(dx, dy);
    const int modules = character.runId == 0 || character.runId == 5 ? 16 : 15;
    const float module = span / static_cast<float>(modules);
    if (module < 1.0f)
        return false;
    long levels[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int i = character.startIdx; i <= character.endIdx; ++i) {
        const auto& seg = segs[static_cast<size_t>(i)];
        const int level = GreyAt(gray, toGray, 0.5f * static_cast<float>(seg.startPixel.x + seg.endPixel.x),
                                 0.5f * static_cast<float>(seg.startPixel.y + seg.endPixel.y));
        if (level < 0)
            return false;
        // The rows' bars are the 255 runs.
        const int k = seg.color == 255 ? 0 : 1;
        levels[k] += level;
        ++counts[k];
    }
    if (counts[0] == 0 || counts[1] == 0)
        return false;
    const float bar = static_cast<float>(levels[0]) / static_cast<float>(counts[0]);
    const float space = static_cast<float>(levels[1]) / static_cast<float>(counts[1]);
    // Past the two-module guard, with half a module to spare for its edge.
    const auto& edge = front ? head.startPixel : tail.endPixel;
    const float step = front ? -1.0f : 1.0f;
    const float ux = step * dx / span, uy = step * dy / span;
    long sum = 0;
    int samples = 0;
    const int from = static_cast<int>(std::ceil(2.5f * module));
    const int to = static_cast<int>(std::floor(6.0f * module));
    for (int t = from; t <= to; ++t) {
        const float at = static_cast<float>(t);
        const int level =
            GreyAt(gray, toGray, static_cast<float>(edge.x) + at * ux, static_cast<float>(edge.y) + at * uy);
        if (level < 0)
            break;
        sum += level;
        ++samples;
    }
    if (static_cast<float>(samples) < 2.0f * module)
        return false;
    const float ground = static_cast<float>(sum) / static_cast<float>(samples);
    return std::fabs(ground - bar) < std::fabs(ground - space);
}

// How far a finder's measured widths lie from a pattern, in modules, over
// the four sums of neighbouring elements (these hold under ink spread);
// the pattern is tried in both directions.
float FinderDistance(const int* widths, float module, const int* pattern)
{
    float best = 0.0f;
    for (int direction = 0; direction < 2; ++direction) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const int a = direction == 0 ? pattern[i] + pattern[i + 1] : pattern[4 - i] + pattern[3 - i];
            sum += std::fabs(static_cast<float>(widths[i] + widths[i + 1]) / module - static_cast<float>(a));
        }
        if (direction == 0 || sum < best)
            best = sum;
    }
    return best;
}

// True when a finder's elements fit one of DataBar Expanded's finders better
// than every finder of DataBar Omnidirectional: a reading of an Expanded symbol.
bool FinderFitsExpanded(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segs, const OnedUnit& finder)
{
    if (finder.endIdx - finder.startIdx != 4 || finder.startIdx < 0 ||
        finder.endIdx >= static_cast<int>(segs.size()))
        return false;
    int widths[5];
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        widths[i] = segs[static_cast<size_t>(finder.startIdx + i)].length;
        total += widths[i];
    }
    if (total <= 0)
        return false;
    // Every finder of either kind is 15 modules wide.
    const float module = static_cast<float>(total) / 15.0f;
    float own = 1e9f, expanded = 1e9f;
    for (const auto& pattern : DATABAR_FINDER_PATTERNS)
        own = std::min(own, FinderDistance(widths, module, pattern));
    for (const auto& pattern : DATABAR_EXPANDED_FINDER_PATTERNS)
        expanded = std::min(expanded, FinderDistance(widths, module, pattern));
    return expanded < own;
}

}  // namespace

KJQDatabarDecoder::KJQDatabarDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params)
    : KJQOnedDecoder(contour, area, params)
{
    mStartPatternBound = 1800;
    mEndPatternBound = 8200;
    mExtendsWithoutAnchor = true;
}

KJQDatabarDecoder::KJQDatabarDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQOnedDecoder(contour, params)
{
    mStartPatternBound = 1800;
    mEndPatternBound = 8200;
    mExtendsWithoutAnchor = true;
}

void CreateKJQDatabarDecoder(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour, const KJQ_CodeArea* area,
                             const CImageParameters* params)
{
    decoder = VTRef<KJQOnedDecoderBase>(new KJQDatabarDecoder(contour, area, params));
}

void CreateKJQDatabarDecoder2(VTRef<KJQOnedDecoderBase>& decoder, VTContourImg* contour,
                              const CImageParameters* params)
{
    decoder = VTRef<KJQOnedDecoderBase>(new KJQDatabarDecoder(contour, params));
}

void KJQDatabarDecoder::PrepareDecodeRows(bool reverse, bool secondFlag, bool addRows)
{
    const VTMatrix* image = GetCodeAreaBinImage();
    mNormalizeLength = image != nullptr ? image->cols() : 0;
    CalcAllProbeLineRowNo();
    StatisticProbeLineStartEndPattern(reverse, secondFlag);
    if (addRows) {
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
    }
}

void KJQDatabarDecoder::StartDecodeRows(int which)
{
    for (auto& row : mProbeRows)
        std::fill(row->triedMarkers, row->triedMarkers + 4, -2);
    mLastAddedRowIndex = -1;
    for (int i = 0; i < 3; ++i)
        AddOneMoreRow(false);
    DealStartAndEnd(which);
}

bool KJQDatabarDecoder::AddRowsUntilComplete(const std::function<void()>& extend)
{
    while (!IsDecodeComplete()) {
        if (GiveUpDecode())
            return false;
        if (!AddOneMoreRow(false)) {
            NeedToExtendLowScoreUnit();
            if (!IsDecodeComplete())
                GetUnitByLessRows();
            break;
        }
        if (AlignNewAddRow(false, false, false))
            extend();
    }
    return !GiveUpDecode();
}

VTRef<zxing::Result> KJQDatabarDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    // Limited's outer characters are the symbol's ends: nothing lies beyond
    // them to fill the room the finder bounds leave.
    if (mBarcodeFormat == BF_GS1_DATABAR_LIMITED) {
        mStartPatternBound = 0;
        mEndPatternBound = 10000;
    }
    PrepareDecodeRows(reverse, secondFlag, true);
    StartDecodeRows(-1);
    ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
    if (GiveUpDecode())
        return {};
    const bool kept = AddRowsUntilComplete([this]() {
        ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
        for (int i = 0; i < 3; ++i)
            mSeekPts[static_cast<size_t>(i)].number = i;
    });
    if (!kept || !IsDecodeComplete())
        return {};
    AverageNormalizeLength();
    return FinishResult(reverse, 25, BF_GS1_DATABAR_TRUNCATED);
}

void KJQDatabarDecoder::AverageNormalizeLength()
{
    long sum = 0;
    int rows = 0;
    for (const auto& row : mDecodeRows) {
        if (row->unitSet.empty() || row->startUnitIdx < 0 || row->endUnitIdx < 0)
            continue;
        const OnedUnit& first = mUnitPool[static_cast<size_t>(row->unitSet.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(row->unitSet.back())];
        const int n = static_cast<int>(row->segments.size());
        if (first.startIdx < 0 || last.endIdx >= n || first.startIdx > last.endIdx)
            continue;
        sum += std::abs(row->segments[static_cast<size_t>(first.startIdx)].startPixel.x -
                        row->segments[static_cast<size_t>(last.endIdx)].endPixel.x) +
               1;
        ++rows;
    }
    if (rows > 0)
        mNormalizeLength = MathUtils::round(static_cast<float>(sum) / static_cast<float>(rows));
}

VTRef<zxing::Result> KJQDatabarDecoder::FinishResult(bool reverse, int minModules, std::uint64_t reportFormat)
{
    const std::uint64_t decoded = mBarcodeFormat;
    if (decoded == BF_GS1_DATABAR_LIMITED ? LacksLimitedGuards() : (LiesOnDarkGround() || ShowsExpandedFinders()))
        return {};
    VTRef<zxing::Result> result = GetResult(reverse);
    mBarcodeFormat = decoded;
    if (!result)
        return result;
    // Limited symbols are always 10 modules high: only the Omnidirectional
    // family has a short variant.
    const bool heightRule = decoded == BF_GS1_DATABAR_OMNIDIRECTIONAL || decoded == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
    const auto& points = result->getResultPoints();
    if (heightRule && points.size() == 4) {
        const float module = mCodeArea != nullptr && mCodeArea->moduleSize > 0.0f ? mCodeArea->moduleSize
                                                                                    : GetAverModuleSize(0, -1);
        // Corners sit on the first and last pixel rows of the bars.
        const float height = std::fabs(points[0]->getY() - points[3]->getY()) + 1.0f;
        if (height < static_cast<float>(minModules) * module)
            result->setBarcodeFormat(static_cast<ALGBarcodeFormat>(reportFormat));
    }
    result->setConfScore(std::min(100, static_cast<int>(static_cast<float>(result->getConfScore()) * mScoreFactor)));
    return result;
}

VTRef<zxing::Result> KJQDatabarDecoder::DecodeSingleLine(std::vector<SegmentInfo>& segments,
                                                         const std::vector<DeblurResultBar>& bars, bool reversed,
                                                         int rowNo, std::uint64_t format,
                                                         oneDIntermediateResultInfo&, bool, int)
{
    mBarcodeFormat = format;
    CalQuietAreaFactor(~0ULL);
    GetCurrentPatternTable(false, 0, -1);
    VTRef<KJQOnedRowDecoder> row = CreateRowDecoderForDeblur(rowNo - 1, segments);
    row->rowNo = rowNo - 1;
    mProbeRows.push_back(row);
    int found[2] = {-1, -1};
    row->SeekBarcodeStartEndPattern(true, true, found, mFragmentDecoder, format, false, false, bars, reversed, 0);
    mDecodeResultUnitIndexes.clear();
    if (found[0] < 0 || found[1] < 0)
        return {};
    const OnedUnit left = mUnitPool[static_cast<size_t>(found[0])];
    const OnedUnit right = mUnitPool[static_cast<size_t>(found[1])];
    const int n = static_cast<int>(row->segments.size());
    const bool omnidirectional = (format & ~static_cast<std::uint64_t>(BF_GS1_DATABAR_TRUNCATED)) ==
                                 BF_GS1_DATABAR_OMNIDIRECTIONAL;
    if (omnidirectional && !(left.endIdx < n / 2 && right.endIdx > n / 2))
        return {};
    if (format == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL && !IsPosSame(left, right))
        return {};
    if (left.startIdx < 8 || right.endIdx + 8 > n - 1)
        return {};
    const auto& segs = row->segments;
    mNormalizeLength = std::abs(segs[static_cast<size_t>(left.startIdx - 8)].startPixel.x -
                                segs[static_cast<size_t>(right.endIdx + 8)].endPixel.x) +
                       1;

    // One character of eight elements at a position; -1 unless exactly one.
    const auto character = [&row](int from, int position) {
        ContinousOnedUnit run;
        run.positionCode = position;
        if (!row->DecodeStretch(from, from + 7, 1, 1, false, false, run) || run.units.size() != 1)
            return -1;
        return run.units.front();
    };
    std::vector<int>& list = mDecodeResultUnitIndexes;
    list = {found[0]};
    if (omnidirectional) {
        const int inner[2] = {character(left.endIdx + 1, 2), character(left.endIdx + 9, 3)};
        if (inner[0] < 0 || inner[1] < 0 || right.startIdx != left.endIdx + 17) {
            list.clear();
            return {};
        }
        list.insert(list.end(), {inner[0], inner[1], found[1]});
    }
    const bool leftBar = segs[static_cast<size_t>(left.startIdx)].color == 255;
    const int outerLeft = character(left.startIdx - 8, omnidirectional || !leftBar ? 0 : 3);
    if (outerLeft >= 0)
        list.insert(list.begin(), outerLeft);
    const int outerRight = character(right.endIdx + 1, omnidirectional || leftBar ? 5 : 2);
    if (outerRight >= 0)
        list.push_back(outerRight);

    if (!IsDecodeComplete()) {
        list.clear();
        return {};
    }
    if (!omnidirectional)
        return {};
    std::string text, secondText;
    std::vector<int> widths;
    int score = 100;
    bool isComposite = false;
    if (!GetFinalResult(text, secondText, widths, bars, false, score, isComposite, false, nullptr))
        return {};
    zxing::Result::Bytes rawBytes;
    GetRawBytes(text, rawBytes);
    const int moduleSize = mCodeArea != nullptr ? MathUtils::round(mCodeArea->moduleSize) : 1;
    VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), zxing::Result::Points(),
                                                  static_cast<ALGBarcodeFormat>(format), moduleSize, rowNo, rowNo,
                                                  0));
    result->setConfScore(static_cast<int>(static_cast<float>(score) * mScoreFactor));
    result->setOneDReverse(reversed);
    result->setIsCompositeCode(isComposite);
    result->setSamplingResult(GetBitMatrix(widths));
    result->getOneDElementWidths() = widths;
    return result;
}

bool KJQDatabarDecoder::FindBarcodeBound(VTPoint_<int>* corners, int, bool reversed, bool)
{
    FindDatabarBound(corners, reversed);
    return true;
}

int KJQDatabarDecoder::GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row)
{
    if (!row || row->startUnitIdx < 0 || row->endUnitIdx < 0)
        return -1;
    const int unit = seekPt.number >= 2 ? row->endUnitIdx : row->startUnitIdx;
    const OnedUnit& u = mUnitPool[static_cast<size_t>(unit)];
    return seekPt.direction == 1 ? u.endIdx + 1 : u.startIdx - 1;
}

bool KJQDatabarDecoder::IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position,
                                         int& reached, int count)
{
    const int last = static_cast<int>(row->segments.size()) - 1;
    if (seekPt.direction == 1) {
        reached = position + count - 1;
        return !(position >= 0 && reached > position && reached <= last);
    }
    reached = position - count + 1;
    return !(position <= last && reached < position && reached >= 0);
}

bool KJQDatabarDecoder::GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode)
{
    return ListRowsWithFinders(startRows, stopRows, mode);
}

bool KJQDatabarDecoder::ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                        int* outA, int* outB)
{
    const int n = static_cast<int>(row->segments.size());
    auto answer = [&](SeekUnitStartPt& seek, int* out) {
        if (!HasFrontier(seek))
            return true;
        const int own = seek.number >= 2 ? row->endUnitIdx : row->startUnitIdx;
        if (own < 0 || n < mUnitPool[static_cast<size_t>(own)].endIdx + 1)
            return false;
        int& marker = row->triedMarkers[seek.number];
        if (marker == -2) {
            DropTwinFinder(*row, row->anchorUnits[seek.number]);
            OpenRowEnd(*row, seek.direction == 1);
            int found[2] = {-1, -1};
            CalNextUnitSegments(seek, row, OnedCharacterElements(mBarcodeFormat, 8), found);
            marker = found[0];
        }
        *out = marker;
        return true;
    };
    if (!answer(a, outA) || !answer(b, outB))
        return false;
    return *outA >= 0 || *outB >= 0;
}

void KJQDatabarDecoder::DropTwinFinder(KJQOnedRowDecoder& row, int keep)
{
    auto& set = row.unitSet;
    for (size_t k = 0; k + 1 < set.size(); ++k) {
        if (!IsPosSame(mUnitPool[static_cast<size_t>(set[k])], mUnitPool[static_cast<size_t>(set[k + 1])]))
            continue;
        set.erase(set.begin() + static_cast<long>(set[k + 1] == keep ? k : k + 1));
        return;
    }
}

void KJQDatabarDecoder::OpenRowEnd(KJQOnedRowDecoder& row, bool back)
{
    if (row.unitSet.empty())
        return;
    const int n = static_cast<int>(row.segments.size());
    const OnedUnit& end = mUnitPool[static_cast<size_t>(back ? row.unitSet.back() : row.unitSet.front())];
    const int from = back ? end.endIdx + 1 : 0;
    const int to = back ? n - 1 : end.startIdx - 1;
    if (from > to)
        return;
    int index = -1;
    OnedUnit* gap = GetFirstFreeOnedUnit(index);
    gap->status = OUS_UNDECODED;
    gap->startIdx = from;
    gap->endIdx = to;
    if (back)
        row.unitSet.push_back(index);
    else
        row.unitSet.insert(row.unitSet.begin(), index);
}

bool KJQDatabarDecoder::LiesOnDarkGround() const
{
    // A stacked row starts with the left outside or the right inside
    // character and ends with the left inside or the right outside one.
    const bool stacked =
        mBarcodeFormat == BF_GS1_DATABAR_STACKED || mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
    // The attempt's grey image when it matches the rows' binary image, or
    // is mapped onto it.
    const VTMatrix* binary = GetCodeAreaBinImage();
    const VTMatrix* gray = mDecodeUnitSettings != nullptr && !mFromVectorData ? mDecodeUnitSettings->grayImage : nullptr;
    const VTMatrix* toGray = gray != nullptr ? mDecodeUnitSettings->grayTransform : nullptr;
    const bool sameSize = binary != nullptr && gray != nullptr && gray->cols() == binary->cols() &&
                          gray->rows() == binary->rows();
    if (gray != nullptr && (binary == nullptr || (toGray == nullptr && !sameSize) || gray->GetMat().type() != CV_8UC1))
        gray = nullptr;
    // Beside a dark guard element the binary image may turn a grey page
    // light: where the grey image shows dark ground, that counts. Its light
    // ground overrules nothing, as a processed grey image may lift a dark
    // page half way.
    int ground = 0;
    const auto atEnd = [&](const KJQOnedRowDecoder& row, const OnedUnit& unit, bool front) {
        const bool dark = gray != nullptr && GreyShowsDarkGround(gray->GetMat(), toGray, row.segments, unit, front);
        ground += dark ? -1 : GroundAtRowEnd(row.segments, unit, front);
    };
    // Only a row end that holds the result's character there tells the
    // ground: a line along a stacked symbol's separator can pass for a row,
    // misread, and end on a wide bar inside the symbol.
    const auto holdsResult = [this](const OnedUnit& unit) {
        for (int index : mDecodeResultUnitIndexes) {
            const OnedUnit& decoded = mUnitPool[static_cast<size_t>(index)];
            if (decoded.status == OUS_CHARACTER && decoded.runId == unit.runId)
                return decoded.candidates[0].value == unit.candidates[0].value;
        }
        return false;
    };
    for (const auto& row : mDecodeRows) {
        const OnedUnit* first = nullptr;
        const OnedUnit* last = nullptr;
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (unit.status != OUS_CHARACTER || unit.endIdx - unit.startIdx != 7)
                continue;
            if (first == nullptr)
                first = &unit;
            last = &unit;
        }
        if (first != nullptr && (first->runId == 0 || (stacked && first->runId == 3)) && holdsResult(*first))
            atEnd(*row, *first, true);
        if (last != nullptr && (last->runId == 5 || (stacked && last->runId == 2)) && holdsResult(*last))
            atEnd(*row, *last, false);
    }
    return ground < 0;
}

bool KJQDatabarDecoder::ShowsExpandedFinders() const
{
    int votes = 0;
    for (const auto& row : mDecodeRows) {
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (unit.status == OUS_CHARACTER && (unit.runId == 1 || unit.runId == 4))
                votes += FinderFitsExpanded(row->segments, unit) ? 1 : -1;
        }
    }
    return votes > 0;
}

bool KJQDatabarDecoder::LacksLimitedGuards() const
{
    // Tallies of rows showing (+1) or lacking (-1) the guard element next to
    // the first character, the one next to the last, and the guards' order.
    int shown[3] = {0, 0, 0};
    for (const auto& row : mDecodeRows) {
        const auto& segs = row->segments;
        const int n = static_cast<int>(segs.size());
        const OnedUnit* ends[2] = {nullptr, nullptr};
        for (int index : row->unitSet) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if ((unit.status == OUS_START || unit.status == OUS_STOP) && unit.startIdx >= 0 && unit.endIdx < n &&
                unit.startIdx <= unit.endIdx)
                ends[unit.status == OUS_START ? 0 : 1] = &unit;
        }
        const auto length = [&segs](int i) { return segs[static_cast<size_t>(i)].length; };
        // The outer characters are 26 modules wide; a guard element is one.
        const auto narrow = [n, &segs, &length](const OnedUnit& unit, int i) {
            return i >= 0 && i < n && length(i) * 26 <= 2 * UnitSpan(segs, unit);
        };
        if (ends[0] != nullptr)
            shown[0] += narrow(*ends[0], ends[0]->startIdx - 1) ? 1 : -1;
        if (ends[1] != nullptr)
            shown[1] += narrow(*ends[1], ends[1]->endIdx + 1) ? 1 : -1;
        // The left guard's space merges into the ground, so a module-wide
        // element two before the first character, or ground right after the
        // last one's neighbour, shows a row read mirrored. The row's own
        // first and last elements may be cut short, so only their width
        // counts as ground there, not their narrowness as a bar.
        if (ends[0] != nullptr && ends[0]->startIdx >= 2) {
            const int i = ends[0]->startIdx - 2;
            shown[2] += !narrow(*ends[0], i) ? 1 : (i > 0 ? -1 : 0);
        }
        if (ends[1] != nullptr && ends[1]->endIdx + 2 < n) {
            const int i = ends[1]->endIdx + 2;
            shown[2] += !narrow(*ends[1], i) ? -1 : (i < n - 1 ? 1 : 0);
        }
    }
    return shown[0] < 0 || shown[1] < 0 || shown[2] < 0;
}

void KJQDatabarDecoder::DropUndecodedEnd(bool front)
{
    if (mDecodeResultUnitIndexes.empty())
        return;
    const auto it = front ? mDecodeResultUnitIndexes.begin() : mDecodeResultUnitIndexes.end() - 1;
    if (mUnitPool[static_cast<size_t>(*it)].status == OUS_UNDECODED)
        mDecodeResultUnitIndexes.erase(it);
}

bool KJQDatabarDecoder::ExtendDatabarUnit(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    if (!HasFrontier(a) && !HasFrontier(b))
        return false;
    std::vector<OnedAlignedPtInfo> pointsA, pointsB;
    for (size_t i = 0; i < mDecodeRows.size(); ++i) {
        int outA = -1, outB = -1;
        ExtendSingleRow(mDecodeRows[i], a, b, &outA, &outB);
        if (outA >= 0)
            pointsA.push_back({static_cast<int>(i), outA});
        if (outB >= 0 && outB != outA)
            pointsB.push_back({static_cast<int>(i), outB});
    }
    bool placed = false;
    if (!pointsA.empty()) {
        const int unit = GetUnitByAlignedCriticalPt(a, pointsA);
        if (unit >= 1) {
            mOutsideExtendUnits[a.direction == 1 ? 1 : 0] = unit;
            if (a.direction != 1)
                DropUndecodedEnd(true);
            placed = true;
        }
    }
    if (!pointsB.empty()) {
        const int unit = GetUnitByAlignedCriticalPt(b, pointsB);
        if (unit > 0) {
            mOutsideExtendUnits[b.direction == 1 ? 3 : 2] = unit;
            if (b.direction == 1)
                DropUndecodedEnd(false);
            placed = true;
        }
    }
    return placed;
}

bool KJQDatabarDecoder::ExtendTwoSeekPt(SeekUnitStartPt& first, SeekUnitStartPt& second)
{
    SeekUnitStartPt a = first, b = second, e;
    if (a.frontierUnit < 0 && b.frontierUnit < 0)
        return false;
    const int* slot = mOutsideExtendUnits;
    bool moved = false;
    // Inward: the characters between the finders.
    a.direction = 1;
    a.number = 1;
    b.direction = 0;
    b.number = 2;
    if (slot[1] < 0 && slot[2] < 0)
        moved = ExtendDatabarUnit(a, b);
    else if (slot[1] < 0)
        moved = ExtendDatabarUnit(a, e);
    else if (slot[2] < 0)
        moved = ExtendDatabarUnit(e, b);
    // Outward: the characters beyond them.
    a.direction = 0;
    a.number = 0;
    b.direction = 1;
    b.number = 3;
    if (slot[0] < 0)
        moved = ExtendDatabarUnit(a, slot[3] < 0 ? b : e) || moved;
    else if (slot[3] < 0)
        moved = ExtendDatabarUnit(e, b) || moved;
    if (mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL && mDecodeResultUnitIndexes.size() >= 4) {
        DropUndecodedEnd(true);
        DropUndecodedEnd(false);
    }
    return moved;
}

bool KJQDatabarDecoder::GetUnitByLessRows()
{
    std::vector<int> inserted;
    for (int n = 0; n < 4; ++n) {
        if (mOutsideExtendUnits[n] >= 0)
            continue;
        int bestRow = -1, best = -1;
        for (size_t r = 0; r < mDecodeRows.size(); ++r) {
            const int u = mDecodeRows[r]->triedMarkers[n];
            if (u < 0 || u >= static_cast<int>(mUnitPool.size()))
                continue;
            if (best < 0 || mUnitPool[static_cast<size_t>(u)].score > mUnitPool[static_cast<size_t>(best)].score) {
                best = u;
                bestRow = static_cast<int>(r);
            }
        }
        if (best < 0)
            continue;
        const auto range = NormalisedRange(bestRow, best);
        int index = -1;
        OnedUnit* copy = GetFirstFreeOnedUnit(index);
        *copy = mUnitPool[static_cast<size_t>(best)];
        copy->poolIndex = index;
        copy->startIdx = range.first;
        copy->endIdx = range.second;
        // One row's character at a fair score passes the insertion threshold.
        if (copy->score < 30)
            continue;
        if (copy->score <= 114)
            copy->score = 116;
        std::vector<int> one{index};
        if (AddCriticalPtToDecodeResult(one))
            mOutsideExtendUnits[n] = index;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
