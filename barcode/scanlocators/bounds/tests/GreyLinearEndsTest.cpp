// The bar ends of linear zones moved on the grey image: zint UPC-A symbols
// with glare over the left guard bars, text close beside the right guard,
// and zones whose sides lie on the guards or inside the code.
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "scanlocators/bounds/GreyLinearEnds.h"
#include "scanlocators/bounds/tests/BoundTestSupport.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Glare fading out toward the middle: the left guard bars end some 12 grey
// levels below the page, the first data bars 20 to 30.
const char kGlare[] = " \\( +clone -fx 'min(0.93, max(0, (1-i/(w*0.6))*1.18))' \\) -compose screen -composite"
                      " -blur 0x1 +level 35%,80%";

class GreyLinearEndsTest : public symboltools::ScratchDirTest {
protected:
    // A UPC-A page (4 px modules) with steps applied after the border.
    cv::Mat Page(const std::string& name, const std::string& steps)
    {
        const std::string path = m_dir + "/" + name + ".png";
        bool ok = false;
        symboltools::run("zint -b 34 --scale 2 --height 60 -d 85481800011 --direct --filetype=png | convert png:- "
                         "-colorspace gray -bordercolor white -border 40x30" +
                             steps + " -depth 8 -type Grayscale " + symboltools::shellQuote(path),
                         &ok);
        return ok ? cv::imread(path, cv::IMREAD_GRAYSCALE) : cv::Mat();
    }

    // The first and last dark column of the clean page's middle row.
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        const cv::Mat clean = Page("clean", "");
        ASSERT_FALSE(clean.empty()) << "zint or convert failed";
        const unsigned char* row = clean.ptr<unsigned char>(clean.rows / 2);
        for (int x = 0; x < clean.cols; ++x) {
            if (row[x] < 128) {
                last = x;
                if (first < 0)
                    first = x;
            }
        }
        ASSERT_GT(last - first, 300);
    }

    // The zone [left, right] x [40, 240] after Extend; moved tells whether it
    // moved.
    VTRef<KJQ_CodeArea> Extended(const cv::Mat& page, int left, int right, bool& moved)
    {
        const VTPoint_<int> four[4] = {{left, 40}, {right, 40}, {right, 240}, {left, 240}};
        VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(page.cols, page.rows, four);
        zone->formatContainer.locatedType = LBF_ONED;
        moved = GreyLinearEnds::Extend(VTMatrix(page), *zone);
        return zone;
    }

    int first = -1;
    int last = -1;
};

TEST_F(GreyLinearEndsTest, SideInsideTheCodeMovesOutToTheFaintGuardBars)
{
    const cv::Mat page = Page("glare", kGlare);
    ASSERT_FALSE(page.empty());
    // Nine modules in: the guard and the first digit are cut off, as on a
    // binary image that lost them.
    bool moved = false;
    VTRef<KJQ_CodeArea> zone = Extended(page, first + 36, last, moved);
    EXPECT_TRUE(moved);
    for (int k : {0, 3}) {
        EXPECT_NEAR(zone->GetVertex(k).x, first, 3) << k;
        EXPECT_TRUE(zone->GetVertex(k).y == 40 || zone->GetVertex(k).y == 240) << k;
    }
    EXPECT_EQ(last, zone->GetVertex(1).x);
    EXPECT_EQ(last, zone->GetVertex(2).x);
}

TEST_F(GreyLinearEndsTest, SidesThatStayPut)
{
    const struct {
        const char* name;
        std::string steps;
        int leftInset;
    } cases[] = {
        {"clean, sides on the guards", "", 0},
        {"glare, sides on the guards", kGlare, 0},
        // Dark text three modules past the right guard: no quiet zone
        // separates it from the code, so the side must not run into it.
        {"text close beside the right guard",
         " -gravity east -fill black -font DejaVu-Sans-Bold -pointsize 20 -annotate 90x90+57+0 2007-5585", 0},
        // The image ends two modules past the left guard: no quiet zone
        // confirms bars beyond the side.
        {"code at the image border, side inside", " -gravity west -chop 70x0", 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat page = Page("page", c.steps);
        ASSERT_FALSE(page.empty());
        const int shift = c.leftInset > 0 ? 70 : 0;
        bool moved = false;
        VTRef<KJQ_CodeArea> zone = Extended(page, first - shift + c.leftInset, last - shift, moved);
        EXPECT_FALSE(moved);
        EXPECT_EQ(first - shift + c.leftInset, zone->GetVertex(0).x);
        EXPECT_EQ(last - shift, zone->GetVertex(1).x);
    }
}

}  // namespace
