// What the barcode task does with the decoded barcodes of one run: the
// success check the section processors call, duplicate removal and the hand
// over to the task output.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/KJQImage.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/SourceImagePhaseCache.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTTaskOutput.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/EanUpcRivalReadings.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kCountedConfidence = 14;  // results above it count towards the expected number
constexpr int kShortOneDText = 3;       // 1D texts this short are kept whatever the mask says

using RegionList = std::vector<VTRef<VTRegionObject>>;

DecodeBarcodeObject* decoded(const VTRef<VTRegionObject>& region)
{
    return dynamic_cast<DecodeBarcodeObject*>(region.get());
}

// A list accepts when it is empty or one of its ranges holds the value.
template <typename Range>
bool inRanges(const std::vector<Range>& ranges, long long value)
{
    if (ranges.empty())
        return true;
    for (const Range& range : ranges) {
        if (range.GetMinValue() <= value && value <= range.GetMaxValue())
            return true;
    }
    return false;
}

// The bytes as text: a counted array without terminator, read up to its
// first zero.
std::string bytesText(const DecodeBarcodeObject& element)
{
    const unsigned char* bytes = element.GetBytes();
    const int length = element.GetBytesLength();
    if (!bytes || length <= 0)
        return std::string();
    const auto* chars = reinterpret_cast<const char*>(bytes);
    const void* zero = std::memchr(chars, '\0', static_cast<std::size_t>(length));
    return std::string(chars, zero ? static_cast<const char*>(zero) : chars + length);
}

bool meetsSpecification(const DecodeBarcodeObject& element, const KJQ_BarcodeFormatSpecification& specification)
{
    const std::string& text = element.GetTextStr();
    const int width = element.GetWidth();
    const int height = element.GetHeight();
    if (!inRanges(specification.GetBarcodeBytesLengthRangeArray(), element.GetBytesLength()) ||
        !inRanges(specification.GetBarcodeTextLengthRangeArray(), static_cast<long long>(text.size())) ||
        !inRanges(specification.GetModuleSizeRangeArray(), element.GetModuleSize()) ||
        !inRanges(specification.GetBarcodeAngleRangeArray(), element.GetAngle()) ||
        !inRanges(specification.GetBarcodeWidthRangeArray(), width) ||
        !inRanges(specification.GetBarcodeHeightRangeArray(), height))
        return false;
    const int minRatio = specification.GetMinRatioOfBarcodeZoneWidthToHeight();
    // A zone without height has no finite ratio: it cannot fall below.
    if (minRatio > 0 && height > 0 && static_cast<long long>(width * 100.0 / height) < minRatio)
        return false;
    if (specification.GetBarcodeTextRegExPattern().empty())
        return true;
    const VTRegexPattern* pattern = specification.GetRegEx();
    if (!pattern)
        return false;  // a pattern that does not compile matches nothing
    return pattern->MatchesWholeText(text) || pattern->MatchesWholeText(bytesText(element));
}

// Whether the task keeps the element.
bool isAccepted(const DecodeBarcodeObject& element, KJQ_BarcodeReaderTaskSetting& setting)
{
    const ALGBarcodeFormat format = element.GetFormat();
    const std::string& text = element.GetTextStr();
    if (format == BF_INDUSTRIAL_25 && text.size() <= 4 && element.GetHeight() > 0 &&
        static_cast<float>(element.GetWidth()) / static_cast<float>(element.GetHeight()) > 4.0f)
        return false;
    KJQ_BarcodeFormatSpecification* specification = setting.GetBarcodeFormatSpecification(format);
    if (specification && !meetsSpecification(element, *specification))
        return false;
    const std::uint64_t mask = setting.GetBarcodeFormatIds();
    const bool shortOneD = (format & BF_ONED) != 0 && text.size() <= static_cast<std::size_t>(kShortOneDText);
    if (!shortOneD && (format & mask) == 0)
        return false;
    if (mask == BF_UPC_A && format == BF_EAN_13)
        return false;
    return element.GetConfidence() >= setting.GetMinResultConfidence(format);
}

int minConfidenceOf(const DecodeBarcodeObject& element, KJQ_BarcodeReaderTaskSetting* setting)
{
    return setting ? setting->GetMinResultConfidence(element.GetFormat())
                   : KJQ_BarcodeFormatSpecification::kDefaultMinResultConfidence;
}

bool isPatchCode(const DecodeBarcodeObject& element)
{
    return (element.GetFormat() & BF_PATCHCODE) != 0;
}

bool isPharmacode(const DecodeBarcodeObject& element)
{
    return (element.GetFormat() & BF_PHARMACODE) != 0;
}

