#include "falvex/VTDataPriorSelector.h"

#include <algorithm>
#include <numeric>

namespace veltrosan {

VTDataPriorSelector::VTDataPriorSelector() : m_n(0), m_fixedSize(0), m_work(0), m_full(false), m_deleted(false) {}

VTDataPriorSelector::VTDataPriorSelector(int n) : m_n(n), m_fixedSize(0), m_work(0), m_full(false), m_deleted(false)
{
}

void VTDataPriorSelector::Init(int n)
{
    m_n = n;
    m_fixedSize = 0;
    m_full = false;
    m_deleted = false;
}

void VTDataPriorSelector::RenewFullFixedIndexMark()
{
    m_full = false;
    m_fixedSize = 0;
    m_fixedIndex.clear();
}

bool VTDataPriorSelector::UpdateFixedIndex()
{
    if (m_full)
        return true;
    if (m_fixedSize == 0) {
        m_fixedSize = 1;
        m_fixedIndex.assign(1, 0);
        if (m_fixedSize >= m_n) {
            m_full = true;
            m_fixedIndex.clear();
            return true;
        }
        return false;
    }
    m_work = 0;
    return FixedIndexRecurse(m_fixedSize - 1);
}

bool VTDataPriorSelector::FixedIndexRecurse(int i)
{
    // Element i may reach n-1-(elements after it); carry to the left otherwise.
    while (i >= 0) {
        if (m_fixedIndex[static_cast<size_t>(i)] < m_n - 1 - m_work) {
            ++m_fixedIndex[static_cast<size_t>(i)];
            for (int j = i + 1; j < m_fixedSize; ++j)
                m_fixedIndex[static_cast<size_t>(j)] = m_fixedIndex[static_cast<size_t>(j - 1)] + 1;
            return false;
        }
        --i;
        ++m_work;
    }
    // The set was the last of its size: go on with the next size.
    ++m_fixedSize;
    if (m_fixedSize >= m_n) {
        m_full = true;
        m_fixedIndex.clear();
        return true;
    }
    m_fixedIndex.resize(static_cast<size_t>(m_fixedSize));
    std::iota(m_fixedIndex.begin(), m_fixedIndex.end(), 0);
    return false;
}

bool VTDataPriorSelector::SkipSetsWithPrefix(int position)
{
    if (m_full || m_fixedSize == 0 || position < 0 || position >= m_fixedSize)
        return UpdateFixedIndex();
    m_work = m_fixedSize - 1 - position;
    return FixedIndexRecurse(position);
}

bool VTDataPriorSelector::IsContainedFixedIndex(int v) const
{
    return std::find(m_fixedIndex.begin(), m_fixedIndex.end(), v) != m_fixedIndex.end();
}

}  // namespace veltrosan
