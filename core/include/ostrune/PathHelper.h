#pragma once

#include <string>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Path utilities shared by the kit's libraries.
class VT_API PathHelper {
public:
    enum PathType { PT_FILE = 0, PT_DIRECTORY = 1, PT_OTHER = 2, PT_NOT_EXIST = 3 };

    // 0 regular file, 1 directory, 3 no such file or directory, 2 anything else.
    static int JudgePathType(const char* path);

    // True when the file or buffer starts with "%PDF".
    static bool IsPDFFile(const char* path);
    static bool IsPDFFile(const unsigned char* data, int length);

    // dir/sub/image.v1.png -> image.v1 (both "/" and "\" separate).
    static std::string GetFileNameFromFilePath(std::string& path);

    // Directory of the core library, ending in "/", as resolved to an absolute
    // path while the core was being loaded (a later change of the working
    // directory cannot move it). moduleName is not used on this platform.
    // False (directory unchanged) when it could not be resolved.
    static bool GetDLLDirectory(const std::string& moduleName, std::string& directory);
    static bool GetKJQDLLDirectory(std::string& directory);
    // Directory of the running program, ending in "/".
    static bool GetEXEDirectory(std::string& directory);
    // "/etc/" + fileName; moduleDirectory is not used on this platform.
    static bool GetINIPath(const std::string& fileName, const std::string& moduleDirectory, std::string& path);

    // Appends the files below directory whose names have an extension; a
    // non-empty filter also admits files whose path contains it.
    static void GetAllFiles(const std::string& directory, std::vector<std::string>& files,
                            bool recursive, const char* filter);
};

}  // namespace veltrosan
