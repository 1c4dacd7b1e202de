#include "ostrune/VTObjectBase.h"

namespace veltrosan {

int DefaultReleaseObjectBase(VTObjectBase* object)
{
    delete object;
    return 0;
}

VTObjectBase::VTObjectBase()
    : m_count(0), m_hasHashId(false), m_releaseFunction(&DefaultReleaseObjectBase)
{
}

VTObjectBase::VTObjectBase(const VTObjectBase& other)
    : m_count(0), m_hasHashId(false), m_releaseFunction(&DefaultReleaseObjectBase)
{
    *this = other;
}

VTObjectBase& VTObjectBase::operator=(const VTObjectBase& other)
{
    // The copy is a new object as far as references go. A plain store: a
    // fenced one costs every copied region, quad and edge a full barrier.
    m_count.store(0, std::memory_order_relaxed);
    if (other.m_hasHashId) {
        m_hasHashId = true;
        m_hashId = other.m_hashId;
    } else {
        m_hasHashId = false;
    }
    m_releaseFunction = other.m_releaseFunction;
    return *this;
}

VTObjectBase::~VTObjectBase() = default;

VTObjectBase* VTObjectBase::retain()
{
    m_count.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void VTObjectBase::release()
{
    const int count = m_count.load(std::memory_order_acquire);
    if (count == 0)
        throw kReleaseUnheldObject;
    // Where the caller holds the one reference left, no other thread can take
    // one any more: the last goes without a locked write. The acquire load
    // orders the other holders' earlier releases before the object goes.
    if (count != 1 && m_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Only a marker for a release of a freed object to trip on.
    m_count.store(kReleasedCountMarker, std::memory_order_relaxed);
    VTReleaseFunction function = m_releaseFunction;
    if (function)
        function(this);
}

void VTSingleThreadObjectBase::release()
{
    if (m_count == 0)
        throw kReleaseUnheldObject;
    if (m_count == 1) {
        m_count = kReleasedCountMarker;
        delete this;
        return;
    }
    --m_count;
}

}  // namespace veltrosan
