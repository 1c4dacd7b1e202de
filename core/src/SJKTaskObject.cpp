/*
 * Keeps one user data pointer with an optional release function, which runs when other data
 * replaces it or the object is destroyed.
 */
#include "ostrune/SJKTaskObject.h"

namespace veltrosan {

SJKTaskObject::~SJKTaskObject()
{
    if (m_userData && m_releaseUserData)
        m_releaseUserData(m_userData);
}

void SJKTaskObject::SetUserData(void* data, ReleaseUserDataFunction release)
{
    // Setting the same pointer again must not release it, or m_userData would be left pointing at
    // released data.
    if (m_userData && m_userData != data && m_releaseUserData)
        m_releaseUserData(m_userData);
    m_userData = data;
    m_releaseUserData = release;
}

}  // namespace veltrosan
