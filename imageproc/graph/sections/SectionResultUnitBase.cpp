/*
 * Passes a result unit's retain and release calls, with the caller's key, to the one shared
 * reference pool.
 */
#include "falvex/SectionResultUnitBase.h"

#include "falvex/VTIntermediateResultRefPool.h"

namespace veltrosan {

void SectionResultUnitBase::RetainCache(const char* key)
{
    VTIntermediateResultRefPool::GetInstance()->RetainCache(key, this);
}

void SectionResultUnitBase::ReleaseCache(const char* key)
{
    VTIntermediateResultRefPool::GetInstance()->ReleaseCache(key, this);
}

}  // namespace veltrosan
