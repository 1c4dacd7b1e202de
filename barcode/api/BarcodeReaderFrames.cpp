// Frame decoding of the direct reader: the frame queue, its two workers and
// the clarity filter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "api/BarcodeReaderInner.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

// Number of frames isValidFrame keeps for comparison; the oldest is dropped beyond it.
constexpr std::size_t kMaxClarityHistory = 13;
// Upper limit of the sliding window of relative changes, whose running total is m_changeSum.
constexpr std::size_t kMaxChangeHistory = 50;
// The average change decides the comparison depth only once more than this many changes are held.
constexpr std::size_t kChangesForDepth = 30;

// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
void StartLog(const char* text)
{
    if (VTLog::m_instance.AllowLogging(1, kLogModeText))
        VTLog::m_instance.WriteTextLog(1, "%s", text);
}

// Bytes of one row of pixels of the format; 0 for an unknown format.
long long RowBytes(ImagePixelFormat format, int width)
{
    const long long w = width;
    switch (format) {
    // Rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
    case IPF_BINARY: case IPF_BINARY_INVERTED: return (w + 7) / 8;
    case IPF_GRAYSCALE: case IPF_NV21: case IPF_NV12: case IPF_BINARY8: return w;
    case IPF_RGB565: case IPF_RGB555: return 2 * w;
    case IPF_BGR24: case IPF_RGB24: return 3 * w;
    case IPF_BGRA32: case IPF_RGBA32: return 4 * w;
    case IPF_BGR48: return 6 * w;
    case IPF_RGBA64: case IPF_BGRA64: return 8 * w;
    }
    return 0;
}

// Doubles as the list of formats the clarity filter handles, with 0 for all others. NV21 counts as
// 1 because its luma rows, one byte for each pixel, are what gets compared.
int FilteredBytesPerPixel(ImagePixelFormat format)
{
    switch (format) {
    case IPF_GRAYSCALE: case IPF_NV21: return 1;
    case IPF_BGR24: case IPF_RGB24: return 3;
    case IPF_BGRA32: case IPF_RGBA32: return 4;
    default: return 0;
    }
}

// The list holds raw pointers, so clearing it alone would free no record.
void FreeRecords(TextResultList& records)
{
    for (tagTextResult*& record : records)
        FreeInnerTextResult(&record);
    records.clear();
}

}  // namespace

bool BarcodeReaderInner::IsFilteredFormat(ImagePixelFormat format) { return FilteredBytesPerPixel(format) != 0; }

bool BarcodeReaderInner::IsFrameDecoding() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_decodeThread != nullptr;
}

// Checks everything first, then fills the members the workers read, and creates the threads last.
// The workers read those members without the state lock, so nothing they use may be set after the
// threads start.
int BarcodeReaderInner::StartFrameDecoding(int maxQueueLength, int maxResultQueueLength, int width, int height,
                                           int stride, ImagePixelFormat format, const char* templateName)
{
    StartLog("StartFrameDecoding_startThread_s\n");
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (m_decodeThread)
        return EC_FRAME_DECODING_THREAD_EXISTS;
    // Every frame is copied as height x stride bytes and read as rows of
    // width pixels, so a shorter stride would read past the frame.
    const long long rowBytes = RowBytes(format, width);
    if (maxResultQueueLength < 1 || width < 1 || height < 1 || maxQueueLength < 1 || rowBytes == 0 ||
        stride < rowBytes)
        return EC_PARAMETER_VALUE_INVALID;
    StartLog("StartFrameDecoding_startThread_s2\n");
    VTRef<CImageParameters> options = GetSelectedOption(templateName);
    if (!options)
        return EC_TEMPLATE_NAME_INVALID;
    // The frame count is changed below, so the run works on a clone and the template's own options
    // keep theirs.
    VTRef<CImageParameters> running(options->clone());
    if (!running)
        return EC_TEMPLATE_NAME_INVALID;
    // Must be false before the threads exist; a worker that saw the value left by an earlier stop
    // would return at once.
    m_stop = false;
    StartLog("StartFrameDecoding_startThread_middle\n");
    running->setFrameCount(maxQueueLength);
    m_runningOptions = running;
    m_core->SetOption(m_runningOptions);
    m_maxFrameQueueLength = maxQueueLength;
    m_maxResultQueueLength = maxResultQueueLength;
    m_frameHeight = height;
    m_frameWidth = width;
    m_frameStride = stride;
    m_frameFormat = format;
    // The two chroma formats carry half a plane more below the luma rows.
    const long long planes = format == IPF_NV21 || format == IPF_NV12 ? 3 : 2;
    // A grayscale frame of 480 rows at stride 640 takes 480 * 640 * 2 / 2 = 307200 bytes; NV21
    // takes 480 * 640 * 3 / 2 = 460800.
    m_frameSize = static_cast<int>(std::min<long long>(0x7FFFFFFF, static_cast<long long>(height) * stride * planes / 2));
    // AppendFrame raises the count before using it, so the first frame of each run is number 1.
    m_appendedCount = 0;
    m_filter.filterFlag = 0;
    // The workers decode with the default capture template; without one
    // each frame is reported to the error callback.
    m_frameTemplateCode = SelectTemplate("");
    StartLog("StartFrameDecoding_startThread_decode\n");
    m_decodeThread = std::make_unique<std::thread>(&BarcodeReaderInner::threadDecode, this);
    StartLog("StartFrameDecoding_startThread_threadResultProcess\n");
    m_resultThread = std::make_unique<std::thread>(&BarcodeReaderInner::threadResultProcess, this);
    StartLog("StartFrameDecoding_startThread_end\n");
    return EC_OK;
}

