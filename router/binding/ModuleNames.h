#pragma once

namespace veltrosan {
namespace zkr {

// Module names of the libraries the router binds at run time; the loader
// turns each into "lib" + name + ".so".
constexpr const char PGZ_DLL_Name[] = "Planwick";
constexpr const char LVZ_DLL_Name[] = "Quillet";
constexpr const char KJQ_DLL_Name[] = "Strigon";
constexpr const char ISA_DLL_Name[] = "Grellow";
constexpr const char SJK_DLL_Name[] = "Vornex";
constexpr const char FKW_DLL_Name[] = "Falvex";

}  // namespace zkr
}  // namespace veltrosan
