#pragma once

#include <cstdint>

#include "ostrune/VTPoint.h"
#include "twod/detector/OneDimensionPatternInfo.h"

namespace zxing {
namespace qrcode {

// A finder pattern measured along rows (horizontal: x centres) and columns
// (vertical: y centres), with the candidate centres paired up.
struct QRPatternInfoByHorVerScan {
    OneDimensionPatternInfo horizontal;
    OneDimensionPatternInfo vertical;
    float score = -1.0f;
    veltrosan::VTPoint_<float> centres[3];
    float moduleSize = -1.0f;
    // 0 empty, 1 confirmed by probe lines, 2 taken over from a zone record.
    std::uint8_t state = 0;
};

// Highest score first.
inline bool CmpByPatternInfoScore(const QRPatternInfoByHorVerScan& a, const QRPatternInfoByHorVerScan& b)
{
    return a.score > b.score;
}

}  // namespace qrcode
}  // namespace zxing
