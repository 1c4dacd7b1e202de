#include "ostrune/QVLItemBase.h"

namespace veltrosan {
namespace basic_structures {

QVLItemBase::QVLItemBase(CCapturedResultItem* publicItem)
    : m_referenceItem(nullptr), m_valid(true), m_moduleId(0), m_itemPtr(publicItem)
{
}

QVLItemBase::~QVLItemBase() = default;

}  // namespace basic_structures
}  // namespace veltrosan
