#pragma once

#include "ostrune/ImageTag.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Tag of an image read from a file (a page of it).
class VT_API CFileImageTag : public CImageTag {
public:
    // filePath may be null; the tag keeps its own copy.
    CFileImageTag(const char* filePath, int pageNumber, int totalPages);
    ~CFileImageTag() override;
    CFileImageTag(const CFileImageTag&) = delete;
    CFileImageTag& operator=(const CFileImageTag&) = delete;

    ImageTagType GetType() const override { return ITT_FILE_IMAGE; }
    // Copies path, pages and image id; the capture distance mode is not copied.
    CImageTag* Clone() const override;

    const char* GetFilePath() const { return m_filePath; }
    int GetPageNumber() const { return m_pageNumber; }
    int GetTotalPages() const { return m_totalPages; }

private:
    char* m_filePath;
    int m_pageNumber;
    int m_totalPages;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
