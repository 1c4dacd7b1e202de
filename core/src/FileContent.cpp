#include "ostrune/FileContent.h"

#include <fstream>

namespace veltrosan {

bool ReadFileContent(const char* path, std::string& content)
{
    content.clear();
    if (!path)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Read through the stream, not its buffer: a failed read then sets the
    // stream's bad bit instead of throwing out of the buffer.
    char chunk[65536];
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        content.clear();
        return false;
    }
    return true;
}

}  // namespace veltrosan
