#include "ostrune/QVLParameterBase.h"

#include <cstring>

namespace veltrosan {

QVLParameterBase::~QVLParameterBase() = default;

void QVLParameterBase::CopyStringToBuffer(const std::string& text, char* buffer, int bufferLength)
{
    if (buffer == nullptr || bufferLength <= 0)
        return;
    std::memset(buffer, 0, static_cast<std::size_t>(bufferLength));
    const std::size_t room = static_cast<std::size_t>(bufferLength) - 1;
    std::memcpy(buffer, text.data(), text.size() < room ? text.size() : room);
}

}  // namespace veltrosan
