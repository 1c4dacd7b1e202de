/*
 * Runs the patch-code localization mode on a generated sheet and checks what it leaves in two
 * places: the output's list for the decoding section and the run's decoded-barcode regions. The
 * fixture draws the sheet once per test, and a ModeRun ties it to a format mask, a setting, a
 * decoding section and an output. Nothing is there to check until Run is called. Results gather in
 * the output passed in, so cases that count them on their own each take a fresh one.
 */
#include <gtest/gtest.h>

#include "CandidateModeBed.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "json/json.h"
#include "oned/tests/PatchCodePages.h"
#include "sections/DecodeBarcodeObject.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace candidatebed;

constexpr int kPatchT = 4;  // the row of "Patch T" in the bar table

class PatchCodeMode : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        VTRef<VTMatrix> bars = onedtest::PatchCodePage(m_dir + "/sheet.png", kPatchT, 6, 0);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on
        // m_sheet being filled.
        ASSERT_TRUE(bars);
        // Dark bars on white paper, as a scanner gives the sheet.
        cv::Mat paper;
        cv::bitwise_not(bars->GetMat(), paper);
        // Halves both sides; area averaging blends the pixels it merges instead of dropping some,
        // so bar edges keep their place.
        cv::resize(paper, m_sheet, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    }

    // The patch codes the mode read on the sheet: the decoding section's
    // list of the run.
    std::vector<VTRef<VTRegionObject>> Read(ModeRun& run)
    {
        run.Run();
        // Looks in m_output only, so the run passed in must have been built with &m_output.
        return m_output.sectionRegions[ST_BARCODE_DECODING];
    }
    cv::Mat m_sheet;
    KJQ_BarcodeReaderTaskSetting m_setting;
    ScriptedDecodeSection m_section;
    SectionOutputStruct m_output{"roi", nullptr, nullptr};
};

TEST_F(PatchCodeMode, ASheetIsReadOnceAsADecodedBarcodeOfTheImage)
{
    ModeRun run(m_sheet, LM_PATCH_CODE, BF_PATCHCODE, &m_setting, &m_section, &m_output);
    const std::vector<VTRef<VTRegionObject>> read = Read(run);
    ASSERT_EQ(1u, read.size());
    const auto* element = dynamic_cast<const DecodeBarcodeObject*>(read[0].get());
    ASSERT_TRUE(element);
    EXPECT_EQ(BF_PATCHCODE, element->GetFormat());
    EXPECT_STREQ("Patch T", element->GetText());
    // Placed in the source image: the mark lies near the left border.
    EXPECT_LT(element->GetVertex(0).x, m_sheet.cols / 4);
    const std::vector<VTRef<VTRegionObject>> decoded = run.Regions(ROET_DECODED_BARCODE);
    ASSERT_EQ(1u, decoded.size());
    // Compares pointers: both lists must hold the same object, not equal copies.
    EXPECT_EQ(read[0].get(), decoded[0].get());
    // The unit locates nothing, also when it read a patch code.
    EXPECT_EQ(0, run.unit->GetCount());
    EXPECT_TRUE(m_section.handed.empty());

    // Once the image holds a patch code, another run reads nothing more.
    run.unit->GetData(false)->LocatePatchCode();
    // Both counts would be 2 if the second call added its result again.
    EXPECT_EQ(1u, m_output.sectionRegions[ST_BARCODE_DECODING].size());
    EXPECT_EQ(1u, run.Regions(ROET_DECODED_BARCODE).size());
}

TEST_F(PatchCodeMode, AResultAtTheMinimumConfidenceIsKeptOneBelowIsNot)
{
    // The threshold is measured, not fixed: were the sheet read at 80, a minimum of 80 would keep
    // it and 81 drop it, so the limit is inclusive.
    int confidence = -1;
    {
        SectionOutputStruct output("roi", nullptr, nullptr);
        ModeRun run(m_sheet, LM_PATCH_CODE, BF_PATCHCODE, &m_setting, &m_section, &output);
        run.Run();
        // Guards the index below, which needs an element.
        ASSERT_EQ(1u, output.sectionRegions[ST_BARCODE_DECODING].size());
        confidence = dynamic_cast<const DecodeBarcodeObject&>(*output.sectionRegions[ST_BARCODE_DECODING][0])
                         .GetConfidence();
    }
    ASSERT_GE(confidence, 0);
    struct Case {
        int minimum;
        std::size_t read;
    } cases[] = {{confidence, 1}, {confidence + 1, 0}, {0, 1}};
    for (const Case& c : cases) {
        // A new setting for each case, so that one case's minimum does not carry over into the
        // next.
        KJQ_BarcodeReaderTaskSetting setting;
        KJQ_BarcodeFormatSpecification spec;
        Json::Value json;
        json["Name"] = "patch";
        json["BarcodeFormatIds"].append("BF_PATCHCODE");
        json["MinResultConfidence"] = c.minimum;
        std::string error;
        ASSERT_EQ(0, spec.ReadJson(json, error)) << error;
        setting.GetBarcodeFormatSpecificationArray().push_back(&spec);
        SectionOutputStruct output("roi", nullptr, nullptr);
        ModeRun run(m_sheet, LM_PATCH_CODE, BF_PATCHCODE, &setting, &m_section, &output);
        run.Run();
        EXPECT_EQ(c.read, output.sectionRegions[ST_BARCODE_DECODING].size()) << "minimum " << c.minimum;
    }
}

TEST_F(PatchCodeMode, NothingIsReadWithoutPatchCodesOrDecoding)
{
    struct Case {
        const char* name;
        std::uint64_t formats;
        bool decoding;
    } cases[] = {{"no patch-code format", 0xFE3BFFFFULL, true}, {"a localization-only task", BF_PATCHCODE, false}};
    for (const Case& c : cases) {
        SectionOutputStruct output("roi", nullptr, nullptr);
        // A null section makes the task localization-only; the output is still passed, so its list
        // can be checked.
        ModeRun run(m_sheet, LM_PATCH_CODE, c.formats, &m_setting, c.decoding ? &m_section : nullptr, &output);
        run.Run();
        EXPECT_TRUE(output.sectionRegions[ST_BARCODE_DECODING].empty()) << c.name;
        EXPECT_TRUE(run.Regions(ROET_DECODED_BARCODE).empty()) << c.name;
        EXPECT_EQ(0, run.unit->GetCount()) << c.name;
    }
}

}  // namespace
