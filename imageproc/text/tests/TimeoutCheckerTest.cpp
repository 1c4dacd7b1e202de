/*
 * Checks the two limits a timeout checker obeys, the ticks of a source image and a millisecond
 * budget of its own, either of which can end the work. The tests poll IsNeedExiting before they
 * read the error code. The checker holds a counted reference to its image, and a copy takes
 * another.
 */
#include <gtest/gtest.h>

#include <climits>

#include "falvex/VTTimeoutChecker.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTSourceImageObject.h"

using namespace veltrosan;

TEST(VTTimeoutChecker, WithoutImageOrBudgetNeverTimesOut)
{
    VTTimeoutChecker checker(nullptr);
    EXPECT_FALSE(checker.IsNeedExiting());
    EXPECT_EQ(checker.GetErrorCode(), 0);
    // Zero means no limit here, not that the time is used up; a spent limit reports 1.
    EXPECT_EQ(checker.GetRemainTime(), 0);
    EXPECT_EQ(checker.GetMaxWaitingFramesCount(), INT_MAX);
    checker.SetRemainCount(5);
    EXPECT_EQ(checker.GetCurrentWaitingFramesCount(), 5);
}

TEST(VTTimeoutChecker, FollowsTheSourceImageTicks)
{
    VTRef<VTSourceImageObject> image(new VTSourceImageObject(nullptr, 0, 0, 1));
    VTTimeoutChecker checker(image.get());
    EXPECT_EQ(image->GetReferenceCount(), 2);
    {
        VTTimeoutChecker copy(checker);
        EXPECT_EQ(image->GetReferenceCount(), 3);
    }
    EXPECT_EQ(image->GetReferenceCount(), 2);

    // With a limit of 1 the first tick is still allowed and the second exceeds it.
    image->AddElapsedTick();
    EXPECT_FALSE(checker.IsNeedExiting());
    image->AddElapsedTick();
    EXPECT_TRUE(checker.IsNeedExiting());
    EXPECT_TRUE(checker.IsNeedExiting());  // every later poll too
    EXPECT_EQ(checker.GetErrorCode(), EC_TIMEOUT);

    // A new image answers for itself at once.
    VTRef<VTSourceImageObject> fresh(new VTSourceImageObject(nullptr, 1, 0, 100));
    // The reset releases the old image and drops its timeout.
    checker.ResetSourceImageObject(fresh.get());
    EXPECT_EQ(image->GetReferenceCount(), 1);
    EXPECT_FALSE(checker.IsNeedExiting());
}

TEST(VTTimeoutChecker, OwnBudgetRunsOnTheSteadyClock)
{
    VTTimeoutChecker generous(nullptr);
    generous.SetTimeOutVal(60000);
    EXPECT_FALSE(generous.IsNeedExiting());
    EXPECT_GT(generous.GetRemainTime(), 50000);

    VTTimeoutChecker spent(nullptr);
    spent.SetTimeOutVal(0);
    EXPECT_TRUE(spent.IsNeedExiting());
    EXPECT_EQ(spent.GetErrorCode(), EC_TIMEOUT);
    EXPECT_EQ(spent.GetRemainTime(), 1);  // still a budget, however small

    // INT_MAX takes the budget away again, hence the 0.
    spent.SetTimeOutVal(INT_MAX);
    EXPECT_EQ(spent.GetRemainTime(), 0);
}

TEST(VTTimeoutChecker, RemainingTimeFollowsTheImageTicks)
{
    // Limit 5: the image times out at its sixth tick, 60 ms ahead.
    VTRef<VTSourceImageObject> image(new VTSourceImageObject(nullptr, 0, 0, 5));
    VTTimeoutChecker checker(image.get());
    EXPECT_EQ(checker.GetRemainTime(), 6 * VTSourceImageObject::kMillisecondsPerTick);
    image->AddElapsedTick();
    EXPECT_EQ(checker.GetRemainTime(), 5 * VTSourceImageObject::kMillisecondsPerTick);
    // A shorter own budget ends first.
    checker.SetTimeOutVal(20);
    // The clock runs on between the calls, so only a range can be checked.
    EXPECT_LE(checker.GetRemainTime(), 20);
    EXPECT_GE(checker.GetRemainTime(), 1);
    checker.SetTimeOutVal(INT_MAX);
    // With the tick above these make six, one past the limit of 5.
    for (int i = 0; i < 5; ++i)
        image->AddElapsedTick();
    EXPECT_TRUE(checker.IsNeedExiting());
    EXPECT_EQ(checker.GetRemainTime(), 1);  // spent, yet still a budget
}
