#pragma once

#include <vector>

#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/VTDataPriorSelector.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Walks the variations of a reading in priority order: positions switched to
// their second candidate (single positions, then pairs, ...), then third
// candidates combined with second ones elsewhere, and so on.
class VT_API VTDataPriorIterater {
public:
    VTDataPriorIterater();
    VTDataPriorIterater(int levelCount, std::vector<AmbiguousIndexValuesInfo>* infos);

    void Init(int levelCount, std::vector<AmbiguousIndexValuesInfo>* infos, bool sortByConfidence,
              bool trackChanges);
    // Back to the state of a new iterator, its lists keeping their storage:
    // a walk repeated many times allocates them once.
    void Reset();
    // Moves to the next variation; false (all first candidates) when none is left.
    bool UpdateCurAmbiguousWordsArray();

    // With change tracking: the elements written by the last step, ended by -1.
    const std::vector<int>& GetChangedIndexes() const { return m_changes; }

    std::vector<int> curWords;

private:
    bool Usable(int info, int candidate) const;
    bool InDeepSet(int info) const;
    const std::vector<char>& AllowedInfos(int candidate, bool outsideDeepSet);
    bool AdvanceDeepSet();
    void Write(int info, int candidate);
    void RestoreAll();
    void FinishChangeList();

    std::vector<AmbiguousIndexValuesInfo>* m_infos;
    std::vector<VTDataPriorSelector> m_selectors;
    std::vector<VTDataPriorSelector> m_spareSelectors;  // set aside by Reset, storage kept
    std::vector<int> m_baseWords;
    std::vector<int> m_applied;  // infos currently away from their first candidate
    std::vector<int> m_changes;
    // Infos a set may hold at a candidate, regardless of the deep set ([0])
    // and outside it ([1]): the deep and the level sets read one each.
    std::vector<char> m_allowed[2];
    int m_curLevel;
    int m_levelCount;
    int m_deepLevel;
    int m_scanIndex;
    bool m_done;
    bool m_track;
    int m_infoCount;
    int m_allowedFor[2];  // the candidate each of m_allowed is for; -1 none
};

}  // namespace veltrosan