// The main symbol of an EAN/UPC reading with its add-on: the text before the
// "-" (a UPC-A also as the EAN-13 it is, with its leading 0).
bool readsTheMainOf(const DecodeBarcodeObject& main, const DecodeBarcodeObject& withAddOn)
{
    constexpr std::uint64_t kMains = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
    constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
    if ((main.GetFormat() & kMains) == 0 || (withAddOn.GetFormat() & kAddOns) == 0 || !main.GetText() ||
        !withAddOn.GetText())
        return false;
    const std::string part = main.GetText();
    const std::string whole = withAddOn.GetText();
    const std::size_t dash = whole.find('-');
    if (part.empty() || dash == std::string::npos)
        return false;
    const std::string front = whole.substr(0, dash);
    return front == part || (main.GetFormat() == BF_UPC_A && front == "0" + part);
}

// Whether two locations share area: a corner or centre of one in the other,
// or edges that cross (two thin strips laid across each other).
bool locationsOverlap(const DecodeBarcodeObject& a, const DecodeBarcodeObject& b)
{
    const VT_Quad qa(a.GetVertices());
    const VT_Quad qb(b.GetVertices());
    if (qa.IsOverlapWithOtherQuad(qb, 0.0f))
        return true;
    for (int k = 0; k < 4; ++k) {
        for (int m = 0; m < 4; ++m) {
            VTPoint_<int> crossing;
            if (qa.GetEdge(k).CalcIntersectionOfTwoLinesEnhanced(qb.GetEdge(m), crossing) == LSIS_ON_BOTH)
                return true;
        }
    }
    return false;
}

// Of one symbol read with its add-on and again without it, where the two
// readings overlap, the one without: 1 for the first, 2 for the second, else 0.
int mainOnlyOfPair(const DecodeBarcodeObject& a, const DecodeBarcodeObject& b)
{
    const int which = readsTheMainOf(a, b) ? 1 : readsTheMainOf(b, a) ? 2 : 0;
    if (which == 0 || !locationsOverlap(a, b))
        return 0;
    return which;
}

// A linear reading whose text lies inside a longer text of the same format
// read over the same place lost characters at an end: it is no symbol of its
// own. 1 when the first is that piece, 2 for the second, else 0. Equal texts
// are left to the location test, so twins side by side stay two.
int partialOfPair(const DecodeBarcodeObject& a, const DecodeBarcodeObject& b)
{
    if (a.GetFormat() != b.GetFormat() || (a.GetFormat() & BF_ONED) == 0)
        return 0;
    const std::string& ta = a.GetTextStr();
    const std::string& tb = b.GetTextStr();
    if (ta.empty() || tb.empty() || ta.size() == tb.size())
        return 0;
    const bool firstShorter = ta.size() < tb.size();
    const std::string& part = firstShorter ? ta : tb;
    const std::string& whole = firstShorter ? tb : ta;
    if (whole.find(part) == std::string::npos || !locationsOverlap(a, b))
        return 0;
    return firstShorter ? 1 : 2;
}

bool startsAtOrigin(const DecodeBarcodeObject& element)
{
    const VTPoint_<int>& first = element.GetVertex(0);
    return first.x == 0 && first.y == 0;
}

bool reachesMinimum(const DecodeBarcodeObject& element, KJQ_BarcodeReaderTaskSetting* setting)
{
    return element.GetConfidence() >= minConfidenceOf(element, setting);
}

// Which of a duplicated pair goes: true for the first (i), false for j.
bool removeFirstOfPair(const DecodeBarcodeObject& i, const DecodeBarcodeObject& j, KJQ_BarcodeReaderTaskSetting* setting)
{
    if (isPatchCode(i) || isPatchCode(j))
        return isPatchCode(i);
    if (isPharmacode(i) != isPharmacode(j)) {
        // The non-pharmacode reading wins once it is confident enough.
        if (isPharmacode(i) && reachesMinimum(j, setting))
            return true;
        if (isPharmacode(j) && reachesMinimum(i, setting))
            return false;
    }
    const ALGBarcodeFormat fi = i.GetFormat();
    const ALGBarcodeFormat fj = j.GetFormat();
    if (fi == BF_PHARMACODE_ONE_TRACK && fj == BF_PHARMACODE_TWO_TRACK && reachesMinimum(j, setting))
        return true;
    if (fi == BF_PHARMACODE_TWO_TRACK && fj == BF_PHARMACODE_ONE_TRACK && reachesMinimum(i, setting))
        return false;
    return j.GetConfidence() + j.GetDupliCount() >= i.GetConfidence() + i.GetDupliCount();
}

EanUpcReading readingOf(const DecodeBarcodeObject& element)
{
    return {element.GetFormat(), element.GetTextStr(), element.GetConfidence()};
}

