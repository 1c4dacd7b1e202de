// One deblurred or probed line of a DataBar symbol: both finders and the
// characters beside them read on it alone.
#include <cstdlib>
#include <string>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQDatabarDecoder.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// Reads a row of the symbol from one line by finding both finders and decoding eight-element
// characters at fixed distances from them. The units go from left to right into
// mDecodeResultUnitIndexes as indexes into mUnitPool. An omnidirectional line needs both inner
// characters and goes on to the text and a Result. A stacked row returns no Result but leaves its
// units in the list.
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
    // Cleared before the first early return, so a line without finders leaves no units of an
    // earlier line behind.
    mDecodeResultUnitIndexes.clear();
    if (found[0] < 0 || found[1] < 0)
        return {};
    // Copies, not references, so the finders' positions hold whatever decoding the characters does
    // to the pool.
    const OnedUnit left = mUnitPool[static_cast<size_t>(found[0])];
    const OnedUnit right = mUnitPool[static_cast<size_t>(found[1])];
    const int n = static_cast<int>(row->segments.size());
    const bool omnidirectional = (format & ~static_cast<std::uint64_t>(BF_GS1_DATABAR_TRUNCATED)) ==
                                 BF_GS1_DATABAR_OMNIDIRECTIONAL;
    // The finders must lie in different halves, which turns away one finder found twice. With 46
    // elements, finders ending at 14 and 35 pass against the middle, 23.
    if (omnidirectional && !(left.endIdx < n / 2 && right.endIdx > n / 2))
        return {};
    // A stacked row has a single finder, so both searches must have met at the same place.
    if (format == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL && !IsPosSame(left, right))
        return {};
    if (left.startIdx < 8 || right.endIdx + 8 > n - 1)
        return {};
    const auto& segs = row->segments;
    // Both end pixels belong to the symbol, hence the 1 added: from 100 to 299 makes 200.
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
        // Two characters fill the 16 elements between the finders. A left finder ending at 14 puts
        // them at 15 to 22 and 23 to 30, so the right finder must start at 31.
        const int inner[2] = {character(left.endIdx + 1, 2), character(left.endIdx + 9, 3)};
        if (inner[0] < 0 || inner[1] < 0 || right.startIdx != left.endIdx + 17) {
            list.clear();
            return {};
        }
        list.insert(list.end(), {inner[0], inner[1], found[1]});
    }
    // The finder's first colour tells the stacked rows apart: starting with a space, its
    // characters have positions 0 and 2, starting with a bar, 3 and 5.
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

}  // namespace kjq
}  // namespace veltrosan
