/*
 * Replaces a reader's default mirror and partition modes with those of the format specification,
 * if the settings exist and have one.
 */
#include "twod/common/Reader.h"

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "decode/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

void Reader::TakeModesFromSpecification(MirrorMode fallback)
{
    const KJQ_BarcodeFormatSpecification* specification = m_settings ? m_settings->formatSpecification : nullptr;
    m_mirrorMode = specification ? specification->GetMirrorMode() : fallback;
    int modes = 0;
    if (specification)
        for (PartitionMode mode : specification->GetPartitionModes())
            modes |= mode;
    // Modes 1 and 2 give 3; 0, from no specification or an empty list, also becomes 3.
    m_partitionModes = modes != 0 ? modes : kWholeBarcode | kAlignmentPartition;
}

}  // namespace kjq
}  // namespace veltrosan
