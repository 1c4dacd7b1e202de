/*
 * Turns barcode format names and mode names into integers, and format groups back into names. A
 * format is a bit mask of up to 64 bits, while a run-time parameter carries 32, so
 * FormatNamesToGroup and GroupToFormatNames each work on the half that extended selects. The
 * functions that return a code write value only after every lookup has succeeded.
 */
#include "api/RunTimeNameForms.h"

#include <cstdint>

#include "api/RunTimeParameterChecks.h"
#include "falvex/VTLX_BarcodeFormatStruct.h"
#include "falvex/VT_CommonFunc.h"

namespace veltrosan {
namespace kjqgeneric {

namespace {

std::uint32_t GroupOf(std::uint64_t mask, bool extended)
{
    return static_cast<std::uint32_t>(extended ? mask >> 32 : mask);
}

}  // namespace

int FormatNamesToGroup(const std::vector<std::string>& names, bool extended, int& value)
{
    // The marker is -999 wrapped to 64 bits, 0xFFFFFFFFFFFFFC19, so it must be compared as
    // unsigned long long.
    const unsigned long long unknown = static_cast<unsigned long long>(-999);
    std::uint32_t group = 0;
    for (const std::string& name : names) {
        const unsigned long long mask = VT_CommonFunc::ConvertJsonValueToEnum<unsigned long long>(
            PARAEXPORT_sVTBarcodeFormats, PARAEXPORT_BARCODE_FORMAT_COUNT, name, PARAEXPORT_iVTBarcodeFormats, unknown);
        if (mask == unknown)
            return kInvalidValueCode;
        const std::uint32_t part = GroupOf(mask, extended);
        // A name whose bits all lie in the other half is refused, but one with mask 0 passes and
        // adds nothing. A mask with bits in both halves passes and keeps only the selected half.
        if (mask != 0 && part == 0)
            return kInvalidValueCode;
        group |= part;
    }
    value = static_cast<int>(group);
    return 0;
}

std::vector<std::string> GroupToFormatNames(int value, bool extended)
{
    // The cast to 32 bits comes first so that a negative value is not sign-extended: -1 becomes
    // 0xFFFFFFFF and leaves the other half 0.
    const std::uint64_t group = static_cast<std::uint32_t>(value);
    const Json::Value names = VTLX_BarcodeFormatStruct::FormatNames(extended ? group << 32 : group);
    std::vector<std::string> out;
    for (const Json::Value& name : names)
        out.push_back(name.asString());
    return out;
}

int NameToValue(const kjqtables::ModeTable& table, const std::string& name, int& value)
{
    const int unknown = -999;
    // The marker is returned for a name the table lacks, so a table that held -999 as a real value
    // could not report it.
    const int found = VT_CommonFunc::ConvertJsonValueToEnum<int>(table.names, table.count, name, table.values, unknown);
    if (found == unknown)
        return kInvalidValueCode;
    value = found;
    return 0;
}

}  // namespace kjqgeneric
}  // namespace veltrosan
