#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "GridImages.h"
#include "SamplingImages.h"
#include "api/KJQModuleLoader.h"
#include "falvex/VTTransform.h"
#include "sampling/KJQMicroQRModuleSampler.h"
#include "twod/qr/MicroQRDecoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

std::string Decode(const VTRef<zxing::BitMatrix>& bits)
{
    if (!bits)
        return std::string();
    VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*bits);
    zxing::qrcode::MicroQRDecoder decoder(zxing::MM_NORMAL);
    VTRef<zxing::DecoderResult> result = decoder.decode(copy);
    return result ? result->getText() : std::string();
}

std::vector<VTRef<KJQSamplerResult>> SampleZone(const VTRef<VTMatrix>& binary, const VTRef<VTMatrix>& grey,
                                                const KJQ_CodeArea& area)
{
    std::vector<VTRef<KJQSamplerResult>> results;
    VTRef<VTMatrix> greyOut;
    MicroQRSampling(results, binary, grey, greyOut, &area, nullptr);
    return results;
}

}  // namespace

TEST(MicroQRSampling, GeneratorSymbolsGiveTheirModules)
{
    // Both generators, M1 to M4, 4 to 8 pixels a module, upright or turned
    // by quarter turns (the grid then comes out turned the same way). The
    // box corners come from the first dark pixels near the image corners and
    // only the bottom-right one is completed: a turned symbol needs a dark
    // module in its own bottom-right (data) corner, so the text is chosen so.
    for (int version = 1; version <= 4; ++version) {
        for (int generator = 0; generator < 2; ++generator) {
            samplingtest::Degradation d;
            d.keepTurn = true;
            // M1 centred in its image starts the white-rectangle search
            // inside the finder's separator: the box then comes from the
            // finder pattern, which needs the symbol upright.
            const int quarter = version == 1 ? 0 : (version + generator) % 4;
            d.degrees = 90.0 * quarter;
            const int pixels = 4 + (version + 2 * generator) % 5;
            samplingtest::SymbolImage symbol;
            std::string text;
            for (int variant = 0; variant < 40; ++variant) {
                text = std::to_string(10000 + 1000 * version + variant);
                symbol = generator == 0
                             ? samplingtest::MakeQrencode(text, version, version == 1 ? 'L' : 'M', pixels, true, d)
                             : samplingtest::MakeZint(text, "-b 97 --vers=" + std::to_string(version), pixels, d);
                ASSERT_TRUE(symbol.ok()) << text;
                const int last = symbol.dimension - 1;
                if (quarter == 0 || symbol.modules->get(last, last))
                    break;
            }
            const std::string what = std::string(generator == 0 ? "qrencode" : "zint") + " M" +
                                     std::to_string(version) + " at " + std::to_string(pixels) + " px, " +
                                     d.describe() + ", text " + text;
            ASSERT_EQ(9 + 2 * version, symbol.dimension) << what;
            const std::vector<VTRef<KJQSamplerResult>> results =
                SampleZone(symbol.binary, symbol.grey, symbol.zone(false));
            // The box's candidate comes first.
            ASSERT_FALSE(results.empty()) << what;
            const VTRef<KJQSamplerResult>& r = results.front();
            EXPECT_EQ(symbol.dimension, r->getDimension()) << what;
            EXPECT_EQ(0, r->getDimensionY()) << what;
            ASSERT_TRUE(r->getBits()) << what;
            EXPECT_EQ(0, samplingtest::DifferingModules(*r->getBits(), *samplingtest::Turned(*symbol.modules, quarter)))
                << what;
            if (quarter == 0) {
                EXPECT_EQ(text, Decode(r->getBits())) << what;
            }
            EXPECT_EQ(4u, r->getPoints().size()) << what;
        }
    }
}

