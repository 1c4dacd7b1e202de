#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTRegionObject;

// What the definition graph needs of an image's section graph: it tells a
// task's first section that its input is complete, hands it the regions to
// process and has it drop the image's cached data when the image goes.
// Sections are named by their section ids.
class VT_API SectionGraphLink : public VTObjectBase {
public:
    ~SectionGraphLink() override = default;

    virtual void SetCompletedInput(const std::string& sectionId, bool complete) = 0;
    virtual void AddProcessingRegion(const std::string& sectionId, VTRegionObject* region) = 0;
    virtual void RemoveParameterTreeDataBySourceID(const std::string& sourceHashId) = 0;
};

}  // namespace veltrosan
