/*
 * Checks what happens to decoded barcodes between the decode section and the task output, using
 * readings made by hand instead of decoded images. A success check drops readings that the task's
 * settings do not accept and decides whether enough are left to stop. Duplicate removal then
 * compares the remaining readings by place, format, text and confidence. The filter condition and
 * the hand-over to the task output are tested on their own. The first two steps edit the same
 * list, the barcode decoding entry of a SectionOutputStruct, so the tests judge them mainly by
 * what that list holds afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/VTTaskOutput.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/KJQBarcodeFilterCondition.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Two opposite corners: x0, y0 is the smaller one and x1, y1 the larger.
struct Box {
    float x0, y0, x1, y1;
};

// A decoded barcode as the decode section lists it: text, bytes, an
// axis-aligned location and a confidence.
VTRef<DecodeBarcodeObject> barcode(ALGBarcodeFormat format, const std::string& text, Box box, int confidence = 80,
                                   const std::string& bytes = std::string("\x01"))
{
    // Sized and copied by count, so a zero inside the bytes is kept. Unless a test passes its own
    // bytes they are a single 0x01, which has nothing to do with the text.
    VTArrayRef<std::uint8_t> raw(static_cast<int>(bytes.size()));
    for (std::size_t k = 0; k < bytes.size(); ++k)
        raw[static_cast<int>(k)] = static_cast<std::uint8_t>(bytes[k]);
    // The corners run around the rectangle from (x0, y0), the same order the location test below
    // uses.
    zxing::Result::Points points = {MakeRef<zxing::ResultPoint>(box.x0, box.y0), MakeRef<zxing::ResultPoint>(box.x1, box.y0),
                                    MakeRef<zxing::ResultPoint>(box.x1, box.y1), MakeRef<zxing::ResultPoint>(box.x0, box.y1)};
    VTRef<zxing::Result> result = MakeRef<zxing::Result>(text, raw, raw, points, format, 2);
    // The boxes given to this helper lie within the 200 by 200 image.
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(200, 200, CV_8UC1, 255, true);
    VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(image, result, 0);
    // Set on the element, since that is the object the checks receive.
    element->SetConfidence(confidence);
    return element;
}

// A barcode task setting read from a template, with its specifications
// resolved as the task resolves them before a run.
struct Task {
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;

    explicit Task(const std::string& taskJson, const std::string& specificationsJson = "[]")
    {
        // Both sections are joined as text: the specifications arrive as a complete array, the
        // task as one object.
        const std::string json = R"({"BarcodeFormatSpecificationOptions": )" + specificationsJson +
                                 R"(, "BarcodeReaderTaskSettingOptions": [)" + taskJson + "]}";
        std::string text;
        EXPECT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        // The task JSON must use the name "t", or the lookup finds nothing.
        setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        EXPECT_TRUE(setting);
        // EXPECT_TRUE does not stop, so the null case needs its own guard. The call is made for
        // its effect of resolving the names; its result is not used.
        if (setting)
            setting->GetBarcodeFormatSpecificationArray();
    }
};

// Takes a non-const output because operator[] may insert the section's entry. The cast is not
// checked, so the list may hold nothing but decoded barcodes.
std::vector<std::string> texts(SectionOutputStruct& output)
{
    std::vector<std::string> out;
    for (const VTRef<VTRegionObject>& region : output.sectionRegions[ST_BARCODE_DECODING])
        out.push_back(dynamic_cast<DecodeBarcodeObject*>(region.get())->GetTextStr());
    return out;
}

// These three do not touch one another: right lies beside left, below lies under it. Tests use
// them for codes that are clearly apart.
const Box kLeft{10, 10, 60, 40};
const Box kRight{100, 10, 150, 40};
const Box kBelow{10, 120, 60, 150};

TEST(BarcodeSuccessCheck, StopsOnlyWhenEnoughConfidentResultsRemain)
{
    Task task(R"({"Name": "t", "ExpectedBarcodesCount": 2})");
    SectionOutputStruct output("roi", nullptr, nullptr);
    // A reference into the output, so the readings added below are seen by the check, and what the
    // check drops is gone here too.
    auto& list = output.sectionRegions[ST_BARCODE_DECODING];
    list.push_back(barcode(BF_QR_CODE, "one", kLeft, 15));
    list.push_back(barcode(BF_QR_CODE, "two", kRight, 14));
    EXPECT_FALSE(CheckSuccessCodeSuitableBarocdeMatch(&output, task.setting.get()));
    EXPECT_TRUE(texts(output).empty()) << "both are below the default minimum confidence 30";

    // A minimum of 0 lets both readings stay, which separates keeping from counting. With 15 and
    // 14 the two expected codes are not reached; a further reading at 15 reaches them. So 15
    // counts toward the goal and 14 does not.
    Task lenient(R"({"Name": "t", "ExpectedBarcodesCount": 2, "BarcodeFormatSpecificationNameArray": ["s"]})",
                 R"([{"Name": "s", "BarcodeFormatIds": ["BF_ALL"], "MinResultConfidence": 0}])");
    list.push_back(barcode(BF_QR_CODE, "one", kLeft, 15));
    list.push_back(barcode(BF_QR_CODE, "two", kRight, 14));
    EXPECT_FALSE(CheckSuccessCodeSuitableBarocdeMatch(&output, lenient.setting.get()));
    EXPECT_EQ(2u, list.size());
    EXPECT_FALSE(output.flag);
    list.push_back(barcode(BF_QR_CODE, "three", kBelow, 15));
    EXPECT_TRUE(CheckSuccessCodeSuitableBarocdeMatch(&output, lenient.setting.get()));
    EXPECT_TRUE(output.flag);
    // Once set, the flag answers at once.
    list.clear();
    EXPECT_TRUE(CheckSuccessCodeSuitableBarocdeMatch(&output, lenient.setting.get()));

    // An expected count of 0 sets no goal, so even a reading at 99 does not stop the search.
    Task unbounded(R"({"Name": "t", "ExpectedBarcodesCount": 0})");
    SectionOutputStruct open("roi", nullptr, nullptr);
    open.sectionRegions[ST_BARCODE_DECODING].push_back(barcode(BF_QR_CODE, "x", kLeft, 99));
    EXPECT_FALSE(CheckSuccessCodeSuitableBarocdeMatch(&open, unbounded.setting.get()));
}

TEST(BarcodeSuccessCheck, JudgesEachElementByMaskAndSpecification)
{
    // kept says whether the element is still listed after the check. The check's return value
    // plays no part in these cases.
    struct Case {
        const char* name;
        const char* task;
        const char* specifications;
        VTRef<DecodeBarcodeObject> element;
        bool kept;
    };
    const char* const kOnlyUpcA = R"({"Name": "t", "BarcodeFormatIds": ["BF_UPC_A"]})";
    const char* const kOnlyQr = R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"]})";
    const char* const kWithSpec = R"({"Name": "t", "BarcodeFormatSpecificationNameArray": ["s"]})";
    // 7089 is the most digits one QR Code can hold, so the whole-text match is tried on the
    // longest numeric content.
    const std::string digits(7089, '7');
    std::vector<Case> cases;
    cases.push_back({"EAN-13 under a UPC-A-only mask", kOnlyUpcA, "[]", barcode(BF_EAN_13, "5901234123457", kLeft), false});
    cases.push_back({"UPC-A under its mask", kOnlyUpcA, "[]", barcode(BF_UPC_A, "036000291452", kLeft), true});
    // Being outside the format mask is not enough to drop a linear reading here: three characters
    // stay, while the four of the next case go.
    cases.push_back({"short 1D text outside the mask", kOnlyQr, "[]", barcode(BF_CODE_39, "AB1", kLeft), true});
    cases.push_back({"longer 1D text outside the mask", kOnlyQr, "[]", barcode(BF_CODE_39, "AB12", kLeft), false});
    // The zone is 90 by 20, 4.5 times as wide as high, and the reading goes. With the same text at
    // 60 by 20, a ratio of 3, it stays.
    cases.push_back({"wide 4-character Industrial 2 of 5", R"({"Name": "t"})", "[]",
                     barcode(BF_INDUSTRIAL_25, "1234", {0, 0, 90, 20}), false});
    cases.push_back({"narrow 4-character Industrial 2 of 5", R"({"Name": "t"})", "[]",
                     barcode(BF_INDUSTRIAL_25, "1234", {0, 0, 60, 20}), true});
    // The byte ranges count bytes, not characters: two bytes of UTF-8 for one.
    const char* const kTwoBytes = R"([{"Name": "s", "BarcodeFormatIds": ["BF_ALL"],
        "BarcodeBytesLengthRangeArray": [{"MinValue": 2, "MaxValue": 2}]}])";
    cases.push_back({"byte count in range", kWithSpec, kTwoBytes, barcode(BF_QR_CODE, "\xc3\xa9", kLeft, 80, "\xc3\xa9"), true});
    // The text has two characters and would fit the range 2 to 2, but the three bytes do not, so
    // the bytes must be what is counted.
    cases.push_back({"byte count out of range", kWithSpec, kTwoBytes, barcode(BF_QR_CODE, "ab", kLeft, 80, "abc"), false});
    const char* const kDigits = R"([{"Name": "s", "BarcodeFormatIds": ["BF_ALL"], "BarcodeTextRegExPattern": "[0-9]+"}])";
    cases.push_back({"7089 digits against [0-9]+", kWithSpec, kDigits, barcode(BF_QR_CODE, digits, kLeft, 80, digits), true});
    // The bytes are tried when the text does not match, read up to a zero.
    cases.push_back({"bytes match up to their zero", kWithSpec, kDigits,
                     barcode(BF_QR_CODE, "no", kLeft, 80, std::string("123\0xyz", 7)), true});
    // The bytes "n0" contain a digit, yet [0-9]+ has to cover them from end to end.
    cases.push_back({"neither text nor bytes match", kWithSpec, kDigits, barcode(BF_QR_CODE, "no", kLeft, 80, "n0"), false});
    // 50 by 20 is 2.5 times as wide as high, which falls short of the setting of 300.
    cases.push_back({"width-to-height ratio too small", kWithSpec,
                     R"([{"Name": "s", "BarcodeFormatIds": ["BF_ALL"], "MinRatioOfBarcodeZoneWidthToHeight": 300}])",
                     barcode(BF_CODE_128, "ratio", {0, 0, 50, 20}), false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Task and output are new for each case, so no flag or earlier reading can affect the
        // outcome.
        Task task(c.task, c.specifications);
        SectionOutputStruct output("roi", nullptr, nullptr);
        output.sectionRegions[ST_BARCODE_DECODING].push_back(c.element);
        CheckSuccessCodeSuitableBarocdeMatch(&output, task.setting.get());
        EXPECT_EQ(c.kept ? 1u : 0u, output.sectionRegions[ST_BARCODE_DECODING].size());
    }
}

TEST(BarcodeSuccessCheck, JudgesAnElementOnce)
{
    Task task(R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"]})");
    SectionOutputStruct output("roi", nullptr, nullptr);
    VTRef<DecodeBarcodeObject> kept = barcode(BF_QR_CODE, "kept", kLeft);
    output.sectionRegions[ST_BARCODE_DECODING].push_back(kept);
    CheckSuccessCodeSuitableBarocdeMatch(&output, task.setting.get());
    // This mark on the element is what keeps later checks from judging it again.
    ASSERT_TRUE(kept->IsSuccessChecked());
    // A later change of the element is not judged again.
    kept->SetConfidence(1);
    // The default minimum of 30 would drop a reading with confidence 1, so its staying proves that
    // it was skipped.
    CheckSuccessCodeSuitableBarocdeMatch(&output, task.setting.get());
    EXPECT_EQ(1u, output.sectionRegions[ST_BARCODE_DECODING].size());
}

TEST(BarcodeDuplicates, LocationTestTakesTheSmallerInsideTheBigger)
{
    // The location test works on four integer corners, so the box is cut to int and laid out in
    // the same corner order as a reading.
    auto quad = [](Box b) {
        return std::vector<VTPoint_<int>>{{int(b.x0), int(b.y0)}, {int(b.x1), int(b.y0)}, {int(b.x1), int(b.y1)},
                                          {int(b.x0), int(b.y1)}};
    };
    // The centre decides for a quad that sticks out. {60, 60, 120, 90} has its centre at (90, 75),
    // inside the big one, and counts as the same code. {90, 90, 150, 150} has it at (120, 120),
    // outside, and does not.
    const auto big = quad({0, 0, 100, 100});
    EXPECT_TRUE(KJQImage::IsResultsDuplicatedLoction(big.data(), quad({10, 10, 50, 50}).data()));
    // With the arguments swapped the answer is the same, so a caller need not sort the two by
    // size.
    EXPECT_TRUE(KJQImage::IsResultsDuplicatedLoction(quad({10, 10, 50, 50}).data(), big.data()));
    // Sticking out, but centred inside: still one code.
    EXPECT_TRUE(KJQImage::IsResultsDuplicatedLoction(big.data(), quad({60, 60, 120, 90}).data()));
    // Sticking out with the centre outside: two codes.
    EXPECT_FALSE(KJQImage::IsResultsDuplicatedLoction(big.data(), quad({90, 90, 150, 150}).data()));
    EXPECT_FALSE(KJQImage::IsResultsDuplicatedLoction(big.data(), quad({200, 0, 250, 50}).data()));
}

TEST(BarcodeDuplicates, DealResultKeepsTheBetterOfEachPair)
{
    // kept lists the surviving texts in list order, so the comparison also notices a change of
    // order.
    struct Case {
        const char* name;
        std::vector<VTRef<DecodeBarcodeObject>> elements;
        std::vector<std::string> kept;
    };
    // Lies wholly within kLeft, so the location test takes the pair as one code.
    const Box inside{15, 15, 55, 35};
    std::vector<Case> cases;
    // A tie has a fixed outcome: at 80 against 80 the earlier entry goes.
    cases.push_back({"equal scores keep the later",
                     {barcode(BF_QR_CODE, "first", kLeft, 80), barcode(BF_QR_CODE, "second", inside, 80)},
                     {"second"}});
    cases.push_back({"higher confidence wins",
                     {barcode(BF_QR_CODE, "strong", kLeft, 90), barcode(BF_QR_CODE, "weak", inside, 60)},
                     {"strong"}});
    cases.push_back({"apart both stay",
                     {barcode(BF_QR_CODE, "a", kLeft), barcode(BF_QR_CODE, "b", kRight)},
                     {"a", "b"}});
    // This Patch Code covers the QR Code but has its corner at (0, 0), and both stay. The next
    // case moves the corner to (5, 5), and the Patch Code goes despite 99 against 40.
    cases.push_back({"a Patch Code at the origin is never compared",
                     {barcode(BF_PATCHCODE, "patch", {0, 0, 80, 60}), barcode(BF_QR_CODE, "qr", kLeft)},
                     {"patch", "qr"}});
    cases.push_back({"an overlapping Patch Code goes",
                     {barcode(BF_PATCHCODE, "patch", {5, 5, 80, 60}, 99), barcode(BF_QR_CODE, "qr", kLeft, 40)},
                     {"qr"}});
    // Format outranks confidence here: the pharmacode loses with 99 against 30. The next case
    // ranks two-track above one-track in the same way.
    cases.push_back({"a confident non-pharmacode beats a pharmacode",
                     {barcode(BF_PHARMACODE_ONE_TRACK, "123", kLeft, 99), barcode(BF_CODE_128, "code", inside, 30)},
                     {"code"}});
    cases.push_back({"a confident two-track beats one-track",
                     {barcode(BF_PHARMACODE_ONE_TRACK, "1", kLeft, 99), barcode(BF_PHARMACODE_TWO_TRACK, "2", inside, 30)},
                     {"2"}});
    // Three readings share one place with 50, 70 and 60, and only the 70 may remain. The fourth
    // stays with confidence 10, as it has no rival and this step sets no minimum.
    cases.push_back({"three copies leave the best",
                     {barcode(BF_QR_CODE, "x", kLeft, 50), barcode(BF_QR_CODE, "y", inside, 70),
                      barcode(BF_QR_CODE, "z", kLeft, 60), barcode(BF_QR_CODE, "apart", kBelow, 10)},
                     {"y", "apart"}});
    // A strip across the lower right of kLeft, its centre outside.
    const Box across{40, 30, 120, 45};
    // The strip's centre is (80, 37.5), to the right of kLeft's edge at 60, so the location rule
    // alone would keep both. The texts agree up to the dash, and the longer reading wins although
    // its confidence is 80 against 90.
    cases.push_back({"the reading with the add-on outlasts the same main without",
                     {barcode(BF_UPC_E, "03903148", kLeft, 90), barcode(BF_FIVE_DIGIT_ADD_ON, "03903148-68032", across, 40)},
                     {"03903148-68032"}});
    cases.push_back({"in either order",
                     {barcode(BF_TWO_DIGIT_ADD_ON, "5901234123457-12", across, 40), barcode(BF_EAN_13, "5901234123457", kLeft, 90)},
                     {"5901234123457-12"}});
    // A UPC-A of 12 digits becomes its EAN-13 form with a 0 in front: 725272730706 matches the
    // part before the dash in 0725272730706-12.
    cases.push_back({"a UPC-A is the main of its EAN-13 reading",
                     {barcode(BF_UPC_A, "725272730706", kLeft), barcode(BF_TWO_DIGIT_ADD_ON, "0725272730706-12", across)},
                     {"0725272730706-12"}});
    cases.push_back({"another main stays",
                     {barcode(BF_EAN_13, "4006381333931", kLeft), barcode(BF_TWO_DIGIT_ADD_ON, "5901234123457-12", across)},
                     {"4006381333931", "5901234123457-12"}});
    // Equal main digits are not enough: the two places must also meet, or two separate labels
    // would lose one reading.
    cases.push_back({"the same main elsewhere stays",
                     {barcode(BF_EAN_13, "5901234123457", kLeft), barcode(BF_TWO_DIGIT_ADD_ON, "5901234123457-12", kBelow)},
                     {"5901234123457", "5901234123457-12"}});
    // Two strips laid across each other, no corner of either in the other.
    const Box along{10, 20, 150, 30};
    // The strips meet in the area from (50, 20) to (60, 30), while the centres (80, 25) and (55,
    // 50) each lie outside the other strip. A test of corners and centres would miss the overlap.
    const Box crossing{50, 0, 60, 100};
    // The shorter text is the last 16 digits of the longer one. It goes even with confidence 90
    // against 57, because a partial scan can be read with high confidence.
    cases.push_back({"a linear reading short of a longer one over the same place goes",
                     {barcode(BF_ITF, "05338005730667659832", along, 57), barcode(BF_ITF, "8005730667659832", crossing, 90)},
                     {"05338005730667659832"}});
    cases.push_back({"in either order, the piece at the front too",
                     {barcode(BF_CODE_39, "C6B7Z", crossing), barcode(BF_CODE_39, "C6B7Z.20U.", along)},
                     {"C6B7Z.20U."}});
    // Two labels may carry the same number, so equal text alone does not remove a reading.
    cases.push_back({"the same text side by side stays twice",
                     {barcode(BF_ITF, "0717192557870030", kLeft), barcode(BF_ITF, "0717192557870030", kRight)},
                     {"0717192557870030", "0717192557870030"}});
    cases.push_back({"a shorter text elsewhere stays",
                     {barcode(BF_ITF, "05338005730667659832", kLeft), barcode(BF_ITF, "8005730667659832", kBelow)},
                     {"05338005730667659832", "8005730667659832"}});
    // Here the strips do overlap and the text does fit, so the format is the only thing that keeps
    // both readings.
    cases.push_back({"a shorter text of another format stays",
                     {barcode(BF_ITF, "05338005730667659832", along), barcode(BF_CODE_128, "8005730667659832", crossing)},
                     {"05338005730667659832", "8005730667659832"}});
    KJQImage entity;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionOutputStruct output("roi", nullptr, nullptr);
        for (auto& element : c.elements)
            output.sectionRegions[ST_BARCODE_DECODING].push_back(element);
        // One entity serves the whole table while each case has its own output, so a case also
        // fails if anything is carried over from the one before.
        entity.DealResult(&output);
        EXPECT_EQ(c.kept, texts(output));
    }
}

TEST(BarcodeFilterCondition, MatchesFormatAndWholeText)
{
    VTLX_BarcodeFilteringConditionStruct condition;
    // Formats are bits, so the condition accepts either of the two. A reading needs both an
    // accepted format and a matching text: the Data Matrix below fails although its text fits.
    condition.barcodeFormats.formats = BF_QR_CODE | BF_CODE_128;
    condition.barcodeTextRegExPattern = "[0-9]+";
    // Takes the address of the local condition, which is declared first and therefore outlives the
    // filter.
    KJQBarcodeFilterCondition filter(&condition);
    EXPECT_TRUE(filter.IsMatchFilterCondition(barcode(BF_QR_CODE, "2026", kLeft).get()));
    EXPECT_FALSE(filter.IsMatchFilterCondition(barcode(BF_QR_CODE, "2026a", kLeft).get())) << "a full match";
    EXPECT_FALSE(filter.IsMatchFilterCondition(barcode(BF_DATAMATRIX, "2026", kLeft).get()));
    // Other regions, and a condition without settings, let everything through.
    VTRef<VTRegionObject> plain = MakeRef<VTRegionObject>();
    EXPECT_TRUE(filter.IsMatchFilterCondition(plain.get()));
    // Null stands for a condition without settings.
    KJQBarcodeFilterCondition open(nullptr);
    EXPECT_TRUE(open.IsMatchFilterCondition(barcode(BF_DATAMATRIX, "x", kLeft).get()));
}

TEST(BarcodeTaskOutput, GenerateResulHandsEveryBarcodeOnWithOneSignalEach)
{
    VTRef<VTTaskOutput> taskOutput = MakeRef<VTTaskOutput>(nullptr, nullptr);
    VTSemaphore semaphore;
    // The output gets plain pointers to the task output and the semaphore, so both are declared
    // before it and live until after it.
    SectionOutputStruct output("roi", taskOutput.get(), &semaphore);
    output.sectionRegions[ST_BARCODE_DECODING].push_back(barcode(BF_QR_CODE, "a", kLeft));
    output.sectionRegions[ST_BARCODE_DECODING].push_back(barcode(BF_QR_CODE, "b", kRight));
    KJQImage::GenerateResul(&output);
    ASSERT_EQ(2, taskOutput->GetResultCount());
    // The semaphore is raised once per barcode and not once per call, so its value equals the
    // number of results handed on.
    EXPECT_EQ(2, semaphore.GetValue());
}

}  // namespace
