/*
 * Checks the image-level settings object: starting values, validated and unvalidated setters,
 * conversion between names and values, lookup of per-format entries, and copying. As with the
 * per-format settings, an extra 0 argument selects the form that validates or converts, and a
 * refused call returns -10033 without storing. The object carries its own reference count, which
 * VTRef maintains, so the closing tests make sure that cloning and assignment copy the settings
 * but not the count.
 */
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/CImageParameters.h"
#include "RunTimeParameterTestUtil.h"
#include "ostrune/VTRef.h"

namespace {

using namespace veltrosan;

TEST(CImageParameters, DefinedStartingValues)
{
    const CImageParameters parameters;
    EXPECT_EQ(10000, parameters.getTimeoutValue());
    EXPECT_EQ(2300, parameters.getScaleDownThreshold());
    EXPECT_EQ(4, parameters.getMaxAlgorithmThreadCount());
    EXPECT_EQ(0, parameters.getExpectedBarcodeCount());
    EXPECT_EQ(0, parameters.getReturnBarcodeZoneClarity());
    EXPECT_EQ(300, parameters.getPDFRasterDPI());
    EXPECT_EQ(TP_BARCODE_RECOGNIZED, parameters.getTerminatePhase());
    EXPECT_EQ(RCT_PIXEL, parameters.getResultCoordinateType());
    // The mask has bit 31 set, so as a signed int it is negative: 0xFE3BFFFF becomes -29622273.
    // Treat it as a bit pattern and do not test it with a comparison such as "greater than 0".
    EXPECT_EQ(static_cast<int>(0xFE3BFFFFu), parameters.getBarcodeFormat());
    EXPECT_EQ(0, parameters.getExtendedBarcodeFormat());
    EXPECT_EQ(0, parameters.getIntermediateResultTypes());
    EXPECT_EQ(0, parameters.getXScale());
    EXPECT_EQ(0, parameters.getYScale());
    EXPECT_EQ(0, parameters.getFrameCount());
    EXPECT_EQ(0, parameters.getDecodingThreadCount());
    EXPECT_EQ(0, parameters.getOneDMaxScanLines());
    EXPECT_FALSE(parameters.getIsScanWholeImage());
    EXPECT_FALSE(parameters.getUseScanWholeImage());
    EXPECT_FALSE(parameters.getEnableMultiThreadDecoding());
    // One assertion covers several flags: the OR is false just when every one of them is false. If
    // it fails, the output does not say which flag was set.
    EXPECT_FALSE(parameters.getUseSmooth() || parameters.getUseZoom() || parameters.getUseMorph() ||
                 parameters.getUseLocalization() || parameters.getIfImageParameterModified());
    EXPECT_EQ(64, parameters.getAllBarcodeFormatArrayLength());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0, parameters.getAllBarcodeFormat()[i]);
    EXPECT_TRUE(parameters.getLocalizationModes().empty());
    EXPECT_TRUE(parameters.getFormatParametersArray().empty());
}

