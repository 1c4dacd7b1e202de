#include "ostrune/SJKTaskObject.h"

namespace veltrosan {

SJKTaskObject::~SJKTaskObject()
{
    if (m_userData && m_releaseUserData)
        m_releaseUserData(m_userData);
}

}  // namespace veltrosan
