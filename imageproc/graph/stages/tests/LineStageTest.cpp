/*
 * Runs the chain of text zones, text-removed binary image, contours and line segments on drawn
 * pages and checks what the stages share, skip and publish. Asking the line stage with a last
 * argument of true computes the stages before it as well; a last argument of false just looks up
 * what the region already holds. Most checks compare addresses, because the stages are meant to
 * hand on one contour image and not copies of it. Each case uses a fresh tree and region, since
 * results stay cached in the region.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "StageTreeFixture.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

const ContourExtractModeStruct kCommon{CEM_COMMON, ""};
const ContourExtractModeStruct kSkip{CEM_SKIP, ""};

// Counts the deliveries of the four stages of this chain.
class StageCounter : public CIntermediateResultReceiver {
public:
    void OnTextZonesUnitReceived(CTextZonesUnit*, const IntermediateResultExtraInfo*) override { ++zones; }
    void OnTextRemovedBinaryImageUnitReceived(CTextRemovedBinaryImageUnit*, const IntermediateResultExtraInfo*) override
    {
        ++textRemoved;
    }
    void OnContoursUnitReceived(CContoursUnit*, const IntermediateResultExtraInfo*) override { ++contours; }
    void OnLineSegmentsUnitReceived(CLineSegmentsUnit* unit, const IntermediateResultExtraInfo*) override
    {
        ++lines;
        lastLines = unit;
    }
    int zones = 0, textRemoved = 0, contours = 0, lines = 0;
    // Not owned; used for comparing addresses and never read through.
    CLineSegmentsUnit* lastLines = nullptr;
};

// Whether a segment lies along the given direction, at least minLength long,
// within tolerance of the fixed coordinate (y for horizontal, x for vertical).
bool HasSegment(const CLineSegmentsUnit& unit, bool horizontal, int fixed, int minLength, int tolerance)
{
    for (int i = 0; i < unit.GetCount(); ++i) {
        const basic_structures::CLineSegment* s = unit.GetLineSegment(i);
        const int dx = std::abs(s->endPoint.x - s->startPoint.x), dy = std::abs(s->endPoint.y - s->startPoint.y);
        const int along = horizontal ? dx : dy, across = horizontal ? dy : dx;
        // The midpoint stands for the position of the whole segment. For a horizontal search at 60
        // with minimum length 250 and tolerance 5, a segment from (40, 58) to (360, 60) has length
        // 320, drift 2 and midpoint 59, so it passes. A diagonal fails on the drift even if its
        // midpoint fits.
        const int at = horizontal ? (s->startPoint.y + s->endPoint.y) / 2 : (s->startPoint.x + s->endPoint.x) / 2;
        if (along >= minLength && across <= tolerance && std::abs(at - fixed) <= tolerance)
            return true;
    }
    return false;
}

TEST(LineStages, SegmentsOfDrawnLinesAndTheSharedContourImage)
{
    StageTree chain(kCommon, LEM_GENERAL);
    RegionWithSectionCache region(DrawnLines(400, 300), chain.tree.get());
    // This one request fills the region for the whole chain; the lookups further down in this test
    // pass false and depend on it.
    VTRef<DW_LineSegments> lines = chain.lines->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(lines);
    ASSERT_GT(lines->GetCount(), 0);
    // An index just outside either end must give null and not reach into the list.
    EXPECT_EQ(lines->GetLineSegment(-1), nullptr);
    EXPECT_EQ(lines->GetLineSegment(lines->GetCount()), nullptr);
    // Both long edges of the 5-pixel bars are found.
    EXPECT_TRUE(HasSegment(*lines, true, 60, 250, 5));
    EXPECT_TRUE(HasSegment(*lines, false, 57, 150, 5));

    VTRef<DW_Contours> contours = chain.contours->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(contours);
    int count = 0;
    const basic_structures::CContour* shells = nullptr;
    const basic_structures::CVector4* hierarchy = nullptr;
    EXPECT_EQ(contours->GetContours(&count, &shells, &hierarchy), EC_OK);
    EXPECT_GE(count, 4);  // two bars, the frame's outer and inner boundary
    EXPECT_NE(shells, nullptr);
    EXPECT_NE(hierarchy, nullptr);
    // The contours exist, so the error comes from the missing count pointer alone.
    EXPECT_EQ(contours->GetContours(nullptr, &shells, &hierarchy), EC_NULL_POINTER);

    // Text zones: none without a text-zone extraction; the index checks hold.
    VTRef<DW_TextZone> zones = chain.zones->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(zones);
    basic_structures::CQuadrilateral quad;
    EXPECT_EQ(zones->GetCount(), 0);
    EXPECT_EQ(zones->GetTextZone(0, &quad), EC_INDEX_INVALID);
    // Index 0 is invalid here as well, since there are no zones; getting the null-pointer error
    // shows that the output pointer is checked before the index.
    EXPECT_EQ(zones->GetTextZone(0, nullptr), EC_NULL_POINTER);

    // One contour image from the texture-removed binary image on: the
    // filtering, contour and general line stages hand it on.
    VTRef<DW_TextRemovedBinaryImage> textRemoved = chain.textRemoved->GetData(region.get(), nullptr, false);
    VTRef<DW_TextureRemovedBinaryImage> textureBinary = chain.textureBinary->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(textRemoved && textureBinary);
    ASSERT_NE(textRemoved->GetImageData(), nullptr);
    EXPECT_EQ(textRemoved->GetImageData(), textureBinary->GetImageData());
    VTRef<ContourImgAndTextFilter> pair = textRemoved->GetData(false)->GetEntityData(false);
    ASSERT_TRUE(pair);
    // The contour stage holds the very pair of the text-removed stage, while the line stage holds
    // just the contour image inside it. With one shared object, contours traced or lines extracted
    // by one stage are visible to the others; a copy would split that state.
    EXPECT_EQ(contours->GetData(false)->GetEntityData(false).get(), pair.get());
    EXPECT_EQ(lines->GetData(false)->GetEntityData(false).get(), pair->contourImg.get());
    EXPECT_EQ(zones->GetData(false)->GetEntityData(false)->ContourImage().get(), pair->contourImg.get());
    EXPECT_TRUE(zones->GetData(false)->GetOutputHashId().empty());
}

// Two threads request the same datum at once. Both must receive one object and each of the four
// stages must be delivered once, so a thread that comes second has to take over the first one's
// result and neither compute nor publish again.
TEST(LineStages, EachDatumComputedOnceAndPublishedOnce)
{
    StageTree chain(kCommon, LEM_GENERAL);
    RegionWithSectionCache region(DrawnLines(400, 300), chain.tree.get());
    IntermediateResultReceiverVector receivers;
    StageCounter counter;
    receivers.receivers = {&counter};
    // Set before the first request, because a unit published earlier would not be counted.
    chain.tree->SetIntermediateResultReceivers(&receivers);

    VTRef<DW_LineSegments> seen[2];
    // Each thread writes its own slot, and the slots and counters are read after both joins, so
    // the test itself needs no lock.
    std::thread a([&] { seen[0] = chain.lines->GetData(region.get(), nullptr, true); });
    std::thread b([&] { seen[1] = chain.lines->GetData(region.get(), nullptr, true); });
    a.join();
    b.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0].get(), seen[1].get());
    EXPECT_GT(seen[0]->GetCount(), 0);
    EXPECT_EQ(counter.zones, 1);
    EXPECT_EQ(counter.textRemoved, 1);
    EXPECT_EQ(counter.contours, 1);
    EXPECT_EQ(counter.lines, 1);
    // The cast brings both sides to the same base type; the address of a base part can differ from
    // that of the whole object.
    EXPECT_EQ(counter.lastLines, static_cast<CLineSegmentsUnit*>(seen[0].get()));

    chain.lines->GetData(region.get(), nullptr, true);  // held already: not published again
    EXPECT_EQ(counter.lines, 1);
    EXPECT_EQ(counter.contours, 1);
}

// With contour extraction skipped, the contour and line stages still produce their objects, but
// these hold no entity. Consumers must therefore tell a present result without content from a
// missing result.
TEST(LineStages, ContourSkipLeavesContoursAndLinesEmpty)
{
    StageTree chain(kSkip, LEM_GENERAL);
    RegionWithSectionCache region(DrawnLines(400, 300), chain.tree.get());
    VTRef<DW_LineSegments> lines = chain.lines->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(lines);
    ASSERT_NE(lines->GetData(false), nullptr);
    EXPECT_FALSE(lines->GetData(false)->GetEntityData(false));
    EXPECT_EQ(lines->GetCount(), 0);
    EXPECT_EQ(lines->GetLineSegment(0), nullptr);

    VTRef<DW_Contours> contours = chain.contours->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(contours);
    EXPECT_FALSE(contours->GetData(false)->GetEntityData(false));
    int count = -1;
    const basic_structures::CContour* shells = nullptr;
    const basic_structures::CVector4* hierarchy = nullptr;
    // All three output pointers are valid here; the error reports the missing contour entity.
    EXPECT_EQ(contours->GetContours(&count, &shells, &hierarchy), EC_NULL_POINTER);
    // The text-removed image is still there for other consumers.
    VTRef<DW_TextRemovedBinaryImage> textRemoved = chain.textRemoved->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(textRemoved);
    EXPECT_NE(textRemoved->GetImageData(), nullptr);
}

// In contrast to skipped contours, the line stage keeps its contour image here. The extracted flag
// means that the step is finished, not that lines were found, and it is what blocks the later
// extraction below.
TEST(LineStages, SkipLineModeMarksTheLinesExtractedWithoutExtracting)
{
    StageTree chain(kCommon, LEM_SKIP);
    RegionWithSectionCache region(DrawnLines(400, 300), chain.tree.get());
    VTRef<DW_LineSegments> lines = chain.lines->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(lines);
    VTRef<VTContourImg> contourImg = lines->GetData(false)->GetEntityData(false);
    ASSERT_TRUE(contourImg);
    EXPECT_EQ(lines->GetCount(), 0);
    EXPECT_TRUE(contourImg->GetImgLineSet()->IsExtracted());
    // A later extraction on the same line set does nothing.
    contourImg->ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);
    EXPECT_EQ(lines->GetCount(), 0);
}

struct MarginCase {
    int width;
    int height;
    bool drawn;
    // Whether the line stage ends up with a contour image of its own.
    bool expectEntity;
};

// Margin-based extraction works on a reduced image of blocks that the line stage makes for itself,
// so the image of the contour stage has to stay untouched. No such image results when the scale
// level is too low or the page has no contours.
TEST(LineStages, MarginBasedExtraction)
{
    const MarginCase cases[] = {
        {600, 400, true, false},    // longer side under 625: scale level 2
        {1000, 800, false, false},  // no contours: no space image
        {1000, 800, true, true},    // level 3: a contour image of 125 x 100 blocks
    };
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.drawn ? " drawn" : " blank"));
        // Built anew for each case, so nothing cached for one page size can answer for the next.
        StageTree chain(kCommon, LEM_MARGIN_BASED);
        cv::Mat page = c.drawn ? DrawnLines(c.width, c.height)
                               : cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar(235, 235, 235));
        RegionWithSectionCache region(page, chain.tree.get());
        VTRef<DW_LineSegments> lines = chain.lines->GetData(region.get(), nullptr, true);
        ASSERT_TRUE(lines);
        VTRef<VTContourImg> own = lines->GetData(false)->GetEntityData(false);
        EXPECT_EQ(static_cast<bool>(own), c.expectEntity);
        VTRef<DW_Contours> contours = chain.contours->GetData(region.get(), nullptr, false);
        VTRef<ContourImgAndTextFilter> pair = contours->GetData(false)->GetEntityData(false);
        // Even the blank page has a contour image at this stage; what is missing in that case is
        // the line stage's own image.
        ASSERT_TRUE(pair && pair->contourImg);
        // The contour stage's image is never extracted into by this mode.
        EXPECT_FALSE(pair->contourImg->GetImgLineSet()->IsExtracted());
        if (!own)
            continue;
        EXPECT_NE(own.get(), pair->contourImg.get());
        // Level 3 means blocks of 8 pixels: 1000 >> 3 is 125 and 800 >> 3 is 100.
        EXPECT_EQ(own->GetBinImgWidth(), c.width >> 3);
        EXPECT_EQ(own->GetBinImgHeight(), c.height >> 3);
        EXPECT_TRUE(own->GetImgLineSet()->IsExtracted());
        EXPECT_EQ(own->GetImgLineSet()->GetLineExtractionMode(), LEM_MARGIN_BASED);
        EXPECT_EQ(own->GetImgLineSet()->GetScaleLevelForMargin(), 3);
    }
}

// A text-removed node can be given a brother whose pair of contour image and text filter it
// reuses. Both orders are tried: the brother not computed yet, then already computed. The node
// looks for an existing result and never triggers the brother's computation.
TEST(LineStages, BrotherSharesItsPairWhenItHasOne)
{
    {
    StageTree chain(kCommon, LEM_GENERAL);
    auto* brother = new PN_TextRemovedBinaryImage(chain.tree.get(), chain.zones, false, chain.textRemoved);
    ASSERT_TRUE(chain.tree->PushBackNode(VTRef<ParameterNodeBase>(brother)));
    // Having a brother does not merge the nodes: each keeps its own id.
    EXPECT_NE(brother->GetSectionUUID(), chain.textRemoved->GetSectionUUID());
    RegionWithSectionCache region(DrawnLines(400, 300), chain.tree.get());

    // The brother of this node has no unit yet: the node still has its own.
    VTRef<DW_TextRemovedBinaryImage> early = brother->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(early);
    EXPECT_NE(early->GetImageData(), nullptr);
    EXPECT_FALSE(chain.textRemoved->GetData(region.get(), nullptr, false));  // never computed from here
    }

    // A second tree and region, because the first region already holds a result for the node with
    // the brother.
    StageTree again(kCommon, LEM_GENERAL);
    auto* late = new PN_TextRemovedBinaryImage(again.tree.get(), again.zones, false, again.textRemoved);
    ASSERT_TRUE(again.tree->PushBackNode(VTRef<ParameterNodeBase>(late)));
    RegionWithSectionCache other(DrawnLines(400, 300), again.tree.get());
    VTRef<DW_TextRemovedBinaryImage> first = again.textRemoved->GetData(other.get(), nullptr, true);
    VTRef<DW_TextRemovedBinaryImage> second = late->GetData(other.get(), nullptr, true);
    ASSERT_TRUE(first && second);
    // Two separate units around one shared pair: sharing concerns the content, not the unit that
    // is published.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->GetData(false)->GetEntityData(false).get(), first->GetData(false)->GetEntityData(false).get());
}

}  // namespace
