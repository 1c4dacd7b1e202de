#include "text/classify/ClassifierNetLibrary.h"

#include <atomic>

#include "imaging/io/LibraryEntry.h"
#include "ostrune/VTModuleLoaderBase.h"

namespace veltrosan {

namespace {

// Loads the module at most once; a missing library is not looked for again.
// The library stays loaded for the life of the process: networks made there
// run its code until their last reference goes.
class NetLibraryLoader : public VTModuleLoaderBase {
public:
    const ClassifierNetLibrary* Load()
    {
        if (const ClassifierNetLibrary* ready = Loaded())
            return ready;
        VTAutoLock<SyncObject> hold(*this);
        if (!m_tried) {
            m_tried = true;
            void* handle = nullptr;
            if (LoadModule("FalvexClassifierNet", handle, 0, false, nullptr) == 0) {
                ClassifierNetLibrary& f = m_functions;
                if (ResolveLibraryEntry(handle, "ClassifierNet_Build", f.Build) &&
                    ResolveLibraryEntry(handle, "ClassifierNet_Forward", f.Forward) &&
                    ResolveLibraryEntry(handle, "ClassifierNet_Shutdown", f.Shutdown))
                    m_usable.store(true, std::memory_order_release);
            }
        }
        return Loaded();
    }

    const ClassifierNetLibrary* Loaded() const
    {
        return m_usable.load(std::memory_order_acquire) ? &m_functions : nullptr;
    }

private:
    ClassifierNetLibrary m_functions{};
    bool m_tried = false;
    std::atomic<bool> m_usable{false};
};

NetLibraryLoader& Loader()
{
    static NetLibraryLoader loader;
    return loader;
}

}  // namespace

const ClassifierNetLibrary* ClassifierNetLibrary::Get()
{
    return Loader().Load();
}

const ClassifierNetLibrary* ClassifierNetLibrary::IfLoaded()
{
    return Loader().Loaded();
}

}  // namespace veltrosan
