// Capture start and stop of LumivexInner: the per-template start-up with
// its cache, the capture thread and its state callbacks.
#include <climits>
#include <cstring>

#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/FunctionLogScope.h"
#include "falvex/VT_CommonTaskObject.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "settings/LumivexInner.h"

namespace veltrosan {
namespace zkr {

namespace {

QVL_ProductModuleManager& Modules()
{
    return QVL_ProductModuleManager::m_Instance;
}

// The loader and function prefix of a task kind; null for kinds no
// product serves.
struct ProductOfTask {
    QVL_ProductModuleLoader* loader;
    const char* readTaskSetting;
    const char* createTaskAlgEntity;
};

// Pairs a task kind with its module loader and the function names looked up in it: a TT_TABLE task
// gets the document loader with PGZ_ReadTaskSetting and PGZ_CreateTaskAlgEntity.
// InitDependencyGraphTaskAndReferenceSetting tests for the null loader of the default branch and
// skips the task, so a new kind without a case here gets no task object and no error.
ProductOfTask ProductFor(TaskType type)
{
    switch (type) {
    case TT_BARCODE:
        return {&Modules().GetBarcodeLoader(), "KJQ_ReadTaskSetting", "KJQ_CreateTaskAlgEntity"};
    case TT_TABLE:
        return {&Modules().GetDocumentLoader(), "PGZ_ReadTaskSetting", "PGZ_CreateTaskAlgEntity"};
    case TT_TEXT:
        return {&Modules().GetTextLineLoader(), "LVZ_ReadTaskSetting", "LVZ_CreateTaskAlgEntity"};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

void CopyText(const std::string& text, char* buffer, int length)
{
    QVLParameterBase::CopyStringToBuffer(text.c_str(), buffer, length);
}

}  // namespace

// Prepares the template under the API lock, then runs StartQVLThread in one of three ways: on
// m_captureThread with a return at once, on a local thread that is joined when waitForThreadExit
// is set, or on the calling thread when maxParallelTasks is negative. In the last case the call
// returns after the capture whatever waitForThreadExit says.
int LumivexInner::StartLumivex(const char* templateName, bool waitForThreadExit, char* buffer, int length)
{
    // buffer is optional. It is cleared ahead of the checks so that text left from an earlier call
    // cannot be taken for this one's.
    if (buffer && length > 0)
        std::memset(buffer, 0, static_cast<size_t>(length));
    bool onCallerThread = false;
    std::thread waited;
    {
        // The scope ends before the capture is run or joined. Held longer, the lock would keep
        // other threads out of calls that need it, such as AddResultReceiver, until the capture
        // was over.
        ApiLock::Scope api(m_apiLock);
        if (api.Refused() || m_capturing.load())
            return ReturnErrorCodeWithBuffer(EC_CALL_REJECTED_WHEN_CAPTURING, buffer, length);
        if (!templateName) {
            CopyText("The template name invalid.", buffer, length);
            return EC_TEMPLATE_NAME_INVALID;
        }
        const std::string name = TransformTemplateName(templateName);
        int code = CreateParameters(name, buffer, length);
        if (code != EC_OK)
            return code;
        // InitTemplate looks the name up again, but its error text leaves the name out; failing
        // here puts the name into the caller's message.
        if (!imageProcessing().GetQVLSettingName(m_settings.get(), name.c_str())) {
            CopyText("EC_TEMPLATE_NAME_INVALID, name: " + name, buffer, length);
            return EC_TEMPLATE_NAME_INVALID;
        }
        std::string errorText;
        code = InitTemplate(errorText, name, true);
        if (code != EC_OK) {
            CopyText(errorText, buffer, length);
            return code;
        }
        m_engine->SetISAColourChannelUsageType();
        // m_captureThread may still hold the thread of an earlier capture. Assigning to a joinable
        // std::thread calls std::terminate, so the old one is joined or detached before the move
        // below.
        ReapCaptureThread();
        // Marked while the lock is held and before the thread exists, so the mark cannot come
        // after that thread's own NotifyCaptureEnded.
        MarkCaptureStarted();
        // With maxParallelTasks at -1 no capture thread is made; 0 gets a capture thread without a
        // pool, and 4 gets a capture thread plus a pool initialised with 4.
        onCallerThread = m_currentOptions->maxParallelTasks < 0;
        if (!onCallerThread) {
            std::thread capture(&LumivexInner::StartQVLThread, this);
            // A waited thread stays in a local, out of reach of ReapCaptureThread. Otherwise a
            // later start on another thread could join the same std::thread while this call is
            // joining it.
            if (waitForThreadExit)
                waited = std::move(capture);
            else
                m_captureThread = std::move(capture);
        }
    }
    if (onCallerThread)
        StartQVLThread();
    if (waited.joinable())
        waited.join();
    return ReturnErrorCodeWithBuffer(EC_OK, buffer, length);
}

void LumivexInner::ReapCaptureThread()
{
    if (!m_captureThread.joinable())
        return;
    // A start from the ended capture's own last callback cannot wait for
    // itself; that thread ends right after.
    if (m_captureThread.get_id() == std::this_thread::get_id())
        m_captureThread.detach();
    else
        m_captureThread.join();
}

// Signals the engine first and waits second. The API lock is not taken, so a stop gets through
// while another thread holds it, for example during a synchronous capture.
void LumivexInner::StopLumivex(bool waitForRemainingTasks, bool waitForThreadExit)
{
    m_engine->StopLumivex(waitForRemainingTasks);
    // From a callback the end cannot be waited for: the capture waits for
    // that callback to return (capture thread, state thread, pool workers).
    if (waitForThreadExit && m_captureThreadId.load() != std::this_thread::get_id() &&
        !m_engine->IsStateCallbackThread() && !m_workerPool.IsWorkerThread())
        WaitForCaptureEnd();
}

// Loads or reuses the template's options and hands them to the pool, the engine and the result
// manager; none of that happens until GetLumivexOption has succeeded. StartLumivex passes
// takeImageSource as true. RunSynchronousCapture passes false, because it gives the engine its own
// file fetcher and m_interface.adapter has to stay as it is.
int LumivexInner::InitTemplate(std::string& errorText, const std::string& templateName, bool takeImageSource)
{
    FunctionLogScope scope(1, "ZKR::InitTemplate");
    errorText = "Successful.";
    if (!m_settings) {
        VTLog::m_instance.WriteTextLog(9, "ZKR::InitTemplate settings are empty");
        InitDefaultQVLParameter();
    }
    const char* settingName = imageProcessing().GetQVLSettingName(m_settings.get(), templateName.c_str());
    if (!settingName) {
        VTLog::m_instance.WriteTextLog(9, "EC_TEMPLATE_NAME_INVALID,name: %s", templateName.c_str());
        errorText = "The template name invalid.";
        return EC_TEMPLATE_NAME_INVALID;
    }
    // The name returned by GetQVLSettingName, not the one passed in, goes on from here and is the
    // key under which the options are cached.
    const int code = GetLumivexOption(errorText, settingName, m_currentOptions);
    if (code != EC_OK)
        return code;
    LumivexOptions& options = *m_currentOptions;

    // Zero and negative values both work without workers. The engine is still given the pool's
    // address below, together with m_singleThread as true.
    if (options.maxParallelTasks > 0) {
        m_threadCount = static_cast<unsigned int>(options.maxParallelTasks);
        m_singleThread = false;
        m_workerPool.Init(options.maxParallelTasks);
        VTLog::m_instance.WriteTextLog(9, "InitTemplate threadCount: %d", options.maxParallelTasks);
        m_workerPool.WaitForFreeWorker();
    } else {
        m_singleThread = true;
        m_threadCount = 1;
        VTLog::m_instance.WriteTextLog(9, "InitTemplate threadCount: isSingleThread without threadPool");
    }
    m_engine->SetThreadPool(&m_workerPool, m_singleThread);
    // A timeout of 0 means no limit in the template model.
    m_engine->SetTimeout(options.timeout > 0 ? options.timeout : INT_MAX);
    m_engine->SetMinImageCaptureInterval(options.minImageCaptureInterval);
    // Both calls take a plain pointer. The graph belongs to the options, which m_currentOptions
    // keeps alive for the capture.
    m_engine->SetDependencyGraph(options.dependencyGraph.get());
    m_intermediateResults.SetDependencyGraph(options.dependencyGraph.get());

    m_resultManager.SetOutputRawImage(options.outputRawImage != 0);
    m_resultManager.InitSemanticGroup(options.semanticProcessors);
    m_engine->SetCapturedResultManager(&m_resultManager);
    if (takeImageSource) {
        InitISAFromSetting(options);
        m_engine->SetISA(m_interface.adapter);
    }
    return EC_OK;
}

// An adapter set by the application wins over the template's. If the application set null, the
// flag is cleared and the template's adapter is used, which may itself be null. An adapter that
// came from a template is replaced on each start, so a change of template also changes the source.
void LumivexInner::InitISAFromSetting(const LumivexOptions& options)
{
    if (m_interface.adapterSetByApplication && m_interface.adapter)
        return;
    m_interface.adapterSetByApplication = false;
    m_interface.adapter = options.imageSourceAdapter;
}

// Returns the cached options of a template or builds them in order: settings, dependency graph,
// task objects, semantic processors, image source. The later steps read templateSetting and
// dependencyGraph, so those two have to be filled first.
int LumivexInner::GetLumivexOption(std::string& errorText, const std::string& templateName,
                                   VTRef<LumivexOptions>& current)
{
    FunctionLogScope scope(1, "ZKR::GetLumivexOption");
    VTRef<LumivexOptions> cached = GetCachedOptions(templateName);
    if (cached) {
        current = cached;
        return EC_OK;
    }
    // current is replaced before the build has succeeded, so callers go by the return code and use
    // the options on EC_OK alone.
    current = VTRef<LumivexOptions>(new LumivexOptions());
    LumivexOptions& options = *current;
    QVLParameterBase* settings = m_settings.get();
    options.templateSetting =
        imageProcessing().GetQVLSettingInfos(settings, templateName.c_str(), &options.outputRawImage,
                                             &options.maxParallelTasks, &options.timeout,
                                             &options.minImageCaptureInterval);
    int code = GetRegionDependencyTree(templateName, options.dependencyGraph);
    if (code != EC_OK) {
        errorText = OQ_GetErrorString(code);
        return code;
    }
    code = InitDependencyGraphTaskAndReferenceSetting(errorText, templateName, options.dependencyGraph.get());
    if (code != EC_OK)
        return code;
    VTLog::m_instance.WriteTextLog(9, "ZKR::GetLumivexOption::resultManager");
    // Done once per built set of options. A cache hit returns above, which keeps the result
    // manager from being registered again on the same nodes at every start.
    for (VTTargetROIDef* def : options.dependencyGraph->GetOutputDefNodes()) {
        if (def)
            def->RegisterListener(&m_resultManager);
    }
    code = InitSemanticProcessors(errorText, options);
    if (code != EC_OK)
        return code;
    code = InitImageSource(errorText, options);
    if (code != EC_OK)
        return code;
    // Reached when all steps have succeeded, so a failed build is not cached and the next start
    // tries again.
    CacheOptions(templateName, current);
    return EC_OK;
}

int LumivexInner::GetRegionDependencyTree(const std::string& templateName, VTRef<VTDependencyGraph>& graph)
{
    int code = EC_OK;
    VTRef<VTDependencyGraph> made(imageProcessing().CreateDependencyGraph(m_settings.get(), templateName.c_str(),
                                                                         &code));
    if (made)
        graph = made;
    // Success without a graph becomes an error, so the caller may use the graph after EC_OK
    // without testing it. This relies on graph being empty on entry, as it is in newly made
    // options.
    if (code == EC_OK && !graph)
        code = EC_NULL_POINTER;
    return code;
}

// Gives each task setting in the graph a task object from its product module, then lets the
// modules complete the reference filters. The first setting that cannot be read ends the walk with
// its error.
int LumivexInner::InitDependencyGraphTaskAndReferenceSetting(std::string& errorText, const std::string& /*templateName*/,
                                                             VTDependencyGraph* graph)
{
    QVLParameterBase* settings = m_settings.get();
    for (auto& node : graph->GetTargetDefNodesMap()) {
        VTTargetROIDef* def = node.second.get();
        if (!def)
            continue;
        for (auto& entry : def->GetTargetDefSetting()->taskSettings) {
            VTTargetTaskSetting* taskSetting = entry.second.get();
            // A setting that already has its object is passed over, so walking it again does not
            // replace the task.
            if (!taskSetting || taskSetting->AlreadySetTaskObject())
                continue;
            const ProductOfTask product = ProductFor(taskSetting->GetTaskType());
            if (!product.loader)
                continue;
            int code = EC_OK;
            void* productTaskSetting = nullptr;
            product.loader->ReadTaskSetting(product.readTaskSetting, settings, taskSetting, code,
                                            &productTaskSetting);
            // A missing module reports the loader's own message; the generic text for the code is
            // used for the other errors.
            if (code == EC_MODULE_NOT_FOUND)
                errorText = product.loader->GetNotFoundMessage();
            if (code != EC_OK) {
                VTLog::m_instance.WriteTextLog(9, "errorCode:%d", code);
                if (!productTaskSetting)
                    VTLog::m_instance.WriteTextLog(9, "null taskSetting\n");
                if (code != EC_MODULE_NOT_FOUND)
                    errorText = OQ_GetErrorString(code);
                return code;
            }
            VTRef<VT_TaskObjectBase> task = product.loader->CreateProductTaskAlgEntity(product.createTaskAlgEntity);
            // A module that returns no entity does not fail the start; the setting is left without
            // a task object.
            if (!task)
                continue;
            IntermediateResultReceiverVector* receivers = m_intermediateResults.GetReceivers();
            // The receivers are in place before InitTaskSetting runs, and the object is attached
            // to its setting last, once it is initialised.
            task->SetContext(receivers);
            if (auto* common = dynamic_cast<VT_CommonTaskObject*>(task.get()))
                common->SetIntermediateResultReceivers(receivers);
            task->InitTaskSetting(productTaskSetting, def->GetTargetDefName(), taskSetting->GetTaskName());
            taskSetting->SetTaskObject(task);
        }
        if (VTReferenceFilterBase* filter = def->GetReferenceFilter()) {
            Modules().GetDocumentLoader().CreateTargetRoiDefConditionFilter("PGZ_CreateTargetRoiDefConditionFilter",
                                                                            filter);
            Modules().GetTextLineLoader().CreateTargetRoiDefConditionFilter("LVZ_CreateTargetRoiDefConditionFilter",
                                                                            filter);
            Modules().GetBarcodeLoader().CreateTargetRoiDefConditionFilter("KJQ_CreateTargetRoiDefConditionFilter",
                                                                           filter);
        }
    }
    // Comes after the loop, when the task objects have been attached.
    graph->SetOutputResultTypes();
    return EC_OK;
}

// Builds the semantic processors and one code parser for each of their units. The parser module is
// loaded after the check for processors, so a template without any starts even where that module
// is absent, while one with processors fails with EC_MODULE_NOT_FOUND.
int LumivexInner::InitSemanticProcessors(std::string& errorText, LumivexOptions& options)
{
    VTLog::m_instance.WriteTextLog(9, "ZKR::GetLumivexOption::SemanticProcessors");
    options.semanticProcessors = VTRef<SemanticProcessorGroup>(
        imageProcessing().CreateSemanticProcessors(m_settings.get(), options.templateSetting));
    if (!options.semanticProcessors || options.semanticProcessors->GetProcessors().empty())
        return EC_OK;
    QVL_CodeParserModuleLoader& parsers = Modules().GetCodeParserLoader();
    if (!parsers.LoadDll()) {
        errorText = parsers.GetNotFoundMessage();
        return EC_MODULE_NOT_FOUND;
    }
    for (VTRef<SemanticProcessor>& processor : options.semanticProcessors->GetProcessors()) {
        if (!processor)
            continue;
        if (VTReferenceFilterBase* filter = processor->GetReferenceFilter()) {
            Modules().GetTextLineLoader().CreateTargetRoiDefConditionFilter("LVZ_CreateTargetRoiDefConditionFilter",
                                                                            filter);
            Modules().GetBarcodeLoader().CreateTargetRoiDefConditionFilter("KJQ_CreateTargetRoiDefConditionFilter",
                                                                           filter);
        }
        for (VTRef<SJKTaskObject>& unit : processor->GetTaskObjects()) {
            if (!unit)
                continue;
            void* parser = parsers.CreateCodeParser();
            // The unit receives the parser and its destroy function before the settings are
            // applied, so an error below leaves the parser with an owner. A null parser gets no
            // destroy function, and its unit is skipped without failing the start.
            unit->SetUserData(parser, parser ? DestroySJKUnitFunc : nullptr);
            if (!parser)
                continue;
            const int code = parsers.SetCodeParserSettings(parser, unit->GetParserSettings().c_str(), nullptr, 0);
            if (code != EC_OK) {
                errorText = OQ_GetErrorString(code);
                return code;
            }
        }
    }
    return EC_OK;
}

// Leaves the adapter unset when the template names no image source or one of a type other than 0;
// both count as success, and the application can supply the adapter. Type 0 creates a directory
// fetcher, whose failure fails the start.
int LumivexInner::InitImageSource(std::string& errorText, LumivexOptions& options)
{
    VTLog::m_instance.WriteTextLog(9, "ZKR::GetLumivexOption::isa");
    int type = -1;
    options.imageSourceSetting = imageProcessing().GetImageSourceSetting(m_settings.get(), options.templateSetting, type);
    if (!options.imageSourceSetting)
        return EC_OK;
    options.imageSourceType = type;
    if (type != 0)
        return EC_OK;
    int code = EC_OK;
    options.imageSourceAdapter =
        Modules().GetDirectoryFetcherLoader().CreateFetcher(options.imageSourceSetting, code);
    if (code != EC_OK) {
        errorText = std::string("Create CDirectoryFetcher failed :") + OQ_GetErrorString(code);
        return code;
    }
    return EC_OK;
}

// Body of an asynchronous capture, on its own thread or on the caller's. StartWorking returns when
// the engine has finished; the source, results and filters are then cleaned up before the end is
// announced, so a start that follows does not meet the old state.
void LumivexInner::StartQVLThread()
{
    m_captureThreadId.store(std::this_thread::get_id());
    CallbackZKRState(CS_STARTED);
    m_engine->StartWorking();
    EndProcess();
    StopForFilters();
    // Announced ahead of the CS_STOPPED callback, so that a listener can start the next capture
    // from inside that callback.
    NotifyCaptureEnded();
    CallbackZKRState(CS_STOPPED);
    m_captureThreadId.store(std::thread::id());
}

// Shared with RunSynchronousCapture. The engine drops its adapter here, and InitTemplate or
// ResetSettingToReader sets one again.
void LumivexInner::EndProcess()
{
    m_engine->SetISA(nullptr);
    m_resultManager.CleanManager();
}

// Clears what the filters remember, so that results of this capture do not influence the next one.
void LumivexInner::StopForFilters()
{
    m_interface.resultFilters.Walk([](basic_structures::CCapturedResultFilter* filter) { filter->ClearStatus(); });
}

// Runs the listeners on the calling thread, one after another, so a slow listener holds up the
// capture's start or end.
void LumivexInner::CallbackZKRState(CaptureState state)
{
    m_interface.captureStateListeners.Walk(
        [state](CCaptureStateListener* listener) { listener->OnCaptureStateChanged(state); });
}

}  // namespace zkr
}  // namespace veltrosan
