#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ApiLock.h"
#include "LumivexOptions.h"
#include "engine/QVLReader.h"
#include "marshan/CaptureStateListener.h"
#include "registries/QVLIntermediateResultManagerInner.h"
#include "registries/QVLInterfaceSettingInfo.h"
#include "results/QVLCapturedResultManager.h"
#include "ostrune/QVLParameterBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTTargetTaskUnit.h"
#include "pool/VTThreadPool.h"

struct tagSimplifiedLumivexSettings;

namespace veltrosan {
namespace zkr {

class QVL_ImageProcessModuleLoader;
// The image-processing library's functions.
QVL_ImageProcessModuleLoader& imageProcessing();

// Copies the code's message into the caller's buffer and returns the code.
int ReturnErrorCodeWithBuffer(int code, char* buffer, int length);

// The router behind CLumivexRouter: the settings object with its
// per-template options, the engine and the worker pool. Every settings
// operation holds the API lock; those that change the settings are refused
// with -10062 while a capture runs, and every one is refused with -10062
// when called on a thread that holds the lock already.
class LumivexInner {
public:
    LumivexInner();
    // Stops a running capture and waits for it; then ends the workers before
    // the engine they signal goes.
    ~LumivexInner();
    LumivexInner(const LumivexInner&) = delete;
    LumivexInner& operator=(const LumivexInner&) = delete;

    int InitSettingsFromString(const char* content, char* buffer, int length);
    int InitSettingsFromFile(const char* path, char* buffer, int length);
    int ResetSettings();
    char* OutputSettings(const char* templateName, int* errorCode);
    int OutputSettingsToFile(const char* templateName, const char* path);
    int GetSimplifiedSettings(const char* templateName, tagSimplifiedLumivexSettings* simplified);
    int UpdateSettings(const char* templateName, const tagSimplifiedLumivexSettings* simplified, char* buffer,
                       int length);
    int ContainsTask(const char* templateName, bool& barcode, bool& textLine, bool& document, bool& codeParser);
    int AppendParameterContent(const char* content);
    int InitParameter();

    // The rest serves the capture operations; callers hold the API lock
    // unless said otherwise.

    ApiLock& GetApiLock() { return m_apiLock; }
    // The preset-template settings object, when there is none.
    int InitDefaultQVLParameter();
    // A preset short name ("read-barcodes") unless the settings define a
    // template of exactly that name.
    std::string TransformTemplateName(const char* name);
    int CheckTaskType(const std::string& name, bool& barcode, bool& textLine, bool& document, bool& codeParser,
                      char* buffer, int length);
    // Lets each product library the template needs read its sections.
    int CreateParameters(const std::string& name, char* buffer, int length);

    QVLParameterBase* GetSettings() const { return m_settings.get(); }
    VTRef<LumivexOptions> GetCachedOptions(const std::string& name) const;
    void CacheOptions(const std::string& name, VTRef<LumivexOptions> options);
    const VTRef<LumivexOptions>& GetCurrentOptions() const { return m_currentOptions; }
    void SetCurrentOptions(VTRef<LumivexOptions> options) { m_currentOptions = std::move(options); }

    // Capture start and stop.
    int StartLumivex(const char* templateName, bool waitForThreadExit, char* buffer, int length);
    void StopLumivex(bool waitForRemainingTasks, bool waitForThreadExit);
    // Options, pool, engine and result manager for a template; the image
    // source too when takeImageSource.
    int InitTemplate(std::string& errorText, const std::string& templateName, bool takeImageSource);
    int GetLumivexOption(std::string& errorText, const std::string& templateName, VTRef<LumivexOptions>& current);

    // Synchronous capture: never null, a failure is a result carrying only
    // its code and text. The caller releases the result.
    basic_structures::CCapturedResult* CaptureFile(const char* filePath, const char* templateName);
    basic_structures::CCapturedResult* CaptureFileBytes(const unsigned char* fileBytes, int fileSize,
                                                        const char* templateName);
    basic_structures::CCapturedResult* CaptureBuffer(const basic_structures::CImageData* image,
                                                     const char* templateName);

