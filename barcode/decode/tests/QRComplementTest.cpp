#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/QRComplement.h"
#include "decode/readers/MultiFormatReader.h"
#include "falvex/VTContourImg.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kModule = 4;

struct QRPage {
    cv::Mat page;
    VTPoint_<int> corners[4];  // centres of the symbol's corner pixels
    int modules = 0;
    std::string text;
};

QRPage MakeQR(int version)
{
    symboltools::SymbolPageRequest request;
    request.tool = "qrencode";
    request.options = "-l M -v " + std::to_string(version);
    request.data = "QR COMPLEMENT V" + std::to_string(version);
    request.moduleSize = kModule;
    // The reader takes a crop of about the zone, as the decode unit makes.
    request.pageWidth = request.pageHeight = (17 + 4 * version) * kModule + 32;
    request.left = request.top = 16;
    const symboltools::SymbolPage made = symboltools::makeSymbolPage(request);
    QRPage page;
    page.page = made.page;
    page.modules = 17 + 4 * version;
    page.text = request.data;
    for (int i = 0; i < 4; ++i)
        page.corners[i] = {static_cast<int>(std::lround(made.corners[i].x)),
                           static_cast<int>(std::lround(made.corners[i].y))};
    return page;
}

// Top-left module of the finder at corner i.
cv::Point FinderOrigin(const QRPage& page, int i)
{
    const int far = page.modules - 7;
    const int column = i == 1 || i == 2 ? far : 0;
    const int row = i >= 2 ? far : 0;
    return {page.corners[0].x + column * kModule, page.corners[0].y + row * kModule};
}

cv::Point2f TrueCentre(const QRPage& page, int i)
{
    const cv::Point o = FinderOrigin(page, i);
    return {static_cast<float>(o.x) + 13.5f, static_cast<float>(o.y) + 13.5f};
}

// The finder record a locator would write for the pattern at corner i.
void Locate(KJQ_CodeArea& zone, const QRPage& page, int i, int score = 80, int confidence = 100)
{
    const cv::Point o = FinderOrigin(page, i);
    const int e = 7 * kModule - 1;
    QRLocationPattern& f = zone.qrFinderPatterns[i];
    f.moduleSize = kModule;
    f.centerX = TrueCentre(page, i).x;
    f.centerY = TrueCentre(page, i).y;
    f.vertices[0] = {o.x, o.y};
    f.vertices[1] = {o.x + e, o.y};
    f.vertices[2] = {o.x + e, o.y + e};
    f.vertices[3] = {o.x, o.y + e};
    f.score = score;
    f.percentage = static_cast<std::uint8_t>(confidence);
}

VTRef<KJQ_CodeArea> ZoneOn(const QRPage& page, const std::vector<int>& finders)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(page.page.cols, page.page.rows);
    zone->SetVertices(page.corners);
    zone->formatContainer.locatedType = LBF_QR_CODE;
    zone->moduleSize = kModule;
    for (int i : finders)
        Locate(*zone, page, i);
    return zone;
}

// Whites out the finder at corner i with its separator.
void Cover(QRPage& page, int i)
{
    const cv::Point o = FinderOrigin(page, i);
    cv::rectangle(page.page, cv::Rect(o.x - kModule, o.y - kModule, 9 * kModule, 9 * kModule), cv::Scalar(255),
                  cv::FILLED);
}

bool Complement(const QRPage& page, KJQ_CodeArea& zone, VTContourImg* contour = nullptr)
{
    return QRComplement(MakeRef<VTMatrix>(page.page.clone()), &zone, contour, 0.0f).ComplementCode();
}

std::string ReadQR(const QRPage& page, const KJQ_CodeArea& zone)
{
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(symboltools::binarize(page.page));
    binary->SetBinaryImage(true);
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_QR_CODE;
    MultiFormatReader reader(nullptr, &zone, nullptr, &settings);
    VTRef<VTMatrix> sampling;
    VTRef<zxing::Result> result = reader.decodeVTMatrix(binary, MakeRef<VTMatrix>(page.page.clone()), sampling);
    return result && !result->GetIsOnlyDecodeInfo() ? result->getText() : std::string();
}

float CentreError(const KJQ_CodeArea& zone, const QRPage& page, int i)
{
    const QRLocationPattern& f = zone.qrFinderPatterns[i];
    const cv::Point2f t = TrueCentre(page, i);
    return std::hypot(f.centerX - t.x, f.centerY - t.y);
}

bool SameFinder(const QRLocationPattern& a, const QRLocationPattern& b)
{
    bool same = a.moduleSize == b.moduleSize && a.centerX == b.centerX && a.centerY == b.centerY &&
                a.score == b.score && a.percentage == b.percentage;
    for (int k = 0; k < 4; ++k)
        same = same && a.vertices[k] == b.vertices[k];
    return same;
}

const int kVersions[] = {2, 7, 15};

TEST(QRComplementTest, ThreeEstablishedFindersAreLeftAlone)
{
    for (int version : kVersions) {
        const QRPage page = MakeQR(version);
        ASSERT_FALSE(page.page.empty()) << version;
        VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0, 1, 3});
        const KJQ_CodeArea before(*zone);
        EXPECT_TRUE(Complement(page, *zone)) << version;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(SameFinder(zone->qrFinderPatterns[i], before.qrFinderPatterns[i])) << version << " " << i;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(zone->qrTimingPatterns[i].score, -1) << version;
    }
}