// Copies the frame, so the caller may reuse its buffer on return. Gives back the number of the
// frame just passed in, even when the filter holds it back or releases an older one in its place;
// -1 means that decoding is not running or the frame is null.
int BarcodeReaderInner::AppendFrame(const unsigned char* frame)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (!m_decodeThread || !frame)
        return -1;
    const int number = ++m_appendedCount;
    auto* bytes = new unsigned char[static_cast<std::size_t>(m_frameSize)];
    std::memcpy(bytes, frame, static_cast<std::size_t>(m_frameSize));
    // Kept apart from number because FilterStep may change it to that of the earlier frame it
    // releases.
    int queuedNumber = number;
    if (m_filter.filterFlag) {
        bytes = FilterStep(bytes, queuedNumber);
        if (!bytes)
            return number;
    }
    {
        std::lock_guard<std::mutex> queue(m_frameLock);
        m_frameQueue.emplace_back(queuedNumber, bytes);
        // A full queue loses its oldest frame and never blocks the caller: with a limit of 3 and
        // frames 1, 2, 3 waiting, appending 4 drops 1.
        if (static_cast<int>(m_frameQueue.size()) > m_maxFrameQueueLength) {
            delete[] m_frameQueue.front().second;
            m_frameQueue.pop_front();
        }
    }
    m_frameSignal.notify_one();
    return number;
}

// Calling it while nothing runs is no error. The state lock is held through both joins, so a
// callback on a worker must not call a method that takes that lock: the join would wait for the
// callback, and the callback for the lock.
int BarcodeReaderInner::StopFrameDecoding()
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (!m_decodeThread)
        return EC_OK;
    {
        // Both locks are held while the flag changes. Otherwise a worker could test the flag, miss
        // the notification and then sleep for good, and the join below would never end. The frame
        // lock is taken before the result lock.
        std::lock_guard<std::mutex> queue(m_frameLock);
        std::lock_guard<std::mutex> results(m_resultLock);
        m_stop = true;
    }
    m_frameSignal.notify_all();
    m_resultSignal.notify_all();
    m_decodeThread->join();
    m_resultThread->join();
    m_decodeThread.reset();
    m_resultThread.reset();
    {
        // Frames not yet decoded are freed here, since the decoding worker leaves without emptying
        // the queue.
        std::lock_guard<std::mutex> queue(m_frameLock);
        for (auto& entry : m_frameQueue)
            delete[] entry.second;
        m_frameQueue.clear();
    }
    ClearFrameResult();
    // The buffers must be freed before the entries are cleared, because an entry holds only a raw
    // pointer.
    ReleaseClarityHistory();
    m_clarityHistory.clear();
    return EC_OK;
}

int BarcodeReaderInner::GetFrameListLength()
{
    std::lock_guard<std::mutex> queue(m_frameLock);
    return static_cast<int>(m_frameQueue.size());
}

void BarcodeReaderInner::ClearFrame()
{
    std::lock_guard<std::mutex> queue(m_frameLock);
    if (static_cast<int>(m_frameQueue.size()) <= m_maxFrameQueueLength)
        return;
    for (auto& entry : m_frameQueue)
        delete[] entry.second;
    m_frameQueue.clear();
}

void BarcodeReaderInner::ClearFrameResult()
{
    // Only ever called with the workers joined (stop) or idle.
    for (auto& entry : m_resultQueue)
        FreeRecords(entry.second);
    m_resultQueue.clear();
    m_frameErrors.clear();
}

