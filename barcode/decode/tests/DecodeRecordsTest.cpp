/*
 * Checks the records that a decode attempt carries and the small lookups made for it: names and
 * levels of deblur modes, the format specification that applies, and the parameters for a list of
 * formats. The tests share no state, and several walk a table of cases. The settings tests pin
 * down ownership when a record is copied: plain fields are separate, the contour image is shared
 * by reference count, and the scale-up record is only pointed at.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "decode/DeblurModeNames.h"
#include "decode/DecodeFormatParameters.h"
#include "decode/MultiThreadUnit.h"
#include "falvex/BarcodeFormats.h"
#include "twod/pdf417/DecodeUnitSettings.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(DecodeRecords, DefaultAttemptIsForTheDefaultFormats)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(100, 100);
    const MultiThreadUnit unit(zone.get(), true, 7, true, DM_SMOOTHING);
    EXPECT_EQ(0xFE3BFFFFULL, unit.barcodeFormat);
    EXPECT_EQ(0xFE3BFFFFULL, unit.settings.barcodeFormat);
    // -1 means not assigned, since 0 is already the first evidence entry.
    EXPECT_EQ(-1, unit.onedFormatInfoIndex);
    EXPECT_EQ(-1, unit.batchIndex);
    EXPECT_EQ(0, unit.onedPrimaryRowSet);
    EXPECT_EQ(1, unit.onedSecondaryRowSet);
    EXPECT_EQ(0, unit.binParam);
    EXPECT_EQ(zone.get(), unit.codeArea);
    EXPECT_TRUE(unit.isDecoded);
    EXPECT_EQ(7, unit.unitId);
    EXPECT_TRUE(unit.tryDeblurDecode);
    EXPECT_EQ(DM_SMOOTHING, unit.deblurMode);
    EXPECT_EQ(nullptr, unit.bestConfidence);
    // No scale-up record has been set, and the accessor then answers with the skip mode instead of
    // failing.
    EXPECT_EQ(SUM_SKIP, unit.settings.scaleUp().mode);
    EXPECT_FLOAT_EQ(1.0f, unit.settings.scaleRatio);
}

// The settings hold a pointer to the scale-up record, so that record has to outlive every copy.
// Copy construction and assignment must both pass the pointer on.
TEST(DecodeRecords, SettingsCopiesReadTheScaleUpTheAttemptWasMadeUnder)
{
    VTLX_ScaleUpModeStruct made(SUM_LINEAR_INTERPOLATION, 10, 3, 6, 0);
    DecodeUnitSettings settings;
    settings.scaleUpMode = &made;
    DecodeUnitSettings copy(settings);
    DecodeUnitSettings assigned;
    EXPECT_EQ(SUM_SKIP, assigned.scaleUp().mode);
    assigned = settings;
    for (const DecodeUnitSettings* read : {&settings, &copy, &assigned}) {
        EXPECT_EQ(SUM_LINEAR_INTERPOLATION, read->scaleUp().mode);
        EXPECT_EQ(6, read->scaleUp().targetModuleSize);
    }
    // The record is borrowed: a change to the node's record is what the
    // attempts read.
    made.targetModuleSize = 8;
    EXPECT_EQ(8, copy.scaleUp().targetModuleSize);
}

// The counts follow the owners: the local reference and the settings make 2, the copy 3 and the
// assigned settings 4. Leaving the block returns the count to 2.
TEST(DecodeRecords, SettingsCopiesShareTheContourImageAndTakeTheStopFlag)
{
    DecodeUnitSettings settings;
    VTRef<VTObjectBase> contour = MakeRef<VTMatrix>();
    settings.contourImg = contour;
    settings.barcodeFormat = BF_QR_CODE;
    settings.isDeformationResisted = true;
    settings.needToStop = true;
    {
        DecodeUnitSettings copy(settings);
        EXPECT_EQ(3, contour->GetReferenceCount());
        EXPECT_EQ(contour.get(), copy.contourImg.get());
        EXPECT_TRUE(StopRequested(&copy));
        EXPECT_TRUE(copy.isDeformationResisted);
        // The older names read the copy's own fields.
        EXPECT_EQ(BF_QR_CODE, copy.formats);
        // If copying tied the older name to the source's field, this write would change the source
        // and leave the copy's barcodeFormat as it was.
        copy.formats = BF_AZTEC;
        EXPECT_EQ(BF_AZTEC, copy.barcodeFormat);
        copy.exitFlag = false;
        EXPECT_FALSE(copy.shouldStop());
        EXPECT_TRUE(settings.shouldStop());

        DecodeUnitSettings assigned;
        assigned = copy;
        EXPECT_EQ(BF_AZTEC, assigned.formats);
        EXPECT_FALSE(StopRequested(&assigned));
        EXPECT_EQ(4, contour->GetReferenceCount());
    }
    EXPECT_EQ(2, contour->GetReferenceCount());
    // No settings at all means that no stop was requested.
    EXPECT_FALSE(StopRequested(nullptr));

    // An attempt copied into a batch keeps its own settings.
    MultiThreadUnit unit(nullptr, false, 0, false, DM_DIRECT_BINARIZATION);
    unit.settings = settings;
    MultiThreadUnit copied = unit;
    copied.settings.needToStop = false;
    EXPECT_TRUE(unit.settings.shouldStop());
    // The local reference, the settings, the unit and its copy each hold one.
    EXPECT_EQ(4, contour->GetReferenceCount());
}

// The two functions know different sets: 64 has only a try-decode name, 128 and 256 only a deblur
// name. Modes are single bits, so 3, which combines 1 and 2, has no name in either.
TEST(DecodeRecords, DeblurModeNames)
{
    struct Case {
        int mode;
        const char* deblurName;
        const char* tryDecodeName;
    } const cases[] = {
        {0, "SKIP", ""},
        {1, "DIRECT", "Direct"},
        {2, "THRESHOLD", "Threshold"},
        {4, "GRAY_EQUALIZATION", "GrayEqualized"},
        {8, "SMOOTHING", "Smooth"},
        {16, "MORPHING", "Morph"},
        {32, "DEEP_ANALYSIS", "Deblur"},
        {64, "unkown", "SHARPENING"},
        {128, "BASED_ON_LOC_BIN", ""},
        {256, "SHARPENING_SMOOTHING", ""},
        {kDeblurModeReserved, "REV", ""},
        {3, "unkown", ""},
        {512, "unkown", ""},
        {-1, "unkown", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.deblurName, GetDeblurModeName(static_cast<DeblurMode>(c.mode))) << c.mode;
        EXPECT_EQ(c.tryDecodeName, GetTryDecodeTypeName(c.mode)) << c.mode;
    }
}

// A first level of -100 equals the lowest level tried, so the mode is included throughout; 100
// lies above the highest. Smoothing, with 4, is left out at 3 and included at 4.
TEST(DecodeRecords, DeblurModesOfALevel)
{
    struct Case {
        int mode;
        int firstLevel;  // the lowest level that includes it; 100: none
    } const cases[] = {
        {DM_DIRECT_BINARIZATION, 1}, {DM_THRESHOLD_BINARIZATION, -100}, {DM_BASED_ON_LOC_BIN, -100},
        {DM_SMOOTHING, 4},           {DM_GRAY_EQUALIZATION, 7},         {DM_MORPHING, 9},
        {DM_DEEP_ANALYSIS, 9},       {DM_SHARPENING, 100},              {DM_SHARPENING_SMOOTHING, 100},
        {DM_SKIP, 100},              {kDeblurModeReserved, 100},
    };
    for (const Case& c : cases) {
        // Holds the levels on both sides of each step: 0 and 1, 3 and 4, 6 and 7, 8 and 9.
        for (int level : {-100, 0, 1, 3, 4, 6, 7, 8, 9, 10}) {
            EXPECT_EQ(level >= c.firstLevel, IsDeblurModeMatchLv(static_cast<DeblurMode>(c.mode), level))
                << c.mode << " at level " << level;
        }
    }
}

// Format specifications made from a template, in its order.
struct Specifications {
    // Failures here do not end the test, because fatal assertions cannot be used in a constructor;
    // the test therefore checks the size of the list before indexing it.
    explicit Specifications(const std::string& json)
    {
        std::string text;
        EXPECT_EQ(0, document->InitParameterFromString(
                         (R"({"BarcodeFormatSpecificationOptions": )" + json + "}").c_str(), text))
            << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        // Fixes the order of the list. A name the template does not define is left out, so later
        // entries move up.
        for (const char* name : {"a", "b", "c"}) {
            if (auto* specification = document->GetParameter<KJQ_BarcodeFormatSpecification>(name).get())
                list.push_back(specification);
        }
    }
    // Has to live as long as the list, which holds bare pointers obtained from it.
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    std::vector<KJQ_BarcodeFormatSpecification*> list;
};

// Sharing one format is enough, and the order of the list decides between several matches. Code
// 128 with QR Code matches both a and b and gets a; EAN-13 is found only through the linear group
// in c. A mask of 0 matches nothing.
TEST(DecodeRecords, SpecificationOfAnAttemptIsTheFirstCoveringIt)
{
    Specifications specs(R"([{"Name": "a", "BarcodeFormatIds": ["BF_QR_CODE"]},
                             {"Name": "b", "BarcodeFormatIds": ["BF_CODE_128", "BF_CODE_39"]},
                             {"Name": "c", "BarcodeFormatIds": ["BF_ONED"]}])");
    ASSERT_EQ(3u, specs.list.size());
    struct Case {
        std::uint64_t formats;
        int expected;  // index into the list, -1 for none
    } const cases[] = {
        {0, -1}, {BF_QR_CODE, 0}, {BF_CODE_39, 1}, {BF_EAN_13, 2}, {BF_CODE_128 | BF_QR_CODE, 0}, {BF_AZTEC, -1},
    };
    for (const Case& c : cases) {
        const KJQ_BarcodeFormatSpecification* expected =
            c.expected < 0 ? nullptr : specs.list[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(expected, GetBarcodeFormatSpecification(c.formats, &specs.list)) << std::hex << c.formats;
    }
    EXPECT_EQ(nullptr, GetBarcodeFormatSpecification(BF_QR_CODE, nullptr));
}

// A format without parameters leaves a null in its place, so the output stays in step with the
// list.
TEST(DecodeRecords, FormatParametersOfAListSkipTheCountAndKeepGaps)
{
    CImageParameters parameters;
    parameters.setFormatParametersArray({CFormatParameters(static_cast<int>(BF_CODE_128)),
                                         CFormatParameters(static_cast<int>(BF_QR_CODE))});
    // The leading count includes its own slot: 4 covers the three formats after it, and the Aztec
    // entry beyond them is not read.
    const std::uint64_t list[] = {4, BF_QR_CODE, BF_EAN_8, BF_CODE_128, BF_AZTEC};
    std::vector<const CFormatParameters*> out;
    GetALLParameters(out, &parameters, list);
    // Taken by reference, because the output points at the elements of this very array and a copy
    // would have other addresses.
    const auto& entries = parameters.getFormatParametersArray();
    EXPECT_EQ((std::vector<const CFormatParameters*>{&entries[1], nullptr, &entries[0]}), out);

    // Appends to what is there; a null list adds nothing.
    GetALLParameters(out, &parameters, nullptr);
    // A count of 1 covers only itself, so the QR Code entry is ignored and the output stays at
    // three.
    const std::uint64_t onlyCount[] = {1, BF_QR_CODE};
    GetALLParameters(out, &parameters, onlyCount);
    EXPECT_EQ(3u, out.size());
}

}  // namespace
