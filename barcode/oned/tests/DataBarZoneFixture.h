#pragma once

// A DataBar zone read as the decode driver reads it: the decoder class and
// the fragment decoder of the format it decodes, over a binarised zone
// whose code area is the ink's box unless given.

#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"
#include "oned/KJQDataBarStackedDecoder.h"
#include "oned/KJQDatabarDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/KJQDatabarLimitedFragmentDecoder.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/TurnedZoneFixture.h"

namespace onedtest {

inline bool IsExpandedFormat(std::uint64_t format)
{
    return format == BF_GS1_DATABAR_EXPANDED || format == BF_GS1_DATABAR_EXPANDED_STACKED;
}

// A zone over binary set up with the decoder of format, one the driver
// decodes with: Omnidirectional (also for Truncated), Limited, Stacked
// Omnidirectional (also for Stacked), Expanded or Expanded Stacked. The
// decoder points at the zone's code area: keep the zone while using it.
inline ScanZone DataBarZoneFor(const LinearSymbol& binary, float moduleSize, std::uint64_t format,
                               const VTPoint_<int>* area = nullptr)
{
    const std::vector<VTPoint_<int>> bars = BarBox(*binary.binary, true);
    if (area == nullptr)
        area = bars.data();
    ScanZone zone;
    switch (format) {
    case BF_GS1_DATABAR_EXPANDED_STACKED:
        zone = ZoneOver<KJQDataBarExpandedStackedDecoder>(binary, format, moduleSize, area);
        break;
    case BF_GS1_DATABAR_EXPANDED:
        zone = ZoneOver<KJQDatabarExpandedDecoder>(binary, format, moduleSize, area);
        break;
    case BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL:
        zone = ZoneOver<KJQDataBarStackedDecoder>(binary, format, moduleSize, area);
        break;
    default:
        zone = ZoneOver<KJQDatabarDecoder>(binary, format, moduleSize, area);
        break;
    }
    if (IsExpandedFormat(format))
        zone.decoder->mFragmentDecoder = DatabarExpandedFragmentDecoder;
    else if (format == BF_GS1_DATABAR_LIMITED)
        zone.decoder->mFragmentDecoder = DatabarLimitedFragmentDecoder;
    else
        zone.decoder->mFragmentDecoder = DataBarOmnidirectionalFragmentDecoder;
    return zone;
}

// Decodes the zone with the settings of its format.
inline VTRef<zxing::Result> DecodeDataBarZone(ScanZone& zone, std::uint64_t format)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = format;
    zone.decoder->mDecodeUnitSettings = &settings;
    VTRef<zxing::Result> result = DecodeZone(zone);
    zone.decoder->mDecodeUnitSettings = nullptr;
    return result;
}

inline VTRef<zxing::Result> ReadDataBarBinary(const LinearSymbol& binary, float moduleSize, std::uint64_t format,
                                              const VTPoint_<int>* area = nullptr)
{
    ScanZone zone = DataBarZoneFor(binary, moduleSize, format, area);
    return DecodeDataBarZone(zone, format);
}

// The decode unit's two binarisations in turn.
inline VTRef<zxing::Result> ReadDataBarZone(const TurnedZone& turned, std::uint64_t format)
{
    VTRef<zxing::Result> result = ReadDataBarBinary(turned.zone, turned.moduleSize, format);
    if (!result && turned.thresholded.binary)
        result = ReadDataBarBinary(turned.thresholded, turned.moduleSize, format);
    return result;
}

}  // namespace onedtest
