/*
 * Exported functions that build a parameter set from settings text, write its templates back as
 * text, and look up capture templates, image sources and dependency graphs in it. The functions
 * that read a set first pass the caller's pointer through AsParameterSet and give up on a null
 * result, then search by template name. Their bodies run inside CallGuarded, which is given the
 * function's name and a fallback result. New sets and graphs leave here without a reference,
 * settings found in a set are only lent, and text buffers go back through FKW_FreeBuffer.
 */
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "ApiBoundary.h"
#include "falvex/FKW_Functions.h"
#include "falvex/VTDependencyGraphImp.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using veltrosan::fkw::AsParameterSet;
using veltrosan::fkw::CallGuarded;
using veltrosan::fkw::HasName;

namespace {

// Out parameters are optional, so a null pointer is skipped. Plain results such as a timeout are
// stored through this too, not only codes.
void setCode(int* errorCode, int code)
{
    if (errorCode)
        *errorCode = code;
}

// Writes text to path; false when the file cannot be opened, written or
// closed (a full disk often shows only at the close).
bool writeTextFile(const char* path, const std::string& text)
{
    std::FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closed in a statement of its own: joined to the write with &&, a short write would skip the
    // close and leak the handle.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

// A refused text still yields a set, so the caller has to test the code, not the pointer, and owns
// the set either way. With a null settingsJson the set stays as constructed and the code is EC_OK.
VT_QVLParameter* FKW_CreateQVLParameter(int* errorCode, const char* settingsJson, char* errorMessage,
                                        int errorMessageLength)
{
    auto report = [&](int code, const std::string& message) {
        setCode(errorCode, code);
        if (errorMessage)
            QVLParameterBase::CopyStringToBuffer(message, errorMessage, errorMessageLength);
    };
    return CallGuarded<VT_QVLParameter*>("FKW_CreateQVLParameter", nullptr, [&]() -> VT_QVLParameter* {
        // Written first so that a failure nothing below expects still leaves
        // a code and a message for the caller.
        report(EC_UNKNOWN, OQ_GetErrorString(EC_UNKNOWN));
        // Held without a reference: the caller takes the first one.
        std::unique_ptr<VT_QVLParameter> set(new VT_QVLParameter());
        // Starts as the success text because a null settingsJson skips the parser and this is then
        // what gets reported.
        std::string message = OQ_GetErrorString(EC_OK);
        const int code = settingsJson ? set->InitParameterFromString(settingsJson, message) : EC_OK;
        report(code, message);
        // Released only after the report, so an exception on the way here still destroys the set.
        return set.release();
    });
}

char* FKW_OutputQVLSettings(QVLParameterBase* base, const char* templateName, int* errorCode)
{
    return CallGuarded<char*>("FKW_OutputQVLSettings", nullptr, [&]() -> char* {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set)
            return nullptr;
        const std::string text = HasName(templateName) ? set->GetTemplate(templateName, false) : std::string();
        // The length plus its terminator must fit an int: 2147483646 characters are the most that
        // pass, as the terminator brings them to 2147483647. An empty text counts as failure.
        if (text.empty() || text.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            setCode(errorCode, EC_UNKNOWN);
            return nullptr;
        }
        // The trailing parentheses zero the array, and its extra last byte becomes the terminator,
        // which std::string::copy does not write.
        char* buffer = new char[text.size() + 1]();
        text.copy(buffer, text.size());
        setCode(errorCode, EC_OK);
        return buffer;
    });
}

int FKW_OutputQVLSettingsToFile(QVLParameterBase* base, const char* templateName, const char* filePath)
{
    return CallGuarded<int>("FKW_OutputQVLSettingsToFile", EC_UNKNOWN, [&]() -> int {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set)
            return EC_UNKNOWN;
        // The text is produced before the file is opened, since opening for writing empties an
        // existing file; a wrong template name thus leaves the file as it was.
        const std::string text = HasName(templateName) ? set->GetTemplate(templateName, false) : std::string();
        if (text.empty())
            return EC_TEMPLATE_NAME_INVALID;
        if (!filePath || !writeTextFile(filePath, text))
            return EC_FILE_SAVE_FAILED;
        return EC_OK;
    });
}

const char* FKW_GetQVLSettingName(QVLParameterBase* base, const char* templateName)
{
    return CallGuarded<const char*>("FKW_GetQVLSettingName", nullptr, [&]() -> const char* {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !HasName(templateName))
            return nullptr;
        VTRef<VT_LumivexSetting> setting = set->GetParameter<VT_LumivexSetting>(templateName);
        return setting ? setting->GetName().c_str() : nullptr;
    });
}

VT_LumivexSetting* FKW_GetQVLSettingInfos(QVLParameterBase* base, const char* templateName, int* outputRawImage,
                                          int* maxParallelTasks, int* timeout, int* minImageCaptureInterval)
{
    return CallGuarded<VT_LumivexSetting*>("FKW_GetQVLSettingInfos", nullptr, [&]() -> VT_LumivexSetting* {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !HasName(templateName))
            return nullptr;
        VTRef<VT_LumivexSetting> setting = set->GetParameter<VT_LumivexSetting>(templateName);
        if (!setting)
            return nullptr;
        setCode(outputRawImage, setting->GetOutputRawImage() ? 1 : 0);
        setCode(maxParallelTasks, setting->GetMaxParallelTask());
        setCode(timeout, setting->GetTimeout());
        setCode(minImageCaptureInterval, setting->GetMinImageCaptureInterval());
        // No reference goes with this pointer: the local one ends with the call, so the result is
        // usable only while the set keeps the setting.
        return setting.get();
    });
}

VT_ImageSourceSetting* FKW_GetImageSourceSetting(QVLParameterBase* base, VT_LumivexSetting* captureTemplate,
                                                 int* sourceType)
{
    return CallGuarded<VT_ImageSourceSetting*>("FKW_GetImageSourceSetting", nullptr, [&]() -> VT_ImageSourceSetting* {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !captureTemplate)
            return nullptr;
        // The capture template stores just the name of its image source, so the source is searched
        // for in the set passed as base, which should be the one the template came from.
        VTRef<VT_ImageSourceSetting> source =
            set->GetParameter<VT_ImageSourceSetting>(captureTemplate->GetImageSourceName());
        if (!source)
            return nullptr;
        setCode(sourceType, static_cast<int>(source->GetType()));
        return source.get();
    });
}

VTDependencyGraph* FKW_CreateDependencyGraph(QVLParameterBase* base, const char* templateName, int* errorCode)
{
    return CallGuarded<VTDependencyGraph*>("FKW_CreateDependencyGraph", nullptr, [&]() -> VTDependencyGraph* {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !HasName(templateName))
            return nullptr;
        // Held without a reference until it is handed out: the caller takes
        // the first one. The graph builds each image's section graph itself.
        std::unique_ptr<VTDependencyGraphImp> graph(new VTDependencyGraphImp(templateName));
        // Fills the graph in place. The code is reported on success and failure alike, and on
        // failure the unique_ptr destroys the partly built graph.
        const int code = VTDependencyGraphImp::InitRegionDependencyGraph(set, templateName, graph.get());
        setCode(errorCode, code);
        if (code != EC_OK)
            return nullptr;
        return graph.release();
    });
}

// Takes the address of the caller's pointer in order to clear it, so a second call with the same
// variable finds null and does nothing.
void FKW_FreeBuffer(void** buffer)
{
    if (!buffer || !*buffer)
        return;
    delete[] static_cast<unsigned char*>(*buffer);
    *buffer = nullptr;
}
