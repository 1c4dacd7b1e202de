#pragma once

#include <climits>
#include <string>
#include <utility>

#include "falvex/VTLX_RangeStruct.h"

// The limits of a format specification, each a "MinValue".."MaxValue"
// range inside fixed bounds. A default-made record is what a list element
// starts from before its own keys are read.
namespace veltrosan {

#define KJQ_RANGE_STRUCT(Name, Min, Max, Low, High)                                         \
    class VT_API Name : public VTLX_RangeStruct {                                           \
    public:                                                                                 \
        Name(int minValue = Min, int maxValue = Max, std::pair<int, int> bounds = {Low, High}) \
            : VTLX_RangeStruct(minValue, maxValue, bounds)                                  \
        {                                                                                   \
        }                                                                                   \
        std::string GetParaName() const override { return #Name; }                          \
    }

KJQ_RANGE_STRUCT(BarcodeAngleRange, 0, 360, 0, 360);
KJQ_RANGE_STRUCT(ModuleSizeRange, 3, 20, 1, INT_MAX);
KJQ_RANGE_STRUCT(BarcodeZoneBarCountRange, 1, 128, 1, INT_MAX);
KJQ_RANGE_STRUCT(BarcodeWidthRange, 0, INT_MAX, 0, INT_MAX);
KJQ_RANGE_STRUCT(BarcodeHeightRange, 0, INT_MAX, 0, INT_MAX);
KJQ_RANGE_STRUCT(BarcodeTextLengthRange, 0, INT_MAX, 0, INT_MAX);
KJQ_RANGE_STRUCT(BarcodeBytesLengthRange, 0, INT_MAX, 0, INT_MAX);

#undef KJQ_RANGE_STRUCT

}  // namespace veltrosan
