#pragma once

#include "falvex/SemanticProcessorGroup.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
class VT_ImageSourceSetting;
class VT_LumivexSetting;

namespace zkr {

// What starting a capture with one template prepared (graph, task entities,
// semantic processors, image source); kept per template name so a restart
// with unchanged settings reuses it. Points into the settings object: it is
// dropped whenever the settings object is replaced or rebuilt.
class LumivexOptions : public VTObjectBase {
public:
    LumivexOptions() = default;
    // Deletes the template's directory fetcher.
    ~LumivexOptions() override;
    LumivexOptions(const LumivexOptions&) = delete;
    LumivexOptions& operator=(const LumivexOptions&) = delete;

    VT_LumivexSetting* templateSetting = nullptr;  // not owned
    int outputRawImage = 0;
    int maxParallelTasks = 0;  // 0: units inline; negative: also the capture on the caller's thread
    int timeout = 0;           // milliseconds per image
    int minImageCaptureInterval = 0;
    VTRef<VTDependencyGraph> dependencyGraph;
    VTRef<SemanticProcessorGroup> semanticProcessors;
    int imageSourceType = -1;                          // 0: directory fetcher
    VT_ImageSourceSetting* imageSourceSetting = nullptr;  // not owned
    basic_structures::CImageSourceAdapter* imageSourceAdapter = nullptr;
};

}  // namespace zkr
}  // namespace veltrosan