TEST(MicroQRSampling, SymbolsInPerspectiveReadFromTheirOutline)
{
    // One side shortened: the white-rectangle box is no parallelogram then,
    // and its size over the finder's module size can give the next version.
    // The reader takes the first candidate that decodes.
    struct Case {
        int version;
        int pixels;
        double perspective;
        double degrees;
    };
    const Case cases[] = {{2, 8, 0.12, 0}, {3, 6, 0.15, 90}, {4, 6, 0.10, 0}, {4, 8, 0.16, 180}, {4, 5, 0.12, 270}};
    for (const Case& c : cases) {
        for (int generator = 0; generator < 2; ++generator) {
            samplingtest::Degradation d;
            d.perspective = c.perspective;
            d.degrees = c.degrees;
            const std::string text =
                "80" + std::to_string(c.version) + std::to_string(generator) + std::to_string(c.pixels);
            const samplingtest::SymbolImage symbol =
                generator == 0 ? samplingtest::MakeQrencode(text, c.version, 'L', c.pixels, true, d)
                               : samplingtest::MakeZint(text, "-b 97 --vers=" + std::to_string(c.version), c.pixels, d);
            ASSERT_TRUE(symbol.ok()) << text;
            const std::string what = std::string(generator == 0 ? "qrencode" : "zint") + " M" +
                                     std::to_string(c.version) + ", " + d.describe();
            std::string read;
            for (const VTRef<KJQSamplerResult>& r : SampleZone(symbol.binary, symbol.grey, symbol.zone(false)))
                if (read.empty())
                    read = Decode(r->getBits());
            EXPECT_EQ(text, read) << what;
        }
    }
}

TEST(MicroQRSampling, VersionFromTheMeasuredSize)
{
    EXPECT_EQ(13, KJQMicroQRModuleSampler::dimensionForMeasuredSize(12.6f, 13.4f));
    EXPECT_EQ(17, KJQMicroQRModuleSampler::dimensionForMeasuredSize(22.0f, 22.0f));
    EXPECT_EQ(11, KJQMicroQRModuleSampler::dimensionForMeasuredSize(9.4f, 10.2f));
    EXPECT_EQ(-1, KJQMicroQRModuleSampler::dimensionForMeasuredSize(9.4f, 9.4f));
    EXPECT_EQ(15, KJQMicroQRModuleSampler::dimensionForMeasuredSize(8.0f, 15.9f));
}

TEST(MicroQRSampling, LargeModulesVoteSmallOnesReadOnePixel)
{
    // Flip the one pixel each module centre maps onto: with 6-pixel modules
    // the 3 x 3 vote outweighs it, with 4.9-pixel modules the bit follows.
    VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("VOTE", 3, 'M', true);
    ASSERT_TRUE(grid);
    for (const double pixels : {6.0, 4.9}) {
        samplingtest::GridImage image = samplingtest::RenderGrid(*grid, pixels > 5 ? 6 : 5);
        if (pixels < 5) {
            cv::Mat smaller;
            cv::resize(image.binary->GetMat(), smaller, cv::Size(), 0.98, 0.98, cv::INTER_NEAREST);
            image.binary = MakeRef<VTMatrix>(smaller);
            image.grey = MakeRef<VTMatrix>(cv::Mat(255 - smaller));
        }
        auto sampler = MakeRef<KJQMicroQRModuleSampler>(image.binary, image.grey, nullptr);
        KJQ_CodeArea area(image.binary->cols(), image.binary->rows());
        std::vector<VTRef<KJQSamplerResult>> results = sampler->SupplementLocationInfo(&area);
        ASSERT_FALSE(results.empty()) << pixels;
        ASSERT_EQ(pixels >= 5, results.front()->getModuleSize() >= 5.0f) << results.front()->getModuleSize();
        const int d = results.front()->getDimension();
        ASSERT_EQ(15, d);
        std::vector<VTPoint_<float>> centres;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                centres.emplace_back(x + 0.5f, y + 0.5f);
        std::vector<VTPoint_<float>> mapped;
        VTTransform::VTPerspectiveTransform(centres, mapped, results.front()->getTransform().get());
        cv::Mat& m = image.binary->GetMat();
        for (const auto& p : mapped)
            m.at<unsigned char>(static_cast<int>(p.y), static_cast<int>(p.x)) ^= 255;
        VTRef<VTMatrix> greyOut;
        sampler->BarcodeModuleSampling(results, greyOut);
        ASSERT_FALSE(results.empty());
        const int flipped = samplingtest::DifferingModules(*results.front()->getBits(), *grid);
        EXPECT_EQ(pixels > 5 ? 0 : d * d, flipped) << pixels;
    }
}

