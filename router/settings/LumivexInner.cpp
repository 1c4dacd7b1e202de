/*
 * Carries out the router's settings operations and keeps the bookkeeping of running captures. An
 * operation takes the API lock, is refused if re-entered or, when it changes settings, if a
 * capture runs, and then works on m_settings through the image-processing library. Template names
 * pass through TransformTemplateName; CreateParameters then asks CheckTaskType which products are
 * involved and lets their libraries read the template before it is output, simplified or updated.
 * Options cached per template point into m_settings, so replacing or rebuilding the settings drops
 * them. m_capturing changes under m_terminationMutex, which WaitForCaptureEnd sleeps on.
 */
#include "LumivexInner.h"

#include "binding/ModuleNames.h"
#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/FunctionLogScope.h"
#include "marshan/PresetTemplate.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileContent.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace zkr {

QVL_ImageProcessModuleLoader& imageProcessing()
{
    return QVL_ProductModuleManager::m_Instance.GetImageProcessLoader();
}

namespace {

// One preset's short name, as an application may pass it, with the template name the settings know
// it by.
struct ShortTemplateName {
    const char* shortName;
    const char* presetName;
};

// Compared exactly and case-sensitively, and consulted after the settings themselves, so an entry
// here can't hide a template the application defined under the same name.
constexpr ShortTemplateName kShortTemplateNames[] = {
    {"default", CPresetTemplate::PT_DEFAULT},
    {"read-barcodes", CPresetTemplate::PT_READ_BARCODES},
    {"recognize-textlines", CPresetTemplate::PT_RECOGNIZE_TEXT_LINES},
    {"detect-document-boundaries", CPresetTemplate::PT_DETECT_DOCUMENT_BOUNDARIES},
    {"detect-and-normalize-document", CPresetTemplate::PT_DETECT_AND_NORMALIZE_DOCUMENT},
    {"normalize-document", CPresetTemplate::PT_NORMALIZE_DOCUMENT},
};

}  // namespace

// Lets a refusing operation fill the caller's buffer and return in one statement. Operations
// without a message buffer return the bare code instead.
int ReturnErrorCodeWithBuffer(int code, char* buffer, int length)
{
    QVLParameterBase::CopyStringToBuffer(OQ_GetErrorString(code), buffer, length);
    return code;
}

// The worker check is installed before anything can take the API lock, because ApiLock reads it
// without synchronisation.
LumivexInner::LumivexInner()
    : m_engine(new QVLReader()),
      m_singleThread(true),
      m_capturing(false),
      m_threadCount(0),
      m_captureThreadId(std::thread::id())
{
    InitLogFromDLL("Marshan");
    // Pool workers run units for a synchronous capture that holds the API
    // lock: their callbacks must not wait for it.
    m_apiLock.SetWorksForHolder([this] { return m_synchronousCapture.load() && m_workerPool.IsWorkerThread(); });
    ResetSettingToReader();
    // The returned code is not looked at: if the library can't make the object, m_settings stays
    // null, and CheckTaskType and TransformTemplateName try again when they next need it.
    InitDefaultQVLParameter();
}

LumivexInner::~LumivexInner()
{
    // Between captures the engine may still hold the application's source,
    // which need not be alive any more: only a running capture is stopped.
    if (m_capturing.load())
        StopLumivex(false, true);
    // A start that did not wait leaves a joinable thread in m_captureThread, and destroying a
    // joinable std::thread ends the program.
    ReapCaptureThread();
    VTLog::m_instance.OutputJsonLog();
    // Workers signal the engine's semaphore: they end before the engine.
    // No unit runs now, so its ticking thread may end meanwhile.
    m_engine->LetTickerEnd();
    // Queued units are released before the shutdown, so that a worker finishing its current unit
    // finds no further one to run.
    m_workerPool.ClearQueue();
    m_workerPool.Shutdown();
    m_engine.reset();
}

// Builds the new object aside and swaps it in last, so a text that fails to parse leaves both the
// settings and the cached options as they were.
int LumivexInner::ReplaceSettings(const char* content, char* buffer, int length)
{
    int code = EC_OK;
    VTRef<QVLParameterBase> fresh(imageProcessing().CreateQVLParameter(code, content, buffer, length));
    // A null object reported with EC_OK still counts as a failure and becomes EC_NULL_POINTER.
    if (code != EC_OK || !fresh)
        return code != EC_OK ? code : EC_NULL_POINTER;
    // The options point into the old settings object, so they go before the assignment below gives
    // up the reference to it.
    DropOptions();
    m_settings = fresh;
    return EC_OK;
}

// Gives up the router's own references; an options object that someone else still refers to lives
// on until that reference goes.
void LumivexInner::DropOptions()
{
    m_currentOptions.reset();
    m_optionsCache.clear();
}

int LumivexInner::InitSettingsFromString(const char* content, char* buffer, int length)
{
    ApiLock::Scope api(m_apiLock);
    // The capture flag is read with the lock already held, so the answer can't be changed by
    // another operation that needs the lock before the settings are replaced.
    if (api.Refused() || m_capturing.load())
        return ReturnErrorCodeWithBuffer(EC_CALL_REJECTED_WHEN_CAPTURING, buffer, length);
    return ReplaceSettings(content, buffer, length);
}

