#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "sections/BarcodeDecodeSectionProcesser.h"

// The choice among the candidates of one zone: the rules that weigh a
// result against the others, and the join of an EAN/UPC with its add-on.
namespace veltrosan {
namespace kjq {

namespace {

using Candidates = std::vector<VTRef<KJQDecodeResultAndTransformMat>>;

constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
constexpr std::uint64_t kEanUpc = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr std::size_t kAddOnMaxLength = 5;
// A one-dimensional deblur result must beat every ordinary one by this.
constexpr int kDeblurMargin = 10;
// Only results at least this confident count their repeats.
constexpr int kRepeatConfidence = 30;
// The extended-result type of a reading joined from an add-on.
constexpr ExtendedBarcodeResultType kJoinedAddOn = static_cast<ExtendedBarcodeResultType>(2);

DecodeBarcodeObject& element(const VTRef<KJQDecodeResultAndTransformMat>& c)
{
    return *c->result;
}

// Removes, front to back, the candidates drop picks, never the last one.
template <typename Drop>
void pruneKeepingOne(Candidates& list, Drop drop)
{
    for (auto it = list.begin(); it != list.end() && list.size() > 1;) {
        if (drop(element(*it)))
            it = list.erase(it);
        else
            ++it;
    }
}

bool isCertainPdf417(const DecodeBarcodeObject& e)
{
    return e.GetConfidence() == 100 && e.GetFormat() == BF_PDF417;
}

bool isShortAddOn(const DecodeBarcodeObject& e)
{
    return (e.GetFormat() & kAddOns) != 0 && e.GetTextStr().size() <= kAddOnMaxLength;
}

// main takes the add-on: text and bytes, format, a quad over both and the
// add-on's reading among its extended results.
void joinAddOn(DecodeBarcodeObject& main, DecodeBarcodeObject& addOn)
{
    VTRef<ExtendedDecodeBarcodeObject> fromMain, fromAddOn;
    if (!main.GetExtendedResults().empty()) {
        VTRef<VTSourceImageObject> image = main.GetSourceImageObject();
        fromMain = MakeRef<ExtendedDecodeBarcodeObject>(image, main.GetExtendedResults().front().get(), kJoinedAddOn);
    }
    if (!addOn.GetExtendedResults().empty()) {
        VTRef<VTSourceImageObject> image = addOn.GetSourceImageObject();
        fromAddOn =
            MakeRef<ExtendedDecodeBarcodeObject>(image, addOn.GetExtendedResults().front().get(), kJoinedAddOn);
    }

    VT_LineSegmentEnhanced side(main.GetVertex(1), main.GetVertex(2));
    VT_LineSegmentEnhanced addOnSide(addOn.GetVertex(1), addOn.GetVertex(2));
    const int distance = std::abs(static_cast<int>(side.CalcDistanceToPoint(addOnSide.CalcMiddlePointCoord())));
    side.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, distance);
    const VTPoint_<int> corners[4] = {main.GetVertex(0), side.startPoint, side.endPoint, main.GetVertex(3)};
    main.SetVertices(corners);

