#pragma once

#include <string>
#include <vector>

#include "falvex/VTLX_PDFReadingModeStruct.h"
#include "falvex/VT_ImageSourceSetting.h"

namespace veltrosan {

// Image source that walks a directory of image and PDF files.
class VT_API VT_DirectoryFetcherSetting : public VT_ImageSourceSetting {
public:
    VT_DirectoryFetcherSetting();

    std::string GetParaName() const override { return "DirectoryFetcher"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    const std::string& GetDirectory() const { return m_directoryPath; }
    const std::string& GetFilter() const { return m_fileFilter; }
    // -1 ("not given") gives the default: recursive.
    bool GetRecursive() const { return ValueOrDefault(m_recursive, 1) != 0; }
    const VTLX_PDFReadingModeStruct& GetPdfReadMode() const { return m_pdfReadingMode; }
    // Kept and written back; the fetcher does not use them.
    const std::vector<int>& GetPages() const { return m_pages; }
    void SetPages(const std::vector<int>& pages) { m_pages = pages; }

    static const std::string& GetDefaultName();

private:
    std::string m_directoryPath;
    std::string m_fileFilter;
    int m_recursive;
    VTLX_PDFReadingModeStruct m_pdfReadingMode;
    std::vector<int> m_pages;
};

}  // namespace veltrosan