// The readings another reading of the run gainsays over their place. The
// rivals are the kept readings and every zone's reading the run turned
// away for its low confidence.
std::vector<bool> gainsaidReadings(const RegionList& list)
{
    std::vector<bool> gainsaid(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DecodeBarcodeObject* element = decoded(list[i]);
        if (!element || EanUpcNumber(element->GetFormat(), element->GetTextStr()).empty())
            continue;
        RegionList rivals = list;
        VTRef<SourceImagePhaseCache> cache =
            SourceImagePhaseCache::GetFromCachePool(element->GetSourceImageObject().get());
        if (cache) {
            for (VTRef<VTRegionObject>& r : cache->GetRegionManager().GetCertainTypeRegions(ROET_DECODED_BARCODE))
                rivals.push_back(r);
        }
        const EanUpcReading reading = readingOf(*element);
        gainsaid[i] = std::any_of(rivals.begin(), rivals.end(), [&](const VTRef<VTRegionObject>& r) {
            const DecodeBarcodeObject* rival = decoded(r);
            return rival && rival != element && GainsaidByRival(reading, readingOf(*rival)) &&
                   locationsOverlap(*rival, *element);
        });
    }
    return gainsaid;
}

long long sizeMeasure(const VTPoint_<int>* four)
{
    auto distance = [](const VTPoint_<int>& a, const VTPoint_<int>& b) {
        return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
    };
    return static_cast<long long>(distance(four[0], four[1]) * distance(four[1], four[2]));
}

}  // namespace

bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output, VT_TaskSettingBase* base)
{
    if (!output)
        return false;
    if (output->flag)
        return true;
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(base);
    if (!setting)
        return false;
    RegionList& list = output->sectionRegions[ST_BARCODE_DECODING];
    for (auto it = list.begin(); it != list.end();) {
        DecodeBarcodeObject* element = decoded(*it);
        if (!element || element->IsSuccessChecked()) {
            ++it;
            continue;
        }
        element->SetSuccessChecked();
        it = isAccepted(*element, *setting) ? it + 1 : list.erase(it);
    }
    const int expected = setting->GetExpectedBarcodesCount();
    if (expected <= 0)
        return false;
    int confident = 0;
    for (const VTRef<VTRegionObject>& region : list) {
        const DecodeBarcodeObject* element = decoded(region);
        if (element && element->GetConfidence() > kCountedConfidence)
            ++confident;
    }
    if (confident < expected)
        return false;
    output->flag = true;
    return true;
}

bool KJQImage::IsResultsDuplicatedLoction(const VTPoint_<int>* first, const VTPoint_<int>* second)
{
    // On equal measures the second is the small one.
    const bool firstIsSmall = sizeMeasure(first) < sizeMeasure(second);
    const VTPoint_<int>* small = firstIsSmall ? first : second;
    const VT_Quad big(firstIsSmall ? second : first);
    VTPoint_<int> centre(0, 0);
    for (int k = 0; k < 4; ++k) {
        centre.x += small[k].x;
        centre.y += small[k].y;
    }
    centre.x /= 4;
    centre.y /= 4;
    for (int k = 0; k < 4; ++k) {
        if (big.CalcPointPositionRelation(small[k], 1) == VT_Quad::kPositionOutside)
            return big.CalcPointPositionRelation(centre, 1) == VT_Quad::kPositionInside;
    }
    return true;
}

void KJQImage::DealResult(SectionOutputStruct* output) const
{
    if (!output)
        return;
    auto found = output->sectionRegions.find(ST_BARCODE_DECODING);
    if (found == output->sectionRegions.end())
        return;
    RegionList& list = found->second;
    const std::vector<bool> gainsaid = gainsaidReadings(list);
    RegionList standing;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!gainsaid[i])
            standing.push_back(list[i]);
    }
    list.swap(standing);
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(GetTaskSetting());
    for (std::size_t i = 0; i + 1 < list.size();) {
        bool removedFirst = false;
        for (std::size_t j = i + 1; j < list.size();) {
            DecodeBarcodeObject* a = decoded(list[i]);
            DecodeBarcodeObject* b = decoded(list[j]);
            int gone = a && b ? mainOnlyOfPair(*a, *b) : 0;
            if (gone == 0 && a && b)
                gone = partialOfPair(*a, *b);
            if (gone == 1) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                removedFirst = true;
                break;
            }
            if (gone == 2) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            if (!a || !b || ((isPatchCode(*a) || isPatchCode(*b)) && (startsAtOrigin(*a) || startsAtOrigin(*b))) ||
                !IsResultsDuplicatedLoction(a->GetVertices(), b->GetVertices())) {
                ++j;
                continue;
            }
            VTLog::m_instance.WriteTextLog(9, "decode result postions duplicated");
            if (removeFirstOfPair(*a, *b, setting)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                removedFirst = true;
                break;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        }
        // The element that moved into position i is compared afresh.
        if (!removedFirst)
            ++i;
    }
}

void KJQImage::GenerateResul(SectionOutputStruct* output)
{
    if (!output || !output->taskOutput)
        return;
    auto found = output->sectionRegions.find(ST_BARCODE_DECODING);
    if (found == output->sectionRegions.end())
        return;
    for (VTRef<VTRegionObject>& region : found->second) {
        output->taskOutput->AddTaskResult(MakeRef<VTTaskOutputAtomResult>(region));
        if (output->semaphore)
            output->semaphore->Produce();
    }
}

}  // namespace kjq
}  // namespace veltrosan