    // Registries: 0, -10002 for null; SetImageSourceAdapter -10062 while
    // capturing.
    int AddResultReceiver(basic_structures::CCapturedResultReceiver* receiver);
    int RemoveResultReceiver(basic_structures::CCapturedResultReceiver* receiver);
    int AddResultFilter(basic_structures::CCapturedResultFilter* filter);
    int RemoveResultFilter(basic_structures::CCapturedResultFilter* filter);
    int AddISAStateListener(CImageSourceStateListener* listener);
    int RemoveISAStateListener(CImageSourceStateListener* listener);
    int AddZKRStateListener(CCaptureStateListener* listener);
    int RemoveZKRStateListener(CCaptureStateListener* listener);
    int SetImageSourceAdapter(basic_structures::CImageSourceAdapter* adapter);
    basic_structures::CImageSourceAdapter* GetImageSourceAdapter() const { return m_engine->GetISA(); }
    intermediate_results::CIntermediateResultManager* GetIntermediateResultManager() { return &m_intermediateResults; }

    QVLReader& GetEngine() { return *m_engine; }
    VTThreadPool<VTTargetTaskUnit>& GetWorkerPool() { return m_workerPool; }

    bool IsCapturing() const { return m_capturing.load(); }
    // Marks a continuous capture as running.
    void MarkCaptureStarted();
    // Called by the capture thread as its last step (any thread, no lock).
    void NotifyCaptureEnded();
    // Waits until no capture runs (any thread but the capture thread).
    void WaitForCaptureEnd();

private:
    // Takes a new settings object made from content (null: presets only)
    // only when it was made without error.
    int ReplaceSettings(const char* content, char* buffer, int length);
    void DropOptions();

    // The capture steps.
    int GetRegionDependencyTree(const std::string& templateName, VTRef<VTDependencyGraph>& graph);
    int InitDependencyGraphTaskAndReferenceSetting(std::string& errorText, const std::string& templateName,
                                                   VTDependencyGraph* graph);
    int InitSemanticProcessors(std::string& errorText, LumivexOptions& options);
    int InitImageSource(std::string& errorText, LumivexOptions& options);
    void InitISAFromSetting(const LumivexOptions& options);
    void StartQVLThread();
    void EndProcess();
    void StopForFilters();
    void CallbackZKRState(CaptureState state);
    // Joins an ended capture thread kept from a start that did not wait.
    void ReapCaptureThread();
    // The engine gets back the router's registries and adapter.
    void ResetSettingToReader();
    // The steps every synchronous capture shares; setInput hands the input
    // to the temporary fetcher.
    template <typename SetInput>
    basic_structures::CCapturedResult* RunSynchronousCapture(const char* templateName, bool fileInput,
                                                             SetInput setInput);
    template <typename F>
    int ChangeRegistry(bool isNull, F change);

    std::map<std::string, VTRef<LumivexOptions>> m_optionsCache;
    VTRef<LumivexOptions> m_currentOptions;
    VTRef<QVLParameterBase> m_settings;
    QVLIntermediateResultManagerInner m_intermediateResults;
    QVLInterfaceSettingInfo m_interface;
    QVLCapturedResultManager m_resultManager;
    std::unique_ptr<QVLReader> m_engine;
    VTThreadPool<VTTargetTaskUnit> m_workerPool;
    bool m_singleThread;
    std::atomic<bool> m_capturing;
    std::atomic<bool> m_synchronousCapture{false};  // set for the span of one
    std::condition_variable m_terminated;
    std::mutex m_terminationMutex;
    ApiLock m_apiLock;
    unsigned int m_threadCount;
    std::atomic<std::thread::id> m_captureThreadId;
    std::thread m_captureThread;  // a start that did not wait; joined later
};

}  // namespace zkr
}  // namespace veltrosan