int BarcodeReaderInner::SetErrorCallback(ErrorCallback callback, void* userData)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (m_decodeThread)
        return EC_FRAME_DECODING_THREAD_EXISTS;
    m_errorCallback = callback;
    m_errorCallbackData = userData;
    return EC_OK;
}

int BarcodeReaderInner::SetTextResultCallback(TextResultCallback callback, void* userData)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (m_decodeThread)
        return EC_FRAME_DECODING_THREAD_EXISTS;
    m_textResultCallback = callback;
    m_textResultCallbackData = userData;
    return EC_OK;
}

void BarcodeReaderInner::SetFrameDecoder(FrameDecoder decoder)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (!m_decodeThread)
        m_frameDecoder = std::move(decoder);
}

// Used by threadDecode when no decoder was set through SetFrameDecoder. A template that could not
// be selected at the start fails every frame with that code, before the core is called.
int BarcodeReaderInner::DecodeFrame(int frameNumber, const unsigned char* frame, TextResultList& out)
{
    if (m_frameTemplateCode != EC_OK)
        return m_frameTemplateCode;
    const int code = m_core->DecodeBuffer(frame, m_frameWidth, m_frameHeight, m_frameStride, m_frameFormat, out);
    // The page number field carries the frame number in these records.
    for (tagTextResult* record : out)
        record->localization->pageNumber = frameNumber;
    return code;
}

// Takes one frame at a time and owns its buffer from the pop to the delete. Decoding runs without
// a lock, so frames can be appended meanwhile. Each frame ends in one of the two result queues,
// never in both.
void BarcodeReaderInner::threadDecode()
{
    for (;;) {
        std::pair<int, unsigned char*> frame;
        {
            std::unique_lock<std::mutex> queue(m_frameLock);
            m_frameSignal.wait(queue, [this] { return m_stop || !m_frameQueue.empty(); });
            // Tested before the queue, so a stop wins even when frames are still waiting.
            if (m_stop)
                return;
            frame = m_frameQueue.front();
            m_frameQueue.pop_front();
        }
        TextResultList records;
        const int code = m_frameDecoder ? m_frameDecoder(frame.first, frame.second, records)
                                        : DecodeFrame(frame.first, frame.second, records);
        delete[] frame.second;
        {
            std::lock_guard<std::mutex> results(m_resultLock);
            // A stop may have come during the decoding; the records then belong to no queue and
            // have to be freed here.
            if (m_stop) {
                FreeRecords(records);
                return;
            }
            const std::size_t limit = static_cast<std::size_t>(m_maxResultQueueLength);
            if (code != EC_OK) {
                FreeRecords(records);
                // Errors have their own queue, bounded by the same limit as the results, again by
                // dropping the oldest.
                m_frameErrors.emplace_back(frame.first, code);
                if (m_frameErrors.size() > limit)
                    m_frameErrors.pop_front();
            } else {
                m_resultQueue.emplace_back(frame.first, std::move(records));
                if (m_resultQueue.size() > limit) {
                    FreeRecords(m_resultQueue.front().second);
                    m_resultQueue.pop_front();
                }
            }
        }
        m_resultSignal.notify_one();
    }
}

// Delivers results and errors one at a time from a single thread, so the callbacks of a run never
// overlap. Entries still queued when the stop is seen are not delivered.
void BarcodeReaderInner::threadResultProcess()
{
    for (;;) {
        std::pair<int, TextResultList> entry;
        std::pair<int, int> error{0, 0};
        bool isError = false;
        {
            std::unique_lock<std::mutex> results(m_resultLock);
            m_resultSignal.wait(results,
                                [this] { return m_stop || !m_resultQueue.empty() || !m_frameErrors.empty(); });
            if (m_stop)
                return;
            // Frame order across the two queues.
            isError = !m_frameErrors.empty() &&
                      (m_resultQueue.empty() || m_frameErrors.front().first < m_resultQueue.front().first);
            if (isError) {
                error = m_frameErrors.front();
                m_frameErrors.pop_front();
            } else {
                entry = std::move(m_resultQueue.front());
                m_resultQueue.pop_front();
            }
        }
        // The callbacks cannot change while the workers run.
        if (isError) {
            if (m_errorCallback)
                m_errorCallback(error.first, error.second, m_errorCallbackData);
            continue;
        }
        tagTextResultArray array{};
        array.count = static_cast<int>(entry.second.size());
        // A frame without barcodes is still reported, with a count of 0 and null records.
        array.records = entry.second.empty() ? nullptr : entry.second.data();
        if (m_textResultCallback)
            m_textResultCallback(entry.first, &array, m_textResultCallbackData);
        // The records die here, so a callback must copy whatever it wants to keep.
        FreeRecords(entry.second);
    }
}

