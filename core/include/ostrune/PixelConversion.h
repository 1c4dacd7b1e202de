#pragma once

#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/ConvertData.h"
#include "ostrune/ImageData.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTImageDataInner.h"

// Converters of every pixel format into 8-bit gray (format 2, or 13 for 1-bit
// sources) or packed B,G,R (format 6). Results are owned by the caller.

// Null for an empty size, a buffer that does not hold the rows it describes,
// or a depth without a gray form (48, 64, full-colour YUV).
VT_EXTERN_C VT_API veltrosan::VTImageDataInner* VT_ConvertToGrayscale(veltrosan::ConvertData* data);
// Null for an empty size, a buffer that does not hold the rows it describes,
// or an unknown depth.
VT_EXTERN_C VT_API veltrosan::VTImageDataInner* VT_ConvertToRGB(veltrosan::ConvertData* data);

// Converts image for the channel usage; null when the image is null, needs no
// conversion or cannot be converted. Its plain-C form has these two arguments
// only: callers built against it pass nothing more.
VT_EXTERN_C VT_API veltrosan::VTImageDataInner* VT_ConvertImageData(const veltrosan::basic_structures::CImageData* image,
                                                                   ColourChannelUsageType usage);

// The same conversion, telling why the result is null: *errorCode is 0 when
// the image is already in a form the algorithms take, and negative when it
// cannot be used (-10002 for a null image, -10069 when the image's buffer,
// size, stride or format is invalid, -10007 when the depth has no form for
// this usage). errorCode may be null.
VT_EXTERN_C VT_API veltrosan::VTImageDataInner* VT_ConvertImageDataWithErrorCode(
    const veltrosan::basic_structures::CImageData* image, ColourChannelUsageType usage, int* errorCode);
