/*
 * Checks that the two rectifiers turn a tilted symbol zone into an upright picture that still
 * decodes. Each rectifying test draws a symbol, builds its zone from the known geometry, rectifies
 * the grey image and compares the returned corners with the true ones. The QR and DataMatrix
 * results are then binarised again, sampled and decoded in-process, while the PDF417 results go to
 * disk for an outside reader. Vertex order ties the steps together: the zone is permuted before
 * rectifying and put back before sampling.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "SamplingImages.h"
#include "decode/QRStandardizerHook.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "sampling/DMSampler.h"
#include "sampling/KJQQRModuleSampler.h"
#include "sampling/PDF417_StandardLization.h"
#include "sampling/QR_StandardLization.h"
#include "testsupport/ShellTools.h"
#include "twod/datamatrix/Decoder.h"
#include "twod/qr/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;
using samplingtest::SymbolImage;

namespace {

// Pdf417Corners draws this same text a second time to measure the symbol, so both drawings must
// use it unchanged. It must not contain a single quote, because it is placed between single quotes
// in a shell command.
const std::string kText = "RECTIFY 0123456789";

// The vertex orders the decode unit hands the rectifier.
const int kQROrder[4] = {1, 0, 3, 2};
// Entry k names the symbol corner that goes into slot k, with corners counted 0 top-left, 1
// top-right, 2 bottom-right, 3 bottom-left. Here slot 0 holds the bottom-left corner and slot 1
// the top-left; in the QR order slot 0 holds the top-right.
const int kDMOrder[4] = {3, 0, 1, 2};

VTPoint_<float> Mapped(const VTMatrix& m, const cv::Point2f& p)
{
    VTPoint_<float> out;
    VTTransform::CalOperatePt(VTPoint_<float>(p.x, p.y), out, &m);
    return out;
}

double Distance(const VTPoint_<float>& a, const VTPoint_<float>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Binarises afresh from the rectified grey picture, so the decoding checks depend on the
// rectifier's output and not on the binary image made with the symbol.
VTRef<VTMatrix> Binarised(const VTMatrix& grey, int pixelsPerModule)
{
    auto source = MakeRef<VTMatrix>(grey);
    auto binary = MakeRef<VTMatrix>();
    // The window spans about ten modules and is odd for whole module sizes: 5 pixels a module give
    // 51, while 2 would give 21 through the lower limit.
    const int block = std::max(21, 10 * pixelsPerModule + 1);
    VT_ImageProcess::BinarizeImage(source.get(), binary.get(), block, block, 10, 0, -1, -1, nullptr, nullptr);
    return binary;
}

// Returns kText as soon as one candidate decodes to exactly that, otherwise an empty string. A
// candidate that decodes to some other text is passed over like one that fails.
std::string DecodeQR(const VTMatrix& grey, const KJQ_CodeArea& area, int pixelsPerModule)
{
    auto greyRef = MakeRef<VTMatrix>(grey);
    KJQQRModuleSampler sampler(Binarised(grey, pixelsPerModule), greyRef, nullptr, false);
    SamplerResultList candidates =
        sampler.SupplementLocationInfo(&area, false, kQRPartitionWholeBarcode | kQRPartitionAlignment);
    for (VTRef<KJQSamplerResult>& c : candidates) {
        VTRef<VTMatrix> greyOut;
        sampler.BarcodeModuleSampling(c, greyOut, true);
        // Tested after sampling, because the call takes the candidate by reference and the bits
        // are needed next.
        if (!c || !c->getBits())
            continue;
        VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*c->getBits());
        VTRef<zxing::DecoderResult> result = zxing::qrcode::Decoder(zxing::MM_NORMAL, false).decode(copy, false);
        if (result && result->getText() == kText)
            return kText;
    }
    return std::string();
}

// Unlike DecodeQR there is a single candidate, and whatever text it decodes to is returned, so a
// misread shows up in the failure message. Any failed step gives an empty string.
std::string DecodeDM(const VTMatrix& grey, const KJQ_CodeArea& area, int pixelsPerModule)
{
    DMSampler sampler(Binarised(grey, pixelsPerModule), MakeRef<VTMatrix>(grey), nullptr, nullptr, false);
    VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
    VTRef<VTMatrix> modules;
    // The order matters: the result is tested for null before it is sampled, and its bits are read
    // only after sampling succeeded.
    if (!result || !sampler.BarcodeModuleSampling(result, modules) || !result->getBits())
        return std::string();
    VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*result->getBits());
    VTRef<zxing::DecoderResult> decoded = zxing::datamatrix::Decoder(zxing::MM_BOTH).decode(copy);
    return decoded ? decoded->getText() : std::string();
}

struct Case {
    const char* name;
    int type;
    const char* options;
    int width;  // modules a row, for zint's DataMatrix dump; 0 for QR
};

const Case kCases[] = {
    {"QR", LBF_QR_CODE, "-b 58", 0},
    {"DataMatrix square", LBF_DATAMATRIX, "-b 71 --vers=5", 18},
    {"DataMatrix rectangle", LBF_DATAMATRIX, "-b 71 --vers=28", 36},
};

// The corners of zint's PDF417 (rows are three modules tall, so they come
// from the size of zint's own picture in modules) carried into the page.
bool Pdf417Corners(const SymbolImage& symbol, cv::Point2f* corners)
{
    // A directory of its own: the tests of this file run in parallel.
    const std::string dir = symboltools::makeTempDir(std::string(), "pdf417-plain-");
    // Without a directory nothing has been created yet, so there is nothing to remove.
    if (dir.empty())
        return false;
    const std::string plainFile = dir + "/plain.png";
    const bool made = std::system(("zint -b 55 --scale=2 -o " + plainFile + " -d '" + kText + "'").c_str()) == 0;
    const cv::Mat plain = made ? cv::imread(plainFile, cv::IMREAD_GRAYSCALE) : cv::Mat();
    // The picture is already in memory, so the directory can go now; doing it before the emptiness
    // test also cleans up when zint or the read failed.
    symboltools::removeTempDir(dir);
    if (plain.empty())
        return false;
    // The whole plain picture is taken as the symbol, at the same pixels per module as the tested
    // one. Both callers use 4, which matches --scale=2: a picture 480 pixels wide would mean 120
    // modules.
    const float n = static_cast<float>(plain.cols) / symbol.pixelsPerModule;
    const float ny = static_cast<float>(plain.rows) / symbol.pixelsPerModule;
    const float truth[4][2] = {{0, 0}, {n, 0}, {n, ny}, {0, ny}};
    for (int k = 0; k < 4; ++k)
        corners[k] = symbol.modulePoint(truth[k][0], truth[k][1]);
    return true;
}

// Vertices are whole pixels, so each may lie up to half a pixel from the true corner on either
// axis, about 0.71 diagonally. The angle is computed after the vertices are set.
KJQ_CodeArea Pdf417Zone(const SymbolImage& symbol, const cv::Point2f* corners)
{
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = VTPoint_<int>(static_cast<int>(std::lround(corners[k].x)), static_cast<int>(std::lround(corners[k].y)));
    KJQ_CodeArea area(symbol.grey->cols(), symbol.grey->rows());
    area.SetVertices(v);
    area.formatContainer = BarcodeFormatContainer(LBF_PDF417);
    area.angle = area.GetOrientationAngle();
    return area;
}

}  // namespace

// Each layout rectifies turned, perspective symbols upright: the corners
// land where the returned transform takes the true ones, the finder centres
// follow, and the sampler reads the result.
TEST(QRStandardLization, TurnedPerspectiveZonesComeOutUprightAndReadable)
{
    // Three symbols at six angles give 18 runs. A failing ASSERT leaves the whole test and skips
    // the remaining runs, while a failing EXPECT lets them go on.
    for (const Case& c : kCases)
        for (double degrees : {0.0, 2.0, 45.0, 90.0, 135.0, 271.0}) {
            Degradation d;
            d.degrees = degrees;
            d.perspective = 0.06;
            // Without this the large turns would already be undone in the image, and the rectifier
            // would have little left to correct.
            d.keepTurn = true;
            const SymbolImage symbol = samplingtest::MakeZint(kText, c.options, 5, c.width, d);
            const std::string what = std::string(c.name) + ", " + d.describe();
            ASSERT_TRUE(symbol.ok()) << what;
            const bool qr = c.type == LBF_QR_CODE;
            KJQ_CodeArea area = symbol.zone(qr);

            area.formatContainer = BarcodeFormatContainer(c.type);
            // Taken while the vertices are still in symbol order, before the permutation below.
            area.angle = area.GetOrientationAngle();
            area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
            const int* order = qr ? kQROrder : kDMOrder;
            VTPoint_<int> saved[4];
            VTPoint_<int> reordered[4];
            // The permutation reads from a copy. Done in place, the QR order would overwrite slot
            // 0 with corner 1 and then copy that same corner back into slot 1.
            area.GetVertices(saved, 4);
            for (int k = 0; k < 4; ++k)
                reordered[k] = saved[order[k]];
            area.SetVertices(reordered);

            VTMatrix out;
            VTMatrix transform;
            VTPoint_<float> corners[4];
            ASSERT_TRUE(QR_StandardLization().QRStandardlizedImage(symbol.grey.get(), area, 1, &out, corners,
                                                                   &transform))
                << what;
            // Stops before a transform that was not filled in is used to map points.
            ASSERT_EQ(3, transform.rows()) << what;
            const float n = static_cast<float>(symbol.dimension);
            const float ny = static_cast<float>(symbol.dimensionY > 0 ? symbol.dimensionY : symbol.dimension);
            const float truth[4][2] = {{0, 0}, {n, 0}, {n, ny}, {0, ny}};
            // A rectangle goes onto a square: the vertices' rounding is
            // stretched with its short side.
            const double tolerance = std::max(n, ny) / std::min(n, ny);
            // The corners come back in the order they were passed in, so slot k is compared with
            // true corner order[k]. The limit is 1 pixel for a square symbol and 3 for one of 36
            // by 12 modules.
            for (int k = 0; k < 4; ++k) {
                const cv::Point2f p = symbol.modulePoint(truth[order[k]][0], truth[order[k]][1]);
                EXPECT_LT(Distance(corners[k], Mapped(transform, p)), tolerance) << what << ", corner " << k;
            }
            // Upright: the symbol's own top-left corner is the output's.
            VTPoint_<int> restored[4];
            // Undoes the permutation: for DataMatrix, corners[0] returns to index 3, the
            // bottom-left. The casts drop the fraction, which can change a difference by up to one
            // pixel, hence the extra 1 in the two limits below.
            for (int k = 0; k < 4; ++k)
                restored[order[k]] = VTPoint_<int>(static_cast<int>(corners[k].x), static_cast<int>(corners[k].y));
            EXPECT_LE(std::abs(restored[0].y - restored[1].y), 1 + tolerance) << what;
            EXPECT_LE(std::abs(restored[0].x - restored[3].x), 1 + tolerance) << what;
            // Level edges alone would also pass for a symbol left upside down; requiring the
            // top-left corner to be left of and above the bottom-right rules that out.
            EXPECT_LT(restored[0].x, restored[2].x) << what;
            EXPECT_LT(restored[0].y, restored[2].y) << what;
            // The samplers work on the rectified picture, so the zone must now hold output
            // coordinates, in symbol order again.
            area.SetVertices(restored);
            if (qr) {
                // A finder pattern is 7 modules wide, so its centre lies 3.5 modules in from both
                // edges; in a 21-module symbol the far ones are at 17.5. Index 2, the corner
                // without a finder, is only a filler that the loop skips.
                const float centres[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {0, 0}, {3.5f, n - 3.5f}};
                for (int k : {0, 1, 3}) {
                    const VTPoint_<float> expected =
                        Mapped(transform, symbol.modulePoint(centres[k][0], centres[k][1]));
                    // Read from the same zone object that was passed to the rectifier, whose
                    // finder records are expected in output coordinates by now.
                    const QRLocationPattern& p = area.qrFinderPatterns[k];
                    EXPECT_LT(Distance(VTPoint_<float>(p.centerX, p.centerY), expected), 1.0) << what << ", finder " << k;
                }
                EXPECT_EQ(kText, DecodeQR(out, area, symbol.pixelsPerModule)) << what;
            } else {
                EXPECT_EQ(kText, DecodeDM(out, area, symbol.pixelsPerModule)) << what;
            }
        }
}

TEST(QRStandardLization, DecodeUnitReachesItThroughItsHook)
{
    // Only the presence of the hook is checked. Nothing in this test installs it, so it has to be
    // in place beforehand.
    EXPECT_NE(nullptr, GetQRStandardizer());
}

// PDF417 zones keep vertex order 0 top-left .. 3 bottom-left; the two extra
// lists come back in the output's coordinates with the corners.
TEST(PDF417StandardLization, TurnedPerspectiveZonesComeOutUprightAndReadable)
{
    for (double degrees : {0.0, 2.0, 45.0, 90.0, 135.0, 271.0}) {
        Degradation d;
        d.degrees = degrees;
        d.perspective = 0.06;
        d.keepTurn = true;
        const SymbolImage symbol = samplingtest::MakeZint(kText, "-b 55", 4, d);
        const std::string what = d.describe();
        ASSERT_TRUE(symbol.ok()) << what;
        cv::Point2f truth[4];
        ASSERT_TRUE(Pdf417Corners(symbol, truth)) << what;
        // The first list takes corners 0 and 1, the second 2 and 3, all unrounded, whereas the
        // zone holds rounded ones.
        std::vector<VTPoint_<float>> lists[2];
        for (int k = 0; k < 4; ++k)
            lists[k / 2].emplace_back(truth[k].x, truth[k].y);
        KJQ_CodeArea area = Pdf417Zone(symbol, truth);
        VTMatrix out;
        VTPoint_<float> corners[4];
        ASSERT_TRUE(PDF417_StandardLization().PDF417StandardlizedImageFromBound(symbol.grey.get(), area, 1, &out,
                                                                                corners, lists))
            << what;
        // Corner 3, for example, is compared with lists[1][1]. The 1.5 pixels leave room for the
        // rounding of the zone's vertices.
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(Distance(corners[k], lists[k / 2][k % 2]), 1.5) << what << ", corner " << k;
        EXPECT_LT(std::fabs(corners[0].y - corners[1].y), 1.5f) << what;
        EXPECT_LT(std::fabs(corners[0].x - corners[3].x), 1.5f) << what;
        EXPECT_LT(corners[0].x, corners[2].x) << what;
        EXPECT_LT(corners[0].y, corners[2].y) << what;
        // The reader is a separate program that takes a file, so the result is saved under a name
        // derived from the symbol's own picture, which stays untouched.
        const std::string file = symbol.file + ".upright.png";
        ASSERT_TRUE(cv::imwrite(file, out.GetMat()));
        EXPECT_TRUE(samplingtest::ZXingReads(file, "PDF417", kText)) << what;
    }
}

// The second route searches the side bounds again on a binarised crop; on a
// clean upright symbol the corners it rectifies stay on the symbol's.
TEST(PDF417StandardLization, BoundSearchRouteKeepsACleanSymbolsCorners)
{
    const SymbolImage symbol = samplingtest::MakeZint(kText, "-b 55", 4, Degradation());
    ASSERT_TRUE(symbol.ok());
    cv::Point2f truth[4];
    ASSERT_TRUE(Pdf417Corners(symbol, truth));
    KJQ_CodeArea area = Pdf417Zone(symbol, truth);
    // Replaces the angle measured from the vertices with exactly zero, as the symbol is drawn
    // without any turn.
    area.angle = 0;
    const VTPoint_<int>* v = area.GetVertices();
    VTMatrix out;
    VTPoint_<float> corners[4];
    ASSERT_TRUE(PDF417_StandardLization().PDF417StandardlizedImage(symbol.grey.get(), area, 1, &out, corners));
    ASSERT_FALSE(out.empty());
    // Compares the width rather than positions, so the output may have its own origin. The 3
    // pixels allowed are less than one module of 4 pixels.
    const float width = corners[1].x - corners[0].x;
    EXPECT_NEAR(static_cast<float>(v[1].x - v[0].x), width, 3.0f);
    EXPECT_NEAR(corners[0].y, corners[1].y, 1.5f);
    const std::string file = symbol.file + ".route.png";
    ASSERT_TRUE(cv::imwrite(file, out.GetMat()));
    EXPECT_TRUE(samplingtest::ZXingReads(file, "PDF417", kText));
}
