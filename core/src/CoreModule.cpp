#include "ostrune/CoreModule.h"

#include <cmath>
#include <cstring>

#include "ostrune/PathHelper.h"

namespace veltrosan {

namespace {
constexpr const char kCoreVersion[] = "3.0.31.5142";
}

const char* CCoreModule::GetVersion()
{
    return kCoreVersion;
}

}  // namespace veltrosan

void VT_GetAllFiles(const std::string& directory, std::vector<std::string>& files, bool recursive,
                    const char* filter)
{
    veltrosan::PathHelper::GetAllFiles(directory, files, recursive, filter);
}

void VT_CopyCharArray(const char* source, char** target)
{
    if (source == nullptr || target == nullptr)
        return;
    delete[] *target;
    const std::size_t length = std::strlen(source);
    *target = new char[length + 1];
    std::memcpy(*target, source, length + 1);
}

double OQ_Sqrt(double value)
{
    return std::sqrt(value);
}

const char* VT_GetLibVersion()
{
    return veltrosan::CCoreModule::GetVersion();
}
