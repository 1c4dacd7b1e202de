// MicroPDF417 symbols of two to four columns and only a few rows, with
// thick ink or turned a few degrees, read end to end by a template's barcode
// task. Their row address patterns change from row to row, so the few rows
// add up to as many distinct straight edges at the ends as a start and a stop
// pattern have: the zone must still be taken for a MicroPDF417 from how
// narrow its ends are against a column.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, ShortMicroPdf417ReadsWithThickInkOrTurned)
{
    const struct {
        const char* name;
        const char* data;
        const char* zint;
        const char* steps;
    } cases[] = {
        {"2 columns, thick ink", "124600100004601001", "--vers=2 --scale=2", " -morphology Erode Disk:1"},
        {"2 columns, thick ink, text", "Micro test 42", "--vers=2 --scale=2", " -morphology Erode Disk:1"},
        {"2 columns, turned 4", "124600100004601001", "--vers=2 --scale=1.5", " -background white -rotate 4"},
        {"3 columns, thick ink, turned 6", "124600100004601001", "--vers=3 --scale=1.5",
         " -morphology Erode Disk:1 -background white -rotate 6"},
        {"4 columns, thick ink", "124600100004601001", "--vers=4 --scale=2", " -morphology Erode Disk:1"},
        {"4 columns, turned 4", "124600100004601001", "--vers=4 --scale=2", " -background white -rotate 4"},
        {"3 columns, turned 9, text", "Micro test 42", "--vers=3 --scale=2", " -background white -rotate 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadMadePage(84, c.data, "BF_MICRO_PDF417", c.zint, c.steps));
    }
}

}  // namespace
