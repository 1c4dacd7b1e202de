#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// A one-character step decodes into a unit list of its own, asked for
// every row and character: the list's storage is kept per thread, taken
// for the step and given back after it (a nested step gets a new one).
class SpareUnitList {
public:
    explicit SpareUnitList(std::vector<int>& units) : mUnits(units), mKept(Kept())
    {
        mUnits.swap(mKept);
        mUnits.clear();
    }
    ~SpareUnitList() { mUnits.swap(mKept); }
    SpareUnitList(const SpareUnitList&) = delete;
    SpareUnitList& operator=(const SpareUnitList&) = delete;

private:
    static std::vector<int>& Kept()
    {
        thread_local std::vector<int> kept;
        return kept;
    }
    std::vector<int>& mUnits;
    std::vector<int>& mKept;
};

}  // namespace kjq
}  // namespace veltrosan
