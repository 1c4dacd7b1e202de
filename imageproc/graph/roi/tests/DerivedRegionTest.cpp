/*
 * Checks how a region found by one definition turns into work for the definitions that refer to
 * it. The tests follow that path: the reference filter accepts or refuses a region by type,
 * producer and condition, then an offset from the reference gives the target quadrilateral, or
 * none if it is unusable. The last two tests join these steps on a built graph, where an event
 * sent through NotifyListeners puts outputs and task units in queues owned by the test. The image
 * has to be loaded before such an event, since the source image and its phase cache come from that
 * step.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "RoiTestHelpers.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/TargetRegionFromReference.h"
#include "falvex/VTDependencyGraphImp.h"
#include "falvex/VTReferenceFilter.h"
#include "ostrune/TargetROIDefEvent.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskUnit.h"
#include "ostrune/VT_TaskObjectBase.h"

namespace veltrosan {
namespace {

using roitest::FakeSectionGraph;
using roitest::MakeDefinition;
using roitest::MakeImage;
using Defs = std::vector<VTRef<VT_TargetROIDef>>;
using Point = VTPoint_<int>;

// A region of a source image that is not in any capture.
struct ImageFixture {
    explicit ImageFixture(int width, int height)
        : image(MakeImage(width, height)), source(new VTSourceImageObject(image.get(), 1, 10, 100))
    {
    }

    // Makes a region as if the definition named by producer had found it. The corners may lie
    // outside the image, which the test without an offset relies on.
    VTRef<VTRegionObject> Region(const Point (&corners)[4], RegionObjectElementType type = ROET_DECODED_BARCODE,
                                 const std::string& producer = "parent")
    {
        VTRef<VTRegionObject> region(new VTRegionObject(source, type));
        region->InitVTRegionObject(type, image.get(), VT_Quad(corners));
        region->SetTargetROIDefName(producer);
        return region;
    }

    // Must stay declared before source: members are initialised in the order of declaration, and
    // source is built from image.get().
    VTRef<VTMatrix> image;
    VTRef<VTSourceImageObject> source;
};

// The points are percentages or pixels, counted from the reference vertex given by origin.
// Percentages refer to the image with ROST_WHOLE_IMAGE and to the reference's own sides with
// ROST_DEFAULT.
VTLX_LocationOffsetStruct Offset(ReferenceObjectSizeType size, bool percent, const Point (&points)[4], int origin = 0)
{
    VTLX_LocationOffsetStruct offset;
    offset.referenceObjectSizeType = size;
    offset.measuredByPercentage = percent ? 1 : 0;
    offset.referenceObjectOriginIndex = origin;
    for (int i = 0; i < 4; ++i)
        offset.points[i] = {points[i].x, points[i].y};
    return offset;
}

// ASSERT_NE leaves only this helper, so a null region is reported and the loop skipped while the
// calling test goes on. Passing get() of a temporary works, as the temporary lives until the end
// of the calling statement.
void ExpectCorners(const VTRegionObject* region, const Point (&expected)[4], const char* what)
{
    ASSERT_NE(nullptr, region) << what;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], region->GetVertex(i)) << what << " vertex " << i;
}

TEST(ReferenceFilter, AtomicTypesSelectElementTypes)
{
    // An empty list accepts both elements tried with it, and several types are alternatives: one
    // match is enough. Text and barcodes must be read, not just located, so ROET_LOCALIZED_BARCODE
    // fails for ART_BARCODE. ART_FRAME takes detected quads and normalised images alike.
    const struct {
        std::vector<AtomicResultType> types;
        RegionObjectElementType element;
        bool accepted;
    } cases[] = {
        {{}, ROET_DECODED_BARCODE, true},
        {{}, ROET_PREDETECTED_REGION, true},
        {{ART_FRAME}, ROET_DETECTED_QUAD, true},
        {{ART_FRAME}, ROET_NORMALIZED_IMAGE, true},
        {{ART_FRAME}, ROET_DECODED_BARCODE, false},
        {{ART_TABLE_CELL}, ROET_DETECTED_QUAD, false},
        {{ART_TABLE_CELL}, ROET_DECODED_BARCODE, false},
        {{ART_TEXT_LINE}, ROET_RECOGNIZED_TEXT_LINE, true},
        {{ART_TEXT_LINE}, ROET_LOCALIZED_TEXT_LINE, false},
        {{ART_BARCODE}, ROET_DECODED_BARCODE, true},
        {{ART_BARCODE}, ROET_LOCALIZED_BARCODE, false},
        {{ART_COLOUR_REGION}, ROET_PREDETECTED_REGION, true},
        {{ART_CORNER, ART_BARCODE}, ROET_DECODED_BARCODE, true},
        {{ART_GEOMETRY_LINE, ART_CORNER}, ROET_SOURCE_IMAGE, false},
    };
    ImageFixture f(100, 100);
    const Point square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    for (const auto& c : cases) {
        VT_ReferenceObjectFilter settings;
        settings.GetAtomicResultTypeArray() = c.types;
        VTReferenceFilter filter(&settings);
        VTRef<VTRegionObject> region = f.Region(square, c.element);
        EXPECT_EQ(c.accepted, filter.FilterReference(region.get())) << c.types.size() << " " << c.element;
        // With no names and no conditions set only the type check is left, so the filter and the
        // static function must agree.
        EXPECT_EQ(c.accepted, VTReferenceFilter::MatchAtomicTypes(c.element, c.types));
    }
}

// Gives a fixed answer and counts its calls, so a test can tell whether the condition was asked as
// well as what came of it.
class CountingCondition : public VTFilterConditionBase {
public:
    explicit CountingCondition(bool answer) : m_answer(answer) {}
    bool IsMatchFilterCondition(VTRegionObject*) override
    {
        ++calls;
        return m_answer;
    }
    int calls = 0;

private:
    bool m_answer;
};

TEST(ReferenceFilter, NamesAndConditionsNarrowTheRegions)
{
    ImageFixture f(100, 100);
    const Point square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    VT_ReferenceObjectFilter settings;
    // Built while the settings are still empty, yet the filter must obey the name list set further
    // down. It works on this very object, which therefore has to outlive it.
    VTReferenceFilter filter(&settings);
    VTRef<CountingCondition> barcodeCondition(new CountingCondition(false));
    // The callback fills a table keyed by element type. The test keeps its own reference to the
    // condition, so it can read the call count while the table holds another.
    filter.CreateFilterConditionObject([&](const VT_ReferenceObjectFilter* s, FilterConditionTable& table) {
        EXPECT_EQ(&settings, s);
        table[ROET_DECODED_BARCODE] = VTRef<VTFilterConditionBase>(barcodeCondition.get());
    });
    // Only the barcode has a condition; the text line passes without one.
    EXPECT_FALSE(filter.FilterReference(f.Region(square, ROET_DECODED_BARCODE).get()));
    EXPECT_EQ(1, barcodeCondition->calls);
    EXPECT_TRUE(filter.FilterReference(f.Region(square, ROET_RECOGNIZED_TEXT_LINE).get()));
    EXPECT_EQ(1, barcodeCondition->calls);

    // From here on the producer must be listed too. The two regions differ only in producer, and
    // their type has no condition, so the name alone decides.
    settings.GetReferenceTargetROIDefNameArray() = {"parent"};
    EXPECT_TRUE(filter.FilterReference(f.Region(square, ROET_RECOGNIZED_TEXT_LINE, "parent").get()));
    EXPECT_FALSE(filter.FilterReference(f.Region(square, ROET_RECOGNIZED_TEXT_LINE, "stranger").get()));
}

TEST(TargetRegion, NoOffsetKeepsTheReferenceQuadrilateral)
{
    ImageFixture f(100, 80);
    // Reaches beyond the image: no check without an offset.
    const Point wide[4] = {{-20, 5}, {150, 5}, {150, 60}, {-20, 60}};
    // Left as constructed, the offset counts as none, so the corners pass through unchanged
    // although x = -20 and x = 150 lie outside the 100 pixel width.
    VTLX_LocationOffsetStruct offset;
    VTRef<TargetRoiObject> target = CreateTargetRegionFromReferenceRegion(f.Region(wide).get(), "child", offset);
    ExpectCorners(target.get(), wide, "no offset");
    EXPECT_EQ(ROET_TARGET_ROI, target->GetRegionType());
    EXPECT_EQ("child", target->GetTargetROIDefName());
    EXPECT_EQ(f.source.get(), target->GetSourceImageObject().get());
    EXPECT_FALSE(target->GetRegionHashId().empty());

    // The origin only changes which vertex comes first: from 2 the order is 2, 3, 0, 1. Setting it
    // does not bring in the image check.
    offset.referenceObjectOriginIndex = 2;
    const Point reordered[4] = {{150, 60}, {-20, 60}, {-20, 5}, {150, 5}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(wide).get(), "child", offset).get(), reordered,
                  "origin 2");
}

TEST(TargetRegion, WholeImagePercentagesScaleByTheImage)
{
    ImageFixture f(1000, 800);
    const Point reference[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    const Point points[4] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    // Half of 1000 is 500 and half of 800 is 400; added to vertex 0 at (100, 100) they put the far
    // corner at (600, 500). The reference's own size has no part in it.
    VTRef<TargetRoiObject> target = CreateTargetRegionFromReferenceRegion(
        f.Region(reference).get(), "child", Offset(ROST_WHOLE_IMAGE, true, points));
    const Point expected[4] = {{100, 100}, {600, 100}, {600, 500}, {100, 500}};
    ExpectCorners(target.get(), expected, "percent");

    // Pixel offsets are added as they are and may be negative: 100 - 50 gives 50.
    const Point pixels[4] = {{-50, -50}, {10, -50}, {10, 10}, {-50, 10}};
    const Point expectedPixels[4] = {{50, 50}, {110, 50}, {110, 110}, {50, 110}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                        Offset(ROST_WHOLE_IMAGE, false, pixels))
                      .get(),
                  expectedPixels, "pixels");

    // Origin vertex 2 is (200, 200).
    const Point small[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Ten percent is 100 across and 80 down, which leads from (200, 200) to (300, 280).
    const Point fromThird[4] = {{200, 200}, {300, 200}, {300, 280}, {200, 280}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                        Offset(ROST_WHOLE_IMAGE, true, small, 2))
                      .get(),
                  fromThird, "origin 2");
}

TEST(TargetRegion, WholeImagePercentagesDoNotWrapAround)
{
    // 50000 x 85900 wraps in 32 bits to 32704, which would put the point at
    // x = 327 inside the image; the true product lies far outside it.
    ImageFixture f(50000, 4);
    const Point reference[4] = {{0, 0}, {10, 0}, {10, 3}, {0, 3}};
    // Wrapped, the points would form a clockwise box from (0, 0) to (327, 2), well inside the
    // image, so a region coming back would reveal the overflow. The height of 4 keeps so wide an
    // image small.
    const Point points[4] = {{0, 0}, {85900, 0}, {85900, 50}, {0, 50}};
    EXPECT_FALSE(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                       Offset(ROST_WHOLE_IMAGE, true, points)));
}

TEST(TargetRegion, DefaultSizeFollowsTheReferenceAxes)
{
    ImageFixture f(400, 400);
    // A slanted quadrilateral; its parallelogram starts at vertex 0.
    const Point quad[4] = {{100, 100}, {200, 120}, {190, 220}, {90, 200}};
    // Opposite sides of this quadrilateral are equal, (100, 20) along one pair and (-10, 100)
    // along the other, so the parallelogram drawn from its mid-points is the quadrilateral itself.
    Point parallelogram[4];
    CalcQuadParallelogramVertices(VT_Quad(quad), parallelogram);
    // Mid-points (150,110) (195,170) (140,210) (95,150).
    const Point expectedParallelogram[4] = {{100, 100}, {200, 120}, {190, 220}, {90, 200}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedParallelogram[i], parallelogram[i]) << i;

    // Percentages run along the two axes of the parallelogram, so 0 and 100 land exactly on its
    // vertices, slant included.
    const Point corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(quad).get(), "child",
                                                        Offset(ROST_DEFAULT, true, corners))
                      .get(),
                  expectedParallelogram, "percent corners");

    // The right half of an axis-aligned square, in percentages and in pixels.
    const Point square[4] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    const Point half[4] = {{50, 0}, {100, 0}, {100, 100}, {50, 100}};
    const Point expectedHalf[4] = {{200, 100}, {300, 100}, {300, 300}, {200, 300}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(square).get(), "child",
                                                        Offset(ROST_DEFAULT, true, half))
                      .get(),
                  expectedHalf, "percent half");
    // The square's sides are 200 long, so 100 pixels equal 50 percent and both forms must give
    // expectedHalf.
    const Point halfPixels[4] = {{100, 0}, {200, 0}, {200, 200}, {100, 200}};
    ExpectCorners(CreateTargetRegionFromReferenceRegion(f.Region(square).get(), "child",
                                                        Offset(ROST_DEFAULT, false, halfPixels))
                      .get(),
                  expectedHalf, "pixel half");
}

TEST(TargetRegion, OffImageOrCounterClockwisePointsGiveNoRegion)
{
    ImageFixture f(1000, 800);
    const Point reference[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    // Offsets count from (100, 100): -101 gives x = -1, 700 gives y = 800 and 900 gives x = 1000,
    // each just off the 1000 x 800 image. The last row stays inside but runs down before it runs
    // right, which is counter-clockwise with y pointing down.
    const struct {
        Point points[4];
        const char* what;
    } cases[] = {
        {{{-101, 0}, {0, 0}, {0, 10}, {-101, 10}}, "x below 0"},
        {{{0, 0}, {10, 0}, {10, 700}, {0, 700}}, "y equal to the height"},
        {{{0, 0}, {900, 0}, {900, 10}, {0, 10}}, "x equal to the width"},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, "counter-clockwise"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                           Offset(ROST_WHOLE_IMAGE, false, c.points)))
            << c.what;
    // The largest box that still fits from this vertex: it ends at (999, 799), the last pixel.
    const Point inside[4] = {{0, 0}, {899, 0}, {899, 699}, {0, 699}};
    EXPECT_TRUE(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                      Offset(ROST_WHOLE_IMAGE, false, inside)));
    // In the reference's own frame as well.
    const Point beyond[4] = {{0, 0}, {100, 0}, {100, 1000}, {0, 1000}};
    // 1000 percent of a side of 100 puts the lower corners at y = 1100, beyond the height of 800.
    EXPECT_FALSE(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                       Offset(ROST_DEFAULT, true, beyond)));
    const Point reversed[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    EXPECT_FALSE(CreateTargetRegionFromReferenceRegion(f.Region(reference).get(), "child",
                                                       Offset(ROST_DEFAULT, true, reversed)));
}

// Stands in for a product library's task entity: records the region it ran on.
class RecordingTask : public VT_TaskObjectBase {
public:
    int ExecuteTask(VTTaskOutput* output, VTSemaphore*) override
    {
        // Keeps a reference, so that the test can compare the region by identity after the unit
        // has run.
        regions.push_back(output->GetTargetRegion());
        return 0;
    }
    // Stores the names and ignores the setting, which is why the test may pass nullptr for it.
    int InitTaskSetting(void*, const std::string& definitionName, const std::string& taskName) override
    {
        m_targetROIDefName = definitionName;
        m_taskName = taskName;
        return 0;
    }
    std::vector<VTRef<VTRegionObject>> regions;
};

TEST(CreateTasks, ParentRegionsBecomeTaskUnitsOfTheChild)
{
    // "codes" works on the whole image; "labels" on the right half of each barcode.
    VTRef<VT_TargetROIDef> codes = MakeDefinition("codes", {{"read", TT_BARCODE}});
    VTRef<VT_TargetROIDef> labels =
        MakeDefinition("labels", {{"ocr", TT_TEXT}, {"doc", TT_TABLE}}, true, {"codes"}, {ART_BARCODE});
    const Point half[4] = {{50, 0}, {100, 0}, {100, 100}, {50, 100}};
    labels->GetLocation().GetOffset() = Offset(ROST_DEFAULT, true, half);
    Defs defs{codes, labels};
    VTDependencyGraphImp graph("capture");
    ASSERT_EQ(0, graph.BuildFromDefinitions({labels}, defs));
    // Referenced for barcodes, "labels" itself is named: its text and table tasks run.
    VTRef<FakeSectionGraph> sections(new FakeSectionGraph);
    // Only ocr is given a phase entry with a section tree name. doc gets none, which is why a
    // single region reaches processingRegions further down. The builder has to be set before the
    // image is loaded.
    graph.SetSectionGraphBuilder([&sections](VTTargetROIDef*, SourceImagePhaseCache* cache) {
        cache->GetDefinitionPhase("labels")->GetTaskPhases()["ocr"] =
            MakeRef<TaskPhaseCache>(std::vector<std::string>{"[labels][ocr][TEXT_LINE_LOCALIZATION]"});
        return VTRef<SectionGraphLink>(sections.get());
    });
    VTRef<RecordingTask> entity(new RecordingTask);
    VTTargetTaskSetting* ocr = graph.GetTargetROIDefNode("labels")->GetTargetDefSetting()->taskSettings.at("ocr").get();
    // The entry and the test share one task object, so the regions it records when the unit runs
    // can be read through entity.
    ocr->SetTaskObject(VTRef<VT_TaskObjectBase>(entity.get()));
    entity->InitTaskSetting(nullptr, "labels", "ocr");

    VTRef<VTMatrix> image = MakeImage(400, 300);
    VTRef<VTTaskOutput> first;
    ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), first, 100));
    // The first image loaded into the graph is found under 1. The test holds this reference until
    // it drops it on purpose near the end.
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(&graph, 1);

    std::deque<VTRef<VTTaskOutput>> outputs;
    std::deque<VTRef<VTTargetTaskUnit>> units;
    VTSemaphore semaphore;
    // Events write through these pointers, so the queues must outlive them. Nothing takes units
    // out, so the count shows what each event has added.
    EventOutputStruct queues{&outputs, &units, &semaphore};

    // The whole image goes to the definitions without parents.
    VTRef<VTRegionObject> whole = first->GetTaskResult(0)->GetRegion();
    // The third argument is the address of a reference whose type goes with the event kind: a
    // region for TRDE_SINGLE_REGION_COMPLETE, a task output for TRDE_TASK_UNIT_OUTPUT_COMPLETE.
    TargetROIDefEvent start(TRDE_SINGLE_REGION_COMPLETE, graph.GetBeginNode(), &whole, &queues);
    graph.GetBeginNode()->NotifyListeners(&start);
    ASSERT_EQ(1u, units.size());
    EXPECT_EQ("read", units[0]->GetTaskSetting()->GetTaskName());
    // A unit's priority is that of the source image less the level of its definition: codes is at
    // level 1, and labels, checked below, at level 2.
    EXPECT_EQ(cache->GetSourceImage()->GetPriority() - 1, units[0]->GetPriority());
    // Corners are pixel positions, so a 400 x 300 image ends at 399 and 299.
    ExpectCorners(outputs[0]->GetTargetRegion().get(),
                  {{0, 0}, {399, 0}, {399, 299}, {0, 299}}, "whole image target");
    EXPECT_EQ(1u, cache->GetDefinitionPhase("codes")->GetOutputsInFlight().count(outputs[0].get()));

    // A barcode found by "codes" and a text line it should not see.
    const Point found[4] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
    VTRef<VTSourceImageObject> source = whole->GetSourceImageObject();
    VTRef<VTRegionObject> barcode(new VTRegionObject(source, ROET_DECODED_BARCODE));
    barcode->InitVTRegionObject(ROET_DECODED_BARCODE, image.get(), VT_Quad(found));
    barcode->SetTargetROIDefName("codes");
    // Same source and corners as the barcode, but re-initialised as a recognised text line: the
    // element type is what the ART_BARCODE filter of labels has to refuse.
    VTRef<VTRegionObject> line(new VTRegionObject(*barcode));
    line->InitVTRegionObject(ROET_RECOGNIZED_TEXT_LINE, image.get(), VT_Quad(found));
    VTTargetROIDef* codesNode = graph.GetTargetROIDefNode("codes");
    TargetROIDefEvent lineEvent(TRDE_SINGLE_REGION_COMPLETE, codesNode, &line, &queues);
    codesNode->NotifyListeners(&lineEvent);
    EXPECT_EQ(1u, units.size());
    // The end of a whole task output is a different event from a found region and must not create
    // a unit for the listening definition.
    TargetROIDefEvent outputEvent(TRDE_TASK_UNIT_OUTPUT_COMPLETE, codesNode, &outputs[0], &queues);
    codesNode->NotifyListeners(&outputEvent);
    EXPECT_EQ(1u, units.size());

    TargetROIDefEvent found1(TRDE_SINGLE_REGION_COMPLETE, codesNode, &barcode, &queues);
    codesNode->NotifyListeners(&found1);
    // One output and unit per active task, in task-name order: "doc", "ocr".
    ASSERT_EQ(3u, units.size());
    ASSERT_EQ(3u, outputs.size());
    EXPECT_EQ("doc", units[1]->GetTaskSetting()->GetTaskName());
    EXPECT_EQ("ocr", units[2]->GetTaskSetting()->GetTaskName());
    // The barcode spans x = 100 to 300, so 50 to 100 percent of its width is 200 to 300, at full
    // height.
    const Point rightHalf[4] = {{200, 100}, {300, 100}, {300, 200}, {200, 200}};
    // Index 0 still belongs to read, so the two new entries are 1 and 2.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(outputs[i].get(), units[i]->GetOutput());
        EXPECT_EQ(barcode.get(), outputs[i]->GetReferenceRegion().get());
        ExpectCorners(outputs[i]->GetTargetRegion().get(), rightHalf, "derived target");
        EXPECT_EQ("labels", outputs[i]->GetTargetRegion()->GetTargetROIDefName());
        EXPECT_EQ(cache->GetSourceImage()->GetPriority() - 2, units[i]->GetPriority());
        EXPECT_EQ(1u, cache->GetDefinitionPhase("labels")->GetOutputsInFlight().count(outputs[i].get()));
    }
    // Only the task with a section tree hands its region to the section graph.
    ASSERT_EQ(1u, sections->processingRegions.size());
    EXPECT_EQ("[labels][ocr][TEXT_LINE_LOCALIZATION]", sections->processingRegions[0].first);
    EXPECT_EQ(outputs[2]->GetTargetRegion().get(), sections->processingRegions[0].second.get());

    // The unit runs the task entity on the derived region.
    units[2]->Process();
    ASSERT_EQ(1u, entity->regions.size());
    EXPECT_EQ(outputs[2]->GetTargetRegion().get(), entity->regions[0].get());

    // Once the image's cache is gone, regions create nothing.
    cache.reset();
    VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(&graph);
    // The same event created two units earlier, so an unchanged count is down to the missing
    // cache.
    codesNode->NotifyListeners(&found1);
    EXPECT_EQ(3u, units.size());
}

TEST(CreateTasks, RefusedTargetRegionsCreateNoTaskAndHoldNothingUp)
{
    // On a 400 x 300 image, offsets in pixels from the barcode's first vertex (100, 100).
    const struct {
        // Added to (100, 100) on the 400 x 300 image, -101 gives x = -1 and 200 gives y = 300, the
        // height itself, while 50 ends at 150, inside. The expected count is 1 or 0 because child
        // has a single task.
        Point points[4];
        std::size_t units;
        const char* what;
    } cases[] = {
        {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 1, "inside"},
        {{{-101, 0}, {0, 0}, {0, 10}, {-101, 10}}, 0, "x below 0"},
        {{{0, 0}, {10, 0}, {10, 200}, {0, 200}}, 0, "y equal to the height"},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, "counter-clockwise"},
    };
    for (const auto& c : cases) {
        VTRef<VT_TargetROIDef> codes = MakeDefinition("codes", {{"read", TT_BARCODE}});
        // With an empty type list the filter lets the barcode from codes through, so a refusal
        // here can only come from the offset.
        VTRef<VT_TargetROIDef> child = MakeDefinition("child", {{"ocr", TT_TEXT}}, true, {"codes"});
        child->GetLocation().GetOffset() = Offset(ROST_WHOLE_IMAGE, false, c.points);
        Defs defs{codes, child};
        // Graph, image and queues are made anew for each row, so a task left in flight by one row
        // cannot hold up the next.
        VTDependencyGraphImp graph("capture");
        ASSERT_EQ(0, graph.BuildFromDefinitions({child}, defs));
        VTRef<VTMatrix> image = MakeImage(400, 300);
        VTRef<VTTaskOutput> first;
        ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), first, 100));
        VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(&graph, 1);
        ASSERT_TRUE(cache);

        VTRef<VTSourceImageObject> source = first->GetTargetRegion()->GetSourceImageObject();
        const Point found[4] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
        VTRef<VTRegionObject> barcode(new VTRegionObject(source, ROET_DECODED_BARCODE));
        barcode->InitVTRegionObject(ROET_DECODED_BARCODE, image.get(), VT_Quad(found));
        barcode->SetTargetROIDefName("codes");
        std::deque<VTRef<VTTaskOutput>> outputs;
        std::deque<VTRef<VTTargetTaskUnit>> units;
        VTSemaphore semaphore;
        EventOutputStruct queues{&outputs, &units, &semaphore};
        VTTargetROIDef* codesNode = graph.GetTargetROIDefNode("codes");
        // Sent straight from codes without notifying the begin node first. codes thus has no
        // output in flight, and child alone decides whether the image can complete.
        TargetROIDefEvent event(TRDE_SINGLE_REGION_COMPLETE, codesNode, &barcode, &queues);
        codesNode->NotifyListeners(&event);

        EXPECT_EQ(c.units, units.size()) << c.what;
        EXPECT_EQ(c.units, outputs.size()) << c.what;
        EXPECT_EQ(c.units, cache->GetDefinitionPhase("child")->GetOutputsInFlight().size()) << c.what;
        // Nothing refused stays in flight, so the image completes once its parents have.
        graph.GetBeginNode()->CheckFinishStatus(cache.get());
        // The one unit of the first row is still in flight and must keep the image open; in the
        // other rows nothing is pending, so the check on the begin node completes it.
        EXPECT_EQ(c.units == 0, cache->IsCompleted()) << c.what;
    }
}

}  // namespace
}  // namespace veltrosan
