// The semantic stage's guards, which no template reaches: regions without
// an element and processors without a parser task.
#include <gtest/gtest.h>

#include "ostrune/ErrorCode.h"
#include "semantic/SemanticProcessing.h"
#include "testsupport/TaskFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;

TEST(SemanticStage, ARegionWithoutItsElementGivesNoInput)
{
    routertest::SourceFixture image;
    VTRef<SemanticProcessor> processor(new SemanticProcessor("sem", nullptr));
    VTRef<SJKDataInput> input;
    // The first two types pass the type check and stop at the missing element; the quadrilateral
    // is turned away by its type. Both exits come before the input is created, so it stays null.
    for (RegionObjectElementType type : {ROET_DECODED_BARCODE, ROET_RECOGNIZED_TEXT_LINE, ROET_DETECTED_QUAD}) {
        VTRef<VTRegionObject> region(new VTRegionObject(image.source, type));
        SemanticProcessFilter(region.get(), processor.get(), VTRef<basic_structures::QVLItemBase>(), input);
    }
    EXPECT_FALSE(input);
}

TEST(SemanticStage, AMissingParserTaskIsANullPointerErrorOnTheImage)
{
    routertest::SourceFixture image;
    VTRef<SemanticProcessor> processor(new SemanticProcessor("sem", nullptr));
    processor->GetTaskObjects().push_back(VTRef<SJKTaskObject>());
    // Empty but not null: with a null input SemanticProcessParse would return before it reached
    // the task, and no error would be recorded.
    VTRef<SJKDataInput> input(new SJKDataInput());
    ParsedItemList parsed;
    // The direct call returns the code and leaves the image alone; the call through the stage
    // below puts that same code on the image.
    EXPECT_EQ(EC_NULL_POINTER, CodeParsing(nullptr, input.get(), parsed));
    SemanticProcessParse(image.source.get(), processor.get(), input.get(), parsed);
    EXPECT_EQ(EC_NULL_POINTER, image.source->GetErrorCode());
    EXPECT_TRUE(parsed.empty());
}

}  // namespace
