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
    explicit SpareUnitList(std::vector<int>& units) : SpareUnitList(units, ThreadKept()) {}
    // The thread's list taken already, by a caller that steps many times.
    SpareUnitList(std::vector<int>& units, std::vector<int>& kept) : mUnits(units), mKept(kept)
    {
        mUnits.swap(mKept);
        mUnits.clear();
    }
    ~SpareUnitList() { mUnits.swap(mKept); }
    SpareUnitList(const SpareUnitList&) = delete;
    SpareUnitList& operator=(const SpareUnitList&) = delete;

    static std::vector<int>& ThreadKept() { return PerThread<Kept>().units; }

private:
    struct Kept {
        std::vector<int> units;
    };
    std::vector<int>& mUnits;
    std::vector<int>& mKept;
};

}  // namespace kjq
}  // namespace veltrosan
