#include "postal/DPM_Funcs.h"

namespace veltrosan {
namespace kjq {

const int DPM_Funcs::numberOfAllCriterion_ = DPM_Funcs::numberOfGrayCriterion_ + 3;

}  // namespace kjq
}  // namespace veltrosan
