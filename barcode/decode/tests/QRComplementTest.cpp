/*
 * Checks how missing or weak QR finder records are filled in from the remaining finders and timing
 * entries, on rendered symbols of known geometry. Each test draws a page, writes the records it
 * wants known into a zone, runs the completion on that zone and compares the records with the true
 * positions. Two tests also decode the page through the changed zone, so a record must be good
 * enough to read with, not just near. Finder indexes run clockwise from the top-left, so 2 is the
 * bottom-right corner, where a QR symbol has no finder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/QRComplement.h"
#include "decode/readers/MultiFormatReader.h"
#include "QRComplementPage.h"
#include "falvex/VTContourImg.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

using namespace qrcomplementtest;

// Works on a clone of the page, so the zone alone carries the outcome and the same page can be
// read or completed again afterwards.
bool Complement(const QRPage& page, KJQ_CodeArea& zone, VTContourImg* contour = nullptr)
{
    return QRComplement(MakeRef<VTMatrix>(page.page.clone()), &zone, contour, 0.0f).ComplementCode();
}

// Gives an empty string both for no result and for an information-only one. The page text is never
// empty, so either case fails a comparison with it.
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

// Distance in pixels, to be held against kModule, which is 4 pixels.
float CentreError(const KJQ_CodeArea& zone, const QRPage& page, int i)
{
    const QRLocationPattern& f = zone.qrFinderPatterns[i];
    const cv::Point2f t = TrueCentre(page, i);
    return std::hypot(f.centerX - t.x, f.centerY - t.y);
}

// Compares floats exactly on purpose: a record that was recomputed to nearly the same place counts
// as changed.
bool SameFinder(const QRLocationPattern& a, const QRLocationPattern& b)
{
    bool same = a.moduleSize == b.moduleSize && a.centerX == b.centerX && a.centerY == b.centerY &&
                a.score == b.score && a.percentage == b.percentage;
    for (int k = 0; k < 4; ++k)
        same = same && a.vertices[k] == b.vertices[k];
    return same;
}

// Symbols of 25, 45 and 77 modules a side.
const int kVersions[] = {2, 7, 15};

TEST(QRComplementTest, ThreeEstablishedFindersAreLeftAlone)
{
    for (int version : kVersions) {
        const QRPage page = MakeQR(version);
        ASSERT_FALSE(page.page.empty()) << version;
        VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0, 1, 3});
        // The completion writes into the zone itself, so the comparison needs a copy taken
        // beforehand.
        const KJQ_CodeArea before(*zone);
        EXPECT_TRUE(Complement(page, *zone)) << version;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(SameFinder(zone->qrFinderPatterns[i], before.qrFinderPatterns[i])) << version << " " << i;
        // A score of -1 marks an empty record; with three finders known, no timing entry may be
        // filled in either.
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
            // Control read: it shows that the zone does not decode with two finders, so the later
            // successful read is owed to the completed record.
            EXPECT_NE(ReadQR(page, *zone), page.text) << where << ": reads without the finder";

            EXPECT_TRUE(Complement(page, *zone)) << where;
            const QRLocationPattern& done = zone->qrFinderPatterns[missing];
            // Locate writes 80 and 100 by default, so the pair 100 and 0 can only come from the
            // completion.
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
        // Offsets from the symbol's corner pixel, one pixel inside a module. Module 6 starts at
        // 24, giving 25; in version 2 the far finder starts at module 18, pixel 72, giving 73.
        const int inner = 6 * kModule + 1, far = (page.modules - 7) * kModule + 1;
        // Entry 0 runs right towards finder 1 and entry 1 runs down towards finder 3; with a
        // single finder known, they supply the direction and length of both sides.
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
        // Nothing is covered here: the top-right pattern is still printed, and only its record is
        // wrong.
        const QRPage page = MakeQR(version);
        ASSERT_FALSE(page.page.empty()) << version;
        for (const Case& c : cases) {
            const std::string where =
                "v" + std::to_string(version) + " score " + std::to_string(c.score) + " conf " + std::to_string(c.confidence);
            VTRef<KJQ_CodeArea> zone = ZoneOn(page, {0, 3});
            Locate(*zone, page, 1, c.score, c.confidence);
            // Shifts the centre by 8 pixels and leaves the vertices in place.
            zone->qrFinderPatterns[1].centerY += 2 * kModule;
            const QRLocationPattern before = zone->qrFinderPatterns[1];
            EXPECT_TRUE(Complement(page, *zone)) << where;
            const QRLocationPattern& after = zone->qrFinderPatterns[1];
            if (c.untouched) {
                EXPECT_TRUE(SameFinder(after, before)) << where;
                continue;
            }
            // The limit of 4.5 pixels is below the 8 pixel shift, so a record left where it was
            // would fail.
            EXPECT_LE(CentreError(*zone, page, 1), kModule + 0.5f) << where;
            // A verified record keeps its own score and confidence, 41 and 39, while a rejected
            // one takes on 100 and 0.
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
    // With no time allowed, the run must stop before finder 1 is written, although finders 0 and 3
    // would otherwise be enough to complete it.
    spent->SetTimeOutVal(0);
    EXPECT_FALSE(Complement(page, *zone, spent.get()));
    EXPECT_EQ(zone->qrFinderPatterns[1].score, -1);
    EXPECT_EQ(zone->qrFinderPatterns[0].score, 80);
    EXPECT_EQ(spent->GetErrorCode(), -10026);

    // No finder and no timing entry leaves nothing to start from. No contour object is passed, so
    // this failure does not come from the time limit.
    VTRef<KJQ_CodeArea> none = ZoneOn(page, {});
    EXPECT_FALSE(Complement(page, *none));
}

}  // namespace
