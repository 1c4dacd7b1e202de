#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SamplingImages.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQModuleLoader.h"
#include "sampling/AztecSampler.h"
#include "twod/aztec/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Read {
    VTRef<AztecSamplerResult> result;
    VTRef<AztecSampler> sampler;
    std::string text;
};

std::string DecodeText(const VTRef<AztecSamplerResult>& result)
{
    if (!result || !result->getBits())
        return std::string();
    zxing::aztec::Decoder decoder;
    VTRef<zxing::DecoderResult> decoded = decoder.decode(result);
    return decoded ? decoded->getText() : std::string();
}

// Supplements the symbol's zone, samples it and decodes the grid.
Read ReadSymbol(const samplingtest::SymbolImage& symbol, const DecodeUnitSettings* settings = nullptr)
{
    Read read;
    read.sampler = MakeRef<AztecSampler>(symbol.binary, symbol.grey, settings);
    KJQ_CodeArea area = symbol.zone(false);
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    read.result = read.sampler->SupplementLocationInfo(&area, nullptr);
    if (read.result && read.result->getNBLayers() > 0) {
        // Until the bound detector tightens them, the corners are the centres
        // of the corner modules: map module centres onto them.
        const ResultPointList& p = read.result->points;  // up-left, up-right, down-right, down-left
        const ResultPointList c = {p[1], p[2], p[3], p[0]};
        const int s = read.sampler->shift;
        read.result->setTransForm(read.sampler->createTransform(c[s], c[(s + 1) % 4], c[(s + 3) % 4], c[(s + 2) % 4],
                                                                read.result->getDimension(), 0));
    }
    VTRef<VTMatrix> greyOut;
    if (read.result && read.sampler->BarcodeModuleSampling(read.result, greyOut))
        read.text = DecodeText(read.result);
    return read;
}

// zint's --vers: 1-4 compact, 5-36 full range with 1-32 layers.
std::string ZintVersion(bool compact, int layers)
{
    return "-b 92 --vers=" + std::to_string(compact ? layers : layers + 4);
}

}  // namespace

TEST(AztecSampler, Diagnostic)
{
    struct Case {
        bool compact;
        int layers;
        int pixels;
        double degrees;
    };
    const Case cases[] = {{true, 1, 4, 0}, {true, 2, 5, 0}, {true, 3, 3, 0}, {true, 4, 6, 90},
                          {false, 1, 4, 0}, {false, 4, 4, 180}, {false, 5, 3, 0}, {false, 12, 3, 270},
                          {false, 32, 3, 0}, {true, 2, 4, 10}, {false, 5, 5, 45}};
    for (const Case& c : cases) {
        samplingtest::Degradation d;
        d.keepTurn = true;
        d.degrees = c.degrees;
        const std::string text = "AZTEC" + std::to_string(c.layers);
        const samplingtest::SymbolImage symbol = samplingtest::MakeZint(text, ZintVersion(c.compact, c.layers), c.pixels, d);
        ASSERT_TRUE(symbol.ok());
        Read read = ReadSymbol(symbol);
        std::string bits = "-";
        if (read.result && read.result->getBits()) {
            VTRef<zxing::BitMatrix> want = symbol.modules;
            int best = 1 << 30;
            for (int q = 0; q < 4; ++q) {
                VTRef<zxing::BitMatrix> t = samplingtest::Turned(*want, q);
                int diff = samplingtest::DifferingModules(*read.result->getBits(), *t);
                if (diff >= 0 && diff < best)
                    best = diff;
            }
            bits = std::to_string(best);
        }
        if (read.result) {
            const cv::Point2f e = symbol.modulePoint(0.5f, 0.5f), f = symbol.modulePoint(symbol.dimension - 0.5f, symbol.dimension - 0.5f);
            printf("  img %dx%d expect TL %.1f,%.1f BR %.1f,%.1f got", symbol.binary->cols(), symbol.binary->rows(), e.x, e.y, f.x, f.y);
            for (int i = 0; i < 4; ++i) printf(" (%.0f,%.0f)", read.result->points[i]->getX(), read.result->points[i]->getY());
            printf(" lms %.2f\n", read.sampler->lineModuleSize);
        }
        if (read.result && !read.result->isCompact()) {
            VTRef<AztecSamplerResult> ex = read.sampler->SupplementLocationInfoEx(read.result, nullptr);
            VTRef<VTMatrix> g;
            std::string t2 = ex && read.sampler->BarcodeModuleSampling(ex, g) ? DecodeText(ex) : "-";
            printf("  ex %d text '%s'\n", ex ? 1 : 0, t2.c_str());
        }
        printf("compact %d layers %d px %d deg %.0f: result %d dim %d/%d layers %d shift %d diff %s text '%s'\n",
               c.compact, c.layers, c.pixels, c.degrees, read.result ? 1 : 0,
               read.result ? read.result->getDimension() : 0, symbol.dimension,
               read.result ? read.result->getNBLayers() : -1, read.sampler->shift, bits.c_str(), read.text.c_str());
    }
}
