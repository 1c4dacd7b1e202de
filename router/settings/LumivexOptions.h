#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace zkr {

// What starting a capture with one template prepared (graph, task entities,
// semantic processors, image source); kept per template name so a restart
// with unchanged settings reuses it. Points into the settings object: it is
// dropped whenever the settings object is replaced or rebuilt.
class LumivexOptions : public VTObjectBase {
public:
    LumivexOptions() = default;
    ~LumivexOptions() override = default;
    LumivexOptions(const LumivexOptions&) = delete;
    LumivexOptions& operator=(const LumivexOptions&) = delete;
};

}  // namespace zkr
}  // namespace veltrosan
