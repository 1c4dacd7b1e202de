/*
 * Converts a barcode task setting to the flat settings record and back, and checks which values
 * survive. Each test reads the same template into its own document and takes task "t" from it. A
 * record is filled from the task, edited and handed to UpdateSettings, which either applies it as
 * a whole or leaves the task as it was. The record carries mode numbers but not the modes'
 * arguments, so several checks look at the scan stride on the task itself.
 */
#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "falvex/SimplifiedLumivexSettings.h"

namespace {

using namespace veltrosan;

// A document with one barcode task whose sections share the default image
// parameter, read as the barcode library reads it.
struct Document {
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    // Null when the template has no task named "t", so a test asserts it before use.
    VTRef<KJQ_BarcodeReaderTaskSetting> task;

    explicit Document(const std::string& json)
    {
        std::string text;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // step is recorded and the next one still runs.
        EXPECT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        task = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
    }
};

// The order matters: the four modes appear in the record as 2, 16, 4 and 8. Scan directly stands
// at index 1 with stride 7, which the update test relies on.
const char* const kTemplate = R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t",
    "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"}, {"Mode": "LM_SCAN_DIRECTLY", "ScanStride": 7},
                          {"Mode": "LM_STATISTICS"}, {"Mode": "LM_LINES"}]}]})";

TEST(BarcodeSimplifiedSettings, RecordFromADefaultTask)
{
    Document doc(kTemplate);
    ASSERT_TRUE(doc.task);
    SimplifiedBarcodeReaderSettings record;
    // The junk fill makes a field that is never written show up, since an untouched int would not
    // read as zero.
    std::memset(&record, 0x5A, sizeof(record));
    ASSERT_EQ(0, doc.task->GetSimplifiedSettings(&record));
    EXPECT_EQ(BF_DEFAULT, record.barcodeFormatIds);
    // Four modes fill the first four slots, and the unused slots must be written as 0.
    const int localization[8] = {2, 16, 4, 8, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(localization, record.localizationModes, sizeof(localization)));
    // The template names no deblur modes, so each slot has to be cleared.
    for (int mode : record.deblurModes)
        EXPECT_EQ(0, mode);
    EXPECT_EQ(30, record.minResultConfidence);
    EXPECT_EQ(0, record.minBarcodeTextLength);
    EXPECT_EQ('\0', record.barcodeTextRegExPattern[0]);
    EXPECT_EQ(4, record.maxThreadsInOneTask);
    EXPECT_EQ(-10002, doc.task->GetSimplifiedSettings(nullptr));

    // Unbound: no shared image parameter, so the template counts as complex.
    KJQ_BarcodeReaderTaskSetting unbound;
    EXPECT_EQ(-10061, unbound.GetSimplifiedSettings(&record));
}

