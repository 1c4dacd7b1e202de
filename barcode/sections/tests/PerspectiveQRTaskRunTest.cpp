// QR Codes seen in strong perspective, one side of the symbol far shorter
// than the other. Their finder patterns are sheared or squeezed: the holes
// were measured by a quadrilateral whose corners fell together, the nearest
// pattern's area was taken for a size mismatch, the legs of a sheared symbol
// for a bend, and the warp that straightens the zone was refused as soon as
// any corner of the working image lay near the horizon. Farther into the
// depth, finder patterns on the short side stand closer than their mean edge
// allows and legs differ in pixels, a squeezed ring was refused, and a failed
// zone of one locator cut short the decode of another's at the same place.
// Micro QR symbols in perspective come last.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, QRCodesInStrongPerspectiveRead)
{
    const struct {
        const char* text;
        const char* qrencode;
        const char* steps;
    } cases[] = {
        // Sheared with the far corner pulled in: the corner pattern's angle is
        // about 40 degrees, the nearest pattern 2.7 times the area of another.
        {"MECARD:N:SKEW;;", "-v 2 -s 6 -m 4",
         " -virtual-pixel white -background white -define distort:viewport=350x350+0+0 -distort Perspective"
         " '24,24 128,109 174,24 302,48 174,174 201,198 24,174 51,298' -blur 0x0.5"},
        // One side shortened to 43 %, turned and blurred.
        {"perspective skew", "-v 4 -l Q -s 5 -m 4",
         " -virtual-pixel white -background white -distort Perspective"
         " '0,0 0,-1.5 205,0 205,0 205,205 205,205 0,205 0,88.9' -rotate 20 -blur 0x0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const cv::Mat gray = loctest::MadePicture(m_dir, "perspective",
                                                  std::string("qrencode ") + c.qrencode + " -o - " +
                                                      symboltools::shellQuote(c.text) + " | convert png:-" + c.steps +
                                                      " -colorspace gray -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"]})"));
    }
}

TEST_F(MadePageTaskRun, QRCodesFarIntoTheDepthRead)
{
    // One side of the symbol shortened to the given share, turned and blurred.
    const struct {
        const char* what;
        const char* text;
        const char* qrencode;
        const char* corners;  // the distortion's pairs of source and target corners
        const char* steps;
    } cases[] = {
        {"patterns on the short side less than 1.7 mean edges apart", "QkxM4JkwpE", "-v 1 -l Q -s 5",
         "0,0 0,0 145,0 145,0 145,145 102.6,145 0,145 42.4,145", " -rotate 314.7 -blur 0x0.32"},
        {"legs unequal in pixels", "QP0LtvRB0HEYvt710YHp", "-v 2 -l M -s 5",
         "0,0 0,43.6 165,0 165,0 165,165 165,165 0,165 0,121.4", " -rotate 227.5 -blur 0x0.95"},
        {"finder rings with sides below half of each other",
         "Qp.9WbNc0kHJF/3f0.9m9zKNpwyp6/wKSC95fQc6EefXxyI0ES6zoTMaNOjArUc/jGfT0", "-v 4 -l L -s 5",
         "0,0 0,0 205,0 205,60.9 205,205 205,144.1 0,205 0,205", " -rotate 155 -blur 0x0.37"},
        {"the direct scan's zone where a pair zone failed", "Qq3OV6g", "-v 1 -l H -s 4",
         "0,0 27.6,0 116,0 88.4,0 116,116 116,116 0,116 0,116", " -rotate 243.1 -blur 0x0.77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "depth",
            std::string("qrencode ") + c.qrencode + " -m 4 -o - -- " + symboltools::shellQuote(c.text) +
                " | convert png:- -virtual-pixel white -background white -distort Perspective '" + c.corners + "'" +
                c.steps + " -colorspace gray -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"]})"));
    }
}

// A Micro QR with one side shortened: its finder pattern's scale is that of
// the near side, so the zone's side lengths alone call it a QR Code, and the
// white-rectangle box around it is no parallelogram. The zones of every
// locator must keep it a Micro QR, also when Micro QR alone is asked for.
TEST_F(MadePageTaskRun, MicroQRCodesInPerspectiveRead)
{
    const struct {
        const char* text;
        const char* zint;
        const char* steps;
    } cases[] = {
        {"WWK596MGWA", "--vers=4 --scale=4",
         " -distort Perspective '0,0 32,0  216,0 183,0  0,216 0,216  216,216 216,216' -background white -rotate 33"},
        {"97KB6CP64", "--vers=4 --scale=6",
         " -distort Perspective '0,0 0,42  284,0 284,0  0,284 0,241  284,284 284,284' -background white -rotate 75"},
        // Shortened by 7 to 10 %: zones of the connected blocks and the
        // direct scan, small for their finder only in their own frame, their
        // finder record taken along into the straightened image.
        {"F6DIJH4A4QBE", "--vers=4 --scale=6",
         " -distort Perspective '0,0 0,19.9  284,0 284,0  284,284 284,284  0,284 0,264.1' -background white -rotate 320"},
        {"BRAVFL3AXZIG", "--vers=4 --scale=6",
         " -distort Perspective '0,0 27.9,0  284,0 256.1,0  284,284 284,284  0,284 0,284' -background white -rotate 224"},
        {"9BNC0IDP08SG", "--vers=4 --scale=4",
         " -distort Perspective '0,0 20.1,0  216,0 195.9,0  216,216 216,216  0,216 0,216' -background white -rotate 232"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "microperspective",
            std::string("zint -b 97 --border=6 --direct ") + c.zint + " -d " + symboltools::shellQuote(c.text) +
                " | convert png:- -bordercolor white -border 40 -virtual-pixel white" + c.steps +
                " -blur 0x0.7 -colorspace gray -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE", "BF_MICRO_QR"]})"));
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_MICRO_QR"]})"));
    }
}

}  // namespace
