#pragma once

namespace veltrosan {
namespace kjq {

// One bar or space of a deblurred row: its module count, the runner-up
// count, and its edges along the row.
struct DeblurResultBar {
    int barSize = 0;
    int altBarSize = 0;
    float leftEdge = 0.0f;
    float rightEdge = 0.0f;
};

}  // namespace kjq
}  // namespace veltrosan