int LumivexInner::InitSettingsFromFile(const char* path, char* buffer, int length)
{
    ApiLock::Scope api(m_apiLock);
    // Tested before the file is read, so a busy router reports the capture even when the path is
    // wrong.
    if (api.Refused() || m_capturing.load())
        return ReturnErrorCodeWithBuffer(EC_CALL_REJECTED_WHEN_CAPTURING, buffer, length);
    std::string content;
    // An unreadable file gives the same code as a missing one, and the current settings stay.
    if (!ReadFileContent(path, content))
        return ReturnErrorCodeWithBuffer(EC_FILE_NOT_FOUND, buffer, length);
    return ReplaceSettings(content.c_str(), buffer, length);
}

// Takes the same path as a new settings text, so cached options go too, and a failed rebuild keeps
// the old settings.
int LumivexInner::ResetSettings()
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused() || m_capturing.load())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    return ReplaceSettings(nullptr, nullptr, 0);
}

// Unlike ReplaceSettings it takes whatever object it gets, even along with an error code, and
// leaves the options alone; it serves the constructor and callers that found m_settings null.
int LumivexInner::InitDefaultQVLParameter()
{
    int code = EC_OK;
    VTRef<QVLParameterBase> fresh(imageProcessing().CreateQVLParameter(code, nullptr, nullptr, 0));
    if (fresh)
        m_settings = fresh;
    return code;
}

// The settings are asked first, then the short-name table, and an unknown name comes back
// unchanged for the later steps to judge. With presets alone "read-barcodes" becomes
// PT_READ_BARCODES; once the settings define a template called "read-barcodes", it stays as given.
// Null is treated as an empty name.
std::string LumivexInner::TransformTemplateName(const char* name)
{
    const std::string given = name ? name : "";
    if (!m_settings)
        InitDefaultQVLParameter();
    if (imageProcessing().GetQVLSettingName(m_settings.get(), given.c_str()))
        return given;
    for (const ShortTemplateName& entry : kShortTemplateNames) {
        if (given == entry.shortName)
            return entry.presetName;
    }
    return given;
}

// Asks the library which task types the template contains, then corrects the answer for the
// default template, which drops products whose library could not be loaded.
int LumivexInner::CheckTaskType(const std::string& name, bool& barcode, bool& textLine, bool& document,
                                bool& codeParser, char* buffer, int length)
{
    FunctionLogScope scope(1, "LumivexInner::CheckTaskType");
    // Cleared first, so the flags are all false on the null-settings return as well.
    barcode = textLine = document = codeParser = false;
    if (!m_settings)
        InitDefaultQVLParameter();
    // Tested a second time because making the default object may have failed just above.
    if (!m_settings) {
        QVLParameterBase::CopyStringToBuffer("null zkr parameter", buffer, length);
        return EC_NULL_POINTER;
    }
    imageProcessing().CheckTaskType(m_settings.get(), name.c_str(), &barcode, &textLine, &document, &codeParser);
    // Expects a name already passed through TransformTemplateName: "Default" matches here,
    // "default" does not. isLoadFailed becomes true after a load was tried, so a product not yet
    // tried keeps its flag. Other templates keep theirs too, and the missing library is reported
    // when it is needed.
    if (name == CPresetTemplate::PT_DEFAULT) {
        QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
        if (modules.GetBarcodeLoader().isLoadFailed())
            barcode = false;
        if (modules.GetDocumentLoader().isLoadFailed())
            document = false;
        if (modules.GetTextLineLoader().isLoadFailed())
            textLine = false;
    }
    return EC_OK;
}

// Calls the barcode, text-line and document libraries in that order and stops at the first error,
// whose text that library puts in the buffer. A template with none of the three gives EC_OK.
int LumivexInner::CreateParameters(const std::string& name, char* buffer, int length)
{
    FunctionLogScope scope(1, "LumivexInner::CreateParameters");
    bool barcode = false, textLine = false, document = false, codeParser = false;
    // Without a settings object no product can read anything.
    const int checked = CheckTaskType(name, barcode, textLine, document, codeParser, buffer, length);
    if (checked != EC_OK)
        return checked;
    // Stored before any library is called, so the engine has the flag even when a library then
    // refuses the template.
    m_engine->SetHasDocumentTask(document);

    QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
    QVLParameterBase* settings = m_settings.get();
    int code = EC_OK;
    if (barcode) {
        code = modules.GetBarcodeLoader().CreateParameters("KJQ_CreateParameters", settings, name.c_str(), buffer,
                                                           length);
        if (code != EC_OK)
            return code;
    }
    if (textLine) {
        code = modules.GetTextLineLoader().CreateParameters("LVZ_CreateParameters", settings, name.c_str(), buffer,
                                                            length);
        if (code != EC_OK)
            return code;
    }
    if (document)
        code = modules.GetDocumentLoader().CreateParameters("PGZ_CreateParameters", settings, name.c_str(), buffer,
                                                            length);
    return code;
}

