#pragma once

namespace veltrosan {
namespace fkw {

// Falvex's version, which its classifier network library answers too.
constexpr const char kImageProcessingVersion[] = "2.0.31.5142";

}  // namespace fkw
}  // namespace veltrosan
