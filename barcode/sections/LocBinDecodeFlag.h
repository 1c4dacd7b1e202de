#pragma once

namespace veltrosan {
namespace kjq {

// How a localized barcode is decoded with its localization binary image.
// Values, not bits: 2 alone never means deep analysis.
enum LocBinDecodeFlag : int {
    LBDF_NONE = 0,
    LBDF_LOC_BIN_ONLY = 2,
    LBDF_LOC_BIN_WITH_DEEP_ANALYSIS = 3,
};

}  // namespace kjq
}  // namespace veltrosan
