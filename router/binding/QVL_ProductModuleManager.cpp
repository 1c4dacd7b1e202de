#include "QVL_ProductModuleManager.h"

#include "ModuleNames.h"

namespace veltrosan {
namespace zkr {

QVL_ProductModuleManager QVL_ProductModuleManager::m_Instance;

QVL_ProductModuleManager::QVL_ProductModuleManager()
    : m_document(PGZ_DLL_Name),
      m_textLine(LVZ_DLL_Name),
      m_barcode(KJQ_DLL_Name),
      m_directoryFetcher(ISA_DLL_Name),
      m_codeParser(SJK_DLL_Name),
      m_imageProcess(FKW_DLL_Name)
{
}

bool ZKR_LoadRuntimeDlls()
{
    QVL_ProductModuleManager& manager = QVL_ProductModuleManager::m_Instance;
    manager.GetDocumentLoader().LoadDll();
    manager.GetTextLineLoader().LoadDll();
    manager.GetBarcodeLoader().LoadDll();
    manager.GetDirectoryFetcherLoader().LoadDll();
    manager.GetCodeParserLoader().LoadDll();
    return manager.GetImageProcessLoader().LoadDll();
}

}  // namespace zkr
}  // namespace veltrosan
