/*
 * Checks how CImageParameters takes a list of region predetection modes given as numbered integer
 * and text arguments, turns it into typed records and writes it back. One table test sends single
 * records through the setter and compares the return code and message, with refused input giving
 * -10033 and a message led by the record's index. The other tests look at the typed values, the
 * arguments regenerated from them, and the list left behind by a refused call. Which arguments are
 * checked and kept depends on the record's mode, so a value refused under one mode may pass under
 * another.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/CImageParameters.h"
#include "RunTimeParameterTestUtil.h"

namespace {

using namespace veltrosan;

// One record for the setter with the outcome it must give. The first number of each pair is the
// argument's index, so {9, 33} sets integer argument 9 to 33 and {2, "..."} sets text argument 2.
struct Case {
    int mode;
    std::vector<std::pair<int, int>> ints;
    std::vector<std::pair<int, std::string>> texts;
    const char* message;  // nullptr: accepted
};

TEST(RegionPredetectionModeLists, ChecksTheContrastArguments)
{
    // A refused text argument is reported with its reason, while a refused integer argument gives
    // only its index and name, as in "[0]->Sensitivity".
    const char* regionsFormat = "[0]->RelativeBarcodeRegions : Format Error;";
    const char* regionsRange = "[0]->RelativeBarcodeRegions : Value out of range;";
    const char* coloursRange = "[0]->ForeAndBackgroundColours : Value out of range;";
    // Limits are pinned from both sides where they matter: 16383 is refused and 16384 accepted,
    // block size 32 passes and 33 does not. Colours depend on the mode: "[-1,0,0]" fails for mode
    // 4 but passes for 16, whose third number is still held to a range, since 361 and -1 fail
    // there. Ranges need not ascend, as "[5,1]" passes. Argument 10 set to 2 is refused for mode
    // 16 and ignored for mode 4.
    const Case cases[] = {
        {4, {{0, 16383}}, {}, "[0]->MinImageDimension"},
        {4, {{0, 16384}}, {}, nullptr},
        {8, {{1, 0}}, {}, "[0]->Sensitivity"},
        {8, {{1, 10}}, {}, "[0]->Sensitivity"},
        {4, {}, {{2, "[1,2,3,4,5];[6,7,8,9,10]"}}, nullptr},
        {4, {}, {{2, "[1,2,3,4,5];"}}, regionsFormat},
        {4, {}, {{2, "[1,2,3,4]"}}, regionsFormat},
        {4, {}, {{2, "[1,2,3,4,x]"}}, regionsFormat},
        {4, {}, {{2, "1,2,3,4,5"}}, regionsFormat},
        {4, {}, {{2, "]1,2,3,4,5["}}, regionsFormat},
        {4, {}, {{2, "[10001,0,0,0,0]"}}, regionsRange},
        {4, {}, {{2, "[0,0,0,0,-2]"}}, regionsRange},
        {4, {}, {{2, "[0,0,0,0,-1]"}}, nullptr},
        {4, {}, {{2, "[0,0,0,0,500000]"}}, nullptr},
        {4, {}, {{2, "[,,,,]"}}, nullptr},
        // Every piece is parsed before any value is checked.
        {4, {}, {{2, "[10001,0,0,0,0];[1,2]"}}, regionsFormat},
        {4, {}, {{3, "[255,0,10]"}}, nullptr},
        {16, {}, {{3, "[255,0,10]"}}, nullptr},
        {8, {}, {{3, "[256,0,0]"}}, coloursRange},
        {16, {}, {{3, "[256,0,0]"}}, nullptr},
        {4, {}, {{3, "[-1,0,0]"}}, coloursRange},
        {16, {}, {{3, "[-1,0,0]"}}, nullptr},
        {4, {}, {{3, "[0,0,-1]"}}, coloursRange},
        {16, {}, {{3, "[0,0,-1]"}}, coloursRange},
        {16, {}, {{3, "[0,0,361]"}}, coloursRange},
        {8, {}, {{3, "[1,2]"}}, "[0]->ForeAndBackgroundColours : Format Error;"},
        {4, {}, {{4, "[0,5]"}}, "[0]->AspectRatioRange : Value out of range;"},
        {4, {}, {{4, "[1,10001]"}}, "[0]->AspectRatioRange : Value out of range;"},
        {4, {}, {{4, "[5,1]"}}, nullptr},
        {4, {}, {{4, "[1,2];[3,4]"}}, "[0]->AspectRatioRange : Format Error;"},
        {4, {}, {{4, " [1,2]"}}, "[0]->AspectRatioRange : Format Error;"},
        {8, {}, {{5, "[0,10]"}}, "[0]->HeightRange : Value out of range;"},
        {8, {}, {{5, "[1,1]"}}, nullptr},
        {8, {}, {{6, "[1]"}}, "[0]->WidthRange : Format Error;"},
        {8, {}, {{6, "[3,0]"}}, "[0]->WidthRange : Value out of range;"},
        {4, {{9, 0}}, {}, "[0]->SpatialIndexBlockSize"},
        {4, {{9, 33}}, {}, "[0]->SpatialIndexBlockSize"},
        {4, {{9, 32}}, {}, nullptr},
        {16, {{10, 2}}, {}, "[0]->FindAccurateBoundary"},
        {4, {{10, 2}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so the empty list expected after a refusal cannot be
        // hidden by records from an earlier case.
        CImageParameters parameters;
        // The marker shows that an accepted call leaves the caller's message alone rather than
        // clearing it.
        std::string message = "untouched";
        const int code = parameters.setRegionPredetectionModes({M(c.mode, c.ints, c.texts)}, message);
        const std::string label = std::to_string(c.mode) + (c.texts.empty() ? "" : " " + c.texts[0].second);
        if (c.message) {
            EXPECT_EQ(-10033, code) << label;
            EXPECT_EQ(c.message, message) << label;
            EXPECT_TRUE(parameters.getRegionPredetectionModes().empty()) << label;
        } else {
            EXPECT_EQ(0, code) << label << ": " << message;
            EXPECT_EQ("untouched", message) << label;
            EXPECT_EQ(1u, parameters.getRegionPredetectionModes().size()) << label;
        }
    }
}

// Feeds four records at once and follows them from arguments to typed fields and back to
// arguments.
TEST(RegionPredetectionModeLists, FillsTheTypedRecords)
{
    CImageParameters parameters;
    std::string message;
    // The first record's values would be refused under a contrast mode: 5 is below 16384 and
    // "garbage" is no list. Mode 2 takes none of them, so the call still succeeds.
    const std::vector<ModeStruct> modes = {
        M(2, {{0, 5}, {1, 99}, {9, 0}}, {{2, "garbage"}}),
        M(4, {{1, 3}, {10, 1}}, {{2, "[1,2,3,4,5];[6,7,8,9,10]"}, {4, "[2,3]"}}),
        M(16, {{0, 20000}, {9, 32}, {10, 1}}, {{3, "[-1,360,0];[0,0,0]"}, {6, "[7,8]"}}),
        M(16, {}, {}),
    };
    ASSERT_EQ(0, parameters.setRegionPredetectionModes(modes, message)) << message;
    const std::vector<VTLX_RegionPredetectionModeStruct>& stored = parameters.getRegionPredetectionModes();
    // Must stop the test on a shorter list, because the checks below index up to stored[3].
    ASSERT_EQ(4u, stored.size());
    // A mode without arguments keeps the constructed values.
    EXPECT_EQ(RPM_GENERAL, stored[0].mode);
    EXPECT_EQ(262144, stored[0].minImageDimension);
    EXPECT_EQ(1, stored[0].sensitivity);
    EXPECT_EQ(5, stored[0].spatialIndexBlockSize);
    EXPECT_TRUE(stored[0].relativeRegions.empty());

    EXPECT_EQ(3, stored[1].sensitivity);
    EXPECT_EQ(262144, stored[1].minImageDimension);
    EXPECT_EQ(0, stored[1].findAccurateBoundary);  // read only for mode 16
    ASSERT_EQ(2u, stored[1].relativeRegions.size());
    EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 10}), stored[1].relativeRegions[1]);
    EXPECT_EQ((std::vector<std::vector<int>>{{2, 3}}), stored[1].aspectRatioRanges);
    EXPECT_TRUE(stored[1].heightRanges.empty());

    EXPECT_EQ(20000, stored[2].minImageDimension);
    EXPECT_EQ(32, stored[2].spatialIndexBlockSize);
    EXPECT_EQ(1, stored[2].findAccurateBoundary);
    EXPECT_EQ((std::vector<int>{-1, 360, 0}), stored[2].foreAndBackgroundColours[0]);
    EXPECT_EQ((std::vector<std::vector<int>>{{7, 8}}), stored[2].widthRanges);
    EXPECT_EQ(1, stored[3].sensitivity);

    // The overload with an argument gives the records back in the setter's own form.
    const std::vector<ModeStruct>& written = parameters.getRegionPredetectionModes(0);
    ASSERT_EQ(4u, written.size());
    // The 5 passed in for mode 2 was never stored, so it comes back as unset, not as the default
    // 262144.
    EXPECT_EQ(ModeStruct::kUnsetValue, written[0].intArguments[0]);
    EXPECT_TRUE(written[0].textArguments[2].empty());
    EXPECT_EQ("[1,2,3,4,5];[6,7,8,9,10]", written[1].textArguments[2]);
    EXPECT_EQ("[2,3]", written[1].textArguments[4]);
    // The 1 given here was dropped as well, since mode 4 does not take argument 10.
    EXPECT_EQ(ModeStruct::kUnsetValue, written[1].intArguments[10]);
    EXPECT_EQ("[-1,360,0];[0,0,0]", written[2].textArguments[3]);
    EXPECT_EQ(1, written[2].intArguments[10]);
    EXPECT_EQ(32, written[2].intArguments[9]);
}

// A typed record can hold several height ranges, but they do not all survive being written as
// arguments and parsed again: {4, 9} and {10, 20} come back as {4, 9} alone.
TEST(RegionPredetectionModeLists, OnlyTheFirstRangeSurvivesTheRoundTrip)
{
    VTLX_RegionPredetectionModeStruct record;
    record.mode = RPM_GENERAL_GRAY_CONTRAST;
    record.heightRanges = {{4, 9}, {10, 20}};
    CImageParameters parameters;
    parameters.setRegionPredetectionModes(std::vector<VTLX_RegionPredetectionModeStruct>{record, record});
    const std::vector<ModeStruct> written = parameters.getRegionPredetectionModes(0);
    std::string message;
    ASSERT_EQ(0, parameters.setRegionPredetectionModes(written, message)) << message;
    // Two records of one contrast mode are both kept.
    ASSERT_EQ(2u, parameters.getRegionPredetectionModes().size());
    EXPECT_EQ((std::vector<std::vector<int>>{{4, 9}}), parameters.getRegionPredetectionModes()[1].heightRanges);
}

// A list is taken whole or not at all. The first two records here are acceptable and the third
// fails with 100 under the 16384 minimum, yet neither of the good ones is stored.
TEST(RegionPredetectionModeLists, ARefusedRecordKeepsTheStoredList)
{
    CImageParameters parameters;
    std::string message;
    ASSERT_EQ(0, parameters.setRegionPredetectionModes({M(8, {{1, 4}}, {})}, message));
    EXPECT_EQ(-10033, parameters.setRegionPredetectionModes(
                          {M(1, {}, {}), M(4, {}, {}), M(4, {{0, 100}}, {})}, message));
    // The index counts from zero over the whole list passed in, including the mode 1 record that
    // has no arguments.
    EXPECT_EQ("[2]->MinImageDimension", message);
    ASSERT_EQ(1u, parameters.getRegionPredetectionModes().size());
    // Sensitivity 4 comes from the first call, which shows that the surviving record is the
    // earlier one.
    EXPECT_EQ(4, parameters.getRegionPredetectionModes()[0].sensitivity);
}

}  // namespace