TEST(CImageParameters, ValidatingSetters)
{
    // The two value lists in each row are the accepted and the refused inputs, chosen at the range
    // edges. The DPI takes 100 to 600 inclusive, while the scale-down threshold has a floor of 8
    // and still accepts INT_MAX. The thread count starts at 1, so 0 is refused and does not act as
    // "automatic".
    ExpectCheckedSetters<CImageParameters>({
        {"dpi", [](CImageParameters& p, int v) { return p.setPDFRasterDPI(v, 0); },
         [](const CImageParameters& p) { return p.getPDFRasterDPI(0); }, {100, 600}, {99, 601}},
        {"scale down", [](CImageParameters& p, int v) { return p.setScaleDownThreshold(v, 0); },
         [](const CImageParameters& p) { return p.getScaleDownThreshold(0); }, {8, INT_MAX}, {7, -1}},
        {"timeout", [](CImageParameters& p, int v) { return p.setTimeout(v, 0); },
         [](const CImageParameters& p) { return p.getTimeoutValue(0); }, {0, 5}, {-1}},
        {"expected", [](CImageParameters& p, int v) { return p.setExpectedBarcodeCount(v, 0); },
         [](const CImageParameters& p) { return p.getExpectedBarcodeCount(0); }, {0, 12}, {-1}},
        {"threads", [](CImageParameters& p, int v) { return p.setMaxAlgorithmThreadCount(v, 0); },
         [](const CImageParameters& p) { return p.getMaxAlgorithmThreadCount(0); }, {1, 64}, {0, -4}},
        {"clarity", [](CImageParameters& p, int v) { return p.setReturnBarcodeZoneClarity(v, 0); },
         [](const CImageParameters& p) { return p.getReturnBarcodeZoneClarity(0); }, {1, 0}, {2, -1}},
    });
    CImageParameters parameters;
    // The one-argument setters store what they are given, including values the checked forms
    // refuse. Code that reads these settings can therefore meet a negative DPI or a thread count
    // of 0.
    parameters.setPDFRasterDPI(-5);
    parameters.setScaleDownThreshold(1);
    parameters.setMaxAlgorithmThreadCount(0);
    EXPECT_EQ(-5, parameters.getPDFRasterDPI());
    EXPECT_EQ(1, parameters.getScaleDownThreshold());
    EXPECT_EQ(0, parameters.getMaxAlgorithmThreadCount());
}

TEST(CImageParameters, TextsAndNameLists)
{
    CImageParameters parameters;
    EXPECT_EQ(0, parameters.setName("first", 0));
    // An empty name is refused by the checked form and accepted by the plain one, while an empty
    // description passes even the checked form.
    EXPECT_EQ(-10033, parameters.setName("", 0));
    EXPECT_EQ("first", parameters.getName());
    parameters.setName(std::string());
    EXPECT_TRUE(parameters.getName().empty());
    EXPECT_EQ(0, parameters.setDescription("", 0));
    // This getter returns a reference to the stored text, so writing to the result edits the
    // object without going through a setter.
    parameters.getDescription(0) = "edited";
    EXPECT_EQ("edited", parameters.getDescription());

    const std::vector<std::string> names = {"a", "b"};
    // The checked form records the list twice, as the current names and as the original ones. The
    // plain form below replaces just the current list, so after it the two differ: {"c"} against
    // {"a", "b"}.
    EXPECT_EQ(0, parameters.setFormatParametersNameArray(names, 0));
    EXPECT_EQ(names, parameters.getFormatParametersNameArray());
    EXPECT_EQ(names, parameters.getOriginalFormatParametersNameArray());
    std::vector<std::string> other = {"c"};
    parameters.setFormatParametersNameArray(other);
    EXPECT_EQ(other, parameters.getFormatParametersNameArray());
    EXPECT_EQ(names, parameters.getOriginalFormatParametersNameArray());
    EXPECT_EQ(0, parameters.setRegionDefinitionNameArray(names, 0));
    EXPECT_EQ(names, parameters.getRegionDefinitionNameArray());
}

