#include "ostrune/FileImageTag.h"

#include <cstring>

namespace veltrosan {
namespace basic_structures {

CFileImageTag::CFileImageTag(const char* filePath, int pageNumber, int totalPages)
    : m_filePath(nullptr), m_pageNumber(pageNumber), m_totalPages(totalPages)
{
    if (filePath) {
        const std::size_t length = std::strlen(filePath);
        m_filePath = new char[length + 1];
        std::memcpy(m_filePath, filePath, length + 1);
    }
}

CFileImageTag::~CFileImageTag()
{
    delete[] m_filePath;
}

CImageTag* CFileImageTag::Clone() const
{
    CFileImageTag* copy = new CFileImageTag(m_filePath, m_pageNumber, m_totalPages);
    copy->SetImageId(GetImageId());
    return copy;
}

}  // namespace basic_structures
}  // namespace veltrosan
