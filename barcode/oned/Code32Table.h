#pragma once

namespace veltrosan {
namespace kjq {

// The 32 characters of Code 32 (the Italian pharmacy code carried in Code 39),
// indexed by base-32 digit.
extern const char* const Code32Table;

}  // namespace kjq
}  // namespace veltrosan
