#include "api/BarcodeModeTables.h"

#include "api/BarcodeModes.h"
#include "twod/common/MirrorMode.h"

namespace veltrosan {
namespace kjqtables {

namespace {

template <int N>
constexpr ModeTable table(const char* const (&names)[N], const int (&values)[N])
{
    return ModeTable{names, values, N};
}

const char* const kDeblurNames[] = {"DM_DIRECT_BINARIZATION", "DM_THRESHOLD_BINARIZATION", "DM_GRAY_EQUALIZATION",
                                    "DM_SMOOTHING",           "DM_MORPHING",               "DM_DEEP_ANALYSIS",
                                    "DM_SHARPENING",          "DM_BASED_ON_LOC_BIN",       "DM_SHARPENING_SMOOTHING",
                                    "DM_SKIP"};
const int kDeblurValues[] = {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION, DM_GRAY_EQUALIZATION,
                             DM_SMOOTHING,           DM_MORPHING,               DM_DEEP_ANALYSIS,
                             DM_SHARPENING,          DM_BASED_ON_LOC_BIN,       DM_SHARPENING_SMOOTHING,
                             DM_SKIP};

const char* const kLocalizationNames[] = {"LM_CONNECTED_BLOCKS",       "LM_STATISTICS", "LM_LINES",
                                          "LM_SCAN_DIRECTLY",          "LM_STATISTICS_MARKS",
                                          "LM_STATISTICS_POSTAL_CODE", "LM_CENTRE",     "LM_ONED_FAST_SCAN",
                                          "LM_SKIP"};
const int kLocalizationValues[] = {LM_CONNECTED_BLOCKS,       LM_STATISTICS, LM_LINES,
                                   LM_SCAN_DIRECTLY,          LM_STATISTICS_MARKS,
                                   LM_STATISTICS_POSTAL_CODE, LM_CENTRE,     LM_ONED_FAST_SCAN,
                                   LM_SKIP};

const char* const kDPMNames[] = {"DPMCRM_AUTO", "DPMCRM_GENERAL", "DPMCRM_SKIP"};
const int kDPMValues[] = {DPMCRM_AUTO, DPMCRM_GENERAL, DPMCRM_SKIP};

const char* const kDeformationNames[] = {"DRM_AUTO",     "DRM_GENERAL", "DRM_BROAD_WARP", "DRM_LOCAL_REFERENCE",
                                         "DRM_DEWRINKLE", "DRM_SKIP"};
const int kDeformationValues[] = {DRM_AUTO, DRM_GENERAL, DRM_BROAD_WARP, DRM_LOCAL_REFERENCE, DRM_DEWRINKLE, DRM_SKIP};

const char* const kComplementNames[] = {"BCM_AUTO", "BCM_GENERAL", "BCM_SKIP"};
const int kComplementValues[] = {BCM_AUTO, BCM_GENERAL, BCM_SKIP};

const char* const kOrderNames[] = {"TROM_CONFIDENCE", "TROM_POSITION", "TROM_FORMAT", "TROM_SKIP"};
const int kOrderValues[] = {TROM_CONFIDENCE, TROM_POSITION, TROM_FORMAT, TROM_SKIP};

const char* const kColourNames[] = {"BICM_DARK_ON_LIGHT",    "BICM_LIGHT_ON_DARK",
                                    "BICM_DARK_ON_DARK",     "BICM_LIGHT_ON_LIGHT",
                                    "BICM_DARK_LIGHT_MIXED", "BICM_DARK_ON_LIGHT_DARK_SURROUNDING",
                                    "BICM_SKIP"};
const int kColourValues[] = {BICM_DARK_ON_LIGHT,    BICM_LIGHT_ON_DARK,
                             BICM_DARK_ON_DARK,     BICM_LIGHT_ON_LIGHT,
                             BICM_DARK_LIGHT_MIXED, BICM_DARK_ON_LIGHT_DARK_SURROUNDING,
                             BICM_SKIP};

const char* const kMirrorNames[] = {"MM_NORMAL", "MM_MIRROR", "MM_BOTH"};
const int kMirrorValues[] = {kjq::MM_NORMAL, kjq::MM_MIRROR, kjq::MM_BOTH};

const char* const kMSINames[] = {"MSICCDC_NO_CHECK_DIGIT", "MSICCDC_MOD_10", "MSICCDC_MOD_11", "MSICCDC_MOD_1110",
                                 "MSICCDC_MOD_1010"};
const int kMSIValues[] = {MSICCDC_NO_CHECK_DIGIT, MSICCDC_MOD_10, MSICCDC_MOD_11, MSICCDC_MOD_1110, MSICCDC_MOD_1010};

const char* const kPartitionNames[] = {"PM_WHOLE_BARCODE", "PM_ALIGNMENT_PARTITION"};
const int kPartitionValues[] = {PM_WHOLE_BARCODE, PM_ALIGNMENT_PARTITION};

const char* const kTerminatePhaseNames[] = {"TP_REGION_PREDETECTED", "TP_IMAGE_PREPROCESSED",
                                           "TP_IMAGE_BINARIZED",    "TP_BARCODE_LOCALIZED",
                                           "TP_BARCODE_TYPE_DETERMINED", "TP_BARCODE_RECOGNIZED"};
const int kTerminatePhaseValues[] = {TP_REGION_PREDETECTED, TP_IMAGE_PREPROCESSED,      TP_IMAGE_BINARIZED,
                                     TP_BARCODE_LOCALIZED,  TP_BARCODE_TYPE_DETERMINED, TP_BARCODE_RECOGNIZED};

}  // namespace

const ModeTable kDeblurModes = table(kDeblurNames, kDeblurValues);
const ModeTable kLocalizationModes = table(kLocalizationNames, kLocalizationValues);
const ModeTable kDPMCodeReadingModes = table(kDPMNames, kDPMValues);
const ModeTable kDeformationResistingModes = table(kDeformationNames, kDeformationValues);
const ModeTable kBarcodeComplementModes = table(kComplementNames, kComplementValues);
const ModeTable kTextResultOrderModes = table(kOrderNames, kOrderValues);
const ModeTable kBarcodeColourModes = table(kColourNames, kColourValues);
const ModeTable kMirrorModes = table(kMirrorNames, kMirrorValues);
const ModeTable kMSICodeCheckDigitCalculations = table(kMSINames, kMSIValues);
const ModeTable kPartitionModes = table(kPartitionNames, kPartitionValues);
const ModeTable kTerminatePhases = table(kTerminatePhaseNames, kTerminatePhaseValues);

const char* FindName(const ModeTable& table, int value)
{
    for (int i = 0; i < table.count; ++i) {
        if (table.values[i] == value)
            return table.names[i];
    }
    return nullptr;
}

const char* NameToWrite(const ModeTable& table, int value)
{
    const char* name = FindName(table, value);
    return name ? name : table.names[0];
}

}  // namespace kjqtables
}  // namespace veltrosan
