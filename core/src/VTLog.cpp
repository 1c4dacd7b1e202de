/*
 * Writes text lines, JSON entries and images to log files through one shared VTLog::m_instance, to
 * which the free logging functions forward. An init call sets level, mode and file paths. Text
 * calls end in WriteTextLog, which appends at once in output mode 0 and otherwise caches the line
 * for OutputCacheLog. JSON entries gather in one value until OutputJsonLog writes them, while
 * image calls build a path from the current folder layers and let the caller's function save
 * there. The object's lock guards cache and JSON value; the destructor flushes the JSON value and,
 * in output mode 1, the cache.
 */
#include "ostrune/VTLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "VTLogConfig.h"
#include "ostrune/INI_IO.h"
#include "ostrune/PathHelper.h"
#include "ostrune/PlatformShims.h"

namespace veltrosan {

namespace {

constexpr const char* kConfigFileName = "VeltrosanLogConfig.ini";
constexpr const char* kConfigSection = "BARCODECONFIG";
constexpr const char* kTextLogName = "Strigon.log";
constexpr const char* kJsonLogName = "VeltrosanZKR.log";
constexpr size_t kLineBufferSize = 4096;
constexpr size_t kImageNameBufferSize = 256;
constexpr int kDirLayerLevel = 9;
constexpr size_t kInitialCacheLines = 512;
constexpr size_t kCacheGrowth = 1024;

std::mutex g_overrideMutex;
std::string g_configOverride;

// Log output may hold identity data: only the owner may read it.
int OpenPrivateForAppend(const std::string& file)
{
    // O_APPEND puts each write at the current end of the file, so text from another writer of the
    // same log is not overwritten.
    return open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

void WriteAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text: of 100 bytes with 60 taken, the next round offers
        // the last 40. A call interrupted by a signal is repeated; another error drops the rest
        // without a report.
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

namespace logconfig {

void SetConfigPathOverride(const std::string& iniPath)
{
    std::lock_guard<std::mutex> hold(g_overrideMutex);
    g_configOverride = iniPath;
}

std::string ConfigPath()
{
    {
        // Held just while the override is copied out, so the path lookup below runs without the
        // mutex.
        std::lock_guard<std::mutex> hold(g_overrideMutex);
        if (!g_configOverride.empty())
            return g_configOverride;
    }
    std::string path;
    PathHelper::GetINIPath(kConfigFileName, std::string(), path);
    return path;
}

}  // namespace logconfig

VTLog VTLog::m_instance;

VTLog::VTLog() : m_level(0), m_mode(0), m_initialised(false), m_outputMode(0) {}

VTLog::~VTLog()
{
    OutputJsonLog();
    if (m_outputMode.load() == 1 && !m_cache.empty())
        OutputCacheLog();
}

void VTLog::InitLog(const char* iniPath)
{
    VTAutoLock<SyncObject> hold(*this);
    // The first successful setup wins. A null path or an INI that setPath refuses leaves the flag
    // unset, so a later call can still try.
    if (m_initialised.load() || !iniPath)
        return;
    INI_IO ini;
    if (!ini.setPath(iniPath))
        return;
    m_savePath = ini.getStrVal(kConfigSection, "Path", "");
    // The file name is appended as it is, so Path has to end in a separator.
    m_textLogFile = m_savePath + kTextLogName;
    m_jsonLogFile = m_savePath + kJsonLogName;
    m_level.store(ini.getIntVal(kConfigSection, "Level", 0));
    m_mode.store(ini.getIntVal(kConfigSection, "Mode", 0));
    m_outputMode.store(ini.getIntVal(kConfigSection, "OutputMode", 0));
    if (m_outputMode.load() == 1)
        m_cache.reserve(kInitialCacheLines);
    m_initialised.store(true);
}

void VTLog::InitLogFromDLL(const std::string&)
{
    // A shortcut that spares the path lookup; InitLog tests the flag again under the lock. The
    // directory argument is not used.
    if (m_initialised.load())
        return;
    InitLog(logconfig::ConfigPath().c_str());
}

void VTLog::InitLogFromSetting(LogMode mode, int level, const char* path)
{
    VTAutoLock<SyncObject> hold(*this);
    // There is no test of m_initialised here: this call replaces earlier settings, and an InitLog
    // after it finds the flag set and returns.
    m_level.store(level);
    m_mode.store(mode);
    m_savePath = path ? path : "";
    if (!m_savePath.empty() && m_savePath.back() != '/' && m_savePath.back() != '\\')
        m_savePath += '/';
    m_textLogFile = m_savePath + kTextLogName;
    m_initialised.store(true);
}

void VTLog::SetSavePath(std::string& path)
{
    VTAutoLock<SyncObject> hold(*this);
    m_savePath = path;
    m_textLogFile = path + kTextLogName;
}

std::string VTLog::GetSavePath()
{
    VTAutoLock<SyncObject> hold(*this);
    return m_savePath;
}

// Takes no lock of its own; the callers here hold the object's lock, which keeps their lines from
// mixing.
void VTLog::AppendToFile(const std::string& file, const std::string& text)
{
    int fd = OpenPrivateForAppend(file);
    if (fd < 0)
        return;  // an unwritable log loses the line
    WriteAll(fd, text);
    close(fd);
}

void VTLog::WriteTextLog(int level, const char* format, ...)
{
    if (!AllowLogging(level, kLogModeText) || !format)
        return;
    char line[kLineBufferSize];
    int prefix = std::snprintf(line, sizeof line, "[TID:%6d][%s]", GetCurrentThreadId(),
                               getCurrentTimeStr().c_str());
    if (prefix < 0)
        return;
    // snprintf returns the length it wanted, which can exceed the buffer. The clamp keeps used at
    // 4095 or less, so the message always has room for at least its terminator and is cut there if
    // too long.
    size_t used = static_cast<size_t>(prefix) < sizeof line ? static_cast<size_t>(prefix) : sizeof line - 1;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + used, sizeof line - used, format, arguments);
    va_end(arguments);

    VTAutoLock<SyncObject> hold(*this);
    if (m_outputMode.load() == 0) {
        AppendToFile(m_textLogFile, std::string(line) + "\n");
    } else {
        m_cache.emplace_back(line);
        // Makes room ahead of the next line: with 512 lines in a cache of that capacity, it grows
        // to at least 1536.
        if (m_cache.size() >= m_cache.capacity())
            m_cache.reserve(m_cache.capacity() + kCacheGrowth);
    }
}

void VTLog::WriteFuncStartLog(int level, const char* functionName)
{
    if (AllowLogging(level, kLogModeText))
        WriteTextLog(level, "FuncStart %s", functionName ? functionName : "");
}

void VTLog::WriteFuncEndLog(int level, const char* functionName, int durationMs, ...)
{
    if (AllowLogging(level, kLogModeText))
        WriteTextLog(level, "FuncEnd %s, duration %d", functionName ? functionName : "", durationMs);
}

void VTLog::WriteJsonLog(int level, Json::Value& entry)
{
    // Only the level decides here; the mode bits are not consulted.
    if (m_level.load() < level || entry.isNull())
        return;
    VTAutoLock<SyncObject> hold(*this);
    m_jsonLog.append(entry);
}

void VTLog::OutputJsonLog()
{
    VTAutoLock<SyncObject> hold(*this);
    if (m_jsonLog.isNull())
        return;
    AppendToFile(m_jsonLogFile, m_jsonLog.toStyledString() + "\n");
    // Back to null, which marks "nothing to write"; the next append starts a new array.
    m_jsonLog = Json::Value();
}

void VTLog::OutputCacheLog()
{
    VTAutoLock<SyncObject> hold(*this);
    if (m_cache.empty())
        return;
    // The lines are joined first so that the file is opened once for the whole cache.
    std::string text;
    for (const std::string& line : m_cache) {
        text += line;
        text += '\n';
    }
    AppendToFile(m_textLogFile, text);
    m_cache.clear();
}

void VTLog::AddDirLayer(const char* name)
{
    if (!(m_mode.load() & kLogModeImage) || !name)
        return;
    WriteTextLog(kDirLayerLevel, "enter logDir %s", name);
    m_dirLayers.emplace_back(name);
}

void VTLog::PopDirLayer()
{
    if (!(m_mode.load() & kLogModeImage) || m_dirLayers.empty())
        return;
    // Logged before the pop, because the name is read from the layer about to go.
    WriteTextLog(kDirLayerLevel, "exist logDir %s", m_dirLayers.back().c_str());
    m_dirLayers.pop_back();
}

std::string VTLog::WriteImgLog(VTSaveImageFunction saveImage, void* image, const char* name, int level)
{
    if (!AllowLogging(level, kLogModeImage) || !saveImage || !name)
        return std::string();
    // With save path "out/", layers "a" and "b" and name "x.png", the result is "out/a/b/x.png".
    // CreatDir runs for "out/a/" and then "out/a/b/", since mkdir makes one level at a time. The
    // save path itself is not created.
    std::string path = GetSavePath();
    for (const std::string& layer : m_dirLayers) {
        path += layer;
        path += '/';
        CreatDir(path);
    }
    path += name;
    // Create the file private first: writers that truncate keep its mode.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    saveImage(image, path.c_str());
    // Writers that replace the file (the kit's own renames a finished
    // temporary file over it) bring their own mode: make the final file
    // private whatever it was written with.
    const int written = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (written >= 0) {
        struct stat status;
        const bool empty = fstat(written, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
        // Works on the open descriptor, so mode and size belong to the same file even if the name
        // is replaced meanwhile.
        fchmod(written, 0600);
        close(written);
        if (empty && fd >= 0)
            unlink(path.c_str());  // the writer wrote nothing: leave no empty file
    }
    // The path comes back even when the writer left nothing there; only a dropped call returns an
    // empty string.
    return path;
}

bool VTLog::CreatDir(std::string path)
{
    // False means either that the folder was already there or that mkdir failed; true means it was
    // made now.
    if (access(path.c_str(), R_OK) == 0)
        return false;
    return mkdir(path.c_str(), 0700) == 0;
}

void VTLog::SetLogImgName(const char* name)
{
    m_imageName = name ? name : "";
}

void InitLog(const char* iniPath)
{
    VTLog::m_instance.InitLog(iniPath);
}

void InitLogFromDLL(const std::string& libraryDirectory)
{
    VTLog::m_instance.InitLogFromDLL(libraryDirectory);
}

bool AllowLogging(int level, LogMode mode)
{
    return VTLog::m_instance.AllowLogging(level, mode);
}

std::string GetSavePath()
{
    return VTLog::m_instance.GetSavePath();
}

void SetLogImgName(const char* name)
{
    VTLog::m_instance.SetLogImgName(name);
}

std::string WriteImgLog(VTSaveImageFunction saveImage, void* image, int level, const char* nameFormat, ...)
{
    if (!VTLog::m_instance.AllowLogging(level, kLogModeImage) || !nameFormat)
        return std::string();
    // Longer names are cut to 255 characters.
    char name[kImageNameBufferSize];
    va_list arguments;
    va_start(arguments, nameFormat);
    std::vsnprintf(name, sizeof name, nameFormat, arguments);
    va_end(arguments);
    return VTLog::m_instance.WriteImgLog(saveImage, image, name, level);
}

void VTPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
}

std::string getTimeStrByFormat(const std::string& format)
{
    char buffer[128];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // strftime returns 0 when the text does not fit in the buffer, which makes the result an empty
    // string.
    size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, length);
}

std::string getCurrentTimeStr()
{
    return getTimeStrByFormat("%Y/%m/%d %H:%M:%S");
}

}  // namespace veltrosan
