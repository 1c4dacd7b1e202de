#pragma once

// Which channels a conversion keeps.
enum ColourChannelUsageType : int {
    CCUT_UNSET = 0,           // no choice yet; conversions treat it as full
    CCUT_FULL_CHANNEL = 1,
    CCUT_Y_CHANNEL_ONLY = 2,  // only the Y plane of the YUV formats
    CCUT_R_CHANNEL_ONLY = 3,
    CCUT_G_CHANNEL_ONLY = 4,
    CCUT_B_CHANNEL_ONLY = 5,
};
