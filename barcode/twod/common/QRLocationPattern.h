#pragma once

#include <cstdint>

#include "ostrune/VTPoint.h"

// A finder pattern as a locator reported it for one corner of a zone.
// confidence: 0 to 100, -1 unset; above 54 counts as present, above 74 as
// strong. percentage 39 or less lets the finder take the record unconfirmed.
struct QRLocationPattern {
    float moduleSize = -1.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    std::int32_t confidence = -1;
    std::uint8_t percentage = 100;
    // The pattern's outer corners, clockwise from the one nearest the zone's
    // own corner.
    veltrosan::VTPoint_<int> corners[4];
};
