#include "falvex/ModeValueChecks.h"

#include <algorithm>

#include "parameters/ModeNameTables.h"

namespace veltrosan {

namespace {

bool inTable(const int* values, int count, int value)
{
    return std::find(values, values + count, value) != values + count;
}

}  // namespace

bool IsGrayscaleEnhancementModeValue(int value)
{
    return inTable(modetables::iVTGrayscaleEnhancementModes, modetables::VT_GRAYSCALEENHANCEMENTMODE_KEY_COUNT, value);
}

bool IsGrayscaleTransformationModeValue(int value)
{
    return inTable(modetables::iVTGrayscaleTransformationModes, modetables::VT_GRAYSCALETRANSFORMATIONMODE_KEY_COUNT,
                   value);
}

}  // namespace veltrosan
