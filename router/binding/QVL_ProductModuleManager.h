#pragma once

#include "QVL_CodeParserModuleLoader.h"
#include "QVL_DirectoryFetcherLoader.h"
#include "QVL_ImageProcessModuleLoader.h"
#include "QVL_ProductModuleLoader.h"

namespace veltrosan {
namespace zkr {

// The process-wide loaders of every library the router binds by name,
// constructed when the router library is loaded. No module is loaded before
// an operation needs it.
class QVL_ProductModuleManager {
public:
    static QVL_ProductModuleManager m_Instance;

    QVL_ProductModuleManager();
    QVL_ProductModuleManager(const QVL_ProductModuleManager&) = delete;
    QVL_ProductModuleManager& operator=(const QVL_ProductModuleManager&) = delete;

    QVL_ProductModuleLoader& GetDocumentLoader() { return m_document; }
    QVL_ProductModuleLoader& GetTextLineLoader() { return m_textLine; }
    QVL_ProductModuleLoader& GetBarcodeLoader() { return m_barcode; }
    QVL_DirectoryFetcherLoader& GetDirectoryFetcherLoader() { return m_directoryFetcher; }
    QVL_CodeParserModuleLoader& GetCodeParserLoader() { return m_codeParser; }
    QVL_ImageProcessModuleLoader& GetImageProcessLoader() { return m_imageProcess; }

private:
    QVL_ProductModuleLoader m_document;
    QVL_ProductModuleLoader m_textLine;
    QVL_ProductModuleLoader m_barcode;
    QVL_DirectoryFetcherLoader m_directoryFetcher;
    QVL_CodeParserModuleLoader m_codeParser;
    QVL_ImageProcessModuleLoader m_imageProcess;
};

// Loads all six libraries at once; whether the image-processing library was
// loaded.
bool ZKR_LoadRuntimeDlls();

}  // namespace zkr
}  // namespace veltrosan
