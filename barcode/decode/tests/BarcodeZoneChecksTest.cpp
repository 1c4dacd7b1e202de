#include <string>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "decode/BarcodeImageProcess.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "falvex/VTTransform.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

VTRef<KJQ_CodeArea> Zone(int type, std::initializer_list<VTPoint_<int>> corners)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(1000, 1000);
    VTPoint_<int> v[4];
    std::copy(corners.begin(), corners.end(), v);
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    return zone;
}

// A task setting of a template that names the given specifications.
struct Template {
    explicit Template(const std::string& specifications)
    {
        const std::string json = R"({"BarcodeFormatSpecificationOptions": )" + specifications +
                                 R"(, "BarcodeReaderTaskSettingOptions": [{"Name": "t",
            "BarcodeFormatSpecificationNameArray": ["a", "b"]}]})";
        std::string text;
        EXPECT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        EXPECT_TRUE(setting);
    }
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;
};

TEST(BarcodeImageProcess, DuplicateZonesPairEveryVertex)
{
    VTRef<KJQ_CodeArea> base = Zone(LBF_QR_CODE, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    struct Case {
        const char* name;
        VTRef<KJQ_CodeArea> other;
        bool anyType;
        bool duplicate;
        bool same;
    } const cases[] = {
        {"itself", Zone(LBF_QR_CODE, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), false, true, true},
        {"rotated start", Zone(LBF_QR_CODE, {{60, 60}, {10, 60}, {10, 10}, {60, 10}}), false, true, true},
        {"two off", Zone(LBF_QR_CODE, {{12, 8}, {62, 8}, {62, 58}, {12, 58}}), false, true, false},
        {"three off", Zone(LBF_QR_CODE, {{13, 10}, {63, 10}, {63, 60}, {13, 60}}), false, false, false},
        {"other kind", Zone(LBF_DATAMATRIX, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), false, false, false},
        {"other kind, any type", Zone(LBF_DATAMATRIX, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}), true, true, true},
        // A vertex of base without a partner.
        {"collapsed", Zone(LBF_QR_CODE, {{10, 10}, {11, 11}, {60, 60}, {10, 60}}), false, false, false},
    };
    for (const Case& c : cases) {
        bool same = !c.same;
        EXPECT_EQ(c.duplicate, BarcodeImageProcess::IsDuplicatedCodeArea(*base, *c.other, 3, 3, &same, c.anyType))
            << c.name;
        if (c.duplicate) {
            EXPECT_EQ(c.same, same) << c.name;
        }
    }
}

TEST(BarcodeImageProcess, CropsTheZoneUpright)
{
    VTMatrix image(100, 200, CV_8UC1, 255, true);
    image.GetMat()(cv::Rect(50, 20, 40, 30)).setTo(0);
    VTRef<KJQ_CodeArea> zone = Zone(LBF_ONED, {{50, 20}, {90, 20}, {90, 50}, {50, 50}});
    VTMatrix crop;
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
    ASSERT_TRUE(BarcodeImageProcess::CropBarcodeRegion(&image, *zone, 1, &crop, -1, 0, transform.get(), nullptr, 1,
                                                       false));
    EXPECT_EQ(0, crop.GetMat().at<unsigned char>(crop.rows() / 2, crop.cols() / 2));
    VTPoint_<int> corner(50, 20);
    VTTransform::CalOperatePt(VTPoint_<int>(50, 20), corner, transform.get());
    EXPECT_EQ(VTPoint_<int>(0, 0), corner);
    EXPECT_FALSE(BarcodeImageProcess::CropBarcodeRegion(nullptr, *zone, 1, &crop, -1, 0, nullptr, nullptr, 1, false));
}

TEST(BarcodeZoneSettingChecks, DistanceToTheImageBorders)
{
    // Without a specification the zone may reach out by a tenth of 400.
    struct Case {
        int left;
        bool valid;
    } const loose[] = {{-40, true}, {-41, false}, {0, true}};
    for (const Case& c : loose) {
        VTRef<KJQ_CodeArea> zone = Zone(LBF_QR_CODE, {{c.left, 10}, {c.left + 50, 10}, {c.left + 50, 60}, {c.left, 60}});
        EXPECT_EQ(c.valid, JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(zone, nullptr, 400, 300)) << c.left;
    }
    Template strict(R"([{"Name": "a", "BarcodeFormatIds": ["BF_DATAMATRIX"], "BarcodeZoneMinDistanceToImageBorders": 30},
                        {"Name": "b", "BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeZoneMinDistanceToImageBorders": 20}])");
    VTRef<KJQ_CodeArea> qr = Zone(LBF_QR_CODE, {{20, 20}, {380, 20}, {380, 280}, {20, 280}});
    EXPECT_TRUE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(qr, strict.setting.get(), 400, 300));
    VTRef<KJQ_CodeArea> dm = Zone(LBF_DATAMATRIX, {{20, 40}, {100, 40}, {100, 100}, {20, 100}});
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(dm, strict.setting.get(), 400, 300));
    VTRef<KJQ_CodeArea> nearRight = Zone(LBF_QR_CODE, {{300, 40}, {381, 40}, {381, 100}, {300, 100}});
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(nearRight, strict.setting.get(), 400, 300));
}

TEST(BarcodeZoneSettingChecks, WidthToHeightRatioAndBarCounts)
{
    Template ratio(R"([{"Name": "a", "BarcodeFormatIds": ["BF_CODE_39"], "MinRatioOfBarcodeZoneWidthToHeight": 200,
                        "BarcodeZoneBarCountRangeArray": [{"MinValue": 10, "MaxValue": 40}, {"MinValue": 1, "MaxValue": 2}]},
                       {"Name": "b", "BarcodeFormatIds": ["BF_QR_CODE"], "MinRatioOfBarcodeZoneWidthToHeight": 900}])");
    struct Case {
        int width, height;
        bool valid;
    } const cases[] = {{100, 50, true}, {99, 50, false}, {100, 0, true}};
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = Zone(LBF_ONED, {{0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}});
        int barMin = -1;
        int barMax = -1;
        EXPECT_EQ(c.valid, JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(zone, ratio.setting.get(), barMin, barMax))
            << c.width << "x" << c.height;
        EXPECT_EQ(10, barMin);
        EXPECT_EQ(40, barMax);
    }
    // No specification: any shape, no bar count.
    VTRef<KJQ_CodeArea> tall = Zone(LBF_ONED, {{0, 0}, {1, 0}, {1, 500}, {0, 500}});
    int barMin = -1;
    int barMax = -1;
    EXPECT_TRUE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(tall, nullptr, barMin, barMax));
    EXPECT_EQ(0, barMin);
    EXPECT_EQ(0, barMax);
}

}  // namespace
