/*
 * Generated QR, Micro QR and DataMatrix symbols are put through one image fault at a time, or
 * keystone and turn together, and then read by MultiFormatReader. Prepare turns a symbol into the
 * grey and binary pair the readers take, ZoneOf gives the area to search, and Read runs the reader
 * and returns the text, or an empty string for a failure. The text is held against what was
 * encoded, against ReadBySamplerAlone, which decodes the sampler's grids without the reader, and
 * against ZXing reading the same picture from its file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"
#include "sampling/DMSampler.h"
#include "sampling/KJQMicroQRModuleSampler.h"
#include "sampling/KJQQRModuleSampler.h"
#include "twod/datamatrix/Decoder.h"
#include "twod/qr/Decoder.h"
#include "twod/qr/MicroQRDecoder.h"
#include "testsupport/ShellTools.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;
using samplingtest::SymbolImage;

// One row of the symbol table. The make function fixes version and options, so the text has to fit
// the symbol it names.
struct Symbol {
    const char* name;
    ALGBarcodeFormat format;
    const char* zxingFormat;  // empty: the peer has no reader for it
    std::string text;
    SymbolImage (*make)(const std::string& text, const Degradation& d);
};

// The bool before the degradation is true just for the two Micro QR makers; with it, version 2
// means M2 and version 4 means M4 rather than the full-size QR versions.
SymbolImage QRv1(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 1, 'M', 6, false, d); }
SymbolImage QRv4(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 4, 'Q', 5, false, d); }
SymbolImage QRv10(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 10, 'L', 4, false, d); }
SymbolImage MicroM2(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 2, 'L', 6, true, d); }
SymbolImage MicroM4(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 4, 'M', 6, true, d); }
SymbolImage DM16(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=4", 6, d); }
SymbolImage DM26(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=9", 5, d); }
SymbolImage DMRect(const std::string& t, const Degradation& d)
{
    // The rectangle passes its 36 columns as well; the square makers above do without a column
    // count.
    return samplingtest::MakeZint(t, "-b 71 --vers=29", 6, 36, d);
}

// A format the peer cannot read needs an empty string here, not a null pointer, because the test
// looks at the first character of zxingFormat.
const Symbol kSymbols[] = {
    {"QR v1", BF_QR_CODE, "QRCode", "PAGE READ V1", &QRv1},
    {"QR v4", BF_QR_CODE, "QRCode", "PAGE READ VERSION FOUR", &QRv4},
    {"QR v10", BF_QR_CODE, "QRCode", "PAGE READ VERSION TEN", &QRv10},
    {"Micro QR M2", BF_MICRO_QR, "", "12345", &MicroM2},
    {"Micro QR M4", BF_MICRO_QR, "", "MICRO M4", &MicroM4},
    {"DataMatrix 16x16", BF_DATAMATRIX, "DataMatrix", "DM 16", &DM16},
    {"DataMatrix 26x26", BF_DATAMATRIX, "DataMatrix", "DATAMATRIX 26", &DM26},
    {"DataMatrix 16x36", BF_DATAMATRIX, "DataMatrix", "RECT 16", &DMRect},
};

// The name serves failure messages only. Blur stands apart from the degradation because Prepare
// applies it after the symbol has been made.
struct Page {
    const char* name;
    Degradation degradation;
    bool blur;  // Gaussian of 0.4 module
};

// Seven pages with one fault each: four turns, a warp, a blur and noise. With the eight symbols
// that makes 56 reads, so a page added here also changes how many misses the final count tolerates
// in proportion.
std::vector<Page> Pages()
{
    std::vector<Page> pages;
    for (double degrees : {0.0, 15.0, 90.0, 180.0}) {
        Page p{"turned", Degradation(), false};
        p.degradation.degrees = degrees;
        pages.push_back(p);
    }
    Page warped{"warped", Degradation(), false};
    warped.degradation.perspective = 0.08;
    pages.push_back(warped);
    pages.push_back(Page{"blurred", Degradation(), true});
    Page noisy{"noisy", Degradation(), false};
    noisy.degradation.noise = true;
    pages.push_back(noisy);
    return pages;
}

// The grey page blurred by 0.4 module and written for the peer, binarised
// by the hybrid binariser.
struct Crop {
    // Both images come from the same pixels, blur included. The binary one stays null when the
    // binariser yields no matrix, so callers check it before reading.
    VTRef<VTMatrix> grey;
    VTRef<VTMatrix> binary;
    std::string file;
};

Crop Prepare(const SymbolImage& symbol, bool blur)
{
    Crop crop;
    // The blur below works in place; the clone keeps it out of the symbol's own picture.
    cv::Mat grey = symbol.grey->GetMat().clone();
    crop.file = symbol.file;
    if (blur) {
        // Tying sigma to the module size makes the blur equally hard for each symbol: 5 pixels a
        // module give a sigma of 2 pixels, 6 give 2.4. The zero kernel size lets OpenCV derive the
        // kernel from sigma.
        const double sigma = 0.4 * symbol.pixelsPerModule;
        cv::GaussianBlur(grey, grey, cv::Size(0, 0), sigma);
        // The peer reads from disk, so the blurred page gets its own file. Without the new name it
        // would be judged on the sharp picture while our reader gets the blurred one.
        crop.file = symbol.file + ".blur.png";
        cv::imwrite(crop.file, grey);
    }
    crop.grey = MakeRef<VTMatrix>(grey);
    zxing::HybridBinarizer hybrid(crop.grey, 0);
    VTRef<zxing::BitMatrix> bits = hybrid.getBlackMatrix();
    if (bits) {
        crop.binary = zxing::BitMatrixConvertToVTMatrix(*bits);
        crop.binary->SetBinaryImage(true);
    }
    return crop;
}

// Returns an empty string when nothing was read. The mirrored flag is written only on a successful
// read, so the caller must initialise it. The settings hold the specification by pointer, so it
// must live through the call.
std::string Read(const Crop& crop, const KJQ_CodeArea& area, ALGBarcodeFormat format, bool* mirrored = nullptr,
                 const KJQ_BarcodeFormatSpecification* specification = nullptr)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = format;
    settings.formatSpecification = specification;
    MultiFormatReader reader(nullptr, &area, nullptr, &settings);
    VTRef<VTMatrix> sampling;
    VTRef<zxing::Result> result = reader.decodeVTMatrix(crop.binary, crop.grey, sampling);
    // A result that carries only decode information counts as not read, like a null one.
    if (!result || result->GetIsOnlyDecodeInfo())
        return std::string();
    // This has to be an EXPECT: gtest's ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_EQ(result->getBarcodeFormat(), format);
    if (mirrored)
        *mirrored = result->getIsMirrored();
    return result->getText();
}

KJQ_CodeArea ZoneOf(const SymbolImage& symbol, ALGBarcodeFormat format)
{
    KJQ_CodeArea area = symbol.zone(format == BF_QR_CODE);
    // The area carries the module size the symbol was made with, while its angle is 0 even for
    // turned pages, so that field gives no hint of the turn.
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    area.angle = 0;
    return area;
}

// What the format's sampler reads on its own, decoded straight away: the
// reader must lose none of it.
std::string ReadBySamplerAlone(const Crop& crop, const KJQ_CodeArea& area, ALGBarcodeFormat format)
{
    VTRef<VTMatrix> sampling;
    if (format == BF_QR_CODE) {
        KJQQRModuleSampler sampler(crop.binary, crop.grey, nullptr, false);
        // Candidates are tried in the sampler's order and the first that decodes wins. The loop
        // holds its own reference, and it is tested again after sampling because a candidate may
        // have no grid by then.
        for (VTRef<KJQSamplerResult> c : sampler.SupplementLocationInfo(&area, false, 3)) {
            sampler.BarcodeModuleSampling(c, sampling, false);
            if (c && c->getBits())
                if (auto r = zxing::qrcode::Decoder(MM_BOTH, false).decode(c->getBits(), false))
                    return r->getText();
        }
    } else if (format == BF_MICRO_QR) {
        std::vector<VTRef<KJQSamplerResult>> candidates;
        MicroQRSampling(candidates, crop.binary, crop.grey, sampling, &area, nullptr);
        for (const auto& c : candidates)
            if (c && c->getBits())
                if (auto r = zxing::qrcode::MicroQRDecoder(MM_BOTH).decode(c->getBits()))
                    return r->getText();
    } else {
        DMSampler sampler(crop.binary, crop.grey, nullptr, nullptr, false);
        // There is a single candidate here and no list to fall back on, so a failed location,
        // sampling or decode ends in the empty string.
        VTRef<KJQSamplerResult> c = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
        if (c && sampler.BarcodeModuleSampling(c, sampling))
            if (auto r = zxing::datamatrix::Decoder(MM_BOTH).decode(c->getBits()))
                return r->getText();
    }
    return std::string();
}

TEST(RealImageReaderTest, SymbolsOnDegradedPagesReadLikeThePeer)
{
    int ours = 0;
    int theirs = 0;
    int total = 0;
    std::vector<std::string> misses;
    for (const Symbol& s : kSymbols) {
        for (const Page& page : Pages()) {
            const std::string where = std::string(s.name) + ", " + page.name + " " + page.degradation.describe();
            const SymbolImage symbol = s.make(s.text, page.degradation);
            ASSERT_TRUE(symbol.ok()) << where;
            const Crop crop = Prepare(symbol, page.blur);
            ASSERT_TRUE(crop.binary) << where;
            const KJQ_CodeArea area = ZoneOf(symbol, s.format);
            const std::string text = Read(crop, area, s.format);
            if (!text.empty()) {
                // A wrong text fails at once, whereas an empty one only lowers the count, unless
                // the sampler alone or the peer could read the page.
                EXPECT_EQ(text, s.text) << where;
            }
            if (ReadBySamplerAlone(crop, area, s.format) == s.text) {
                EXPECT_EQ(text, s.text) << where << ": the sampler alone reads it";
            }
            ++total;
            ours += text == s.text ? 1 : 0;
            // Micro QR has already been counted in ours and total by now; it adds nothing to
            // theirs.
            if (!*s.zxingFormat)
                continue;
            const bool peer = samplingtest::ZXingReads(crop.file, s.zxingFormat, s.text);
            theirs += peer ? 1 : 0;
            // Misses are gathered and printed after the loops, so one run lists each page that
            // only the peer could read.
            if (peer && text != s.text)
                misses.push_back(where);
        }
    }
    for (const std::string& miss : misses)
        std::printf("not read (the peer reads it): %s\n", miss.c_str());
    EXPECT_TRUE(misses.empty());
    // With 56 reads, at least 53 must give the right text.
    EXPECT_GE(ours, total - 3);
    EXPECT_GE(ours, theirs);
}

TEST(RealImageReaderTest, DataMatrixOfTwoPixelModulesUnderKeystoneAndTurnReads)
{
    // Keystoned, then turned back upright: at two pixels a module the narrow
    // end's modules span a pixel and a half, the corners found there lie a
    // pixel or two off the grid, and the rows sampled through them drift
    // into their neighbours. Each symbol reads.
    struct Case {
        int version;  // zint's: 10 is 32 x 32, 12 40 x 40, 13 44 x 44, 16 64 x 64, 17 72 x 72
        const char* text;
        double keystone;
        double degrees;
    };
    const Case cases[] = {
        {10, "keystone turned b", 0.30, -33.0},    {12, "Keystone Turn C 1234", 0.25, 36.0},
        {13, "KEYSTONED AND TURNED D", 0.30, -39.0}, {16, "KEYSTONE TURN A", 0.30, 30.0},
        {17, "keystone turned b", 0.25, -33.0},    {17, "Keystone Turn C 1234", 0.34, 36.0},
    };
    for (const Case& c : cases) {
        Degradation d;
        d.keystone = c.keystone;
        d.degrees = c.degrees;
        const std::string where = "version " + std::to_string(c.version) + ", " + d.describe();
        const SymbolImage symbol =
            samplingtest::MakeZint(c.text, "-b 71 --vers=" + std::to_string(c.version), 2, d);
        ASSERT_TRUE(symbol.ok()) << where;
        const Crop crop = Prepare(symbol, false);
        ASSERT_TRUE(crop.binary) << where;
        // EXPECT lets the remaining cases run after a failed read; the ASSERTs above end the test,
        // since without an image there is nothing to read.
        EXPECT_EQ(Read(crop, ZoneOf(symbol, BF_DATAMATRIX), BF_DATAMATRIX), c.text) << where;
    }
}

TEST(RealImageReaderTest, FloppedQRReadsOnlyWhenMirrorsAreAllowed)
{
    Degradation flop;
    flop.mirror = true;
    const SymbolImage symbol = samplingtest::MakeQrencode("MIRROR READ", 2, 'M', 6, false, flop);
    ASSERT_TRUE(symbol.ok());
    // Both reads below share this crop and area, so the mirror mode is the only thing that differs
    // between them.
    const Crop crop = Prepare(symbol, false);
    const KJQ_CodeArea area = ZoneOf(symbol, BF_QR_CODE);
    KJQ_BarcodeFormatSpecification specification;
    specification.SetMirrorMode(MM_BOTH);
    bool mirrored = false;
    EXPECT_EQ(Read(crop, area, BF_QR_CODE, &mirrored, &specification), "MIRROR READ");
    EXPECT_TRUE(mirrored);
    // Read takes the specification by pointer and builds a new reader each time, so changing the
    // mode here affects the second read alone.
    specification.SetMirrorMode(MM_NORMAL);
    EXPECT_EQ(Read(crop, area, BF_QR_CODE, nullptr, &specification), "");
}

}  // namespace
