/*
 * Answers questions about a deblur mode: its two names, found by a linear search of one static
 * table, and whether a deblur level tries it by default.
 */
#include "decode/DeblurModeNames.h"

namespace veltrosan {
namespace kjq {

namespace {

struct ModeNames {
    // An int, because the table also lists kDeblurModeReserved, which is an int constant.
    int mode;
    // Both names must be non-null, as the getters build a std::string from them.
    const char* deblurName;
    const char* tryDecodeName;
};

// Mode 64 has no deblur-mode name of its own: logs have always shown it as
// "unkown".
const ModeNames kNames[] = {
    {DM_SKIP, "SKIP", ""},
    {DM_DIRECT_BINARIZATION, "DIRECT", "Direct"},
    {DM_THRESHOLD_BINARIZATION, "THRESHOLD", "Threshold"},
    {DM_GRAY_EQUALIZATION, "GRAY_EQUALIZATION", "GrayEqualized"},
    {DM_SMOOTHING, "SMOOTHING", "Smooth"},
    {DM_MORPHING, "MORPHING", "Morph"},
    {DM_DEEP_ANALYSIS, "DEEP_ANALYSIS", "Deblur"},
    {DM_SHARPENING, "unkown", "SHARPENING"},
    {DM_BASED_ON_LOC_BIN, "BASED_ON_LOC_BIN", ""},
    {DM_SHARPENING_SMOOTHING, "SHARPENING_SMOOTHING", ""},
    {kDeblurModeReserved, "REV", ""},
};

const ModeNames* find(int mode)
{
    for (const ModeNames& names : kNames) {
        if (names.mode == mode)
            return &names;
    }
    return nullptr;
}

}  // namespace

std::string GetDeblurModeName(DeblurMode mode)
{
    const ModeNames* names = find(mode);
    return names ? names->deblurName : "unkown";
}

std::string GetTryDecodeTypeName(int mode)
{
    const ModeNames* names = find(mode);
    return names ? names->tryDecodeName : "";
}

bool IsDeblurModeMatchLv(DeblurMode mode, int level)
{
    // Levels are whole numbers: level 7 takes direct, threshold, localisation-binary, smoothing
    // and grey equalisation, and morphing and deep analysis join from 9. The sharpening modes,
    // skip and the reserved mode fall to default and match no level.
    switch (static_cast<int>(mode)) {
    case DM_DIRECT_BINARIZATION:
        return level > 0;
    case DM_THRESHOLD_BINARIZATION:
    case DM_BASED_ON_LOC_BIN:
        return true;
    case DM_GRAY_EQUALIZATION:
        return level > 6;
    case DM_SMOOTHING:
        return level > 3;
    case DM_MORPHING:
    case DM_DEEP_ANALYSIS:
        return level > 8;
    default:
        return false;
    }
}

}  // namespace kjq
}  // namespace veltrosan
