#include "falvex/VTIntermediateResult.h"

namespace veltrosan {

intermediate_results::CIntermediateResultUnit* VTIntermediateResult::GetIntermediateResultUnit(int index) const
{
    if (index < 0 || index >= GetCount() || !m_units[static_cast<size_t>(index)])
        return nullptr;
    // The public interface hands units out as non-const; the unit is the caller's to read.
    return const_cast<intermediate_results::CIntermediateResultUnit*>(
        m_units[static_cast<size_t>(index)]->ConvertToCIntermediateResultUnit());
}

}  // namespace veltrosan
