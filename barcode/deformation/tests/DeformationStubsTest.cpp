#include <climits>

#include <gtest/gtest.h>

#include "deformation/ModuleSplitter.h"
#include "deformation/ResistDeformation.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Until straightening and splitting exist, every attempt fails without a
// status that would invite module splitting, and leaves no corners.
TEST(DeformationResisting, UnbuiltStagesFailWithStatusZero)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(20, 20, CV_8UC1, 255, true), dst;
    VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(20, 20);
    ResistDeformationDataMatrix dm(image, 2, area.get(), 1, 0, nullptr, nullptr);
    EXPECT_FALSE(dm.Straighten(area.get(), dst, 1, 10));
    EXPECT_EQ(0, dm.GetStatus());
    EXPECT_EQ(INT_MIN, dm.GetOutputCorners()[0].x);
    ResistDeformationQRCode qr(image, 2, area.get(), 1, 0, nullptr, nullptr);
    EXPECT_FALSE(qr.Straighten(area.get(), dst, 1));
    EXPECT_EQ(0, qr.GetStatus());
    DecodeUnitSettings settings;
    QRModuleSplitter splitter(image, 2, area, nullptr, settings, nullptr, nullptr);
    EXPECT_FALSE(splitter.Split(area.get(), dst, 1));
    EXPECT_FALSE(splitter.GetResult());
    EXPECT_FALSE(dst);
}

}  // namespace
