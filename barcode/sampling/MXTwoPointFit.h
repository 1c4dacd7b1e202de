#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The least-squares line through two points as VTFitLine::FitLine gives it
// for DIST_L2, (vx, vy, x0, y0) each rounded to single precision, without
// the library's set-up for a fit of two points. false (line untouched)
// where a coordinate is 4096 or more from zero: only below that are the
// single-precision squares the fit takes exact, so that the closed form
// here is the same number.
bool TwoPointFit(const VTPoint_<int>& a, const VTPoint_<int>& b, double line[4]);

}  // namespace kjq
}  // namespace veltrosan
