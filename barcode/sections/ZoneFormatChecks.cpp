#include "sections/ZoneFormatChecks.h"

#include <algorithm>
#include <cmath>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "decode/ZoneRangeTest.h"
#include "falvex/BarcodeFormats.h"
#include "sections/DecodeBarcodeObject.h"

namespace veltrosan {
namespace kjq {

namespace {

// The least confidence of a found result, whatever the reporting floor.
constexpr int kMinFoundConfidence = 15;

const std::vector<std::uint64_t> kOneDFormats = {
    BF_CODABAR, BF_CODE_128,  BF_CODE_39, BF_CODE_39_EXTENDED,    BF_CODE_93,  BF_EAN_13,     BF_EAN_8,    BF_INDUSTRIAL_25,
    BF_ITF,     BF_UPC_A,     BF_UPC_E,   BF_MSI_CODE,            BF_GS1_DATABAR_LIMITED, BF_CODE_11, BF_MATRIX_25, BF_CODE_32};
const std::vector<std::uint64_t> kDataBarFormats = {
    BF_GS1_DATABAR_OMNIDIRECTIONAL,         BF_GS1_DATABAR_TRUNCATED, BF_GS1_DATABAR_STACKED,
    BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, BF_GS1_DATABAR_EXPANDED,  BF_GS1_DATABAR_EXPANDED_STACKED,
    BF_GS1_DATABAR_LIMITED};
const std::vector<std::uint64_t> kPostalFormats = {BF_USPSINTELLIGENTMAIL, BF_POSTNET, BF_PLANET,
                                                   BF_AUSTRALIANPOST,     BF_RM4SCC,  BF_PHARMACODE_TWO_TRACK};
const std::vector<std::uint64_t> kNonstandardFormats = {BF_NONSTANDARD_BARCODE};

const std::uint64_t kPriority[] = {
    BF_CODE_39, BF_CODE_128, BF_ITF, BF_UPC_A, BF_EAN_13, BF_EAN_8, BF_UPC_E, BF_CODE_93, BF_CODABAR, BF_INDUSTRIAL_25,
    BF_GS1_DATABAR_OMNIDIRECTIONAL, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, BF_GS1_DATABAR_EXPANDED,
    BF_GS1_DATABAR_EXPANDED_STACKED, BF_GS1_DATABAR_LIMITED, BF_PDF417, BF_MICRO_PDF417, BF_QR_CODE, BF_MICRO_QR,
    BF_DATAMATRIX, BF_AZTEC, BF_MAXICODE};

// Postal codes with the two-track pharmacode, decoded together.
constexpr std::uint64_t kPostalGroup = BF_POSTALCODE | BF_PHARMACODE_TWO_TRACK;
// A linear zone is also tried as Code 32, Matrix 2 of 5 and DataBar Limited.
constexpr std::uint64_t kOneDZoneFormats = BF_ONED | BF_CODE_32 | BF_MATRIX_25 | BF_GS1_DATABAR_LIMITED;
constexpr int kLinearAndDataBar = LBF_ONED | LBF_GS1_DATABAR;
// How far past a read's ends, as a share of its length, a zone may reach
// and still be the read's own: zones of one symbol differ by their margins.
constexpr double kZoneReachPastRead = 0.25;

}  // namespace

void GetFormatByLocateType(const BarcodeFormatContainer& container, std::uint64_t& format)
{
    static const std::pair<int, std::uint64_t> order[] = {
        {LBF_DOTCODE, BF_DOTCODE},   {LBF_POSTALCODE, kPostalGroup}, {LBF_MICRO_QR, BF_MICRO_QR},
        {LBF_MICRO_PDF417, BF_MICRO_PDF417}, {LBF_MAXICODE, BF_MAXICODE}, {LBF_GS1_DATABAR, BF_GS1_DATABAR},
        {LBF_AZTEC, BF_AZTEC},       {LBF_PDF417, BF_PDF417},        {LBF_DATAMATRIX, BF_DATAMATRIX},
        {LBF_QR_CODE, BF_QR_CODE},   {LBF_ONED, BF_ONED}};
    format = 0;
    for (const auto& entry : order) {
        if (container.locatedType & entry.first) {
            format = entry.second;
            return;
        }
    }
}

int GetCodeFormatPriority(std::uint64_t format)
{
    const std::uint64_t* end = kPriority + sizeof(kPriority) / sizeof(kPriority[0]);
    const std::uint64_t* found = std::find(kPriority, end, format);
    return found == end ? 0 : static_cast<int>(found - kPriority);
}

void GetALLParameters(std::vector<KJQ_BarcodeFormatSpecification*>& out,
                      const std::vector<KJQ_BarcodeFormatSpecification*>& specifications,
                      const std::vector<std::uint64_t>& formatList)
{
    for (std::uint64_t format : formatList) {
        for (KJQ_BarcodeFormatSpecification* specification : specifications) {
            if (specification && (specification->GetBarcodeFormatIds() & format))
                out.push_back(specification);
        }
    }
}

bool JudgeisCodeAreaValid(const KJQ_CodeArea* zone,
                          const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, int scale,
                          std::uint64_t& formats, std::uint64_t taskFormats)
{
    if (!zone)
        return false;
    static const std::vector<KJQ_BarcodeFormatSpecification*> none;
    const std::vector<KJQ_BarcodeFormatSpecification*>& all = specifications ? *specifications : none;
    // Only the first format entry GetALLParameters would list is read, so
    // the first is looked for, each list only while none is found.
    const KJQ_BarcodeFormatSpecification* first = nullptr;
    const auto collect = [&](const std::uint64_t* begin, const std::uint64_t* end) {
        for (const std::uint64_t* format = begin; format != end && !first; ++format) {
            for (const KJQ_BarcodeFormatSpecification* specification : all) {
                if (specification && (specification->GetBarcodeFormatIds() & *format)) {
                    first = specification;
                    break;
                }
            }
        }
    };
    const auto collectList = [&](const std::vector<std::uint64_t>& list) {
        collect(list.data(), list.data() + list.size());
    };
    const int type = zone->formatContainer.locatedType;
    if (type == kLinearAndDataBar) {
        // Assigned like every other branch: adding to the caller's value
        // would try a deblur caller's all-ones start as every format.
        formats = BF_ONED | BF_GS1_DATABAR;
        collectList(kOneDFormats);
        collectList(kDataBarFormats);
    } else {
        GetFormatByLocateType(zone->formatContainer, formats);
        if (formats == BF_ONED) {
            formats = kOneDZoneFormats;
            collectList(kOneDFormats);
            if (taskFormats & BF_NONSTANDARD_BARCODE) {
                formats |= BF_NONSTANDARD_BARCODE;
                collectList(kNonstandardFormats);
            }
            if (taskFormats & BF_PHARMACODE_ONE_TRACK) {
                formats |= BF_PHARMACODE_ONE_TRACK;
                const std::uint64_t pharmacode = BF_PHARMACODE_ONE_TRACK;
                collect(&pharmacode, &pharmacode + 1);
            }
        } else if (formats == BF_GS1_DATABAR) {
            collectList(kDataBarFormats);
        } else if (formats & BF_POSTALCODE) {
            collectList(kPostalFormats);
        } else if (formats != 0) {
            const std::uint64_t located = formats;
            collect(&located, &located + 1);
        }
    }
    if (!first)
        return formats != 0;

    // Measured only when a specification's ranges are to be checked.
    const ZoneRangeMeasure measure = MeasureZoneForRanges(*zone, scale);
    const bool fits = ZoneFitsRanges(measure, first->GetBarcodeAngleRangeArray(), first->GetBarcodeWidthRangeArray(),
                                     first->GetBarcodeHeightRangeArray());
    if (!fits)
        formats &= ~first->GetBarcodeFormatIds();
    return formats != 0;
}

bool DecodedResultIsFound(KJQ_BarcodeReaderTaskSetting* setting, std::uint64_t format, int confidence)
{
    const int floor =
        setting ? setting->GetMinResultConfidence(format) : KJQ_BarcodeFormatSpecification::kDefaultMinResultConfidence;
    return confidence >= std::max(floor, kMinFoundConfidence);
}

bool DecodedResultIsFound(KJQ_BarcodeReaderTaskSetting* setting,
                          const intermediate_results::CDecodedBarcodeElement& element)
{
    const auto* decoded = dynamic_cast<const DecodeBarcodeObject*>(&element);
    if (decoded && decoded->HasGuessedDigit())
        return false;
    return DecodedResultIsFound(setting, element.GetFormat(), element.GetConfidence());
}

bool PieceReadsAsSymbol(std::uint64_t format)
{
    return format == BF_ITF || format == BF_INDUSTRIAL_25;
}

bool ReadEndsShortOfZone(std::uint64_t format, const VT_Quad& read, const VT_Quad& zone)
{
    if (!PieceReadsAsSymbol(format))
        return false;
    // The read runs from the middle of its side 3-0 to the middle of side 1-2.
    const VTPoint_<int>* v = read.GetVertices();
    const double ax = (v[0].x + v[3].x) / 2.0, ay = (v[0].y + v[3].y) / 2.0;
    const double dx = (v[1].x + v[2].x) / 2.0 - ax, dy = (v[1].y + v[2].y) / 2.0 - ay;
    const double length = std::hypot(dx, dy);
    if (length < 1.0)
        return false;
    double first = 0.0, last = 0.0;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& p = zone.GetVertex(k);
        const double along = ((p.x - ax) * dx + (p.y - ay) * dy) / length;
        first = k == 0 ? along : std::min(first, along);
        last = k == 0 ? along : std::max(last, along);
    }
    // Past one end only: the rest of a symbol cut at one end, or one of the
    // two pieces of a symbol split in the middle. A zone past both ends is
    // mostly something else laid across the symbol, such as a text line.
    const double reach = kZoneReachPastRead * length;
    return (first < -reach) != (last > length + reach);
}

bool DecodedResultNeverHidesZone(std::uint64_t format, const std::string& text)
{
    constexpr std::uint64_t kPharmacodes = BF_PHARMACODE_ONE_TRACK | BF_PHARMACODE_TWO_TRACK;
    constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
    return (format & kPharmacodes) != 0 || ((format & kAddOns) != 0 && text.size() <= 5);
}

}  // namespace kjq
}  // namespace veltrosan
