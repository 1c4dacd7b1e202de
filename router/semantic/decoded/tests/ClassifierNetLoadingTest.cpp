// The character classifier's network library, and OpenCV's dnn and protobuf
// with it, stay out of a process that only reads barcodes: they load with the
// first network built.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../../../../imageproc/testsupport/LoadedLibraries.h"
#include "../../../../imageproc/testsupport/TempDir.h"
#include "falvex/FKW_ClassificationFunctions.h"
#include "marshan/LumivexRouter.h"
#include "strigon/BarcodeResultItem.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using testsupport::LibraryMapped;

constexpr char kSettings[] = R"({
    "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["roi"], "MaxParallelTasks": 0}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["codes"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "codes"}]
})";

// Three channels averaged by a global pooling: a network without weights.
constexpr char kPoolingNet[] =
    "name: \"pool\"\ninput: \"data\"\ninput_shape { dim: 1 dim: 3 dim: 32 dim: 32 }\n"
    "layer { name: \"avg\" type: \"Pooling\" bottom: \"data\" top: \"avg\" "
    "pooling_param { pool: AVE global_pooling: true } }\n";

bool NetLibrariesMapped(bool all)
{
    const bool net = LibraryMapped("/libFalvexClassifierNet.so");
    const bool dnn = LibraryMapped("/libopencv_dnn.so");
    const bool protobuf = LibraryMapped("/libprotobuf.so");
    return all ? net && dnn && protobuf : net || dnn || protobuf;
}

// The text of the barcode the router reads on a QR page made here; empty
// when nothing is read.
std::string CaptureQrPage()
{
    testsupport::TempDir dir("lazy_net");
    const std::string symbol = dir.File("qr.png"), page = dir.File("page.png");
    const std::string make = "qrencode -s 5 -m 4 -o '" + symbol + "' 'LOT 2231-B' && convert -size 360x280 xc:white '" +
                             symbol + "' -geometry +70+50 -composite -colorspace gray '" + page + "'";
    if (std::system(("bash -c \"" + make + "\" >/dev/null 2>&1").c_str()) != 0)
        return "";
    CLumivexRouter router;
    char message[256] = "";
    if (router.InitSettings(kSettings, message, sizeof(message)) != 0)
        return "";
    routertest::Held result(router.Capture(page.c_str(), "t"));
    std::string text;
    for (int i = 0; result->GetErrorCode() == 0 && i < result->GetItemsCount(); ++i)
        if (auto* read = dynamic_cast<const kjq::CBarcodeResultItem*>(result->GetItem(i)))
            text.assign(reinterpret_cast<const char*>(read->GetBytes()), static_cast<size_t>(read->GetBytesLength()));
    return text;
}

// Run in a fresh process, where nothing has built a network yet; each
// failing step exits with its own code.
[[noreturn]] void ReadThenBuildInFreshProcess()
{
    if (NetLibrariesMapped(false))
        std::_Exit(2);
    if (CaptureQrPage() != "LOT 2231-B")
        std::_Exit(3);
    if (NetLibrariesMapped(false))
        std::_Exit(4);
    if (FKW_CreateNetModel("pool", kPoolingNet, "P\nQ\nR", "", 1) != 0 || !NetLibrariesMapped(true))
        std::_Exit(5);
    std::_Exit(0);
}

TEST(ClassifierNetLoading, BarcodeCaptureLeavesTheNetworkLibrariesOutUntilANetIsBuilt)
{
    // The threadsafe style starts the child from scratch rather than forking
    // this process, where other tests may have built networks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadThenBuildInFreshProcess(), testing::ExitedWithCode(0), "");
}

}  // namespace
