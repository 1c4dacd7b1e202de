/*
 * Replaces pixel-based side checks in tests: once Make is given to
 * CodeAreaBoundDetector::SetFactory, the detectors it creates accept whatever they are asked
 * about. The factory outlives the test body, so the fixture's TearDown sets it back to null.
 */
#pragma once

#include "scanlocators/CodeAreaBoundDetector.h"

namespace loctest {

// A bound detector double that confirms every side of every zone.
class AcceptingBoundDetector : public veltrosan::kjq::CodeAreaBoundDetector {
public:
    bool DetectBound(veltrosan::kjq::BoundStatus& status) override
    {
        // Only state is written; the other fields stay as the caller left them.
        status.state = 2;
        return true;
    }
    void ClassifyBarcodeFormat() override {}
    bool IsValidCodeArea() override { return true; }

    static veltrosan::VTRef<veltrosan::kjq::CodeAreaBoundDetector> Make(veltrosan::kjq::AreaBoundsInfo*,
                                                                        veltrosan::VTMatrix*, veltrosan::VTMatrix*,
                                                                        const veltrosan::VTMatrix*, std::uint64_t,
                                                                        veltrosan::VT_TaskSettingBase*)
    {
        return veltrosan::MakeRef<AcceptingBoundDetector>();
    }
};

}  // namespace loctest
