#pragma once

#include <string>
#include <vector>

#include "api/BarcodeModeTables.h"
#include "ostrune/VTExport.h"

// Name forms of the run-time parameters' values: barcode formats by their
// template names, split into the low and the high 32 bits, and values of a
// mode table by name.
namespace veltrosan {
namespace kjqgeneric {

// ORs the formats named into one 32-bit group (the high one when extended).
// 0 with value set; -10033, value untouched, for a name that is not a format
// name or names only formats of the other group.
VT_API int FormatNamesToGroup(const std::vector<std::string>& names, bool extended, int& value);
// The names of a group's formats, fewest names first; empty for 0.
VT_API std::vector<std::string> GroupToFormatNames(int value, bool extended);

// The value of name in table, matched without case and surrounding blanks:
// 0 with value set, or -10033 with value untouched.
VT_API int NameToValue(const kjqtables::ModeTable& table, const std::string& name, int& value);

}  // namespace kjqgeneric
}  // namespace veltrosan
