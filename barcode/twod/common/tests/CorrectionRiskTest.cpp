#include <gtest/gtest.h>

#include <vector>

#include "ostrune/VTArray.h"
#include "twod/common/CorrectionRisk.h"
#include "twod/common/GenericGF.h"
#include "twod/common/ReedSolomonDecoder.h"

namespace {

using veltrosan::VTArrayRef;
using zxing::GenericGF;
using zxing::ReedSolomonDecoder;
using zxing::correctionRisk;

TEST(CorrectionRiskTest, IsTheShareOfAllWordsDecodedWithNoLargerCorrection)
{
    // Every word of five 3-bit symbols through the decoder: the share taken
    // to a codeword by at most e corrections flipping at most b bits in all
    // is what the risk tells for a correction of e codewords and b bits.
    const GenericGF field(0xB, 8, 1);
    ReedSolomonDecoder decoder(&field);
    constexpr int kLength = 5, kSymbolBits = 3, kWords = 1 << (kLength * kSymbolBits);
    for (int checkWords : {2, 4}) {
        SCOPED_TRACE(checkWords);
        const int capacity = checkWords / 2;
        // decoded[e][b]: words corrected in e codewords and b bits.
        std::vector<std::vector<int>> decoded(static_cast<std::size_t>(capacity) + 1,
                                              std::vector<int>(capacity * kSymbolBits + 1, 0));
        for (int word = 0; word < kWords; ++word) {
            VTArrayRef<int> received(kLength);
            for (int i = 0; i < kLength; ++i)
                received[i] = (word >> (kSymbolBits * i)) & 7;
            int corrected = 0;
            if (!decoder.decode(received, checkWords, &corrected))
                continue;
            int bits = 0;
            for (int i = 0; i < kLength; ++i)
                bits += __builtin_popcount(static_cast<unsigned>(received[i] ^ ((word >> (kSymbolBits * i)) & 7)));
            ASSERT_LE(corrected, capacity);
            ++decoded[static_cast<std::size_t>(corrected)][static_cast<std::size_t>(bits)];
        }
        for (int e = 1; e <= capacity; ++e) {
            for (int b = e; b <= e * kSymbolBits; ++b) {
                int within = 0;
                for (int f = 0; f <= e; ++f)
                    for (int c = 0; c <= b; ++c)
                        within += decoded[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)];
                EXPECT_NEAR(correctionRisk(kLength, checkWords, kSymbolBits, e, b),
                            static_cast<double>(within) / kWords, 1e-9)
                    << e << " codewords, " << b << " bits";
            }
        }
    }
}

}  // namespace
