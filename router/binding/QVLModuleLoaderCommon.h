#pragma once

#include <atomic>
#include <string>

#include "ostrune/VTModuleLoaderBase.h"

namespace veltrosan {
namespace zkr {

// One library bound by name. Functions are looked up on first use and kept
// in atomic slots: concurrent first callers store the same address, and a
// filled slot is never cleared. The module is searched through the core
// loader, which only looks in the kit's own directories.
class QVLModuleLoaderCommon : public VTModuleLoaderBase {
public:
    using Slot = std::atomic<void*>;

    // moduleName names the library in messages and is the file searched for.
    explicit QVLModuleLoaderCommon(const char* moduleName);
    // Loaded modules stay loaded: objects they made may outlive the loader.
    ~QVLModuleLoaderCommon() override;
    QVLModuleLoaderCommon(const QVLModuleLoaderCommon&) = delete;
    QVLModuleLoaderCommon& operator=(const QVLModuleLoaderCommon&) = delete;

    // Searches for the module on the first call only; whether it is loaded.
    bool LoadDll();
    bool IsLoaded() const { return Handle() != nullptr; }

    // The kit's name of the library, kept when a test searches another file.
    const std::string& GetModuleName() const { return m_moduleName; }
    // "<name> Module was not found."
    std::string GetNotFoundMessage() const;

    // Test seam: searches fileModuleName instead; false once a search was
    // made or for a name the core loader refuses.
    bool SetSearchedModuleName(const std::string& fileModuleName);

    // How many symbol lookups this loader has made.
    int GetLookupCount() const { return m_lookups.load(); }

protected:
    // The slot's function, looked up (loading the module when needed) while
    // the slot is empty.
    void* Resolve(Slot& slot, const char* functionName);
    void* Handle() const { return __atomic_load_n(&m_handle, __ATOMIC_ACQUIRE); }

private:
    void* m_handle;
    const std::string m_moduleName;
    std::string m_searchedName;
    std::atomic<bool> m_loadAttempted;
    std::atomic<bool> m_searched;
    std::atomic<int> m_lookups;
};

}  // namespace zkr
}  // namespace veltrosan
