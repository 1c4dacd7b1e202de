#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {
namespace intermediate_results {

// The router's list of intermediate-result receivers. Receivers are called
// on whichever thread runs a task, possibly several at once.
class CIntermediateResultManager {
public:
    virtual ~CIntermediateResultManager() = default;
    // 0, or -10002 for null; a receiver listed already stays listed once.
    virtual int AddResultReceiver(CIntermediateResultReceiver* receiver) = 0;
    virtual int RemoveResultReceiver(CIntermediateResultReceiver* receiver) = 0;
    // The image of that hash id while it is being processed, else null;
    // meant for use inside intermediate-result callbacks.
    virtual const basic_structures::CImageData* GetOriginalImage(const char* imageHashId) = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan
