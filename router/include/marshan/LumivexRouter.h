#pragma once

#include "marshan/CaptureStateListener.h"
#include "marshan/ImageSourceStateListener.h"
#include "marshan/IntermediateResultManager.h"
#include "ostrune/CapturedResult.h"
#include "ostrune/CapturedResultFilter.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTExport.h"

// The simplified-settings record (falvex/SimplifiedLumivexSettings.h).
struct tagSimplifiedLumivexSettings;

namespace veltrosan {
namespace zkr {

class LumivexInner;

// The application's entry to the kit: settings templates and captures.
// Operations return 0 or a negative error code; those with a message buffer
// copy the code's message into it (always zero-terminated, cut to fit).
class VT_API CLumivexRouter {
public:
    CLumivexRouter();
    // Stops a running capture and waits for its end first.
    virtual ~CLumivexRouter();
    CLumivexRouter(const CLumivexRouter&) = delete;
    CLumivexRouter& operator=(const CLumivexRouter&) = delete;

    // Replaces the settings with a JSON template (the preset templates stay
    // available); a text that fails keeps the settings as they were.
    // -10062 while a capture runs.
    int InitSettings(const char* content, char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
    // As InitSettings with a file's content; -10005 when it cannot be read.
    int InitSettingsFromFile(const char* filePath, char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
    // The named template as JSON, freed with FreeString; null on failure
    // with the code in errorCode (which may be null).
    char* OutputSettings(const char* templateName, int* errorCode = nullptr);
    int OutputSettingsToFile(const char* templateName, const char* filePath);
    int GetSimplifiedSettings(const char* templateName, tagSimplifiedLumivexSettings* settings);
    // -10062 while a capture runs.
    int UpdateSettings(const char* templateName, const tagSimplifiedLumivexSettings* settings,
                       char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
    // Back to the preset templates only; -10062 while a capture runs.
    int ResetSettings();

    // Frees a text returned by OutputSettings; null is ignored.
    static void FreeString(char* content);

    // Starts a continuous capture with a template. With
    // waitForThreadExit the call returns when the capture has ended; a
    // template with a negative parallel-task count always runs it on the
    // calling thread. -10062 while a capture runs, -10036 for a template the
    // settings lack.
    int StartCapturing(const char* templateName, bool waitForThreadExit = false, char* errorMsgBuffer = nullptr,
                       int errorMsgBufferLen = 0);
    // Ends the capture: finishing the images already taken, or dropping
    // them; may be called from a callback (then it does not wait).
    void StopCapturing(bool waitForRemainingTasks = true, bool waitForThreadExit = false);

    // One file, in-memory file or image, on the calling thread. Never null:
    // a failure is a result with only an error code and text. The caller
    // releases the result (it is reference counted).
    basic_structures::CCapturedResult* Capture(const char* filePath, const char* templateName = "");
    basic_structures::CCapturedResult* Capture(const unsigned char* fileBytes, int fileSize,
                                               const char* templateName = "");
    basic_structures::CCapturedResult* Capture(const basic_structures::CImageData* imageData,
                                               const char* templateName = "");

    // The application's objects, kept by pointer and never freed here. 0, or
    // -10002 for null; adding twice keeps one entry.
    int AddResultReceiver(basic_structures::CCapturedResultReceiver* receiver);
    int RemoveResultReceiver(basic_structures::CCapturedResultReceiver* receiver);
    int AddResultFilter(basic_structures::CCapturedResultFilter* filter);
    int RemoveResultFilter(basic_structures::CCapturedResultFilter* filter);
    int AddImageSourceStateListener(CImageSourceStateListener* listener);
    int RemoveImageSourceStateListener(CImageSourceStateListener* listener);
    int AddCaptureStateListener(CCaptureStateListener* listener);
    int RemoveCaptureStateListener(CCaptureStateListener* listener);
    // The image source of the next capture (null: the template's own);
    // -10062 while a capture runs.
    int SetInput(basic_structures::CImageSourceAdapter* adapter);
    // The source the capture holds now; null between captures.
    basic_structures::CImageSourceAdapter* GetInput();
    intermediate_results::CIntermediateResultManager* GetIntermediateResultManager();

protected:
    LumivexInner* m_inner;
};

// The same router with three more operations.
class VT_API CLumivexRouterEx : public CLumivexRouter {
public:
    // Which task kinds the template needs ("*": every target region).
    int ContainsTask(const char* templateName, bool& barcode, bool& textLine, bool& document, bool& codeParser);
    // Merges the option arrays of a JSON text into the held template text
    // without rebuilding the model (see InitParameter). -10062 while a
    // capture runs.
    int AppendParameterContent(const char* content);
    // Rebuilds the settings model from the held template text. -10062 while
    // a capture runs.
    int InitParameter();
};

}  // namespace zkr
}  // namespace veltrosan