// The two remaining finders are adjacent (missing 1 or 3) or opposite
// (missing 0); no timing entries are known.
TEST(QRComplementTest, OneCoveredFinderIsCompletedAndTheZoneReads)
{
    for (int version : kVersions) {
        for (int missing : {0, 1, 3}) {
            QRPage page = MakeQR(version);
            ASSERT_FALSE(page.page.empty()) << version;
            Cover(page, missing);
            const std::vector<int> kept = missing == 0 ? std::vector<int>{1, 3}
                                          : missing == 1 ? std::vector<int>{0, 3}
                                                         : std::vector<int>{0, 1};
            VTRef<KJQ_CodeArea> zone = ZoneOn(page, kept);
            const std::string where = "v" + std::to_string(version) + " missing " + std::to_string(missing);
            EXPECT_NE(ReadQR(page, *zone), page.text) << where << ": reads without the finder";

            EXPECT_TRUE(Complement(page, *zone)) << where;
            const QRLocationPattern& done = zone->qrFinderPatterns[missing];
            EXPECT_EQ(done.score, 100) << where;
            EXPECT_EQ(done.percentage, 0) << where;
            EXPECT_GT(done.moduleSize, 3.0f) << where;
            EXPECT_LE(CentreError(*zone, page, missing), kModule) << where;
            EXPECT_EQ(zone->qrFinderPatterns[2].score, -1) << where;
            EXPECT_EQ(ReadQR(page, *zone), page.text) << where;
        }
    }
}

TEST(QRComplementTest, TwoCoveredFindersFollowTheTimingEntries)
{
    for (int version : kVersions) {
        QRPage page = MakeQR(version);
        ASSERT_FALSE(page.page.empty()) << version;
        Cover(page, 1);
        Cover(page, 3);
        VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0});
        // Along row 6 and column 6 between the inner corners of the finders.
        const cv::Point o = FinderOrigin(page, 0);
        const int inner = 6 * kModule + 1, far = (page.modules - 7) * kModule + 1;
        zone->qrTimingPatterns[0] = {{o.x + inner, o.y + inner}, {o.x + far, o.y + inner}, kModule, 60};
        zone->qrTimingPatterns[1] = {{o.x + inner, o.y + inner}, {o.x + inner, o.y + far}, kModule, 60};
        EXPECT_TRUE(Complement(page, *zone)) << version;
        for (int i : {1, 3}) {
            EXPECT_EQ(zone->qrFinderPatterns[i].score, 100) << version << " " << i;
            EXPECT_LE(CentreError(*zone, page, i), kModule) << version << " " << i;
        }
        EXPECT_EQ(zone->qrFinderPatterns[2].score, -1) << version;
        EXPECT_EQ(ReadQR(page, *zone), page.text) << version;
    }
}

// The top-right record sits two modules low. Verified (score above 40,
// confidence below 40) it moves back towards the pattern; rejected
// (score 40) it is completed afresh; confident (40) it is kept as it is.
// Version 2's timing row of 11 modules is too short to tell the lines
// of the verification apart.
TEST(QRComplementTest, WeakFindersAreVerifiedRejectedOrKept)
{
    struct Case {
        int score;
        int confidence;
        bool completed;  // rewritten as a completed finder
        bool untouched;
    } const cases[] = {{41, 39, false, false}, {40, 39, true, false}, {41, 40, false, true}};
    for (int version : {7, 15}) {
        const QRPage page = MakeQR(version);
        ASSERT_FALSE(page.page.empty()) << version;
        for (const Case& c : cases) {
            const std::string where =
                "v" + std::to_string(version) + " score " + std::to_string(c.score) + " conf " + std::to_string(c.confidence);
            VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0, 3});
            Locate(*zone, page, 1, c.score, c.confidence);
            zone->qrFinderPatterns[1].centerY += 2 * kModule;
            const QRLocationPattern before = zone->qrFinderPatterns[1];
            EXPECT_TRUE(Complement(page, *zone)) << where;
            const QRLocationPattern& after = zone->qrFinderPatterns[1];
            if (c.untouched) {
                EXPECT_TRUE(SameFinder(after, before)) << where;
                continue;
            }
            EXPECT_LE(CentreError(*zone, page, 1), kModule + 0.5f) << where;
            EXPECT_EQ(after.score, c.completed ? 100 : c.score) << where;
            EXPECT_EQ(after.percentage, c.completed ? 0 : c.confidence) << where;
        }
    }
}

TEST(QRComplementTest, SpentTimeReturnsFalseWithoutCompleting)
{
    QRPage page = MakeQR(2);
    ASSERT_FALSE(page.page.empty());
    Cover(page, 1);
    VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0, 3});
    VTRef<VTContourImg> spent = MakeRef<VTContourImg>(0);
    spent->SetTimeOutVal(0);
    EXPECT_FALSE(Complement(page, *zone, spent.get()));
    EXPECT_EQ(zone->qrFinderPatterns[1].score, -1);
    EXPECT_EQ(zone->qrFinderPatterns[0].score, 80);
    EXPECT_EQ(spent->GetErrorCode(), -10026);

    VTRef<KJQ_CodeArea> none = ZoneOn(page, {});
    EXPECT_FALSE(Complement(page, *none));
}

}  // namespace
