#include "RegexMatchHelpers.h"

namespace veltrosan {

bool IsCharInInterval(int kind, char c)
{
    if (c >= '0' && c <= '9')
        return kind == 1;
    if (c >= 'A' && c <= 'Z')
        return kind == 2;
    if (c >= 'a' && c <= 'z')
        return kind == 4;
    return kind == 8;
}

bool IsCharInPossibleStr(const std::vector<std::string>& strings, char c)
{
    for (const std::string& s : strings)
        if (s.find(c) != std::string::npos)
            return true;
    return false;
}

bool SortPositionsAndScoreInfo(const RegexCharMatchPositionsAndScoreInfo& a,
                               const RegexCharMatchPositionsAndScoreInfo& b)
{
    if (a.positions.size() != b.positions.size())
        return a.positions.size() > b.positions.size();
    return a.score > b.score;
}

bool SortPositionAndRankAndDiffCmpToRegex(const PositionAndRankAndDiffCmpToRegex& a,
                                          const PositionAndRankAndDiffCmpToRegex& b)
{
    return a.position < b.position;
}

namespace {

// Depth-first over the choices, pruned to prefixes some string still has;
// pruning keeps the first successful choice of the full enumeration.
bool choose(const std::vector<const std::vector<char>*>& lists, const std::vector<const std::string*>& live,
            size_t depth, std::vector<int>& ranks)
{
    if (depth == lists.size())
        return true;
    const std::vector<char>& options = *lists[depth];
    for (size_t r = 0; r < options.size(); ++r) {
        std::vector<const std::string*> next;
        for (const std::string* s : live)
            if ((*s)[depth] == options[r])
                next.push_back(s);
        if (next.empty())
            continue;
        ranks[depth] = static_cast<int>(r);
        if (choose(lists, next, depth + 1, ranks))
            return true;
    }
    return false;
}

}  // namespace

bool FindPossibleStringMatchRegEx(const std::vector<const std::vector<char>*>& lists,
                                  const std::vector<std::string>& strings, std::vector<int>& ranks)
{
    std::vector<const std::string*> live;
    for (const std::string& s : strings)
        if (s.size() >= lists.size())
            live.push_back(&s);
    if (live.empty())
        return false;
    for (const std::vector<char>* list : lists)
        if (!list)
            return false;
    std::vector<int> chosen(lists.size(), 0);
    if (!choose(lists, live, 0, chosen))
        return false;
    ranks = chosen;
    return true;
}

}  // namespace veltrosan
