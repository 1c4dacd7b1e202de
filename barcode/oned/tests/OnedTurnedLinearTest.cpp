// Turned, blurred, noisy and distorted linear symbols: the page is rectified
// through its known transform and binarised as the decode unit does, then
// read by KJQOnedDecoder::Decode and compared with zxing-cpp's and zbar's
// command-line readers on the same page.
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "falvex/VT_ImageProcess.h"
#include "oned/tests/LinearResultFixtures.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedTurnedLinear : public symboltools::ScratchDirTest {};

struct Peerable {
    int type;
    std::uint64_t format;
    const char* data;
    const char* text;     // null: zint's own text
    const char* zxing;    // ZXingReader's format name, null when it has none
    const char* zbar;     // zbarimg's symbology name, null when it has none
    bool addOn = false;   // compared with zbar's main and add-on symbols
};

const Peerable kSymbols[] = {
    {8, BF_CODE_39, "CODE39", "CODE39", "Code39", "CODE-39"},
    {9, BF_CODE_39_EXTENDED, "Code39+x", "Code39+x", nullptr, nullptr},
    {129, BF_CODE_32, "12345670", nullptr, nullptr, nullptr},
    {25, BF_CODE_93, "CODE93", "CODE93", "Code93", "CODE-93"},
    {20, BF_CODE_128, "Scan 128", "Scan 128", "Code128", "CODE-128"},
    {60, BF_CODE_128, "Scan-60", "Scan-60", "Code128", "CODE-128"},
    {16, BF_CODE_128, "[01]09501101530003", "{GS}0109501101530003", "Code128", "CODE-128"},
    {18, BF_CODABAR, "A12345B", "12345", "Codabar", "Codabar"},
    {1, BF_CODE_11, "123-45", "123-4552", nullptr, nullptr},
    {13, BF_EAN_13, "590123412345", "5901234123457", "EAN-13", "EAN-13"},
    {13, BF_EAN_8, "9638507", "96385074", "EAN-8", "EAN-8"},
    {34, BF_UPC_A, "01234567890", "012345678905", "UPC-A", "UPC-A"},
    {37, BF_UPC_E, "0123456", "01234565", "UPC-E", "UPC-E"},
    {13, BF_EAN_13, "590123412345+12", "5901234123457-12", nullptr, "EAN-13", true},
    {13, BF_EAN_13, "590123412345+12345", "5901234123457-12345", nullptr, "EAN-13", true},
    {34, BF_UPC_A, "01234567890+12", "012345678905-12", nullptr, "UPC-A", true},
    {34, BF_UPC_A, "01234567890+54321", "012345678905-54321", nullptr, "UPC-A", true},
};

struct Degradation {
    double rotate = 0.0;
    double blur = 0.0;
    double noise = 0.0;
    bool perspective = false;
};

// A page and the upright zone the decode unit would cut out of it, binarised
// as its first two attempts do: by local blocks, then by one threshold.
struct TurnedZone {
    std::string pagePath;
    LinearSymbol zone;
    LinearSymbol thresholded;
    float moduleSize = 0.0f;
};

constexpr int kMargin = 20;  // white pixels kept around the ink in the zone

