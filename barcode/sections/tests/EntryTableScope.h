#pragma once

#include "api/KJQModuleLoader.h"

namespace loctest {

// Opens the process-wide decoder entry table for test doubles: the bound
// entries are saved on construction and come back when the scope ends.
class EntryTableScope : public veltrosan::kjq::KJQModuleLoader {
public:
    EntryTableScope()
    {
        KJQModuleLoader::m_Instance.Init();
        m_saved = table();
    }
    ~EntryTableScope() override { table() = m_saved; }

    static veltrosan::kjq::KJQModuleEntries& table() { return KJQModuleLoader::m_Instance.*(&EntryTableScope::m_entries); }

private:
    veltrosan::kjq::KJQModuleEntries m_saved;
};

}  // namespace loctest
