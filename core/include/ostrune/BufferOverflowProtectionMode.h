#pragma once

// What a producer experiences when the image source's buffer is full.
enum BufferOverflowProtectionMode : int {
    BOPM_WAIT_FOR_ROOM = 0,  // wait until an image is taken or fetching stops
    BOPM_DROP_OLDEST = 1,    // drop the oldest image (default)
};
