/*
 * Covers the exported entries of the library, first by looking up their names in the built shared
 * object and then by calling the linked functions. Results come back through out parameters, raw
 * pointers and message buffers, so the tests look at what is written on failure as well as on
 * success. Parameters parses a template and keeps the outcome for the tests that need a document.
 * Returned objects go straight into a VTRef, which releases them.
 */
#include <dlfcn.h>

#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "falvex/VTReferenceFilter.h"
#include "ostrune/ResultImpBase.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTargetTaskSetting.h"
#include "strigon/StrigonExports.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;

TEST(StrigonExports, EveryEntryIsFoundByNameInTheLibrary)
{
    const std::string path = std::string(KIT_TEST_LIBRARY_DIR) + "/libStrigon.so";
    // RTLD_NOW resolves the undefined functions at load time, so an unresolved one fails here and
    // not at a later call. RTLD_LOCAL keeps the symbols of this copy out of later lookups by other
    // libraries.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    for (const char* name :
         {"VT_GetLibVersion", "KJQ_GetVersion", "KJQ_GetErrorString", "KJQ_FreeBuffer", "KJQ_SetLog",
          "KJQ_CreateTaskAlgEntity", "KJQ_CreateTargetRoiDefConditionFilter", "KJQ_CreateBarcodeResultItem",
          "KJQ_CreateDecodedBarcodesResult", "KJQ_CreateParameters", "KJQ_ReadTaskSetting",
          "KJQ_CreateSimplifiedTask", "KJQ_ReadFileToBuffer"})
        EXPECT_NE(nullptr, dlsym(library, name)) << name;
    // The library's own version, also through the name every library shares.
    auto version = reinterpret_cast<const char* (*)()>(dlsym(library, "VT_GetLibVersion"));
    // Has to stop the test, because the next line calls through the pointer.
    ASSERT_NE(nullptr, version);
    // Asked once through the loaded copy and once through the linked function.
    EXPECT_STREQ("10.0.31.5142", version());
    EXPECT_STREQ("10.0.31.5142", KJQ_GetVersion());
    dlclose(library);
}

TEST(StrigonExports, MessagesBuffersAndLog)
{
    EXPECT_STREQ("The template name is invalid.", KJQ_GetErrorString(-10036));
    EXPECT_STREQ("Unknown error.", KJQ_GetErrorString(12345));

    unsigned char* buffer = nullptr;
    // Both forms of null are accepted: a pointer to a null buffer and a null pointer itself.
    KJQ_FreeBuffer(&buffer);
    KJQ_FreeBuffer(nullptr);
    EXPECT_EQ(nullptr, buffer);

    // The log instance is shared by the whole process, so its level and mode are saved here and
    // put back at the end; otherwise later tests would run with changed logging.
    const int level = VTLog::m_instance.GetLevel();
    const LogMode mode = VTLog::m_instance.GetMode();
    KJQ_SetLog(1, 5);  // the mode comes first
    EXPECT_EQ(1, VTLog::m_instance.GetMode());
    EXPECT_EQ(5, VTLog::m_instance.GetLevel());
    VTLog::m_instance.SetLevel(level);
    VTLog::m_instance.SetMode(mode);
}

class StrigonImageFiles : public symboltools::ScratchDirTest {};

TEST_F(StrigonImageFiles, ReadFileToBufferFillsABufferOrLeavesItNull)
{
    const std::string png = m_dir + "/gray.png";
    // The image is made with the convert tool at test time. Its width of 7 and height of 5 differ,
    // so swapped results show.
    symboltools::runChecked("convert -size 7x5 xc:gray50 " + symboltools::shellQuote(png));
    unsigned char* buffer = nullptr;
    int width = 0, height = 0, stride = 0;
    ImagePixelFormat format{};
    KJQ_ReadFileToBuffer(png.c_str(), &buffer, &width, &height, &stride, &format);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(7, width);
    EXPECT_EQ(5, height);
    // Rows may be padded, so the stride is checked as a lower limit: 7 pixels take at least 7
    // bytes.
    EXPECT_GE(stride, 7);
    // Freeing also resets the caller's pointer, so a second call with it finds null.
    KJQ_FreeBuffer(&buffer);
    EXPECT_EQ(nullptr, buffer);

    // A failure is seen as a null buffer, whatever the caller left there.
    unsigned char stale[4];
    // Points at stack memory on purpose. If the failed read left this value, the caller would take
    // it for an image and might try to free it.
    buffer = stale;
    KJQ_ReadFileToBuffer((m_dir + "/missing.png").c_str(), &buffer, &width, &height, &stride, &format);
    EXPECT_EQ(nullptr, buffer);
}

