#include "ostrune/FileContent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace veltrosan {

bool ReadFileContent(const char* path, std::string& content)
{
    content.clear();
    if (!path)
        return false;
    // Straight from the descriptor: a stream would set up a buffer and a
    // locale of its own for the few reads a template file takes.
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char chunk[65536];
    ssize_t got;
    while ((got = read(file, chunk, sizeof(chunk))) != 0) {
        if (got > 0)
            content.append(chunk, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(file);
    if (got < 0) {
        content.clear();
        return false;
    }
    return true;
}

}  // namespace veltrosan