TurnedZone MakeTurnedZone(const std::string& dir, int type, const std::string& data, int ppm, const Degradation& d)
{
    TurnedZone out;
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.data = data;
    request.options = "-b " + std::to_string(type) + " --notext";
    request.moduleSize = ppm;
    request.blurSigma = d.blur;
    request.noise = d.noise;

    // First render upright to learn the ink size, then place it turned.
    request.pageWidth = 1200;
    request.pageHeight = 600;
    request.left = request.top = 0;
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    if (probe.page.empty())
        return out;
    const float w = static_cast<float>(probe.inkSize.width), h = static_cast<float>(probe.inkSize.height);
    const int side = static_cast<int>(std::hypot(w, h)) + 2 * kMargin;
    request.pageWidth = request.pageHeight = side;
    request.left = static_cast<int>((side - w) / 2);
    request.top = static_cast<int>((side - h) / 2);
    const float l = static_cast<float>(request.left), t = static_cast<float>(request.top);
    const cv::Point2f from[4] = {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
    const cv::Point2f centre(l + w / 2, t + h / 2);
    const double a = d.rotate * M_PI / 180.0;
    for (int i = 0; i < 4; ++i) {
        cv::Point2f p = from[i];
        if (d.perspective && i == 0)
            p += cv::Point2f(0.1f * w, 0.1f * h);
        const cv::Point2f q = p - centre;
        request.targets[i] = centre + cv::Point2f(static_cast<float>(q.x * std::cos(a) - q.y * std::sin(a)),
                                                  static_cast<float>(q.x * std::sin(a) + q.y * std::cos(a)));
    }
    request.distort = true;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty())
        return out;
    out.pagePath = dir + "/page.png";
    cv::imwrite(out.pagePath, page.page);

    // Zone pixel (u, v) shows page point H * (l - margin + u, t - margin + v).
    const cv::Mat H = cv::getPerspectiveTransform(from, request.targets);
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, l - kMargin, 0, 1, t - kMargin, 0, 0, 1);
    const cv::Size size(static_cast<int>(w) + 2 * kMargin, static_cast<int>(h) + 2 * kMargin);
    cv::Mat upright;
    cv::warpPerspective(page.page, upright, H * shift, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    VTMatrix source(upright);
    auto binary = MakeRef<VTMatrix>();
    VT_ImageProcess::BinarizeImage(&source, binary.get(), 0, 0, 10, 0, 0, 0, nullptr, nullptr);
    if (binary->empty())
        return out;
    out.zone.binary = binary;
    out.zone.border = kMargin;
    const int threshold = VT_ImageProcess::CalcGrayImageBinarizationThresholdVaule(&source, -1, -1, -1, -1);
    if (threshold >= 0) {
        out.thresholded.binary =
            VT_ImageProcess::BinarizeImageByThresholdValue(&source, static_cast<unsigned char>(threshold), -1);
        out.thresholded.border = kMargin;
    }
    out.moduleSize = static_cast<float>(ppm);
    return out;
}

VTRef<zxing::Result> ReadBinary(const LinearSymbol& binary, float moduleSize, const Peerable& s,
                                const KJQ_BarcodeFormatSpecification* spec)
{
    // The code area a locator gives: the bar region of the rectified zone;
    // with an add-on, which stands lower, all of the ink.
    const std::vector<VTPoint_<int>> bars = BarBox(*binary.binary, s.addOn);
    const std::uint64_t family = s.format == BF_CODE_32 ? std::uint64_t{BF_CODE_39} : s.format;
    ScanZone zone = ZoneOver(binary, family, moduleSize, bars.data());
    DecodeUnitSettings settings;
    settings.barcodeFormat = s.format;
    settings.formatSpecification = spec;
    zone.decoder->mDecodeUnitSettings = &settings;
    return DecodeZone(zone);
}

VTRef<zxing::Result> ReadZone(TurnedZone& turned, const Peerable& s, const KJQ_BarcodeFormatSpecification* spec)
{
    VTRef<zxing::Result> result = ReadBinary(turned.zone, turned.moduleSize, s, spec);
    if (!result && turned.thresholded.binary)
        result = ReadBinary(turned.thresholded, turned.moduleSize, s, spec);
    return result;
}

// The text a peer prints in the kit's form; empty when it read nothing.
std::string ZxingText(const std::string& page, const char* format)
{
    if (format == nullptr)
        return std::string();
    const std::string out = symboltools::run("ZXingReader -1 -format " + std::string(format) + " " +
                                             symboltools::shellQuote(page) + " 2>/dev/null");
    const size_t first = out.find('"'), last = out.rfind('"');
    return first != std::string::npos && last > first ? out.substr(first + 1, last - first - 1) : std::string();
}

std::string ZbarText(const std::string& page, const char* symbology, bool addOn)
{
    if (symbology == nullptr)
        return std::string();
    const std::string out = symboltools::run("zbarimg -q --nodbus -Supca.enable -Supce.enable" +
                                             std::string(addOn ? " -Sean2.enable -Sean5.enable " : " ") +
                                             symboltools::shellQuote(page) + " 2>/dev/null");
    std::string main, extra;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon), text = line.substr(colon + 1);
        if (name == symbology && main.empty())
            main = text;
        else if ((name == "EAN-2" || name == "EAN-5") && extra.empty())
            extra = text;
    }
    if (main.empty() || (addOn && extra.empty()))
        return std::string();
    // zbar keeps Codabar's start and stop characters, which the kit reports apart.
    if (std::string(symbology) == "Codabar" && main.size() >= 2)
        main = main.substr(1, main.size() - 2);
    return addOn ? main + "-" + extra : main;
}

