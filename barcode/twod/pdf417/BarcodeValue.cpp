/*
 * Collects votes for the values read at one place and picks the likely ones. All votes sit in one
 * vector sorted by value, which the lookups search by bisection and the map builders walk in
 * order. The setValue and setValues methods add votes, getValue and getCandidateValue filter them
 * against the best count, and combineValues and replaceMaxValue adjust counts afterwards. Lookups
 * through voteOf create a missing entry, while those through entryOf and findVote leave the table
 * alone. An insertion or erasure can move entries, so references and iterators into the table must
 * not be kept across one.
 */
#include "twod/pdf417/BarcodeValue.h"

#include <algorithm>
#include <utility>

namespace zxing {
namespace pdf417 {

namespace {

bool valueBefore(const std::pair<int, BarcodeValue::Vote>& entry, int value)
{
    return entry.first < value;
}

}  // namespace

// Inserting at the lower bound keeps the vector sorted, which every later search relies on. The
// returned reference holds only until the next insertion or erasure.
BarcodeValue::Vote& BarcodeValue::voteOf(int value)
{
    auto at = std::lower_bound(m_votes.begin(), m_votes.end(), value, valueBefore);
    if (at == m_votes.end() || at->first != value)
        at = m_votes.insert(at, {value, Vote()});
    return at->second;
}

BarcodeValue::Votes::iterator BarcodeValue::entryOf(int value)
{
    const auto at = std::lower_bound(m_votes.begin(), m_votes.end(), value, valueBefore);
    return at != m_votes.end() && at->first == value ? at : m_votes.end();
}

BarcodeValue::Votes::const_iterator BarcodeValue::entryOf(int value) const
{
    const auto at = std::lower_bound(m_votes.begin(), m_votes.end(), value, valueBefore);
    return at != m_votes.end() && at->first == value ? at : m_votes.end();
}

const BarcodeValue::Vote* BarcodeValue::findVote(int value) const
{
    const auto at = entryOf(value);
    return at != m_votes.end() ? &at->second : nullptr;
}

void BarcodeValue::setValue(std::pair<int, int> valuePattern, int x, int y)
{
    Vote& vote = voteOf(valuePattern.first);
    ++vote.count;
    // The first non-zero pattern stays; later readings of the same value only add to the count and
    // positions.
    if (vote.pattern == 0)
        vote.pattern = valuePattern.second;
    // A value is usually read on several image rows.
    if (vote.positions.empty())
        vote.positions.reserve(8);
    vote.positions.push_back({x, y});
}

void BarcodeValue::setValues(std::pair<int, int> valuePattern, const PositionList& readings)
{
    // Returning before voteOf keeps an empty list from creating an entry without votes.
    if (readings.empty())
        return;
    Vote& vote = voteOf(valuePattern.first);
    vote.count += static_cast<int>(readings.size());
    if (vote.pattern == 0)
        vote.pattern = valuePattern.second;
    if (vote.positions.empty())
        vote.positions.reserve(std::max<std::size_t>(8, readings.size()));
    vote.positions.insert(vote.positions.end(), readings.begin(), readings.end());
}

// Both sides end up with the sum: 3 stored votes and an entry of 4 leave 7 in the table and in the
// caller's entry. Pattern and positions are replaced, not merged, and null positions leave the
// stored ones as they are.
void BarcodeValue::setValue(int value, std::pair<int, int>& entry, const PositionList* positions)
{
    Vote& vote = voteOf(value);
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
        // Passing over equal counts puts a later value behind an earlier one, which gives ties
        // their ascending order since the table is walked by value.
        while (at < list.size() && list[at].second.first >= vote.count)
            ++at;
        list.insert(list.begin() + static_cast<long>(at), {value, {vote.count, vote.pattern}});
        if (!outPositions)
            return;
        // Positions go to the same index as their candidate so that the two lists stay parallel;
        // the clamp keeps the iterator in range when outPositions is shorter than the list.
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
        // The comparison is strict: with a best count of 10, a value with 6 votes passes and one
        // with 5 does not. Entries with a negative pattern neither pass nor raise the best count.
        for (auto& v : m_votes)
            if (v.second.pattern >= 0 && static_cast<float>(v.second.count) / static_cast<float>(maxCount) > 0.5f)
                insert(v.first, v.second);
    } else if (m_votes.size() == 1) {
        // A lone value needs a pattern above zero, whereas with two or more entries a pattern of 0
        // is accepted too.
        auto& v = *m_votes.begin();
        if (v.second.pattern > 0)
            insert(v.first, v.second);
    }
    // With out given, the candidates are already in it and the returned vector stays empty.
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
    // The bar is an integer and patterns are ignored, unlike in getValue. A best count of 5 gives
    // (5 + 1) / 2 = 3, so 4 votes pass and 3 do not.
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
    // The static empty list gives the returned reference something to refer to when the value has
    // no entry.
    static const PositionList none;
    const Vote* vote = findVote(value);
    return vote ? vote->positions : none;
}

// Asking for an unknown value returns 0 but also adds an empty entry for it, so the table can grow
// here.
int BarcodeValue::getConfidence(int value)
{
    return voteOf(value).count;
}

// Share of all votes in whole percent, rounded down: 3 of 7 votes give 42. An entry added by
// voteOf has count 0 and leaves the sum unchanged.
int BarcodeValue::getScore(int value)
{
    int count = voteOf(value).count;
    int sum = 0;
    for (const auto& v : m_votes)
        sum += v.second.count;
    return sum == 0 ? 0 : count * 100 / sum;
}

// A negative total means that the table's own sum is used instead.
int BarcodeValue::getScore(int value, int total)
{
    if (total < 0)
        return getScore(value);
    int count = voteOf(value).count;
    return total == 0 ? 0 : count * 100 / total;
}

// A table with entries only has its existing voted values raised by 20, and values new to it are
// ignored. An empty table takes over all the given counts and patterns, without positions.
void BarcodeValue::combineValues(const CandidateList& values)
{
    if (!m_votes.empty()) {
        for (const auto& v : values) {
            const auto it = entryOf(v.first);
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

// Makes newValue beat oldValue by one vote. If oldValue has 8 votes and newValue 3, newValue gets
// 9 and oldValue keeps its 8; if newValue has no entry, the old entry is removed and the new one
// starts with 9.
void BarcodeValue::replaceMaxValue(int oldValue, int newValue)
{
    // Copied out first: a new entry moves the others.
    const Vote& old = voteOf(oldValue);
    const int oldCount = old.count;
    PositionList moved = old.positions;
    const auto it = entryOf(newValue);
    if (it != m_votes.end()) {
        it->second.count = oldCount + 1;
        it->second.positions.insert(it->second.positions.end(), moved.begin(), moved.end());
        return;
    }
    // The voteOf call above guarantees that this entry exists, as erasing the end iterator would
    // be undefined.
    m_votes.erase(entryOf(oldValue));
    Vote& target = voteOf(newValue);
    target.count = oldCount + 1;
    target.positions = std::move(moved);
}

}  // namespace pdf417
}  // namespace zxing