TEST(MicroQRSampling, GrownBoxMustStayInsideTheImage)
{
    // No quiet zone on the right: the box grown from the finder pattern
    // may reach the last column but not beyond.
    VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("12", 1, 'L', true);
    ASSERT_TRUE(grid);
    const samplingtest::GridImage full = samplingtest::RenderGrid(*grid, 4, 3);
    const int symbolRight = full.quiet + 11 * 4;
    // Cut at the symbol's right edge: the box grows to the last column.
    const cv::Mat padded = full.binary->GetMat();
    const cv::Mat exact = padded.colRange(0, symbolRight).clone();
    auto exactImage = MakeRef<VTMatrix>(exact);
    auto exactSampler = MakeRef<KJQMicroQRModuleSampler>(exactImage, VTRef<VTMatrix>(), nullptr);
    int left = 0, right = 0, top = 0, bottom = 0;
    const float cx = full.quiet + 3.5f * 4, cy = full.quiet + 3.5f * 4;
    exactSampler->findSymbolBorder(MakeRef<zxing::ResultPoint>(cx, cy), 4.0f, left, right, top, bottom);
    EXPECT_EQ(exact.cols - 1, right);
    EXPECT_EQ(full.quiet + 43, bottom);
    EXPECT_EQ(full.quiet, left);
    EXPECT_EQ(full.quiet, top);

    // Cut two modules earlier: the start box already reaches the width.
    const cv::Mat cut = padded.colRange(0, symbolRight - 8).clone();
    auto cutImage = MakeRef<VTMatrix>(cut);
    auto sampler = MakeRef<KJQMicroQRModuleSampler>(cutImage, VTRef<VTMatrix>(), nullptr);
    sampler->findSymbolBorder(MakeRef<zxing::ResultPoint>(cx, cy), 4.0f, left, right, top, bottom);
    EXPECT_EQ(cut.cols, right);
    EXPECT_EQ(full.quiet, left);
    EXPECT_EQ(full.quiet, top);
    const KJQ_CodeArea area = full.zone(false);
    EXPECT_TRUE(SampleZone(cutImage, VTRef<VTMatrix>(), area).empty());
}

TEST(MicroQRSampling, EntryTableSamplesThroughPlainPointers)
{
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    ASSERT_NE(nullptr, table.Entries().MicroQRSampling);
    const samplingtest::SymbolImage symbol =
        samplingtest::MakeQrencode("TABLE", 2, 'M', 5, true, samplingtest::Degradation());
    ASSERT_TRUE(symbol.ok());
    VTMatrix binary = *symbol.binary;
    VTMatrix grey = *symbol.grey;
    // Held by a reference, as the reader holds it: the call must leave its
    // count alone.
    auto samplingRef = MakeRef<VTMatrix>();
    VTMatrix& sampling = *samplingRef;
    const KJQ_CodeArea area = symbol.zone(false);
    std::vector<entry::ObjectRef> objects;
    table.KJQ_MicroQRSampling(objects, &binary, &grey, &sampling, const_cast<KJQ_CodeArea*>(&area), nullptr);
    EXPECT_EQ(1, samplingRef->GetReferenceCount());
    ASSERT_FALSE(objects.empty());
    auto* result = dynamic_cast<KJQSamplerResult*>(objects.front().get());
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->getBits());
    EXPECT_EQ(0, samplingtest::DifferingModules(*result->getBits(), *symbol.modules));
    EXPECT_EQ("TABLE", Decode(result->getBits()));
    // The sampling image holds each module's grey value.
    ASSERT_EQ(13, sampling.rows());
    ASSERT_EQ(13, sampling.cols());
    EXPECT_LT(sampling.GetMat().at<unsigned char>(0, 0), 100);    // finder corner: dark
    EXPECT_GT(sampling.GetMat().at<unsigned char>(1, 1), 150);    // its light ring
    EXPECT_GT(result->getConfScore(), 90);
}
