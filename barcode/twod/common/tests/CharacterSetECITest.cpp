/*
 * Checks the ECI lookups in both directions: a value must lead to an object carrying that same
 * value and the expected name, or to null, while a name leads to one value even where several rows
 * share it.
 */
#include <gtest/gtest.h>

#include "twod/common/CharacterSetECI.h"
#include "twod/common/String.h"

namespace {

using zxing::common::CharacterSetECI;
using zxing::common::ECI;

TEST(CharacterSetECITest, LookupByValue)
{
    struct Case {
        int value;
        const char* name;
    };
    for (const Case& c : {Case{26, "UTF-8"}, Case{20, "SJIS"}, Case{170, "US-ASCII"}, Case{0, "Cp437"},
                          Case{3, "ISO8859_1"}, Case{29, "GB18030"}, Case{30, "EUC-KR"}}) {
        CharacterSetECI* eci = CharacterSetECI::getCharacterSetECIByValue(c.value);
        // ASSERT leaves the test on null, so the two dereferences below are not reached.
        ASSERT_NE(eci, nullptr) << c.value;
        EXPECT_STREQ(eci->getEncodingName(), c.name);
        EXPECT_EQ(eci->getValue(), c.value);
    }
    for (int value : {14, 19, 31, 899, 900, -1})
        EXPECT_EQ(CharacterSetECI::getCharacterSetECIByValue(value), nullptr) << value;
    // Both lookups must give null for 900, whether called through the base class or the derived
    // one.
    EXPECT_EQ(ECI::getECIByValue(900), nullptr);
    EXPECT_EQ(ECI::getECIByValue(1000000), nullptr);
    ASSERT_NE(ECI::getECIByValue(26), nullptr);
    EXPECT_EQ(ECI::getECIByValue(26)->getValue(), 26);
}

TEST(CharacterSetECITest, LookupByNameTakesTheLastRow)
{
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("Shift_JIS")->getValue(), 20);
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("shift_jis"), nullptr);
    // Value 0 also carries the name Cp437, as the test above shows, so going from value to name
    // and back turns 0 into 2.
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("Cp437")->getValue(), 2);
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("ISO-8859-1")->getValue(), 3);
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("US-ASCII")->getValue(), 170);
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("GBK")->getValue(), 29);
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByName("UNICODEBIG")->getValue(), 25);
    // The value table still gives each value its own object.
    EXPECT_EQ(CharacterSetECI::getCharacterSetECIByValue(0)->getValue(), 0);

    zxing::String text("abc");
    // setText replaces the old content rather than appending to it.
    text.setText("xyz");
    EXPECT_EQ(text.getText(), "xyz");
}

}  // namespace