// A template document read through the exported entry.
struct Parameters {
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    // Kept instead of checked in the constructor, because one test needs a document whose barcode
    // section is refused.
    int code = 0;
    char message[256] = {};

    // The JSON itself must parse; whether the barcode section is accepted is left to the test.
    explicit Parameters(const char* json)
    {
        std::string text;
        EXPECT_EQ(0, document->InitParameterFromString(json, text)) << text;
        code = KJQ_CreateParameters(document.get(), nullptr, message, sizeof(message));
    }
};

TEST(StrigonExports, ParametersAndTaskSettings)
{
    Parameters parameters(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t", "ExpectedBarcodesCount": 3}]})");
    ASSERT_EQ(0, parameters.code) << parameters.message;

    VTRef<VTTargetTaskSetting> known = MakeRef<VTTargetTaskSetting>("t", TT_BARCODE);
    int errorCode = -5;  // left over from an earlier call
    void* setting = nullptr;
    // The code comes back twice, as return value and through errorCode. On success the old -5 must
    // be overwritten with 0.
    EXPECT_EQ(0, KJQ_ReadTaskSetting(parameters.document.get(), known.get(), &errorCode, &setting));
    EXPECT_EQ(0, errorCode);
    ASSERT_NE(nullptr, setting);
    // The entry hands out a void pointer, so the cast relies on the caller knowing the class.
    EXPECT_EQ(3, static_cast<KJQ_BarcodeReaderTaskSetting*>(setting)->GetExpectedBarcodesCount());

    VTRef<VTTargetTaskSetting> unknown = MakeRef<VTTargetTaskSetting>("nobody", TT_BARCODE);
    errorCode = 0;
    // Any non-null address does here: it shows that a failed lookup resets the pointer instead of
    // leaving it.
    setting = &errorCode;
    EXPECT_EQ(-10038, KJQ_ReadTaskSetting(parameters.document.get(), unknown.get(), &errorCode, &setting));
    EXPECT_EQ(-10038, errorCode);
    EXPECT_EQ(nullptr, setting);

    // A refused section: its code, and its message in the buffer.
    Parameters refused(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t", "ExpectedBarcodesCount": "many"}]})");
    // The count is given as the string "many", which is valid JSON but the wrong type, so the
    // parse passes and the barcode reader refuses it.
    EXPECT_NE(0, refused.code);
    EXPECT_NE('\0', refused.message[0]);
}

TEST(StrigonExports, SimplifiedTaskGetsAFreeNameAndItsCode)
{
    Parameters parameters(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "t"}]})");
    ASSERT_EQ(0, parameters.code) << parameters.message;
    // The document already holds a task with the default name although the JSON lists just "t".
    // The new task therefore needs a different name.
    ASSERT_TRUE(parameters.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("kjq_task_default"));

    SimplifiedBarcodeReaderSettings record;
    std::memset(&record, 0, sizeof(record));
    VTRef<KJQ_BarcodeReaderTaskSetting> base = parameters.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
    // Starts from the values of an accepted task, so that the changed count is the single
    // difference. An all-zero record would not do: zero threads is refused further down.
    ASSERT_EQ(0, base->GetSimplifiedSettings(&record));
    record.expectedBarcodesCount = 6;

    int errorCode = -1;
    char message[256] = {};
    // The new name ends in the time in seconds, and the second may turn during the call. Times
    // taken before and after give the two names accepted below.
    const long before = static_cast<long>(std::time(nullptr));
    VTRef<VT_ParameterFieldBase> created(static_cast<VT_ParameterFieldBase*>(
        KJQ_CreateSimplifiedTask(parameters.document.get(), &record, &errorCode, message, sizeof(message))));
    const long after = static_cast<long>(std::time(nullptr));
    EXPECT_EQ(0, errorCode) << message;
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(created.get());
    ASSERT_NE(nullptr, setting);
    EXPECT_EQ(6, setting->GetExpectedBarcodesCount());
    const std::string& name = setting->GetName();
    EXPECT_TRUE(name == "kjq_task_default" + std::to_string(before) ||
                name == "kjq_task_default" + std::to_string(after))
        << name;
    // Not added to the document: the caller owns it.
    EXPECT_FALSE(parameters.document->GetParameter<KJQ_BarcodeReaderTaskSetting>(name));

    // A refused record still gives the setting, with the refusal's code.
    record.maxThreadsInOneTask = 0;
    VTRef<VT_ParameterFieldBase> refused(static_cast<VT_ParameterFieldBase*>(
        KJQ_CreateSimplifiedTask(parameters.document.get(), &record, &errorCode, message, sizeof(message))));
    // The code reports the refusal, but an object is returned all the same, so a caller has to
    // release it in this case too.
    EXPECT_EQ(-10038, errorCode);
    EXPECT_TRUE(refused);
}

