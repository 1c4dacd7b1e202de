#pragma once

#include <link.h>

#include <cstring>

namespace testsupport {

// True when a library whose path contains fragment is mapped into this
// process, for tests of what loads when.
inline bool LibraryMapped(const char* fragment)
{
    struct Search {
        const char* fragment;
        bool found;
    } search{fragment, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->fragment))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

}  // namespace testsupport
