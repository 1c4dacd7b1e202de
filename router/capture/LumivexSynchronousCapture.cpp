// Synchronous capture of one file, in-memory file or image: the engine runs
// on the calling thread with a temporary file fetcher, a private receiver
// that keeps the result and a private listener that ends the run once the
// fetcher is exhausted.
#include <cstring>

#include "SynchronousCaptureHelpers.h"
#include "binding/QVL_ProductModuleManager.h"
#include "falvex/PDFReadingParameter.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "settings/LumivexInner.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CCapturedResult;
using basic_structures::CImageData;
using basic_structures::CImageSourceAdapter;

namespace {

constexpr int kMessageLength = 512;

// The caller's reference.
CCapturedResult* Handed(QVLCapturedResultImp* result)
{
    result->retain();
    return result;
}

CCapturedResult* Error(int code, const std::string& text)
{
    return Handed(CreateErrorResult(code, text));
}

// Null when a synchronous capture may go on.
CCapturedResult* RefusedStart(bool reentry, bool capturing, bool hasInput, const char* nullText)
{
    if (reentry)
        return Error(EC_CALL_REJECTED_WHEN_CAPTURING, OQ_GetErrorString(EC_CALL_REJECTED_WHEN_CAPTURING));
    if (capturing)
        return Error(EC_CALL_REJECTED_WHEN_CAPTURING, "ZKR is already StartCapturing");
    if (!hasInput)
        return Error(EC_NULL_POINTER, nullText);
    return nullptr;
}

}  // namespace

// Puts the engine back on the application's registries after a synchronous run has replaced them
// with private ones.
void LumivexInner::ResetSettingToReader()
{
    m_engine->SetISA(m_interface.adapter);
    m_engine->SetISAStateListeners(&m_interface.imageSourceStateListeners);
    m_engine->SetResultReceivers(&m_interface.resultReceivers);
    m_engine->SetResultFilters(&m_interface.resultFilters);
}

// Runs one capture on the calling thread and returns its result or an error result. The callers
// hold the API lock throughout, so other calls that need the lock wait until the run is over.
// setInput loads the fetcher and returns an error code; fileInput selects the page check and the
// error text.
template <typename SetInput>
CCapturedResult* LumivexInner::RunSynchronousCapture(const char* templateName, bool fileInput, SetInput setInput)
{
    char message[kMessageLength];
    std::memset(message, 0, sizeof(message));
    const std::string name = TransformTemplateName(templateName);
    int code = CreateParameters(name, message, kMessageLength);
    if (code != EC_OK)
        return Error(code, message);
    std::string errorText;
    code = InitTemplate(errorText, name, false);
    if (code != EC_OK) {
        ResetSettingToReader();
        // For an image in memory the text stays empty and the error result carries the code alone.
        return Error(code, fileInput ? errorText : std::string());
    }
    QVL_ImageProcessModuleLoader& imaging = imageProcessing();
    basic_structures::CPDFReadingParameter reading;
    reading.mode = PDFRM_RASTER;
    reading.dpi = 300;
    reading.rasterDataSource = RDS_RASTERIZED_PAGES;
    CImageSourceAdapter* adapter = imaging.CreateFileFetcher(reading);
    if (!adapter) {
        ResetSettingToReader();
        return Error(EC_NULL_POINTER, "Fail to create ISA");
    }
    // Declared before the guard: they outlive the fetcher and the engine's
    // hold on them.
    ISAErrorListener errors;
    // Filled through the receiver during StartWorking; still null afterwards if no result arrived.
    QVLCapturedResultImp* kept = nullptr;
    CaptureBufferReceiver receiver(&kept);
    ResultReceivers receivers;
    ImageSourceStateListeners stateListeners;
    ISAStateListenerInner finisher(m_engine.get());
    adapter->SetErrorListener(&errors);
    m_engine->SetISA(adapter);
    m_engine->SetISAColourChannelUsageType();
    ISAAutoRelease release(adapter, m_engine.get());

    code = setInput(adapter);
    // The engine still has the application's registries at this point, so the returns here and
    // below need no reset; the guard detaches and deletes the fetcher.
    if (code != EC_OK) {
        if (fileInput)
            VTLog::m_instance.WriteTextLog(9, "before return error FileFetcherSetPath");
        return Error(code, message);
    }
    // One page passes and two are refused, since a single result is returned. An image in memory
    // has no pages to count.
    if (fileInput && imaging.FileFetcherGetMaxPageCount(adapter) >= 2)
        return Error(EC_MULTI_PAGES_NOT_SUPPORTED, std::string());

    receivers.Add(&receiver);
    stateListeners.Add(&finisher);
    m_engine->SetResultReceivers(&receivers);
    // The application's filters take no part in a synchronous capture.
    m_engine->SetResultFilters(nullptr);
    m_engine->SetISAStateListeners(&stateListeners);
    m_engine->SetStart(false);
    m_synchronousCapture.store(true);
    // Returns after finisher has seen the fetcher exhausted and stopped the engine, so kept and
    // errors can be read below without further waiting.
    m_engine->StartWorking();
    m_synchronousCapture.store(false);
    EndProcess();
    // The private receivers and listeners are locals, so the engine has to let go of them before
    // this function returns.
    ResetSettingToReader();
    // A captured result wins even if the fetcher also reported an error.
    if (kept)
        return Handed(kept);
    // Nothing captured is a failure even when the fetcher reported none.
    if (errors.GetErrorCode() != EC_OK)
        return Error(errors.GetErrorCode(), errors.GetErrorMessage());
    return Error(EC_IMAGE_READ_FAILED, OQ_GetErrorString(EC_IMAGE_READ_FAILED));
}