TEST(StrigonExports, FreeDefaultNameCountsOnWithinOneSecond)
{
    VTParameterMap map;
    const std::string name = "kjq_task_default";
    // While the default name is free it is returned unchanged, without a time or counter.
    EXPECT_EQ(name, FreeDefaultParameterName(map, name));
    map[name] = MakeRef<KJQ_BarcodeReaderTaskSetting>();
    // Repeats until stamping, lookup and check fall within one second. Entries left by an
    // abandoned round do no harm, since the next round stamps a later second.
    for (;;) {
        const std::string stamped = name + std::to_string(static_cast<long>(std::time(nullptr)));
        // Takes the stamped name as well, which leaves the counter as the way to a free one.
        map[stamped] = MakeRef<KJQ_BarcodeReaderTaskSetting>();
        const std::string free = FreeDefaultParameterName(map, name);
        if (stamped != name + std::to_string(static_cast<long>(std::time(nullptr))))
            continue;  // the second turned meanwhile
        // With kjq_task_default and its stamped form both taken, the suffix _1 is added to the
        // stamped name.
        EXPECT_EQ(stamped + "_1", free);
        break;
    }
}

TEST(StrigonExports, ConditionFilterIsRegisteredOncePerFilter)
{
    // A null filter must be tolerated without a crash.
    KJQ_CreateTargetRoiDefConditionFilter(nullptr);

    VT_ReferenceObjectFilter settings;
    std::string text;
    Json::Value json;
    json["BarcodeFilteringCondition"]["BarcodeFormatIds"].append("BF_QR_CODE");
    ASSERT_EQ(0, settings.ReadJson(json, text)) << text;
    VTReferenceFilter filter(&settings);
    KJQ_CreateTargetRoiDefConditionFilter(&filter);
    // Stops the test if the condition was not added, because the lookup below would then give a
    // null pointer to compare.
    ASSERT_EQ(1u, filter.GetConditions().count(ROET_DECODED_BARCODE));
    VTFilterConditionBase* first = filter.GetConditions()[ROET_DECODED_BARCODE].get();
    KJQ_CreateTargetRoiDefConditionFilter(&filter);
    // The same address shows that the second call kept the existing condition instead of putting a
    // new one in its place.
    EXPECT_EQ(first, filter.GetConditions()[ROET_DECODED_BARCODE].get());
    EXPECT_EQ(1u, filter.GetConditions().size());

    // Settings without a barcode condition add none.
    VT_ReferenceObjectFilter plain;
    VTReferenceFilter plainFilter(&plain);
    KJQ_CreateTargetRoiDefConditionFilter(&plainFilter);
    EXPECT_TRUE(plainFilter.GetConditions().empty());
}

TEST(StrigonExports, ResultObjectsFromRegions)
{
    EXPECT_EQ(nullptr, KJQ_CreateBarcodeResultItem(nullptr));
    VTRef<VTRegionObject> notBarcode = MakeRef<VTRegionObject>();
    // A region of the base type is not a barcode, so the entry gives null instead of an item.
    EXPECT_EQ(nullptr, KJQ_CreateBarcodeResultItem(notBarcode.get()));

    // Null inputs still give a result object, with no items, unlike the item entry above, which
    // gives null.
    VTRef<basic_structures::ResultImpBase> empty(KJQ_CreateDecodedBarcodesResult(nullptr, nullptr, CRIT_DECODED_BARCODES));
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->GetResultItemsCount());

    VTRef<VT_TaskObjectBase> entity(KJQ_CreateTaskAlgEntity());
    EXPECT_TRUE(entity);
}

}  // namespace
