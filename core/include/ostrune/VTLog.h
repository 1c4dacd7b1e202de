#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include <json/value.h>

#include "ostrune/SyncObject.h"
#include "ostrune/VTExport.h"

#define VT_PRINTF_LIKE(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))

namespace veltrosan {

// Bit set of log outputs; plain int so callers may pass the numbers.
using LogMode = int;
constexpr LogMode kLogModeImage = 1;
constexpr LogMode kLogModeText = 2;

// Writes an image to path; the log does not use the result.
using VTSaveImageFunction = bool (*)(const void* image, const char* path);

// The process-wide log, off until a configuration file (section
// "BARCODECONFIG": "Path", "Level", "Mode", "OutputMode") or a setting turns
// it on. Text lines go to savePath + "Strigon.log", JSON entries to savePath +
// "VeltrosanZKR.log", images below savePath. Log output may hold captured
// images and decoded text: files are created 0600 and directories 0700.
// Texts that come from templates or images are always arguments of a fixed
// format, never the format itself.
class VT_API VTLog : public SyncObject {
public:
    static VTLog m_instance;

    VTLog();
    ~VTLog();

    // Applies the INI file once; a file that cannot be loaded changes nothing.
    void InitLog(const char* iniPath);
    // InitLog with "/etc/VeltrosanLogConfig.ini"; the argument is not used.
    void InitLogFromDLL(const std::string& libraryDirectory);
    void InitLogFromSetting(LogMode mode, int level, const char* path);

    void SetLevel(int level) { m_level.store(level); }
    void SetMode(LogMode mode) { m_mode.store(mode); }
    int GetLevel() const { return m_level.load(); }
    LogMode GetMode() const { return m_mode.load(); }
    int GetOutputMode() const { return m_outputMode.load(); }
    bool IsInitialised() const { return m_initialised.load(); }

    void SetSavePath(std::string& path);
    std::string GetSavePath();

    bool AllowLogging(int level, LogMode mode) const
    {
        return m_level.load(std::memory_order_relaxed) >= level &&
               (m_mode.load(std::memory_order_relaxed) & mode) != 0;
    }

    // "[TID:%6d][%Y/%m/%d %H:%M:%S]" + message; lines are cut at 4095 bytes.
    void WriteTextLog(int level, const char* format, ...) VT_PRINTF_LIKE(3, 4);
    void WriteFuncStartLog(int level, const char* functionName);
    // Further arguments are ignored.
    void WriteFuncEndLog(int level, const char* functionName, int durationMs, ...);
    void WriteJsonLog(int level, Json::Value& entry);
    void OutputJsonLog();
    void OutputCacheLog();

    void AddDirLayer(const char* name);
    void PopDirLayer();
    // Saves image under savePath + layers + name; returns that path, or empty
    // when image logging is off for level.
    std::string WriteImgLog(VTSaveImageFunction saveImage, void* image, const char* name, int level);
    // Creates path (0700) when it cannot be read; true when it was created.
    bool CreatDir(std::string path);

    void SetLogImgName(const char* name);
    std::string GetLogImgName() const { return m_imageName; }

private:
    void AppendToFile(const std::string& file, const std::string& text);

    std::string m_savePath;
    std::string m_textLogFile;
    std::string m_jsonLogFile;
    std::atomic<int> m_level;
    std::atomic<int> m_mode;
    std::atomic<bool> m_initialised;
    std::atomic<int> m_outputMode;
    std::deque<std::string> m_dirLayers;
    std::vector<std::string> m_cache;
    Json::Value m_jsonLog;
    std::string m_imageName;
};

// Forwarders to VTLog::m_instance.
VT_API void InitLog(const char* iniPath);
VT_API void InitLogFromDLL(const std::string& libraryDirectory);
VT_API bool AllowLogging(int level, LogMode mode);
VT_API std::string GetSavePath();
VT_API void SetLogImgName(const char* name);
// Formats the file name (at most 255 characters) and saves the image.
VT_API std::string WriteImgLog(VTSaveImageFunction saveImage, void* image, int level,
                               const char* nameFormat, ...) VT_PRINTF_LIKE(4, 5);
VT_API void VTPrintf(const char* format, ...) VT_PRINTF_LIKE(1, 2);

// Local time as "%Y/%m/%d %H:%M:%S", and through strftime with any format.
VT_API std::string getCurrentTimeStr();
VT_API std::string getTimeStrByFormat(const std::string& format);

}  // namespace veltrosan
