#pragma once

namespace veltrosan {

// Progress of a data process's computation, written into its status slot.
enum DataUnitResultStatus : int {
    DURS_NOT_STARTED = 0,
    DURS_PENDING = 1,
    DURS_RUNNING = 2,
    DURS_FINISHED_WITH_DATA = 3,
    DURS_FINISHED_WITHOUT_DATA = 4,
};

}  // namespace veltrosan
