/*
 * Compares the constants and lookup tables of the barcode library with expected values, without
 * calling any set-up function first. The finite fields are checked by their mathematical
 * properties, using one permutation test that reaches both field classes through small adapter
 * functions. QR levels and modes, MaxiCode points and other short tables are compared with literal
 * values, so a deliberate change to one of them has to be repeated here.
 */
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "api/BarcodeSharedConstants.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "oned/Code32Table.h"
#include "postal/DPM_Funcs.h"
#include "sampling/MaxiCodeReferencePoints.h"
#include "twod/common/CharacterSetECI.h"
#include "twod/common/GenericGF.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/pdf417/ModulusGF.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/qr/DataMask.h"
#include "twod/qr/ErrorCorrectionLevel.h"
#include "twod/qr/MicroQRMode.h"
#include "twod/qr/Mode.h"
#include "twod/qr/QRVersion.h"

// What exists once the barcode library is loaded, before its first call.
namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using zxing::GenericGF;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::MicroQRMode;
using zxing::qrcode::Mode;
using zxing::qrcode::QRVersion;

// The powers of the generator run through every non-zero element once.
bool PowersArePermutation(int size, int (*power)(const void*, int), const void* field)
{
    // Distinct values within 1 to size - 1, as many as that range holds, must cover it completely.
    // For size 16, the exponents 0 to 14 have to give 15 different values between 1 and 15.
    std::set<int> seen;
    for (int i = 0; i < size - 1; ++i) {
        const int value = power(field, i);
        // Zero is refused because no power of a non-zero element is zero. The second member of
        // insert's result is false for a repeated value.
        if (value <= 0 || value >= size || !seen.insert(value).second)
            return false;
    }
    return true;
}

// The untyped pointer lets one check serve two unrelated classes. The cast isn't verified, so the
// caller must pair this function with a GenericGF and PrimePower with a ModulusGF.
int GaloisPower(const void* field, int i)
{
    return static_cast<const GenericGF*>(field)->exp(i);
}

int PrimePower(const void* field, int i)
{
    return static_cast<const zxing::pdf417::ModulusGF*>(field)->exp(i);
}

// The multiplicative order of g modulo a prime.
int OrderModulo(int g, int prime)
{
    // At the top of each pass value equals g to the power order. With g = 3 and prime = 7 it runs
    // 3, 2, 6, 4, 5, 1, and the result is 6.
    int value = g % prime;
    for (int order = 1; order < prime; ++order) {
        if (value == 1)
            return order;
        value = value * g % prime;
    }
    // Reached when no power gives 1, as when g is a multiple of the prime.
    return 0;
}

TEST(LoadTimeTables, HeaderConstantsAndCounts)
{
    EXPECT_STREQ(LeftRightSymmetricalChars, "AHIMOTUVWXY");
    EXPECT_EQ(INVALID_POINT.x, INT_MIN);
    EXPECT_EQ(INVALID_POINT.y, INT_MIN);
    // The invalid point is not (-1, -1), so code that tests for -1 would not recognise it.
    EXPECT_FALSE(INVALID_POINT == VTPoint_<int>(-1, -1));
    EXPECT_EQ(DPM_Funcs::numberOfGrayCriterion_, 11);
    EXPECT_EQ(DPM_Funcs::numberOfAllCriterion_, 14);
    ASSERT_EQ(std::strlen(Code32Table), 32u);
    EXPECT_STREQ(Code32Table, "0123456789BCDFGHJKLMNPQRSTUVWXYZ");
    EXPECT_EQ(std::size(KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormats), 7u);
}

