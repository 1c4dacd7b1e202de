#pragma once

#include "ostrune/PlatformShims.h"

namespace veltrosan {

// Sets function to the entry point name of an opened library; false when the
// library has none of that name.
template <typename F>
bool ResolveLibraryEntry(void* handle, const char* name, F& function)
{
    function = reinterpret_cast<F>(GetProcAddress(handle, name));
    return function != nullptr;
}

}  // namespace veltrosan
