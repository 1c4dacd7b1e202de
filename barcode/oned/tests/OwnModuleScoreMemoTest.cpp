// A score memo's contexts keep their serials while they stay known, in
// whatever order they are asked for, and only those: a serial of another
// context would give that context's kept scores.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "oned/OwnModuleScoreMemo.h"

using namespace veltrosan::kjq;

namespace {

OwnModuleScoreMemo::Context Guard(int count, int moduleSize)
{
    OwnModuleScoreMemo::Context c;
    c.count = count;
    for (int i = 0; i < count; ++i)
        c.reference[i] = 1;
    c.moduleSize = moduleSize;
    c.estimateModule = true;
    return c;
}

}  // namespace

TEST(OwnModuleScoreMemo, ContextsKeepTheirSerialsAsTheyTakeTurns)
{
    const auto memo = std::make_unique<OwnModuleScoreMemo>();
    const OwnModuleScoreMemo::Context ends = Guard(3, 0);
    const OwnModuleScoreMemo::Context middle = Guard(5, 0);
    const OwnModuleScoreMemo::Context other = Guard(3, 12);
    const auto endsSerial = memo->SerialOf(ends);
    const auto middleSerial = memo->SerialOf(middle);
    EXPECT_NE(endsSerial, middleSerial);
    // Turns of two, then of three, each answered by the context's own serial.
    const std::vector<const OwnModuleScoreMemo::Context*> turns = {&ends, &middle, &middle, &ends, &middle, &ends};
    for (const auto* c : turns)
        EXPECT_EQ(memo->SerialOf(*c), c == &ends ? endsSerial : middleSerial);
    const auto otherSerial = memo->SerialOf(other);
    EXPECT_NE(otherSerial, endsSerial);
    EXPECT_NE(otherSerial, middleSerial);
    for (const auto* c : {&ends, &other, &middle, &other, &ends, &middle, &ends})
        EXPECT_EQ(memo->SerialOf(*c), c == &ends ? endsSerial : c == &middle ? middleSerial : otherSerial);

    // Sixteen contexts more push all three out: each comes back with a serial never given before.
    std::vector<std::uint64_t> given = {endsSerial, middleSerial, otherSerial};
    for (int m = 20; m < 36; ++m)
        given.push_back(memo->SerialOf(Guard(3, m)));
    for (const auto* c : {&ends, &middle, &other}) {
        const auto again = memo->SerialOf(*c);
        for (const auto serial : given)
            EXPECT_NE(again, serial);
        given.push_back(again);
    }
}