// Allowed while a capture runs, since it is refused on re-entry alone. The returned text belongs
// to the caller, who releases it with delete[].
char* LumivexInner::OutputSettings(const char* templateName, int* errorCode)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused()) {
        if (errorCode)
            *errorCode = EC_CALL_REJECTED_WHEN_CAPTURING;
        return nullptr;
    }
    const std::string name = TransformTemplateName(templateName);
    int code = CreateParameters(name, nullptr, 0);
    char* text = nullptr;
    // The code is passed along so that the library can report its own error in it; the text is
    // then whatever the library returned.
    if (code == EC_OK)
        text = imageProcessing().OutputQVLSettings(m_settings.get(), name.c_str(), code);
    if (errorCode)
        *errorCode = code;
    return text;
}

int LumivexInner::OutputSettingsToFile(const char* templateName, const char* path)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    const std::string name = TransformTemplateName(templateName);
    const int code = CreateParameters(name, nullptr, 0);
    // No file is written when a product library refuses the template.
    if (code != EC_OK)
        return code;
    return imageProcessing().OutputQVLSettingsToFile(m_settings.get(), name.c_str(), path);
}

int LumivexInner::GetSimplifiedSettings(const char* templateName, tagSimplifiedLumivexSettings* simplified)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    const std::string name = TransformTemplateName(templateName);
    const int code = CreateParameters(name, nullptr, 0);
    if (code != EC_OK)
        return code;
    return imageProcessing().GetSimplifiedSettings(m_settings.get(), name.c_str(), simplified);
}

// Changes one template in place, so the settings object and the options of other templates
// survive.
int LumivexInner::UpdateSettings(const char* templateName, const tagSimplifiedLumivexSettings* simplified,
                                 char* buffer, int length)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused() || m_capturing.load())
        return ReturnErrorCodeWithBuffer(EC_CALL_REJECTED_WHEN_CAPTURING, buffer, length);
    const std::string name = TransformTemplateName(templateName);
    // The result is ignored on purpose of order alone: the update goes ahead whether or not the
    // product libraries accept the template as it stands now.
    CreateParameters(name, nullptr, 0);
    // The record is only read.
    const int code = imageProcessing().UpdateSettings(
        m_settings.get(), name.c_str(), const_cast<tagSimplifiedLumivexSettings*>(simplified), buffer, length);
    // A later start would otherwise reuse options prepared from the old values. The cache entry is
    // looked up under the name the settings hold.
    if (code == EC_OK) {
        const char* defined = imageProcessing().GetQVLSettingName(m_settings.get(), name.c_str());
        if (defined)
            m_optionsCache.erase(defined);
    }
    return code;
}

int LumivexInner::ContainsTask(const char* templateName, bool& barcode, bool& textLine, bool& document,
                               bool& codeParser)
{
    // Locked although nothing changes: the settings object may be replaced
    // meanwhile.
    ApiLock::Scope api(m_apiLock);
    if (api.Refused())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    const std::string name = TransformTemplateName(templateName);
    return CheckTaskType(name, barcode, textLine, document, codeParser, nullptr, 0);
}

int LumivexInner::AppendParameterContent(const char* content)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused() || m_capturing.load())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    if (!m_settings)
        return EC_NULL_POINTER;
    const int code = m_settings->AppendParameterContent(content);
    // Dropped whatever the code says, as InitParameter does too, so no options prepared earlier
    // are reused after an attempt to change the settings.
    DropOptions();
    return code;
}

int LumivexInner::InitParameter()
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused() || m_capturing.load())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    if (!m_settings)
        return EC_NULL_POINTER;
    std::string message;
    // Null content adds no text: the model is rebuilt from what the object already holds,
    // including text appended before.
    const int code = m_settings->InitParameterFromString(nullptr, message);
    DropOptions();
    return code;
}

// Uses find rather than the index operator, so asking for an unknown name adds no empty entry to
// the map.
VTRef<LumivexOptions> LumivexInner::GetCachedOptions(const std::string& name) const
{
    auto found = m_optionsCache.find(name);
    return found == m_optionsCache.end() ? VTRef<LumivexOptions>() : found->second;
}

void LumivexInner::CacheOptions(const std::string& name, VTRef<LumivexOptions> options)
{
    m_optionsCache[name] = std::move(options);
}

void LumivexInner::MarkCaptureStarted()
{
    std::lock_guard<std::mutex> hold(m_terminationMutex);
    m_capturing.store(true);
    m_engine->SetStart(true);
}

// Notifies with the mutex held, so a waiter can't return from WaitForCaptureEnd before notify_all
// is done with the condition variable.
void LumivexInner::NotifyCaptureEnded()
{
    std::lock_guard<std::mutex> hold(m_terminationMutex);
    m_capturing.store(false);
    m_terminated.notify_all();
}

void LumivexInner::WaitForCaptureEnd()
{
    std::unique_lock<std::mutex> hold(m_terminationMutex);
    // The predicate covers both a capture that ended before the wait began, which returns at once,
    // and spurious wake-ups.
    m_terminated.wait(hold, [this] { return !m_capturing.load(); });
}

}  // namespace zkr
}  // namespace veltrosan
