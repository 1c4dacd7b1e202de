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
    m_work = 0;
    m_fixedIndex.clear();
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
    return NextSize();
}

bool VTDataPriorSelector::NextSize()
{
    ++m_fixedSize;
    if (m_fixedSize >= m_n) {
        m_full = true;
        m_fixedIndex.clear();
        return true;
    }
    // The set grows by one place (a plain append while its room lasts).
    if (m_fixedIndex.size() + 1 == static_cast<std::size_t>(m_fixedSize))
        m_fixedIndex.push_back(0);
    else
        m_fixedIndex.resize(static_cast<size_t>(m_fixedSize));
    std::iota(m_fixedIndex.begin(), m_fixedIndex.end(), 0);
    return false;
}

bool VTDataPriorSelector::FillAllowedFrom(int position, int from, const std::vector<char>& allowed)
{
    // The smallest allowed indexes from `from` on, one for each place from
    // `position` to the end.
    int next = from;
    for (int k = position; k < m_fixedSize; ++k) {
        while (next < m_n && !allowed[static_cast<size_t>(next)])
            ++next;
        if (next >= m_n)
            return false;
        m_fixedIndex[static_cast<size_t>(k)] = next++;
    }
    return true;
}

bool VTDataPriorSelector::NextSetWithin(const std::vector<char>& allowed)
{
    if (UpdateFixedIndex())
        return true;
    for (;;) {
        int bad = 0;
        while (bad < m_fixedSize && allowed[static_cast<size_t>(m_fixedIndex[static_cast<size_t>(bad)])])
            ++bad;
        if (bad == m_fixedSize)
            return false;
        // Every set keeping the elements up to the first ruled-out one is
        // ruled out too: the next candidate raises one of those places and
        // fills the rest with the smallest allowed indexes.
        for (int q = bad; q >= 0; --q)
            if (FillAllowedFrom(q, m_fixedIndex[static_cast<size_t>(q)] + 1, allowed))
                return false;
        if (NextSize())
            return true;
        if (FillAllowedFrom(0, 0, allowed))
            return false;
        // Fewer indexes are allowed than a set of this size holds: no larger
        // set is allowed either, and the sets are used up as the sizes left
        // would each be walked to.
        m_fixedSize = m_n;
        m_full = true;
        m_fixedIndex.clear();
        return true;
    }
}

bool VTDataPriorSelector::IsContainedFixedIndex(int v) const
{
    return std::find(m_fixedIndex.begin(), m_fixedIndex.end(), v) != m_fixedIndex.end();
}

}  // namespace veltrosan
