#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// Settings base; the concrete settings document lives in the image-processing
// library.
class VT_API QVLParameterBase : public VTObjectBase {
public:
    virtual ~QVLParameterBase() = 0;
    virtual int InitParameterFromString(const char* content, std::string& errorMessage) = 0;
    virtual int AppendParameterContent(const char* content) = 0;

    // Zero-fills buffer and copies text into it, always leaving a final zero.
    // Nothing happens for a null buffer or a non-positive length.
    static void CopyStringToBuffer(const std::string& text, char* buffer, int bufferLength);
};

}  // namespace veltrosan