TEST(CImageParameters, NameForms)
{
    CImageParameters parameters;
    EXPECT_EQ(0, parameters.setTerminatePhase(" tp_barcode_localized", 0));
    EXPECT_EQ(TP_BARCODE_LOCALIZED, parameters.getTerminatePhase());
    EXPECT_EQ("TP_BARCODE_LOCALIZED", parameters.getTerminatePhase(0));
    EXPECT_EQ(-10033, parameters.setTerminatePhase("TP_DONE", 0));
    EXPECT_EQ(TP_BARCODE_LOCALIZED, parameters.getTerminatePhase());
    // The enum overload stores a number that has no name. The value still reads back as 3, but its
    // name form is empty, so an empty name does not mean that nothing is stored.
    parameters.setTerminatePhase(static_cast<TerminatePhase>(3));
    EXPECT_EQ(3, parameters.getTerminatePhase());
    EXPECT_TRUE(parameters.getTerminatePhase(0).empty());

    EXPECT_EQ(0, parameters.setBarcodeFormat(std::vector<std::string>{"BF_DATAMATRIX", "BF_PDF417"}, 0));
    // 0xA000000 is 0x2000000 | 0x8000000, one bit for each of the two names. The names come back
    // in a fixed order, here the reverse of the input.
    EXPECT_EQ(0xA000000, parameters.getBarcodeFormat());
    const std::vector<std::string> names = parameters.getBarcodeFormat(0);
    EXPECT_EQ((std::vector<std::string>{"BF_PDF417", "BF_DATAMATRIX"}), names);
    // BF_KIX belongs to the extended group, so the plain mask refuses it and the extended setter
    // below accepts it.
    EXPECT_EQ(-10033, parameters.setBarcodeFormat(std::vector<std::string>{"BF_KIX"}, 0));
    EXPECT_EQ(0, parameters.setExtendedBarcodeFormat(std::vector<std::string>{"BF_KIX", "BF_ALL"}, 0));
    // BF_ALL sets all 32 bits, which reads as -1 in a signed int. The two masks are stored apart,
    // so the plain one keeps 0xA000000.
    EXPECT_EQ(-1, parameters.getExtendedBarcodeFormat());
    EXPECT_EQ(0xA000000, parameters.getBarcodeFormat());

    // Forms without a name table refuse and store nothing.
    parameters.setPages(std::vector<int>{2, 3});
    parameters.setIntermediateResultTypes(5);
    EXPECT_EQ(-10033, parameters.setPages("1,2", 0));
    EXPECT_EQ(-10033, parameters.setResultCoordinateType("RCT_PERCENTAGE", 0));
    EXPECT_EQ(-10033, parameters.setIntermediateResultTypes(std::vector<std::string>{"IRT_ORIGINAL_IMAGE"}, 0));
    EXPECT_EQ((std::vector<int>{2, 3}), parameters.getPages());
    EXPECT_EQ(RCT_PIXEL, parameters.getResultCoordinateType());
    EXPECT_EQ(5, parameters.getIntermediateResultTypes());
    // The name forms return empty results even though 5 and {2, 3} are stored. Use the plain
    // getters to find out whether anything is set.
    EXPECT_TRUE(parameters.getIntermediateResultTypes(0).empty());
    EXPECT_TRUE(parameters.getPages(0).empty());
    EXPECT_TRUE(parameters.getResultCoordinateType(0).empty());
}

TEST(CImageParameters, FormatParametersLookup)
{
    CImageParameters parameters;
    EXPECT_EQ(nullptr, parameters.getFormatParametersByFormat(0x4000000));
    EXPECT_EQ(nullptr, parameters.getDefaultFormatParametersForAllBarcodes());

    std::vector<CFormatParameters> entries;
    // Entries 0 and 1 share a format on purpose, to show that the first match in list order wins.
    entries.emplace_back(0x4000000);
    entries.emplace_back(0x4000000);
    entries.emplace_back(0x3007FF);
    entries.emplace_back(static_cast<int>(0x80000000u));
    entries.emplace_back(0);
    entries[1].setName("second");
    entries[4].setName(CImageParameters::kDefaultFormatParametersName);
    parameters.setFormatParametersArray(entries);
    // Lookups return pointers into this stored array, so the addresses are compared with its
    // elements and not with those of the local vector. Replacing the array can leave such pointers
    // dangling.
    const std::vector<CFormatParameters>& stored = parameters.getFormatParametersArray();

    EXPECT_EQ(&stored[0], parameters.getFormatParametersByFormat(0x4000000));
    EXPECT_EQ(&stored[2], parameters.getFormatParametersByFormat(0x3007FF));
    // The lookup compares whole masks. Bit 0x1 is part of 0x3007FF, yet asking for it alone finds
    // nothing.
    EXPECT_EQ(nullptr, parameters.getFormatParametersByFormat(0x1));
    // The stored format is a negative int, and widening it to 64 bits copies the sign bit:
    // 0x80000000 becomes 0xFFFFFFFF80000000. A caller who passes the plain unsigned 0x80000000
    // gets null.
    EXPECT_EQ(&stored[3], parameters.getFormatParametersByFormat(0xFFFFFFFF80000000ull));
    EXPECT_EQ(nullptr, parameters.getFormatParametersByFormat(0x80000000ull));
    EXPECT_EQ(&stored[4], parameters.getDefaultFormatParametersForAllBarcodes());

    // The default entry is found by its exact name, not by its format of 0, so this other spelling
    // makes the lookup return null.
    entries[4].setName("DefaultFormatParameterForAllBarcodeFormat");
    parameters.setFormatParametersArray(entries);
    EXPECT_EQ(nullptr, parameters.getDefaultFormatParametersForAllBarcodes());
}

