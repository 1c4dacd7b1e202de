#pragma once

#include "oned/RowRunBoundsMemo.h"

namespace veltrosan {
namespace kjq {

// RowRunBounds of a row, taken from the memo when the row's pixels equal
// the last row's.
int MemoRowRunBounds(const unsigned char* row, int n, RowRunBoundsMemo& memo);

}  // namespace kjq
}  // namespace veltrosan
