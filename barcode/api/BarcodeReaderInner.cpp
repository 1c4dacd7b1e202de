/*
 * Loads template sets from text, turns a chosen capture template into a dependency graph for the
 * core, and keeps the records of the last single-image decode. LoadSettings stores the parsed set,
 * SelectTemplate builds or reuses the graph, and the decode entry points then run the core and
 * fill m_results. Each decode first refuses while frames are being decoded, then frees the old
 * records, so a later failure leaves none of the previous image's results behind. The records stay
 * owned here, and callers receive copies through GetAllTextResults.
 */
#include "api/BarcodeReaderInner.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

#include "api/KJQImage.h"
#include "falvex/VTDependencyGraphImp.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQParameterReaders.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VT_LumivexSetting.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/FileContent.h"
#include "ostrune/PathHelper.h"
#include "ostrune/QVLParameterBase.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTargetROIDef.h"
#include "ostrune/VTTargetTaskSetting.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBarcodeTask = 1;

// "[index]" followed by a plain file name, as the saving of intermediate
// results names its files.
bool IsGroupFileName(const std::string& name, const std::string& prefix)
{
    // The closing bracket is part of the prefix, so "[2]" matches "[2]a.png" but neither
    // "[21]a.png" nor "[12]a.png". A name that is just the prefix is refused as well.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

BarcodeReaderInner::BarcodeReaderInner() : m_defaultOptions(MakeRef<CImageParameters>())
{
    std::string iniPath;
    PathHelper::GetINIPath("StrigonConfig.ini", "", iniPath);
    InitLog(iniPath.c_str());
    m_core = std::make_unique<BarcodeReaderCore>();
}

BarcodeReaderInner::~BarcodeReaderInner()
{
    // The order matters: the frame workers are stopped before the core goes away, and
    // ReleaseResults still calls into the core, so the reset follows it. The cached log is written
    // last to include whatever the earlier steps logged.
    StopFrameDecoding();
    ReleaseResults();
    m_core.reset();
    VTLog::m_instance.OutputCacheLog();
}

int BarcodeReaderInner::LoadSettingsFromFile(const char* path, int, char* message, int messageLength)
{
    std::string content;
    if (!ReadFileContent(path, content)) {
        QVLParameterBase::CopyStringToBuffer(OQ_GetErrorString(EC_FILE_NOT_FOUND), message, messageLength);
        return EC_FILE_NOT_FOUND;
    }
    return LoadSettings(content, message, messageLength);
}

int BarcodeReaderInner::LoadSettingsFromString(const char* content, int, char* message, int messageLength)
{
    if (!content) {
        QVLParameterBase::CopyStringToBuffer(OQ_GetErrorString(EC_NULL_POINTER), message, messageLength);
        return EC_NULL_POINTER;
    }
    return LoadSettings(content, message, messageLength);
}

int BarcodeReaderInner::LoadSettings(const std::string& content, char* message, int messageLength)
{
    // Parsing goes into a fresh object, so a text that fails to parse leaves the current set and
    // its graph in use.
    VTRef<VT_QVLParameter> parsed = MakeRef<VT_QVLParameter>();
    std::string errorText;
    const int code = parsed->InitParameterFromString(content.c_str(), errorText);
    // Copied before the code is checked, so the caller's buffer receives the parser's text on
    // success and on failure.
    QVLParameterBase::CopyStringToBuffer(errorText, message, messageLength);
    if (code != EC_OK)
        return code;
    m_templateSet = parsed;
    // The cached graph was built from the old set. Without this reset, SelectTemplate would reuse
    // it for a template of the same name in the new set.
    m_graph.reset();
    m_graphTemplateName.clear();
    return EC_OK;
}

// Works on local variables and assigns the members only at the end, so any error return leaves the
// previous graph, its name and the core's settings as they were. A repeated call with the same
// name returns early without rebuilding.
int BarcodeReaderInner::SelectTemplate(const char* templateName)
{
    const std::string name = templateName ? templateName : "";
    // The graph test is needed besides the name: after a load the stored name is empty and would
    // equal a null or empty templateName.
    if (m_graph && m_graphTemplateName == name)
        return EC_OK;
    if (!m_templateSet || !m_templateSet->GetParameter<VT_LumivexSetting>(name))
        return EC_TEMPLATE_NAME_INVALID;
    VTRef<VTDependencyGraph> graph;
    int code = VTDependencyGraphImp::CreateRegionDependencyGraph(m_templateSet.get(), name, graph);
    if (code != EC_OK)
        return code;
    std::string errorText;
    VTRef<KJQ_BarcodeReaderTaskSetting> current;
    bool settingsRead = false;
    for (auto& node : graph->GetTargetDefNodesMap()) {
        VTTargetROIDef* def = node.second.get();
        if (!def)
            continue;
        for (auto& entry : def->GetTargetDefSetting()->taskSettings) {
            VTTargetTaskSetting* task = entry.second.get();
            if (!task || task->GetTaskType() != kBarcodeTask)
                continue;
            // The format specifications and task settings are created from the set once per call,
            // at the first barcode task met. A graph without such a task skips this.
            if (!settingsRead) {
                code = m_templateSet->CreateParameters<KJQ_BarcodeFormatSpecification>(errorText);
                if (code == EC_OK)
                    code = m_templateSet->CreateParameters<KJQ_BarcodeReaderTaskSetting>(errorText);
                if (code != EC_OK)
                    return code;
                settingsRead = true;
            }
            // Overwritten for each barcode task, so the core is later given the setting of the
            // last one visited. It stays null when the graph has no barcode task.
            current = m_templateSet->GetParameter<KJQ_BarcodeReaderTaskSetting>(task->GetTaskName());
            if (!current)
                return EC_PARAMETER_VALUE_INVALID;
            VTRef<KJQImage> entity = MakeRef<KJQImage>();
            code = entity->InitTaskSetting(current.get(), def->GetTargetDefName(), task->GetTaskName());
            if (code != EC_OK)
                return code;
            // Each barcode task in the graph gets its own KJQImage, prepared with the task's
            // setting and the region's name.
            task->SetTaskObject(VTRef<VT_TaskObjectBase>(entity.get()));
        }
    }
    m_graph = graph;
    m_graphTemplateName = name;
    m_core->SetTaskSetting(current);
    m_core->SetGraph(m_graph);
    return EC_OK;
}

// Frees each record and then clears the list, so calling it again is harmless. The core check
// covers a reader whose core has already been reset.
void BarcodeReaderInner::ReleaseResults()
{
    for (tagTextResult*& record : m_results)
        FreeInnerTextResult(&record);
    m_results.clear();
    if (m_core)
        m_core->ClearResult();
}

void BarcodeReaderInner::TakeCoreResults()
{
    // The reader's list owns the records from here on, failed decode or not.
    m_results = m_core->GetResults();
    // Clearing the core's list after the pointers are taken keeps the two lists from both holding
    // the same records. Callers run ReleaseResults beforehand, since the assignment above would
    // otherwise drop unreleased pointers.
    m_core->ClearResult();
}

int BarcodeReaderInner::DecodeFile(const char* path, const char* templateName)
{
    const auto start = std::chrono::steady_clock::now();
    VTLog::m_instance.WriteFuncStartLog(1, "BarcodeReaderInner::DecodeFile");
    if (IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    ReleaseResults();
    int code = SelectTemplate(templateName);
    if (code != EC_OK)
        return code;
    code = m_core->DecodeFile(path, ++m_decodeCount);
    TakeCoreResults();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    VTLog::m_instance.WriteFuncEndLog(1, "BarcodeReaderInner::DecodeFile", static_cast<int>(elapsed.count()));
    return code;
}

int BarcodeReaderInner::DecodeBuffer(const unsigned char* buffer, int width, int height, int stride,
                                     ImagePixelFormat format, const char* templateName)
{
    if (IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    // Comes before the null check, so a call with a null buffer also discards the previous
    // records.
    ReleaseResults();
    if (!buffer)
        return EC_NULL_POINTER;
    const int selected = SelectTemplate(templateName);
    if (selected != EC_OK)
        return selected;
    ++m_decodeCount;
    // m_orientation is always 0: the records keep the identity transform
    // the core gives them.
    return m_core->DecodeBuffer(buffer, width, height, stride, format, m_results);
}

int BarcodeReaderInner::DecodeFileInMemory(const unsigned char* bytes, int length, const char* templateName)
{
    if (IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    ReleaseResults();
    // The name has to pass two lookups: here among the option sets, where null or empty means the
    // defaults, and then in SelectTemplate among the loaded templates. An unknown option name is
    // reported ahead of null bytes.
    VTRef<CImageParameters> options = GetSelectedOption(templateName);
    if (!options)
        return EC_TEMPLATE_NAME_INVALID;
    if (!bytes)
        return EC_NULL_POINTER;
    // The capture template's graph does the decoding, as for files.
    const int selected = SelectTemplate(templateName);
    if (selected != EC_OK)
        return selected;
    m_core->SetOption(options);
    ++m_decodeCount;
    // The files of this group are removed before the decode, and the same index goes to the core.
    // The count is raised first, so the first decode is number 1.
    const int index = CleanIntermediateResultFolder(options->getIntermediateResultSavingMode(), m_decodeCount);
    const int code = m_core->DecodeFileInMemory(bytes, length, index);
    TakeCoreResults();
    return code;
}

VTRef<CImageParameters> BarcodeReaderInner::GetSelectedOption(const char* templateName) const
{
    if (!templateName || !*templateName)
        return m_defaultOptions;
    for (const VTRef<CImageParameters>& options : m_optionSets)
        if (options && options->getName() == templateName)
            return options;
    // A null reference means no option set has that name; DecodeFileInMemory turns it into
    // EC_TEMPLATE_NAME_INVALID.
    return VTRef<CImageParameters>();
}

int BarcodeReaderInner::GetAllTextResults(tagTextResultArray** out) const
{
    if (!out)
        return EC_NULL_POINTER;
    // An array is handed out even when there are no records, with count 0, so the caller releases
    // it in that case too.
    auto* array = new tagTextResultArray();
    array->count = static_cast<int>(m_results.size());
    if (array->count > 0) {
        // The trailing parentheses zero the slots, so each starts as null before CopyTextResult
        // fills it.
        array->records = new tagTextResult*[m_results.size()]();
        for (std::size_t i = 0; i < m_results.size(); ++i)
            CopyTextResult(m_results[i], &array->records[i]);
    }
    *out = array;
    return EC_OK;
}

int BarcodeReaderInner::FreeTextResults(tagTextResultArray** results) { return kjq::FreeTextResults(results); }

int BarcodeReaderInner::GetParameterTemplateName(int index, char* buffer, int bufferLength) const
{
    if (index < 0 || index >= GetParameterTemplateCount())
        return EC_INDEX_INVALID;
    if (m_optionSets[static_cast<std::size_t>(index)])
        QVLParameterBase::CopyStringToBuffer(m_optionSets[static_cast<std::size_t>(index)]->getName(), buffer,
                                             bufferLength);
    return EC_OK;
}

int BarcodeReaderInner::SetModesArgument() const { return EC_SET_MODE_ARGUMENT_ERROR; }
int BarcodeReaderInner::GetModesArgument() const { return EC_GET_MODE_ARGUMENT_ERROR; }
int BarcodeReaderInner::Unsupported() const { return EC_UNKNOWN; }

int BarcodeReaderInner::CleanIntermediateResultFolder(const IntermediateResultSavingModeStruct& saving,
                                                      int decodeCount)
{
    const int size = saving.recordsetSizeOfLatestImages;
    // Wraps the count into 1..size. With size 5, decode 7 gives 2, and decode 5 gives 0, which
    // becomes 5 below. With size 0 nothing wraps and the count itself is the index.
    int index = size != 0 ? decodeCount % size : decodeCount;
    if (index == 0)
        index = size;
    if (!IntermediateResultSavingModeStruct::KeepsFolder(saving.mode))
        return index;
    std::string folder = saving.folderPath;
    // One trailing slash is dropped because the paths below add their own. A folder of just "/"
    // becomes empty and is then not opened at all.
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!directory)
        return index;
    const std::string prefix = "[" + std::to_string(index) + "]";
    // Names are collected first and deleted after the directory is closed, because POSIX leaves it
    // unspecified whether readdir reports entries changed during the scan.
    std::vector<std::string> doomed;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsGroupFileName(name, prefix))
            continue;
        const std::string path = folder + "/" + name;
        struct stat status {};
        // lstat: a link is never followed out of the folder.
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            doomed.push_back(path);
    }
    closedir(directory);
    for (const std::string& path : doomed) {
        // A failed deletion is only logged; the remaining files are still tried and the index is
        // returned as usual.
        const bool deleted = std::remove(path.c_str()) == 0;
        VTLog::m_instance.WriteTextLog(9, deleted ? "Delete successful!" : "Delete failed!");
    }
    return index;
}

}  // namespace kjq
}  // namespace veltrosan
