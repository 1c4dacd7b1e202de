#pragma once

#include <cstdint>

#include "ostrune/VTPoint.h"

// A finder pattern found at one corner of a zone.
// score: 0 to 100, -1 for an empty slot; the decoding core's finder counts
// above 54 as present and above 74 as strong. percentage 39 or less lets
// that finder take the record unconfirmed.
struct QRLocationPattern {
    float moduleSize = -1.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    // The pattern's outer corners, clockwise from the one nearest the zone's
    // own corner.
    veltrosan::VTPoint_<int> vertices[4];
    // The vertex that faces the inside of the symbol.
    int innerVertexIndex = 2;
    // Written by the QR locator, copied by everyone else.
    int directionOrder[4] = {0, 1, 2, 3};
    std::int32_t score = -1;
    std::uint8_t percentage = 100;
};
