/*
 * Checks the generic ModeStruct form of the mode settings: the code a setter returns, the message
 * it writes, what it stores and what the getter writes back. GenericList pairs the setter and
 * getter of one family, so that tables of input lists and expected results can drive many families
 * through the same loops. Other tests use the typed getters, which show where an argument slot
 * lands and which default fills an unset one. The table loops create a new parameter object for
 * each row or family, since a refused list must leave the former content in place and an earlier
 * row would otherwise show through.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/CFormatParameters.h"
#include "api/CImageParameters.h"
#include "RunTimeParameterTestUtil.h"

namespace {

using namespace veltrosan;

// The cast gives -2147483648 on a two's complement target. As a mode it is negative and still
// accepted, so the sign of a mode does not tell whether a setter takes it.
constexpr int kRev = static_cast<int>(0x80000000u);
// Returned both for an argument out of range and for a repeated mode; the message tells the two
// apart.
constexpr int kInvalid = -10033;
const char kDuplicate[] = "There are duplicate elements in this array.";

// Deep comparison of two records. The sizes of the nested lists are compared first, because the
// loop further down indexes both lists with one counter.
bool SameRecord(const ModeStruct& a, const ModeStruct& b)
{
    if (a.mode != b.mode || a.secondValue != b.secondValue || a.nestedModes.size() != b.nestedModes.size())
        return false;
    // Slots are compared raw: one left at the unset marker differs from one that holds the default
    // as a number, so M(2) and M(2, {{0, 5}}) are not the same record.
    for (int k = 0; k < ModeStruct::kSlotCount; ++k) {
        if (a.intArguments[k] != b.intArguments[k] || a.textArguments[k] != b.textArguments[k])
            return false;
    }
    // The recursion ends at records without nested modes, where this loop does not run.
    for (std::size_t i = 0; i < a.nestedModes.size(); ++i) {
        if (!SameRecord(a.nestedModes[i], b.nestedModes[i]))
            return false;
    }
    return true;
}

// Order counts: {M(1), M(2)} differs from {M(2), M(1)}. Two empty lists are equal.
bool SameList(const std::vector<ModeStruct>& a, const std::vector<ModeStruct>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameRecord(a[i], b[i]))
            return false;
    }
    return true;
}

// One generic list of the image parameters: its setter and getter.
struct GenericList {
    const char* name;
    // Passes on the setter's own code: negative for a refusal, 0 or a positive number when the
    // list is stored.
    std::function<int(CImageParameters&, const std::vector<ModeStruct>&, std::string&)> set;
    // Hands on the getter's reference without a copy, so a caller that needs the list later has to
    // copy it.
    std::function<std::vector<ModeStruct>&(CImageParameters&)> get;
};

// Name is pasted into set##Name and get##Name, so a misspelt family fails to compile. The argument
// 0 picks the getter of generic records; the one without arguments gives typed records. The getter
// lambda must spell out its reference return type: with a deduced type it would return a copy, and
// the std::function would hand out a reference to a destroyed temporary.
#define KJQ_LIST(Name)                                                                                       \
    GenericList                                                                                              \
    {                                                                                                        \
        #Name,                                                                                               \
            [](CImageParameters& p, const std::vector<ModeStruct>& m, std::string& s) { return p.set##Name(m, s); }, \
            [](CImageParameters& p) -> std::vector<ModeStruct>& { return p.get##Name(0); }                  \
    }

// Named objects at namespace scope, so that the table rows below can hold plain pointers to them
// for the whole run.
const GenericList kComplement = KJQ_LIST(BarcodeComplementModes);
const GenericList kTextOrder = KJQ_LIST(TextResultOrderModes);
const GenericList kDPM = KJQ_LIST(DPMCodeReadingModes);
const GenericList kGrayTransform = KJQ_LIST(GrayscaleTransformationModes);
const GenericList kDeblur = KJQ_LIST(DeblurModes);
const GenericList kTexture = KJQ_LIST(TextureDetectionModes);
const GenericList kColour = KJQ_LIST(BarcodeColourModes);
const GenericList kConversion = KJQ_LIST(ColourConversionModes);
const GenericList kScaleUp = KJQ_LIST(ScaleUpModes);
const GenericList kLocalization = KJQ_LIST(LocalizationModes);
const GenericList kDeformation = KJQ_LIST(DeformationResistingModes);
const GenericList kClustering = KJQ_LIST(ColourClusteringModes);
const GenericList kAccompanying = KJQ_LIST(AccompanyingTextRecognitionModes);
const GenericList kPredetection = KJQ_LIST(RegionPredetectionModes);

#undef KJQ_LIST

// The empty-list test walks this array, so a new family has to be added here as well to be covered
// by it.
const GenericList* const kAllLists[] = {&kComplement, &kTextOrder, &kDPM,         &kGrayTransform, &kDeblur,
                                        &kTexture,    &kColour,    &kConversion,  &kScaleUp,       &kLocalization,
                                        &kDeformation, &kClustering, &kAccompanying, &kPredetection};

// One row for ExpectCases: a list handed to one family's setter on a new parameter object, and
// what must come of it.
struct SetCase {
    const GenericList* list;
    std::vector<ModeStruct> modes;
    // The sign decides what is checked after the call. A negative code means nothing was stored; a
    // positive one, such as 6 for localization modes 32 and 64, still goes with a stored list.
    int code;
    const char* message;  // what the message holds afterwards
};

// Runs the rows one by one and adds the family name and row index to each failure, since the line
// number is the same for all rows.
void ExpectCases(const std::vector<SetCase>& cases)
{
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SetCase& c = cases[i];
        // Must be created inside the loop: the check for an empty list after a refusal would
        // otherwise find what an earlier row had stored.
        CImageParameters parameters;
        // A marker text instead of an empty string, so that a setter which clears the message on
        // success is noticed too.
        std::string message = "untouched";
        EXPECT_EQ(c.code, c.list->set(parameters, c.modes, message)) << c.list->name << " case " << i;
        EXPECT_EQ(c.message, message) << c.list->name << " case " << i;
        if (c.code < 0) {
            EXPECT_TRUE(c.list->get(parameters).empty()) << c.list->name << " case " << i;
        } else {
            // Compares just the count. The contents may differ from the input, because the getter
            // can write defaults into slots the input left unset.
            EXPECT_EQ(c.modes.size(), c.list->get(parameters).size()) << c.list->name << " case " << i;
        }
    }
}

TEST(ModeStructRecord, NewAndCopied)
{
    ModeStruct fresh;
    EXPECT_EQ(0, fresh.mode);
    EXPECT_EQ(0, fresh.secondValue);
    for (int k = 0; k < ModeStruct::kSlotCount; ++k) {
        // -1000000 marks an integer slot as unset. Zero could not do this, since 0 is a real
        // argument value for some modes, such as a colour conversion weight.
        EXPECT_EQ(-1000000, fresh.intArguments[k]);
        EXPECT_TRUE(fresh.textArguments[k].empty());
    }
    // Fills slots far apart, a text slot, the second value and a nested record, so that a copy
    // which drops one of these parts compares unequal.
    ModeStruct source = M(16, {{0, 3}, {19, -4}}, {{2, "abc"}});
    source.secondValue = 9;
    source.nestedModes.push_back(M(2, {{1, 7}}));
    const ModeStruct copy = source;
    EXPECT_TRUE(SameRecord(source, copy));

    // The typed saving record starts with mode 1, no folder and size 0; the saving-mode test
    // further down builds on stored values that differ from these.
    CImageParameters parameters;
    EXPECT_EQ(1, parameters.getIntermediateResultSavingMode().mode);
    EXPECT_TRUE(parameters.getIntermediateResultSavingMode().folderPath.empty());
    EXPECT_EQ(0, parameters.getIntermediateResultSavingMode().recordsetSizeOfLatestImages);
}

TEST(GenericModeLists, EmptyListsStoreNothingAndSucceed)
{
    for (const GenericList* list : kAllLists) {
        CImageParameters parameters;
        std::string message;
        // Stores one record first, so that the empty list has something to remove. kRev serves
        // here because each family in kAllLists accepts it without arguments.
        ASSERT_EQ(0, list->set(parameters, {M(kRev)}, message)) << list->name;
        ASSERT_EQ(1u, list->get(parameters).size()) << list->name;
        // An empty list is a valid value that clears the setting, not a request to keep the old
        // one.
        EXPECT_EQ(0, list->set(parameters, {}, message)) << list->name;
        EXPECT_TRUE(list->get(parameters).empty()) << list->name;
        EXPECT_TRUE(message.empty()) << list->name;
    }
}

// Three kinds of row: a refused argument, a repeated mode, and an accepted list with code 0 or a
// positive code. In a refusal the index is the position of the offending record: {M(2), M(16, {{2,
// 2}})} gives "[1]->IsOneDStacked", as record 0 passed. Whether a mode may be repeated depends on
// family and mode together: texture detection refuses two of mode 1 and takes two of mode 2, and
// kRev may be repeated there but not for accompanying text.
TEST(GenericModeLists, ArgumentChecksAndDuplicates)
{
    // Rows sit on both sides of a limit where possible: conversion weights take 1000 and -1 but
    // refuse 1001 and -2. A slot's meaning depends on the mode, so slot 2 of a localization record
    // is IsOneDStacked for mode 16 and ConfidenceThreshold for mode 256. Positive codes depend on
    // the combination: localization mode 32 alone gives 4, mode 64 beside mode 2 gives 5, 32 with
    // 64 gives 6, and DPM modes 1 and 2 together give 7.
    ExpectCases({
        {&kTexture, {M(2, {{0, 0}})}, kInvalid, "[0]->Sensitivity"},
        {&kTexture, {M(2, {{0, 10}})}, kInvalid, "[0]->Sensitivity"},
        {&kTexture, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kTexture, {M(2), M(2, {{0, 9}})}, 0, "untouched"},
        {&kTexture, {M(kRev), M(kRev)}, 0, "untouched"},
        {&kColour, {M(1), M(2, {{0, 2}})}, kInvalid, "[1]->LightReflection"},
        {&kColour, {M(0), M(0)}, kInvalid, kDuplicate},
        {&kColour, {M(1), M(1)}, 0, "untouched"},
        {&kConversion, {M(1, {{0, 1000}, {1, -1}, {2, 0}})}, 0, "untouched"},
        {&kConversion, {M(1, {{0, 1001}})}, kInvalid, "[0]->BlueChannelWeight"},
        {&kConversion, {M(1, {{1, 1001}})}, kInvalid, "[0]->GreenChannelWeight"},
        {&kConversion, {M(1, {{2, -2}})}, kInvalid, "[0]->RedChannelWeight"},
        {&kConversion, {M(2), M(2)}, kInvalid, kDuplicate},
        {&kConversion, {M(1), M(1)}, 0, "untouched"},
        {&kScaleUp, {M(0, {{0, 91}})}, kInvalid, "[0]->AcuteAngleWithXThreshold"},
        {&kScaleUp, {M(1, {{1, -1}})}, kInvalid, "[0]->ModuleSizeThreshold"},
        {&kScaleUp, {M(2, {{2, 11}})}, kInvalid, "[0]->TargetModuleSize"},
        {&kScaleUp, {M(2, {{0, 90}, {2, 10}}), M(2)}, 0, "untouched"},
        {&kLocalization, {M(0), M(0)}, kInvalid, kDuplicate},
        {&kLocalization, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kLocalization, {M(16), M(16)}, 0, "untouched"},
        {&kLocalization, {M(16, {{1, 3}})}, kInvalid, "[0]->ScanDirection"},
        {&kLocalization, {M(2), M(16, {{2, 2}})}, kInvalid, "[1]->IsOneDStacked"},
        {&kLocalization, {M(256, {{2, 101}})}, kInvalid, "[0]->ConfidenceThreshold"},
        {&kLocalization, {M(128, {{0, -1}})}, kInvalid, "[0]->ModuleSize"},
        {&kLocalization, {M(32), M(64)}, 6, "untouched"},
        {&kLocalization, {M(32)}, 4, "untouched"},
        {&kLocalization, {M(2), M(64)}, 5, "untouched"},
        {&kLocalization, {M(2)}, 0, "untouched"},
        {&kDeblur, {M(1), M(1)}, 0, "untouched"},
        {&kDeblur, {M(0), M(0)}, kInvalid, kDuplicate},
        {&kDPM, {M(1), M(2)}, 7, "untouched"},
        {&kDPM, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kDPM, {M(0)}, 0, "untouched"},
        {&kDeformation, {M(4, {{0, 0}})}, kInvalid, "[0]->Level"},
        {&kDeformation, {M(16, {{0, 10}})}, kInvalid, "[0]->Level"},
        {&kDeformation, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kDeformation, {M(8), M(8)}, 0, "untouched"},
        {&kAccompanying, {M(1, {{3, 10001}})}, kInvalid, "[0]->RegionTop"},
        {&kAccompanying, {M(1, {{0, -10001}})}, kInvalid, "[0]->RegionBottom"},
        {&kAccompanying, {M(kRev), M(kRev)}, kInvalid, kDuplicate},
        {&kAccompanying, {M(1), M(1)}, 0, "untouched"},
        {&kClustering, {M(2, {{0, 0}})}, kInvalid, "[0]->Sensitivity"},
        {&kClustering, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kClustering, {M(2), M(2)}, 0, "untouched"},
        {&kComplement, {M(1), M(1)}, kInvalid, kDuplicate},
        {&kComplement, {M(2), M(2), M(kRev), M(kRev)}, 0, "untouched"},
        {&kTextOrder, {M(2), M(2)}, kInvalid, kDuplicate},
        {&kTextOrder, {M(kRev), M(kRev)}, kInvalid, kDuplicate},
        {&kGrayTransform, {M(1), M(1), M(2), M(2)}, 0, "untouched"},
        {&kGrayTransform, {M(4), M(4)}, kInvalid, kDuplicate},
    });
}

TEST(GenericModeLists, ArgumentDefaultsReachTheTypedRecords)
{
    CImageParameters parameters;
    std::string message;
    // Slot 0 stays at the unset marker, which the setter turns into sensitivity 5 when it fills
    // the typed record.
    ASSERT_EQ(0, parameters.setTextureDetectionModes({M(2)}, message));
    EXPECT_EQ(5, parameters.getTextureDetectionModes()[0].sensitivity);
    // Defaults are filled in slot by slot: the given 30 is kept while the two unset slots become 2
    // and 0.
    ASSERT_EQ(0, parameters.setScaleUpModes({M(4, {{0, 30}})}, message));
    EXPECT_EQ(30, parameters.getScaleUpModes()[0].acuteAngleWithXThreshold);
    EXPECT_EQ(2, parameters.getScaleUpModes()[0].moduleSizeThreshold);
    EXPECT_EQ(0, parameters.getScaleUpModes()[0].targetModuleSize);
    // Four different values, so that two slots swapped on the way to the typed fields cannot go
    // unnoticed.
    ASSERT_EQ(0, parameters.setLocalizationModes({M(256, {{0, 3}, {1, 2}, {2, 75}, {3, 1}})}, message));
    // Refers into the stored list, so the localization modes must not be set again while scan is
    // in use; the later calls in this test set other families.
    const LocalizationModeStruct& scan = parameters.getLocalizationModes()[0];
    EXPECT_EQ(3, scan.scanStride);
    EXPECT_EQ(2, scan.scanDirection);
    EXPECT_EQ(75, scan.confidenceThreshold);
    EXPECT_EQ(1, scan.isOneDStacked);
    // The getter gives the scan stride and direction only.
    const ModeStruct written = parameters.getLocalizationModes(0)[0];
    // M leaves slots 2 and 3 unset here, so the comparison fails if the stored 75 or 1 is written
    // back.
    EXPECT_TRUE(SameRecord(M(256, {{0, 3}, {1, 2}}), written));

    ASSERT_EQ(0, parameters.setBarcodeColourModes({M(2)}, message));
    EXPECT_EQ(1, parameters.getBarcodeColourModes()[0].lightReflection);
    ASSERT_EQ(0, parameters.setAccompanyingTextRecognitionModes({M(1, {{0, 5}, {1, 6}, {2, 7}, {3, 8}})}, message));
    const AccompanyingTextRecognitionModeStruct& text = parameters.getAccompanyingTextRecognitionModes()[0];
    EXPECT_EQ(5, text.regionBottom);
    EXPECT_EQ(6, text.regionLeft);
    EXPECT_EQ(7, text.regionRight);
    EXPECT_EQ(8, text.regionTop);
    // The text slots that are read depend on the mode: mode 2 takes its texts from slots 1 and 2,
    // kRev from slots 0 and 1. So "b" in slot 2 is the second text of the first record, and "c" in
    // slot 0 the first text of the second.
    ASSERT_EQ(0, parameters.setColourClusteringModes({M(2, {{0, 3}}, {{1, "a"}, {2, "b"}}), M(kRev, {}, {{0, "c"}, {1, "d"}})},
                                                    message));
    EXPECT_EQ(3, parameters.getColourClusteringModes()[0].sensitivity);
    EXPECT_EQ("b", parameters.getColourClusteringModes()[0].secondText);
    EXPECT_EQ("c", parameters.getColourClusteringModes()[1].firstText);
    // The same message went through all the calls above and is still empty: a successful set
    // writes nothing to it.
    EXPECT_TRUE(message.empty());
}

// A deformation record carries nested grayscale and binarization settings that the generic form
// has no arguments for. Mode 2 keeps them as constructed, while mode 4 gets values of its own.
TEST(GenericModeLists, DeformationResistingModesSetTheirNestedRecords)
{
    CImageParameters parameters;
    std::string message;
    ASSERT_EQ(0, parameters.setDeformationResistingModes({M(2, {{0, 7}}), M(4)}, message));
    // A newly constructed record is the baseline, so the test does not repeat its default numbers.
    const DeformationResistingModeStruct constructed;
    const DeformationResistingModeStruct& general = parameters.getDeformationResistingModes()[0];
    EXPECT_EQ(7, general.level);
    EXPECT_EQ(constructed.grayscaleEnhancementMode.mode, general.grayscaleEnhancementMode.mode);
    EXPECT_EQ(constructed.grayscaleEnhancementMode.sensitivity, general.grayscaleEnhancementMode.sensitivity);
    EXPECT_EQ(constructed.binarizationMode.morphOperation, general.binarizationMode.morphOperation);

    // M(4) gives no level, so 5 is the default. The checks that follow cover the nested values
    // chosen for this mode.
    const DeformationResistingModeStruct& warp = parameters.getDeformationResistingModes()[1];
    EXPECT_EQ(5, warp.level);
    EXPECT_EQ(GEM_GENERAL, warp.grayscaleEnhancementMode.mode);
    EXPECT_EQ(5, warp.grayscaleEnhancementMode.sensitivity);
    EXPECT_EQ(3, warp.grayscaleEnhancementMode.sharpenBlockSizeX);
    EXPECT_EQ(3, warp.grayscaleEnhancementMode.smoothBlockSizeY);
    EXPECT_EQ(BM_LOCAL_BLOCK, warp.binarizationMode.mode);
    EXPECT_EQ(0, warp.binarizationMode.enableFillBinaryVacancy);
    EXPECT_EQ(10, warp.binarizationMode.thresholdCompensation);
    EXPECT_EQ(VTLX_MO_CLOSE, warp.binarizationMode.morphOperation);
    EXPECT_EQ(VTLX_MS_RECTANGLE, warp.binarizationMode.morphShape);
    // This nested field stays at its constructed value even for mode 4.
    EXPECT_EQ(constructed.binarizationMode.grayscaleEnhancementModesIndex,
              warp.binarizationMode.grayscaleEnhancementModesIndex);
}

TEST(GenericModeLists, RefusedListLeavesTheStoredOneWhole)
{
    CImageParameters parameters;
    std::string message;
    // The stored list differs from the refused one in length, in sensitivity and in its second
    // mode, so that a partial overwrite shows.
    ASSERT_EQ(0, parameters.setTextureDetectionModes({M(2, {{0, 7}}), M(0)}, message));
    // The bad value stands in the last record on purpose. A setter that stored records while
    // checking them would already have replaced the first, and its sensitivity would read 5
    // instead of 7.
    EXPECT_EQ(kInvalid, parameters.setTextureDetectionModes({M(2), M(1), M(2, {{0, 11}})}, message));
    EXPECT_EQ("[2]->Sensitivity", message);
    ASSERT_EQ(2u, parameters.getTextureDetectionModes().size());
    EXPECT_EQ(7, parameters.getTextureDetectionModes()[0].sensitivity);
    EXPECT_EQ(TDM_SKIP, parameters.getTextureDetectionModes()[1].mode);
    // The unset marker always means the default.
    ASSERT_EQ(0, parameters.setTextureDetectionModes({M(2, {{0, -1000000}})}, message));
    // The marker is replaced before the range is checked; taken as a number, -1000000 would be
    // refused just as 0 is.
    EXPECT_EQ(5, parameters.getTextureDetectionModes()[0].sensitivity);
}

// Lists with every argument slot a family reads, written back and set again.
TEST(GenericModeLists, WrittenListsSetBackEqual)
{
    // Region predetection has no row in the case table, so its integer and text arguments are
    // exercised here.
    const std::vector<std::pair<const GenericList*, std::vector<ModeStruct>>> lists = {
        {&kComplement, {M(1), M(2), M(2), M(kRev)}},
        {&kTextOrder, {M(1), M(4)}},
        {&kDPM, {M(1), M(2), M(2)}},
        {&kGrayTransform, {M(1), M(1), M(4)}},
        {&kDeblur, {M(8), M(8), M(0)}},
        {&kTexture, {M(1), M(2, {{0, 8}}), M(2)}},
        {&kColour, {M(0), M(1, {{0, 0}}), M(32)}},
        {&kConversion, {M(1, {{0, 10}, {1, 20}, {2, 30}}), M(2), M(kRev)}},
        {&kScaleUp, {M(1), M(2, {{0, 45}, {1, 4}, {2, 6}}), M(4)}},
        {&kLocalization, {M(2), M(16, {{0, 2}, {1, 1}}), M(256, {{0, 5}}), M(128, {{0, 9}}), M(32)}},
        {&kDeformation, {M(2, {{0, 3}}), M(4, {{0, 9}}), M(kRev), M(kRev)}},
        {&kClustering, {M(2, {{0, 4}}, {{1, "x"}, {2, "y"}}), M(kRev, {}, {{0, "p"}, {1, "q"}}), M(1)}},
        {&kAccompanying, {M(1, {{0, -5}, {1, 10000}, {2, 0}, {3, -10000}}), M(2)}},
        {&kPredetection,
         {M(1), M(4, {{0, 20000}, {1, 3}, {9, 6}}, {{2, "[1,2,3,4,5];[6,7,8,9,-1]"}, {3, "[1,2,3]"}, {4, "[5,1]"}}),
          M(16, {{10, 1}}, {{3, "[-1,360,0]"}, {5, "[1,1]"}, {6, "[2,9]"}})}},
    };
    for (const auto& entry : lists) {
        CImageParameters first;
        std::string message;
        // Accepts positive codes too: some of these lists combine modes for which the setter
        // reports one, as the DPM list does.
        ASSERT_GE(entry.first->set(first, entry.second, message), 0) << entry.first->name << ": " << message;
        // A copy, so that the list no longer depends on the object it was read from.
        const std::vector<ModeStruct> written = entry.first->get(first);
        ASSERT_EQ(entry.second.size(), written.size()) << entry.first->name;
        CImageParameters second;
        ASSERT_GE(entry.first->set(second, written, message), 0) << entry.first->name << ": " << message;
        // Compares the two written forms, not the written form with the input. The input may
        // differ for good reason: accompanying text mode 1 with just slot 3 given is written back
        // with 0 in slots 0 to 2. What must hold is that a written list, once set, is written the
        // same way again.
        EXPECT_TRUE(SameList(written, entry.first->get(second))) << entry.first->name;
    }
}

// The format parameters have to apply the same ranges, messages and duplicate rules. GenericList
// is bound to CImageParameters, so the setters are called directly here.
TEST(GenericModeLists, FormatParametersShareTheRows)
{
    CFormatParameters format;
    std::string message;
    EXPECT_EQ(kInvalid, format.setDeformationResistingModes({M(4, {{0, 10}})}, message));
    EXPECT_EQ("[0]->Level", message);
    EXPECT_TRUE(format.getDeformationResistingModes().empty());
    ASSERT_EQ(0, format.setDeformationResistingModes({M(8, {{0, 2}})}, message));
    EXPECT_EQ(2, format.getDeformationResistingModes()[0].level);
    EXPECT_TRUE(SameList({M(8, {{0, 2}})}, format.getDeformationResistingModes(0)));

    // As with the image parameters, mode 0 may not be repeated while mode 2 may.
    EXPECT_EQ(kInvalid, format.setBarcodeComplementModes({M(0), M(0)}, message));
    EXPECT_EQ(kDuplicate, message);
    ASSERT_EQ(0, format.setBarcodeComplementModes({M(2), M(2)}, message));
    EXPECT_EQ(2u, format.getBarcodeComplementModes(0).size());

    EXPECT_EQ(kInvalid, format.setAccompanyingTextRecognitionModes({M(1, {{2, 10001}})}, message));
    EXPECT_EQ("[0]->RegionRight", message);
    ASSERT_EQ(0, format.setAccompanyingTextRecognitionModes({M(1, {{3, 4}})}, message));
    EXPECT_EQ(4, format.getAccompanyingTextRecognitionModes()[0].regionTop);
    // The three unset slots come back as 0, not as the unset marker, because the getter writes
    // from the typed record.
    EXPECT_TRUE(SameList({M(1, {{0, 0}, {1, 0}, {2, 0}, {3, 4}})}, format.getAccompanyingTextRecognitionModes(0)));
}

// A single record instead of a list, so the messages carry no index: "->FolderPath", not
// "[0]->FolderPath". Text slot 0 is the folder and integer slot 1 the size. The steps build on
// each other, and their order matters.
TEST(IntermediateResultSavingMode, ChecksEverythingBeforeStoring)
{
    CImageParameters parameters;
    std::string message;
    ASSERT_EQ(0, parameters.setIntermediateResultSavingMode(M(2, {{1, 3}}, {{0, "/tmp/keep"}}), message));
    EXPECT_EQ(2, parameters.getIntermediateResultSavingMode().mode);
    EXPECT_EQ("/tmp/keep", parameters.getIntermediateResultSavingMode().folderPath);
    EXPECT_EQ(3, parameters.getIntermediateResultSavingMode().recordsetSizeOfLatestImages);
    EXPECT_TRUE(SameRecord(M(2, {{1, 3}}, {{0, "/tmp/keep"}}), parameters.getIntermediateResultSavingMode(0)));

    // Mode 1 keeps no folder: only the mode changes.
    ASSERT_EQ(0, parameters.setIntermediateResultSavingMode(M(1, {{1, -5}}, {{0, std::string(600, 'x')}}), message));
    EXPECT_EQ(1, parameters.getIntermediateResultSavingMode().mode);
    // The 600 characters and the size -5 just passed are ignored with mode 1, though shorter paths
    // and the same size are refused further down with other modes. The old folder stays in the
    // typed record.
    EXPECT_EQ("/tmp/keep", parameters.getIntermediateResultSavingMode().folderPath);
    // The generic getter leaves the stored folder and size out while the mode is 1.
    EXPECT_TRUE(SameRecord(M(1), parameters.getIntermediateResultSavingMode(0)));

    // A refused folder path or size leaves the whole record as it was.
    EXPECT_EQ(kInvalid, parameters.setIntermediateResultSavingMode(M(2, {}, {{0, std::string(480, 'a')}}), message));
    EXPECT_EQ("->FolderPath", message);
    EXPECT_EQ(1, parameters.getIntermediateResultSavingMode().mode);
    // The folder is acceptable and just the size is bad. If the folder were stored before the size
    // was checked, "/tmp/new" would replace "/tmp/keep".
    EXPECT_EQ(kInvalid, parameters.setIntermediateResultSavingMode(M(4, {{1, -5}}, {{0, "/tmp/new"}}), message));
    EXPECT_EQ("->RecordsetSizeOfLatestImages", message);
    EXPECT_EQ(1, parameters.getIntermediateResultSavingMode().mode);
    EXPECT_EQ("/tmp/keep", parameters.getIntermediateResultSavingMode().folderPath);
    EXPECT_EQ(3, parameters.getIntermediateResultSavingMode().recordsetSizeOfLatestImages);

    // The last refusal left its text here and a successful call does not clear it, so the final
    // check needs a clean start.
    message.clear();
    // 479 characters is the longest path accepted, one less than the 480 refused above.
    ASSERT_EQ(0, parameters.setIntermediateResultSavingMode(M(4, {}, {{0, std::string(479, 'b')}}), message));
    EXPECT_EQ(479u, parameters.getIntermediateResultSavingMode().folderPath.size());
    // An unset size becomes the default 0; it does not keep the 3 stored earlier.
    EXPECT_EQ(0, parameters.getIntermediateResultSavingMode().recordsetSizeOfLatestImages);
    EXPECT_TRUE(message.empty());
}

// These setters turn down even a plain record with one fixed code and text, and the matching
// getters give an empty list or an empty record.
TEST(GenericModeLists, FormsWithoutConversionRefuse)
{
    CImageParameters parameters;
    // Two typed records are stored first, so that a refusal which clears the list would be seen.
    parameters.setBinarizationModes(std::vector<VTLX_BinarizationModeStruct>(2));
    const std::vector<std::function<int(std::string&)>> setters = {
        [&](std::string& m) { return parameters.setBinarizationModes(std::vector<ModeStruct>{M(2)}, m); },
        [&](std::string& m) { return parameters.setImagePreprocessingModes(std::vector<ModeStruct>{M(2)}, m); },
        [&](std::string& m) { return parameters.setTextFilterModes(std::vector<ModeStruct>{M(2)}, m); },
        [&](std::string& m) { return parameters.setTextAssistedCorrectionMode(M(2), m); },
        [&](std::string& m) { return parameters.setPDFReadingMode(M(2), m); },
    };
    for (const auto& set : setters) {
        std::string message;
        EXPECT_EQ(-10051, set(message));
        EXPECT_EQ("Failed to set mode's argument.", message);
    }
    EXPECT_EQ(2u, parameters.getBinarizationModes().size());
    // The typed list still holds two records, but the generic getter does not translate them.
    EXPECT_TRUE(parameters.getBinarizationModes(0).empty());
    EXPECT_TRUE(parameters.getImagePreprocessingModes(0).empty());
    EXPECT_TRUE(parameters.getTextFilterModes(0).empty());
    // Called for its effect alone: if the single-record getters shared one result object, the mode
    // 1 written here would show up in the two checks below.
    parameters.getIntermediateResultSavingMode(0);
    EXPECT_TRUE(SameRecord(ModeStruct(), parameters.getPDFReadingMode(0)));
    EXPECT_TRUE(SameRecord(ModeStruct(), parameters.getTextAssistedCorrectionMode(0)));
}

}  // namespace
