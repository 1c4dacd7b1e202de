#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"
#include "oned/KJQDataBarStackedDecoder.h"
#include "oned/KJQDatabarLimitedFragmentDecoder.h"
#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/TurnedZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// A DataBar zone set up as the decode driver sets it up: the format the
// decoder reads with and its fragment decoder.
template <typename Decoder>
ScanZone DataBarZone(LinearSymbol symbol, std::uint64_t format, float moduleSize,
                     const VTPoint_<int>* corners = nullptr)
{
    ScanZone zone = ZoneOver(std::move(symbol), format, moduleSize, corners);
    if (!zone.symbol.binary)
        return zone;
    auto decoder = VTRef<Decoder>(new Decoder(nullptr, zone.area.get(), nullptr));
    decoder->mBinImage = zone.symbol.binary;
    decoder->mBarcodeFormat = format;
    decoder->mFragmentDecoder = format == BF_GS1_DATABAR_LIMITED
                                    ? static_cast<KJQIFragmentDecoder*>(DatabarLimitedFragmentDecoder)
                                    : DataBarOmnidirectionalFragmentDecoder;
    zone.decoder = decoder;
    return zone;
}

// Binarisation blocks wider than DataBar's widest bar (8 modules).
int BlockFor(double pixelsPerModule)
{
    return static_cast<int>(24.0 * pixelsPerModule);
}

struct DataBarCase {
    int type;
    const char* data;
    std::uint64_t decodeAs;
    int height;  // modules
    std::uint64_t reported;
};

// Reads a case with the decoder the driver picks for its format.
VTRef<zxing::Result> ReadCase(LinearSymbol symbol, const DataBarCase& c, float moduleSize)
{
    ScanZone zone = c.decodeAs == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL
                        ? DataBarZone<KJQDataBarStackedDecoder>(std::move(symbol), c.decodeAs, moduleSize)
                        : DataBarZone<KJQDatabarDecoder>(std::move(symbol), c.decodeAs, moduleSize);
    return zone.symbol.binary ? DecodeZone(zone) : VTRef<zxing::Result>();
}

class OnedDataBarDecoder : public symboltools::ScratchDirTest {};

}  // namespace

TEST_F(OnedDataBarDecoder, ZintSymbolsGiveTheirGtinAndFormat)
{
    const DataBarCase cases[] = {
        {29, "0950110153000", BF_GS1_DATABAR_OMNIDIRECTIONAL, 33, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, "2012345678901", BF_GS1_DATABAR_OMNIDIRECTIONAL, 26, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, "2012345678901", BF_GS1_DATABAR_OMNIDIRECTIONAL, 24, BF_GS1_DATABAR_TRUNCATED},
        {29, "0000000000017", BF_GS1_DATABAR_OMNIDIRECTIONAL, 13, BF_GS1_DATABAR_TRUNCATED},
        {30, "1501234567890", BF_GS1_DATABAR_LIMITED, 10, BF_GS1_DATABAR_LIMITED},
        {79, "0950110153000", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 13, BF_GS1_DATABAR_STACKED},
        {80, "0950110153000", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 69, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 38, BF_GS1_DATABAR_STACKED},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 42, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
    };
    for (const DataBarCase& c : cases) {
        for (double ppm : {2.0, 3.0, 4.0}) {
            SCOPED_TRACE(std::string(c.data) + " h" + std::to_string(c.height) + " ppm " + std::to_string(ppm));
            LinearSymbol symbol = RenderLinear(m_dir, c.type, c.data, ppm, "", 20, c.height, BlockFor(ppm));
            ASSERT_TRUE(symbol.binary);
            VTRef<zxing::Result> result = ReadCase(symbol, c, static_cast<float>(ppm));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->getText(), std::string(c.data) + CheckDigitOf(c.data));
            EXPECT_EQ(static_cast<std::uint64_t>(result->getBarcodeFormat()), c.reported);
        }
    }
}

// The decode unit reads a zone binarised by local blocks, then by one
// threshold; the code area is the bar region.
template <typename Decoder>
VTRef<zxing::Result> ReadTurned(TurnedZone& turned, std::uint64_t format)
{
    for (LinearSymbol* binary : {&turned.zone, &turned.thresholded}) {
        if (!binary->binary)
            continue;
        const std::vector<VTPoint_<int>> bars = BarBox(*binary->binary, true);
        ScanZone zone = DataBarZone<Decoder>(*binary, format, turned.moduleSize, bars.data());
        VTRef<zxing::Result> result = DecodeZone(zone);
        if (result)
            return result;
    }
    return {};
}

TEST_F(OnedDataBarDecoder, TurnedBlurredNoisyAndDistortedSymbolsAreRead)
{
    struct Symbol {
        int type;
        const char* data;
        std::uint64_t format;
    };
    const Symbol symbols[] = {
        {29, "0950110153000", BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {30, "1501234567890", BF_GS1_DATABAR_LIMITED},
    };
    std::vector<Degradation> degradations(6);
    degradations[1].rotate = 3.0;
    degradations[2].rotate = 357.0;
    degradations[2].blur = 0.8;
    degradations[3].rotate = 180.0;
    degradations[3].noise = 0.4;
    degradations[4].rotate = 90.0;
    degradations[5].perspective = true;
    for (const Symbol& s : symbols)
        for (size_t k = 0; k < degradations.size(); ++k)
            for (int ppm = 2; ppm <= 4; ++ppm) {
                SCOPED_TRACE(std::string(s.data) + " degradation " + std::to_string(k) + " at " + std::to_string(ppm));
                TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, degradations[k]);
                ASSERT_TRUE(turned.zone.binary);
                VTRef<zxing::Result> result = ReadTurned<KJQDatabarDecoder>(turned, s.format);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getText(), std::string(s.data) + CheckDigitOf(s.data));
            }
}
