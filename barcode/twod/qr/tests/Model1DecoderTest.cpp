/*
 * Builds model 1 symbols from known text with wrong codewords in their blocks and checks that a
 * decoder told to expect model 1 returns the text, the level and the number of corrections. One
 * loop takes each table row from text to grid to result. A row that gives no grid or no result is
 * recorded as a failure and skipped, so later rows still run.
 */
#include <string>

#include <gtest/gtest.h>

#include "testsupport/Model1Symbol.h"
#include "twod/qr/Decoder.h"

namespace {

using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::DecoderResult;
using zxing::qrcode::Decoder;
using zxing::qrcode::ErrorCorrectionLevel;

TEST(Model1DecoderTest, LevelsOfSeveralBlocksDecodeWithErrorsInEveryBlock)
{
    using L = ErrorCorrectionLevel;
    const struct {
        symboltools::Model1Layout layout;
        int mask;
        int errors;  // changed codewords per block
    } cases[] = {
        {{1, L::L, 1, 19, 7}, 2, 3},     // one block
        {{5, L::H, 2, 23, 44}, 7, 12},   // two blocks
        {{6, L::M, 2, 53, 32}, 1, 9},
        {{7, L::H, 3, 24, 46}, 4, 11},   // two of the symbol's codewords left over
        {{10, L::Q, 3, 61, 58}, 0, 14},  // a 16-bit byte count
        {{13, L::L, 3, 144, 36}, 5, 8},  // the symbol holds two codewords more than level L uses
        {{14, L::H, 6, 35, 66}, 3, 16},
    };
    for (const auto& c : cases) {
        const symboltools::Model1Layout& layout = c.layout;
        SCOPED_TRACE("version " + std::to_string(layout.version) + " level " + layout.level.name());
        std::string text;
        // Text fills half the data codewords, which leaves room for the mode and count bits:
        // version 10 gets 3 * 61 / 2 = 91 letters.
        for (int i = 0; static_cast<int>(text.size()) < layout.blocks * layout.data / 2; ++i)
            text += static_cast<char>('A' + (i * 7 + layout.version) % 26);
        const VTRef<BitMatrix> grid = symboltools::model1Symbol(layout, c.mask, text, c.errors);
        if (!grid) {
            ADD_FAILURE() << "the parser reads too few codewords from the grid";
            continue;
        }
        Decoder decoder(zxing::MM_NORMAL, true);
        VTRef<DecoderResult> result = decoder.decode(grid, false);
        if (!result) {
            ADD_FAILURE() << "not decoded";
            continue;
        }
        EXPECT_EQ(result->getText(), text);
        EXPECT_EQ(result->getECLevel(), layout.level.name());
        EXPECT_EQ(result->getErrorsCorrected(), layout.blocks * c.errors);
        // Shows that the text came from a model 1 reading, not from the fallback to model 2.
        EXPECT_TRUE(decoder.isQRM1());
    }
}

}  // namespace
