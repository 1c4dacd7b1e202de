#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/detector/FinderPattern.h"

namespace zxing {
namespace qrcode {

// The finder patterns handed to a module sampler. The caller supplies them
// in order: bottom-left, top-left, top-right (Micro QR: the one pattern).
class FinderPatternInfo : public veltrosan::VTObjectBase {
public:
    FinderPatternInfo(const std::vector<veltrosan::VTRef<FinderPattern>>& patterns, bool isMicro);
    ~FinderPatternInfo() override = default;

    veltrosan::VTRef<FinderPattern> getBottomLeft() const { return m_bottomLeft; }
    veltrosan::VTRef<FinderPattern> getTopLeft() const { return m_topLeft; }
    veltrosan::VTRef<FinderPattern> getTopRight() const { return m_topRight; }

private:
    veltrosan::VTRef<FinderPattern> m_bottomLeft;
    veltrosan::VTRef<FinderPattern> m_topLeft;
    veltrosan::VTRef<FinderPattern> m_topRight;
};

}  // namespace qrcode
}  // namespace zxing
