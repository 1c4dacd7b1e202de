#pragma once

namespace veltrosan {
namespace kjq {

// The module grid a symbol is read into: 33 rows of 30 modules, the odd
// rows holding one fewer.
constexpr int kMXGridRows = 33;
constexpr int kMXGridCols = 30;

}  // namespace kjq
}  // namespace veltrosan