    const std::string text = main.GetTextStr() + "-" + addOn.GetTextStr();
    std::string bytes;
    for (char c : text) {
        if (c != '-')
            bytes.push_back(c);
    }
    VTArrayRef<unsigned char> raw(static_cast<int>(bytes.size()));
    for (std::size_t k = 0; k < bytes.size(); ++k)
        raw[static_cast<int>(k)] = static_cast<unsigned char>(bytes[k]);
    main.SetTextStr(text);
    main.SetRawBytes(raw);
    main.SetFormat(addOn.GetTextStr().size() == 2 ? BF_TWO_DIGIT_ADD_ON : BF_FIVE_DIGIT_ADD_ON);
    if (fromMain)
        main.AddExtendedResult(fromMain);
    if (fromAddOn)
        main.AddExtendedResult(fromAddOn);
}

// The rules between the candidates of a zone, and the join of an add-on:
// kept out of ChooseBestResult, so a lone candidate costs no more than its
// test.
[[gnu::noinline]] VTRef<KJQDecodeResultAndTransformMat> chooseAmong(Candidates& list,
                                                                    BarcodeFormatContainer& container)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const VTRef<KJQDecodeResultAndTransformMat>& c) { return !c || !c->result; }),
               list.end());
    if (list.empty())
        return VTRef<KJQDecodeResultAndTransformMat>();

    // Industrial 2 of 5 misreads Code 39 bars: it loses half beside them.
    const auto has = [&list](std::uint64_t mask) {
        return std::any_of(list.begin(), list.end(),
                           [mask](const auto& c) { return (element(c).GetFormat() & mask) != 0; });
    };
    if (has(BF_INDUSTRIAL_25) && has(BF_CODE_39 | BF_CODE_39_EXTENDED)) {
        for (auto& c : list) {
            if (element(c).GetFormat() == BF_INDUSTRIAL_25)
                element(c).SetConfidence(element(c).GetConfidence() / 2);
        }
    }
    pruneKeepingOne(list, [](const DecodeBarcodeObject& e) {
        return e.GetFormat() == BF_INDUSTRIAL_25 && e.GetTextStr().size() <= 3;
    });

    if (list.size() > 1) {
        std::vector<int> repeats(list.size(), 0);
        std::size_t certain = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (isCertainPdf417(element(list[i]))) {
                certain = i;
                break;
            }
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (j != i && element(list[j]).GetTextStr() == element(list[i]).GetTextStr())
                    ++repeats[i];
            }
        }
        if (container.locatedType == LBF_PDF417) {
            if (certain < list.size())
                return list[certain];
            if (std::all_of(repeats.begin(), repeats.end(), [](int r) { return r == 0; })) {
                return *std::min_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
                    return element(a).GetResultPriority() < element(b).GetResultPriority();
                });
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (element(list[i]).GetConfidence() >= kRepeatConfidence) {
                for (int r = 0; r < repeats[i]; ++r)
                    element(list[i]).AddDupliCount();
            }
        }
        int ordinaryBest = 0;
        for (const auto& c : list) {
            if (!element(c).IsOnedDeblurDecode())
                ordinaryBest = std::max(ordinaryBest, element(c).GetConfidence());
        }
        pruneKeepingOne(list, [ordinaryBest](const DecodeBarcodeObject& e) {
            return e.IsOnedDeblurDecode() && e.GetConfidence() < ordinaryBest + kDeblurMargin;
        });
    }
    if (list.size() > 1)
        std::stable_sort(list.begin(), list.end(), DecodeResultConfidenceCompare);

    const DecodeBarcodeObject& first = element(list.front());
    const bool firstIsJoined = first.GetTextStr().size() > kAddOnMaxLength && (first.GetFormat() & kAddOns);
    auto addOn = firstIsJoined ? list.end() : std::find_if(list.begin(), list.end(), [](const auto& c) {
        return isShortAddOn(element(c));
    });
    if (addOn != list.end()) {
        auto main = std::find_if(list.begin(), list.end(),
                                 [](const auto& c) { return (element(c).GetFormat() & kEanUpc) != 0; });
        if (main != list.end()) {
            if (element(*main).GetTextStr().find('-') == std::string::npos)
                joinAddOn(element(*main), element(*addOn));
            list.front()->result = (*main)->result;
            list.front()->transform = (*main)->transform;
        }
    }
    return list.front();
}

}  // namespace

bool DecodeResultConfidenceCompare(const VTRef<KJQDecodeResultAndTransformMat>& a,
                                   const VTRef<KJQDecodeResultAndTransformMat>& b)
{
    return element(a).GetConfidence() + element(a).GetDupliCount() >
           element(b).GetConfidence() + element(b).GetDupliCount();
}

VTRef<KJQDecodeResultAndTransformMat> BarcodeDecodeSectionProcesser::ChooseBestResult(
    Candidates& list, BarcodeFormatContainer& container)
{
    // Most zones bring one candidate: no rule weighs it against another,
    // and only an add-on may still be joined.
    if (list.size() == 1 && list.front() && list.front()->result && !(element(list.front()).GetFormat() & kAddOns))
        return list.front();
    return chooseAmong(list, container);
}

}  // namespace kjq
}  // namespace veltrosan
