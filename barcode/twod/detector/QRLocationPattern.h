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
};

namespace zxing {
namespace qrcode {

// Private stand-in for the reader core's located zone, holding the fields
// the finder reads: the quadrilateral and one pattern record per vertex.
struct KJQ_CodeArea {
    veltrosan::VTPoint_<int> vertices[4];
    QRLocationPattern qrPatterns[4];
};

}  // namespace qrcode
}  // namespace zxing