// Runs the copy and filter steps of AppendFrame on the caller's thread, without queue or lock. A
// returned buffer belongs to the caller and needs delete[]; null means bad input or that the
// filter released no frame.
unsigned char* BarcodeReaderInner::AppendFrameJs(const unsigned char* frame)
{
    if (!frame || m_frameSize <= 0)
        return nullptr;
    auto* bytes = new unsigned char[static_cast<std::size_t>(m_frameSize)];
    std::memcpy(bytes, frame, static_cast<std::size_t>(m_frameSize));
    int number = ++m_appendedCount;
    if (!m_filter.filterFlag)
        return bytes;
    return FilterStep(bytes, number);
}

void BarcodeReaderInner::FinishJsVideo() { ReleaseClarityHistory(); }

// Entries stay in the list with null buffers, so a second call frees nothing twice.
void BarcodeReaderInner::ReleaseClarityHistory()
{
    for (ClarityEntry& entry : m_clarityHistory) {
        delete[] entry.bytes;
        entry.bytes = nullptr;
    }
}

// Takes over the buffer. With the filter switch on, the history owns it and the result may be an
// older frame or null; otherwise the same buffer goes straight back to the caller.
unsigned char* BarcodeReaderInner::FilterStep(unsigned char* bytes, int& frameNumber)
{
    if (!IsFilteredFormat(m_frameFormat))
        return bytes;
    const int clarity = m_filter.claritySwitch == 1 ? calClarity(bytes, m_frameHeight, m_frameWidth, m_frameStride) : 0;
    m_clarityHistory.push_back({frameNumber, bytes, clarity});
    if (m_filter.filterSwitch == 1)
        return filterFrame(frameNumber);
    // The caller takes the buffer back, so the entry must forget it or ReleaseClarityHistory would
    // free it a second time.
    m_clarityHistory.back().bytes = nullptr;
    return bytes;
}

// Measures sharpness as the sum of absolute differences between each row of the region and the row
// below it. Gives 0 for a null frame, a format the filter does not handle or a processor without
// SSE2.
int BarcodeReaderInner::calClarity(const unsigned char* frame, int height, int width, int stride) const
{
    const int bytesPerPixel = FilteredBytesPerPixel(m_frameFormat);
    if (!frame || bytesPerPixel == 0 || !VTCheckHardwareSupportCPUSSE2())
        return 0;
    const int* region = m_filter.region;
    const int firstRow = std::min(height, region[0]);
    const int endRow = std::min(height, region[3]);
    const long long x0 = std::min(width, region[1]);
    const long long x1 = static_cast<long long>(std::min(width, region[2])) * bytesPerPixel;
    int total = 0;
    // Stops one row early because each pass also reads row r + 1.
    for (int r = firstRow; r < endRow - 1; ++r) {
        const unsigned char* a = frame + static_cast<std::ptrdiff_t>(r) * stride;
        const unsigned char* b = a + stride;
        __m128i sum = _mm_setzero_si128();
        // Works on whole blocks of 16 bytes and leaves out a shorter rest at the end of the row.
        // The unaligned loads allow any start address.
        for (long long x = x0; x + 16 <= x1; x += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            // Each block yields two sums, one for each half of 8 bytes, held in separate 64-bit
            // lanes.
            sum = _mm_add_epi64(sum, _mm_sad_epu8(p, q));
        }
        const std::uint32_t low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
        const std::uint32_t high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
        // Joins the two lanes and scales the row down before adding it. One block whose 16 bytes
        // all differ by 4 gives 32 + 32 = 64, which adds 8.
        total += static_cast<int>((low + high) / 8);
    }
    return total;
}

