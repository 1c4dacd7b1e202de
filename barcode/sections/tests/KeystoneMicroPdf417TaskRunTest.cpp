// MicroPDF417 symbols seen at a slant, one end of the rows shorter than the
// other. Their row address patterns are then wider at one end than at the
// other; the right column was read only with the width range the left one
// set, which let none of its patterns through, so no row count could be
// told from it and the symbol did not read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class KeystoneMicroPdf417Run : public MadePageTaskRun {};

TEST_F(KeystoneMicroPdf417Run, SlantedSymbolsOfEveryColumnCountRead)
{
    struct Case {
        int columns;
        const char* corners;  // where the bordered symbol's corners go
    };
    const Case cases[] = {
        {1, "0,0 0,0 174,0 174,16 174,162 174,146 0,162 0,162"},  // right end short
        {2, "0,0 0,13 225,0 225,0 225,126 225,126 0,126 0,113"},  // left end short
        {2, "0,0 0,0 225,0 225,13 225,126 225,113 0,126 0,126"},  // right end short
        {3, "0,0 0,8 306,0 306,0 306,108 306,108 0,108 0,100"},     // left end short
        {3, "0,0 0,0 306,0 306,14 306,108 306,94 0,108 0,108"},    // right end short
        {4, "0,0 0,10 357,0 357,0 357,96 357,96 0,96 0,86"},        // left end short
    };
    const std::string data = "Keystone 42 row";
    const std::string distort = " -bordercolor white -border 30 -virtual-pixel white -distort Perspective '";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        EXPECT_EQ(std::vector<std::string>{data},
                  ReadZintPage(84, data, "--cols=" + std::to_string(c.columns) + " --scale=1.5 --notext",
                               distort + c.corners + "'"));
    }
}

}  // namespace
