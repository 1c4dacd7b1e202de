// The decoded result list as a zxing::Result: text, bytes, corners, module
// size, confidence, module row and guard details.
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/OnedResultDetails.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kTextBytesMask = BF_CODABAR | BF_ITF | BF_INDUSTRIAL_25 | BF_GS1_DATABAR;
constexpr std::uint64_t kAreaModuleMask = 0x3FA00ULL;  // Industrial 2 of 5 and the DataBar formats

// The widths and corners of a result being made, kept per thread: the
// result takes copies of both.
struct ResultLists {
    std::vector<int> widths;
    zxing::Result::Points points;
};

// The fraction is dropped, not rounded: offsets 3 and 4 give 5, while 1 and 1 give 1.
int Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

// The row check runs only once GetFinalResult has succeeded, as it works on the text and widths
// filled there. On failure rawBytes is left as it came.
bool KJQOnedDecoder::AssembleResultText(std::string& text, std::string& secondText, std::vector<int>& widths,
                                        int& score, bool& isComposite, zxing::Result::Bytes& rawBytes)
{
    ParseDecodeUnitsToChar(0, false);
    score = 100;
    isComposite = false;
    if (!GetFinalResult(text, secondText, widths, {}, false, score, isComposite, false, nullptr) ||
        !ShortReadShownByRows(text, widths, true))
        return false;
    GetRawBytes((mBarcodeFormat & kTextBytesMask) ? text : secondText, rawBytes);
    return true;
}

// Corners must run around the outline, so that 0-1 and 2-3 are the width sides and 0-3 and 1-2 the
// height sides. Each pair is averaged in whole numbers: sides of 100 and 103 give 101.
void KJQOnedDecoder::CornerSpan(const VTPoint_<int>* corners, int& width, int& height)
{
    width = (Distance(corners[0], corners[1]) + Distance(corners[2], corners[3])) / 2;
    height = (Distance(corners[0], corners[3]) + Distance(corners[1], corners[2])) / 2;
}

void KJQOnedDecoder::CompleteResult(zxing::Result& result, int score, const std::vector<int>& widths, bool reverse,
                                    bool isComposite, std::uint64_t format)
{
    // The adjustment comes before setConfScore so that the result carries the adjusted score;
    // score is this method's own copy, so the caller's value stays put.
    AdjustFinalScoreByModuleSize(score, widths);
    result.setConfScore(score);
    result.setOneDReverse(reverse);
    result.setSamplingResult(GetBitMatrix(widths));
    result.setIsCompositeCode(isComposite);
    result.getOneDElementWidths() = widths;
    FillOnedResultDetails(*this, format, result.getOneDDetails());
}

VTRef<zxing::Result> KJQOnedDecoder::GetResult(bool reverse)
{
    if (!IsValidDecodeResult() && !mIgnoreStartStop)
        return {};
    std::string text, secondText;
    PerThreadLoan<ResultLists> lists;
    std::vector<int>& widths = lists.value.widths;
    // The lists outlive the call, so the widths of the thread's previous result must go first.
    widths.clear();
    int score = 100;
    bool isComposite = false;
    zxing::Result::Bytes rawBytes;
    if (!AssembleResultText(text, secondText, widths, score, isComposite, rawBytes))
        return {};
    const int angle = GetResultAngle(reverse);

    VTPoint_<int> corners[4];
    // The general bound search is given the number of element widths, so it can run only after
    // AssembleResultText has filled them.
    if (mBarcodeFormat == BF_GS1_DATABAR_LIMITED)
        FindDatabarBound(corners, reverse);
    else
        FindBarcodeBound(corners, static_cast<int>(widths.size()), reverse, isComposite);
    const int w = mBinImage ? mBinImage->cols() : 0, h = mBinImage ? mBinImage->rows() : 0;
    bool outside = false;
    for (const VTPoint_<int>& c : corners)
        outside = outside || c.x < 0 || c.x > w || c.y < 0 || c.y > h;
    // One corner outside replaces all four, so the outline never mixes sources. With no code area,
    // a 640 by 480 image gives (0, 0), (639, 0), (639, 479), (0, 479).
    if (outside) {
        if (mCodeArea != nullptr) {
            for (int k = 0; k < 4; ++k)
                corners[k] = mCodeArea->GetVertex(k);
        } else {
            const VTPoint_<int> whole[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
            std::copy(whole, whole + 4, corners);
        }
    }
    int width = 0, height = 0;
    CornerSpan(corners, width, height);
    zxing::Result::Points& points = lists.value.points;
    points.clear();
    points.reserve(4);
    for (const VTPoint_<int>& c : corners)
        points.push_back(MakeRef<zxing::ResultPoint>(c.x, c.y));

    float moduleSize = 0.0f;
    // The format is narrowed on the decoder itself and stays so after the call. This has to
    // precede the construction of the result, which takes mBarcodeFormat, as does CompleteResult.
    if (mBarcodeFormat == BF_CODE_39) {
        if (mIsCode39Extended)
            mBarcodeFormat = BF_CODE_39_EXTENDED;
        moduleSize = GetAverModuleSize(0, -1);
    } else {
        // Equality holds only while the add-on length is undecided; two characters settle on the
        // two-digit format, any other length on the five-digit one.
        if (mBarcodeFormat == kAddOnFormats)
            mBarcodeFormat = text.size() == 2 ? BF_TWO_DIGIT_ADD_ON : BF_FIVE_DIGIT_ADD_ON;
        if ((mBarcodeFormat & kAreaModuleMask) && mCodeArea != nullptr)
            moduleSize = mCodeArea->moduleSize;
        else
            moduleSize = GetAverModuleSize(0, -1);
    }

    VTRef<zxing::Result> result(new zxing::Result(text, rawBytes, zxing::Result::Bytes(), points, mBarcodeFormat,
                                                  MathUtils::round(moduleSize), width, height, angle));
    // Dropping the references here keeps the thread's list from holding the points alive after the
    // result is gone.
    points.clear();
    CompleteResult(*result, score, widths, reverse, isComposite, mBarcodeFormat);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