// Judges a frame some places behind the newest, so that it can be compared with frames on both
// sides. Sets index to that frame's place in the history, or to -1 while there are too few frames.
bool BarcodeReaderInner::isValidFrame(int& index)
{
    if (!IsFilteredFormat(m_frameFormat))
        return true;
    // The frame rate from the interval between the first two tests, on a
    // steady clock in milliseconds.
    if (m_frameRate == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_clockStarted) {
            m_firstClock = now;
            m_clockStarted = true;
        } else {
            const long long e = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_firstClock).count();
            // Less than a millisecond apart would mean a division by zero, so the rate is fixed at
            // 100 and the two depths keep their values.
            if (e == 0) {
                m_frameRate = 100;
            } else {
                m_frameRate = static_cast<int>(1000 / e);
                const int depth = static_cast<int>(m_frameRate * 0.2);
                // The depth is held between 3 and 8 and the minimum history between 2 and 4. An
                // interval of 40 ms gives a rate of 25, a depth of 5 and a minimum history of 2.
                m_comparisonDepth = depth > 8 ? 8 : depth <= 2 ? 3 : depth;
                const int minimum = static_cast<int>(m_frameRate * 0.1);
                m_minimumHistory = minimum > 4 ? 4 : minimum <= 1 ? 2 : minimum;
            }
        }
    }
    std::size_t n = m_clarityHistory.size();
    const float threshold = m_filter.clarityThreshold;
    // A previous clarity of 0 has no relative change.
    if (n >= 2 && m_clarityHistory[n - 2].clarity != 0) {
        const float previous = static_cast<float>(m_clarityHistory[n - 2].clarity);
        // Change relative to the previous frame: from 1000 to 850 gives 0.15. Only changes above
        // the threshold enter the window.
        const float m = std::fabs(previous - static_cast<float>(m_clarityHistory[n - 1].clarity)) / previous;
        if (m > threshold) {
            m_changeSum += m;
            m_changeHistory.push_back(m);
            if (m_changeHistory.size() > kMaxChangeHistory) {
                // Taken out of the sum together with the queue entry, so that the sum always
                // matches the window.
                m_changeSum -= m_changeHistory.front();
                m_changeHistory.pop_front();
            }
            if (m_changeHistory.size() > kChangesForDepth) {
                const float a = m_changeSum / static_cast<float>(m_changeHistory.size());
                // Strong average change shortens the comparison: 0.25 gives 3, 0.15 gives 4 and
                // 0.05 gives 5. This replaces the depth derived from the frame rate.
                m_comparisonDepth = a > 0.2f ? 3 : a > 0.1f ? 4 : 5;
            }
        }
    }
    if (n < static_cast<std::size_t>(m_minimumHistory) + 1) {
        index = -1;
        return false;
    }
    if (n > kMaxClarityHistory) {
        // The buffer is usually gone already, handed out or deleted by filterFrame, and delete[]
        // on null does nothing.
        delete[] m_clarityHistory.front().bytes;
        m_clarityHistory.pop_front();
        --n;
    }
    // With 13 entries and a minimum history of 4, place 8 is judged. Once the list is full, each
    // new frame removes the oldest, so the same place holds the next frame every time.
    const int k = static_cast<int>(n) - m_minimumHistory - 1;
    index = k;
    const int h = m_clarityHistory[static_cast<std::size_t>(k)].clarity;
    // Compares with the entry just before the newest: 1 when the judged frame is clearer, -1 when
    // it is not, and 0 when no later frame exists.
    const int d = k + 1 >= static_cast<int>(n) ? 0 : h > m_clarityHistory[n - 2].clarity ? 1 : -1;
    if (d == 0)
        return true;
    int o = 0, t = 0;
    for (int v = 1; v <= m_comparisonDepth && k - v >= 0; ++v) {
        const int c = m_clarityHistory[static_cast<std::size_t>(k - v)].clarity;
        const int w = std::abs(h - c);
        // The difference needed grows with the distance. For a clarity of 1000 and a threshold of
        // 0.1, the frame one back must differ by 100 and the frame two back by 200.
        if (static_cast<float>(w) >= static_cast<float>(h) * threshold * static_cast<float>(v)) {
            // t is the last recorded difference for each step back. With earlier clarities 800 and
            // 750 against 1000, the first sets t to 200 and o to 1; for the second, 200 * 2
            // exceeds 250, so o is set again from its sign.
            if (t * v > w) {
                o = h > c ? 1 : -1;
            } else {
                t = w / v;
                if (v == 1)
                    o = h > c ? 1 : -1;
            }
        }
    }
    // Passes a frame with no marked change against the earlier ones, or one that is clearer than
    // both the earlier frames and the later one.
    return o == 0 || (d == 1 && o == 1);
}

// Each judged frame leaves the history here, either handed to the caller or deleted. With index at
// -1 nothing leaves, and the new buffer waits in the history.
unsigned char* BarcodeReaderInner::filterFrame(int& frameNumber)
{
    int index = -1;
    const bool valid = isValidFrame(index);
    if (index == -1)
        return nullptr;
    ClarityEntry& entry = m_clarityHistory[static_cast<std::size_t>(index)];
    // The released frame is usually older than the one just added, so its own number replaces the
    // caller's.
    frameNumber = entry.frameNumber;
    unsigned char* bytes = entry.bytes;
    // Ownership moves out of the entry, which stays because later frames still compare with its
    // clarity.
    entry.bytes = nullptr;
    if (valid)
        return bytes;
    delete[] bytes;
    return nullptr;
}

}  // namespace kjq
}  // namespace veltrosan
