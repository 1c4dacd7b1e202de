#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

// The run-time state a legacy read hands each zone; the driver only keeps
// it alive for the zone's decoding.
class CRunTimeParameter : public VTObjectBase {
public:
    ~CRunTimeParameter() override = default;
};

}  // namespace kjq
}  // namespace veltrosan
