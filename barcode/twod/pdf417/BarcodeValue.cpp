#include "twod/pdf417/BarcodeValue.h"

#include <algorithm>
#include <utility>

namespace zxing {
namespace pdf417 {

void BarcodeValue::setValue(std::pair<int, int> valuePattern, int x, int y)
{
    Vote& vote = m_votes[valuePattern.first];
    ++vote.count;
    if (vote.pattern == 0)
        vote.pattern = valuePattern.second;
    // A value is usually read on several image rows.
    if (vote.positions.empty())
        vote.positions.reserve(8);
    vote.positions.push_back({x, y});
}

void BarcodeValue::setValues(std::pair<int, int> valuePattern, const PositionList& readings)
{
    if (readings.empty())
        return;
    Vote& vote = m_votes[valuePattern.first];
    vote.count += static_cast<int>(readings.size());
    if (vote.pattern == 0)
        vote.pattern = valuePattern.second;
    if (vote.positions.empty())
        vote.positions.reserve(std::max<std::size_t>(8, readings.size()));
    vote.positions.insert(vote.positions.end(), readings.begin(), readings.end());
}

void BarcodeValue::setValue(int value, std::pair<int, int>& entry, const PositionList* positions)
{
    Vote& vote = m_votes[value];
    entry.first += vote.count;
    vote.count = entry.first;
    vote.pattern = entry.second;
    if (positions)
        vote.positions = *positions;
}

std::vector<std::pair<int, int>> BarcodeValue::getValue(CandidateList* out, std::vector<PositionList>* outPositions,
                                                        bool movePositions)
{
    std::vector<std::pair<int, int>> result;
    CandidateList local;
    CandidateList& list = out ? *out : local;
    auto insert = [&](int value, Vote& vote) {
        std::size_t at = 0;
        while (at < list.size() && list[at].second.first >= vote.count)
            ++at;
        list.insert(list.begin() + static_cast<long>(at), {value, {vote.count, vote.pattern}});
        if (!outPositions)
            return;
        const auto where = outPositions->begin() + static_cast<long>(std::min(at, outPositions->size()));
        if (movePositions)
            outPositions->insert(where, std::move(vote.positions));
        else
            outPositions->insert(where, vote.positions);
    };
    if (m_votes.size() >= 2) {
        int maxCount = -1;
        for (const auto& v : m_votes)
            if (v.second.pattern >= 0)
                maxCount = std::max(maxCount, v.second.count);
        if (maxCount <= 0)
            return result;
        for (auto& v : m_votes)
            if (v.second.pattern >= 0 && static_cast<float>(v.second.count) / static_cast<float>(maxCount) > 0.5f)
                insert(v.first, v.second);
    } else if (m_votes.size() == 1) {
        auto& v = *m_votes.begin();
        if (v.second.pattern > 0)
            insert(v.first, v.second);
    }
    if (!out)
        for (const auto& c : list)
            result.push_back({c.first, c.second.second});
    return result;
}

std::map<int, std::pair<int, int>> BarcodeValue::getCandidateValue() const
{
    int maxCount = -1;
    for (const auto& v : m_votes)
        maxCount = std::max(maxCount, v.second.count);
    std::map<int, std::pair<int, int>> result;
    for (const auto& v : m_votes)
        if (v.second.count > (maxCount + 1) / 2)
            result.emplace_hint(result.end(), v.first, std::make_pair(v.second.count, v.second.pattern));
    return result;
}

std::map<int, std::pair<int, int>> BarcodeValue::getVotes() const
{
    std::map<int, std::pair<int, int>> result;
    for (const auto& v : m_votes)
        result.emplace_hint(result.end(), v.first, std::make_pair(v.second.count, v.second.pattern));
    return result;
}

const PositionList& BarcodeValue::getPositions(int value) const
{
    static const PositionList none;
    const auto it = m_votes.find(value);
    return it == m_votes.end() ? none : it->second.positions;
}

int BarcodeValue::getConfidence(int value)
{
    return m_votes[value].count;
}

int BarcodeValue::getScore(int value)
{
    int count = m_votes[value].count;
    int sum = 0;
    for (const auto& v : m_votes)
        sum += v.second.count;
    return sum == 0 ? 0 : count * 100 / sum;
}

int BarcodeValue::getScore(int value, int total)
{
    if (total < 0)
        return getScore(value);
    int count = m_votes[value].count;
    return total == 0 ? 0 : count * 100 / total;
}

void BarcodeValue::combineValues(const CandidateList& values)
{
    if (!m_votes.empty()) {
        for (const auto& v : values) {
            auto it = m_votes.find(v.first);
            if (it != m_votes.end() && it->second.count > 0)
                it->second.count += 20;
        }
        return;
    }
    for (const auto& v : values) {
        std::pair<int, int> entry = v.second;
        setValue(v.first, entry, nullptr);
    }
}

void BarcodeValue::replaceMaxValue(int oldValue, int newValue)
{
    Vote& old = m_votes[oldValue];
    const int oldCount = old.count;
    PositionList moved = old.positions;
    auto it = m_votes.find(newValue);
    if (it != m_votes.end()) {
        it->second.count = oldCount + 1;
        it->second.positions.insert(it->second.positions.end(), moved.begin(), moved.end());
        return;
    }
    m_votes.erase(oldValue);
    Vote& target = m_votes[newValue];
    target.count = oldCount + 1;
    target.positions = std::move(moved);
}

}  // namespace pdf417
}  // namespace zxing
