/*
 * Checks the one-call captures, which take a file, its bytes or an image and return a single
 * result object. Failures come back as results too, so the tests read the error code, text and
 * item count from the returned object. Receivers registered with the intermediate result manager
 * step in while such a capture runs, to drop its image or to call back into the router. The
 * fixture supplies a router with the shared templates and a temporary directory for the input
 * files.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptureTemplates.h"
#include "../../../imageproc/testsupport/TempDir.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace routertest;

// Evaluated before main and asserted in SetUp, so a module that was refused fails the tests by
// name instead of failing their captures.
const bool kModulesChosen = capturetest::ChooseModules();

class SynchronousCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kModulesChosen);
        char message[256] = "";
        ASSERT_EQ(0, m_router.InitSettings(capturetest::kTemplates, message, sizeof(message))) << message;
        ASSERT_FALSE(m_dir.path().empty());
    }
    // A file made by ImageMagick from its arguments.
    std::string Made(const std::string& name, const std::string& arguments)
    {
        const std::string path = m_dir.File(name);
        // The path is quoted for the shell but the arguments are not, so they split into separate
        // words. EXPECT is used because gtest's ASSERT macros cannot leave a function that returns
        // a value.
        EXPECT_EQ(0, std::system(("convert " + arguments + " '" + path + "' 2>/dev/null").c_str())) << arguments;
        return path;
    }

    // Declared before the router and so destroyed after it, which keeps the directory in place as
    // long as the router lives.
    testsupport::TempDir m_dir{"sync_capture"};
    CLumivexRouter m_router;
};

TEST_F(SynchronousCaptureTest, FileBytesAndImageEachGiveOneResult)
{
    const std::string path = Made("page.png", "-size 32x24 gradient:white-black");
    std::ifstream file(path, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::vector<unsigned char> pixels(32 * 24, 128);
    // Grayscale takes one byte per pixel: 32 by 24 with a stride of 32 is 768 bytes, the size of
    // the vector.
    CImageData image(static_cast<int>(pixels.size()), pixels.data(), 32, 24, 32, IPF_GRAYSCALE);

    for (const char* name : {"inline", "pooled"}) {
        Held fromFile(m_router.Capture(path.c_str(), name));
        Held fromBytes(m_router.Capture(bytes.data(), static_cast<int>(bytes.size()), name));
        Held fromImage(m_router.Capture(&image, name));
        for (const Held* result : {&fromFile, &fromBytes, &fromImage}) {
            EXPECT_EQ(0, (*result)->GetErrorCode()) << name << ": " << (*result)->GetErrorString();
            EXPECT_EQ(1, result->Barcodes()) << name;
        }
        EXPECT_NE(nullptr, fromFile->GetOriginalImageTag()) << name;  // the file's tag
    }
    // The synchronous calls must leave no source of their own behind as the router's input.
    EXPECT_EQ(nullptr, m_router.GetInput());
}

TEST_F(SynchronousCaptureTest, RefusedInputsGiveErrorResults)
{
    const std::string twoPages = Made("two.tif", "-size 16x16 xc:white xc:black");
    // All five captures run while this array is initialised, in order, and the loop then compares
    // their results.
    const struct {
        Held result;
        int code;
        const char* text;
    } cases[] = {
        {Held(m_router.Capture(static_cast<const char*>(nullptr), "inline")), EC_NULL_POINTER, "filePath is nullptr"},
        {Held(m_router.Capture(static_cast<const unsigned char*>(nullptr), 4, "inline")), EC_NULL_POINTER,
         "fileBytes is nullptr"},
        {Held(m_router.Capture(static_cast<const CImageData*>(nullptr), "inline")), EC_NULL_POINTER,
         "pImageData is nullptr"},
        {Held(m_router.Capture(twoPages.c_str(), "inline")), EC_MULTI_PAGES_NOT_SUPPORTED,
         "The api does not support multi-page files. Please use FileFetcher instead."},
        {Held(m_router.Capture(twoPages.c_str(), "absent")), EC_TEMPLATE_NAME_INVALID, "The template name invalid."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, c.result->GetErrorCode()) << c.text;
        EXPECT_STREQ(c.text, c.result->GetErrorString());
        EXPECT_EQ(0, c.result->GetItemsCount());
    }
}

// Ends the synchronous capture it serves, dropping the image in flight.
class DiscardingReceiver : public intermediate_results::CIntermediateResultReceiver {
public:
    explicit DiscardingReceiver(CLumivexRouter& router) : m_router(router) {}
    void OnTaskResultsReceived(intermediate_results::CIntermediateResult*,
                               const intermediate_results::IntermediateResultExtraInfo*) override
    {
        // Discards the image and does not wait, since this runs inside the very capture that it
        // stops.
        m_router.StopCapturing(false, false);
    }

private:
    CLumivexRouter& m_router;
};

TEST_F(SynchronousCaptureTest, CapturingNothingIsAnError)
{
    // The fetcher reports why it gave nothing.
    const std::string path = m_dir.File("broken.png");
    // Starts with the real PNG signature, so the file looks like a PNG and fails on what follows.
    // The temporary stream closes at the end of the statement, which puts the bytes on disk before
    // the capture reads them.
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    Held broken(m_router.Capture(path.c_str(), "inline"));
    EXPECT_EQ(EC_IMAGE_READ_FAILED, broken->GetErrorCode());
    EXPECT_EQ(0, broken->GetItemsCount());

    // Nothing reported and nothing delivered is still a failure.
    DiscardingReceiver discarding(m_router);
    ASSERT_EQ(0, m_router.GetIntermediateResultManager()->AddResultReceiver(&discarding));
    std::vector<unsigned char> pixels(64, 7);
    CImageData image(64, pixels.data(), 8, 8, 8, IPF_GRAYSCALE);
    Held dropped(m_router.Capture(&image, "publishInline"));
    // No source error explains the empty outcome here, so the general read failure has to stand
    // in; a code of 0 with no items would pass for success.
    EXPECT_EQ(EC_IMAGE_READ_FAILED, dropped->GetErrorCode());
    EXPECT_STREQ("Failed to read the image.", dropped->GetErrorString());
    ASSERT_EQ(0, m_router.GetIntermediateResultManager()->RemoveResultReceiver(&discarding));
}

// Calls a router operation from inside an intermediate-result callback.
class ReenteringReceiver : public intermediate_results::CIntermediateResultReceiver {
public:
    explicit ReenteringReceiver(CLumivexRouter& router) : m_router(router) {}
    void OnTaskResultsReceived(intermediate_results::CIntermediateResult*,
                               const intermediate_results::IntermediateResultExtraInfo*) override
    {
        // The callback may come from a worker thread, so the list of codes is written under a
        // lock.
        std::lock_guard<std::mutex> hold(m_lock);
        // Resetting needs an idle router, and the capture is still running here. The call has to
        // come back with a code rather than wait for the capture to end.
        codes.push_back(m_router.ResetSettings());
    }
    std::vector<int> codes;

private:
    CLumivexRouter& m_router;
    std::mutex m_lock;
};

TEST_F(SynchronousCaptureTest, RouterCallsFromIntermediateReceiversAreRefusedNotDeadlocked)
{
    std::vector<unsigned char> pixels(64, 7);
    CImageData image(64, pixels.data(), 8, 8, 8, IPF_GRAYSCALE);
    for (const char* name : {"publishInline", "publishPooled"}) {
        ReenteringReceiver receiver(m_router);
        ASSERT_EQ(0, m_router.GetIntermediateResultManager()->AddResultReceiver(&receiver));
        Held result(m_router.Capture(&image, name));
        EXPECT_EQ(0, result->GetErrorCode()) << name;
        // One entry means one callback per capture, whether the task ran under "publishInline" or
        // "publishPooled".
        EXPECT_EQ((std::vector<int>{EC_CALL_REJECTED_WHEN_CAPTURING}), receiver.codes) << name;
        ASSERT_EQ(0, m_router.GetIntermediateResultManager()->RemoveResultReceiver(&receiver));
    }
}

}  // namespace