TEST(CImageParameters, AllFormatBytes)
{
    CImageParameters parameters;
    // The argument-free form gives write access to the object's own bytes, which the indexed
    // getter then reads.
    parameters.getAllBarcodeFormat()[5] = 9;
    EXPECT_EQ(9, parameters.getBarcodeFormatFromAllBarcodeFormatByIndex(5));
    EXPECT_EQ(0, parameters.getBarcodeFormatFromAllBarcodeFormatByIndex(64));
    // The two-argument form builds a new array and does not copy the stored bytes: byte 5 is 0
    // here although the object holds 9. The caller's reference is the only one, hence the count of
    // 1.
    const VTRef<VTArray<char>> fresh = parameters.getAllBarcodeFormat(0, 0);
    ASSERT_EQ(64, fresh->size());
    for (char byte : *fresh)
        EXPECT_EQ(0, byte);
    EXPECT_EQ(1, fresh->GetReferenceCount());
}

TEST(CImageParameters, ClonesAreIndependent)
{
    VTRef<CImageParameters> source(new CImageParameters());
    // Three references make the source's count differ from 0, so a clone that copied the count
    // along with the settings would be noticed.
    VTRef<CImageParameters> second = source;
    VTRef<CImageParameters> third = source;
    ASSERT_EQ(3, source->GetReferenceCount());
    source->setFrameCount(7);
    source->setName("source");
    std::string message;
    ModeStruct scan;
    scan.mode = LM_SCAN_DIRECTLY;
    ASSERT_EQ(0, source->setLocalizationModes({scan}, message));
    source->setFormatParametersArray({CFormatParameters(0x20)});

    VTRef<CImageParameters> clones[2];
    for (int i = 0; i < 2; ++i) {
        // A clone arrives as a raw pointer with a count of 0 and has no owner until the VTRef
        // below takes it. A caller that skips this step leaks the object.
        CImageParameters* made = i == 0 ? source->clone() : source->cloneForRegion("any region");
        EXPECT_EQ(0, made->GetReferenceCount());
        clones[i] = VTRef<CImageParameters>(made);
        EXPECT_EQ(7, clones[i]->getFrameCount());
        EXPECT_EQ("source", clones[i]->getName());
        ASSERT_EQ(1u, clones[i]->getLocalizationModes().size());
        EXPECT_EQ(0x20, clones[i]->getFormatParametersArray()[0].getBarcodeFormat());
    }
    // Changes are made on both sides, first to the source and then to a clone, since shared
    // storage could show up in either direction.
    source->setFrameCount(9);
    source->setLocalizationModes(std::vector<LocalizationModeStruct>{});
    clones[0]->setName("clone");
    EXPECT_EQ(7, clones[0]->getFrameCount());
    EXPECT_EQ(1u, clones[1]->getLocalizationModes().size());
    EXPECT_EQ("source", source->getName());
    EXPECT_EQ(3, source->GetReferenceCount());
}

// Assigning into a held object must not reset its reference count.
TEST(CImageParameters, AssignmentKeepsTheTargetsReferences)
{
    // The target has two owners and other has none of its own. If assignment copied the count as
    // well, the count would no longer match the owners, and the object could be freed too early or
    // not at all.
    VTRef<CImageParameters> held(new CImageParameters());
    VTRef<CImageParameters> alsoHeld = held;
    CImageParameters other;
    other.setExpectedBarcodeCount(5);
    *held = other;
    EXPECT_EQ(2, held->GetReferenceCount());
    EXPECT_EQ(5, alsoHeld->getExpectedBarcodeCount());

    // The same rule for the per-format settings, this time assigning from a temporary.
    VTRef<CFormatParameters> format(new CFormatParameters());
    *format = CFormatParameters(0x40);
    EXPECT_EQ(1, format->GetReferenceCount());
    EXPECT_EQ(0x40, format->getBarcodeFormat());
}

}  // namespace
