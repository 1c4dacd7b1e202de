#pragma once

namespace veltrosan {
namespace kjq {

// One candidate of a deblurred segment: a module count and the width it
// was read from. A segment holds its first and second candidate.
struct DeblurBarInfo {
    int barSize = 0;
    float width = 0.0f;
};

}  // namespace kjq
}  // namespace veltrosan
