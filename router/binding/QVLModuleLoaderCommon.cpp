#include "QVLModuleLoaderCommon.h"

namespace veltrosan {
namespace zkr {

QVLModuleLoaderCommon::QVLModuleLoaderCommon(const char* moduleName)
    : m_handle(nullptr),
      m_moduleName(moduleName),
      m_searchedName(moduleName),
      m_loadAttempted(false),
      m_searched(false),
      m_lookups(0)
{
}

QVLModuleLoaderCommon::~QVLModuleLoaderCommon() = default;

bool QVLModuleLoaderCommon::LoadDll()
{
    VTAutoLock<SyncObject> hold(*this);
    if (!m_loadAttempted.exchange(true) && !Handle()) {
        m_searched = true;
        void* loaded = nullptr;
        LoadModule(m_searchedName, loaded, 0, false, "Ostrune");
        __atomic_store_n(&m_handle, loaded, __ATOMIC_RELEASE);
    }
    return IsLoaded();
}

std::string QVLModuleLoaderCommon::GetNotFoundMessage() const
{
    return m_moduleName + " Module was not found.";
}

bool QVLModuleLoaderCommon::SetSearchedModuleName(const std::string& fileModuleName)
{
    VTAutoLock<SyncObject> hold(*this);
    if (m_searched || !IsValidModuleName(fileModuleName))
        return false;
    m_searchedName = fileModuleName;
    return true;
}

void* QVLModuleLoaderCommon::Resolve(Slot& slot, const char* functionName)
{
    void* function = slot.load(std::memory_order_acquire);
    if (function || !functionName)
        return function;
    m_lookups.fetch_add(1);
    m_searched = true;
    function = VeltricLoadDllFunc(m_handle, m_searchedName.c_str(), functionName, 0, false, "Ostrune");
    if (function)
        slot.store(function, std::memory_order_release);
    return function;
}

}  // namespace zkr
}  // namespace veltrosan
