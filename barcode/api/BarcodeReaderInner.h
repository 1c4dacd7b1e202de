#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/BarcodeReaderCore.h"
#include "api/CImageParameters.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTRef.h"
#include "strigon/TextResult.h"

namespace veltrosan {
namespace kjq {

// The object behind the public direct reader: a loaded template set, the
// graph of the capture template last chosen, and the records of the last
// decode, of which it hands out deep copies. One caller at a time.
class BarcodeReaderInner {
public:
    BarcodeReaderInner();
    ~BarcodeReaderInner();
    BarcodeReaderInner(const BarcodeReaderInner&) = delete;
    BarcodeReaderInner& operator=(const BarcodeReaderInner&) = delete;

    // Replaces the template set only when the text parses; the parser's
    // message goes to the buffer. The conflict mode is not used: a load
    // always replaces the whole set.
    int LoadSettingsFromFile(const char* path, int conflictMode, char* message, int messageLength);
    int LoadSettingsFromString(const char* content, int conflictMode, char* message, int messageLength);

    int DecodeFile(const char* path, const char* templateName);
    int DecodeBuffer(const unsigned char* buffer, int width, int height, int stride, ImagePixelFormat format,
                     const char* templateName);
    int DecodeFileInMemory(const unsigned char* bytes, int length, const char* templateName);

    // Deep copies of the last decode's records, released by FreeTextResults.
    int GetAllTextResults(tagTextResultArray** out) const;
    static int FreeTextResults(tagTextResultArray** results);

    int GetParameterTemplateCount() const { return static_cast<int>(m_optionSets.size()); }
    int GetParameterTemplateName(int index, char* buffer, int bufferLength) const;
    int GetPageCount() const { return m_core->GetPageCount(); }

    // Operations this library does not offer.
    int SetModesArgument() const;
    int GetModesArgument() const;
    int Unsupported() const;

    // Empties the group of intermediate-result files of the coming decode
    // in the folder that saving modes 2 and 4 keep: the regular files named
    // "[index]..." as this library names them, nothing else. Gives the
    // index (the decode count wrapped to the record-set size).
    static int CleanIntermediateResultFolder(const IntermediateResultSavingModeStruct& saving, int decodeCount);

    // Whether frames are being decoded (the single-image decodes refuse).
    bool IsFrameDecoding() const;

    // Frame decoding: frames of one geometry are copied into a bounded queue
    // (the oldest dropped), a decode worker reads them oldest first with the
    // default capture template and a result worker hands each frame's records
    // to the text-result callback (the array is valid during the call only)
    // and each failure to the error callback. Locks are taken in the order
    // state, frame queue, result; the workers never take the state lock.
    using ErrorCallback = void (*)(int frameNumber, int errorCode, void* userData);
    using TextResultCallback = void (*)(int frameNumber, tagTextResultArray* results, void* userData);
    // Decodes one frame into records; the default runs the core's buffer decode.
    using FrameDecoder = std::function<int(int frameNumber, const unsigned char* frame, TextResultList& out)>;

    // 0, -30049 (running), -10038 (a length or size below 1, or a stride too
    // short for the width) or -10036 (no options of that name).
    int StartFrameDecoding(int maxQueueLength, int maxResultQueueLength, int width, int height, int stride,
                           ImagePixelFormat format, const char* templateName);
    // The frame's number (1 for the first after a start), or -1 when idle.
    int AppendFrame(const unsigned char* frame);
    // Always 0; once it returns no callback runs.
    int StopFrameDecoding();
    int GetFrameListLength();
    // Empties the frame queue only when it holds more than its maximum.
    void ClearFrame();
    void ClearFrameResult();
    int SetErrorCallback(ErrorCallback callback, void* userData);
    int SetTextResultCallback(TextResultCallback callback, void* userData);
    // Replaces the frame decode of the workers (tests hold a frame with it).
    void SetFrameDecoder(FrameDecoder decoder);

    // A host that takes the chosen frames itself; release the result with
    // FreeBufferJs.
    unsigned char* AppendFrameJs(const unsigned char* frame);
    void FinishJsVideo();
    static void FreeBufferJs(unsigned char* buffer) { delete[] buffer; }

