#include "api/BarcodeFormatNames.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

struct FormatName {
    ALGBarcodeFormat format;
    const char* name;
};

// Single formats in bit order, then the groups. The JSON names live with
// the template model; these are the names results show.
const FormatName kDisplayNames[] = {
    {BF_CODE_39, "CODE_39"},
    {BF_CODE_128, "CODE_128"},
    {BF_CODE_93, "CODE_93"},
    {BF_CODABAR, "CODABAR"},
    {BF_ITF, "ITF"},
    {BF_EAN_13, "EAN_13"},
    {BF_EAN_8, "EAN_8"},
    {BF_UPC_A, "UPC_A"},
    {BF_UPC_E, "UPC_E"},
    {BF_INDUSTRIAL_25, "INDUSTRIAL_25"},
    {BF_CODE_39_EXTENDED, "CODE_39_EXTENDED"},
    {BF_GS1_DATABAR_OMNIDIRECTIONAL, "GS1 Databar Omnidirectional"},
    {BF_GS1_DATABAR_TRUNCATED, "GS1 Databar Truncated"},
    {BF_GS1_DATABAR_STACKED, "GS1 Databar Stacked"},
    {BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, "GS1 Databar Stacked Omnidirectional"},
    {BF_GS1_DATABAR_EXPANDED, "GS1 Databar Expanded"},
    {BF_GS1_DATABAR_EXPANDED_STACKED, "GS1 Databar ExpandedStacked"},
    {BF_GS1_DATABAR_LIMITED, "GS1 Databar Limited"},
    {BF_PATCHCODE, "PatchCode"},
    {BF_MICRO_PDF417, "Micro PDF417"},
    {BF_MSI_CODE, "MSICode"},
    {BF_CODE_11, "CODE_11"},
    {BF_TWO_DIGIT_ADD_ON, "TWO_DIGIT_ADD_ON"},
    {BF_FIVE_DIGIT_ADD_ON, "FIVE_DIGIT_ADD_ON"},
    {BF_CODE_32, "CODE_32"},
    {BF_PDF417, "PDF417"},
    {BF_QR_CODE, "QR_CODE"},
    {BF_DATAMATRIX, "DATAMATRIX"},
    {BF_AZTEC, "AZTEC"},
    {BF_MAXICODE, "Maxicode"},
    {BF_MICRO_QR, "Micro QR"},
    {BF_GS1_COMPOSITE, "GS1 Composite Code"},
    {BF_NONSTANDARD_BARCODE, "Nonstandard barcode"},
    {BF_DOTCODE, "DotCode"},
    {BF_PHARMACODE_ONE_TRACK, "PHARMACODE_ONE_TRACK"},
    {BF_PHARMACODE_TWO_TRACK, "PHARMACODE_TWO_TRACK"},
    {BF_MATRIX_25, "MATRIX_25"},
    {BF_USPSINTELLIGENTMAIL, "USPS Intelligent Mail"},
    {BF_POSTNET, "Postnet"},
    {BF_PLANET, "Planet"},
    {BF_AUSTRALIANPOST, "Australian Post"},
    {BF_RM4SCC, "Royal Mail 4-State Customer Barcode"},
    {BF_KIX, "KIX"},
    {BF_NULL, "No Barcode Format"},
    {BF_ALL, "All Supported Code"},
    {BF_DEFAULT, "Default Barcode Format"},
    {BF_ONED, "OneD"},
    {BF_GS1_DATABAR, "GS1 Databar"},
    {BF_POSTALCODE, "Postal Code"},
    {BF_PHARMACODE, "PHARMACODE"},
};

const char* const kUnknownName = "Unknown";

const char* scannedName(ALGBarcodeFormat format)
{
    for (const FormatName& row : kDisplayNames) {
        if (row.format == format)
            return row.name;
    }
    return kUnknownName;
}

bool singleBit(ALGBarcodeFormat format)
{
    return format != 0 && (format & (format - 1)) == 0;
}

// The scan's answer for each single bit: every reading names its one
// format, and the scan would pass most of the table to find it.
using NamesByBit = std::array<const char*, 64>;

NamesByBit namesByBit()
{
    NamesByBit names;
    names.fill(kUnknownName);
    // From the last row up, so that a bit takes the first row's name.
    for (auto row = std::rbegin(kDisplayNames); row != std::rend(kDisplayNames); ++row) {
        if (singleBit(row->format))
            names[static_cast<std::size_t>(__builtin_ctzll(row->format))] = row->name;
    }
    return names;
}

}  // namespace

const char* GetBarcodeFormatString(ALGBarcodeFormat format)
{
    if (!singleBit(format))
        return scannedName(format);
    static const NamesByBit kByBit = namesByBit();
    return kByBit[static_cast<std::size_t>(__builtin_ctzll(format))];
}

}  // namespace kjq
}  // namespace veltrosan
