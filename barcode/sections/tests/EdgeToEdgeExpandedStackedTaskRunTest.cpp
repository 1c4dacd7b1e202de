// DataBar Expanded Stacked of one pair a row, a pixel from the page's edge,
// in every quarter turn. Each probe line then ends on a half-module space
// cut by the page's edge; counted in the module statistics, those runs made
// spaces look thinner than bars, and the characters beside the finders,
// measured with that correction, were never found.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, OnePairRowsOfExpandedStackedOnThePageEdgeRead)
{
    struct Case {
        const char* data;
        const char* zint;
        const char* text;
    };
    const Case cases[] = {
        {"[01]05457398205183[3103]287519[21]7XH890QS6", "--scale=1", "01054573982051833103287519217XH890QS6"},
        {"[01]05457398205183[3103]287519[21]7XH890QS6", "--scale=1 --rotate=90",
         "01054573982051833103287519217XH890QS6"},
        {"[01]05457398205183[3103]287519[21]7XH890QS6", "--scale=1 --rotate=180",
         "01054573982051833103287519217XH890QS6"},
        {"[01]05457398205183[3103]287519[21]7XH890QS6", "--scale=1 --rotate=270",
         "01054573982051833103287519217XH890QS6"},
        {"[01]08889094722195[3202]226761[17]371122[15]760309", "--scale=1.5 --rotate=180",
         "010888909472219532022267611737112215760309"},
        {"[01]04800521802765[11]291024[17]680303[3103]574412[10]TXNBZ7", "--scale=2 --rotate=270",
         "01048005218027651129102417680303310357441210TXNBZ7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint);
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadBorderedPage(81, c.data, std::string("--cols=1 ") + c.zint, "", 1));
    }
}

}  // namespace
