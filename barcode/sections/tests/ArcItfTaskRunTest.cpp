// An Interleaved 2 of 5 label bent into an arc. The direct scan reads it
// whole along one row and again, short of its first pairs, along a slanted
// row that crosses the first; the shortened text is no second symbol.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class ArcItfRun : public MadePageTaskRun {};

TEST_F(ArcItfRun, ArcedLabelGivesOnlyTheWholeText)
{
    // zint pads to an even count with a leading zero before the check digit.
    EXPECT_EQ(std::vector<std::string>{"05338005730667659832"},
              ReadMadePage(3, "533800573066765983", "BF_ITF", "--vers=1 --scale=1.5 --notext",
                           " -border 0x10 -virtual-pixel white -background white -distort Arc 40"));
}

}  // namespace