TEST(LoadTimeTables, GaloisAndPrimeFields)
{
    // The primitive value includes the polynomial's top bit, so it is always at least as large as
    // size: 0x13 is 19 for a field of 16.
    struct Field {
        const char* name;
        const GenericGF* field;
        int primitive;
        int size;
    };
    const Field fields[] = {
        {"AZTEC_DATA_12", GenericGF::AZTEC_DATA_12, 0x1069, 4096},
        {"AZTEC_DATA_10", GenericGF::AZTEC_DATA_10, 0x409, 1024},
        {"AZTEC_DATA_6", GenericGF::AZTEC_DATA_6, 0x43, 64},
        {"AZTEC_PARAM", GenericGF::AZTEC_PARAM, 0x13, 16},
        {"QR_CODE_FIELD_256", GenericGF::QR_CODE_FIELD_256, 0x11D, 256},
        {"DATA_MATRIX_FIELD_256", GenericGF::DATA_MATRIX_FIELD_256, 0x12D, 256},
        {"AZTEC_DATA_8", GenericGF::AZTEC_DATA_8, 0x12D, 256},
        {"MAXICODE_FIELD_64", GenericGF::MAXICODE_FIELD_64, 0x43, 64},
        {"QR_CODE_FIELD", GenericGF::QR_CODE_FIELD, 0x11D, 256},
        {"DATA_MATRIX_FIELD", GenericGF::DATA_MATRIX_FIELD, 0x12D, 256},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        // Stops the test before a null field is dereferenced by the checks below.
        ASSERT_NE(f.field, nullptr);
        EXPECT_EQ(f.field->getSize(), f.size);
        EXPECT_EQ(f.field->exp(0), 1);
        EXPECT_TRUE(PowersArePermutation(f.size, &GaloisPower, f.field));
        // Doubling the top power reduces by the polynomial.
        const int top = f.field->exp(f.size - 2) << 1;
        // For AZTEC_PARAM, exp(14) is 9. Doubled it is 18, which is out of range, and 18 ^ 19
        // gives 1, so exp(15) has to be 1 again. The permutation check ends one exponent earlier
        // and doesn't cover this wrap.
        EXPECT_EQ(f.field->exp(f.size - 1), top >= f.size ? top ^ f.primitive : top);
        // Starts at 1 because zero has no logarithm; the step of 7 takes a sample of the elements.
        for (int a = 1; a < f.size; a += 7)
            EXPECT_EQ(f.field->exp(f.field->log(a)), a);
    }

    // Distinct objects over equal fields.
    EXPECT_NE(GenericGF::QR_CODE_FIELD, GenericGF::QR_CODE_FIELD_256);
    EXPECT_EQ(GenericGF::QR_CODE_FIELD->getExpTable(), GenericGF::QR_CODE_FIELD_256->getExpTable());
    // A set of pointers merges equal addresses, so a size of 3 proves three separate objects, even
    // though all three share the polynomial 0x12D.
    const std::set<const GenericGF*> dm = {GenericGF::DATA_MATRIX_FIELD, GenericGF::DATA_MATRIX_FIELD_256,
                                           GenericGF::AZTEC_DATA_8};
    EXPECT_EQ(dm.size(), 3u);
    EXPECT_EQ(GenericGF::DATA_MATRIX_FIELD->getExpTable(), GenericGF::DATA_MATRIX_FIELD_256->getExpTable());
    EXPECT_EQ(GenericGF::AZTEC_DATA_8->getExpTable(), GenericGF::DATA_MATRIX_FIELD_256->getExpTable());

    // An order of prime - 1 means that the powers of 3 reach all the non-zero residues. This is
    // worked out without the library's tables, so it backs up the expectation exp(1) == 3 below on
    // its own.
    EXPECT_EQ(OrderModulo(3, 929), 928);
    EXPECT_EQ(OrderModulo(3, 113), 112);
    using zxing::pdf417::ModulusGF;
    for (const auto* prime : {&ModulusGF::PDF417Field(), &ModulusGF::DotCodeField()}) {
        EXPECT_EQ(prime->exp(1), 3);
        EXPECT_TRUE(PowersArePermutation(prime->getSize(), &PrimePower, prime));
    }
    EXPECT_EQ(ModulusGF::PDF417Field().getSize(), 929);
    EXPECT_EQ(ModulusGF::DotCodeField().getSize(), 113);
}

