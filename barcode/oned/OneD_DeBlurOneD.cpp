#include "oned/OneD_Debluring.h"

// The module-count assignment of the segments. Until it is built every
// attempt fails, so no caller mistakes an empty row for a read one.
namespace veltrosan {
namespace kjq {

int OneD_Debluring::DeBlurOneD(KJQ_CodeArea* /*area*/, int& isWideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                               std::vector<DeblurResultCandidateUnit>& candidateUnits,
                               std::vector<DeblurResultBar>& resultBars, int& moduleSize,
                               const DecodeUnitSettings* /*settings*/, int /*row*/)
{
    isWideNarrow = 0;
    resultUnits.clear();
    candidateUnits.clear();
    resultBars.clear();
    moduleSize = 0;
    return -1;
}

}  // namespace kjq
}  // namespace veltrosan
