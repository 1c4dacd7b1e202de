#include "ostrune/PathHelper.h"

#include "PathHelperEntryKind.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrosan {

namespace {

// Its address identifies the library that holds this code.
void emptyFunc() {}

// The core's own directory, with a trailing "/", fixed while the library is
// being loaded: the loader may report the name it was opened by, which can be
// relative ("./libOstrune.so", a relative LD_LIBRARY_PATH entry), and only now
// is that name still relative to the directory it was found in. Plain storage,
// so that no static constructor of the core can find it unset; empty when the
// directory could not be resolved.
char g_coreDirectory[PATH_MAX + 1];

__attribute__((constructor(101))) void ResolveCoreDirectory()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&emptyFunc), &info) == 0 || !info.dli_fname)
        return;
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return;
    char* slash = std::strrchr(resolved, '/');
    if (!slash)
        return;
    slash[1] = '\0';
    std::memcpy(g_coreDirectory, resolved, std::strlen(resolved) + 1);
}

bool HasPdfMagic(const unsigned char* data)
{
    return std::memcmp(data, "%PDF", 4) == 0;
}

}  // namespace

namespace pathhelper {

unsigned char EntryKind(unsigned char listedType, const std::string& fullPath)
{
    if (listedType != DT_UNKNOWN)
        return listedType;
    // Some file systems do not report the kind in the listing.
    struct stat status;
    if (lstat(fullPath.c_str(), &status) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return DT_UNKNOWN;
}

}  // namespace pathhelper

int PathHelper::JudgePathType(const char* path)
{
    if (!path)
        return PT_OTHER;
    struct stat status;
    if (stat(path, &status) != 0)
        return errno == ENOENT ? PT_NOT_EXIST : PT_OTHER;
    if (S_ISREG(status.st_mode))
        return PT_FILE;
    if (S_ISDIR(status.st_mode))
        return PT_DIRECTORY;
    return PT_OTHER;
}

bool PathHelper::IsPDFFile(const char* path)
{
    if (!path)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char head[4];
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && HasPdfMagic(head);
}

bool PathHelper::IsPDFFile(const unsigned char* data, int length)
{
    return data && length >= 4 && HasPdfMagic(data);
}

std::string PathHelper::GetFileNameFromFilePath(std::string& path)
{
    std::string name = path;
    size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool PathHelper::GetDLLDirectory(const std::string&, std::string& directory)
{
    if (g_coreDirectory[0] != '/')
        return false;
    directory = g_coreDirectory;
    return true;
}

bool PathHelper::GetKJQDLLDirectory(std::string& directory)
{
    return GetDLLDirectory("Strigon", directory);
}

bool PathHelper::GetEXEDirectory(std::string& directory)
{
    char buffer[512];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string file = length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    size_t slash = file.rfind('/');
    directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return true;
}

bool PathHelper::GetINIPath(const std::string& fileName, const std::string&, std::string& path)
{
    path = "/etc/" + fileName;
    return true;
}

void PathHelper::GetAllFiles(const std::string& directory, std::vector<std::string>& files,
                             bool recursive, const char* filter)
{
    DIR* listing = opendir(directory.c_str());
    if (!listing) {
        std::perror("opendir");
        return;
    }
    const bool filtered = filter && *filter;
    while (dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        std::string full = directory + "/" + name;
        const unsigned char type = pathhelper::EntryKind(entry->d_type, full);
        if (type == DT_DIR) {
            if (recursive)
                GetAllFiles(full, files, recursive, filter);
            continue;
        }
        if (type != DT_REG)
            continue;
        bool hasExtension = std::strchr(name, '.') != nullptr;
        if (hasExtension || (filtered && full.find(filter) != std::string::npos))
            files.push_back(full);
    }
    closedir(listing);
}

}  // namespace veltrosan
