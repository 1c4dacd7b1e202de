#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Four integers, indexed 0 to 3 without a bounds check.
class VT_API CVector4 {
public:
    CVector4() : value{0, 0, 0, 0} {}
    CVector4(int v1, int v2, int v3, int v4) : value{v1, v2, v3, v4} {}
    CVector4(const CVector4&) = default;
    CVector4& operator=(const CVector4&) = default;

    void Set(int v1, int v2, int v3, int v4)
    {
        value[0] = v1;
        value[1] = v2;
        value[2] = v3;
        value[3] = v4;
    }
    int& operator[](int index) { return value[index]; }
    const int& operator[](int index) const { return value[index]; }

    int value[4];
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
