#pragma once

#include <vector>

#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// A one-character step decodes into a unit list of its own, asked for
// every row and character: the list's storage is kept per thread, taken
// for the step and given back after it (a nested step gets a new one).
class SpareUnitList {
public:
    explicit SpareUnitList(std::vector<int>& units) : mUnits(units), mKept(PerThread<Kept>().units)
    {
        mUnits.swap(mKept);
        mUnits.clear();
    }
    ~SpareUnitList() { mUnits.swap(mKept); }
    SpareUnitList(const SpareUnitList&) = delete;
    SpareUnitList& operator=(const SpareUnitList&) = delete;

private:
    struct Kept {
        std::vector<int> units;
    };
    std::vector<int>& mUnits;
    std::vector<int>& mKept;
};

}  // namespace kjq
}  // namespace veltrosan