// The kit's text as peers print it: without the leading GS1 marker.
std::string PeerForm(const std::string& text)
{
    const std::string marker = "{GS}";
    return text.compare(0, marker.size(), marker) == 0 ? text.substr(marker.size()) : text;
}

}  // namespace

TEST_F(OnedTurnedLinear, CleanTurnedSymbolsAreReadWithTheirCorners)
{
    auto addOns = AddOnSpecification(true);
    for (const Peerable& s : kSymbols)
        for (double rotate : {0.0, 7.0, 90.0, 183.0})
            for (int ppm = 2; ppm <= 4; ++ppm) {
                SCOPED_TRACE(std::string(s.data) + " turned " + std::to_string(rotate) + " at " + std::to_string(ppm));
                Degradation d;
                d.rotate = rotate;
                TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d);
                ASSERT_TRUE(turned.zone.binary);
                VTRef<zxing::Result> result = ReadZone(turned, s, addOns.get());
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getText(), s.text != nullptr ? s.text : ZintText(m_dir, s.type, s.data));
                // The corners are the bar region's, give or take a module; a
                // merged add-on stands lower than its main symbol, so only its
                // far end is compared.
                const std::vector<VTPoint_<int>> bars = BarBox(*turned.zone.binary, s.addOn);
                const auto& points = result->getResultPoints();
                ASSERT_EQ(points.size(), 4u);
                const int k0 = result->getOndDReverse() ? 2 : 0;
                for (int k = 0; k < 4; ++k) {
                    const VTPoint_<int>& expected = bars[static_cast<size_t>((k + k0) % 4)];
                    EXPECT_NEAR(points[static_cast<size_t>(k)]->getX(), expected.x, ppm + 1) << k;
                    if (!s.addOn) {
                        EXPECT_NEAR(points[static_cast<size_t>(k)]->getY(), expected.y, ppm + 1) << k;
                    }
                }
            }
}

TEST_F(OnedTurnedLinear, DegradedSymbolsReadAtLeastAsOftenAsThePeers)
{
    auto addOns = AddOnSpecification(true);
    const double rotations[4] = {0.0, 7.0, 90.0, 183.0};
    int ours = 0, zxing = 0, zbar = 0;
    int index = 0;
    for (const Peerable& s : kSymbols)
        for (int kind = 0; kind < 3; ++kind, ++index) {
            Degradation d;
            d.rotate = rotations[index % 4];
            d.blur = kind == 0 ? 0.8 : 0.0;
            d.noise = kind == 1 ? 0.4 : 0.0;
            d.perspective = kind == 2;
            const int ppm = 2 + index % 3;
            SCOPED_TRACE(std::string(s.data) + " kind " + std::to_string(kind) + " turned " +
                         std::to_string(d.rotate) + " at " + std::to_string(ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d);
            ASSERT_TRUE(turned.zone.binary);
            VTRef<zxing::Result> result = ReadZone(turned, s, addOns.get());
            const std::string expected = s.text != nullptr ? s.text : ZintText(m_dir, s.type, s.data);
            std::string mine = result ? PeerForm(result->getText()) : std::string();
            std::string byZxing = ZxingText(turned.pagePath, s.zxing);
            std::string byZbar = ZbarText(turned.pagePath, s.zbar, s.addOn);
            // A main symbol or an add-on read without the other is reported
            // alone: a partial reading, compared with its own part only.
            const size_t dash = expected.find('-');
            if (s.addOn && result && result->getText().find('-') == std::string::npos) {
                const std::string& text = result->getText();
                EXPECT_TRUE(text == expected.substr(0, dash) || text == expected.substr(dash + 1)) << text;
                result = VTRef<zxing::Result>();
                mine.clear();
            }
            ours += result ? 1 : 0;
            zxing += byZxing.empty() ? 0 : 1;
            zbar += byZbar.empty() ? 0 : 1;
            if (result) {
                EXPECT_EQ(result->getText(), expected);
            }
            if (result && !byZxing.empty()) {
                EXPECT_EQ(mine, byZxing);
            }
            if (result && !byZbar.empty()) {
                EXPECT_EQ(mine, byZbar);
            }
        }
    EXPECT_GE(ours, std::max(zxing, zbar)) << "zxing " << zxing << ", zbar " << zbar;
    // The peers read this set too; a set neither reads would prove nothing.
    EXPECT_GT(std::max(zxing, zbar), 0);
}
