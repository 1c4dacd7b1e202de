#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// Receives the errors an image source reports; implemented by the
// application or the router.
class VT_API CImageSourceErrorListener {
public:
    virtual void OnErrorReceived(int errorCode, const char* errorMessage) = 0;

protected:
    ~CImageSourceErrorListener() = default;
};

}  // namespace basic_structures
}  // namespace veltrosan
