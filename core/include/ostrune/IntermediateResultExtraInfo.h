#pragma once

namespace veltrosan {
namespace intermediate_results {

#pragma pack(push, 1)

// Handed with every delivered unit; filled by the processing layer. The texts
// are borrowed.
struct IntermediateResultExtraInfo {
    const char* targetROIDefName;
    const char* taskName;
    bool isSectionLevelResult;  // true for section results, false for node units
    int sectionType;            // the producing section's SectionType
};

#pragma pack(pop)

}  // namespace intermediate_results
}  // namespace veltrosan
