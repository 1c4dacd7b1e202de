// Rows carry widths in 1/10000 of their span (rows of this decoder) or in
// tenths of a pixel (rows of the driver's width lists). A matcher that
// compares widths only as ratios reads both alike.
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/tests/OnedTestDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "ostrune/MathUtils.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Code 128 read as module runs: every character spans 11 modules in six
// elements, the stop 13 in seven, so each element's modules follow from its
// share of its character, whatever unit the widths are in.
std::vector<int> Code128Modules(const std::vector<int>& widths)
{
    std::vector<int> modules;
    size_t i = 0;
    while (i < widths.size()) {
        const bool stop = widths.size() - i == 7;
        const size_t count = stop ? 7 : 6;
        if (widths.size() - i < count)
            return {};
        long long sum = 0;
        for (size_t k = 0; k < count; ++k)
            sum += widths[i + k];
        if (sum <= 0)
            return {};
        for (size_t k = 0; k < count; ++k)
            modules.push_back(MathUtils::round(static_cast<float>(widths[i + k] * (stop ? 13 : 11)) /
                                               static_cast<float>(sum)));
        i += count;
    }
    return modules;
}

class OnedRowUnits : public symboltools::ScratchDirTest {};

TEST_F(OnedRowUnits, Code128RowReadsTheSameInBothUnits)
{
    for (const char* magick : {"", "-rotate 1 -blur 0x0.6"}) {
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "Code128 test", 3, magick);
        ASSERT_TRUE(symbol.binary);
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        KJQ_CodeArea area(w, h);
        const VTPoint_<int> corners[4] = {{10, h / 3}, {w - 11, h / 3}, {w - 11, 2 * h / 3}, {10, 2 * h / 3}};
        area.SetVertices(corners);
        area.moduleSize = 3.0f;
        area.angle = 0;
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(symbol.binary, BF_CODE_128, &area);
        KJQOnedRowDecoder row(decoder.get(), symbol.binary.get(), &area, false, 0.5f);
        ASSERT_EQ(row.segments.size(), symbol.moduleRuns.size()) << magick;

        std::vector<int> spanUnits, pixelTenths;
        for (const auto& s : row.segments) {
            spanUnits.push_back(s.normalizedLength);
            pixelTenths.push_back(s.length * 10);
        }
        EXPECT_EQ(KJQOnedRowDecoder::kSegmentUnit, OnedSegmentUnit::SpanTenThousandths);
        EXPECT_EQ(Code128Modules(spanUnits), symbol.moduleRuns) << magick;
        EXPECT_EQ(Code128Modules(pixelTenths), symbol.moduleRuns) << magick;
    }
}

}  // namespace
