/*
 * Holds the settings for reading images from a directory and moves them between JSON and members.
 * init() adds its keys to those registered by the image source base, and GenerateJson likewise
 * extends the base's object.
 */
#include "falvex/VT_DirectoryFetcherSetting.h"

namespace veltrosan {

VT_DirectoryFetcherSetting::VT_DirectoryFetcherSetting() : m_recursive(1)
{
    m_name = GetDefaultName();
}

const std::string& VT_DirectoryFetcherSetting::GetDefaultName()
{
    static const std::string name = "fetcher_default";
    return name;
}

// The base call comes first because it registers the shared keys, among them "Type" and "Name".
void VT_DirectoryFetcherSetting::init()
{
    VT_ImageSourceSetting::init();
    InitStringMembers({"DirectoryPath", "FileFilter"}, {&m_directoryPath, &m_fileFilter});
    static const std::vector<std::string> keys = {"Recursive"};
    static const std::vector<int> minimums = {0};
    static const std::vector<int> maximums = {1};
    InitIntMembers(keys, {&m_recursive}, minimums, maximums);
    RegisterReader("Pages", [this](const Json::Value& object, std::string& errorText) {
        // Reading into a local list keeps m_pages unchanged when an element has the wrong type. A
        // JSON null or an empty array succeeds and clears the pages.
        std::vector<int> pages;
        int code = ReadIntArray(object, "Pages", pages, errorText);
        if (code != EC_OK)
            return code;
        m_pages = std::move(pages);
        return static_cast<int>(EC_OK);
    });
    RegisterReader("PDFReadingMode", [this](const Json::Value& object, std::string& errorText) {
        return m_pdfReadingMode.ReadJson(object["PDFReadingMode"], errorText, VTSkipKeys());
    });
}

Json::Value VT_DirectoryFetcherSetting::GenerateJson(bool flag) const
{
    Json::Value out = VT_ImageSourceSetting::GenerateJson(flag);
    out["DirectoryPath"] = m_directoryPath;
    out["FileFilter"] = m_fileFilter;
    out["Recursive"] = m_recursive;
    out["PDFReadingMode"] = m_pdfReadingMode.GenerateJson(flag);
    out["Pages"] = VT_ParameterFieldBase::GenerateJson<int>(m_pages, flag);
    return out;
}

}  // namespace veltrosan
