/*
 * Tests the finite-field tables, the polynomials over them and the Reed-Solomon decoder against
 * slow shift-and-reduce arithmetic and blocks whose damage is known. A decoder test typically
 * encodes random data, damages a copy, passes it as an array to decode, which corrects that array
 * in place, and compares the result with the original block. Up to half the check words, rounded
 * down, the original must come back; past that, a test expects a refusal or lets
 * expectNearbyCodeword judge what was accepted. Counts start at odd values such as -5 or -7
 * wherever a test needs to see that decode left them untouched. The random generators have fixed
 * seeds, so a failing trial can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "ostrune/VTArray.h"
#include "testsupport/ReedSolomonCheckWords.h"
#include "twod/common/GenericGF.h"
#include "twod/common/GenericGFPoly.h"
#include "twod/common/ReedSolomonDecoder.h"

namespace {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::GenericGF;
using zxing::GenericGFPoly;
using zxing::ReedSolomonDecoder;

using symboltools::encode;
using symboltools::slowMultiply;
using symboltools::slowPower;

// Allocates a new array on each call, so decode can correct it in place while the source vector
// keeps the word as it was read.
VTArrayRef<int> toArray(const std::vector<int>& values)
{
    VTArrayRef<int> array(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        array[static_cast<int>(i)] = values[i];
    return array;
}

std::vector<int> toVector(const VTArrayRef<int>& array)
{
    return std::vector<int>(array->begin(), array->end());
}

// One field with a block shape to try on it. dataLength + checkLength must not exceed size - 1,
// the longest word the field allows; AZTEC_PARAM uses 2 + 5 = 7 of 15.
struct FieldCase {
    const char* name;
    const GenericGF* field;
    // The reduction polynomial with its top bit included, needed only by the slow reference
    // arithmetic. For size 256 and 0x11D, doubling 0x80 gives 0x100, and XOR with 0x11D brings it
    // back to 0x1D.
    int primitive;
    int size;
    // The exponent of the first check root: the roots are the generator's powers from base to base
    // + checkLength - 1.
    int base;
    int dataLength;
    int checkLength;
};

// The list is built anew at each call, so the field pointers are read while a test runs and not
// during static initialisation.
std::vector<FieldCase> fields()
{
    return {
        {"QR_CODE_FIELD", GenericGF::QR_CODE_FIELD, 0x11D, 256, 0, 30, 16},
        {"QR_CODE_FIELD_256", GenericGF::QR_CODE_FIELD_256, 0x11D, 256, 0, 19, 7},
        {"DATA_MATRIX_FIELD", GenericGF::DATA_MATRIX_FIELD, 0x12D, 256, 1, 22, 14},
        {"DATA_MATRIX_FIELD_256", GenericGF::DATA_MATRIX_FIELD_256, 0x12D, 256, 1, 8, 10},
        {"AZTEC_DATA_6", GenericGF::AZTEC_DATA_6, 0x43, 64, 1, 20, 10},
        {"AZTEC_DATA_8", GenericGF::AZTEC_DATA_8, 0x12D, 256, 1, 40, 12},
        {"AZTEC_DATA_10", GenericGF::AZTEC_DATA_10, 0x409, 1024, 1, 60, 20},
        {"AZTEC_DATA_12", GenericGF::AZTEC_DATA_12, 0x1069, 4096, 1, 100, 24},
        {"AZTEC_PARAM", GenericGF::AZTEC_PARAM, 0x13, 16, 1, 2, 5},
        {"MAXICODE_FIELD_64", GenericGF::MAXICODE_FIELD_64, 0x43, 64, 1, 20, 20},
    };
}

// The block with errors symbols changed at distinct random positions.
std::vector<int> damaged(const std::vector<int>& block, int errors, int size, std::mt19937& random)
{
    std::vector<int> out = block;
    std::set<int> used;
    // errors must not exceed the block length, or there would be too few distinct positions for
    // the loop to end. Zero errors returns a plain copy.
    while (static_cast<int>(used.size()) < errors) {
        const int position = static_cast<int>(random() % block.size());
        // A repeated position is drawn again, so exactly the requested number of symbols differ.
        // The mask runs from 1 to size - 1: being nonzero it really changes the symbol, and as
        // size is a power of two the result stays inside the field.
        if (used.insert(position).second)
            out[static_cast<std::size_t>(position)] ^= 1 + static_cast<int>(random() % static_cast<unsigned>(size - 1));
    }
    return out;
}

// What a decoder may make of a word past its capacity: a codeword no
// further than capacity from what it read, with that many corrections.
void expectNearbyCodeword(const ReedSolomonDecoder& decoder, const std::vector<int>& read,
                          const VTArrayRef<int>& received, int checkLength, int corrected)
{
    const std::vector<int> output = toVector(received);
    // Compares with the word as read, not with the block first encoded, because past capacity the
    // decoder may rightly end on a different codeword.
    int changed = 0;
    for (std::size_t k = 0; k < output.size(); ++k)
        changed += output[k] != read[k];
    EXPECT_EQ(corrected, changed);
    EXPECT_LE(changed, checkLength / 2);
    // Decoding the output again must find nothing to correct. An error-free word leaves the count
    // alone, so a surviving -7 tells a true codeword from one that needed a second correction.
    int again = -7;
    EXPECT_TRUE(decoder.decode(toArray(output), checkLength, &again));
    EXPECT_EQ(again, -7) << "the output is a codeword";
}

TEST(GenericGFTest, TablesMatchShiftAndReduceArithmetic)
{
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(f.field->getSize(), f.size);
        EXPECT_EQ(f.field->getGeneratorBase(), f.base);
        std::set<int> seen;
        // The distinct powers of the generator have exponents 0 to size - 2; the next power is 1
        // again, which log already maps to 0.
        for (int i = 0; i < f.size - 1; ++i) {
            int e = f.field->exp(i);
            ASSERT_EQ(e, slowPower(i, f.primitive, f.size)) << i;
            EXPECT_EQ(f.field->log(e), i);
            seen.insert(e);
        }
        // size - 1 different values means that the powers reach every nonzero element once, which
        // is what lets log undo exp.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(f.size - 1)) << "the generator is primitive";
        std::mt19937 random(7);
        for (int k = 0; k < 500; ++k) {
            int a = static_cast<int>(random() % static_cast<unsigned>(f.size));
            int b = static_cast<int>(random() % static_cast<unsigned>(f.size));
            EXPECT_EQ(f.field->multiply(a, b), slowMultiply(a, b, f.primitive, f.size));
            // Zero has no inverse, so it takes part only in the multiplication check.
            if (a != 0) {
                EXPECT_EQ(f.field->multiply(a, f.field->inverse(a)), 1);
            }
        }
    }
    const GenericGF& qr = *GenericGF::QR_CODE_FIELD;
    EXPECT_EQ(qr.exp(8), 0x1D);
    EXPECT_EQ(qr.log(2), 1);
    EXPECT_EQ(qr.inverse(1), 1);
    EXPECT_EQ(qr.multiply(0x80, 2), 0x1D);
    // Both use the same polynomial and base, but polynomial operations refuse operands of
    // different field objects, so the two cannot be mixed.
    EXPECT_NE(GenericGF::QR_CODE_FIELD, GenericGF::QR_CODE_FIELD_256) << "instances are distinct objects";
}

// The zero-test-free tables: wideExp(zeroLog(a) + log(b)) is a * b for every
// a, zero included, and every nonzero b.
TEST(GenericGFTest, WideTablesMultiplyWithoutAZeroTest)
{
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        const int* zeroLog = f.field->zeroLogTable();
        const int* wideExp = f.field->wideExpTable();
        std::mt19937 random(11);
        for (int a = 0; a < f.size; ++a) {
            // b starts at 1 because only the first factor may be zero in this scheme; log(b)
            // therefore lies between 0 and size - 2.
            const int b = 1 + static_cast<int>(random() % static_cast<unsigned>(f.size - 1));
            ASSERT_EQ(wideExp[zeroLog[a] + f.field->log(b)], slowMultiply(a, b, f.primitive, f.size)) << a << "*" << b;
        }
        // The largest logarithm is size - 2, so this is the furthest index a product with zero can
        // reach. The random b drawn for a = 0 above need not hit it.
        ASSERT_EQ(wideExp[zeroLog[0] + f.size - 2], 0) << "the last entry past zero's logarithm";
    }
}

// Horner's rule by shift and reduce, with zero coefficients that make the
// running value zero part way.
TEST(GenericGFPolyTest, EvaluatesLikeShiftAndReduce)
{
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        std::mt19937 random(5);
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<int> coefficients(static_cast<std::size_t>(3 + trial * 5));
            for (int& c : coefficients)
                c = random() % 3 == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(f.size));
            // Overwrites a possible random zero, since leading zeros are dropped on construction.
            // The values 1 to 4 fit even the 16-element field.
            coefficients[0] = 1 + trial;
            const VTRef<GenericGFPoly> poly = veltrosan::MakeRef<GenericGFPoly>(f.field, toArray(coefficients));
            // Fields above 256 elements are sampled at each seventh point to keep the slow
            // arithmetic affordable; smaller ones are tried in full. Both start at 0, where only
            // the constant term remains.
            for (int a = 0; a < f.size; a += f.size > 256 ? 7 : 1) {
                int expected = 0;
                // Coefficients come highest power first: multiply the running value by a, then add
                // the next one by XOR. For 1, 2, 3 at a = 1 this runs 1, 3, 0.
                for (int c : coefficients)
                    expected = slowMultiply(expected, a, f.primitive, f.size) ^ c;
                ASSERT_EQ(poly->evaluateAt(a), expected) << "at " << a;
            }
        }
    }
}

TEST(GenericGFPolyTest, ConstructionAndOperations)
{
    const GenericGF* field = GenericGF::QR_CODE_FIELD;
    // Leading zeros are stripped, so three coefficients 0, 0, 5 leave the constant 5 of degree 0.
    VTRef<GenericGFPoly> p(new GenericGFPoly(field, toArray({0, 0, 5})));
    EXPECT_EQ(p->getDegree(), 0);
    EXPECT_EQ(p->getCoefficient(0), 5);
    // When all coefficients are zero, one is kept, giving the zero polynomial degree 0 rather than
    // -1.
    VTRef<GenericGFPoly> zero(new GenericGFPoly(field, toArray({0, 0, 0})));
    EXPECT_TRUE(zero->isZero());
    EXPECT_EQ(zero->getDegree(), 0);

    // A negative degree yields an empty reference, which callers must test before use; a zero
    // coefficient instead yields a real zero polynomial, whatever the degree asked for.
    EXPECT_FALSE(field->buildMonomial(-1, 3));
    EXPECT_TRUE(field->buildMonomial(4, 0)->isZero());
    VTRef<GenericGFPoly> mono = field->buildMonomial(2, 3);
    EXPECT_EQ(mono->getDegree(), 2);
    // The text gives the number of coefficients, then the coefficients from the highest power
    // down: degree 2 needs three.
    EXPECT_EQ(mono->description(), "Poly[3](3,0,0)");

    VTRef<GenericGFPoly> a(new GenericGFPoly(field, toArray({1, 2, 3})));
    VTRef<GenericGFPoly> b(new GenericGFPoly(field, toArray({1, 7})));
    EXPECT_EQ(a->evaluateAt(0), 3);
    EXPECT_EQ(a->evaluateAt(1), 1 ^ 2 ^ 3);
    // The shorter operand is aligned at the constant term: the leading 1 stays, 2 ^ 1 = 3 and 3 ^
    // 7 = 4.
    VTRef<GenericGFPoly> sum = a->addOrSubtract(b);
    EXPECT_EQ(sum->description(), "Poly[3](1,3,4)");
    VTRef<GenericGFPoly> product = a->multiply(b);
    // Compares values instead of coefficients. The product of degrees 2 and 1 has degree 3, so
    // agreement at five distinct points settles it completely.
    for (int x : {0, 1, 2, 77, 200})
        EXPECT_EQ(product->evaluateAt(x), field->multiply(a->evaluateAt(x), b->evaluateAt(x)));
    // Multiplying by 1 hands back the same object, not a copy, so the result shares its identity
    // with the operand.
    EXPECT_EQ(a->multiply(1).get(), a.get());
    EXPECT_TRUE(a->multiply(0)->isZero());
    EXPECT_FALSE(a->multiplyByMonomial(-1, 1));

    // The arithmetic would be identical here; the refusal rests on the field objects being
    // different.
    VTRef<GenericGFPoly> other(new GenericGFPoly(GenericGF::QR_CODE_FIELD_256, toArray({1, 2})));
    EXPECT_FALSE(a->addOrSubtract(other)) << "operands of different field objects";
    EXPECT_FALSE(a->multiply(other));
}

TEST(ReedSolomonTest, WorkedExampleCorrectsUpToCapacity)
{
    // "01234567" as version 1-M: 16 data codewords and 10 check codewords.
    const std::vector<int> data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                   0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    const std::vector<int> check = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    std::vector<int> block = encode(data, 10, 0x11D, 256, 0);
    // encode appends the check words after the data, so they start at index 16 of the 26-symbol
    // block.
    ASSERT_EQ(std::vector<int>(block.begin() + 16, block.end()), check);

    ReedSolomonDecoder decoder(GenericGF::QR_CODE_FIELD);
    int corrected = -5;
    VTArrayRef<int> clean = toArray(block);
    EXPECT_TRUE(decoder.decode(clean, 10, &corrected));
    EXPECT_EQ(corrected, -5) << "an error-free block leaves the count alone";

    // Distinct indices into the block, both ends included. Ten check words correct five errors, so
    // the sixth entry serves only the case past capacity.
    const int positions[] = {0, 25, 7, 13, 19, 3};
    for (int errors = 1; errors <= 5; ++errors) {
        std::vector<int> damaged = block;
        // The masks 0x5A to 0x5F are nonzero and below 256, so each chosen symbol changes and
        // stays in the field.
        for (int k = 0; k < errors; ++k)
            damaged[static_cast<std::size_t>(positions[k])] ^= 0x5A + k;
        VTArrayRef<int> received = toArray(damaged);
        ASSERT_TRUE(decoder.decode(received, 10, &corrected)) << errors;
        EXPECT_EQ(corrected, errors);
        EXPECT_EQ(toVector(received), block);
    }
    std::vector<int> tooMany = block;
    for (int k = 0; k < 6; ++k)
        tooMany[static_cast<std::size_t>(positions[k])] ^= 0x5A + k;
    // This particular six-error pattern is refused. Other patterns past capacity may decode to
    // another codeword, so refusal is not a general rule for six errors.
    EXPECT_FALSE(decoder.decode(toArray(tooMany), 10, &corrected));

    // A value outside the field is refused, not looked up in its tables.
    std::vector<int> outside = block;
    // 0x100 is the first value past the field's range of 0 to 255.
    outside[3] = 0x100;
    EXPECT_FALSE(decoder.decode(toArray(outside), 10, &corrected));
}

TEST(ReedSolomonTest, RoundTripThroughEveryField)
{
    std::mt19937 random(11);
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        std::vector<int> data;
        for (int i = 0; i < f.dataLength; ++i)
            data.push_back(static_cast<int>(random() % static_cast<unsigned>(f.size)));
        std::vector<int> block = encode(data, f.checkLength, f.primitive, f.size, f.base);
        ReedSolomonDecoder decoder(f.field);
        int capacity = f.checkLength / 2;
        // An odd count of check words rounds down: 7 gives a capacity of 3, and 5 gives 2.
        for (int errors : {1, capacity}) {
            std::vector<int> damaged = block;
            std::set<int> used;
            while (static_cast<int>(used.size()) < errors) {
                int position = static_cast<int>(random() % block.size());
                if (!used.insert(position).second)
                    continue;
                damaged[static_cast<std::size_t>(position)] ^=
                    1 + static_cast<int>(random() % static_cast<unsigned>(f.size - 1));
            }
            VTArrayRef<int> received = toArray(damaged);
            int corrected = 0;
            ASSERT_TRUE(decoder.decode(received, f.checkLength, &corrected)) << errors;
            EXPECT_EQ(corrected, errors);
            EXPECT_EQ(toVector(received), block);
        }
    }
}

TEST(ReedSolomonTest, ErrorsAtTheEndsOfShortAndFullLengthWordsAreCorrected)
{
    // The first and last positions are the ends of the error search; a word
    // as long as the field allows leaves it no position unvisited.
    std::mt19937 random(17);
    for (const FieldCase& f : fields()) {
        // The short word has just two data symbols, the long one fills the field. For AZTEC_PARAM
        // the lengths are 7 and 15.
        for (const int length : {f.checkLength + 2, f.size - 1}) {
            SCOPED_TRACE(testing::Message() << f.name << ", length " << length);
            std::vector<int> data;
            for (int i = 0; i < length - f.checkLength; ++i)
                data.push_back(static_cast<int>(random() % static_cast<unsigned>(f.size)));
            const std::vector<int> block = encode(data, f.checkLength, f.primitive, f.size, f.base);
            ReedSolomonDecoder decoder(f.field);
            const int capacity = f.checkLength / 2;
            const std::vector<std::vector<int>> patterns = {{0}, {length - 1}, {0, length - 1}};
            for (const std::vector<int>& ends : patterns) {
                if (static_cast<int>(ends.size()) > capacity)
                    continue;
                // Spends what remains of the capacity on random positions, which may themselves
                // include an end.
                std::vector<int> read = damaged(block, capacity - static_cast<int>(ends.size()), f.size, random);
                // Sets the end from the original block instead of changing read again, so earlier
                // random damage there cannot cancel out and the end is certain to be wrong.
                for (int position : ends)
                    read[static_cast<std::size_t>(position)] = block[static_cast<std::size_t>(position)] ^ 1;
                // Counted afresh because random damage may have hit an end. With capacity 2 and
                // the pattern {0}, a random hit on position 0 leaves one error, not two.
                int expected = 0;
                for (std::size_t k = 0; k < read.size(); ++k)
                    expected += read[k] != block[k];
                VTArrayRef<int> received = toArray(read);
                int corrected = -1;
                ASSERT_TRUE(decoder.decode(received, f.checkLength, &corrected)) << ends.size();
                EXPECT_EQ(corrected, expected);
                EXPECT_EQ(toVector(received), block);
            }
        }
    }
}

TEST(ReedSolomonTest, EveryErrorCountCorrectsOrRefusesSoundly)
{
    // Up to capacity the block comes back; beyond it the decoder refuses, or
    // lands on another codeword no further than capacity from what it read.
    std::mt19937 random(29);
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        ReedSolomonDecoder decoder(f.field);
        const int capacity = f.checkLength / 2;
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<int> data;
            for (int i = 0; i < f.dataLength; ++i)
                data.push_back(static_cast<int>(random() % static_cast<unsigned>(f.size)));
            const std::vector<int> block = encode(data, f.checkLength, f.primitive, f.size, f.base);
            // The second bound keeps damaged from being asked for more distinct positions than the
            // block has.
            for (int errors = 1; errors <= capacity + 3 && errors <= static_cast<int>(block.size()); ++errors) {
                SCOPED_TRACE(errors);
                // Kept apart from received, which decode overwrites, so that the corrections can
                // be counted afterwards.
                const std::vector<int> read = damaged(block, errors, f.size, random);
                VTArrayRef<int> received = toArray(read);
                int corrected = -1;
                const bool decoded = decoder.decode(received, f.checkLength, &corrected);
                if (errors <= capacity) {
                    ASSERT_TRUE(decoded);
                    EXPECT_EQ(corrected, errors);
                    EXPECT_EQ(toVector(received), block);
                    continue;
                }
                // Past capacity a refusal is also a right answer, so only accepted words are
                // examined.
                if (decoded)
                    expectNearbyCodeword(decoder, read, received, f.checkLength, corrected);
            }
        }
    }
}

TEST(ReedSolomonTest, FewCheckWordsPastCapacityLandOnANearbyCodewordOrFail)
{
    // With an odd count of check words a pattern of one error past half of
    // them is still located often; taking it makes another codeword of the
    // word. With few check words the search also settles on locations and
    // magnitudes that fit only some of the syndromes, leaving no codeword at
    // all. A decoder may land on another codeword within half the check
    // words, never further and never on a word that is none.
    const FieldCase cases[] = {
        {"Aztec one full layer", GenericGF::AZTEC_DATA_6, 0x43, 64, 1, 18, 3},
        {"Aztec compact one layer", GenericGF::AZTEC_DATA_6, 0x43, 64, 1, 13, 4},
        {"Aztec compact two layers", GenericGF::AZTEC_DATA_6, 0x43, 64, 1, 36, 4},
        {"Aztec compact mode message", GenericGF::AZTEC_PARAM, 0x13, 16, 1, 2, 5},
        {"DataMatrix 10x10", GenericGF::DATA_MATRIX_FIELD_256, 0x12D, 256, 1, 3, 5},
        {"QR 1-L", GenericGF::QR_CODE_FIELD_256, 0x11D, 256, 0, 19, 7},
    };
    std::mt19937 random(53);
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReedSolomonDecoder decoder(c.field);
        const int capacity = c.checkLength / 2;
        // Landing on another codeword depends on the random data and damage, so many trials are
        // made for each shape.
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<int> data;
            for (int i = 0; i < c.dataLength; ++i)
                data.push_back(static_cast<int>(random() % static_cast<unsigned>(c.size)));
            const std::vector<int> block = encode(data, c.checkLength, c.primitive, c.size, c.base);
            // With 3 check words the capacity is 1, so 2, 3 and 4 errors are tried.
            for (int errors = capacity + 1; errors <= capacity + 3; ++errors) {
                SCOPED_TRACE(testing::Message() << "trial " << trial << ", errors " << errors);
                const std::vector<int> read = damaged(block, errors, c.size, random);
                VTArrayRef<int> received = toArray(read);
                int corrected = -1;
                if (decoder.decode(received, c.checkLength, &corrected))
                    expectNearbyCodeword(decoder, read, received, c.checkLength, corrected);
            }
        }
    }
}

TEST(ReedSolomonTest, SyndromesThatLocateNoErrorAreRefused)
{
    // Damage by the product of (x - root) over the upper half of the check
    // roots: the upper syndromes vanish, the lower ones do not. No word
    // within the correction capacity has such syndromes, so the block must
    // be refused rather than taken as read.
    std::mt19937 random(41);
    for (const FieldCase& f : fields()) {
        SCOPED_TRACE(f.name);
        std::vector<int> data;
        for (int i = 0; i < f.dataLength; ++i)
            data.push_back(static_cast<int>(random() % static_cast<unsigned>(f.size)));
        const std::vector<int> block = encode(data, f.checkLength, f.primitive, f.size, f.base);
        // Holds the product's coefficients from the highest power down, starting as the constant 1
        // and growing by one with each root.
        std::vector<int> damage{1};
        // For 5 check words and base 1, i runs from 2 to 4, giving the generator's powers 3, 4 and
        // 5 as roots; powers 1 and 2 keep nonzero syndromes.
        for (int i = f.checkLength / 2; i < f.checkLength; ++i) {
            const int root = slowPower(i + f.base, f.primitive, f.size);
            std::vector<int> next(damage.size() + 1, 0);
            // Multiplies by (x - root), where subtraction is XOR: next[k] takes the part
            // multiplied by x, next[k + 1] the part multiplied by root.
            for (std::size_t k = 0; k < damage.size(); ++k) {
                next[k] ^= damage[k];
                next[k + 1] ^= slowMultiply(damage[k], root, f.primitive, f.size);
            }
            damage = next;
        }
        // Guards the unsigned subtraction below, which would wrap if the damage were longer than
        // the block.
        ASSERT_LE(damage.size(), block.size());
        std::vector<int> damaged = block;
        // Aligned at the block's end, because the last symbol is the constant term, just as the
        // last coefficient of damage is.
        for (std::size_t k = 0; k < damage.size(); ++k)
            damaged[block.size() - damage.size() + k] ^= damage[k];
        ASSERT_NE(damaged, block);
        ReedSolomonDecoder decoder(f.field);
        int corrected = -3;
        EXPECT_FALSE(decoder.decode(toArray(damaged), f.checkLength, &corrected));
        // A refusal must leave the count as the caller set it.
        EXPECT_EQ(corrected, -3);
    }
}

}  // namespace
