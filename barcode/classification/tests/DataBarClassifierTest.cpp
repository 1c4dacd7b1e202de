#include <gtest/gtest.h>

#include <string>

#include "classification/DataBarClassifier.h"
#include "testsupport/ScratchDirTest.h"
#include "ZintCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;

class DataBarClassifierTest : public symboltools::ScratchDirTest {};

TEST_F(DataBarClassifierTest, Explore)
{
    struct C { int b; const char* args; const char* data; } cases[] = {
        {29, "", "0950110153000"}, {30, "", "0950110153000"}, {31, "", "[01]98898765432106[3202]012345[15]991231"},
        {79, "", "0950110153000"}, {80, "", "0950110153000"}, {81, "--cols=1", "[01]98898765432106[3202]012345[15]991231"},
        {81, "--cols=2", "[01]98898765432106[3202]012345[15]991231"}, {81, "--cols=3", "[01]98898765432106[3202]012345[15]991231"},
    };
    for (const auto& c : cases)
        for (int x : {2, 3, 4})
            for (const char* turn : {"", "-rotate 180"}) {
                BinaryCrop crop = renderZint(m_dir, "-b " + std::to_string(c.b) + " --notext " + c.args + " --scale=" + std::to_string(x / 2.0), c.data, turn);
                ASSERT_TRUE(crop.ok);
                VTMatrix image(crop.image);
                auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
                DataBarClassifier cls(&image, *zone, ~0ULL);
                cls.Classify();
                const bool found = cls.ExportResult(*zone);
                const DataBarInfo& info = zone->dataBarInfo;
                printf("b=%d %s x=%d %s found=%d verdict=%d conf=%.1f flipped=%d stacked=%d rows=%d full=%d complete=%d flags=%x ms=%.2f lists=%zu\n",
                       c.b, c.args, x, turn, found, cls.GetResult(), cls.GetConfidence(), info.isFlipped, info.isStacked,
                       info.rowCount, info.rowsFullWidth, info.rowsComplete, zone->formatContainer.locatedType, zone->moduleSize,
                       cls.GetFinderPatternLists().size());
                for (const auto& list : cls.GetFinderPatternLists()) { printf("  list:"); for (const auto& p : list) printf(" [k%d v%d s%d ms%.1f/%.1f %d..%d perp %d..%d]", p.kind, p.value, p.score, p.moduleSize, p.moduleSizeByRuns, p.startPosition, p.endPosition, p.minPerpPosition, p.maxPerpPosition); printf("\n"); }
                for (const auto& l : cls.GetGroup().layers) { printf("  layer id %d:", l.id); for (const auto& p : l.patterns) printf(" [k%d v%d s%d r%d sz%d %d..%d perp %d..%d]", p.kind, p.value, p.score, p.isReversed, p.startsWithZero, p.startPosition, p.endPosition, p.minPerpPosition, p.maxPerpPosition); printf("\n"); }
                for (int r = 0; r < info.rowCount; ++r)
                    for (int p = 0; p < info.rowPatterns[r].count; ++p)
                        printf("   row %d: %d..%d (%d,%d)-(%d,%d)\n", r, info.rowPatterns[r].patterns[p].startPosition,
                               info.rowPatterns[r].patterns[p].endPosition, info.rowPatterns[r].patterns[p].startPoint.x,
                               info.rowPatterns[r].patterns[p].startPoint.y, info.rowPatterns[r].patterns[p].endPoint.x,
                               info.rowPatterns[r].patterns[p].endPoint.y);
            }
}

}  // namespace
namespace {
TEST(DataBarLayoutDebug, FourSingleRows)
{
    using namespace veltrosan::kjq;
    std::vector<int> layout;
    int last = 0, rows = 0;
    const int seq[11] = {0, 5, 2, 7, -1, -1, -1, -1, -1, -1, -1};
    GetExpandedDatabarStackedPatternMode(seq, 1, last, rows, layout);
    for (int v : layout) printf("%d ", v);
    printf(" last %d rows %d\n", last, rows);
    DataBarFinderPattern p; p.value = 5;
    DataBarLayer layer(p);
    int span = 0, row = 0;
    bool ok = IsDatabarLayerMatchPatternMode(layer, layout, span, row);
    printf("ok %d span %d row %d\n", ok, span, row);
}
}
