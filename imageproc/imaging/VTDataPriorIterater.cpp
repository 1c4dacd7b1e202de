#include "falvex/VTDataPriorIterater.h"

#include <algorithm>
#include <utility>

#include "falvex/VTSortCompare.h"

namespace veltrosan {

bool CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall(const AmbiguousIndexValuesInfo& a,
                                                         const AmbiguousIndexValuesInfo& b)
{
    return a.confidence > b.confidence;
}

VTDataPriorIterater::VTDataPriorIterater()
    : m_infos(nullptr),
      m_curLevel(0),
      m_levelCount(0),
      m_deepLevel(0),
      m_scanIndex(0),
      m_done(false),
      m_track(false),
      m_infoCount(0),
      m_allowedFor{-1, -1}
{
}

VTDataPriorIterater::VTDataPriorIterater(int levelCount, std::vector<AmbiguousIndexValuesInfo>* infos)
    : VTDataPriorIterater()
{
    Init(levelCount, infos, true, false);
}

void VTDataPriorIterater::Init(int levelCount, std::vector<AmbiguousIndexValuesInfo>* infos, bool sortByConfidence,
                               bool trackChanges)
{
    m_infoCount = infos ? static_cast<int>(infos->size()) : 0;
    // Level L switches positions to their candidate L + 1: the levels past
    // the most candidates of any position write nothing, and are left out.
    std::size_t mostCandidates = 0;
    if (infos)
        for (const AmbiguousIndexValuesInfo& info : *infos)
            mostCandidates = std::max(mostCandidates, info.values.size());
    const int usefulLevels = std::min(levelCount, static_cast<int>(mostCandidates) - 1);
    VTDataPriorSelector prototype(m_infoCount);
    m_selectors.reserve(m_selectors.size() + static_cast<std::size_t>(std::max(0, usefulLevels)));
    // Selectors set aside by Reset first, with their storage.
    const int reused = std::min(usefulLevels, static_cast<int>(m_spareSelectors.size()));
    for (int i = 0; i < reused; ++i) {
        m_selectors.push_back(std::move(m_spareSelectors.back()));
        m_spareSelectors.pop_back();
        m_selectors.back().Init(m_infoCount);
    }
    for (int i = std::max(0, reused); i < usefulLevels; ++i)
        m_selectors.push_back(prototype);
    m_infos = infos;
    m_levelCount = std::max(0, usefulLevels);
    m_track = trackChanges;
    m_curLevel = 0;
    m_deepLevel = 0;
    m_scanIndex = 0;
    m_done = false;
    m_allowedFor[0] = m_allowedFor[1] = -1;
    m_changes.clear();
    if (infos) {
        curWords.reserve(curWords.size() + infos->size());
        for (const AmbiguousIndexValuesInfo& info : *infos)
            curWords.push_back(info.values.empty() ? 0 : info.values[0]);
        // The words are laid down first: each info's position names the
        // element it held before the reorder.
        if (sortByConfidence)
            std::sort(infos->begin(), infos->end(), CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall);
    }
    m_baseWords = curWords;
}

void VTDataPriorIterater::Reset()
{
    curWords.clear();
    m_infos = nullptr;
    for (VTDataPriorSelector& selector : m_selectors)
        m_spareSelectors.push_back(std::move(selector));
    m_selectors.clear();
    m_baseWords.clear();
    m_applied.clear();
    m_changes.clear();
    m_allowed[0].clear();
    m_allowed[1].clear();
    m_curLevel = 0;
    m_levelCount = 0;
    m_deepLevel = 0;
    m_scanIndex = 0;
    m_done = false;
    m_track = false;
    m_infoCount = 0;
    m_allowedFor[0] = m_allowedFor[1] = -1;
}

inline bool VTDataPriorIterater::Usable(int info, int candidate) const
{
    return static_cast<int>((*m_infos)[static_cast<size_t>(info)].values.size()) > candidate;
}

inline bool VTDataPriorIterater::InDeepSet(int info) const
{
    return m_deepLevel > m_curLevel && m_selectors[static_cast<size_t>(m_deepLevel)].IsContainedFixedIndex(info);
}

const std::vector<char>& VTDataPriorIterater::AllowedInfos(int candidate, bool outsideDeepSet)
{
    // A level scans many sets between two moves of the deep set, and a deep
    // set moves many times at one candidate: each list is built again only
    // when what it depends on moved.
    const int kind = outsideDeepSet ? 1 : 0;
    std::vector<char>& allowed = m_allowed[kind];
    if (m_allowedFor[kind] == candidate)
        return allowed;
    m_allowedFor[kind] = candidate;
    allowed.resize(static_cast<size_t>(m_infoCount));
    for (int i = 0; i < m_infoCount; ++i)
        allowed[static_cast<size_t>(i)] = Usable(i, candidate) && !(outsideDeepSet && InDeepSet(i));
    return allowed;
}

inline void VTDataPriorIterater::Write(int info, int candidate)
{
    const AmbiguousIndexValuesInfo& a = (*m_infos)[static_cast<size_t>(info)];
    if (a.position < 0 || a.position >= static_cast<int>(curWords.size()))
        return;
    curWords[static_cast<size_t>(a.position)] = a.values[static_cast<size_t>(candidate)];
    if (candidate > 0)
        m_applied.push_back(info);
    if (m_track)
        m_changes.push_back(a.position);
}

inline void VTDataPriorIterater::RestoreAll()
{
    for (int info : m_applied) {
        const int pos = (*m_infos)[static_cast<size_t>(info)].position;
        if (pos < 0 || pos >= static_cast<int>(curWords.size()))
            continue;
        curWords[static_cast<size_t>(pos)] = m_baseWords[static_cast<size_t>(pos)];
        if (m_track)
            m_changes.push_back(pos);
    }
    m_applied.clear();
}

void VTDataPriorIterater::FinishChangeList()
{
    if (!m_track)
        return;
    // An element written an even number of times is back where it was.
    std::sort(m_changes.begin(), m_changes.end());
    std::vector<int> kept;
    for (size_t i = 0; i < m_changes.size();) {
        size_t j = i;
        while (j < m_changes.size() && m_changes[j] == m_changes[i])
            ++j;
        if ((j - i) % 2 == 1)
            kept.push_back(m_changes[i]);
        i = j;
    }
    std::sort(kept.begin(), kept.end(), CmpLargeToSmall);
    kept.push_back(-1);
    m_changes.swap(kept);
}

bool VTDataPriorIterater::AdvanceDeepSet()
{
    // The levels and the deep set move: only the infos allowed regardless of
    // the deep set stay as they are.
    m_allowedFor[1] = -1;
    for (;;) {
        if (m_deepLevel > m_curLevel) {
            VTDataPriorSelector& deep = m_selectors[static_cast<size_t>(m_deepLevel)];
            // Most sets hold an info without that many candidates: they are
            // passed over, not built one by one.
            if (!deep.NextSetWithin(AllowedInfos(m_deepLevel + 1, false)))
                return true;
            deep.RenewFullFixedIndexMark();
        }
        ++m_deepLevel;
        if (m_deepLevel >= m_levelCount) {
            ++m_curLevel;
            if (m_curLevel >= m_levelCount)
                return false;
            m_deepLevel = m_curLevel;
            return true;
        }
    }
}

bool VTDataPriorIterater::UpdateCurAmbiguousWordsArray()
{
    if (m_track)
        m_changes.clear();
    RestoreAll();
    if (m_done || !m_infos || m_levelCount <= 0) {
        m_done = true;
        FinishChangeList();
        return false;
    }
    for (;;) {
        const int candidate = m_curLevel + 1;
        VTDataPriorSelector& level = m_selectors[static_cast<size_t>(m_curLevel)];
        while (m_scanIndex < m_infoCount) {
            const int j = m_scanIndex++;
            if (!Usable(j, candidate) || InDeepSet(j))
                continue;
            if (m_deepLevel > m_curLevel)
                for (int i : m_selectors[static_cast<size_t>(m_deepLevel)].GetFixIndex())
                    Write(i, m_deepLevel + 1);
            for (int i : level.GetFixIndex())
                Write(i, candidate);
            Write(j, candidate);
            FinishChangeList();
            return true;
        }
        // Sets that cannot be written are passed over, not built one by one.
        if (!level.NextSetWithin(AllowedInfos(candidate, true))) {
            m_scanIndex = level.GetBeginIterateIndex();
            continue;
        }
        level.RenewFullFixedIndexMark();
        m_scanIndex = 0;
        if (!AdvanceDeepSet()) {
            m_done = true;
            FinishChangeList();
            return false;
        }
    }
}

}  // namespace veltrosan
