/*
 * Tests Reed-Solomon correction over the prime fields 929 (PDF417) and 113 (DotCode), together
 * with the polynomial evaluation in ModulusPoly. The encode helper makes valid sequences by
 * polynomial division, the tests damage them in known places, and ErrorCorrection must either
 * restore them exactly or refuse and leave them as they were. Each codeword is a pair of value and
 * tag, and the tag shows which positions were rewritten. The random generators have fixed seeds,
 * so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "twod/pdf417/ErrorCorrection.h"
#include "twod/pdf417/ModulusGF.h"
#include "twod/pdf417/ModulusPoly.h"

using namespace zxing::pdf417;

namespace {

using Codewords = std::vector<std::pair<int, int>>;

// Appends numEC check codewords so that the sequence vanishes at 3^1..3^numEC.
Codewords encode(const std::vector<int>& data, int numEC, int modulus)
{
    // Any modulus other than 929 selects the DotCode field, so callers pass only 929 or 113.
    ModulusGF& field = modulus == 929 ? ModulusGF::PDF417Field() : ModulusGF::DotCodeField();
    // Coefficients are stored highest degree first. Each round multiplies by (x - root): for 929
    // the list {1} becomes {1, 926} with root 3, then {1, 917, 27} with root 9, which is x^2 - 12x
    // + 27.
    std::vector<int> generator{1};
    for (int i = 1; i <= numEC; ++i) {
        std::vector<int> next(generator.size() + 1, 0);
        const int root = field.exp(i);
        for (std::size_t j = 0; j < generator.size(); ++j) {
            next[j] = field.add(next[j], generator[j]);
            next[j + 1] = field.subtract(next[j + 1], field.multiply(generator[j], root));
        }
        generator = next;
    }
    std::vector<int> remainder(data);
    // The zeros shift the data up by numEC places and leave room for the remainder of the long
    // division.
    remainder.resize(data.size() + static_cast<std::size_t>(numEC), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        int coef = remainder[i];
        if (coef == 0)
            continue;
        // The generator's leading coefficient is 1, so coef itself is the quotient digit. Starting
        // at j = 1 leaves the data places as they are, since only the tail is read afterwards.
        for (std::size_t j = 1; j < generator.size(); ++j)
            remainder[i + j] = field.subtract(remainder[i + j], field.multiply(coef, generator[j]));
    }
    Codewords out;
    for (int v : data)
        out.push_back({v, 0x10000 + v});
    // The remainder is negated so that data and check codewords together are divisible by the
    // generator and vanish at its roots. The tags are non-zero here, which lets a test notice when
    // a correction sets one to 0.
    for (std::size_t i = data.size(); i < remainder.size(); ++i)
        out.push_back({field.subtract(0, remainder[i]), 0x10000});
    return out;
}

struct Damage {
    int errors;
    int erasures;
};

class PrimeFieldCorrection : public ::testing::TestWithParam<int> {
protected:
    Codewords make(std::mt19937& rng, int numEC)
    {
        std::uniform_int_distribution<int> value(0, 928);
        std::vector<int> data(40);
        for (int& v : data)
            v = value(rng);
        return encode(data, numEC, 929);
    }
};

TEST_P(PrimeFieldCorrection, CorrectsWithinCapacityAndRefusesBeyond)
{
    const int numEC = GetParam();
    std::mt19937 rng(static_cast<unsigned>(numEC));
    for (int errors = 0; 2 * errors <= numEC; ++errors) {
        // Tries each number of errors both without erasures and with as many as still fit. With 8
        // check codewords and 3 errors that means 0 and 8 - 6 = 2 erasures.
        for (int erasures : {0, numEC - 2 * errors}) {
            SCOPED_TRACE(testing::Message() << "errors " << errors << " erasures " << erasures);
            Codewords original = make(rng, numEC);
            Codewords received = original;
            std::vector<int> positions(original.size());
            for (std::size_t i = 0; i < positions.size(); ++i)
                positions[i] = static_cast<int>(i);
            // Shuffling gives distinct positions. The first ones are reported as erased and the
            // ones after them are damaged without being reported.
            std::shuffle(positions.begin(), positions.end(), rng);
            std::vector<int> erased(positions.begin(), positions.begin() + erasures);
            for (int i = 0; i < erasures + errors; ++i) {
                auto& cell = received[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])];
                // The amount added is never a multiple of 929 for the at most 32 positions
                // touched, so each one really becomes wrong. For i = 30 it is 931, which still
                // shifts the value by 2.
                cell.first = (cell.first + 1 + i * 31) % 929;
            }
            int corrected = -1;
            ErrorCorrection ec(true);
            ASSERT_TRUE(ec.decode(received, numEC, erased, corrected));
            for (std::size_t i = 0; i < original.size(); ++i)
                EXPECT_EQ(original[i].first, received[i].first) << i;
            // Without damage the decoder leaves the counter alone, so it is compared only when
            // something was corrected.
            if (errors + erasures > 0) {
                EXPECT_EQ(errors + erasures, corrected);
            }
        }
    }
    // One error more than the code can hold is refused (or lands on another
    // codeword, which the check then confirms); a refusal restores the values.
    int refused = 0;
    for (int trial = 0; trial < 20; ++trial) {
        Codewords original = make(rng, numEC);
        Codewords received = original;
        // For 8 check codewords this is 5 errors where 4 can be mended. They sit on every other
        // position, and even 17 of them for 32 check codewords end at index 32 of 72.
        const int errors = numEC / 2 + 1;
        for (int i = 0; i < errors; ++i)
            received[static_cast<std::size_t>(i * 2)].first = (received[static_cast<std::size_t>(i * 2)].first + 7) % 929;
        Codewords before = received;
        int corrected = 0;
        ErrorCorrection ec(true);
        if (!ec.decode(received, numEC, {}, corrected)) {
            ++refused;
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(before[i].first, received[i].first);
        } else {
            EXPECT_NE(original, received);
        }
    }
    EXPECT_GT(refused, 15);
}

INSTANTIATE_TEST_SUITE_P(Levels, PrimeFieldCorrection, ::testing::Values(2, 4, 8, 16, 32));

// A two-column MicroPDF417 of 14 rows (nine check codewords) read turned a
// few degrees, with rows taken for others: six erasures and five errors.
// Three syndromes are left beside the erasures, too few to place two errors,
// yet a locator of two roots turned up and "corrected" the reading into
// another codeword.
TEST(PrimeFieldCorrectionEdges, ErrorsBeyondWhatTheSyndromesLeftCanPlaceAreRefused)
{
    Codewords read;
    for (int v : {924, 408, 555, 771, 590, 652, 0, 0,   221, 843, 527, 274, 161, 440,
                  398, 599, 900, 900, 0,   0,   574, 557, 0, 0, 900, 12,  729, 826})
        read.push_back({v, 0});
    // These are the six positions read as 0. They use up six of the nine check codewords, and two
    // unknown errors would need four more where three are left.
    const std::vector<int> erased = {6, 7, 18, 19, 22, 23};
    Codewords received = read;
    int corrected = 0;
    ErrorCorrection ec(true);
    EXPECT_FALSE(ec.decode(received, 9, erased, corrected));
    EXPECT_EQ(read, received);

    // The same six erasures with one error still fit the nine and are mended.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> value(0, 928);
    std::vector<int> data(19);
    for (int& v : data)
        v = value(rng);
    const Codewords original = encode(data, 9, 929);
    received = original;
    for (int position : erased)
        received[static_cast<std::size_t>(position)].first = 0;
    // One error outside the erased positions brings the need to 6 + 2 = 8 of 9 check codewords.
    // The 19 data values plus nine match the length of the reading above.
    received[4].first = (received[4].first + 100) % 929;
    ASSERT_TRUE(ec.decode(received, 9, erased, corrected));
    EXPECT_EQ(7, corrected);
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(original[i].first, received[i].first) << i;
}

TEST(PrimeFieldCorrectionEdges, CodewordsAndLimits)
{
    Codewords clean = encode({1, 2, 3, 4, 5}, 8, 929);
    Codewords copy = clean;
    int corrected = 99;
    ErrorCorrection ec(true);
    EXPECT_TRUE(ec.decode(copy, 8, {}, corrected));
    EXPECT_EQ(99, corrected);  // already a codeword: untouched
    // With no check codewords there is nothing to verify, so the call succeeds, whereas an empty
    // sequence below is refused.
    EXPECT_TRUE(ec.decode(copy, 0, {}, corrected));
    Codewords empty;
    EXPECT_FALSE(ec.decode(empty, 8, {}, corrected));
    // Corrected positions carry tag 0.
    copy[2].first = 700;
    ASSERT_TRUE(ec.decode(copy, 8, {}, corrected));
    EXPECT_EQ(clean[2].first, copy[2].first);
    EXPECT_EQ(0, copy[2].second);
    // The field does not throw on bad operands: a factor outside its range and a division by zero
    // both give 0, so a caller cannot tell this from a true zero.
    EXPECT_EQ(0, ModulusGF::PDF417Field().multiply(-3, 5));
    EXPECT_EQ(0, ModulusGF::PDF417Field().divide(5, 0));
}

// Blocks and check sequences longer than the field's powers reach are
// refused and left as they are; the longest blocks that fit are corrected.
TEST(PrimeFieldCorrectionEdges, BlocksLongerThanTheFieldAreRefused)
{
    struct Case {
        bool pdf417;
        int length;
        int numEC;
    };
    // Powers of 3 repeat after 928 steps modulo 929 and after 112 modulo 113, and two positions
    // with the same power could not be told apart. Lengths 929 and 113 are the first ones over the
    // limit.
    const Case refused[] = {{true, 1000, 8}, {true, 929, 8}, {false, 130, 120}, {false, 200, 10}, {false, 113, 4}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.length) + " codewords, " + std::to_string(c.numEC) + " check codewords");
        Codewords received(static_cast<std::size_t>(c.length), {0, 0});
        // A block of zeros alone would already be a valid codeword. The 7 makes it need
        // correction, so the refusal has to come from the length.
        received[static_cast<std::size_t>(c.length / 2)].first = 7;
        const Codewords before = received;
        int corrected = 0;
        ErrorCorrection ec(c.pdf417);
        EXPECT_FALSE(ec.decode(received, c.numEC, {}, corrected));
        EXPECT_EQ(before, received);
    }
    for (const int modulus : {929, 113}) {
        SCOPED_TRACE(modulus);
        // Data of modulus - 1 - 8 plus eight check codewords gives the longest block that fits:
        // 928 for PDF417 and 112 for DotCode.
        const Codewords clean = encode(std::vector<int>(static_cast<std::size_t>(modulus - 1 - 8), 3), 8, modulus);
        Codewords received = clean;
        received[1].first = (received[1].first + 1) % modulus;
        // Damages the last but one codeword, index 926 of 928 or 110 of 112. With index 1 as the
        // other error, both ends of the block and both data and check codewords are covered.
        int& late = received[static_cast<std::size_t>(modulus - 3)].first;
        late = (late + 2) % modulus;
        int corrected = 0;
        ErrorCorrection ec(modulus == 929);
        ASSERT_TRUE(ec.decode(received, 8, {}, corrected));
        EXPECT_EQ(2, corrected);
        for (std::size_t i = 0; i < clean.size(); ++i)
            EXPECT_EQ(clean[i].first, received[i].first) << i;
    }
}

TEST(PrimeFieldCorrectionEdges, DotCodeFieldIgnoresErasures)
{
    Codewords clean = encode({10, 20, 30, 40, 50, 60}, 10, 113);
    // With six data codewords, index 1 is data while 7 and 12 are check codewords, so both kinds
    // of damage occur.
    for (int position : {1, 7}) {
        Codewords a = clean;
        a[static_cast<std::size_t>(position)].first = (a[static_cast<std::size_t>(position)].first + 5) % 113;
        a[12].first = (a[12].first + 9) % 113;
        Codewords b = a;
        int ca = 0;
        int cb = 0;
        ErrorCorrection ec(false);
        EXPECT_TRUE(ec.decode(a, 10, {}, ca));
        // Positions 0 and 3 are undamaged. Passing them as erasures must give the same values and
        // tags as passing none.
        EXPECT_TRUE(ec.decode(b, 10, {0, 3}, cb));
        EXPECT_EQ(a, b);
        EXPECT_EQ(2, ca);
        for (std::size_t i = 0; i < clean.size(); ++i)
            EXPECT_EQ(clean[i].first, a[i].first);
    }
}

TEST(ModulusPolyEvaluation, EveryPointAtOnceMatchesThePowerSum)
{
    struct Case {
        int modulus;
        std::vector<int> coefficients;  // highest degree first
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 928);
    std::vector<int> long929(300);
    for (int& v : long929)
        v = value(rng);
    // Covers a constant, leading zeros, the largest coefficients, a long random polynomial and the
    // zero polynomial, with small cases in the second field.
    const Case cases[] = {
        {929, {5}},
        {929, {0, 0, 7, 1}},
        {929, {928, 928, 928, 928, 928}},
        {929, long929},
        {113, {1, 0, 112, 3}},
        {113, {0}},
    };
    for (const Case& c : cases) {
        ModulusGF& field = c.modulus == 929 ? ModulusGF::PDF417Field() : ModulusGF::DotCodeField();
        ModulusPoly::Coefficients coefficients;
        for (int v : c.coefficients)
            coefficients.push_back({v, 0});
        const ModulusPoly poly(&field, coefficients);
        // Every element of the field, 0 and 1 included, some twice.
        std::vector<int> points;
        for (int a = 0; a < c.modulus; ++a)
            points.push_back(a);
        // Repeated points must give repeated results in their own places, since values are matched
        // to points by index.
        points.push_back(1);
        points.push_back(0);
        std::vector<int> values;
        poly.evaluateAtEach(points, values);
        ASSERT_EQ(points.size(), values.size());
        for (std::size_t j = 0; j < points.size(); ++j) {
            // An independent reference from the lowest degree upwards, reduced at each step. For
            // {1, 0, 112, 3} at 2 modulo 113 it is 3 + 224 + 0 + 8 = 235, which leaves 9.
            long long sum = 0, power = 1;
            for (std::size_t i = c.coefficients.size(); i-- > 0;) {
                sum = (sum + c.coefficients[i] * power) % c.modulus;
                power = power * points[j] % c.modulus;
            }
            EXPECT_EQ(sum, values[j]) << "modulus " << c.modulus << ", degree " << poly.getDegree() << ", at "
                                      << points[j];
            EXPECT_EQ(poly.evaluateAt(points[j]), values[j]) << "at " << points[j];
        }
    }
}

TEST(ModulusPolyEvaluation, CoefficientsOutsideTheFieldMatchOnePointAtATime)
{
    // Numbers outside 0..928 take one reduction a step, as evaluateAt does,
    // wherever in a long polynomial they sit.
    for (int outside : {-1, -928, 929, 5000}) {
        for (std::size_t at : {std::size_t{0}, std::size_t{6}, std::size_t{10}}) {
            std::vector<int> values(11, 0);
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = static_cast<int>(97 * i + 13) % 929;
            // One coefficient at the start, in the middle or at the end leaves the range, while
            // the other ten stay within 0..928. A single odd value anywhere must therefore be
            // noticed.
            values[at] = outside;
            ModulusPoly::Coefficients coefficients;
            for (int v : values)
                coefficients.push_back({v, 0});
            const ModulusPoly poly(&ModulusGF::PDF417Field(), coefficients);
            std::vector<int> points;
            // Steps of 37 give 26 points from 2 to 927. evaluateAt is the only reference here,
            // because the two methods have to agree even where the coefficients are not field
            // elements.
            for (int a = 2; a < 929; a += 37)
                points.push_back(a);
            std::vector<int> each;
            poly.evaluateAtEach(points, each);
            ASSERT_EQ(points.size(), each.size());
            for (std::size_t j = 0; j < points.size(); ++j)
                EXPECT_EQ(poly.evaluateAt(points[j]), each[j]) << outside << " at " << at << ", point " << points[j];
        }
    }
}

}  // namespace