TEST(LoadTimeTables, QrLevelsAndModes)
{
    struct Level {
        const ErrorCorrectionLevel& level;
        int ordinal;
        int bits;
        const char* name;
    };
    // The ordinal ranks the levels from L to H, while bits is the code stored in the symbol, and
    // the two orders differ: L is 0 with code 1, M is 1 with code 0.
    const Level levels[] = {{ErrorCorrectionLevel::L, 0, 1, "L"},
                            {ErrorCorrectionLevel::M, 1, 0, "M"},
                            {ErrorCorrectionLevel::Q, 2, 3, "Q"},
                            {ErrorCorrectionLevel::H, 3, 2, "H"}};
    for (const Level& l : levels) {
        EXPECT_EQ(l.level.ordinal(), l.ordinal) << l.name;
        EXPECT_EQ(l.level.bits(), l.bits) << l.name;
        EXPECT_EQ(l.level.name(), l.name);
    }

    // The width of the character count changes between versions 9 and 10 and between 26 and 27.
    // These three versions sit at the edges of the bands, so a limit that is off by one at 9, 10
    // or 27 shows up.
    const QRVersion* v9 = QRVersion::getVersionForNumber(9);
    const QRVersion* v10 = QRVersion::getVersionForNumber(10);
    const QRVersion* v27 = QRVersion::getVersionForNumber(27);
    ASSERT_TRUE(v9 && v10 && v27);
    struct QrMode {
        const Mode& mode;
        int small, medium, large, indicator;
        const char* name;
    };
    // Modes that carry no character count have width 0. BYTE uses 16 bits in both upper bands,
    // unlike the other counted modes, which grow by two bits each time.
    const QrMode modes[] = {
        {Mode::TERMINATOR, 0, 0, 0, 0, "TERMINATOR"},
        {Mode::NUMERIC, 10, 12, 14, 1, "NUMERIC"},
        {Mode::ALPHANUMERIC, 9, 11, 13, 2, "ALPHANUMERIC"},
        {Mode::STRUCTURED_APPEND, 0, 0, 0, 3, "STRUCTURED_APPEND"},
        {Mode::BYTE, 8, 16, 16, 4, "BYTE"},
        {Mode::ECI, 0, 0, 0, 7, "ECI"},
        {Mode::KANJI, 8, 10, 12, 8, "KANJI"},
        {Mode::FNC1_FIRST_POSITION, 0, 0, 0, 5, "FNC1_FIRST_POSITION"},
        {Mode::FNC1_SECOND_POSITION, 0, 0, 0, 9, "FNC1_SECOND_POSITION"},
        {Mode::HANZI, 8, 10, 12, 13, "HANZI"},
    };
    for (const QrMode& m : modes) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.mode.getCharacterCountBits(v9), m.small);
        EXPECT_EQ(m.mode.getCharacterCountBits(v10), m.medium);
        EXPECT_EQ(m.mode.getCharacterCountBits(v27), m.large);
        EXPECT_EQ(m.mode.getBits(), m.indicator);
        EXPECT_EQ(m.mode.getName(), m.name);
    }

    struct MicroMode {
        const MicroQRMode& mode;
        int bits[4];
        int value;
        const char* name;
    };
    // The widths are listed for M1 to M4, and -1 marks a mode the version doesn't offer:
    // ALPHANUMERIC is -1 for M1 and 3 for M2.
    const MicroMode micro[] = {
        {MicroQRMode::TERMINATOR, {0, 0, 0, 0}, 0, "TERMINATOR"},
        {MicroQRMode::NUMERIC, {3, 4, 5, 6}, 1, "NUMERIC"},
        {MicroQRMode::ALPHANUMERIC, {-1, 3, 4, 5}, 2, "ALPHANUMERIC"},
        {MicroQRMode::BYTE, {-1, -1, 4, 5}, 4, "BYTE"},
        {MicroQRMode::KANJI, {-1, -1, 3, 4}, 8, "KANJI"},
        {MicroQRMode::HANZI, {-1, -1, 3, 4}, 13, "HANZI"},
    };
    for (const MicroMode& m : micro) {
        SCOPED_TRACE(m.name);
        for (int version = 1; version <= 4; ++version) {
            // The second argument selects the Micro QR versions; without it the number would mean
            // an ordinary QR version.
            const QRVersion* mv = QRVersion::getVersionForNumber(version, true);
            ASSERT_NE(mv, nullptr);
            EXPECT_EQ(m.mode.getCharacterCountBits(mv), m.bits[version - 1]) << "M" << version;
        }
        EXPECT_EQ(m.mode.getBits(), m.value);
        EXPECT_EQ(m.mode.getName(), m.name);
    }
}