    // Sharpness: per row pair, the sum of absolute byte differences over
    // the whole 16-byte blocks of the filter region, divided by 8. 0 for
    // formats other than 8-bit gray, NV21 and the 24 and 32-bit colours.
    int calClarity(const unsigned char* frame, int height, int width, int stride) const;
    // Whether the history's candidate frame stands out as sharp among its
    // neighbours; index receives its position, or -1 with too short a history.
    bool isValidFrame(int& index);
    // The candidate frame when it is valid (its number in frameNumber), or null.
    unsigned char* filterFrame(int& frameNumber);

    // The filter's settings; no public operation changes them.
    struct FrameFilterSettings {
        int filterFlag = 0;
        int claritySwitch = 0;
        int filterSwitch = 0;
        float clarityThreshold = 0.1f;
        int region[4] = {0, 0, 1 << 30, 1 << 30};  // first row, first column (bytes), end column, end row
    };
    FrameFilterSettings& FilterSettings() { return m_filter; }

    BarcodeReaderCore& Core() { return *m_core; }
    const VTRef<VTDependencyGraph>& Graph() const { return m_graph; }

private:
    int LoadSettings(const std::string& content, char* message, int messageLength);
    // Builds (or reuses) the graph of the named capture template and gives
    // it to the core; -10036 when there is no such template.
    int SelectTemplate(const char* templateName);
    VTRef<CImageParameters> GetSelectedOption(const char* templateName) const;
    // Takes the core's records as the results.
    void TakeCoreResults();
    void ReleaseResults();

    struct ClarityEntry {
        int frameNumber;
        unsigned char* bytes;
        int clarity;
    };
    void threadDecode();
    void threadResultProcess();
    // The frame the filter hands on in place of bytes (numbered frameNumber),
    // or null; frameNumber is updated to the handed-on frame's.
    unsigned char* FilterStep(unsigned char* bytes, int& frameNumber);
    void ReleaseClarityHistory();
    int DecodeFrame(int frameNumber, const unsigned char* frame, TextResultList& out);
    static bool IsFilteredFormat(ImagePixelFormat format);

    std::unique_ptr<BarcodeReaderCore> m_core;
    std::vector<tagTextResult*> m_results;
    VTRef<CImageParameters> m_defaultOptions;
    std::vector<VTRef<CImageParameters>> m_optionSets;
    VTRef<VT_QVLParameter> m_templateSet;
    VTRef<VTDependencyGraph> m_graph;
    std::string m_graphTemplateName;
    int m_decodeCount = 0;
    int m_orientation = 0;

    int m_maxFrameQueueLength = 0;
    int m_maxResultQueueLength = 0;
    int m_frameHeight = 0;
    int m_frameWidth = 0;
    int m_frameStride = 0;
    ImagePixelFormat m_frameFormat = IPF_GRAYSCALE;
    bool m_stop = false;  // written under both queue locks
    int m_appendedCount = 0;
    std::deque<std::pair<int, unsigned char*>> m_frameQueue;
    std::deque<std::pair<int, int>> m_frameErrors;
    std::deque<std::pair<int, TextResultList>> m_resultQueue;
    std::deque<ClarityEntry> m_clarityHistory;
    std::deque<float> m_changeHistory;
    float m_changeSum = 0.0f;
    std::mutex m_frameLock;
    std::mutex m_resultLock;
    mutable std::mutex m_stateLock;
    std::condition_variable m_frameSignal;
    std::condition_variable m_resultSignal;
    std::unique_ptr<std::thread> m_decodeThread;
    std::unique_ptr<std::thread> m_resultThread;
    FrameFilterSettings m_filter;
    VTRef<CImageParameters> m_runningOptions;
    int m_frameSize = 0;
    int m_comparisonDepth = 5;
    int m_minimumHistory = 2;
    int m_frameRate = 0;
    std::chrono::steady_clock::time_point m_firstClock{};
    bool m_clockStarted = false;
    ErrorCallback m_errorCallback = nullptr;
    TextResultCallback m_textResultCallback = nullptr;
    void* m_errorCallbackData = nullptr;
    void* m_textResultCallbackData = nullptr;
    FrameDecoder m_frameDecoder;
    int m_frameTemplateCode = 0;
};

}  // namespace kjq
}  // namespace veltrosan