// The API lock is held until the run returns, which keeps StartLumivex and registry changes on
// other threads out.
CCapturedResult* LumivexInner::CaptureFile(const char* filePath, const char* templateName)
{
    ApiLock::Scope api(m_apiLock);
    if (CCapturedResult* refused = RefusedStart(api.Refused(), m_capturing.load(), filePath != nullptr, "filePath is nullptr"))
        return refused;
    return RunSynchronousCapture(templateName, true, [filePath](CImageSourceAdapter* adapter) {
        const int code = imageProcessing().FileFetcherSetPath(adapter, filePath);
        if (code == EC_OK)
            VTLog::m_instance.WriteTextLog(9, "FileFetcher set file");
        return code;
    });
}

CCapturedResult* LumivexInner::CaptureFileBytes(const unsigned char* fileBytes, int fileSize, const char* templateName)
{
    ApiLock::Scope api(m_apiLock);
    if (CCapturedResult* refused = RefusedStart(api.Refused(), m_capturing.load(), fileBytes != nullptr, "fileBytes is nullptr"))
        return refused;
    // Bytes of a file count as file input, so they go through the same page check as a path.
    return RunSynchronousCapture(templateName, true, [fileBytes, fileSize](CImageSourceAdapter* adapter) {
        const int code = imageProcessing().FileFetcherSetFileBytes(adapter, fileBytes, fileSize);
        if (code == EC_OK)
            VTLog::m_instance.WriteTextLog(9, "FileFetcher set fileBytes");
        return code;
    });
}

CCapturedResult* LumivexInner::CaptureBuffer(const CImageData* image, const char* templateName)
{
    ApiLock::Scope api(m_apiLock);
    if (CCapturedResult* refused = RefusedStart(api.Refused(), m_capturing.load(), image != nullptr, "pImageData is nullptr"))
        return refused;
    // Passing false skips the page check and leaves the text out of a template error.
    return RunSynchronousCapture(templateName, false, [image](CImageSourceAdapter* adapter) {
        return imageProcessing().FileFetcherSetBufferBytes(adapter, image);
    });
}

}  // namespace zkr
}  // namespace veltrosan
