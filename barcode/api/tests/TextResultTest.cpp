/*
 * Builds text result records on the heap, copies them with CopyTextResult and releases them with
 * FreeTextResult or FreeTextResults. MakeRecord fills a source record, Copied holds the copy, and
 * the tests free the source before they look at the copy, so what they read has to belong to the
 * copy itself. The remaining checks cover which details object a format gets and how freeing
 * treats null and empty input.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "strigon/TextResult.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Allocates with new[] and includes the terminating zero. The caller hands the array on to the
// record that will own it.
char* Text(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Copies by size, so zero bytes inside the data survive. The extra zero at the end is not part of
// the length that callers store.
unsigned char* Bytes(const std::string& bytes)
{
    auto* copy = new unsigned char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = 0;
    return copy;
}

// A record as the reader makes one, owning every part.
tagTextResult* MakeRecord(ALGBarcodeFormat format, const std::string& text)
{
    auto* record = new tagTextResult();
    record->format = format;
    record->text = Text(text);
    record->bytes = Bytes(text);
    record->bytesLength = static_cast<int>(text.size());
    record->localization = new tagLocalizationResult();
    record->localization->regionName = Text("roi");
    record->localization->documentName = Text("/in/page.png");
    record->localization->accompanyingText = Text("12");
    record->localization->accompanyingTextLength = 2;
    record->localization->x3 = 17;
    record->localization->transform[4] = 2.5;
    // Without a source object this gives fresh details, or null for formats that have none, such
    // as BF_MAXICODE.
    record->details = CreateRecordDetails(format, nullptr);
    record->extendedCount = 1;
    record->extended = new tagExtendedResult*[1];
    tagExtendedResult* extended = record->extended[0] = new tagExtendedResult();
    extended->format = format;
    extended->bytes = Bytes(text);
    extended->bytesLength = static_cast<int>(text.size());
    extended->details = CreateRecordDetails(format, nullptr);
    // The explicit length 4 is needed because the second byte is zero, where a plain C string
    // would end. Four bytes match the 2 by 2 size set below.
    extended->samplingImage = Bytes(std::string("\x01\x00\x01\x01", 4));
    extended->samplingWidth = 2;
    extended->samplingHeight = 2;
    extended->clarity = 77;
    return record;
}

// Packed fields are read by value: gtest binds its arguments by reference.
template <typename T>
T Value(T field)
{
    return field;
}

// Ties the copy to a scope, so it is also freed when a failing ASSERT leaves the test early.
struct Copied {
    explicit Copied(const tagTextResult* source) { CopyTextResult(source, &record); }
    ~Copied() { FreeTextResult(&record); }
    tagTextResult* record = nullptr;
};

// The three-byte mark goes only if something follows it: mark plus "a" becomes "a", while the mark
// alone stays whole. The literals are split after \xBF because a, b and c would otherwise be read
// as further hex digits.
TEST(TextResultRecords, ByteOrderMarkIsStrippedOnlyBeforeText)
{
    struct Case {
        std::string text, copied;
    } cases[] = {
        {"\xEF\xBB\xBF" "abc", "abc"},
        {"\xEF\xBB\xBF" "a", "a"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        tagTextResult* source = MakeRecord(BF_QR_CODE, c.text);
        Copied copy(source);
        FreeTextResult(&source);
        // Stops here on null, since the comparison below reads the text as a C string.
        ASSERT_TRUE(copy.record && Value(copy.record->text));
        EXPECT_EQ(c.copied, Value(copy.record->text));
    }
}

TEST(TextResultRecords, CopyOwnsEveryPartAndDropsEmptyArrays)
{
    tagTextResult* source = MakeRecord(BF_CODE_128, "ABC-123");
    // Taken before the lengths are cleared, so one source yields both a full and an empty copy.
    Copied full(source);
    // Zero lengths: the copy carries no array even where the source points to one.
    source->bytesLength = 0;
    // Only the length changes; the pointer stays, so the source still holds its array when it is
    // freed.
    source->localization->accompanyingTextLength = 0;
    source->extended[0]->bytesLength = 0;
    Copied empty(source);
    FreeTextResult(&source);
    EXPECT_EQ(nullptr, source);

    ASSERT_TRUE(Value(full.record->bytes));
    EXPECT_EQ(7, Value(full.record->bytesLength));
    // Reading the bytes as a C string also requires the copy to end them with a zero beyond the
    // seven counted.
    EXPECT_EQ(std::string("ABC-123"), reinterpret_cast<const char*>(Value(full.record->bytes)));
    EXPECT_EQ(std::string("/in/page.png"), Value(full.record->localization->documentName));
    EXPECT_EQ(std::string("12"), Value(full.record->localization->accompanyingText));
    EXPECT_EQ(17, Value(full.record->localization->x3));
    EXPECT_EQ(2.5, Value(full.record->localization->transform[4]));
    ASSERT_EQ(1, Value(full.record->extendedCount));
    const tagExtendedResult& extended = *full.record->extended[0];
    ASSERT_TRUE(Value(extended.samplingImage));
    // Compared with memcmp because the samples contain a zero byte.
    EXPECT_EQ(0, std::memcmp(Value(extended.samplingImage), "\x01\x00\x01\x01", 4));
    EXPECT_EQ(77, Value(extended.clarity));

    EXPECT_EQ(nullptr, Value(empty.record->bytes));
    EXPECT_EQ(0, Value(empty.record->bytesLength));
    EXPECT_EQ(nullptr, Value(empty.record->localization->accompanyingText));
    EXPECT_EQ(0, Value(empty.record->localization->accompanyingTextLength));
    EXPECT_EQ(nullptr, Value(empty.record->extended[0]->bytes));
}

TEST(TextResultRecords, DetailsFollowTheExactFormat)
{
    // oneD expects COneDCodeDetails, any expects details of whatever type. Two formats combined in
    // one value get none, yet BF_ONED itself gets the one-dimensional kind.
    struct Case {
        ALGBarcodeFormat format;
        bool oneD;
        bool any;
    } cases[] = {
        {BF_CODE_32, true, true},
        {BF_MATRIX_25, true, true},
        {BF_ONED, true, true},
        {BF_CODE_39 | BF_CODE_128, false, false},
        {BF_GS1_DATABAR_EXPANDED, false, false},
        {BF_QR_CODE, false, true},
        {BF_MAXICODE, false, false},
    };
    for (const Case& c : cases) {
        tagTextResult* source = MakeRecord(c.format, "1");
        Copied copy(source);
        FreeTextResult(&source);
        CBarcodeDetails* details = copy.record->details;
        EXPECT_EQ(c.any, details != nullptr) << std::hex << c.format;
        // dynamic_cast of a null pointer gives null, so rows without details pass through this
        // check too.
        EXPECT_EQ(c.oneD, dynamic_cast<COneDCodeDetails*>(details) != nullptr) << std::hex << c.format;
    }

    CQRCodeDetails qr(21, 21, 2, 1, 2, 4, -1, -1, 7);
    CBarcodeDetails* copied = CreateRecordDetails(BF_QR_CODE, &qr);
    const auto* typed = dynamic_cast<CQRCodeDetails*>(copied);
    ASSERT_TRUE(typed);
    EXPECT_EQ(21, typed->rows);
    EXPECT_EQ(2, typed->errorCorrectionLevel);
    EXPECT_EQ(7, typed->parityData);
    // The caller owns what CreateRecordDetails returns.
    delete copied;

    COneDCodeDetails oneD;
    oneD.startCharsBytes = Bytes("*");
    oneD.startCharsBytesLength = 1;
    oneD.endPatternRange[1] = 0.75f;
    CBarcodeDetails* linear = CreateRecordDetails(BF_CODE_32, &oneD);
    const auto* typedLinear = dynamic_cast<COneDCodeDetails*>(linear);
    ASSERT_TRUE(typedLinear && typedLinear->startCharsBytes);
    // Differing addresses show that the array was duplicated, not shared between the two objects.
    EXPECT_NE(oneD.startCharsBytes, typedLinear->startCharsBytes);
    EXPECT_EQ('*', typedLinear->startCharsBytes[0]);
    EXPECT_EQ(0.75f, typedLinear->endPatternRange[1]);
    delete linear;
}

TEST(TextResultRecords, FreeTextResultsReleasesWhatItIsGiven)
{
    // A null address, a null array pointer and an array without records all count as success.
    EXPECT_EQ(0, FreeTextResults(nullptr));
    tagTextResultArray* none = nullptr;
    EXPECT_EQ(0, FreeTextResults(&none));

    auto* empty = new tagTextResultArray();
    EXPECT_EQ(0, FreeTextResults(&empty));
    EXPECT_EQ(nullptr, empty);

    auto* two = new tagTextResultArray();
    two->count = 2;
    // The number of records has to agree with the count set above.
    two->records = new tagTextResult*[2]{MakeRecord(BF_QR_CODE, "a"), MakeRecord(BF_AZTEC, "b")};
    EXPECT_EQ(0, FreeTextResults(&two));
    EXPECT_EQ(nullptr, two);
}

}  // namespace
