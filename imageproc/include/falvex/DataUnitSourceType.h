#pragma once

namespace veltrosan {

// Where a node found a data unit.
enum DataUnitSourceType : int {
    DUST_NOT_FOUND = 0,
    DUST_NODE_STORE = 1,     // the node's own store
    DUST_CREATED = 2,        // created now
    DUST_SECTION_CACHE = 3,  // the source image's section cache
};

}  // namespace veltrosan
