#pragma once

#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Enumerates index sets over 0 .. n-1: every single index, then every pair in
// lexicographic order, then every triple ... up to the sets of n-1 indexes.
class VT_API VTDataPriorSelector {
public:
    VTDataPriorSelector();
    explicit VTDataPriorSelector(int n);

    // As a new selector over 0 .. n-1, the index list keeping its storage.
    void Init(int n);
    // Advances to the next set; true when the sets are used up.
    bool UpdateFixedIndex();
    bool FixedIndexRecurse(int i);
    // Advances to the next set whose elements are all allowed (allowed[i]
    // for index i), the one a run of UpdateFixedIndex would stop at, without
    // stepping through the sets in between; true when the sets are used up.
    bool NextSetWithin(const std::vector<char>& allowed);
    bool IsContainedFixedIndex(int v) const;

    const std::vector<int>& GetFixIndex() const { return m_fixedIndex; }
    int GetFixedIndexSize() const { return m_fixedSize; }
    int GetBeginIterateIndex() const { return m_fixedIndex.empty() ? 0 : m_fixedIndex.back() + 1; }
    bool IsFixedIndexFull() const { return m_full; }
    bool IsThisSelectorDeleted() const { return m_deleted; }
    void RenewFullFixedIndexMark();
    void DeleteThisSelector() { m_deleted = true; }

private:
    bool FillAllowedFrom(int position, int from, const std::vector<char>& allowed);
    // Moves on to the first set of the next size; true when none is left.
    bool NextSize();

    int m_n;
    int m_fixedSize;
    int m_work;
    std::vector<int> m_fixedIndex;
    bool m_full;
    bool m_deleted;
};

}  // namespace veltrosan
