#include "twod/pdf417/BarcodeValue.h"

#include <algorithm>

namespace zxing {
namespace pdf417 {

void BarcodeValue::setValue(std::pair<int, int> valuePattern, int x, int y)
{
    auto& entry = m_votes[valuePattern.first];
    ++entry.first;
    if (entry.second == 0)
        entry.second = valuePattern.second;
    PositionList& positions = m_positions[valuePattern.first];
    // A value is usually read on several image rows.
    if (positions.empty())
        positions.reserve(8);
    positions.push_back({x, y});
}

void BarcodeValue::setValues(std::pair<int, int> valuePattern, const PositionList& readings)
{
    if (readings.empty())
        return;
    auto& entry = m_votes[valuePattern.first];
    entry.first += static_cast<int>(readings.size());
    if (entry.second == 0)
        entry.second = valuePattern.second;
    PositionList& positions = m_positions[valuePattern.first];
    if (positions.empty())
        positions.reserve(std::max<std::size_t>(8, readings.size()));
    positions.insert(positions.end(), readings.begin(), readings.end());
}

void BarcodeValue::setValue(int value, std::pair<int, int>& entry, const PositionList* positions)
{
    auto it = m_votes.find(value);
    if (it != m_votes.end())
        entry.first += it->second.first;
    m_votes[value] = entry;
    if (positions)
        m_positions[value] = *positions;
}

std::vector<std::pair<int, int>> BarcodeValue::getValue(CandidateList* out, std::vector<PositionList>* outPositions)
{
    std::vector<std::pair<int, int>> result;
    CandidateList local;
    CandidateList& list = out ? *out : local;
    auto insert = [&](int value, const std::pair<int, int>& entry) {
        std::size_t at = 0;
        while (at < list.size() && list[at].second.first >= entry.first)
            ++at;
        list.insert(list.begin() + static_cast<long>(at), {value, entry});
        if (outPositions)
            outPositions->insert(outPositions->begin() + static_cast<long>(std::min(at, outPositions->size())),
                                 m_positions[value]);
    };
    if (m_votes.size() >= 2) {
        int maxCount = -1;
        for (const auto& v : m_votes)
            if (v.second.second >= 0)
                maxCount = std::max(maxCount, v.second.first);
        if (maxCount <= 0)
            return result;
        for (const auto& v : m_votes)
            if (v.second.second >= 0 && static_cast<float>(v.second.first) / static_cast<float>(maxCount) > 0.5f)
                insert(v.first, v.second);
    } else if (m_votes.size() == 1) {
        const auto& v = *m_votes.begin();
        if (v.second.second > 0)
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
        maxCount = std::max(maxCount, v.second.first);
    std::map<int, std::pair<int, int>> result;
    for (const auto& v : m_votes)
        if (v.second.first > (maxCount + 1) / 2)
            result.insert(v);
    return result;
}

int BarcodeValue::getConfidence(int value)
{
    return m_votes[value].first;
}

int BarcodeValue::getScore(int value)
{
    int count = m_votes[value].first;
    int sum = 0;
    for (const auto& v : m_votes)
        sum += v.second.first;
    return sum == 0 ? 0 : count * 100 / sum;
}

int BarcodeValue::getScore(int value, int total)
{
    if (total < 0)
        return getScore(value);
    int count = m_votes[value].first;
    return total == 0 ? 0 : count * 100 / total;
}

void BarcodeValue::combineValues(const CandidateList& values)
{
    if (!m_votes.empty()) {
        for (const auto& v : values) {
            auto it = m_votes.find(v.first);
            if (it != m_votes.end() && it->second.first > 0)
                it->second.first += 20;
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
    int oldCount = m_votes[oldValue].first;
    PositionList moved = m_positions[oldValue];
    auto it = m_votes.find(newValue);
    if (it != m_votes.end()) {
        it->second.first = oldCount + 1;
    } else {
        m_votes[newValue] = {oldCount + 1, 0};
        m_votes.erase(oldValue);
        m_positions.erase(oldValue);
    }
    auto& target = m_positions[newValue];
    target.insert(target.end(), moved.begin(), moved.end());
}

}  // namespace pdf417
}  // namespace zxing
