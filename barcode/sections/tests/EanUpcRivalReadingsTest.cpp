// When a rival reading of an EAN/UPC place leaves a reading a guess.
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "sections/EanUpcRivalReadings.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The comparison runs one way: a reading of 41 is gainsaid by a rival of 65, yet the reading of 65
// stands against the rival of 41, though 41 is over half of it.
TEST(EanUpcRivalReadings, ANumberOfAsManyDigitsWithHalfTheConfidenceGainsays)
{
    // With a reading at 46 the half is 23, so a rival of 27 counts and one of 22 doesn't. A
    // leading zero makes an EAN-13 comparable with a twelve-digit UPC-A: 0327856220698 is the same
    // number as 327856220698, whereas 6647893654206 has thirteen real digits and can't gainsay or
    // be gainsaid by a UPC-A.
    const struct {
        EanUpcReading reading;
        EanUpcReading rival;
        bool gainsaid;
        const char* why;
    } cases[] = {
        {{BF_EAN_13, "2505065695003", 46}, {BF_EAN_13, "6565065695003", 27}, true, "another number, over half"},
        {{BF_EAN_13, "2505065695003", 46}, {BF_EAN_13, "6565065695003", 22}, false, "rival under half"},
        {{BF_EAN_13, "2505065695003", 46}, {BF_EAN_13, "6565065695003", 0}, false, "rival of no confidence"},
        {{BF_EAN_13, "2505065695003", 46}, {BF_EAN_13, "2505065695003", 46}, false, "the same number"},
        {{BF_UPC_A, "327856220698", 40}, {BF_EAN_13, "0327856220698", 30}, false, "UPC-A and its EAN-13"},
        {{BF_UPC_A, "327856220698", 40}, {BF_EAN_13, "0327816220898", 30}, true, "UPC-A and another EAN-13"},
        {{BF_EAN_13, "6647893654206", 31}, {BF_UPC_A, "612293414206", 26}, false, "thirteen against twelve digits"},
        {{BF_EAN_8, "27552148", 48}, {BF_UPC_E, "27512142", 28}, true, "eight digits of either format"},
        {{BF_EAN_13, "5424788783274", 65}, {BF_EAN_13, "5924788783274", 41}, false, "sure enough to stand alone"},
        {{BF_EAN_13, "5924788783274", 41}, {BF_EAN_13, "5424788783274", 65}, true, "gainsaid by a surer one"},
        {{BF_CODE_128, "12345678", 40}, {BF_EAN_8, "12345670", 40}, false, "not an EAN/UPC reading"},
        {{BF_EAN_8, "12345670", 40}, {BF_ITF, "12345678", 40}, false, "not an EAN/UPC rival"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.gainsaid, GainsaidByRival(c.reading, c.rival)) << c.why;
}

}  // namespace
