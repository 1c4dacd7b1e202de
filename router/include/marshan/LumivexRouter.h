#pragma once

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