TEST(LoadTimeTables, TablesFilledByTheirBuilders)
{
    // QR versions 1 to 54 (Model 1 from 41 on), and the four Micro QR sizes.
    std::multiset<int> numbers;
    // A multiset keeps duplicates, so a version entered twice gives a count of 2 and fails, where
    // a plain set would hide it.
    for (const auto& version : QRVersion::versions())
        numbers.insert(version->getVersionNumber());
    for (int n = 1; n <= 54; ++n)
        EXPECT_EQ(numbers.count(n), 1u) << n;
    // Micro versions report negative numbers, M3 as -3, which keeps them apart from the ordinary
    // versions 1 to 4.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(QRVersion::getVersionForNumber(n, true)->getVersionNumber(), -n);
    ASSERT_EQ(zxing::qrcode::DataMask::DATA_MASKS.size(), 8u);
    // Mask 000 is (i + j) mod 2 == 0, mask 001 is i mod 2 == 0 (i the row).
    EXPECT_TRUE(zxing::qrcode::DataMask::DATA_MASKS[0]->isMasked(1, 1));
    EXPECT_FALSE(zxing::qrcode::DataMask::DATA_MASKS[0]->isMasked(0, 1));
    // The pair (0, 1) and (1, 0) fixes the argument order: with row and column swapped, both
    // answers for mask 001 would be reversed.
    EXPECT_TRUE(zxing::qrcode::DataMask::DATA_MASKS[1]->isMasked(0, 1));
    EXPECT_FALSE(zxing::qrcode::DataMask::DATA_MASKS[1]->isMasked(1, 0));
    EXPECT_GT(zxing::datamatrix::N_VERSIONS, 0);
    // The count is kept separately from the list, so this guards against changing one without the
    // other.
    EXPECT_EQ(static_cast<std::size_t>(zxing::datamatrix::N_VERSIONS),
              zxing::datamatrix::DMVersion::getVersions().size());
    EXPECT_TRUE(zxing::pdf417::PDF417CodewordDecoder::ratiosTableInited);
    const zxing::common::CharacterSetECI* utf8 = zxing::common::CharacterSetECI::getCharacterSetECIByValue(26);
    ASSERT_NE(utf8, nullptr);
    // 26 is the ECI number for UTF-8. Finding the same pointer by number and by name shows that
    // both indexes share one object.
    EXPECT_EQ(zxing::common::CharacterSetECI::getCharacterSetECIByName("UTF-8"), utf8);
}

TEST(LoadTimeTables, MaxiCodeReferencePoints)
{
    EXPECT_EQ(circlecenter, VTPoint_<int>(14, 16));
    // Opposite points lie three places apart and average to the centre: (11, 10) and (17, 22) give
    // (14, 16).
    const VTPoint_<int> inner[6] = {{11, 10}, {17, 10}, {20, 16}, {17, 22}, {11, 22}, {8, 16}};
    // Six groups of four: an inner point followed by three neighbours at most one step away in
    // each direction.
    const VTPoint_<int> all[24] = {{11, 10}, {10, 9},  {11, 9},  {11, 11}, {17, 10}, {17, 9},  {18, 10}, {16, 9},
                                   {20, 16}, {21, 16}, {20, 17}, {19, 16}, {17, 22}, {17, 23}, {16, 23}, {16, 21},
                                   {11, 22}, {10, 23}, {10, 22}, {11, 21}, {8, 16},  {7, 16},  {7, 15},  {9, 16}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(InnerLocPts[i], inner[i]) << i;
        // The first member of group i sits at index 4 * i, so i = 2 compares locationpoints[8]
        // with (20, 16).
        EXPECT_EQ(locationpoints[4 * i], InnerLocPts[i]) << "group " << i;
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(locationpoints[i], all[i]) << i;
}

}  // namespace
