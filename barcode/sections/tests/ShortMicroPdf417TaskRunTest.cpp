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

// Too few rows for their codeword edges to line up across a column, or a
// single column: the line groups of these symbols show no run of equal
// columns, and the zone must still be tried as a MicroPDF417. At six and
// eight pixels a module the straight edges of a single column's row address
// patterns fall into clusters too small for a zone of their own, in any
// quarter turn. Three columns of six rows are twelve modules tall against
// 17-module codewords: at five to eight pixels a module the straight edges of
// each row address column form a group of their own, with the next column's
// beyond the group's reach. Four columns of four rows, whose group reaches
// across the whole symbol, must stay a MicroPDF417.
TEST_F(MadePageTaskRun, MicroPdf417WithoutEqualColumnsReads)
{
    const struct {
        const char* name;
        const char* data;
        const char* zint;
        std::string steps;
    } cases[] = {
        {"3 columns, 6 rows", "micro pdf", "--vers=3 --scale=2", ""},
        {"4 columns, 4 rows", "AB", "--vers=4 --scale=1.5", ""},
        {"1 column, 11 rows, 2 pixels a module", "V", "--vers=1 --scale=1", ""},
        {"3 columns, 6 rows, text beside", "micro pdf", "--vers=3 --scale=1.5", TextBeside()},
        {"1 column, 6 pixels a module", "1", "--cols=1 --scale=3", ""},
        {"1 column, 6 pixels a module, turned 90", "1", "--cols=1 --scale=3", " -rotate 90"},
        {"1 column, 6 pixels a module, turned 180", "1", "--cols=1 --scale=3", " -rotate 180"},
        {"1 column, 6 pixels a module, turned 270", "1", "--cols=1 --scale=3", " -rotate 270"},
        {"1 column, 6 pixels a module, digits", "4711", "--cols=1 --scale=3", ""},
        {"1 column, 8 pixels a module", "1", "--cols=1 --scale=4", ""},
        {"1 column, 8 pixels a module, turned 90", "1", "--cols=1 --scale=4", " -rotate 90"},
        {"3 columns, 6 rows, 5 pixels a module", "16284", "--cols=3 --scale=2.5", ""},
        {"3 columns, 6 rows, 5 pixels a module, turned 90", "UM1QV", "--cols=3 --scale=2.5", " -rotate 90"},
        {"3 columns, 6 rows, 6 pixels a module, turned 180", "V", "--cols=3 --scale=3", " -rotate 180"},
        {"3 columns, 6 rows, 7 pixels a module", "RWJV3", "--cols=3 --scale=3.5", ""},
        {"3 columns, 6 rows, 7 pixels a module, turned 180", "H", "--cols=3 --scale=3.5", " -rotate 180"},
        {"3 columns, 6 rows, 8 pixels a module", "94483", "--cols=3 --scale=4", ""},
        {"3 columns, 6 rows, 8 pixels a module, turned 90", "QFE51", "--cols=3 --scale=4", " -rotate 90"},
        {"3 columns, 6 rows, 8 pixels a module, turned 270", "59837", "--cols=3 --scale=4", " -rotate 270"},
        {"4 columns, 4 rows, 7 pixels a module", "P", "--cols=4 --scale=3.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadMadePage(84, c.data, "BF_MICRO_PDF417", c.zint, c.steps));
    }
}

// Four columns of four rows under the default template: a data codeword of
// one row can look like a PDF417 stop pattern, but the bars of the row go on
// beyond it, and the zone must stay a MicroPDF417.
TEST_F(MadePageTaskRun, MicroPdf417WithStopLikeCodewordReadsUnderDefaults)
{
    const struct {
        const char* data;
        const char* zint;
        const char* turn;
    } cases[] = {
        {"20384", "--cols=4 --scale=1.5", "90"}, {"X", "--cols=4 --scale=1.5", "90"},
        {"z", "--cols=4 --scale=1.5", "180"},    {"5", "--cols=4 --scale=1.5", "180"},
        {"88COC", "--cols=4 --scale=2", "90"},   {"59036", "--cols=4 --scale=2", "180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint + " turned " + c.turn);
        const std::string command = std::string("zint -b 84 ") + c.zint + " -d " + symboltools::shellQuote(c.data) +
                                    " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white"
                                    " -border 40x30 -rotate " + c.turn;
        ExpectDefaultReadsTextOrNothingNegated(command, c.data);
    }
}

}  // namespace
