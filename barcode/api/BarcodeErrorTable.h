#pragma once

// The barcode library's own messages, used by KJQ_GetErrorString and the
// direct reader. Some read differently from the core's table on purpose
// (-10026 is "Recognition timeout." here).
namespace veltrosan {
namespace kjq {

// The message of code; "Unknown error." for a code not in the table.
const char* get_errorString(int code);

}  // namespace kjq
}  // namespace veltrosan
