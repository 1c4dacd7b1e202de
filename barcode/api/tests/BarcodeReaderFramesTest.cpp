/*
 * Drives frame decoding on BarcodeReaderInner, where a test thread appends numbered frames, a
 * worker decodes them, and results or errors come back through callbacks. The state tests replace
 * the decoder with a lambda to control timing, while the callback tests run the real one. Data
 * shared with the worker is held in atomics or behind a mutex, and waits have time limits so that
 * a stuck worker fails the test instead of hanging it. Other tests cover the clarity measure, the
 * frame filter and the public reader, which refuses its own decoding calls while frames are being
 * decoded.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/BarcodeReaderInner.h"
#include "ostrune/ErrorCode.h"
#include "strigon/BarcodeReader.h"
#include "strigon/BarcodeReaderModule.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::shellQuote;

constexpr int kWidth = 640, kHeight = 480;
constexpr char kQrText[] = "frame 17 of the stream";
// The entries refer to each other by name: template read uses region roi, which uses task qr,
// which looks for QR codes only. Renaming one means changing the reference to it.
constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["qr"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "qr", "BarcodeFormatIds": ["BF_QR_CODE"]}]
})";

// A file that cannot be opened gives an empty string, so callers check the size before using the
// bytes. Stream buffer iterators are used because they do not skip whitespace bytes.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The defaults form a valid start for one-byte pixels, where the stride equals the width. Tests
// override only the argument they are about.
int Start(BarcodeReaderInner& reader, int maxQueue = 4, int stride = kWidth, ImagePixelFormat format = IPF_GRAYSCALE,
          const char* templateName = "")
{
    return reader.StartFrameDecoding(maxQueue, 4, kWidth, kHeight, stride, format, templateName);
}

TEST(FrameDecodingState, StartAppendStopAndCallbacks)
{
    BarcodeReaderInner reader;
    const std::vector<unsigned char> frame(kWidth * kHeight, 255);
    // Before a start, appending is refused with -1, but stopping is harmless and returns 0.
    EXPECT_EQ(-1, reader.AppendFrame(frame.data()));
    EXPECT_EQ(0, reader.StopFrameDecoding());

    // Each row spoils one argument of a valid start. The BGR24 row fails on its stride: 640 pixels
    // of 3 bytes need 1920 bytes, not 640. The last row names a template that this reader has not
    // loaded.
    struct Refused {
        int maxQueue, stride;
        ImagePixelFormat format;
        const char* name;
        int code;
    } refused[] = {
        {0, kWidth, IPF_GRAYSCALE, "", EC_PARAMETER_VALUE_INVALID},
        {4, 0, IPF_GRAYSCALE, "", EC_PARAMETER_VALUE_INVALID},
        {4, kWidth, IPF_BGR24, "", EC_PARAMETER_VALUE_INVALID},
        {4, kWidth, IPF_GRAYSCALE, "read", EC_TEMPLATE_NAME_INVALID},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(r.code, Start(reader, r.maxQueue, r.stride, r.format, r.name));
        EXPECT_FALSE(reader.IsFrameDecoding());
    }

    // The second round shows that a stopped reader can start again and that frame numbers begin at
    // 1 once more.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(0, Start(reader));
        EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, Start(reader));
        EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.SetTextResultCallback(nullptr, nullptr));
        EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.SetErrorCallback(nullptr, nullptr));
        // The file does not exist, yet the answer is the thread code, so the running state is
        // checked before the file is looked at.
        EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.DecodeFile("/nowhere.png", ""));
        for (int number = 1; number <= 3; ++number)
            EXPECT_EQ(number, reader.AppendFrame(frame.data()));
        EXPECT_EQ(0, reader.StopFrameDecoding());
        EXPECT_EQ(0, reader.SetTextResultCallback(nullptr, nullptr));
        EXPECT_EQ(0, reader.GetFrameListLength());
    }
}

TEST(FrameDecodingState, QueueKeepsTheNewestFrames)
{
    BarcodeReaderInner reader;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false;
    std::vector<int> decoded;
    // The decoder runs on the worker and uses the locals above by reference, so they have to
    // outlive the decoding. It blocks until released is set, which keeps the queue from draining
    // while the test fills it.
    reader.SetFrameDecoder([&](int number, const unsigned char*, TextResultList&) {
        std::unique_lock<std::mutex> hold(lock);
        decoded.push_back(number);
        entered = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test thread can take it to check entered and later to
        // set released.
        changed.wait(hold, [&] { return released; });
        return 0;
    });
    const std::vector<unsigned char> frame(kWidth * kHeight, 128);
    ASSERT_EQ(0, Start(reader, 2));
    EXPECT_EQ(1, reader.AppendFrame(frame.data()));
    {
        // The worker holds frame 1 while the queue fills.
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return entered; }));
    }
    // Four frames go into a queue of two. Appending 4 pushes out 2, and 5 pushes out 3, but each
    // call still returns the next number.
    for (int number = 2; number <= 5; ++number)
        EXPECT_EQ(number, reader.AppendFrame(frame.data()));
    EXPECT_EQ(2, reader.GetFrameListLength());
    reader.ClearFrame();
    // Clearing while the worker is running leaves both waiting frames in place; they are decoded
    // below.
    EXPECT_EQ(2, reader.GetFrameListLength());
    {
        std::unique_lock<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
        // The result of the wait is not tested on its own, since a timeout shows up as a wrong
        // list in the next check. The lock is still held there because the worker writes to
        // decoded.
        changed.wait_for(hold, std::chrono::seconds(30), [&] { return decoded.size() == 3; });
        EXPECT_EQ((std::vector<int>{1, 4, 5}), decoded);
    }
    EXPECT_EQ(0, reader.StopFrameDecoding());
}

TEST(FrameDecodingState, StopWhileAnotherThreadAppends)
{
    BarcodeReaderInner reader;
    // Declared outside the loop and never reset, so only the first round can be held up by it. It
    // is atomic because the worker increments it while this thread reads it.
    std::atomic<int> decoded{0};
    reader.SetFrameDecoder([&](int, const unsigned char*, TextResultList&) {
        ++decoded;
        return 0;
    });
    const std::vector<unsigned char> frame(kWidth * kHeight, 200);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(0, Start(reader, 3));
        std::atomic<int> appended{0};
        // This thread ends only when AppendFrame returns zero or less, which the stop below brings
        // about.
        std::thread appender([&] {
            // Appends until the stop makes the reader refuse.
            while (reader.AppendFrame(frame.data()) > 0)
                ++appended;
        });
        // A loaded machine may not run a worker before the stop: the first
        // round waits for a decoded frame, so that frames are known to flow.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((appended < 20 || decoded == 0) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        EXPECT_GT(decoded.load(), 0);
        // The stop has to come before the join. The other way round, the join would wait for an
        // appender that is never refused.
        EXPECT_EQ(0, reader.StopFrameDecoding());
        appender.join();
        EXPECT_EQ(-1, reader.AppendFrame(frame.data()));
        EXPECT_EQ(0, reader.GetFrameListLength());
    }
}

class FrameDecodingTest : public symboltools::ScratchDirTest {};

// Collects what the callbacks report. The mutex guards both maps, and changed is signalled after
// an entry is added. The two atomics are used outside the mutex: stopped is set once the stop has
// returned, and late counts callbacks that begin after that.
struct Delivered {
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, std::vector<std::string>> texts;
    std::map<int, int> errors;
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
};

TEST_F(FrameDecodingTest, FramesReachTheCallbacksWithTheirNumbers)
{
    const std::string png = m_dir + "/qr.png";
    // The trailing echo gives a successful command some output, so an empty result means failure.
    // The test needs zint and ImageMagick's convert on the machine.
    ASSERT_FALSE(symboltools::runChecked("zint -b 58 --scale=2 --whitesp=4 --vwhitesp=4 -o " + shellQuote(png) +
                                         " -d " + shellQuote(kQrText) + " && echo ok")
                     .empty());
    // Twenty gray frames, the symbol at a different place in each, one blurred.
    constexpr int kFrames = 20;
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i) {
        const std::string raw = m_dir + "/f" + std::to_string(i) + ".gray";
        // The symbol moves 17 pixels right and 9 down per frame, from +40+30 in the first to
        // +363+201 in the last.
        const std::string offset = "+" + std::to_string(40 + 17 * i) + "+" + std::to_string(30 + 9 * i);
        // Index 7 is the blurred frame, which the reader numbers 8 because its numbers start at 1.
        const std::string blur = i == 7 ? " -blur 0x1.2" : "";
        ASSERT_FALSE(symboltools::runChecked("convert -size 640x480 xc:white " + shellQuote(png) + " -geometry " +
                                             offset + " -composite" + blur + " -depth 8 gray:" + shellQuote(raw) +
                                             " && echo ok")
                         .empty());
        frames.push_back(ReadAll(raw));
        // One byte per pixel makes 307200 bytes. A shorter file would let the reader run past the
        // end of the buffer.
        ASSERT_EQ(static_cast<std::size_t>(kWidth * kHeight), frames.back().size());
    }

    BarcodeReaderInner reader;
    ASSERT_EQ(0, reader.LoadSettingsFromString(kTemplates, 0, nullptr, 0));
    Delivered delivered;
    // The callback is a plain function pointer, so the lambda cannot capture anything and gets its
    // state through the data pointer.
    ASSERT_EQ(0, reader.SetTextResultCallback(
                     [](int number, tagTextResultArray* results, void* data) {
                         auto& d = *static_cast<Delivered*>(data);
                         if (d.stopped)
                             ++d.late;
                         std::lock_guard<std::mutex> hold(d.lock);
                         // Indexing creates the entry even when there are no results. A frame
                         // without a text therefore counts as delivered, and the wait below does
                         // not run to its time limit because of it.
                         std::vector<std::string>& texts = d.texts[number];
                         for (int k = 0; k < results->count; ++k)
                             texts.push_back(results->records[k]->text);
                         d.changed.notify_all();
                     },
                     &delivered));
    ASSERT_EQ(0, reader.SetErrorCallback(
                     [](int number, int code, void* data) {
                         auto& d = *static_cast<Delivered*>(data);
                         if (d.stopped)
                             ++d.late;
                         std::lock_guard<std::mutex> hold(d.lock);
                         d.errors[number] = code;
                         d.changed.notify_all();
                     },
                     &delivered));
    // The queue is as long as the number of frames, so none is dropped although all twenty are
    // appended without waiting for the worker.
    ASSERT_EQ(0, reader.StartFrameDecoding(kFrames, kFrames, kWidth, kHeight, kWidth, IPF_GRAYSCALE, ""));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(i + 1, reader.AppendFrame(reinterpret_cast<const unsigned char*>(frames[i].data())));
    {
        std::unique_lock<std::mutex> hold(delivered.lock);
        delivered.changed.wait_for(hold, std::chrono::seconds(120), [&] {
            // A frame number is expected in one of the two maps, so the wait ends when their sizes
            // add up to twenty.
            return delivered.texts.size() + delivered.errors.size() == kFrames;
        });
    }
    EXPECT_EQ(0, reader.StopFrameDecoding());
    // Set only after the stop has returned, because callbacks may still run during the stop
    // itself.
    delivered.stopped = true;
    EXPECT_TRUE(delivered.errors.empty());
    // Exactly one text per frame is required. A number that never arrived yields an empty vector
    // here and fails with its frame number.
    for (int number = 1; number <= kFrames; ++number)
        EXPECT_EQ(std::vector<std::string>{kQrText}, delivered.texts[number]) << "frame " << number;
    EXPECT_EQ(0, delivered.late.load());
}

TEST_F(FrameDecodingTest, FramesWithoutSettingsGoToTheErrorCallback)
{
    BarcodeReaderInner reader;
    Delivered delivered;
    // No text callback and no settings are given. Starting and appending still succeed, and the
    // missing template is reported later, per frame, from the worker.
    ASSERT_EQ(0, reader.SetErrorCallback(
                     [](int number, int code, void* data) {
                         auto& d = *static_cast<Delivered*>(data);
                         std::lock_guard<std::mutex> hold(d.lock);
                         d.errors[number] = code;
                         d.changed.notify_all();
                     },
                     &delivered));
    const std::vector<unsigned char> frame(kWidth * kHeight, 255);
    ASSERT_EQ(0, Start(reader));
    ASSERT_EQ(1, reader.AppendFrame(frame.data()));
    {
        std::unique_lock<std::mutex> hold(delivered.lock);
        ASSERT_TRUE(delivered.changed.wait_for(hold, std::chrono::seconds(30), [&] { return !delivered.errors.empty(); }));
        EXPECT_EQ(EC_TEMPLATE_NAME_INVALID, delivered.errors[1]);
    }
    EXPECT_EQ(0, reader.StopFrameDecoding());
}

// Per row pair, the sum of |row r - row r+1| over the whole 16-byte blocks,
// divided by 8.
int ScalarClarity(const std::string& frame, int width, int height, int bytesPerPixel)
{
    int total = 0;
    // Integer division drops the partial block. A row of 636 gray pixels counts 624 bytes, the
    // same row in BGR counts 1904 of 1908, and in BGRA all 2544.
    const int bytes = width * bytesPerPixel / 16 * 16;
    for (int r = 0; r + 1 < height; ++r) {
        unsigned sum = 0;
        // The casts to unsigned char come before the subtraction because char may be signed. A
        // byte of 255 next to 0 would otherwise count as a difference of 1.
        for (int x = 0; x < bytes; ++x)
            sum += static_cast<unsigned>(std::abs(static_cast<unsigned char>(frame[r * width * bytesPerPixel + x]) -
                                                  static_cast<unsigned char>(frame[(r + 1) * width * bytesPerPixel + x])));
        // The division belongs inside the loop, since each row pair loses its own remainder. Two
        // pairs with sums of 12 give 1 + 1 = 2, while dividing the total of 24 would give 3.
        total += static_cast<int>(sum / 8);
    }
    return total;
}

TEST_F(FrameDecodingTest, ClarityMatchesTheScalarSum)
{
    BarcodeReaderInner reader;
    // The magick string serves both as the file suffix and as the raw format prefix for convert,
    // so it must agree with the pixel format beside it.
    struct Case {
        ImagePixelFormat format;
        int bytesPerPixel;
        const char* magick;
    } cases[] = {{IPF_GRAYSCALE, 1, "gray"}, {IPF_BGR24, 3, "bgr"}, {IPF_BGRA32, 4, "bgra"}};
    // 636 pixels: the last gray block of each row is partial and not read.
    constexpr int width = 636;
    for (const Case& c : cases) {
        const std::string raw = m_dir + "/noise." + c.magick;
        ASSERT_FALSE(symboltools::runChecked("convert -size " + std::to_string(width) +
                                             "x48 xc:gray +noise Random -depth 8 " + c.magick + ":" +
                                             shellQuote(raw) + " && echo ok")
                         .empty());
        const std::string frame = ReadAll(raw);
        ASSERT_EQ(static_cast<std::size_t>(width * 48 * c.bytesPerPixel), frame.size());
        // calClarity takes no pixel format, so the reader has to be started with the right one
        // first. The stop at the end of the loop lets the next format start.
        ASSERT_EQ(0, reader.StartFrameDecoding(4, 4, width, 48, width * c.bytesPerPixel, c.format, ""));
        const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
        EXPECT_EQ(ScalarClarity(frame, width, 48, c.bytesPerPixel),
                  reader.calClarity(bytes, 48, width, width * c.bytesPerPixel))
            << c.magick;
        // Guards the comparison above against passing because both sides are zero.
        EXPECT_GT(reader.calClarity(bytes, 48, width, width * c.bytesPerPixel), 0);
        ASSERT_EQ(0, reader.StopFrameDecoding());
    }

    // Equal rows, and a format the measure does not read.
    std::vector<unsigned char> rows(kWidth * kHeight);
    // The value depends on x alone. Neighbouring rows are equal, so the sum is 0 although the
    // bytes vary along a row.
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            rows[static_cast<std::size_t>(y * kWidth + x)] = static_cast<unsigned char>(x * 7);
    ASSERT_EQ(0, Start(reader));
    EXPECT_EQ(0, reader.calClarity(rows.data(), kHeight, kWidth, kWidth));
    ASSERT_EQ(0, reader.StopFrameDecoding());
    std::vector<unsigned char> wide(kWidth * kHeight * 2, 0);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<unsigned char>(i * 31);
    ASSERT_EQ(0, Start(reader, 4, kWidth * 2, IPF_RGB565));
    EXPECT_EQ(0, reader.calClarity(wide.data(), kHeight, kWidth, kWidth * 2));
    ASSERT_EQ(0, reader.StopFrameDecoding());
}

TEST(FrameFilter, ShortHistoryHandsNothingOn)
{
    BarcodeReaderInner reader;
    ASSERT_EQ(0, Start(reader));
    ASSERT_EQ(0, reader.StopFrameDecoding());
    // With no frames to choose from, the filter returns null and must leave the caller's number as
    // it was.
    int frameNumber = 42;
    EXPECT_EQ(nullptr, reader.filterFrame(frameNumber));
    EXPECT_EQ(42, frameNumber);

    // With the filter on, frames are held back until enough follow them.
    BarcodeReaderInner::FrameFilterSettings& filter = reader.FilterSettings();
    filter.filterFlag = 1;
    filter.claritySwitch = 1;
    filter.filterSwitch = 1;
    std::vector<unsigned char> frame(kWidth * kHeight);
    // The multiplication scatters the index over the byte values, which gives a noisy picture that
    // is the same on every run.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    // Null here means that the frame is being held back, not that it was refused.
    unsigned char* first = reader.AppendFrameJs(frame.data());
    EXPECT_EQ(nullptr, first);
    reader.FinishJsVideo();
}

// Opens up the inner reader, so that the test can start frame decoding on the very object behind
// the public calls.
class PublicReader : public CBarcodeReaderEx {
public:
    BarcodeReaderInner& Inner() { return *m_inner; }
};

TEST(PublicDirectReader, ThinHandleOverTheInnerReader)
{
    EXPECT_STREQ("10.0.31.5142", CBarcodeReader::GetVersion());
    EXPECT_STREQ("10.0.31.5142", CBarcodeReaderModule::GetVersion());
    // Freeing has to accept both a null argument and a pointer to a null array.
    CBarcodeReader::FreeTextResults(nullptr);
    tagTextResultArray* none = nullptr;
    CBarcodeReader::FreeTextResults(&none);

    PublicReader reader;
    // The known text shows whether a call wrote to the buffer. A failed file load does write its
    // error text, so the buffer is reset before the next group of calls.
    char message[64] = "untouched";
    EXPECT_EQ(EC_FILE_NOT_FOUND, reader.InitRuntimeSettingsWithFile("/no/such.json", CM_OVERWRITE, message, 64));
    EXPECT_STREQ("The file is not found.", message);
    EXPECT_EQ(0, reader.InitRuntimeSettingsWithString(kTemplates, CM_OVERWRITE, nullptr, 0));
    std::strcpy(message, "untouched");
    EXPECT_EQ(EC_UNKNOWN, reader.OutputSettingsToString(message, 64, ""));
    EXPECT_EQ(EC_SET_MODE_ARGUMENT_ERROR, reader.SetModeArgument("BinarizationModes", 0, "BlockSizeX", "5", nullptr, 0));
    EXPECT_EQ(EC_GET_MODE_ARGUMENT_ERROR, reader.GetModeArgument("BinarizationModes", 0, "BlockSizeX", message, 64,
                                                                 nullptr, 0));
    // The output and argument calls above failed and must not have changed the caller's buffer.
    EXPECT_STREQ("untouched", message);
    EXPECT_EQ(EC_UNKNOWN, reader.DecodeBase64String("AAAA", ""));
    EXPECT_EQ(EC_UNKNOWN, reader.DecodeDIB(nullptr, ""));
    EXPECT_EQ(1, reader.GetPageCount());

    const std::vector<unsigned char> frame(kWidth * kHeight, 255);
    // Frame decoding is started behind the public reader's back. The public calls that follow must
    // then return the thread code, even for a file that does not exist.
    ASSERT_EQ(0, Start(reader.Inner()));
    tagTextResultArray* results = nullptr;
    EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.DecodeFile("/no/such.png", ""));
    EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.DecodeBuffer(frame.data(), kWidth, kHeight, kWidth, IPF_GRAYSCALE, ""));
    EXPECT_EQ(EC_FRAME_DECODING_THREAD_EXISTS, reader.GetAllTextResults(&results));
    // A refused call leaves the output pointer alone, so there is nothing to free.
    EXPECT_EQ(nullptr, results);
    ASSERT_EQ(0, reader.Inner().StopFrameDecoding());
    // The same calls work again once decoding has stopped. A white picture is a success with an
    // empty result array, and that array still has to be freed.
    EXPECT_EQ(0, reader.DecodeBuffer(frame.data(), kWidth, kHeight, kWidth, IPF_GRAYSCALE, ""));
    ASSERT_EQ(0, reader.GetAllTextResults(&results));
    EXPECT_EQ(0, results->count);
    CBarcodeReader::FreeTextResults(&results);
    // Freeing takes the address of the pointer in order to reset it to null, so the caller is not
    // left with a dangling one.
    EXPECT_EQ(nullptr, results);
}

}  // namespace