TEST(BarcodeSimplifiedSettings, UpdateRebuildsListsKeepsArgumentsAndStopsAtTheFirstRefusal)
{
    Document doc(kTemplate);
    ASSERT_TRUE(doc.task);
    SimplifiedBarcodeReaderSettings record;
    ASSERT_EQ(0, doc.task->GetSimplifiedSettings(&record));

    // A zero in the middle skips a slot; a mode moved to another slot is rebuilt.
    const int localization[8] = {2, 0, 16, 0, 0, 0, 0, 0};
    // Scan directly moves from index 1 in the task to index 2 in the record, where the task has
    // statistics. No mode matches at that slot, so it is built anew and loses stride 7. The gap is
    // then closed, which puts it at modes[1] with stride 0.
    std::memcpy(record.localizationModes, localization, sizeof(localization));
    record.deblurModes[0] = 8;
    std::strcpy(record.barcodeTextRegExPattern, "[0-9]+");
    record.minResultConfidence = 50;
    char message[256] = {};
    ASSERT_EQ(0, doc.task->UpdateSettings(&record, message, sizeof(message))) << message;
    auto& modes = doc.task->GetLocalizationModes();
    ASSERT_EQ(2u, modes.size());
    EXPECT_EQ(LM_CONNECTED_BLOCKS, modes[0].GetMode());
    EXPECT_EQ(LM_SCAN_DIRECTLY, modes[1].GetMode());
    EXPECT_EQ(0, modes[1].scanStride);
    ASSERT_EQ(1u, doc.task->GetDeblurModes().size());
    // Confidence and pattern are not kept by the task but land in its specifications. The pointer
    // is used again after later updates, so this relies on the specification object staying in
    // place.
    KJQ_BarcodeFormatSpecification* first = doc.task->GetBarcodeFormatSpecificationArray().front();
    EXPECT_EQ(50, first->GetMinResultConfidence());
    ASSERT_NE(nullptr, first->GetRegEx());
    EXPECT_TRUE(first->GetRegEx()->MatchesWholeText("2026"));

    // A mode that stays at its slot keeps its arguments.
    const int aligned[8] = {2, 16, 0, 0, 0, 0, 0, 0};
    std::memcpy(record.localizationModes, aligned, sizeof(aligned));
    // Written straight into the task's live list, because the record has no field for it. Slot 1
    // is 16 on both sides, so the update must leave the 9 alone.
    modes[1].scanStride = 9;
    ASSERT_EQ(0, doc.task->UpdateSettings(&record, message, sizeof(message))) << message;
    EXPECT_EQ(9, doc.task->GetLocalizationModes()[1].scanStride);

    // A full pattern field with no zero is read up to the field's end.
    std::memset(record.barcodeTextRegExPattern, 'a', sizeof(record.barcodeTextRegExPattern));
    ASSERT_EQ(0, doc.task->UpdateSettings(&record, message, sizeof(message))) << message;
    // All 256 characters are taken in. On the way back one place is needed for the closing zero,
    // so 255 remain.
    EXPECT_EQ(256u, first->GetBarcodeTextRegExPattern().size());
    SimplifiedBarcodeReaderSettings back;
    ASSERT_EQ(0, doc.task->GetSimplifiedSettings(&back));
    EXPECT_EQ(255u, std::strlen(back.barcodeTextRegExPattern));

    // A refused record changes nothing, whichever field is refused.
    SimplifiedBarcodeReaderSettings before;
    // Both records are zeroed before they are filled, so the memcmp below does not trip over
    // padding or bytes that are never written. It ends at the reserved field.
    std::memset(&before, 0, sizeof(before));
    ASSERT_EQ(0, doc.task->GetSimplifiedSettings(&before));
    struct Refusal {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, so the table needs no other
        // wrapper.
        void (*spoil)(SimplifiedBarcodeReaderSettings&);
        const char* message;  // null: the buffer is not written
    };
    const Refusal refusals[] = {
        {"threads", [](SimplifiedBarcodeReaderSettings& r) { r.maxThreadsInOneTask = 0; },
         "SimplifiedBarcodeReaderSettings::maxThreadsInOneTask The parameter value invalid or out of range."},
        {"expected count", [](SimplifiedBarcodeReaderSettings& r) { r.expectedBarcodesCount = -1; },
         "SimplifiedBarcodeReaderSettings::expectedBarcodesCount The parameter value invalid or out of range."},
        {"confidence", [](SimplifiedBarcodeReaderSettings& r) { r.minResultConfidence = -1; }, nullptr},
        {"text length", [](SimplifiedBarcodeReaderSettings& r) { r.minBarcodeTextLength = -3; }, nullptr},
        {"scale-down", [](SimplifiedBarcodeReaderSettings& r) { r.scaleDownThreshold = 100; }, nullptr},
        {"localization mode", [](SimplifiedBarcodeReaderSettings& r) { r.localizationModes[3] = 12345; },
         "SimplifiedBarcodeReaderSettings::localizationModes The parameter value invalid or out of range."},
        {"grayscale mode", [](SimplifiedBarcodeReaderSettings& r) { r.grayscaleEnhancementModes[0] = 3; },
         "SimplifiedBarcodeReaderSettings::grayscaleEnhancementModes The parameter value invalid or out of range."},
        {"pattern", [](SimplifiedBarcodeReaderSettings& r) { std::strcpy(r.barcodeTextRegExPattern, "([0-9]"); },
         nullptr},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Each round starts from the good record and adds valid changes to four other settings. If
        // any were applied before the refusal, the record read back would differ.
        SimplifiedBarcodeReaderSettings spoiled = before;
        spoiled.barcodeFormatIds = BF_QR_CODE;  // would be applied first
        spoiled.expectedBarcodesCount = before.expectedBarcodesCount + 3;
        spoiled.localizationModes[0] = 8;
        spoiled.deblurModes[1] = 2;
        // Runs after the valid changes, so its bad value wins where both touch the same field, as
        // with the expected count.
        refusal.spoil(spoiled);
        // A known text in the buffer tells a refusal that writes no message from one that does.
        std::strcpy(message, "untouched");
        EXPECT_EQ(-10038, doc.task->UpdateSettings(&spoiled, message, sizeof(message)));
        if (refusal.message) {
            EXPECT_STREQ(refusal.message, message);
        } else if (std::strcmp(refusal.what, "pattern") != 0) {
            EXPECT_STREQ("untouched", message);
        }
        SimplifiedBarcodeReaderSettings after;
        std::memset(&after, 0, sizeof(after));
        ASSERT_EQ(0, doc.task->GetSimplifiedSettings(&after));
        EXPECT_EQ(0, std::memcmp(&before, &after, offsetof(SimplifiedBarcodeReaderSettings, reserved)));
        // The record comparison cannot see arguments, so a list that was rebuilt with the same
        // modes would show only here.
        EXPECT_EQ(9, doc.task->GetLocalizationModes()[1].scanStride);
    }
    EXPECT_EQ(-10002, doc.task->UpdateSettings(nullptr, message, sizeof(message)));
    EXPECT_STREQ("SimplifiedBarcodeReaderSettings Null pointer.", message);
}

}  // namespace
